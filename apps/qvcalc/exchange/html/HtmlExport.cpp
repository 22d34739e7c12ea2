/*
 * Writes a workbook as a small web site: a frame set, a page and a style sheet for each sheet, and
 * a page of tab links. The frame set is written first, then the sheets in order, and the links
 * last, since they list the pages that succeeded. Building a sheet's rows interns the distinct
 * cell formats as numbered style classes and adds up the table size, so it has to come before that
 * sheet's style sheet and page head. The style list is not cleared between sheets, so class
 * numbers stay unique across the site and later style sheets repeat the earlier rules.
 */
#include "apps/qvcalc/exchange/html/HtmlExport.h"

#include "apps/qvcalc/exchange/ReplaceFile.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kDoctype = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n";

// RGB of a COLORREF (0x00BBGGRR) as 0xRRGGBB.
COLORREF Rgb(COLORREF c)
{
    // Red and blue change places and green stays: pure red, 0x0000FF, becomes 0xFF0000.
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

std::string Hex6(COLORREF rgb)
{
    char buf[16];
    // The precision pads with zeros to the six digits HTML expects, so blue, 0x0000FF, comes out
    // as 0000ff.
    std::snprintf(buf, sizeof buf, "%.6x", unsigned(rgb & 0xFFFFFF));
    return buf;
}

std::string Utf8(std::u16string_view s)
{
    return qvwin::ToUtf8(s);
}

// A link target: the file name's UTF-8 bytes, each one outside the unreserved set as %XX.
std::string Href(std::u16string_view name)
{
    std::string out;
    // The unsigned type matters: a negative char would be widened by the format call and print as
    // FFFFFFC3 instead of C3. A space becomes %20, and a two-byte letter becomes two escapes.
    for (unsigned char c : Utf8(name)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
            c == '.' || c == '~') {
            out += char(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

// The text with every line feed as CR LF, as the program's text files have it.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Written beside the target and renamed over it when complete.
bool WriteWholeFile(const std::u16string& path, const std::string& text)
{
    const std::string bytes = WithCrLf(text);
    return WriteFileReplacing(path, std::span(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size()));
}

int BorderWidth(int style)
{
    // Styles 0 to 3 are their own width in pixels; any higher style is drawn one pixel wide.
    return style <= 3 ? style : 1;
}

COLORREF DefaultCellColour(CSDoc& sheet)
{
    CSFormat base;
    sheet.GetBaseFormat(base);
    return base.Record().IsSet(CSCF_BACKGROUND) ? Rgb(PaletteIndexToRGB(base.Record().background)) : 0xFFFFFF;
}

} // namespace

bool HtmlCellStyle::IsSame(const HtmlCellStyle& a, const HtmlCellStyle& b)
{
    // The class name is left out on purpose of the comparison, since a candidate has no name until
    // InternStyle finds it to be new.
    return a.fontTwips == b.fontTwips && a.face == b.face && a.bold == b.bold && a.italic == b.italic &&
           a.textColour == b.textColour && a.decoration == b.decoration && a.alignment == b.alignment &&
           a.background == b.background && a.bottom == b.bottom && a.top == b.top && a.left == b.left &&
           a.right == b.right && a.borderKey == b.borderKey && a.borderFlag == b.borderFlag &&
           a.borderColour == b.borderColour;
}

CSHTMLExport::CSHTMLExport(CSWorkbook& workbook) : m_workbook(workbook) {}

CSHTMLExport::~CSHTMLExport() = default;

std::string CSHTMLExport::Escape(std::u16string_view text)
{
    std::string out;
    // Works byte by byte on the UTF-8 form, which is sound because these five characters are ASCII
    // and never occur inside a longer sequence. It is a single pass, so the ampersands it writes
    // are not escaped again. The apostrophe is numeric because HTML 4 has no name for it.
    for (char c : Utf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::vector<std::u16string> CSHTMLExport::SheetFileStems() const
{
    // Names the site uses itself are taken from the start.
    std::vector<std::u16string> taken = {u"links", u"empty"};
    std::vector<std::u16string> stems;
    // One stem is added for each sheet, including those that get no page of their own, so that a
    // stem's index stays the sheet's index.
    for (int i = 0; i < m_workbook.GetSheetCount(); ++i) {
        const CString name = m_workbook.GetSheetName(i);
        std::u16string stem(name.GetString(), size_t(name.GetLength()));
        for (char16_t& c : stem)
            if (c < 0x20 || c == 0x7F || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
                c == u'"' || c == u'<' || c == u'>' || c == u'|')
                c = u'_';
        // Removes each pair of dots, so "a..b" becomes "a__b" and no stem can hold a parent folder
        // step.
        for (size_t at; (at = stem.find(u"..")) != std::u16string::npos;)
            stem.replace(at, 2, u"__");
        // An empty name needs at least one character, and a leading dot would make a hidden file
        // on some systems.
        if (stem.empty() || stem[0] == u'.')
            stem.insert(stem.begin(), u'_');
        auto lower = [](std::u16string s) {
            for (char16_t& c : s)
                c = qvwin::ToLower(c);
            return s;
        };
        std::u16string unique = stem;
        // Names are compared in lower case, because file systems may treat Data and data as one
        // file, while the stem keeps its own case. A second "Data" becomes "Data_2", and a sheet
        // called "Links" becomes "Links_2". The counter goes on until the name is free, so a sheet
        // already called "Data_2" is not overwritten.
        for (int n = 2; std::find(taken.begin(), taken.end(), lower(unique)) != taken.end(); ++n) {
            const std::string digits = std::to_string(n);
            unique = stem + u"_" + std::u16string(digits.begin(), digits.end());
        }
        taken.push_back(lower(unique));
        stems.push_back(unique);
    }
    return stems;
}

namespace {

// Points of a size in twentieths of a point, as few decimals as it needs ("9", "8.5", "8.05").
std::string PointsText(int twips)
{
    // Works in whole numbers, so the decimal point does not depend on the locale. For 161 the
    // whole part is 8 and the rest 1; 1 * 5 is 5 hundredths, giving the digits 0 and 5, hence
    // "8.05". For 170 the rest 10 gives 50 hundredths and the last zero is dropped: "8.5".
    std::string out = std::to_string(twips / 20);
    if (const int rest = twips % 20) {
        out += '.';
        out += std::to_string(rest * 5 / 10);
        if (rest * 5 % 10)
            out += std::to_string(rest * 5 % 10);
    }
    return out;
}

} // namespace

std::u16string CSHTMLExport::InternStyle(std::unique_ptr<HtmlCellStyle> style)
{
    // Cells that look alike share a class, so the style sheet grows with the number of distinct
    // formats and not with the number of cells. The unused candidate is freed on return.
    for (const auto& s : m_styles)
        if (HtmlCellStyle::IsSame(*s, *style))
            return s->className;
    // The number is the position in the list, which stays unique as long as entries are only
    // appended.
    const std::string digits = std::to_string(m_styles.size());
    style->className = u"style" + std::u16string(digits.begin(), digits.end());
    m_styles.push_back(std::move(style));
    return m_styles.back()->className;
}

std::string CSHTMLExport::BuildCellStart(const CSFormat& format, int height, int width)
{
    auto style = std::make_unique<HtmlCellStyle>();
    const CSCellFormat& r = format.Record();
    // Attributes the format does not set keep the defaults of HtmlCellStyle.
    if (r.IsSet(CSCF_SIZE))
        style->fontTwips = r.SizeTwips();
    style->bold = r.style & 1;
    style->italic = r.style & 2;
    if (r.IsSet(CSCF_FONT))
        style->face = GetFontNameByIndex(r.fontIndex);
    if (r.IsSet(CSCF_BACKGROUND))
        style->background = Rgb(PaletteIndexToRGB(r.background));
    if (r.IsSet(CSCF_TEXTCOLOR))
        style->textColour = Rgb(PaletteIndexToRGB(r.GetTextColor()));
    style->alignment = WORD(r.alignment & 3);
    // The codes are those StyleRule takes apart: 1 is underline and 4 is line-through. Style bit 4
    // is tested first and decides when bit 8 is set too.
    style->decoration = (r.style & 4) ? 1 : (r.style & 8) ? 4 : 0;
    // One set side, by style or by colour, is enough to give the class border rules; sides without
    // a style then keep their default width.
    if (r.flags & (CSCF_LEFTSTYLE | CSCF_TOPSTYLE | CSCF_RIGHTSTYLE | CSCF_BOTTOMSTYLE | CSCF_LEFTCOLOR |
                   CSCF_TOPCOLOR | CSCF_RIGHTCOLOR | CSCF_BOTTOMCOLOR)) {
        style->borderFlag = 1;
        // Keeps the low three bits of each side's byte. Styles 1 and 4 both come out one pixel
        // wide, and this key still keeps their classes apart.
        style->borderKey = r.borders & 0x07070707;
        if (r.IsSet(CSCF_BOTTOMSTYLE))
            style->bottom = BorderWidth(r.GetBorderStyle(3));
        if (r.IsSet(CSCF_TOPSTYLE))
            style->top = BorderWidth(r.GetBorderStyle(1));
        if (r.IsSet(CSCF_LEFTSTYLE))
            style->left = BorderWidth(r.GetBorderStyle(0));
        if (r.IsSet(CSCF_RIGHTSTYLE))
            style->right = BorderWidth(r.GetBorderStyle(2));
    }
    std::string out = "<td class=\"" + Utf8(InternStyle(std::move(style))) + "\"";
    // Zero means that the attribute is left out; the caller passes a size only where the cell
    // fixes a row or a column.
    if (height)
        out += " height=" + std::to_string(height);
    if (width)
        out += " width=" + std::to_string(width);
    return out + ">";
}

std::string CSHTMLExport::BuildSheetRows(int index)
{
    CSDoc* sheet = m_workbook.PeekSheet(index);
    if (!sheet)
        return {};
    cells::CTX& ctx = *sheet->ctx();
    int lastCol = 0, lastRow = 0;
    sheet->GetLastCell(lastCol, lastRow);
    // The limits keep the casts to BYTE and WORD below from wrapping. Both loops include the last
    // index, so even 0 and 0 give one cell.
    lastCol = std::clamp(lastCol, 0, 255);
    lastRow = std::clamp(lastRow, 0, 65535);
    // The column letters head the table as a row of their own.
    std::string out = "<tr>\n<th bgcolor=#888888></th>\n";
    for (int c = 0; c <= lastCol; ++c)
        out += "<th bgcolor=#888888>" + Utf8(ColumnLetters(c)) + "</th>\n";
    out += "</tr>\n";
    for (int row = 0; row <= lastRow; ++row) {
        const int h = sheet->GetRowHeight(row);
        // Totals for the table tag. They are only added to here, so the caller has to zero them
        // before each sheet.
        m_height += h;
        out += "<tr>\n<th bgcolor=#888888 height=" + std::to_string(h) + ">" + std::to_string(row + 1) + "</th>\n";
        for (int col = 0; col <= lastCol; ++col) {
            const int w = sheet->GetColumnWidth(col);
            // Each column is counted once, during the first row; otherwise the width would be
            // multiplied by the number of rows.
            if (row == 0)
                m_width += w;
            CSFormat format;
            // FindCell takes the row first, while the format merge below takes the column first.
            CSCell* cell = sheet->FindCell(WORD(row), BYTE(col));
            if (cell) {
                cell->GetDisplayFormat(format, false);
            } else {
                // A position without a cell can still have a look of its own, so the sheet's base
                // format is laid down first and the inherited formats are merged over it.
                sheet->GetBaseFormat(format);
                sheet->MergeInheritedFormat(format, col, row);
            }
            // Only the first cell of a row carries the height and only the cells of the first row
            // carry the widths, which is enough to size the whole table.
            out += BuildCellStart(format, col == 0 ? h : 0, row == 0 ? w : 0);
            if (cell)
                out += Escape(cell->GetValueString(ctx));
            out += "</td>\n";
        }
        out += "</tr>\n";
    }
    return out;
}

std::string CSHTMLExport::StyleRule(const HtmlCellStyle& s)
{
    std::string face;
    // The name goes into a quoted CSS string. Quotes, backslashes, line ends, braces and
    // semicolons are dropped so that an odd font name cannot end the string or the rule early.
    for (char c : Utf8(s.face))
        if (c != '"' && c != '\\' && c != '\n' && c != '\r' && c != '{' && c != '}' && c != ';')
            face += c;
    std::string decoration;
    int d = s.decoration;
    // Peels the code from the top: 5 would give 4 and 1, so "line-through underline". A code of 0
    // leaves the text empty and ends up as "none".
    if (d >= 4)
        decoration += "line-through ", d -= 4;
    if (d > 1)
        decoration += "overline ", d -= 2;
    if (d == 1)
        decoration += "underline";
    if (decoration.empty())
        decoration = "none";
    std::string out = "." + Utf8(s.className) + " {\n";
    out += "\tfont-size : " + PointsText(s.fontTwips) + "pt;\n";
    // With no face left, the font comes from the surrounding page; "inherit" is a keyword and must
    // stay unquoted.
    out += "\tfont-family : " + (face.empty() ? std::string("inherit") : "\"" + face + "\"") + ";\n";
    out += std::string("\tfont-weight : ") + (s.bold ? "bold" : "normal") + ";\n";
    out += std::string("\tfont-style : ") + (s.italic ? "italic" : "normal") + ";\n";
    out += "\tcolor : #" + Hex6(s.textColour) + ";\n";
    out += "\ttext-decoration : " + decoration + ";\n";
    // Alignment 0 and 3 both come out as left.
    out += std::string("\ttext-align : ") + (s.alignment == 1 ? "center" : s.alignment == 2 ? "right" : "left") + ";\n";
    out += "\tbackground-color  : #" + Hex6(s.background) + ";\n";
    if (s.borderFlag) {
        out += "\tborder-style : solid;\n";
        out += "\tborder-color : #" + Hex6(s.borderColour) + ";\n";
        out += "\tborder-bottom-width : " + std::to_string(s.bottom) + "px;\n";
        out += "\tborder-top-width : " + std::to_string(s.top) + "px;\n";
        out += "\tborder-left-width : " + std::to_string(s.left) + "px;\n";
        out += "\tborder-right-width : " + std::to_string(s.right) + "px;\n";
    }
    return out + "}\n";
}

bool CSHTMLExport::WriteStyleSheet(const std::u16string& folder, const std::u16string& stem)
{
    std::string text = "@charset \"utf-8\";\n";
    for (const auto& s : m_styles)
        text += StyleRule(*s);
    return WriteWholeFile(folder + stem + u".css", text);
}

bool CSHTMLExport::WriteSheetPage(const std::u16string& folder, const std::u16string& stem, int index)
{
    CSDoc* sheet = m_workbook.PeekSheet(index);
    if (!sheet)
        return false;
    // The rows are built before anything is written, because the table size and the style classes
    // used further down are known only afterwards.
    m_width = m_height = 0;
    const std::string rows = BuildSheetRows(index);
    const bool css = WriteStyleSheet(folder, stem);
    std::string page = kDoctype;
    page += "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
    page += "<title>" + Escape(m_workbook.GetSheetName(index).GetString()) + "</title>\n";
    // Without its style sheet the page is still written, just without the link, and the failure is
    // passed on through the return value.
    if (css)
        page += "<link href=\"" + Href(stem + u".css") + "\" rel=\"STYLESHEET\" type=\"text/css\">\n";
    page += "</head>\n";
    page += "<body bgcolor=#" + Hex6(DefaultCellColour(*sheet)) + ">\n";
    page += "<table cellpadding=0 cellspacing=0 width=" + std::to_string(m_width) +
            " height=" + std::to_string(m_height) + ">\n";
    page += rows;
    page += "</table>\n</body>\n</html>\n";
    // The write stands before the test of css so that it happens in either case.
    return WriteWholeFile(folder + stem + u".html", page) && css;
}

bool CSHTMLExport::WriteEmptyPage(const std::u16string& folder)
{
    std::string page = kDoctype;
    page += "<html>\n<head>\n<title>Empty Sheet</title>\n</head>\n<body bgcolor=#ffffff>\n</body>\n</html>\n";
    return WriteWholeFile(folder + u"Empty.html", page);
}

bool CSHTMLExport::WriteFrameSet(std::u16string_view path)
{
    // The folder keeps its closing slash, so file names can be appended directly. A path without a
    // slash gives an empty folder and the other files go to the current directory.
    const size_t slash = path.find_last_of(u"/\\");
    const std::u16string folder(slash == std::u16string_view::npos ? std::u16string_view() : path.substr(0, slash + 1));
    const std::u16string frameName(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
    // A path ending in a slash has no file name, and a workbook without sheets has nothing for the
    // main frame to show.
    if (frameName.empty() || m_workbook.GetSheetCount() < 1)
        return false;
    // The wait cursor while the files are written, the previous one back on every way out.
    struct Wait {
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        ~Wait() { SetCursor(previous); }
    } wait;
    const std::vector<std::u16string> stems = SheetFileStems();
    // The frame set: the first sheet's page over the tab page.
    const std::u16string first = m_workbook.PeekSheet(0) ? stems[0] + u".html" : u"Empty.html";
    std::string frames = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Frameset//EN\">\n<html>\n<head>\n<title>" +
                         Escape(frameName) + "</title>\n</head>\n";
    frames += "<frameset  rows=\"90%,*\">\n";
    frames += "<frame name=\"Sheet\" src=\"" + Href(first) +
              "\" marginwidth=10 marginheight=10 scrolling=\"auto\" frameborder=\"no\" noresize>\n";
    frames += "<frame name=\"Tabs\" src=\"links.html\" marginwidth=10 marginheight=10 scrolling=\"auto\" "
              "frameborder=\"no\" noresize>\n";
    frames += "</frameset>\n</html>\n";
    // If the chosen file itself cannot be written, the export stops before any other file is
    // created.
    if (!WriteWholeFile(std::u16string(path), frames))
        return false;

    bool ok = true;
    bool emptyWritten = false;
    std::string links = kDoctype;
    links += "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
             "<title>tabs</title>\n</head>\n<body>\n";
    // A failed sheet loses its link and marks the result, but the remaining sheets are still
    // exported.
    for (int i = 0; i < m_workbook.GetSheetCount() && i < int(stems.size()); ++i) {
        const std::string text = Escape(m_workbook.GetSheetName(i).GetString());
        if (m_workbook.PeekSheet(i)) {
            if (WriteSheetPage(folder, stems[i], i))
                links += "<a href=\"" + Href(stems[i] + u".html") + "\" target=\"Sheet\">" + text + "</a>\t";
            else
                ok = false;
        } else {
            // All sheets without a document share this one page, so it is written at the first of
            // them. The name is among those SheetFileStems reserves, so no sheet page can replace
            // it.
            if (!emptyWritten) {
                ok = WriteEmptyPage(folder) && ok;
                emptyWritten = true;
            }
            links += "<a href=\"Empty.html\" target=\"Sheet\">" + text + "</a>\t";
        }
    }
    links += "\n</body>\n</html>\n";
    // Written even after an earlier failure, so that the sheets that did succeed can be reached
    // from the tab frame.
    return WriteWholeFile(folder + u"links.html", links) && ok;
}

int CSHTMLExport::ExportWithDialog()
{
    CString filter;
    if (!filter.LoadString(10321) || filter.IsEmpty())
        filter = u"HTML Files (*.html)|*.html||";
    // The workbook's name with the extension "html".
    std::u16string initial(m_workbook.GetPathName().GetString());
    if (initial.empty())
        initial = m_workbook.GetTitle().GetString();
    const size_t slash = initial.find_last_of(u"/\\");
    // The last dot counts as an extension only after the last slash: "book.abc" becomes
    // "book.html", while in "my.dir/book" the dot stays.
    const size_t dot = initial.rfind(u'.');
    if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
        initial.resize(dot);
    initial = initial.substr(0, 255) + u".html";
    CFileDialog dialog(FALSE, u"html", initial.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter);
    // Cancel, success and failure all return 0; a failure is reported to the user by the message
    // box below.
    if (dialog.DoModal() != IDOK)
        return 0;
    const CString path = dialog.GetPathName();
    if (!WriteFrameSet(std::u16string_view(path.GetString(), size_t(path.GetLength())))) {
        CString text;
        if (!text.LoadString(CSMSG_WRITE_FAILED) || text.IsEmpty())
            text = u"The HTML pages could not all be written.";
        AfxMessageBox(text, MB_OK);
    }
    return 0;
}
