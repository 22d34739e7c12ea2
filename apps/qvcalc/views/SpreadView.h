// CSSpreadView: the worksheet's view level above the grid: cell entry started from the grid
// (typing, double click), pointing at references for a formula being typed, the in-cell editor's
// place while the view scrolls, and the clipboard and edit commands.
#pragma once

#include "apps/qvcalc/views/GridView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCFindData;
class COlePasteSpecialDialog;
struct tagOLEUIPASTEENTRYW;
class CCNumberFormat;
class CSFormat;
class CSCell;
class CSCellEdit;
class CSSpreadView;
class CWnd;
class CSClipboardFormats;
class CSFrameData;
class CXFindDialog;
class CXReplaceDialog;

// Standard edit command ids.
enum : UINT {
    ID_EDIT_CLEAR = 57632,
    ID_EDIT_CLEAR_ALL = 57633,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_REPEAT = 57640,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_S_EDIT_CLEAR_CONTENTS = 37111,
    ID_S_EDIT_CLEAR_FORMAT = 37112,
    ID_S_EDIT_UNDO = 37159,
    ID_S_EDIT_REDO = 37160,
    ID_S_EDIT_REPEAT = 37161,
    ID_S_PASTE_FORMULAS = 37399,
    ID_S_PASTE_VALUES = 37400,
    ID_S_PASTE_TRANSPOSED = 37401,
    ID_S_PASTE_LINKS = 37402,
    ID_S_PASTE_SOURCES = 37403,
    ID_S_EDIT_PASTE_CONTENTS = 37113,
    ID_S_EDIT_PASTE_FORMAT = 37114,
    ID_S_INSERT_SYMBOL = 37020,
    ID_EDIT_FIND = 57636,
    ID_EDIT_REPLACE = 57641,
    ID_S_FIND_NEXT = 37006,
};

// What hints 12 (save) and 13 (restore) carry: the scrolling pane's visible columns (left,
// right) and rows (top, bottom), the selection list and the active cell.
struct CSViewStateRecord {
    RECT visible{0, 0, 0, 0};
    std::vector<RECT> ranges;
    POINT active{0, 0};
};

// What a selection change tells the main frame (message 2038, kind 201): the active cell's
// object (none for an empty cell), the view and the selection's common format.
struct CSSelectionFormatNotice {
    CSCell* cell;
    CSSpreadView* view;
    CSFormat* format;
};

class CSSpreadView : public CSGridView {
public:
    CSSpreadView();
    ~CSSpreadView() override;

    // The frame data of the frame around the host window; null without one.
    CSFrameData* GetFrameData() const;
    // The frame's edit mode (0 when there is no frame data).
    int GetFrameEditMode() const;

    // ---- pointing: 0 none, 1 for the cell editor, 2 for the argument dialog ----
    int GetEditMode() const { return m_pointing; }
    bool IsPointing() const override { return m_pointing == 1 || m_pointing == 2; }
    // 1 and 2 remember the active cell; 0 selects it again.
    // The other panes of a split window follow unless redrawPanes is false.
    void SetEditMode(int mode, bool redrawPanes = true);
    // The current selection's reference goes into the editor (1) or the picking target (2).
    void InsertSelectionReference();
    // "A1" for one cell, "A1..C3" for a range (merged spans as one cell).
    std::u16string ReferenceText(const RECT& range) const;

