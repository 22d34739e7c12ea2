// The axis style page: the line in the axis' attribute set, tick marks, gridlines and title
// through the axis.
#include "libs/qvdialogs/chart/AxisStyleDlg.h"

#include "ChartTestSupport.h"
#include "FormatTestSupport.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/CommCtrl.h"

#include <bit>

namespace {

using dlgtest::FakeAttributeSet;
using QVComDlg::CAxisStyleDlg;

// An axis that keeps tick marks, gridlines and title in plain fields, so a test can set them
// before the page opens and read them after a click. The line lives apart, in an attribute set
// reached through the second interface. Scale members answer E_NOTIMPL, as these tests do not use
// them.
class StyledAxis : public dlgtest::AxisBase, public IQVAttrSupport {
public:
    FakeAttributeSet line;
    bool hasLine = true;
    QVTickMark major = QVTickMarkNone, minor = QVTickMarkOutside;
    LONG majorGrid = 1, minorGrid = 0;
    std::u16string title = u"Sales";
    bool titleSet = false;

    STDMETHOD(QueryInterface)(REFIID iid, void** out) override
    {
        // IUnknown is answered through the IQVChartAxis base whichever interface is asked, which
        // keeps the COM identity of the object the same.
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
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Counts without deleting, because the tests keep the axis on the stack; it must outlive the
    // page that uses it, so it is declared first.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    // Hands out the line set with a reference the caller must release. With hasLine off it gives
    // null and a failure code, which is how a test gets an axis without a line.
    STDMETHOD(GetAttributtes)(IUnknown** out) override
    {
        if (!out)
            return E_POINTER;
        *out = hasLine ? static_cast<IUnknown*>(static_cast<IAttributeSet*>(&line)) : nullptr;
        if (*out)
            (*out)->AddRef();
        return hasLine ? S_OK : E_POINTER;
    }
    STDMETHOD(GetCategoryName)(REFCLSID, UINT*) override { return E_NOTIMPL; }
    STDMETHOD(Update)() override { return S_OK; }
    STDMETHOD(TranslateColor)(DWORD, LONG, DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHOD(get_HasMajorGridlines)(LONG* v) override { return *v = majorGrid, S_OK; }
    STDMETHOD(put_HasMajorGridlines)(LONG v) override { return majorGrid = v, S_OK; }
    STDMETHOD(get_HasMinorGridlines)(LONG* v) override { return *v = minorGrid, S_OK; }
    STDMETHOD(put_HasMinorGridlines)(LONG v) override { return minorGrid = v, S_OK; }
    STDMETHOD(get_MajorTickMarks)(QVTickMark* m) override { return *m = major, S_OK; }
    STDMETHOD(put_MajorTickMarks)(QVTickMark m) override { return major = m, S_OK; }
    STDMETHOD(get_MinorTickMarks)(QVTickMark* m) override { return *m = minor, S_OK; }
    STDMETHOD(put_MinorTickMarks)(QVTickMark m) override { return minor = m, S_OK; }
    STDMETHOD(get_MajorUnit)(float*) override { return E_NOTIMPL; }
    STDMETHOD(put_MajorUnit)(float) override { return E_NOTIMPL; }
    STDMETHOD(get_MinorUnit)(float*) override { return E_NOTIMPL; }
    STDMETHOD(put_MinorUnit)(float) override { return E_NOTIMPL; }
    STDMETHOD(get_MinValue)(double*) override { return E_NOTIMPL; }
    STDMETHOD(put_MinValue)(double) override { return E_NOTIMPL; }
    STDMETHOD(get_MaxValue)(double*) override { return E_NOTIMPL; }
    STDMETHOD(put_MaxValue)(double) override { return E_NOTIMPL; }
    STDMETHOD(get_MinValueIsAuto)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_MinValueIsAuto)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_MaxValueIsAuto)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_MaxValueIsAuto)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_MajorUnitIsAuto)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_MajorUnitIsAuto)(LONG) override { return E_NOTIMPL; }
    STDMETHOD(get_MinorUnitIsAuto)(LONG*) override { return E_NOTIMPL; }
    STDMETHOD(put_MinorUnitIsAuto)(LONG) override { return E_NOTIMPL; }
    // Each call allocates a new string that the caller has to free.
    STDMETHOD(get_Title)(BSTR* t) override { return *t = SysAllocString(title.c_str()), S_OK; }
    STDMETHOD(put_Title)(BSTR t) override
    {
        // A null BSTR and an empty one both leave title empty; titleSet tells them apart.
        titleSet = t != nullptr;
        title = t ? t : u"";
        return S_OK;
    }
};

