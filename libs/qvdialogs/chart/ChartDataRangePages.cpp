/*
 * Two pages edit a chart's data through its interfaces: the first the source range and its layout,
 * the second the name and values of single series. SetDataSource and SetSeries take a reference
 * and fill the controls, but only once the page's window exists, so they have to be called after
 * creation to show anything. Text fields are written back when they lose focus and only if a
 * comparison calls for it; the first page's buttons write at once. Clicks on the first page and
 * stored names and values on the second are announced to the parent window.
 */
#include "libs/qvdialogs/chart/ChartDataRangePages.h"

#include "libs/qvdialogs/format/FormatPage.h"
#include "libs/qvdialogs/setup/LangText.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/StdControls.h"
#include "platform/user/WinUser.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

namespace {

constexpr int IDC_RANGE = 55112, IDC_COLUMNS = 55113, IDC_ROWS = 55114, IDC_ROW_LABELS = 55115, IDC_ROW_DATA = 55116,
              IDC_COL_LABELS = 55117, IDC_COL_DATA = 55118, IDC_MERGE = 5590;
constexpr int IDC_LIST = 55120, IDC_NAME = 55121, IDC_VALUES = 55122, IDC_CATEGORIES = 55119;

// A BSTR read and freed; empty when null.
CString Take(BSTR b)
{
    // The text is copied before the BSTR is freed, and SysFreeString accepts null, so the caller's
    // pointer is dead after this call.
    CString s = b ? CString(b) : CString();
    SysFreeString(b);
    return s;
}

// The first value of the series' name source as text; false when there is none to be had.
bool NameValue(IQVChartSeries* series, CString& out)
{
    IQVDataSource* name = nullptr;
    if (FAILED(series->get_Data(0, &name)) || !name)
        return false;
    VARIANT v, text;
    // Both variants are initialised before the first call that can fail, so that VariantClear
    // below is valid whichever step stopped the chain.
    VariantInit(&v);
    VariantInit(&text);
    // The value is converted into a second variant, so a number serves as a name too: 2020 becomes
    // the text "2020". The caller's string is touched only when every step succeeded.
    bool ok = SUCCEEDED(name->ValueOf(0, 0, &v)) && SUCCEEDED(VariantChangeType(&text, &v, 0, VT_BSTR)) &&
              text.vt == VT_BSTR && text.bstrVal != nullptr;
    if (ok)
        out = text.bstrVal;
    VariantClear(&v);
    VariantClear(&text);
    name->Release();
    return ok;
}

} // namespace

// ---- CChartDataRangePage ----

CChartDataRangePage::CChartDataRangePage(CWnd* parent) : CDialog(IDD, parent) {}

CChartDataRangePage::~CChartDataRangePage()
{
    if (m_source)
        m_source->Release();
}

void CChartDataRangePage::Changed()
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(QVComDlg::WM_QV_ATTRCHANGED, 0, 0);
}

// References the new source before releasing the old one, so setting the same source again keeps
// it alive. Null clears the range field and leaves the other controls alone.
void CChartDataRangePage::SetDataSource(IQVDataSource* source)
{
    if (source)
        source->AddRef();
    if (m_source)
        m_source->Release();
    m_source = source;
    // Before the window exists just the pointer is kept; nothing here fills the controls later by
    // itself.
    if (!m_hWnd)
        return;
    if (!m_source) {
        SetDlgItemText(IDC_RANGE, u"");
        return;
    }
    BSTR range = nullptr;
    m_source->get_DataRange(&range);
    // Remembers the range as the source reported it; OnDataRangeMayBeChanged compares the field
    // with it.
    m_range = Take(range);
    SetDlgItemText(IDC_RANGE, m_range.GetString());
    LONG transpose = 0, merge = 0;
    INT labelRows = 0, labelCols = 0;
    m_source->get_Transpose(&transpose);
    m_source->get_LabelRows(&labelRows);
    m_source->get_LabelColumns(&labelCols);
    // Each pair of buttons is set to opposite states from one value. Transpose on means the series
    // are in rows.
    CheckDlgButton(IDC_ROWS, transpose ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COLUMNS, transpose ? BST_UNCHECKED : BST_CHECKED);
    // Any non-zero count shows as labels present, so 2 label rows check the same button as 1. A
    // click in OnCommand writes just 1 or 0.
    CheckDlgButton(IDC_ROW_LABELS, labelRows ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_ROW_DATA, labelRows ? BST_UNCHECKED : BST_CHECKED);
    CheckDlgButton(IDC_COL_LABELS, labelCols ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_COL_DATA, labelCols ? BST_UNCHECKED : BST_CHECKED);
    if (SUCCEEDED(m_source->get_MergeVertical(&merge)) && merge)
        CheckDlgButton(IDC_MERGE, BST_CHECKED);
}

