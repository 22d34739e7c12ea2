// CReBar: a bar of bands, each holding a child window. Only the band records a child sizes
// itself by are kept (RB_GETBANDCOUNT, RB_GETBANDINFO, RB_SETBANDINFO, RB_INSERTBAND).
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfcui/ControlBar.h"

#define RB_INSERTBANDW (WM_USER + 10)
#define RB_GETBANDCOUNT (WM_USER + 12)
#define RB_SETBANDINFOW (WM_USER + 11)
#define RB_GETBANDINFOW (WM_USER + 28)
#define RB_INSERTBAND RB_INSERTBANDW
#define RB_SETBANDINFO RB_SETBANDINFOW
#define RB_GETBANDINFO RB_GETBANDINFOW
#define RBBIM_STYLE 0x1
#define RBBIM_CHILD 0x10
#define RBBIM_CHILDSIZE 0x20
#define RBBIM_SIZE 0x40

// 100 bytes on the 32-bit platform the record's users count with; pointer-sized here.
struct REBARBANDINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fStyle;
    COLORREF clrFore;
    COLORREF clrBack;
    LPWSTR lpText;
    UINT cch;
    int iImage;
    HWND hwndChild;
    UINT cxMinChild;
    UINT cyMinChild;
    UINT cx;
    HBITMAP hbmBack;
    UINT wID;
    UINT cyChild;
    UINT cyMaxChild;
    UINT cyIntegral;
    UINT cxIdeal;
    LPARAM lParam;
    UINT cxHeader;
};
typedef REBARBANDINFOW REBARBANDINFO;

class CBitmap;

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
public:
    CReBar();
    ~CReBar() override;

    using CWnd::Create;
    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = 0xE804);
    // A band holding pBar, as tall as its fixed horizontal size; FALSE without a window.
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, CBitmap* pbmp = nullptr, DWORD dwStyle = 0);
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CArray<REBARBANDINFOW, const REBARBANDINFOW&> m_bands;
};
