// A ribbon that cannot be seen lays itself out when it is first painted or asked for a place:
// it must then stand exactly as a ribbon laid out at every change while shown.
#include "support/qvtool/tests/ToolkitFrame.h"

#include "support/qvtool/commandbars/ControlButton.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/look/PaintManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/Dc.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/images/ImageManager.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "support/qvtool/internal/Draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace qvtooltest;

namespace {

struct RibbonFrame {
    explicit RibbonFrame(bool shown)
    {
        frame = new CToolkitFrame;
        EXPECT_TRUE(frame->LoadFrame(100, WS_OVERLAPPEDWINDOW));
        frame->MoveWindow(0, 0, 900, 500);
        if (shown) {
            frame->ShowWindow(SW_SHOW);
            Pump(frame);
        }
        EXPECT_TRUE(frame->InitCommandBars());
        ribbon = static_cast<CXTPRibbonBar*>(frame->GetCommandBars()->Add(u"Ribbon", xtpBarTop, RUNTIME_CLASS(CXTPRibbonBar)));
        EXPECT_NE(ribbon, nullptr);
    }
    ~RibbonFrame()
    {
        frame->DestroyWindow();
        Pump(nullptr);
    }
    // Tabs, groups of large and small buttons, a combo box, a gallery and a group's option
    // button, built one change at a time as a program builds its ribbon.
    void Build()
    {
        XTPImageManager()->SetIcon(57637, 57637, CSize(32, 32));
        XTPImageManager()->SetIcon(40020, 40020, CSize(16, 16));
        ribbon->AddSystemButton(57600)->SetCaption(u"File");
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57600);
        ribbon->GetQuickAccessControls()->Add(xtpControlButton, 57603);
        CXTPRibbonTab* home = ribbon->AddTab(40001);
        CXTPRibbonGroup* clipboard = home->AddGroup(40010);
        clipboard->Add(xtpControlSplitButtonPopup, 57637)->SetStyle(xtpButtonIconAndCaptionBelow);
        clipboard->Add(xtpControlButton, 57635);
        clipboard->Add(xtpControlButton, 57634);
        clipboard->ShowOptionButton();
        CXTPRibbonGroup* font = home->AddGroup(40011);
        font->Add(xtpControlButton, 40020);
        font->Add(xtpControlButton, 40021);
        font->Add(xtpControlButton, 40030)->SetStyle(xtpButtonIcon);
        font->Add(xtpControlPopup, 40031);
        auto* combo = static_cast<CXTPControlComboBox*>(font->Add(xtpControlComboBox, 40022));
        combo->SetWidth(120);
        combo->AddString(u"Liberation Sans");
        auto* gallery = static_cast<CXTPControlGallery*>(font->Add(new CXTPControlGallery, 40032));
        gallery->SetControlSize(CSize(160, 60));
        CXTPRibbonTab* insert = ribbon->AddTab(40002);
        insert->AddGroup(40012)->Add(xtpControlButton, 40033)->SetStyle(xtpButtonIconAndCaptionBelow);
        insert->AddGroup(40013)->Add(xtpControlButton, 40034);
        frame->RecalcLayout();
    }
    // Every place the ribbon holds, in one list.
    std::vector<CRect> Places() const
    {
        std::vector<CRect> places;
        places.push_back(ribbon->GetSystemButton()->GetRect());
        for (int i = 0; i < ribbon->GetQuickAccessControls()->GetCount(); ++i)
            places.push_back(ribbon->GetQuickAccessControls()->GetAt(i)->GetRect());
        for (int t = 0; t < ribbon->GetTabCount(); ++t) {
            CXTPRibbonTab* tab = ribbon->GetTab(t);
            places.push_back(tab->GetRect());
            for (int g = 0; g < tab->GetGroupCount(); ++g) {
                CXTPRibbonGroup* group = tab->GetGroup(g);
                places.push_back(group->GetRect());
                places.push_back(group->GetControlGroupOption()->GetRect());
                for (int i = 0; i < group->GetCount(); ++i)
                    places.push_back(group->GetAt(i)->GetRect());
            }
        }
        return places;
    }
    std::string Describe() const
    {
        std::string out;
        for (const CRect& r : Places())
            out += std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                   std::to_string(r.bottom) + " ";
        return out;
    }
    CToolkitFrame* frame = nullptr;
    CXTPRibbonBar* ribbon = nullptr;
};

