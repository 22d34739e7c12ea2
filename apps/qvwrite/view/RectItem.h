// CWRectItem: the word processor's companion of an embedded object's rectangle item; it ties
// the item to the inline object that shows it in a text body, so that changes of the object
// (its extent, its state, a resize in place) re-lay out and redraw that line.
#pragma once

#include "libs/qvcore/items/QVOleItem.h"

class CTextBody;
class CWView;
class GField;

class CWRectItem : public CQVOleItem {
    DECLARE_SERIAL(CWRectItem)
public:
    CWRectItem();
    ~CWRectItem() override;

    // The inline object showing the item; null until a field takes it.
    GField* GetOwner() const { return m_pOwner; }
    void SetOwner(GField* owner) { m_pOwner = owner; }

    // Marks the owner's paragraph and repaints the owner's body in the document's views; nothing
    // without an owner, while the document loads or while its layout is locked.
    void Invalidate(CView* pNotThis) override;
    // The framework's handling first; then OLE_CHANGED re-lays out the owner's line, OLE_CLOSED
    // forgets a picture's item, OLE_CHANGED_STATE (now active) recomputes the body's captions.
    // Nothing without an owner.
    void OnChange(int nCode, DWORD dwParam) override;
    // The object keeps its place in the text and takes the rectangle's size only; FALSE without
    // an owner or an active view.
    BOOL OnChangeItemPosition(const CRect& rectPos) override;
    // Outside-in objects put the main frame into its object mode (and back).
    void OnActivate() override;
    void OnDeactivateUI(BOOL bUndoable) override;
    // The owner's place in the active view, the item's size from its extent when it has none.
    void OnGetItemPosition(CRect& rPosition) override;
    // Hundredths of a millimetre to the text's tenths.
    BOOL GetViewSize(CSize& size) override;
    virtual void OnOwnerMoved() {}

    // The view an in-place object reports to: the main window's active view.
    static CWView* GetTargetView();

private:
    CTextBody* OwnerBody() const;
    void RelayoutOwner();

    GField* m_pOwner = nullptr; // not owned
    // The activation took the main frame out of its skin; leaving the interface gives it back.
    BOOL m_bSkinRemoved = FALSE;
};
