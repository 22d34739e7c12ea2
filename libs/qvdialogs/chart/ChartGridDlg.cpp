/*
 * Shows a chart's data as an editable sheet and carries edits back to the IQVDataSource. Grid row
 * 0 and column 0 hold headings, so grid cell (r, c) stands for source column c - 1 and row r - 1.
 * SetDataSource has to come before Create. OnInitDialog then builds the grid, and InitGrid fills
 * it from the source or, when that is empty and a chart is set, from the chart's series. Typed
 * edits go through DataToChart(row, column), while row and column commands change grid and source
 * in step. m_usedRows and m_usedCols, labels included, bound the cells that count as data.
 */
#include "libs/qvdialogs/chart/ChartGridDlg.h"

#include "libs/qvdialogs/setup/LangText.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/Clipboard.h"
#include "platform/user/Menu.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

constexpr int IDC_GRID = 55176, IDC_INSERT_ROW = 55172, IDC_INSERT_COL = 55173, IDC_DELETE_ROW = 55174,
              IDC_DELETE_COL = 55175;
constexpr UINT kHeaderFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
// State bit that SetCellText puts on a cell written with modified set; the DataToChart() without
// arguments asks GetModified and sends no other cells.
constexpr UINT kModified = 0x80;

// Formats into a fixed buffer of 512 characters. A result that does not fit makes vswprintf return
// a negative number, and the caller then gets an empty string, not a shortened one.
CString Format(const char16_t* format, ...)
{
    WCHAR buffer[512];
    va_list args;
    va_start(args, format);
    const int n = vswprintf(buffer, 512, format, args);
    va_end(args);
    return n < 0 ? CString() : CString(buffer);
}

// A value's text as a string variant converts it; empty when it cannot.
CString ValueText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    CString out;
    if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.vt == VT_BSTR && text.bstrVal)
        out = text.bstrVal;
    // The converted string belongs to the variant, so it is freed only after out has taken its
    // copy.
    VariantClear(&text);
    return out;
}

// Takes source coordinates, column first, both one less than the grid's. The variant owns the
// allocated string, and VariantClear frees it once SetValue has returned.
void SetText(IQVDataSource* source, int column, int row, const CString& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text.GetString());
    source->SetValue(column, row, v);
    VariantClear(&v);
}

// wcstod reads the longest numeric start of the text: "12abc" is stored as 12, and an empty or
// wordy text as 0. A VT_R8 variant holds no memory, so nothing has to be cleared.
void SetNumber(IQVDataSource* source, int column, int row, const CString& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = wcstod(text.GetString(), nullptr);
    source->SetValue(column, row, v);
}

} // namespace

CChartGridDlg::CChartGridDlg(CWnd* parent)
    : CDialog(IDD, parent), m_headerBack(GetSysColor(COLOR_BTNFACE)), m_gridLines(GetSysColor(COLOR_ACTIVEBORDER))
{
}

// Gives back the references that SetDataSource took.
CChartGridDlg::~CChartGridDlg()
{
    if (m_chart)
        m_chart->Release();
    if (m_source)
        m_source->Release();
}

// Holds a reference to both objects, taking the new one before the old one is released. Passing
// the same pointer again changes no count, and null drops the held object. The grid is not
// refilled here; that happens in OnInitDialog.
void CChartGridDlg::SetDataSource(IQVDataSource* source, IQVChart* chart)
{
    if (source != m_source) {
        if (source)
            source->AddRef();
        if (m_source)
            m_source->Release();
        m_source = source;
    }
    if (chart != m_chart) {
        if (chart)
            chart->AddRef();
        if (m_chart)
            m_chart->Release();
        m_chart = chart;
    }
}

BOOL CChartGridDlg::Create(UINT templateId, CWnd* parent)
{
    if (!m_source)
        return FALSE; // a sheet without data cannot be made
    // The template names the grid by its window class, which only the spreadsheet's start-up
    // registers: a page of another program registers it here.
    if (!CGridCtrl::RegisterWindowClass())
        return FALSE;
    return CDialog::Create(templateId, parent);
}

LRESULT CChartGridDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Returning -1 from WM_CREATE makes the window's creation fail, the same rule that Create
    // applies before it starts.
    if (message == WM_CREATE && !m_source)
        return -1;
    // Every line step down or right grows the sheet by a row or a column at its end.
    if (message == WM_VSCROLL && LOWORD(wParam) == SB_LINEDOWN && m_grid.m_hWnd) {
        // InsertRow without a position gives back the new row's index, or a negative value on
        // failure. Headings are rewritten from that row on, as those above it keep their numbers.
        const int row = m_grid.InsertRow(u"");
        if (row >= 0)
            UpdateFixRows(row);
    }
    if (message == WM_HSCROLL && LOWORD(wParam) == SB_LINERIGHT && m_grid.m_hWnd) {
        const int col = m_grid.InsertColumn(u"", kHeaderFormat);
        if (col >= 0)
            UpdateFixCols(col);
    }
    // The key clears the selected cells and the message still goes on to the base class.
    if (message == WM_KEYDOWN && wParam == VK_DELETE)
        OnClearContents();
    return CDialog::WindowProc(message, wParam, lParam);
}

void CChartGridDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRID, m_grid);
}

// The column is a grid column, counted with the heading column at 0 and the label column at 1, so
// with one label column the first series is column 2.
BOOL CChartGridDlg::IsDefaultSeries(int column) const
{
    return std::find(m_defaultSeries.begin(), m_defaultSeries.end(), column) != m_defaultSeries.end();
}

// Adds or removes one grid column in the list of series that carry a generated name. The list is
// sorted after each change; switching off a column that is not listed leaves it as it was.
void CChartGridDlg::SetDefaulSeries(int column, BOOL on)
{
    if (on) {
        m_defaultSeries.push_back(column);
    } else {
        auto it = std::find(m_defaultSeries.begin(), m_defaultSeries.end(), column);
        if (it != m_defaultSeries.end())
            m_defaultSeries.erase(it);
    }
    std::sort(m_defaultSeries.begin(), m_defaultSeries.end());
}

BOOL CChartGridDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The grid is only set up while it has no rows and no columns at all, so one that already has
    // a size keeps it.
    if (m_grid.GetRowCount() == 0 && m_grid.GetColumnCount() == 0) {
        m_grid.ShowWindow(SW_SHOW);
        if (!CreateGrid())
            return FALSE;
    }
    // InitGrid must run before the headings are written: it may enlarge the grid, and it reads the
    // label counts from which the heading texts are worked out.
    InitGrid();
    UpdateFixCols(1);
    UpdateFixRows(1);
    m_grid.SetRedraw(TRUE, TRUE);

    const struct {
        FooButton& button;
        int id, type, textStyle, bitmap;
    } buttons[] = {{m_insertRow, IDC_INSERT_ROW, 6, 1, 13002},
                   {m_insertCol, IDC_INSERT_COL, 6, 1, 13003},
                   {m_deleteRow, IDC_DELETE_ROW, 2, 0, 13004},
                   {m_deleteCol, IDC_DELETE_COL, 2, 0, 13005}};
    for (const auto& b : buttons) {
        // A template that lacks one of these buttons still works; that button is passed over and
        // the others are set up.
        if (!b.button.SubclassDlgItem(b.id, this))
            continue;
        b.button.setType(b.type);
        b.button.setTextStyle(b.textStyle);
        b.button.setFocusStyle(0);
        b.button.setBitmapId(b.bitmap, RGB(255, 0, 255));
    }
    return TRUE;
}

BOOL CChartGridDlg::CreateGrid()
{
    m_grid.SetEditable(TRUE);
    m_grid.EnableDragAndDrop(TRUE);
    m_grid.SetFixedRowSelection(TRUE);
    m_grid.SetFixedColumnSelection(TRUE);
    m_grid.AutoSize();
    m_grid.SetAutoSizeStyle(GVS_BOTH);
    if (!m_grid.SetRowCount(m_defaultRows) || !m_grid.SetColumnCount(m_defaultCols) || !m_grid.SetFixedRowCount(1) ||
        !m_grid.SetFixedColumnCount(1))
        return FALSE;
    m_grid.SetColumnWidth(0, 25);
    CGridDefaultCell* cell = m_grid.GetDefaultCell(FALSE, FALSE);
    cell->SetTextClr(m_cellText);
    cell->SetBackClr(m_cellBack);
    // Headings use three separate default cells: the fixed row, the fixed column and the corner
    // where they cross. Each needs the colours, or that part would keep the grid's own.
    for (auto [row, col] : {std::pair{TRUE, FALSE}, std::pair{FALSE, TRUE}, std::pair{TRUE, TRUE}}) {
        CGridDefaultCell* fixed = m_grid.GetDefaultCell(row, col);
        fixed->SetTextClr(m_headerText);
        fixed->SetBackClr(m_headerBack);
    }
    m_grid.SetGridLineColor(m_gridLines);
    m_grid.SetSelectedRange(1, 1, 1, 1);
    m_grid.SetFocusCell(1, 1);
    return TRUE;
}

// Takes grid coordinates, where data starts at 1. With one label row and one label column, (1, 4)
// and (3, 1) are labels and (2, 2) is the first value.
bool CChartGridDlg::IsLabelCell(int row, int column) const
{
    return row <= m_labelRows || column <= m_labelCols;
}

// Writes only to the grid; a caller that wants the source to follow calls DataToChart afterwards.
// The state is part of the mask only when modified is set, so an ordinary write leaves a cell's
// earlier state alone.
void CChartGridDlg::SetCellText(int row, int column, const CString& text, COLORREF back, COLORREF fore, bool modified)
{
    GV_ITEM item;
    item.row = row;
    item.col = column;
    item.mask = GVIF_TEXT | GVIF_BKCLR | GVIF_FGCLR | (modified ? GVIF_STATE : 0);
    item.nState = modified ? kModified : 0;
    item.crBkClr = back;
    item.crFgClr = fore;
    item.strText = text;
    m_grid.SetItem(&item);
}

