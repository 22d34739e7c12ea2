// The caption-and-rule window classes "QVLINE" (a line from the caption's end to the right
// edge) and "QVUNDERLINE" (a bold caption underlined across the width), and their MFC wrappers.
#pragma once

#include "platform/mfcui/Wnd.h"

// Private messages of both classes; a setter repaints only when wParam is nonzero.
#define QVLM_SETTEXTCOLOR (WM_USER + 1012)
#define QVLM_GETTEXTCOLOR (WM_USER + 1013)
#define QVLM_GETLINECOLOR (WM_USER + 1015)
#define QVLM_SETLINEWIDTH (WM_USER + 1016)
#define QVLM_GETLINEWIDTH (WM_USER + 1017)
#define QVLM_SETDISTANCE (WM_USER + 1018)
#define QVLM_GETDISTANCE (WM_USER + 1019)
#define QVLM_SETLINECOLOR (WM_USER + 1020)

namespace qvctrls {
// Registers "QVLINE" and "QVUNDERLINE" with the module unless the process has them already.
void RegisterLineClasses(HINSTANCE module);
} // namespace qvctrls

class CQVLineCtrl : public CWnd {
    DECLARE_DYNCREATE(CQVLineCtrl)
public:
    CQVLineCtrl();
    ~CQVLineCtrl() override;

    // A window of the class without caption; FALSE when it cannot be made.
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // Each sends its message without repaint; 0 without a window.
    LRESULT SetTextColor(COLORREF colour);
    COLORREF GetTextColor() const;
    LRESULT SetLineColor(COLORREF colour);
    COLORREF GetLineColor() const;
    LRESULT SetLineWdith(int width);
    int GetLineWidth() const;
    LRESULT SetDistToLine(int distance);
    int GetDistToLine() const;

protected:
    virtual LPCWSTR ClassName() const;
    using CWnd::Create;
    using CWnd::CreateEx;
};

class CQVUnderLineCtrl : public CQVLineCtrl {
    DECLARE_DYNCREATE(CQVUnderLineCtrl)
public:
    CQVUnderLineCtrl();
    ~CQVUnderLineCtrl() override;

protected:
    LPCWSTR ClassName() const override;
};
