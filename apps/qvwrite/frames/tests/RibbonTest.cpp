// The main frame's ribbon: every tab, group and control of the ribbon definition, less the
// forms group and the hyphenation button; the frame's zoom box, spin buttons and cell height
// kinds; the contextual tabs following the frame's bits; the framework's drawing-format tab;
// the galleries and the mini bar.
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/frames/ZoomCombo.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "libs/qvcore/ribbon/GalleryItems.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "libs/qvo/signals/Signals.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBar.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/win/Registry.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

namespace {

// The ribbon definitions are read through the XML reader's COM class, registered in the test's
// own registry store as an installer registers it.
class Ribbon : public qvwtest::AppFixture {
protected:
    // The base fixture is set up first, and the reader is then registered through its own
    // DllRegisterServer export. A library that does not load, a missing export and a failing
    // HRESULT all end in a skip, and a skip in SetUp keeps the test body from running at all.
    void SetUp() override
    {
        AppFixture::SetUp();
        HMODULE reader = ::LoadLibraryW(u"msxml6");
        auto reg = reader ? reinterpret_cast<HRESULT (*)()>(::GetProcAddress(reader, "DllRegisterServer")) : nullptr;
        if (!reg || FAILED(reg()))
            GTEST_SKIP() << "the XML reader is not built";
    }
};

} // namespace