// Takes the last row and column needed, not counting the headings, hence the + 1 in the test. When
// either side is too small both are raised to at least the need plus 10, which leaves spare cells:
// a need of 12 rows in a 10-row grid gives 22. It never shrinks the grid.
void CChartGridDlg::GrowTo(int rows, int columns)
{
    if (m_grid.GetRowCount() < rows + 1 || m_grid.GetColumnCount() < columns + 1) {
        m_grid.SetRowCount(std::max(m_grid.GetRowCount(), rows + 10));
        m_grid.SetColumnCount(std::max(m_grid.GetColumnCount(), columns + 10));
    }
}

// Copies the source into the grid, or hands over to YAIG when the source has no rows or no columns
// and a chart is present. Needs m_source, which Create insists on.
void CChartGridDlg::InitGrid()
{
    LONG rows = 0, columns = 0;
    m_source->RowCount(&rows);
    m_source->ColumnCount(&columns);
    if (m_chart && (rows == 0 || columns == 0)) {
        YAIG();
        return;
    }
    INT labelRows = 0, labelCols = 0;
    m_source->get_LabelRows(&labelRows);
    m_source->get_LabelColumns(&labelCols);
    m_labelRows = labelRows;
    m_labelCols = labelCols;
    // From here on the sizes include the labels. A source of 4 rows and 3 columns with one label
    // row and one label column gives a used area of 5 by 4 cells.
    rows += labelRows;
    columns += labelCols;
    m_usedRows = rows;
    m_usedCols = columns;
    GrowTo(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // r and c are source coordinates; the cell written is one further down and right. An
            // empty value shows as "0" except in the first row and column, where it stays blank as
            // a missing label.
            VARIANT v;
            VariantInit(&v);
            m_source->ValueOf(c, r, &v);
            CString text;
            switch (v.vt) {
            case VT_EMPTY:
                if (r != 0 && c != 0)
                    text = u"0";
                break;
            case VT_I4: text = Format(u"%.d", int(v.lVal)); break;
            case VT_R8:
                text = Format(u"%.2f", v.dblVal);
                // The formatted number may carry a decimal comma, depending on the locale; the
                // grid shows a point in either case.
                text.Replace(u",", u".");
                break;
            case VT_BSTR: text = v.bstrVal ? CString(v.bstrVal) : CString(); break;
            default: break;
            }
            const bool label = IsLabelCell(r + 1, c + 1);
            COLORREF fore = m_cellText;
            bool renamed = false;
            // A listed series gets its name made anew, because the chart type may give another
            // word than the stored text. Grid column c + 1 carries number c, so column 2 is number
            // 1.
            if (v.vt == VT_BSTR && r == 0 && IsDefaultSeries(c + 1)) {
                fore = m_defaultSeriesText;
                const CString name = GetDefaultSeries(c);
                if (name != text) {
                    text = name;
                    renamed = true;
                }
            }
            SetCellText(r + 1, c + 1, text, label ? m_labelBack : m_dataBack, fore, false);
            // Sends the new name to the source. It has to follow SetCellText, since DataToChart
            // takes its text from the grid.
            if (renamed)
                DataToChart(1, c + 1);
            VariantClear(&v);
        }
}

// Writes a source's values one below the other into a single column, reading them row by row, so
// data lying in a row and data lying in a column both end up as a list. row is zero-based and
// moves on by the number written, which lets the next call continue underneath. A negative count,
// or one beyond the values there are, means all of them. A null or empty source leaves row
// untouched.
void CChartGridDlg::ds2grid(IQVDataSource* source, int column, int& row, bool label, int count)
{
    if (!source)
        return;
    LONG rows = 0, columns = 0;
    source->RowCount(&rows);
    source->ColumnCount(&columns);
    std::vector<CString> values;
    for (LONG r = 0; r < rows; ++r)
        for (LONG c = 0; c < columns; ++c) {
            VARIANT v;
            VariantInit(&v);
            source->ValueOf(c, r, &v);
            values.push_back(ValueText(v));
            VariantClear(&v);
        }
    if (values.empty())
        return;
    if (count < 0 || size_t(count) >= values.size())
        count = int(values.size());
    // Every series and every value gets a cell: the grid grows to hold them.
    GrowTo(row + count, column + 1);
    for (int i = 0; i < count; ++i) {
        SetCellText(row + 1, column + 1, values[size_t(i)], label ? m_labelBack : m_dataBack, m_cellText, true);
        ++row;
    }
}

