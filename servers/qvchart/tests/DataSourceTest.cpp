/*
 * Drives the chart data source through its COM interfaces and checks the values, counts and events
 * that come back. The fixture registers the class factory, creates a source and advises a
 * recording sink on it, so a test changes cells, rows or columns and then compares the strings the
 * sink has gathered in order. The registration has to stand before SubRange is called, since
 * SubRange fails once the class object is revoked. Teardown undoes the steps and checks that the
 * sink got all its references back.
 */
#include "servers/qvchart/control/ClassFactory.h"
#include "servers/qvchart/control/DataSource.h"
#include "servers/qvchart/control/Module.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using qvchart::CDataSource;

namespace {

// An event sink that writes each call as "name(a,b,c,d)" with VT_EMPTY as "-".
class RecordingSink final : public IDispatch {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__IQVDataSourceEvents) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The counts only keep a tally. The sink is a member of the fixture, so reaching zero must not
    // delete it.
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* dp, VARIANT*, EXCEPINFO*, UINT*) override
    {
        std::string s = id == DISPID_DSDIMCHANGED ? "dim(" : id == DISPID_CELLCHANGED ? "cell(" : "other(";
        EXPECT_EQ(flags, DISPATCH_METHOD);
        // COM passes arguments last first, so the loop runs from the highest index down to print
        // them in declared order. Testing before the decrement keeps the unsigned index from
        // running below zero and handles a call without arguments. Doubles are cut to whole
        // numbers, so 5.0 prints as "5".
        for (UINT i = dp->cArgs; i-- > 0;) {
            const VARIANT& v = dp->rgvarg[i];
            if (v.vt == VT_EMPTY)
                s += "-";
            else if (v.vt == VT_I4)
                s += std::to_string(v.lVal);
            else if (v.vt == VT_R8)
                s += std::to_string(int(v.dblVal));
            else
                s += "?";
            s += i ? "," : "";
        }
        calls.push_back(s + ")");
        return S_OK;
    }
    ULONG refs = 1;
    std::vector<std::string> calls;
};

VARIANT Num(double d)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = d;
    return v;
}

// Gives -999 for anything that isn't a double, a failed read included, so tests must not store
// that value. The result code tells a missing cell from a stored one.
double Read(IQVDataSource* ds, LONG c, LONG r, HRESULT* hr = nullptr)
{
    VARIANT v;
    VariantInit(&v);
    HRESULT h = ds->ValueOf(c, r, &v);
    if (hr)
        *hr = h;
    double d = v.vt == VT_R8 ? v.dblVal : -999;
    VariantClear(&v);
    return d;
}

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        factory = qvchart::NewClassFactory(&CDataSource::Create);
        // SubRange needs this registration to make its new source.
        ASSERT_EQ(CoRegisterClassObject(CLSID_QVDataSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                        &cookie),
                  S_OK);
        ASSERT_EQ(CDataSource::Create(nullptr, IID_IQVDataSource, reinterpret_cast<void**>(&ds)), S_OK);
        IConnectionPointContainer* cpc = nullptr;
        ASSERT_EQ(ds->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc)), S_OK);
        ASSERT_EQ(cpc->FindConnectionPoint(DIID__IQVDataSourceEvents, &cp), S_OK);
        cpc->Release();
        ASSERT_EQ(cp->Advise(&sink, &adviseCookie), S_OK);
    }
    void TearDown() override
    {
        cp->Unadvise(adviseCookie);
        cp->Release();
        ds->Release();
        // Checked only after the connection and the source are gone: the count must be back at the
        // 1 it began with, or somebody still holds the sink.
        EXPECT_EQ(sink.refs, 1u);
        CoRevokeClassObject(cookie);
        factory->Release();
        CoUninitialize();
    }
    LONG Cols()
    {
        LONG n = 0;
        ds->ColumnCount(&n);
        return n;
    }
    LONG Rows()
    {
        LONG n = 0;
        ds->RowCount(&n);
        return n;
    }
    IClassFactory* factory = nullptr;
    DWORD cookie = 0;
    IQVDataSource* ds = nullptr;
    IConnectionPoint* cp = nullptr;
    RecordingSink sink;
    DWORD adviseCookie = 0;
};