// The definition is imported a second time here and walked as the expected list, while the live
// ribbon is looked up by command id at each level: tab, then group within that tab, then control
// within that group. A control that landed in the wrong group therefore fails even though the
// ribbon has it somewhere.
TEST_F(Ribbon, HoldsTheDefinitionWithTheFramesChanges)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    // Finish has to come before the skip, because GTEST_SKIP returns from the test body at once.
    if (!frame->IsRibbonStyle()) {
        Finish(*app);
        GTEST_SKIP() << "the classic bars are chosen";
    }
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);

    Ribbons definition;
    definition.xmlimport(CWMainFrame::RibbonDefinitionId);
    // This is fatal on purpose: with an empty definition the loops below would not run, and none
    // of the lookups would be made.
    ASSERT_EQ(definition.tabs.size(), 7u) << "the language library carries the definition";
    int groups = 0, controls = 0;
    for (const RibbonTabDef& tabDef : definition.tabs) {
        CXTPRibbonTab* tab = ribbon->FindTab(tabDef.cmdId);
        ASSERT_NE(tab, nullptr) << tabDef.cmdId;
        EXPECT_EQ(tab->GetCaption(), CString(tabDef.caption.c_str()));
        for (const RibbonGroupDef& groupDef : tabDef.groups) {
            CXTPRibbonGroup* group = tab->FindGroup(groupDef.cmdId);
            // The definition still lists this group, so its absence from the ribbon is the frame's
            // doing. The continue comes before the counter, so the total of 35 below leaves it
            // out.
            if (groupDef.cmdId == 38748) {
                EXPECT_EQ(group, nullptr) << "no forms group";
                continue;
            }
            ASSERT_NE(group, nullptr) << groupDef.cmdId;
            ++groups;
            for (const RibbonControlDef& controlDef : groupDef.controls) {
                // As with the forms group, the button stays in the definition and must be missing
                // from the live group. It is not added to the control count.
                if (controlDef.cmdId == 38653) {
                    EXPECT_EQ(group->FindControl(38653), nullptr) << "no hyphenation button";
                    continue;
                }
                EXPECT_NE(group->FindControl(controlDef.cmdId), nullptr) << groupDef.cmdId << " " << controlDef.cmdId;
                ++controls;
            }
        }
    }
    // Both numbers count entries of the definition, not of the ribbon, so a group the frame adds
    // beyond the definition does not change them. A group is counted once it has been found; a
    // control is counted once it has been looked up, found or not.
    EXPECT_EQ(groups, 35);
    EXPECT_GT(controls, 150);

    // The cast checks the class as well as the presence: a plain combo box under the same id would
    // give null here.
    auto* zoom = dynamic_cast<CWZoomCombo*>(ribbon->FindGroup(38879)->FindControl(38922));
    ASSERT_NE(zoom, nullptr);
    // The language library's presets drop down: the named modes sit at their fixed places.
    ASSERT_EQ(zoom->GetCount(), 7);
    // Indexes count from zero, so the seven entries run from 0 to 6 and the last one checked is
    // the end of the list.
    EXPECT_EQ(zoom->GetLBText(2), CString(u"100%"));
    EXPECT_EQ(zoom->GetLBText(4), CString(u"Page Width"));
    EXPECT_EQ(zoom->GetLBText(6), CString(u"Whole Page"));
    // The ribbon's update shows the active view's zoom in the box.
    if (CWView* view = GetActiveWView()) {
        // Only the view is changed. The box must take its text from the view during the update
        // pass, so 150 in the view becomes "150%" in the box without the test writing to the
        // control.
        view->SetZoom(4, 150);
        qvtool::UpdateControl(zoom, frame, TRUE);
        EXPECT_EQ(zoom->GetEditText(), CString(u"150%"));
    }
    // These are looked up across the whole ribbon rather than in a given group. Each must be an
    // edit control of the framework and have its spin buttons showing.
    for (int id : {38821, 38822, 38823, 38824, 38851, 38852}) {
        auto* edit = dynamic_cast<CXTPControlEdit*>(ribbon->FindControl(id));
        ASSERT_NE(edit, nullptr) << id;
        EXPECT_TRUE(edit->IsSpinButtonsVisible()) << id;
    }
    auto* heights = dynamic_cast<CXTPControlComboBox*>(ribbon->FindControl(38970));
    ASSERT_NE(heights, nullptr);
    ASSERT_EQ(heights->GetCount(), 3);
    EXPECT_EQ(heights->GetLBText(0), CString(u"Auto"));

    // Contextual tabs: bit 1 table tools, 2 picture tools, 8 the drawing format tab.
    struct Case {
        int bits;
        bool table, picture;
    };
    // The bits combine: 3 is 1 + 2 and shows both tool tabs. The order also tests hiding, since 8
    // follows 3: both tabs shown by the previous case must go away when only the drawing bit is
    // set.
    const Case cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {8, false, false}};
    for (const Case& c : cases) {
        // The member is set directly, and UpdateContextualTabs then brings the tabs into line with
        // it. The tabs are checked only after that call.
        frame->m_nContextualTabs = c.bits;
        frame->UpdateContextualTabs();
        EXPECT_EQ(ribbon->FindTab(38921)->IsVisible(), c.table) << c.bits;
        EXPECT_EQ(ribbon->FindTab(38920)->IsVisible(), c.picture) << c.bits;
        // The drawing tab is allowed to be absent here; the next test is the one that requires it.
        if (CXTPRibbonTab* drawing = ribbon->FindTab(42164)) {
            EXPECT_EQ(drawing->IsVisible(), (c.bits & 8) != 0) << c.bits;
        }
    }
    // The last case left only bit 8 set, so this shows that an ordinary tab does not depend on the
    // contextual bits.
    EXPECT_TRUE(ribbon->FindTab(38916)->IsVisible());
    Finish(*app);
}

