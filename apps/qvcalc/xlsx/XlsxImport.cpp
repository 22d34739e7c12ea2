// The reading road of CSOOXMLContext: the package, the workbook part, shared strings, then
// each worksheet's view, columns, rows, cells, links and merges.
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/HlsColor.h"
#include "apps/qvcalc/xlsx/SharedStrings.h"
#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "apps/qvcalc/model/objects/CntrItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"
#include "platform/win/WinBase.h"
#include "shared/dgxio/color/Color.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/props/Pictures.h"
#include "support/qvcells/DateTime.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "ooxml/oxscopes/Scopes.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sml_ct.h"
#include "oxcomplex/vmlx/CT_ClientData.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <utility>
#include <string>

using xlsximport::Reader;

namespace xlsximport {

namespace {

bool HasTypeSuffix(const pkgzip::URI& type, std::u16string_view suffix)
{
    const std::u16string& t = type.str();
    const std::u16string tail = std::u16string(kRelPath) + std::u16string(suffix);
    return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
}

// The namespace of a part's document element, from its first bytes (UTF-8 XML); empty when it
// cannot be told there.
std::string DocumentElementNamespace(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 8192));
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string_view::npos && at + 1 < text.size() &&
           (text[at + 1] == '?' || text[at + 1] == '!'))
        ++at;
    if (at == std::string_view::npos)
        return {};
    const size_t end = text.find('>', at);
    if (end == std::string_view::npos)
        return {};
    const std::string_view tag = text.substr(at + 1, end - at - 1);
    const size_t nameEnd = tag.find_first_of(" \t\r\n/");
    const std::string_view name = tag.substr(0, nameEnd);
    const size_t colon = name.find(':');
    const std::string attr =
        colon == std::string_view::npos ? std::string("xmlns=") : "xmlns:" + std::string(name.substr(0, colon)) + "=";
    const size_t a = tag.find(attr);
    if (a == std::string_view::npos || a + attr.size() >= tag.size())
        return {};
    const char quote = tag[a + attr.size()];
    const size_t close = tag.find(quote, a + attr.size() + 1);
    if ((quote != '"' && quote != '\'') || close == std::string_view::npos)
        return {};
    return std::string(tag.substr(a + attr.size() + 1, close - a - attr.size() - 1));
}

// The place of a cell's reference among its attributes (the first), for reading it in place.
constexpr std::uint16_t kCellRefAttribute = 0;
constexpr std::string_view kSpreadsheetMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view kSpreadsheetStrict = "http://purl.oclc.org/ooxml/spreadsheetml/main";

std::string Narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

static bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Powers of ten held exactly by a double.
constexpr double kExactTens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal of at most 15 digits without an exponent ("-12.25"): its digits as a whole number
// and a power of ten are both exact, so one division rounds as a full conversion does. False
// for anything else, read the long way.
bool ShortDecimal(std::u16string_view text, double& out)
{
    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    const bool negative = p != end && *p == u'-';
    if (negative)
        ++p;
    std::uint64_t whole = 0;
    int digits = 0, fraction = -1;
    for (; p != end; ++p) {
        const unsigned d = unsigned(*p) - u'0';
        if (d <= 9) {
            whole = whole * 10 + d;
            ++digits;
            if (fraction >= 0)
                ++fraction;
        } else if (*p == u'.' && fraction < 0) {
            fraction = 0;
        } else {
            return false;
        }
    }
    if (digits == 0 || digits > 15)
        return false;
    const double v = fraction > 0 ? double(whole) / kExactTens[fraction] : double(whole);
    out = negative ? -v : v;
    return true;
}

// An index of plain digits, at most nine ("17"); false for anything else.
bool ShortIndex(std::u16string_view text, long& out)
{
    if (text.empty() || text.size() > 9)
        return false;
    long n = 0;
    for (const char16_t ch : text) {
        const unsigned d = unsigned(ch) - u'0';
        if (d > 9)
            return false;
        n = n * 10 + long(d);
    }
    out = n;
    return true;
}

bool ParseNumberText(std::u16string_view text, double& out)
{
    if (ShortDecimal(text, out))
        return true;
    // Other plain decimals (longer, with an exponent, within spaces): read from a buffer on the
    // stack without the locale's lookups; anything else (a sign, a hexadecimal, a value out of
    // range, a long one) as strtod reads it.
    size_t first = 0, last = text.size();
    while (first < last && IsXmlSpace(text[first]))
        ++first;
    while (last > first && IsXmlSpace(text[last - 1]))
        --last;
    char buffer[32];
    const size_t length = last - first;
    bool plain = length > 0 && length <= sizeof buffer && text[first] != u'+';
    for (size_t i = 0; plain && i < length; ++i) {
        const char16_t c = text[first + i];
        plain = c < 0x80 && c != u'x' && c != u'X';
        buffer[i] = char(c);
    }
    if (plain) {
        double value = 0;
        const auto [end, error] = std::from_chars(buffer, buffer + length, value);
        if (error == std::errc() && end == buffer + length) {
            out = value;
            return std::isfinite(out);
        }
    }
    const std::string n = Narrow(Trim(text));
    if (n.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(n.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// An XML Schema date-time; false (no value) when it does not read.
// An ISO 8601 date, date and time, or time of day (a time alone is a fraction of a day, as
// openpyxl writes a time); timeOnly says which.
bool ParseDateText(std::u16string_view text, double& out, bool& timeOnly)
{
    const std::string s = Narrow(Trim(text));
    int y = 0, mo = 1, d = 1, h = 0, mi = 0;
    double sec = 0;
    size_t p = 0;
    auto digits = [&](int count, int& v) {
        if (p + size_t(count) > s.size())
            return false;
        v = 0;
        for (int i = 0; i < count; ++i, ++p) {
            if (s[p] < '0' || s[p] > '9')
                return false;
            v = v * 10 + (s[p] - '0');
        }
        return true;
    };
    auto clock = [&]() {
        if (!digits(2, h) || p >= s.size() || s[p++] != ':' || !digits(2, mi))
            return false;
        if (p < s.size() && s[p] == ':') {
            ++p;
            int whole = 0;
            if (!digits(2, whole))
                return false;
            sec = whole;
            if (p < s.size() && s[p] == '.') {
                size_t start = p;
                ++p;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                    ++p;
                sec += std::strtod(s.substr(start, p - start).c_str(), nullptr);
            }
        }
        return true;
    };
    timeOnly = s.size() > 2 && s[2] == ':';
    if (timeOnly) {
        if (!clock())
            return false;
    } else {
        if (!digits(4, y))
            return false;
        if (p < s.size() && s[p] == '-') {
            ++p;
            if (!digits(2, mo) || p >= s.size() || s[p++] != '-' || !digits(2, d))
                return false;
        }
        if (p < s.size() && s[p] == 'T') {
            ++p;
            if (!clock())
                return false;
        }
    }
    int offset = 0;
    if (p < s.size() && s[p] == 'Z') {
        ++p;
    } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        const int sign = s[p++] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(2, oh) || p >= s.size() || s[p++] != ':' || !digits(2, om))
            return false;
        offset = sign * (oh * 60 + om);
    }
    if (p != s.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || sec >= 61)
        return false;
    if (d > cells::DaysInMonth(y, mo))
        return false;
    out = (timeOnly ? 0.0 : cells::DateSerial(y, mo, d)) + (h * 3600 + (mi - offset) * 60 + sec) / 86400.0;
    return true;
}

// How a relationship whose target is not in the package is named among the parts not read.
std::string MissingTarget(const pkgzip::Part* source, const pkgzip::Relationship& rel)
{
    std::u16string name = rel.target_uri().str();
    if (name.empty() || name[0] != u'/') {
        std::u16string folder = source ? source->name().str() : std::u16string(u"/");
        folder.erase(folder.rfind(u'/') + 1);
        name = folder + name;
    }
    return qvwin::ToUtf8(name) + ": it is missing from the package";
}

} // namespace

pkgzip::Relationship* FirstOfSuffix(pkgzip::Relationships& rels, std::u16string_view suffix)
{
    for (std::size_t i = 0; i < rels.count(); ++i)
        if (auto* r = rels.at(i); r && r->mode() == pkgzip::target_mode::internal && HasTypeSuffix(r->type(), suffix))
            return r;
    return nullptr;
}

std::u16string Trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\n' || s.front() == u'\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\n' || s.back() == u'\r'))
        s.remove_suffix(1);
    return std::u16string(s);
}