TEST_F(DataSourceTest, SparseCellsGrowTheCountsAndMissingCellsFail)
{
    EXPECT_EQ(Cols(), 0);
    EXPECT_EQ(Rows(), 0);
    ds->SetValue(2, 3, Num(5.0));
    // The counts are the highest used index plus one: a single cell at column 2, row 3 gives 3
    // columns and 4 rows.
    EXPECT_EQ(Cols(), 3);
    EXPECT_EQ(Rows(), 4);
    HRESULT hr = S_OK;
    EXPECT_EQ(Read(ds, 0, 0, &hr), -999);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(Read(ds, 2, 3, &hr), 5.0);
    EXPECT_EQ(hr, S_OK);
    ds->SetValue(2, 3, Num(7.0));
    // The arguments are column, row, new value and old value. The first write has no old value,
    // hence the "-".
    EXPECT_EQ((std::vector<std::string>{"cell(2,3,5,-)", "cell(2,3,7,5)"}), sink.calls);
}

TEST_F(DataSourceTest, TransposeSwapsCoordinatesAndLabelSetters)
{
    ds->put_Transpose(1);
    ds->SetValue(1, 4, Num(9));
    // The cell written at (1,4) is stored at column 4, row 1, and ColumnCount reports the stored
    // extent, 4 + 1 = 5. ValueOf swaps its coordinates just as SetValue does, while IntValueOf
    // below takes the stored ones.
    EXPECT_EQ(Cols(), 5);
    EXPECT_EQ(Read(ds, 1, 4), 9);
    VARIANT v;
    VariantInit(&v);
    EXPECT_EQ(ds->IntValueOf(4, 1, &v), S_OK);
    EXPECT_EQ(v.dblVal, 9);
    // While transposed, the setter for row labels sets the column labels. The getters don't swap,
    // which is how the test sees it.
    ds->put_LabelRows(1);
    int rows = -1, cols = -1;
    ds->get_LabelRows(&rows);
    ds->get_LabelColumns(&cols);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(cols, 1);
    EXPECT_EQ(ds->get_LabelRows(nullptr), E_INVALIDARG);
}

TEST_F(DataSourceTest, InsertAndDeleteRowsRenumberWithoutMovingCells)
{
    ds->InsertRow(0); // empty table: only the extent grows
    EXPECT_EQ(Rows(), 1);
    EXPECT_TRUE(sink.calls.empty());
    ds->Reset();
    ds->FreezeEvents(1);
    ds->SetValue(0, 0, Num(10));
    ds->SetValue(0, 1, Num(11));
    ds->FreezeEvents(0);
    ds->InsertRow(0);
    EXPECT_EQ(Read(ds, 0, 1), 10);
    EXPECT_EQ(Read(ds, 0, 2), 11);
    HRESULT hr = S_OK;
    Read(ds, 0, 0, &hr);
    EXPECT_EQ(hr, E_FAIL);
    // Row 1 holds 10 since the insertion. Removing it brings 11 up from row 2 to row 1.
    ds->DeleteRow(1);
    EXPECT_EQ(Read(ds, 0, 1), 11);
    ds->DeleteRow(7); // beyond the last row: nothing
    // A dim event carries the last column and row after the change, then those before it.
    // Inserting into two rows of one column gives (0,2,0,1). The leading cell event with two empty
    // values comes from unfreezing after the two silent writes.
    EXPECT_EQ((std::vector<std::string>{"cell(0,0,-,-)", "dim(0,2,0,1)", "dim(0,1,0,2)"}), sink.calls);
}

TEST_F(DataSourceTest, ColumnsShiftOnInsertAndDelete)
{
    ds->SetValue(0, 0, Num(1));
    ds->SetValue(255, 0, Num(255));
    sink.calls.clear();
    ds->InsertColumn(0);
    // The column at 255 moves like the others instead of being dropped.
    EXPECT_EQ(Read(ds, 1, 0), 1);
    EXPECT_EQ(Read(ds, 256, 0), 255);
    // Takes out the value 1, which the insertion had moved here, and brings 255 back from column
    // 256.
    ds->DeleteColumn(1);
    EXPECT_EQ(Read(ds, 255, 0), 255);
    HRESULT hr = S_OK;
    Read(ds, 1, 0, &hr);
    EXPECT_EQ(hr, E_FAIL);
    ds->DeleteColumn(300);
    EXPECT_EQ((std::vector<std::string>{"dim(256,0,255,0)", "dim(255,0,256,0)"}), sink.calls);
}

TEST_F(DataSourceTest, SubRangeTransposesIntoANewSource)
{
    for (LONG r = 0; r < 4; ++r)
        ds->SetValue(2, r, Num(100 + r));
    IQVDataSource* part = nullptr;
    // Column 2 from row 1, one column wide and three rows high. Source row 1 + i becomes column i
    // of the new source, so 101 to 103 lie side by side in one row.
    ASSERT_EQ(ds->SubRange(2, 1, 1, 3, &part), S_OK);
    ASSERT_TRUE(part);
    LONG rows = 0, cols = 0;
    part->RowCount(&rows);
    part->ColumnCount(&cols);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(Read(part, 0, 0), 101);
    EXPECT_EQ(Read(part, 2, 0), 103);
    part->Release();
}

