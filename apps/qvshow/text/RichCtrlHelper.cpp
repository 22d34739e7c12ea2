#include "apps/qvshow/text/RichCtrlHelper.h"

#include <cmath>

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/richedit/public/TextServ.h"
#include "platform/richedit/public/Tom.h"
#include "platform/mfcui/OleDropTarget.h"

#include <algorithm>
#include <array>
#include <cstring>

LRESULT CPRichCtrlHelper::Send(UINT msg, WPARAM w, LPARAM l) const
{
    LRESULT r = 0;
    if (m_services)
        m_services->TxSendMessage(msg, w, l, &r);
    return r;
}

bool CPRichCtrlHelper::SetServicesText(const std::u16string& text)
{
    return m_services && SUCCEEDED(m_services->TxSetText(text.c_str()));
}

std::u16string CPRichCtrlHelper::GetServicesText() const
{
    BSTR s = nullptr;
    if (!m_services || FAILED(m_services->TxGetText(&s)) || !s)
        return {};
    std::u16string out(s, SysStringLen(s));
    SysFreeString(s);
    if (!out.empty() && (out.back() == u'\r' || out.back() == u'\n'))
        out.pop_back();
    return out;
}

void CPRichCtrlHelper::FormatToCharFormat2(const CPCharFormat& f, CHARFORMAT2W& cf) const
{
    f.ToCharFormat2(cf);
    // The deck's kerning size: its text records keep none of their own.
    if (const CPDoc* doc = m_slide ? m_slide->GetDocument() : nullptr; doc && doc->TextKerning()) {
        cf.dwMask |= CFM_KERNING;
        cf.wKerning = doc->TextKerning();
    }
    if (cf.dwMask & CFM_FACE) {
        const int index = (f.mask & kCharFont) && f.font >= 0                  ? f.font
                          : (f.mask & kCharEastAsianFont) && f.eastAsianFont != -1 ? f.eastAsianFont
                                                                                   : f.symbolFont;
        const DWORD mask = cf.dwMask;
        const BYTE charset = cf.bCharSet;
        if (m_fonts)
            m_fonts->GetFontFace(index, cf);
        else
            std::memcpy(cf.szFaceName, u"Arial", 12);
        cf.dwMask = mask | CFM_FACE | CFM_CHARSET;
        if (mask & CFM_CHARSET)
            cf.bCharSet = charset;
    }
    if (cf.dwMask & CFM_COLOR) {
        DWORD colour = f.color;
        if (colour == 0 && m_slide) {
            DWORD rgb = 0;
            if (m_slide->GetSchemeColor(0, &rgb))
                colour = rgb;
        }
        // Scheme indexes (top byte 0-7) and explicit colours resolve through the slide, drawing
        // colour values with line colour semantics.
        if (m_slide) {
            const DWORD top = colour >> 24;
            if (top <= 7 || top == 0xFE) {
                const LONG rgb = m_slide->ResolveColorRef(colour);
                colour = rgb < 0 ? 0 : DWORD(rgb);
            } else {
                colour = m_slide->TranslateColor(colour, 448, nullptr);
            }
        }
        cf.crTextColor = colour & 0xFFFFFF;
    }
}