// This follows the drawing tab from the frame's creation, where it must exist but be hidden,
// through a selection signal that shows it, to an empty selection that hides it. The pointer taken
// at the start is kept to prove that the same tab is used throughout.
TEST_F(Ribbon, TheFramesCreationMakesTheDrawingTabThatTheSelectionRootShows)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    if (!frame->IsRibbonStyle()) {
        Finish(*app);
        GTEST_SKIP() << "the classic bars are chosen";
    }
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    CXTPRibbonTab* drawing = ribbon->FindTab(42164);
    ASSERT_NE(drawing, nullptr) << "made with the frame";
    EXPECT_FALSE(drawing->IsVisible());
    EXPECT_FALSE(drawing->GetContextCaption().IsEmpty());
    ASSERT_NE(drawing->FindGroup(42165), nullptr);
    EXPECT_EQ(drawing->FindGroup(42165)->FindControl(42107), nullptr) << "no text box button";

    // The text-wrapping menu is copied from the Arrange group, which keeps its own.
    CXTPControl* source = ribbon->FindGroup(38764)->FindControl(38783);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(drawing->FindGroup(42168), nullptr);
    CXTPControl* wrap = drawing->FindGroup(42168)->FindControl(38783);
    ASSERT_NE(wrap, nullptr);
    // The same pointer would mean that the control had been shared or moved rather than copied.
    // The comparisons after it check that the separate object still looks and behaves like its
    // source.
    EXPECT_NE(wrap, source);
    EXPECT_EQ(wrap->GetType(), source->GetType());
    EXPECT_EQ(wrap->GetCaption(), source->GetCaption());
    EXPECT_EQ(wrap->GetStyle(), source->GetStyle());
    EXPECT_EQ(wrap->GetTooltip(), source->GetTooltip());
    EXPECT_EQ(wrap->GetDescription(), source->GetDescription());
    EXPECT_EQ(wrap->GetIconId(), source->GetIconId());
    // Making it again adds no second copy.
    const int count = drawing->FindGroup(42168)->GetCount();
    // Creating the frame has already added the menu once, so this is the second call. It must
    // notice the existing control and leave the group's count as it was.
    frame->AddTextWrapToDrawingTab(ribbon);
    EXPECT_EQ(drawing->FindGroup(42168)->GetCount(), count);

    // The view's drawing selection shows and selects the frame's own tab, and hides it again.
    CWView* view = GetActiveWView();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetDrawingStub(), nullptr);
    const qvo::ctx::c_ctx c = view->GetStubContext();
    // The entity stored under the layout key serves as the new selection root. It has to be a real
    // one, because a null root is what stands for no selection further down.
    qvo::TPtr<qvo::I_entity> root = c.entity<qvo::I_entity>(STUB_qvo_view::LayoutKey);
    ASSERT_TRUE(root);
    // No messages are pumped between the signal and the checks, so the tab must be shown and
    // selected by the time this call returns.
    qvo::signals::fire_signal_change_sel_root(c, root);
    // The pointer is compared again to show that the signal reuses the tab made with the frame and
    // does not put another one under the same id.
    EXPECT_EQ(ribbon->FindTab(42164), drawing);
    EXPECT_TRUE(drawing->IsVisible());
    EXPECT_TRUE(drawing->IsSelected());
    qvo::signals::fire_signal_change_sel_root(c, qvo::TPtr<qvo::I_entity>());
    EXPECT_FALSE(drawing->IsVisible());
    Finish(*app);
}

