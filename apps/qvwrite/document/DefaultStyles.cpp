#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/CodePage.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

CString Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

template <class Entry>
Entry Head(UINT nameId, BYTE type, SHORT code)
{
    Entry e;
    e.SetName(Load(nameId).GetString());
    e.type = type;
    e.code = code;
    return e;
}

int CALLBACK FirstFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM lp)
{
    *reinterpret_cast<std::u16string*>(lp) = lf->lfFaceName;
    return 0;
}

// The options' face when it exists in the Western character set, else the first installed face.
std::u16string DefaultFace()
{
    const std::u16string wanted = CWOptions::Get().m_strDefaultFont;
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    if (!ic)
        return wanted;
    LOGFONTW lf{};
    lf.lfCharSet = ANSI_CHARSET;
    std::copy_n(wanted.begin(), std::min<size_t>(wanted.size(), LF_FACESIZE - 1), lf.lfFaceName);
    std::u16string found;
    EnumFontFamiliesExW(ic, &lf, FirstFace, reinterpret_cast<LPARAM>(&found), 0);
    if (found.empty()) {
        LOGFONTW any{};
        any.lfCharSet = ANSI_CHARSET;
        EnumFontFamiliesExW(ic, &any, FirstFace, reinterpret_cast<LPARAM>(&found), 0);
    } else {
        found = wanted;
    }
    DeleteDC(ic);
    return found.empty() ? wanted : found;
}

GFontStyle Format(const std::u16string& face, INT size, WORD effects, COLORREF colour)
{
    GFontStyle f;
    f.SetFaceName(face.c_str());
    f.m_nSize = size;
    f.m_crColor = colour;
    f.m_wEffects = effects;
    f.m_wEffectMask = 0xFFFF;
    f.m_nCharSet = 0;
    f.m_nUnderlineKind = (effects & GFontStyle::Underline) ? 0 : -1;
    return f;
}

INT PrintableWidth(const CWDocument& doc)
{
    return doc.sections.empty() ? 0 : doc.sections.front().Effective().PrintableWidth();
}

} // namespace

void CWDocument::InitDefaultFontStyles()
{
    const CWOptions& opt = CWOptions::Get();
    const std::u16string face = DefaultFace();
    FontStyleEntry normal = Head<FontStyleEntry>(14725, 6, u'N');
    normal.value = Format(face, opt.m_nDefaultFontSize, 0, 0);
    fontStyles.push_back(normal);
    const std::tuple<UINT, INT, SHORT> headings[] = {{14726, 63, u'1'}, {14727, 56, u'2'}, {14728, 49, u'3'}};
    for (auto [id, size, code] : headings) {
        FontStyleEntry e = Head<FontStyleEntry>(id, 6, code);
        e.value = Format(face, size, GFontStyle::Bold, 0);
        fontStyles.push_back(e);
    }
    FontStyleEntry code = Head<FontStyleEntry>(14729, 6, u'D');
    code.value = Format(u"Courier New", 42, 0, 0);
    fontStyles.push_back(code);
    defaultCharFormat = normal.value;
    secondCharFormat = normal.value;
    secondCharFormat.SetFaceName(u"");
}

void CWDocument::InitDefaultParaStyles()
{
    const INT W = PrintableWidth(*this);
    struct Row {
        UINT id;
        SHORT left, first;
        SHORT before, after; // -1: not set
        BYTE type;
        SHORT code;
    };
    const Row rows[] = {
        {14824, 0, 0, -1, -1, 6, u'P'}, {14825, 0, 0, 42, 21, 6, u'T'}, {14826, 0, 0, 21, 10, 6, u'E'},
        {14827, 0, 0, 21, 10, 6, u'S'}, {14828, 64, 0, -1, -1, 0, 0},   {14828, 64, 64, -1, -1, 0, 0},
        {14828, 0, 0, 21, 21, 0, 0},    {14828, 0, 0, -1, -1, 0, 0},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        ParaStyleEntry e = Head<ParaStyleEntry>(r.id, r.type, r.code);
        GParaStyle& p = e.value;
        p.m_nLeftIndent = {r.left, 1};
        p.m_nFirstIndent = {r.first, 1};
        p.m_nSpaceBefore = r.before < 0 ? ParaValue{0, 0} : ParaValue{r.before, 1};
        p.m_nSpaceAfter = r.after < 0 ? ParaValue{0, 0} : ParaValue{r.after, 1};
        if (i == 7) {
            // The header and footer layout: left, centre and right stops, left as they are.
            p.m_tabs.Clear();
            p.m_tabs.FindOrAdd(TabStop{0, 64, 1});
            p.m_tabs.FindOrAdd(TabStop{1, SHORT(W / 2), 1});
            p.m_tabs.FindOrAdd(TabStop{2, SHORT(W - 64), 1});
        } else {
            // The default stops every 12.7 mm stay: text typed or pasted with tabs (cells of a
            // sheet, a table made text) stands at them, not all at the right edge.
            p.m_tabs.FindOrAdd(TabStop{0, r.left, 1});
            p.m_tabs.FindOrAdd(TabStop{2, SHORT(W), 1});
            p.m_tabs.Limit(0, 0, W);
        }
        paraStyles.push_back(e);
    }
}