void CPRichCtrlHelper::SetCharFormatRange(LONG start, LONG end, const CPCharFormat& f)
{
    CHARRANGE range{start, end};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
    CHARFORMAT2W cf;
    FormatToCharFormat2(f, cf);
    Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

void CPRichCtrlHelper::SetParaFormatRange(LONG start, LONG end, const CPParaFormat& f, int fontSize, int blankSize,
                                          bool linesOwnSizes, double perEm)
{
    CHARRANGE range{start, end};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
    PARAFORMAT2 pf;
    f.ToParaFormat2(pf);
    auto lines = [&](SHORT percent) { return LONG(std::lround(double(percent) / 100.0 * fontSize * perEm * 20.0)); };
    if (fontSize > 0 && (f.mask & kParaSpaceBefore) && f.spaceBefore > 0)
        pf.dySpaceBefore = lines(f.spaceBefore);
    // A text's first paragraph keeps no space before, in points as in lines; the paragraphs an
    // editor splits off it take the space it left out.
    if ((f.mask & kParaSpaceBefore) && start == 0) {
        m_firstSpaceBefore = pf.dySpaceBefore;
        pf.dySpaceBefore = 0;
    }
    if (fontSize > 0 && (f.mask & kParaSpaceAfter) && f.spaceAfter > 0)
        pf.dySpaceAfter = lines(f.spaceAfter);
    // A slide's lines are a share of 1.2 times the size apart, whatever the face (a table cell's
    // a share of its face's ascent and descent): Rich Edit's single line is the face's Windows
    // height (a tenth less for Times New Roman, more for Calibri or a large bullet), so the share
    // becomes an exact height of the paragraph's size.
    if (fontSize > 0 && (f.mask & kParaLineSpacing) && f.lineSpacing >= 0 && linesOwnSizes) {
        // One exact height serves all of a paragraph's lines: where it mixes sizes, each line,
        // wrapped or broken, is a share of its own height instead (a 300-point picture
        // character's line made the small lines under it as tall).
        pf.dwMask |= PFM_LINESPACING;
        pf.bLineSpacingRule = 5;
        pf.dyLineSpacing = std::max<LONG>(1, LONG(f.lineSpacing != 0 ? f.lineSpacing : 100) / 5);
    } else if (fontSize > 0 && (f.mask & kParaLineSpacing) && f.lineSpacing >= 0) {
        pf.dwMask |= PFM_LINESPACING;
        pf.bLineSpacingRule = 4;
        pf.dyLineSpacing = std::max<LONG>(1, lines(f.lineSpacing != 0 ? f.lineSpacing : 100));
        // Larger blanks make the line they stand on taller, most often the first (a leading tab,
        // or the only line's trailing space): that line's extra height goes before the paragraph.
        if (blankSize > fontSize) {
            const SHORT share = f.lineSpacing != 0 ? f.lineSpacing : SHORT(100);
            const LONG taller = LONG(std::lround(double(share) / 100.0 * (blankSize - fontSize) * perEm * 20.0));
            pf.dwMask |= PFM_SPACEBEFORE;
            pf.dySpaceBefore = std::max<LONG>(0, pf.dySpaceBefore) + taller;
        }
    }
    Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
}

void CPRichCtrlHelper::GetCharFormat2(LONG start, LONG end, CHARFORMAT2W& cf) const
{
    CHARRANGE range{start, end};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
    std::memset(static_cast<void*>(&cf), 0, sizeof cf);
    cf.cbSize = sizeof(CHARFORMAT2W);
    cf.dwMask = 0xE800000F;
    Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
}

namespace {

// The bullet of the paragraph at `start` of a shown paragraph run: its character (U+2022 when
// none is given) in the format of the paragraph's first character, with the bullet's own font, colour and size where the format gives
// them. A PowerPoint 97-2003 format says by its flags (2 font, 4 colour, 8 size) whether they
// apply; a format whose flags say only "bullet" takes every one it gives.
std::optional<CPRichCtrlHelper::BulletShown> BulletOf(const qvshow::formats::ShownParagraph& p, LONG start,
                                                      const std::vector<qvshow::formats::ShownRun>& runs)
{
    const CPParaFormat& f = p.pf;
    if (!(f.mask & kParaBullet) || !(f.bulletFlags & 1))
        return std::nullopt;
    CPRichCtrlHelper::BulletShown b;
    b.text = (f.mask & kParaBulletChar) && f.bulletChar ? f.BulletText() : std::u16string(u"\u2022");
    for (const auto& r : runs)
        if (r.end > start && r.start <= start) {
            b.format = r.cf;
            break;
        }
    b.format.style &= WORD(~(kStyleUnderline | kStyleStrike));
    const bool all = !(f.bulletFlags & 0x0E);
    if ((f.mask & kParaBulletFont) && f.bulletFont >= 0 && (all || (f.bulletFlags & 2))) {
        b.format.font = f.bulletFont;
        b.format.mask |= kCharFont;
    }
    if ((f.mask & kParaBulletColor) && (f.bulletColor >> 24) != 0xFF && (all || (f.bulletFlags & 4))) {
        b.format.color = f.bulletColor;
        b.format.mask |= kCharColor;
    }
    if (f.bulletSize != 0 && (all || (f.bulletFlags & 8)) && (b.format.mask & kCharSize)) {
        const double size = f.bulletSize > 0 ? b.format.size * (f.bulletSize / 100.0) : -f.bulletSize;
        b.format.size = WORD(std::clamp(std::lround(size), 1L, 4000L));
    }
    return b;
}

// Whether the visible characters (blanks aside) of [at, end) come in more than one size: its
// lines, wrapped or broken, may then each hold other sizes.
bool MixesSizes(const qvshow::formats::ShownText& shown, const std::u16string& chars, LONG at, LONG end)
{
    int first = 0;
    for (const auto& r : shown.runs) {
        if (!(r.cf.mask & kCharSize) || r.start >= end || r.end <= at)
            continue;
        for (LONG i = std::max(r.start, at); i < std::min(r.end, end) && i < LONG(chars.size()); ++i) {
            const char16_t c = chars[size_t(i)];
            if (c == u' ' || c == u'\t' || c == u'\v' || c == u'\r')
                continue;
            if (first > 0 && int(r.cf.size) != first)
                return true;
            first = int(r.cf.size);
            break;
        }
    }
    return false;
}

// Whether tabs after the last visible character of [at, end) come in a smaller size than that
// character: past the box's edge they wrap onto a line of their own, which takes their size.
bool EndsInSmallerTabs(const qvshow::formats::ShownText& shown, const std::u16string& chars, LONG at, LONG end)
{
    end = std::min(end, LONG(chars.size()));
    LONG last = end;
    while (last > at) {
        const char16_t c = chars[size_t(last - 1)];
        if (c != u' ' && c != u'\t' && c != u'\v' && c != u'\r')
            break;
        --last;
    }
    if (last == at || last == end)
        return false;
    int size = 0;
    for (const auto& r : shown.runs)
        if ((r.cf.mask & kCharSize) && r.start < last && r.end >= last)
            size = int(r.cf.size);
    for (const auto& r : shown.runs) {
        if (!(r.cf.mask & kCharSize) || int(r.cf.size) >= size || r.start >= end || r.end <= last)
            continue;
        for (LONG i = std::max(r.start, last); i < std::min(r.end, end); ++i)
            if (chars[size_t(i)] == u'\t')
                return true;
    }
    return false;
}

// `measure`'s height of `face` set one em high, in ems; 0 when the face cannot be measured.
template <class Measure>
double MeasureFace(const std::u16string& face, bool bold, bool italic, Measure measure)
{
    constexpr LONG kEm = 1000;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return 0;
    LOGFONTW lf{};
    lf.lfHeight = -kEm;
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
    double height = 0;
    if (HFONT font = CreateFontIndirectW(&lf)) {
        HGDIOBJ old = SelectObject(dc, font);
        height = std::max<LONG>(0, measure(dc)) / double(kEm);
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
    return height;
}

// The height of a line of `face` (ascent and descent) in ems; 0 when it cannot be measured.
double FaceLineHeight(const std::u16string& face, bool bold, bool italic)
{
    return MeasureFace(face, bold, italic, [](HDC dc) -> LONG {
        TEXTMETRICW tm{};
        return GetTextMetricsW(dc, &tm) ? tm.tmAscent + tm.tmDescent : 0;
    });
}

// The ascent and descent of `face` as its outline gives them (no line gap), in ems; 0 when it
// cannot be measured.
double FaceAscentDescent(const std::u16string& face, bool bold, bool italic)
{
    return MeasureFace(face, bold, italic, [](HDC dc) -> LONG {
        const UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
        std::vector<BYTE> buffer(std::max<size_t>(need, sizeof(OUTLINETEXTMETRICW)));
        auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        return need && GetOutlineTextMetricsW(dc, UINT(buffer.size()), otm) ? otm->otmAscent - otm->otmDescent : 0;
    });
}

} // namespace

double CPRichCtrlHelper::FaceLinePerEm(const CPCharFormat& f) const
{
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    FormatToCharFormat2(f, cf);
    if (!(cf.dwMask & CFM_FACE) || !cf.szFaceName[0])
        return kSlideLinePerEm;
    const double height = FaceAscentDescent(cf.szFaceName, (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD),
                                            (cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC));
    return height > 0 ? height : kSlideLinePerEm;
}

bool CPRichCtrlHelper::PushFormats(const CPText& text, const qvshow::formats::StylePair& styles)
{
    if (!m_services || !SetServicesText(text.GetString()))
        return false;
    qvshow::formats::ShownText shown = qvshow::formats::ShowFormats(text, styles);
    const std::u16string& chars = text.GetString();
    // A .ppt's runs reach a character past the text: the control's final mark. After a text that
    // ends with a paragraph mark that is the mark of its empty last paragraph, and keeps its format.
    const bool endsWithMark = !chars.empty() && chars.back() == u'\r';
    // A text of the style alone shows up to its last character: its empty last paragraph takes
    // the formats before it (typed into, it showed no bullet, in the services' default size).
    if (endsWithMark && text.ParaRuns().empty()) {
        const LONG end = LONG(chars.size());
        if (!shown.paragraphs.empty() && shown.paragraphs.back().end == end)
            ++shown.paragraphs.back().end;
        if (!shown.runs.empty() && shown.runs.back().end == end)
            ++shown.runs.back().end;
    }
    m_firstShare = LineShare{};
    m_firstSpaceBefore = 0;
    // Paragraphs whose lines each take their own height: their range, share and a character of
    // their largest size.
    struct OwnSizes {
        LONG start, end;
        SHORT share;
        LONG largest;
        double perEm;
    };
    std::vector<OwnSizes> ownSizes;
    for (const auto& p : shown.paragraphs) {
        // An empty text still has its paragraph: what is typed into it takes the style's
        // alignment and spacing (a title placeholder's first characters stay centred).
        // Its lines are spaced by the size typing takes there, as they will be once typed.
        if (p.start >= p.end && p.start == LONG(chars.size())) {
            int size = p.fontSize;
            for (const auto& r : shown.runs)
                if (size <= 0 && (r.cf.mask & kCharSize) && r.start <= p.start && p.start <= r.end)
                    size = int(r.cf.size);
            SetParaFormatRange(p.start, p.start, p.pf, size, 0, false, kSlideLinePerEm);
            if (p.start == 0 && (p.pf.mask & kParaLineSpacing) && p.pf.lineSpacing >= 0 && !text.faceLines)
                m_firstShare.size = size;
        }
        // Each paragraph of the run is set by itself: spacing follows the largest size of its
        // characters (its mark's, or a run past the text's end, only when it has none), and only
        // the text's first paragraph goes without its space before.
        for (LONG at = p.start; at < p.end;) {
            const size_t mark = chars.find(u'\r', size_t(at));
            const LONG next = mark == std::u16string::npos ? p.end : std::min(p.end, LONG(mark) + 1);
            const LONG shownEnd = std::min(next, mark == std::u16string::npos ? LONG(chars.size()) : LONG(mark));
            const LONG sizedEnd = shownEnd > at ? shownEnd : std::max(next, at + 1);
            // Blanks (a tab left in a heading's size before the first word, tabs after the last)
            // size a line only where the paragraph shows nothing else: one spacing serves all
            // its lines, and a large tab on the first set every line of a paragraph far apart.
            auto largest = [&](bool visibleOnly) {
                int size = 0;
                for (const auto& r : shown.runs) {
                    if (!(r.cf.mask & kCharSize) || r.start >= sizedEnd || r.end <= at)
                        continue;
                    bool counts = !visibleOnly;
                    for (LONG i = std::max(r.start, at); !counts && i < std::min(r.end, sizedEnd) &&
                                                         i < LONG(chars.size());
                         ++i)
                        counts = chars[size_t(i)] != u' ' && chars[size_t(i)] != u'\t' &&
                                 chars[size_t(i)] != u'\r' && chars[size_t(i)] != u'\v';
                    if (counts)
                        size = std::max(size, int(r.cf.size));
                }
                return size;
            };
            int size = largest(true);
            const int blanks = largest(false);
            if (size == 0)
                size = blanks;
            // A cell's lines take the face of the paragraph's largest characters (a visible one's
            // where there is one).
            double perEm = kSlideLinePerEm;
            if (text.faceLines) {
                const CPCharFormat* sized = nullptr;
                for (const auto& r : shown.runs) {
                    if (!(r.cf.mask & kCharSize) || int(r.cf.size) != size || r.start >= sizedEnd || r.end <= at)
                        continue;
                    if (!sized)
                        sized = &r.cf;
                    bool visible = false;
                    for (LONG i = std::max(r.start, at); !visible && i < std::min(r.end, sizedEnd) && i < LONG(chars.size()); ++i)
                        visible = chars[size_t(i)] != u' ' && chars[size_t(i)] != u'\t' && chars[size_t(i)] != u'\r' &&
                                  chars[size_t(i)] != u'\v';
                    if (visible) {
                        sized = &r.cf;
                        break;
                    }
                }
                if (sized)
                    perEm = FaceLinePerEm(*sized);
            }
            const bool mixed = MixesSizes(shown, chars, at, shownEnd) || EndsInSmallerTabs(shown, chars, at, shownEnd);
            SetParaFormatRange(at, next, p.pf, size > 0 ? size : p.fontSize, blanks > size ? blanks : 0, mixed, perEm);
            if (mixed && (p.pf.mask & kParaLineSpacing) && p.pf.lineSpacing >= 0)
                for (const auto& r : shown.runs)
                    if ((r.cf.mask & kCharSize) && int(r.cf.size) == size && r.start < shownEnd && r.end > at) {
                        LONG i = std::max(r.start, at);
                        while (i < std::min(r.end, shownEnd) && (chars[size_t(i)] == u' ' || chars[size_t(i)] == u'\t'))
                            ++i;
                        if (i < std::min(r.end, shownEnd)) {
                            ownSizes.push_back({at, next, p.pf.lineSpacing != 0 ? p.pf.lineSpacing : SHORT(100), i, perEm});
                            break;
                        }
                    }
            // A cell's first line stands as its face stands in its line.
            if (at == 0 && (p.pf.mask & kParaLineSpacing) && p.pf.lineSpacing >= 0 && !text.faceLines)
                m_firstShare.size = size > 0 ? size : p.fontSize;
            if (!p.tabs.empty()) {
                PARAFORMAT2 tabs{};
                tabs.cbSize = sizeof tabs;
                tabs.dwMask = PFM_TABSTOPS;
                tabs.cTabCount = SHORT(std::min<size_t>(p.tabs.size(), MAX_TAB_STOPS));
                std::copy_n(p.tabs.begin(), tabs.cTabCount, tabs.rgxTabs);
                Send(EM_SETPARAFORMAT, 0, LPARAM(&tabs));
            }
            at = next;
        }
    }
    // Each paragraph's bullet, from the shown paragraph run it starts in. Numbers count on over
    // the paragraphs of one level and scheme; a paragraph of another scheme or none at that level
    // starts the count again, one further out starts the counts within it again, and an empty
    // paragraph (which shows no bullet) neither counts nor breaks the run.
    m_bullets.clear();
    const std::u16string& all = text.GetString();
    struct Count {
        BYTE scheme = 0;
        SHORT start = 0;
        int next = 0;
    };
    std::array<Count, 10> counts{};
    for (LONG start = 0; start <= LONG(all.size());) {
        const auto p = std::find_if(shown.paragraphs.begin(), shown.paragraphs.end(),
                                    [&](const auto& q) { return q.start <= start && start < q.end; });
        std::optional<BulletShown> bullet =
            p == shown.paragraphs.end() ? std::nullopt : BulletOf(*p, start, shown.runs);
        const size_t mark = all.find(u'\r', size_t(start));
        const bool empty = size_t(start) == (mark == std::u16string::npos ? all.size() : mark);
        if (!empty && p != shown.paragraphs.end()) {
            const size_t level = size_t(std::clamp<int>(p->pf.depth, 0, int(counts.size()) - 1));
            for (size_t d = level + 1; d < counts.size(); ++d)
                counts[d] = Count{};
            Count& c = counts[level];
            const BYTE scheme = bullet ? p->pf.autoNumber : 0;
            if (scheme == 0) {
                c = Count{};
            } else {
                if (c.scheme != scheme || c.start != p->pf.autoNumberStart)
                    c = Count{scheme, p->pf.autoNumberStart, p->pf.autoNumberStart};
                bullet->text = qvshow::formats::AutoNumberText(scheme, c.next++);
                bullet->number = true;
            }
        }
        m_bullets.push_back(std::move(bullet));
        if (mark == std::u16string::npos)
            break;
        start = LONG(mark) + 1;
    }
    // The text's end (a .ppt's runs give the paragraph mark a format of its own) shows only in an
    // empty last paragraph: after characters it takes the last one's, so that it sizes no line.
    const LONG length = LONG(chars.size());
    const qvshow::formats::ShownRun* last = nullptr;
    // Links show over the runs after the bullets took their formats: a bullet keeps the look of
    // its paragraph's own text.
    const std::vector<qvshow::formats::ShownRun> runs = qvshow::formats::ShowLinks(shown.runs, text.LinkRanges());
    for (const auto& r : runs) {
        if (length > 0 && !endsWithMark && r.start >= length && last && last->end >= length) {
            SetCharFormatRange(r.start, r.end, last->cf);
            continue;
        }
        SetCharFormatRange(r.start, r.end, r.cf);
        if (r.start < length)
            last = &r;
    }
    // Rich Edit sets such lines at a multiple of their faces' own heights, in twentieths of a
    // line: the multiple that makes a line of the largest size the share of its lines an em, as
    // the paragraph's other lines are, gives each smaller line that share of its own size (in
    // the same face). The twentieths fall short by up to one, which the space before makes up
    // for a line of the largest size.
    for (const OwnSizes& o : ownSizes) {
        CHARFORMAT2W cf;
        GetCharFormat2(o.largest, o.largest + 1, cf);
        const double face = FaceLineHeight(cf.szFaceName, (cf.dwEffects & CFE_BOLD) != 0, (cf.dwEffects & CFE_ITALIC) != 0);
        if (face <= 0 || cf.yHeight <= 0)
            continue;
        const double lines = double(o.share) / 100.0 * o.perEm / face;
        const LONG twentieths = std::max<LONG>(1, LONG(std::floor(lines * 20.0)));
        CHARRANGE range{o.start, o.end};
        Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        pf.dwMask = PFM_LINESPACING | PFM_SPACEBEFORE;
        pf.bLineSpacingRule = 5;
        pf.dyLineSpacing = twentieths;
        const double shortBy = double(cf.yHeight) * face * (lines - double(twentieths) / 20.0);
        pf.dySpaceBefore = std::max<LONG>(0, pf.dySpaceBefore) + std::max<LONG>(0, std::lround(shortBy));
        Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
    }
    if (m_firstShare.size > 0) {
        LONG first = 0;
        while (first < length && (chars[size_t(first)] == u' ' || chars[size_t(first)] == u'\t'))
            ++first;
        CHARFORMAT2W cf{};
        if (length > 0) {
            GetCharFormat2(first, first + 1, cf);
        } else {
            // An empty text's format is that of the caret, which a selection made would reset.
            cf.cbSize = sizeof(CHARFORMAT2W);
            cf.dwMask = 0xE800000F;
            Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        }
        m_firstShare.face = cf.szFaceName;
        m_firstShare.bold = (cf.dwEffects & CFE_BOLD) != 0;
        m_firstShare.italic = (cf.dwEffects & CFE_ITALIC) != 0;
    }
    // A run that carries a symbol font of its own holds that font's characters (the import gives
    // the other characters runs without one): they are drawn in it, not in the Latin font the
    // styles give the run, which has none of them.
    for (const CharRun& r : text.CharRuns())
        if ((r.format.mask & kCharSymbolFont) && r.format.symbolFont >= 0 && m_fonts && r.end > r.start) {
            CHARFORMAT2W cf{};
            cf.cbSize = sizeof cf;
            m_fonts->GetFontFace(r.format.symbolFont, cf);
            cf.dwMask = CFM_FACE | CFM_CHARSET;
            cf.bCharSet = SYMBOL_CHARSET;
            CHARRANGE range{r.start, r.end};
            Send(EM_EXSETSEL, 0, LPARAM(&range));
            Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        }
    for (const LanguageRun& l : text.LanguageRuns())
        if (l.format.mask & 0x02) {
            CHARRANGE range{l.start, l.end};
            Send(EM_EXSETSEL, 0, LPARAM(&range));
            CHARFORMAT2W cf{};
            cf.cbSize = sizeof cf;
            cf.dwMask = CFM_LCID;
            cf.lcid = LCID(WORD(l.format.language));
            Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        }
    return true;
}

void CPRichCtrlHelper::ReplaceCharacter(LONG position, std::u16string_view value)
{
    const std::u16string text = GetServicesText();
    if (!m_services || position < 0 || position >= LONG(text.size()))
        return;
    CHARRANGE range{position, position + 1};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
    const std::u16string with(value.empty() ? std::u16string_view(u" ") : value);
    Send(EM_REPLACESEL, FALSE, LPARAM(with.c_str()));
}

void CPRichCtrlHelper::ReplaceAll(const std::u16string& text)
{
    if (!m_services)
        return;
    const LONG length = LONG(GetServicesText().size());
    CHARRANGE range{0, length};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
    Send(EM_REPLACESEL, FALSE, LPARAM(text.c_str()));
}

void CPRichCtrlHelper::DropTrailingEmptyParagraphs()
{
    if (!m_services)
        return;
    const std::u16string text = GetServicesText();
    const size_t last = text.find_last_not_of(u'\r');
    if (last == std::u16string::npos || last + 1 >= text.size())
        return;
    CHARRANGE range{LONG(last + 1), LONG(text.size())};
    Send(EM_EXSETSEL, 0, LPARAM(&range));
    Send(EM_REPLACESEL, FALSE, LPARAM(u""));
}

void CPRichCtrlHelper::DropBulletsOfEmptyParagraphs()
{
    if (!m_services)
        return;
    const std::u16string text = GetServicesText();
    LONG start = 0;
    for (LONG i = 0; i <= LONG(text.size()); ++i) {
        if (i < LONG(text.size()) && text[size_t(i)] != u'\r')
            continue;
        if (i == start) {
            CHARRANGE range{start, start};
            Send(EM_EXSETSEL, 0, LPARAM(&range));
            PARAFORMAT2 pf{};
            pf.cbSize = sizeof pf;
            pf.dwMask = PFM_NUMBERING;
            Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
            if (pf.wNumbering) {
                pf.dwMask = PFM_NUMBERING;
                pf.wNumbering = 0;
                Send(EM_SETPARAFORMAT, 0, LPARAM(&pf));
            }
        }
        start = i + 1;
    }
}

// Own bullets are numbered from here in their paragraphs' numbering start, above every start a
// numbered list is given (at most 32767).
constexpr WORD kOwnBulletBase = 0x8000;

void CPRichCtrlHelper::MarkOwnBullets()
{
    m_own.clear();
    m_ownShown.clear();
    if (!m_services)
        return;
    const std::u16string text = GetServicesText();
    CHARRANGE kept{};
    Send(EM_EXGETSEL, 0, LPARAM(&kept));
    auto mark = [&](LONG start, size_t paragraph) {
        if (paragraph >= m_bullets.size() || !m_bullets[paragraph] || m_bullets[paragraph]->number ||
            m_own.size() >= 0x7FFE)
            return;
        CHARRANGE at{start, start};
        Send(EM_EXSETSEL, 0, LPARAM(&at));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_NUMBERING;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        if (pf.wNumbering != PFN_BULLET)
            return;
        PARAFORMAT2 own{};
        own.cbSize = sizeof own;
        own.dwMask = PFM_NUMBERINGSTART;
        own.wNumberingStart = WORD(kOwnBulletBase + m_own.size());
        m_own.push_back(*m_bullets[paragraph]);
        Send(EM_SETPARAFORMAT, 0, LPARAM(&own));
    };
    LONG start = 0;
    size_t paragraph = 0;
    for (LONG i = 0; i <= LONG(text.size()); ++i) {
        if (i < LONG(text.size()) && text[size_t(i)] != u'\r')
            continue;
        mark(start, paragraph++);
        start = i + 1;
    }
    Send(EM_EXSETSEL, 0, LPARAM(&kept));
}

bool CPRichCtrlHelper::ShowParagraphsAsTheSlide()
{
    if (!m_services)
        return false;
    const std::u16string text = GetServicesText();
    CHARRANGE kept{};
    Send(EM_EXGETSEL, 0, LPARAM(&kept));
    bool changed = false;
    m_ownShown.clear();
    LONG start = 0, firstIndent = 0;
    for (LONG i = 0; i <= LONG(text.size()); ++i) {
        if (i < LONG(text.size()) && text[size_t(i)] != u'\r')
            continue;
        CHARRANGE at{start, start};
        Send(EM_EXSETSEL, 0, LPARAM(&at));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_NUMBERING | PFM_NUMBERINGSTYLE | PFM_NUMBERINGSTART | PFM_SPACEBEFORE | PFM_STARTINDENT |
                    PFM_LINESPACING;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        PARAFORMAT2 change{};
        change.cbSize = sizeof change;
        const bool hidden = (pf.wNumberingStyle & 0x7F00) == PFNS_NONUMBER;
        // A bullet of its own is drawn by the editor in Rich Edit's room.
        const bool own = pf.wNumbering == PFN_BULLET && pf.wNumberingStart >= kOwnBulletBase &&
                         size_t(pf.wNumberingStart - kOwnBulletBase) < m_own.size();
        if (pf.wNumbering == PFN_BULLET && hidden != (i == start || own)) {
            change.dwMask |= PFM_NUMBERINGSTYLE;
            change.wNumberingStyle = WORD((pf.wNumberingStyle & ~0x7F00) | (i == start || own ? PFNS_NONUMBER : 0));
        }
        if (own && i > start) {
            OwnBullet b;
            b.at = start;
            b.indent = pf.dxStartIndent;
            b.spacingRule = pf.bLineSpacingRule;
            b.spacing = pf.dyLineSpacing;
            b.bullet = m_own[size_t(pf.wNumberingStart - kOwnBulletBase)];
            CHARFORMAT2W cf{};
            GetCharFormat2(start, start + 1, cf);
            if (cf.dwMask & CFM_FACE)
                b.face = cf.szFaceName;
            if (cf.dwMask & CFM_SIZE)
                b.height = cf.yHeight;
            b.bold = (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD);
            b.italic = (cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC);
            if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR))
                b.colour = cf.crTextColor;
            m_ownShown.push_back(b);
        }
        // A paragraph split off the first (Enter) took its format without its space before.
        if (start == 0)
            firstIndent = pf.dxStartIndent;
        else if (m_firstSpaceBefore > 0 && pf.dySpaceBefore == 0 && pf.dxStartIndent == firstIndent) {
            change.dwMask |= PFM_SPACEBEFORE;
            change.dySpaceBefore = m_firstSpaceBefore;
        }
        if (change.dwMask) {
            Send(EM_SETPARAFORMAT, 0, LPARAM(&change));
            changed = true;
        }
        start = i + 1;
    }
    Send(EM_EXSETSEL, 0, LPARAM(&kept));
    return changed;
}

