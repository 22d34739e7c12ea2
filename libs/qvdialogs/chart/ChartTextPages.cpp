/*
 * Two pages that edit a chart's texts directly on the object they hold. The first maps two groups
 * of four buttons to alignment attributes, the second maps one edit to a title's text. In both, a
 * setter swaps the counted reference, ReinitDialog loads the controls, and OnCommand writes a
 * change back and sends WM_QV_ATTRCHANGED to the parent.
 */
#include "libs/qvdialogs/chart/ChartTextPages.h"

#include "libs/qvdialogs/format/FormatPage.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/DialogControls.h"

#include <string>

namespace {
constexpr LONG kHorizontal = 1115, kVertical = 1116;
// Each group has four consecutive ids, 55079 to 55082 and 55083 to 55086, so a button's offset
// from its group's first id is the attribute value.
constexpr int IDC_LEFT = 55079, IDC_TOP = 55083;
constexpr int IDC_TITLE_TEXT = 55152;

std::u16string TitleText(IQVChartTitle* title)
{
    BSTR text = nullptr;
    if (!title || FAILED(title->get_Text(&text)) || !text)
        return {};
    // Built from the stored length, so the copy does not stop at an embedded null; the BSTR
    // belongs to this function and is freed here.
    std::u16string out(text, SysStringLen(text));
    SysFreeString(text);
    return out;
}
} // namespace

CChartTextAlignPage::CChartTextAlignPage(CWnd* parent) : CDialog(IDD, parent) {}

CChartTextAlignPage::~CChartTextAlignPage()
{
    if (m_pSet)
        m_pSet->Release();
}

void CChartTextAlignPage::SetAttributeSet(IAttributeSet* set)
{
    if (set)
        set->AddRef();
    if (m_pSet)
        m_pSet->Release();
    m_pSet = set;
}

IAttributeSet* CChartTextAlignPage::GetAttributeSet() const
{
    if (m_pSet)
        m_pSet->AddRef();
    return m_pSet;
}

BOOL CChartTextAlignPage::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    ReinitDialog();
    return result;
}

// A value outside 0 to 3 matches no button and so clears the whole group.
void CChartTextAlignPage::Check(int first, LONG_PTR value)
{
    for (int i = 0; i < 4; ++i)
        CheckDlgButton(first + i, value == i ? BST_CHECKED : BST_UNCHECKED);
}

int CChartTextAlignPage::ReinitDialog()
{
    if (!m_pSet || !m_hWnd)
        return 1;
    // -1 stands for "nothing read"; it is set again before the second read so that the horizontal
    // value cannot show up in the vertical group.
    LONG_PTR v = -1;
    m_pSet->GetAttribute1(kHorizontal, &v);
    Check(IDC_LEFT, v);
    v = -1;
    m_pSet->GetAttribute1(kVertical, &v);
    Check(IDC_TOP, v);
    return 1;
}

BOOL CChartTextAlignPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && id >= IDC_LEFT && id <= 55086) {
        // Button 55081 is below 55083 and stores horizontal 2; button 55084 stores vertical 1.
        const bool horizontal = id < IDC_TOP;
        if (m_pSet)
            m_pSet->SetAttribute(horizontal ? kHorizontal : kVertical, id - (horizontal ? IDC_LEFT : IDC_TOP));
        if (CWnd* parent = GetParent())
            parent->SendMessage(QVComDlg::WM_QV_ATTRCHANGED, 0, 0);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

namespace QVComDlg {

// SetTitle releases the held title, so it relies on m_title starting as null.
CChartTitlePage::CChartTitlePage(IQVChartTitle* title, CWnd* parent) : CDialog(IDD, parent) { SetTitle(title); }

CChartTitlePage::~CChartTitlePage()
{
    if (m_title)
        m_title->Release();
}

void CChartTitlePage::SetTitle(IQVChartTitle* title)
{
    if (title)
        title->AddRef();
    if (m_title)
        m_title->Release();
    m_title = title;
}

IQVChartTitle* CChartTitlePage::GetTitle() const
{
    if (m_title)
        m_title->AddRef();
    return m_title;
}

BOOL CChartTitlePage::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    ReinitDialog();
    return result;
}

int CChartTitlePage::ReinitDialog()
{
    if (m_hWnd)
        SetDlgItemText(IDC_TITLE_TEXT, TitleText(m_title).c_str());
    return 1;
}

BOOL CChartTitlePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TITLE_TEXT && HIWORD(wParam) == EN_KILLFOCUS) {
        OnTitleChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CChartTitlePage::OnTitleChanged()
{
    if (!m_title || !m_hWnd)
        return;
    CString typed;
    GetDlgItemText(IDC_TITLE_TEXT, typed);
    // Leaving the edit unchanged rebuilds nothing.
    if (std::u16string_view(typed.GetString(), size_t(typed.GetLength())) == TitleText(m_title))
        return;
    BSTR text = SysAllocStringLen(typed.GetString(), UINT(typed.GetLength()));
    if (!text)
        return;
    // The caller keeps ownership of the string, so it is freed whether or not the call succeeded;
    // the parent hears of a success only.
    const HRESULT hr = m_title->put_Text(text);
    SysFreeString(text);
    if (SUCCEEDED(hr))
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_QV_ATTRCHANGED, 0, 0);
}

} // namespace QVComDlg
