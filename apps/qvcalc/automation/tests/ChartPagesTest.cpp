// The chart property pages the program serves: created by class id once the module has
// started, gone after it stops, and showing the object they are given.
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/automation/ChartPages.h"
#include "apps/qvcalc/drawing/ChartDataSource.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/views/tests/ViewTesting.h"
#include "libs/qvdialogs/chart/ChartScalePages.h"
#include "libs/qvdialogs/chart/ChartTextPages.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr CLSID kDataRangePage = qvcom::ParseGuidLiteral("F2D22FF6-0259-4FA5-A41C-181902CF07D0");

// Goes through CoCreateInstance and not NewChartPage, so it succeeds only while the class is
// registered with COM. The caller releases the page; on failure the page is null and the code is
// in `result`, if one was passed.
IPropertyPage* Create(REFCLSID clsid, HRESULT* result = nullptr)
{
    IPropertyPage* page = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&page));
    if (result)
        *result = hr;
    return SUCCEEDED(hr) ? page : nullptr;
}

// A missing control reads as empty text, just like an empty one, and text is cut at 511
// characters.
std::u16string ItemText(HWND dialog, int id)
{
    char16_t text[512] = {};
    if (HWND item = GetDlgItem(dialog, id))
        GetWindowTextW(item, text, 512);
    return text;
}

// Stops the module on every way out of a test, so that no page class stays registered.
struct Started {
    Started() { calcauto::CSModule::Get().Start(); }
    ~Started() { calcauto::CSModule::Get().Stop(); }
};

} // namespace

TEST(ChartPages, TheModuleServesEachPageClassWhileStarted)
{
    calcauto::CSModule& module = calcauto::CSModule::Get();
    // Held by pointer so that the test can stop the module halfway through, while a failed
    // assertion before that still stops it on the way out.
    auto started = std::make_unique<Started>();
    for (const CLSID& clsid : calcauto::ChartPageClasses()) {
        IPropertyPage* page = Create(clsid);
        ASSERT_NE(page, nullptr) << qvwin::ToUtf8(qvcom::GuidToString(clsid));
        PROPPAGEINFO info{};
        // The caller states the structure's size before the call, as COM asks of PROPPAGEINFO.
        info.cb = sizeof info;
        EXPECT_EQ(page->GetPageInfo(&info), S_OK);
        ASSERT_NE(info.pszTitle, nullptr);
        EXPECT_NE(std::u16string(info.pszTitle), u"") << "a chart's own pages go by their own titles";
        // The title comes from the COM task allocator and belongs to the caller, so each
        // GetPageInfo in these tests is paired with this call.
        CoTaskMemFree(info.pszTitle);
        EXPECT_EQ(page->Show(SW_SHOW), E_UNEXPECTED) << "not active yet";
        page->Release();

        IClassFactory* factory = nullptr;
        ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
        IUnknown* made = nullptr;
        // The factory itself serves as the outer object: what matters is that the outer pointer is
        // not null. `made` must stay null, as there would be nobody to release it.
        EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory), IID_IUnknown, reinterpret_cast<void**>(&made)),
                  CLASS_E_NOAGGREGATION);
        EXPECT_EQ(made, nullptr);
        factory->Release();
    }
    // Asked while the module is still started, so the null is due to the class id and not to the
    // module having stopped.
    EXPECT_EQ(calcauto::NewChartPage(CLSID_QVPage1D6BC7C0), nullptr) << "a page the program does not serve";
    started.reset();
    EXPECT_FALSE(module.IsStarted());
    // Starts as a success code, so the check below passes only if Create really stored a failure.
    HRESULT hr = S_OK;
    EXPECT_EQ(Create(kDataRangePage, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));
}

