// Anchor blocks, message queues and the routing of messages.
//
// Every send goes through CallWindow, which alone decides: the window's
// thread is this one, so call its procedure (recursion capped); or it is
// another, so queue the message there and wait, handling meanwhile what
// other threads send to this one. A wait ends with failure when the
// receiving queue goes away, never by hanging.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "win/Win.h"
#include "win/WindowObjects.h"

namespace win {

namespace {

constexpr int kMaxSendDepth = 200;

thread_local MessageQueue* threadQueue = nullptr;
thread_local POINTL lastMessagePos{0, 0};  // the pointer when the message got last was posted

std::atomic<MessageObserver> observer{nullptr};

void Observe(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool posted) {
    if (MessageObserver o = observer.load(std::memory_order_acquire)) o(hwnd, msg, mp1, mp2, posted);
}

// A thread that ends without destroying its queue still takes its windows
// and its queue with it, so that nothing sent to them waits forever and no
// window outlives its procedure's thread.
struct QueueOfEndingThread {
    ~QueueOfEndingThread() {
        if (threadQueue) WinDestroyMsgQueue(threadQueue->handle);
    }
};
thread_local QueueOfEndingThread queueOfEndingThread;
thread_local int threadHabs = 0;

// Handles one message sent from another thread; the lock is held on entry
// and on return, released while the procedure runs.
void HandleSentLocked(std::unique_lock<std::mutex>& lock, MessageQueue* q) {
    SentMessage* m = q->sent.front();
    q->sent.pop_front();
    Window* w = FindWindowLocked(m->hwnd);
    PFNWP proc = w ? w->proc : nullptr;
    q->serving.push_back(m->sender);
    lock.unlock();
    MRESULT r = nullptr;
    if (m->msg == WM_LAYER_DESTROY) {
        r = WinDestroyWindow(m->hwnd) ? MRFROMLONG(1) : nullptr;
    } else if (proc) {
        Observe(m->hwnd, m->msg, m->mp1, m->mp2, false);
        r = proc(m->hwnd, m->msg, m->mp1, m->mp2);
    }
    lock.lock();
    q->serving.pop_back();
    m->result = r;
    m->failed = (proc == nullptr && m->msg != WM_LAYER_DESTROY);
    m->done = true;
    if (m->sender)
        m->sender->wake.notify_all();
    else if (m->privateWake)
        m->privateWake->notify_all();
}

// The window with a pending update, parents before children, among this
// queue's shown windows.
Window* FindPaintLocked(MessageQueue* q, const std::vector<Window*>& list) {
    for (Window* w : list) {
        if (w->queue == q && (w->style & WS_VISIBLE) && w->hasUpdate && IsShowingLocked(w)) return w;
        if (w->style & WS_VISIBLE) {
            if (Window* c = FindPaintLocked(q, w->children)) return c;
        }
    }
    return nullptr;
}

bool Matches(const QMSG& m, HWND filter, ULONG first, ULONG last) {
    if (filter && m.hwnd != filter) return false;
    if (first == 0 && last == 0) return true;
    return m.msg >= first && m.msg <= last;
}

// One step of getting a message: handles sent ones, then returns the next
// posted, timer or paint message. Returns false when nothing is there.
bool TakeLocked(std::unique_lock<std::mutex>& lock, MessageQueue* q, QMSG* out, HWND filter, ULONG first, ULONG last,
                bool remove, bool* handledSent) {
    while (!q->sent.empty()) {
        HandleSentLocked(lock, q);
        if (handledSent) *handledSent = true;
    }
    for (bool again = true; again;) {
        again = false;
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (!Matches(*it, filter, first, last)) continue;
            *out = *it;
            out->reserved = 0;
            if (remove) {
                if (it->reserved) q->inputTaken = it->reserved;
                q->posted.erase(it);
            }
            return true;
        }
        // Nothing posted is left before input: the input this thread took
        // last has been handled, and the router routes what came after it
        // by where that input led (maybe here).
        if (ULONG mark = q->inputTaken) {
            q->inputTaken = 0;
            InputTakenLocked(q, mark);
            again = true;
        } else if (!q->serving.empty() && InputServedLocked(q)) {
            // The thread that took it waits for this one, which now waits
            // for input in its stead (a box it shows for that thread).
            again = true;
        }
    }
    auto now = std::chrono::steady_clock::now();
    for (Timer& t : q->timers) {
        if (t.next <= now) {
            QMSG m{t.hwnd, WM_TIMER, MPFROMLONG(t.id), nullptr, NowMs(), {0, 0}, 0};
            if (!Matches(m, filter, first, last)) continue;
            if (remove) t.next = now + t.period;
            *out = m;
            return true;
        }
    }
    if (Window* w = FindPaintLocked(q, State().topLevels)) {
        QMSG m{w->hwnd, WM_PAINT, nullptr, nullptr, NowMs(), {0, 0}, 0};
        if (Matches(m, filter, first, last)) {
            *out = m;
            return true;
        }
    }
    return false;
}

}  // namespace

