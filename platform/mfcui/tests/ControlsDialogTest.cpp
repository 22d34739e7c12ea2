// Data exchange with the common controls of a dialog built from a template, both ways, and the
// headless script setting them in a modal dialog.
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/StdControls.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr UINT IDD_CONTROLS = 300;
constexpr int IDC_COUNT = 301, IDC_SPIN = 302, IDC_LEVEL = 303, IDC_PROGRESS = 304, IDC_LIST = 305,
              IDC_TREE = 306, IDC_TABS = 307;

class CControlsDlg : public CDialog {
public:
    CControlsDlg() : CDialog(IDD_CONTROLS) {}

    CSpinButtonCtrl m_spin;
    CSliderCtrl m_slider;
    CProgressCtrl m_progress;
    CListCtrl m_list;
    CTreeCtrl m_tree;
    CTabCtrl m_tabs;

    int m_count = 4;
    int m_level = 30;
    int m_done = 25;
    int m_listSel = 1;
    CString m_treeSel = u"Branch";
    int m_tab = 1;

    int m_tabChanges = 0;
    int m_scrolls = 0;
    bool m_wrapperSeen = false;

    BOOL OnInitDialog() override
    {
        // A wrapper made before the exchange gives way to the member.
        m_wrapperSeen = GetDlgItem(IDC_LIST) != nullptr;
        return CDialog::OnInitDialog();
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Control(pDX, IDC_SPIN, m_spin);
        DDX_Control(pDX, IDC_LEVEL, m_slider);
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
        DDX_Control(pDX, IDC_LIST, m_list);
        DDX_Control(pDX, IDC_TREE, m_tree);
        DDX_Control(pDX, IDC_TABS, m_tabs);
        if (!pDX->m_bSaveAndValidate && m_list.GetItemCount() == 0)
            Fill();

        DDX_Text(pDX, IDC_COUNT, m_count);
        DDV_MinMaxInt(pDX, m_count, 0, 10);
        DDX_Slider(pDX, IDC_LEVEL, m_level);
        if (pDX->m_bSaveAndValidate) {
            m_done = m_progress.GetPos();
            m_listSel = m_list.GetNextItem(-1, LVNI_SELECTED);
            HTREEITEM sel = m_tree.GetSelectedItem();
            m_treeSel = sel ? m_tree.GetItemText(sel) : CString();
            m_tab = m_tabs.GetCurSel();
        } else {
            m_progress.SetPos(m_done);
            m_list.SetItemState(m_listSel, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            for (HTREEITEM h = m_tree.GetRootItem(); h; h = m_tree.GetNextVisibleItem(h))
                if (m_tree.GetItemText(h) == m_treeSel)
                    m_tree.SelectItem(h);
            m_tabs.SetCurSel(m_tab);
        }
    }

    void Fill()
    {
        m_spin.SetRange(0, 10);
        m_progress.SetRange(0, 50);
        m_list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
        for (const char16_t* s : {u"Alpha", u"Beta", u"Gamma"})
            m_list.InsertItem(m_list.GetItemCount(), s);
        HTREEITEM branch = m_tree.InsertItem(u"Branch");
        m_tree.InsertItem(u"Leaf", branch);
        m_tree.InsertItem(u"Other");
        for (const char16_t* s : {u"First", u"Second", u"Third"})
            m_tabs.InsertItem(m_tabs.GetItemCount(), s);
    }

    void OnTabChange(NMHDR*, LRESULT* pResult)
    {
        ++m_tabChanges;
        *pResult = 0;
    }
    LRESULT OnHScroll(WPARAM, LPARAM)
    {
        ++m_scrolls;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CControlsDlg, CDialog)
    ON_NOTIFY(TCN_SELCHANGE, IDC_TABS, &CControlsDlg::OnTabChange)
    ON_MESSAGE(WM_HSCROLL, &CControlsDlg::OnHScroll)
END_MESSAGE_MAP()

class ControlsDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    }
    void TearDown() override { HeadlessScriptSetForTesting({}); }
};

