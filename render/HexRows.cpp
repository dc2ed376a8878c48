// The hex-mode rows: sixteen bytes a row as the row's offset, the bytes in
// four groups of upper-case hexadecimal pairs, and the bytes as characters.
// A row is built as one string of up to 85 characters and drawn with one
// call, so the columns line up in the fixed 8 by 16 font.
#include <cstring>

#include "render/PageFrame.h"
#include "render/RenderPage.h"

namespace {

constexpr int kCharColumn = 66;  // where the character columns start
constexpr int kRowChars = 85;    // a full row

// Pads the row to the character columns and appends the count bytes from
// first as characters, a blank after the 4th, 8th and 12th.
int AppendCharacters(char* row, int len, const BYTE* first, int count) {
    while (len < kCharColumn) row[len++] = ' ';
    for (int i = 0; i < count; ++i) {
        row[len++] = PrintableChar(first[i]);
        if (i == 3 || i == 7 || i == 11) row[len++] = ' ';
    }
    return len;
}

}  // namespace

void WalkHex(PageFrame& f, const PageView& v) {
    if (v.dataSize == 0) return;
    const BYTE* b = v.data;
    uint64_t p = v.topOffset + v.columnOffset;
    // Past the end the page shows the last byte, so something is always there.
    if (p >= v.dataSize) p = v.dataSize - 1;
    uint64_t q = p;
    unsigned i = 0;
    char row[kRowChars + 8];
    int len = 0;
    while (p < v.dataSize && RowsLeft(f)) {
        switch (i) {
        case 0:
            len = 0;
            len += AppendHexDigits(row + len, static_cast<ULONG>(p >> 16), 2);
            len += AppendHexDigits(row + len, static_cast<ULONG>(p & 0xFFFF), 2);
            std::memcpy(row + len, " = ", 3);
            len += 3;
            break;
        case 4:
        case 12: row[len++] = ' '; break;
        case 8:
            row[len++] = '.';
            row[len++] = ' ';
            break;
        default: break;
        }
        len += AppendHexDigits(row + len, b[p], 1);
        if (i == 15) {
            len = AppendCharacters(row, len, b + q, 16);
            f.out.DrawChars(len, row);
            EndRow(f);
            q = p + 1;
        }
        i = (i + 1) % 16;
        ++p;
    }
    if (p > q) {
        len = AppendCharacters(row, len, b + q, static_cast<int>(p - q));
        f.out.DrawChars(len, row);
    }
}