// The item collections and the gallery factory belong to the frame, so most of this runs with the
// classic bars too; only the font colour menu needs the ribbon. The last part sends the execute
// notification by hand to check which command a click runs.
TEST_F(Ribbon, GalleriesHoldTheirItemsAndAClickRunsTheChosenCommand)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);

    // Each collection with its item size, count and first item; and the control asked for by its id.
    struct Case {
        UINT id;
        CSize item;
        int count;
        int first; // the first item's id; -1: a label
        bool qvGallery;
        CSize control;
    };
    // The control size follows from the item size for the plain galleries. For 38930, ten items of
    // 23 in one column give 95 by 230. For 38941, six items of 20 in three columns and two rows
    // give 60 by 40. For 38945, four columns and five rows give 80 by 100, with one of the 20
    // cells left over for 19 items.
    const Case cases[] = {
        {38930, {95, 23}, 10, 38940, false, {95, 230}}, {38941, {20, 20}, 6, 38502, false, {60, 40}},
        {38945, {20, 20}, 19, 38947, false, {80, 100}}, {38986, {19, 19}, 41, -1, true, {154, 119}},
        {38973, {19, 19}, 41, -1, true, {154, 119}},    {38975, {19, 19}, 41, -1, true, {154, 119}},
        {38977, {19, 19}, 41, -1, true, {154, 119}},    {38979, {19, 19}, 41, -1, true, {154, 124}},
    };
    for (const Case& c : cases) {
        CXTPControlGalleryItems* items = frame->GetGalleryItems(c.id);
        ASSERT_NE(items, nullptr) << c.id;
        EXPECT_EQ(items->GetItemSize(), c.item) << c.id;
        ASSERT_EQ(items->GetItemCount(), c.count) << c.id;
        if (c.first < 0)
            EXPECT_TRUE(items->GetItem(0)->IsLabel()) << c.id;
        else
            EXPECT_EQ(items->GetItem(0)->GetID(), c.first) << c.id;

        // The record carries the id in and the new control out. The frame answers TRUE and fills
        // pControl when it knows the id as a gallery.
        XTP_COMMANDBARS_CREATECONTROL record;
        record.nID = int(c.id);
        ASSERT_TRUE(frame->CreateGalleryControl(&record)) << c.id;
        // The test owns the control it asked for. It is put in the pointer before the next fatal
        // check, so it is deleted even if that check leaves the function. The items are the
        // frame's own collection, not a copy.
        std::unique_ptr<CXTPControl> owned(record.pControl);
        auto* gallery = dynamic_cast<CXTPControlGallery*>(record.pControl);
        ASSERT_NE(gallery, nullptr) << c.id;
        // The flag is compared in both directions: the colour galleries must be of the derived
        // class, and the others must not be.
        EXPECT_EQ(dynamic_cast<CQVControlGallery*>(gallery) != nullptr, c.qvGallery) << c.id;
        EXPECT_EQ(gallery->GetItems(), items) << c.id;
        EXPECT_EQ(gallery->GetControlSize(), c.control) << c.id;
    }
    // The line styles and the colour galleries' label carry the language library's captions.
    CXTPControlGalleryItems* lines = frame->GetGalleryItems(38930);
    EXPECT_EQ(lines->GetItem(0)->GetCaption(), CString(u"No Border"));
    EXPECT_EQ(lines->GetItem(1)->GetCaption(), CString(u"Thin line"));
    EXPECT_EQ(lines->GetItem(9)->GetCaption(), CString(u"Dash-dot line"));
    EXPECT_EQ(frame->GetGalleryItems(38979)->GetItem(0)->GetCaption(), CString(u"Standard Colors"));
    XTP_COMMANDBARS_CREATECONTROL other;
    // This is the id of the first item inside gallery 38930, not of a gallery. The frame must
    // refuse it and leave the control pointer null.
    other.nID = 38940;
    EXPECT_FALSE(frame->CreateGalleryControl(&other));
    EXPECT_EQ(other.pControl, nullptr);
    // The last colour item is white.
    auto* white = dynamic_cast<CGalleryItemColor*>(frame->GetGalleryItems(38986)->GetItem(40));
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->GetColor(), RGB(255, 255, 255));

    // The ribbon's font colour menu holds the colour gallery, made by the frame.
    if (frame->IsRibbonStyle()) {
        CXTPControl* fontColour = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar())->FindControl(38702);
        ASSERT_NE(fontColour, nullptr);
        ASSERT_NE(fontColour->GetCommandBar(), nullptr);
        // The menu has a gallery control of its own, yet it must point at the same item collection
        // that the frame hands out for this id.
        auto* colours = dynamic_cast<CQVControlGallery*>(fontColour->GetCommandBar()->FindControl(38986));
        ASSERT_NE(colours, nullptr);
        EXPECT_EQ(colours->GetItems(), frame->GetGalleryItems(38986));
    }

    // A click sends the selected item's command (here full screen, which the frame handles);
    // without a selected item it only answers handled.
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, 60001);
    ASSERT_NE(items, nullptr);
    // The collection has a single item, so selecting index 0 can only mean command 38616.
    items->AddItem(new CXTPControlGalleryItem, 38616);
    // The notification carries a raw pointer to this gallery, so the holder keeps it alive across
    // all the messages sent below.
    auto holder = std::make_unique<CXTPControlGallery>();
    CXTPControlGallery* gallery = holder.get();
    gallery->SetItems(items);
    NMXTPCONTROL notify{};
    notify.hdr.hwndFrom = frame->GetSafeHwnd();
    // The notification comes under the id of one of the frame's real galleries, while pControl is
    // the gallery built here. Full screen can therefore only switch if the handler takes the
    // command from the selected item of pControl and not from the control id.
    notify.hdr.idFrom = 38941;
    notify.hdr.code = CBN_XTP_EXECUTE;
    notify.pControl = gallery;
    // The starting state is remembered and not assumed, so the checks hold whether or not the
    // frame opens in full screen.
    const BOOL wasFull = frame->IsFullScreen();
    gallery->SetSelectedItem(-1);
    EXPECT_EQ(frame->SendMessage(WM_NOTIFY, 38941, reinterpret_cast<LPARAM>(&notify)), 1);
    EXPECT_EQ(frame->IsFullScreen(), wasFull);
    gallery->SetSelectedItem(0);
    frame->SendMessage(WM_NOTIFY, 38941, reinterpret_cast<LPARAM>(&notify));
    EXPECT_NE(frame->IsFullScreen(), wasFull);
    // The command is a toggle, so a second send brings the frame back to the state it started in
    // before it is closed.
    frame->SendMessage(WM_NOTIFY, 38941, reinterpret_cast<LPARAM>(&notify));
    EXPECT_EQ(frame->IsFullScreen(), wasFull);
    Finish(*app);
}