    // ---- cell entry ----
    // The text editing shows for the active cell (at most 4096 characters).
    std::u16string GetActiveCellEditText() const;
    // The frame's in-cell editor opened over its cell (park) or went: while it shows, a running
    // mouse gesture ends and the selection's marks show at the editor's cell only; afterwards
    // the whole selection shows again, never collapsed to the active cell, and the editor's
    // area is repainted (in the unfocused look when the focus is elsewhere).
    void ParkTools(const CSCellEdit& editor, BOOL park);
    // The mouse goes back to the default tools: a gesture under way is cancelled and pan mode
    // ends, so the next press finds its tool afresh.
    void ResetTools();
    // After an entry ends: the selection's marks repainted, then the focus look of the window.
    void RefreshToolFeedback();
    void OnChar(UINT ch, UINT repeat, UINT flags) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void OnViewportChanged() override;
    // Cursor 10027 over the cells while the format painter is on.
    BOOL OnSetCursor(UINT hitTest) override;
    // The frame's controls show this view's active cell; the status bar its idle text. The
    // window taking the focus is the active one (OnActivateHost).
    // When the frame is typing an entry (not pointing), the in-cell editor takes the focus on.
    void OnSetFocus() override;
    // The frame's active grid stays this window while the focus is in the frame's controls.
    void OnKillFocus(HWND next) override;
    // An input method composing over the grid starts an entry: the composition goes to the
    // in-cell editor.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // A sheet drawn into a metafile takes the entry being typed first.
    void OnDraw(HDC dc) override;
    // The host window became (or stopped being) the active pane: its selection shows in the
    // focused look, and the other panes of its splitter lose theirs (hint 18 with 0).
    void OnActivateHost(bool activate);
    // The host view became active or inactive: the grid's options as there, then the selection's
    // look as OnActivateHost gives it. The other panes hear of it only when this one becomes
    // active, and then lose their focused look.
    void OnActivateView(BOOL activate, CView* activated, CView* deactivated) override;
    // The selection's outline repainted in the focused (drawn) or unfocused (not drawn) look;
    // nothing when the look is already that one.
    void ShowSelectionFocus(bool focused);
    // Pointing ends with the window (in the other panes too).
    void OnDestroy() override;
    // Only that number format on every range of the selection; 1.
    int ApplyNumberFormatToSelection(const CCNumberFormat& format);
    // The frame's controls from the active cell and the selection (mask 255: all): bits 1, 4,
    // 8, 16, 32 and 128 read the active cell's display format; 2 the zoom, 4 the font, 8 its
    // size, 32 the value kind, 128 the formula bar's text (not while editing), 64 the name box. After a selection
    // change the border preset follows the active cell; the main window hears the selection's
    // common format.
    void UpdateFormatControls(UINT mask);
    // The zoom box's value becomes the sheet's zoom; a value outside the zoom range changes
    // nothing.
    void SetZoomFromFrame();
    // The active cell's display format as the last refresh read it.
    const CSFormat& GetCellFormat() const { return *m_cellFormat; }
    // What every cell of the selection's first range (up to the used area) shows alike; the
    // format is left as it is without a selection.
    void GetSelectionFormat(CSFormat& format) const;
    // The text the formula bar shows for the active cell when nothing is edited.
    std::u16string GetFormulaBarText() const;
    // The active cell's edit text and kind, but a number of kind 7 (a fraction) that is no
    // formula as its 15 significant digits, so that editing keeps the value; at most 4096
    // characters, empty without a sheet.
    std::u16string NumberOrEditText(int& kind) const;

    // ---- selection: the frame's controls and the other panes of a split window follow ----
    void SetCurrentRange(const RECT& range, POINT active) override;
    void AddRange(const RECT& range, POINT active) override;
    void SetActiveCell(POINT cell) override;
    void SelectRange(const RECT& range) override;
    void SelectRangeWithActive(const RECT& range, POINT active) override;
    // Hint 14 with the range and the active cell to the other panes of the split window (to
    // every view of the sheet with allPanes); nothing while a broadcast runs.
    void BroadcastSelection(bool allPanes, const RECT& range, POINT active);
    // The other pane's first column (same splitter column) or row (same splitter row).
    void SyncScrollWithPane(CSSpreadView& other);
    // A pane of a split window starts at its neighbours' place: the first column of the top
    // pane of its splitter column and the first row of the left pane of its splitter row (both
    // from the one neighbour when there is one), and that neighbour's active cell.
    void ActivateSheet() override;
    // Hints 12 and 13 (the view state saved into and restored from a record), 14 (selection),
    // 15 (pointing mode) and 16 (scrolled) from the other panes.
    void OnUpdate(CSBaseView* sender, LPARAM hint, const void* object) override;

