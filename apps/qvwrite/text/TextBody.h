// CTextBody: the running text of the main flow, of each header and footer, of text frames, table
// cells and footnotes, with its runs, lines, paragraphs, column blocks and inline objects. Its
// text always ends with 13, 12, 0; the tables keep a sentinel record at the end.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "apps/qvwrite/text/ChainLink.h"
#include "apps/qvwrite/text/ColumnBlockTable.h"
#include "apps/qvwrite/text/GapTable.h"
#include "apps/qvwrite/text/GrowTable.h"

#include "platform/mfc/Forward.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CWDocument;
class CFrame;
class GField;
class GDateTime;
class CWPlaceHolder;
class ScriptFontSwitcher;
class CWOperationItem;
class GParaStyle;
struct TabStop;
class TabStops;
class CTextBody;
class CTable;
class CTableItemCell;
class GListFormat;
class CQVOleRectItem;
struct ChainLineCache;
class CWView;
class CVisualOrder;
class LayoutSpanList;
class CSpeller;
class CQVAutoCorrectItem;
class CQVAutoCorrArr;

// The lines of a body that must be repainted.
// A replacement: the text (empty: formats only) and the formats it takes, by style name or value.
struct ReplaceRequest {
    std::u16string text; // at most 256 units are used
    std::u16string charStyleName;
    const GFontStyle* charFormat = nullptr;
    std::u16string paraStyleName;
    GParaStyle* paraFormat = nullptr;
    BOOL replaceCharFormat = FALSE;
    BOOL replaceParaFormat = FALSE;
};

struct GRedraw {
    // Widens the range over the lines that hold [start, end) (the line of start when empty);
    // the new end.
    INT AddTextRange(int start, int end);
    // Widens the range over lines [first, end) (end == first: that one line).
    void AddLines(int end, int first);
    bool IsEmpty() const { return first == end; }

    CTextBody* body = nullptr;
    INT first = -1;
    INT end = -1;
};

class CTextBody {
public:
    enum Kind : INT {
        MainText = 0,
        FirstHeader = 1,
        Header = 2,
        EvenHeader = 3,
        FirstFooter = 4,
        Footer = 5,
        EvenFooter = 6,
        FrameBody = 28397,
        CellBody = 28398,
        FootnoteBody = 28399,
    };

    CTextBody(CWDocument* document, INT kind);
    ~CTextBody();
    CTextBody(const CTextBody&) = delete;
    CTextBody& operator=(const CTextBody&) = delete;

    // Index of the first inline object at or after pos (the count when none).
    int LowerBoundField(int pos) const;
    // Index of the first inline object after pos.
    int UpperBoundField(int pos) const;

    // Table primitives that free what the removed record owns.
    void InsertLine(int index, const LineRecord& line);
    void RemoveLine(int index);
    static LineRecord NewLine(int start);

    // ---- editing: positions are clamped into the text; undo is recorded while the document
    // records it ----
    void SetCaret(int pos);
    // end -1: the end of the text.
    void SetSelection(int start, int end);
    void ClearSelection();
    // The selection, or the caret twice when nothing is selected.
    void GetSelectionOrCaret(int& start, int& end) const;
    // pos -1: the end of the text.
    void InsertChar(int pos, char16_t c, BOOL refresh);
    // Types over the character at pos; over 13, 9, 10, 8, 12 or the end it inserts.
    void OverwriteChar(int pos, char16_t c);
    void DeleteCharAt(int pos, int argument = -1);
    // bytes, when given, holds one hyphenation byte per character of text.
    void InsertText(int pos, std::u16string_view text, const BYTE* bytes, BOOL refresh);
    void DeleteRange(int start, int end, BOOL refresh);
    BOOL RemoveTrailingParagraphMark();
    void ReformatParagraphAt(int pos);
    // Puts the object at its position (clamped before the terminators) and records it.
    void InsertField(GField* field, BOOL refresh);
    // Gives [start, end) one character style reference, with no undo and no coverage test.
    void PointRunsAt(int start, int end, SHORT style, BYTE named);
    // Small capitals in [start, end) take the format of their letters' case: lower case the
    // reduced size with its mark, the rest the size it was reduced from (text typed, pasted or
    // given small capitals); without undo of its own. Text without them is left as it is.
    void MatchSmallCapsCase(int start, int end);

    // ---- character formatting ----
    // Merges what format sets into every run of the range (a run whose text the new face cannot
    // show is left when the body has a selection); an empty range replaces the pending format.
    void ApplyFontStyle(int start, int end, const GFontStyle& format);
    // Points every run the referenced face can show at the reference; ranges ending before a
    // paragraph end take the mark and its breaks too.
    void SetCharStyleRef(int start, int end, SHORT style, BYTE named);
    void ApplyFontStyleByName(const std::u16string& name, int start, int end);
    void SetFontFace(int start, int end, const std::u16string& face);
    void SetFontSize(int start, int end, INT size);
    void SetFontEffects(int start, int end, WORD effects);