// "A1:B2" as its corner cells; "A1" alone is a range of that one cell.
bool ParseRangeName(std::u16string_view text, int& c1, int& r1, int& c2, int& r2)
{
    const size_t colon = text.find(u':');
    if (!CSParseCellName(text.substr(0, colon), c1, r1))
        return false;
    if (colon == std::u16string_view::npos) {
        c2 = c1, r2 = r1;
        return true;
    }
    return CSParseCellName(text.substr(colon + 1), c2, r2);
}

std::u16string Reader::Upper(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& ch : out)
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - u'a' + u'A');
    return out;
}

// Whether the formula names one of the untaken names (outside texts and quoted sheet names).
bool Reader::UsesUntakenName(std::u16string_view formula) const
{
    if (untakenNames.empty())
        return false;
    auto nameChar = [](char16_t ch) {
        return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ||
               ch == u'_' || ch == u'.' || ch == u'\\' || ch > 0x7F;
    };
    for (size_t i = 0; i < formula.size();) {
        const char16_t ch = formula[i];
        if (ch == u'"' || ch == u'\'') {
            const size_t close = formula.find(ch, i + 1);
            i = close == std::u16string_view::npos ? formula.size() : close + 1;
            continue;
        }
        if (!nameChar(ch)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < formula.size() && nameChar(formula[end]))
            ++end;
        const std::u16string word = Upper(formula.substr(i, end - i));
        if (std::find(untakenNames.begin(), untakenNames.end(), word) != untakenNames.end())
            return true;
        i = end;
    }
    return false;
}

xmlbind::impl::A_CT_base* Reader::Load(pkgzip::Part* part, std::uint32_t typeId)
{
    if (!part)
        return nullptr;
    xmlbind::stream_ptr stream = part->stream();
    if (!stream) {
        // A part past the package's limits refuses the workbook; it is not passed over.
        if (r.package && r.package->refused_too_large()) {
            r.error = r.package->error();
            r.tooLarge = true;
        } else {
            r.partsNotRead.push_back(qvwin::ToUtf8(part->name().str()) + ": " +
                                     (r.package && !r.package->error().empty() ? r.package->error()
                                                                               : std::string("it cannot be read")));
        }
        return nullptr;
    }
    stream->seek(0);
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::impl::A_CT_base* root = r.io->ct_scope()->create_object(typeId);
    // A part that does not parse keeps what was read before the damage; the open says which
    // part and why.
    if (root && !xmlbind::sax::load_element_here(r.io, &ctx, *stream, root))
        r.partsNotRead.push_back(qvwin::ToUtf8(part->name().str()) + ": " + xmlbind::sax::last_error());
    return root;
}

// A table past the limits refuses the workbook; one whose XML fails keeps what was read of
// it, as the other parts do. Its bytes go once it is read.
bool Reader::ReadSharedTexts()
{
    auto* rel = FirstOfSuffix(r.workbookPart->relationships(), u"sharedStrings");
    pkgzip::Part* part = rel ? rel->target_part() : nullptr;
    if (rel && !part)
        r.partsNotRead.push_back(MissingTarget(r.workbookPart, *rel));
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    if (!stream) {
        // Every cell that names a shared text loses it: the open says so, as for any part.
        if (part && r.package && r.package->refused_too_large()) {
            r.error = r.package->error();
            r.tooLarge = true;
            return false;
        }
        if (part)
            r.partsNotRead.push_back(qvwin::ToUtf8(part->name().str()) + ": " +
                                     (r.package && !r.package->error().empty() ? r.package->error()
                                                                               : std::string("it cannot be read")));
        return true;
    }
    CSSharedStrings table = ReadSharedStrings(stream->content(), qvwin::ToUtf8(part->name().str()));
    (void)stream->take();
    if (table.tooLarge) {
        r.error = table.error;
        r.tooLarge = true;
        return false;
    }
    // A table whose XML fails keeps the texts before the fault; the cells past it come in
    // empty, so the open names the part and why.
    if (!table.ok)
        r.partsNotRead.push_back(table.error.empty() ? qvwin::ToUtf8(part->name().str()) + ": malformed XML"
                                                     : table.error);
    sharedTexts.clear();
    sharedRunFonts = std::move(table.runFonts);
    sharedRaised = std::move(table.raised);
    sharedTexts.reserve(table.texts.size());
    for (std::u16string& text : table.texts) {
        sharedTexts.emplace_back(text);
        std::u16string().swap(text);
    }
    return true;
}

xmlbind::impl::A_CT_base* Reader::LoadByType(std::u16string_view suffix, std::uint32_t typeId)
{
    auto* rel = FirstOfSuffix(r.workbookPart->relationships(), suffix);
    if (rel && !rel->target_part())
        r.partsNotRead.push_back(MissingTarget(r.workbookPart, *rel));
    return rel ? Load(rel->target_part(), typeId) : nullptr;
}

void Reader::ReadView(sml::C_CT_Worksheet* ws, CSDoc& sheet, int n)
{
    auto* views = ws->get_sheetViews();
    if (!views || views->sheetView_count() == 0)
        return;
    auto* view = views->sheetView_at(0);
    if (view->get_tabSelected().value && sheet.IsShown())
        r.workbook->SetActiveSheet(n);
    if (view->get_showFormulas().has())
        sheet.SetShowFormulasFlag(view->get_showFormulas().value);
    if (view->get_showGridLines().has() && !view->get_showGridLines().value) {
        sheet.SetShowGrid(FALSE);
        sheet.ViewOptions().Set(SSOPT_GRID, 0);
    }
    if (view->get_showRowColHeaders().has() && !view->get_showRowColHeaders().value) {
        sheet.ViewOptions().Set(SSOPT_ROW_HEADINGS, 0);
        sheet.ViewOptions().Set(SSOPT_COLUMN_HEADINGS, 0);
    }
    // Below 11 % a zoom is taken as unset.
    if (view->get_zoomScaleNormal().has() && view->get_zoomScaleNormal().value > 10)
        sheet.SetZoom(int(std::min<std::uint32_t>(view->get_zoomScaleNormal().value, 400)));
    if (auto* pane = view->get_pane()) {
        const std::uint32_t state = pane->get_state().value;
        if (pane->get_state().has() && state == kPaneFrozen) {
            const int cols = int(std::clamp(pane->get_xSplit().value, 0.0, 255.0));
            const int rows = int(std::clamp(pane->get_ySplit().value, 0.0, 65535.0));
            // The view's frozen panes are the screen's: only Print_Titles repeat on paper.
            if (cols || rows) {
                sheet.SetFrozenPanes(cols, rows);
                sheet.SetPanesArePrintTitles(false);
            }
        }
    }
}

int Reader::Pixels(double characters) const
{
    return int(std::clamp(DigitWidth() * std::clamp(characters, 0.0, 255.0) + 0.5, 0.0, 4000.0));
}

void Reader::ReadColumns(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    // A sheet without sheetFormatPr has the format's base width of 8 digits, not the
    // program's own default (generated workbooks often leave the element out).
    if (!ws->get_sheetFormatPr())
        sheet.GetDefaultRecord().columnWidth = short(Pixels(8.0) + 5);
    if (auto* fmt = ws->get_sheetFormatPr()) {
        const bool explicitWidth = fmt->get_defaultColWidth().has();
        const double w = explicitWidth                     ? fmt->get_defaultColWidth().value
                         : fmt->get_baseColWidth().has() ? double(fmt->get_baseColWidth().value)
                                                          : 8.0;
        // A base width counts the characters alone: the cell's margins and grid line add 5
        // pixels (8 characters of Calibri 11 make a default column of 64).
        sheet.GetDefaultRecord().columnWidth = short(Pixels(w) + (explicitWidth ? 0 : 5));
        // Rows without a height of their own are as tall as the file says, whether or not
        // the writer marks that height as set by hand. A negative height is no height (taken
        // as 0 it hid every row, so no cell printed): the program's default holds.
        if (fmt->get_defaultRowHeight().has() && std::isfinite(fmt->get_defaultRowHeight().value) &&
            fmt->get_defaultRowHeight().value >= 0)
            sheet.GetDefaultRecord().rowHeight =
                short(std::lround(std::clamp(fmt->get_defaultRowHeight().value, 0.0, 400.0) * 96 / 72));
    }
    for (std::uint32_t k = 0; k < ws->cols_count(); ++k) {
        auto* cols = ws->cols_at(k);
        for (std::uint32_t i = 0; i < cols->col_count(); ++i) {
            auto* col = cols->col_at(i);
            if (!col->get_min().has())
                continue;
            // Columns beyond the engine's 256 are cut off.
            const int first = int(std::clamp<std::uint32_t>(col->get_min().value, 1, 16384)) - 1;
            const int last = int(std::clamp<std::uint32_t>(col->get_max().has() ? col->get_max().value : col->get_min().value, 1, 16384)) - 1;
            if (first > 255)
                continue;
            const int to = std::min(last, 255);
            for (int c = first; c <= to; ++c) {
                // The width holds with or without customWidth, which says only that it was
                // set by hand (generated workbooks give widths without it).
                if (col->get_width().has())
                    sheet.SetColumnWidth(c, Pixels(col->get_width().value));
                if (const CSFormat* f = FormatAt(col->get_style()); f && col->get_style().value != 0) {
                    CSRCFormat* rec = sheet.GetOrCreateColumnRecord(c);
                    rec->Merge(LineFormat(*f));
                    SetLockWhereInherited(rec->Engine(), LockedAt(col->get_style()), SheetLock(sheet));
                }
            }
            if (col->get_hidden().value)
                sheet.HideColumnRange(first, to);
        }
    }
}