TEST(ChartPages, TheDataSourcePageShowsItsSourceAndGoesWithItsWindow)
{
    Started started;
    auto* book = new CSWorkbook;
    ASSERT_TRUE(book->OnNewDocument());
    IQVDataSource* source = calcdraw::CreateSheetDataSource(book);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(calcdraw::SetSourceRange(source, 0, 0, 0, 2, 4));
    // The expected text is read from the source instead of being written out here. It must not be
    // empty, or the comparison with the dialog's control further down could pass on an edit that
    // was never filled.
    BSTR range = nullptr;
    ASSERT_EQ(source->get_DataRange(&range), S_OK);
    const std::u16string expected = range ? std::u16string(range, SysStringLen(range)) : std::u16string();
    SysFreeString(range);
    ASSERT_FALSE(expected.empty());

    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400), nullptr, 0));
    IPropertyPage* page = Create(kDataRangePage);
    ASSERT_NE(page, nullptr);
    IUnknown* objects[] = {source};
    EXPECT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT r{10, 10, 400, 300};
    // An activation without a parent window is refused and leaves the page inactive, which is why
    // the next call can succeed with the same rectangle.
    EXPECT_EQ(page->Activate(nullptr, &r, TRUE), E_INVALIDARG);
    ASSERT_EQ(page->Activate(host.GetSafeHwnd(), &r, TRUE), S_OK);
    EXPECT_EQ(page->Activate(host.GetSafeHwnd(), &r, TRUE), E_UNEXPECTED) << "one window at a time";
    EXPECT_EQ(page->Show(SW_SHOW), S_OK);
    // The host has no children of its own, so its first child is the page's dialog. The same query
    // giving null after Deactivate shows that the window is gone.
    HWND dialog = GetWindow(host.GetSafeHwnd(), GW_CHILD);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(ItemText(dialog, 55112), expected);
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    ASSERT_EQ(page->GetPageInfo(&info), S_OK);
    // The size is that of the rectangle passed to Activate: 400 - 10 = 390 wide and 300 - 10 = 290
    // high.
    EXPECT_EQ(info.size.cx, 390);
    EXPECT_EQ(info.size.cy, 290);
    CoTaskMemFree(info.pszTitle);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE) << "the page writes each change at once";
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_EQ(GetWindow(host.GetSafeHwnd(), GW_CHILD), nullptr);
    EXPECT_EQ(page->Deactivate(), E_UNEXPECTED);
    // Passing no objects makes the page let go of the source before the test releases its own
    // reference. The source was made over the workbook, so it is released before the document
    // closes.
    EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    page->Release();
    host.DestroyWindow();
    source->Release();
    book->OnCloseDocument();
}

