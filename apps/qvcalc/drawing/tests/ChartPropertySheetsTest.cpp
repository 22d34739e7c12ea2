// The chart's property sheets: each part's pages made for that part, titled by part and page.
#include "apps/qvcalc/drawing/ChartPropertySheets.h"
#include "apps/qvcalc/drawing/FontHandler.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/PropertySheet.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvshare/ole/OlePropSheet.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the property sheets without showing one: a runner installed in SetUp, RecordSheet, copies
// each sheet's caption, start page, tree mode and page titles into g_seen and answers as if the
// user had cancelled. The pages are fakes. MakeChart inserts a chart, asks it and its parts which
// page classes they name, and registers one class factory for them, so it has to run before any
// sheet is built. g_seen and FakePage::objectCounts outlive a single test, so the fixture empties
// both before a test reads them. TearDown revokes the factory and takes the runner out again.
struct SeenSheet {
    std::u16string caption;
    UINT start = 0;
    bool tree = false;
    std::vector<std::u16string> titles;
};

// One entry for each sheet that was run. It stands outside the fixture because the runner is a
// plain function with no way to reach a test's members.
std::vector<SeenSheet> g_seen;

INT_PTR RecordSheet(COlePropSheet& sheet)
{
    SeenSheet seen;
    // A null caption becomes an empty string, because a std::u16string must not be built from a
    // null pointer. The page titles below are treated the same way.
    seen.caption = sheet.m_psh.pszCaption ? sheet.m_psh.pszCaption : u"";
    seen.start = sheet.m_psh.nStartPage;
    seen.tree = sheet.IsTreeViewMode();
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        const PROPSHEETPAGEW& psp = sheet.GetPage(i)->m_psp;
        seen.titles.push_back(psp.pszTitle ? psp.pszTitle : u"");
    }
    g_seen.push_back(seen);
    // The tests still expect S_OK from the functions that show a sheet, so a cancelled sheet does
    // not count as a failure.
    return IDCANCEL;
}

// Counts titles that begin with the prefix and go on after it. With the prefix "Sales: ", the
// title "Sales: Own" counts and a bare "Sales: " does not.
int CountWithPrefix(const SeenSheet& sheet, const std::u16string& prefix)
{
    int n = 0;
    for (const std::u16string& t : sheet.titles)
        n += t.rfind(prefix, 0) == 0 && t.size() > prefix.size() ? 1 : 0;
    return n;
}

std::u16string Text(UINT id)
{
    CString s;
    s.LoadString(id);
    return s.GetString();
}

// A page that records the objects it was given; its own title is "Own".
struct FakePage final : IPropertyPage {
    // Static because the factory makes the pages and a test never holds one. Each SetObjects call
    // with a count above zero adds one entry, whichever page received it.
    static inline std::vector<ULONG> objectCounts;
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IPropertyPage)
            return E_NOINTERFACE;
        *out = static_cast<IPropertyPage*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is copied to a local, as refs no longer exists once the object has deleted
        // itself.
        const ULONG n = --refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP SetPageSite(IPropertyPageSite*) override { return S_OK; }
    STDMETHODIMP Activate(HWND, LPCRECT, BOOL) override { return S_OK; }
    STDMETHODIMP Deactivate() override { return S_OK; }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override
    {
        static const char16_t own[] = u"Own";
        // The caller owns the title and frees it as COM task memory, so a pointer to the static
        // array would not do. sizeof counts bytes with the terminator: four characters of two
        // bytes, 8 in all.
        info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof own));
        std::memcpy(info->pszTitle, own, sizeof own);
        return S_OK;
    }
    STDMETHODIMP SetObjects(ULONG count, IUnknown**) override
    {
        // A call with a count of zero only takes a page's objects away, so it is left out of the
        // record.
        if (count)
            objectCounts.push_back(count);
        return S_OK;
    }
    STDMETHODIMP Show(UINT) override { return S_OK; }
    STDMETHODIMP Move(LPCRECT) override { return S_OK; }
    STDMETHODIMP IsPageDirty() override { return S_FALSE; }
    STDMETHODIMP Apply() override { return S_OK; }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
