#include "apps/qvshow/ui/ChartGrid.h"

#include "platform/com/ObjBase.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/WinUser.h"

namespace {
constexpr UINT kPageFlags = 1242;
constexpr UINT kIdsClose = 10186;
constexpr int kHelpButton = 12321;
} // namespace

CPChartGrid::CPChartGrid(UINT captionId, IUnknown* chart, IUnknown* second, CWnd* parent, UINT firstPage)
    : COlePropSheet(captionId, parent, firstPage), m_chart(chart), m_second(second)
{
    if (m_chart)
        m_chart->AddRef();
    if (m_second)
        m_second->AddRef();
    ISpecifyPropertyPages* pages = nullptr;
    if (!m_chart ||
        FAILED(m_chart->QueryInterface(qvcom::uuid_of<ISpecifyPropertyPages>(), reinterpret_cast<void**>(&pages))) ||
        !pages)
        return;
    CAUUID ids{};
    if (SUCCEEDED(pages->GetPages(&ids)) && ids.cElems > 0 && ids.pElems) {
        IUnknown* objects[] = {m_chart, m_second};
        m_page = new COlePropPage(ids.pElems[0], m_second ? 2 : 1, objects, kPageFlags);
        SetTreeViewMode(false);
        m_psh.dwFlags |= PSH_NOAPPLYNOW;
        AddPage(m_page);
    }
    CoTaskMemFree(ids.pElems);
    pages->Release();
}

CPChartGrid::~CPChartGrid()
{
    delete m_page;
    if (m_second)
        m_second->Release();
    if (m_chart)
        m_chart->Release();
}

BOOL CPChartGrid::OnInitDialog()
{
    const BOOL result = COlePropSheet::OnInitDialog();
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (ok && cancel && GetDlgItem(kHelpButton)) {
        RECT place{};
        cancel->GetWindowRect(&place);
        ScreenToClient(&place);
        cancel->ShowWindow(SW_HIDE);
        cancel->EnableWindow(FALSE);
        ok->MoveWindow(&place);
        CString text;
        if (text.LoadString(kIdsClose))
            ok->SetWindowText(text);
    }
    return result;
}
