// CXCCustomToolBar: the bar framework's toolbar: an ordered array of button objects laid out in
// rows for each docking state, painted by itself, and stored as "Title" and "Buttons".
#pragma once

#include "apps/qvwrite/frames/XCControlBar.h"
#include "apps/qvwrite/frames/XCDockState.h"

#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"

#include <span>
#include <vector>

// Button style and state bits.
constexpr DWORD XCBTN_SEPARATOR = 0x1, XCBTN_CHECK = 0x2, XCBTN_COUNTED = 0x10, XCBTN_CHECKED = 0x10000,
                XCBTN_PRESSED = 0x20000, XCBTN_DISABLED = 0x40000, XCBTN_HIDDEN = 0x80000,
                XCBTN_INDETERMINATE = 0x100000, XCBTN_WRAPPED = 0x200000, XCBTN_SELECTED = 0x1000000,
                XCBTN_HOT = 0x2000000, XCBTN_CENTERED = 0x20000000;
// Common-control toolbar messages a customisable toolbar takes: wParam = count, lParam = the
// 20-byte button records (command at offset 4, state at 8, style at 9); wParam = index.
#define TB_ADDBUTTONS (WM_USER + 20)
#define TB_DELETEBUTTON (WM_USER + 22)

// The image id of a button without an image.
constexpr UINT XCBTN_NOIMAGE = 0x80000000;

class CXCCustomToolBar;

class CXCStdBtn {
public:
    CXCStdBtn();
    virtual ~CXCStdBtn();
    CXCStdBtn(const CXCStdBtn&) = delete;
    CXCStdBtn& operator=(const CXCStdBtn&) = delete;

    CRect GetRect() const { return CRect(m_x, m_y, m_x + m_cx, m_y + m_cy); }
    BOOL HasStyle(DWORD mask) const { return (m_dwStyle & mask) == mask; }
    virtual void SetPos(int x, int y) { m_x = x, m_y = y; }
    virtual void Attach(CXCCustomToolBar* pBar);
    // Sizes from the bar's image cell (16 by 15 without a bar).
    virtual void RecalcSize();
    // The extra bytes stored with the button (at most 255).
    virtual std::vector<BYTE> SaveExtra() const;
    virtual void LoadExtra(std::span<const BYTE> data);
    virtual void Draw(CDC* pDC, BOOL bFlat);
    // Mouse protocol: a press is refused by a disabled button; the release gives the command
    // to send (0 outside the button), toggling a check button.
    virtual BOOL OnLButtonDown(CPoint pt);
    virtual void OnTrackMove(CPoint pt);
    virtual void OnCancelPress();
    virtual UINT OnLButtonUp(CPoint pt);

    UINT m_nCommand = 0;
    UINT m_nImageId = 0;
    int m_nImageIndex = 0;
    DWORD m_dwStyle = 0;
    DWORD m_dwOptions = 0;
    int m_nKind = 0;
    CXCCustomToolBar* m_pBar = nullptr;
    int m_x = -1, m_y = -1, m_cx = 23, m_cy = 22;
};

// One stored button.
struct XCBtnInfo {
    UINT nCommand = 0;
    UINT nImageId = 0;
    std::vector<BYTE> extra;
};

// Reads a "Buttons" value: 4-byte command, 4-byte image id, 1-byte extra length, the extra
// bytes, repeated. Every record read is kept in pOut; FALSE when a record is cut short or
// bytes are left over.
BOOL ParseButtonsValue(std::span<const BYTE> bytes, std::vector<XCBtnInfo>& out);
std::vector<BYTE> BuildButtonsValue(const std::vector<XCBtnInfo>& buttons);

class CXCCustomToolBarInfoEx : public CXCBarInfoExtension {
    DECLARE_DYNCREATE(CXCCustomToolBarInfoEx)
public:
    CXCCustomToolBarInfoEx();
    ~CXCCustomToolBarInfoEx() override;
    void SerializeInfo(CArchive& ar) override;
    // "Title" (default "Toolbar") and "Buttons"; FALSE when "Buttons" is missing or damaged.
    BOOL LoadFromProfile(LPCTSTR lpszSection) override;
    BOOL SaveToProfile(LPCTSTR lpszSection) override;