// Builds the sheet from the chart's series when the data source is empty. Column 1 takes the
// categories and each series gets a column from 2 on, with its name in row 1 and its values below.
// The cells are marked as modified, so that DataToChart() then fills the source from them.
void CChartGridDlg::YAIG()
{
    IQVChartSeriesCollection* series = nullptr;
    if (FAILED(m_chart->get_Series(&series)) || !series)
        return;
    LONG n = 0;
    series->get_Count(&n);
    m_usedCols = n + 1;
    GrowTo(1, int(n) + 1);
    for (LONG i = 0; i < n; ++i) {
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        IQVChartSeries* one = nullptr;
        // A series that cannot be fetched leaves its column blank; the later ones keep their
        // places, because the column comes from i.
        if (FAILED(series->get_Item(index, &one)) || !one)
            continue;
        // Starts at 0 so that the name lands in grid row 1. ds2grid moves it to 1, and the values
        // then start in row 2.
        int row = 0;
        IQVDataSource* name = nullptr;
        one->get_Data(0, &name);
        if (name) {
            ds2grid(name, int(i) + 1, row, true, 1);
            name->Release();
        } else {
            // Without name data the series gets a numbered text from the language table, counted
            // from 1. row is set by hand here, as ds2grid did not run to advance it.
            const CString text = Format(qvdialogs::LoadLangText(12027).GetString(), int(i) + 1);
            SetCellText(1, int(i) + 2, text, m_labelBack, m_cellText, true);
            row = 1;
        }
        IQVDataSource* values = nullptr;
        one->get_Data(1, &values);
        ds2grid(values, int(i) + 1, row, false, -1);
        if (values)
            values->Release();
        m_usedRows = std::max(m_usedRows, row);
        // The label column is shared, so the categories are taken from the first series only. row
        // goes back to 1 to put the first category beside the first value, in grid row 2.
        if (i == 0) {
            row = 1;
            m_usedRows = std::max(m_usedRows, 1);
            IQVDataSource* categories = nullptr;
            one->get_Data(2, &categories);
            ds2grid(categories, 0, row, true, -1);
            if (categories)
                categories->Release();
        }
        one->Release();
    }
    series->Release();
    m_usedRows += 1;
    // DataToChart() makes a separate SetValue call for each cell, so the lock is held around the
    // whole run and lifted after the last one.
    m_chart->put_LockUpdates(1);
    DataToChart();
    m_chart->put_LockUpdates(0);
}

// k counts from 0: 0 is A, 25 is Z, 26 is AA (26 / 26 - 1 = 0, 26 % 26 = 0) and 701 is ZZ, the
// last name that two letters can give.
CString CChartGridDlg::GenerateColName(int k)
{
    if (k < 26)
        return CString(WCHAR(u'A' + k));
    WCHAR two[3] = {WCHAR(u'A' + k / 26 - 1), WCHAR(u'A' + k % 26), 0};
    return CString(two);
}

void CChartGridDlg::UpdateFixCell()
{
    UpdateFixRows(1);
    UpdateFixCols(1);
}

// Numbers the rows from first to the end of the grid. Label rows stay blank and counting starts
// after them: with one label row, grid row 2 shows 1. A first below 1 is raised to 1, which keeps
// the corner cell out of it.
void CChartGridDlg::UpdateFixRows(int first)
{
    for (int r = std::max(first, 1); r < m_grid.GetRowCount(); ++r) {
        m_grid.SetItemText(r, 0, r <= m_labelRows ? u"" : Format(u"%d", r - m_labelRows).GetString());
        m_grid.SetItemFormat(r, 0, kHeaderFormat);
    }
}

// Works like UpdateFixRows but with letters: with one label column, grid column 2 is headed A.
void CChartGridDlg::UpdateFixCols(int first)
{
    for (int c = std::max(first, 1); c < m_grid.GetColumnCount(); ++c) {
        m_grid.SetItemText(0, c, c <= m_labelCols ? u"" : GenerateColName(c - m_labelCols - 1).GetString());
        m_grid.SetItemFormat(0, c, kHeaderFormat);
    }
}

// Joins a word chosen by chart type with the number k, which callers pass as the grid column less
// 1. Types 0 to 7 take consecutive string ids and all others share the one for type 0. Without a
// chart the name is empty.
CString CChartGridDlg::GetDefaultSeries(int k) const
{
    if (!m_chart)
        return CString();
    LONG type = 0;
    m_chart->get_ChartType(&type);
    const UINT id = type >= 0 && type <= 7 ? UINT(16606 + type) : 16606u;
    CString name;
    name.LoadString(id);
    return name + Format(u" %d", k);
}

// Brings the list in line after one grid column has gone. Its own entry is dropped, and entries to
// the right move one left and are named anew. With {3, 5} and column 3 deleted, {4} is left, and
// column 4 gets the name with number 3. The new list is built apart because the loop is still
// reading the old one.
void CChartGridDlg::UpdateDefaultSeries(int deleted)
{
    std::vector<int> kept;
    for (int e : m_defaultSeries) {
        if (e == deleted)
            continue;
        if (e > deleted) {
            SetCellText(1, e - 1, GetDefaultSeries(e - 2), m_labelBack, m_defaultSeriesText, false);
            kept.push_back(e - 1);
            DataToChart(1, e - 1);
        } else {
            kept.push_back(e);
        }
    }
    m_defaultSeries = kept;
    m_grid.Invalidate();
}