// What the rows need first; the formulas are calculated once, when every sheet and name is
// read (ImportWorkbook), not also at the end of each sheet's batch.
void Reader::BeginSheet(sml::C_CT_Worksheet* head, SheetRead& read, int n)
{
    if (read.begun)
        return;
    read.begun = true;
    CSDoc& sheet = *read.sheet;
    ReadView(head, sheet, n);
    ReadSheetDefaults(sheet);
    // A package's tab colour is not read: the program keeps a tab's colour as the sheet's
    // default background, which would fill every cell of the sheet with it.
    ReadColumns(head, sheet);
    read.autoCalc = sheet.CCCellManager::IsAutoCalc();
    sheet.CCCellManager::SetAutoCalc(FALSE);
    sheet.BeginSession();
    read.inSession = true;
}

void Reader::EndSheetSession(SheetRead& read)
{
    if (!read.inSession)
        return;
    read.inSession = false;
    read.sheet->EndSession();
    read.sheet->CCCellManager::SetAutoCalc(read.autoCalc);
}

CellFields CellFields::Of(const sml::C_CT_Cell* c)
{
    CellFields out;
    out.hasR = c->has_r();
    // The reference is read where the parsed sheet holds it: a copy of each cell's cost a
    // heap block apiece on a large sheet.
    if (out.hasR)
        out.r = c->get_string_view(kCellRefAttribute);
    out.s = c->get_s();
    out.t = c->get_t();
    // The value's text stays in the parsed sheet while the cell is read: viewed, not copied.
    if (const auto* v = c->get_v()) {
        out.hasV = true;
        out.v = v->value_view();
    }
    out.f = c->get_f();
    out.is = c->get_is();
    return out;
}

bool Reader::BeginRow(const RowFields& row, SheetRead& read, std::int64_t& rowIndex)
{
    CSDoc& sheet = *read.sheet;
    rowIndex = row.r.has() ? std::int64_t(row.r.value) - 1 : read.previousRow + 1;
    read.previousRow = rowIndex;
    // A row past the last one that holds no cells and only the height its writer fitted
    // loses nothing (some writers end every sheet with such a row at 1048576).
    const bool carries = row.cells > 0 || row.customHeight || row.hidden || row.customFormat;
    if (!(row.r.has() && row.r.value > 65536))
        read.past = 0;
    else if (carries)
        ++read.past;
    if (rowIndex < 0 || rowIndex > 65535)
        return false;
    auto rec = std::make_unique<CSRCFormat>();
    if (row.customFormat)
        if (const CSFormat* f = FormatAt(row.s)) {
            rec->Merge(LineFormat(*f));
            SetLockWhereInherited(rec->Engine(), LockedAt(row.s), SheetLock(sheet));
        }
    // The stored height is the row's, set by hand or fitted by the program that wrote it
    // (wrapped text): the rows print as tall as they were written.
    if (row.ht.has() && std::isfinite(row.ht.value) && row.ht.value >= 0) {
        const WORD size = WORD(std::lround(std::clamp(row.ht.value, 0.0, 409.0) * 96 / 72));
        if (row.customHeight || size != WORD(sheet.GetDefaultRowHeight())) {
            rec->size = size;
            rec->Record().flags |= CSCF_CUSTOMSIZE;
        }
    }
    if (row.hidden) {
        // Size 0 counts only as a size of the row's own (a row without one has the
        // sheet's height): a hidden row without a stored height is hidden too.
        rec->restoreSize = rec->size ? rec->size : sheet.GetDefaultRowHeight();
        rec->size = 0;
        rec->Record().flags |= CSCF_CUSTOMSIZE;
        rec->Engine().SetHide(TRUE);
    }
    // A row without a stored height is the sheet's default height, wrapped text or not:
    // the file's heights decide, as they do where it was written (its text may run past
    // the row's foot).
    if (rec->Record().HasAttributes() || rec->IsHidden() || rec->Engine().IsLock()) {
        sheet.SetRowFormat(int(rowIndex), std::move(rec));
        ForgetLastApplied();
    }
    return true;
}

void Reader::ReadRows(const sml::C_CT_SheetData* data, SheetRead& read)
{
    if (!data)
        return;
    CSDoc& sheet = *read.sheet;
    cells::CTX& ctx = *sheet.ctx();
    // The batch's cells tell their changes as one area when it is read, not one by one (each
    // cell's notice weighed its old and new look for views that have nothing to show yet).
    const CSHeldCellNotices held(sheet);
    ForgetLastApplied();
    for (std::uint32_t i = 0; i < data->row_count(); ++i) {
        auto* row = data->row_at(i);
        RowFields fields;
        fields.r = row->get_r();
        fields.s = row->get_s();
        fields.ht = row->get_ht();
        fields.customFormat = row->get_customFormat().value;
        fields.hidden = row->get_hidden().value;
        fields.customHeight = row->get_customHeight().value;
        fields.cells = row->c_count();
        std::int64_t rowIndex = 0;
        if (!BeginRow(fields, read, rowIndex))
            continue;
        int previousCol = -1;
        for (std::uint32_t k = 0; k < row->c_count(); ++k)
            previousCol = ReadCell(CellFields::Of(row->c_at(k)), sheet, ctx, int(rowIndex), previousCol);
    }
    // Every cell read is queued as changed (an entry of about 130 bytes each); the
    // workbook's formulas are all calculated once every sheet is read (ImportWorkbook), with
    // each sheet's values in place, so the queue would only repeat that work.
    (void)sheet.GetIdleList().Take();
}

void ReadNamesAndNumbers(PlainBatch& batch)
{
    for (CellFields& c : batch.cells) {
        if (c.hasR)
            c.nameRead = CSParseCellName(c.r, c.col, c.row) ? 1 : -1;
        // A number's: no type, or "n" (ReadValue's own default).
        if (c.hasV && (!c.t.has() || c.t.value == 3)) {
            double number = 0;
            c.numberRead = ParseNumberText(c.v, number) ? 1 : -1;
            c.number = number;
        }
    }
}

void Reader::ReadPlainRows(const PlainBatch& batch, SheetRead& read)
{
    CSDoc& sheet = *read.sheet;
    cells::CTX& ctx = *sheet.ctx();
    const CSHeldCellNotices held(sheet);
    ForgetLastApplied();
    for (std::size_t i = 0; i < batch.rows.size(); ++i) {
        const PlainBatch::Row& row = batch.rows[i];
        std::int64_t rowIndex = 0;
        if (!BeginRow(row.fields, read, rowIndex))
            continue;
        int previousCol = -1;
        const std::size_t end = i + 1 < batch.rows.size() ? batch.rows[i + 1].firstCell : batch.cells.size();
        for (std::size_t k = row.firstCell; k < end; ++k)
            previousCol = ReadCell(batch.cells[k], sheet, ctx, int(rowIndex), previousCol);
    }
    (void)sheet.GetIdleList().Take();
}

