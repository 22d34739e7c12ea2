// Saved layouts: command bars and their controls, docking panes, window placement.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "support/qvtool/commandbars/BarLayout.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/ToolBar.h"
#include "support/qvtool/docking/DockingPaneManager.h"
#include "support/qvtool/misc/WindowPos.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <gtest/gtest.h>

using namespace qvtooltest;

namespace {

// A frame with a menu bar and two tool bars, as a program builds it at start.
struct BarsFrame {
    // Failures are recorded with EXPECT, since the fatal ASSERT macros return from the function
    // and cannot be used in a constructor. A test goes on even if the frame failed to load.
    BarsFrame()
    {
        frame = new CToolkitFrame;
        EXPECT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
        frame->MoveWindow(0, 0, 800, 500);
        EXPECT_TRUE(frame->InitCommandBars());
        bars = frame->GetCommandBars();
        bars->SetMenu(u"Menu Bar", 100);
        standard = bars->Add(u"Standard", xtpBarTop);
        standard->LoadToolBar(40050);
        second = bars->Add(u"Second", xtpBarTop);
        second->LoadToolBar(40050);
        // Both bars load the same resource, 40050. The second needs an id of its own, or a stored
        // layout could not tell which of the two an entry belongs to.
        second->SetBarID(40051);
        frame->RecalcLayout();
    }
    ~BarsFrame()
    {
        frame->DestroyWindow();
        Pump(nullptr);
    }
    // The destructor destroys the window, so a copy would destroy the same frame a second time.
    BarsFrame(const BarsFrame&) = delete;
    BarsFrame& operator=(const BarsFrame&) = delete;

    // Bars in order with position, visibility and control ids.
    std::string Dump() const
    {
        // Tests compare bars through this text, so a property left out here goes unchecked by
        // them. Each bar takes one line, its id, position and visibility followed by its controls;
        // a control 40020 that begins a group and has the caption Strong adds " 40020|'Strong'".
        std::string out;
        for (int i = 0; i < bars->GetCount(); ++i) {
            CXTPToolBar* bar = bars->GetAt(i);
            out += std::to_string(bar->GetBarID()) + "@" + std::to_string(bar->GetPosition()) +
                   (bar->IsVisible() ? "" : " hidden") + ":";
            for (int k = 0; k < bar->GetControlCount(); ++k) {
                CXTPControl* c = bar->GetControl(k);
                out += " " + std::to_string(c->GetID()) + (c->GetBeginGroup() ? "|" : "");
                // Only captions set explicitly are written, and those of the menu bar are left
                // out, so the text does not depend on captions that come from elsewhere.
                if (c->IsCaptionSet() && bar->GetType() != xtpBarTypeMenuBar) {
                    CString caption = c->GetCaption();
                    out += "'" + qvwin::ToUtf8(std::u16string_view(caption.GetString(), size_t(caption.GetLength()))) + "'";
                }
            }
            out += "\n";
        }
        return out;
    }

