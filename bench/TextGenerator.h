// Deterministic text for the benchmarks: lines of 60 to 80 bytes made of
// lower-case words, the same bytes on every machine and every run.
//
// Lines are drawn at random from a table of 65536 lines built once, so a
// gibibyte is written in well under a second; a line cut at the end of one
// Fill goes on at the start of the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace benchtext {

// The pattern planted near the end of generated files: its upper-case
// letters never occur in the generated words, so it is found exactly once.
inline const char* PlantedPattern() { return "Moxt Needle Planted Near The End"; }

class TextGenerator {
public:
    explicit TextGenerator(uint64_t seed = 0x5EED) : state_(seed) {
        static const char* const words[] = {
            "the",    "of",     "and",   "viewer", "line", "file",  "byte",   "page",  "scroll", "search", "window",
            "memory", "offset", "count", "text",   "mode", "a",     "to",     "in",    "is",     "that",   "for",
            "with",   "buffer", "hex",   "row",    "font", "paint", "thread", "queue", "dialog", "found"};
        lines_.reserve(kLines);
        for (size_t i = 0; i < kLines; ++i) {
            size_t length = 60 + Next() % 21;  // the line feed included
            std::string line;
            while (line.size() < length - 1) {
                if (!line.empty()) line += ' ';
                line += words[Next() % (sizeof words / sizeof words[0])];
            }
            line.resize(length - 1);
            line += '\n';
            lines_.push_back(std::move(line));
        }
    }

    // Fills out[0, size) with the next bytes of the text.
    void Fill(char* out, size_t size) {
        size_t at = 0;
        while (at < size) {
            if (pendingAt_ == pending_->size()) {
                pending_ = &lines_[Next() % kLines];
                pendingAt_ = 0;
            }
            size_t take = std::min(pending_->size() - pendingAt_, size - at);
            std::memcpy(out + at, pending_->data() + pendingAt_, take);
            pendingAt_ += take;
            at += take;
        }
    }

    std::string Make(size_t size) {
        std::string text(size, '\0');
        Fill(text.data(), size);
        return text;
    }

    // Puts the planted pattern into text at about offset at, on one line.
    static void Plant(char* text, size_t size, size_t at) {
        size_t n = std::strlen(PlantedPattern());
        if (size < n + 2) return;
        if (at + n + 2 > size) at = size - n - 2;
        // Start just after a line feed, so the pattern replaces the start
        // of a line of at least 60 bytes and no line feed.
        while (at > 0 && text[at - 1] != '\n') --at;
        std::memcpy(text + at, PlantedPattern(), n);
    }

private:
    static constexpr size_t kLines = 65536;

    uint64_t Next() {
        // xorshift64*: fast, and the same sequence everywhere.
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return (state_ * 0x2545F4914F6CDD1Dull) >> 32;
    }

    uint64_t state_;                         // the generator's state
    std::vector<std::string> lines_;         // the lines drawn from
    const std::string* pending_ = &kEmpty;   // the line being written
    size_t pendingAt_ = 0;                   // bytes of it written so far
    static inline const std::string kEmpty;  // no line yet
};

}  // namespace benchtext
