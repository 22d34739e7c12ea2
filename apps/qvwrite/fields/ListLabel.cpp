/*
 * Numbers list labels and lays them out as text at the start of a paragraph. Renumbering takes the
 * counters from the nearest earlier label that counts together with this one, turns them into
 * per-level prefix, number and suffix texts, then repeats this for the labels behind it. Measuring
 * and drawing share one routine that resolves the font and adds up those texts, so they rely on
 * the last renumbering. The list format belongs to the document and is shared: renumbering under
 * an undefined format also widens the number indent stored there.
 */
#include "apps/qvwrite/fields/ListLabel.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/GdiObject.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// Copies text into a fixed slot, cut to leave room for the terminator.
template <size_t N>
void CopyInto(char16_t (&slot)[N], std::u16string_view text)
{
    // A 20-character text in a 16-unit slot keeps 15 characters. The rest of the slot is zeroed,
    // so nothing of a longer earlier text remains.
    const size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, slot);
    std::fill(slot + n, slot + N, u'\0');
}

// Counters come from files: the step is added without signed overflow.
INT Add(INT a, INT b) { return INT(UINT(a) + UINT(b)); }

} // namespace

GList::GList() : GField(nullptr, 0)
{
    m_nKind = List;
    m_anCounter.fill(1);
}

GList::GList(int pos, CTextBody* body, int style, BOOL continuing, int level) : GField(body, pos)
{
    m_nKind = List;
    m_nListStyle = style;
    m_bContinue = continuing ? 1 : 0;
    // Must be settled before Renumber, since the level indexes both the format's levels and
    // m_levelText.
    m_nLevel = level >= 1 && level <= Levels ? level : 1;
    const GListFormat* format = Format();
    // These values last only when RenumberOne returns early for lack of a format or a position;
    // otherwise it sets all nine counters again.
    for (int n = 1; n <= Levels; ++n)
        m_anCounter[size_t(n - 1)] = format ? format->Level(n).m_nStart : 1;
    Renumber();
}

GList::GList(int pos, CTextBody* body, int style, const std::array<INT, Levels>& counters, BOOL continuing, int level)
    : GField(body, pos)
{
    m_nKind = List;
    m_nListStyle = style;
    m_bContinue = continuing ? 1 : 0;
    m_nLevel = level >= 1 && level <= Levels ? level : 1;
    const GListFormat* format = Format();
    for (int n = 1; n <= Levels; ++n) {
        const INT c = counters[size_t(n - 1)];
        m_anCounter[size_t(n - 1)] = c >= 0 ? c : (format ? format->Level(n).m_nStart : 1);
    }
    Renumber();
}

// Counters and texts are taken over as they stand; nothing is renumbered until the copy is told
// to.
GList::GList(const GList& source)
    : GField(source), m_nListStyle(source.m_nListStyle), m_nLevel(source.m_nLevel), m_anCounter(source.m_anCounter),
      m_bContinue(source.m_bContinue), m_bDefined(source.m_bDefined), m_levelText(source.m_levelText),
      m_fmtLabel(source.m_fmtLabel), m_fmtLevel(source.m_fmtLevel), m_fmtPara(source.m_fmtPara)
{
    std::copy(std::begin(source.m_szLabel), std::end(source.m_szLabel), m_szLabel);
}

GList::~GList() = default;

namespace {

// The first level whose texts a label measures and draws: the levels above show with a number
// of their own only beneath a numbered level; a bullet or picture level stands alone.
size_t FirstShownLevel(const GListFormat* format, int level)
{
    // An index into m_levelText: a level 3 label of such a kind starts at 2, any other at 0, where
    // levels left empty by BuildTexts add nothing.
    return format && format->Level(level).m_nKind > 24 ? size_t(level - 1) : 0;
}

} // namespace

// Null also for a style index outside the document's list, so callers must test it. The pointer
// leads to the document's own format, and a change through it reaches every label of that style.
GListFormat* GList::Format() const
{
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    if (!doc || m_nListStyle < 0 || size_t(m_nListStyle) >= doc->listStyles.size())
        return nullptr;
    return &doc->listStyles[size_t(m_nListStyle)].value;
}

bool GList::CountsWith(int style) const
{
    if (style == m_nListStyle)
        return true;
    const CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    return doc && !doc->listCountsWith.empty() && doc->ListCounterOf(style) == doc->ListCounterOf(m_nListStyle);
}

// The walk starts at another label's position but matches against this label's style, so this
// label itself has to be skipped explicitly. The kind test is what permits the cast.
GList* GList::PreviousLabel(const GList* from) const
{
    if (!m_pBody)
        return nullptr;
    for (int i = m_pBody->LowerBoundField(from->m_nPos) - 1; i >= 0; --i) {
        GField* f = m_pBody->fields[i];
        if (f != this && f->m_nKind == List && CountsWith(f->GetListStyle()))
            return static_cast<GList*>(f);
    }
    return nullptr;
}