namespace {

// The advance of a bullet's characters in its format, in twips (measured at one pixel a twip).
LONG BulletWidth(const CHARFORMAT2W& cf, const std::u16string& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return 0;
    LOGFONTW lf{};
    lf.lfHeight = -std::max<LONG>(1, (cf.dwMask & CFM_SIZE) ? cf.yHeight : 240);
    lf.lfWeight = (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    lf.lfCharSet = (cf.dwMask & CFM_CHARSET) ? cf.bCharSet : DEFAULT_CHARSET;
    if (cf.dwMask & CFM_FACE)
        std::memcpy(lf.lfFaceName, cf.szFaceName, sizeof lf.lfFaceName);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    const LONG width = font && GetTextExtentPoint32W(dc, text.data(), int(text.size()), &size) ? size.cx : 0;
    if (font) {
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
    return width;
}

} // namespace

void CPRichCtrlHelper::ShowBulletsAsCharacters()
{
    if (!m_services)
        return;
    const std::u16string text = GetServicesText();
    std::vector<LONG> starts{0};
    for (LONG i = 0; i < LONG(text.size()); ++i)
        if (text[size_t(i)] == u'\r')
            starts.push_back(i + 1);
    // From the last paragraph back, so that the earlier ones keep their positions.
    for (size_t k = std::min(starts.size(), m_bullets.size()); k-- > 0;) {
        if (!m_bullets[k])
            continue;
        const LONG start = starts[k];
        CHARRANGE at{start, start};
        Send(EM_EXSETSEL, 0, LPARAM(&at));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_NUMBERING | PFM_NUMBERINGTAB | PFM_STARTINDENT | PFM_OFFSET | PFM_TABSTOPS;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        if (!pf.wNumbering)
            continue;
        // Where Rich Edit would put the text after its bullet.
        const LONG textAt = std::max<LONG>(pf.dxStartIndent + pf.dxOffset, pf.dxStartIndent + pf.wNumberingTab);
        // Text whose start its bullet reaches follows the bullet at once, as in its writer's
        // lists (a tab took it on to the next stop, an inch on at the default steps).
        CHARFORMAT2W bulletFormat;
        FormatToCharFormat2(m_bullets[k]->format, bulletFormat);
        const std::u16string& shown = m_bullets[k]->text;
        const bool follows = textAt <= pf.dxStartIndent + BulletWidth(bulletFormat, shown);
        const std::u16string mark = follows ? shown : shown + u'\t';
        Send(EM_REPLACESEL, FALSE, LPARAM(mark.c_str()));
        SetCharFormatRange(start, start + LONG(mark.size()), m_bullets[k]->format);
        CHARRANGE paragraph{start, start};
        Send(EM_EXSETSEL, 0, LPARAM(&paragraph));
        PARAFORMAT2 np{};
        np.cbSize = sizeof np;
        np.dwMask = PFM_NUMBERING | PFM_NUMBERINGTAB | PFM_TABSTOPS;
        np.wNumbering = 0;
        np.wNumberingTab = 0;
        // A stop where the text starts, ahead of the paragraph's own later stops.
        np.rgxTabs[np.cTabCount++] = textAt;
        for (int i = 0; i < pf.cTabCount && i < MAX_TAB_STOPS && np.cTabCount < MAX_TAB_STOPS; ++i)
            if ((pf.rgxTabs[i] & 0xFFFFFF) > textAt)
                np.rgxTabs[np.cTabCount++] = pf.rgxTabs[i];
        Send(EM_SETPARAFORMAT, 0, LPARAM(&np));
    }
}

CPCharFormat CPRichCtrlHelper::CharFormat2ToRun(const CHARFORMAT2W& cf, int textType) const
{
    CPCharFormat f = CPCharFormat::FromCharFormat2(cf);
    if ((cf.dwMask & CFM_FACE) && m_fonts) {
        f.font = SHORT(m_fonts->FindOrAddFont(cf));
        f.mask |= kCharFont;
    }
    if (f.mask & kCharSymbolFont)
        f.symbolFont = f.font;
    if (f.mask & kCharColor) {
        DWORD def = 0;
        const int index = textType == 0 || textType == 6 ? 3 : 1;
        if (m_slide && m_slide->GetSchemeColor(index, &def) && (def & 0xFFFFFF) == (cf.crTextColor & 0xFFFFFF)) {
            f.mask &= ~DWORD(kCharColor);
            f.color = 0;
        } else {
            f.color = 0xFE000000u | (cf.crTextColor & 0xFFFFFF);
        }
    }
    return f;
}

bool CPRichCtrlHelper::ReadBack(CPText& text, const qvshow::formats::StylePair& styles)
{
    if (!m_services)
        return false;
    const std::u16string now = GetServicesText();
    // Each run keeps what its paragraph's level of the style does not give; the level is the
    // one whose indent the paragraph starts at (the first level when none has it).
    int level = -1;
    CPCharFormat levelFormat;
    bool styled = false;
    auto enterParagraph = [&](LONG at) {
        CHARRANGE range{at, at};
        Send(EM_EXSETSEL, 0, LPARAM(&range));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        const int found = (pf.dwMask & PFM_STARTINDENT) ? styles.LevelFromIndent(pf.dxStartIndent, &text.Ruler()) : -1;
        if (std::max(found, 0) != level) {
            level = std::max(found, 0);
            levelFormat = CPCharFormat{};
            styled = styles.CharFormat(level, levelFormat);
        }
    };
    // Runs of equal formatting, character by character.
    std::vector<CharRun> runs;
    for (LONG i = 0; i < LONG(now.size()); ++i) {
        if (i == 0 || now[size_t(i - 1)] == u'\r')
            enterParagraph(i);
        CHARFORMAT2W cf;
        GetCharFormat2(i, i + 1, cf);
        CPCharFormat f = CharFormat2ToRun(cf, text.GetTextType());
        if (styled)
            qvshow::formats::RemoveEqualCharFields(levelFormat, f);
        if (!runs.empty() && runs.back().format == f && runs.back().end == i)
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1, f});
    }
    std::erase_if(runs, [](const CharRun& r) { return (r.format.mask & 0xEF00) == 0 && r.format.styleMask == 0; });
    CPDoc* doc = text.GetOwner() ? text.GetOwner()->GetTextDocument() : nullptr;
    CPUndoCommandData* group = doc ? doc->AddUndoCommand(&text, 0, CPText::kUndoGroup, 1) : nullptr;
    if (now != text.GetString()) {
        const std::u16string before = text.GetString();
        text.ChangeText(now);
        text.MoveParaRuns(before);
    }
    text.SetCharRuns(runs);
    ReadBackParagraphs(text, styles);
    if (group)
        group->End();
    return true;
}

