// The Templates page: the ready-made effects drawn in an owner-drawn list; a choice gives the
// working effect its whole look and keeps its text.
#pragma once

#include "libs/pagefx/sheet/WXDialog.h"
#include "platform/mfcui/StdControls.h"

#include <vector>

class CFXList : public CListBox {
public:
    CFXList();
    ~CFXList() override;
    void Fill(std::vector<CFX>* table);
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    DECLARE_MESSAGE_MAP()

private:
    std::vector<CFX>* m_pTable = nullptr;
};

class CWXPredefined : public CWXDialog {
public:
    CWXPredefined(CFX* effect, CWnd* pParent);
    ~CWXPredefined() override;
    BOOL OnInitDialog() override;
    void RefreshFromEffect() override {}
    CFXList m_list;

protected:
    afx_msg void OnSelChange();
    DECLARE_MESSAGE_MAP()
};
