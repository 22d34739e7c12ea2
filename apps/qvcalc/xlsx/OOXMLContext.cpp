#include "apps/qvcalc/xlsx/OOXMLContext.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/sheet/CellName.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/exchange/CellRectangles.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "apps/qvcalc/xlsx/SheetPassword.h"
#include "apps/qvcalc/xlsx/XlsxEmbedding.h"
#include "apps/qvcalc/xlsx/XlsxLinksExport.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/OleIdl.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"
#include "platform/win/File.h"
#include "platform/win/WinBase.h"
#include "platform/win/Thread.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Parse.h"
#include "support/qvshare/shell/Shell.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Numbers.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/sml_ct.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <new>
#include <optional>
#include <set>
#include <tuple>

namespace sml = msox::ooxml::sml::_2006::main;
using qvo::TPtr;

namespace {

constexpr std::u16string_view kSmlNs = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::u16string kType = u"application/vnd.openxmlformats-officedocument.";

// Enumeration values: 1-based positions of their literals.
constexpr std::uint32_t kSheetHidden = 2, kPaneFrozen = 2, kPortrait = 2, kLandscape = 3, kOverThenDown = 2;
// pageSetup errors: displayed 1, blank 2.
constexpr std::uint32_t kErrorsBlank = 2;
constexpr std::uint32_t kPatternNone = 1, kPatternSolid = 2, kPatternGray125 = 18;
constexpr std::uint32_t kUnderlineSingle = 1, kUnderlineNone = 5, kSchemeMinor = 3;
constexpr std::uint32_t kCfExpression = 1, kCfCellIs = 2;
// Border styles of the record's three bits, and double.
constexpr std::uint32_t kBorderStyles[8] = {1, 2, 3, 6, 5, 1, 4, 10};
constexpr std::uint32_t kBorderDouble = 7;

// The fixed theme every package carries (dk2 and lt2 as the program has always written them).
constexpr std::string_view kTheme =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Quickview Theme">)"
    R"(<a:themeElements><a:clrScheme name="Quickview">)"
    R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)"
    R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)"
    R"(<a:dk2><a:srgbClr val="EEECE1"/></a:dk2><a:lt2><a:srgbClr val="1F497D"/></a:lt2>)"
    R"(<a:accent1><a:srgbClr val="4F81BD"/></a:accent1><a:accent2><a:srgbClr val="C0504D"/></a:accent2>)"
    R"(<a:accent3><a:srgbClr val="9BBB59"/></a:accent3><a:accent4><a:srgbClr val="8064A2"/></a:accent4>)"
    R"(<a:accent5><a:srgbClr val="4BACC6"/></a:accent5><a:accent6><a:srgbClr val="F79646"/></a:accent6>)"
    R"(<a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>)"
    R"(</a:clrScheme><a:fontScheme name="Quickview">)"
    R"(<a:majorFont><a:latin typeface="Cambria"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>)"
    R"(<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont>)"
    R"(</a:fontScheme><a:fmtScheme name="Quickview"><a:fillStyleLst>)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="35000"><a:schemeClr val="phClr"><a:tint val="37000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"><a:tint val="15000"/><a:satMod val="350000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="51000"/><a:satMod val="130000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="80000"><a:schemeClr val="phClr"><a:tint val="93000"/><a:satMod val="130000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"><a:tint val="94000"/><a:satMod val="135000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill></a:fillStyleLst><a:lnStyleLst>)"
    R"(<a:ln w="9525" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"><a:shade val="95000"/>)"
    R"(<a:satMod val="105000"/></a:schemeClr></a:solidFill><a:prstDash val="solid"/></a:ln>)"
    R"(<a:ln w="25400" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:prstDash val="solid"/></a:ln>)"
    R"(<a:ln w="38100" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:prstDash val="solid"/></a:ln></a:lnStyleLst><a:effectStyleLst>)"
    R"(<a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="20000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>)"
    R"(<a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>)"
    R"(<a:effectStyle><a:effectLst><a:outerShdw blurRad="40000" dist="23000" dir="5400000" rotWithShape="0">)"
    R"(<a:srgbClr val="000000"><a:alpha val="38000"/></a:srgbClr></a:outerShdw></a:effectLst>)"
    R"(<a:scene3d><a:camera prst="orthographicFront"><a:rot lat="0" lon="0" rev="0"/></a:camera>)"
    R"(<a:lightRig rig="threePt" dir="t"><a:rot lat="0" lon="0" rev="12"/></a:lightRig></a:scene3d>)"
    R"(<a:sp3d><a:bevelT w="63500" h="25400"/></a:sp3d></a:effectStyle></a:effectStyleLst><a:bgFillStyleLst>)"
    R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="40000"/><a:satMod val="350000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="40000"><a:schemeClr val="phClr"><a:tint val="45000"/><a:shade val="99000"/><a:satMod val="350000"/>)"
    R"(</a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="20000"/><a:satMod val="255000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="-80000" r="50000" b="180000"/></a:path></a:gradFill>)"
    R"(<a:gradFill rotWithShape="1"><a:gsLst>)"
    R"(<a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="80000"/><a:satMod val="300000"/></a:schemeClr></a:gs>)"
    R"(<a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="30000"/><a:satMod val="200000"/></a:schemeClr></a:gs>)"
    R"(</a:gsLst><a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path></a:gradFill>)"
    R"(</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>)";

// The built-in number formats by id (0-22).
constexpr std::u16string_view kBuiltInFormats[] = {
    u"General",
    u"0",
    u"0.00",
    u"#,##0",
    u"#,##0.00",
    u"($#,##0_);($#,##0)",
    u"($#,##0_);[Red]($#,##0)",
    u"($#,##0.00_);($#,##0.00)",
    u"($#,##0.00_);[Red]($#,##0.00)",
    u"0%",
    u"0.00%",
    u"0.00E+00",
    u"# ?/?",
    u"# ?" u"?/?" u"?",
    u"m/d/yy",
    u"d-mmm-yy",
    u"d-mmm",
    u"mmm-yy",
    u"h:mm AM/PM",
    u"h:mm:ss AM/PM",
    u"h:mm",
    u"h:mm:ss",
    u"m/d/yy h:mm",
};

std::u16string U16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

std::u16string Decimal(std::int64_t n)
{
    return U16(std::to_string(n));
}

// The shortest text that reads back as the same double.
std::u16string NumberText(double v)
{
    if (v == 0)
        return u"0";
    char buf[40];
    // Whole numbers below 10^15 print as their digits whatever the precision (the usual case).
    if (std::fabs(v) < 1e15 && v == std::trunc(v)) {
        auto end = std::to_chars(buf, buf + sizeof buf, std::int64_t(v)).ptr;
        return std::u16string(buf, end);
    }
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    return U16(buf);
}