// A text of runs gives the font most of it has in runFont, when a run states that font.
bool Reader::ReadValue(const CellFields& c, CCCellValue& value, std::optional<CSRunFont>* runFont)
{
    const std::u16string_view v = c.v;
    const bool hasV = c.hasV;
    switch (c.t.has() ? c.t.value : 3) {
    case kCellBool: {
        const std::u16string t = Trim(v);
        if (t == u"1" || t == u"true" || t == u"TRUE")
            value.SetLogical(true);
        else if (t == u"0" || t == u"false" || t == u"FALSE")
            value.SetLogical(false);
        else
            return false;
        return true;
    }
    case kCellDate: {
        double serial = 0;
        bool timeOnly = false;
        if (!ParseDateText(v, serial, timeOnly))
            return false;
        // A written date counts in the workbook's date system; a time of day is the same.
        value.Set(timeOnly ? serial : cells::SystemFrom1900(serial, date1904), getBuiltInNumberFormat(timeOnly ? 21 : 14));
        return true;
    }
    case kCellError: {
        const int kind = ErrorKindOfLiteral(Trim(v));
        if (!kind)
            return false;
        value.SetError(BYTE(kind));
        return true;
    }
    case kCellShared: {
        long index = 0;
        if (!ShortIndex(v, index)) {
            const std::string n = Narrow(Trim(v));
            char* end = nullptr;
            index = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end)
                return false;
        }
        if (index < 0 || std::size_t(index) >= sharedTexts.size())
            return false;
        value.SetText(sharedTexts[std::size_t(index)]);
        if (runFont)
            if (const CSRunFont* f = SharedRunFont(std::size_t(index)))
                *runFont = *f;
        return true;
    }
    case kCellStr:
        // A formula's text result with neither a formula nor a text holds nothing (a
        // generated workbook's empty cells): the text to its left runs on across it.
        if (!hasV || (v.empty() && !c.f))
            return false;
        value.SetText(KeptText(v));
        return true;
    case kCellInline:
        // Writers that give an inline string as a plain value (a formula's result among
        // them) are read as the text they give.
        if (!c.is) {
            if (!hasV)
                return false;
            value.SetText(KeptText(v));
            return true;
        }
        value.SetText(KeptText(RichText(c.is)));
        if (runFont)
            *runFont = DominantRunFont(*c.is);
        return true;
    default: {
        if (c.numberRead) {
            if (c.numberRead < 0)
                return false;
            value.Set(c.number);
            return true;
        }
        double number = 0;
        if (!hasV || !ParseNumberText(v, number))
            return false;
        value.Set(number);
        return true;
    }
    }
}

cells::CCText Reader::KeptText(std::u16string_view text)
{
    // Long texts seldom repeat, and a sheet of distinct texts should not pay for a table of
    // them all.
    constexpr std::size_t kMaxKeptUnits = 64, kMaxKeptTexts = 1 << 16;
    if (text.size() > kMaxKeptUnits || keptTextsGiveUp)
        return cells::CCText(text);
    if (auto it = keptTexts.find(text); it != keptTexts.end()) {
        ++keptTextHits;
        return it->second;
    }
    cells::CCText kept(text);
    // Texts that seldom repeat (every label its own) are not worth keeping, nor looking up.
    if (++keptTextMisses > 4096 && keptTextMisses > 8 * keptTextHits)
        keptTextsGiveUp = true;
    else if (keptTexts.size() < kMaxKeptTexts)
        keptTexts.emplace(kept.view(), kept);
    return kept;
}

std::u16string Reader::RichText(const sml::C_CT_Rst* rst)
{
    if (rst->get_t())
        return rst->get_t()->get_value().value;
    std::u16string text;
    for (std::uint32_t i = 0; i < rst->r_count(); ++i)
        if (auto* t = rst->r_at(i)->get_t())
            text += t->get_value().value;
    return text;
}

// Reads one cell of the row; the column it took (the one after the previous cell's when it
// has no reference), or the previous column when its reference does not read.
int Reader::ReadCell(const CellFields& c, CSDoc& sheet, cells::CTX& ctx, int rowIndex, int previousCol)
{
    int col = previousCol + 1, row = rowIndex;
    if (c.nameRead > 0) {
        col = c.col;
        row = c.row;
    } else if (c.hasR && (c.nameRead < 0 || !CSParseCellName(c.r, col, row)))
        return previousCol;
    if (col > 255 && row <= 65535 && (c.hasV || c.f || c.is))
        ++r.cellsPastLastColumn;
    if (col > 255 || row > 65535)
        return col;
    ReadCellAt(c, sheet, ctx, col, row);
    return col;
}

void Reader::NoteLeftOut(const CellFields& c, const CSDoc& sheet, int col, int row, const CCCellValue& value)
{
    const BYTE bits = c.s.has() && c.s.value < xfLeftOut.size() ? xfLeftOut[c.s.value] : BYTE(0);
    bool raised = bits & kXfRaised;
    if (!raised && c.t.has() && c.t.value == kCellShared && c.hasV && !sharedRaised.empty()) {
        const std::string n = Narrow(Trim(c.v));
        char* end = nullptr;
        const unsigned long index = std::strtoul(n.c_str(), &end, 10);
        raised = !n.empty() && !*end && std::binary_search(sharedRaised.begin(), sharedRaised.end(), std::uint32_t(index));
    } else if (!raised && c.t.has() && c.t.value == kCellInline && c.is) {
        const sml::C_CT_Rst* rst = c.is;
        for (std::uint32_t i = 0; i < rst->r_count() && !raised; ++i) {
            const sml::C_CT_RElt* run = rst->r_at(i);
            const sml::C_CT_RPrElt* p = run->get_rPr();
            const std::u16string text = run->get_t() ? run->get_t()->get_value().value : std::u16string();
            for (std::uint32_t k = 0; p && k < p->count() && !raised; ++k)
                raised = p->kind(k) == 13 && p->vertAlign_at(k)->get_val().value >= kVertAlignSuperscript &&
                         text.find_first_not_of(u" \t\r\n") != std::u16string::npos;
        }
    }
    const std::u16string name = (bits || raised) ? sheet.GetSheetName() : std::u16string();
    if (bits & kXfTurned)
        r.cellsLeftOut.Add(name, CSCellsLeftOut::kTurnedText, col, row);
    if ((bits & kXfIndent) && !value.IsError())
        r.cellsLeftOut.Add(name, CSCellsLeftOut::kIndent, col, row);
    if (raised)
        r.cellsLeftOut.Add(name, CSCellsLeftOut::kRaisedText, col, row);
}

namespace {
std::atomic<bool> g_formatReuse{true};
} // namespace

void Reader::SetFormatReuseForTesting(bool enabled)
{
    g_formatReuse = enabled;
}

void Reader::ForgetLastApplied()
{
    for (LastApplied& last : lastApplied)
        last.sheet = nullptr;
}

int Reader::FormatKind(const CCCellValue& value)
{
    return value.IsEmpty() ? 0 : value.IsNumber() ? 1 : value.IsError() ? 2 : 3;
}

