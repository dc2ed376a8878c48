/*
 * Fills the caller's buffer from a descriptor, over several threads when the request is large.
 * Read cuts the range into parts, starts workers for all but the first, reads that one itself and
 * joins the workers before adding up. Every part goes through ReadPart and has its own table entry
 * for count and errno, so the readers need no lock.
 */
#include "os/ParallelReader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "os/Os.h"
#include "os/PagePolicy.h"

namespace os {

size_t ParallelReader::ReadPart(int fd, uint64_t offset, char* buffer, size_t count, int* error, PieceVisitor visit,
                                void* context, size_t bufferOffset) {
    size_t done = 0;
    *error = 0;
    while (done < count) {
        size_t piece = std::min(count - done, kPieceSize);
        PrepareForRead(buffer + done, piece);
        ssize_t got = pread(fd, buffer + done, piece, static_cast<off_t>(offset + done));
        if (got < 0) {
            // Nothing landed, so done stays put and the same piece is asked for again.
            if (errno == EINTR) continue;
            *error = errno;
            break;
        }
        // End of file: *error stays 0, which tells this short count from a failed read.
        if (got == 0) break;
        if (visit != nullptr) visit(context, bufferOffset + done, static_cast<size_t>(got));
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t ParallelReader::Read(int fd, uint64_t offset, void* buffer, size_t count, int* error, PieceVisitor visit,
                            void* context) {
    char* out = static_cast<char*>(buffer);
    unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    // One part per 8 MiB, at most 8. With 8 processors, 100 MiB gives 8 parts of 12.5 MiB, rounded
    // up below to 14 MiB: seven of 14 and a last one of 2.
    size_t parts = std::min<size_t>(std::min(hardware, 8u), count / (kMinimumParallelSize / 4));
    if (count < kMinimumParallelSize || parts < 2) return ReadPart(fd, offset, out, count, error, visit, context, 0);

    // Part boundaries on huge pages, so no two threads fault the same one.
    size_t partSize = (count / parts + kHugePageSize - 1) & ~(kHugePageSize - 1);
    struct Part {
        size_t start = 0;  // offset of the part in the buffer
        size_t size = 0;   // bytes asked for
        size_t got = 0;    // bytes read
        int error = 0;     // errno of a failed read, or 0
    };
    std::vector<Part> table;
    for (size_t start = 0; start < count; start += partSize) {
        table.push_back(Part{start, std::min(partSize, count - start), 0, 0});
    }
    std::vector<std::thread> workers;
    workers.reserve(table.size());
    for (size_t i = 1; i < table.size(); ++i) {
        // Workers write through this pointer, so table must not grow until they are joined.
        Part* part = &table[i];
        try {
            workers.emplace_back([=] {
                part->got = ReadPart(fd, offset + part->start, out + part->start, part->size, &part->error, visit,
                                     context, part->start);
            });
        } catch (...) {
            // No thread to spare: this thread reads the part itself.
            part->got = ReadPart(fd, offset + part->start, out + part->start, part->size, &part->error, visit, context,
                                 part->start);
        }
    }
    table[0].got = ReadPart(fd, offset, out, table[0].size, &table[0].error, visit, context, 0);
    for (std::thread& worker : workers) worker.join();

    size_t total = 0;
    *error = 0;
    // If the second of several 14 MiB parts stops after 3 MiB, the total is 17 MiB, even when
    // later parts are complete.
    for (const Part& part : table) {
        total += part.got;
        if (part.got < part.size) {
            *error = part.error;
            break;
        }
    }
    return total;
}

}  // namespace os
