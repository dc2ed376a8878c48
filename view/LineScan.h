// Counting line breaks at memory speed: the one hot loop behind CountLines,
// behind stepping by many lines at once, the count of a load and the line
// number of a search hit.
//
// A line break is what the text view ends a row at: a line feed (LF), a
// carriage return (CR), or the pairs CR LF and LF CR, each one break. Pairs
// are formed left to right: CR LF CR LF is two breaks, LF CR LF is two
// (LF CR, then LF), CR CR is two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

// Where a count left off: the last byte counted was a break that the next
// byte may still complete to a pair. A fresh carry starts a count at a
// place where no pair is open, such as a line start or offset 0.
struct BreakCarry {
    uint8_t open = 0;  // 0, or the byte (0x0D or 0x0A) of the break still open
    bool operator==(const BreakCarry&) const = default;
};

// The number of line breaks that begin in [data, data + size), counting on
// from carry, which is updated to where the count ends. A pair split at the
// end is counted once, here; the counts of consecutive pieces, each passed
// the carry of the one before, add up to the count of the whole.
uint64_t CountLineBreaks(const uint8_t* data, size_t size, BreakCarry& carry);

// The same, one byte at a time: the definition the kernels are held to.
uint64_t CountLineBreaksPlain(const uint8_t* data, size_t size, BreakCarry& carry);

// Joins counts made apart: a piece counted from a fresh carry gave
// freshCount and ended in freshEnd; returns its count from the carry
// before it, and sets *end to where that count ends. Reads only the first
// bytes of the piece, until the two counts agree (one or two bytes in any
// ordinary text).
uint64_t RecountFromCarry(const uint8_t* data, size_t size, BreakCarry before, uint64_t freshCount, BreakCarry freshEnd,
                          BreakCarry* end);

// Counts the breaks of one buffer piece by piece, as pieces are handed
// over on any thread (the pieces of a parallel read, each counted by the
// thread that read it while its bytes are in that processor's cache), and
// joins the counts in offset order.
class PieceBreakCount {
public:
    explicit PieceBreakCount(const uint8_t* base) : base_(base) {}
    // Counts [base + offset, base + offset + length) now; safe from any thread.
    void Add(size_t offset, size_t length);
    // The breaks that begin in [base, base + size), as one count from a
    // fresh carry at base gives; bytes no piece covered are counted here.
    uint64_t Total(size_t size) const;

private:
    struct Piece {
        size_t offset;   // where it starts
        size_t length;   // its bytes
        uint64_t count;  // breaks that begin in it, from a fresh carry
        BreakCarry end;  // where that count ended
    };
    const uint8_t* base_;        // the buffer
    mutable std::mutex mutex_;   // guards pieces_
    std::vector<Piece> pieces_;  // in the order they came
};

// Which kernel counts: the best the processor has, or a narrower one, so
// that tests can hold each against the plain count.
enum class LineScanKernel { Best, Sse2, Scalar };
void ChooseLineScanKernel(LineScanKernel kernel);