void CPRichCtrlHelper::ReadBackParagraphs(CPText& text, const qvshow::formats::StylePair& styles)
{
    const std::u16string now = GetServicesText();
    const qvshow::formats::ShownText shown = qvshow::formats::ShowFormats(text, styles);
    auto shownAt = [&](LONG at) -> CPParaFormat {
        for (const auto& p : shown.paragraphs)
            if ((p.start <= at && at < p.end) || (p.start == at && p.end == at))
                return p.pf;
        return shown.paragraphs.empty() ? CPParaFormat{} : shown.paragraphs.back().pf;
    };
    struct Changed {
        LONG start, end; // end -1: to the text's end (its runs may reach a character past it)
        std::optional<SHORT> alignment;
        std::optional<CPParaFormat> bullet; // its bullet fields, on or off
    };
    std::vector<Changed> changed;
    for (LONG start = 0; start <= LONG(now.size());) {
        const size_t mark = now.find(u'\r', size_t(start));
        const LONG end = mark == std::u16string::npos ? -1 : LONG(mark) + 1;
        CHARRANGE at{start, start};
        Send(EM_EXSETSEL, 0, LPARAM(&at));
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = PFM_ALIGNMENT | PFM_NUMBERING;
        Send(EM_GETPARAFORMAT, 0, LPARAM(&pf));
        pf.dwMask = PFM_ALIGNMENT;
        const SHORT alignment = CPParaFormat::FromParaFormat2(pf).alignment;
        const CPParaFormat was = shownAt(start);
        Changed c{start, end, {}, {}};
        if (alignment != ((was.mask & kParaAlignment) ? was.alignment : SHORT(0)))
            c.alignment = alignment;
        // An empty paragraph shows no bullet in the editor whatever its format gives.
        const bool empty = size_t(start) == (mark == std::u16string::npos ? now.size() : mark);
        const bool bulleted = pf.wNumbering != 0;
        if (!empty && bulleted != ((was.mask & kParaBullet) && (was.bulletFlags & 1))) {
            CPParaFormat b;
            b.mask = kParaBullet;
            if (bulleted) {
                // Rich Edit's bullet names no character: the one the text gives there, else a dot.
                b.mask |= kParaBulletChar;
                b.bulletFlags = WORD((was.mask & kParaBullet ? was.bulletFlags : 0) | 1);
                const bool given = (was.mask & kParaBulletChar) && was.bulletChar && was.autoNumber == 0;
                b.bulletChar = given ? was.bulletChar : WORD(0x2022);
                b.bulletCharLow = given ? was.bulletCharLow : WORD(0);
            }
            c.bullet = b;
        }
        if (c.alignment || c.bullet)
            changed.push_back(c);
        if (end < 0)
            break;
        start = end;
    }
    if (changed.empty())
        return;
    std::vector<ParaRun> runs = text.ParaRuns();
    if (runs.empty()) {
        // The style's first level over the whole text, as it showed without runs.
        if (text.Length() == 0)
            return;
        ParaRun whole{0, LONG(text.Length()), {}};
        whole.format.mask = kParaDepth;
        if (text.Flags() & CPText::kShapeText) {
            whole.format.mask |= kParaAlignment;
            whole.format.alignment = 1;
        }
        runs.push_back(whole);
    }
    auto split = [&](LONG at) {
        for (size_t k = 0; k < runs.size(); ++k)
            if (runs[k].start < at && at < runs[k].end) {
                ParaRun tail = runs[k];
                tail.start = at;
                runs[k].end = at;
                runs.insert(runs.begin() + std::ptrdiff_t(k) + 1, tail);
                return;
            }
    };
    for (const Changed& c : changed) {
        split(c.start);
        if (c.end >= 0)
            split(c.end);
        for (ParaRun& r : runs) {
            if (!(r.start >= c.start && (c.end < 0 || r.end <= c.end) && r.end > c.start))
                continue;
            if (c.alignment) {
                r.format.mask |= kParaAlignment;
                r.format.alignment = *c.alignment;
            }
            if (c.bullet) {
                r.format.mask = (r.format.mask & ~DWORD(kParaBullet | kParaBulletChar)) | c.bullet->mask;
                r.format.bulletFlags = c.bullet->bulletFlags;
                r.format.bulletChar = c.bullet->bulletChar;
                r.format.bulletCharLow = c.bullet->bulletCharLow;
                r.format.autoNumber = 0;
                r.format.autoNumberStart = 1;
            }
        }
    }
    text.SetParaRuns(runs);
}

