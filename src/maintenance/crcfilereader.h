#pragma once

#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <functional>

namespace ludora {

// How a file read for its checksum ended. NotRegularFile: the path names a
// folder, a FIFO or a device, which is never read.
enum class FileReadStatus { Ok, NotFound, Empty, ReadFailed, NotRegularFile };

// The size of one read. Large enough that a read costs little per byte, small
// enough that the chunk is still in the processor's cache when it is checksummed.
inline constexpr std::size_t kCrcChunkSize = std::size_t(1) << 20;

// Reads the file from its first byte to the length it had when it was opened and
// hands the bytes to consume in order, chunk by chunk. Large files are read by a
// second thread while consume works on the chunk before, so reading and computing
// overlap; small ones are read in the calling thread. consume always runs in the
// calling thread. A file shorter than its length when the read ends is a failure.
FileReadStatus readFileChunked(const QString& path,
                               const std::function<void(const char* data, std::size_t size)>& consume);

// The CRC-32 of the whole file (the finished value, as zip and PNG give it). A
// large file already in memory (the page cache) is checksummed in a few parts at
// once, each part read on its own thread, and the parts' CRCs combined; a large
// file still on disk is read front to back by one thread while the CRC runs
// behind it (readFileChunked), so the disk sees one sequential read.
FileReadStatus crc32OfFile(const QString& path, quint32* crc);

// CRC-32 of a sequence made of two parts, from the parts' CRCs and the second's length.
quint32 crc32Combine(quint32 crcFirst, quint32 crcSecond, quint64 lengthSecond);

// The same reads without the second thread, for comparing (benchmarks).
FileReadStatus readFileChunkedPlain(const QString& path,
                                    const std::function<void(const char* data, std::size_t size)>& consume);

} // namespace ludora
