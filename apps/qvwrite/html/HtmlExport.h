// The word processor's HTML export with a CSS style sheet: paragraphs by class, differences as
// inline declarations.
#pragma once

#include "apps/qvwrite/html/HtmlExportSimple.h"

class CWHtmlExport : public CWHtmlExportSimple {
public:
    explicit CWHtmlExport(CWDocument* document) : CWHtmlExportSimple(document) {}
    ~CWHtmlExport() override;

    void WriteStyleSheet();
    // One rule; 0 when both indices are -1 or both declaration texts are empty.
    int WriteStyleRule(INT font, INT para, const std::string& className);

    static std::string FontStyleCss(const GFontStyle& format);
    static std::string ParaStyleCss(const GParaStyle& format);
    static std::string FontFormatText(const GFontStyle& format, const GFontStyle& base);
    static std::string BorderCss(const BorderGroup& border);
    static std::string BorderSideCss(const INT* line, const char* side);
    // 0.1 mm as whole points, half up.
    static int Points(int v);

protected:
    void WriteDocument() override;
    std::string ParagraphFormatText(const GParaStyle& format, const GParaStyle& base, const BorderGroup* border) override;
    void WriteParagraph(int start, int end, int para, CTextBody* body, bool first, bool listItem) override;
    std::string ConvertText(int start, int end, CTextBody* body) override;
    bool WritesEmptyCellParagraph() const override { return true; }
    std::string TableStartText(int widthPixels) override;
    std::string RowStartText(TableRow* row) override;
    std::string CellStartText(CTableItemCell* cell, int span, int rowSpan) override;
    // The cell's border lines as CSS declarations ("none" for a side without one).
    std::string CellBorderCss(CTableItemCell* cell);
    std::string StyledRunHtml(int start, int end, const GFontStyle& paragraphFont, CTextBody* body);
    // The class for a name: without its four-character marker and blanks.
    std::string ClassFromName(std::u16string_view name) const;
};