void Reader::ReadCellAt(const CellFields& c, CSDoc& sheet, cells::CTX& ctx, int col, int row)
{
    CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
    if (!cell)
        return;
    // A plain cell's value is read first: with its kind, what decides its format is known, and
    // a cell whose format comes from what the cell before's came from takes that one's result.
    CCCellValue value;
    std::optional<CSRunFont> runFont;
    LastApplied now;
    if (!c.f) {
        (void)ReadValue(c, value, &runFont);
        now.sheet = &sheet;
        now.s = c.s;
        now.rowRecord = sheet.GetRowRecord(row);
        now.columnRecord = sheet.GetColumnRecord(col);
        now.kind = FormatKind(value);
        now.recordBefore = cell->GetRecordIndex();
        now.engineBefore = cell->GetFormatIndex();
        const LastApplied& last = lastApplied[now.kind];
        if (!runFont && g_formatReuse && last.sheet == now.sheet && last.s.has() == now.s.has() &&
            (!now.s.has() || last.s.value == now.s.value) && last.rowRecord == now.rowRecord &&
            last.columnRecord == now.columnRecord && last.kind == now.kind &&
            last.recordBefore == now.recordBefore && last.engineBefore == now.engineBefore) {
            if (!value.IsEmpty())
                NoteLeftOut(c, sheet, col, row, value);
            cell->SetValueAndAppliedFormat(ctx, value.IsEmpty() ? nullptr : &value, last.applied);
            return;
        }
    }
    const CSFormat* style = CellFormatAt(c);
    CSFormat format = style ? *style : CSFormat();
    if (!xfLocked.empty())
        SetLockWhereInherited(format.Engine(), LockedAt(c.s), cell->IsLocked() != 0);
    KeepGeneralOverLine(sheet, format, col, row);
    if (auto* f = c.f) {
        if (f->has_ca() && f->get_ca().value)
            cell->SetAlwaysCalculated(true);
        CCFormula* formula = nullptr;
        const bool isShared = f->get_t().has() && f->get_t().value == kFormulaShared;
        if (isShared && f->get_si().has() && !f->get_ref().has()) {
            auto found = r.shared.find(f->get_si().value);
            if (found != r.shared.end()) {
                formula = found->second.formula->Copy();
                if (!formula->UpdateInPaste(col - found->second.col, row - found->second.row)) {
                    delete formula;
                    formula = nullptr;
                }
            }
        } else if (f->has_text() && !IsArrayOverCells(f)) {
            // The text is a copy: taken once.
            const std::u16string formulaText = f->get_text().value;
            // One buffer for every cell's key: most keys are found, and a new one is copied.
            std::u16string& key = relativeKey;
            const bool keyed = !isShared && RelativeFormulaKey(formulaText, col, row, key);
            if (keyed)
                if (auto found = r.relative.find(key); found != r.relative.end()) {
                    formula = found->second.formula->Copy();
                    if (!formula->UpdateInPaste(col - found->second.col, row - found->second.row)) {
                        delete formula;
                        formula = nullptr;
                    }
                }
            if (!formula) {
                const std::u16string text = TranslateFormula(formulaText, false);
                if (!text.empty() && !UsesUntakenName(formulaText)) {
                    cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
                    formula = ParseFormula(ctx, text.c_str());
                }
                if (formula && keyed && r.relative.size() < CSOOXMLRun::kRelativeFormulas)
                    r.relative.try_emplace(key, CSOOXMLRun::SharedFormula{std::shared_ptr<CCFormula>(formula->Copy()), row, col});
            }
            if (formula && isShared && f->get_si().has() && !r.shared.count(f->get_si().value))
                r.shared[f->get_si().value] = {std::shared_ptr<CCFormula>(formula->Copy()), row, col};
            if (!formula && isShared && f->get_si().has() && !r.sharedUntaken.count(f->get_si().value))
                r.sharedUntaken[f->get_si().value] = {formulaText, row, col};
        }
        if (formula) {
            KeepGeneralOverResult(format);
            // The cached result stands until the formula is calculated: a formula in a
            // cycle, calculated once, then reads its neighbours' results as the writer's
            // iterations left them (from empty cells it read 0s and printed other numbers).
            CCCellValue cached;
            const bool hasCached = ReadValue(c, cached) && !cached.IsEmpty();
            KeepOwnAlignmentOverLine(sheet, format, col, row, cached);
            if (hasCached)
                NoteLeftOut(c, sheet, col, row, cached);
            if (hasCached)
                cell->SetValueAndApplyFormat(ctx, cached, format);
            else
                cell->ApplyFormat(ctx, format);
            cell->SetFormula(ctx, formula);
            return;
        }
    }
    // No formula, or one the engine cannot take: the cached value stays; without one, a
    // formula the engine cannot take shows #NAME?, as a program that lacks a function does.
    // A cell of a shared formula the engine could not take holds that formula moved to it.
    std::u16string moved;
    if (const auto* f = c.f; f && f->get_t().has() && f->get_t().value == kFormulaShared && f->get_si().has() &&
                                    !f->get_ref().has() && !r.shared.count(f->get_si().value))
        if (const auto master = r.sharedUntaken.find(f->get_si().value); master != r.sharedUntaken.end())
            (void)MoveFormulaText(master->second.text, col - master->second.col, row - master->second.row, moved);
    const bool untaken = !moved.empty() || (c.f && c.f->get_text().has() && !Trim(c.f->get_text().value).empty());
    if (c.f && !ReadValue(c, value, &runFont) && untaken)
        value.SetError(BYTE(ErrorKindOfLiteral(u"#NAME?")));
    if (runFont)
        ApplyRunFont(format, *runFont);
    KeepOwnAlignmentOverLine(sheet, format, col, row, value);
    // What a plain cell's format came to, for the cells after it.
    CSCell::Applied applied;
    CSCell::Applied* const keep = now.sheet && !runFont ? &applied : nullptr;
    if (!value.IsEmpty()) {
        NoteLeftOut(c, sheet, col, row, value);
        cell->SetValueAndApplyFormat(ctx, value, format, keep);
        if (untaken && (value.IsText() || value.IsNumber() || value.IsError()))
            KeepOutsideFormula(moved.empty() ? c.f->get_text().value : moved, sheet, col, row, value);
    } else {
        cell->ApplyFormat(ctx, format, keep);
    }
    if (keep && !applied.valueDependent) {
        now.applied = applied;
        lastApplied[now.kind] = now;
    } else {
        lastApplied[now.kind].sheet = nullptr;
    }
}

// A formula naming another workbook, which the engine cannot take, is kept as written: by its
// number among the workbook's link parts ("[1]Prices!B2", "'[2]Q 1'!A1"), while there are
// such parts, or by its own name ("[Prices.xlsx]Sheet1!A1", "'C:\\x\\[P.xlsx]Q 1'!A1").
// A table's column ("T[Amount]", "T[[#This Row],[A]]") names none.
void Reader::KeepOutsideFormula(const std::u16string& text, const CSDoc& sheet, int col, int row,
                                const CCCellValue& value)
{
    bool indexed = false, named = false;
    bool quoted = false, apostrophe = false;
    auto nameChar = [](char16_t ch) {
        return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') || ch == u'_' ||
               ch == u'.' || ch == u'\\' || ch == u']' || ch > 0x7F;
    };
    for (size_t i = 0; i < text.size() && !indexed && !named; ++i) {
        const char16_t ch = text[i];
        if (ch == u'"' && !apostrophe) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        if (ch == u'\'') {
            apostrophe = !apostrophe;
            continue;
        }
        if (ch != u'[' || i + 1 >= text.size())
            continue;
        if (text[i + 1] >= u'0' && text[i + 1] <= u'9') {
            indexed = !r.workbook->FileLinks().xlsxBooks.empty();
            continue;
        }
        // A book's name starts a reference (inside quotes, after an operator or at the start)
        // and is followed by a sheet's name and "!".
        if (!apostrophe && i > 0 && nameChar(text[i - 1]))
            continue;
        if (text[i + 1] == u'[' || text[i + 1] == u'#')
            continue;
        const size_t close = text.find(u']', i + 1);
        if (close == std::u16string::npos)
            continue;
        size_t k = close + 1;
        while (k < text.size() && text[k] != u'!' && (apostrophe || nameChar(text[k]) || text[k] == u'\''))
            ++k;
        named = k < text.size() && text[k] == u'!' && k > close + 1;
    }
    if (!indexed && !named)
        return;
    CSFileLinks::XlsxFormula kept;
    kept.sheet = sheet.GetSheetName();
    kept.row = row;
    kept.col = col;
    kept.formula = text;
    kept.named = named;
    kept.kind = value.IsText() ? 1 : value.IsError() ? 2 : value.IsLogical() ? 3 : 0;
    if (value.IsText())
        kept.text = std::u16string(value.GetText().view());
    else
        kept.number = value.IsError() ? double(value.GetError()) : value.GetDouble();
    r.workbook->FileLinks().xlsxFormulas.push_back(std::move(kept));
}

// An array formula over several cells gives each of them its part of one array, which the
// engine does not calculate (a formula gives its cell one value): its cells keep their
// cached results, as the cells after the first hold only those.
bool Reader::IsArrayOverCells(const sml::C_CT_CellFormula* f)
{
    if (!f->get_t().has() || f->get_t().value != kFormulaArray || !f->get_ref().has())
        return false;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    return ParseRangeName(f->get_ref().value, c1, r1, c2, r2) && (c1 != c2 || r1 != r2);
}

