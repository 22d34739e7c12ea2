// CSFrameData: the cell-entry state every spreadsheet frame carries beside its window: the two
// editors (formula bar and in-cell), the name and reference boxes, the edit mode, and the format
// values the frame's boxes show. Views, editors and tools reach it without knowing the frame.
#pragma once

#include "platform/mfc/List.h"
#include "platform/user/UserTypes.h"

#include <memory>
#include <string>
#include <string_view>

class CEdit;
class CFrameWnd;
class CWnd;
class CSBrowseForArgs;
class CSCellEdit;
class CSRangeNameCombo;
class CSEdit;
class CSFormulaEdit;
class CSSpreadView;
class CView;
class CXProgressStatusBar;

// Edit modes of cell entry.
enum : int { CSEDIT_NONE = 0, CSEDIT_ENTER = 1, CSEDIT_EDIT = 2, CSEDIT_SPELL = 3 };

// Command ids the frame data answers.
enum : UINT {
    ID_S_OK = 37106,
    ID_S_CANCEL = 37107,
    ID_S_SUM = 37110,
    ID_S_FUNCTION = 37046,
    ID_S_FL_AUTOSUM = 37381,
    ID_TOOLS_OPTIONS = 42187,
    ID_S_TOOLS_OPTIONS = 37035,
};

class CSFrameData {
public:
    CSFrameData();
    virtual ~CSFrameData();
    CSFrameData(const CSFrameData&) = delete;
    CSFrameData& operator=(const CSFrameData&) = delete;

    // ---- what each frame supplies ----
    virtual CFrameWnd* GetFrameWnd() = 0;
    virtual int GetFrameKind() { return 0; }
    virtual void ShowPictureBar(BOOL) {}
    virtual void CreateBars(int) {}

    // The frame data of the window or of the first window above it that carries one; null
    // when none does.
    static CSFrameData* FromWindow(HWND hwnd);

    // ---- cell entry ----
    // Starts (or restarts) entry in the mode (1 enter, 2 edit, 3 spelling) with the text.
    void BeginEdit(std::u16string_view text, int mode);
    // Commits (37106) or drops (37107) the entry and leaves editing. A commit the sheet refuses
    // keeps editing running with the typed text (FALSE).
    BOOL EndEdit();
    void CancelEdit();
    // The in-cell editor's window went away.
    void OnInCellEditDestroyed();
    // Lays the in-cell editor over the grid's active cell (creating its window once).
    void PlaceInCellEditor();
    // Makes the editor the one typing goes to; it takes the frame's mode.
    void SetActiveEditor(CSEdit* editor);
    // The other editor shows the active one's text and selection.
    void SyncEditors();
    // The range-picking target gets the text, else the name box.
    void SetReferenceText(std::u16string_view text);
    // WM_SETMESSAGESTRING (idle) to the frame; the status text of the mode.
    void RefreshPrompt();
    // 10190 enter, 10191 edit, 10192 while pointing, 0 otherwise.
    UINT GetIdleStringId() const;

    // ---- commands ----
    void AutoSum() { AutoFunction(13079); }
    // Totals of the function beside a filled multi-cell selection, else the function entered
    // over the nearest run of values; an id the engine does not know does nothing.
    void AutoFunction(int functionId);
    void InsertFunction();
    // TRUE when the command is one of the frame data's (and it ran).
    BOOL OnCommand(UINT id);
    // The options sheet on the page (in page order) over the main window; on OK the changed
    // settings are stored. Nothing while a cell is edited.
    void ShowOptions(UINT page);

    // ---- format values ----
    // Remembers the preset and draws it on the active grid's selection.
    void SetBorderPreset(int preset);
    // The remembered value on the active grid's selection; nothing without a grid.
    void ApplyFillColor();
    void ApplyFontColor();
    void ApplyFontSize();
    void ApplyFontName();
    void ApplyZoomToActiveGrid();
    // The grid writes its active cell's values into the boxes' fields (mask 255).
    void RefreshFormatControls();
    // No grid to show: the format values become unknown (font -1, size 255, zoom 0xFFFF, the
    // font colour the one nearest red, the grid's second value -1) and the name, reference and
    // auxiliary boxes show nothing. The border preset stays the last one chosen.
    void ResetControlState();

