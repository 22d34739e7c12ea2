// The writing half of CSExcelExchange: a BIFF8 "Workbook" stream built in memory (workbook
// tables, one substream per sheet), then written to a temporary compound file that replaces the
// target only when complete.
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"

#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ChartExport.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingExport.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/CellsLeftOut.h"
#include "apps/qvcalc/exchange/excel/ExcelConditions.h"
#include "apps/qvcalc/exchange/CellRectangles.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "platform/richedit/public/RichEdit.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "libs/qvow/zoo/TextItem.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "platform/gdi/Gdi.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelOutsideLinks.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/LaterFunctions.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/NameManager.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/PrintFragment.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"
#include "platform/win/File.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace {

using biff::Body;

enum : WORD {
    kBof = 0x0809,
    kEof = 0x000A,
    kWindow1 = 0x003D,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSupBook = 0x01AE,
    kExternSheet = 0x0017,
    kName = 0x0018,
    kSst = 0x00FC,
    kExtSst = 0x00FF,
    kContinue = 0x003C,
};

constexpr const char16_t* kBuiltInFormats[23] = {
    u"General", u"0", u"0.00", u"#,##0", u"#,##0.00", u"($#,##0_);($#,##0)", u"($#,##0_);[Red]($#,##0)",
    u"($#,##0.00_);($#,##0.00)", u"($#,##0.00_);[Red]($#,##0.00)", u"0%", u"0.00%", u"0.00E+00", u"# ?/?",
    u"# ?\?/?\?", u"m/d/yy", u"d-mmm-yy", u"d-mmm", u"mmm-yy", u"h:mm AM/PM", u"h:mm:ss AM/PM", u"h:mm", u"h:mm:ss",
    u"m/d/yy h:mm"};

std::vector<BYTE> Bof(WORD type)
{
    Body b;
    b.U16(0x0600).U16(type).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x06000000);
    return b.b;
}

std::vector<BYTE> U16Body(unsigned v)
{
    return Body().U16(v).b;
}

class WorkbookData : public ExcelEncodeTables, public CSExcelDrawingExport::Host {
public:
    explicit WorkbookData(CSWorkbook& wb) : m_wb(wb)
    {
        // The first FONT is the cells' default font (the one a cell with none of its own shows
        // in), which readers also count column widths in.
        CSFormat base;
        base.SetDefaults();
        m_baseFace = GetFontNameByIndex(base.Record().fontIndex);
        if (m_baseFace.empty())
            m_baseFace = u"Arial";
        m_basePoints = std::clamp(int(base.Record().size), 1, 409);
        for (int i = 0; i < 4; ++i)
            m_fonts.push_back(FontBody(m_baseFace, unsigned(m_basePoints * 20), 0, 8, 400, 0, 0));
        for (int i = 0; i < 23; ++i)
            m_formats.emplace_back(i < 5 || (i >= 9 && i <= 22) ? i : -1, kBuiltInFormats[i]);
        for (int i = 0; i < 16; ++i) {
            std::array<BYTE, 20> xf{};
            const int font = (i == 1 || i == 2) ? 1 : (i == 3 || i == 4) ? 2 : 0;
            xf[0] = BYTE(font);
            xf[4] = i == 15 ? 0x01 : 0xF5;
            xf[5] = i == 15 ? 0x00 : 0xFF;
            xf[6] = 0x20;
            xf[9] = (i == 0 || i == 15) ? 0x00 : 0xF4;
            xf[18] = 0xC0;
            xf[19] = 0x20;
            m_xfs.push_back(xf);
        }
    }

    std::vector<BYTE> Write();

    // ---- ExcelEncodeTables ----
    int FindName(std::u16string_view name) override
    {
        for (size_t i = 0; i < m_names.size(); ++i)
            if (!m_names[i].builtin && lstrcmpiW(std::u16string(name).c_str(), m_names[i].name.c_str()) == 0)
                return int(i);
        return -1;
    }
    int SheetReference(std::u16string_view sheetName) override
    {
        const int n = m_wb.FindSheetByName(sheetName);
        return n < 0 ? -1 : Xti(n);
    }
    int Xti(int sheet)
    {
        for (size_t i = 0; i < m_xti.size(); ++i)
            if (m_xti[i] == sheet)
                return int(i);
        m_xti.push_back(sheet);
        return int(m_xti.size() - 1);
    }
    // The reference a kept formula's index names: into an outside workbook, or to this
    // workbook's sheets by their names (-1 when one is gone).
    int KeptXti(int ref)
    {
        const auto& references = m_wb.FileLinks().xlsReferences;
        if (ref < 0 || size_t(ref) >= references.size())
            return -1;
        const CSFileLinks::XlsReference& r = references[size_t(ref)];
        if (r.book >= 0)
            return Xti(kOutsideBase - ref);
        const int first = m_wb.FindSheetByName(r.firstSheet), last = m_wb.FindSheetByName(r.lastSheet);
        if (first < 0 || last < first)
            return -1;
        return first == last ? Xti(first) : Xti(kOutsideBase - ref);
    }
    // The add-in book is the second SUPBOOK; its reference covers no sheet (0xFFFE).
    int AddInReference() override { return Xti(kAddInSheet); }
    int AddInName(std::u16string_view name) override
    {
        if (name.empty() || name.size() > 255)
            return -1;
        for (size_t i = 0; i < m_addins.size(); ++i)
            if (m_addins[i] == name)
                return int(i + 1);
        m_addins.emplace_back(name);
        return int(m_addins.size());
    }
    static constexpr int kAddInSheet = -2;
    // A reference into an outside workbook the file linked to: its place among the file's
    // references, below this base.
    static constexpr int kOutsideBase = -1000;
    // The hidden name is the file's own spelling ("_xlfn." and the stored name), as Excel writes
    // it: a function the workbook's file called so, or one the formats store under the prefix.
    int LaterFunctionName(std::u16string_view engineName) override
    {
        std::u16string stored = StoredNameOfFunction(engineName);
        if (stored.rfind(u"_xlfn.", 0) != 0)
            stored = u"_xlfn." + stored;
        bool known = m_wb.FileLinks().IsLaterFunction(stored);
        for (const StoredFunctionName& s : StoredFunctionNames())
            known = known || (s.prefixed && s.written && lstrcmpiW(s.Text().c_str(), stored.c_str()) == 0);
        if (!known || stored.size() > 255)
            return -1;
        for (size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i].options == kLaterFunctionOptions && lstrcmpiW(m_names[i].name.c_str(), stored.c_str()) == 0)
                return int(i + 1);
        // Its formula is #NAME?, as the file's was.
        m_names.push_back({stored, {0x1C, 0x1D}, false, 0, kLaterFunctionOptions});
        return int(m_names.size());
    }
    // Hidden, a function, of the later functions' group.
    static constexpr WORD kLaterFunctionOptions = 0x038B;

    // ---- CSExcelDrawingExport::Host ----
    WORD RunFontIndex(const CHARFORMAT2W& cf) override;
    void WriteEmbeddedChart(biff::StreamWriter& out, IQVChart* chart, const qvo::DRect& rect) override;

    WORD XfIndex(const CSFormat& format, cells::CTX& ctx);
    DWORD SharedString(const std::u16string& s)
    {
        ++m_sstTotal;
        const auto it = m_sstIndex.find(s);
        if (it != m_sstIndex.end())
            return it->second;
        m_sst.push_back(s);
        m_sstIndex.emplace(s, DWORD(m_sst.size() - 1));
        return DWORD(m_sst.size() - 1);
    }