// Sends one grid cell to the source: labels as text, values as numbers. An emptied value inside
// the used area is sent as 0, while a blank one outside it is ignored. Any cell that is sent
// stretches the used area to reach it: with 5 used rows, a number typed in row 9 makes it 9.
void CChartGridDlg::DataToChart(int row, int column)
{
    if (!m_source)
        return;
    const CString text = m_grid.GetItemText(row, column);
    if ((row <= m_labelRows && column > 1) || (row > 1 && column <= m_labelCols)) {
        SetText(m_source, column - 1, row - 1, text);
    } else if (!text.IsEmpty() || (row <= m_usedRows && column <= m_usedCols)) {
        SetNumber(m_source, column - 1, row - 1, text);
    } else {
        return;
    }
    m_usedRows = std::max(m_usedRows, row);
    m_usedCols = std::max(m_usedCols, column);
}

// Rebuilds the source from the grid. After the reset it has one label row and one label column, so
// the loops handle column 1, then row 1, then the values from (2, 2) on. Cells not marked as
// modified are left out.
void CChartGridDlg::DataToChart()
{
    if (!m_source)
        return;
    m_source->Reset();
    m_source->put_LabelRows(1);
    m_source->put_LabelColumns(1);
    for (int r = 2; r <= m_usedRows; ++r)
        if (m_grid.GetModified(r, 1))
            SetText(m_source, 0, r - 1, m_grid.GetItemText(r, 1));
    for (int c = 2; c <= m_usedCols; ++c)
        if (m_grid.GetModified(1, c))
            SetText(m_source, c - 1, 0, m_grid.GetItemText(1, c));
    for (int r = 2; r <= m_usedRows; ++r)
        for (int c = 2; c <= m_usedCols; ++c)
            if (m_grid.GetModified(r, c))
                SetNumber(m_source, c - 1, r - 1, m_grid.GetItemText(r, c));
}

void CChartGridDlg::UpdateGridColors()
{
    for (int r = 1; r <= m_usedRows; ++r)
        for (int c = 1; c <= m_usedCols; ++c)
            m_grid.SetItemBkColour(r, c, IsLabelCell(r, c) ? m_labelBack : m_dataBack);
}

// Finds the used area again from the text in the grid, up to the last row and the last column
// holding any. All cells inside are marked as modified, blank ones too, so that a following
// DataToChart() would send the whole area. A grid without text gives 0 by 0.
void CChartGridDlg::AfterInsDel()
{
    int lastRow = 0, lastCol = 0;
    for (int r = 1; r < m_grid.GetRowCount(); ++r)
        for (int c = 1; c < m_grid.GetColumnCount(); ++c)
            if (!m_grid.GetItemText(r, c).IsEmpty()) {
                lastRow = std::max(lastRow, r);
                lastCol = std::max(lastCol, c);
            }
    m_usedRows = lastRow;
    m_usedCols = lastCol;
    for (int r = 1; r <= lastRow; ++r)
        for (int c = 1; c <= lastCol; ++c)
            m_grid.SetModified(TRUE, r, c);
}

BOOL CChartGridDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The notification codes are negative constants while the header field is unsigned, hence the
    // casts.
    if (hdr && hdr->idFrom == IDC_GRID && (hdr->code == UINT(NM_RCLICK) || hdr->code == UINT(NM_DBLCLK))) {
        const auto* at = reinterpret_cast<const NM_GRIDVIEW*>(lParam);
        if (hdr->code == UINT(NM_RCLICK))
            OnGridRClick(at->iRow, at->iColumn);
        else
            OnGridDBClick(at->iRow, at->iColumn);
        *pResult = 0;
        return TRUE;
    }
    if (hdr && hdr->idFrom == IDC_GRID && (hdr->code == LVN_BEGINLABELEDITW || hdr->code == LVN_ENDLABELEDITW)) {
        const auto* info = reinterpret_cast<const GV_DISPINFO*>(lParam);
        const int r = info->item.row, c = info->item.col;
        if (hdr->code == LVN_BEGINLABELEDITW) {
            // The text before the edit is kept so that the end of the edit can tell whether
            // anything changed.
            m_editStart = m_grid.GetItemText(r, c);
            *pResult = 0;
            return TRUE;
        }
        const CString text = m_grid.GetItemText(r, c);
        if (text == m_editStart)
            return TRUE;
        // A typed name takes the series off the generated names; otherwise the next deletion to
        // its left would overwrite it.
        if (r <= m_labelRows && !text.IsEmpty() && IsDefaultSeries(c))
            SetDefaulSeries(c, FALSE);
        m_grid.SetItemFgColour(r, c, m_cellText);
        m_grid.SetItemBkColour(r, c, r > m_labelRows && c > m_labelCols ? m_dataBack : m_labelBack);
        // DataToChart would send a label even when it is blank, so this test keeps an emptied
        // label outside the used area from enlarging it.
        if (!text.IsEmpty() || (r <= m_usedRows && c <= m_usedCols)) {
            DataToChart(r, c);
            *pResult = 0;
        }
        return TRUE;
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
}

