/*
 * Captures the messages the layer reports through its observer hook and checks them against a
 * table of expected ones. Constructing a log installs the hook, and each reported message is then
 * appended under the lock as raw handles and numbers. Names are looked up only when a comparison
 * runs, so a window may be named after its messages have arrived. Comparing filters the record,
 * walks it alongside the table and returns the first difference as text.
 */
#include "support/MessageLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

#include "api/testing.h"
#include "win/Win.h"

namespace testsupport {

namespace {

// The observer is a plain function with no context argument, so it finds its log here; null means
// messages are dropped.
std::atomic<MessageLog*> current{nullptr};

void Observer(const layer_testing::ObservedMessage& m) {
    if (MessageLog* log = current.load())
        log->Record(Recorded{m.posted ? Posted : Sent, m.hwnd, m.msg, reinterpret_cast<uintptr_t>(m.mp1),
                             reinterpret_cast<uintptr_t>(m.mp2)});
}

// A number without a case becomes at least four hex digits, so 0x5 reads "0x0005".
std::string MessageName(ULONG msg) {
    switch (msg) {
    case WM_ACTIVATE: return "WM_ACTIVATE";
    case WM_SETFOCUS: return "WM_SETFOCUS";
    case WM_CHAR: return "WM_CHAR";
    case WM_SHOW: return "WM_SHOW";
    case WM_DESTROY: return "WM_DESTROY";
    case WM_BUTTON1DOWN: return "WM_BUTTON1DOWN";
    case WM_BUTTON1UP: return "WM_BUTTON1UP";
    case WM_ENABLE: return "WM_ENABLE";
    case win::WM_LAYER_ACTIVATE: return "WM_LAYER_ACTIVATE";
    case win::WM_LAYER_DEACTIVATE: return "WM_LAYER_DEACTIVATE";
    default: break;
    }
    char b[16];
    std::snprintf(b, sizeof b, "0x%04lX", static_cast<unsigned long>(msg));
    return b;
}

}  // namespace

MessageLog::MessageLog() {
    // Set before the hook is installed, so the first message observed already finds its log.
    current.store(this);
    layer_testing::ObserveMessages(&Observer);
}

MessageLog::~MessageLog() {
    layer_testing::ObserveMessages(nullptr);
    current.store(nullptr);
}

void MessageLog::Name(HWND hwnd, const std::string& name) {
    std::lock_guard<std::mutex> g(lock_);
    names_[hwnd] = name;
}

// Names stay, so one log can check several steps in turn.
void MessageLog::Clear() {
    std::lock_guard<std::mutex> g(lock_);
    recorded_.clear();
}

void MessageLog::Record(const Recorded& r) {
    std::lock_guard<std::mutex> g(lock_);
    recorded_.push_back(r);
}

std::vector<Recorded> MessageLog::Messages() const {
    std::lock_guard<std::mutex> g(lock_);
    return recorded_;
}

// Takes no lock, like Matches and both Describe overloads: Compare calls them while holding lock_,
// and locking a std::mutex twice on one thread is undefined.
std::string MessageLog::NameOf(HWND hwnd) const {
    auto it = names_.find(hwnd);
    if (it != names_.end()) return it->second;
    char b[24];
    std::snprintf(b, sizeof b, "0x%08lX", static_cast<unsigned long>(hwnd));
    return b;
}

bool MessageLog::Matches(const Param& p, uintptr_t value) const {
    switch (p.kind) {
    case Param::AnyValue: return true;
    case Param::Value: return p.value == value;
    case Param::WindowName: {
        // The name "0" stands for a null handle, whatever windows have been named.
        if (p.window == "0") return value == 0;
        auto it = names_.find(static_cast<HWND>(value));
        return it != names_.end() && it->second == p.window;
    }
    }
    return false;
}

std::string MessageLog::Describe(const Recorded& r) const {
    auto param = [&](uintptr_t v) {
        auto it = names_.find(static_cast<HWND>(v));
        // A number that happens to equal a named window's handle is also shown as that name.
        if (v && it != names_.end()) return it->second;
        char b[24];
        std::snprintf(b, sizeof b, "0x%lX", static_cast<unsigned long>(v));
        return std::string(b);
    };
    return std::string(r.how == Sent ? "sent " : "posted ") + NameOf(r.hwnd) + " " + MessageName(r.msg) + "(" +
           param(r.mp1) + ", " + param(r.mp2) + ")";
}

std::string MessageLog::Describe(const Expected& e) const {
    auto param = [](const Param& p) {
        if (p.kind == Param::AnyValue) return std::string("any");
        if (p.kind == Param::WindowName) return p.window;
        char b[24];
        std::snprintf(b, sizeof b, "0x%lX", static_cast<unsigned long>(p.value));
        return std::string(b);
    };
    return std::string(e.optional ? "[optional] " : "") + (e.how == Sent ? "sent " : "posted ") + e.window + " " +
           MessageName(e.msg) + "(" + param(e.mp1) + ", " + param(e.mp2) + ")";
}

std::string MessageLog::Compare(const std::vector<Expected>& table) const {
    std::lock_guard<std::mutex> g(lock_);
    std::set<ULONG> msgs;
    for (const Expected& e : table) msgs.insert(e.msg);
    std::vector<Recorded> seen;
    // An unexpected message shows up only if its number is somewhere in the table; an empty table
    // therefore matches any record.
    for (const Recorded& r : recorded_)
        if (names_.count(r.hwnd) && msgs.count(r.msg)) seen.push_back(r);
    auto matches = [&](const Expected& e, const Recorded& r) {
        return e.how == r.how && NameOf(r.hwnd) == e.window && e.msg == r.msg && Matches(e.mp1, r.mp1) &&
               Matches(e.mp2, r.mp2);
    };
    std::string all = "\nrecorded:";
    for (const Recorded& r : seen) all += "\n  " + Describe(r);
    size_t i = 0;
    for (size_t n = 0; n < table.size(); ++n) {
        const Expected& e = table[n];
        // Matching is greedy and never steps back. With an optional A, then B, against a recorded
        // B alone, A is skipped, B matches and the result is "". An optional entry that fits takes
        // the message even if a later required entry needs it.
        if (i < seen.size() && matches(e, seen[i])) {
            ++i;
            continue;
        }
        if (e.optional) continue;
        return "entry " + std::to_string(n + 1) + " differs: expected " + Describe(e) + ", got " +
               (i < seen.size() ? Describe(seen[i]) : std::string("nothing more")) + all;
    }
    if (i < seen.size()) return "after the table's last entry came " + Describe(seen[i]) + all;
    return "";
}

}  // namespace testsupport