    // ---- paragraph formats: each paragraph of the range is pointed at a found-or-added entry ----
    void SetParaFormat(int start, int end, GParaStyle& format);
    void ApplyNamedParaStyle(int start, int end, SHORT style, BYTE named);
    void ApplyParaStyleByName(const std::u16string& name, int start, int end);
    // Indents are lowered so that at least 10 mm of every paragraph's column remains.
    void SetParaLeftIndent(int start, int end, int value);
    void SetParaRightIndent(int start, int end, int value);
    void SetParaFirstLineIndent(int start, int end, int value);
    void SetParaSpacing(int start, int end, float factor, int minHeight);
    void SetParaAlignment(int start, int end, BYTE code);
    void SetParaTabStop(const TabStop& stop, int start, int end, int index, int mode);
    // index -1: no style (nothing recorded).
    void ApplyStyle(int start, int end, int namedIndex);
    // The paragraphs [first, last] of a range.
    void ParagraphsOf(int start, int end, int& first, int& last) const;
    int ParagraphStart(int para) const;

    // ---- bullets and numbering; each works on the selection's paragraphs, or the caret's ----
    // Puts a label of the list style and level (1..9) at the start of each paragraph; the first
    // new label takes values (-1: the level's start) unless usesStyleValues, later ones continue.
    // updateExisting restyles labels of another style. 0 when the style does not exist.
    int ApplyListStyle(int style, int level, const std::array<INT, 9>& values, BOOL usesStyleValues,
                       BOOL updateExisting);
    // Labels removed, paragraphs back to the "Paragraph" style.
    int RemoveListFormatting();
    // One level up (down) and one indent step left (right) for the paragraphs of [start, end).
    void PromoteParagraphs(int start, int end);
    void DemoteParagraphs(int start, int end);
    // The level's paragraph settings onto paragraph para (pos: its start, -1 to look it up).
    void ApplyListLevelToParagraph(int para, int style, int level, int pos);
    // Renumbers the labels from fields[index]: the first alone, or with all every style on.
    void RefreshListNumbers(int index, BOOL all);
    // The style of the first labelled paragraph of the range (with its continue flag), else of
    // the nearest labelled one before (flag set when it is the paragraph right before); -1.
    int FindListAround(int start, int end, BOOL& usesStyleValues) const;
    GListFormat* ListFormatOf(int style) const;
    // Deletes the label at pos, recorded for undo; the labels after it of its style renumber.
    void DeleteListLabel(int pos);

    // ---- paragraph borders; borderLines holds twelve words: colour, pattern and style of the
    // left, right, top and bottom sides.
    // value: side bits toggle, 15 sets all, 32 + bits sets exactly those, 0 removes ----
    void SetParaBorder(int start, int value, const INT* borderLines, int distance, int end, BOOL join);
    void SetUniformBorder(int start, int value, COLORREF colour, int pattern, int style, int end);
    static void UpdateBorderGroup(BorderGroup& g, const INT* borderLines, int value, int distance);
    static BOOL BorderGroupEquals(const BorderGroup& g, const INT* borderLines);
    void SortBorderGroups();
    int BorderSpaceAbove(int line) const;
    int FindBorderGroupAtSelection() const;
    int FindShadeGroupAtSelection() const;
    // Width of a group's side (line width + distance + 2), -4 when the side is off.
    static int BorderSideWidth(const BorderGroup& g, int side);
    // The same for group index g of the body; -4 for a bad index.
    int GetBorderSideWidth(int g, int side) const;
    // Widens the gaps of a 2- to 6-column layout so that the side borders of the groups over
    // [from, to) fit between the columns, narrowing borders that cannot fit.
    void FitColumnsToBorders(ColumnBlock& block, int from, int to);
    // How far a side reaches beyond the text: distance + line width, 0 when the side is off.
    static int BorderSideExtent(const BorderGroup& g, int side);
    // Widen the rectangle by how far the paragraph borders reach beyond the text: of the whole
    // body, or of the lines laid out in chain frame `frame`.
    void GetBorderExtents(RECT& rect) const;
    void GetFrameBorderExtents(int frame, RECT& rect) const;
    // Gives the paragraphs of the range, section by section, a column layout of count columns
    // with pairs of (width, gap after); equal widths share the section's text width. No undo.
    void FormatColumns(int count, int start, int end, const INT* pairs, BOOL equal, BOOL separator);

    // ---- paragraph shading: {colour, colour, density (0 none), pattern} over whole paragraphs ----
    // cells: the field cells in the range take the shading's pattern style as well.
    void SetParaShading(int start, int end, const INT* words, BOOL cells);
    // The field item's pattern style for a shading's density and pattern kind; -1 when none fits.
    static int CellPatternStyle(int density, int kind);
    void SortShadeGroups();

    // ---- character commands on the selection (or the word at the caret) ----
    void ChangeCase(void (*convert)(char16_t* text, int first, int last));
    void GrowShrinkFont(BOOL grow);
    // 0 without the flag, 1 throughout, 2 mixed.
    int GetSuperscriptState() const;
    int GetSubscriptState() const;
    void SetSuperscript();
    void SetSubscript();
    void ClearScriptOffset();
    // The selection, or the letters and digits around the caret.
    void GetCommandRange(int& start, int& end) const;