void AppendUnsigned(std::string& out, std::uint64_t n)
{
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

// Text of ASCII only (numbers, names) appended as it is.
void AppendAscii(std::string& out, std::u16string_view text)
{
    for (char16_t c : text)
        out.push_back(char(c));
}

// COLORREF to SpreadsheetML's 0xAARRGGBB with an opaque alpha.
std::uint32_t Argb(COLORREF c)
{
    return 0xFF000000u | (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}

std::string Key(std::initializer_list<std::int64_t> values)
{
    std::string key;
    for (std::int64_t v : values)
        key += std::to_string(v) + ",";
    return key;
}

// Hashing that finds a std::string key by a string_view.
struct StringHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

template <class T>
T* Create(xmlbind::impl::IOSCOPE* io)
{
    return T::create(io->ct_scope());
}

} // namespace

void MoveConditions(CSConditionalFormat& format, int columns, int rows)
{
    for (int i = 0; i < format.GetConditionCount(); ++i) {
        CSCondition& c = *format.GetCondition(i);
        for (CCFormula* f : {c.first.get(), c.second.get()})
            if (f)
                (void)f->UpdateInPaste(columns, rows);
    }
}

CSOOXMLRun::~CSOOXMLRun()
{
    shared.clear();
    package.reset();
    if (io)
        io->destroy();
}

CSOOXMLContext::CSOOXMLContext(CSWorkbook& workbook) : m(std::make_unique<CSOOXMLRun>())
{
    m->workbook = &workbook;
    m->io = msox::create_ioscope();
    if (!m->io)
        throw std::bad_alloc();
}

CSOOXMLContext::~CSOOXMLContext() = default;

const std::string& CSOOXMLContext::Error() const
{
    return m->error;
}

long long CSOOXMLContext::RowsLeftOut() const
{
    return m->rowsLeftOut;
}

long long CSOOXMLContext::CellsPastLastColumn() const
{
    return m->cellsPastLastColumn;
}

const CSNamesLeftOut& CSOOXMLContext::NamesLeftOut() const
{
    return m->namesLeftOut;
}

bool CSOOXMLContext::TooLarge() const
{
    return m->tooLarge;
}

bool CSOOXMLContext::NotAWorkbook() const
{
    return m->notAWorkbook;
}

bool CSOOXMLContext::SheetsLeftOut() const
{
    return m->sheetsLeftOut;
}

const std::vector<std::string>& CSOOXMLContext::PartsNotRead() const
{
    return m->partsNotRead;
}

const std::vector<std::string>& CSOOXMLContext::ObjectsLeftOut() const
{
    return m->objectsLeftOut;
}

const std::vector<std::string>& CSOOXMLContext::DamagedParts() const
{
    return m->damaged;
}

// ---- the writing road ----

namespace {

struct Writer {
    CSOOXMLRun& r;
    sml::C_CT_Workbook* book = nullptr;
    sml::C_CT_Stylesheet* styles = nullptr;
    sml::C_CT_Sst* sst = nullptr;
    CSFormat defaults;
    // The cells of the sheet being written that have conditional formats, in row-major order.
    std::vector<std::tuple<int, int, const CSConditionalFormat*>> conditional;
    // The rows of the sheet being written, as XML (WriteCells): built a few rows at a time in
    // rows and moved on to body, which becomes the part's bytes without a copy (a million cells'
    // rows are tens of MB: two copies of them were the save's largest cost in memory).
    std::string rows;
    std::vector<std::uint8_t> body;

    void FlushRows()
    {
        body.insert(body.end(), rows.begin(), rows.end());
        rows.clear();
    }
    // XfIndex's answers by the format's bytes (record, engine part) and context.
    std::unordered_map<std::string, std::uint32_t, StringHash, std::equal_to<>> xfMemo;

    struct Pending {
        pkgzip::Part* part;
        xmlbind::impl::A_CT_base* root;
        std::u16string_view local;
    };

    bool Save(pkgzip::Part* part, xmlbind::impl::A_CT_base* root, std::u16string_view local)
    {
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{kSmlNs, u"sml", local};
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        if (!stream || !xmlbind::sax::save_element(r.io, &ctx, &name, root, *stream) || ctx.failures) {
            if (r.error.empty())
                r.error = "a part could not be written: " + xmlbind::sax::last_error();
            return false;
        }
        return true;
    }

    // The worksheet with the rows of WriteCells in its empty sheetData element.
    bool SaveSheetPart(pkgzip::Part* part, xmlbind::impl::A_CT_base* ws)
    {
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{kSmlNs, u"sml", u"worksheet"};
        xmlbind::Stream text;
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        if (!stream || !xmlbind::sax::save_element(r.io, &ctx, &name, ws, text) || ctx.failures) {
            if (r.error.empty())
                r.error = "a part could not be written: " + xmlbind::sax::last_error();
            return false;
        }
        const auto bytes = text.content();
        const std::string_view xml(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        constexpr std::string_view empty = "<sheetData/>";
        const std::size_t at = xml.find(empty);
        if (at == std::string_view::npos) {
            r.error = "a part could not be written: the sheet has no place for its rows";
            return false;
        }
        FlushRows();
        if (body.empty()) {
            stream->write(xml.substr(0, at));
            stream->write(empty);
            stream->write(xml.substr(at + empty.size()));
        } else {
            // What comes before the rows is small: it goes in front of them in the body's spare
            // room, what follows at its end, and the body is the part.
            const std::string_view head = xml.substr(0, at), open = "<sheetData>", close = "</sheetData>";
            const std::string_view tail = xml.substr(at + empty.size());
            std::string front(head);
            front += open;
            body.insert(body.begin(), front.begin(), front.end());
            body.insert(body.end(), close.begin(), close.end());
            body.insert(body.end(), tail.begin(), tail.end());
            stream->assign(std::move(body));
        }
        body = {};
        rows.clear();
        rows.shrink_to_fit();
        return true;
    }

    pkgzip::Part* AddPart(const std::u16string& name, const std::u16string& type, const std::u16string& relType,
                          std::u16string* relId = nullptr)
    {
        pkgzip::Part* part = r.package->create_part(name, type);
        if (!part) {
            r.error = "cannot create a part";
            return nullptr;
        }
        pkgzip::Relationship* rel = r.workbookPart->relationships().add(part, kRel + relType);
        if (relId && rel)
            *relId = rel->id();
        return part;
    }

    // ---- styles ----

    void BuildStyleSheet()
    {
        styles = Create<sml::C_CT_Stylesheet>(r.io);
        auto* fonts = styles->new_fonts();
        auto* font = fonts->append_font();
        font->append_name()->set_val(xmlbind::opt_string(u"Calibri"));
        font->append_sz()->set_val(xmlbind::opt_double(11.0));
        font->append_family()->set_val(xmlbind::opt_i32(2));
        font->append_scheme()->set_val(xmlbind::opt_u32(kSchemeMinor));
        font->append_color()->set_theme(xmlbind::opt_u32(1u));
        fonts->set_count(xmlbind::opt_u32(1u));
        auto* fills = styles->new_fills();
        fills->append_fill()->new_patternFill()->set_patternType(xmlbind::opt_u32(kPatternNone));
        fills->append_fill()->new_patternFill()->set_patternType(xmlbind::opt_u32(kPatternGray125));
        fills->set_count(xmlbind::opt_u32(2u));
        auto* borders = styles->new_borders();
        auto* border = borders->append_border();
        border->new_left();
        border->new_right();
        border->new_top();
        border->new_bottom();
        border->new_diagonal();
        borders->set_count(xmlbind::opt_u32(1u));
        defaults.SetDefaults();
        // Cells without a style of their own take xf 0, so it carries the program's default
        // protection (SpreadsheetML's default is locked, ours is the user's setting) unless
        // every sheet has one lock of its own, as a file read from another program's has: then
        // xf 0 carries that one, and the sheets read back default to it again. (Written with
        // the program's setting, every column of such a sheet took a style of its own, and read
        // back its cells were marked on the screen as locked apart from the sheet.)
        if (const int count = r.workbook ? r.workbook->GetSheetCount() : 0; count > 0) {
            int lockedSheets = 0, ownLocks = 0;
            for (int i = 0; i < count; ++i)
                if (CSDoc* sheet = r.workbook->GetSheet(i); sheet && sheet->GetDefaultRecord().Engine().IsLock()) {
                    ++ownLocks;
                    lockedSheets += sheet->GetDefaultRecord().Engine().IsLocked() ? 1 : 0;
                }
            if (ownLocks == count && (lockedSheets == 0 || lockedSheets == count))
                defaults.Engine().SetLock(lockedSheets == count);
        }
        const bool locked = defaults.Engine().IsLocked(), hidden = defaults.Engine().IsHidden();
        auto* styleXfs = styles->new_cellStyleXfs();
        auto* sxf = styleXfs->append_xf();
        sxf->set_numFmtId(xmlbind::opt_u32(0u));
        sxf->set_fontId(xmlbind::opt_u32(0u));
        sxf->set_fillId(xmlbind::opt_u32(0u));
        sxf->set_borderId(xmlbind::opt_u32(0u));
        WriteProtection(sxf, locked, hidden);
        styleXfs->set_count(xmlbind::opt_u32(1u));
        auto* cellXfs = styles->new_cellXfs();
        auto* xf = cellXfs->append_xf();
        xf->set_numFmtId(xmlbind::opt_u32(0u));
        xf->set_fontId(xmlbind::opt_u32(0u));
        xf->set_fillId(xmlbind::opt_u32(0u));
        xf->set_borderId(xmlbind::opt_u32(0u));
        WriteProtection(xf, locked, hidden);
        cellXfs->set_count(xmlbind::opt_u32(1u));
        auto* cellStyles = styles->new_cellStyles();
        auto* normal = cellStyles->append_cellStyle();
        normal->set_name(xmlbind::opt_string(u"Normal"));
        normal->set_xfId(xmlbind::opt_u32(0u));
        normal->set_builtinId(xmlbind::opt_u32(0u));
        cellStyles->set_count(xmlbind::opt_u32(1u));
        styles->new_dxfs()->set_count(xmlbind::opt_u32(0u));
        styles->new_tableStyles()->set_count(xmlbind::opt_u32(0u));
    }

    // A protection child only where it differs from SpreadsheetML's locked, shown default.
    static void WriteProtection(sml::C_CT_Xf* xf, bool locked, bool hidden)
    {
        if (locked && !hidden)
            return;
        xf->set_applyProtection(xmlbind::opt_bool(true));
        auto* p = xf->new_protection();
        if (!locked)
            p->set_locked(xmlbind::opt_bool(false));
        if (hidden)
            p->set_hidden(xmlbind::opt_bool(true));
    }

    // The lock and formula hiding a format gives: its own, else the program's default.
    bool LockedOf(const CSFormat& format) const
    {
        return format.Engine().IsLock() ? format.Engine().IsLocked() : defaults.Engine().IsLocked();
    }
    bool HiddenOf(const CSFormat& format) const
    {
        return format.Engine().IsHide() ? format.Engine().IsHidden() : defaults.Engine().IsHidden();
    }

    std::uint32_t NumFmtId(const CSFormat& format, cells::CTX& ctx)
    {
        const std::u16string code = format.GetNumberFormatText(ctx);
        for (std::uint32_t id = 0; id < std::size(kBuiltInFormats); ++id)
            if (code == kBuiltInFormats[id])
                return id;
        if (code.empty())
            return 0;
        if (const int id = calcxls::EngineBuiltInFormatId(format.Engine().GetNumberFormatW(), ctx.GetLocaleContext()); id > 0)
            return std::uint32_t(id);
        auto found = r.numFmts.find(code);
        if (found != r.numFmts.end())
            return found->second;
        auto* list = styles->new_numFmts();
        const std::uint32_t id = 160 + list->numFmt_count();
        auto* entry = list->append_numFmt();
        entry->set_numFmtId(xmlbind::opt_u32(id));
        entry->set_formatCode(xmlbind::opt_string(code));
        list->set_count(xmlbind::opt_u32(list->numFmt_count()));
        r.numFmts.emplace(code, id);
        return id;
    }

    std::uint32_t FontId(const CSFormat& format)
    {
        const CSCellFormat& rec = format.Record();
        const CSCellFormat& def = defaults.Record();
        std::u16string face = rec.IsSet(CSCF_FONT) ? GetFontNameByIndex(rec.fontIndex) : std::u16string();
        if (face.empty())
            face = GetDefaultFontName();
        // A face longer than a LOGFONTW holds is cut where readers would cut it.
        if (face.size() > 31)
            face.resize(31);
        // In twentieths of a point: a size between whole points (8.5) goes back as it was read.
        const int size = rec.IsSet(CSCF_SIZE) && rec.size ? rec.SizeTwips() : (def.size ? def.SizeTwips() : 200);
        const int charset = rec.IsSet(CSCF_CHARSET) && rec.charSet != DEFAULT_CHARSET ? rec.charSet : -1;
        const bool bold = rec.IsSet(CSCF_BOLD) && (rec.style & 1);
        const bool italic = rec.IsSet(CSCF_ITALIC) && (rec.style & 2);
        const bool underline = rec.IsSet(CSCF_UNDERLINE) && (rec.style & 4);
        const bool strike = rec.IsSet(CSCF_STRIKEOUT) && (rec.style & 8);
        const std::int64_t color = rec.IsSet(CSCF_TEXTCOLOR) ? std::int64_t(Argb(PaletteIndexToRGB(rec.GetTextColor()))) : -1;
        std::string key = Key({size, charset, bold, italic, underline, strike, color});
        for (char16_t c : face)
            key += std::to_string(int(c)) + ".";
        auto found = r.fonts.find(key);
        if (found != r.fonts.end())
            return found->second;
        auto* fonts = styles->new_fonts();
        auto* font = fonts->append_font();
        font->append_name()->set_val(xmlbind::opt_string(face));
        font->append_sz()->set_val(xmlbind::opt_double(size / 20.0));
        if (charset >= 0)
            font->append_charset()->set_val(xmlbind::opt_i32(charset));
        if (bold)
            font->append_b()->set_val(xmlbind::opt_bool(true));
        if (underline)
            font->append_u()->set_val(xmlbind::opt_u32(kUnderlineSingle));
        if (italic)
            font->append_i()->set_val(xmlbind::opt_bool(true));
        if (strike)
            font->append_strike()->set_val(xmlbind::opt_bool(true));
        if (color >= 0)
            font->append_color()->set_rgb(xmlbind::opt_u32(std::uint32_t(color)));
        const std::uint32_t id = fonts->font_count() - 1;
        fonts->set_count(xmlbind::opt_u32(fonts->font_count()));
        r.fonts.emplace(key, id);
        return id;
    }

    int FillId(const CSFormat& format)
    {
        const CSCellFormat& rec = format.Record();
        if (!rec.IsSet(CSCF_BACKGROUND))
            return -1;
        const std::uint32_t rgb = Argb(PaletteIndexToRGB(rec.background));
        const std::string key = Key({rgb});
        auto found = r.fills.find(key);
        if (found != r.fills.end())
            return int(found->second);
        auto* fills = styles->new_fills();
        auto* pattern = fills->append_fill()->new_patternFill();
        pattern->set_patternType(xmlbind::opt_u32(kPatternSolid));
        pattern->new_fgColor()->set_rgb(xmlbind::opt_u32(rgb));
        pattern->new_bgColor()->set_indexed(xmlbind::opt_u32(64u));
        const std::uint32_t id = fills->fill_count() - 1;
        fills->set_count(xmlbind::opt_u32(fills->fill_count()));
        r.fills.emplace(key, id);
        return int(id);
    }

    // Each side's SpreadsheetML style and colour (-1: not set).
    static void BorderSides(const CSCellFormat& rec, std::int64_t (&style)[4], std::int64_t (&color)[4])
    {
        static constexpr DWORD kStyleBit[4] = {CSCF_LEFTSTYLE, CSCF_TOPSTYLE, CSCF_RIGHTSTYLE, CSCF_BOTTOMSTYLE};
        static constexpr DWORD kColorBit[4] = {CSCF_LEFTCOLOR, CSCF_TOPCOLOR, CSCF_RIGHTCOLOR, CSCF_BOTTOMCOLOR};
        for (int side = 0; side < 4; ++side) {
            style[side] = rec.IsSet(kStyleBit[side])
                              ? std::int64_t(rec.IsDoubleLine(side) ? kBorderDouble : kBorderStyles[rec.GetBorderStyle(side)])
                              : -1;
            color[side] = rec.IsSet(kColorBit[side]) ? std::int64_t(Argb(PaletteIndexToRGB(rec.GetBorderColor(side)))) : -1;
        }
    }

    static void WriteBorderSides(sml::C_CT_Border* border, const CSCellFormat& rec)
    {
        std::int64_t style[4], color[4];
        BorderSides(rec, style, color);
        for (int side = 0; side < 4; ++side) {
            if (style[side] < 0 && color[side] < 0)
                continue;
            sml::C_CT_BorderPr* pr = side == 0   ? border->new_left()
                                     : side == 1 ? border->new_top()
                                     : side == 2 ? border->new_right()
                                                 : border->new_bottom();
            pr->set_style(xmlbind::opt_u32(std::uint32_t(style[side] < 0 ? 1 : style[side])));
            if (color[side] >= 0)
                pr->new_color()->set_rgb(xmlbind::opt_u32(std::uint32_t(color[side])));
        }
    }

    std::uint32_t BorderId(const CSFormat& format)
    {
        const CSCellFormat& rec = format.Record();
        if (!(rec.flags & CSCF_BORDERS))
            return 0;
        std::int64_t style[4], color[4];
        BorderSides(rec, style, color);
        const std::string key = Key({style[0], style[1], style[2], style[3], color[0], color[1], color[2], color[3]});
        auto found = r.borders.find(key);
        if (found != r.borders.end())
            return found->second;
        auto* borders = styles->new_borders();
        WriteBorderSides(borders->append_border(), rec);
        const std::uint32_t id = borders->border_count() - 1;
        borders->set_count(xmlbind::opt_u32(borders->border_count()));
        r.borders.emplace(key, id);
        return id;
    }

    std::uint32_t XfIndex(const CSFormat* format, cells::CTX& ctx)
    {
        if (!format)
            return 0;
        // Most cells share a few formats: the entry is found by the format's own bytes before
        // its fonts, fills and borders are looked up.
        char memoKey[CSCellFormat::kArchiveSize + 7 + sizeof(cells::CTX*)];
        format->Record().Store(reinterpret_cast<BYTE*>(memoKey));
        format->Engine().FillBuff(reinterpret_cast<BYTE*>(memoKey) + CSCellFormat::kArchiveSize);
        const cells::CTX* where = &ctx;
        std::memcpy(memoKey + CSCellFormat::kArchiveSize + 7, &where, sizeof where);
        const std::string_view memo(memoKey, sizeof memoKey);
        if (auto known = xfMemo.find(memo); known != xfMemo.end())
            return known->second;
        const std::uint32_t id = XfIndexOf(format, ctx);
        xfMemo.emplace(std::string(memo), id);
        return id;
    }

    std::uint32_t XfIndexOf(const CSFormat* format, cells::CTX& ctx)
    {
        const CSCellFormat& rec = format->Record();
        const std::uint32_t numFmt = NumFmtId(*format, ctx);
        const std::uint32_t font = FontId(*format);
        const int fill = FillId(*format);
        const std::uint32_t border = BorderId(*format);
        const bool hAlign = rec.IsSet(CSCF_HALIGN);
        const bool vAlign = rec.IsSet(CSCF_VALIGN) && rec.GetVAlign() != 3;
        const bool wrap = rec.IsSet(CSCF_WRAP) && (rec.alignment & 0x10);
        const bool align = rec.IsSet(CSCF_HALIGN) || rec.IsSet(CSCF_VALIGN) || rec.IsSet(CSCF_WRAP);
        const bool locked = LockedOf(*format), hidden = HiddenOf(*format);
        const std::string key = Key({numFmt, font, fill, border, align, hAlign ? rec.GetHAlign() : -1,
                                     vAlign ? rec.GetVAlign() : -1, wrap, locked, hidden});
        auto found = r.xfs.find(key);
        if (found != r.xfs.end())
            return found->second;
        auto* cellXfs = styles->new_cellXfs();
        auto* xf = cellXfs->append_xf();
        xf->set_numFmtId(xmlbind::opt_u32(numFmt));
        xf->set_fontId(xmlbind::opt_u32(font));
        if (fill >= 0) {
            xf->set_applyFill(xmlbind::opt_bool(true));
            xf->set_fillId(xmlbind::opt_u32(std::uint32_t(fill)));
        }
        xf->set_borderId(xmlbind::opt_u32(border));
        if (align) {
            xf->set_applyAlignment(xmlbind::opt_bool(true));
            auto* a = xf->new_alignment();
            if (wrap)
                a->set_wrapText(xmlbind::opt_bool(true));
            if (hAlign)
                a->set_horizontal(xmlbind::opt_u32(std::uint32_t(rec.GetHAlign()) + 2));
            if (vAlign)
                a->set_vertical(xmlbind::opt_u32(std::uint32_t(rec.GetVAlign()) + 1));
        }
        WriteProtection(xf, locked, hidden);
        const std::uint32_t id = cellXfs->xf_count() - 1;
        cellXfs->set_count(xmlbind::opt_u32(cellXfs->xf_count()));
        r.xfs.emplace(key, id);
        return id;
    }

    // ---- the digit width of Calibri 11 (metric-compatible Carlito here) ----

    double DigitWidth()
    {
        if (r.digitWidth <= 0)
            r.digitWidth = MeasureExactDigitWidth(r.dpi);
        return r.digitWidth;
    }

    // Rounded up to the hundredth: read back, the characters cover the pixels again.
    double Characters(int pixels)
    {
        return std::ceil(double(pixels) / DigitWidth() * 100 - 1e-6) / 100;
    }

    // ---- shared strings ----

    std::uint32_t SharedString(const std::u16string& text)
    {
        auto found = r.strings.find(text);
        if (found != r.strings.end())
            return found->second;
        if (!sst)
            sst = Create<sml::C_CT_Sst>(r.io);
        sst->append_si()->new_t()->set_value(xmlbind::opt_string(text));
        const std::uint32_t index = sst->si_count() - 1;
        r.strings.emplace(text, index);
        return index;
    }

    // ---- a sheet ----

    void WriteSheetView(sml::C_CT_Worksheet* ws, CSDoc& sheet, int index)
    {
        auto* view = ws->new_sheetViews()->append_sheetView();
        view->set_workbookViewId(xmlbind::opt_u32(0u));
        if (index == r.workbook->GetActiveSheetIndex())
            view->set_tabSelected(xmlbind::opt_bool(true));
        // The workbook's view options with the sheet's own over them.
        const SSPrintViewOptions options = sheet.GetEffectiveOptions(true);
        const bool gridOff = !sheet.GridlinesShownForExport();
        if (sheet.IsShowingFormulas())
            view->set_showFormulas(xmlbind::opt_bool(true));
        if (gridOff)
            view->set_showGridLines(xmlbind::opt_bool(false));
        if ((options.mask & 6) == 6 && options.Get(SSOPT_COLUMN_HEADINGS) == 0 && options.Get(SSOPT_ROW_HEADINGS) == 0)
            view->set_showRowColHeaders(xmlbind::opt_bool(false));
        if (sheet.GetZoom() != 100)
            view->set_zoomScaleNormal(xmlbind::opt_u32(std::uint32_t(sheet.GetZoom())));
        const int cols = sheet.GetFrozenColumns(), rows = sheet.GetFrozenRows();
        if (cols || rows) {
            auto* pane = view->new_pane();
            pane->set_state(xmlbind::opt_u32(kPaneFrozen));
            if (cols)
                pane->set_xSplit(xmlbind::opt_double(cols));
            if (rows)
                pane->set_ySplit(xmlbind::opt_double(rows));
            pane->set_topLeftCell(xmlbind::opt_string(CSCellName(cols, rows)));
        }
    }

    // A row's or column's format as a style: a line record's hiding is the line's, not its
    // cells' formulas'; a lock it does not set is the sheet's.
    CSFormat LineStyle(const CSFormat& line, CSDoc& sheet) const
    {
        CSFormat out(line);
        out.Engine().ClearHide();
        const CCCellFormat& sheetDefault = sheet.GetDefaultRecord().Engine();
        if (!out.Engine().IsLock() && sheetDefault.IsLock())
            out.Engine().SetLock(sheetDefault.IsLocked());
        return out;
    }

    static bool HasStyle(const CSFormat& line)
    {
        return line.Record().HasAttributes() || line.Engine().IsLock();
    }

    void WriteColumns(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        // A sheet whose own default lock differs from xf 0's gives every column a style, so
        // that its empty cells stay as protected as here.
        const CCCellFormat& sheetDefault = sheet.GetDefaultRecord().Engine();
        const bool sheetLock = sheetDefault.IsLock() && sheetDefault.IsLocked() != defaults.Engine().IsLocked();
        CSFormat sheetStyle;
        if (sheetLock)
            sheetStyle.Engine().SetLock(sheetDefault.IsLocked());
        const int last = sheetLock ? CC_MAXCOL : std::max(sheet.GetLastColumnRecord(), [&] {
            int c = 0, r2 = 0;
            sheet.GetLastCell(c, r2);
            return c;
        }());
        const int d = sheet.GetDefaultColumnWidth();
        auto widthOf = [&](int col) {
            const CSRCFormat* rec = sheet.GetColumnRecord(col);
            return rec && rec->IsHidden() ? int(rec->restoreSize) : int(sheet.GetColumnWidth(col));
        };
        auto formatOf = [&](int col) -> const CSFormat* {
            if (const CSRCFormat* rec = sheet.GetColumnRecord(col))
                return rec;
            return sheetLock ? &sheetStyle : nullptr;
        };
        auto hiddenOf = [&](int col) {
            const CSRCFormat* rec = sheet.GetColumnRecord(col);
            return rec && rec->IsHidden();
        };
        auto same = [&](const CSFormat* a, const CSFormat* b) {
            if (!a || !b)
                return a == b;
            return CSCellFormat::IsEqual(a->Record(), b->Record()) && a->Engine() == b->Engine();
        };
        cells::CTX& ctx = *sheet.ctx();
        auto* cols = ws->append_cols();
        int start = 0;
        for (int i = 1; i <= last + 1; ++i) {
            if (i <= last && widthOf(i) == widthOf(start) && hiddenOf(i) == hiddenOf(start) &&
                same(formatOf(i), formatOf(start)))
                continue;
            auto* col = cols->append_col();
            const int w = widthOf(start);
            col->set_min(xmlbind::opt_u32(std::uint32_t(start + 1)));
            col->set_max(xmlbind::opt_u32(std::uint32_t(i)));
            col->set_width(xmlbind::opt_double(Characters(w)));
            if (const CSFormat* f = formatOf(start); f && HasStyle(*f)) {
                const CSFormat style = LineStyle(*f, sheet);
                col->set_style(xmlbind::opt_u32(XfIndex(&style, ctx)));
            }
            if (hiddenOf(start))
                col->set_hidden(xmlbind::opt_bool(true));
            if (w == d)
                col->set_bestFit(xmlbind::opt_bool(true));
            else
                col->set_customWidth(xmlbind::opt_bool(true));
            start = i;
        }
    }

    static int Points(int pixels) { return MulDiv(pixels, 72, 96); }

    // The sheet's rows go into rows as the part's XML, written as the binding would write them
    // (attributes and children in schema order, the binding's escaping): a sheet's cells are
    // most of a workbook, and a data object and an output node for each would cost more than
    // the text. The sheetData element stays empty in the tree; SaveSheetPart puts the rows in.
    void WriteCells(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        // The file's formulas reading other workbooks, which the cells hold as their values.
        const auto& outsideFormulas = r.workbook->FileLinks().xlsxFormulas;
        std::map<std::pair<int, int>, const CSFileLinks::XlsxFormula*> outsideAt;
        const bool linkParts = !r.workbook->FileLinks().xlsxBooks.empty();
        for (const auto& f : outsideFormulas)
            if (f.sheet == sheet.GetSheetName() && (f.named || linkParts))
                outsideAt.emplace(std::pair(f.row, f.col), &f);
        const std::u16string sheetName = sheet.GetSheetName();
        // The cells whose HYPERLINK formulas came from the file's link elements.
        std::set<std::pair<int, int>> keptLinks;
        for (const auto& h : r.workbook->FileLinks().xlsxHyperlinks)
            if (!h.formula.empty() && h.sheet == sheet.GetSheetName())
                keptLinks.emplace(h.row, h.col);
        cells::CTX& ctx = *sheet.ctx();
        (void)ws->new_sheetData();
        rows.clear();
        body.clear();
        int lastCol = 0, lastRow = 0;
        sheet.GetLastCell(lastCol, lastRow);
        const int last = std::max(lastRow, sheet.GetLastRowRecord());
        sml::C_CT_MergeCells* merges = nullptr;
        std::string& out = rows;
        for (int i = 0; i <= last; ++i) {
            const CSRCFormat* rec = sheet.GetRowRecord(i);
            const bool hasCells = sheet.HasCellsInRow(i);
            if (!hasCells && !rec)
                continue;
            out += "<row r=\"";
            AppendUnsigned(out, std::uint64_t(i) + 1);
            out += '"';
            if (rec && ((rec->Record().HasAttributes() && (rec->Record().flags & CSCF_VALUES)) || rec->Engine().IsLock())) {
                const CSFormat style = LineStyle(*rec, sheet);
                out += " s=\"";
                AppendUnsigned(out, XfIndex(&style, ctx));
                out += "\" customFormat=\"1\"";
            }
            const bool hidden = rec && rec->IsHidden();
            const int px = hidden ? rec->restoreSize : sheet.GetRowHeight(i);
            out += " ht=\"";
            AppendAscii(out, xmlbind::print_double(Points(px)));
            out += hidden ? "\" hidden=\"1\" customHeight=\"1\"" : "\" customHeight=\"1\"";
            if (!hasCells) {
                out += "/>";
                continue;
            }
            out += '>';
            for (int c = 0; c <= lastCol; ++c) {
                CSCell* cell = sheet.FindCell(WORD(i), BYTE(c));
                if (!cell)
                    continue;
                CSFormat format, own;
                cell->GetDisplayFormat(format, false);
                cell->GetFormat(own);
                // The sheet's default white background is no fill of the cell's own.
                if (!own.Record().IsSet(CSCF_BACKGROUND) && format.Record().IsSet(CSCF_BACKGROUND) &&
                    format.Record().background == sheet.GetDefaultRecord().Record().background)
                    format.Record().flags &= ~DWORD(CSCF_BACKGROUND);
                // The lock as the cell answers it; formula hiding its own or the sheet's (a
                // line's hiding is the line's).
                format.Engine().SetLock(cell->IsLocked());
                const CCCellFormat& sheetDefault = sheet.GetDefaultRecord().Engine();
                format.Engine().SetHide(own.Engine().IsHide()     ? own.Engine().IsHidden()
                                        : sheetDefault.IsHide() ? sheetDefault.IsHidden()
                                                                : defaults.Engine().IsHidden());
                // A typed date, time or percent shows in the format it was read with: the file
                // has no place for it but the cell's own. A cell that states General of its own
                // keeps it: its value's format came from the line it lies in or from a
                // formula's result, not from what was typed (a year in a percent column came
                // back as 200300.0%).
                if (const CCCellValue& typed = cell->GetValue(); typed.IsNumber() && !typed.IsLogical() &&
                    (!format.Engine().IsNumberFormat() || format.Engine().GetNFType() == 0) &&
                    !own.Engine().IsNumberFormat() && typed.GetNumberFormat().getType() != 0)
                    format.Engine().SetNumberFormat(typed.GetNumberFormat());
                out += "<c r=\"";
                CSAppendCellName(out, c, i);
                out += "\" s=\"";
                AppendUnsigned(out, XfIndex(&format, ctx));
                out += '"';
                if (const CSConditionalFormat* cf = cell->GetConditionalFormat(); cf && cf->GetConditionCount())
                    conditional.emplace_back(i, c, cf);
                const CCCellValue& v = cell->GetValue();
                // One goes back while the cell holds the value the file gave it.
                std::u16string outside;
                const bool linkElement = cell->IsHyperLink() && !keptLinks.empty() && keptLinks.count({i, c}) &&
                                         HoldsKeptHyperlink(sheet, r.workbook->FileLinks(), i, c);
                if (!cell->GetFormula() && !outsideAt.empty())
                    if (const auto at = outsideAt.find({i, c}); at != outsideAt.end()) {
                        const CSFileLinks::XlsxFormula& f = *at->second;
                        if (f.kind == 1   ? v.IsText() && v.GetText().view() == f.text
                            : f.kind == 2 ? v.IsError() && double(v.GetError()) == f.number
                                          : v.IsNumber() && v.IsLogical() == (f.kind == 3) && v.GetDouble() == f.number)
                            outside = f.formula;
                    }
                const bool hasFormula = (cell->GetFormula() != nullptr && !linkElement) || !outside.empty();
                const char* type = nullptr;
                std::u16string value;
                bool hasValue = false;
                if (v.IsError()) {
                    type = "e";
                    value = ErrorLiteral(v.GetError());
                    hasValue = true;
                } else if (v.IsText()) {
                    if (hasFormula) {
                        type = "str";
                        value = v.GetText().str();
                        hasValue = true;
                    } else if (!v.GetText().empty()) {
                        type = "s";
                        value = Decimal(SharedString(v.GetText().str()));
                        hasValue = true;
                    }
                } else if (v.IsLogical()) {
                    type = "b";
                    value = v.GetDouble() != 0 ? u"1" : u"0";
                    hasValue = true;
                } else if (v.IsNumber()) {
                    value = NumberText(v.GetDouble());
                    hasValue = true;
                }
                if (type) {
                    out += " t=\"";
                    out += type;
                    out += '"';
                }
                const std::u16string formula = !outside.empty() ? outside
                                               : hasFormula     ? PrintFormula(r.workbook, ctx, cell->GetFormula())
                                                                : std::u16string();
                if (!hasValue && formula.empty()) {
                    out += "/>";
                } else {
                    out += '>';
                    if (!formula.empty()) {
                        out += cell->IsAlwaysCalculated() ? "<f ca=\"1\">" : "<f>";
                        xmlbind::sax::append_escaped_text(out, formula);
                        out += "</f>";
                    }
                    if (hasValue && value.empty()) {
                        out += "<v/>";
                    } else if (hasValue) {
                        out += "<v>";
                        xmlbind::sax::append_escaped_text(out, value);
                        out += "</v>";
                    }
                    out += "</c>";
                }
                if (cell->GetMergeColumns() || cell->GetMergeRows()) {
                    if (!merges)
                        merges = ws->new_mergeCells();
                    merges->append_mergeCell()->set_ref(xmlbind::opt_string(
                        CSCellName(c, i) + u":" + CSCellName(c + cell->GetMergeColumns(), i + cell->GetMergeRows())));
                    merges->set_count(xmlbind::opt_u32(merges->mergeCell_count()));
                }
            }
            out += "</row>";
            if (out.size() >= (std::size_t(1) << 16))
                FlushRows();
        }
        FlushRows();
    }

    // ---- conditional formats ----

    // The difference format of a condition: what it sets of font, number format, fill and
    // borders; its index in dxfs.
    std::uint32_t DxfIndex(const CSFormat& format, cells::CTX& ctx)
    {
        auto* dxfs = styles->new_dxfs();
        auto* dxf = dxfs->append_dxf();
        const CSCellFormat& rec = format.Record();
        if (rec.flags & (CSCF_BOLD | CSCF_ITALIC | CSCF_UNDERLINE | CSCF_STRIKEOUT | CSCF_TEXTCOLOR)) {
            auto* font = dxf->new_font();
            if (rec.IsSet(CSCF_BOLD))
                font->append_b()->set_val(xmlbind::opt_bool((rec.style & 1) != 0));
            if (rec.IsSet(CSCF_ITALIC))
                font->append_i()->set_val(xmlbind::opt_bool((rec.style & 2) != 0));
            if (rec.IsSet(CSCF_STRIKEOUT))
                font->append_strike()->set_val(xmlbind::opt_bool((rec.style & 8) != 0));
            if (rec.IsSet(CSCF_TEXTCOLOR))
                font->append_color()->set_rgb(xmlbind::opt_u32(Argb(PaletteIndexToRGB(rec.GetTextColor()))));
            if (rec.IsSet(CSCF_UNDERLINE))
                font->append_u()->set_val(xmlbind::opt_u32((rec.style & 4) ? kUnderlineSingle : kUnderlineNone));
        }
        if (format.Engine().IsNumberFormat()) {
            auto* nf = dxf->new_numFmt();
            nf->set_numFmtId(xmlbind::opt_u32(NumFmtId(format, ctx)));
            nf->set_formatCode(xmlbind::opt_string(format.GetNumberFormatText(ctx)));
        }
        if (rec.IsSet(CSCF_BACKGROUND)) {
            // Readers take a difference fill's colour from bgColor, others from fgColor.
            const std::uint32_t rgb = Argb(PaletteIndexToRGB(rec.background));
            auto* pattern = dxf->new_fill()->new_patternFill();
            pattern->set_patternType(xmlbind::opt_u32(kPatternSolid));
            pattern->new_fgColor()->set_rgb(xmlbind::opt_u32(rgb));
            pattern->new_bgColor()->set_rgb(xmlbind::opt_u32(rgb));
        }
        if (rec.flags & CSCF_BORDERS)
            WriteBorderSides(dxf->new_border(), rec);
        dxfs->set_count(xmlbind::opt_u32(dxfs->dxf_count()));
        return dxfs->dxf_count() - 1;
    }

    // Whether two conditional formats say the same: operators, formula texts and formats.
    bool SameConditions(const CSConditionalFormat& a, const CSConditionalFormat& b, cells::CTX& ctx)
    {
        if (a.GetConditionCount() != b.GetConditionCount())
            return false;
        for (int i = 0; i < a.GetConditionCount(); ++i) {
            const CSCondition& x = *a.GetCondition(i);
            const CSCondition& y = *b.GetCondition(i);
            if (x.op != y.op || !x.format != !y.format ||
                PrintFormula(r.workbook, ctx, x.first.get()) != PrintFormula(r.workbook, ctx, y.first.get()) ||
                PrintFormula(r.workbook, ctx, x.second.get()) != PrintFormula(r.workbook, ctx, y.second.get()))
                return false;
            if (x.format && (!CSCellFormat::IsEqual(x.format->Record(), y.format->Record()) ||
                             !(x.format->Engine() == y.format->Engine())))
                return false;
        }
        return true;
    }

    // One conditionalFormatting over a range: each condition a rule in list order, each
    // stopping the ones after it (the program shows the first condition that holds).
    void WriteConditionalFormatting(sml::C_CT_Worksheet* ws, const CSConditionalFormat& cf, const RECT& area,
                                    int& priority, cells::CTX& ctx)
    {
        // Operators by condition operator (between … less or equal).
        static constexpr std::uint32_t kOperators[9] = {0, 7, 8, 3, 4, 6, 1, 5, 2};
        sml::C_CT_ConditionalFormatting* out = nullptr;
        for (int i = 0; i < cf.GetConditionCount(); ++i) {
            const CSCondition& c = *cf.GetCondition(i);
            if (c.op > CSCOND_LESSEQUAL || !c.first)
                continue;
            const std::u16string first = PrintFormula(r.workbook, ctx, c.first.get());
            const bool two = c.op == CSCOND_BETWEEN || c.op == CSCOND_NOTBETWEEN;
            const std::u16string second = two ? PrintFormula(r.workbook, ctx, c.second.get()) : std::u16string();
            if (first.empty() || (two && second.empty()))
                continue;
            if (!out) {
                out = ws->append_conditionalFormatting();
                std::u16string ref = CSCellName(area.left, area.top);
                if (area.right != area.left || area.bottom != area.top)
                    ref += u":" + CSCellName(area.right, area.bottom);
                out->set_sqref(xmlbind::opt_string(ref));
            }
            auto* rule = out->append_cfRule();
            rule->set_type(xmlbind::opt_u32(c.op == CSCOND_FORMULA ? kCfExpression : kCfCellIs));
            if (c.format)
                rule->set_dxfId(xmlbind::opt_u32(DxfIndex(*c.format, ctx)));
            rule->set_priority(xmlbind::opt_i32(priority++));
            rule->set_stopIfTrue(xmlbind::opt_bool(true));
            if (c.op != CSCOND_FORMULA)
                rule->set_operator_(xmlbind::opt_u32(kOperators[c.op]));
            rule->append_formula()->set_value(xmlbind::opt_string(first));
            if (two)
                rule->append_formula()->set_value(xmlbind::opt_string(second));
        }
    }

    // The cells' own conditional formats as rectangles of copies moved from their top left
    // cell; then the columns', the rows' and the sheet's (each line's as it is written).
    // Priorities follow the order in which the program looks for a cell's conditions.
    void WriteConditionalFormats(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        cells::CTX& ctx = *sheet.ctx();
        int priority = 1;
        const auto areas = CellRectangles<CSConditionalFormat>(
            conditional, [&](const CSConditionalFormat& anchor, int dc, int dr, const CSConditionalFormat& other) {
                CSConditionalFormat moved(anchor);
                MoveConditions(moved, dc, dr);
                return SameConditions(moved, other, ctx);
            });
        for (const auto& [rect, anchor] : areas)
            WriteConditionalFormatting(ws, *anchor, rect, priority, ctx);
        for (const bool rows : {false, true})
            ConditionalFormatLineRuns(
                sheet, rows,
                [&](const CSConditionalFormat& a, const CSConditionalFormat& b) { return SameConditions(a, b, ctx); },
                [&](int first, int last, const CSConditionalFormat& cf) {
                    const RECT area =
                        rows ? RECT{0, first, sheet.GetLastColumn(), last} : RECT{first, 0, last, sheet.GetLastRow()};
                    WriteConditionalFormatting(ws, cf, area, priority, ctx);
                });
        if (const CSConditionalFormat* cf = sheet.GetDefaultRecord().GetConditionalFormat())
            WriteConditionalFormatting(ws, *cf, RECT{0, 0, sheet.GetLastColumn(), sheet.GetLastRow()}, priority, ctx);
    }

    // ---- data validation ----

    // A rule's criterion as SpreadsheetML formula text: a literal list quoted with its items
    // joined by ",", a constant as its literal, a formula printed; empty when it does not parse.
    std::u16string CriterionText(const std::u16string& text, bool list, cells::CTX& ctx)
    {
        if (text.empty())
            return {};
        CCCellValue value;
        CCFormula* raw = nullptr;
        if (_Parse(ctx, text.c_str(), value, &raw) != 1) {
            const std::unique_ptr<CCFormula> formula(raw);
            return formula ? PrintFormula(r.workbook, ctx, formula.get()) : std::u16string();
        }
        delete raw;
        auto quoted = [](std::u16string_view s) {
            std::u16string out = u"\"";
            for (char16_t c : s)
                out += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
            return out + u"\"";
        };
        if (list) {
            const char16_t separator = GetListSeparartor(ctx);
            std::u16string items;
            size_t start = 0;
            while (start <= text.size()) {
                const size_t end = std::min(text.find(separator, start), text.size());
                std::u16string_view item = std::u16string_view(text).substr(start, end - start);
                while (!item.empty() && item.front() == u' ')
                    item.remove_prefix(1);
                while (!item.empty() && item.back() == u' ')
                    item.remove_suffix(1);
                items += (start ? u"," : u"") + std::u16string(item);
                start = end + 1;
            }
            return quoted(items);
        }
        if (value.IsLogical())
            return value.GetDouble() != 0 ? u"TRUE" : u"FALSE";
        if (value.IsNumber())
            return NumberText(value.GetDouble());
        if (value.IsText())
            return quoted(value.GetText().str());
        return {};
    }

    static bool SameRule(const CSValidationRule& a, const CSValidationRule& b)
    {
        return a.type == b.type && a.op == b.op && a.formula1 == b.formula1 && a.formula2 == b.formula2 &&
               !a.ignoreBlank == !b.ignoreBlank && !a.inCellList == !b.inCellList && !a.showInput == !b.showInput &&
               a.inputTitle == b.inputTitle && a.inputMessage == b.inputMessage && !a.showError == !b.showError &&
               a.errorTitle == b.errorTitle && a.errorMessage == b.errorMessage && a.errorStyle == b.errorStyle;
    }

    // The sheet's validation rules as rectangles of rules equal to the top left one's moved to
    // them, each a dataValidation with its criteria, messages and alert.
    void WriteDataValidations(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        if (sheet.GetValidationRules().empty())
            return;
        // Operators by rule operator (between … less or equal).
        static constexpr std::uint32_t kOperators[8] = {1, 2, 3, 4, 7, 5, 8, 6};
        cells::CTX& ctx = *sheet.ctx();
        std::vector<std::tuple<int, int, const CSValidationRule*>> rules;
        for (const auto& [key, rule] : sheet.GetValidationRules())
            rules.emplace_back(int(key & 0xFFFF), int(key >> 16), rule.get());
        std::sort(rules.begin(), rules.end());
        const auto areas = CellRectangles<CSValidationRule>(
            rules, [&](const CSValidationRule& anchor, int dc, int dr, const CSValidationRule& other) {
                CSValidationRule moved(anchor);
                moved.OffsetFormulaTexts(dc, dr, 0, 0, ctx);
                return SameRule(moved, other);
            });
        sml::C_CT_DataValidations* list = nullptr;
        for (const auto& [area, rule] : areas) {
            if (rule->type > CSVT_CUSTOM || rule->op > CSVO_LESSEQUAL)
                continue;
            const bool isList = rule->type == CSVT_LIST;
            const bool two = (rule->op == CSVO_BETWEEN || rule->op == CSVO_NOTBETWEEN) && rule->type != CSVT_CUSTOM &&
                             !isList && rule->type != CSVT_ANY;
            const std::u16string first = rule->type == CSVT_ANY ? std::u16string() : CriterionText(rule->formula1, isList, ctx);
            const std::u16string second = two ? CriterionText(rule->formula2, false, ctx) : std::u16string();
            // A rule whose criteria do not read is no rule a peer could keep.
            if (rule->type != CSVT_ANY && (first.empty() || (two && second.empty())))
                continue;
            if (!list)
                list = ws->new_dataValidations();
            auto* out = list->append_dataValidation();
            if (rule->type != CSVT_ANY)
                out->set_type(xmlbind::opt_u32(std::uint32_t(rule->type) + 1));
            if (rule->errorStyle != CSVS_STOP && rule->errorStyle >= 0 && rule->errorStyle <= CSVS_INFORMATION)
                out->set_errorStyle(xmlbind::opt_u32(std::uint32_t(rule->errorStyle) + 1));
            if (rule->type != CSVT_ANY && rule->type != CSVT_LIST && rule->type != CSVT_CUSTOM && rule->op != CSVO_BETWEEN)
                out->set_operator_(xmlbind::opt_u32(kOperators[rule->op]));
            if (rule->ignoreBlank)
                out->set_allowBlank(xmlbind::opt_bool(true));
            // showDropDown set hides the list's arrow.
            if (isList && !rule->inCellList)
                out->set_showDropDown(xmlbind::opt_bool(true));
            if (rule->showInput)
                out->set_showInputMessage(xmlbind::opt_bool(true));
            if (rule->showError)
                out->set_showErrorMessage(xmlbind::opt_bool(true));
            if (!rule->errorTitle.empty())
                out->set_errorTitle(xmlbind::opt_string(rule->errorTitle));
            if (!rule->errorMessage.empty())
                out->set_error(xmlbind::opt_string(rule->errorMessage));
            if (!rule->inputTitle.empty())
                out->set_promptTitle(xmlbind::opt_string(rule->inputTitle));
            if (!rule->inputMessage.empty())
                out->set_prompt(xmlbind::opt_string(rule->inputMessage));
            std::u16string ref = CSCellName(area.left, area.top);
            if (area.right != area.left || area.bottom != area.top)
                ref += u":" + CSCellName(area.right, area.bottom);
            out->set_sqref(xmlbind::opt_string(ref));
            if (!first.empty())
                out->new_formula1()->set_value(xmlbind::opt_string(first));
            if (two)
                out->new_formula2()->set_value(xmlbind::opt_string(second));
        }
        if (list)
            list->set_count(xmlbind::opt_u32(list->dataValidation_count()));
    }

    // Manual page breaks: the sheet marks a page's last line, SpreadsheetML the next page's first.
    void WritePageBreaks(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        for (const bool rows : {true, false}) {
            const int last = rows ? sheet.GetLastRowRecord() : sheet.GetLastColumnRecord();
            sml::C_CT_PageBreak* list = nullptr;
            for (int i = 0; i <= last; ++i) {
                if (!(rows ? sheet.GetRowPageBreak(i) : sheet.GetColumnPageBreak(i)))
                    continue;
                if (!list)
                    list = rows ? ws->new_rowBreaks() : ws->new_colBreaks();
                auto* brk = list->append_brk();
                brk->set_id(xmlbind::opt_u32(std::uint32_t(i + 1)));
                brk->set_max(xmlbind::opt_u32(rows ? 16383u : 1048575u));
                brk->set_man(xmlbind::opt_bool(true));
            }
            if (list) {
                list->set_count(xmlbind::opt_u32(list->brk_count()));
                list->set_manualBreakCount(xmlbind::opt_u32(list->brk_count()));
            }
        }
    }

    // A protected sheet: its cells' contents, its objects and scenarios, as peers protect a
    // sheet by default; a password as its salted hash only.
    static void WriteSheetProtection(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        auto* p = ws->new_sheetProtection();
        if (const std::u16string& password = sheet.GetPassword(); !password.empty()) {
            const SheetPasswordHash hash = HashSheetPassword(password);
            p->set_algorithmName(xmlbind::opt_string(u"SHA-512"));
            p->set_hashValue(xmlbind::opt_string(hash.hash));
            p->set_saltValue(xmlbind::opt_string(hash.salt));
            p->set_spinCount(xmlbind::opt_u32(hash.spinCount));
        }
        p->set_sheet(xmlbind::opt_bool(true));
        p->set_objects(xmlbind::opt_bool(true));
        p->set_scenarios(xmlbind::opt_bool(true));
    }

    // A band's codes, its sections' fonts given against the styles' first font (Calibri 11),
    // which a reader takes for a band without font codes.
    static std::u16string HeaderFooterText(const CSHeaderFooterData& data)
    {
        return calcxls::HeaderFooterCodes(data, calcxls::HeaderFooterBaseFont(u"Calibri", 11));
    }

    bool SaveSheet(CSDoc& sheet, int index)
    {
        std::u16string relId;
        pkgzip::Part* part = AddPart(u"/xl/worksheets/sheet" + Decimal(index + 1) + u".xml",
                                     kType + u"spreadsheetml.worksheet+xml", u"worksheet", &relId);
        if (!part)
            return false;
        auto* ws = Create<sml::C_CT_Worksheet>(r.io);
        auto* entry = book->new_sheets()->append_sheet();
        entry->set_name(xmlbind::opt_string(std::u16string(r.workbook->GetSheetName(index).GetString())));
        entry->set_sheetId(xmlbind::opt_u32(book->new_sheets()->sheet_count()));
        entry->set_id(xmlbind::opt_string(relId));
        if (!sheet.IsShown())
            entry->set_state(xmlbind::opt_u32(kSheetHidden));
        WriteSheetView(ws, sheet, index);
        // The tab's colour is the sheet's default background where it is not the program's.
        if (sheet.HasTabColor() &&
            sheet.GetTabColor() != PaletteIndexToRGB(NearestAppPaletteIndex(CSAppSettings::Get().backgroundColor)))
            ws->new_sheetPr()->new_tabColor()->set_rgb(xmlbind::opt_u32(Argb(sheet.GetTabColor())));
        auto* format = ws->new_sheetFormatPr();
        format->set_defaultColWidth(xmlbind::opt_double(Characters(sheet.GetDefaultColumnWidth())));
        format->set_defaultRowHeight(xmlbind::opt_double(Points(sheet.GetDefaultRowHeight())));
        format->set_customHeight(xmlbind::opt_bool(true));
        WriteColumns(ws, sheet);
        WriteCells(ws, sheet);
        if (!WriteKeptHyperlinks(ws, sheet, part, r.workbook->FileLinks()))
            return false;
        if (sheet.IsProtected())
            WriteSheetProtection(ws, sheet);
        // The auto-filter's range (its header row first); the rows its criteria hid are written
        // hidden, the criteria themselves are not.
        if (sheet.HasAutoFilter()) {
            const CSRange f = sheet.GetFilterRange();
            if (f.left >= 0 && f.top >= 0 && f.right >= f.left && f.bottom >= f.top)
                ws->new_autoFilter()->set_ref(xmlbind::opt_string(CSCellName(f.left, f.top) + u":" + CSCellName(f.right, f.bottom)));
        }
        WriteConditionalFormats(ws, sheet);
        conditional.clear();
        WriteDataValidations(ws, sheet);
        // The page as the sheet prints it: gridlines and headings, centring, error values.
        const SSPrintViewOptions printed = sheet.GetPrintOptions();
        const bool headings = printed.Get(SSOPT_COLUMN_HEADINGS) || printed.Get(SSOPT_ROW_HEADINGS);
        const bool across = sheet.GetPageCentredAcross(), down = sheet.GetPageCentredDown();
        if (printed.Get(SSOPT_GRID) || headings || across || down) {
            auto* po = ws->new_printOptions();
            if (across)
                po->set_horizontalCentered(xmlbind::opt_bool(true));
            if (down)
                po->set_verticalCentered(xmlbind::opt_bool(true));
            if (printed.Get(SSOPT_GRID))
                po->set_gridLines(xmlbind::opt_bool(true));
            if (headings)
                po->set_headings(xmlbind::opt_bool(true));
        }
        // The sheet keeps its margins as for a portrait page; the file gives the printed page's.
        auto margins = sheet.GetMargins();
        if (sheet.GetOrientation() == 2)
            margins = {margins[1], margins[0], margins[3], margins[2]};
        auto* pm = ws->new_pageMargins();
        pm->set_left(xmlbind::opt_double(margins[0] / 96.0));
        pm->set_top(xmlbind::opt_double(margins[1] / 96.0));
        pm->set_right(xmlbind::opt_double(margins[2] / 96.0));
        pm->set_bottom(xmlbind::opt_double(margins[3] / 96.0));
        // The bands print at the sheet's own distances (read from the file, or set by the user):
        // writing anything else would move them in the next reader and lose an opened file's.
        pm->set_header(xmlbind::opt_double(std::max(sheet.GetHeader().offset, 0) / 96.0));
        pm->set_footer(xmlbind::opt_double(std::max(sheet.GetFooter().offset, 0) / 96.0));
        auto* setup = ws->new_pageSetup();
        setup->set_orientation(xmlbind::opt_u32(sheet.GetOrientation() == 1 ? kPortrait : kLandscape));
        setup->set_paperSize(xmlbind::opt_u32(std::uint32_t(sheet.GetPaperSize())));
        setup->set_firstPageNumber(xmlbind::opt_u32(std::uint32_t(std::max(0, sheet.GetFirstPageNumber()))));
        if (!sheet.GetPagesDownFirst())
            setup->set_pageOrder(xmlbind::opt_u32(kOverThenDown));
        const auto scaling = sheet.GetScaling();
        if (scaling[1] == 1)
            setup->set_scale(xmlbind::opt_u32(std::uint32_t(std::clamp(scaling[2], 10, 400))));
        else if (scaling[1] == 2) {
            setup->set_fitToWidth(xmlbind::opt_u32(std::uint32_t(std::max(0, scaling[3]))));
            setup->set_fitToHeight(xmlbind::opt_u32(std::uint32_t(std::max(0, scaling[4]))));
            // Without the sheet's fitToPage readers print at the scale and take no page counts.
            ws->new_sheetPr()->new_pageSetUpPr()->set_fitToPage(xmlbind::opt_bool(true));
        }
        // Without useFirstPageNumber readers number pages from 1.
        if (sheet.GetFirstPageNumber() != 1)
            setup->set_useFirstPageNumber(xmlbind::opt_bool(true));
        if (!printed.Get(SSOPT_ERRORS))
            setup->set_errors(xmlbind::opt_u32(kErrorsBlank));
        WritePageBreaks(ws, sheet);
        auto* hf = ws->new_headerFooter();
        hf->new_oddHeader()->set_value(xmlbind::opt_string(HeaderFooterText(sheet.GetHeader())));
        hf->new_oddFooter()->set_value(xmlbind::opt_string(HeaderFooterText(sheet.GetFooter())));
        if (!sheet.GetHeader().scaleWithSheet || !sheet.GetFooter().scaleWithSheet)
            hf->set_scaleWithDoc(xmlbind::opt_bool(false));
        if (!WriteSheetDrawing(r, *ws, sheet, index, *part) || !WriteLegacyDrawing(ws, sheet, index, part))
            return false;
        const bool ok = SaveSheetPart(part, ws);
        r.ResetSheetState();
        return ok;
    }

    // ---- comments: the comments part and the legacy drawing of their notes ----

    static std::u16string UserName()
    {
        const CString name = ::GetUserNameW();
        return name.IsEmpty() ? std::u16string(u"Author") : std::u16string(name.GetString(), size_t(name.GetLength()));
    }

    static std::string Anchor(CSDoc& sheet, const CRect& rect)
    {
        // Corner cells and the offsets into them, in pixels.
        const int c1 = sheet.ColumnAtOffset(DWORD(std::max(0, int(rect.left))));
        const int r1 = sheet.RowAtOffset(DWORD(std::max(0, int(rect.top))));
        const int c2 = sheet.ColumnAtOffset(DWORD(std::max(0, int(rect.right))));
        const int r2 = sheet.RowAtOffset(DWORD(std::max(0, int(rect.bottom))));
        const int x1 = std::max(0, int(rect.left) - int(sheet.ColumnSpanWidth(c1, 0, false)));
        const int y1 = std::max(0, int(rect.top) - int(sheet.RowSpanHeight(r1, 0, false)));
        const int x2 = std::max(0, int(rect.right) - int(sheet.ColumnSpanWidth(c2, 0, false)));
        const int y2 = std::max(0, int(rect.bottom) - int(sheet.RowSpanHeight(r2, 0, false)));
        return std::to_string(c1) + ", " + std::to_string(x1) + ", " + std::to_string(r1) + ", " + std::to_string(y1) +
               ", " + std::to_string(c2) + ", " + std::to_string(x2) + ", " + std::to_string(r2) + ", " +
               std::to_string(y2);
    }

    // An embedded object as written: its place, its compound file and its ProgID; an object no
    // server here runs, the picture and frame its file gave it.
    struct Embedded {
        CRect rect;
        std::vector<std::uint8_t> bytes; // empty when the object could not be saved
        std::string progId;
        HENHMETAFILE picture = nullptr;
        bool kept = false; // the object keeps its file's look: its frame (none at width 0)
        COLORREF frameColour = 0;
        double frameWidth = 0;
    };

    // The legacy shape's picture of an object: its metafile as a media part the drawing links
    // to; empty when it has none or the part cannot be made.
    std::string ShapePicture(HENHMETAFILE picture, pkgzip::Part* vml)
    {
        const UINT size = picture ? GetEnhMetaFileBits(picture, 0, nullptr) : 0;
        if (!size)
            return {};
        std::vector<BYTE> bits(size);
        if (GetEnhMetaFileBits(picture, size, bits.data()) != size)
            return {};
        pkgzip::Part* media = r.package->create_part(u"/xl/media/image" + Decimal(++r.media) + u".emf", u"image/x-emf");
        pkgzip::Relationship* link = media ? vml->relationships().add(media, kRel + u"image") : nullptr;
        xmlbind::stream_ptr stream = media ? media->stream() : nullptr;
        if (!link || !stream)
            return {};
        stream->write(bits.data(), bits.size());
        return "<v:imagedata o:relid=\"" + qvwin::ToUtf8(link->id()) + "\" o:title=\"\"/>";
    }

    // An embedded object of the drawing layer saved into a fresh compound file in memory.
    // Nothing for an empty frame (no object behind it).
    static std::optional<Embedded> DrawingEmbedding(const TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c)
    {
        Embedded out;
        if (TPtr<qvo::I_anchor> a = qvo::query<qvo::I_anchor>(object)) {
            const qvo::DRect box = qvo::zoo::rect::normalised(a->get_rect(c));
            out.rect = CRect(int(box.x0), int(box.y0), int(box.x1), int(box.y1));
        }
        TPtr<qvo::zoo::ole::I_ole_object> ole = qvo::query<qvo::zoo::ole::I_ole_object>(calcdraw::GetDrawingOleObject(object, c));
        IOleObject* com = ole ? ole->get_com_object() : nullptr;
        if (!com)
            return std::nullopt;
        IPersistStorage* persist = nullptr;
        if (FAILED(com->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))) || !persist)
            return out;
        CLSID clsid{};
        ole->get_clsid(&clsid);
        out.progId = xlsxembed::ProgIdOf(clsid);
        ILockBytes* lock = nullptr;
        IStorage* storage = nullptr;
        if (SUCCEEDED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock)) &&
            SUCCEEDED(StgCreateDocfileOnILockBytes(lock, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage)) &&
            SUCCEEDED(OleSave(persist, storage, FALSE)) && SUCCEEDED(persist->SaveCompleted(storage)) &&
            SUCCEEDED(storage->Commit(0)))
            out.bytes = xlsxembed::LockBytes(lock);
        if (storage)
            storage->Release();
        if (lock)
            lock->Release();
        persist->Release();
        return out;
    }

    // The drawing-layer note of a comment; empty when it has none.
    static TPtr<qvo::I_base_object> NoteOf(CSDoc& sheet, const CSCommentData& comment)
    {
        STUB_sheet* stub = calcdraw::FindSheetStub(sheet);
        if (!stub || !comment.GetNoteId())
            return {};
        if (TPtr<qvo::I_the_object> found = stub->comment_find(stub->Context(), comment.GetNoteId()))
            return qvo::query<qvo::I_base_object>(found);
        return stub->RememberedNote(comment.GetNoteId());
    }

    // The comments part and the sheet's legacy drawing: hidden notes of the comments, then the
    // shapes of the embedded objects with their embedding parts. Shape ids are 1024 per sheet
    // number plus the shape's place.
    bool WriteLegacyDrawing(sml::C_CT_Worksheet* ws, CSDoc& sheet, int index, pkgzip::Part* sheetPart)
    {
        std::vector<CSCell*> noted;
        int lastCol = 0, lastRow = 0;
        sheet.GetLastCell(lastCol, lastRow);
        for (int row = 0; row <= lastRow; ++row) {
            if (!sheet.HasCellsInRow(row))
                continue;
            for (int col = 0; col <= lastCol; ++col)
                if (CSCell* cell = sheet.FindCell(WORD(row), BYTE(col)); cell && cell->GetComment())
                    noted.push_back(cell);
        }
        std::vector<Embedded> objects;
        POSITION pos = r.workbook->GetStartPosition();
        while (pos)
            if (auto* rect = dynamic_cast<CQVOleRectItem*>(r.workbook->GetNextItem(pos)))
                if (auto* item = dynamic_cast<CSCntrItem*>(rect->GetOleItem()); item && item->m_sheetIndex == index) {
                    Embedded e{item->m_rect, xlsxembed::EmbeddingBytes(*rect), xlsxembed::ProgIdOf(rect->GetItemStorage())};
                    if (e.progId.empty())
                        e.progId = qvwin::ToUtf8(item->GetFileProgId());
                    // Without a server here the object shows the picture and frame its file
                    // gave it: they go back with it (a package's icon and label were lost).
                    if (!rect->GetOleObject()) {
                        e.kept = true;
                        e.picture = item->GetPreview();
                        e.frameColour = item->GetFrameColour();
                        e.frameWidth = item->GetFrameWidth();
                    }
                    objects.push_back(std::move(e));
                }
        // The sheet's embedded objects, those inside groups at their own places.
        if (STUB_sheet* stub = calcdraw::FindSheetStub(sheet)) {
            const qvo::ctx::c_ctx c = stub->Context();
            std::vector<TPtr<qvo::I_base_object>> todo = stub->Objects().items();
            for (size_t i = 0; i < todo.size(); ++i) {
                if (TPtr<qvo::I_base_object_holder> group = qvo::query<qvo::I_base_object_holder>(todo[i]);
                    group && todo[i]->get_kind(c) == qvo::kind_group) {
                    std::unique_ptr<qvo::object_iterator> it(group->iterate());
                    for (; it && !it->is_done(); it->next()) {
                        TPtr<qvo::I_base_object> member;
                        it->current(member);
                        if (member)
                            todo.push_back(member);
                    }
                    continue;
                }
                if (calcdraw::GetObjectKind(todo[i], c) == calcdraw::kind_ole)
                    if (std::optional<Embedded> made = DrawingEmbedding(todo[i], c))
                        objects.push_back(std::move(*made));
            }
        }
        if (noted.empty() && objects.empty())
            return true;
        const std::u16string n = Decimal(index + 1);
        pkgzip::Part* vml = r.package->create_part(u"/xl/drawings/vmlDrawing" + n + u".vml", kType + u"vmlDrawing");
        pkgzip::Relationship* vmlRel = vml ? sheetPart->relationships().add(vml, kRel + u"vmlDrawing") : nullptr;
        if (!vmlRel) {
            r.error = "cannot create a part";
            return false;
        }
        std::string shapes;
        int shapeId = 1024 * (index + 1) + 1;
        if (!noted.empty()) {
            pkgzip::Part* part = r.package->create_part(u"/xl/comments" + n + u".xml", kType + u"spreadsheetml.comments+xml");
            if (!part) {
                r.error = "cannot create a part";
                return false;
            }
            sheetPart->relationships().add(part, kRel + u"comments");
            auto* comments = Create<sml::C_CT_Comments>(r.io);
            comments->new_authors()->append_author()->set_value(xmlbind::opt_string(UserName()));
            auto* list = comments->new_commentList();
            for (CSCell* cell : noted) {
                auto* comment = list->append_comment();
                comment->set_ref(xmlbind::opt_string(CSCellName(cell->GetCol(), cell->GetRow())));
                comment->set_authorId(xmlbind::opt_u32(0u));
                // The note's rich text and place where the comment has one; else the comment's
                // text, its note right of the cell, three columns wide and four rows high.
                const int col = cell->GetCol(), row = cell->GetRow();
                std::string anchor = std::to_string(col + 1) + ", 15, " + std::to_string(std::max(0, row - 1)) +
                                     ", 10, " + std::to_string(col + 3) + ", 15, " + std::to_string(row + 3) + ", 4";
                std::vector<TextRun> runs;
                if (TPtr<qvo::I_base_object> note = NoteOf(sheet, *cell->GetComment())) {
                    const qvo::ctx::c_ctx c = calcdraw::FindSheetStub(sheet)->Context();
                    if (TPtr<qvo::I_anchor> a = qvo::query<qvo::I_anchor>(note)) {
                        const qvo::DRect box = qvo::zoo::rect::normalised(a->get_rect(c));
                        anchor = Anchor(sheet, CRect(int(box.x0), int(box.y0), int(box.x1), int(box.y1)));
                    }
                    TPtr<qvo::I_the_object> shell = qvo::query<qvo::I_the_object>(note);
                    if (TPtr<qvo::zoo::text::I_text_item> text =
                            shell ? qvo::query<qvo::zoo::text::I_text_item>(shell->find_decorator(c, u"text"))
                                  : TPtr<qvo::zoo::text::I_text_item>())
                    {
                        runs = RunsOfRichText(c, text->get_rich_text(c).get(),
                                              qvo::zoo::text::buffer_text(text->get_plain_text(c).get()));
                        DropPlainFormats(c, runs);
                    }
                }
                if (runs.empty())
                    runs.push_back(MakeTextRun(cell->GetComment()->GetText()));
                // A carriage return would go out as "_x000d_", which peers do not take as a break.
                ParagraphMarksAsLineFeeds(runs);
                WriteRichTextRuns(*comment->new_text(), runs);
                shapes += "<v:shape id=\"_x0000_s" + std::to_string(shapeId++) +
                          "\" type=\"#_x0000_t202\" style=\"position:absolute;margin-left:80pt;margin-top:2pt;"
                          "width:108pt;height:59.25pt;z-index:1;visibility:hidden\" fillcolor=\"#ffffe1\" o:insetmode=\"auto\">"
                          "<v:fill color2=\"#ffffe1\"/><v:shadow on=\"t\" color=\"black\" obscured=\"t\"/>"
                          "<v:path o:connecttype=\"none\"/><v:textbox style=\"mso-direction-alt:auto\"><div style=\"text-align:left\"></div>"
                          "</v:textbox><x:ClientData ObjectType=\"Note\"><x:MoveWithCells/><x:SizeWithCells/><x:Anchor>" +
                          anchor + "</x:Anchor><x:AutoFill>False</x:AutoFill><x:Row>" + std::to_string(row) +
                          "</x:Row><x:Column>" + std::to_string(col) + "</x:Column></x:ClientData></v:shape>";
            }
            if (!Save(part, comments, u"comments"))
                return false;
        }
        sml::C_CT_OleObjects* oleObjects = objects.empty() ? nullptr : ws->new_oleObjects();
        for (const Embedded& object : objects) {
            const std::vector<std::uint8_t>& bytes = object.bytes;
            if (bytes.empty()) {
                r.error = "an embedded object could not be saved";
                return false;
            }
            // Embedding names are unique in the package: one counter over all sheets.
            const std::u16string name = u"/xl/embeddings/oleObject" + Decimal(++r.embeddings) + u".bin";
            pkgzip::Part* part = r.package->create_part(name, kType + u"oleObject");
            pkgzip::Relationship* rel = part ? sheetPart->relationships().add(part, kRel + u"oleObject") : nullptr;
            xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
            if (!rel || !stream) {
                r.error = "cannot create a part";
                return false;
            }
            stream->write(bytes.data(), bytes.size());
            auto* entry = oleObjects->append_oleObject();
            if (!object.progId.empty())
                entry->set_progId(xmlbind::opt_string(U16(object.progId)));
            entry->set_shapeId(xmlbind::opt_u32(std::uint32_t(shapeId)));
            entry->set_id(xmlbind::opt_string(rel->id()));
            std::string stroke = " stroked=\"t\"";
            if (object.kept && object.frameWidth <= 0) {
                stroke = " stroked=\"f\"";
            } else if (object.kept) {
                char colour[8];
                std::snprintf(colour, sizeof colour, "#%02X%02X%02X", GetRValue(object.frameColour),
                              GetGValue(object.frameColour), GetBValue(object.frameColour));
                stroke += std::string(" strokecolor=\"") + colour + "\" strokeweight=\"" +
                          qvwin::ToUtf8(xmlbind::print_double(object.frameWidth)) + "pt\"";
            }
            shapes += "<v:shape id=\"_x0000_s" + std::to_string(shapeId++) +
                      "\" type=\"#_x0000_t75\" style=\"position:absolute;width:" +
                      std::to_string(object.rect.Width() * 3 / 4) + "pt;height:" +
                      std::to_string(object.rect.Height() * 3 / 4) + "pt;z-index:2\" filled=\"t\"" + stroke + ">" +
                      ShapePicture(object.picture, vml) +
                      "<x:ClientData ObjectType=\"Pict\"><x:SizeWithCells/><x:Anchor>" +
                      Anchor(sheet, object.rect) + "</x:Anchor><x:CF>Pict</x:CF><x:AutoPict/></x:ClientData></v:shape>";
        }
        xmlbind::stream_ptr stream = vml->stream();
        if (!stream)
            return false;
        stream->write(std::string_view(
            "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
            "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><o:shapelayout v:ext=\"edit\"><o:idmap v:ext=\"edit\" "
            "data=\"" + std::to_string(index + 1) + "\"/></o:shapelayout>"
            "<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
            "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
            "o:connecttype=\"rect\"/></v:shapetype>"
            "<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
            "path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke joinstyle=\"miter\"/>"
            "<v:path o:extrusionok=\"f\" gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>"));
        stream->write(shapes);
        stream->write(std::string_view("</xml>"));
        ws->new_legacyDrawing()->set_id(xmlbind::opt_string(vmlRel->id()));
        return true;
    }

    // ---- names ----

    std::u16string AreaText(const CCRef* ref, int sheet)
    {
        std::u16string sheetName;
        const CCRef* inner = ref;
        if (ref->GetType() == RK_3D) {
            auto* r3 = static_cast<const CCRef3D*>(ref);
            auto* owner = dynamic_cast<CCSheet*>(CCCellManager::FromId(r3->GetSheetId()));
            if (!owner)
                return {};
            sheetName = owner->GetSheetName();
            inner = r3->GetRef();
        } else if (ref->GetType() == RK_REMOTE) {
            auto* remote = static_cast<const CCRemoteRef*>(ref);
            if (!remote->IsSheetLink())
                return {};
            std::u16string item = remote->GetItem().str();
            for (size_t at = item.find(u".."); at != std::u16string::npos; at = item.find(u"..", at + 1))
                item.replace(at, 2, u":");
            return PrintSheetQualified(std::u16string(remote->GetSheetName()), item);
        } else {
            sheetName = r.workbook->GetSheetName(sheet >= 0 && sheet < r.workbook->GetSheetCount() ? sheet : 0).GetString();
        }
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!inner || !inner->GetRect(c1, r1, c2, r2))
            return {};
        auto abs = [](int col, int row) { return u"$" + ColumnLetters(col) + u"$" + Decimal(row + 1); };
        std::u16string cellsText = abs(c1, r1);
        if (c1 != c2 || r1 != r2)
            cellsText += u":" + abs(c2, r2);
        return PrintSheetQualified(sheetName, cellsText);
    }

    static std::u16string PrintSheetQualified(const std::u16string& sheet, const std::u16string& cellsText)
    {
        std::u16string quoted = u"'";
        for (char16_t c : sheet) {
            quoted += c;
            if (c == u'\'')
                quoted += u'\'';
        }
        return quoted + u"'!" + cellsText;
    }

    // The iteration settings the file gave, as they came.
    void WriteCalculation()
    {
        const CSFileLinks& links = r.workbook->FileLinks();
        if (!links.xlsxIterate && !links.xlsxIterateCount && !links.xlsxIterateDelta)
            return;
        auto* calc = book->new_calcPr();
        if (links.xlsxIterate)
            calc->set_iterate(xmlbind::opt_bool(*links.xlsxIterate));
        if (links.xlsxIterateCount)
            calc->set_iterateCount(xmlbind::opt_u32(std::uint32_t(*links.xlsxIterateCount)));
        if (links.xlsxIterateDelta)
            calc->set_iterateDelta(xmlbind::opt_double(*links.xlsxIterateDelta));
    }

    void WriteDefinedNames()
    {
        auto* names = book->new_definedNames();
        CSNameManager& manager = r.workbook->GetNameManager();
        std::vector<std::u16string> list;
        manager.GetNameList(list);
        for (const std::u16string& name : list) {
            const CSNamedRegion* region = manager.FindName(name);
            if (!region || region->areas.GetCount() == 0)
                continue;
            // Areas are joined with SpreadsheetML's "," whatever the engine's list separator.
            std::u16string text;
            bool ok = true;
            for (int i = 0; i < region->areas.GetCount() && ok; ++i) {
                const std::u16string area = AreaText(region->areas.GetAt(i), region->sheet);
                ok = !area.empty();
                text += (i ? u"," : u"") + area;
            }
            if (!ok)
                continue;
            auto* entry = names->append_definedName();
            entry->set_name(xmlbind::opt_string(name));
            // A name of one sheet goes back as that sheet's, while the sheet keeps its name.
            if (const std::u16string* of = r.workbook->FileLinks().SheetOfName(name))
                if (const int at = r.workbook->FindSheetByName(*of); at >= 0)
                    entry->set_localSheetId(xmlbind::opt_u32(std::uint32_t(at)));
            entry->set_text(xmlbind::opt_string(text));
        }
        // The program prints a sheet's frozen lines on every page: peers print their titles.
        // Both kinds of names belong to their sheet.
        for (int i = 0; i < r.workbook->GetSheetCount(); ++i) {
            CSDoc* sheet = r.workbook->GetSheet(i);
            if (!sheet)
                continue;
            const std::u16string name(r.workbook->GetSheetName(i).GetString());
            // Peers find an auto-filter's rows by this hidden name (LibreOffice drops the filter
            // without it).
            if (const CSRange f = sheet->GetFilterRange(); sheet->HasAutoFilter()) {
                auto abs = [](int col, int row) { return u"$" + ColumnLetters(col) + u"$" + Decimal(row + 1); };
                auto* entry = names->append_definedName();
                entry->set_name(xmlbind::opt_string(u"_xlnm._FilterDatabase"));
                entry->set_localSheetId(xmlbind::opt_u32(std::uint32_t(i)));
                entry->set_hidden(xmlbind::opt_bool(true));
                entry->set_text(xmlbind::opt_string(PrintSheetQualified(name, abs(f.left, f.top) + u":" + abs(f.right, f.bottom))));
            }
            // The print ranges the pages come from (peers print the same pages).
            if (CSRepaginator& pages = sheet->GetRepaginator(); sheet->ArePagesFromList() && pages.GetFragmentCount() > 0) {
                auto abs = [](int col, int row) { return u"$" + ColumnLetters(col) + u"$" + Decimal(row + 1); };
                std::u16string areas;
                for (int k = 0; k < pages.GetFragmentCount(); ++k) {
                    const CSPrintRect a = pages.GetFragment(k)->GetRange();
                    // Whole columns and rows keep their short forms ("$F:$G", "$1:$5").
                    const std::u16string cells =
                        a.top == 0 && a.bottom >= sheet->GetLastRow()
                            ? u"$" + ColumnLetters(a.left) + u":$" + ColumnLetters(a.right)
                        : a.left == 0 && a.right >= sheet->GetLastColumn()
                            ? u"$" + Decimal(a.top + 1) + u":$" + Decimal(a.bottom + 1)
                            : abs(a.left, a.top) + u":" + abs(a.right, a.bottom);
                    areas += (areas.empty() ? u"" : u",") + PrintSheetQualified(name, cells);
                }
                auto* entry = names->append_definedName();
                entry->set_name(xmlbind::opt_string(u"_xlnm.Print_Area"));
                entry->set_localSheetId(xmlbind::opt_u32(std::uint32_t(i)));
                entry->set_text(xmlbind::opt_string(areas));
            }
            const auto columns = sheet->GetPrintTitlesFirst();
            const auto rows = sheet->GetPrintTitlesSecond();
            if (!columns && !rows)
                continue;
            std::u16string text;
            if (columns)
                text = PrintSheetQualified(name, u"$" + ColumnLetters(columns->first) + u":$" + ColumnLetters(columns->second));
            if (rows)
                text += (text.empty() ? u"" : u",") +
                        PrintSheetQualified(name, u"$" + Decimal(rows->first + 1) + u":$" + Decimal(rows->second + 1));
            auto* entry = names->append_definedName();
            entry->set_name(xmlbind::opt_string(u"_xlnm.Print_Titles"));
            entry->set_localSheetId(xmlbind::opt_u32(std::uint32_t(i)));
            entry->set_text(xmlbind::opt_string(text));
        }
    }

    bool Run()
    {
        r.package->content_types().add_default(u"rels", u"application/vnd.openxmlformats-package.relationships+xml");
        r.package->content_types().add_default(u"xml", u"application/xml");
        // A macro-enabled workbook (type 15) differs only in its main part's type: it holds no macros.
        const bool macroEnabled = r.workbook && r.workbook->GetFileType() == 15;
        r.workbookPart = r.package->create_part(
            u"/xl/workbook.xml", macroEnabled ? std::u16string(u"application/vnd.ms-excel.sheet.macroEnabled.main+xml")
                                              : kType + u"spreadsheetml.sheet.main+xml");
        if (!r.workbookPart)
            return false;
        pkgzip::Part* stylesPart = AddPart(u"/xl/styles.xml", kType + u"spreadsheetml.styles+xml", u"styles");
        book = Create<sml::C_CT_Workbook>(r.io);
        // The serials are written as they are held: in the workbook's date system.
        if (r.workbook->IsDate1904())
            book->new_workbookPr()->set_date1904(xmlbind::opt_bool(true));
        book->new_sheets();
        pkgzip::Part* themePart = AddPart(u"/xl/theme/theme1.xml", kType + u"theme+xml", u"theme");
        BuildStyleSheet();
        if (!stylesPart || !themePart)
            return false;
        if (xmlbind::stream_ptr stream = themePart->stream())
            stream->write(kTheme);
        else
            return false;
        WriteDefinedNames();
        WriteCalculation();
        if (!WriteExternalLinks(*r.package, r.workbookPart, book, r.workbook->FileLinks()))
            return false;
        // Without the active tab peers show the first sheet, and LibreOffice unhides it.
        if (const int active = r.workbook->GetActiveSheetIndex(); active > 0)
            book->new_bookViews()->append_workbookView()->set_activeTab(xmlbind::opt_u32(std::uint32_t(active)));
        const int count = r.workbook->GetSheetCount();
        for (int i = 0; i < count; ++i) {
            CSDoc* sheet = r.workbook->GetSheet(i);
            if (!sheet || !SaveSheet(*sheet, i))
                return false;
        }
        r.package->relationships().add(r.workbookPart, kRel + u"officeDocument");
        if (!Save(stylesPart, styles, u"styleSheet") || !Save(r.workbookPart, book, u"workbook"))
            return false;
        if (sst) {
            pkgzip::Part* part = AddPart(u"/xl/sharedStrings.xml", kType + u"spreadsheetml.sharedStrings+xml",
                                         u"sharedStrings");
            if (!part || !Save(part, sst, u"sst"))
                return false;
        }
        return true;
    }
};

} // namespace

