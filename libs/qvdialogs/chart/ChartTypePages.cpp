/*
 * Lets the user pick a chart type from a list and a sub-type from a grid of pictures. The table
 * kKinds drives it: choosing a type in OnTypeChanged lays out the grid, points it at the type's
 * first bitmap and switches the descriptions. A picked picture comes back as WM_PICTURE_PICKED and
 * goes on to the parent as one packed number. The chart is read to set the starting selection;
 * nothing here writes to it.
 */
#include "libs/qvdialogs/chart/ChartTypePages.h"

#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "libs/qvdialogs/setup/LangText.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/UserResource.h"

#include <iterator>

namespace {

constexpr int IDC_TYPES = 55077, IDC_PLACE = 55078, IDC_DESCRIPTION = 55097, IDC_GRID = 10023;
constexpr UINT WM_PICTURE_PICKED = WM_USER + 1007;

// One chart type. The perRow counts add up to pictures, as 3 + 2 + 0 = 5 in the third entry, and a
// row may be empty. firstBitmap must differ between entries because OnTypeChanged finds the entry
// by it, and the bitmaps from there on must have consecutive ids. descriptionCount is separate
// from pictures: the third entry has six texts for five pictures.
struct ChartKind {
    UINT name, firstBitmap;
    int pictures;
    int perRow[5];
    int rows;
    UINT descriptions[15];
    int descriptionCount;
};

// By chart type code.
constexpr ChartKind kKinds[] = {
    {16606, 16364, 15, {3, 3, 3, 3, 3}, 5,
     {16615, 16616, 16617, 16663, 16664, 16665, 16666, 16667, 16668, 16669, 16670, 16671, 16672, 16673, 16674}, 15},
    {16607, 16349, 15, {3, 3, 3, 3, 3}, 5,
     {16618, 16619, 16620, 16675, 16676, 16677, 16678, 16679, 16680, 16681, 16682, 16683, 16684, 16685, 16686}, 15},
    {16608, 16382, 5, {3, 2, 0}, 3, {16621, 16622, 16623, 16624, 16625, 16626}, 6},
    {16609, 16387, 2, {1, 1, 0}, 3, {16630, 16631}, 2},
    {16610, 16379, 3, {3, 0, 0}, 3, {16627, 16628, 16629}, 3},
    {16611, 16391, 3, {1, 0, 2}, 3, {16633, 16634, 16635}, 3},
    {16612, 16389, 1, {1, 0, 0}, 3, {16632}, 1},
    {16613, 16390, 1, {1, 0, 0}, 3, {16636}, 1},
    {16614, 16394, 1, {1, 0, 0}, 3, {16637}, 1},
};

} // namespace

void CTypesGrid::DrawElement(CDC* pDC, int index, const CRect& rect)
{
    HMODULE module = GetLangMan().resourceLibrary;
    if (!module)
        return;
    // With first bitmap 16382, element 2 loads 16384. The bitmap is loaded at 64 by 64, the size
    // the stretch below reads.
    HBITMAP bitmap = static_cast<HBITMAP>(
        ::LoadImageW(module, MAKEINTRESOURCEW(WORD(m_firstBitmap + UINT(index))), IMAGE_BITMAP, 64, 64, 0));
    if (!bitmap)
        return;
    CDC memory;
    memory.CreateCompatibleDC(pDC);
    HGDIOBJ old = memory.SelectObject(bitmap);
    pDC->StretchBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memory, 0, 0, 64, 64, SRCCOPY);
    // The bitmap has to leave the device context before it can be deleted.
    memory.SelectObject(old);
    ::DeleteObject(bitmap);
}

CChartStandardTypesPage::CChartStandardTypesPage(CWnd* parent) : CDialog(IDD, parent) {}

CChartStandardTypesPage::~CChartStandardTypesPage()
{
    if (m_chart)
        m_chart->Release();
}

void CChartStandardTypesPage::SetChart(IQVChart* chart)
{
    // AddRef comes before Release so that setting the same chart again cannot free it.
    if (chart)
        chart->AddRef();
    if (m_chart)
        m_chart->Release();
    m_chart = chart;
}