#pragma push_macro("TranslateAccelerator")
#undef TranslateAccelerator
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
#pragma pop_macro("TranslateAccelerator")
};

struct FakePageFactory : IClassFactory {
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory)
            return E_NOINTERFACE;
        *out = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    // The factory is a member of the fixture, so its lifetime is not counted: the results are
    // constants and Release deletes nothing.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* page = new FakePage;
        // The new page starts with one reference. If the interface is found the count goes to 2
        // and the Release below leaves 1 for the caller; if not, that Release brings it to 0 and
        // deletes the page.
        const HRESULT hr = page->QueryInterface(riid, out);
        page->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

// The page classes an object names.
std::vector<CLSID> PagesOf(IUnknown* object)
{
    std::vector<CLSID> out;
    ISpecifyPropertyPages* specify = nullptr;
    // A null object, or one that does not specify pages, yields an empty list, so callers need not
    // test for either.
    if (!object || FAILED(object->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&specify))))
        return out;
    CAUUID pages{};
    if (SUCCEEDED(specify->GetPages(&pages)))
        out.assign(pages.pElems, pages.pElems + pages.cElems);
    // The array belongs to the caller after GetPages. The structure was zeroed first, so when the
    // call leaves it alone this frees a null pointer, which does nothing.
    CoTaskMemFree(pages.pElems);
    specify->Release();
    return out;
}

// 12027 as the language library has it; the others as the view tests read them.
BOOL SeriesStrings(HINSTANCE instance, UINT id, std::u16string& out)
{
    if (id != 12027)
        return viewtest::Strings(instance, id, out);
    out = u"Series %d";
    return TRUE;
}

// An object that names no pages.
struct PlainObject : IUnknown {
    // The object lives on the test's stack and Release never deletes it, so a test can read the
    // count afterwards to see whether a reference was kept.
    ULONG refs = 1;
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        *out = nullptr;
        if (riid != IID_IUnknown)
            return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
};

class ChartPropertySheetsTest : public viewtest::ViewTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        // GoogleTest still runs TearDown after a skip in SetUp, which is why TearDown has to cope
        // with a null chart and an empty cookie list.
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        m_stub = calcdraw::GetSheetStub(sheet());
        ASSERT_TRUE(m_stub);
        calcdraw::SetPropertySheetRunnerForTesting(&RecordSheet);
        g_seen.clear();
    }
    void TearDown() override
    {
        // COM holds a pointer to m_factory, so the registrations must be withdrawn before the
        // fixture is destroyed.
        for (DWORD cookie : m_cookies)
            CoRevokeClassObject(cookie);
        calcdraw::SetPropertySheetRunnerForTesting(nullptr);
        if (m_chart)
            m_chart->Release();
        ViewTest::TearDown();
    }
    // A chart over the cells' block.
    IQVChart* MakeChart(int right, int bottom)
    {
        // The block starts at the first cell and includes both ends: MakeChart(1, 1) covers two
        // columns by two rows.
        if (!calcdraw::InsertChartFromSelection(grid(), 0, 0, right, bottom, 0, 0))
            return nullptr;
        // The sheet's first object is taken to be the new chart and m_chart is overwritten, so
        // call this once in a test. The fixture keeps the reference; tests must not release the
        // pointer they get.
        m_chart = calcdraw::GetDrawingChart(m_stub->Objects().at(0), m_stub->Context());
        if (m_chart)
            RegisterPagesOfParts();
        return m_chart;
    }

    // The chart's page classes are not made by any server here: every class the chart and its
    // parts name gets the fake page.
    void RegisterPagesOfParts()
    {
        std::vector<CLSID> classes = PagesOf(m_chart);
        // Takes over the part's reference and releases it. The results of the getters below are
        // not checked, because each pointer starts null and a null part adds nothing.
        auto add = [&classes](IUnknown* part) {
            for (const CLSID& c : PagesOf(part))
                classes.push_back(c);
            if (part)
                part->Release();
        };
        IChartArea* area = nullptr;
        m_chart->get_ChartArea(&area);
        add(area);
        IQVPlotArea* plot = nullptr;
        m_chart->get_PlotArea(&plot);
        add(plot);
        IQVChartTitle* title = nullptr;
        m_chart->get_ChartTitle(&title);
        add(title);
        IQVChartLegend* legend = nullptr;
        m_chart->get_ChartLegend(&legend);
        add(legend);
        IQVChartAxis* axis = nullptr;
        m_chart->get_ValueAxis(&axis);
        add(axis);
        IQVDataSource* data = nullptr;
        m_chart->get_Data(&data);
        add(data);
        IQVChartSeriesCollection* all = nullptr;
        if (SUCCEEDED(m_chart->get_Series(&all)) && all) {
            VARIANT first{};
            // The rest of the variant is zero, so this asks for the series at index 0. Its page
            // classes stand for those of the other series too.
            first.vt = VT_I4;
            IQVChartSeries* series = nullptr;
            if (SUCCEEDED(all->get_Item(first, &series)))
                add(series);
            all->Release();
        }
        // A class named by several parts is registered once for each mention, and every
        // registration that succeeds gets its own cookie to revoke.
        for (const CLSID& c : classes) {
            DWORD cookie = 0;
            if (SUCCEEDED(CoRegisterClassObject(c, &m_factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie)))
                m_cookies.push_back(cookie);
        }
        // Drops what pages of earlier tests recorded, so that the counts belong to this chart
        // alone.
        FakePage::objectCounts.clear();
    }

    static inline bool s_ready = false;
    STUB_sheet* m_stub = nullptr;
    IQVChart* m_chart = nullptr;
    FakePageFactory m_factory;
    std::vector<DWORD> m_cookies;
};