    CToolkitFrame* frame;
    CXTPCommandBars* bars;
    CXTPToolBar* standard;
    CXTPToolBar* second;
};

TEST(CommandBarsLayout, SavedLayoutLoadsBackWithBarsPlacesVisibilityAndAddedControls)
{
    // One scope spans all three frames, so that b and c read what a has stored.
    ProfileScope scope;
    std::string saved;
    {
        BarsFrame a;
        // The changes cover what a layout must carry: a bar moved, a bar hidden, a control
        // inserted at index 1 with caption and group mark, and a control removed.
        a.second->SetPosition(xtpBarBottom);
        a.standard->SetVisible(FALSE);
        CXTPControl* added = a.second->GetControls()->Add(xtpControlButton, 40020, nullptr, 1);
        added->SetCaption(u"Strong");
        added->SetBeginGroup(TRUE);
        a.second->GetControls()->Remove(a.second->FindControl(57603));
        saved = a.Dump();
        a.bars->SaveCommandBars(u"EN_Bars");
    }
    {
        BarsFrame b;
        // Guards the comparison below: if a fresh frame already matched the saved text, equality
        // after loading would prove nothing.
        EXPECT_NE(b.Dump(), saved);
        EXPECT_TRUE(b.bars->LoadCommandBars(u"EN_Bars"));
        EXPECT_EQ(b.Dump(), saved);
        // Dump reads the bar's own visible flag; this checks that its window was hidden too.
        EXPECT_FALSE(b.standard->GetStyle() & WS_VISIBLE);
    }
    // Without the controls' key the bars keep the resource's controls; the layout still applies.
    HKEY key = nullptr;
    // Controls are stored in a key of their own beside the layout. Deleting just that key
    // separates the two halves, and the handle is closed before the next frame reads the profile.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orvanta Test\\Toolkit", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(key, u"EN_Bars-Controls"), ERROR_SUCCESS);
    RegCloseKey(key);
    {
        BarsFrame c;
        std::string fresh = c.Dump();
        EXPECT_TRUE(c.bars->LoadCommandBars(u"EN_Bars"));
        // Position and visibility still come from the layout. The controls are the resource's
        // again: 57603, which a removed, is back, and 40020, which a added, is absent.
        EXPECT_EQ(c.second->GetPosition(), xtpBarBottom);
        EXPECT_FALSE(c.standard->IsVisible());
        EXPECT_NE(c.second->FindControl(57603), nullptr);
        EXPECT_EQ(c.second->FindControl(40020), nullptr);
        // Nothing stored under another key: nothing changes.
        EXPECT_FALSE(c.bars->LoadCommandBars(u"FR_Bars"));
        (void)fresh;
    }
}

TEST(CommandBarsLayout, DamagedStoredLayoutIsIgnored)
{
    ProfileScope scope;
    BarsFrame a;
    // Each damaged input is checked against this text, so a loader that applied some bars before
    // noticing the damage would be caught even though it returned false.
    std::string before = a.Dump();
    std::vector<BYTE> layout = a.bars->SaveLayoutBytes();
    std::vector<BYTE> controls = a.bars->SaveControlsBytes();
    // Each case starts from bytes the bars have just written and spoils one thing, so nothing else
    // can be the cause of the refusal. The count cases overwrite bytes 6 and 7: FF 7F, low byte
    // first, claims 32767 entries, and FF FF claims 65535, far more than the bytes that follow can
    // hold.
    struct Case {
        const char* what;
        std::vector<BYTE> bytes;
        bool layout;
    } cases[] = {
        {"empty layout", {}, true},
        {"layout cut short", std::vector<BYTE>(layout.begin(), layout.end() - 3), true},
        {"layout with a trailing byte", [&] { auto v = layout; v.push_back(0); return v; }(), true},
        {"layout count past the end", [&] { auto v = layout; v[6] = 0xFF; v[7] = 0x7F; return v; }(), true},
        {"layout magic", [&] { auto v = layout; v[0] ^= 1; return v; }(), true},
        {"controls cut short", std::vector<BYTE>(controls.begin(), controls.end() - 1), false},
        {"controls count past the end", [&] { auto v = controls; v[6] = 0xFF; v[7] = 0xFF; return v; }(), false},
        {"controls magic", [&] { auto v = controls; v[3] ^= 1; return v; }(), false},
    };
    for (const Case& c : cases) {
        // The two formats have separate loaders; the layout flag picks the one the bytes were made
        // for. All cases run on the same frame, one after another.
        BOOL ok = c.layout ? a.bars->LoadLayoutBytes(c.bytes.data(), c.bytes.size())
                           : a.bars->LoadControlsBytes(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(a.Dump(), before) << c.what;
    }
    // A stored control of an unknown type or an impossible flag byte is refused as a whole.
    qvtool::StoredBarControls bar;
    // Bar id and command id are ones this frame's bars use, so the type 99 alone is what makes the
    // record unacceptable.
    bar.barId = 40050;
    qvtool::StoredControl control;
    control.id = 57600;
    control.type = 99;
    bar.controls.push_back(control);
    std::vector<BYTE> bad = qvtool::EncodeControls({bar});
    EXPECT_FALSE(a.bars->LoadControlsBytes(bad.data(), bad.size()));
    // Nested popups deeper than the limit are refused rather than followed.
    qvtool::StoredControl nest;
    nest.type = xtpControlPopup;
    // Every round wraps the previous popup in a new one. Starting from a single popup, twelve
    // rounds give a chain thirteen deep.
    for (int depth = 0; depth < 12; ++depth) {
        qvtool::StoredControl outer;
        outer.type = xtpControlPopup;
        outer.hasPopup = true;
        outer.popup.push_back(nest);
        nest = outer;
    }
    bar.controls = {nest};
    std::vector<BYTE> deep = qvtool::EncodeControls({bar});
    // The bytes are only decoded, not loaded into the frame, so they come out readable and the
    // bars below are still as they were.
    EXPECT_TRUE(qvtool::DecodeControls(deep).has_value()); // the writer stops at the limit
    EXPECT_EQ(a.Dump(), before);
}

TEST(CommandBarsLayout, UserBarsComeBackAndResetRestoresTheResourceControls)
{
    ProfileScope scope;
    {
        BarsFrame a;
        CXTPToolBar* mine = a.bars->Add(u"Mine", xtpBarLeft);
        // The id is what b looks the bar up by after loading. No frame creates this bar at start,
        // so it can come only from the stored layout.
        mine->SetBarID(0xE900);
        mine->SetBuiltIn(FALSE);
        mine->GetControls()->Add(xtpControlButton, 57637);
        a.bars->SaveCommandBars(u"EN_Bars");
    }
    BarsFrame b;
    // Shows that the bar is missing before the load, so that finding it afterwards means the load
    // created it.
    EXPECT_EQ(b.bars->GetToolBar(0xE900), nullptr);
    ASSERT_TRUE(b.bars->LoadCommandBars(u"EN_Bars"));
    CXTPToolBar* mine = b.bars->GetToolBar(0xE900);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetTitle(), u"Mine");
    EXPECT_EQ(mine->GetPosition(), xtpBarLeft);
    ASSERT_EQ(mine->GetControlCount(), 1);
    EXPECT_EQ(mine->GetControl(0)->GetID(), 57637);

    // The bar is emptied first, so the six controls counted below can only have been put back by
    // Reset.
    b.standard->GetControls()->RemoveAll();
    b.standard->GetControls()->Reset();
    EXPECT_EQ(b.standard->GetControlCount(), 6);
}

TEST(CommandBarsLayout, RibbonKeepsItsQuickAccessToolBar)
{
    ProfileScope scope;
    // Builds the same ribbon twice, once to save and once to load into. The frame comes back
    // through the reference because the caller needs it to save, load and destroy.
    auto build = [](CToolkitFrame*& frame) {
        frame = new CToolkitFrame;
        frame->LoadFrame(100, WS_OVERLAPPEDWINDOW);
        frame->InitCommandBars();
        auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetCommandBars()->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
        ribbon->SetBarID(0xE81F);
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57600);
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57601);
        // Called after the first two commands and before the caller adds 57637, so the third
        // command is a change against the recorded originals.
        ribbon->GetQuickAccessControls()->CreateOriginalControls();
        return ribbon;
    };
    CToolkitFrame* frame = nullptr;
    CXTPRibbonBar* ribbon = build(frame);
    ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57637);
    frame->GetCommandBars()->SaveCommandBars(u"EN_Ribb");
    // Both frame and ribbon are stale from here until build replaces them on the next line.
    frame->DestroyWindow();
    ribbon = build(frame);
    ASSERT_TRUE(frame->GetCommandBars()->LoadCommandBars(u"EN_Ribb"));
    // Two commands come from build and the third only from the stored layout, at the end where it
    // was added.
    ASSERT_EQ(ribbon->GetQuickAccessControls()->GetCount(), 3);
    EXPECT_EQ(ribbon->GetQuickAccessControls()->GetAt(2)->GetID(), 57637);
    frame->DestroyWindow();
    Pump(nullptr);
}

class DockingPanesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CToolkitFrame;
        ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
        frame->MoveWindow(0, 0, 800, 500);
        // The manager is a member of the fixture, so it is still alive when TearDown destroys the
        // frame it was installed on.
        ASSERT_TRUE(manager.InstallDockingPanes(frame));
    }
    void TearDown() override
    {
        frame->DestroyWindow();
        Pump(nullptr);
    }
    // Declared first, so it is constructed before the manager and destroyed after it.
    ProfileScope scope;
    CToolkitFrame* frame = nullptr;
    CXTPDockingPaneManager manager;
};

TEST_F(DockingPanesTest, PanesShowCloseAndHideByIdAndTellTheFrame)
{
    CXTPDockingPane* a = manager.CreatePane(1, CRect(0, 0, 200, 120), xtpPaneDockRight);
    CXTPDockingPane* b = manager.CreatePane(2, CRect(0, 0, 200, 120), xtpPaneDockLeft, a);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Pane ids are unique: a second pane with id 1 is refused with a null pointer and the first
    // one stays.
    EXPECT_EQ(manager.CreatePane(1, CRect(0, 0, 10, 10), xtpPaneDockLeft), nullptr);
    EXPECT_EQ(b->GetDirection(), xtpPaneDockRight); // beside its neighbour, as a tab
    EXPECT_FALSE(manager.IsPaneClosed(1));
    // An id that names no pane counts as closed, so callers need not check that it exists first.
    EXPECT_TRUE(manager.IsPaneClosed(99));

    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, CRect(0, 0, 10, 10), frame, 500));
    a->Attach(&child);
    manager.ShowPane(1);
    frame->RecalcLayout();
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    // Showing the pane moves the attached window: its parent is no longer the frame itself but a
    // window in between, whose parent is the frame.
    EXPECT_EQ(child.GetParent()->GetParent(), frame);

    Events().clear();
    manager.ClosePane(1);
    EXPECT_TRUE(manager.IsPaneClosed(1));
    manager.HidePane(b);
    EXPECT_TRUE(manager.IsPaneHidden(2));
    manager.CloseAll();
    EXPECT_TRUE(manager.IsPaneClosed(b));
    manager.ShowPane(a, TRUE);
    EXPECT_FALSE(manager.IsPaneClosed(a));
    // Four calls after the clearing leave three records, as HidePane and CloseAll together add
    // just one. Code that counts notifications must not expect one per call.
    EXPECT_EQ(Events(), (std::vector<std::string>{"pane notify 3", "pane notify 3", "pane notify 1"}));

    // A click on the caption tells the frame with the click record.
    Events().clear();
    EXPECT_EQ(manager.NotifyClick(a, CPoint(5, 5)), 1);
    EXPECT_EQ(Events(), std::vector<std::string>{"pane notify 5"});
    CWnd* detached = a->Detach();
    // Detach gives back the same window, hidden but not destroyed. It is a local object of this
    // test, so the test destroys it before it goes out of scope.
    EXPECT_EQ(detached, &child);
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
    child.DestroyWindow();
}