    // ---- format lookups; a reference index of -1 means mixed ----
    void GetRangeFontStyle(int start, int end, SHORT& style, BYTE& named, GFontStyle& out) const;
    void GetRangeParaFormat(int start, int end, SHORT& style, BYTE& named, GParaStyle& out) const;
    const GParaStyle& GetParaFormatAt(int pos) const;
    const GParaStyle& GetParaStyle(int para) const;
    const GFontStyle& GetRunFontStyle(int run) const;
    int FindScriptRunAt(int pos) const;
    int FindParagraphOfLine(int line) const;
    // Column number (0..5) of the line within its block.
    int GetLineColumn(int line) const;
    // Where column `column` of block `block` starts; a column past the count or without lines
    // gives the next block's first column.
    int GetColumnStartPos(int block, int column) const;
    int GetColumnFirstLine(int block, int column) const;
    // Page coordinates of the column holding pos.
    void GetColumnBoundsAt(int pos, INT& left, INT& right) const;
    // Frame n of the chain: its first position, first line and section; a block without
    // columns (or, for the position, without a first line) gives the next block's.
    int GetFrameStartPos(int frame) const;
    int GetFrameFirstLine(int frame) const;
    int GetFrameSection(int frame) const;
    // The frame's text [start, end); both 0x80000000 when it holds none.
    void GetFrameTextRange(int frame, INT& start, INT& end) const;
    // The page where a section begins in the main text; 0 in every other body or for a bad index.
    int GetSectionFirstFrame(int section) const;
    // The next tab, object or script-run start after pos; -1 when none.
    int GetNextTabPos(int pos) const;
    int GetNextFieldPos(int pos) const;
    int GetNextScriptRunStart(int pos) const;
    // End of the uniform span from pos (runs, tabs, objects, scripts, paragraph ends and line
    // breaks cut it); never past the final paragraph mark.
    int GetSpanEnd(int pos) const;
    // Script runs after ch was inserted at pos (the text already holds it).
    void UpdateScriptRunsOnInsert(char16_t ch, int pos);
    // Script runs after [start, end) was removed; an empty range changes nothing.
    void UpdateScriptRunsOnDelete(int start, int end);
    // [from, to) built unit by unit; empty when from < 0, to > length or from >= to.
    std::u16string GetTextBetween(int from, int to) const;
    // Distance from the top of the line's column to the line's top; 0 for a bad line.
    int GetLineOffsetInColumn(int line) const;
    // The runtime's letter classification follows the character set at pos (Greek, Turkish,
    // Russian, Hungarian, else English); a locale the system lacks falls back to C.UTF-8.
    void SetCTypeLocaleForCharset(int pos);
    // Border groups built from records (importers): appended as given; built from unset sides
    // and the settings; applied to the record's paragraphs with exactly its sides.
    int AppendBorderGroup(const BorderGroup& group);
    static BorderGroup InitBorderGroup(int distance, int start, int end, int value, const INT* borderLines);
    void ApplyBorderSpec(const BorderGroup& group);
    // The selection (or the word at the caret) takes the document's default formats script by
    // script, as one undo step; nothing for an empty range.
    void ResetScriptFonts();
    // Applies the named style whose name is that string (case ignored); nothing when none.
    void ApplyStyleByNameId(UINT id);
    // The named style in force at pos; -1 when none or pos is outside the text.
    int GetNamedStyleAt(int pos) const;
    // The double-click: a page-number or date/time object opens its dialog, a list label runs
    // the view's bullets-and-numbering command, plain text selects its word.
    void EditObjectOrSelectWord(CWView* view);
    // The date/time dialog on a copy of a date/time object: IDOK with the new object in result and
    // whether it stays a field. The dialogs install it; while none is installed a date/time
    // object only moves the caret.
    using DateTimeDialog = INT_PTR (*)(const GDateTime& field, CWView* view, std::unique_ptr<GDateTime>& result,
                                       BOOL& asField);
    static inline DateTimeDialog dateTimeDialog = nullptr;

    // Drawing order of anchored frames: to the end of the list, or one step on.
    void BringFrameToFront(CFrame* frame);
    void BringFrameForward(CFrame* frame);
    // Column-anchored frames of blocks after minimumBlock take the block and column under their
    // top and left again.
    void SnapColumnFrames(int minimumBlock);