// Links to outside targets: the program's link is a HYPERLINK formula, so a text or empty
// cell becomes one showing its text (an empty one its address). Links within the workbook,
// and cells with a formula or another value, keep what they hold.
void Reader::ReadHyperlinks(sml::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* sheetPart)
{
    auto* links = ws->get_hyperlinks();
    if (!links || !sheetPart)
        return;
    cells::CTX& ctx = *sheet.ctx();
    auto quoted = [](std::u16string_view text) {
        std::u16string out = u"\"";
        for (char16_t c : text)
            out += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
        return out + u"\"";
    };
    for (std::uint32_t i = 0; i < links->hyperlink_count(); ++i) {
        auto* link = links->hyperlink_at(i);
        int col = 0, row = 0;
        if (!link->get_ref().has() ||
            !CSParseCellName(link->get_ref().value.substr(0, link->get_ref().value.find(u':')), col, row) ||
            col > 255 || row > 65535)
            continue;
        // Kept for the save as it is, unless the cell takes it as its formula below.
        CSFileLinks::XlsxHyperlink kept;
        kept.sheet = sheet.GetSheetName();
        kept.row = row;
        kept.col = col;
        kept.ref = link->get_ref().value;
        kept.location = link->get_location().value;
        kept.display = link->get_display().value;
        kept.tooltip = link->get_tooltip().value;
        auto keep = [&] { r.workbook->FileLinks().xlsxHyperlinks.push_back(std::move(kept)); };
        auto* rel = link->get_id().has() ? sheetPart->relationships().by_id(link->get_id().value) : nullptr;
        if (rel && rel->mode() == pkgzip::target_mode::external)
            kept.target = rel->target_uri().str();
        if (!rel || rel->mode() != pkgzip::target_mode::external || rel->target_uri().str().empty()) {
            if (!rel || rel->mode() == pkgzip::target_mode::external)
                keep();
            continue;
        }
        std::u16string target = rel->target_uri().str();
        if (link->get_location().has() && !link->get_location().value.empty())
            target += u"#" + link->get_location().value;
        CSCell* cell = sheet.FindCell(WORD(row), BYTE(col));
        std::u16string shown = target;
        if (cell) {
            const CCCellValue& v = cell->GetValue();
            if (cell->GetFormula() || !(v.IsText() || v.IsEmpty())) {
                keep();
                continue;
            }
            if (v.IsText())
                shown = v.GetText().str();
        }
        const std::u16string text = TranslateFormula(u"HYPERLINK(" + quoted(target) + u"," + quoted(shown) + u")", false);
        CCFormula* formula = nullptr;
        if (!text.empty()) {
            cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
            formula = ParseFormula(ctx, text.c_str());
        }
        if (!formula) {
            keep();
            continue;
        }
        if (!cell)
            cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
        if (cell) {
            cell->SetFormula(ctx, formula);
            kept.formula = cell->IsHyperLink() ? cell->GetHyperLink(ctx) : std::u16string();
            if (!kept.formula.empty())
                keep();
        } else {
            delete formula;
        }
    }
}

// The auto-filter's range; its criteria are not read (the rows they hid arrive hidden).
void Reader::ReadAutoFilter(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    auto* filter = ws->get_autoFilter();
    if (!filter || !filter->get_ref().has())
        return;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    if (!ParseRangeName(filter->get_ref().value, c1, r1, c2, r2))
        return;
    const CSRange range{std::min(c1, c2), std::min(r1, r2), std::min(std::max(c1, c2), 255), std::min(std::max(r1, r2), 65535)};
    if (range.left <= 255 && range.top <= 65535)
        sheet.SetAutoFilter(range);
}

void Reader::ReadMerges(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    auto* merges = ws->get_mergeCells();
    for (std::uint32_t i = 0; merges && i < merges->mergeCell_count(); ++i) {
        auto* m = merges->mergeCell_at(i);
        if (!m->get_ref().has())
            continue;
        // A one-cell reference is a merge of nothing, left out below.
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!ParseRangeName(m->get_ref().value, c1, r1, c2, r2))
            continue;
        CSRange range{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
        if (range.right > 255 || range.bottom > 65535 || (range.left == range.right && range.top == range.bottom))
            continue;
        if (!sheet.IsInMergedRegion(range.left, range.top))
            sheet.MergeCells(range, nullptr);
    }
}

// The worksheet part, its rows read into the sheet a batch at a time as the part is parsed
// (so that their parsed nodes and data objects never all exist at once); null when there is
// no part to read. The sheet's session stays open for ImportSheet.
sml::C_CT_Worksheet* Reader::LoadSheet(pkgzip::Part* part, SheetRead& read, int n)
{
    if (!read.sheet) {
        xmlbind::stream_ptr stream = part->stream();
        if (!stream && r.package && r.package->refused_too_large()) {
            r.error = r.package->error();
            r.tooLarge = true;
        }
        return stream ? static_cast<sml::C_CT_Worksheet*>(Load(part, msox::ids::sml::CT_Worksheet)) : nullptr;
    }
    // Inflated as it is parsed: the part's text never exists whole.
    std::unique_ptr<xmlbind::Source> source = part->source(/*inflate_ahead=*/true);
    if (!source) {
        if (r.package && r.package->refused_too_large()) {
            r.error = r.package->error();
            r.tooLarge = true;
        }
        return nullptr;
    }
    auto* ws = static_cast<sml::C_CT_Worksheet*>(r.io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet));
    if (!ws)
        return nullptr;
    xmlbind::sax::batches rows;
    rows.local = u"sheetData";
    rows.type_id = msox::ids::sml::CT_SheetData;
    rows.size = CSOOXMLContext::kRowsABatch;
    // The part is parsed and its rows read into their objects on threads of their own, while
    // this one makes the cells of the batch before: ReadRows touches neither the package nor
    // r.io's scope, and BeginSheet runs while those threads wait.
    rows.ahead = 2;
    rows.first = 32;
    rows.children = u"row";
    rows.begin = [&](xmlbind::impl::A_CT_base* head) {
        BeginSheet(static_cast<sml::C_CT_Worksheet*>(head), read, n);
        return true;
    };
    rows.scope = [this] { return msox::create_ioscope_like(r.io); };
    rows.take = [&](xmlbind::impl::A_CT_base* batch) {
        ReadRows(static_cast<sml::C_CT_SheetData*>(batch), read);
        return true;
    };
    // Rows of plain cells (most of a large sheet) are read from their parsed nodes: their data
    // objects cost as much as the parse and add nothing to what the cells take.
    // Their fields are read where they are judged, and wait in the batches' order.
    struct PlainQueue {
        std::mutex mutex;
        std::deque<std::unique_ptr<PlainBatch>> ready;
        std::unique_ptr<PlainBatch> spare; // the next batch's room, judged not plain
    } plainQueue;
    if (PlainRowsEnabled()) {
        rows.plain = [&plainQueue](const xmlbind::impl::A_node* batch) {
            std::unique_ptr<PlainBatch> fields = std::move(plainQueue.spare);
            if (!fields)
                fields = std::make_unique<PlainBatch>();
            if (!PlainRows(*batch, *fields)) {
                plainQueue.spare = std::move(fields);
                return false;
            }
            ReadNamesAndNumbers(*fields);
            const std::lock_guard lock(plainQueue.mutex);
            plainQueue.ready.push_back(std::move(fields));
            return true;
        };
        // Rows kept as flat records by the parser are judged from those, without nodes.
        rows.plain_flat = [&plainQueue](const xmlbind::sax::flat_batch& batch) {
            std::unique_ptr<PlainBatch> fields = std::move(plainQueue.spare);
            if (!fields)
                fields = std::make_unique<PlainBatch>();
            if (!PlainRows(batch, *fields)) {
                plainQueue.spare = std::move(fields);
                return false;
            }
            ReadNamesAndNumbers(*fields);
            const std::lock_guard lock(plainQueue.mutex);
            plainQueue.ready.push_back(std::move(fields));
            return true;
        };
        rows.take_plain = [&](const xmlbind::impl::A_node*) {
            std::unique_ptr<PlainBatch> fields;
            {
                const std::lock_guard lock(plainQueue.mutex);
                if (plainQueue.ready.empty())
                    return false;
                fields = std::move(plainQueue.ready.front());
                plainQueue.ready.pop_front();
            }
            ReadPlainRows(*fields, read);
            return true;
        };
    }
    xmlbind::impl::IOCONTEXT ctx;
    // A part that does not parse keeps the rows read before the damage; the open says which
    // part and why.
    if (!xmlbind::sax::load_element_here(r.io, &ctx, *source, ws, rows)) {
        // A part found too large while it was inflated fails the open as one refused at once.
        const bool sourceFailed = xmlbind::sax::last_source_failed();
        if (sourceFailed && r.package && r.package->refused_too_large()) {
            r.error = r.package->error();
            r.tooLarge = true;
            return ws;
        }
        // The package's reason names the part itself.
        r.partsNotRead.push_back(sourceFailed ? source->why()
                                                  : qvwin::ToUtf8(part->name().str()) + ": " + xmlbind::sax::last_error());
    }
    return ws;
}

void Reader::ImportSheet(sml::C_CT_Worksheet* ws, int n, pkgzip::Part* sheetPart, SheetRead& read)
{
    CSDoc* sheet = read.sheet;
    if (!sheet)
        return;
    BeginSheet(ws, read, n);
    ReadRows(ws->get_sheetData(), read);
    r.rowsLeftOut += read.past;
    ReadHyperlinks(ws, *sheet, sheetPart);
    EndSheetSession(read);
    ReadMerges(ws, *sheet);
    ReadAutoFilter(ws, *sheet);
    ReadConditionalFormats(ws, *sheet);
    ReadDataValidations(ws, *sheet);
    ReadPage(ws, *sheet);
    ReadPageBreaks(ws, *sheet);
    // The tab's colour is the tab's alone: the cells keep their own fills.
    if (const auto* pr = ws->get_sheetPr())
        if (const sml::C_CT_Color* tab = pr->get_tabColor())
            if (tab->get_rgb().has() || tab->get_indexed().has() || (tab->get_theme().has() && theme))
                sheet->SetTabColor(ResolveColor(tab));
    objectsLater.push_back({ws, sheet, n, sheetPart});
    if (IsProtected(ws))
        protectedSheets.push_back(n);
}

