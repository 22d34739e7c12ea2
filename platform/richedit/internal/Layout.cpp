#include "platform/richedit/internal/Layout.h"

#include "platform/gdi/Gdi.h"
#include "platform/richedit/internal/ListMarker.h"
#include "platform/richedit/internal/WordBreak.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace qvre {

namespace {

constexpr double kScriptScale = 2.0 / 3.0;

bool IsSpace(WCHAR c) { return c == u' ' || c == u'\u3000'; }
bool BreaksAnywhere(WCHAR c) { return c >= 0x2E80 && c < 0xA000; }
// Dashes a line may end on, as on a blank: the hyphen-minus, the hyphen, the figure, en and em
// dashes. The non-breaking hyphen (U+2011) keeps its words together.
bool BreaksAfter(WCHAR c) { return c == u'-' || c == 0x2010 || (c >= 0x2012 && c <= 0x2014); }
constexpr WCHAR kEmDash = 0x2014;

// Units of the scripts that read right to left, and the marks that change direction: a line
// without any keeps its logical order in a left-to-right paragraph.
bool MayReorder(std::u16string_view text)
{
    for (WCHAR c : text)
        if ((c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
            (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
            (c >= 0xD802 && c <= 0xD803) || c == 0xD83A || c == 0xD83B)
            return true;
    return false;
}

LONG Twips(LONG twips, double lpi) { return LONG(std::lround(double(twips) * lpi / 1440.0)); }

// One unit of the paragraph as the line breaker sees it.
struct Unit {
    LONG advance = 0;
    size_t run = 0; // index into the paragraph's measured runs
};

struct MeasuredRun {
    LONG cpFirst;
    LONG cpLim;
    CharProps props;
    const FontCache::Entry* font;
    LONG shift;
    std::u16string shown; // one unit per text unit
};

struct Builder {
    Builder(const TextStore& s, const LayoutParams& p, HDC d, FontCache& f, std::vector<Line>& l)
        : store(s), params(p), dc(d), fonts(f), lines(l)
    {
    }

    const TextStore& store;
    const LayoutParams& params;
    HDC dc;
    FontCache& fonts;
    std::vector<Line>& lines;
    LONG y = 0;
    LONG widest = 0;
    WORD listKind = 0;
    int ordinal = 0;

    // Measured paragraph.
    std::vector<MeasuredRun> runs;
    std::vector<Unit> units; // indexed by cp - paraStart
    LONG paraStart = 0;

    LONG X(LONG twips) const { return Twips(twips, params.lpiX); }
    LONG Y(LONG twips) const { return Twips(twips, params.lpiY); }

    std::u16string Shown(std::u16string_view s, const CharProps& p) const
    {
        std::u16string out(s);
        if (params.password) {
            for (WCHAR& c : out)
                if (c != kParaMark && c != kLineBreak)
                    c = params.password;
        } else if (p.effects & (CFE_ALLCAPS | CFE_SMALLCAPS)) {
            CharUpperBuffW(out.data(), DWORD(out.size()));
        }
        return out;
    }

    // `kern`: the run is at or above its kerning size, and takes the font's kerning pairs.
    std::vector<INT> Advances(const std::u16string& s, const FontCache::Entry& font, LONG spacing, bool kern = false)
    {
        std::vector<INT> dx(s.size(), 0);
        if (s.empty())
            return dx;
        HGDIOBJ old = SelectObject(dc, font.font);
        // Kerned widths come in visual order: text that may be reordered keeps its own widths.
        if (kern && !MayReorder(s)) {
            GCP_RESULTSW gcp{};
            gcp.lStructSize = sizeof gcp;
            gcp.lpDx = dx.data();
            gcp.nGlyphs = UINT(s.size());
            const bool kerned = GetCharacterPlacementW(dc, s.data(), int(s.size()), 0, &gcp, GCP_USEKERNING) != 0;
            if (kerned) {
                SelectObject(dc, old);
                for (INT& d : dx)
                    d += spacing;
                return dx;
            }
        }
        std::vector<INT> ext(s.size(), 0);
        SIZE size{};
        GetTextExtentExPointW(dc, s.data(), int(s.size()), -1, nullptr, ext.data(), &size);
        SelectObject(dc, old);
        for (size_t i = 0; i < s.size(); ++i)
            dx[i] = ext[i] - (i ? ext[i - 1] : 0) + spacing;
        return dx;
    }

    void Measure(LONG a, LONG b)
    {
        runs.clear();
        units.assign(size_t(b - a), Unit{});
        paraStart = a;
        const std::u16string& text = store.Text();
        const RunList<CharProps>& chars = store.Chars();
        for (size_t ri = chars.IndexAt(a); ri < chars.Count() && chars.Runs()[ri].start < b; ++ri) {
            LONG ra = std::max(chars.Runs()[ri].start, a), rb = std::min(chars.RunEnd(ri), b);
            const CharProps& p = chars.Runs()[ri].props;
            bool script = p.effects & (CFE_SUPERSCRIPT | CFE_SUBSCRIPT);
            const FontCache::Entry& normal = fonts.Get(dc, p, params.lpiY);
            const FontCache::Entry& font = script ? fonts.Get(dc, p, params.lpiY, kScriptScale) : normal;
            // A run's own offset is its raise or drop, script or not; a script without one stands
            // at the usual height for its kind. Adding both raised such a run twice.
            LONG shift = Y(p.offset);
            if (p.offset == 0 && (p.effects & CFE_SUPERSCRIPT))
                shift = LONG(std::lround(normal.ascent * 0.35));
            else if (p.offset == 0 && (p.effects & CFE_SUBSCRIPT))
                shift = -LONG(std::lround(normal.descent * 0.8));
            MeasuredRun m{ra, rb, p, &font, shift,
                          Shown(std::u16string_view(text).substr(size_t(ra), size_t(rb - ra)), p)};
            // Pair kerning from the kerning size up (twips against the size drawn).
            const double drawn = double(p.height) * (script ? kScriptScale : 1.0);
            const bool kern = p.kerning > 0 && drawn >= double(p.kerning);
            std::vector<INT> dx = Advances(m.shown, font, X(p.spacing), kern);
            for (LONG cp = ra; cp < rb; ++cp) {
                WCHAR c = text[size_t(cp)];
                Unit& u = units[size_t(cp - a)];
                u.run = runs.size();
                bool hidden = (p.effects & CFE_HIDDEN) || c == kParaMark || c == kLineBreak || c == u'\t';
                u.advance = hidden ? 0 : dx[size_t(cp - ra)];
            }
            runs.push_back(std::move(m));
        }
    }

    LONG TabWidth(const ParaProps& pp, LONG x, LONG cp, LONG lineEnd)
    {
        // A hanging indent is a stop of its own: a first line's tab before it goes there, so
        // the text after it lines up with the paragraph's other lines.
        const LONG hanging = pp.offset > 0 ? X(pp.startIndent + pp.offset) : 0;
        for (int i = 0; i < pp.tabCount; ++i) {
            LONG stop = X(pp.tabs[size_t(i)] & 0xFFFFFF);
            if (stop <= x)
                continue;
            if (hanging > x && hanging < stop)
                return hanging - x;
            LONG kind = (pp.tabs[size_t(i)] >> 24) & 0x0F;
            if (kind == 1 || kind == 2 || kind == 3) {
                // Centre, right and decimal stops place the text that follows the tab.
                LONG follow = 0;
                const std::u16string& text = store.Text();
                for (LONG j = cp + 1; j < lineEnd && text[size_t(j)] != u'\t' && text[size_t(j)] != kParaMark; ++j) {
                    if (kind == 3 && (text[size_t(j)] == u'.' || text[size_t(j)] == u','))
                        break;
                    follow += units[size_t(j - paraStart)].advance;
                }
                LONG w = kind == 1 ? stop - follow / 2 - x : stop - follow - x;
                return std::max<LONG>(w, 1);
            }
            return stop - x;
        }
        if (hanging > x)
            return hanging - x;
        LONG step = std::max<LONG>(1, X(params.defaultTab));
        return step - (x % step);
    }

    void Paragraph(LONG a, LONG b)
    {
        const ParaProps& pp = store.Paras().At(a);
        Measure(a, b);
        const std::u16string& text = store.Text();
        // No line starts left of the layout area: a first line indented back past it (a hanging
        // indent wider than the margin) starts at its edge.
        LONG first = std::max<LONG>(0, X(pp.startIndent)), rest = std::max<LONG>(0, X(pp.startIndent + pp.offset));
        LONG right = X(pp.rightIndent);
        // A paragraph that continues its list without a marker takes no number of the list's, and
        // its text stands where its marker's text would.
        const bool unmarked = pp.numbering && (pp.numberingStyle & 0x7F00) == PFNS_NONUMBER;
        if (!unmarked)
            ordinal = pp.numbering && pp.numbering == listKind && !(pp.numberingStyle & PFNS_NEWNUMBER) ? ordinal + 1 : 0;
        else if (pp.numbering != listKind)
            ordinal = 0;
        listKind = pp.numbering;
        std::u16string marker = params.password ? std::u16string() : ListMarker(pp, ordinal);
        ParaProps shownAs = pp;
        shownAs.numberingStyle = WORD(pp.numberingStyle & ~0x7F00);
        const std::u16string room = unmarked && !params.password ? ListMarker(shownAs, ordinal) : marker;
        const CharProps& markerProps = store.Chars().At(a);
        const FontCache::Entry& markerFont = fonts.Get(dc, markerProps, params.lpiY);
        LONG markerW = 0, firstText = first;
        if (!room.empty()) {
            for (INT d : Advances(room, markerFont, 0))
                markerW += d;
            LONG space = 0;
            for (INT d : Advances(u" ", markerFont, 0))
                space += d;
            firstText = std::max(rest, first + std::max<LONG>(markerW + space, X(pp.numberingTab)));
        }
        bool wrap = params.wrap && params.multiline;
        LONG lineStart = a;
        bool firstLine = true;
        y += Y(pp.spaceBefore);
        while (lineStart < b) {
            LONG startX = firstLine ? firstText : rest;
            LONG avail = params.width - right;
            LONG x = startX;
            LONG lastBreak = -1;
            LONG cp = lineStart;
            LONG lineEnd = b;
            bool hardEnd = false;
            while (cp < b) {
                WCHAR c = text[size_t(cp)];
                if (c == kParaMark || c == kLineBreak) {
                    lineEnd = cp + 1;
                    hardEnd = true;
                    break;
                }
                // An em dash may also begin a line, though not split from another em dash.
                const bool dashPair = c == kEmDash && cp > lineStart && text[size_t(cp - 1)] == kEmDash;
                if ((BreaksAnywhere(c) || (c == kEmDash && !dashPair)) && cp > lineStart)
                    lastBreak = std::max(lastBreak, cp);
                LONG w = c == u'\t' ? TabWidth(pp, x, cp, b) : units[size_t(cp - a)].advance;
                if (wrap && x + w > avail && cp > lineStart && !IsSpace(c)) {
                    lineEnd = lastBreak > lineStart ? lastBreak : cp;
                    break;
                }
                x += w;
                const bool nextDash = c == kEmDash && cp + 1 < b && text[size_t(cp + 1)] == kEmDash;
                if (IsSpace(c) || c == u'\t' || BreaksAnywhere(c) || (BreaksAfter(c) && !nextDash))
                    lastBreak = cp + 1;
                ++cp;
            }
            if (cp >= b && !hardEnd)
                lineEnd = b;
            EmitLine(pp, lineStart, lineEnd, startX, avail, firstLine, lineEnd >= b,
                     firstLine ? marker : std::u16string(), first, markerProps, &markerFont);
            firstLine = false;
            lineStart = lineEnd;
        }
        y += Y(pp.spaceAfter);
    }

    void EmitLine(const ParaProps& pp, LONG a, LONG b, LONG startX, LONG avail, bool paraFirst, bool paraLast,
                  const std::u16string& marker, LONG markerX, const CharProps& markerProps,
                  const FontCache::Entry* markerFont)
    {
        const std::u16string& text = store.Text();
        Line line;
        line.cpFirst = a;
        line.cpLim = b;
        line.paraFirst = paraFirst;
        line.paraLast = paraLast;
        line.marker = marker;
        line.markerX = markerX;
        line.markerFont = markerFont;
        line.markerProps = markerProps;
        // Segments: one per measured run piece, a tab alone.
        LONG x = startX;
        LONG ascent = 0, descent = 0;
        for (LONG cp = a; cp < b;) {
            WCHAR c = text[size_t(cp)];
            const Unit& u = units[size_t(cp - paraStart)];
            const MeasuredRun& r = runs[u.run];
            ascent = std::max(ascent, r.font->ascent + r.shift);
            descent = std::max(descent, r.font->descent - r.shift);
            if (c == kParaMark || c == kLineBreak) {
                ++cp;
                continue;
            }
            Segment s;
            s.cpFirst = cp;
            s.x = x;
            s.font = r.font;
            s.props = r.props;
            s.baselineShift = r.shift;
            if (c == u'\t') {
                LONG w = TabWidth(pp, x, cp, b);
                s.cpLim = cp + 1;
                s.width = w;
                s.text = u" ";
                s.dx = {INT(w)};
                x += w;
                line.segments.push_back(std::move(s));
                ++cp;
                continue;
            }
            LONG end = std::min(r.cpLim, b);
            LONG stop = cp;
            while (stop < end && text[size_t(stop)] != u'\t' && text[size_t(stop)] != kParaMark &&
                   text[size_t(stop)] != kLineBreak)
                ++stop;
            s.cpLim = stop;
            s.text = r.shown.substr(size_t(cp - r.cpFirst), size_t(stop - cp));
            for (LONG i = cp; i < stop; ++i) {
                INT d = INT(units[size_t(i - paraStart)].advance);
                s.dx.push_back(d);
                s.width += d;
            }
            x += s.width;
            line.segments.push_back(std::move(s));
            cp = stop;
        }
        if (line.segments.empty() || ascent == 0) {
            const MeasuredRun& r = runs[units[size_t(std::max(a, b - 1) - paraStart)].run];
            ascent = std::max(ascent, r.font->ascent);
            descent = std::max(descent, r.font->descent);
        }
        if (!marker.empty() && markerFont) {
            ascent = std::max(ascent, markerFont->ascent);
            descent = std::max(descent, markerFont->descent);
        }
        // The text's width without the spaces that hang at the end.
        LONG used = x;
        for (auto it = line.segments.rbegin(); it != line.segments.rend(); ++it) {
            size_t n = it->text.size();
            while (n > 0 && IsSpace(text[size_t(it->cpFirst) + n - 1])) {
                used -= it->dx[n - 1];
                --n;
            }
            if (n > 0)
                break;
        }
        // A line of text that does not wrap and runs past the box stands past its sides as its
        // alignment puts it: a centred one past both alike, a right-aligned one past the left.
        const bool unwrapped = params.multiline && !params.wrap;
        LONG slack = unwrapped ? avail - used : std::max<LONG>(0, avail - used);
        LONG shift = 0;
        // Alignment names the side of the box; a right-to-left line is laid out from its start
        // (the right) and mirrored below, so its sides swap here.
        const bool rtl = (pp.effects & PFE_RTLPARA) != 0;
        WORD align = pp.alignment;
        if (rtl && align == PFA_RIGHT)
            align = PFA_LEFT;
        else if (rtl && align != PFA_CENTER && align != PFA_JUSTIFY)
            align = PFA_RIGHT;
        switch (align) {
        case PFA_CENTER: shift = slack / 2; break;
        case PFA_RIGHT: shift = slack; break;
        case PFA_JUSTIFY:
            if (!paraLast && !(b > a && text[size_t(b) - 1] == kLineBreak) && params.wrap)
                Justify(line, slack, used);
            break;
        default: break;
        }
        if (shift != 0 && !params.password)
            for (Segment& s : line.segments)
                s.x += shift;
        line.left = startX + shift;
        line.width = used - startX;
        widest = std::max(widest, used + shift);
        line.rtl = rtl;
        if (!params.password)
            Order(line, rtl, marker, markerFont);

        LONG h = ascent + descent;
        LONG extra = 0;
        switch (pp.lineSpacingRule) {
        case 1: extra = h / 2; break;
        case 2: extra = h; break;
        case 3: extra = std::max<LONG>(0, Y(pp.lineSpacing) - h); break;
        case 4: extra = Y(std::abs(pp.lineSpacing)) - h; break;
        case 5: extra = LONG(std::lround(double(h) * pp.lineSpacing / 20.0)) - h; break;
        default: break;
        }
        line.top = y;
        line.ascent = ascent + extra;
        line.height = std::max<LONG>(1, h + extra);
        y += line.height;
        lines.push_back(std::move(line));
    }

    // Puts a laid-out line's units in the bidirectional order that text output gives them
    // (GDI's character placement); a right-to-left line is mirrored in the layout width, its
    // marker too. Lines that need neither keep their segments.
    void Order(Line& line, bool rtl, const std::u16string& marker, const FontCache::Entry* markerFont)
    {
        if (line.segments.empty())
            return;
        std::u16string units;
        std::vector<INT> adv;
        for (const Segment& s : line.segments) {
            // A tab separates the line's stretches as the bidirectional algorithm sees them.
            const bool tab = s.cpLim - s.cpFirst == 1 && store.Text()[size_t(s.cpFirst)] == u'\t';
            units += tab ? std::u16string(u"\t") : s.text;
            adv.insert(adv.end(), s.dx.begin(), s.dx.end());
        }
        if (!rtl && !MayReorder(units))
            return;
        const size_t n = units.size();
        std::vector<UINT> order(n, 0);
        std::vector<int> dx(n, 0), caret(n, 0);
        GCP_RESULTSW r{};
        r.lStructSize = sizeof r;
        r.lpOrder = order.data();
        r.lpDx = dx.data();
        r.lpCaretPos = caret.data();
        // Ordered in the font of most of the line: text output orders nothing in a symbol font, so
        // a line that starts in one (a bullet shown as a character) would keep its logical order.
        std::map<const FontCache::Entry*, size_t> share;
        const FontCache::Entry* main = line.segments.front().font;
        for (const Segment& s : line.segments)
            if (s.font && (share[s.font] += s.text.size()) > share[main])
                main = s.font;
        HGDIOBJ old = SelectObject(dc, main->font);
        const UINT align = GetTextAlign(dc);
        SetTextAlign(dc, (align & ~UINT(TA_RTLREADING)) | (rtl ? TA_RTLREADING : 0));
        const DWORD placed = GetCharacterPlacementW(dc, units.data(), int(n), 0, &r, GCP_REORDER);
        SetTextAlign(dc, align);
        SelectObject(dc, old);
        if (!placed)
            return;
        std::vector<size_t> at(n, 0);
        for (size_t i = 0; i < n; ++i)
            at[std::min<size_t>(order[i], n - 1)] = i;
        // GDI's caret stands on a unit's leading edge: its right side where it reads right to left.
        std::vector<int> gdiLeft(n, 0);
        std::vector<LONG> left(n, 0);
        int gx = 0;
        LONG x = 0;
        for (size_t k = 0; k < n; ++k) {
            gdiLeft[at[k]] = gx;
            left[at[k]] = x;
            gx += dx[k];
            x += adv[at[k]];
        }
        std::vector<bool> backward(n, rtl);
        for (size_t i = 0; i < n; ++i)
            if (dx[std::min<size_t>(order[i], n - 1)] > 0)
                backward[i] = caret[i] > gdiLeft[i];
            else if (i > 0)
                backward[i] = backward[i - 1];
        LONG total = 0;
        for (INT d : adv)
            total += d;
        // Mirrored in the box, unless the box has no right edge to mirror in.
        const LONG start = line.segments.front().x;
        const bool mirror = rtl && params.width < 0x3FFFFFFF;
        const LONG base = mirror ? params.width - (start + total) : start;
        std::vector<Segment> out;
        size_t u = 0;
        for (const Segment& s : line.segments) {
            const size_t count = s.dx.size();
            for (size_t k = 0; k < count;) {
                size_t e = k + 1;
                const bool back = backward[u + k];
                while (e < count && backward[u + e] == back &&
                       order[u + e] == UINT(int(order[u + e - 1]) + (back ? -1 : 1)))
                    ++e;
                Segment piece = s;
                piece.cpFirst = s.cpFirst + LONG(k);
                piece.cpLim = e == count ? s.cpLim : s.cpFirst + LONG(e);
                piece.text = s.text.substr(k, e - k);
                piece.dx.assign(s.dx.begin() + ptrdiff_t(k), s.dx.begin() + ptrdiff_t(e));
                piece.width = 0;
                LONG x = left[u + k];
                for (size_t i = k; i < e; ++i) {
                    piece.width += s.dx[i];
                    x = std::min(x, left[u + i]);
                }
                piece.x = base + x;
                piece.rtl = back;
                out.push_back(std::move(piece));
                k = e;
            }
            u += count;
        }
        line.segments = std::move(out);
        line.reordered = true;
        if (mirror) {
            line.left = params.width - (line.left + line.width);
            if (!marker.empty() && markerFont) {
                LONG w = 0;
                for (INT d : Advances(marker, *markerFont, 0))
                    w += d;
                line.markerX = params.width - line.markerX - w;
            }
        }
    }

    // Spreads the slack over the spaces inside the line.
    void Justify(Line& line, LONG slack, LONG used)
    {
        const std::u16string& text = store.Text();
        std::vector<std::pair<size_t, size_t>> spaces; // segment, unit
        for (size_t si = 0; si < line.segments.size(); ++si) {
            const Segment& s = line.segments[si];
            for (size_t i = 0; i < s.text.size(); ++i)
                if (IsSpace(text[size_t(s.cpFirst) + i]))
                    spaces.emplace_back(si, i);
        }
        // Spaces at the end hang and take nothing.
        while (!spaces.empty()) {
            auto [si, i] = spaces.back();
            const Segment& s = line.segments[si];
            LONG at = s.x;
            for (size_t k = 0; k < i; ++k)
                at += s.dx[k];
            if (at < used)
                break;
            spaces.pop_back();
        }
        if (spaces.empty() || slack <= 0)
            return;
        LONG each = slack / LONG(spaces.size()), left = slack % LONG(spaces.size());
        LONG moved = 0;
        size_t k = 0;
        for (size_t si = 0; si < line.segments.size(); ++si) {
            Segment& s = line.segments[si];
            s.x += moved;
            for (; k < spaces.size() && spaces[k].first == si; ++k) {
                LONG add = each + (LONG(k) < left ? 1 : 0);
                s.dx[spaces[k].second] += INT(add);
                s.width += add;
                moved += add;
            }
        }
    }
};

} // namespace

FontCache::~FontCache() { Clear(); }

void FontCache::Clear()
{
    for (auto& [key, e] : fonts_)
        DeleteObject(e.font);
    fonts_.clear();
}

const FontCache::Entry& FontCache::Get(HDC dc, const CharProps& p, double pixelsPerInch, double scale)
{
    LONG height = std::max<LONG>(1, LONG(std::lround(double(p.height) * pixelsPerInch * scale / 1440.0)));
    BYTE flags = BYTE(((p.effects & CFE_ITALIC) ? 1 : 0) | ((p.effects & CFE_UNDERLINE) ? 2 : 0) |
                      ((p.effects & CFE_STRIKEOUT) ? 4 : 0));
    auto key = std::make_tuple(std::u16string(FaceOf(p)), height, LONG(p.weight), flags, p.charSet,
                               p.pitchAndFamily, BYTE(0), BYTE(0), BYTE(0));
    auto it = fonts_.find(key);
    if (it != fonts_.end())
        return it->second;
    if (fonts_.size() > 256)
        Clear();
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = p.weight;
    lf.lfItalic = (p.effects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (p.effects & CFE_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (p.effects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = p.charSet;
    lf.lfPitchAndFamily = p.pitchAndFamily;
    std::u16string_view face = FaceOf(p);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    Entry e;
    e.font = CreateFontIndirectW(&lf);
    TEXTMETRICW tm{};
    HGDIOBJ old = SelectObject(dc, e.font);
    if (GetTextMetricsW(dc, &tm)) {
        e.ascent = tm.tmAscent;
        e.descent = tm.tmDescent;
    } else {
        e.ascent = height * 4 / 5;
        e.descent = height - e.ascent;
    }
    SelectObject(dc, old);
    return fonts_.emplace(key, e).first->second;
}

void Layout::Build(const TextStore& store, const LayoutParams& params, HDC dc, FontCache& fonts)
{
    lines_.clear();
    params_ = params;
    Builder b(store, params_, dc, fonts, lines_);
    LONG p = 0;
    while (p < store.Length()) {
        LONG e = store.ParaEnd(p);
        b.Paragraph(p, e);
        p = e;
    }
    height_ = b.y;
    width_ = b.widest;
    built_ = true;
}

size_t Layout::LineOf(LONG cp) const
{
    if (lines_.empty())
        return 0;
    auto it = std::upper_bound(lines_.begin(), lines_.end(), cp,
                               [](LONG c, const Line& l) { return c < l.cpFirst; });
    return it == lines_.begin() ? 0 : size_t(it - lines_.begin()) - 1;
}

namespace {

// The caret before cp on a line whose segments stand in the bidirectional order: the leading
// edge of cp's unit, or past the trailing edge of the line's last unit.
LONG OrderedXOf(const Line& l, LONG cp)
{
    const Segment* last = nullptr;
    for (const Segment& s : l.segments) {
        if (cp >= s.cpFirst && cp < s.cpLim) {
            LONG before = 0;
            for (LONG i = 0; i < cp - s.cpFirst && size_t(i) < s.dx.size(); ++i)
                before += s.dx[size_t(i)];
            return s.rtl ? s.x + s.width - before : s.x + before;
        }
        if (!last || s.cpLim > last->cpLim)
            last = &s;
    }
    if (!last || cp < l.segments.front().cpFirst)
        return l.rtl ? l.left + l.width : l.left;
    return last->rtl ? last->x : last->x + last->width;
}

LONG OrderedCpAt(const Line& l, LONG x)
{
    // The segment under x, else the nearest one.
    const Segment* best = nullptr;
    LONG distance = 0;
    for (const Segment& s : l.segments) {
        const LONG d = x < s.x ? s.x - x : x >= s.x + s.width ? x - (s.x + s.width) + 1 : 0;
        if (!best || d < distance) {
            best = &s;
            distance = d;
        }
    }
    if (!best)
        return l.cpFirst;
    LONG at = best->rtl ? best->x + best->width : best->x;
    for (size_t i = 0; i < best->dx.size(); ++i) {
        const LONG w = best->dx[i];
        if (best->rtl ? x > at - w / 2 : x < at + w / 2)
            return best->cpFirst + LONG(i);
        at += best->rtl ? -w : w;
    }
    return best->cpLim;
}

} // namespace

LONG Layout::XOf(LONG cp, size_t line) const
{
    if (line >= lines_.size())
        return 0;
    const Line& l = lines_[line];
    if (l.reordered)
        return OrderedXOf(l, cp);
    LONG x = l.left;
    for (const Segment& s : l.segments) {
        if (cp < s.cpFirst)
            return x;
        x = s.x;
        for (size_t i = 0; i < s.dx.size(); ++i) {
            if (s.cpFirst + LONG(i) >= cp)
                return x;
            x += s.dx[i];
        }
    }
    return x;
}

LONG Layout::CpInLine(size_t line, LONG x) const
{
    if (line >= lines_.size())
        return 0;
    const Line& l = lines_[line];
    if (l.reordered)
        return OrderedCpAt(l, x);
    LONG best = l.cpFirst;
    for (const Segment& s : l.segments) {
        LONG at = s.x;
        for (size_t i = 0; i < s.dx.size(); ++i) {
            if (x < at + s.dx[i] / 2)
                return s.cpFirst + LONG(i);
            at += s.dx[i];
            best = s.cpFirst + LONG(i) + 1;
        }
    }
    // Past the end: before the line's own break, or at the end of a wrapped line.
    return best;
}

LONG Layout::CpAt(LONG x, LONG y) const
{
    if (lines_.empty())
        return 0;
    size_t line = lines_.size() - 1;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (y < lines_[i].top + lines_[i].height) {
            line = i;
            break;
        }
    return CpInLine(line, x);
}

} // namespace qvre