private:
    static std::vector<BYTE> FontBody(std::u16string_view name, unsigned height, unsigned options, unsigned colour,
                                      unsigned weight, unsigned underline, unsigned charset, unsigned escapement = 0)
    {
        Body b;
        b.U16(height).U16(options).U16(colour).U16(weight).U16(escapement).U8(underline).U8(0).U8(charset).U8(0);
        b.Str8(name);
        return b.b;
    }
    WORD FontIndex(const CSCellFormat& r);
    WORD ChartFontIndex(const CSExcelChartFont& f);
    // The FONT table's number of an equal entry, the body appended when there is none (number 4
    // is never written, so later entries count one up).
    WORD InternFont(std::vector<BYTE> body);
    WORD FormatIndex(const CSFormat& f, cells::CTX& ctx);
    void BuildNames();
    std::vector<BYTE> Sheet(int n);
    void SharedStrings(biff::StreamWriter& out);
    // The CF bodies of a conditional format as it stands, its references relative to the cell
    // at (col, row); none for a condition whose formula cannot be encoded.
    std::vector<std::vector<BYTE>> ConditionBodies(const CSConditionalFormat& cf, cells::CTX& ctx, int col, int row);
    // CONDFMT and its CF records for each rectangle of the cells' conditional formats, then for
    // the runs of columns and of rows that have one, then for the sheet's own; conditions past
    // a CONDFMT's three, and those the file cannot state, are noted in m_leftOut.
    void Conditions(biff::StreamWriter& out, CSDoc& sheet,
                    const std::vector<std::tuple<int, int, const CSConditionalFormat*>>& cells);
    // The digit of the first FONT written with its fraction, which the reader counts column
    // widths in.
    double DigitWidth();

    CSWorkbook& m_wb;
    std::u16string m_baseFace;
    int m_basePoints = 10;
    double m_digitWidth = 0;
    std::vector<std::vector<BYTE>> m_fonts;
    std::vector<std::pair<int, std::u16string>> m_formats;
    std::vector<std::array<BYTE, 20>> m_xfs;
    // A defined name: its text (a built-in name's one code), its formula's tokens, the sheet it
    // belongs to (1-based; 0 the workbook's).
    struct NameRecord {
        std::u16string name;
        std::vector<BYTE> tokens;
        bool builtin = false;
        unsigned sheet = 0;
        WORD options = 0;
    };
    std::vector<NameRecord> m_names;
    // The tokens of absolute areas of one sheet (a list of several is one union).
    std::vector<BYTE> AreaTokens(int sheet, const std::vector<std::array<int, 4>>& areas);
    std::vector<int> m_xti;
    std::vector<std::u16string> m_addins;
    CSExcelDrawingExport m_drawings{m_wb};
    // What the file could not keep, one line a range of conditional formats.
    std::vector<std::u16string> m_leftOut;

public:
    const std::vector<std::u16string>& LeftOut() const { return m_leftOut; }

private:
    std::vector<std::u16string> m_sst;
    std::unordered_map<std::u16string, DWORD> m_sstIndex;
    DWORD m_sstTotal = 0;
};

WORD WorkbookData::FontIndex(const CSCellFormat& r)
{
    // What the cell does not set it shows in the default font.
    std::u16string face = r.IsSet(CSCF_FONT) ? GetFontNameByIndex(r.fontIndex) : std::u16string();
    if (face.empty())
        face = m_baseFace;
    const unsigned height = r.IsSet(CSCF_SIZE) && r.size ? unsigned(r.SizeTwips()) : unsigned(m_basePoints * 20);
    const unsigned weight = r.IsBold() ? 700 : 400;
    // Bit 0 repeats the weight for readers that look only at it.
    unsigned options = weight >= 700 ? 0x1 : 0;
    if (r.IsSet(CSCF_ITALIC) && (r.style & 0x2))
        options |= 0x2;
    if (r.IsSet(CSCF_STRIKEOUT) && (r.style & 0x8))
        options |= 0x8;
    const unsigned underline = r.IsSet(CSCF_UNDERLINE) && (r.style & 0x4) ? 1 : 0;
    const unsigned colour =
        r.IsSet(CSCF_TEXTCOLOR) ? unsigned(NearestExcelColour(ColourPaletteIndexToRGB(r.GetTextColor()))) : 8;
    const unsigned charset = r.IsSet(CSCF_CHARSET) && r.charSet != 1 ? r.charSet : 0;
    return InternFont(FontBody(face, height, options, colour, weight, underline, charset));
}

WORD WorkbookData::RunFontIndex(const CHARFORMAT2W& cf)
{
    std::u16string face;
    if (cf.dwMask & CFM_FACE)
        face.assign(cf.szFaceName, std::find(cf.szFaceName, cf.szFaceName + LF_FACESIZE, u'\0'));
    if (face.empty())
        face = m_baseFace;
    const unsigned height =
        (cf.dwMask & CFM_SIZE) && cf.yHeight > 0 && cf.yHeight < 8192 ? unsigned(cf.yHeight) : unsigned(m_basePoints * 20);
    unsigned weight = (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD) ? 700 : 400;
    // An explicit weight wins over the bold effect.
    if ((cf.dwMask & CFM_WEIGHT) && cf.wWeight >= 100 && cf.wWeight <= 1000)
        weight = cf.wWeight;
    unsigned options = weight >= 700 ? 0x1 : 0;
    if ((cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC))
        options |= 0x2;
    if ((cf.dwMask & CFM_STRIKEOUT) && (cf.dwEffects & CFE_STRIKEOUT))
        options |= 0x8;
    if ((cf.dwMask & CFM_OUTLINE) && (cf.dwEffects & CFE_OUTLINE))
        options |= 0x10;
    if ((cf.dwMask & CFM_SHADOW) && (cf.dwEffects & CFE_SHADOW))
        options |= 0x20;
    unsigned underline = (cf.dwMask & CFM_UNDERLINE) && (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    // The rich-edit double underline (type 3) is Excel's double (2).
    if (underline && (cf.dwMask & CFM_UNDERLINETYPE))
        underline = cf.bUnderlineType == 3 ? 2 : cf.bUnderlineType != 0 ? 1 : 0;
    unsigned escapement = 0;
    if (cf.dwMask & (CFM_SUPERSCRIPT | CFM_SUBSCRIPT))
        escapement = (cf.dwEffects & CFE_SUPERSCRIPT) ? 1 : (cf.dwEffects & CFE_SUBSCRIPT) ? 2 : 0;
    const unsigned colour = (cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR)
                                ? unsigned(NearestExcelColour(COLORREF(cf.crTextColor)))
                                : 8;
    const unsigned charset = (cf.dwMask & CFM_CHARSET) && cf.bCharSet != 1 ? cf.bCharSet : 0;
    return InternFont(FontBody(face, height, options, colour, weight, underline, charset, escapement));
}

double WorkbookData::DigitWidth()
{
    if (m_digitWidth <= 0) {
        HDC dc = GetDC(nullptr);
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc)
            ReleaseDC(nullptr, dc);
        m_digitWidth = MeasureExactDigitWidth(dpi, m_baseFace, m_basePoints);
    }
    return m_digitWidth;
}

void WorkbookData::WriteEmbeddedChart(biff::StreamWriter& out, IQVChart* chart, const qvo::DRect& r)
{
    int dpiX = 96, dpiY = 96;
    if (HDC dc = GetDC(nullptr)) {
        dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX));
        dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
        ReleaseDC(nullptr, dc);
    }
    const CSExcelChartPlace place{r.x0 * 72.0 / dpiX, r.y0 * 72.0 / dpiY, (r.x1 - r.x0) * 72.0 / dpiX,
                                  (r.y1 - r.y0) * 72.0 / dpiY};
    WriteChartSubstream(
        out, chart, place,
        [this](std::u16string_view name) {
            const int index = m_wb.FindSheetByName(name);
            return index < 0 ? -1 : Xti(index);
        },
        [this](const CSExcelChartFont& f) { return ChartFontIndex(f); });
}