BOOL CChartStandardTypesPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    HWND list = ::GetDlgItem(m_hWnd, IDC_TYPES);
    for (const ChartKind& k : kKinds) {
        const CString name = qvdialogs::LoadLangText(k.name);
        const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetString()));
        ::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(k.firstBitmap));
    }
    // A hidden placeholder control marks where the grid goes; its screen rectangle is turned into
    // client coordinates of the page first.
    CRect place;
    if (CWnd* placeholder = GetDlgItem(IDC_PLACE)) {
        placeholder->GetWindowRect(&place);
        ScreenToClient(&place);
        placeholder->ShowWindow(SW_HIDE);
    }
    m_grid.Create(u"", WS_CHILD | WS_VISIBLE, place, this, IDC_GRID);
    // A starting layout of three rows, which stays until a type is chosen if the page has no
    // chart.
    CPictureGrid::Data data{32, 32, 3, 9};
    m_grid.Init(data);
    m_grid.SetRowCount(3);
    m_grid.SetElementsPerRow(0, 3);
    ReinitDialog();
    return TRUE;
}

void CChartStandardTypesPage::OnTypeChanged()
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_TYPES);
    const LRESULT sel = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    // LB_ERR is negative: without a selection the grid stays as it is.
    if (sel < 0)
        return;
    const UINT first = UINT(::SendMessageW(list, LB_GETITEMDATA, WPARAM(sel), 0));
    const ChartKind* kind = nullptr;
    for (const ChartKind& k : kKinds)
        if (k.firstBitmap == first)
            kind = &k;
    if (!kind)
        return;
    m_grid.SetRowCount(kind->rows);
    CPictureGrid::Data data{32, 32, 3, kind->pictures};
    m_grid.Init(data);
    for (int r = 0; r < kind->rows; ++r)
        m_grid.SetElementsPerRow(r, kind->perRow[r]);
    // Points into the constant table, so it stays valid for the life of the page.
    m_descriptions = kind->descriptions;
    m_descriptionCount = kind->descriptionCount;
    // The old selection is an index into the previous type's pictures and means nothing for the
    // new ones.
    m_grid.ClearSelection();
    m_grid.m_firstBitmap = first;
    m_grid.Invalidate(TRUE);
    m_grid.UpdateWindow();
}

void CChartStandardTypesPage::ShowDescription(int element)
{
    // A sub-type the type has no picture for shows no description.
    const CString text = m_descriptions && element >= 0 && element < m_descriptionCount
                             ? qvdialogs::LoadLangText(m_descriptions[element])
                             : CString();
    // An empty text also wipes the description of the element shown before.
    SetDlgItemText(IDC_DESCRIPTION, text.GetString());
}

void CChartStandardTypesPage::OnSubTypeChanged(int element)
{
    // The list index serves as the type code, so the list has to keep the order of kKinds. Type 2
    // with element 3 is sent as 2 * 256 + 3 = 515.
    const LRESULT type = ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TYPES), LB_GETCURSEL, 0, 0);
    if (CWnd* parent = GetParent())
        parent->SendMessage(QVComDlg::WM_QV_CHARTSUBTYPE, WPARAM(type * 256 + element), reinterpret_cast<LPARAM>(m_hWnd));
    ShowDescription(element);
}

int CChartStandardTypesPage::ReinitDialog()
{
    if (!m_chart)
        return 0;
    LONG type = 0, subType = 0;
    m_chart->get_ChartType(&type);
    m_chart->get_ChartSubType(&subType);
    return ReinitDialog(int(type), int(subType));
}

int CChartStandardTypesPage::ReinitDialog(int type, int subType)
{
    ::SendMessageW(::GetDlgItem(m_hWnd, IDC_TYPES), LB_SETCURSEL, WPARAM(type), 0);
    // LB_SETCURSEL sends no LBN_SELCHANGE, so the change is handled by hand. It must come before
    // Select, because it clears the grid's selection.
    OnTypeChanged();
    m_grid.Select(subType);
    ShowDescription(subType);
    return 1;
}

BOOL CChartStandardTypesPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_TYPES && HIWORD(wParam) == LBN_SELCHANGE) {
        OnTypeChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CChartStandardTypesPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The picked element's index arrives in wParam.
    if (message == WM_PICTURE_PICKED) {
        OnSubTypeChanged(int(wParam));
        return 0;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

CChartCustomTypesPage::CChartCustomTypesPage(CWnd* parent) : CDialog(IDD, parent) {}
CChartCustomTypesPage::~CChartCustomTypesPage() = default;
