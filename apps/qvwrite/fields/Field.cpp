/*
 * Supplies the default behaviour of inline objects: a field asks its virtual GetText for the text,
 * takes the character format at its position from the body, and measures or draws with it.
 * Measuring runs on a shared context switched to ten times the resolution for the time of a scope,
 * and results are divided back to 0.1 mm. Drawing measures first, fills the shading, then writes
 * the text. Kinds that supply just their own text therefore get measuring, breaking and drawing
 * from here.
 */
#include "apps/qvwrite/fields/Field.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/GdiObject.h"

#include <algorithm>
#include <cwctype>
#include <string_view>
#include <vector>

namespace {

// The shared measuring context at 0.01 mm per unit with a format's measuring font (ten times
// its size) selected; everything is put back when it goes.
class FineMeasure {
public:
    explicit FineMeasure(GFontStyle& format) : dc(CTextBody::GetMeasureDC(FALSE))
    {
        // Counts the scopes in which the shared context has a changed mapping; the destructor
        // takes the count back.
        ++wlayout::MeasureMappingChanged();
        // The mode comes first because Windows ignores new window extents in the fixed mapping
        // modes. Scaling the extents by ten makes each logical unit a tenth of its former size,
        // and the origin is scaled with them to stay at the same point.
        m_mode = SetMapMode(dc, MM_ANISOTROPIC);
        GetWindowExtEx(dc, &m_extent);
        GetWindowOrgEx(dc, &m_origin);
        SetWindowExtEx(dc, m_extent.cx * 10, m_extent.cy * 10, nullptr);
        SetWindowOrgEx(dc, m_origin.x * 10, m_origin.y * 10, nullptr);
        CFont* font = format.GetMeasureFont();
        HGDIOBJ h = font ? font->GetSafeHandle() : nullptr;
        m_font = SelectObject(dc, h ? h : GetStockObject(DEFAULT_GUI_FONT));
    }
    ~FineMeasure()
    {
        SelectObject(dc, m_font);
        SetMapMode(dc, m_mode);
        SetWindowExtEx(dc, m_extent.cx, m_extent.cy, nullptr);
        SetWindowOrgEx(dc, m_origin.x, m_origin.y, nullptr);
        --wlayout::MeasureMappingChanged();
    }
    FineMeasure(const FineMeasure&) = delete;
    FineMeasure& operator=(const FineMeasure&) = delete;

    HDC dc;

private:
    int m_mode = MM_LOMETRIC;
    SIZE m_extent{1, 1};
    POINT m_origin{};
    HGDIOBJ m_font = nullptr;
};

} // namespace

// Maps two points 1000 units apart, far enough that rounding to device pixels does not hide the
// direction.
int GField::YDirection(HDC dc)
{
    POINT p[2]{{0, 0}, {0, 1000}};
    LPtoDP(dc, p, 2);
    return p[1].y >= p[0].y ? 1 : -1;
}

// SetPos calls OnPosChanged for a nonzero position, but during base construction that is the base
// version; an override does not hear of the initial position.
GField::GField(CTextBody* body, int pos) : m_pBody(body) { SetPos(pos); }

GField::GField(const GField& source)
    : m_nPos(source.m_nPos), m_pBody(source.m_pBody), m_nKind(source.m_nKind), m_pOrigin(const_cast<GField*>(&source))
{
}

GField::~GField() = default;

void GField::SetPos(int pos)
{
    if (pos == m_nPos)
        return;
    const int previous = m_nPos;
    // The new position is stored before the notification, so an override sees it in m_nPos and
    // gets the old one as its argument.
    m_nPos = pos;
    OnPosChanged(previous);
}

void GField::OnPosChanged(int) {}
void GField::Release() { delete this; }
void GField::Load(CArchive& ar) { ar >> m_nPos; }
// The kind is written first but Load does not read it back: the reader must consume that byte to
// choose the class before calling Load.
void GField::Store(CArchive& ar) { ar << m_nKind << m_nPos; }
// Load is called virtually, so a kind that overrides Load alone uses it for the old form too.
void GField::LoadOld(CArchive& ar) { Load(ar); }
void GField::StoreOld(CArchive& ar) { Store(ar); }
const char16_t* GField::GetText(int) { return u""; }
void GField::Update() {}
// The result is the same object, not a copy; a caller that deletes the result must first compare
// it with the original.
GField* GField::Clone() { return this; }
BOOL GField::CanSplit() { return FALSE; }
BOOL GField::Split(int, BOOL) { return FALSE; }
void GField::Unsplit() {}
BOOL GField::IsClosingPart() { return FALSE; }
GField* GField::GetOpeningPart() { return this; }
BOOL GField::HasGeneratedContent() { return FALSE; }
void GField::RegenerateContent() {}
BOOL GField::IsTail() { return FALSE; }
GField* GField::GetHead() { return this; }