namespace {

// A chart of the sheet's first cells, its parts the chart server's own objects.
class ChartFormatPages : public viewtest::ViewTest {
protected:
    // Registration runs once for all tests of the fixture. Its result is kept in s_ready, so that
    // SetUp can skip each test when the servers are not there.
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        ViewTest::SetUp();
        // A skip here still runs TearDown, with no window, chart or started module yet, hence the
        // null checks there.
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
        m_started = std::make_unique<Started>();
        // Fills three cells with the texts 1, 2 and 3, which gives the chart below something to
        // show.
        for (int row = 0; row < 3; ++row)
            sheet().SetCellText(0, row, std::u16string(1, char16_t(u'1' + row)).c_str());
        STUB_sheet* stub = calcdraw::GetSheetStub(sheet());
        ASSERT_TRUE(stub);
        ASSERT_TRUE(calcdraw::InsertChartFromSelection(grid(), 0, 0, 0, 2, 0, 0));
        // The sheet was empty of drawings, so the chart just inserted is object 0. The reference
        // gained here is released in TearDown.
        m_chart = calcdraw::GetDrawingChart(stub->Objects().at(0), stub->Context());
        ASSERT_NE(m_chart, nullptr);
        ASSERT_TRUE(m_host.CreateEx(0, AfxRegisterWndClass(0), u"host", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400), nullptr, 0));
    }
    void TearDown() override
    {
        // The host goes first and takes with it any page dialog a failed test left open, while the
        // chart and the module are still there. The module stops only after the chart is released.
        if (m_host.GetSafeHwnd())
            m_host.DestroyWindow();
        if (m_chart)
            m_chart->Release();
        m_started.reset();
        ViewTest::TearDown();
    }
    // Gets from a chart part to its attribute set in three steps: the support interface, the set
    // as IUnknown, then IAttributeSet. If a step fails the result is null; otherwise the caller
    // releases the set. The references taken on the way are released here.
    static IAttributeSet* SetOf(IUnknown* part)
    {
        IQVAttrSupport* support = nullptr;
        if (FAILED(part->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) || !support)
            return nullptr;
        IUnknown* unknown = nullptr;
        IAttributeSet* set = nullptr;
        if (SUCCEEDED(support->GetAttributtes(&unknown)) && unknown) {
            unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set));
            unknown->Release();
        }
        support->Release();
        return set;
    }
    // The page's dialog, active over the part in the host.
    CDialog* Open(IPropertyPage* page, IUnknown* part)
    {
        IUnknown* objects[] = {part};
        // The object is given before activation, so the dialog is created already knowing its
        // part. The page must be inactive at this point, as a second Activate is refused.
        EXPECT_EQ(page->SetObjects(1, objects), S_OK);
        const RECT r{0, 0, 400, 300};
        if (page->Activate(m_host.GetSafeHwnd(), &r, TRUE) != S_OK)
            return nullptr;
        HWND dialog = GetWindow(m_host.GetSafeHwnd(), GW_CHILD);
        // FromHandlePermanent finds only a window object already attached to the handle and makes
        // no temporary wrapper, so the casts in the tests see the dialog's real class. The pointer
        // is borrowed and ends with the page's window.
        return dialog ? dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dialog)) : nullptr;
    }

    static inline bool s_ready = false;
    std::unique_ptr<Started> m_started;
    IQVChart* m_chart = nullptr;
    CWnd m_host;
};

} // namespace

