// A buffer of given bytes in place of a loaded file, and a fresh view.
#pragma once

#include <string>

#include "document/FileBuffer.h"
#include "search/SearchEngine.h"
#include "view/Scrolling.h"
#include "view/ViewState.h"

namespace viewtest {

// Holds the bytes for as long as the view shows them.
class Shown {
public:
    explicit Shown(std::string bytes, ViewMode mode = ViewMode::Text) : bytes_(std::move(bytes)) {
        FileBuffer = FileBufferRecord{reinterpret_cast<BYTE*>(bytes_.data()), 0, 0, static_cast<ULONG>(bytes_.size())};
        ViewState = ViewStateRecord{};
        ViewState.mode = mode;
        ViewState.lineCount = CountLines(0, FileBuffer.dataSize);
        ScrollMapping = ScrollMappingRecord{};
        SearchState = SearchStateRecord{};
    }
    ~Shown() { FileBuffer = FileBufferRecord{}; }
    Shown(const Shown&) = delete;
    Shown& operator=(const Shown&) = delete;

private:
    std::string bytes_;  // the buffer's bytes
};

// Puts the view at a place (offset and its line) without walking there.
inline void Place(ULONG offset, ULONG line) {
    ViewState.topOffset = offset;
    ViewState.topLine = line;
}

}  // namespace viewtest