// ---- editing commands ----

CCustomGridDlg::CCustomGridDlg(CWnd* parent) : CDialog(IDD, parent) {}
CCustomGridDlg::~CCustomGridDlg() = default;

void CCustomGridDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 55177, m_count);
    // Entering 0 is allowed and inserts nothing, as the insert loops then never run.
    DDV_MinMaxInt(pDX, m_count, 0, 50);
}

// Inserts before the focused row, in grid and source alike. With the focus in row 3 and a count of
// 2, the new rows are grid rows 3 and 4, which are source rows 2 and 3. The blank label and the
// zeros are only written to the grid. Source events stay frozen until all rows are in.
void CChartGridDlg::InsertRow(int count)
{
    const int first = m_grid.GetFocusCell().row;
    m_source->FreezeEvents(TRUE);
    for (int i = first; i < first + count; ++i) {
        if (i <= 0)
            continue; // the header row is no place for data
        m_grid.InsertRow(u"", i);
        m_source->InsertRow(i - 1);
        ++m_usedRows;
        for (int c = 1; c <= m_usedCols; ++c)
            SetCellText(i, c, c == 1 ? CString() : CString(u"0"), c == 1 ? m_labelBack : m_dataBack, m_cellText, false);
        m_grid.SetSelectedRange(i, 1, i, 1);
        m_grid.SetFocusCell(i, 1);
    }
    UpdateFixRows(first);
    m_source->FreezeEvents(FALSE);
    m_grid.Invalidate();
}

void CChartGridDlg::InsertCol(int count)
{
    const int first = m_grid.GetFocusCell().col;
    // Read before anything is inserted, since afterwards this index belongs to a new column. The
    // new columns all take this width.
    const int width = m_grid.GetColumnWidth(first);
    m_source->FreezeEvents(TRUE);
    for (int i = first; i < first + count; ++i) {
        if (i <= 0)
            continue;
        m_grid.InsertColumn(u"", 0, i);
        m_grid.SetColumnWidth(i, width);
        m_source->InsertColumn(i - 1);
        ++m_usedCols;
        for (int r = 1; r <= m_usedRows; ++r)
            SetCellText(r, i, r == 1 ? CString() : CString(u"0"), r == 1 ? m_labelBack : m_dataBack, m_cellText, false);
        m_grid.SetSelectedRange(1, i, 1, i);
        m_grid.SetFocusCell(1, i);
    }
    m_source->FreezeEvents(FALSE);
    UpdateFixCols(first);
    m_grid.Invalidate();
}

// Cuts the selection down to the used area without the headings: rows 4 to 12 with 8 used rows
// become 4 to 8. If nothing is left, the result is (1, 1, 0, 0), whose last row and column lie
// before the first, so loops over it do nothing.
CCellRange CChartGridDlg::UsedSelection() const
{
    const CCellRange s = m_grid.GetSelectedCellRange();
    if (!s.IsValid())
        return CCellRange(1, 1, 0, 0);
    const int minRow = std::max(s.GetMinRow(), 1), minCol = std::max(s.GetMinCol(), 1);
    const int maxRow = std::min(s.GetMaxRow(), m_usedRows), maxCol = std::min(s.GetMaxCol(), m_usedCols);
    if (minRow > maxRow || minCol > maxCol)
        return CCellRange(1, 1, 0, 0);
    return CCellRange(minRow, minCol, maxRow, maxCol);
}

void CChartGridDlg::OnDeleteRow()
{
    const CCellRange d = UsedSelection();
    m_source->FreezeEvents(TRUE);
    const int first = d.GetMinRow();
    // Deletes at the same index each time because the rows below move up into it. An empty
    // selection gives 0 - 1 + 1 = 0 rounds.
    for (int n = d.GetMaxRow() - first + 1; n > 0; --n) {
        m_grid.DeleteRow(first);
        m_source->DeleteRow(first - 1);
        --m_usedRows;
    }
    // When the last used rows are gone, the selection moves to the row now last: deleting 4 and 5
    // out of 5 leaves 3 used rows, and as first is 4, row 3 is selected.
    const int row = first == m_usedRows + 1 && first > 1 ? first - 1 : first;
    m_grid.SetSelectedRange(row, 1, row, 1);
    m_grid.SetFocusCell(row, 1);
    UpdateFixRows(first);
    m_grid.Invalidate();
    m_source->FreezeEvents(FALSE);
}

void CChartGridDlg::OnDeleteCol()
{
    const CCellRange d = UsedSelection();
    m_source->FreezeEvents(TRUE);
    const int first = d.GetMinCol();
    const int n = d.GetMaxCol() - first + 1;
    for (int i = n; i > 0; --i) {
        m_grid.DeleteColumn(first);
        m_source->DeleteColumn(first - 1);
        --m_usedCols;
    }
    const int col = first == m_usedCols + 1 && first > 1 ? first - 1 : first;
    m_grid.SetSelectedRange(1, col, 1, col);
    m_grid.SetFocusCell(1, col);
    UpdateFixCols(col);
    // Each call accounts for one deleted column, and the rest have moved left by then, so first is
    // right each time. Deleting 2 and 3 with {3} listed turns it into {2} and then removes it.
    for (int i = 0; i < n; ++i)
        UpdateDefaultSeries(first);
    m_grid.Invalidate();
    m_source->FreezeEvents(FALSE);
}

