// Small windows of the shared library: the start-up splash (CXLogoWnd), the owner-drawn menu
// helper (CXMenu) and the flat combo box of the in-place tool bars (CFlatComboBox).
#pragma once

#include "platform/mfcui/Menu.h"
#include "platform/mfcui/StdControls.h"

#include <map>

class CXLogoWnd : public CWnd {
    DECLARE_DYNAMIC(CXLogoWnd)
public:
    // The bitmap resource shown (found through the resource chain).
    explicit CXLogoWnd(UINT nIDBitmap);
    ~CXLogoWnd() override;
    // Shows the splash centred on the screen; FALSE when the bitmap is missing.
    BOOL BeginLogo();
    // Takes it away (nothing when not shown).
    void EndLogo();
    BOOL IsLogoShown() const { return m_hWnd != nullptr; }
    UINT GetBitmapID() const { return m_nIDBitmap; }

protected:
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    UINT m_nIDBitmap;
    HBITMAP m_hBitmap = nullptr;
    CSize m_size{0, 0};
    using CWnd::Create;
};

// Draws menus itself: RemapMenu makes a menu's items owner-drawn (their texts kept), and the
// frame hands drawing, measuring and keyboard lookup to it.
class CXMenu {
public:
    CXMenu();
    virtual ~CXMenu();
    CXMenu(const CXMenu&) = delete;
    CXMenu& operator=(const CXMenu&) = delete;

    // Every string item of the menu and its submenus becomes owner-drawn. FALSE for no menu.
    BOOL RemapMenu(CMenu* pMenu);
    // FALSE for items it did not remap.
    BOOL MeasureItem(LPMEASUREITEMSTRUCT lpMIS);
    BOOL DrawItem(LPDRAWITEMSTRUCT lpDIS);
    // The item whose "&" letter is nChar: MAKELRESULT(position, MNC_EXECUTE); 0 when none.
    LRESULT FindKeyboardShortcut(UINT nChar, UINT nFlags, CMenu* pMenu);
    int GetRemappedCount() const { return int(m_texts.size()); }

private:
    std::map<UINT_PTR, CString> m_texts; // item data -> text
    UINT_PTR m_nextData = 1;
};

class CFlatComboBox : public CComboBox {
    DECLARE_DYNAMIC(CFlatComboBox)
public:
    CFlatComboBox();
    ~CFlatComboBox() override;
    // Drawn flat unless the tool bar's customisation has the combo selected (cleared then).
    BOOL m_bFlat = TRUE;
    // Return in the edit field chooses the list item of that text (CBN_SELCHANGE to the parent).
    BOOL PreTranslateMessage(MSG* pMsg) override;
};