WORD WorkbookData::ChartFontIndex(const CSExcelChartFont& f)
{
    const unsigned colour = f.colour == -1 ? 8 : unsigned(NearestExcelColour(COLORREF(f.colour)));
    const unsigned options = (f.bold ? 0x1 : 0) | (f.italic ? 0x2 : 0);
    return InternFont(FontBody(f.name.empty() ? u"Arial" : f.name, unsigned(std::clamp(f.size, 1, 409) * 20), options,
                               colour, f.bold ? 700 : 400, unsigned(std::clamp(f.underline, 0, 2)), 0));
}

WORD WorkbookData::InternFont(std::vector<BYTE> body)
{
    size_t p = 0;
    while (p < m_fonts.size() && m_fonts[p] != body)
        ++p;
    if (p == m_fonts.size())
        m_fonts.push_back(std::move(body));
    return WORD(p >= 4 ? p + 1 : p);
}

WORD WorkbookData::FormatIndex(const CSFormat& f, cells::CTX& ctx)
{
    if (!f.Engine().IsNumberFormat())
        return 0;
    std::u16string text = f.GetNumberFormatText(ctx).substr(0, 4095);
    if (text.empty() || lstrcmpiW(text.c_str(), u"General") == 0)
        return 0;
    for (const auto& [index, t] : m_formats)
        if (index >= 0 && t == text)
            return WORD(index);
    if (const int id = calcxls::EngineBuiltInFormatId(f.Engine().GetNumberFormatW(), ctx.GetLocaleContext()); id > 0)
        return WORD(id);
    const int index = 160 + int(m_formats.size());
    m_formats.emplace_back(index, text);
    return WORD(index);
}

