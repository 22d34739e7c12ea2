// Small pieces the presentation's views, frame and dialogs share: the zoom box of the command
// bars, the colour swatch, the colour-scheme preview, the context-menu builder and the rows of
// the animation list.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/Wnd.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/report/ReportRecord.h"

#include <climits>
#include <map>

class CCmdTarget;

// The zoom box (40234): typed or chosen zooms as factors, -1 for fitting.
class CPZoomComboBox : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CPZoomComboBox)
public:
    enum : UINT { kId = 40234, kFitStrings = 17337 };
    CPZoomComboBox();
    ~CPZoomComboBox() override;

    // Opening: asks the active view (routed through `frame`) for its zoom list and fills the box
    // with it; nothing when nobody answers.
    void OnSetPopup(CCmdTarget* frame);
    // The entries of a line-feed separated list; numbered entries widen the bounds.
    void FillList(const CString& list);
    // -1 for the fit text; 0 without a number; else clamped to the list's bounds, over 100.
    float GetZoomFromText() const;
    // Selects the entry of the factor, or writes it into the edit field.
    void ShowZoom(float factor);
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    const CString& FitText() const { return m_fitText; }
    void SetFitTextForTesting(const CString& text) { m_fitText = text; }

private:
    CString m_fitText;
    int m_min = INT_MAX;
    int m_max = INT_MIN;
};

// A colour swatch; one swatch of the process is the selected one (dotted frame).
class CPColorButton : public CWnd {
public:
    enum : UINT { kColorChanged = 1280 };
    CPColorButton();
    ~CPColorButton() override;
    using CWnd::Create;
    virtual BOOL Create(LPCTSTR name, DWORD style, const RECT& rect, CWnd* parent, UINT id, void* context = nullptr);
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    static HWND SelectedSwatch();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Select();
    COLORREF m_colour = 0;
};

// Shows 103 x 75 pixels of a bitmap its owner hands it.
class CPColorSchemePreview : public CWnd {
public:
    CPColorSchemePreview();
    ~CPColorSchemePreview() override;
    void SetBitmap(HBITMAP bitmap) { m_bitmap = bitmap; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HBITMAP m_bitmap = nullptr;
};

// Builds a context menu: the menu's first submenu plus the items the objects add.
class CPContextMenuInfo {
public:
    CPContextMenuInfo();
    virtual ~CPContextMenuInfo();
    CPContextMenuInfo(const CPContextMenuInfo&) = delete;
    CPContextMenuInfo& operator=(const CPContextMenuInfo&) = delete;

    BOOL LoadMenu(UINT id);
    // A command already added keeps its first string.
    void AddItem(UINT command, UINT stringId);
    // The added items in ascending command order at `position`, then a separator; nothing
    // without items.
    void InsertItems(int position);
    void RemoveCommand(UINT command);
    CMenu& Menu() { return m_menu; }
    // Tests and builders that make the menu themselves.
    void AttachForTesting(HMENU menu) { m_menu.Attach(menu); }

private:
    CMenu m_menu;
    std::map<UINT, std::pair<UINT, UINT>> m_items;
};

namespace AnimationUI {

// Start: 0, 1, 2 with icons 0, none, 1.
class CPAnimationRecordItemStart : public CXTPReportRecordItem {
    DECLARE_DYNCREATE(CPAnimationRecordItemStart)
public:
    explicit CPAnimationRecordItemStart(int kind = 0);
    ~CPAnimationRecordItemStart() override;
    // Another kind keeps the icon.
    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    void DoPropExchange(CXTPPropExchange* pPX) override;

private:
    int m_kind = 0;
};

// Type: 0 to 3 with icons 2 to 5.
class CPAnimationRecordItemType : public CXTPReportRecordItem {
    DECLARE_DYNCREATE(CPAnimationRecordItemType)
public:
    explicit CPAnimationRecordItemType(int kind = 0);
    ~CPAnimationRecordItemType() override;
    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    void DoPropExchange(CXTPPropExchange* pPX) override;

private:
    int m_kind = 0;
};

// A row: "NULL", start, type, "NULL".
class CPAnimationRecord : public CXTPReportRecord {
    DECLARE_DYNCREATE(CPAnimationRecord)
public:
    CPAnimationRecord();
    ~CPAnimationRecord() override;
    BOOL DoPropExchange(CXTPPropExchange* pPX) override;
    CPAnimationRecordItemStart* StartItem() const { return m_start; }
    CPAnimationRecordItemType* TypeItem() const { return m_type; }

private:
    CPAnimationRecordItemStart* m_start = nullptr;
    CPAnimationRecordItemType* m_type = nullptr;
};

// A sequence heading row, painted on RGB (245, 245, 245).
class CPSequenceRecord : public CXTPReportRecord {
    DECLARE_DYNCREATE(CPSequenceRecord)
public:
    CPSequenceRecord();
    ~CPSequenceRecord() override;
    BOOL DoPropExchange(CXTPPropExchange* pPX) override;
    static COLORREF BackgroundColor() { return RGB(245, 245, 245); }
    int m_sequence = -1;
};

// Makes the rows' classes known to the report control's exchange.
void RegisterAnimationRecordClasses();

} // namespace AnimationUI