class RibbonLayoutTest : public ::testing::Test {
protected:
    ProfileScope scope;
};

TEST_F(RibbonLayoutTest, HiddenRibbonStandsAsAShownOneAtTheFirstQueryOfAPlace)
{
    RibbonFrame shown(true), hidden(false);
    shown.Build();
    hidden.Build();
    ASSERT_TRUE(::IsWindowVisible(shown.ribbon->m_hWnd));
    ASSERT_FALSE(::IsWindowVisible(hidden.ribbon->m_hWnd));
    const std::string expected = shown.Describe();
    EXPECT_NE(shown.ribbon->GetTab(0)->GetRect().Width(), 0);
    EXPECT_NE(shown.ribbon->GetTab(0)->GetGroup(1)->GetAt(5)->GetRect().Width(), 0);
    EXPECT_EQ(hidden.Describe(), expected);

    // Changes after that are laid out again at the next query, as the shown ribbon was at once.
    struct Change {
        const char* what;
        void (*apply)(CXTPRibbonBar*);
    };
    const Change changes[] = {
        {"another tab selected", [](CXTPRibbonBar* r) { r->SetCurSel(1); }},
        {"a control added", [](CXTPRibbonBar* r) { r->GetTab(1)->GetGroup(0)->Add(xtpControlButton, 40035); }},
        {"a group hidden", [](CXTPRibbonBar* r) { r->GetTab(1)->GetGroup(0)->SetVisible(FALSE); }},
        {"a tab hidden", [](CXTPRibbonBar* r) { r->GetTab(0)->SetVisible(FALSE); }},
    };
    for (const Change& change : changes) {
        change.apply(shown.ribbon);
        change.apply(hidden.ribbon);
        EXPECT_EQ(hidden.Describe(), shown.Describe()) << change.what;
    }
}

