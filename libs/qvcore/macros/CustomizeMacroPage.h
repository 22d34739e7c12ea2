// The macros page of the command bars' customise sheet (CQVCustomizeMacroPage): every global
// macro as a button control of its own category (which the toolbars page can place), the
// shortcuts of the selected macro, and assigning, removing and resetting macro shortcuts.
//
// Shortcut changes go to the stored macro shortcuts (kept in the global settings) and the
// shortcut table in force is made again from them, so a removed shortcut stays removed after
// the next start and the shortcuts of the other macros follow their renumbered commands.
#pragma once

#include "platform/mfcui/StdControls.h"
#include "support/qvtool/commandbars/CustomizeSheet.h"

#include <memory>
#include <vector>

class CQVCustomizeMacroPage : public CXTPPropertyPage {
    DECLARE_DYNAMIC(CQVCustomizeMacroPage)
public:
    enum { IDD = 23134 };
    enum { kMacros = 55160, kCurrentKeys = 55162, kNewKey = 55164, kAssign = 55165, kRemove = 55166, kResetAll = 55167 };

    // The macro list: each macro drawn as its button through the bars' paint manager; a press
    // selects a macro and drags its button, which can be dropped on a tool bar.
    class CMacroListBox : public CListBox {
    public:
        void SetCommandBars(CXTPCommandBars* pBars) { m_pCommandBars = pBars; }

    protected:
        afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
        afx_msg void OnPaint();
        afx_msg BOOL OnEraseBkgnd(CDC* pDC);
        DECLARE_MESSAGE_MAP()

    private:
        void PaintBackground(CDC* pDC);
        CXTPCommandBars* m_pCommandBars = nullptr;
    };

    explicit CQVCustomizeMacroPage(CXTPCustomizeSheet* pSheet);
    ~CQVCustomizeMacroPage() override;

    XTP_COMMANDBARS_CATEGORYINFO* GetCategory() const { return m_category.get(); }
    CXTPShortcutManager::CKeyAssign& GetKeyEdit() { return m_keyAssign; }
    CMacroListBox& GetMacroList() { return m_macroList; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The macro shortcuts go into the table again after the keyboard page wrote its copy.
    void OnOK() override;

private:
    void FillMacroCategoryInfo();
    void ReloadList();
    void EnableControls();
    void OnSelchangeMacros();
    void OnAssign();
    void OnRemove();
    void OnResetAll();
    // The shortcut table in force; false without one.
    bool GetFrameAccelerator(std::vector<ACCEL>& table) const;
    // The table's other entries with the stored macro shortcuts behind them.
    void ApplyMacroShortcuts();
    // The key pressed (or typed) in the new-key field; false when none.
    bool NewKey(ACCEL& key) const;
    // The selected macro's position in all global macros; -1 when none is selected.
    int SelectedMacro() const;

    CXTPCustomizeSheet* m_pSheet;
    std::unique_ptr<XTP_COMMANDBARS_CATEGORYINFO> m_category;
    CXTPShortcutManager::CKeyAssign m_keyAssign;
    CMacroListBox m_macroList;
};