std::u16string ItemText(CWnd& page, int id)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(::GetDlgItem(page.m_hWnd, id), text, 256);
    return text;
}

// The set stores a float as its bit pattern, not as a converted number: 1.0f is kept as
// 0x3F800000, not as 1.
LONG_PTR Bits(float f) { return LONG_PTR(std::bit_cast<INT>(f)); }

class AxisStyleTest : public dlgtest::EnglishTest {
protected:
    void SetUp() override
    {
        dlgtest::EnglishTest::SetUp();
        // The static runs the call once per process however many tests there are, since each call
        // would link another library object. It has to precede Create, which needs the page's
        // template.
        static bool linked = (InitQvdialogsDLL(), true);
        (void)linked;
        ASSERT_TRUE(m_host.Make(600, 500));
    }
    void TearDown() override
    {
        // The pages are locals of the test body and are gone by now, so the host window goes last;
        // the pump then handles messages still queued.
        m_host.DestroyWindow();
        TestPumpMessages();
    }
    // The axis is set before the window exists, and the load is repeated by hand. Clearing the
    // host's messages last makes Changes count only what the test does afterwards.
    void Open(CAxisStyleDlg& page, StyledAxis* axis)
    {
        page.SetAxis(axis);
        ASSERT_TRUE(page.Create(CAxisStyleDlg::IDD, &m_host));
        page.ReinitDialog();
        m_host.received.clear();
    }
    // Sends only the notification; the button's own check state is not toggled.
    static void Click(CWnd& page, int id)
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    }
    // Sets the text and then reports the loss of focus, the moment at which the page is expected
    // to take the value.
    static void Leave(CWnd& page, int id, const char16_t* text)
    {
        ::SetWindowTextW(::GetDlgItem(page.m_hWnd, id), text);
        page.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(::GetDlgItem(page.m_hWnd, id)));
    }
    dlgtest::HostWnd m_host;
};

TEST_F(AxisStyleTest, ShowsTheAxisAndPutsTickMarksGridlinesAndTitle)
{
    StyledAxis axis;
    // Here 448 is the line's colour, 459 its weight in points and 508 whether there is a line.
    axis.line.values = {{448, LONG_PTR(RGB(0, 0, 255))}, {459, Bits(2)}, {508, 1}};
    CAxisStyleDlg page(&m_host);
    Open(page, &axis);
    EXPECT_EQ(page.IsDlgButtonChecked(55138), UINT(BST_CHECKED)) << "-4142 is None";
    EXPECT_EQ(page.IsDlgButtonChecked(55144), UINT(BST_CHECKED));
    EXPECT_EQ(page.IsDlgButtonChecked(55150), UINT(BST_CHECKED));
    EXPECT_EQ(page.IsDlgButtonChecked(55017), UINT(BST_CHECKED));
    EXPECT_EQ(ItemText(page, 55153), u"Sales");
    EXPECT_EQ(ItemText(page, 55001), u"2 pt");
    IAttributeSet* set = page.GetAttributeSet();
    EXPECT_EQ(set, static_cast<IAttributeSet*>(&axis.line));
    // GetAttributeSet returns a counted pointer, so the reference is given back here.
    if (set)
        set->Release();

    // Tick marks reach the axis at the click, with no separate apply step.
    Click(page, 55141);
    EXPECT_EQ(axis.major, QVTickMarkCross);
    Click(page, 55142);
    EXPECT_EQ(axis.minor, QVTickMarkNone);
    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55151), BM_SETCHECK, BST_CHECKED, 0);
    // The box was checked by message just before, because Click does not toggle it and the page
    // reads its state.
    Click(page, 55151);
    EXPECT_EQ(axis.minorGrid, 1);
    // One message each for the major ticks, the minor ticks and the gridlines.
    EXPECT_EQ(m_host.Changes(), 3u);
    Leave(page, 55153, u"");
    EXPECT_TRUE(axis.titleSet) << "an empty title is an empty string";
    EXPECT_EQ(axis.title, u"");
    EXPECT_EQ(m_host.Changes(), 3u) << "leaving the title sends nothing";
}

