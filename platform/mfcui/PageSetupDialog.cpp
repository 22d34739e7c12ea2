#include "platform/mfcui/PageSetupDialog.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)

namespace {
constexpr int kPortrait = 1056, kLandscape = 1057, kPaper = 1137, kMargins[4] = {1155, 1156, 1157, 1158};

struct Paper {
    const char16_t* name;
    int width, height; // hundredths of a millimetre
};
constexpr Paper kPapers[] = {{u"A4", 21000, 29700},  {u"Letter", 21590, 27940}, {u"Legal", 21590, 35560},
                             {u"A5", 14800, 21000},  {u"A3", 29700, 42000},     {u"B5", 18200, 25700}};
} // namespace

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CDialog(UINT(0), pParentWnd)
{
    m_psd = {};
    m_psd.lStructSize = sizeof(m_psd);
    m_psd.Flags = dwFlags;
    const bool inches = (dwFlags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    const double unit = inches ? 1000.0 / 25.4 : 100.0; // record units per millimetre
    auto to = [&](double mm) { return LONG(mm * unit + 0.5); };
    m_psd.ptPaperSize = POINT{to(210), to(297)};
    m_psd.rtMinMargin = RECT{to(5), to(5), to(5), to(5)};
    m_psd.rtMargin = RECT{to(25), to(25), to(25), to(25)};
}

CPageSetupDialog::~CPageSetupDialog() = default;

double CPageSetupDialog::UnitsPerRecord() const
{
    return (m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 0.001 : 0.01;
}

void CPageSetupDialog::GetMargins(LPRECT margins, LPRECT minMargins) const
{
    if (margins)
        *margins = m_psd.rtMargin;
    if (minMargins)
        *minMargins = m_psd.rtMinMargin;
}

INT_PTR CPageSetupDialog::DoModal()
{
    if (m_psd.Flags & PSD_RETURNDEFAULT)
        return IDOK;
    if ((m_psd.Flags & PSD_ENABLEPAGESETUPTEMPLATE) && m_psd.lpPageSetupTemplateName) {
        m_lpszTemplateName = m_psd.lpPageSetupTemplateName;
        return CDialog::DoModal();
    }
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Page Setup", u"", &answer)) {
        HeadlessLog(u"Page Setup -> Cancel (no script entry)");
        return IDCANCEL;
    }
    const double per = UnitsPerRecord();
    for (const auto& [id, text] : answer.values) {
        const std::string narrow(text.begin(), text.end());
        const LONG value = LONG(std::strtod(narrow.c_str(), nullptr) / per + 0.5);
        switch (id) {
        case 1155: m_psd.rtMargin.left = value; break;
        case 1156: m_psd.rtMargin.top = value; break;
        case 1157: m_psd.rtMargin.right = value; break;
        case 1158: m_psd.rtMargin.bottom = value; break;
        case kPortrait: OnOrientationChanged(DMORIENT_PORTRAIT); break;
        case kLandscape: OnOrientationChanged(DMORIENT_LANDSCAPE); break;
        default: break;
        }
    }
    return answer.button;
}

BOOL CPageSetupDialog::OnInitDialog()
{
    if (HWND paper = ::GetDlgItem(m_hWnd, kPaper)) {
        ::SendMessageW(paper, CB_RESETCONTENT, 0, 0);
        for (const Paper& p : kPapers)
            ::SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
    }
    CheckRadioButton(kPortrait, kLandscape, m_nOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
    ShowMargins();
    return CDialog::OnInitDialog();
}

void CPageSetupDialog::ShowMargins()
{
    const double per = UnitsPerRecord();
    const LONG values[4] = {m_psd.rtMargin.left, m_psd.rtMargin.top, m_psd.rtMargin.right, m_psd.rtMargin.bottom};
    for (int i = 0; i < 4; ++i)
        if (HWND edit = ::GetDlgItem(m_hWnd, kMargins[i])) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", values[i] * per);
            const std::u16string wide(text, text + std::char_traits<char>::length(text));
            ::SetWindowTextW(edit, wide.c_str());
        }
}

void CPageSetupDialog::ReadMargins()
{
    const double per = UnitsPerRecord();
    LONG* values[4] = {&m_psd.rtMargin.left, &m_psd.rtMargin.top, &m_psd.rtMargin.right, &m_psd.rtMargin.bottom};
    for (int i = 0; i < 4; ++i)
        if (HWND edit = ::GetDlgItem(m_hWnd, kMargins[i])) {
            WCHAR text[64] = {};
            ::GetWindowTextW(edit, text, 64);
            std::string narrow;
            for (const WCHAR* p = text; *p && narrow.size() < 63; ++p)
                narrow += *p < 128 ? char(*p) : '?';
            char* end = nullptr;
            const double v = std::strtod(narrow.c_str(), &end);
            if (end != narrow.c_str() && v >= 0)
                *values[i] = LONG(v / per + 0.5);
        }
}

void CPageSetupDialog::OnOrientationChanged(int orientation)
{
    if (orientation == m_nOrientation)
        return;
    m_nOrientation = orientation;
    std::swap(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y);
}

void CPageSetupDialog::OnPaperChanged(int index)
{
    if (index < 0 || index >= int(std::size(kPapers)))
        return;
    const double unit = (m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000.0 / 2540.0 : 1.0;
    LONG w = LONG(kPapers[index].width * unit + 0.5), h = LONG(kPapers[index].height * unit + 0.5);
    if (m_nOrientation == DMORIENT_LANDSCAPE)
        std::swap(w, h);
    m_psd.ptPaperSize = POINT{w, h};
    // The margins stay what they were on the new paper.
    ShowMargins();
}

BOOL CPageSetupDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == kPortrait || id == kLandscape) && code == BN_CLICKED) {
        OnOrientationChanged(id == kLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        return TRUE;
    }
    if (id == kPaper && code == CBN_SELCHANGE) {
        OnPaperChanged(int(::SendMessageW(::GetDlgItem(m_hWnd, kPaper), CB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    if (code == EN_CHANGE && std::find(std::begin(kMargins), std::end(kMargins), id) != std::end(kMargins)) {
        ReadMargins();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPageSetupDialog::OnOK()
{
    ReadMargins();
    CDialog::OnOK();
}
