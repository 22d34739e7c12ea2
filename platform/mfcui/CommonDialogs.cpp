#include "platform/mfcui/CommonDialogs.h"

#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/internal/ColorDialogBox.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/mfcui/internal/FontDialogBox.h"
#include "platform/user/TestInput.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

long long Number(const std::u16string& text)
{
    std::string ascii(text.begin(), text.end());
    return std::strtoll(ascii.c_str(), nullptr, 0);
}

} // namespace

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd)
{
    m_cc = CHOOSECOLORW{};
    m_cc.lStructSize = sizeof(CHOOSECOLORW);
    m_cc.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_cc.rgbResult = clrInit;
    std::fill(std::begin(m_custom), std::end(m_custom), RGB(255, 255, 255));
    m_cc.lpCustColors = m_custom;
    m_cc.Flags = dwFlags | CC_RGBINIT;
}

CColorDialog::~CColorDialog() = default;

namespace {

// The script's button for the colour dialog (IDOK with the colour stored), IDCANCEL unanswered.
int runColorDialog(CHOOSECOLORW& cc)
{
    if (qvmfc::CommonDialogOnDisplay(cc.hwndOwner))
        return std::max(qvmfc::RunColorDialogOnDisplay(cc), 0);
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Color", u"", &answer)) {
        HeadlessLog(u"colour dialog cancelled: no one to answer it");
        return 2; // IDCANCEL
    }
    if (answer.button != 1)
        return answer.button;
    for (const auto& [id, text] : answer.values)
        if (id == 1)
            cc.rgbResult = COLORREF(Number(text) & 0xFFFFFF);
    return 1; // IDOK
}

} // namespace

INT_PTR CColorDialog::DoModal() { return runColorDialog(m_cc); }

BOOL ChooseColorW(LPCHOOSECOLORW lpcc)
{
    if (lpcc == nullptr || lpcc->lStructSize != sizeof(CHOOSECOLORW))
        return FALSE;
    return runColorDialog(*lpcc) == 1;
}

CFontDialog::CFontDialog(LOGFONTW* lplfInitial, DWORD dwFlags, CDC*, CWnd* pParentWnd)
{
    m_lf = lplfInitial ? *lplfInitial : LOGFONTW{};
    m_cf = CHOOSEFONTW{};
    m_cf.lStructSize = sizeof(CHOOSEFONTW);
    m_cf.hwndOwner = pParentWnd ? pParentWnd->m_hWnd : nullptr;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags | (lplfInitial ? CF_INITTOLOGFONTSTRUCT : 0);
    // The size shown at first: the initial height at 96 pixels an inch.
    LONG h = m_lf.lfHeight < 0 ? -m_lf.lfHeight : m_lf.lfHeight;
    m_cf.iPointSize = INT((h * 720 + 48) / 96);
}

CFontDialog::~CFontDialog() = default;

INT_PTR CFontDialog::DoModal()
{
    m_cf.lpLogFont = &m_lf;
    if (qvmfc::CommonDialogOnDisplay(m_cf.hwndOwner))
        return std::max(qvmfc::RunFontDialogOnDisplay(m_cf), 0);
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Font", u"", &answer)) {
        HeadlessLog(u"font dialog cancelled: no one to answer it");
        return 2;
    }
    if (answer.button != 1)
        return answer.button;
    for (const auto& [id, text] : answer.values) {
        switch (id) {
        case 1:
            lstrcpynW(m_lf.lfFaceName, text.c_str(), LF_FACESIZE);
            break;
        case 2:
            m_cf.iPointSize = INT(Number(text));
            m_lf.lfHeight = -LONG((m_cf.iPointSize * 96 + 360) / 720);
            break;
        case 3:
            m_lf.lfWeight = LONG(Number(text));
            break;
        case 4:
            m_lf.lfItalic = BYTE(Number(text) != 0);
            break;
        case 5:
            m_lf.lfUnderline = BYTE(Number(text) != 0);
            break;
        case 6:
            m_lf.lfStrikeOut = BYTE(Number(text) != 0);
            break;
        case 7:
            m_cf.rgbColors = COLORREF(Number(text) & 0xFFFFFF);
            break;
        default:
            break;
        }
    }
    return 1;
}
