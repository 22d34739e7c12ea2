#include "libs/qvcore/files/ChooseFormatDlg.h"

#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"

IMPLEMENT_DYNAMIC(CChooseFormatDlg, CXHelpDialog)

namespace {
constexpr UINT kTemplate = 23129, kNoSuchFormat = 23564;
constexpr int kCombo = 55150, kAsBody = 55151;
} // namespace

CChooseFormatDlg::CChooseFormatDlg(CQVDocFmtArr* pList, int bHideAsBody, LPCWSTR purpose, CWnd* pParent)
    : CXHelpDialog(kTemplate, pParent), m_bHideAsBody(bHideAsBody), m_strPurpose(purpose ? purpose : u""),
      m_pList(pList)
{
    m_hIcon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(CQVMDIFrame::GetMainFrameID()));
}

CChooseFormatDlg::~CChooseFormatDlg() = default;

int CChooseFormatDlg::FindEntry(const CString& name) const
{
    if (!m_pList)
        return -1;
    for (int i = 0; i < m_pList->GetCount(); ++i)
        if (m_pList->Get(i).GetFilterName() == name)
            return i;
    return -1;
}

BOOL CChooseFormatDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    if (m_hIcon) {
        SendMessage(WM_SETICON, 1, reinterpret_cast<LPARAM>(m_hIcon));
        SendMessage(WM_SETICON, 0, reinterpret_cast<LPARAM>(m_hIcon));
    }
    HWND combo = ::GetDlgItem(m_hWnd, kCombo);
    HWND box = ::GetDlgItem(m_hWnd, kAsBody);
    if (m_pList && m_pList->GetCount() > 0 && combo) {
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < m_pList->GetCount(); ++i) {
            CString name = m_pList->Get(i).GetFilterName();
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        }
        CWinApp* app = AfxGetApp();
        CString stored = app ? app->GetProfileString(Section(), u"Format", u"") : CString();
        int asBody = app ? int(app->GetProfileInt(Section(), u"AsBody", 0)) : 0;
        ::SetWindowTextW(combo, stored);
        ::SendMessageW(box, BM_SETCHECK, asBody ? BST_CHECKED : BST_UNCHECKED, 0);
        int index = FindEntry(stored);
        if (index >= 0) {
            ::SendMessageW(combo, CB_SETCURSEL, WPARAM(index), 0);
            ::EnableWindow(box, (m_pList->Get(index).GetFlags() & 1) != 0);
        }
    }
    if (m_bHideAsBody && box)
        ::ShowWindow(box, SW_HIDE);
    return FALSE;
}

void CChooseFormatDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Check(pDX, kAsBody, m_bAsBody);
    DDX_Text(pDX, kCombo, m_strFormat);
    if (pDX->m_bSaveAndValidate) {
        int index = FindEntry(m_strFormat);
        if (index < 0) {
            AfxMessageBox(kNoSuchFormat, MB_OK);
            pDX->PrepareCtrl(kCombo);
            pDX->Fail();
        }
        ::SendMessageW(::GetDlgItem(m_hWnd, kCombo), CB_SETCURSEL, WPARAM(index), 0);
    }
}

BOOL CChooseFormatDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kCombo) {
        if (HIWORD(wParam) == CBN_SELENDOK || HIWORD(wParam) == CBN_SELCHANGE) {
            LRESULT sel = ::SendMessageW(::GetDlgItem(m_hWnd, kCombo), CB_GETCURSEL, 0, 0);
            if (sel >= 0 && m_pList) {
                const bool plain = (m_pList->Get(int(sel)).GetFlags() & 1) != 0;
                HWND box = ::GetDlgItem(m_hWnd, kAsBody);
                ::EnableWindow(box, plain);
                ::SendMessageW(box, BM_SETCHECK, plain ? BST_CHECKED : BST_UNCHECKED, 0);
            }
        }
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CChooseFormatDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileString(Section(), u"Format", m_strFormat);
        app->WriteProfileInt(Section(), u"AsBody", m_bAsBody);
    }
    EndDialog(IDOK);
}

int CChooseFormatDlg::GetResult(int* index, CString* ext, CString* name, int* flags, int* asBody, BOOL bSaveFirst)
{
    if (bSaveFirst && m_hWnd)
        UpdateData(TRUE);
    int found = FindEntry(m_strFormat);
    if (index)
        *index = found;
    if (found < 0)
        return 0;
    CQVDocFmtItm entry = m_pList->Get(found);
    if (ext)
        *ext = entry.GetFilterExt();
    if (name)
        *name = entry.GetFilterName();
    if (flags)
        *flags = int(entry.GetFlags());
    if (asBody)
        *asBody = m_bAsBody && entry.GetFlags() != 0;
    return 1;
}