TEST_F(AxisStyleTest, TheLineWeightIsTypedInUnitsOrStepsInQuarterPoints)
{
    StyledAxis axis;
    // With 508 at 0 the page opens on the no-line button, 55014, and the colour picker is
    // disabled.
    axis.line.values = {{459, Bits(1)}, {508, 0}};
    CAxisStyleDlg page(&m_host);
    Open(page, &axis);
    EXPECT_EQ(page.IsDlgButtonChecked(55014), UINT(BST_CHECKED));
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55064)));
    // Choosing the line button writes 508 as 1 at once and enables the weight edit.
    Click(page, 55017);
    EXPECT_EQ(axis.line.values.at(508), 1);
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(page.m_hWnd, 55001)));

    // A bare number is taken as points. The text is rewritten with the unit, and the spin moves to
    // 10, four steps a point; a whole number such as 3 is shown without decimals.
    Leave(page, 55001, u"2.5");
    EXPECT_EQ(ItemText(page, 55001), u"2.50 pt");
    EXPECT_EQ(::SendMessageW(::GetDlgItem(page.m_hWnd, 55003), UDM_GETPOS32, 0, 0), 10);
    EXPECT_EQ(axis.line.values.at(459), Bits(2.5f));
    // Taken after the first entry, so that the repeated 2.5 can be seen to add nothing.
    const size_t changes = m_host.Changes();
    Leave(page, 55001, u"2.5");
    EXPECT_EQ(m_host.Changes(), changes) << "the same weight again: no message";
    Leave(page, 55001, u"3");
    EXPECT_EQ(ItemText(page, 55001), u"3 pt");

    ::SendMessageW(::GetDlgItem(page.m_hWnd, 55003), UDM_SETPOS32, 0, 4);
    NMUPDOWN ud{};
    ud.hdr.hwndFrom = ::GetDlgItem(page.m_hWnd, 55003);
    ud.hdr.idFrom = 55003;
    ud.hdr.code = UDN_DELTAPOS;
    // The notice is built by hand and must carry the position itself: 4 plus a delta of 1 is 5
    // quarter points, hence 1.25.
    ud.iPos = 4;
    ud.iDelta = 1;
    page.SendMessage(WM_NOTIFY, 55003, reinterpret_cast<LPARAM>(&ud));
    EXPECT_EQ(ItemText(page, 55001), u"1.25 pt");
    EXPECT_EQ(axis.line.values.at(459), Bits(1.25f));

    // The colour picker reports a choice with the colour in wParam and its control id in lParam.
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(5, 6, 7)), 55064);
    EXPECT_EQ(axis.line.values.at(448), LONG_PTR(RGB(5, 6, 7)));
}

// Covers two cases: no axis at all, and an axis whose line set cannot be had.
TEST_F(AxisStyleTest, WithoutAnAxisOrLineSetOnlyTheControlsChange)
{
    CAxisStyleDlg page(&m_host);
    Open(page, nullptr);
    // With nothing to read, both tick mark groups fall back to None and the title stays empty.
    EXPECT_EQ(page.IsDlgButtonChecked(55138), UINT(BST_CHECKED));
    EXPECT_EQ(page.IsDlgButtonChecked(55142), UINT(BST_CHECKED));
    EXPECT_EQ(ItemText(page, 55153), u"");
    EXPECT_EQ(page.GetAttributeSet(), nullptr);
    // Neither click has anything to write to, and neither is announced to the host.
    Click(page, 55141);
    Click(page, 55014);
    EXPECT_EQ(m_host.Changes(), 0u);

    StyledAxis lineless;
    lineless.hasLine = false;
    CAxisStyleDlg second(&m_host);
    Open(second, &lineless);
    EXPECT_EQ(second.GetAttributeSet(), nullptr);
    // Unlike the clicks above, a colour choice notifies the host even with no set to store it in.
    second.SendMessage(CPN_SELENDOK, WPARAM(RGB(5, 6, 7)), 55064);
    EXPECT_EQ(m_host.Changes(), 1u) << "a colour choice is still announced";
}

} // namespace