    // ---- inline objects by kind ----
    // The table object (kind 15) or list label (kind 6) at a position before the final
    // paragraph mark, else null.
    GField* GetTableFieldAt(int pos) const;
    GField* GetListFieldAt(int pos) const;
    // The cell of one of the body's tables whose text is cellBody, else null; piece, when
    // given, gets the table object that shows the cell's row (null without a match).
    CTableItemCell* FindTableCellByBody(const CTextBody* cellBody, GField** piece = nullptr) const;
    // The x, width and text end of span i of line L's spans while they are drawn (i = count: the line's end).
    void GetSpanRun(const LayoutSpanList& spans, int line, int span, INT defaultX, INT& x, INT& width, INT& position) const;
    // Index in fields of the first table object showing table; -1 when none.
    int FindTableFieldIndex(const CTable* table) const;
    // A new table object for table at the end of the text (it takes its own reference).
    void AppendTableField(CTable* table);
    // Lays out the table objects from pos on until one at or beyond limit; where it stopped,
    // -1 when no object follows.
    int UpdateTableFieldsFrom(int pos, int limit);
    // The line's height, or for a line that starts with a table object the height of the
    // table's rows from the object's first row on.
    int GetLineOrTableHeight(int line) const;
    // Index of the last object not after pos; -1 when none.
    int FindFieldAtOrBefore(int pos) const;
    // The item of the embedded object or field cell at pos; null for any other position.
    CQVOleRectItem* GetFieldObjectAt(int pos) const;
    // Tables of contents: the nearest contents object before pos; the nearest entry before pos
    // within the same contents; the nearest entry end before pos within the same entry; the
    // nearest entry after pos within the same contents.
    GField* FindTocBefore(int pos) const;
    GField* FindTocEntryBefore(int pos) const;
    GField* FindTocEntryTailBefore(int pos) const;
    GField* FindTocEntryAfter(int pos) const;
    // Objects of kind 1, and of every other kind.
    int CountEmbeddedObjects() const;
    int CountOtherObjects() const;

    // ---- keeping the tables in step with inserted and removed text ----
    // Shifts every table for n characters inserted at p (already in text).
    void ShiftForInsert(int p, int n, const char16_t* chars = nullptr);
    void InsertTabRecord(int pos);
    void InsertLineRecord(int index, const LineRecord& line);
    // While paragraphs are laid out in order (ReformatRange), the paragraphs from `from` on
    // count the lines inserted before them only when the layout reaches them: each line
    // inserted moved the first line of every paragraph after it, which made laying out a long
    // fresh text take time growing with its square. Within, the paragraphs before `from` hold
    // their first lines; FindParagraphAt, FindParagraphOfLine and ParagraphFirstLine count the
    // later ones' too; any other change of the tables settles them all first.
    void DeferParagraphLines(int from);
    void SettleParagraphLines();
    int ParagraphFirstLine(int para) const
    {
        return paragraphs[para].firstLine + (deferredFrom >= 0 && para >= deferredFrom ? deferredLines : 0);
    }
    void InsertParagraphRecord(int index, const ParaRecord& para);
    void InsertColumnBlock(const ColumnBlock& block, int index);
    // Removes [from, to) with everything in it; keep leaves removed sections' bodies to undo.
    void RemoveRange(int from, int to, BOOL keep, BOOL redraw);
    void RemoveFieldAt(int index);
    void RemoveLineRecord(int index, BOOL redraw);
    void RemoveParagraphRecord(int index);
    void RemoveColumnBlock(int index);
    void RemoveSectionAt(int section, BOOL keepBodies);
    void ReplaceStyleRef(SHORT oldStyle, BYTE oldNamed, SHORT charStyle, BYTE charNamed, SHORT paraStyle,
                         BYTE paraNamed);
    // block -1: every block; columns above 5 are ignored.
    void SetColumnWidth(int block, int value, int column);
    // Each block of [first, end) keeps its proportions at the new total width.
    void ScaleColumnWidths(int first, int end, int width);
    // Merges equal neighbouring runs around a position.
    void CompactCharRuns(int pos);
    // Runs from..at (at clamped before the sentinel run): a run past the text goes, then from at
    // down, an empty run goes and a run equal to the one before it joins it.
    void CompactCharRuns(int from, int at);

    // Back to the initial text, runs, lines, paragraphs, column blocks and frame starts; inline
    // objects, borders and shading are emptied.
    void Reset();
    // Hands the redraw range and the selection change to the views and embedded items, then
    // clears them; nothing in the clipboard document, while loading, or for a header or footer
    // its page format hides. While the layout is locked (or nothing is pending) only the cells
    // of the body's tables are refreshed.
    void UpdateLayout(BOOL force);
    // Marks every line for layout.
    void MarkAllForLayout();
    // Renumbers style references: each map gives, per old index, the entries removed before it.
    void RemapStyleIndices(const std::vector<int>& font, const std::vector<int>& para, const std::vector<int>& named,
                           const std::vector<int>& list);

