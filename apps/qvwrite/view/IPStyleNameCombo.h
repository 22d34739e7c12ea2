// CWIPStyleNameComboBox: the in-place frame's style box. It lists the active view's named
// styles, shows the style of the selection and applies a chosen style.
#pragma once

#include "apps/qvwrite/view/IPCombo.h"

class CWIPStyleNameComboBox : public CWIPComboBox {
public:
    CWIPStyleNameComboBox();
    ~CWIPStyleNameComboBox() override;

    // The active view's style names at their indexes; nothing without a view (the list is then
    // filled at the next update or choice).
    void FillList() override;
    // Refills when needed or when the document's style list changed, then selects the current
    // style (none when the selection has no single style); nothing while the focus is in the box.
    void OnUpdateControl() override;
    // The chosen (else the typed) style over the active view's selection.
    void OnSelChange() override;
    BOOL NeedsRefill() const { return m_bRefill; }

private:
    // Refills when the view's document says its style list changed.
    void TakeStyleListChange();

    BOOL m_bSecond = FALSE;
    BOOL m_bRefill = TRUE;
};