// The reference leads into the body's own format, so a change made through it affects whatever
// else uses that format until it is put back. Without a body, a single fallback is built from the
// options on first use and shared by such fields.
GFontStyle& GField::FormatAtPos() const
{
    if (m_pBody)
        return const_cast<GFontStyle&>(m_pBody->GetFontStyleAt(m_nPos));
    static GFontStyle fallback = [] {
        GFontStyle f;
        f.SetFaceName(CWOptions::Get().m_strDefaultFont.c_str());
        f.SetSize(CWOptions::Get().m_nDefaultFontSize);
        f.SetColor(0);
        f.m_wEffects = 0;
        f.m_wEffectMask = 0xFFFF;
        return f;
    }();
    return fallback;
}

SIZE GField::Measure(SIZE& size, HDC, int& ascent, int page)
{
    GFontStyle& format = FormatAtPos();
    const char16_t* text = GetText(page);
    const int n = text ? int(std::char_traits<char16_t>::length(text)) : 0;
    FineMeasure m(format);
    SIZE extent{};
    GetTextExtentPoint32W(m.dc, text ? text : u"", n, &extent);
    size = SIZE{extent.cx / 10, extent.cy / 10};
    // The ascent of the font that gave the height, so that the field's text stands on the line as
    // the run's text does (the outline's own ascent left a deeper descent and a taller line).
    TEXTMETRICW tm{};
    GetTextMetricsW(m.dc, &tm);
    // The ascent is rounded while the size is cut: 327 gives 33, where a height of 327 gives 32.
    // The clamp keeps the ascent within the height.
    ascent = std::clamp(int((tm.tmAscent + 5) / 10), 0, int(size.cy));
    return size;
}

COLORREF GField::ShadingColour(BYTE kind)
{
    // Kinds up to 9 have their own colour, and some later kinds borrow one. The rest take 4, for
    // example TOC (17).
    int index = 4;
    if (kind <= 9)
        index = kind;
    else if (kind == FootNote || kind == Caption)
        index = 8;
    else if (kind == Cell || kind == CellTail)
        index = 5;
    return CWOptions::Get().m_colours[size_t(index)];
}

void GField::Draw(HDC dc, BOOL shading, int page, CWView*)
{
    // Justification or extra spacing left on the DC would make the text wider than the measured
    // box.
    SetTextJustification(dc, 0, 0);
    SetTextCharacterExtra(dc, 0);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    const int dir = YDirection(dc);
    if (shading) {
        // With the baseline at 100, ascent 30 and height 40, the box runs from 71 to 112 when y
        // grows downward and from 129 to 88 when it grows upward; min and max then put the edges
        // in order for the rectangle.
        const int top = at.y + dir * (1 - ascent);
        const int bottom = top + dir * (size.cy + 1);
        RECT box{at.x, std::min(top, bottom), at.x + size.cx + 1, std::max(top, bottom)};
        HBRUSH brush = CreateSolidBrush(ShadingColour(m_nKind));
        FillRect(dc, &box, brush);
        DeleteObject(brush);
    }
    const char16_t* text = GetText(page);
    if (!text)
        return;
    const int n = int(std::char_traits<char16_t>::length(text));
    GFontStyle& format = FormatAtPos();
    const HGDIOBJ before = GetCurrentObject(dc, OBJ_FONT);
    const HGDIOBJ fixed = GetStockObject(ANSI_FIXED_FONT);
    const bool note = m_nKind == FootNote;
    auto isOwn = [&](HGDIOBJ h) {
        CFont* display = format.GetDisplayFont();
        CFont* measure = format.GetMeasureFont();
        return h && ((display && display->GetSafeHandle() == h) || (measure && measure->GetSafeHandle() == h));
    };
    bool beforeIsOwn = false;
    const WORD effects = format.m_wEffects, mask = format.m_wEffectMask;
    const INT offset = format.m_nBaselineOffset;
    if (note) {
        // A note reference is drawn raised, whatever its run says.
        beforeIsOwn = isOwn(before);
        // Windows cannot properly delete a font that is selected into a DC, so a stock font takes
        // its place before the format drops its fonts.
        if (beforeIsOwn)
            SelectObject(dc, fixed);
        format.m_wEffects |= GFontStyle::Superscript;
        format.m_wEffectMask |= GFontStyle::Superscript;
        format.DropFonts();
    }
    // Asked for after the effects were changed, so that a note gets a raised font.
    CFont* font = format.GetDisplayFont();
    SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    const COLORREF colour =
        format.m_crColor == GFontStyle::AutoColour || format.m_crColor == COLORREF(-1) ? RGB(0, 0, 0) : format.m_crColor;
    SetTextColor(dc, colour);
    // Superscript explicitly switched off cancels the baseline offset; superscript left unset in
    // the mask does not.
    const bool unraised =
        (format.m_wEffectMask & GFontStyle::Superscript) && !(format.m_wEffects & GFontStyle::Superscript);
    // Multiplying by dir makes a positive offset move the text down in both y directions.
    TextOutW(dc, at.x, unraised ? at.y : at.y + dir * format.m_nBaselineOffset, text, n);
    if (note) {
        SelectObject(dc, fixed);
        // The run shares this format, so its effects are put back before the fonts are dropped
        // again; fonts made later then follow the run and not the note.
        format.m_wEffects = effects;
        format.m_wEffectMask = mask;
        format.DropFonts();
        format.m_nBaselineOffset = offset;
    }
    // The font selected on entry was one of those dropped, so its old handle cannot be selected
    // again and the format is asked for a new one.
    if (note && beforeIsOwn) {
        CFont* again = format.GetDisplayFont();
        SelectObject(dc, again && again->GetSafeHandle() ? again->GetSafeHandle() : fixed);
    } else {
        SelectObject(dc, before ? before : fixed);
    }
}