// Each format page edits a copy of the element's set: opening it leaves the element's own
// attributes in place, a change makes the page dirty, Apply writes it to the element.
TEST_F(ChartFormatPages, FormatPagesEditACopyThatApplyWritesToTheElement)
{
    IQVPlotArea* plot = nullptr;
    ASSERT_EQ(m_chart->get_PlotArea(&plot), S_OK);
    ASSERT_NE(plot, nullptr);
    IAttributeSet* own = SetOf(plot);
    ASSERT_NE(own, nullptr);
    // The probe attribute tells the two sets apart: it is 7 on the element and becomes 8 on the
    // page's copy, so the number read back shows which set was written.
    constexpr LONG kFillColour = 385, kProbe = 60001;
    ASSERT_EQ(own->SetAttribute(kFillColour, 0x00FF00), S_OK);
    ASSERT_EQ(own->SetAttribute(kProbe, 7), S_OK);
    for (const CLSID* clsid : {&CLSID_QVPage93AC49FE, &CLSID_QVPage4BE2278F, &CLSID_QVPage8AA9810E,
                               &CLSID_QVPage5CC3A53F, &CLSID_QVPage957934B8}) {
        const std::string name = qvwin::ToUtf8(qvcom::GuidToString(*clsid));
        IPropertyPage* page = Create(*clsid);
        ASSERT_NE(page, nullptr) << name;
        CDialog* dialog = Open(page, plot);
        ASSERT_NE(dialog, nullptr) << name;
        LONG_PTR v = -1;
        EXPECT_EQ(own->GetAttribute1(kFillColour, &v), S_OK) << name << ": the element keeps what the page loaded";
        EXPECT_EQ(v, 0x00FF00) << name;
        EXPECT_EQ(page->IsPageDirty(), S_FALSE) << name;

        // What a dialog does on a change: the value goes into the set it was given.
        IAttributeSet* copy = nullptr;
        // The pages come from two dialog classes, each with its own GetAttributeSet, which returns
        // a reference to release. If neither cast fits, `copy` stays null and the assertion names
        // the page.
        if (auto* format = dynamic_cast<QVComDlg::CFormatPage*>(dialog))
            copy = format->GetAttributeSet();
        else if (auto* align = dynamic_cast<CChartTextAlignPage*>(dialog))
            copy = align->GetAttributeSet();
        ASSERT_NE(copy, nullptr) << name;
        EXPECT_NE(copy, own) << name;
        // Written straight into the copy without touching a control, so the page has to notice the
        // change from the set itself.
        copy->SetAttribute(kProbe, 8);
        copy->Release();
        EXPECT_EQ(own->GetAttribute1(kProbe, &v), S_OK);
        EXPECT_EQ(v, 7) << name << ": nothing is written before Apply";
        EXPECT_EQ(page->IsPageDirty(), S_OK) << name;
        EXPECT_EQ(page->Apply(), S_OK) << name;
        EXPECT_EQ(own->GetAttribute1(kProbe, &v), S_OK);
        EXPECT_EQ(v, 8) << name;
        EXPECT_EQ(page->IsPageDirty(), S_FALSE) << name;
        // Apply must leave the attributes the page did not change as they were, so the fill colour
        // is checked again.
        EXPECT_EQ(own->GetAttribute1(kFillColour, &v), S_OK);
        EXPECT_EQ(v, 0x00FF00) << name;
        // Puts the probe back for the next page class in the loop. It also makes the element
        // differ from the 8 just applied, so the page reopened below would be working from an
        // outdated value if it kept its old copy.
        own->SetAttribute(kProbe, 7);

        // Shown again, the page loads from the element as it is now.
        EXPECT_EQ(page->Deactivate(), S_OK);
        ASSERT_NE(Open(page, plot), nullptr) << name;
        EXPECT_EQ(page->IsPageDirty(), S_FALSE) << name;
        EXPECT_EQ(page->Deactivate(), S_OK);
        EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
        EXPECT_EQ(page->IsPageDirty(), S_FALSE) << name << ": without an object";
        page->Release();
    }
    own->Release();
    plot->Release();
}

// The scale page follows the axis it is given: the value axis' scale or the category axis'
// page; the number page only says where number formats are set.
TEST_F(ChartFormatPages, TheScalePageIsTheAxisKindsAndTheNumberPageShows)
{
    IQVChartAxis* value = nullptr;
    IQVChartAxis* category = nullptr;
    ASSERT_EQ(m_chart->get_ValueAxis(&value), S_OK);
    ASSERT_EQ(m_chart->get_CategoryAxis(&category), S_OK);
    ASSERT_TRUE(value && category);
    IPropertyPage* page = Create(CLSID_QVPage55829A67);
    ASSERT_NE(page, nullptr);
    // One page object is opened over both axes in turn, so the dialog class must be chosen by the
    // object at hand and not fixed at creation. If Open fails, its null passes through the cast
    // and fails the check.
    EXPECT_NE(dynamic_cast<CChartScaleY*>(Open(page, value)), nullptr);
    EXPECT_EQ(page->IsPageDirty(), S_FALSE) << "the scale page writes the axis at once";
    EXPECT_EQ(page->Deactivate(), S_OK);
    EXPECT_NE(dynamic_cast<CChartScaleXPage*>(Open(page, category)), nullptr);
    EXPECT_EQ(page->Deactivate(), S_OK);
    page->Release();

    page = Create(CLSID_QVPageF69476A4);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(Open(page, value), nullptr);
    EXPECT_EQ(page->Deactivate(), S_OK);
    page->Release();
    value->Release();
    category->Release();
}

