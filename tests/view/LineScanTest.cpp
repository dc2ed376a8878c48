// The break count's kernels against the plain definition: every kernel,
// breaks and pairs at every word (64 bytes), block (4 KiB) and span edge,
// pieces counted apart and joined.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/PlainBreaks.h"
#include "view/LineScan.h"

namespace {

const LineScanKernel kKernels[] = {LineScanKernel::Scalar, LineScanKernel::Sse2, LineScanKernel::Best};

uint64_t Count(const std::string& b, size_t from, size_t to, BreakCarry& carry) {
    return CountLineBreaks(reinterpret_cast<const uint8_t*>(b.data()) + from, to - from, carry);
}

// Buffers that put each kind of break and chain astride every 64-byte
// word and 4 KiB block edge of a few blocks, on text or on other breaks.
std::vector<std::string> EdgeBuffers() {
    const char* marks[] = {"\r",     "\n",     "\r\n",   "\n\r",   "\r\n\r\n",
                           "\n\r\n", "\r\r\n", "\n\n\r", "\r\n\r", "\n\r\n\r\n"};
    std::vector<std::string> buffers;
    for (const char* mark : marks) {
        for (char fill : {'x', '\r', '\n'}) {
            for (int shift = -5; shift <= 2; ++shift) {
                std::string b(3 * 4096 + 200, fill);
                for (size_t edge = 64; edge < b.size(); edge += 64) {
                    std::string m = mark;
                    size_t at = edge + static_cast<size_t>(shift);
                    if (at + m.size() <= b.size()) b.replace(at, m.size(), m);
                }
                buffers.push_back(b);
            }
        }
    }
    return buffers;
}

// Texts of several 32640-byte spans (what the AVX2 kernel counts at once)
// with line feeds, and CRs in some spans only: none; a CR LF astride every
// span edge, or astride one alone; CR LF lines in the second and third
// spans alone; an LF CR astride the edges of the odd spans and a lone CR
// inside the even ones.
std::vector<std::string> SpanBuffers() {
    const size_t span = 255 * 128;
    std::string text(5 * span + 1000, 'x');
    for (size_t i = 70; i < text.size(); i += 61 + i % 23) text[i] = '\n';
    std::vector<std::string> buffers(5, text);
    for (size_t edge = span; edge < text.size(); edge += span) buffers[1].replace(edge - 1, 2, "\r\n");
    buffers[4].replace(3 * span - 1, 2, "\r\n");
    for (size_t i = span; i < 3 * span; i += 40) buffers[2].replace(i, 2, "\r\n");
    for (size_t k = 1; k * span < text.size(); ++k) {
        if (k % 2 == 1)
            buffers[3].replace(k * span - 1, 2, "\n\r");
        else
            buffers[3][k * span + 5000 + k] = '\r';
    }
    return buffers;
}

TEST(LineBreakCount, EveryKernelCountsAsThePlainDefinitionAtEveryEdge) {
    std::vector<std::string> buffers = EdgeBuffers();
    for (std::string& b : SpanBuffers()) buffers.push_back(std::move(b));
    std::mt19937 random(11);
    for (int i = 0; i < 40; ++i) {
        std::string b(random() % 9000, 'a');
        unsigned density = 1 + random() % 6;
        for (char& c : b) c = random() % density != 0 ? 'a' : random() % 2 ? '\r' : '\n';
        buffers.push_back(b);
    }
    for (LineScanKernel kernel : kKernels) {
        ChooseLineScanKernel(kernel);
        for (size_t n = 0; n < buffers.size(); ++n) {
            const std::string& b = buffers[n];
            for (size_t from : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{4095}, size_t{4097}}) {
                if (from > b.size()) continue;
                BreakCarry carry;
                ASSERT_EQ(Count(b, from, b.size(), carry), plainbreaks::BeginningIn(b, from, b.size()))
                    << "kernel " << static_cast<int>(kernel) << " buffer " << n << " from " << from;
                BreakCarry plain;
                CountLineBreaksPlain(reinterpret_cast<const uint8_t*>(b.data()) + from, b.size() - from, plain);
                ASSERT_EQ(carry, plain) << "kernel " << static_cast<int>(kernel) << " buffer " << n << " from " << from;
            }
        }
    }
    ChooseLineScanKernel(LineScanKernel::Best);
}