// Blanks the selected cells in the used area and passes each on, so a cleared value looks empty in
// the grid but is 0 in the source.
void CChartGridDlg::OnClearContents()
{
    const CCellRange s = m_grid.GetSelectedCellRange();
    const CCellRange a = UsedSelection();
    for (int r = a.GetMinRow(); r <= a.GetMaxRow(); ++r)
        for (int c = a.GetMinCol(); c <= a.GetMaxCol(); ++c) {
            m_grid.SetItemText(r, c, u"");
            DataToChart(r, c);
        }
    // A cleared series name falls back to its default name.
    if (s.IsValid() && s.GetMinRow() <= 1 && s.GetMaxRow() >= 1) {
        // Runs after the clearing loop, which would otherwise wipe the default names again. It
        // starts at column 2 because column 1 holds the row labels.
        for (int c = std::max(s.GetMinCol(), 2); c <= std::min(s.GetMaxCol(), m_usedCols); ++c) {
            SetCellText(1, c, GetDefaultSeries(c - 1), m_labelBack, m_defaultSeriesText, false);
            DataToChart(1, c);
            m_defaultSeries.push_back(c);
        }
        std::sort(m_defaultSeries.begin(), m_defaultSeries.end());
    }
    m_grid.Invalidate();
}

void CChartGridDlg::OnEditPaste()
{
    m_source->FreezeEvents(TRUE);
    m_grid.OnEditPaste();
    // The colours are set after the paste, so that they cover the used area as it is then.
    UpdateGridColors();
    m_source->FreezeEvents(FALSE);
}

BOOL CChartGridDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    // Notifications from other controls go straight to the base class. Menu commands (code 0) and
    // accelerators (code 1) go on to the switch, as do the four buttons, whose cases act on
    // BN_CLICKED alone.
    if (code != 0 && code != 1 && lParam != 0 && id != IDC_INSERT_ROW && id != IDC_INSERT_COL &&
        id != IDC_DELETE_ROW && id != IDC_DELETE_COL)
        return CDialog::OnCommand(wParam, lParam);
    switch (id) {
    case 2001: InsertRow(1); return TRUE;
    case 2002: InsertCol(1); return TRUE;
    case 2003: OnDeleteRow(); return TRUE;
    case 2004: OnDeleteCol(); return TRUE;
    case 2005: OnFont(); return TRUE;
    case 2006: OnClearContents(); return TRUE;
    case 57634: m_grid.OnEditCopy(); return TRUE;
    case 57635: m_grid.OnEditCut(); return TRUE;
    case 57637: OnEditPaste(); return TRUE;
    case IDC_INSERT_ROW:
        if (code == BN_CLICKED) {
            if (m_insertRow.isMultiClicked()) {
                DisplayPopupMenuInsertRow(); // the drop-down part: 1 to 4 or a count
                m_insertRow.clearMultiClick();
            } else {
                InsertRow(1);
            }
            SetAllToolTips();
        }
        return TRUE;
    case IDC_INSERT_COL:
        if (code == BN_CLICKED) {
            if (m_insertCol.isMultiClicked()) {
                DisplayPopupMenuInsertCol();
                m_insertCol.clearMultiClick();
            } else {
                InsertCol(1);
            }
            SetAllToolTips();
        }
        return TRUE;
    case IDC_DELETE_ROW:
        if (code == BN_CLICKED) {
            OnDeleteRow();
            SetAllToolTips();
        }
        return TRUE;
    case IDC_DELETE_COL:
        if (code == BN_CLICKED) {
            OnDeleteCol();
            SetAllToolTips();
        }
        return TRUE;
    default: break;
    }
    // The ids hold the count: 2007 to 2010 insert 1 to 4 rows, so 2009 gives 3. Columns work the
    // same way from 2012 on, and 2011 and 2016 ask for a number. The insert menus build their ids
    // with the same offsets, so both places must change together.
    if (id >= 2007 && id <= 2010) {
        InsertRow(id - 2006);
        return TRUE;
    }
    if (id >= 2012 && id <= 2015) {
        InsertCol(id - 2011);
        return TRUE;
    }
    if (id == 2011 || id == 2016) {
        CCustomGridDlg ask(this);
        if (ask.DoModal() == IDOK) {
            if (id == 2011)
                InsertRow(ask.m_count);
            else
                InsertCol(ask.m_count);
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

// ---- menus, fitting and the font ----

namespace {

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// "&%d Row" with the number put in.
CString Counted(UINT formatId, int n)
{
    return Format(Text(formatId).GetString(), n);
}

} // namespace

void CChartGridDlg::OnGridRClick(int row, int column)
{
    if (row < 0 || column < 0)
        return;
    // A click outside the selection moves focus and selection to that cell, because the commands
    // act on those. A click inside keeps the chosen range.
    if (!m_grid.IsCellSelected(row, column)) {
        m_grid.SetFocusCell(row, column);
        m_grid.SetSelectedRange(row, column, row, column, TRUE);
    }
    // The cell's origin is in the grid's client coordinates, and TrackPopupMenu expects screen
    // coordinates.
    POINT at{0, 0};
    m_grid.GetCellOrigin(row, column, &at);
    m_grid.ClientToScreen(&at);
    // The chosen item comes back as a WM_COMMAND to this window and is carried out in OnCommand.
    // Paste is greyed while the clipboard holds no text.
    HMENU menu = ::CreatePopupMenu(), insert = ::CreatePopupMenu(), remove = ::CreatePopupMenu();
    ::AppendMenuW(menu, MF_STRING, 57635, Text(16644).GetString());
    ::AppendMenuW(menu, MF_STRING, 57634, Text(16645).GetString());
    ::AppendMenuW(menu, MF_STRING | (::IsClipboardFormatAvailable(CF_TEXT) ? 0 : MF_GRAYED), 57637,
                  Text(16646).GetString());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(insert, MF_STRING, 2001, Text(16647).GetString());
    ::AppendMenuW(insert, MF_STRING, 2002, Text(16648).GetString());
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(insert), Text(16649).GetString());
    ::AppendMenuW(remove, MF_STRING, 2003, Text(16650).GetString());
    ::AppendMenuW(remove, MF_STRING, 2004, Text(16651).GetString());
    ::AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(remove), Text(16652).GetString());
    ::AppendMenuW(menu, MF_STRING, 2006, Text(16653).GetString());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, 2005, Text(16654).GetString());
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu); // and its submenus
}

