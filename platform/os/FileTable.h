// The open files behind HFILE values. A handle carries its slot and the
// slot's generation, so a handle that was closed never reaches the file
// that later takes its slot.
#pragma once

#include <mutex>
#include <vector>

#include "api/base.h"

namespace os {

class FileTable {
public:
    static FileTable& Instance();

    // A new handle for the descriptor; 0 when the table is full.
    HFILE Insert(int fd);
    // The descriptor of an open handle, or -1.
    int Find(HFILE file) const;
    // Forgets the handle and returns its descriptor, or -1.
    int Remove(HFILE file);

private:
    struct Slot {
        int fd = -1;            // the open descriptor, -1 for a free slot
        USHORT generation = 0;  // bumped at every close, so stale handles miss
    };
    bool Decode(HFILE file, size_t* index) const;

    mutable std::mutex mutex_;  // guards slots_
    std::vector<Slot> slots_;   // slot i has handle (generation << 16) | (i + 1)
};

}  // namespace os