// With characters 10 wide, "ab cd" and width 35, the 'c' reaches 40 and the break falls behind the
// blank, at start + 3. With width 15 the 'b' is over before any blank: the result is start + 1
// inside a word, else start.
int GField::FindBreak(int width, int start, BOOL breakInWord)
{
    const CString whole = GetString();
    const std::u16string_view all(whole.GetString(), size_t(whole.GetLength()));
    if (start < 0 || size_t(start) >= all.size())
        return start;
    const std::u16string_view rest = all.substr(size_t(start));
    const int n = int(rest.size());
    std::vector<INT> extents(static_cast<size_t>(n));
    {
        FineMeasure m(FormatAtPos());
        SIZE total{};
        // With no fit count requested, the maximum extent is ignored and edges come back for the
        // whole text.
        GetTextExtentExPointW(m.dc, rest.data(), n, -1, nullptr, extents.data(), &total);
    }
    int sum = 0, lastBreak = 0, found = 0, previous = 0;
    for (int i = 0; i < n; ++i) {
        const int cumulative = extents[size_t(i)] / 10;
        sum += cumulative - previous;
        previous = cumulative;
        // A blank is never tested against the width, so trailing blanks may hang over the edge
        // without forcing a break.
        if (std::iswspace(wint_t(rest[size_t(i)]))) {
            lastBreak = i + 1;
            continue;
        }
        if (sum > width) {
            found = lastBreak ? lastBreak : (breakInWord ? i : 0);
            break;
        }
    }
    return start + found;
}

std::vector<INT> GField::MeasureEdges(std::u16string_view text) const
{
    std::vector<INT> edges(text.size());
    if (text.empty())
        return edges;
    {
        FineMeasure m(FormatAtPos());
        SIZE total{};
        GetTextExtentExPointW(m.dc, text.data(), int(text.size()), -1, nullptr, edges.data(), &total);
    }
    // Dividing the running edges, not single widths, keeps rounding from adding up: three
    // characters of 15 tenths end at 1, 3 and 4, while widths cut one by one would end at 3.
    for (INT& e : edges)
        e /= 10;
    return edges;
}

CString GField::GetString()
{
    const char16_t* text = GetText(0);
    return CString(text ? text : u"");
}

// The second group exists in the current form only. Unknown codes, and kinds such as PageFX and
// Table, give FALSE in both forms.
BOOL GField::IsStoredKind(BYTE kind, BOOL old)
{
    switch (kind) {
    case Ole: case DateTime: case PageNum: case List: case DocTitle: case Image: case FootNote: case Caption:
    case Cell: case CellTail:
        return TRUE;
    case TOC: case TOCEntry: case TOCEntryTail: case IndexEntry: case Anchor:
        return !old;
    default:
        return FALSE;
    }
}
int GField::GetListStyle() const { return -1; }
void GField::RemapListStyle(const std::vector<int>&) {}
// A kind with members of its own must override this, since the copy made here is a plain GField.
GField* GField::Duplicate() const { return new GField(*this); }