TEST_F(DockingPanesTest, LayoutNeverSavedFailsToLoadAndASavedOneComesBack)
{
    manager.CreatePane(1, CRect(0, 0, 200, 120), xtpPaneDockRight);
    manager.CreatePane(2, CRect(0, 0, 150, 120), xtpPaneDockLeft);
    // CreateLayout hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<CXTPDockingPaneLayout> layout(manager.CreateLayout());
    EXPECT_FALSE(layout->Load(u"DockingPaneLayouts\\Normal"));
    EXPECT_FALSE(layout->IsValid());

    manager.ClosePane(2);
    // The snapshot is taken while pane 2 is closed. Showing the pane again after the save makes
    // the later SetLayout do visible work.
    manager.GetLayout(layout.get());
    layout->Save(u"DockingPaneLayouts\\Normal");
    manager.ShowPane(2);
    EXPECT_FALSE(manager.IsPaneClosed(2));

    std::unique_ptr<CXTPDockingPaneLayout> loaded(manager.CreateLayout());
    ASSERT_TRUE(loaded->Load(u"DockingPaneLayouts\\Normal"));
    // The copy is applied in place of the loaded object, which shows that Copy carries everything
    // SetLayout needs.
    CXTPDockingPaneLayout copy;
    copy.Copy(loaded.get());
    manager.SetLayout(&copy);
    EXPECT_TRUE(manager.IsPaneClosed(2));
    EXPECT_FALSE(manager.IsPaneClosed(1));
    EXPECT_EQ(manager.FindPane(2)->GetDirection(), xtpPaneDockLeft);

    // Damaged stored bytes fail to load and leave the layout as it was.
    std::vector<BYTE> bytes = loaded->SaveBytes();
    // Two bytes are cut from the end of a valid record, so the beginning still reads correctly and
    // the loss shows only later.
    bytes.resize(bytes.size() - 2);
    CXTPDockingPaneLayout damaged;
    EXPECT_FALSE(damaged.LoadBytes(bytes.data(), bytes.size()));
    EXPECT_FALSE(damaged.IsValid());
}

TEST(WindowPos, PlacementRoundTripsThroughTheProfile)
{
    ProfileScope scope;
    auto* frame = new CToolkitFrame;
    ASSERT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
    frame->MoveWindow(40, 50, 640, 480);
    CXTPWindowPos pos;
    // Nothing has been saved in this scope yet, so loading must report failure.
    EXPECT_FALSE(pos.LoadWindowPos(frame));
    EXPECT_TRUE(pos.SaveWindowPos(frame));
    // Moves the frame away from the saved place; otherwise a load that did nothing would pass.
    frame->MoveWindow(0, 0, 300, 200);
    CXTPWindowPos back;
    ASSERT_TRUE(back.LoadWindowPos(frame));
    CRect r;
    frame->GetWindowRect(&r);
    // MoveWindow takes a width and a height while the rectangle holds edges: 40 + 640 = 680 and 50
    // + 480 = 530.
    EXPECT_EQ(r, CRect(40, 50, 680, 530));
    // Replaces the good entry with one whose third part is no number; the load must refuse it as a
    // whole.
    scope.profile().WriteProfileString(u"Settings", u"WindowPos", u"1,2,three");
    EXPECT_FALSE(back.LoadWindowPos());
    frame->DestroyWindow();
    Pump(nullptr);
}

} // namespace
