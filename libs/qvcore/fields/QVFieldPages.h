// Pages of a form field's property sheet: general (kind, formula, name, database source),
// alignment with its live sample; and the sheet's pages by role.
#pragma once

#include "libs/qvcore/fields/QVFieldWizard.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvcells/Dialogs.h"
#include "support/qvshare/dialogs/FontColorPages.h"

class CQVFieldPSPPAlignment;

// Paints itself by asking its page for the sample.
class CQVStaticPreview : public CStatic {
    DECLARE_DYNCREATE(CQVStaticPreview)
public:
    CQVStaticPreview();
    ~CQVStaticPreview() override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

class CQVFieldPSPPGeneral : public CQVFieldWZPage {
public:
    CQVFieldPSPPGeneral();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    void OnInitPage() override;
    // The name must be valid (message 23402 otherwise).
    BOOL OnLeavePage() override;
    void UpdateControls();

    CString m_strFormula;
    BOOL m_bShowFormula = FALSE;
    CString m_strName;
    int m_nKind = 0;
    CString m_strPath;
    CString m_strTable;
    CString m_strField;
    BOOL m_bBrowse = FALSE;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CQVOleRectItem* m_pItem = nullptr;
};

class CQVFieldPSPPAlignment : public CQVFieldWZPage {
public:
    CQVFieldPSPPAlignment();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    BOOL OnInitDialog() override;
    // The alignment of a click in the preview's rectangle (thirds, left and top inclusive).
    static void AlignmentAt(const CRect& rect, CPoint point, int& horizontal, int& vertical);
    // A click in the preview: stored, shown by the radio buttons, the preview repainted.
    void SelectAt(CPoint point);
    // Draws the sample text in the rectangle as the alignment and wrapping say.
    void DrawSample(CDC* pDC, const CRect& rect);

    int m_nHAlign = -1;
    int m_nVAlign = -1;
    BOOL m_bWrap = FALSE;
    LOGFONTW m_font{};
    CQVStaticPreview m_preview;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The field's border style.
class CQVFieldWZPPBorder : public CQVPropPage {
public:
    CQVFieldWZPPBorder();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;

    int m_nBorderStyle = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The field's line and fill-pattern styles, chosen in two owner-drawn lists with previews.
class CQVFieldWZPPLinePatternStyle : public CQVPropPage {
public:
    CQVFieldWZPPLinePatternStyle();
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    BOOL OnInitDialog() override;
    // Draws one entry of the pattern list (55056) or the line list (55058): its text and a
    // swatch of its brush or pen, with the focus or selection frame the item state asks for.
    static void DrawEntry(int controlId, const DRAWITEMSTRUCT& item, LPCWSTR text);

    int m_nLineStyle = 0;
    int m_nPatternStyle = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    DECLARE_MESSAGE_MAP()
};

// The field's back colour, on the shared library's colour page.
class CQVFieldWZPPColor : public CXColorPage, public CXPropPageHolder, public CQVFieldSheetPage {
public:
    CQVFieldWZPPColor();
    CDialog* GetDlg() override { return this; }
    CXPropPageHolder* GetPageHolder() override { return this; }
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE) override { return CXColorPage::UpdateData(bSaveAndValidate); }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    using CXPropPageHolder::PreTranslateMessage;
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    void OnInitPage() override;
    BOOL OnLeavePage() override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
};

// The field's font and text colour, on the shared library's font page.
class CQVFieldWZPPFont : public CXFontPage, public CXPropPageHolder, public CQVFieldSheetPage {
public:
    CQVFieldWZPPFont();
    CDialog* GetDlg() override { return this; }
    CXPropPageHolder* GetPageHolder() override { return this; }
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE) override { return CXFontPage::UpdateData(bSaveAndValidate); }
    BOOL PreTranslateMessage(MSG* pMsg) override;
    using CXPropPageHolder::PreTranslateMessage;
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    // Moves the font and colour into the controls, then focuses the first control.
    void OnInitPage() override;
    BOOL OnLeavePage() override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
};

// The number format of a field cell, on the cell engine's number-format dialog.
class CQVFieldWZPPNumberFormat : public CCNumberDialog, public CXPropPageHolder, public CQVFieldSheetPage {
public:
    explicit CQVFieldWZPPNumberFormat(cells::CTX& ctx);
    CDialog* GetDlg() override { return this; }
    CXPropPageHolder* GetPageHolder() override { return this; }
    BOOL OnLoadFromItem(CQVOleRectItem* pItem) override;
    // Draws the engine's preview.
    void OnInitPage() override;
    // The dialog's own OK handling, without ending the sheet.
    BOOL OnLeavePage() override;
    BOOL OnApplyToItem(CQVOleRectItem* pItem) override;
    // Enter and Escape belong to the sheet.
    void OnOK() override {}
    void OnCancel() override {}
};

namespace qvcore::services {
// The sheet's page of a role (CQVPropSheet::PageRole), owned by the sheet; null for none.
CQVFieldSheetPage* CreateFieldPage(int role, CQVOleRectItem* item);
} // namespace qvcore::services
