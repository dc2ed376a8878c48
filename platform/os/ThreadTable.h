// The threads started by DosStartThread, by id.
//
// Threads are joinable. Waiting joins; a thread that nobody waits for is
// joined by the next start once it has ended (so its stack is given back),
// and its record stays as "reaped" so that a late wait still answers
// NO_ERROR once. Thread ids are small numbers from one counter; a thread
// that the layer did not start gets one the first time it asks.
#pragma once

#include <pthread.h>

#include <condition_variable>
#include <mutex>
#include <unordered_map>

#include "api/dos.h"

namespace os {

class ThreadTable {
public:
    static ThreadTable& Instance();

    TID Start(PFNTHREAD fn, void* argument, ULONG stackSize);
    APIRET Wait(TID* tid, ULONG option);
    static TID Current();

private:
    enum class State {
        Running,  // the thread's function has not returned
        Ended,    // it has returned; the thread is not joined yet
        Joining,  // somebody is joining it now
        Reaped,   // joined by a later start; only the id is left
    };
    struct Record {
        pthread_t thread{};            // valid until joined
        State state = State::Running;  // where the thread is in its life
        bool claimed = false;          // a DosWaitThread owns the join
    };
    struct StartBlock {
        PFNTHREAD fn;    // the thread's function
        void* argument;  // its argument
        TID id;          // the id it runs under
    };

    static void* Entry(void* block);
    // Joins every ended thread that nobody waits for.
    void ReapEnded();

    std::mutex mutex_;                         // guards records_
    std::condition_variable changed_;          // a record changed state
    std::unordered_map<TID, Record> records_;  // threads not yet waited for
};

}  // namespace os
