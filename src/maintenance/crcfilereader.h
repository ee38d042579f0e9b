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
// large file is checksummed where it lies, through a mapping, with no copy:
// when it is all in memory (the page cache) and the process may use more than
// one CPU, in a few parts at once whose CRCs are joined; otherwise front to
// back, so that a disk sees one sequential read, the kernel reading ahead.
FileReadStatus crc32OfFile(const QString& path, quint32* crc);

// The CPUs this process may run on: its affinity (taskset, a container's
// cpuset), not the machine's count.
unsigned usableCpuCount();

// Adds mapped file bytes to the CRC-32 *crc (finished form); false, with *crc
// unchanged, when the file was cut short under the mapping, so that reading its
// lost pages raised a bus error: that ends the read instead of the program.
bool crc32OfMappedBytes(const char* data, std::size_t size, quint32* crc);

// CRC-32 of a sequence made of two parts, from the parts' CRCs and the second's length.
quint32 crc32Combine(quint32 crcFirst, quint32 crcSecond, quint64 lengthSecond);

} // namespace ludora