TEST_F(ChartPropertySheetsTest, ThePartsPagesAreTitledByPartInATreeAtTheStartPage)
{
    sheet().SetCellText(0, 0, u"1");
    sheet().SetCellText(0, 1, u"2");
    IQVChart* chart = MakeChart(0, 1);
    ASSERT_TRUE(chart);
    ASSERT_EQ(calcdraw::ShowChartPropertySheet(chart, hwnd(), 14), S_OK);
    ASSERT_EQ(g_seen.size(), 1u);
    const SeenSheet& seen = g_seen[0];
    EXPECT_EQ(seen.caption, Text(10503));
    EXPECT_EQ(seen.start, 14u);
    EXPECT_TRUE(seen.tree);
    for (UINT prefix : {10504u, 10505u, 10506u, 10507u}) {
        // An empty name would make the prefix just ": ", and the count below would no longer show
        // that the part is named.
        ASSERT_FALSE(Text(prefix).empty()) << prefix;
        EXPECT_GT(CountWithPrefix(seen, Text(prefix) + u": "), 0) << prefix;
    }
    // The chart's own pages come first, under their own titles; every page edits one object.
    ASSERT_GE(seen.titles.size(), 2u);
    EXPECT_EQ(seen.titles[0], u"Own");
    for (const std::u16string& t : seen.titles)
        EXPECT_FALSE(t.empty());
    // For n titles this is a list of n ones: each page was given its objects once, and one object
    // at that time.
    EXPECT_EQ(FakePage::objectCounts, std::vector<ULONG>(seen.titles.size(), 1u));
}

