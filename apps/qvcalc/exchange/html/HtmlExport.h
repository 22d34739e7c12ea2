// CSHTMLExport: a workbook as a small HTML site beside a chosen frame-set file: the frame set
// (the first sheet's page over the tab page), "links.html" with a link per sheet, a page and a
// style sheet per sheet, and "Empty.html" for sheets without a table. Pages and style sheets
// are UTF-8; texts are escaped; file names made from sheet names stay in the folder.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSFormat;
class CSWorkbook;

// One distinct cell style; the class name is given when it is interned.
struct HtmlCellStyle {
    std::u16string className;
    int fontTwips = 160; // twentieths of a point
    std::u16string face;
    bool bold = false;
    bool italic = false;
    COLORREF textColour = 0;      // 0xRRGGBB
    WORD decoration = 0;          // 0 none, 1 underline, 4 line-through
    WORD alignment = 0;           // 1 centre, 2 right, other left
    COLORREF background = 0xFFFFFF;
    int bottom = 0, top = 0, left = 0, right = 0;
    DWORD borderKey = 0;
    int borderFlag = 0;
    COLORREF borderColour = 0;

    // Every field but the class name equal.
    static bool IsSame(const HtmlCellStyle& a, const HtmlCellStyle& b);
};

class CSHTMLExport {
public:
    explicit CSHTMLExport(CSWorkbook& workbook);
    virtual ~CSHTMLExport();

    // Asks for the frame-set file (string 10321 is the filter) and writes the site there; a
    // file that cannot be written is reported. 0 in every case.
    int ExportWithDialog();
    // The frame set at the path and the other files in its folder; false when any file could
    // not be written (what was written stays).
    bool WriteFrameSet(std::u16string_view path);

    // The table body of a sheet (header cells, rows, cells), collecting its styles.
    std::string BuildSheetRows(int sheet);
    // The page file names of the sheets: sheet names with "/", "\", "..", control characters
    // and other characters a file name cannot hold replaced, unique without case.
    std::vector<std::u16string> SheetFileStems() const;
    const std::vector<std::unique_ptr<HtmlCellStyle>>& Styles() const { return m_styles; }
    int WidthTotal() const { return m_width; }
    int HeightTotal() const { return m_height; }

    // The rule of one style, as written into the style sheets.
    static std::string StyleRule(const HtmlCellStyle& style);
    // "&", "<", ">", and both quotes as references.
    static std::string Escape(std::u16string_view text);

private:
    bool WriteSheetPage(const std::u16string& folder, const std::u16string& stem, int sheet);
    bool WriteEmptyPage(const std::u16string& folder);
    bool WriteStyleSheet(const std::u16string& folder, const std::u16string& stem);
    std::string BuildCellStart(const CSFormat& format, int height, int width);
    std::u16string InternStyle(std::unique_ptr<HtmlCellStyle> style);

    std::vector<std::unique_ptr<HtmlCellStyle>> m_styles;
    CSWorkbook& m_workbook;
    int m_width = 0;
    int m_height = 0;
};
