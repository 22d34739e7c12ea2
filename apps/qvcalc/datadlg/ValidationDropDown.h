// The validation drop-down of a list rule: a small button beside the active cell that opens the
// rule's allowed values under the cell; a chosen value is entered as if typed. And the list box
// that selects the entry under the pointer, which the filter lists share.
#pragma once

#include "platform/mfcui/StdControls.h"

#include <string>
#include <vector>

class CSGridView;
class CSValidationRule;
class CSValidationListDropDown;

// A list box whose selection follows the pointer: a click, a double click or Enter chooses;
// Escape and losing the focus cancel.
class CSHotTrackListBox : public CListBox {
public:
    virtual void choose() {}
    virtual void cancel() {}
    // Escape is taken before dispatch.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSValidationListBox : public CSHotTrackListBox {
public:
    // The selected entry (at most 4095 characters) into the drop-down's cell, then the list hides.
    void choose() override;
    // Hides an open list.
    void cancel() override;

    CSValidationListDropDown* m_pDropDown = nullptr; // not owned
};

class CSValidationListDropDown : public CButton {
public:
    enum : UINT { IdButton = 60844, IdList = 57005 };
    enum : BYTE { StateShown = 1, StateOpen = 2 };

    explicit CSValidationListDropDown(CSGridView* view);
    ~CSValidationListDropDown() override;

    // The button beside the cell (the view's active cell for null) for a list rule with its
    // in-cell list flag; nothing for another rule or none. The list is filled, not shown.
    void ShowForCell(const POINT* cell, const CSValidationRule* rule);
    // Before the active cell changes: the list cancelled, the button hidden.
    void Hide();
    // The list under the cell, with the focus.
    void OpenList();

    BYTE GetState() const { return m_state; }
    void ClearState(BYTE bits) { m_state = BYTE(m_state & ~bits); }
    POINT GetCell() const { return m_cell; }
    RECT GetButtonRect() const { return m_buttonRect; }
    CSValidationListBox& GetList() { return m_list; }
    CSGridView* GetView() const { return m_pView; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();

    CSGridView* m_pView; // not owned
    BYTE m_state = 0;
    CSValidationListBox m_list;
    POINT m_cell{0, 0};
    RECT m_buttonRect{0, 0, 0, 0};
    BYTE m_created = 0;
    const CSValidationRule* m_pRule = nullptr; // not owned
};
