// TW4WWriter: writes a document into a token file for an export filter: the header (document
// identification, summary fields, font table, language, page setup), then the main text with
// its character changes, paragraph ends, alignment and indents, and a final paragraph end.
#pragma once

#include "apps/qvwrite/filters/TokenStream.h"
#include "apps/qvwrite/formats/GFontStyle.h"

#include <string>
#include <vector>

class CWDocument;
class CTextBody;
class GParaStyle;
class CTable;
class GDateTime;
class GField;

class TW4WWriter {
public:
    explicit TW4WWriter(CWDocument* document);
    // False when the token file cannot be made or written.
    bool Run(const std::u16string& tokenFile);

    // Set while the clipboard renders rich text: no page setup, margins or indents.
    static bool s_clipboard;

private:
    void WriteHeader();
    // The header and footer bodies of the main caret's section that hold text, each between HF2
    // (headers) or HF1 (footers) and HFX with its height, placement and pages, in the order
    // the first section's first-page and odd/even switches give.
    void WriteHeaderFooterBlocks();
    void WriteBody(CTextBody* body);
    void WriteCharChange(const GFontStyle& format);
    void WriteParaChange(const GParaStyle& format, bool pending);
    void WriteText(CTextBody* body, int start, int end);
    // A table object, once per export: per row CDS, BCM, BRO, each cell's BCO, text and HCB,
    // and ECM.
    // RSM with the left margin and the right text edge (twips).
    TCommandArg MarginToken(INT left, INT rightEdge);
    // RUL and NTB from the paragraph's tab stops.
    void WriteTabs(const GParaStyle& format);
    // At the start of a column block: ECM and SPN after a block of columns, SPN, CDS and BCM
    // before one; nothing where the layout goes on.
    void WriteColumns(CTextBody* body, int a);
    // An inline object: DTF for a date, PPN and PLN with their texts for a page number, the
    // shown text for lists, titles and field cells; nothing for other kinds.
    void WriteField(GField* field, UINT codePage);
    TCommandArg DateToken(const GDateTime& date);
    void WriteTable(CTable* table);
    void Emit(const TCommandArg& token) { token.Write(m_file); }

    CWDocument* m_document;
    TTokenFile m_file;
    // The character format written last.
    std::u16string m_face;
    INT m_size = -1;
    WORD m_effects = 0;
    COLORREF m_color = 0;
    BYTE m_charset = 0;
    bool m_fontDefined = false;
    BYTE m_align = 1;
    double m_lineSpacing = 1.0;
    bool m_marginsChanged = false;
    // Page layout in twips.
    INT m_pageWidth = 12240, m_pageHeight = 15840, m_pageLeft = 1440, m_pageRightEdge = 10800;
    INT m_topMargin = 1440, m_bottomMargin = 1440;
    // Header distance from the page top, footer distance from the page bottom, and the space
    // between the header and the text.
    INT m_headerDistance = 0, m_footerDistance = 0, m_headerSpace = 0;
    bool m_landscape = false;
    // Raised while a table cell's text is written.
    int m_depth = 0;
    std::vector<CTable*> m_tables;
};

// Writes the document into the token file; 1 when written, 0 when the file could not be.
INT ExportToTokenFile(const std::u16string& tokenFile, CWDocument* document);