bool CSOOXMLContext::SaveWorkbook(std::u16string_view path)
{
    CSOOXMLRun& r = *m;
    r.error.clear();
    if (path.empty()) {
        r.error = "no path";
        return true;
    }
    if (HDC dc = GetDC(nullptr)) {
        r.dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    if (r.dpi <= 0)
        r.dpi = 96;
    // The package is built beside the target and renamed over it last.
    static std::atomic<unsigned> serial{0};
    const std::string suffix = ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::u16string target(path);
    const std::u16string temp = target + U16(suffix);
    DeleteFileW(temp.c_str());
    r.package = pkgzip::zip_package(temp);
    if (!r.package || !r.package->is_open() || !r.package->parts().empty()) {
        r.error = "cannot make the package";
        r.package.reset();
        DeleteFileW(temp.c_str());
        return true;
    }
    bool ok = false;
    try {
        Writer writer{r, nullptr, nullptr, nullptr, CSFormat(), {}, {}, {}, {}};
        ok = writer.Run();
    } catch (...) {
        if (r.error.empty())
            r.error = "the workbook could not be written";
        ok = false;
    }
    if (ok && !(r.package->commit() & 1)) {
        r.error = "the package could not be written (" + std::to_string(r.package->status()) + ")";
        ok = false;
    }
    r.package.reset();
    r.workbookPart = nullptr;
    if (ok && !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        r.error = "the package could not replace the file";
        ok = false;
    }
    if (!ok) {
        if (r.error.empty())
            r.error = "the workbook could not be written";
        DeleteFileW(temp.c_str());
    }
    return !ok;
}