// A double click on a column heading fits that column, and one on a row heading fits that row. The
// corner counts as a row heading, since the first test needs a column above 0. Data cells are left
// alone.
void CChartGridDlg::OnGridDBClick(int row, int column)
{
    if (row == 0 && column > 0)
        m_grid.AutoSizeColumn(column, 3, TRUE);
    else if (column == 0 && row >= 0)
        m_grid.AutoSizeRow(row, TRUE);
    else
        return;
    m_grid.Invalidate();
}

void CChartGridDlg::OnFont()
{
    // Stays zeroed when the grid reports no font, so the dialog then starts without a preset.
    LOGFONTW lf{};
    if (HFONT current = reinterpret_cast<HFONT>(m_grid.SendMessage(WM_GETFONT)))
        ::GetObjectW(current, sizeof lf, &lf);
    CFontDialog dialog(&lf, CF_SCREENFONTS | CF_EFFECTS, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    LOGFONTW chosen{};
    dialog.GetCurrentFont(&chosen);
    HFONT font = ::CreateFontIndirectW(&chosen);
    m_grid.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // The colour goes to the default cell for data; the default cells of the headings keep theirs.
    if (CGridDefaultCell* cell = m_grid.GetDefaultCell(FALSE, FALSE))
        cell->SetTextClr(dialog.GetColor());
    if (font)
        ::DeleteObject(font); // the grid keeps fonts of its own
    m_grid.Invalidate();
}

// Opens below the insert button. GetWindowRect already gives screen coordinates, so nothing is
// converted. The items 1 to 4 get ids 2007 to 2010, which OnCommand turns back into the count.
void CChartGridDlg::DisplayPopupMenuInsertRow()
{
    CRect button;
    m_insertRow.GetWindowRect(&button);
    HMENU menu = ::CreatePopupMenu();
    for (int n = 1; n <= 4; ++n)
        ::AppendMenuW(menu, MF_STRING, UINT_PTR(2006 + n), Counted(16693, n).GetString());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, 2011, Text(16695).GetString());
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, button.left, button.bottom, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

// The column counterpart, with ids 2012 to 2015 for 1 to 4 columns and 2016 for a count of the
// user's own.
void CChartGridDlg::DisplayPopupMenuInsertCol()
{
    CRect button;
    m_insertCol.GetWindowRect(&button);
    HMENU menu = ::CreatePopupMenu();
    for (int n = 1; n <= 4; ++n)
        ::AppendMenuW(menu, MF_STRING, UINT_PTR(2011 + n), Counted(16694, n).GetString());
    ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(menu, MF_STRING, 2016, Text(16695).GetString());
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, button.left, button.bottom, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

// Uses the same string ids as the insert and delete items of the grid's context menu, so a changed
// text shows up in both.
void CChartGridDlg::SetAllToolTips()
{
    m_insertRow.SetToolTipText(Text(16647).GetString(), TRUE);
    m_insertCol.SetToolTipText(Text(16648).GetString(), TRUE);
    m_deleteRow.SetToolTipText(Text(16650).GetString(), TRUE);
    m_deleteCol.SetToolTipText(Text(16651).GetString(), TRUE);
}
