// The text laid out in lines for one width and resolution, measured through GDI on the device
// context it is drawn into (a metafile context measures on its reference device), and drawn
// back through GDI.
#pragma once

#include "platform/richedit/internal/TextStore.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace qvre {

// Fonts made for one text, by format and size, freed with the cache.
class FontCache {
public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    struct Entry {
        HFONT font = nullptr;
        LONG ascent = 0;
        LONG descent = 0;
    };
    // The font of a format at `pixelsPerInch` (vertical logical units per inch, zoom included);
    // scale shrinks it for super- and subscripts.
    const Entry& Get(HDC dc, const CharProps& p, double pixelsPerInch, double scale = 1.0);
    void Clear();

private:
    std::map<std::tuple<std::u16string, LONG, LONG, BYTE, BYTE, BYTE, BYTE, BYTE, BYTE>, Entry> fonts_;
};

struct LayoutParams {
    LONG width = 0x3FFFFFFF;     // room for text in logical units
    double lpiX = 96, lpiY = 96; // logical units per inch, zoom included
    bool wrap = true;
    bool multiline = true;
    WCHAR password = 0;          // shown in place of every character when set
    LONG defaultTab = 720;       // twips

    bool operator==(const LayoutParams&) const = default;
};

struct Segment {
    LONG cpFirst = 0;
    LONG cpLim = 0;
    LONG x = 0; // from the left of the layout area
    LONG width = 0;
    LONG baselineShift = 0; // up is positive
    const FontCache::Entry* font = nullptr;
    CharProps props;
    std::u16string text;     // as drawn
    std::vector<INT> dx;     // advance of each unit
    bool rtl = false;        // reads right to left: the first unit at the right
};

struct Line {
    LONG cpFirst = 0;
    LONG cpLim = 0;
    LONG top = 0;
    LONG height = 0;
    LONG ascent = 0; // baseline below top
    LONG left = 0;   // where the text starts
    LONG width = 0;  // of the text, without trailing spaces
    bool paraFirst = false;
    bool paraLast = false;
    bool rtl = false;       // of a right-to-left paragraph: mirrored in the layout width
    bool reordered = false; // segments in the bidirectional order, no longer by position
    std::u16string marker; // bullet or number on a list paragraph's first line
    LONG markerX = 0;
    const FontCache::Entry* markerFont = nullptr;
    CharProps markerProps;
    std::vector<Segment> segments;
};

class Layout {
public:
    void Build(const TextStore& store, const LayoutParams& params, HDC dc, FontCache& fonts);
    bool Matches(DWORD version, const LayoutParams& params) const
    {
        return built_ && version == version_ && params == params_;
    }
    void SetVersion(DWORD v) { version_ = v; }

    const std::vector<Line>& Lines() const { return lines_; }
    LONG Height() const { return height_; }
    LONG Width() const { return width_; } // the widest line
    const LayoutParams& Params() const { return params_; }

    // The line holding cp (a position at a line break belongs to the line it starts).
    size_t LineOf(LONG cp) const;
    // Where the caret before cp stands: x from the layout's left, and the line.
    LONG XOf(LONG cp, size_t line) const;
    // The position nearest to a point of the layout area.
    LONG CpAt(LONG x, LONG y) const;
    LONG CpInLine(size_t line, LONG x) const;

private:
    std::vector<Line> lines_;
    LONG height_ = 0;
    LONG width_ = 0;
    LayoutParams params_;
    DWORD version_ = 0;
    bool built_ = false;
};

} // namespace qvre
