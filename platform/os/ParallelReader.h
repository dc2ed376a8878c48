// One large read of a regular file, split into parts read with pread on
// several threads straight into the caller's buffer. Fresh memory is
// faulted in (and zeroed by the kernel) by the thread that first writes
// it, so parts in parallel spread that cost as well as the copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

class ParallelReader {
public:
    // Reads below this size go in one piece.
    static constexpr size_t kMinimumParallelSize = 32u * 1024u * 1024u;

    // Reads up to count bytes at offset into buffer. Returns the bytes read
    // from the start without a gap (a part that ends early, at the end of
    // the file, ends the count); *error is 0 or the errno of the first
    // failing part before that point.
    static size_t Read(int fd, uint64_t offset, void* buffer, size_t count, int* error);

private:
    // Reads one part in a loop over short reads and interruptions.
    static size_t ReadPart(int fd, uint64_t offset, char* buffer, size_t count, int* error);
};

}  // namespace os