// The title page shows the title's text and gives the title what the user typed once the edit
// loses the focus; a page without a title writes nowhere.
TEST_F(ChartFormatPages, TheTitlePageEditsTheChartTitlesText)
{
    IQVChartTitle* title = nullptr;
    ASSERT_EQ(m_chart->get_ChartTitle(&title), S_OK);
    ASSERT_NE(title, nullptr);
    BSTR text = SysAllocString(u"Sales");
    ASSERT_EQ(title->put_Text(text), S_OK);
    SysFreeString(text);
    // Reads the text from the title object and not from the dialog, so it shows what was really
    // written. A null string counts as empty.
    auto titleText = [&] {
        BSTR got = nullptr;
        EXPECT_EQ(title->get_Text(&got), S_OK);
        std::u16string out = got ? std::u16string(got, SysStringLen(got)) : std::u16string();
        SysFreeString(got);
        return out;
    };
    IPropertyPage* page = Create(CLSID_QVPage4EA4B5CE);
    ASSERT_NE(page, nullptr);
    auto* dialog = dynamic_cast<QVComDlg::CChartTitlePage*>(Open(page, title));
    ASSERT_NE(dialog, nullptr);
    HWND hwnd = dialog->GetSafeHwnd();
    EXPECT_EQ(ItemText(hwnd, 55152), u"Sales");
    HWND edit = GetDlgItem(hwnd, 55152);
    ASSERT_NE(edit, nullptr);
    // Sends the notification an edit gives its parent on losing the focus: control id in the low
    // word, EN_KILLFOCUS in the high word. SetWindowTextW moves no focus, so the test has to send
    // it.
    auto leave = [&] { SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(55152, EN_KILLFOCUS), reinterpret_cast<LPARAM>(edit)); };
    SetWindowTextW(edit, u"Sales 2026");
    EXPECT_EQ(titleText(), u"Sales") << "typing alone writes nothing";
    leave();
    EXPECT_EQ(titleText(), u"Sales 2026");
    SetWindowTextW(edit, u"");
    leave();
    EXPECT_EQ(titleText(), u"") << "an emptied edit empties the title";

    // Given the title afresh, the page shows its text as it is now.
    text = SysAllocString(u"Costs");
    ASSERT_EQ(title->put_Text(text), S_OK);
    SysFreeString(text);
    IUnknown* objects[] = {title};
    // Done while the page is active: the dialog must refresh in place, so the window handle
    // fetched earlier is still the one read on the next line.
    EXPECT_EQ(page->SetObjects(1, objects), S_OK);
    EXPECT_EQ(ItemText(hwnd, 55152), u"Costs");
    EXPECT_EQ(page->Deactivate(), S_OK);

    // Over an object that is no title the edit is empty and leaving it writes nowhere.
    IQVPlotArea* plot = nullptr;
    ASSERT_EQ(m_chart->get_PlotArea(&plot), S_OK);
    dialog = dynamic_cast<QVComDlg::CChartTitlePage*>(Open(page, plot));
    ASSERT_NE(dialog, nullptr);
    // Activation after Deactivate makes a new window, so the dialog and edit handles are fetched
    // again. `leave` captures them by reference and therefore uses the new ones.
    hwnd = dialog->GetSafeHwnd();
    EXPECT_EQ(ItemText(hwnd, 55152), u"");
    edit = GetDlgItem(hwnd, 55152);
    SetWindowTextW(edit, u"Lost");
    leave();
    // The title was this page's previous object; its unchanged text shows that the page no longer
    // writes to it.
    EXPECT_EQ(titleText(), u"Costs");
    EXPECT_EQ(page->Deactivate(), S_OK);
    page->Release();
    plot->Release();
    title->Release();
}