MessageQueue* CurrentQueueLocked() { return threadQueue; }

void WakeLocked(MessageQueue* q) {
    if (q) q->wake.notify_all();
}

void PostLocked(MessageQueue* q, HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, POINTL pointer) {
    q->posted.push_back(QMSG{hwnd, msg, mp1, mp2, NowMs(), pointer, 0});
    q->wake.notify_all();
}

MRESULT CallWindow(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::unique_lock<std::mutex> lock(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    if (!w) {
        SetLastErrorCode(PMERR_INVALID_HWND);
        return nullptr;
    }
    MessageQueue* target = w->queue;
    MessageQueue* self = threadQueue;
    if (target == self) {
        if (self->sendDepth >= kMaxSendDepth) return nullptr;
        PFNWP proc = w->proc;
        ++self->sendDepth;
        lock.unlock();
        Observe(hwnd, msg, mp1, mp2, false);
        MRESULT r = proc(hwnd, msg, mp1, mp2);
        lock.lock();
        --self->sendDepth;
        return r;
    }
    // Another thread's window: queue the message there and wait.
    SentMessage m;
    std::condition_variable privateWake;
    m.hwnd = hwnd;
    m.msg = msg;
    m.mp1 = mp1;
    m.mp2 = mp2;
    m.sender = self;
    m.privateWake = self ? nullptr : &privateWake;
    target->sent.push_back(&m);
    target->wake.notify_all();
    ULONG targetHandle = target->handle;
    while (!m.done) {
        if (State().queues.Find(targetHandle) == nullptr) {
            // The receiver's queue is gone: take the message back if it is still there.
            m.failed = true;
            break;
        }
        if (self && !self->sent.empty()) {
            HandleSentLocked(lock, self);
            continue;
        }
        if (self) {
            self->awaiting = &m;
            self->wake.wait(lock);
            self->awaiting = nullptr;
        } else {
            privateWake.wait(lock);
        }
    }
    if (m.failed) SetLastErrorCode(PMERR_QUEUE_GONE);
    return m.failed ? nullptr : m.result;
}

bool DispatchOneSentMessage() {
    std::unique_lock<std::mutex> lock(LayerLock());
    MessageQueue* q = threadQueue;
    if (!q || q->sent.empty()) return false;
    HandleSentLocked(lock, q);
    return true;
}

bool WaitThreadHandlingSends(TID tid) {
    {
        // The thread waits for this one to answer a message it sent, and this
        // thread is inside that very message: waiting would never end.
        std::lock_guard<std::mutex> g(LayerLock());
        if (MessageQueue* self = threadQueue) {
            for (MessageQueue* sender : self->serving)
                if (sender && sender->tid == tid && State().queues.Find(sender->handle)) return false;
        }
    }
    for (;;) {
        TID t = tid;
        if (DosWaitThread(&t, DCWW_NOWAIT) != ERROR_THREAD_NOT_TERMINATED) return true;
        std::unique_lock<std::mutex> lock(LayerLock());
        MessageQueue* q = threadQueue;
        if (q && !q->sent.empty()) {
            HandleSentLocked(lock, q);
            continue;
        }
        if (q)
            q->wake.wait_for(lock, std::chrono::milliseconds(5));
        else {
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

void SetMessageObserver(MessageObserver o) { observer.store(o, std::memory_order_release); }

void RepostQuit() {
    std::lock_guard<std::mutex> g(LayerLock());
    if (threadQueue) PostLocked(threadQueue, 0, WM_QUIT, nullptr, nullptr);
}

void ResetForTests() {
    std::lock_guard<std::mutex> g(LayerLock());
    LayerState& s = State();
    s.focus = s.active = s.capture = 0;
    s.physInput = true;
    DropHeldInputLocked();
}

bool AllQueuesIdle() {
    std::lock_guard<std::mutex> g(LayerLock());
    // Input held behind input a thread has not yet handled is yet to come.
    bool idle = !InputHeldLocked();
    // A thread blocked in a send can do nothing until its receiver answers;
    // it is idle when nothing is sent to it meanwhile. Once answered it is
    // busy again, even before it has woken to take the answer.
    auto stillBlocked = [](const MessageQueue* q) { return q->awaiting && !q->awaiting->done; };
    State().queues.ForEach([&](MessageQueue* q) {
        if (!q->sent.empty())
            idle = false;
        else if (stillBlocked(q))
            return;
        else if (!q->waiting || !q->posted.empty())
            idle = false;
    });
    if (idle) {
        State().queues.ForEach([&](MessageQueue* q) {
            if (!stillBlocked(q) && FindPaintLocked(q, State().topLevels)) idle = false;
        });
    }
    return idle;
}

ULONG NowMs() {
    using namespace std::chrono;
    return static_cast<ULONG>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

HAB InitializeThread() {
    std::lock_guard<std::mutex> g(LayerLock());
    ++threadHabs;
    return (State().nextHab++ & 0xFFFF) | 0x10000;
}

}  // namespace win

using namespace win;

BOOL WinTerminate(HAB hab) {
    if (!hab) {
        SetLastErrorCode(PMERR_INVALID_HAB);
        return FALSE;
    }
    if (threadHabs > 0) --threadHabs;
    return TRUE;
}

HMQ WinCreateMsgQueue(HAB hab, LONG) {
    std::lock_guard<std::mutex> g(LayerLock());
    if (threadQueue) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return 0;
    }
    auto* q = new MessageQueue();
    q->hab = hab;
    q->thread = std::this_thread::get_id();
    q->tid = DosQueryCurrentThread();
    q->handle = State().queues.Add(q);
    threadQueue = q;
    (void)&queueOfEndingThread;  // constructs the guard on this thread
    return q->handle;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    MessageQueue* q;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        q = State().queues.Find(hmq);
        if (!q || q != threadQueue) {
            SetLastErrorCode(PMERR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    // The thread's windows go first, top-level ones with their children.
    for (;;) {
        HWND victim = 0;
        {
            std::lock_guard<std::mutex> g(LayerLock());
            State().windows.ForEach([&](Window* w) {
                if (!victim && w->queue == q && !w->destroyed && (!w->parent || w->parent->queue != q))
                    victim = w->hwnd;
            });
        }
        if (!victim) break;
        WinDestroyWindow(victim);
    }
    std::lock_guard<std::mutex> g(LayerLock());
    State().queues.Remove(hmq);
    InputQueueGoneLocked(hmq);
    for (SentMessage* m : q->sent) {
        m->failed = true;
        m->done = true;
        if (m->sender)
            m->sender->wake.notify_all();
        else if (m->privateWake)
            m->privateWake->notify_all();
    }
    // Senders waiting on this queue notice that it is gone.
    State().queues.ForEach([](MessageQueue* other) { other->wake.notify_all(); });
    threadQueue = nullptr;
    delete q;
    return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG qmsg, HWND filter, ULONG first, ULONG last) {
    std::unique_lock<std::mutex> lock(LayerLock());
    MessageQueue* q = threadQueue;
    if (!q || !qmsg) {
        SetLastErrorCode(PMERR_NO_MSG_QUEUE);
        if (qmsg) *qmsg = QMSG{};
        return FALSE;
    }
    for (;;) {
        if (TakeLocked(lock, q, qmsg, filter, first, last, true, nullptr)) {
            lastMessagePos = qmsg->ptl;
            return qmsg->msg != WM_QUIT;
        }
        q->waiting = true;
        if (q->timers.empty()) {
            q->wake.wait(lock);
        } else {
            auto next = std::min_element(q->timers.begin(), q->timers.end(), [](const Timer& a, const Timer& b) {
                            return a.next < b.next;
                        })->next;
            q->wake.wait_until(lock, next);
        }
        q->waiting = false;
    }
}

BOOL WinPeekMsg(HAB, PQMSG qmsg, HWND filter, ULONG first, ULONG last, ULONG options) {
    std::unique_lock<std::mutex> lock(LayerLock());
    MessageQueue* q = threadQueue;
    if (!q || !qmsg) {
        SetLastErrorCode(!q ? PMERR_NO_MSG_QUEUE : PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!TakeLocked(lock, q, qmsg, filter, first, last, (options & PM_REMOVE) != 0, nullptr)) return FALSE;
    if (options & PM_REMOVE) lastMessagePos = qmsg->ptl;
    return TRUE;
}

MRESULT WinDispatchMsg(HAB, const QMSG* qmsg) {
    if (!qmsg) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!qmsg->hwnd) return nullptr;  // a queue's own message: nothing to call
    PFNWP proc;
    {
        std::lock_guard<std::mutex> g(LayerLock());
        Window* w = WindowOrErrorLocked(qmsg->hwnd);
        if (!w) return nullptr;
        if (w->queue != threadQueue) {
            SetLastErrorCode(PMERR_WRONG_THREAD);
            return nullptr;
        }
        proc = w->proc;
    }
    Observe(qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2, true);
    return proc(qmsg->hwnd, qmsg->msg, qmsg->mp1, qmsg->mp2);
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) { return CallWindow(hwnd, msg, mp1, mp2); }

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = FindWindowLocked(hwnd);
    if (!w || !w->queue) {
        SetLastErrorCode(PMERR_INVALID_HWND);
        return FALSE;
    }
    PostLocked(w->queue, hwnd, msg, mp1, mp2);
    return TRUE;
}

BOOL WinPostQueueMsg(HMQ hmq, ULONG msg, MPARAM mp1, MPARAM mp2) {
    std::lock_guard<std::mutex> g(LayerLock());
    MessageQueue* q = State().queues.Find(hmq);
    if (!q) {
        SetLastErrorCode(PMERR_NO_MSG_QUEUE);
        return FALSE;
    }
    PostLocked(q, 0, msg, mp1, mp2);
    return TRUE;
}

BOOL WinQueryMsgPos(HAB, POINTL* point) {
    if (!point) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    *point = lastMessagePos;
    return TRUE;
}

BOOL WinWaitThread(HAB, TID tid) {
    if (!tid) {
        SetLastErrorCode(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    return WaitThreadHandlingSends(tid) ? TRUE : FALSE;
}

HAB WinQueryAnchorBlock(HWND hwnd) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    return (w && w->queue) ? w->queue->hab : 0;
}

ULONG WinStartTimer(HAB, HWND hwnd, ULONG id, ULONG milliseconds) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return 0;
    MessageQueue* q = w->queue;
    auto period = std::chrono::milliseconds(std::max<ULONG>(milliseconds, 1));
    for (Timer& t : q->timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = period;
            t.next = std::chrono::steady_clock::now() + period;
            return id;
        }
    }
    q->timers.push_back(Timer{hwnd, id, period, std::chrono::steady_clock::now() + period});
    q->wake.notify_all();
    return id;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG id) {
    std::lock_guard<std::mutex> g(LayerLock());
    Window* w = WindowOrErrorLocked(hwnd);
    if (!w) return FALSE;
    auto& ts = w->queue->timers;
    auto before = ts.size();
    ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; }),
             ts.end());
    return ts.size() != before;
}

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_SETWINDOWPARAMS: StoreWindowText(hwnd, static_cast<PCSZ>(mp1)); return MRFROMLONG(1);
    case WM_PAINT: return DefaultPaint(hwnd);
    case WM_CLOSE: WinPostMsg(hwnd, WM_QUIT, 0, 0); return 0;
    case WM_SYSCOMMAND:
        if (SHORT1FROMMP(mp1) == SC_CLOSE) WinPostMsg(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_LAYER_NATIVERECT: {
        SHORT x = static_cast<SHORT>(SHORT1FROMMP(mp1)), y = static_cast<SHORT>(SHORT2FROMMP(mp1));
        WinSetWindowPos(hwnd, 0, x, y, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2), SWP_MOVE | SWP_SIZE);
        return 0;
    }
    case WM_LAYER_ACTIVATE:
        // The display moved the focus here: a window that a modal one
        // disables passes the activation to that one.
        ActivateFromDisplay(hwnd);
        return 0;
    case WM_LAYER_DEACTIVATE: DeactivateFromDisplay(hwnd); return 0;
    case WM_LAYER_MINIMIZED:
        // The desktop did it already: the layer's state follows (a
        // maximized window stays maximized), and the window hears
        // WM_MINMAXFRAME as when the program does it.
        WinSetWindowPos(hwnd, 0, 0, 0, 0, 0, LONGFROMMP(mp1) ? SWP_MINIMIZE : SWP_RESTORE);
        if (!LONGFROMMP(mp1)) WinInvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_CHAR:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_HELP: {
        // Unhandled keys, wheel turns and help requests go up to the parent.
        HWND parent = WinQueryWindow(hwnd, QW_PARENT);
        if (parent && parent != HWND_DESKTOP) return WinSendMsg(parent, msg, mp1, mp2);
        return 0;
    }
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
    case WM_BUTTON3DOWN: return DefaultMouse(hwnd, msg, mp1, mp2);
    case WM_MOUSEMOVE:
        // The window under the pointer shows the arrow unless it says otherwise.
        WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
        return MRFROMLONG(TRUE);
    case WM_ERASEBACKGROUND: return 0;
    case WM_PRESPARAMCHANGED:
        // A window without its own handling is drawn anew in the new colours or font.
        WinInvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    default: return 0;
    }
}