TEST_F(Ribbon, TheMiniBarHoldsTheFontCommandsAmongTheContextMenus)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    ASSERT_NE(bars, nullptr);
    // The count is taken with the mini bar already among the menus, so it can show at the end that
    // a second creation adds nothing.
    const int menus = bars->GetContextMenus()->GetCount();
    auto* mini = dynamic_cast<CXTPMiniToolBar*>(bars->GetContextMenus()->FindCommandBar(CWMainFrame::MiniBarId));
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->GetWidth(), 210);
    const int ids[] = {42307, 42308, 38720, 38721, 42041, 38702, 38535, 38545,
                       38559, 38550, 38548, 38551, 38553, 38542, 38538};
    CXTPControls* controls = mini->GetControls();
    // The order of the buttons matters as well as their presence. The count is checked first, and
    // fatally, so the loop cannot read past the end of the id array.
    ASSERT_EQ(controls->GetCount(), int(std::size(ids)));
    for (int i = 0; i < controls->GetCount(); ++i)
        EXPECT_EQ(controls->GetAt(i)->GetID(), ids[i]) << i;
    // The bar keeps a separate list of its original controls beside the current ones, and the two
    // must agree in number.
    ASSERT_NE(controls->GetOriginalControls(), nullptr);
    EXPECT_EQ(controls->GetOriginalControls()->GetCount(), controls->GetCount());
    auto* font = dynamic_cast<CXTPControlComboBox*>(controls->GetAt(0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetWidth(), 75);
    // The font box drops down a gallery popup instead of a plain list. The size checked below is
    // that of the gallery inside the popup, not of the box in the bar.
    auto* popup = dynamic_cast<CXTPControlComboBoxGalleryPopupBar*>(font->GetCommandBar());
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->GetGalleryControl(), nullptr);
    EXPECT_EQ(popup->GetGalleryControl()->GetControlSize(), CSize(290, 508));
    EXPECT_EQ(controls->GetAt(1)->GetWidth(), 35);
    // Position 5 holds 38702, the font colour command, which needs a button part and a drop-down
    // part.
    EXPECT_EQ(controls->GetAt(5)->GetType(), xtpControlSplitButtonPopup);
    // Made once.
    frame->CreateMiniBar();
    EXPECT_EQ(bars->GetContextMenus()->GetCount(), menus);
    Finish(*app);
}

