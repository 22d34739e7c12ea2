// The value axis' scale page: one write, one change message and one Update per change.
#include "libs/qvdialogs/chart/ChartScalePages.h"

#include "ChartTestSupport.h"
#include "DialogsTestSupport.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "platform/mfcui/DialogControls.h"
#include "servers/qvdraw/public/Drawings.h"

namespace {

// Drives the scale page against an axis kept in plain fields, then compares fields, counters and
// messages with what one user action should cause. ScaleTest points the page at the FakeAxis
// before creating it under a logging host, and empties the log so that Changes counts what the
// test itself sets off. An edit or click in the page comes back as calls to the axis' setters, as
// Update through IQVAttrSupport, and as WM_QV_ATTRCHANGED in the host. The last test does without
// fixture, window and axis.
class FakeAxis : public dlgtest::AxisBase, public IQVAttrSupport {
public:
    double minValue = -3, maxValue = 100;
    float majorUnit = 10, minorUnit = 2.5f;
    // In the order minimum, maximum, major unit, minor unit; nonzero means automatic. So the
    // minimum starts typed with its edit enabled, and the maximum automatic with its edit
    // disabled.
    LONG autos[4] = {0, 1, 0, 1};
    // Only the four value setters raise writes; the flag, gridline and tick mark setters leave it
    // alone.
    int writes = 0, updates = 0;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        // IUnknown is a base of both interfaces, so the cast has to name one; taking the axis side
        // for IUnknown each time keeps the object's COM identity the same.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IQVChartAxis)
            *out = static_cast<IQVChartAxis*>(this);
        else if (iid == IID_IQVAttrSupport)
            *out = static_cast<IQVAttrSupport*>(this);
        else
            *out = nullptr;
        if (*out)
            AddRef();
        return *out ? S_OK : E_NOINTERFACE;
    }
    // One override serves both bases, so references taken through either interface land in the
    // same refs.
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    STDMETHOD(GetAttributtes)(IUnknown**) override { return E_NOTIMPL; }
    STDMETHOD(GetCategoryName)(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override
    {
        ++updates;
        return S_OK;
    }
    STDMETHOD(TranslateColor)(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(get_HasMajorGridlines)(LONG* v) override { return *v = 0, S_OK; }
    STDMETHOD(put_HasMajorGridlines)(LONG) override { return S_OK; }
    STDMETHOD(get_HasMinorGridlines)(LONG* v) override { return *v = 0, S_OK; }
    STDMETHOD(put_HasMinorGridlines)(LONG) override { return S_OK; }
    STDMETHOD(get_MajorTickMarks)(QVTickMark* m) override { return *m = QVTickMarkOutside, S_OK; }
    STDMETHOD(put_MajorTickMarks)(QVTickMark) override { return S_OK; }
    STDMETHOD(get_MinorTickMarks)(QVTickMark* m) override { return *m = QVTickMarkNone, S_OK; }
    STDMETHOD(put_MinorTickMarks)(QVTickMark) override { return S_OK; }
    STDMETHOD(get_MajorUnit)(float* v) override { return *v = majorUnit, S_OK; }
    STDMETHOD(put_MajorUnit)(float v) override { return majorUnit = v, ++writes, S_OK; }
    STDMETHOD(get_MinorUnit)(float* v) override { return *v = minorUnit, S_OK; }
    STDMETHOD(put_MinorUnit)(float v) override { return minorUnit = v, ++writes, S_OK; }
    STDMETHOD(get_MinValue)(double* v) override { return *v = minValue, S_OK; }
    STDMETHOD(put_MinValue)(double v) override { return minValue = v, ++writes, S_OK; }
    STDMETHOD(get_MaxValue)(double* v) override { return *v = maxValue, S_OK; }
    STDMETHOD(put_MaxValue)(double v) override { return maxValue = v, ++writes, S_OK; }
    STDMETHOD(get_MinValueIsAuto)(LONG* v) override { return *v = autos[0], S_OK; }
    STDMETHOD(put_MinValueIsAuto)(LONG v) override { return autos[0] = v, S_OK; }
    STDMETHOD(get_MaxValueIsAuto)(LONG* v) override { return *v = autos[1], S_OK; }
    STDMETHOD(put_MaxValueIsAuto)(LONG v) override { return autos[1] = v, S_OK; }
    STDMETHOD(get_MajorUnitIsAuto)(LONG* v) override { return *v = autos[2], S_OK; }
    STDMETHOD(put_MajorUnitIsAuto)(LONG v) override { return autos[2] = v, S_OK; }
    STDMETHOD(get_MinorUnitIsAuto)(LONG* v) override { return *v = autos[3], S_OK; }
    STDMETHOD(put_MinorUnitIsAuto)(LONG v) override { return autos[3] = v, S_OK; }
    STDMETHOD(get_Title)(BSTR* t) override { return *t = nullptr, S_OK; }
    STDMETHOD(put_Title)(BSTR) override { return S_OK; }
};

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

class ScaleTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // The static's initializer runs InitQvdialogsDLL once, in the first setup of this fixture,
        // before a page is created.
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
        m_page.SetAxis(&m_axis);
        ASSERT_TRUE(m_page.Create(CChartScaleY::IDD, &m_host));
        m_host.received.clear();
    }
    void TearDown() override
    {
        // The page goes before its parent window; pumping then handles what is still queued before
        // the next test starts.
        m_page.DestroyWindow();
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    size_t Changes() const { return m_host.Only(QVComDlg::WM_QV_ATTRCHANGED).size(); }
    void Leave(int id, const char16_t* text)
    {
        // Setting the text alone is no finished edit; the focus loss is sent by hand, since the
        // test never moves the real focus.
        m_page.SetDlgItemText(id, text);
        m_page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(m_page.m_hWnd, id)));
    }
    dlgtest::LogWnd m_host;
    FakeAxis m_axis;
    CChartScaleY m_page;
};

