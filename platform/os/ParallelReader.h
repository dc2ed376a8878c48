// One large read of a regular file, split into parts read with pread on
// several threads straight into the caller's buffer. Each part is read in
// pieces; a piece is handed to the caller's visitor on the reading thread
// the moment it has landed, while its bytes are still in that processor's
// cache. Fresh memory is faulted in (and zeroed by the kernel) by the
// thread that first writes it, or populated by it just before (the page
// policy, os/PagePolicy.h), so parts in parallel spread that cost as well
// as the copy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace os {

// Called with (context, offset of the piece from the buffer's start, its
// length) for every piece read; pieces of one part come in order, parts at
// once on several threads.
using PieceVisitor = void (*)(void* context, size_t offset, size_t length);

class ParallelReader {
public:
    // Reads below this size go in one part.
    static constexpr size_t kMinimumParallelSize = 32u * 1024u * 1024u;
    // Bytes per piece: small enough to be still in a core's cache when
    // the visitor reads them.
    static constexpr size_t kPieceSize = 512u * 1024u;

    // Reads up to count bytes at offset into buffer. Returns the bytes read
    // from the start without a gap (a part that ends early, at the end of
    // the file, ends the count); *error is 0 or the errno of the first
    // failing part before that point. Pieces beyond the returned count may
    // have been visited too.
    static size_t Read(int fd, uint64_t offset, void* buffer, size_t count, int* error, PieceVisitor visit = nullptr,
                       void* context = nullptr);

private:
    // Reads one part in a loop over pieces, short reads and interruptions.
    static size_t ReadPart(int fd, uint64_t offset, char* buffer, size_t count, int* error, PieceVisitor visit,
                           void* context, size_t bufferOffset);
};

}  // namespace os