GList* GList::NextLabel(const GList* from) const
{
    if (!m_pBody)
        return nullptr;
    for (int i = m_pBody->UpperBoundField(from->m_nPos); i < m_pBody->fields.GetCount(); ++i) {
        GField* f = m_pBody->fields[i];
        if (f != this && f->m_nKind == List && CountsWith(f->GetListStyle()))
            return static_cast<GList*>(f);
    }
    return nullptr;
}

// Runs front to back because each label reads the finished counters of the ones before it.
void GList::Renumber()
{
    RenumberOne();
    // Iterative rather than each label calling the next: long lists keep a flat stack.
    for (GList* next = NextLabel(this); next; next = NextLabel(next))
        next->RenumberOne();
}

void GList::RenumberOne()
{
    GListFormat* format = Format();
    // Without a usable format only the number text changes, to a middle dot; the counters keep
    // their values, such as those just read from a file.
    if (m_nPos < 0 || m_nListStyle < 0 || !format) {
        CopyInto(m_levelText[size_t(m_nLevel - 1)].number, u"\u00B7");
        return;
    }
    GListLevel& L = format->Level(m_nLevel);
    m_bDefined = format->m_bDefined;
    // BuildTexts fills only the levels it reaches, so texts of an earlier level or style would
    // otherwise stay in the label.
    m_levelText = {};
    bool found = false;
    // Bullets never look back; they take the start values below.
    if (m_bContinue && L.m_nKind != GListLevel::BulletKind) {
        // Deeper labels on the way are passed over. For a level 2 label, an earlier 1.2 followed
        // by level 3 items still gives 1.3 with a step of 1.
        for (GList* p = PreviousLabel(this); p && !found; p = PreviousLabel(p)) {
            if (p->m_nLevel == m_nLevel) {
                for (int n = 1; n < m_nLevel; ++n)
                    m_anCounter[size_t(n - 1)] = p->m_anCounter[size_t(n - 1)];
                m_anCounter[size_t(m_nLevel - 1)] = Add(p->m_anCounter[size_t(m_nLevel - 1)], L.m_nStep);
                for (int n = m_nLevel + 1; n <= Levels; ++n)
                    m_anCounter[size_t(n - 1)] = format->Level(n).m_nStart;
                found = true;
            } else if (p->m_nLevel < m_nLevel) {
                // The nearest label that is not deeper is a shallower one, so this level begins
                // afresh beneath it: after a level 1 label counting 4, a level 2 label with start
                // value 1 has counters 4 and 1.
                for (int n = 1; n <= p->m_nLevel; ++n)
                    m_anCounter[size_t(n - 1)] = p->m_anCounter[size_t(n - 1)];
                for (int n = p->m_nLevel + 1; n <= Levels; ++n)
                    m_anCounter[size_t(n - 1)] = format->Level(n).m_nStart;
                found = true;
            }
        }
    }
    if (!found)
        for (int n = 1; n <= Levels; ++n)
            m_anCounter[size_t(n - 1)] = format->Level(n).m_nStart;
    // Needs the final counters, and has to come before the measuring below, which reads the texts.
    BuildTexts(*format, m_nLevel);
    if (!m_bDefined) {
        // An undefined format widens its number indent to the widest label.
        int ascent = 0, height = 0;
        int width = MeasureParts(CTextBody::GetMeasureDC(FALSE), ascent, height);
        if (GFontStyle::GetDrawingScale() == 10)
            width /= 10;
        // With gap 100, indent 360 and a label 300 wide, the indent becomes 100 + max(260, 300) =
        // 400. A later label 200 wide leaves it at 400. The clamp keeps the result within the
        // SHORT field.
        const int indent = L.m_nNumberGap + std::max(L.m_nNumberIndent - L.m_nNumberGap, width);
        L.m_nNumberIndent = SHORT(std::clamp(indent, -32768, 32767));
    }
}

// Goes on to the level above only while each level asks for it: if level 3 shows its previous
// level but level 2 does not, levels 3 and 2 are filled and level 1 stays empty.
void GList::BuildTexts(const GListFormat& format, int level)
{
    const GListLevel& L = format.Level(level);
    if (level > 1 && L.m_bShowPrevious)
        BuildTexts(format, level - 1);
    LevelText& t = m_levelText[size_t(level - 1)];
    CopyInto(t.prefix, L.m_szPrefix);
    CopyInto(t.number, GListLevel::FormatNumber(L.m_nKind, m_anCounter[size_t(level - 1)], L.m_chBullet));
    CopyInto(t.suffix, L.m_szSuffix);
}

