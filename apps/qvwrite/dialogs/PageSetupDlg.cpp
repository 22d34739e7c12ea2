#include "apps/qvwrite/dialogs/PageSetupDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/win/Resource.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int kEdits[4] = {55100, 55103, 55105, 55107};
constexpr int kCommonEdits[4] = {1155, 1156, 1157, 1158};

DWORD HundredthsOfMillimetres(DWORD flags)
{
    return (flags & ~DWORD(PSD_INTHOUSANDTHSOFINCHES)) | PSD_INHUNDREDTHSOFMILLIMETERS;
}
} // namespace

CWPageSetupDialog::CWPageSetupDialog(CWDocument* document, DWORD flags)
    : CPageSetupDialog(HundredthsOfMillimetres(flags)), m_pDoc(document)
{
    SetCurrentMeasureUnitFromOptions();
    LPCWSTR name = MAKEINTRESOURCEW(IDD);
    HINSTANCE module = AfxFindResourceHandle(name, RT_DIALOG);
    if (module && ::FindResourceW(module, name, RT_DIALOG)) {
        m_bCustom = true;
        m_psd.Flags |= PSD_ENABLEPAGESETUPTEMPLATE;
        m_psd.hInstance = module;
        m_psd.lpPageSetupTemplateName = name;
    }
}

CWPageSetupDialog::~CWPageSetupDialog() = default;

BOOL CWPageSetupDialog::OnInitDialog()
{
    if (m_pDoc && m_pDoc->GetMainBody()) {
        CString own, word, title;
        GetWindowText(own);
        word.LoadString(15025);
        const int section = std::max(0, m_pDoc->FindSectionAt(m_pDoc->GetMainBody()->caretPos));
        title.Format(u"%s - %s %d", own.GetString(), word.GetString(), section + 1);
        SetWindowText(title);
    }
    return CPageSetupDialog::OnInitDialog();
}

void CWPageSetupDialog::DoDataExchange(CDataExchange* pDX)
{
    CPageSetupDialog::DoDataExchange(pDX);
    if (!m_bCustom)
        return;
    SetCurrentMeasureUnitFromOptions();
    LONG* margins[4] = {&m_psd.rtMargin.left, &m_psd.rtMargin.top, &m_psd.rtMargin.right, &m_psd.rtMargin.bottom};
    const LONG minimum[4] = {m_psd.rtMinMargin.left, m_psd.rtMinMargin.top, m_psd.rtMinMargin.right,
                             m_psd.rtMinMargin.bottom};
    for (int i = 0; i < 4; ++i) {
        const int low = std::clamp<int>(minimum[i] / 10, 0, 100000);
        if (!pDX->m_bSaveAndValidate)
            m_edits[i].SetValue(std::clamp<int>(*margins[i] / 10, low, 100000));
        DDX_Measure(pDX, kEdits[i], m_edits[i], low, 100000);
        if (pDX->m_bSaveAndValidate)
            *margins[i] = LONG(std::clamp(int(m_edits[i].GetValueFloat()), low, 100000)) * 10;
    }
    if (!pDX->m_bSaveAndValidate)
        return;
    // The common dialog takes the margins from its own edits, in millimetres.
    for (int i = 0; i < 4; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "%f", *margins[i] / 100.0);
        const std::u16string wide(text, text + std::char_traits<char>::length(text));
        if (HWND edit = ::GetDlgItem(m_hWnd, kCommonEdits[i])) {
            ::SetWindowTextW(edit, wide.c_str());
            PostMessage(WM_COMMAND, MAKEWPARAM(kCommonEdits[i], EN_CHANGE), reinterpret_cast<LPARAM>(edit));
        }
    }
}

BOOL CWPageSetupDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (m_bCustom && code == EN_KILLFOCUS && std::find(std::begin(kEdits), std::end(kEdits), id) != std::end(kEdits)) {
        UpdateData(TRUE);
        return TRUE;
    }
    return CPageSetupDialog::OnCommand(wParam, lParam);
}

void CWPageSetupDialog::OnOrientationChanged(int orientation)
{
    CPageSetupDialog::OnOrientationChanged(orientation);
    if (m_bCustom && m_hWnd) {
        UpdateData(FALSE);
        UpdateData(TRUE);
    }
}

void CWPageSetupDialog::OnPaperChanged(int index)
{
    CPageSetupDialog::OnPaperChanged(index);
    if (m_bCustom && m_hWnd) {
        UpdateData(FALSE);
        UpdateData(TRUE);
    }
}