void CWDocument::InitDefaultListStyles()
{
    auto symbol = [](BYTE b) {
        char16_t c = b;
        const char in = char(b);
        MultiByteToWideChar(CP_SYMBOL, 0, &in, 1, &c, 1);
        return c;
    };
    struct Bullet {
        UINT id;
        BYTE byte;
        INT size; // -1: the level's own
    };
    const Bullet bullets[] = {{14768, 0xB7, 35}, {14769, 0xB7, 42}, {14770, 0xA8, -1},
                              {14771, 0xE0, -1}, {14772, 0xDE, -1}, {14773, 0x2A, -1}};
    for (const Bullet& b : bullets) {
        ListStyleEntry e = Head<ListStyleEntry>(b.id, 0, 0);
        e.value = GListFormat(symbol(b.byte));
        if (b.size > 0)
            for (GListLevel& l : e.value.m_levels)
                l.m_font.SetSize(b.size);
        listStyles.push_back(e);
    }
    listStyles.back().value.Level(1).m_font.SetFaceName(u"");
    struct Numbered {
        UINT id;
        std::array<int, 9> kinds;
        const char16_t* suffix1;
    };
    const Numbered numbered[] = {
        {14774, {1, 1, 1, 1, 1, 1, 1, 1, 1}, nullptr}, {14775, {5, 3, 1, 1, 1, 1, 1, 1, 1}, nullptr},
        {14776, {3, 1, 2, 0, 0, 0, 0, 0, 0}, nullptr}, {14777, {1, 183, 0, 0, 0, 0, 0, 0, 0}, u")"},
        {14778, {3, 0, 0, 0, 0, 0, 0, 0, 0}, u")"},    {14779, {2, 0, 0, 0, 0, 0, 0, 0, 0}, u")"},
    };
    for (const Numbered& n : numbered) {
        ListStyleEntry e = Head<ListStyleEntry>(n.id, 0, 0);
        e.value = GListFormat(n.kinds);
        if (n.suffix1)
            e.value.Level(1).SetSuffix(n.suffix1);
        listStyles.push_back(e);
    }
}

void CWDocument::InitDefaultNamedStyles()
{
    const std::tuple<UINT, INT, INT, SHORT> rows[] = {
        {14783, 0, 0, u'N'}, {14784, 1, 1, u'1'}, {14785, 2, 2, u'2'}, {14786, 3, 3, u'3'},
        {14787, 0, 0, u'D'}, {14788, 0, 4, u'H'}, {14789, 0, 5, u'I'}, {14790, 0, 6, u'B'},
    };
    for (auto [id, font, para, code] : rows) {
        NamedStyleEntry e = Head<NamedStyleEntry>(id, 7, code);
        e.font = font;
        e.para = para;
        namedStyles.push_back(e);
    }
}

namespace {

// The indent step of the contents levels, fixed by the first document that asks.
INT g_tocStep = 0;

} // namespace

void CWDocument::ResetTocStepForTesting() { g_tocStep = 0; }

void CWDocument::EnsureTocStyles()
{
    const CString first = Load(15006);
    for (const NamedStyleEntry& e : namedStyles)
        if (lstrcmpiW(e.name, first.GetString()) == 0)
            return;
    const INT W = std::max<INT>(PrintableWidth(*this), 0);
    if (g_tocStep == 0)
        g_tocStep = W / 9 <= 100 ? W / 9 : 100;
    const float spacing = paraStyles.empty() ? 1.0f : paraStyles.front().value.m_fLineSpacing;
    const int firstPara = int(paraStyles.size());
    for (int d = 0; d < 9; ++d) {
        ParaStyleEntry e;
        CString name;
        name.Format(u"(p) TOC %d", d + 1);
        e.SetName(name.GetString());
        e.value = GParaStyle(SHORT(d * g_tocStep), SHORT(d * g_tocStep), spacing);
        e.value.m_tabs.Clear();
        e.value.m_tabs.FindOrAdd(TabStop{2, SHORT(std::clamp<INT>(W, 0, TabStops::MaxPos)), 1});
        paraStyles.push_back(e);
    }
    for (int d = 0; d < 9; ++d) {
        NamedStyleEntry e;
        e.SetName(Load(UINT(15006 + d)).GetString());
        e.font = 0;
        e.para = firstPara + d;
        namedStyles.push_back(e);
    }
    styleListChanged = 1;
}
