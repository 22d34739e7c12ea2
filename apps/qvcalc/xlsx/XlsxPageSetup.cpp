// The import's printed page: page breaks, print options, margins, headers and footers, the
// print area and the print titles.
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

namespace xlsximport {

// Manual page breaks before a line (SpreadsheetML) mark the line above (the sheet).
void Reader::ReadPageBreaks(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    for (const bool rows : {true, false}) {
        auto* list = rows ? ws->get_rowBreaks() : ws->get_colBreaks();
        const int last = rows ? sheet.GetLastRow() : sheet.GetLastColumn();
        for (std::uint32_t i = 0; list && i < list->brk_count(); ++i) {
            auto* brk = list->brk_at(i);
            if (!brk->get_id().has() || brk->get_id().value == 0 || brk->get_id().value > std::uint32_t(last))
                continue;
            const int line = int(brk->get_id().value) - 1;
            if (rows)
                sheet.SetRowPageBreak(line, true);
            else
                sheet.SetColumnPageBreak(line, true);
        }
    }
}

// What the file asks of the printed page: gridlines and headings only where printOptions
// gives them (printing shows neither unless asked, whatever the screen shows), error values
// as shown unless pageSetup says blank, the cells centred across or down the page if asked.
void Reader::ReadPrintOptions(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    constexpr std::uint32_t kErrorsBlank = 2;
    const auto* po = ws->get_printOptions();
    const auto* setup = ws->get_pageSetup();
    SSPrintViewOptions& own = sheet.OwnPrintOptions();
    own.Set(SSOPT_GRID, po && po->get_gridLines().value ? 1 : 0);
    const DWORD headings = po && po->get_headings().value ? 1 : 0;
    own.Set(SSOPT_COLUMN_HEADINGS, headings);
    own.Set(SSOPT_ROW_HEADINGS, headings);
    own.Set(SSOPT_ERRORS, setup && setup->get_errors().has() && setup->get_errors().value == kErrorsBlank ? 0 : 1);
    // The format has no way to ask for pages that print nothing: they are left out.
    own.Set(SSOPT_SKIP_BLANK_PAGES, 1);
    sheet.SetPageCentred(po && po->get_horizontalCentered().value, po && po->get_verticalCentered().value);
}

void Reader::ReadPage(sml::C_CT_Worksheet* ws, CSDoc& sheet)
{
    ReadPrintOptions(ws, sheet);
    if (auto* pm = ws->get_pageMargins()) {
        auto margins = sheet.GetMargins();
        // To the nearest pixel, as the rows' heights: 0.79 inch is 75.84 px, 76.
        auto px = [](xmlbind::opt_double inches, int& out) {
            if (inches.has() && std::isfinite(inches.value))
                out = int(std::lround(std::clamp(inches.value, 0.0, 50.0) * 96));
        };
        px(pm->get_left(), margins[0]);
        px(pm->get_top(), margins[1]);
        px(pm->get_right(), margins[2]);
        px(pm->get_bottom(), margins[3]);
        sheet.SetMargins(margins);
        // The bands' distances from the page's edge, where the header and footer print.
        CSHeaderFooterData header = sheet.GetHeader(), footer = sheet.GetFooter();
        px(pm->get_header(), header.offset);
        px(pm->get_footer(), footer.offset);
        sheet.SetHeader(header);
        sheet.SetFooter(footer);
    } else {
        // Without pageMargins the sheet has the workbook formats' margins (3/4 inch at the
        // sides, 1 inch above and below), as the binary format's sheets without records.
        sheet.SetMargins({72, 96, 72, 96});
    }
    // Pages run down, then across unless the page set-up says over, then down.
    sheet.SetPagesDownFirst(!(ws->get_pageSetup() && ws->get_pageSetup()->get_pageOrder().has() &&
                              ws->get_pageSetup()->get_pageOrder().value == kOverThenDown));
    if (auto* setup = ws->get_pageSetup()) {
        if (setup->get_orientation().has() && setup->get_orientation().value >= kPortrait)
            sheet.SetOrientation(setup->get_orientation().value == kLandscape ? 2 : 1);
        // A page set-up that names no paper prints on Letter, the attribute's default; paper
        // 0 names none (writers leave the printer's), so the sheet keeps the workbook's paper,
        // as an .xls SETUP's 0 does.
        constexpr std::uint32_t kLetter = 1;
        const bool noPaper = setup->get_paperSize().has() && setup->get_paperSize().value == 0;
        if ((!setup->get_paperHeight().has() || !setup->get_paperWidth().has()) && !noPaper)
            sheet.SetPaperSize(int(std::min<std::uint32_t>(
                setup->get_paperSize().has() ? setup->get_paperSize().value : kLetter, 255)));
        if (setup->get_firstPageNumber().has() && setup->get_useFirstPageNumber().value)
            sheet.SetFirstPageNumber(int(std::min<std::uint32_t>(setup->get_firstPageNumber().value, 32767)));
        // The scale or the page counts: the sheet's fitToPage prints by the counts (1 each
        // unless given), without it the counts are kept but the scale prints (writers give
        // fitToWidth and fitToHeight beside a scale that is in force); neither leaves the
        // sheet's way.
        auto scaling = sheet.GetScaling();
        auto* pr = ws->get_sheetPr() ? ws->get_sheetPr()->get_pageSetUpPr() : nullptr;
        const bool fit = pr && pr->get_fitToPage().has() && pr->get_fitToPage().value;
        if (fit || setup->get_fitToWidth().has() || setup->get_fitToHeight().has()) {
            const std::uint32_t absent = fit ? 1 : 0;
            scaling[3] = int(std::min<std::uint32_t>(setup->get_fitToWidth().has() ? setup->get_fitToWidth().value : absent, 32767));
            scaling[4] = int(std::min<std::uint32_t>(setup->get_fitToHeight().has() ? setup->get_fitToHeight().value : absent, 32767));
        }
        scaling[2] = setup->get_scale().has() ? int(std::clamp<std::uint32_t>(setup->get_scale().value, 10, 400)) : 100;
        if (fit)
            scaling[1] = 2;
        else if (setup->get_scale().has())
            scaling[1] = 1;
        sheet.SetScaling(scaling);
    }
    // The file's margins are the printed page's; the sheet keeps them as for a portrait page
    // and turns them with a landscape one (its top is the portrait page's left).
    if (sheet.GetOrientation() == 2) {
        const auto m = sheet.GetMargins();
        sheet.SetMargins({m[1], m[0], m[3], m[2]});
    }
    if (auto* hf = ws->get_headerFooter()) {
        // A band without font codes prints in the workbook's first font, as its writers
        // print it.
        const CSOOXMLRun::Font* first = r.fontList.empty() ? nullptr : &r.fontList.front();
        const LOGFONTW base = calcxls::HeaderFooterBaseFont(first ? std::u16string_view(first->face) : u"",
                                                            first ? first->points : 0);
        auto sections = [&base](const xmlbind::impl::A_string_element* e, CSHeaderFooterData data) {
            if (e)
                calcxls::ParseHeaderFooter(e->get_value().value, data, base);
            return data;
        };
        CSHeaderFooterData header = sections(hf->get_oddHeader(), sheet.GetHeader());
        CSHeaderFooterData footer = sections(hf->get_oddFooter(), sheet.GetFooter());
        // scaleWithDoc="0": the bands print at their own size on a sheet printed scaled.
        const bool scales = !hf->get_scaleWithDoc().has() || hf->get_scaleWithDoc().value;
        header.scaleWithSheet = footer.scaleWithSheet = scales;
        sheet.SetHeader(header);
        sheet.SetFooter(footer);
    }
}

// A print area ("Sheet1!$A$1:$D$50", areas apart by commas; whole columns "$A:$D" or rows
// "$1:$50" too) becomes the sheet's print ranges, which the pages come from.
void Reader::ReadPrintArea(std::u16string_view text, int n)
{
    CSDoc* sheet = r.workbook->PeekSheet(n);
    if (!sheet)
        return;
    auto corner = [](std::u16string_view s, bool end, int& col, int& row) {
        if (CSParseCellName(s, col, row))
            return col <= 255 && row <= 65535;
        std::u16string plain;
        for (char16_t c : s)
            if (c != u'$')
                plain += c;
        if (plain.empty() || plain.size() > 7)
            return false;
        int v = 0;
        const bool letters = plain[0] > u'9';
        for (char16_t c : plain) {
            const int digit = letters ? ((c | 0x20) >= u'a' && (c | 0x20) <= u'z' ? (c | 0x20) - u'a' + 1 : -1)
                                      : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
            if (digit < 0)
                return false;
            v = v * (letters ? 26 : 10) + digit;
        }
        if (v < 1 || v > (letters ? 256 : 65536))
            return false;
        col = letters ? v - 1 : (end ? 255 : 0);
        row = letters ? (end ? 65535 : 0) : v - 1;
        return true;
    };
    CSRangeNode list;
    bool any = false;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == u'\'')
            quoted = !quoted;
        if (i < text.size() && (quoted || text[i] != u','))
            continue;
        std::u16string_view piece = text.substr(start, i - start);
        start = i + 1;
        if (const size_t bang = piece.rfind(u'!'); bang != std::u16string_view::npos)
            piece.remove_prefix(bang + 1);
        const size_t colon = piece.find(u':');
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (colon == std::u16string_view::npos ? !corner(piece, false, c1, r1) || !CSParseCellName(piece, c2, r2)
                                               : !corner(piece.substr(0, colon), false, c1, r1) ||
                                                     !corner(piece.substr(colon + 1), true, c2, r2))
            continue;
        const CSRange area{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
        if (any)
            list.Append(sheet, area);
        else
            list = CSRangeNode(sheet, area);
        any = true;
    }
    if (any)
        sheet->SetPrintRangesFromList(list);
}