TEST_F(ChartPropertySheetsTest, SeriesAreNamedByTheirFirstValueOrTheirNumber)
{
    // Two series down the columns; the first has a text heading, the second an empty first cell.
    sheet().SetCellText(0, 0, u"Sales");
    sheet().SetCellText(0, 1, u"5");
    sheet().SetCellText(1, 1, u"7");
    IQVChart* chart = MakeChart(1, 1);
    ASSERT_TRUE(chart);
    // Has to be in place before the sheet is built, since the title of the unnamed second series
    // is formatted from string 12027.
    qvmfc::SetStringLoader(&SeriesStrings);
    // The first series takes the chart's data as its name source.
    IQVDataSource* data = nullptr;
    ASSERT_EQ(chart->get_Data(&data), S_OK);
    ASSERT_TRUE(data);
    IQVChartSeriesCollection* all = nullptr;
    ASSERT_EQ(chart->get_Series(&all), S_OK);
    VARIANT first{};
    first.vt = VT_I4;
    IQVChartSeries* series = nullptr;
    ASSERT_EQ(all->get_Item(first, &series), S_OK);
    EXPECT_EQ(series->put_Data(0, data), S_OK);
    series->Release();
    all->Release();
    data->Release();
    ASSERT_EQ(calcdraw::ShowChartSeriesPropertySheet(chart, hwnd()), S_OK);
    ASSERT_EQ(g_seen.size(), 1u);
    const SeenSheet& seen = g_seen[0];
    EXPECT_EQ(seen.caption, Text(10498));
    EXPECT_EQ(seen.start, 0u);
    EXPECT_TRUE(seen.tree);
    // Both series have the same kinds of page, so the titles split evenly. Half under one name and
    // half under the other also proves that no title lacks a series name.
    ASSERT_EQ(seen.titles.size() % 2, 0u);
    const int half = int(seen.titles.size() / 2);
    ASSERT_GT(half, 0);
    EXPECT_EQ(CountWithPrefix(seen, u"Sales: "), half);
    EXPECT_EQ(CountWithPrefix(seen, u"Series 2: "), half);
    // A page without a category name keeps its own title after the series' name.
    EXPECT_EQ(std::count(seen.titles.begin(), seen.titles.end(), u"Sales: Own"), 1);
    EXPECT_EQ(std::count(seen.titles.begin(), seen.titles.end(), u"Series 2: Own"), 1);
}

TEST_F(ChartPropertySheetsTest, PageRangesAreClampedAndAnObjectWithoutPagesEndsTheSheet)
{
    sheet().SetCellText(0, 0, u"1");
    IQVChart* chart = MakeChart(0, 0);
    ASSERT_TRUE(chart);
    int all = 0;
    {
        calcdraw::PropertyPageList pages;
        COlePropSheet sheet(u"x");
        // The end of the range comes before its start in this argument list. 999 and -3 both lie
        // outside the object's pages and are clamped, so all of them are added.
        ASSERT_EQ(calcdraw::AddObjectPropertyPages(chart, CString(), sheet, pages, 999, -3), S_OK);
        all = int(pages.size());
        EXPECT_EQ(sheet.GetPageCount(), all);
    }
    ASSERT_GT(all, 1);
    struct Case {
        int first, last, expected;
    };
    // The last index is exclusive, and -1 means up to the end. {-3, 1} becomes pages 0 to 1 and
    // adds one page; {1, -1} skips only the first; {2, 1} and {all, -1} are empty, which is still
    // a success.
    for (const Case& c : {Case{-3, 1, 1}, Case{1, -1, all - 1}, Case{2, 1, 0}, Case{all, -1, 0}}) {
        calcdraw::PropertyPageList pages;
        COlePropSheet sheet(u"x");
        EXPECT_EQ(calcdraw::AddObjectPropertyPages(chart, CString(), sheet, pages, c.last, c.first), S_OK);
        EXPECT_EQ(int(pages.size()), c.expected) << c.first << " " << c.last;
    }

    PlainObject plain;
    {
        calcdraw::PropertyPageList pages;
        COlePropSheet sheet(u"x");
        EXPECT_EQ(calcdraw::AddObjectPropertyPages(&plain, CString(), sheet, pages), E_NOINTERFACE);
        EXPECT_TRUE(pages.empty());
    }
    IUnknown* objects[] = {chart, &plain};
    // The chart comes first and has pages, yet the failure of the second object ends the whole
    // call: its error is returned and no sheet is run.
    EXPECT_EQ(calcdraw::ShowObjectsPropertySheet(hwnd(), 2, u"Objects", objects), E_NOINTERFACE);
    EXPECT_TRUE(g_seen.empty());
    EXPECT_EQ(plain.refs, 1u);

    // Several objects: the pages of each, without prefixes.
    IUnknown* twice[] = {chart, chart};
    // Here the start comes before the end, unlike in AddObjectPropertyPages: pages 0 and 1 of each
    // object, hence four titles for the chart given twice.
    EXPECT_EQ(calcdraw::ShowObjectsPropertySheetById(hwnd(), 2, 10503, twice, 0, 2), S_OK);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].caption, Text(10503));
    EXPECT_EQ(g_seen[0].titles.size(), 4u);
}

} // namespace
