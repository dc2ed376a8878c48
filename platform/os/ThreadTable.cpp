// DosStartThread, DosWaitThread and DosQueryCurrentThread.
#include "os/ThreadTable.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "os/Os.h"

namespace os {

namespace {
std::atomic<TID> nextThreadId{1};      // ids are never reused within a run
thread_local TID currentThreadId = 0;  // this thread's id, 0 until known
}  // namespace

ThreadTable& ThreadTable::Instance() {
    static ThreadTable* table = new ThreadTable;  // never destroyed: threads may outlive main's statics
    return *table;
}

TID ThreadTable::Current() {
    // Ids start at 1, which leaves 0 free to mean "no id yet" here and "not started" in Start.
    if (currentThreadId == 0) currentThreadId = nextThreadId++;
    return currentThreadId;
}

void* ThreadTable::Entry(void* raw) {
    // Once pthread_create has succeeded the block belongs to the new thread; Start deletes it only
    // when creation fails.
    StartBlock block = *static_cast<StartBlock*>(raw);
    delete static_cast<StartBlock*>(raw);
    currentThreadId = block.id;
    block.fn(block.argument);
    ThreadTable& table = Instance();
    std::lock_guard<std::mutex> lock(table.mutex_);
    auto it = table.records_.find(block.id);
    if (it != table.records_.end() && it->second.state == State::Running) it->second.state = State::Ended;
    table.changed_.notify_all();
    return nullptr;
}

void ThreadTable::ReapEnded() {
    std::vector<std::pair<TID, pthread_t>> ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Marking a record Joining under the lock keeps a second reaper or a Wait from joining the
        // same thread again. A caller that is itself in the table is still Running, so it never
        // picks itself.
        for (auto& [id, record] : records_) {
            if (record.state == State::Ended && !record.claimed) {
                record.state = State::Joining;
                ended.emplace_back(id, record.thread);
            }
        }
    }
    if (ended.empty()) return;
    for (auto& entry : ended) pthread_join(entry.second, nullptr);
    std::lock_guard<std::mutex> lock(mutex_);
    // The records are still there: a Wait that finds Joining erases nothing until it sees Reaped.
    for (auto& entry : ended) records_[entry.first].state = State::Reaped;
    changed_.notify_all();
}

TID ThreadTable::Start(PFNTHREAD fn, void* argument, ULONG stackSize) {
    if (fn == nullptr) return 0;
    ReapEnded();

    size_t stack = std::max<size_t>(stackSize, DOS_MIN_STACK);
    // Rounded up to whole pages: 70000 bytes, if above the minimum, become 73728.
    stack = (stack + kPageSize - 1) & ~(kPageSize - 1);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return 0;
    pthread_attr_setstacksize(&attributes, stack);

    TID id = nextThreadId++;
    auto* block = new StartBlock{fn, argument, id};
    // Held across pthread_create, so a thread that finishes at once cannot be marked Ended, and
    // then joined, before its handle is stored in the record.
    std::unique_lock<std::mutex> lock(mutex_);
    Record& record = records_[id];
    // The record exists before the thread runs, so its end always finds it.
    int result = pthread_create(&record.thread, &attributes, &ThreadTable::Entry, block);
    pthread_attr_destroy(&attributes);
    if (result != 0) {
        records_.erase(id);
        delete block;
        return 0;
    }
    return id;
}

APIRET ThreadTable::Wait(TID* tid, ULONG option) {
    if (tid == nullptr || (option != DCWW_WAIT && option != DCWW_NOWAIT)) return ERROR_INVALID_PARAMETER;
    TID id = *tid;
    // A thread joining itself could never finish, so its own id is refused.
    if (id == 0 || id == Current()) return ERROR_INVALID_THREADID;

    std::unique_lock<std::mutex> lock(mutex_);
    auto it = records_.find(id);
    if (it == records_.end() || it->second.claimed) return ERROR_INVALID_THREADID;
    Record& record = it->second;
    if (option == DCWW_NOWAIT && record.state == State::Running) return ERROR_THREAD_NOT_TERMINATED;

    if (record.state == State::Running || record.state == State::Ended) {
        // The claim is set before the lock is dropped: ReapEnded then skips this record and a
        // second Wait for the id is refused, leaving one joiner.
        record.claimed = true;
        pthread_t thread = record.thread;
        // The ending thread needs mutex_ in Entry to record its end; joining with the lock held
        // would deadlock.
        lock.unlock();
        pthread_join(thread, nullptr);
        lock.lock();
    } else {
        // Joining by a start's reaping, or reaped already.
        record.claimed = true;
        changed_.wait(lock, [&] { return records_[id].state == State::Reaped; });
    }
    // From here the id is unknown, so another wait for it gets ERROR_INVALID_THREADID.
    records_.erase(id);
    return NO_ERROR;
}

}  // namespace os

TID DosStartThread(PFNTHREAD fn, void* argument, ULONG stackSize) {
    return os::ThreadTable::Instance().Start(fn, argument, stackSize);
}

APIRET DosWaitThread(TID* tid, ULONG option) { return os::ThreadTable::Instance().Wait(tid, option); }

TID DosQueryCurrentThread() { return os::ThreadTable::Current(); }
