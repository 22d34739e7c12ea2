#include "apps/qvwrite/view/ChartSource.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvom/item/ClientItem.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Exceptions.h"
#include "servers/qvchart/public/QVChart.h"
#include "servers/qvchart/public/QVChartAutomation.h"

namespace {

constexpr UINT IdsSampleColumn = 15091, IdsSampleRow = 15094;

template <typename T>
struct Released {
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

void SetLabel(IQVDataSource* ds, LONG column, LONG row, const CString& text)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(text.GetString());
    if (!v.bstrVal)
        AfxThrowOleException(E_OUTOFMEMORY);
    ds->SetValue(column, row, v);
    const HRESULT hr = VariantClear(&v);
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

} // namespace

CWChartSrcBase::~CWChartSrcBase() = default;

CWChartSrc::CWChartSrc(CTable* source) : table(source) {}

CWChartSrc::~CWChartSrc() = default;

int CWChartSrc::CollectData()
{
    if (table) {
        table->GetChartData(columnLabels, values, rowLabels, rowCount, columnCount);
        return 0;
    }
    columnLabels.clear();
    rowLabels.clear();
    values = {4, 4, 6, 5, 5, 7, 6, 6, 8};
    for (UINT i = 0; i < 3; ++i) {
        CString text;
        text.LoadString(IdsSampleColumn + i);
        columnLabels.push_back(text);
        text.LoadString(IdsSampleRow + i);
        rowLabels.push_back(text);
    }
    rowCount = 4;
    columnCount = 4;
    return 0;
}

int CWChartSrc::FillDataSource(IQVDataSource* ds)
{
    const UINT firstRow = columnLabels.empty() ? 0 : 1;
    const UINT firstColumn = rowLabels.empty() ? 0 : 1;
    ds->FreezeEvents(TRUE);
    struct Thaw {
        IQVDataSource* ds;
        ~Thaw() { ds->FreezeEvents(FALSE); }
    } thaw{ds};
    // The lists may be shorter than the grid (a table changed under the source): what is
    // missing stays unset rather than read past the end.
    ds->put_LabelRows(columnLabels.empty() ? FALSE : TRUE);
    size_t next = 0;
    if (!columnLabels.empty())
        for (UINT c = firstColumn; c < columnCount && next < columnLabels.size(); ++c)
            SetLabel(ds, LONG(c), 0, columnLabels[next++]);
    ds->put_LabelColumns(rowLabels.empty() ? FALSE : TRUE);
    next = 0;
    if (!rowLabels.empty())
        for (UINT r = firstRow; r < rowCount && next < rowLabels.size(); ++r)
            SetLabel(ds, 0, LONG(r), rowLabels[next++]);
    next = 0;
    for (UINT r = firstRow; r < rowCount; ++r)
        for (UINT c = firstColumn; c < columnCount && next < values.size(); ++c) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = values[next++];
            ds->SetValue(LONG(c), LONG(r), v);
        }
    return 1;
}

int CWChartSrc::Fill(bool reset)
{
    auto* item = dynamic_cast<qvo::zoo::ole::IMP_client_item*>(chartItem);
    IOleObject* object = item ? item->get_com_object() : nullptr;
    Released<IQVChart> chart;
    if (!object || FAILED(object->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart.p))) || !chart.p)
        return -1;
    Released<IQVDataSource> ds;
    if (FAILED(chart.p->get_Data(&ds.p)) || !ds.p)
        return -1;
    try {
        if (reset)
            ds.p->Reset();
        FillDataSource(ds.p);
    } catch (COleException* e) {
        e->Delete();
        return -1;
    }
    chart.p->put_Data(ds.p);
    if (!reset)
        chart.p->CreateColumnChart();
    return 0;
}

int CWChartSrc::CreateChart(CWView& view)
{
    auto* doc = dynamic_cast<CWDocument*>(view.GetDocument());
    STUB_qvo_view* stub = view.GetDrawingStub();
    CTextBody* body = doc ? doc->GetActiveBody() : nullptr;
    if (!stub || !body)
        return -1;
    int pos = -1;
    if (table) {
        // In line right after the table object, in the body that holds it.
        GFieldTable* part = nullptr;
        if (CTextBody* outer = view.FindCellOfBody(body, nullptr, &part); outer && part) {
            body = outer;
            pos = part->m_nPos + 1;
        }
    }
    qvo::zoo::ole::IMP_client_item* item = stub->InsertOleObjectItem(CLSID_QVChart, body, pos);
    if (!item)
        return -1;
    chartItem = item;
    m_pDocument = doc;
    return Fill(false);
}

int CWChartSrc::UpdateChart()
{
    if (!chartItem || !m_pDocument)
        return -1;
    // The chart may have been deleted since: only an item still in its document is reached.
    bool present = false;
    for (POSITION at = m_pDocument->GetStartPosition(); at && !present;)
        present = m_pDocument->GetNextItem(at) == chartItem;
    if (!present) {
        chartItem = nullptr;
        return -1;
    }
    if (table)
        table->GetChartData(columnLabels, values, rowLabels, rowCount, columnCount);
    return Fill(true);
}
