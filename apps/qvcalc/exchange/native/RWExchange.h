// CSRWExchange: one sheet as the native command stream and back. The engine frames the commands
// and carries values, formulas and its own formats; this exchange adds the sheet's page and view
// settings, cell attributes, row, column and default formats, defined names and comment links.
#pragma once

#include "apps/qvcalc/model/formats/CellFormat.h"
#include "support/qvcells/Exchange.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class CSDoc;
class CSWindowBlockReader;
class CSCell;
class CSFormat;
class CSHeaderFooterData;
struct CSRange;

// Command ids of the sheet stream.
enum : WORD {
    CSCMD_VERSION = 256,
    CSCMD_END = 257,
    CSCMD_COUNT = 258,
    CSCMD_CELL = 259,
    CSCMD_CELL_END = 260,
    CSCMD_ATTR_FIRST = 261,
    CSCMD_ATTR_LAST = 280,
    CSCMD_DEFAULT = 281,
    CSCMD_DEFAULT_WIDTH = 282,
    CSCMD_DEFAULT_HEIGHT = 283,
    CSCMD_DEFAULT_END = 284,
    CSCMD_COLUMN = 285,
    CSCMD_ROW = 286,
    CSCMD_SIZE = 287,
    CSCMD_PAGE_BREAK = 288,
    CSCMD_COLUMN_END = 289,
    CSCMD_ROW_END = 290,
    CSCMD_AUTOCALC = 291,
    CSCMD_OLD_NAME = 292,
    CSCMD_SHOW_FORMULAS = 293,
    CSCMD_GRID = 294,
    CSCMD_SHOW_BREAKS = 295,
    CSCMD_ZOOM = 296,
    CSCMD_MARGINS = 297,
    CSCMD_FIRST_PAGE = 298,
    CSCMD_OBJECT_DISPLAY = 299,
    CSCMD_HF = 300,
    CSCMD_HF_TEXT8 = 301,
    CSCMD_HF_FONT = 302,
    CSCMD_HF_OFFSET = 303,
    CSCMD_HF_END = 304,
    CSCMD_FONT_NAME8 = 305,
    CSCMD_PRINT_TITLE_COLUMNS = 316,
    CSCMD_PRINT_TITLE_ROWS = 318,
    CSCMD_PAPER = 321,
    CSCMD_ORIENTATION = 322,
    CSCMD_COMMENT = 326,
    CSCMD_FONT_NAME = 329,
    CSCMD_HF_TEXT = 330,
    CSCMD_NAME = 331,
    // The sheet's own view and print option overrides (mask, values); readers that do not know
    // it pass it to the engine, which skips it.
    CSCMD_VIEW_OPTIONS = 332,
};

class CSRWExchange : public CCRWExchange {
public:
    // fileVersion 1 writes texts as 8-bit records (the older save type), 0 as UTF-16.
    explicit CSRWExchange(int fileVersion = 0);
    ~CSRWExchange() override;

    void Begin(CArchive& ar) override;
    void End() override;
    // The whole sheet; the archive must be seekable (the command total is written last).
    void WriteSheet(CSDoc& sheet);
    // Only the cells inside the ranges (every cell when the list is empty).
    void WriteSheetRange(CSDoc& sheet, const std::vector<CSRange>& ranges);
    // One stream into the sheet set by SetCellManager. A first command other than 256 raises
    // CArchiveException (badIndex) before anything is applied; a cut command raises endOfFile.
    void Read() override;
    void OnCommand(WORD code, void* data, WORD length) override;
    void WriteCountedCommand(WORD code, const void* data, WORD length) override;
    CCCellFormat* GetCurTargetFormat() override;

    int GetVersion() const { return m_version; }
    int GetCommandCount() const { return m_count; }

    // The attribute block as commands 261-280 (font-name entries first where needed).
    void WriteAttrs(const CSCellFormat& attrs);

private:
    void Reset();
    void Write(CSDoc& sheet, const std::vector<CSRange>* ranges);
    void WriteCellBlock(CSDoc& sheet, CSCell& cell);
    void WriteHeaderFooter(const CSHeaderFooterData& data, BYTE which);
    void WriteLineRecord(BYTE kindOpen, BYTE kindClose, int index, const CSFormat& record, WORD size, WORD restore,
                         BYTE pageBreak, bool hidden, bool customSize);
    void WriteNames(CSDoc& sheet);
    void Put(WORD code, const std::vector<BYTE>& payload);
    CSCellFormat* AttrTarget();
    void ApplyAttr(WORD code, const BYTE* p, WORD length);
    void ApplyFontName(const BYTE* p, WORD length, bool wide);
    void CloseLine(bool rows);
    void FinishCell();
    CSDoc* Sheet() const;

    int m_version = 5;
    int m_count = 0;
    DWORD m_expected = 0;
    bool m_started = false;
    // Reading: the current targets.
    CSCell* m_cellTarget = nullptr;
    CSCellFormat m_cellAttrs;
    int m_column = -1;
    int m_row = -1;
    bool m_inDefault = false;
    CSHeaderFooterData* m_hf = nullptr;
    // Writing: 1 once the face name of application font i was written. Reading: the application
    // font index of file font i.
    std::vector<DWORD> m_fonts;
    CSDoc* m_writing = nullptr;
    // Reading: the window blocks of the first sheet's stream.
    std::unique_ptr<CSWindowBlockReader> m_windows;
};

// True when the bytes start a command stream (command 256 with its 4-byte version).
bool IsSheetCommandStream(std::span<const BYTE> head);
// One sheet's command stream into a storing, seekable archive; errors propagate.
void WriteSheetCommandStream(CArchive& ar, CSDoc& sheet, int fileVersion);
// One sheet's command stream from a loading archive into the sheet; damage raises
// CArchiveException and what was read stays applied (the caller discards the workbook).
void ReadSheetCommandStream(CArchive& ar, CSDoc& sheet);