TEST_F(ControlsDialogTest, ValuesGoOutAndComeBackUnchanged)
{
    CControlsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_wrapperSeen);
    EXPECT_EQ(dlg.m_count, 4);
    EXPECT_EQ(dlg.m_level, 30);
    EXPECT_EQ(dlg.m_done, 25);
    EXPECT_EQ(dlg.m_listSel, 1);
    EXPECT_EQ(std::u16string(dlg.m_treeSel), u"Branch");
    EXPECT_EQ(dlg.m_tab, 1);
    // Program changes notify nobody; the members lost their windows with the dialog.
    EXPECT_EQ(dlg.m_tabChanges, 0);
    EXPECT_EQ(dlg.m_scrolls, 0);
    EXPECT_EQ(dlg.m_list.m_hWnd, nullptr);
    EXPECT_EQ(dlg.m_slider.m_hWnd, nullptr);
}

TEST_F(ControlsDialogTest, LoadingClampsIntoTheControlsRanges)
{
    CControlsDlg dlg;
    dlg.m_level = 500;
    dlg.m_done = -3;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_level, 100);
    EXPECT_EQ(dlg.m_done, 0);
}

TEST_F(ControlsDialogTest, ScriptSetsEachControlAsAUserWould)
{
    HeadlessScriptSetForTesting({{u"Controls",
                                  IDOK,
                                  {{IDC_SPIN, u"7"},
                                   {IDC_LEVEL, u"75"},
                                   {IDC_PROGRESS, u"40"},
                                   {IDC_LIST, u"gamma"},
                                   {IDC_TREE, u"Leaf"},
                                   {IDC_TABS, u"Third"}}}});
    CControlsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_count, 7); // through the spin's buddy
    EXPECT_EQ(dlg.m_level, 75);
    EXPECT_EQ(dlg.m_done, 40);
    EXPECT_EQ(dlg.m_listSel, 2);
    EXPECT_EQ(std::u16string(dlg.m_treeSel), u"Leaf");
    EXPECT_EQ(dlg.m_tab, 2);
    EXPECT_EQ(dlg.m_tabChanges, 1);
    EXPECT_EQ(dlg.m_scrolls, 3); // the slider's track, position and end
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], u"Dialog \"Controls\" -> OK (scripted)");
}

TEST_F(ControlsDialogTest, ValuesAControlCannotTakeAreLogged)
{
    HeadlessScriptSetForTesting({{u"#300",
                                  IDOK,
                                  {{IDC_LEVEL, u"high"}, {IDC_LIST, u"Delta"}, {IDC_TREE, u"None"}, {IDC_TABS, u"9"},
                                   {IDC_SPIN, u"x"}, {IDC_TABS, u"1"}}}});
    CControlsDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_level, 30);
    EXPECT_EQ(dlg.m_listSel, 1);
    EXPECT_EQ(dlg.m_tab, 1); // "1" is the tab at that index, already selected
    std::vector<std::u16string> log = HeadlessLogTakeForTesting();
    std::vector<std::u16string> expected = {
        u"Dialog \"Controls\": control 303 does not take \"high\"",
        u"Dialog \"Controls\": control 305 does not take \"Delta\"",
        u"Dialog \"Controls\": control 306 does not take \"None\"",
        u"Dialog \"Controls\": control 307 does not take \"9\"",
        u"Dialog \"Controls\": control 302 does not take \"x\"",
        u"Dialog \"Controls\" -> OK (scripted)",
    };
    EXPECT_EQ(log, expected);
}

TEST_F(ControlsDialogTest, ControlAttachedToAnotherObjectIsAFault)
{
    class CTwiceDlg : public CDialog {
    public:
        CTwiceDlg() : CDialog(IDD_CONTROLS) {}
        CSliderCtrl m_a, m_b;
        bool m_threw = false;

    protected:
        void DoDataExchange(CDataExchange* pDX) override
        {
            DDX_Control(pDX, IDC_LEVEL, m_a);
            try {
                DDX_Control(pDX, IDC_LEVEL, m_b);
            } catch (CNotSupportedException* e) {
                m_threw = true;
                e->Delete();
            }
        }
    };
    CTwiceDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dlg.m_threw);
}

} // namespace
