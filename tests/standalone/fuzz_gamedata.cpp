// libFuzzer target: any bytes as a table's GameStg/GameData stream, and as a
// whole table file. The record walk must give a state for every input, and a
// script it reads is bytes of the input, never more than it holds.

#include "fuzz/fuzzsupport.h"
#include "standalone/romnames.h"
#include "standalone/scripthash.h"
#include "standalone/tablescript.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

using namespace ludora;
using fuzz::check;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const TableScript s = parseGameData(bytes);
    check(s.state != TableScript::State::Read || !s.bytes.isEmpty(), "a read script has bytes");
    check(s.state == TableScript::State::Read || s.bytes.isEmpty(), "only a read script has bytes");
    check(s.bytes.size() <= bytes.size(), "no script longer than the stream");
    check(s.bytes.isEmpty() || bytes.contains(s.bytes), "the script is bytes of the stream");
    check(s.state != TableScript::State::Unreadable || !s.error.isEmpty(), "an unreadable stream says why");
    // What the check does with a script next: none of it may fail on any bytes.
    const ScriptHashes h = scriptHashes(s.bytes);
    check(h.crlf.size() == 64 && h.asStored.size() == 64, "hashes are 64 hex digits");
    romNamesInScript(bytes);
    scriptLoadsPinmame(bytes);

    // The same bytes as a table file (most are no compound file; the seeds are).
    const int fd = memfd_create("table", 0);
    check(fd >= 0, "anonymous file made");
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        check(n > 0, "anonymous file written");
        done += size_t(n);
    }
    const TableScript f = readTableScript(QStringLiteral("/proc/self/fd/%1").arg(fd));
    check(f.bytes.size() <= bytes.size(), "no script longer than the file");
    check(f.state != TableScript::State::Unreadable || !f.error.isEmpty(), "an unreadable file says why");
    close(fd);
    return 0;
}