// A sheet's print titles ("$A:$B,$3:$4", each sheet-qualified): the rows and columns every
// page repeats, wherever they start; a frozen pane already read stays the screen's.
void Reader::ReadPrintTitles(std::u16string_view text, int n)
{
    CSDoc* sheet = r.workbook->PeekSheet(n);
    if (!sheet)
        return;
    std::optional<std::pair<int, int>> columns, rows;
    auto number = [](std::u16string_view s, bool letters, int& out) {
        out = 0;
        if (s.empty() || s.size() > (letters ? 3u : 7u))
            return false;
        for (char16_t c : s) {
            const int digit = letters ? (c >= u'A' && c <= u'Z' ? c - u'A' + 1 : c >= u'a' && c <= u'z' ? c - u'a' + 1 : -1)
                                      : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
            if (digit < 0)
                return false;
            out = out * (letters ? 26 : 10) + digit;
        }
        return out > 0;
    };
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == u'\'')
            quoted = !quoted;
        if (i < text.size() && (quoted || text[i] != u','))
            continue;
        std::u16string_view piece = text.substr(start, i - start);
        start = i + 1;
        if (const size_t bang = piece.rfind(u'!'); bang != std::u16string_view::npos)
            piece.remove_prefix(bang + 1);
        std::u16string plain;
        for (char16_t c : piece)
            if (c != u'$')
                plain += c;
        const size_t colon = plain.find(u':');
        if (colon == std::u16string::npos)
            continue;
        const std::u16string_view a = std::u16string_view(plain).substr(0, colon), b = std::u16string_view(plain).substr(colon + 1);
        int first = 0, last = 0;
        if (number(a, false, first) && number(b, false, last) && first <= 65536 && last <= 65536)
            rows = std::pair(first - 1, last - 1);
        else if (number(a, true, first) && number(b, true, last) && first <= 256 && last <= 256)
            columns = std::pair(first - 1, last - 1);
    }
    if (columns || rows)
        sheet->SetPrintTitles(columns, rows);
}

} // namespace xlsximport