WORD WorkbookData::XfIndex(const CSFormat& format, cells::CTX& ctx)
{
    std::array<BYTE, 20> xf = m_xfs[15];
    const CSCellFormat& r = format.Record();
    const WORD font = FontIndex(r);
    const WORD fmt = FormatIndex(format, ctx);
    xf[0] = BYTE(font), xf[1] = BYTE(font >> 8);
    xf[2] = BYTE(fmt), xf[3] = BYTE(fmt >> 8);
    BYTE prot = 0x01;
    if (format.Engine().IsLock() && !format.Engine().IsLocked())
        prot = 0;
    if (format.Engine().IsHidden())
        prot |= 0x02;
    xf[4] = prot;
    BYTE align = 0x20;
    if (r.IsSet(CSCF_HALIGN))
        align = BYTE((align & ~7) | (r.GetHAlign() + 1));
    if (r.IsSet(CSCF_VALIGN))
        align = BYTE((align & ~0x70) | (r.GetVAlign() << 4));
    if (r.IsSet(CSCF_WRAP) && (r.alignment & 0x10))
        align |= 0x08;
    xf[6] = align;
    static constexpr DWORD kStyleBits[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
    static constexpr DWORD kColourBits[4] = {CSCF_LEFTCOLOR, CSCF_TOPCOLOR, CSCF_RIGHTCOLOR, CSCF_BOTTOMCOLOR};
    WORD styles = 0;
    WORD lr = 0;
    DWORD tb = 0;
    for (int side = 0; side < 4; ++side) {
        const int s = r.GetBorderStyle(side);
        if (!r.IsSet(kStyleBits[side]) || (s == 0 && !r.IsDoubleLine(side)))
            continue;
        const unsigned code = unsigned(calcxls::ExcelLineStyle(s, r.IsDoubleLine(side)));
        const unsigned colour = r.IsSet(kColourBits[side])
                                    ? unsigned(NearestExcelColour(ColourPaletteIndexToRGB(r.GetBorderColor(side))))
                                    : 64;
        switch (side) {
        case 0: styles |= WORD(code), lr |= WORD(colour); break;
        case 2: styles |= WORD(code << 4), lr |= WORD(colour << 7); break;
        case 1: styles |= WORD(code << 8), tb |= colour; break;
        default: styles |= WORD(code << 12), tb |= colour << 7; break;
        }
    }
    WORD fill = 0x20C0;
    if (r.IsSet(CSCF_BACKGROUND)) {
        const COLORREF rgb = ColourPaletteIndexToRGB(r.background);
        if ((rgb & 0xFFFFFF) != 0xFFFFFF) {
            fill = WORD(NearestExcelColour(rgb) | (65 << 7));
            tb |= DWORD(1) << 26;
        }
    }
    xf[10] = BYTE(styles), xf[11] = BYTE(styles >> 8);
    xf[12] = BYTE(lr), xf[13] = BYTE(lr >> 8);
    for (int i = 0; i < 4; ++i)
        xf[size_t(14 + i)] = BYTE(tb >> (8 * i));
    xf[18] = BYTE(fill), xf[19] = BYTE(fill >> 8);
    if (xf == m_xfs[15])
        return 15;
    // A cell XF that differs from its style states all its attributes as its own.
    xf[9] = 0xFC;
    for (size_t i = 15; i < m_xfs.size(); ++i)
        if (m_xfs[i] == xf)
            return WORD(i);
    if (m_xfs.size() >= 4000)
        return 15;
    m_xfs.push_back(xf);
    return WORD(m_xfs.size() - 1);
}

void WorkbookData::BuildNames()
{
    CSNameManager& names = m_wb.GetNameManager();
    std::vector<std::u16string> list;
    names.GetNameList(list);
    for (const std::u16string& name : list) {
        const CSNamedRegion* region = names.FindName(name);
        if (!region || region->areas.GetCount() == 0 || name.size() > 255)
            continue;
        const int sheet = region->sheet >= 0 ? region->sheet : 0;
        if (sheet >= m_wb.GetSheetCount())
            continue;
        const int xti = Xti(sheet);
        Body tokens;
        bool ok = true;
        for (int i = 0; i < region->areas.GetCount() && ok; ++i) {
            int c1, r1, c2, r2;
            const CCRef* ref = region->areas.GetAt(i);
            if (!ref->GetRect(c1, r1, c2, r2)) {
                ok = false;
                break;
            }
            if (c1 == c2 && r1 == r2)
                tokens.U8(0x3A).U16(unsigned(xti)).U16(unsigned(r1)).U16(unsigned(c1));
            else
                tokens.U8(0x3B).U16(unsigned(xti)).U16(unsigned(r1)).U16(unsigned(r2)).U16(unsigned(c1)).U16(unsigned(c2));
            if (i > 0)
                tokens.U8(0x10);
        }
        if (!ok)
            continue;
        if (region->areas.GetCount() > 1) {
            Body wrapped;
            wrapped.U8(0x29).U16(unsigned(tokens.b.size())).Raw(tokens.b);
            tokens = wrapped;
        }
        // A name of one sheet goes back as that sheet's, while the sheet keeps its name.
        unsigned scope = 0;
        if (const std::u16string* of = m_wb.FileLinks().SheetOfName(name))
            if (const int at = m_wb.FindSheetByName(*of); at >= 0)
                scope = unsigned(at + 1);
        m_names.push_back({name, tokens.b, false, scope});
    }
    // The file's later functions' names, called by its formulas or not, as it had them.
    for (const std::u16string& later : m_wb.FileLinks().laterFunctions)
        if (later.size() <= 255)
            m_names.push_back({later, {0x1C, 0x1D}, false, 0, kLaterFunctionOptions});
    // Each sheet's print ranges and print titles as its built-in names Print_Area (6) and
    // Print_Titles (7), as the reader takes them: they were read and not written back, and a
    // saved workbook printed its whole sheets without their titles.
    for (int i = 0; i < m_wb.GetSheetCount(); ++i) {
        CSDoc* sheet = m_wb.GetSheet(i);
        if (!sheet || sheet->IsChartSheet())
            continue;
        std::vector<std::array<int, 4>> areas;
        if (CSRepaginator& pages = sheet->GetRepaginator(); sheet->ArePagesFromList())
            for (int k = 0; k < pages.GetFragmentCount(); ++k) {
                const CSPrintRect a = pages.GetFragment(k)->GetRange();
                areas.push_back({a.left, a.top, std::min(a.right, 255), std::min(a.bottom, 65535)});
            }
        if (!areas.empty())
            m_names.push_back({std::u16string(1, u'\x06'), AreaTokens(i, areas), true, unsigned(i + 1)});
        std::vector<std::array<int, 4>> titles;
        if (const auto columns = sheet->GetPrintTitlesFirst())
            titles.push_back({columns->first, 0, columns->second, 65535});
        if (const auto rows = sheet->GetPrintTitlesSecond())
            titles.push_back({0, rows->first, 255, rows->second});
        if (!titles.empty())
            m_names.push_back({std::u16string(1, u'\x07'), AreaTokens(i, titles), true, unsigned(i + 1)});
    }
}

std::vector<BYTE> WorkbookData::AreaTokens(int sheet, const std::vector<std::array<int, 4>>& areas)
{
    const int xti = Xti(sheet);
    Body tokens;
    for (size_t i = 0; i < areas.size(); ++i) {
        const auto& [left, top, right, bottom] = areas[i];
        tokens.U8(0x3B).U16(unsigned(xti)).U16(unsigned(top)).U16(unsigned(bottom)).U16(unsigned(left)).U16(unsigned(right));
        if (i > 0)
            tokens.U8(0x10);
    }
    if (areas.size() > 1) {
        Body wrapped;
        wrapped.U8(0x29).U16(unsigned(tokens.b.size())).Raw(tokens.b);
        return wrapped.b;
    }
    return tokens.b;
}

std::vector<BYTE> WorkbookData::Sheet(int n)
{
    CSDoc& sheet = *m_wb.GetSheet(n);
    cells::CTX& ctx = *sheet.ctx();
    cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
    biff::StreamWriter out;
    out.Record(kBof, Bof(0x0010));

    int lastCol = 0, lastRow = 0;
    sheet.GetLastCell(lastCol, lastRow);
    const int lastRecordRow = sheet.GetLastRowRecord();
    const int rows = std::max(lastRow, lastRecordRow);

    // Header and footer: the sections with their codes and nothing more; an empty band is a
    // record of no characters, which clears every section when read (an empty record keeps the
    // sheet's own). A section's font other than the first FONT's (which a band without codes
    // prints in) goes before its text as codes.
    auto headerText = [this](const CSHeaderFooterData& d) {
        return calcxls::HeaderFooterCodes(d, calcxls::HeaderFooterBaseFont(m_baseFace, m_basePoints)).substr(0, 255);
    };
    // The page as the sheet prints it: headings, gridlines and (in SETUP) error values.
    const SSPrintViewOptions printed = sheet.GetPrintOptions();
    out.Record(0x002A, U16Body(printed.Get(SSOPT_COLUMN_HEADINGS) || printed.Get(SSOPT_ROW_HEADINGS) ? 1 : 0));
    out.Record(0x002B, U16Body(printed.Get(SSOPT_GRID) ? 1 : 0));
    out.Record(0x0081, U16Body(sheet.GetScaling()[1] == 2 ? 0x05C1 : 0x04C1)); // WSBOOL
    // The manual page breaks, each as the first row (column) after it, over the whole width
    // (height) of the sheet; at most the 1,026 a sheet holds.
    {
        Body rowBreaks, columnBreaks;
        unsigned rowCount = 0, columnCount = 0;
        for (int row = 0; row <= lastRecordRow && row < 65535 && rowCount < 1026; ++row)
            if (sheet.GetRowPageBreak(row)) {
                rowBreaks.U16(unsigned(row + 1)).U16(0).U16(255);
                ++rowCount;
            }
        for (int col = 0; col <= sheet.GetLastColumnRecord() && col < 255 && columnCount < 1026; ++col)
            if (sheet.GetColumnPageBreak(col)) {
                columnBreaks.U16(unsigned(col + 1)).U16(0).U16(65535);
                ++columnCount;
            }
        if (rowCount)
            out.Record(0x001B, Body().U16(rowCount).Raw(rowBreaks.b).b); // HPAGEBREAK
        if (columnCount)
            out.Record(0x001A, Body().U16(columnCount).Raw(columnBreaks.b).b); // VPAGEBREAK
    }
    out.Record(0x0014, Body().Str16(headerText(sheet.GetHeader())).b);
    out.Record(0x0015, Body().Str16(headerText(sheet.GetFooter())).b);
    // DEFAULTROWHEIGHT: the rows of the sheet's default height have no ROW record.
    out.Record(0x0225, Body().U16(0).U16(unsigned(std::clamp(int(sheet.GetDefaultRowHeight()), 1, 2000) * 1440 / 96)).b);
    // The printed page's margins: a landscape page turns the sheet's (kept as for a portrait page).
    out.Record(0x0083, Body().U16(sheet.GetPageCentredAcross() ? 1 : 0).b); // HCENTER
    out.Record(0x0084, Body().U16(sheet.GetPageCentredDown() ? 1 : 0).b);   // VCENTER
    const WORD marginIds[4] = {0x0026, 0x0028, 0x0027, 0x0029}; // left, top, right, bottom
    static constexpr int kTurned[4] = {1, 0, 3, 2};
    for (int i = 0; i < 4; ++i)
        out.Record(marginIds[i], Body().F64(sheet.GetMarginInches(sheet.GetOrientation() == 2 ? kTurned[i] : i)).b);
    const auto scaling = sheet.GetScaling();
    Body setup;
    setup.U16(unsigned(sheet.GetPaperSize()))
        .U16(unsigned(scaling[1] ? std::clamp(scaling[2], 10, 400) : 100))
        .U16(1)
        .U16(unsigned(scaling[3]))
        .U16(unsigned(scaling[4]))
        .U16((sheet.GetPagesDownFirst() ? 0 : 0x1) | (sheet.GetOrientation() == 2 ? 0 : 0x2) |
             (printed.Get(SSOPT_ERRORS) ? 0 : 0x400))
        .U16(600)
        .U16(600)
        .F64(std::max(sheet.GetHeader().offset, 0) / 96.0)
        .F64(std::max(sheet.GetFooter().offset, 0) / 96.0)
        .U16(1);
    out.Record(0x00A1, setup.b);
    if (sheet.IsProtected()) {
        out.Record(0x0012, U16Body(1));
        out.Record(0x00DD, U16Body(1));
        out.Record(0x0063, U16Body(1));
    }
    const WORD defWidth = sheet.GetDefaultColumnWidth();
    // DEFCOLWIDTH: whole characters of the digit beside 5 pixels of margins and grid line;
    // STANDARDWIDTH, which readers take over it, the exact width in 1/256 of the digit, rounded up
    // so that the width read back has its pixels again (80 px is 10.12 characters).
    out.Record(0x0055, U16Body(unsigned(std::clamp(int((defWidth - 5) / DigitWidth() + 0.5), 1, 255))));
    out.Record(0x0099, U16Body(unsigned(std::min(65535.0, std::ceil(defWidth * 256 / DigitWidth() - 1e-6)))));
    // The XF of a row or column record that carries a format of its own; 15 for none.
    // A hidden line's record says so in the flag of a cell's hidden formula: that is no format
    // of the line's (its ROW or COLINFO record says it is hidden).
    auto lineXf = [&](const CSRCFormat& rec) -> WORD {
        const bool hiddenLine = rec.IsHidden();
        if ((rec.Engine().GetSetMask() & CF_ALL & ~(hiddenLine ? CF_HIDE : 0)) == 0 && !(rec.Record().flags & CSCF_VALUES))
            return 15;
        CSFormat f;
        sheet.GetBaseFormat(f);
        const bool baseSets = f.Engine().IsHide(), baseHides = f.Engine().IsHidden();
        f.Merge(rec);
        if (hiddenLine && baseSets)
            f.Engine().SetHide(baseHides);
        else if (hiddenLine)
            f.Engine().ClearHide();
        return XfIndex(f, ctx);
    };
    for (int col = 0; col <= sheet.GetLastColumnRecord() && col < 256; ++col) {
        const CSRCFormat* rec = sheet.GetColumnRecord(col);
        if (!rec)
            continue;
        const WORD xf = lineXf(*rec);
        if (!rec->IsCustomSize() && !rec->IsHidden() && xf == 15)
            continue;
        const int px = rec->IsHidden() ? (rec->restoreSize ? rec->restoreSize : defWidth)
                       : rec->IsCustomSize() ? rec->size
                                             : defWidth;
        Body b;
        // 1/256 of the digit rounded up, so that the width read back has its pixels again.
        const double units = std::ceil(px * 256 / DigitWidth() - 1e-6);
        b.U16(unsigned(col)).U16(unsigned(col)).U16(unsigned(std::min(65535.0, units))).U16(xf);
        b.U16(rec->IsHidden() ? 1 : 0).U16(0);
        out.Record(0x007D, b.b);
    }
    // DIMENSIONS: peers use it to size the sheet.
    out.Record(0x0200, Body()
                           .U32(0)
                           .U32(sheet.GetCellCount() ? DWORD(lastRow + 1) : 0)
                           .U16(0)
                           .U16(sheet.GetCellCount() ? unsigned(lastCol + 1) : 0)
                           .U16(0)
                           .b);
    // The file's hyperlinks on this sheet, by their first cell; those whose cells keep them are
    // written back as read.
    const std::u16string sheetName(m_wb.GetSheetName(n).GetString());
    const auto& fileLinks = m_wb.FileLinks().xlsHyperlinks;
    std::map<std::pair<int, int>, std::vector<size_t>> linksAt;
    for (size_t i = 0; i < fileLinks.size(); ++i)
        if (fileLinks[i].sheet == sheetName)
            linksAt[{fileLinks[i].row, fileLinks[i].col}].push_back(i);
    std::vector<size_t> linksKept;
    for (const auto& [at, indexes] : linksAt) {
        CSCell* cell = sheet.FindCell(WORD(at.first), BYTE(at.second));
        const bool isLink = cell && cell->IsHyperLink();
        for (size_t i : indexes)
            if (fileLinks[i].target.empty() ? !isLink : isLink && cell->GetHyperLink(ctx) == fileLinks[i].target)
                linksKept.push_back(i);
    }
    const auto& outsideFormulas = m_wb.FileLinks().xlsFormulas;
    std::map<std::pair<int, int>, size_t> outsideAt;
    for (size_t i = 0; i < outsideFormulas.size(); ++i)
        if (outsideFormulas[i].sheet == sheetName)
            outsideAt.emplace(std::pair(outsideFormulas[i].row, outsideFormulas[i].col), i);
    std::vector<CSRange> merges;
    std::vector<std::tuple<int, int, const CSConditionalFormat*>> conditional;
    biff::StreamWriter cells;
    for (int row = 0; row <= rows && row < 65536; ++row) {
        const CSRCFormat* rec = sheet.GetRowRecord(row);
        const bool hasCells = sheet.HasCellsInRow(row);
        if (!hasCells && !rec)
            continue;
        const WORD rowXf = rec ? lineXf(*rec) : 15;
        if (rec && (rec->IsCustomSize() || rec->IsHidden() || rowXf != 15)) {
            const bool custom = rec->IsCustomSize() || rec->IsHidden();
            const int px = rec->IsHidden() ? (rec->restoreSize ? rec->restoreSize : sheet.GetDefaultRowHeight())
                           : custom        ? rec->size
                                           : sheet.GetDefaultRowHeight();
            WORD options = 0x0100;
            if (custom)
                options |= 0x40;
            if (rec->IsHidden())
                options |= 0x20;
            if (rowXf != 15)
                options |= 0x80;
            unsigned height = unsigned(std::min(0x7FFF, px * 1440 / 96));
            if (!custom)
                height |= 0x8000;
            Body b;
            b.U16(unsigned(row)).U16(0).U16(unsigned(lastCol + 1)).U16(height);
            b.U16(0).U16(0).U16(options).U16(rowXf);
            out.Record(0x0208, b.b);
        }
        if (!hasCells)
            continue;
        for (int col = 0; col <= lastCol; ++col) {
            CSCell* cell = sheet.FindCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            if (const CSConditionalFormat* cf = cell->GetConditionalFormat(); cf && cf->GetConditionCount())
                conditional.emplace_back(row, col, cf);
            if (cell->IsMerged())
                merges.push_back(
                    CSRange{col, row, col + cell->GetMergeColumns(), row + cell->GetMergeRows()});
            CSFormat format;
            cell->GetDisplayFormat(format, false);
            const CCCellValue& value = cell->GetValue();
            // A cell that states General of its own keeps it: the value's format came from
            // the line the cell lies in, not from what was typed.
            CSFormat own;
            cell->GetFormat(own);
            if (value.IsNumber() && (!format.Engine().IsNumberFormat() || format.Engine().GetNFType() == 0) &&
                !own.Engine().IsNumberFormat() && value.GetNumberFormat().getType() != 0 && !value.IsLogical())
                format.Engine().SetNumberFormat(value.GetNumberFormat());
            const WORD xf = XfIndex(format, ctx);
            Body head;
            head.U16(unsigned(row)).U16(unsigned(col)).U16(xf);
            // A link the file held as its record goes back so, the cell showing its text.
            const bool linkRecord =
                cell->IsHyperLink() && linksAt.count({row, col}) &&
                std::any_of(linksKept.begin(), linksKept.end(), [&](size_t i) {
                    return fileLinks[i].row == row && fileLinks[i].col == col && !fileLinks[i].target.empty();
                });
            // A formula of the file that reads another workbook goes back while its cell holds the
            // value the file gave it.
            std::vector<BYTE> tokens, trailing;
            bool outside = false;
            if (!cell->GetFormula())
                if (const auto at = outsideAt.find({row, col}); at != outsideAt.end()) {
                    const CSFileLinks::XlsFormula& f = outsideFormulas[at->second];
                    const bool same = f.kind == 1   ? value.IsText() && value.GetText().view() == f.text
                                      : f.kind == 2 ? value.IsError() && double(value.GetError()) == f.number
                                                    : value.IsNumber() && value.IsLogical() == (f.kind == 3) &&
                                                          value.GetDouble() == f.number;
                    outside = same && RenumberExternSheets(f.tokens, [&](int ref) { return KeptXti(ref); }, tokens);
                    trailing = f.trailing;
                }
            if (outside || (cell->GetFormula() && !linkRecord)) {
                CSExcelReparse8 encoder(*this, ctx);
                if (outside || encoder.Encode(cell->GetFormula(), tokens, trailing) >= 0) {
                    Body f = head;
                    const std::u16string* text = nullptr;
                    std::u16string textValue;
                    if (value.IsLogical())
                        f.U8(1).U8(0).U8(value.GetDouble() != 0 ? 1 : 0).U8(0).U16(0).U16(0xFFFF);
                    else if (value.IsNumber())
                        f.F64(value.GetDouble());
                    else if (value.IsError())
                        f.U8(2).U8(0).U8(ExcelErrorCode(value.GetError())).U8(0).U16(0).U16(0xFFFF);
                    else if (value.IsText() && !value.GetText().view().empty()) {
                        f.U8(0).U8(0).U16(0).U16(0).U16(0xFFFF);
                        textValue = std::u16string(value.GetText().view());
                        text = &textValue;
                    } else
                        f.U8(3).U8(0).U16(0).U16(0).U16(0xFFFF);
                    f.U16(0).U32(0).U16(unsigned(tokens.size())).Raw(tokens).Raw(trailing);
                    cells.Record(0x0006, f.b);
                    if (text)
                        cells.StringRecord(0x0207, text->substr(0, 32767));
                    continue;
                }
            }
            switch (value.GetKind()) {
            case VK_NUMBER:
                if (value.IsLogical())
                    cells.Record(0x0205, head.U8(value.GetDouble() != 0 ? 1 : 0).U8(0).b);
                else
                    cells.Record(0x0203, head.F64(value.GetDouble()).b);
                break;
            case VK_ERROR:
                cells.Record(0x0205, head.U8(ExcelErrorCode(value.GetError())).U8(1).b);
                break;
            case VK_TEXT:
                // An empty text is no blank: ISBLANK and COUNTBLANK tell them apart.
                cells.Record(0x00FD, head.U32(SharedString(std::u16string(value.GetText().view()))).b);
                break;
            default:
                cells.Record(0x0201, head.b);
                break;
            }
        }
    }
    out.Bytes().insert(out.Bytes().end(), cells.Bytes().begin(), cells.Bytes().end());

    // Validation: each rule with its type, operator and the bounds its compiled test holds for
    // the cell. A rule whose bounds cannot be encoded goes as a custom rule over its whole test
    // instead; one whose test cannot be encoded either is left out.
    std::vector<std::vector<BYTE>> rules;
    for (int row = 0; row <= lastRow && rules.size() < 65534; ++row)
        for (int col = 0; col <= lastCol && rules.size() < 65534; ++col) {
            const CSValidationRule* rule = sheet.GetValidationRule(col, row);
            if (!rule || !sheet.FindCell(WORD(row), BYTE(col)))
                continue;
            CSValidationRule compiled(*rule);
            {
                cells::CLCTXSwitch user(ctx, cells::user_LCTX());
                compiled.BuildTestFormula(ctx, BYTE(col), WORD(row));
            }
            auto encode = [&](const CCFormula* formula, std::vector<BYTE>& tokens) {
                std::vector<BYTE> trailing;
                CSExcelReparse8 encoder(*this, ctx);
                encoder.SetPlainOffsetBase(col, row);
                return formula && encoder.Encode(formula, tokens, trailing) >= 0 && trailing.empty() &&
                       !tokens.empty();
            };
            // An explicit list is one string of its items, each ended by a zero but the last.
            auto encodeList = [](const CCConstArrayFormula& items, std::vector<BYTE>& tokens) {
                std::u16string joined;
                for (int r = 0; r < items.GetRows(); ++r)
                    for (int c = 0; c < items.GetCols(); ++c) {
                        const CCCellValue& v = items.GetAt(r, c);
                        if (!joined.empty() || r + c > 0)
                            joined += u'\0';
                        if (v.IsText()) {
                            joined += v.GetText().view();
                        } else if (v.IsNumber() && !v.IsLogical()) {
                            char digits[32];
                            const int n = std::snprintf(digits, sizeof digits, "%.15g", v.GetDouble());
                            joined.append(digits, digits + std::max(n, 0));
                        } else {
                            return false;
                        }
                    }
                if (joined.empty() || joined.size() > 255)
                    return false;
                tokens = {0x17, BYTE(joined.size()), 0x01};
                for (char16_t ch : joined) {
                    tokens.push_back(BYTE(ch & 0xFF));
                    tokens.push_back(BYTE(ch >> 8));
                }
                return true;
            };
            int type = std::clamp(int(rule->type), 0, int(CSVT_CUSTOM));
            std::vector<BYTE> first, second;
            bool typed = type != CSVT_CUSTOM;
            if (typed && type != CSVT_ANY) {
                const auto [one, two] = CSValidationRule::GetCriteriaOperands(compiled);
                const auto* items = dynamic_cast<const CCConstArrayFormula*>(one);
                typed = one && (items ? type == CSVT_LIST && encodeList(*items, first) : encode(one, first)) &&
                        (!two || encode(two, second));
            }
            if (!typed) {
                type = CSVT_CUSTOM;
                first.clear();
                second.clear();
                if (!encode(compiled.GetTestFormula(), first))
                    continue;
            }
            const DWORD options = DWORD(type) | (DWORD(std::clamp(rule->errorStyle, 0, 2)) << 4) |
                                  (rule->ignoreBlank ? 0x100u : 0u) | (rule->inCellList ? 0u : 0x200u) |
                                  (rule->showInput ? 0x40000u : 0u) | (rule->showError ? 0x80000u : 0u) |
                                  (type == CSVT_CUSTOM ? 0u : DWORD(std::clamp(int(rule->op), 0, 7)) << 20);
            Body dv;
            dv.U32(options).Str16(rule->inputTitle.substr(0, 32)).Str16(rule->errorTitle.substr(0, 32));
            dv.Str16(rule->inputMessage.substr(0, 255)).Str16(rule->errorMessage.substr(0, 255));
            dv.U16(unsigned(first.size())).U16(0).Raw(first).U16(unsigned(second.size())).U16(0).Raw(second);
            dv.U16(1).U16(unsigned(row)).U16(unsigned(row)).U16(unsigned(col)).U16(unsigned(col));
            rules.push_back(std::move(dv.b));
        }
    if (!rules.empty()) {
        out.Record(0x01B2, Body().U16(4).U32(0).U32(0).U32(0xFFFFFFFF).U32(DWORD(rules.size())).b);
        for (const auto& dv : rules)
            out.Record(0x01BE, dv);
    }

    m_drawings.WriteSheetDrawing(out, n, *this);

    // WINDOW2 and PANE.
    // The workbook's view options with the sheet's own over them.
    const SSPrintViewOptions view = sheet.GetEffectiveOptions(true);
    WORD options = 0x06B6;
    if (!sheet.GridlinesShownForExport())
        options &= WORD(~0x2);
    if (sheet.IsShowingFormulas())
        options |= 0x1;
    // Headings are hidden when the options hide both.
    if ((view.mask & 6) == 6 && view.Get(SSOPT_COLUMN_HEADINGS) == 0 && view.Get(SSOPT_ROW_HEADINGS) == 0)
        options &= WORD(~0x4);
    if (n == m_wb.GetActiveSheetIndex())
        options |= 0x0600;
    else
        options &= WORD(~0x0600);
    const int frozenCols = sheet.GetFrozenColumns(), frozenRows = sheet.GetFrozenRows();
    if (frozenCols || frozenRows)
        options |= 0x0108;
    out.Record(0x023E, Body().U16(options).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U32(0).b);
    if (sheet.GetZoom() != 100 && sheet.GetZoom() > 0)
        out.Record(0x00A0, Body().U16(unsigned(sheet.GetZoom())).U16(100).b); // SCL
    if (frozenCols || frozenRows) {
        const unsigned active = frozenCols && frozenRows ? 0 : frozenRows ? 2 : 1;
        out.Record(0x0041, Body()
                               .U16(unsigned(frozenCols))
                               .U16(unsigned(frozenRows))
                               .U16(unsigned(frozenRows))
                               .U16(unsigned(frozenCols))
                               .U16(active)
                               .b);
    }
    // MERGEDCELLS: at most 1027 areas a record.
    for (size_t first = 0; first < merges.size(); first += 1027) {
        const size_t count = std::min<size_t>(1027, merges.size() - first);
        Body b;
        b.U16(unsigned(count));
        for (size_t i = first; i < first + count; ++i)
            b.U16(unsigned(merges[i].top)).U16(unsigned(std::min(merges[i].bottom, 65535)))
                .U16(unsigned(merges[i].left)).U16(unsigned(std::min(merges[i].right, 255)));
        out.Record(0x00E5, b.b);
    }
    Conditions(out, sheet, conditional);
    for (size_t i : linksKept) {
        if (fileLinks[i].body.size() > 8224 || fileLinks[i].tooltip.size() > 8224)
            continue;
        out.Record(0x01B8, fileLinks[i].body);
        if (!fileLinks[i].tooltip.empty())
            out.Record(0x0800, fileLinks[i].tooltip);
    }
    out.Record(kEof, std::span<const BYTE>());
    return std::move(out.Bytes());
}

std::vector<std::vector<BYTE>> WorkbookData::ConditionBodies(const CSConditionalFormat& cf, cells::CTX& ctx, int col,
                                                              int row)
{
    std::vector<std::vector<BYTE>> bodies;
    const auto colour = [](int index) { return NearestExcelColour(ColourPaletteIndexToRGB(index)); };
    for (int i = 0; i < cf.GetConditionCount(); ++i) {
        const CSCondition& c = *cf.GetCondition(i);
        std::vector<BYTE> tokens[2];
        bool encoded = true;
        for (int k = 0; k < 2 && encoded; ++k) {
            const CCFormula* f = k == 0 ? c.first.get() : c.second.get();
            if (!f || (k == 1 && c.op != CSCOND_BETWEEN && c.op != CSCOND_NOTBETWEEN))
                continue;
            std::vector<BYTE> trailing;
            CSExcelReparse8 encoder(*this, ctx);
            encoder.SetRelativeBase(col, row);
            encoded = encoder.Encode(f, tokens[k], trailing) >= 0 && trailing.empty() && tokens[k].size() < 0x10000;
        }
        if (!encoded)
            continue;
        std::vector<BYTE> body = calcxls::ConditionRuleBody(c, tokens[0], tokens[1], colour);
        if (!body.empty() && body.size() <= 8224)
            bodies.push_back(std::move(body));
    }
    return bodies;
}

void WorkbookData::Conditions(biff::StreamWriter& out, CSDoc& sheet,
                              const std::vector<std::tuple<int, int, const CSConditionalFormat*>>& cells)
{
    cells::CTX& ctx = *sheet.ctx();
    // Each rectangle's rules are stated at its top left cell, the first of its bounds, which
    // readers move them from. A CONDFMT holds three rules: the first three go, and what is left
    // out is said.
    constexpr size_t kMaxRules = 3;
    const std::u16string sheetName = sheet.GetSheetName();
    auto write = [&](const CSConditionalFormat& cf, std::vector<std::vector<BYTE>> bodies, const CSRange& area) {
        size_t rules = 0;
        for (int i = 0; i < cf.GetConditionCount(); ++i)
            if (const CSCondition* c = cf.GetCondition(i); c->op <= CSCOND_LESSEQUAL && c->first)
                ++rules;
        const size_t unstated = rules > bodies.size() ? rules - bodies.size() : 0;
        const size_t past = bodies.size() > kMaxRules ? bodies.size() - kMaxRules : 0;
        if (unstated || past) {
            auto count = [](size_t n, const char16_t* one, const char16_t* many) {
                const std::string digits = std::to_string(n);
                return std::u16string(digits.begin(), digits.end()) + u" " + (n == 1 ? one : many);
            };
            std::u16string line = u"Sheet " + sheetName + u", " +
                                  CSAreaName(area.left, area.top, std::min(area.right, 255), std::min(area.bottom, 65535)) +
                                  u": ";
            if (past)
                line += count(past, u"condition", u"conditions") + u" past the first three";
            if (unstated)
                line += (past ? u", and " : u"") + count(unstated, u"condition", u"conditions") +
                        u" whose formula or format the file cannot state";
            m_leftOut.push_back(std::move(line));
            bodies.resize(std::min(bodies.size(), kMaxRules));
        }
        if (bodies.empty())
            return;
        const unsigned top = unsigned(std::clamp(area.top, 0, 65535)), bottom = unsigned(std::clamp(area.bottom, 0, 65535));
        const unsigned left = unsigned(std::clamp(area.left, 0, 255)), right = unsigned(std::clamp(area.right, 0, 255));
        Body head;
        head.U16(unsigned(bodies.size())).U16(0).U16(top).U16(bottom).U16(left).U16(right);
        head.U16(1).U16(top).U16(bottom).U16(left).U16(right);
        out.Record(0x01B0, head.b);
        for (const auto& body : bodies)
            out.Record(0x01B1, body);
    };
    // The cells' own, each rectangle as its top left cell states it; a neighbour joins when the
    // top left's rules moved to it are its own.
    const auto areas = CellRectangles<CSConditionalFormat>(
        cells, [&](const CSConditionalFormat& anchor, int dc, int dr, const CSConditionalFormat& other) {
            // Both stated at the other cell (any one base compares them alike).
            CSConditionalFormat moved(anchor);
            moved.UpdateReferences(dc, dr);
            return ConditionBodies(moved, ctx, 0, 0) == ConditionBodies(other, ctx, 0, 0);
        });
    for (const auto& [rect, anchor] : areas)
        write(*anchor, ConditionBodies(*anchor, ctx, int(rect.left), int(rect.top)),
              CSRange{int(rect.left), int(rect.top), int(rect.right), int(rect.bottom)});
    // Whole columns, rows and the sheet, as the lines' records hold them (unmoved).
    for (const bool rows : {false, true})
        ConditionalFormatLineRuns(
            sheet, rows,
            [&](const CSConditionalFormat& a, const CSConditionalFormat& b) {
                return ConditionBodies(a, ctx, 0, 0) == ConditionBodies(b, ctx, 0, 0);
            },
            [&](int first, int last, const CSConditionalFormat& cf) {
                write(cf, ConditionBodies(cf, ctx, rows ? 0 : first, rows ? first : 0),
                      rows ? CSRange{0, first, 255, last} : CSRange{first, 0, last, 65535});
            });
    if (const CSConditionalFormat* cf = sheet.GetDefaultRecord().GetConditionalFormat())
        write(*cf, ConditionBodies(*cf, ctx, 0, 0), CSRange{0, 0, 255, 65535});
}

void WorkbookData::SharedStrings(biff::StreamWriter& out)
{
    const size_t count = m_sst.size();
    const size_t dsst = biff::SstBucketSize(count);
    std::vector<BYTE> cur;
    Body head;
    head.U32(m_sstTotal).U32(DWORD(count));
    cur = head.b;
    WORD type = kSst;
    Body ext;
    ext.U16(unsigned(dsst));
    auto flush = [&] {
        out.Record(type, cur);
        cur.clear();
        type = kContinue;
    };
    for (size_t i = 0; i < count; ++i) {
        const std::u16string& s = m_sst[i];
        size_t room = biff::StreamWriter::kMaxData - cur.size();
        if (room < 5) {
            flush();
            room = biff::StreamWriter::kMaxData;
        }
        if (i % dsst == 0)
            ext.U32(DWORD(out.Size() + 4 + cur.size())).U16(unsigned(4 + cur.size())).U16(0);
        Body str;
        str.U16(unsigned(s.size())).U8(1);
        cur.insert(cur.end(), str.b.begin(), str.b.end());
        size_t next = 0;
        while (next < s.size()) {
            const size_t fit = (biff::StreamWriter::kMaxData - cur.size()) / 2;
            if (fit == 0) {
                flush();
                cur.push_back(1); // the rest of the string is 16-bit
                continue;
            }
            const size_t take = std::min(fit, s.size() - next);
            for (size_t k = 0; k < take; ++k) {
                cur.push_back(BYTE(s[next + k]));
                cur.push_back(BYTE(s[next + k] >> 8));
            }
            next += take;
        }
    }
    flush();
    out.Record(kExtSst, ext.b);
}

std::vector<BYTE> WorkbookData::Write()
{
    const int sheetCount = m_wb.GetSheetCount();
    for (int i = 0; i < sheetCount; ++i)
        m_wb.GetSheet(i);
    BuildNames();
    m_drawings.SaveSheets(*this);
    std::vector<std::vector<BYTE>> sheets;
    // A chart sheet goes as a chart sheet (its chart's substream), so that it shows as one.
    std::vector<bool> chartSheets;
    for (int i = 0; i < sheetCount; ++i) {
        CSDoc* sheet = m_wb.GetSheet(i);
        IQVChart* chart = sheet ? ChartSheetChart(*sheet) : nullptr;
        chartSheets.push_back(chart != nullptr);
        if (!chart) {
            sheets.push_back(Sheet(i));
            continue;
        }
        auto [width, height] = sheet->ChartPageSize();
        if (width <= 0 || height <= 0)
            width = 720, height = 540; // a landscape letter page's printable area
        biff::StreamWriter chartOut;
        WriteChartSubstream(
            chartOut, chart, CSExcelChartPlace{0, 0, width, height},
            [this](std::u16string_view name) {
                const int index = m_wb.FindSheetByName(name);
                return index < 0 ? -1 : Xti(index);
            },
            [this](const CSExcelChartFont& f) { return ChartFontIndex(f); });
        chart->Release();
        sheets.push_back(std::move(chartOut.Bytes()));
    }

    biff::StreamWriter out;
    out.Record(kBof, Bof(0x0005));
    out.Record(0x0161, U16Body(0));              // DSF
    Body tabs;
    for (int i = 0; i < sheetCount; ++i)
        tabs.U16(unsigned(i + 1));
    out.Record(0x013D, tabs.b); // TABID
    out.Record(0x0019, U16Body(0));
    int active = m_wb.GetActiveSheetIndex();
    if (active < 0 || active >= sheetCount)
        active = 0;
    out.Record(kWindow1,
               Body().U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x38).U16(unsigned(active)).U16(0).U16(1).U16(500).b);
    out.Record(0x008D, U16Body(0));
    out.Record(0x0040, U16Body(0));
    out.Record(0x0022, U16Body(m_wb.IsDate1904() ? 1 : 0)); // DATEMODE: the workbook's date system
    out.Record(0x000E, U16Body(1));
    out.Record(0x01B7, U16Body(0));
    out.Record(0x00DA, U16Body(0));
    for (const auto& font : m_fonts)
        out.Record(kFont, font);
    for (const auto& [index, text] : m_formats)
        if (index >= 160)
            out.Record(kFormat, Body().U16(unsigned(index)).Str16(text).b);
    for (const auto& xf : m_xfs)
        out.Record(kXf, std::span<const BYTE>(xf));
    const DWORD styles[6] = {0xFF038000, 0xFF068000, 0xFF048000, 0xFF078000, 0xFF008000, 0xFF058000};
    for (DWORD s : styles)
        out.Record(kStyle, Body().U32(s).b);
    std::vector<size_t> positions;
    for (int i = 0; i < sheetCount; ++i) {
        positions.push_back(out.Size() + 4);
        CSDoc* sheet = m_wb.GetSheet(i);
        const std::u16string name(m_wb.GetSheetName(i).GetString());
        // A chart sheet whose chart cannot be had goes as a very hidden worksheet.
        const bool chartSheet = chartSheets[size_t(i)];
        const unsigned state = sheet->IsChartSheet() && !chartSheet ? 2 : sheet->IsShown() ? 0 : 1;
        out.Record(kBoundSheet, Body().U32(0).U8(state).U8(chartSheet ? 2 : 0).Str8(name).b);
    }
    if (const std::vector<BYTE> group = m_drawings.DrawingGroup(); !group.empty())
        out.Record(0x00EB, group); // MSODRAWINGGROUP
    out.Record(kSupBook, Body().U16(unsigned(sheetCount)).U16(0x0401).b);
    if (!m_addins.empty()) {
        out.Record(kSupBook, Body().U16(1).U16(0x3A01).b);
        for (const auto& name : m_addins)
            out.Record(0x0023, Body().U16(0).U32(0).Str8(name).U16(2).U8(0x1C).U8(0x17).b);
    }
    // The outside workbooks the file linked to, with their names and cached values, as read.
    const CSFileLinks& links = m_wb.FileLinks();
    const unsigned firstOutside = m_addins.empty() ? 1 : 2;
    for (const auto& book : links.xlsBooks)
        for (const CSFileLinks::Record& r : book)
            out.Record(r.type, r.body);
    Body xti;
    xti.U16(unsigned(m_xti.size()));
    for (int s : m_xti) {
        if (s == kAddInSheet) {
            xti.U16(1).U16(0xFFFE).U16(0xFFFE);
        } else if (s <= kOutsideBase) {
            const CSFileLinks::XlsReference& ref = links.xlsReferences[size_t(kOutsideBase - s)];
            if (ref.book < 0) // this workbook's sheets, from one to another
                xti.U16(0).U16(unsigned(m_wb.FindSheetByName(ref.firstSheet))).U16(unsigned(m_wb.FindSheetByName(ref.lastSheet)));
            else
                xti.U16(firstOutside + unsigned(ref.book)).U16(unsigned(ref.first) & 0xFFFF).U16(unsigned(ref.last) & 0xFFFF);
        } else {
            xti.U16(0).U16(unsigned(s)).U16(unsigned(s));
        }
    }
    out.Record(kExternSheet, xti.b);
    for (const NameRecord& n : m_names) {
        Body b;
        b.U16(n.builtin ? 0x20 : n.options).U8(0).U8(unsigned(n.name.size())).U16(unsigned(n.tokens.size())).U16(0);
        b.U16(n.sheet).U32(0);
        b.U8(1);
        for (char16_t c : n.name)
            b.U16(c);
        b.Raw(n.tokens);
        out.Record(kName, b.b);
    }
    SharedStrings(out);
    out.Record(kEof, std::span<const BYTE>());
    for (int i = 0; i < sheetCount; ++i) {
        out.PatchU32(positions[size_t(i)], DWORD(out.Size()));
        out.Bytes().insert(out.Bytes().end(), sheets[size_t(i)].begin(), sheets[size_t(i)].end());
    }
    return std::move(out.Bytes());
}

} // namespace