    // ---- commands ----
    BOOL OnCommand(UINT id) override;
    // FALSE: disabled.
    virtual BOOL IsCommandEnabled(UINT id) const;
    // What the bars and menus show for a command the view handles: enabled, the check mark
    // (-1 none) and a text (empty: the item's own).
    struct CommandState {
        BOOL enabled = TRUE;
        int check = -1;
        std::u16string text;
    };
    // The state of every command OnCommand takes, from its group's rules (a command without a
    // rule is enabled); none for the commands the view leaves to others.
    virtual std::optional<CommandState> GetCommandState(UINT id) const;
    bool HasUpdateRule(UINT id) const { return GetCommandState(id).has_value(); }
    // While editing the editor pastes; otherwise the clipboard's formats are offered to their
    // handlers in its order, at the selection range.
    void Paste();
    // The clipboard's native block pasted at the one selected range with the options (10068
    // for another selection).
    void PasteSpecialWith(int transpose, int mask, int kind);
    // Paste Special (57639). With one selected range: a native block on the clipboard goes through the paste-special
    // dialog's parts, option and operation; other data through the OLE paste-special dialog's
    // choice of text or comma-separated text. 10068 for another selection.
    void PasteSpecial();
    // Whether the clipboard offers one of the formats a paste takes (native block or text).
    static bool ClipboardHasOwnFormat();
    // The character map's characters into the active cell, in the font they were chosen in.
    void InsertSymbol();
    // Repeat's menu text: what it repeats (10134 and the action's name, or 10132) and 10133.
    std::u16string GetRepeatText() const;
    // The format painter: on, it remembers the selection range; the next selection made with
    // the mouse gets its formats (10069 when the two overlap), then it goes off.
    void SetFormatPainter(bool on);
    bool IsFormatPainterOn() const { return m_formatPainter; }
    // The formats and the handlers a paste offers them to (one set for the process).
    static CSClipboardFormats& PasteFormats();

    // ---- find and replace ----
    // The find dialog with the last searched text and its history, the look-in choices, the
    // whole sheet when one single cell is selected, and this view's search steps.
    void SetUpFindDialog(CXFindDialog& dialog);
    void SetUpReplaceDialog(CXReplaceDialog& dialog);
    // The dialog's choices into the view's search before each step.
    void ApplyFindSettings(CXFindDialog& dialog);
    // Find (replace false) or Replace: the main frame's find or replace pane is shown and
    // activated; an embedded workbook, or a frame without that pane, runs the dialog on a fresh
    // search, which is kept only when a search ran in it.
    void RunFindDialog(bool replace);
    // The last search again without a dialog (mode 1 find, 2 replace); nothing without one.
    void RepeatSearch();
    // Mode of the kept search: 0 none, 1 find, 2 replace.
    int GetFindMode() const { return m_findData ? m_findMode : 0; }
    // After a step that found a cell: the search range with the found cell active when the
    // search runs in a selection, else the found cell alone, scrolled into view.
    void ShowFoundCell();
    // The repeat-search command's text: 10116, 10118 or 10119, a tab and 10130.
    std::u16string GetRepeatSearchText() const;
    // The search the find panes fill: made (find mode, count 0) when the view has none.
    CCFindData& GetFindData();
    // A fresh search (count 0) in the mode (1 find, 2 replace); the kept one is deleted.
    CCFindData& NewFindData(int mode);

protected:
    // The object level's entries in the OLE paste-special dialog, and its paste of a choice
    // that is none of the text forms (false: not its choice, nothing pasted).
    virtual void AddObjectPasteFormats(COlePasteSpecialDialog&) {}
    virtual bool PasteObjectFormat(const tagOLEUIPASTEENTRYW&) { return false; }
    // The splitter of the host window when it has more than one pane; null otherwise.
    CWnd* PaneSplitter() const;
    // After column widths (columns) or row heights changed: in a window split on that axis whose
    // sheet has frozen lines there, the first splitter column (row) is sized to show the headings
    // and the frozen part. Nothing without a split or frozen lines on that axis.
    void FitSplitToFrozenPart(bool columns);
    // Whether the other view's window is another pane of this view's splitter (its row and
    // column in the splitter through the pointers).
    bool IsOtherPane(const CSBaseView* other, int* row = nullptr, int* col = nullptr, int* myRow = nullptr,
                     int* myCol = nullptr) const;

private:
    // The state IsCommandEnabled gives where the view rules the command; none elsewhere.
    std::optional<BOOL> RuledState(UINT id) const;
    void AfterSelectionMove(const RECT& before, POINT activeBefore);
    // Runs a selection change, refreshing the controls (mask) once the outermost change ends.
    template <class Change> void Selecting(UINT mask, Change change);

    // The frame's active grid becomes the host window.
    void BecomeActiveGrid();

    std::unique_ptr<CSFormat> m_cellFormat;
    int m_selecting = 0;
    bool m_presetFromCell = false;

    int m_pointing = 0;
    bool m_formatPainter = false;
    RECT m_painterSource{0, 0, 0, 0};
    POINT m_pointAnchor{0, 0}; // the active cell when pointing began
    bool m_parked = false;
    std::unique_ptr<CCFindData> m_findData;
    int m_findMode = 0;
    bool m_searched = false; // a search step ran in the open dialog
};
