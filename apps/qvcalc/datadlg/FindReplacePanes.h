// The find and replace task panes of the spreadsheet's main frame: task panels holding the
// searched text with its history, where to look, the options, the order and the scope. The panes
// fill the active grid view's search record; the sheet searches and replaces.
#pragma once

#include "libs/qvcore/panes/PaneBase.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfcui/StdControls.h"

#include <string>

class CCFindData;
class COrvantaPanesManager;
class CSFindReplaceBasePane;
class CSSpreadView;
class CXTPMDIFrameWnd;

// The text box of a find or replace combo. The combo edits in its own window here, so the edit
// part is the combo itself: Enter runs find next of its pane, every other key is the combo's,
// the editing keys the frame also has (select all, copy, paste, undo) included.
class CSFndRlpEdit : public CComboBox {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CSFindReplaceBasePane* m_pPane = nullptr; // not owned
};

// A check box or option button painted on the panel's colour.
class CSPaneButton : public CButton {
public:
    CSPaneButton();
    ~CSPaneButton() override;
    void SetColour(COLORREF colour);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    COLORREF m_colour;
    CBrush m_brush;
};

class CSFindReplaceBasePane : public COrvantaPaneBase {
public:
    enum : UINT {
        IdFindCombo = 206,
        IdFindNext = 207,
        IdOptionB = 208, // match case
        IdOptionA = 209, // whole cell
        IdOrderFirst = 210,
        IdOrderBackward = 211,
        IdOrderForward = 212,
        IdReplaceCombo = 213,
        IdReplace = 214,
        IdReplaceAll = 215,
        IdLookIn = 216,
        IdSelectionOnly = 217,
        IdWholeSheet = 218,
    };
    // Results of find next: found, stopped at the wrap question, nothing (more) found.
    enum { Found = 0, Stopped = 1, NotFound = 2 };

    CSFindReplaceBasePane();
    ~CSFindReplaceBasePane() override;

    using CWnd::Create;
    // The hidden pane window (caption 10638) with its panel built and filled; FALSE when the
    // window cannot be made.
    BOOL Create(CWnd* pParent, UINT nID);

    // The window text; the find and replace panes answer their own names.
    CString getName() override;
    void notify(CXTPMDIFrameWnd* frame, int code, void* param) override;
    void onActivate() override { OnPaneActivated(); }
    void onDeactivate() override { OnPaneDeactivated(); }

    // Kind 3 (theme change) gives the panel the theme; other kinds do nothing.
    virtual void OnPaneNotify(int kind, INT_PTR value);
    // The last find text into the find combo (selected), the focus to it, and a new search
    // record of the pane's mode for the active grid view.
    virtual void OnPaneActivated();
    // The find combo's text becomes the last find text.
    virtual void OnPaneDeactivated();
    // The options, the area and the positions into the record; nothing without an active grid.
    virtual void FillFindData(CCFindData& data);
    virtual void BuildPanel();
    // 207 find next; other ids nothing here.
    virtual void OnPanelItemClick(UINT id);
    virtual void InitControls();
    // 1 find pane, 2 replace pane.
    virtual int GetMode() const { return 1; }

    // Find next: the match selected (Found), the user declined to wrap (Stopped), or the end
    // message shown and the search restarted (NotFound); -1 without an active grid.
    int FindNext();

    // The sheet view of the main window whose current view is a grid; null otherwise.
    CSSpreadView* GetActiveGridView() const;

    // Process-wide: the text the last deactivated pane held.
    static const std::u16string& GetLastFindText();
    static void ResetForTesting();

    COrvantaTaskPanelBase& GetPanel() { return m_panel; }
    CSFndRlpEdit m_findCombo;
    CComboBox m_lookIn;
    // 208, 209, 210, 211, 212, 217, 218 in that order.
    CSPaneButton m_buttons[7];

protected:
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnTaskPanelNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

protected:
    CSPaneButton& Button(UINT id);
    bool IsChecked(UINT id);
    // The combo's text.
    static std::u16string TextOf(CComboBox& combo);
    // The text first in the open combo's list unless an equal entry (case ignored) is there,
    // which keeps its place; the process-wide lists move it first themselves.
    static void EnterComboHistory(CComboBox& combo, const std::u16string& text);
    // 10045 after matches in this search, else 10048; the search restarts.
    static void ShowEndMessage(CCFindData& data);
    // After a match: the found cell alone, or the searched selection with the cell active.
    void ShowMatch(CSSpreadView& grid, const CCFindData& data);

    COrvantaTaskPanelBase m_panel;

private:
    int m_lastOrder = -1;
    int m_lastScope = -1;
};

class CSFindPane : public CSFindReplaceBasePane {
public:
    // String 10640.
    CString getName() override;
};

class CSReplacePane : public CSFindReplaceBasePane {
public:
    // String 10682.
    CString getName() override;
    void BuildPanel() override;
    // 207 find next, 214 replace, 215 replace all.
    void OnPanelItemClick(UINT id) override;
    void InitControls() override;
    int GetMode() const override { return 2; }

    // Replaces the current match (searching one first) and moves to the next: TRUE when a cell
    // was replaced.
    BOOL Replace();
    // Every match of the area; TRUE when anything was replaced.
    BOOL ReplaceAll();

    CSFndRlpEdit m_replaceCombo;
};

// Makes both panes over the frame and registers them with the panes manager; nothing without a
// frame window, and a pane whose window cannot be made or whose name is taken is dropped.
void CreateFindReplacePanes(CXTPMDIFrameWnd* frame, COrvantaPanesManager& panes);