    // ---- position queries: a range search gives the last entry whose key is at or below the
    // position (the sentinel beyond the last key); an exact search gives -1 when none ----
    int GetTextLength() const { return text.GetCount(); }
    // Up to the first 0 (it ends with 13, 12).
    std::u16string GetText() const;
    std::u16string GetTextFrom(int pos) const;
    char16_t GetCharAt(int pos) const { return text[pos]; }
    // Empty when from < 0, to < from or to > length.
    std::u16string GetTextRange(int from, int to) const;
    BOOL GetLetterRunAt(int pos, int& start, int& end) const;
    CTextBody* GetOutermostBody();
    int FindCharRunAt(int pos) const;
    int FindTabIndexAt(int pos) const;
    int FindFieldIndexAt(int pos) const;
    GField* GetFieldAt(int pos) const;
    int FindLineAt(int pos) const;
    int FindParagraphAt(int pos) const;
    int FindColumnBlockAt(int pos) const;
    BYTE FindColumnAt(int pos) const;
    int FindFrameIndexAt(int pos) const;
    int FindSectionAt(int pos) const;
    int FindShadeGroupOfLine(int line) const;
    int FindBorderGroupOfLine(int line, BOOL& firstLine) const;
    const GFontStyle& ResolveFontStyle(SHORT style, BYTE named) const;
    const GParaStyle& ResolveParaStyle(SHORT style, BYTE named) const;
    const GFontStyle& GetFontStyleAt(int pos) const;
    void SetPendingFontStyle(const GFontStyle& format, BOOL activate);
    void MarkRedrawDone(int selStart, int selEnd);
    void AddRedrawLines(int endLine, int firstLine);