int CSExcelExchange::SaveExcelWorkbook()
{
    m_workbook.MakeFormatTablesCurrent();
    BuildAppPalettes();
    std::vector<BYTE> stream;
    std::vector<std::u16string> leftOut;
    try {
        WorkbookData data(m_workbook);
        stream = data.Write();
        leftOut = data.LeftOut();
    } catch (...) {
        return 0;
    }
    // A temporary file beside the target replaces it only when complete.
    const std::u16string temp = m_path + u".~xls";
    DeleteFileW(temp.c_str());
    IStorage* stg = nullptr;
    if (FAILED(StgCreateDocfile(temp.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg)) || !stg)
        return 0;
    IStream* out = nullptr;
    bool ok = SUCCEEDED(stg->CreateStream(u"Workbook", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &out));
    if (ok && out) {
        ULONG written = 0;
        ok = SUCCEEDED(out->Write(stream.data(), ULONG(stream.size()), &written)) && written == stream.size();
        out->Release();
    } else {
        ok = false;
    }
    ok = ok && SUCCEEDED(stg->Commit(STGC_OVERWRITE));
    stg->Release();
    if (!ok || !MoveFileExW(temp.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return 0;
    }
    if (!leftOut.empty()) {
        // Said on each save, since each leaves them out; a long list names the first ranges.
        constexpr size_t kShown = 20;
        std::u16string text = u"A .xls file keeps three conditions of a conditional format's range, each one it "
                              u"can state; these were not saved:";
        for (size_t i = 0; i < std::min(leftOut.size(), kShown); ++i)
            text += u"\n" + leftOut[i];
        if (leftOut.size() > kShown) {
            const std::string more = std::to_string(leftOut.size() - kShown);
            text += u"\nand " + std::u16string(more.begin(), more.end()) + u" more ranges";
        }
        AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
    }
    return 1;
}