void Reader::ReadChartSheet(pkgzip::Part* part, int n)
{
    CSDoc* sheet = r.workbook->GetSheet(n);
    auto* cs = sheet ? static_cast<sml::C_CT_Chartsheet*>(Load(part, msox::ids::sml::CT_Chartsheet)) : nullptr;
    if (auto* views = cs ? cs->get_sheetViews() : nullptr; views && views->sheetView_count() > 0)
        if (views->sheetView_at(0)->get_tabSelected().value && sheet->IsShown())
            r.workbook->SetActiveSheet(n);
    auto* drawing = cs ? cs->get_drawing() : nullptr;
    if (!drawing || !drawing->get_id().has())
        return;
    auto* ws = static_cast<sml::C_CT_Worksheet*>(r.io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet));
    if (!ws)
        return;
    ws->new_drawing()->set_id(drawing->get_id());
    // Its page is printed within its own margins, as a worksheet's.
    if (const auto* pm = cs->get_pageMargins()) {
        auto* own = ws->new_pageMargins();
        own->set_left(pm->get_left());
        own->set_right(pm->get_right());
        own->set_top(pm->get_top());
        own->set_bottom(pm->get_bottom());
        own->set_header(pm->get_header());
        own->set_footer(pm->get_footer());
    }
    ReadPage(ws, *sheet);
    objectsLater.push_back({ws, sheet, n, part});
    chartSheets.push_back(sheet);
}

// The workbook has no place for another workbook's cells: the file's links to other workbooks
// are kept as their parts were, in the order its formulas number them, for a save to write back
// with the formulas that read them.
void Reader::ReadExternalLinks(const sml::C_CT_Workbook* book)
{
    const auto* refs = book ? book->get_externalReferences() : nullptr;
    for (std::uint32_t i = 0; refs && i < refs->externalReference_count(); ++i) {
        const auto* ref = refs->externalReference_at(i);
        auto* rel = ref->get_id().has() ? r.workbookPart->relationships().by_id(ref->get_id().value) : nullptr;
        pkgzip::Part* part = rel && rel->mode() == pkgzip::target_mode::internal ? rel->target_part() : nullptr;
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        if (!stream) {
            // A later link would take this one's number: none of them can be kept.
            r.workbook->FileLinks().xlsxBooks.clear();
            return;
        }
        CSFileLinks::XlsxBook kept;
        kept.partName = part->name().str();
        const auto bytes = stream->content();
        kept.xml.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        for (std::size_t k = 0; k < part->relationships().count(); ++k) {
            const pkgzip::Relationship* link = part->relationships().at(k);
            if (link->mode() == pkgzip::target_mode::external)
                kept.rels.push_back({link->id(), link->type().str(), link->target_uri().str(), true});
        }
        r.workbook->FileLinks().xlsxBooks.push_back(std::move(kept));
    }
}

bool Reader::DefineName(const sml::C_CT_DefinedName& name)
{
    const std::u16string spelled = name.get_name().value;
    const std::u16string text = TranslateFormula(name.get_text().value, true);
    if (!text.empty() && r.workbook->AddNameForReference(spelled, text))
        return true;
    // The file's hidden names of what the workbook keeps in its own way (an auto-filter's rows,
    // a later function's spelling) lose nothing.
    if (spelled.starts_with(u"_xlnm.") || spelled.starts_with(u"_xlfn."))
        return false;
    r.namesLeftOut.Add(spelled);
    return false;
}