void CChartDataRangePage::OnOK()
{
    UpdateData(TRUE);
    EndDialog(IDOK);
}

void CChartDataRangePage::OnDataRangeMayBeChanged()
{
    CString text;
    GetDlgItemText(IDC_RANGE, text);
    // Text equal to the last accepted range isn't written again, so merely passing through the
    // field has no effect.
    if (!m_source || text == m_range)
        return;
    BSTR range = SysAllocString(text.GetString());
    const HRESULT hr = m_source->put_DataRange(range);
    SysFreeString(range);
    // Only S_OK counts as accepted; another success code is treated as a refusal. On refusal
    // m_range keeps the old text, so the same entry is tried again when the field next loses
    // focus.
    if (hr == S_OK) {
        m_range = text;
        return;
    }
    // The range text is shown as text, never read as a format.
    CString message = qvdialogs::LoadLangText(16605);
    message.Replace(u"%s", text.GetString());
    ::MessageBoxW(m_hWnd, message.GetString(), nullptr, MB_OK);
    // Sends the user back to the field, with the refused text still there to correct.
    if (CWnd* edit = GetDlgItem(IDC_RANGE))
        edit->SetFocus();
}

BOOL CChartDataRangePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (code == EN_KILLFOCUS && id == IDC_RANGE) {
        OnDataRangeMayBeChanged();
        return TRUE;
    }
    // Without a source, clicks go on to the base class and write nothing.
    if (code == BN_CLICKED && m_source) {
        switch (id) {
        case IDC_COLUMNS:
        // Both buttons of a pair share one write, and the id decides the value: IDC_ROWS gives 1
        // and IDC_COLUMNS gives 0. The next two pairs work the same way.
        case IDC_ROWS: m_source->put_Transpose(id == IDC_ROWS ? 1 : 0); Changed(); return TRUE;
        case IDC_ROW_LABELS:
        case IDC_ROW_DATA: m_source->put_LabelRows(id == IDC_ROW_LABELS ? 1 : 0); Changed(); return TRUE;
        case IDC_COL_LABELS:
        case IDC_COL_DATA: m_source->put_LabelColumns(id == IDC_COL_LABELS ? 1 : 0); Changed(); return TRUE;
        case IDC_MERGE: m_source->put_MergeVertical(IsDlgButtonChecked(IDC_MERGE) ? 1 : 0); Changed(); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- CChartDataRangeAdvPage ----

CChartDataRangeAdvPage::CChartDataRangeAdvPage(CWnd* parent) : CDialog(IDD, parent) {}

CChartDataRangeAdvPage::~CChartDataRangeAdvPage()
{
    if (m_series)
        m_series->Release();
}

// Rebuilds the list from the collection. The old lines are removed before the null check, so a
// null collection leaves an empty list.
void CChartDataRangeAdvPage::SetSeries(IQVChartSeriesCollection* series)
{
    if (series)
        series->AddRef();
    if (m_series)
        m_series->Release();
    m_series = series;
    if (!m_hWnd)
        return;
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIST);
    ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
    if (!m_series)
        return;
    LONG n = 0;
    m_series->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
        VARIANT index;
        VariantInit(&index);
        // get_Item takes a VARIANT; the place goes in as a 32-bit integer counted from 0.
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* one = nullptr;
        if (FAILED(m_series->get_Item(index, &one)) || !one)
            continue;
        CString line;
        // A series with no name value gets a numbered label counted from 1, so the one at place 0
        // is shown as number 1.
        if (!NameValue(one, line)) {
            WCHAR buffer[256];
            swprintf(buffer, 256, qvdialogs::LoadLangText(16604).GetString(), int(i) + 1);
            line = buffer;
        }
        one->Release();
        // The list box returns where the line went, which in a sorted list needn't be the end; the
        // series' place is attached to that line.
        const LRESULT at = ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
        // Each line keeps its series' place: a skipped series never shifts the others.
        if (at >= 0)
            ::SendMessageW(list, LB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
}

// Returns the series of the selected line with a reference the caller releases, or null when there
// is no collection, no selection or no such series.
IQVChartSeries* CChartDataRangeAdvPage::Selected() const
{
    if (!m_series)
        return nullptr;
    HWND list = ::GetDlgItem(m_hWnd, IDC_LIST);
    const LRESULT sel = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    if (sel < 0)
        return nullptr;
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = LONG(::SendMessageW(list, LB_GETITEMDATA, WPARAM(sel), 0));
    IQVChartSeries* one = nullptr;
    if (FAILED(m_series->get_Item(index, &one)))
        return nullptr;
    return one;
}

// Shows the selected series. The name comes from get_Name, failing that from the first value of
// the name source, and is otherwise empty.
void CChartDataRangeAdvPage::OnSerChange()
{
    IQVChartSeries* one = Selected();
    if (!one)
        return;
    BSTR b = nullptr;
    CString name;
    if (SUCCEEDED(one->get_Name(&b)) && b)
        name = Take(b);
    else if (!NameValue(one, name))
        name.Empty();
    SetDlgItemText(IDC_NAME, name.GetString());
    // Take has freed the string, so the pointer is cleared before reuse; if the next getter fails,
    // Take then gets null and the field is emptied.
    b = nullptr;
    one->get_Values(&b);
    SetDlgItemText(IDC_VALUES, Take(b).GetString());
    b = nullptr;
    one->get_XValues(&b);
    SetDlgItemText(IDC_CATEGORIES, Take(b).GetString());
    one->Release();
}

// Writes the name when the series has none of its own or the text differs, ignoring case. A name
// that was displayed from the name source is thus stored as the series' own when the field loses
// focus.
void CChartDataRangeAdvPage::OnNameChanged()
{
    IQVChartSeries* one = Selected();
    if (!one)
        return;
    CString text;
    GetDlgItemText(IDC_NAME, text);
    BSTR b = nullptr;
    const bool has = SUCCEEDED(one->get_Name(&b)) && b;
    // Runs even if the getter gave nothing, so that any string returned is freed on both paths.
    const CString name = Take(b);
    if (!has || lstrcmpiW(name.GetString(), text.GetString()) != 0) {
        BSTR in = SysAllocString(text.GetString());
        one->put_Name(in);
        SysFreeString(in);
        if (CWnd* parent = GetParent())
            parent->SendMessage(QVComDlg::WM_QV_ATTRCHANGED, 0, 0);
    }
    one->Release();
}

// Stricter than OnNameChanged: values are written only if the series returned a current text and
// the field differs from it, again ignoring case. A failed read writes nothing.
void CChartDataRangeAdvPage::OnDataRangeChanged()
{
    IQVChartSeries* one = Selected();
    if (!one)
        return;
    CString text;
    GetDlgItemText(IDC_VALUES, text);
    BSTR b = nullptr;
    const bool has = SUCCEEDED(one->get_Values(&b)) && b;
    const CString values = Take(b);
    if (has && lstrcmpiW(values.GetString(), text.GetString()) != 0) {
        BSTR in = SysAllocString(text.GetString());
        one->put_Values(in);
        SysFreeString(in);
        if (CWnd* parent = GetParent())
            parent->SendMessage(QVComDlg::WM_QV_ATTRCHANGED, 0, 0);
    }
    one->Release();
}

BOOL CChartDataRangeAdvPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Moving through the list only reloads the fields; the two focus branches below write them,
    // each to the series selected at that moment.
    if (id == IDC_LIST && code == LBN_SELCHANGE) {
        OnSerChange();
        return TRUE;
    }
    if (code == EN_KILLFOCUS && id == IDC_NAME) {
        OnNameChanged();
        return TRUE;
    }
    if (code == EN_KILLFOCUS && id == IDC_VALUES) {
        OnDataRangeChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