TEST_F(ScaleTest, ShowsTheAxis)
{
    EXPECT_EQ(ItemText(m_page, 55131), u"-3");
    EXPECT_EQ(ItemText(m_page, 55132), u"100");
    EXPECT_EQ(ItemText(m_page, 55133), u"10");
    EXPECT_EQ(ItemText(m_page, 55134), u"2.5");
    EXPECT_EQ(m_page.IsDlgButtonChecked(55124), UINT(BST_CHECKED));
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_page.m_hWnd, 55131)));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_page.m_hWnd, 55132)));
    // 5000000000 is above 4294967295, the largest unsigned 32-bit value.
    EXPECT_EQ(CChartScaleY::ValueText(5e9), CString(u"5e+09")) << "beyond 32 bits: no wrapped integer";
    EXPECT_EQ(CChartScaleY::ValueText(-1e12), CString(u"-1e+12"));
}

TEST_F(ScaleTest, EachChangeWritesOnceTellsOnceAndUpdatesOnce)
{
    ::SendMessageW(::GetDlgItem(m_page.m_hWnd, 55123), BM_CLICK, 0, 0); // minimum becomes automatic
    EXPECT_EQ(m_axis.autos[0], 1);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(m_page.m_hWnd, 55131)));
    // put_MinValueIsAuto isn't counted, so this 1 stands for a value setter, with -3 stored again.
    EXPECT_EQ(m_axis.writes, 1) << "the edit's value is written too";
    EXPECT_EQ(m_axis.minValue, -3);
    EXPECT_EQ(Changes(), 1u);
    EXPECT_EQ(m_axis.updates, 1);

    ::SendMessageW(::GetDlgItem(m_page.m_hWnd, 55124), BM_CLICK, 0, 0); // maximum typed
    EXPECT_EQ(m_axis.autos[1], 0);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(m_page.m_hWnd, 55132)));

    Leave(55134, u"abc");
    EXPECT_EQ(m_axis.minorUnit, 0.0f) << "no number: 0";
    Leave(55133, u"12.5");
    EXPECT_EQ(m_axis.majorUnit, 12.5f);
    // Counted since setup: two clicks and two left edits, each with one value written.
    EXPECT_EQ(m_axis.writes, 4);
    EXPECT_EQ(Changes(), 4u);
    EXPECT_EQ(m_axis.updates, 4);
}

// Neither page gets an axis or a window here; ReinitDialog has to cope and return 0.
TEST(ScalePages, WithoutAnAxisNothingIsShown)
{
    CChartScaleY y;
    EXPECT_EQ(y.ReinitDialog(), 0);
    CChartScaleXPage x;
    EXPECT_EQ(x.ReinitDialog(), 0);
}

} // namespace