void GList::SetListStyle(int style)
{
    if (style == m_nListStyle)
        return;
    const int old = m_nListStyle;
    m_nListStyle = style;
    Renumber();
    if (m_pBody) {
        const int line = m_pBody->FindLineAt(m_nPos);
        m_pBody->AddRedrawLines(line + 1, line);
    }
    // The count this label left must close up behind it.
    m_nListStyle = old;
    // NextLabel matches against m_nListStyle, hence the old style is put back for this one search.
    // The new style must be set again before formerNext renumbers, or it would still count this
    // label. Of three labels 1, 2, 3, moving the middle one to a separately counted style turns
    // the third into 2.
    GList* formerNext = NextLabel(this);
    m_nListStyle = style;
    if (formerNext)
        formerNext->Renumber();
}

GList* GList::FindPrevious() const { return m_bContinue ? PreviousLabel(this) : nullptr; }

// Levels play no part: a label of any level that does not continue ends the search.
GList* GList::FindListStart()
{
    if (!m_bContinue)
        return this;
    for (GList* p = PreviousLabel(this); p; p = PreviousLabel(p))
        if (!p->m_bContinue)
            return p;
    return nullptr;
}

CString GList::GetStyleName() const
{
    CString name;
    name.Format(u"QVWriteListStyle %d", m_nListStyle);
    return name;
}

// Adds whole parts and stops at the first that would pass 127 characters; no part is cut in half.
// The returned buffer belongs to the label and is rewritten by the next call.
const char16_t* GList::GetText(int)
{
    std::u16string label;
    bool full = false;
    for (const LevelText& t : m_levelText) {
        for (const char16_t* part : {t.prefix, t.number, t.suffix}) {
            const std::u16string_view s(part);
            if (s.empty())
                continue;
            if (label.size() + s.size() > LabelSize - 1) {
                full = true;
                break;
            }
            label += s;
        }
        if (full)
            break;
    }
    CopyInto(m_szLabel, label);
    return m_szLabel;
}

// The level's font comes first and the text format at the label's position fills in what it leaves
// open; without a list format that text format is used alone.
void GList::ResolveFormat()
{
    const GFontStyle& para = FormatAtPos();
    const GListFormat* format = Format();
    GFontStyle label;
    if (format) {
        m_fmtLevel = format->Level(m_nLevel).m_font;
        label.AssignWithDefaults(m_fmtLevel, para);
    } else {
        label = para;
    }
    m_fmtPara = para;
    // Keeping an equal format keeps its fonts.
    if (!label.IsEqual(m_fmtLabel) || label.m_crColor != m_fmtLabel.m_crColor || label.m_nSize != m_fmtLabel.m_nSize)
        m_fmtLabel = label;
}

int GList::MeasureParts(HDC dc, int& ascent, int& height)
{
    ResolveFormat();
    CFont* font = m_fmtLabel.GetDisplayFont();
    HGDIOBJ h = font ? font->GetSafeHandle() : nullptr;
    const HGDIOBJ old = SelectObject(dc, h ? h : GetStockObject(DEFAULT_GUI_FONT));
    int width = 0;
    height = 0;
    GetText(0);
    for (size_t i = FirstShownLevel(Format(), m_nLevel); i < m_levelText.size(); ++i)
        for (const char16_t* part : {m_levelText[i].prefix, m_levelText[i].number, m_levelText[i].suffix}) {
            const int n = int(std::char_traits<char16_t>::length(part));
            if (!n)
                continue;
            SIZE s{};
            GetTextExtentPoint32W(dc, part, n, &s);
            width += s.cx;
            height = std::max(height, int(s.cy));
        }
    // A label with no text takes the height of a space, so its height does not come out as 0.
    if (!height) {
        SIZE s{};
        GetTextExtentPoint32W(dc, u" ", 1, &s);
        height = s.cy;
    }
    // Measured as the text's runs are (their extents' heights are the same metrics): the
    // style's cached ascent is the font's Mac ascent, which in faces such as Calibri stands
    // a fifth lower, so the rest of the label's height hung below the line as extra descent.
    TEXTMETRICW tm{};
    ascent = GetTextMetricsW(dc, &tm) ? int(tm.tmAscent + tm.tmExternalLeading) : m_fmtLabel.m_nAscent;
    // The font belongs to m_fmtLabel, which may replace it later, so it must not stay selected in
    // the measuring DC.
    SelectObject(dc, old);
    return width;
}