    CString m_strTitle;
    std::vector<XCBtnInfo> m_buttons;
};

class CXCCustomToolBar : public CXCControlBar {
    DECLARE_DYNCREATE(CXCCustomToolBar)
public:
    CXCCustomToolBar();
    ~CXCCustomToolBar() override;

    using CWnd::CreateEx;
    // Style kept within CBRS_ALL; the extended style always shows the bar's own menu.
    virtual BOOL CreateEx(DWORD dwExStyle, CWnd* pParent, DWORD dwStyle, UINT nID, LPCTSTR lpszTitle);
    BOOL CreateBar(CWnd* pParent, LPCTSTR lpszTitle, DWORD dwStyle, DWORD dwExStyle, UINT nID,
                   CCreateContext* pContext = nullptr) override;

    int GetButtonCount() const { return int(m_buttons.GetSize()); }
    CXCStdBtn* GetButton(int i) const { return static_cast<CXCStdBtn*>(m_buttons[i]); }
    // Index clamped to the count; command 0 or bSeparator make a separator.
    virtual void InsertButton(int nIndex, UINT nCommand, BOOL bSeparator, BOOL bKeepLayout, UINT nImageId = 0);
    // Removes the button and at most one separator it leaves stranded; FALSE when the bar is
    // empty afterwards (a user's empty bar then closes).
    virtual BOOL RemoveButton(int nIndex, BOOL bKeepLayout);
    virtual void RemoveAllButtons();
    virtual void SetButtons(const UINT* pCommands, int nCount, BOOL bCheckImages = FALSE);
    virtual CXCStdBtn* CreateButton(UINT nCommand, UINT nImageId);
    virtual CXCStdBtn* CreateSeparator();
    int CommandToIndex(UINT nCommand) const;
    // The button index at a client point; -1 for none or a separator.
    int ButtonFromPoint(CPoint pt) const;
    // Images the bar can draw: the ids registered with AddImages (with the toolbar manager's
    // when the bar has one).
    void AddImages(const UINT* pIds, int nCount);
    BOOL HasImage(UINT nImageId) const;
    // The image's index among the bar's (or its manager's) images; -1 when it has none.
    int GetImageIndex(UINT nImageId) const;

    // Brings the button's enabled and checked states up from the command route.
    void UpdateButtonUI(int nIndex);
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    int m_nPressed = -1;

    void SaveBarInfoEx(CXCControlBarInfo* pInfo) override;
    // FALSE (buttons kept) unless every saved command can be drawn.
    BOOL RestoreBarInfoEx(CXCControlBarInfo* pInfo, CFrameWnd* pFrame) override;

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void DoPaint(CDC* pDC) override;

    // Row forming and balancing, public for the layout's users.
    struct Row {
        int last = 0;
        bool separatorEnd = false;
        int width = 0;
        int height = 0;
    };
    std::vector<Row> Wrap(int width) const;
    virtual void BalanceRows(std::vector<Row>& rows) const;

    int m_nRemovedSeparators = 0;
    int m_nWrapSlack = 2;
    int m_nSeparatorWidth = 8;
    int m_nImageCx = 16, m_nImageCy = 15;
    BOOL m_bCustomizing = FALSE;
    BOOL m_bVertical = FALSE;
    BOOL m_bDirtyFloat = TRUE, m_bDirtyHorz = TRUE, m_bDirtyVert = TRUE;
    CSize m_sizeCachedHorz, m_sizeCachedVert, m_sizeCachedFloat;
    int m_nWidest = 0;
    BOOL m_bPalette = FALSE; // the customise palette: rows 3 pixels apart

protected:
    CSize Layout(int nLength, DWORD dwMode);
    CSize Measure(const std::vector<Row>& rows) const;
    CSize WrapSize(int target, bool byHeight, std::vector<Row>& rows) const;
    void ApplyWrap(const std::vector<Row>& rows);
    CRect InsideMargins(BOOL bHorz);

    CPtrArray m_buttons; // CXCStdBtn*, owned
    CDWordArray m_images;
    void InvalidateButton(int nIndex);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg LRESULT OnAddButtons(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteButton(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