    // ---- measuring (0.1 mm in the shared MM_LOMETRIC information context), line measures,
    // line breaking, reformatting, pagination and drawing ----
    // The process-wide measuring context of the default printer ("DISPLAY" without one).
    static HDC GetMeasureDC(BOOL renew);
    // Width and height of [start, end) inside one line piece; dc null: the measuring context.
    // textHeight: the height of the span's fonts alone, inline pictures and objects left out.
    SIZE MeasureSpan(int start, int end, BOOL trailing, int* ascent, HDC dc, int tabBoundary,
                     int* textHeight = nullptr);
    // Letters and line records that measuring and line breaking have looked at since the
    // process began.
    static long long& LayoutUnitsForTesting();
    // The range as laid out on its lines, alignment and obstacles included.
    SIZE MeasureRange(int start, int end, BOOL trailing, int* ascent, HDC dc);
    // The last tab in [lower, pos), else lower.
    int LastTabBefore(int pos, int lower) const;
    int GetLineWidth(int line, int para) const;
    int GetLineIndent(int para, int line) const;
    // 5 only line, 1 first, 4 last, 2 middle.
    int GetLinePlace(int line) const;
    int CountInnerSpaces(int start, int end) const;
    // The last break opportunity in (t, L], or -1.
    int FindBreakBefore(int L, int t) const;
    // {smallest indent, 0, largest right edge (section text width - right indent), height} of
    // the paragraphs of lines [a, b) (b -1: a + 1); lines past the table count as the last.
    void GetIndentExtent(int a, RECT& out, int b) const;
    void LayoutTabs(HDC dc, int line, int from, int to, int para);
    void LayoutTab(HDC dc, int p, int to, int line, int para, const TabStops& stops);
    void LayoutTabsRightAligned(HDC dc, int p, int to, int line, int para, const TabStops& stops);
    int GetLineColumnWidth(int line) const;
    int GetLineColumnOffset(int line) const;
    // Where the next line starts; sets the line's baseline, height and segment ends.
    int BreakLine(HDC dc, int line);
    // One breaking of the line, its obstacles met in the band of its present height.
    int BreakLineInBand(HDC dc, int line);
    // Adds the part of an obstacle (a rectangle on the page) level with line a (its band of height
    // h) to the line's obstacles, merged with those it meets; gapRight widens it to the right.
    // side: where the line's text may stand beside it (0 both sides, 1 its left only, 2 its right
    // only, 3 the wider of the two; others count as 0): the other side is taken too.
    void AddLineObstacle(int a, const RECT& onPage, int h, int gapRight = 0, int side = 0);
    void PrepareLineSegments(int line, int left, int right);
    // Whether a frame of this body that the text wraps around leaves no room for text beside
    // it on chain frame page (it spans the text's width but for less than a word on each side):
    // the text then goes on below it, as below a frame that keeps the text above and below.
    bool WrapLeavesNoRoom(CFrame* frame, int page) const;
    int GetLineStartX(int line, const GParaStyle& format) const;
    void ReformatRange(int start, int end, BOOL force, BOOL skipObjects, BOOL paginate);
    // `paginate` for ReformatRange: only when the range's lines no longer stand as they stood
    // (a field's new value of the same lines' heights moves no page, nor any frame or note).
    static constexpr BOOL PaginateWhenMoved = 2;
    // The lines' tops, pagination, frames and notes a held ReformatRange left for the release;
    // nothing when none was left.
    void PaginateHeld();
    void ReformatLines(int firstLine, int endLine, BOOL force, BOOL paginate);
    void ReformatParagraph(int fromLine, BOOL retopToEnd, int anchorLimit);
    void UpdateLineTops(int line, BOOL toEnd, int anchorLimit);
    // Re-lays out and paginates the text of chain frame n; nothing when it holds none.
    void ReformatFrame(int n);
    // A deep copy of the same document and kind through the body's file record: its embedded
    // objects come without items and its footnotes without their texts; its anchored frames
    // show the same bodies. A write or read error throws as for the file.
    std::unique_ptr<CTextBody> Clone();
    // The whole text, then pagination.
    void ReformatAll();
    int Paginate(int block);
    // Passes Paginate has made over the blocks since the process began.
    static int& PaginationPassesForTesting();
    int GetSpaceOnPage(int frame, int block);
    int BalanceColumns(int block, int height);
    int FitLinesInBlock(int block, int height, int frame, BOOL stopAtFrame, BYTE* columnsUsed = nullptr,
                        INT* tallest = nullptr);
    // The space after that line x's height holds (its paragraph's, on the paragraph's last line).
    int SpaceAfterOfLine(int x) const;
    // Where a column that would end before line x ends under widow and orphan control: earlier,
    // so that no single line of x's paragraph stands alone at either side; x when the paragraph
    // has none, or the column would lose its first line.
    int KeepWidowsAndOrphans(int x, int columnFirst) const;
    void SplitBlockAtPageEnd(int block, int frame, int height);
    // Text frames: block's columns scaled to the text area of chain frame `frame`; when that
    // changed a width, its lines up to endLine (-1: the last) break again, without pagination.
    void FitBlockToChainFrame(int block, int frame, int endLine = -1);
    BOOL CanMergeBlocks(int k) const;
    char16_t GetCharBeforeBlock(int k) const;
    int BlockFirstLine(int block) const;
    // The summed heights of the first columns of blocks [a, b) (b -1: a + 1); 0 when a >= b.
    int GetFirstColumnsHeight(int a, int b) const;
    // Block b takes top t and every later block moves with it; nothing for a bad block.
    void MoveBlockTop(int t, int b);
    // Chain frame n's rectangle on the page (empty beyond the chain), and its inner rectangle
    // relative to the page margins.
    void GetFramePageRect(RECT& out, int page, BOOL inner, int n) const;
    void GetFrameTextAreaRect(int page, int n, RECT& out) const;
    // Frame i of the body's chain; null beyond it.
    CFrame* GetChainFrame(int i) const;
    int GetChainFrameCount() const;
    // The frame's place in the chain (the frame count when it is not in it).
    int FindChainIndex(const CFrame* frame) const;
    // The frames of the chain in order, walked again only after a link changed.
    const std::vector<CFrame*>& ChainFrames() const;
    // A frame just linked after the chain's last one: the kept chain grows by it.
    void NoteChainFrameAppended(CFrame* frame, unsigned long long changesBefore) const;
    // Lines [first, end) laid out in chain frame `frame`, drawn on a DC whose origin is the
    // frame's text area (MM_LOMETRIC, y upward), for the view that paints them (its zoom, its
    // screen's greying and marks, its composition); null draws them as on paper.
    void DrawLines(int end, int first, HDC dc, CWView* view, int frame, int page);
    void DrawLine(HDC dc, CWView* view, int line, int frame, int page);
    // Units [from, to) of a line in the visual order given, left edge at left (device x in the
    // flow) with the stretch's advances (tenths); underlines, tab leaders and fields with them.
    void DrawVisualPieces(HDC dc, CWView* view, const CVisualOrder& order, const INT* advances, int from, int to,
                          int left, int baseline, int page);
    // Continuous underlines over [from, to), placed by the stretch's advances from start (x in
    // device units, y the baseline in the flow); nothing without advances.
    void DrawUnderlineSpans(HDC dc, CWView* view, const INT* advances, int from, int to, POINT start);
    // Word-count statistics of the selection (or the whole text), or of text when given;
    // separator is the caller's state between words (1 before the first call).
    void CountWords(int& characters, int& eastAsian, int& spaces, int& lineCount, int& paragraphCount, int& pages,
                    int& words, int& separator, const char16_t* text = nullptr);
    // The text (or the selection) as plain text: 13 becomes 13, 10; UTF-16 units or bytes of the
    // ANSI code page ("?" for what it lacks). No byte-order mark, no terminator.
    void WritePlainText(BOOL selectionOnly, BOOL utf16, CArchive& ar);
    // Adds, per character set, how many characters are formatted in it.
    void CollectCharsets(std::vector<BYTE>& charsets, std::vector<int>& counts) const;
    // Where a line stands in its frame: its column's offset and its top below the frame's top.
    POINT GetLineOriginInFrame(int line, int frame) const;
    // Tints the part of the selection [selStart, selEnd) in lines [first, end) of one frame;
    // only the document's active body shows its selection.
    void DrawSelection(HDC dc, int first, int end, int selStart, int selEnd, int frame, int page);
    void ComputeAdvances(int segment, int line);
    // Forgets the measured advances of lines [first, last]: their text or its widths changed
    // while their segments stay; the next paint measures them again.
    void DropLineAdvances(int first, int last);
    // The line's horizontal extent on its page (left, right) and its full height (top 0,
    // bottom); an empty rectangle without frames. Lines past the table count as the last.
    void GetLineRect(int line, RECT& out, ChainLineCache* cache = nullptr) const;
    // The first position whose character the ANSI code page cannot encode; -1 when none (or
    // the body is empty). Control characters of the text model are not checked.
    int FindFirstUnencodableChar() const;
    // The body's own rich-text reader (at the caret) and writer of a whole file; an empty rich
    // text reads as success, bytes that are no rich text do not.
    BOOL ReadRtf(LPCTSTR path);
    BOOL WriteRtf(LPCTSTR path);
    // The leading word of the text when the paragraph style after it is one of the three
    // heading styles (strings 14784..14786), else empty; FALSE for an empty text.
    BOOL GetHeadingTitle(CString& title) const;
    // Replaces [start, end) (spaces tidied by the smart cut-and-paste option); start and end then
    // bound the replacement, which looks like the text it replaced unless the request gives a
    // character format.
    void ReplaceMatch(const ReplaceRequest& request, int& start, int& end);
    // The first exact occurrence of pattern (at most 127 units) at or after start; -1 when none.
    int FindText(int start, std::u16string_view pattern) const;
    // Whether the character at pos belongs to a word: letters, digits and apostrophes; never an
    // East-Asian character; 0 for a position outside the text.
    BOOL IsWordCharAt(int pos) const;
    // The word around pos (start = end = the text's end past it; an empty word inside spaces).
    void GetWordBounds(int pos, int& start, int& end) const;
    // The word that starts after pos, or the one pos starts; -1 and -1 past the text.
    void GetNextWordBounds(int pos, int& start, int& end) const;
    std::u16string GetWordAtCaret() const;
    // The run of non-white-space characters around pos.
    void GetNonSpaceBounds(int pos, int& start, int& end) const;
    // Hyphenation points (flag 2) of every word from the word at from to the word at to, by the
    // spelling settings' hyphenator; nothing without a hyphenation dictionary for the language.
    void Hyphenate(int from, int to);
    // Marks [start, end) misspelled (flag 4) or clears the mark, by the application's speller;
    // a word beside character 146 is left as it is.
    void CheckWordSpelling(int start, int end);
    // Checks the word around pos when spelling is checked while typing and the language has a
    // dictionary.
    void CheckWordAt(int pos);
    // Checks the words from just before start to the caret (after a paste) and sets
    // spellMarksChanged.
    void CheckPastedWords(int start);
    // The speller the checks use in place of the application's (null: the application's again).
    static void SetSpellerForTesting(CSpeller* speller);

