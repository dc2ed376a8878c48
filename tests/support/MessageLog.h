// Records the messages that windows get, in order, and compares them with
// a table of what should come: each entry sent or posted, to a named
// window, with its parameters (a value, a named window, or any), some
// entries optional. A difference is reported as the first entry that
// differs, with what came instead.
//
//   testsupport::MessageLog log;
//   log.Name(main, "main");
//   ... act ...
//   EXPECT_EQ(log.Compare({
//       {Sent, "main", WM_ACTIVATE, 1, Any},
//       {Posted, "box", WM_LAYER_ACTIVATE, Any, Any, Optional},
//   }), "");
//
// Only messages to named windows whose message number appears in the
// table are compared. One log records at a time.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "api.h"

namespace testsupport {

enum class How { Sent, Posted };
constexpr How Sent = How::Sent;
constexpr How Posted = How::Posted;

// A parameter in a table: any value, a number, or a named window.
struct Param {
    enum Kind { AnyValue, Value, WindowName } kind = AnyValue;
    uintptr_t value = 0;
    std::string window;
    Param() = default;
    Param(int v) : kind(Value), value(static_cast<uintptr_t>(static_cast<intptr_t>(v))) {}
    Param(unsigned long v) : kind(Value), value(v) {}
    Param(const char* name) : kind(WindowName), window(name) {}
};
inline const Param Any{};
constexpr bool Optional = true;

struct Expected {
    How how;
    std::string window;
    ULONG msg;
    Param mp1 = Param();
    Param mp2 = Param();
    bool optional = false;
};

struct Recorded {
    How how;
    HWND hwnd;
    ULONG msg;
    uintptr_t mp1;
    uintptr_t mp2;
};

class MessageLog {
public:
    MessageLog();
    ~MessageLog();
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    void Name(HWND hwnd, const std::string& name);
    void Clear();
    std::vector<Recorded> Messages() const;
    // "" when the recorded messages match the table; else the first
    // difference and the whole recorded sequence.
    std::string Compare(const std::vector<Expected>& table) const;

    // Called by the layer's observer, on the receiving thread.
    void Record(const Recorded& r);

private:
    std::string Describe(const Recorded& r) const;
    std::string Describe(const Expected& e) const;
    std::string NameOf(HWND hwnd) const;
    bool Matches(const Param& p, uintptr_t value) const;

    mutable std::mutex lock_;
    std::map<HWND, std::string> names_;
    std::vector<Recorded> recorded_;
};

}  // namespace testsupport
