#include "apps/qvcalc/exchange/excel/ExcelObjects.h"

#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"

#include <algorithm>

namespace {

std::function<bool(CSExcelObject&, const CSExcelObjectText&)>& TextSink()
{
    static std::function<bool(CSExcelObject&, const CSExcelObjectText&)> sink;
    return sink;
}

constexpr WORD kFillColour = 0x181;
constexpr WORD kFillBackColour = 0x183;
constexpr WORD kLineColour = 0x1C0;
constexpr WORD kLineBackColour = 0x1C2;
constexpr WORD kLineFlags = 0x1FC;
constexpr WORD kShadowColour = 0x201;

BYTE Channel(COLORREF c, int i)
{
    return BYTE(c >> (8 * i));
}

COLORREF Rgb(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | COLORREF(g & 0xFF) << 8 | COLORREF(b & 0xFF) << 16;
}

COLORREF Resolve(DWORD value, const CSShapeProperty& property, const std::function<COLORREF(int)>& biff, int depth)
{
    if ((value & 0xFE000000) == 0xFE000000)
        value &= 0x00FFFFFF;
    const DWORD flags = value >> 24;
    if (flags & 0x08)
        return biff ? biff(int(value & 0xFFFF)) : 0;
    if (!(flags & 0x10)) {
        if (flags & (0x01 | 0x02))
            return biff ? biff(int(flags)) : 0;
        if ((flags & 0x04) && (value & 0x00FFFFFF) < 8)
            return biff ? biff(int(flags)) : 0;
        return value & 0x00FFFFFF;
    }
    // A system reference: the base colour is another property of the shape, resolved alike
    // (a reference back to a system colour ends at white).
    auto base = [&](WORD id, DWORD def) -> COLORREF {
        const DWORD v = property ? property(id, def) : def;
        return depth > 2 ? COLORREF(0xFFFFFF) : Resolve(v, property, biff, depth + 1);
    };
    COLORREF c = 0xFFFFFF;
    switch (value & 0xFF) {
    case 0xF0:
    case 0xF4:
    case 0xF7:
    case 0xFF:
        c = base(kFillColour, 0xFFFFFF);
        break;
    case 0xF1:
        c = (property ? property(kLineFlags, 0) : 0) != 0 ? base(kLineColour, 0) : base(kFillColour, 0xFFFFFF);
        break;
    case 0xF2:
        c = base(kLineColour, 0);
        break;
    case 0xF3:
        c = base(kShadowColour, 0x808080);
        break;
    case 0xF5:
        c = base(kFillBackColour, 0xFFFFFF);
        break;
    case 0xF6:
        c = base(kLineBackColour, 0xFFFFFF);
        break;
    default:
        break;
    }
    if (value & 0x8000)
        c = MakeGrey(c);
    const int p = int((value >> 16) & 0xFF);
    const int modification = int((value >> 8) & 0xF);
    int ch[3] = {Channel(c, 0), Channel(c, 1), Channel(c, 2)};
    for (int& v : ch) {
        switch (modification) {
        case 1:
            v = v * p / 256;
            break;
        case 2:
            v = ((255 - p) * 255 + v * p) / 256;
            break;
        case 3:
            v = std::min(v + p, 255);
            break;
        case 4:
            v = std::max(v - p, 0);
            break;
        case 5:
            v = std::max(p - v, 0);
            break;
        case 6:
            v = v >= p ? 255 : 0;
            break;
        default:
            break;
        }
        if (value & 0x4000)
            v ^= 0x80;
        if (value & 0x2000)
            v = 255 - v;
    }
    return Rgb(ch[0], ch[1], ch[2]);
}

} // namespace

CSExcelObjectData::~CSExcelObjectData() = default;

CSExcelObjectText::CSExcelObjectText(std::shared_ptr<const std::u16string> text,
                                     std::shared_ptr<const std::vector<BYTE>> runs, WORD options)
    : m_text(std::move(text)), m_runs(std::move(runs)), m_options(options)
{
}

int CSExcelObjectText::GetVerticalAlignment() const
{
    switch ((m_options >> 4) & 7) {
    case 1: // top
    case 4: // justified
    case 7: // distributed
        return 0;
    case 2:
        return 1;
    case 3:
        return 2;
    default:
        return -1;
    }
}

WORD CSExcelObjectText::GetHorizontalAlignment() const
{
    switch ((m_options >> 1) & 7) {
    case 1:
        return PFA_LEFT;
    case 2:
        return PFA_CENTER;
    case 3:
        return PFA_RIGHT;
    case 4:
    case 7:
        return PFA_JUSTIFY;
    default:
        return 0;
    }
}

void CSExcelObjectText::SetTextSink(std::function<bool(CSExcelObject&, const CSExcelObjectText&)> sink)
{
    TextSink() = std::move(sink);
}

bool CSExcelObjectText::Apply(CSExcelObject& entry)
{
    if (!m_text || !TextSink())
        return false;
    return TextSink()(entry, *this);
}