    // ---- autocorrect and automatic hyperlinks (one undo step each) ----
    // The longest text before a (where the word just typed ends), word by word back, that the
    // application's autocorrect list knows; an automatic entry replaces it with its text and
    // formats and the caret goes past the separator after it. Nothing for a <= 0.
    void AutoCorrectBefore(int a);
    // The entry takes [start, end) with its character formats; 0 for an empty range.
    int FillAutoCorrectItem(CQVAutoCorrectItem& item, int start, int end) const;
    // With automatic hyperlinks on, the run of non-space characters at a (or ending there: a
    // the separator typed after it) becomes a link field when it looks like a web or mail
    // address; a caret just after a stays after it. Nothing when no field item can be made.
    void MakeHyperlinkAt(int a);
    // The list AutoCorrectBefore looks in (null: the application's again).
    static void SetAutoCorrectListForTesting(CQVAutoCorrArr* list);

    // ---- mail merge: field cells filled with a data record's values for printing ----
    // Moves the data source to record page / pagesPerRecord and gives every field cell its
    // value; a cell without value goes (with CloseBlanks, also the blanks after it and its
    // paragraph when nothing else is left in it). Recorded privately for the restore.
    void FillMergeRecord(int page, int pagesPerRecord);
    // Takes the fill back: removed cells return and every filled cell has its formula again.
    void RestoreMergeFields();
    // Every field cell with a formula evaluates it again.
    void RecalculateFieldCells();
    // Copies the template's main text at the caret with the current record's values in its
    // merge fields: styles, lists, formats, borders, shading and sections carried into this
    // body's document; objects that cannot be copied are left out. The caret ends after it.
    void MergeRecord(CTextBody& source);
    // Whether a MergeRecord runs (process-wide).
    static BOOL IsMergeInProgress();
    // Pastes source's selection at the caret in place of the selection, one undo step, the
    // styles carried into this body's document; an empty selection pastes nothing. The caret
    // ends after the pasted text.
    void PasteFromBody(CTextBody& source, BOOL table);
    // Pastes all of other's text at the end of this body, as a paragraph of its own; the carets
    // and selections of both stay as they were.
    void AppendBody(CTextBody& other);
    // Appends this body's characters (not objects, breaks, tabs or line ends) to the end of
    // other, each in its format here.
    void AppendTextWithFormats(CTextBody& other);
    // The field control's invalidation on or off (no control: nothing).
    static void SetFieldControlInvalidate(CQVOleRectItem* item, BOOL enable);
    // The columns of every block laid out in chain frame `frame` share the width.
    void SetChainFrameWidth(int frame, int width);
    // The lines of chain frame i: [first, end); false when the frame holds none.
    BOOL GetFrameLines(int frame, int& first, int& end) const;

