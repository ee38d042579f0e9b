#pragma once

#include "vptinfo/compoundfilecheck.h"

#include <QString>

typedef struct _GsfInput GsfInput;

namespace ludora {

// A table file opened for libgsf to read, read-only. The compound-file reader
// fetches its directory and streams 512 bytes at a time, each after a seek;
// this input answers those from a small cache of 4 KB pages filled with
// positioned reads, which keeps a pass over thousands of tables (on a network
// share above all) from spending its time in system calls. The file's structure
// is checked first, and the input shows libgsf the view the check made (see
// compoundfilecheck.h). input is null when the path is no regular file that can
// be opened or the check refused it (check.reason says why). The caller owns the
// reference; the file closes when the last reference (the input and its
// duplicates) goes. keep says which part of the file the view shows.
struct CheckedTableInput {
    GsfInput* input = nullptr;
    CompoundFileCheck check;
};
CheckedTableInput openTableFileInput(const QString& path, const KeptPart& keep = {});

// Sets libgsf up once for the program (its warnings about damaged files are
// silenced: the reader reports those itself).
void prepareLibgsf();

} // namespace ludora
