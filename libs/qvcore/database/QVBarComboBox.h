// The mail-merge bar's combo boxes: each binds a command-bar combo box to a list of strings and
// a current text of the framework module state (the active source's fields, sort entries and
// filter entries), refills itself from them and stores what the user picks or types.
#pragma once

#include "support/qvtool/commandbars/ControlComboBox.h"

class CQVBarComboBox : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CQVBarComboBox)
public:
    CQVBarComboBox();
    ~CQVBarComboBox() override;

    // The list from the entries, the entry equal to the current text selected (none without
    // one); nothing while unbound.
    virtual void InitComboData();
    // Refills the list unless the user is typing into it or has it dropped down.
    virtual BOOL OnUpdateControl();
    CXTPControl* Clone(BOOL bRecursive = FALSE) override;

    // The combo box of the mail-merge bar with that command (23170 filter, 23171 sort, 23172
    // fields), filled, 150 wide when dropped and 120 on the bar; null for another id.
    static CQVBarComboBox* CreateFor(UINT nId);

    CStringArray* m_pEntries = nullptr;
    CString* m_pCurrent = nullptr;
    DWORD* m_pState = nullptr; // not read here
};

// Picking or typing an entry stores it as the current text, then the control executes.
class CQVActiveDSFieldComboBox : public CQVBarComboBox {
    DECLARE_DYNCREATE(CQVActiveDSFieldComboBox)
public:
    CQVActiveDSFieldComboBox();
    void OnExecute() override;
};

class CQVSortComboBox : public CQVBarComboBox {
    DECLARE_DYNCREATE(CQVSortComboBox)
public:
    CQVSortComboBox();
    void OnExecute() override;
};

class CQVFilterComboBox : public CQVBarComboBox {
    DECLARE_DYNCREATE(CQVFilterComboBox)
public:
    CQVFilterComboBox();
    void OnExecute() override;
};