    GrowTable<char16_t> text{256};
    GrowTable<BYTE> hyphenFlags{256};
    GrowTable<TabRecord> tabs{32};
    GrowTable<GField*> fields{32};
    GrowTable<CharRun> charRuns{32};
    // Lines in a table with a gap: laying a text out inserts its lines in order.
    GapTable<LineRecord> lines{128};
    GrowTable<ParaRecord> paragraphs{32};
    // See DeferParagraphLines (-1: none deferred).
    INT deferredFrom = -1;
    INT deferredLines = 0;
    // The paragraph FindParagraphOfLine found last, looked at first (and the one after it) the
    // next time; any paragraph will do, it is checked.
    mutable INT lastParagraphOfLine = -1;
    GrowTable<BorderGroup> borderGroups{32};
    GrowTable<ShadeGroup> shadeGroups{32};
    ColumnBlockTable columnBlocks{32};
    GrowTable<INT> frameStarts{32};
    GrowTable<CFrame*> anchoredFrames{32};
    // The placeholders of the body's drawing objects, kept for the body's life.
    GrowTable<CWPlaceHolder*> drawingAnchors{8};
    GrowTable<ScriptRun> scriptRuns{256};
    GFontStyle pendingFormat;
    INT pendingActive = 0;
    CWDocument* document;
    INT kind;
    GRedraw redraw;
    // Page area to repaint besides the lines (callouts); empty when none.
    RECT redrawRect{};
    INT drawnSelStart = 0, drawnSelEnd = 0;
    INT pendingSelStart = 0, pendingSelEnd = 0;
    INT caretToDraw = -1;
    INT redrawPending = 0;
    // Where (a text position) the main text's pagination, and its lines' tops, wait for the
    // document's refreshes to be released; -1 for nothing waiting.
    INT heldPaginationFrom = -1;
    INT heldTopsFrom = -1;
    // Where (a text position) lines first moved since the frames their paragraphs place were
    // last brought up to date; -1 for none.
    INT frameTopsStaleFrom = -1;
    INT contentHeight = 50;
    INT caretPos = 0;
    INT selStart = 0, selEnd = 0;
    INT pasteSpaceCount = 0;
    std::unique_ptr<ScriptFontSwitcher> scriptRules;
    INT ownedByDocument = 1;
    INT savedCaretPos = 0, savedSelStart = 0, savedSelEnd = 0;
    INT spellCheckPending = 1;
    // Set when CheckPastedWords changed misspelled marks; the view repaints them.
    INT spellMarksChanged = 0;
    // The body itself, as the owner of its chain's links (ChainLink).
    CTextBody* const chainOwner = this;
    ChainLink firstFrame{&chainOwner};
    // Changes of the links of this body's chain (ChainLink).
    unsigned long long chainChanges = 0;
    // The chain as last walked (ChainFrames) and the link counts it was walked at: the
    // process-wide one, this chain's own and that of links of no known chain.
    mutable std::vector<CFrame*> chainFrames;
    mutable unsigned long long chainWalkedAt = 0;
    mutable unsigned long long chainOwnAt = 0, chainUnownedAt = 0;
    mutable unsigned chainWalk = 0;
    std::vector<std::u16string> mergeValues;
    std::vector<std::u16string> mergeFormulas;
    std::vector<UINT> mergeCellPositions;
    std::vector<GField*> mergeCells;
    CWOperationItem* mergeUndo = nullptr;
    INT insertingParagraph = 0;
    // Set (process-wide) while a typed paragraph end goes in: a paragraph made after a list item
    // becomes the list's next item. Replays never continue a list: their steps hold the item.
    static inline BOOL listContinuation = FALSE;

private:
    // Set while a range removal takes a list item whose paragraph goes with it.
    BOOL keepListIndent = FALSE;
    // Whether a line's segment may hold measured advances (false since all lines' were dropped):
    // an import formats each paragraph, and each format change dropped every line's.
    bool advancesHeld = false;
    // The 1-based page whose number page-number fields measure with; 0 (the last page's) while
    // the body is laid out, the drawn page while a header or footer line is measured again.
    int measurePage = 0;
    // A header or footer line whose page numbers differ on the page drawn: its tabs and widths
    // measured for that page (set) or for the layout again (unset).
    bool RemeasureForPage(int line, int page, bool set);
    void ApplyPending(int start, int end);
    // ReformatRange's end: pagination from the block, then the frames and notes that follow it.
    void FinishReformat(int fromBlock, BOOL paginate, BOOL skipObjects);
    bool Recording() const;
    void ChangeListLevels(int start, int end, bool promote);
    void InitTables(INT width);
    void FreeTables();
};

// Whether the candidate has every property the pattern fixes (face, size, colour, effect bits
// the pattern's mask holds, character set).
BOOL FontStyleMatchesPattern(const GFontStyle& candidate, const GFontStyle& pattern);
// Whether the candidate holds every value the pattern defines, tab stops included.
BOOL ParaFormatMatchesPattern(const GParaStyle& pattern, const GParaStyle& candidate);