namespace {

// The services' selection through their document interface; null when either is missing.
ITextSelection* SelectionOf(ITextServices* services)
{
    ITextDocument* document = nullptr;
    if (!services || FAILED(services->QueryInterface(IID_ITextDocument, reinterpret_cast<void**>(&document))) || !document)
        return nullptr;
    ITextSelection* selection = nullptr;
    if (FAILED(document->GetSelection(&selection)))
        selection = nullptr;
    document->Release();
    return selection;
}

} // namespace

bool CPRichCtrlHelper::CanPaste() const
{
    ITextSelection* selection = SelectionOf(m_services);
    if (!selection)
        return false;
    LONG can = 0;
    const bool ok = selection->CanPaste(nullptr, 0, &can) == S_OK && can != 0;
    selection->Release();
    return ok;
}

bool CPRichCtrlHelper::PasteFormats(const UINT* formats, int count)
{
    COleDataObject clipboard;
    if (!clipboard.AttachClipboard())
        return false;
    ITextSelection* selection = SelectionOf(m_services);
    if (!selection)
        return false;
    VARIANT data{};
    data.vt = VT_UNKNOWN;
    data.punkVal = clipboard.m_lpDataObject;
    bool pasted = false;
    for (int i = 0; formats && i < count && !pasted; ++i)
        if (clipboard.IsDataAvailable(CLIPFORMAT(formats[i])))
            pasted = selection->Paste(&data, LONG(formats[i])) == S_OK;
    if (!pasted)
        pasted = selection->Paste(nullptr, 0) == S_OK;
    selection->Release();
    return pasted;
}