TEST(LineBreakCount, PiecesCountedInTurnOrApartAddUpToTheWhole) {
    std::vector<std::string> buffers = EdgeBuffers();
    for (LineScanKernel kernel : kKernels) {
        ChooseLineScanKernel(kernel);
        for (size_t n = 0; n < buffers.size(); n += 3) {
            const std::string& b = buffers[n];
            const uint64_t whole = plainbreaks::BeginningIn(b, 0, b.size());
            for (size_t piece :
                 {size_t{1}, size_t{2}, size_t{3}, size_t{63}, size_t{64}, size_t{4095}, size_t{4096}, size_t{5000}}) {
                // In turn, each piece taking the carry of the one before.
                BreakCarry carry;
                uint64_t inTurn = 0;
                for (size_t at = 0; at < b.size(); at += piece)
                    inTurn += Count(b, at, std::min(b.size(), at + piece), carry);
                ASSERT_EQ(inTurn, whole) << "kernel " << static_cast<int>(kernel) << " buffer " << n << " piece "
                                         << piece;
                // Apart, each from a fresh carry, then joined.
                BreakCarry joined;
                uint64_t total = 0;
                for (size_t at = 0; at < b.size(); at += piece) {
                    size_t size = std::min(b.size() - at, piece);
                    BreakCarry fresh;
                    uint64_t count = Count(b, at, at + size, fresh);
                    total += RecountFromCarry(reinterpret_cast<const uint8_t*>(b.data()) + at, size, joined, count,
                                              fresh, &joined);
                }
                ASSERT_EQ(total, whole) << "kernel " << static_cast<int>(kernel) << " buffer " << n << " piece "
                                        << piece;
                ASSERT_EQ(joined, carry) << "kernel " << static_cast<int>(kernel) << " buffer " << n << " piece "
                                         << piece;
            }
        }
    }
    ChooseLineScanKernel(LineScanKernel::Best);
}

TEST(LineBreakCount, ChainsOfPairsFormLeftToRight) {
    struct Case {
        const char* bytes;
        uint64_t breaks;
    };
    const Case cases[] = {
        {"", 0},         {"\r", 1},       {"\n", 1},       {"\r\n", 1},           {"\n\r", 1},       {"\r\r", 2},
        {"\n\n", 2},     {"\r\n\r\n", 2}, {"\n\r\n", 2},   {"\r\n\r", 2},         {"\r\r\n", 2},     {"a\rb\rc", 2},
        {"\n\r\n\r", 2}, {"\r\n\n\r", 2}, {"\n\r\r\n", 2}, {"x\r\n\r\n\r\nx", 3}, {"\r\n\r\n\r", 3},
    };
    for (LineScanKernel kernel : kKernels) {
        ChooseLineScanKernel(kernel);
        for (const Case& c : cases) {
            // Alone, and again at the end of a block of text, where the
            // vector loops see it.
            std::string alone = c.bytes;
            std::string padded = std::string(4096 - alone.size() / 2, 'x') + alone + std::string(300, 'x');
            BreakCarry carry;
            EXPECT_EQ(Count(alone, 0, alone.size(), carry), c.breaks)
                << static_cast<int>(kernel) << " " << testing::PrintToString(alone);
            BreakCarry padCarry;
            EXPECT_EQ(Count(padded, 0, padded.size(), padCarry), c.breaks)
                << static_cast<int>(kernel) << " " << testing::PrintToString(alone);
        }
    }
    ChooseLineScanKernel(LineScanKernel::Best);
}

}  // namespace
