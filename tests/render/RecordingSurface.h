// A drawing surface that records every call, with the position moved by
// one character width per character, and the fixture that sets up the
// buffer, the view and the colours for a page.
#pragma once

#include <string>
#include <vector>

#include "document/FileBuffer.h"
#include "render/RenderPage.h"
#include "settings/DisplaySettings.h"
#include "view/ViewState.h"

struct RecordingSurface : DrawingSurface {
    explicit RecordingSurface(LONG width = 8) : charWidth(width) {}

    void FillRect(const RECTL& r, LONG color) override {
        calls.push_back("fill " + Rect(r) + (color == CLR_WHITE ? "" : " colour " + std::to_string(color)));
    }
    void SetPosition(POINTL p) override {
        position = p;
        calls.push_back("pos " + std::to_string(p.x) + " " + std::to_string(p.y));
    }
    POINTL QueryPosition() override {
        calls.push_back("query " + std::to_string(position.x));
        return position;
    }
    void DrawChars(LONG count, const char* bytes) override {
        calls.push_back("draw " + std::to_string(position.x) + " " + std::to_string(position.y) + " \"" +
                        std::string(bytes, static_cast<size_t>(count)) + "\"");
        position.x += count * charWidth;
    }
    void SetCharAttrs(const CHARBUNDLE& b) override {
        calls.push_back("attrs " + std::to_string(b.lColor) + " " + std::to_string(b.lBackColor) + " " +
                        std::to_string(b.usMixMode) + " " + std::to_string(b.usBackMixMode));
    }

    static std::string Rect(const RECTL& r) {
        return std::to_string(r.xLeft) + " " + std::to_string(r.yBottom) + " " + std::to_string(r.xRight) + " " +
               std::to_string(r.yTop);
    }
    // Only the calls of one kind ("draw", "fill", ...).
    std::vector<std::string> Only(const std::string& kind) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.compare(0, kind.size() + 1, kind + " ") == 0) out.push_back(c);
        return out;
    }

    LONG charWidth;                  // how far a character moves the position
    POINTL position{0, 0};           // the current position
    std::vector<std::string> calls;  // every call, in order
};

// Row metrics of the examples: line height 16, descender 4, width 8.
inline FONTMETRICS Metrics(LONG height = 16, LONG descender = 4, LONG width = 8, LONG leading = 0) {
    FONTMETRICS fm{};
    fm.lMaxBaselineExt = height;
    fm.lMaxDescender = descender;
    fm.lMaxAscender = height - descender;
    fm.lAveCharWidth = width;
    fm.lExternalLeading = leading;
    return fm;
}

// A page over the given bytes; the view starts at offset 0, line 1.
struct Page {
    explicit Page(std::string bytes, ViewMode mode = ViewMode::Text) : data(std::move(bytes)) {
        FileBuffer.base = reinterpret_cast<BYTE*>(data.data());
        FileBuffer.dataSize = static_cast<ULONG>(data.size());
        ++FileBuffer.loadCount;  // new bytes, as a load gives
        ViewState = ViewStateRecord{};
        ViewState.mode = mode;
        DisplaySettings = DisplaySettingsRecord{};
    }
    ~Page() {
        FileBuffer.base = nullptr;
        FileBuffer.dataSize = 0;
    }
    std::vector<std::string> Render(RECTL client = {0, 0, 640, 480}, const FONTMETRICS& fm = Metrics()) {
        RecordingSurface surface(fm.lAveCharWidth);
        RenderPageOn(surface, client, fm);
        return surface.calls;
    }
    std::vector<std::string> Draws(RECTL client = {0, 0, 640, 480}, const FONTMETRICS& fm = Metrics()) {
        RecordingSurface surface(fm.lAveCharWidth);
        RenderPageOn(surface, client, fm);
        return surface.Only("draw");
    }

    std::string data;  // the file's bytes
};