HRESULT Reader::Run(std::u16string_view path)
{
    r.package = pkgzip::zip_package(path);
    if (!r.package || !r.package->is_open() || r.package->parts().empty()) {
        r.error = r.package ? r.package->error() : "no package";
        if (r.error.empty())
            r.error = "the file is no package";
        return E_FAIL;
    }
    // The Strict form's names arrive as the transitional ones (the package and the XML
    // reader map them).
    auto* rel = FirstOfSuffix(r.package->relationships(), u"officeDocument");
    if (!rel || !rel->target_part()) {
        r.error = "the package holds no workbook";
        return E_FAIL;
    }
    r.workbookPart = rel->target_part();
    if (HDC dc = GetDC(nullptr)) {
        r.dpi = GetDeviceCaps(dc, LOGPIXELSY);
        ReleaseDC(nullptr, dc);
    }
    if (r.dpi <= 0)
        r.dpi = 96;
    r.digitWidth = MeasureExactDigitWidth(r.dpi);
    // A workbook part of another vocabulary is no workbook this program reads: the drafts of the
    // format that came before its standard (Excel 2007's betas) among them.
    xmlbind::stream_ptr head = r.workbookPart->stream();
    const std::string space = head ? DocumentElementNamespace(head->content()) : std::string();
    head.reset();
    if (space.rfind("http://schemas.microsoft.com/office/excel/2006/", 0) == 0) {
        r.error = "it is a workbook of a pre-release form of the Excel 2007 format (a 2006 draft), which this "
                  "program does not read";
        r.notAWorkbook = true;
        return E_FAIL;
    }
    auto* book = static_cast<sml::C_CT_Workbook*>(Load(r.workbookPart, msox::ids::sml::CT_Workbook));
    if (r.tooLarge)
        return E_FAIL;
    auto* sheets = book ? book->get_sheets() : nullptr;
    if ((!sheets || sheets->sheet_count() == 0) && !space.empty() && space != kSpreadsheetMain &&
        space != kSpreadsheetStrict) {
        r.error = "its workbook part (" + qvwin::ToUtf8(r.workbookPart->name().str()) +
                  ") is not a workbook of a format this program reads";
        r.partsNotRead.clear();
        r.notAWorkbook = true;
        return E_FAIL;
    }
    if (!sheets || sheets->sheet_count() == 0)
        return S_OK;
    ReadExternalLinks(book);
    if (const auto* calc = book->get_calcPr()) {
        CSFileLinks& links = r.workbook->FileLinks();
        if (calc->has_iterate())
            links.xlsxIterate = calc->get_iterate().value;
        if (calc->has_iterateCount())
            links.xlsxIterateCount = DWORD(calc->get_iterateCount().value);
        if (calc->has_iterateDelta() && std::isfinite(calc->get_iterateDelta().value))
            links.xlsxIterateDelta = calc->get_iterateDelta().value;
    }
    date1904 = book->get_workbookPr() && book->get_workbookPr()->get_date1904().value;
    // Serials stay as stored: the workbook counts them in the file's date system.
    r.workbook->SetDate1904(date1904);
    // A workbook holds 255 sheets: the first ones are read and the caller says so.
    const int count = int(std::min<std::uint32_t>(sheets->sheet_count(), CSWorkbook::kMaxSheets));
    r.sheetsLeftOut = sheets->sheet_count() > std::uint32_t(count);
    r.workbook->InitSheets(count);
    for (int i = 0; i < count; ++i) {
        auto* entry = sheets->sheet_at(std::uint32_t(i));
        if (!r.workbook->PeekSheet(i))
            r.workbook->CreateSheetAt(i);
        if (entry->get_name().has()) {
            // The name as the file holds it (blanks and a leading digit too: formulas quote
            // it); a name the workbook refuses (taken, too long) leaves the default name.
            const std::u16string name(entry->get_name().value);
            if (CCSheet::IsValidSheetName(name) && r.workbook->FindSheetByName(name) < 0)
                r.workbook->RenameSheet(i, name);
        }
        r.workbook->GetSheet(i)->SetShown(!(entry->get_state().has() && entry->get_state().value >= 2));
    }
    if (auto* names = book->get_definedNames()) {
        // The definition that holds for each name, as the names are defined after the
        // cells: the workbook's own, else the first sheet's. The sheets are named first, for
        // the references to find them.
        std::map<std::u16string, bool> taken;
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint32_t i = 0; i < names->definedName_count(); ++i) {
                auto* name = names->definedName_at(i);
                if (!name->get_name().has() || name->get_localSheetId().has() != (pass == 1))
                    continue;
                // A name the workbook takes names cell areas (an OFFSET(...) or a constant
                // is dropped as the names are defined).
                const std::u16string text = TranslateFormula(name->get_text().value, true);
                taken.emplace(Upper(name->get_name().value),
                              name->get_function().value || name->get_vbProcedure().value ||
                                  (!text.empty() && r.workbook->IsNameReference(text)));
            }
        for (const auto& [name, isTaken] : taken)
            if (!isTaken)
                untakenNames.push_back(name);
    }
    styles = static_cast<sml::C_CT_Stylesheet*>(LoadByType(u"styles", msox::ids::sml::CT_Stylesheet));
    theme = static_cast<dml::C_CT_OfficeStyleSheet*>(LoadByType(u"theme", msox::ids::dml::CT_OfficeStyleSheet));
    if (r.tooLarge || !ReadSharedTexts())
        return E_FAIL;
    ReadFonts();
    // Column widths count the widest digit of the styles' first font.
    if (!r.fontList.empty() && !r.fontList[0].face.empty())
        r.digitWidth = MeasureExactDigitWidth(r.dpi, r.fontList[0].face, r.fontList[0].points > 0 ? r.fontList[0].points : 11);
    ReadCellFormats();
    // The sheets queue nothing while they fill: every formula is calculated once when all
    // the sheets and names are in, in dependency order across the sheets.
    CCLoad load;
    for (int i = 0; i < count; ++i)
        if (CSDoc* sheet = r.workbook->PeekSheet(i))
            load.Add(*sheet);
    for (int i = 0; i < count; ++i) {
        auto* entry = sheets->sheet_at(std::uint32_t(i));
        if (!entry->get_id().has())
            continue;
        auto* sheetRel = r.workbookPart->relationships().by_id(entry->get_id().value);
        if (!sheetRel || sheetRel->mode() != pkgzip::target_mode::internal)
            continue;
        if (!sheetRel->target_part()) {
            r.partsNotRead.push_back(MissingTarget(r.workbookPart, *sheetRel));
            continue;
        }
        if (HasTypeSuffix(sheetRel->type(), u"chartsheet")) {
            ReadChartSheet(sheetRel->target_part(), i);
            continue;
        }
        SheetRead read;
        read.sheet = r.workbook->GetSheet(i);
        try {
            auto* ws = LoadSheet(sheetRel->target_part(), read, i);
            if (r.tooLarge) {
                EndSheetSession(read);
                return E_FAIL;
            }
            if (ws)
                ImportSheet(ws, i, sheetRel->target_part(), read);
            EndSheetSession(read);
        } catch (...) {
            EndSheetSession(read);
            throw;
        }
        r.ResetSheetState();
        // The sheet's XML is read: its bytes need not wait for the other sheets' (parts of
        // several hundred MB each added up).
        sheetRel->target_part()->drop_read_bytes();
    }
    // Names after the sheets, so that their references find the sheets they name.
    if (auto* names = book->get_definedNames()) {
        std::vector<const sml::C_CT_DefinedName*> local;
        std::set<std::u16string> global;
        for (std::uint32_t i = 0; i < names->definedName_count(); ++i) {
            auto* name = names->definedName_at(i);
            if (!name->get_name().has())
                continue;
            if (name->get_function().value || name->get_vbProcedure().value) {
                r.namesLeftOut.Add(name->get_name().value);
                continue;
            }
            if (name->get_name().value == u"_xlnm.Print_Area") {
                if (name->get_localSheetId().has() && name->get_localSheetId().value < std::uint32_t(count))
                    ReadPrintArea(name->get_text().value, int(name->get_localSheetId().value));
                continue;
            }
            if (name->get_name().value == u"_xlnm.Print_Titles") {
                if (name->get_localSheetId().has() && name->get_localSheetId().value < std::uint32_t(count))
                    ReadPrintTitles(name->get_text().value, int(name->get_localSheetId().value));
                continue;
            }
            // The workbook's names have one scope: a name of the workbook goes before a
            // sheet's own name of the same spelling, which fills in only where the workbook
            // has none.
            if (name->get_localSheetId().has()) {
                local.push_back(name);
                continue;
            }
            global.insert(name->get_name().value);
            DefineName(*name);
        }
        for (auto* name : local) {
            if (!global.insert(name->get_name().value).second) {
                r.namesLeftOut.Add(name->get_name().value);
                continue;
            }
            // The save gives it its sheet again.
            if (DefineName(*name) && name->get_localSheetId().value < std::uint32_t(count))
                r.workbook->FileLinks().ScopeName(name->get_name().value,
                                                  r.workbook->GetSheetName(int(name->get_localSheetId().value)).GetString());
        }
    }
    load.Finish();
    // Objects once the formulas are calculated: a chart bound to cells of formulas takes
    // their values as it is read (read before, such a series showed empty).
    ReadSheetObjects();
    // A chart sheet shows its first object, the chart its drawing gave; a drawing without
    // one leaves a worksheet of what it holds.
    for (CSDoc* sheet : chartSheets)
        if (STUB_sheet* stub = calcdraw::GetSheetStub(*sheet);
            stub && stub->count() > 0 &&
            calcdraw::GetObjectKind(stub->Objects().at(0), stub->Context()) == calcdraw::kind_chart) {
            sheet->SetChartSheet(true);
            // The drawing's extent is the chart's size, which it prints in.
            if (const qvo::TPtr<qvo::I_anchor> anchor = qvo::query<qvo::I_anchor>(stub->Objects().at(0))) {
                const qvo::DRect r = anchor->get_rect(stub->Context());
                sheet->SetChartPageSize(r.x1 - r.x0, r.y1 - r.y0);
            }
        }
    for (int i = 0; i < count; ++i)
        if (CSDoc* sheet = r.workbook->PeekSheet(i); sheet && sheets->sheet_at(std::uint32_t(i))->get_name().has())
            r.cellsLeftOut.AddRenamedSheet(*sheet, sheets->sheet_at(std::uint32_t(i))->get_name().value);
    // What the cells could not take is named with the objects left out.
    for (const std::u16string& line : r.cellsLeftOut.Lines())
        r.objectsLeftOut.push_back(qvwin::ToUtf8(line));
    // Protection last: everything above writes into the sheets.
    for (int i : protectedSheets)
        if (CSDoc* sheet = r.workbook->PeekSheet(i))
            sheet->Protect(u"");
    if (r.workbook->GetActiveSheet() && !r.workbook->GetActiveSheet()->IsShown())
        for (int i = 0; i < count; ++i)
            if (r.workbook->GetSheet(i)->IsShown()) {
                r.workbook->SetActiveSheet(i);
                break;
            }
    return S_OK;
}

} // namespace xlsximport

bool ParseLegacyAnchor(std::string_view text, int (&out)[8])
{
    size_t p = 0;
    for (int i = 0; i < 8; ++i) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r' || text[p] == '\t'))
            ++p;
        long v = 0;
        int digits = 0;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9' && digits < 6) {
            v = v * 10 + (text[p++] - '0');
            ++digits;
        }
        if (digits == 0)
            return false;
        out[i] = int(v);
        while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r' || text[p] == '\t'))
            ++p;
        if (i < 7 && (p >= text.size() || text[p++] != ','))
            return false;
    }
    // Columns and rows within the sheet, offsets within a cell.
    return p == text.size() && out[0] <= 255 && out[4] <= 255 && out[2] <= 65535 && out[6] <= 65535 &&
           out[1] <= 4000 && out[3] <= 4000 && out[5] <= 4000 && out[7] <= 4000;
}


COLORREF TintColor(COLORREF rgb, double t)
{
    if (t == 0 || !(t >= -1 && t <= 1))
        return rgb;
    WORD h = 0, l = 0, s = 0;
    RgbToHls(rgb, h, l, s);
    l = WORD(t < 0 ? int(l * (1 + t)) : int(l * (1 - t) + (255 - 255 * (1 - t))));
    return HlsToRgb(s, l, h);
}

HRESULT CSOOXMLContext::ImportWorkbook(std::u16string_view path)
{
    m->error.clear();
    Reader reader{*m};
    HRESULT hr = E_FAIL;
    try {
        hr = reader.Run(path);
        // Parts read whole despite a wrong checksum are damaged too, though nothing of them was
        // left out: a sheet read as it streams, whose checksum fails at its end, kept every row.
        if (SUCCEEDED(hr) && m->package)
            for (const std::string& why : m->package->damaged()) {
                std::erase(m->partsNotRead, why);
                if (std::find(m->damaged.begin(), m->damaged.end(), why) == m->damaged.end())
                    m->damaged.push_back(why);
            }
    } catch (CException* e) {
        e->Delete();
        m->error = "the workbook could not be read";
        hr = E_FAIL;
    } catch (const std::exception&) {
        m->error = "the workbook could not be read";
        hr = E_FAIL;
    }
    m->digitWidth = 0;
    return hr;
}