    // ---- frame events ----
    // Deactivation commits a running entry.
    void OnViewActivate(BOOL active);
    // The system's settings changed: the cell engine reads the locale again, the program its
    // settings, and an active grid shows its cell's values in the boxes again.
    void OnSettingChange();

    // ---- progress on the frame's status bar ----
    // Nested begins are counted: only the outermost shows its text and only the last end
    // closes the display; range and position pass while one level runs. All four do nothing
    // while the progress is switched off (a begin then does not count either).
    void BeginProgress(std::u16string_view text);
    void SetProgressRange(int total);
    void SetProgressPos(int value);
    void EndProgress();
    // Switching off nests too: it is on again after as many switches on.
    void EnableProgress(BOOL on);
    BOOL IsProgressEnabled() const { return m_progressOff == 0; }
    int GetProgressDepth() const { return m_progressDepth; }

    // ---- accessors ----
    // The sheet view of the frame's active window when that shows a worksheet; null otherwise.
    CSSpreadView* GetActiveGrid() const;
    void SetSheetView(CView* view) { m_activeView = view; }
    CView* GetSheetView() const { return m_activeView; }
    CSFormulaEdit* GetFormulaEdit() const { return m_formulaEdit.get(); }
    CSCellEdit* GetCellEdit() const { return m_inCellEdit.get(); }
    CSEdit* GetActiveEditor() const { return m_activeEditor; }
    int GetEditMode() const { return m_editMode; }
    void SetEditModeValue(int mode) { m_editMode = mode; }
    CSRangeNameCombo* GetNameBox() const { return m_nameBox.get(); }
    // The control picked references go into (held by its window, so that a temporary window
    // object may name it); null when none.
    CWnd* GetRangePickTarget() const;
    HWND GetRangePickWindow() const { return m_rangePickTarget; }
    void SetRangePickTarget(CWnd* target);
    void SetRangePickWindow(HWND target) { m_rangePickTarget = target; }
    // The argument dialog of the active editor; storing one deletes the one before.
    CSBrowseForArgs* GetFunctionArgsDialog() const { return m_functionArgsDialog.get(); }
    void SetFunctionArgsDialog(std::unique_ptr<CSBrowseForArgs> dialog);

    // ---- remembered format values ----
    short m_fontId = -1;
    BYTE m_fontSize = 255;
    BYTE m_fontSizeTwentieths = 0; // twentieths of a point beyond m_fontSize (8.5: 8 and 10)
    BYTE m_fontColorIndex = 0;
    BYTE m_fillColorIndex = 0;
    DWORD m_zoom = 0xFFFF;
    int m_borderPreset = 11;
    DWORD m_fullScreen = 0;
    DWORD m_gridValue1 = 0;
    int m_gridValue2 = -1;
    WINDOWPLACEMENT m_placement{};
    CStringList m_strings{10};

protected:
    // What the status bar shows: the frame's own bar (nothing while it has no window).
    virtual CXProgressStatusBar* GetProgressBar();
    virtual void ShowProgress(std::u16string_view text);
    virtual void ShowProgressRange(int total);
    virtual void ShowProgressPos(int value);
    virtual void CloseProgress();

private:
    CView* m_activeView = nullptr;
    std::unique_ptr<CSBrowseForArgs> m_functionArgsDialog;
    std::unique_ptr<CSRangeNameCombo> m_nameBox;
    std::unique_ptr<CEdit> m_auxBox;
    std::unique_ptr<CEdit> m_referenceBox;
    HWND m_rangePickTarget = nullptr;
    std::unique_ptr<CSFormulaEdit> m_formulaEdit;
    std::unique_ptr<CSCellEdit> m_inCellEdit;
    CSEdit* m_activeEditor = nullptr;
    int m_editMode = CSEDIT_NONE;
    int m_progressDepth = 0;
    int m_progressOff = 0;
};