TEST_F(Ribbon, TheApplicationButtonOpensTheApplicationMenuWithLargeIcons)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    if (!frame->IsRibbonStyle()) {
        Finish(*app);
        GTEST_SKIP() << "the classic bars are chosen";
    }
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    CXTPControlPopup* button = ribbon->GetSystemButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetIconId(), 14000);
    CXTPCommandBar* menu = button->GetCommandBar();
    ASSERT_NE(menu, nullptr);
    // The larger icon size only helps if the image manager has pictures that large, which the loop
    // further down checks.
    EXPECT_EQ(menu->GetIconSize(), CSize(32, 32));
    // The first popup of menu 14035, not the popup itself.
    for (int id : {57600, 38528, 57601, 57603, 45080, 57607, 57665})
        EXPECT_NE(menu->GetControls()->FindControl(id), nullptr) << id;
    CXTPImageManager* images = frame->GetCommandBars()->GetImageManager();
    // The width is checked as well as the pointer, so a picture of another size handed back for
    // the command would be noticed.
    for (UINT command : {38528u, 45113u, 45135u, 45080u, 45182u}) {
        CXTPImageManagerIcon* large = images->GetImage(command, 32);
        ASSERT_NE(large, nullptr) << command;
        EXPECT_EQ(large->GetWidth(), 32) << command;
    }
    CXTPImageManagerIcon* small = images->GetImage(38592, 16);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->GetWidth(), 16);
    Finish(*app);
}

// The quick-access row shows the standard commands' pictures alone.
TEST_F(Ribbon, TheQuickAccessRowShowsTheStandardCommandsIcons)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    if (!frame->IsRibbonStyle()) {
        Finish(*app);
        GTEST_SKIP() << "the classic bars are chosen";
    }
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    CXTPControls* quick = ribbon->GetQuickAccessControls();
    CXTPImageManager* images = frame->GetCommandBars()->GetImageManager();
    for (int id : {57600, 57601, 57603, 57643, 57644, 57607}) {
        CXTPControl* c = quick->FindControl(id);
        ASSERT_NE(c, nullptr) << id;
        // An empty rectangle would mean that the control is in the list but has been given no room
        // in the row.
        EXPECT_FALSE(c->GetRect().IsRectEmpty()) << id;
        EXPECT_TRUE(c->IsCaptionHidden()) << id;
        EXPECT_NE(images->GetImage(UINT(id), 16), nullptr) << id;
    }
    Finish(*app);
}

TEST_F(Ribbon, CommandPopupsLoseTheCommandsThisProgramDoesNotOffer)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    CXTPCommandBars* bars = frame->GetCommandBars();
    // The handler edits the popup it is given, so each pass needs a new one. Command 38605 is put
    // at both levels, 40263 only in the inner popup and 40261 only in the outer one, which makes a
    // filter that stops at the top level fail.
    auto makePopup = [&] {
        CXTPPopupBar* popup = CXTPPopupBar::CreatePopupBar(bars);
        CXTPControls* controls = popup->GetControls();
        for (int id : {38626, 38605, 57601, 40261})
            controls->Add(xtpControlButton, id);
        CXTPControl* sub = controls->Add(xtpControlPopup, 60010);
        CXTPPopupBar* inner = CXTPPopupBar::CreatePopupBar(bars);
        inner->GetControls()->Add(xtpControlButton, 40263);
        inner->GetControls()->Add(xtpControlButton, 38605);
        inner->GetControls()->Add(xtpControlButton, 57603);
        sub->SetCommandBar(inner);
        // The submenu control holds the inner popup from here on, so the reference from its
        // creation is given up. The outer popup goes back to the caller, which releases it at the
        // end of each pass.
        inner->InternalRelease();
        return popup;
    };
    const char16_t* key = u"CLSID\\{AD976822-23DA-11D3-8929-0000E85E2FFF}";
    // The key is removed first so that the pass without registration really starts without it. The
    // passes have to run in this order, because the second one creates the key.
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    for (bool registered : {false, true}) {
        if (registered) {
            HKEY progId = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (std::u16string(key) + u"\\ProgID").c_str(), 0, nullptr, 0,
                                      KEY_ALL_ACCESS, nullptr, &progId, nullptr),
                      ERROR_SUCCESS);
            const char16_t name[] = u"Test.Program";
            // A null name sets the key's default value. The size is in bytes and includes the
            // terminating null: 12 characters and the null at two bytes each make 26.
            RegSetValueExW(progId, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
            RegCloseKey(progId);
        }
        CXTPPopupBar* popup = makePopup();
        frame->SendMessage(WM_XTP_INITCOMMANDSPOPUP, 0, reinterpret_cast<LPARAM>(popup));
        CXTPControls* controls = popup->GetControls();
        // This command depends on the registry: it is gone in the first pass and kept in the
        // second, once the class has its ProgID.
        EXPECT_EQ(controls->FindControl(38626) != nullptr, registered);
        // The last argument makes the search go into submenus too, so these commands must be gone
        // from both levels, whether or not the class is registered.
        for (int id : {38605, 40261, 40263})
            EXPECT_EQ(controls->FindControl(xtpControlError, id, FALSE, TRUE), nullptr) << id << " " << registered;
        EXPECT_NE(controls->FindControl(57601), nullptr);
        // This one sits only in the inner popup, so finding it shows that the submenu lost single
        // commands and was not dropped as a whole.
        EXPECT_NE(controls->FindControl(xtpControlError, 57603, FALSE, TRUE), nullptr);
        popup->InternalRelease();
    }
    RegDeleteTreeW(HKEY_CLASSES_ROOT, key);
    Finish(*app);
}