// A group's caption shows its text whole: an ampersand is no mnemonic there ("Rows & Columns"
// showed as "Rows _Columns"), so the caption's ink is as wide as its text.
TEST_F(RibbonLayoutTest, AGroupCaptionShowsItsAmpersand)
{
    // The same group twice, wide from its box, with the caption and without it: what differs
    // is the caption's ink.
    const CString caption = u"Rows & Columns & More";
    RibbonFrame with(true), without(true);
    CXTPRibbonGroup* groups[2] = {};
    for (RibbonFrame* f : {&with, &without}) {
        CXTPRibbonGroup* group = f->ribbon->AddTab(40001)->AddGroup(40010);
        group->SetCaption(f == &with ? caption : CString());
        static_cast<CXTPControlComboBox*>(group->Add(xtpControlComboBox, 40022))->SetWidth(260);
        f->frame->RecalcLayout();
        Pump(f->frame);
        groups[f == &with ? 0 : 1] = group;
    }
    const CRect r = groups[0]->GetRect();
    ASSERT_EQ(r, groups[1]->GetRect());
    int left = r.right, right = r.left - 1;
    for (int y = r.bottom - 18; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (PixelAt(with.ribbon->m_hWnd, x, y) != PixelAt(without.ribbon->m_hWnd, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left) << "no caption drawn";
    // Measured as a control's caption with the same text shows.
    const int text = qvtool::MeasureText(with.ribbon->GetPaintManager()->GetRegularFont(), u"Rows && Columns && More").cx;
    EXPECT_NEAR(right - left + 1, text, 3) << "the caption's ink is not as wide as its text";
}

// A contextual tab is as wide as the caption above it, which then shows whole.
TEST_F(RibbonLayoutTest, AContextualTabIsAsWideAsItsCaption)
{
    RibbonFrame shown(true);
    shown.ribbon->AddTab(40001);
    CXTPRibbonTab* format = shown.ribbon->AddTab(40002);
    format->SetCaption(u"Format");
    format->SetContextColor(xtpRibbonTabContextColorGreen);
    format->SetContextCaption(u"Drawing Tools & Effects");
    shown.frame->RecalcLayout();
    Pump(shown.frame);
    const int caption =
        qvtool::MeasureText(shown.ribbon->GetPaintManager()->GetRegularFont(), u"Drawing Tools && Effects").cx;
    EXPECT_GE(format->GetRect().Width(), caption + 4);
}

TEST_F(RibbonLayoutTest, HiddenRibbonPaintsAsAShownOneWhenItsFrameIsShown)
{
    RibbonFrame shown(true), hidden(false);
    shown.Build();
    hidden.Build();
    hidden.frame->ShowWindow(SW_SHOW);
    Pump(hidden.frame);
    Pump(shown.frame);
    EXPECT_EQ(hidden.Describe(), shown.Describe());
    CRect client;
    shown.ribbon->GetClientRect(&client);
    ASSERT_GT(client.Width(), 0);
    int differing = 0, inked = 0;
    for (int y = 2; y < client.bottom; y += 5)
        for (int x = 2; x < 600; x += 3) {
            const COLORREF a = PixelAt(shown.ribbon->m_hWnd, x, y), b = PixelAt(hidden.ribbon->m_hWnd, x, y);
            differing += a != b;
            inked += a != PixelAt(shown.ribbon->m_hWnd, 1, client.bottom - 10);
        }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(differing, 0);
}

TEST_F(RibbonLayoutTest, ClickOnAHiddenRibbonsControlFindsItsPlace)
{
    RibbonFrame hidden(false);
    hidden.Build();
    // A point inside the first tab's header: the hit test lays the ribbon out first.
    CXTPRibbonTab* tab = hidden.ribbon->GetTab(1);
    const CPoint inside = tab->GetRect().CenterPoint();
    EXPECT_EQ(hidden.ribbon->HitTestTab(inside), 1);
    CXTPControl* button = hidden.ribbon->GetTab(0)->GetGroup(0)->GetAt(1);
    EXPECT_EQ(hidden.ribbon->HitTestControl(button->GetRect().CenterPoint()), button);
}

// A ribbon narrower than its groups reduces the rightmost ones first, step by step, and every
// group stays within it; a group reduced to one button keeps its commands in that button's
// popup. Widened again, it stands as before.
TEST_F(RibbonLayoutTest, ANarrowRibbonReducesItsGroupsToFitAndWidensAgain)
{
    RibbonFrame shown(true);
    shown.Build();
    CXTPRibbonTab* home = shown.ribbon->GetTab(0);
    const std::string full = shown.Describe();
    for (int g = 0; g < home->GetGroupCount(); ++g)
        EXPECT_EQ(home->GetGroup(g)->GetReduction(), CXTPRibbonGroup::kReducedNone) << g;
    const int needed = home->GetGroup(home->GetGroupCount() - 1)->GetRect().right;

    int reducedWidths = 0;
    for (int width : {needed - 40, needed - 150, needed - 250, 160}) {
        shown.frame->MoveWindow(0, 0, width, 500);
        Pump(shown.frame);
        CRect client;
        shown.ribbon->GetClientRect(&client);
        ASSERT_LT(client.Width(), needed) << width;
        int previous = CXTPRibbonGroup::kReducedNone, reduced = 0;
        for (int g = 0; g < home->GetGroupCount(); ++g) {
            CXTPRibbonGroup* group = home->GetGroup(g);
            const CRect rc = group->GetRect();
            EXPECT_LE(rc.right, client.right) << width << " group " << g;
            EXPECT_GE(group->GetReduction(), previous) << width << " the rightmost groups go first";
            previous = group->GetReduction();
            reduced += previous != CXTPRibbonGroup::kReducedNone;
            if (group->GetReduction() == CXTPRibbonGroup::kReducedToPopup) {
                CXTPControlPopup* button = group->GetControlGroupPopup();
                EXPECT_FALSE(button->GetRect().IsRectEmpty()) << width << " group " << g;
                EXPECT_EQ(button->GetCaption(), group->GetCaption());
                EXPECT_EQ(shown.ribbon->HitTestControl(button->GetRect().CenterPoint()), button);
                ASSERT_NE(button->GetCommandBar(), nullptr) << width << " group " << g;
                CXTPControls* held = button->GetCommandBar()->GetControls();
                ASSERT_EQ(held->GetCount(), group->GetCount());
                for (int i = 0; i < group->GetCount(); ++i) {
                    EXPECT_EQ(held->GetAt(i)->GetID(), group->GetAt(i)->GetID()) << i;
                    EXPECT_TRUE(group->GetAt(i)->GetRect().IsRectEmpty()) << i;
                }
                continue;
            }
            for (int i = 0; i < group->GetCount(); ++i) {
                CXTPControl* c = group->GetAt(i);
                const CRect place = c->GetRect();
                EXPECT_FALSE(place.IsRectEmpty()) << width << " group " << g << " control " << i;
                EXPECT_TRUE(place.left >= rc.left && place.right <= rc.right) << width << " group " << g << " control " << i;
                if (group->GetReduction() >= CXTPRibbonGroup::kReducedToSmall && c->GetType() != xtpControlGallery) {
                    EXPECT_LT(place.Height(), 60) << width << " a large button made small";
                }
            }
        }
        reducedWidths += reduced > 0;
    }
    EXPECT_EQ(reducedWidths, 4);
    EXPECT_EQ(home->GetGroup(home->GetGroupCount() - 1)->GetReduction(), CXTPRibbonGroup::kReducedToPopup) << "at 160 pixels";

    shown.frame->MoveWindow(0, 0, 900, 500);
    Pump(shown.frame);
    for (int g = 0; g < home->GetGroupCount(); ++g)
        EXPECT_EQ(home->GetGroup(g)->GetReduction(), CXTPRibbonGroup::kReducedNone) << g;
    EXPECT_EQ(shown.Describe(), full);
}

// A group whose controls are grouped stands as a tool bar: its runs of buttons (each begun by a
// control that begins a group) show their icons alone in two rows, the combo box at its width;
// too narrow a ribbon packs them into three rows before the group becomes one button.
TEST_F(RibbonLayoutTest, GroupedControlsStandInRowsOfIconsAndPackIntoThreeRowsWhenNarrow)
{
    RibbonFrame shown(true);
    for (UINT id = 40040; id < 40052; ++id)
        XTPImageManager()->SetIcon(40020, id, CSize(16, 16));
    CXTPRibbonTab* home = shown.ribbon->AddTab(40001);
    CXTPRibbonGroup* font = home->AddGroup(40011);
    font->SetControlsGrouping();
    auto* combo = static_cast<CXTPControlComboBox*>(font->Add(xtpControlComboBox, 40022));
    combo->SetWidth(139);
    for (UINT id = 40040; id < 40052; ++id) {
        CXTPControl* c = font->Add(id == 40045 ? xtpControlSplitButtonPopup : xtpControlButton, id);
        c->SetCaption(u"A long caption");
        c->SetBeginGroup(id == 40040 || id == 40044 || id == 40048);
    }
    shown.frame->RecalcLayout();
    Pump(shown.frame);
    ASSERT_EQ(font->GetReduction(), CXTPRibbonGroup::kReducedNone);
    std::set<int> rows;
    for (int i = 0; i < font->GetCount(); ++i) {
        CXTPControl* c = font->GetAt(i);
        const CRect place = c->GetRect();
        ASSERT_FALSE(place.IsRectEmpty()) << i;
        EXPECT_TRUE(place.left >= font->GetRect().left && place.right <= font->GetRect().right) << i;
        rows.insert(place.top);
        if (c->GetType() == xtpControlComboBox)
            continue;
        EXPECT_TRUE(c->IsCaptionHidden()) << i;
        EXPECT_LE(place.Width(), c->GetType() == xtpControlSplitButtonPopup ? 34 : 23) << i;
    }
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(combo->GetRect().Width(), 139);
    // In order: a run stays on one row, and each row goes on from where the one above ended.
    for (int i = 2; i < font->GetCount(); ++i)
        if (!font->GetAt(i)->GetBeginGroup()) {
            EXPECT_EQ(font->GetAt(i)->GetRect().top, font->GetAt(i - 1)->GetRect().top) << i;
        }
    const int fullWidth = font->GetRect().Width();
    EXPECT_LT(fullWidth, 139 + 13 * 23) << "two rows, not one line of captions";

    CXTPRibbonGroup* other = home->AddGroup(40012);
    CXTPControl* wide = other->Add(xtpControlComboBox, 40023);
    static_cast<CXTPControlComboBox*>(wide)->SetWidth(300);
    shown.frame->MoveWindow(0, 0, fullWidth + 300 + 20, 500);
    Pump(shown.frame);
    ASSERT_EQ(font->GetReduction(), CXTPRibbonGroup::kReducedToSmall);
    rows.clear();
    for (int i = 0; i < font->GetCount(); ++i)
        rows.insert(font->GetAt(i)->GetRect().top);
    EXPECT_EQ(rows.size(), 3u);
    EXPECT_LT(font->GetRect().Width(), fullWidth);
}

// The quick-access row shows its buttons' icons alone, whatever their captions.
TEST_F(RibbonLayoutTest, QuickAccessButtonsShowTheirIconsAlone)
{
    RibbonFrame shown(true);
    shown.Build();
    CXTPControls* quick = shown.ribbon->GetQuickAccessControls();
    ASSERT_EQ(quick->GetCount(), 2);
    for (int i = 0; i < quick->GetCount(); ++i) {
        EXPECT_TRUE(quick->GetAt(i)->IsCaptionHidden()) << i;
        EXPECT_LE(quick->GetAt(i)->GetRect().Width(), 24) << i;
    }
    CXTPControl* group = shown.ribbon->GetTab(0)->GetGroup(1)->GetAt(0);
    EXPECT_FALSE(group->IsCaptionHidden()) << "a group's small button keeps its caption";
}

// A popup that notes how a click ends: its bar opened, or its own command ran.
class CNotingPopup : public CXTPControlPopup {
public:
    explicit CNotingPopup(XTPControlType type) { m_controlType = type; }
    UINT OnOpenPopup() override
    {
        ++opened;
        return 0;
    }
    void OnExecute() override { ++executed; }
    int opened = 0, executed = 0;
};

// A small popup of a ribbon group shows its drop arrow beside its face, as on a tool bar: the
// arrow widens it, a click there opens its bar and a click on the face runs a split button's
// command (the colour buttons opened nothing: the arrow was neither drawn nor given room).
TEST_F(RibbonLayoutTest, SmallPopupsShowTheirArrowWhereAClickOpensThem)
{
    RibbonFrame shown(true);
    shown.Build();
    CXTPRibbonGroup* group = shown.ribbon->GetTab(0)->AddGroup(40014);
    CXTPControl* plain = group->Add(xtpControlButton, 40020);
    auto* split = static_cast<CNotingPopup*>(group->Add(new CNotingPopup(xtpControlSplitButtonPopup), 40020));
    auto* button = static_cast<CNotingPopup*>(group->Add(new CNotingPopup(xtpControlButtonPopup), 40020));
    auto* popup = static_cast<CNotingPopup*>(group->Add(new CNotingPopup(xtpControlPopup), 40020));
    shown.frame->RecalcLayout();
    Pump(shown.frame);
    const int width = plain->GetRect().Width();
    ASSERT_GT(width, 0);
    struct Case {
        const char* name;
        CNotingPopup* control;
        bool onArrow;
        int opened, executed;
    };
    const Case cases[] = {
        {"split, on its arrow", split, true, 1, 0},  {"split, on its face", split, false, 0, 1},
        {"button popup, on its arrow", button, true, 1, 0}, {"button popup, on its face", button, false, 0, 1},
        {"popup, on its face", popup, false, 1, 0},
    };
    // The control drawn alone into a picture of the ribbon's size.
    CRect all;
    shown.ribbon->GetClientRect(&all);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = all.Width();
    bi.bmiHeader.biHeight = -all.Height();
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC mem = ::CreateCompatibleDC(nullptr);
    HBITMAP picture = ::CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(mem, picture);
    CDC dc;
    dc.Attach(mem);
    const COLORREF arrow = split->GetPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT);
    auto arrowDrawn = [&](CXTPControl* control) {
        const CRect r = control->GetRect();
        const CRect back(0, 0, all.Width(), all.Height());
        ::FillRect(mem, &back, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        control->Draw(&dc);
        ::GdiFlush();
        const int x = r.right - 11 + (11 / 2), y = r.CenterPoint().y;
        const DWORD p = static_cast<const DWORD*>(bits)[size_t(y) * size_t(all.Width()) + size_t(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) == arrow;
    };
    EXPECT_TRUE(arrowDrawn(split));
    EXPECT_TRUE(arrowDrawn(button));
    dc.Detach();
    ::SelectObject(mem, old);
    ::DeleteObject(picture);
    ::DeleteDC(mem);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CRect r = c.control->GetRect();
        EXPECT_GT(r.Width(), width) << "room for the arrow";
        c.control->opened = c.control->executed = 0;
        c.control->OnClick(FALSE, CPoint(c.onArrow ? r.right - 3 : r.left + 3, r.CenterPoint().y));
        EXPECT_EQ(c.control->opened, c.opened);
        EXPECT_EQ(c.control->executed, c.executed);
    }
}

// A large popup shows its caption whole on two lines with its arrow after the second (alone
// there under one word), and is as wide as those lines: "Orientation" lost its last letter
// to the arrow beside it. A split button's lower part, caption and arrow, opens its bar.
TEST_F(RibbonLayoutTest, LargePopupsShowTheirWholeCaptionWithTheArrowBelowIt)
{
    RibbonFrame shown(true);
    shown.Build();
    CXTPRibbonGroup* group = shown.ribbon->GetTab(0)->AddGroup(40014);
    struct Case {
        const char16_t* caption;
        XTPControlType type;
        CNotingPopup* control = nullptr;
    };
    Case cases[] = {
        {u"Orientation", xtpControlPopup},
        {u"Page Background", xtpControlPopup},
        {u"Text Wrapping", xtpControlSplitButtonPopup},
        {u"Size", xtpControlSplitButtonPopup},
    };
    for (Case& c : cases) {
        c.control = static_cast<CNotingPopup*>(group->Add(new CNotingPopup(c.type), 57637));
        c.control->SetCaption(c.caption);
    }
    shown.frame->RecalcLayout();
    Pump(shown.frame);
    HFONT font = cases[0].control->GetPaintManager()->GetRegularFont();
    for (const Case& c : cases) {
        const std::u16string caption(c.caption);
        SCOPED_TRACE(std::string(caption.begin(), caption.end()));
        const CRect r = c.control->GetRect();
        ASSERT_GE(r.Height(), 60) << "a large button";
        // Every word stands whole on a line; the arrow needs room after the last one.
        const size_t space = caption.find(u' ');
        const CString firstWord(caption.substr(0, space).c_str());
        const CString lastWord(space == std::u16string::npos ? u"" : caption.substr(space + 1).c_str());
        EXPECT_LE(qvtool::MeasureText(font, firstWord).cx, r.Width() - 2);
        EXPECT_LE(qvtool::MeasureText(font, lastWord).cx + 8, r.Width() - 2);
        c.control->opened = c.control->executed = 0;
        c.control->OnClick(FALSE, CPoint(r.CenterPoint().x, r.top + 10));
        c.control->OnClick(FALSE, CPoint(r.CenterPoint().x, r.bottom - 8));
        const bool split = c.type == xtpControlSplitButtonPopup;
        EXPECT_EQ(c.control->opened, split ? 1 : 2);
        EXPECT_EQ(c.control->executed, split ? 1 : 0);
    }
    // The arrow of the one-word button is drawn on the second line, under the word.
    const CRect r = cases[0].control->GetRect();
    const COLORREF arrow = cases[0].control->GetPaintManager()->GetXtremeColor(XPCOLOR_TOOLBAR_TEXT);
    const int line = qvtool::LineHeight(font);
    bool found = false;
    for (int y = r.top + 40 + line; y < r.bottom && !found; ++y)
        for (int x = r.CenterPoint().x - 4; x <= r.CenterPoint().x + 4 && !found; ++x)
            found = PixelAt(shown.ribbon->m_hWnd, x, y) == arrow;
    EXPECT_TRUE(found);
}

} // namespace