namespace {

// The language strings of the test: "caption N" for the chart pages' caption numbers.
BOOL CaptionStrings(HINSTANCE, UINT id, std::u16string& out)
{
    // Both ends of the range are included. An id outside it is reported as missing, while 12043,
    // for example, gives "caption 12043".
    if (id < 12001 || id > 12049)
        return FALSE;
    out = u"caption " + qvwin::FromUtf8(std::to_string(id));
    return TRUE;
}

// Reads the title without activating the page, so the object alone must be enough to choose it.
// The bracketed results keep a page that could not be created apart from one that gave no title.
std::u16string PageTitle(REFCLSID clsid, IUnknown* object)
{
    IPropertyPage* page = Create(clsid);
    if (!page)
        return u"(no page)";
    if (object) {
        IUnknown* objects[] = {object};
        page->SetObjects(1, objects);
    }
    // Zeroed first, so the title pointer is null if the call fails without setting it, and
    // CoTaskMemFree accepts null. The text is copied into `out` before the memory is freed.
    PROPPAGEINFO info{};
    info.cb = sizeof info;
    std::u16string out = page->GetPageInfo(&info) == S_OK && info.pszTitle ? info.pszTitle : u"(none)";
    CoTaskMemFree(info.pszTitle);
    page->Release();
    return out;
}

} // namespace

// A page is titled with the caption its object names for it; the page's own title serves where
// the object names none or the language strings lack it.
TEST_F(ChartFormatPages, PagesAreTitledWithTheCaptionTheirObjectNames)
{
    IQVPlotArea* plot = nullptr;
    IQVChartTitle* title = nullptr;
    IQVChartAxis* value = nullptr;
    ASSERT_EQ(m_chart->get_PlotArea(&plot), S_OK);
    ASSERT_EQ(m_chart->get_ChartTitle(&title), S_OK);
    ASSERT_EQ(m_chart->get_ValueAxis(&value), S_OK);
    IQVDataSource* source = calcdraw::CreateSheetDataSource(book);
    ASSERT_TRUE(plot && title && value && source);
    // The loader is set for the whole process and not just this test, so it has to be taken out
    // again at the end. Nothing after this point is an ASSERT that could leave the test early and
    // skip that.
    qvmfc::SetStringLoader(CaptionStrings);
    // The table borrows its pointers; the references taken above keep the objects alive until the
    // releases at the end. Listing a page class with two objects shows that the title depends on
    // both: CLSID_QVPage957934B8 gives "caption 12041" over the chart title and "Font" over the
    // plot area.
    struct Case {
        const CLSID* page;
        IUnknown* object;
        const char16_t* title;
    };
    const Case cases[] = {
        {&CLSID_QVPage93AC49FE, plot, u"caption 12043"},
        {&CLSID_QVPage4BE2278F, plot, u"caption 12044"},
        {&CLSID_QVPage4EA4B5CE, title, u"caption 12042"},
        {&CLSID_QVPage957934B8, title, u"caption 12041"},
        {&CLSID_QVPage55829A67, value, u"caption 12011"},
        {&CLSID_QVPageF69476A4, value, u"caption 12012"},
        {&kDataRangePage, source, u"caption 12001"},
        {&CLSID_QVChartPage2, source, u"caption 12002"},
        // The plot area names no caption for the font page, the chart none for its type page.
        {&CLSID_QVPage957934B8, plot, u"Font"},
        {&CLSID_QVChartPage1, m_chart, u"Chart Type"},
        {&CLSID_QVPage4EA4B5CE, nullptr, u"Title"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageTitle(*c.page, c.object), c.title) << qvwin::ToUtf8(qvcom::GuidToString(*c.page));
    // Now no string is found at all. The same page and plot area that gave "caption 12043" in the
    // table must fall back to the page's own title.
    qvmfc::SetStringLoader([](HINSTANCE, UINT, std::u16string&) -> BOOL { return FALSE; });
    EXPECT_EQ(PageTitle(CLSID_QVPage93AC49FE, plot), u"Fill") << "a caption missing from the strings";
    qvmfc::SetStringLoader(nullptr);
    source->Release();
    value->Release();
    title->Release();
    plot->Release();
}