TEST_F(DataSourceTest, SubRangeReportsASourceThatCannotBeMade)
{
    CoRevokeClassObject(cookie);
    // Cleared so that TearDown doesn't revoke the same cookie again.
    cookie = 0;
    // A pointer that isn't null to begin with shows that the failing call itself clears it.
    IQVDataSource* part = reinterpret_cast<IQVDataSource*>(1);
    EXPECT_TRUE(FAILED(ds->SubRange(0, 0, 1, 1, &part)));
    EXPECT_EQ(part, nullptr);
}

TEST_F(DataSourceTest, FreezingSilencesEventsAndResetKeepsItFrozen)
{
    ds->FreezeEvents(1);
    ds->SetValue(0, 0, Num(1));
    ds->InsertRow(0);
    ds->Reset();
    ds->SetValue(1, 1, Num(2));
    EXPECT_TRUE(sink.calls.empty());
    ds->FreezeEvents(0);
    // Changes made while frozen aren't replayed one by one: unfreezing sends a single event
    // without values.
    EXPECT_EQ((std::vector<std::string>{"cell(0,0,-,-)"}), sink.calls);
}

TEST_F(DataSourceTest, RowKeysAreReusedSafelyAfterTheCounterWraps)
{
    ds->SetValue(0, 0, Num(1)); // key 1
    ds->SetValue(0, 1, Num(2)); // key 2
    IQVDataSource* raw = ds;
    static_cast<CDataSource*>(raw)->SetNextRowKeyForTesting(0xFFFFFFFFu);
    ds->SetValue(0, 2, Num(3)); // key FFFFFFFF: the counter wraps to 0
    ds->SetValue(0, 3, Num(4)); // key 0
    // Were the new row given key 1, it would share its cells with the row that holds 1, and the 9
    // written next would replace that value.
    ds->InsertRow(0);           // the counter stands at 1, still in use
    ds->SetValue(0, 0, Num(9));
    const double expected[] = {9, 1, 2, 3, 4};
    for (LONG r = 0; r < 5; ++r)
        EXPECT_EQ(Read(ds, 0, r), expected[r]) << "row " << r;
}

TEST_F(DataSourceTest, AggregatesAndAnswersItsOtherInterfaces)
{
    // An outer object that hands out the inner one's interfaces and counts the references
    // the inner object delegates to it.
    struct Outer final : IUnknown {
        STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
        {
            if (riid == IID_IUnknown) {
                *ppv = this;
                AddRef();
                return S_OK;
            }
            return inner->QueryInterface(riid, ppv);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
        STDMETHODIMP_(ULONG) Release() override { return --refs; }
        IUnknown* inner = nullptr;
        ULONG refs = 1;
    } outer;
    void* p = nullptr;
    EXPECT_EQ(CDataSource::Create(&outer, IID_IQVDataSource, &p), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    // An aggregated object may only be asked for IUnknown at creation. The pointer returned is the
    // inner object's own, whose references don't count on the outer one, so the count of 2 below
    // comes from viaOuter alone.
    ASSERT_EQ(CDataSource::Create(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    IQVDataSource* viaOuter = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IQVDataSource, reinterpret_cast<void**>(&viaOuter)), S_OK);
    EXPECT_EQ(outer.refs, 2u);
    IUnknown* back = nullptr;
    // COM identity: asked for IUnknown through any of its interfaces, the aggregate must answer
    // with the outer object.
    viaOuter->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&back));
    EXPECT_EQ(back, &outer);
    back->Release();
    viaOuter->Release();
    EXPECT_EQ(outer.refs, 1u);
    outer.inner->Release();

    IQVAttrSupport* attr = nullptr;
    ASSERT_EQ(ds->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&attr)), S_OK);
    UINT name = 1;
    EXPECT_EQ(attr->GetCategoryName(CLSID_QVDataSourcePage, &name), S_OK);
    EXPECT_EQ(name, 12002u);
    // The name still holds 12002 here, so the 0 checked next shows that an unknown category clears
    // it.
    EXPECT_EQ(attr->GetCategoryName(IID_IUnknown, &name), E_NOTIMPL);
    EXPECT_EQ(name, 0u);
    attr->Release();
    CLSID clsid{};
    ds->get_CLSID(&clsid);
    EXPECT_EQ(clsid, CLSID_QVDataSource);
}

} // namespace