std::vector<std::u16string> CSExcelObjectList::GetItems(const CSDoc& sheet) const
{
    if (m_r1 < 0)
        return m_items;
    std::vector<std::u16string> out;
    for (int r = m_r1; r <= m_r2 && out.size() < 1000; ++r)
        for (int c = m_c1; c <= m_c2 && out.size() < 1000; ++c)
            out.push_back(sheet.GetCellDisplayText(c, r));
    return out;
}

std::vector<std::tuple<int, int, int>> CSExcelObjectText::GetRichRuns() const
{
    std::vector<std::tuple<int, int, int>> out;
    if (!m_text || !m_runs)
        return out;
    const size_t n = m_runs->size() / 8;
    const int length = int(m_text->size());
    auto first = [&](size_t k) { return std::min(int((*m_runs)[8 * k] | (*m_runs)[8 * k + 1] << 8), length); };
    auto font = [&](size_t k) { return int((*m_runs)[8 * k + 2] | (*m_runs)[8 * k + 3] << 8); };
    for (size_t k = 0; k + 1 < n; ++k)
        if (first(k) < first(k + 1))
            out.emplace_back(first(k), first(k + 1), font(k));
    if (n > 0 && first(n - 1) < length)
        out.emplace_back(first(n - 1), length, font(n - 1));
    return out;
}

bool CSExcelObjectComment::Apply(CSExcelObject& entry)
{
    if (!m_cell)
        return false;
    // The comment record names the object; the drawing layer binds the note to it.
    auto comment = std::make_unique<CSCommentData>(m_cell);
    if (const CSCommentData* old = m_cell->GetComment())
        comment->SetText(old->GetText());
    comment->SetStoredNoteId(entry.id);
    m_cell->SetComment(std::move(comment));
    return true;
}

void CSExcelObjects::Add(std::shared_ptr<CSExcelObject> entry)
{
    if (!entry)
        return;
    auto [it, inserted] = m_entries.insert_or_assign({entry->sheet, entry->id}, entry);
    (void)it;
    if (inserted)
        m_last = std::move(entry);
}

std::shared_ptr<CSExcelObject> CSExcelObjects::Find(const CSDoc* sheet, DWORD id) const
{
    const auto it = m_entries.find({sheet, id});
    return it == m_entries.end() ? nullptr : it->second;
}

void CSExcelObjects::ForEach(const std::function<void(CSExcelObject&)>& fn) const
{
    for (const auto& [key, entry] : m_entries)
        fn(*entry);
}

COLORREF ResolveOfficeColour(DWORD value, const CSShapeProperty& property,
                             const std::function<COLORREF(int)>& biffColour)
{
    return Resolve(value, property, biffColour, 0);
}

COLORREF MakeGrey(COLORREF colour)
{
    const double grey = 0.212671 * Channel(colour, 0) + 0.71516 * Channel(colour, 1) + 0.072169 * Channel(colour, 2);
    const int g = std::min(int(grey), 255);
    return Rgb(g, g, g);
}

void FontToCharFormat(const CSExcelFont& font, const std::function<COLORREF(int)>& biffColour, CHARFORMAT2W& out)
{
    out = CHARFORMAT2W{};
    out.cbSize = sizeof out;
    out.dwMask = 0xE840060B;
    out.yHeight = font.height;
    out.bCharSet = font.charset;
    // The record numbers the font's family 1 (roman) to 5 (decorative); a text format keeps it in
    // its upper half, as a LOGFONT's pitch and family does (1 there would ask for a fixed pitch).
    out.bPitchAndFamily = font.family <= 5 ? BYTE(font.family << 4) : BYTE(0);
    const size_t n = std::min<size_t>(font.name.size(), LF_FACESIZE - 1);
    std::copy_n(font.name.data(), n, out.szFaceName);
    out.wWeight = font.weight;
    if (font.weight >= 700)
        out.dwEffects |= CFE_BOLD;
    if (font.options & 0x2)
        out.dwEffects |= CFE_ITALIC;
    if (font.options & 0x8)
        out.dwEffects |= CFE_STRIKEOUT;
    if (font.options & 0x10)
        out.dwEffects |= CFE_OUTLINE;
    if (font.options & 0x20)
        out.dwEffects |= CFE_SHADOW;
    if (font.escapement == 1) {
        out.dwMask |= CFM_SUPERSCRIPT;
        out.dwEffects |= CFE_SUPERSCRIPT;
    } else if (font.escapement == 2) {
        out.dwMask |= CFM_SUBSCRIPT;
        out.dwEffects |= CFE_SUBSCRIPT;
    }
    if (font.underline & 0x3) {
        out.dwMask |= CFM_UNDERLINE | CFM_UNDERLINETYPE;
        out.dwEffects |= CFE_UNDERLINE;
        out.bUnderlineType = (font.underline & 0x3) == 1 ? 1 : 3;
    }
    out.crTextColor = biffColour ? biffColour(font.colour) : 0;
}
