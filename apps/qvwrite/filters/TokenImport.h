// TW4WReader: reads a token file made by an import filter into a document: text with its
// character formats (effects, colour, font, size, language and XCS charsets), paragraph ends,
// tabs, alignment, indents and the page margins of the page-setup phase.
#pragma once

#include "apps/qvwrite/filters/TokenStream.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/TabStops.h"

#include <string>
#include <vector>

class CWDocument;
class CTextBody;
class CTable;
class GDateTime;
class GField;
struct TableRow;

class TW4WReader {
public:
    explicit TW4WReader(CWDocument* document);
    ~TW4WReader();
    TW4WReader(const TW4WReader&) = delete;
    TW4WReader& operator=(const TW4WReader&) = delete;
    // Reads every item of the file; false when the file cannot be read.
    bool Run(const std::u16string& tokenFile);

private:
    void Dispatch(const std::string& token);
    void OnText(const std::string& bytes);
    void InsertAtEnd(std::u16string_view text);
    void ApplyCharFormat(int start, int end, bool force);
    void ApplyParaFormat(int start, int end);
    void ParagraphEnd(bool defaults);
    void ResetParagraph();
    // POR, PGW, SFL, STP, SBP and the page-setup phase's RSM: the reader's page layout, then
    // written whole into the first section's page format.
    void OnPageToken(std::string_view name, const TCommandArg& token);
    // A layout that leaves no text area is not written (a later token may complete it).
    void WritePageLayout();
    // HTM and FBM: the header's distance from the page top, the footer's from the page bottom.
    void OnHeaderFooterDistance(std::string_view name, const TCommandArg& token);
    // A header or footer block: its items are collected up to HFX, then read into the body
    // that HFX names when that body is empty.
    void EndBlock(const std::string& hfx);
    // Tables: CDS with the table bit opens one (or a new row after ECM), BRO a row, BCO a cell
    // whose body takes the text, HCB the cell's end; the table is placed in the body that held
    // it at the first token after ECM that is not CDS.
    void OnTableToken(std::string_view name, const TCommandArg& token);
    void EndTable();
    int End() const;
    // Newspaper columns: CDS without the table bit sets the count and widths, BCM marks the
    // start, ECM ends the paragraph and lays the range out in the columns.
    void OnColumnToken(std::string_view name, const TCommandArg& token, INT flags);
    // PBC: border lines on the paragraph just ended.
    void OnBorderToken(const TCommandArg& token);
    // IPS, STM, LMR, RSP, RUL and NTB: they change the paragraph format, which reaches the text
    // with the next pending application.
    void OnIndentToken(std::string_view name, const TCommandArg& token);
    // The tab table from the RUL in force.
    TabStops ToTabStops() const;
    // Rebuilds the RUL from an NTB's column bitmap or position list.
    void NtbToRuler(const TCommandArg& ntb);
    // An inline object at the end of the body, in the formats in force.
    void InsertFieldAtEnd(GField* field);
    // A date and time field from DTF's picture codes.
    GDateTime* DateFieldOf(const TCommandArg& token);
    // PCT after a PDS: the filters' own graphic (types 0 and 1) or a picture file, sized as
    // described; a picture that does not load is dropped.
    void OnPicture(const TCommandArg& token);

    CWDocument* m_document;
    CTextBody* m_body;
    TTokenFile m_file;
    // Character format.
    std::u16string m_face;
    INT m_size = -1;
    COLORREF m_color = 0;
    WORD m_effects = 0;
    WORD m_underlineBit = 4;
    INT m_codePage = 0;
    BYTE m_charset = 0;
    bool m_charChanged = true;
    INT m_runCharset = 0;
    // Paragraph format (tenths), and whether it waits to be applied.
    INT m_left = 0, m_right = 0, m_first = 0;
    BYTE m_align = 1;
    bool m_justify = false;
    bool m_paraPending = true;
    bool m_reset = true;
    double m_lineSpacing = 1.0;
    TCommandArg m_rul;
    bool m_rulJustRead = false;
    // Newspaper columns of the last CDS: count and (width, gap) pairs in tenths.
    INT m_newsCount = 1;
    std::vector<INT> m_newsPairs;
    int m_newsStart = 0;
    // The recorded paragraph shading colour (SHD), -1 for none.
    INT m_shading = -1;
    // Page layout (twips) and the page-setup phase.
    INT m_pageLeft = 1440, m_pageRightEdge = 10800, m_pageWidth = 12240;
    INT m_pageHeight = 15840, m_topMargin = 1440, m_bottomMargin = 1440;
    bool m_landscape = false;
    bool m_widthSet = false;
    bool m_setupPhase = true;
    bool m_inBlock = false;
    std::string m_previous;
    CTable* m_table = nullptr;
    CTextBody* m_tableBody = nullptr;
    TableRow* m_row = nullptr;
    int m_cellNumber = 0;
    std::vector<std::pair<INT, INT>> m_columns;
    std::vector<INT> m_borders;
    std::vector<std::string> m_block;
    // The last picture description (PDS: type, -, lengths and the size in tenths), or none.
    std::vector<INT> m_picture;
    // Multi-byte text (MBC 1 to MBC 0): the bytes collected.
    bool m_multiByte = false;
    std::string m_mbBytes;
};

// Reads the token file into the document; 1 when it was read.
INT ImportTokenFile(const std::u16string& tokenFile, CWDocument* document);