int GList::LaidOutWidth(int width)
{
    if (!m_bDefined) {
        const GListFormat* format = Format();
        if (!format)
            return width;
        const GListLevel& L = format->Level(m_nLevel);
        const int scaled = GFontStyle::GetDrawingScale() == 10 ? width / 10 : width;
        // The same sum as in RenumberOne: a narrow label still fills the indent, a wide one pushes
        // the text on.
        return L.m_nNumberGap + std::max(L.m_nNumberIndent - L.m_nNumberGap, scaled);
    }
    if (!m_pBody)
        return width;
    const GParaStyle& para = m_pBody->GetParaFormatAt(m_nPos);
    if (para.m_nAlign != 1 && para.m_nAlign != 4)
        return width;
    const int first = para.m_nFirstIndent.value, left = para.m_nLeftIndent.value;
    // Hanging indent: with first 0, left 360 and a label 200 wide, the result is 360, so the text
    // starts at the left indent.
    if (first < left && first + width < left)
        return left - first;
    // Otherwise the first stop in stored order beyond the label's end counts: first 0, width 400
    // and a stop at 720 give 720. Free slots are skipped.
    for (int i = 0; i < TabStops::Count; ++i) {
        const int pos = para.m_tabs[i].pos;
        if (pos != TabStops::Free && pos > first + width)
            return pos - first;
    }
    return width;
}

SIZE GList::Measure(SIZE& size, HDC, int& ascent, int)
{
    int height = 0;
    const int width = MeasureParts(CTextBody::GetMeasureDC(FALSE), ascent, height);
    size = SIZE{LaidOutWidth(width), height};
    return size;
}

void GList::Draw(HDC dc, BOOL, int, CWView*)
{
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    int ascent = 0, height = 0;
    // Also refreshes m_fmtLabel, whose font and colour are used below.
    const int width = MeasureParts(CTextBody::GetMeasureDC(FALSE), ascent, height);
    int box = LaidOutWidth(width);
    int x = at.x;
    if (!m_bDefined) {
        if (const GListFormat* format = Format()) {
            const GListLevel& L = format->Level(m_nLevel);
            const int space = L.m_nNumberIndent - L.m_nNumberGap;
            box = std::max(space, width) + L.m_nNumberGap;
            // Spare room in the number indent is shared out by alignment: with space 300 and width
            // 200 the text moves by 0, 50 or 100. A label that fills the space starts at the left.
            if (space - width >= 1)
                x += L.m_nNumberAlign == 0 ? 0 : L.m_nNumberAlign == 1 ? (space - width) / 2 : space - width;
        }
    }
    const int saved = SaveDC(dc);
    CFont* font = m_fmtLabel.GetDisplayFont();
    HGDIOBJ h = font ? font->GetSafeHandle() : nullptr;
    SelectObject(dc, h ? h : GetStockObject(DEFAULT_GUI_FONT));
    const COLORREF colour = m_fmtLabel.m_crColor == GFontStyle::AutoColour || m_fmtLabel.m_crColor == COLORREF(-1)
                                ? RGB(0, 0, 0)
                                : m_fmtLabel.m_crColor;
    SetTextColor(dc, colour);
    for (size_t i = FirstShownLevel(Format(), m_nLevel); i < m_levelText.size(); ++i)
        for (const char16_t* part : {m_levelText[i].prefix, m_levelText[i].number, m_levelText[i].suffix}) {
            const int n = int(std::char_traits<char16_t>::length(part));
            if (!n)
                continue;
            TextOutW(dc, x, at.y, part, n);
            SIZE s{};
            GetTextExtentPoint32W(dc, part, n, &s);
            x += s.cx;
        }
    RestoreDC(dc, saved);
    // Moves by the laid-out width, not to the end of the last part, so the following text lands
    // where Measure put it. It follows RestoreDC so that restoring the state cannot undo the move.
    MoveToEx(dc, at.x + box, at.y, nullptr);
}

// Reads in exactly the order Store writes. The level is checked before Renumber uses it as an
// index.
void GList::Load(CArchive& ar)
{
    GField::Load(ar);
    ar >> m_nListStyle >> m_nLevel;
    for (INT& c : m_anCounter)
        ar >> c;
    ar >> m_bContinue;
    // A level from a file indexes the nine level records.
    if (m_nLevel < 1 || m_nLevel > Levels)
        m_nLevel = 1;
    Renumber();
}

// Texts and fonts are not written, as Renumber and measuring rebuild them.
void GList::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nListStyle << m_nLevel;
    for (INT c : m_anCounter)
        ar << c;
    ar << m_bContinue;
}

GField* GList::Clone() { return new GList(*this); }
GField* GList::Duplicate() const { return new GList(*this); }

void GList::RemapListStyle(const std::vector<int>& removedBefore)
{
    // Each entry tells how many styles before that index were removed: style 5 with an entry of 2
    // becomes 3. An index outside the table stays as it is, and nothing is renumbered here.
    if (m_nListStyle >= 0 && size_t(m_nListStyle) < removedBefore.size())
        m_nListStyle -= removedBefore[size_t(m_nListStyle)];
}