TEST_F(Ribbon, TabsAreSelectedByIdAndTheFindPaneIsFoundAmongTheTaskPanes)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    // The pane is looked for before the style check, so it must be found with the classic bars as
    // well.
    EXPECT_NE(frame->FindFindReplacePane(), nullptr);
    if (frame->IsRibbonStyle()) {
        auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
        frame->SelectRibbonTab(38919);
        ASSERT_NE(ribbon->GetSelectedTab(), nullptr);
        EXPECT_EQ(ribbon->GetSelectedTab()->GetID(), 38919);
        // An id no tab has changes nothing.
        frame->SelectRibbonTab(12345);
        EXPECT_EQ(ribbon->GetSelectedTab()->GetID(), 38919);
    }
    Finish(*app);
}

// The Home tab stands whole in the common window widths: its font and paragraph groups lay out
// their grouped controls as rows of icons, so no group has to give way.
TEST_F(Ribbon, TheHomeTabFitsWholeFrom1024PixelsUp)
{
    BOOL started = FALSE;
    auto app = Start({}, &started);
    ASSERT_TRUE(started);
    CWMainFrame* frame = GetWMainFrame();
    ASSERT_NE(frame, nullptr);
    if (!frame->IsRibbonStyle()) {
        Finish(*app);
        GTEST_SKIP() << "the classic bars are chosen";
    }
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    ASSERT_NE(ribbon, nullptr);
    CXTPRibbonTab* home = ribbon->FindTab(38916);
    ASSERT_NE(home, nullptr);
    home->Select();
    // The widths go from wide to narrow, so each pass takes room away from a ribbon that was
    // already laid out.
    for (int width : {1920, 1600, 1280, 1024}) {
        // A maximised or minimised window is restored first, so that the size set next is the one
        // the frame really has.
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(0, 0, width, 800);
        // The size change and the layout it causes may be waiting in the message queue. They have
        // to be handled before any rectangle is read.
        TestPumpMessages();
        CRect client;
        ribbon->GetClientRect(&client);
        int right = 0;
        for (int g = 0; g < home->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = home->GetGroup(g);
            if (!group->IsVisible())
                continue;
            // A group that had been shrunk could still end inside the window, so the edge check
            // below would not notice it. This check makes sure that each visible group keeps its
            // full form.
            EXPECT_EQ(group->GetReduction(), CXTPRibbonGroup::kReducedNone) << width << " group " << group->GetID();
            right = std::max(right, int(group->GetRect().right));
        }
        // The rightmost edge of the visible groups must stay within the ribbon, which catches a
        // row that keeps its full size by running out of the window.
        EXPECT_LE(right, client.right) << width;
    }
    Finish(*app);
}
