#include "platform/mfcui/TreeCtrlView.h"

#include "ControlHarness.h"

#include <gtest/gtest.h>

namespace {

using harness::ControlTest;

// A tree view that sees its own selection changes, reflected by its parent.
class CNoteTree : public CTreeView {
public:
    int changes = 0;
    UINT lastAction = 0;
    void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
    {
        ++changes;
        lastAction = reinterpret_cast<NMTREEVIEW*>(pNMHDR)->action;
        *pResult = 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CNoteTree, CTreeView)
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CNoteTree::OnSelChanged)
END_MESSAGE_MAP()

class TreeCtrlViewTest : public ControlTest {};

TEST_F(TreeCtrlViewTest, TheViewIsATreeControl)
{
    // An MFC parent reflects the control's notifications back to the view.
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    auto* view = new CNoteTree;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASLINES, CRect(0, 0, 200, 120), &host, 9,
                             nullptr));
    CTreeCtrl& tree = view->GetTreeCtrl();
    EXPECT_EQ(tree.GetSafeHwnd(), view->GetSafeHwnd());
    HTREEITEM a = tree.InsertItem(u"alpha");
    HTREEITEM b = tree.InsertItem(u"beta");
    EXPECT_EQ(tree.GetCount(), 2u);
    EXPECT_EQ(tree.GetItemText(b), CString(u"beta"));
    ASSERT_TRUE(tree.SelectItem(a));
    EXPECT_EQ(tree.GetSelectedItem(), a);
    EXPECT_EQ(view->changes, 1);
    // Only views a frame creates delete themselves with their window; this one is ours.
    view->DestroyWindow();
    delete view;
    host.DestroyWindow();
}

} // namespace
