// The format properties pane over a frame: its grid, the selection's format shown in it, and
// each change handed on as a format carrying that one attribute.
#include "apps/qvcalc/formatdlg/PropertiesPane.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/tests/ModelTesting.h"
#include "platform/mfcui/FrameWnd.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a pane in a real frame and collects the formats it hands on, so a test can check both what
// was sent and how often. The settings are one shared object, which is why they are reset before
// and after each test.
class PropertiesPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildAppPalettes();
        CSAppSettings::Get() = CSAppSettings();
        // Blue differs from the 255; 192; 128 the background item starts with, so a test can tell
        // the configured default from a value that was never updated.
        CSAppSettings::Get().backgroundColor = RGB(0, 0, 255);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, u"Main", WS_OVERLAPPEDWINDOW, 0, 0, 400, 500, nullptr, nullptr));
        ASSERT_TRUE(pane.Create(CRect(0, 0, 200, 400), &frame, 129));
        // The hook keeps a copy of each format, in the order of the changes. It captures the
        // fixture, so it must not run after the fixture is gone.
        pane.SetApplyHook([this](const CSFormat& f) { sent.push_back(f); });
    }
    void TearDown() override
    {
        // The pane is a child window of the frame and goes first.
        pane.DestroyWindow();
        frame.DestroyWindow();
        CSAppSettings::Get() = CSAppSettings();
    }
    CXTPPropertyGridItem* Item(UINT id) { return pane.GetGrid().FindItem(id); }
    // Enters a value through the item's own change handler, as an edit in the grid would. A failed
    // assertion leaves only this helper, not the calling test, so tests check the size of sent
    // before they index it.
    void Change(UINT id, const char16_t* value)
    {
        CXTPPropertyGridItem* item = Item(id);
        ASSERT_NE(item, nullptr) << id;
        item->OnValueChanged(value);
    }

    // Members are destroyed in reverse order, so the tables outlive the pane and the formats kept
    // in sent.
    calctest::FormatTables tables;
    CFrameWnd frame;
    CSPropertiesPane pane;
    std::vector<CSFormat> sent;
};

} // namespace

TEST_F(PropertiesPane, TheGridShowsTheSelectionsFormat)
{
    EXPECT_EQ(pane.getName(), CString(u"Format Properties"));
    CXTPPropertyGridItems* categories = pane.GetGrid().GetCategories();
    ASSERT_EQ(categories->GetCount(), 3);
    EXPECT_EQ(categories->GetAt(0)->GetCaption(), CString(u"Number Format"));
    EXPECT_TRUE(categories->GetAt(0)->HasChilds()) << "the number format part's items";
    // No format has been shown yet, so this is the value the item starts with.
    EXPECT_EQ(Item(10 * 0 + CSPropertiesPane::IdBackground)->GetValue(), CString(u"255; 192; 128"));
    // The font item has no id constant here and is reached by position: sixth in the second
    // category. Another test relies on the same position, so a new item before it breaks both.
    const auto* font = dynamic_cast<CXTPPropertyGridItemFont*>(categories->GetAt(1)->GetChilds()->GetAt(5));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetValue(), CString(u"Calibri, 11")) << "the default format's font";

    // No background of its own: the default format's background setting.
    CSFormat plain;
    pane.notify(nullptr, PaneNotifySelectionFormat, &plain);
    EXPECT_EQ(Item(CSPropertiesPane::IdBackground)->GetValue(), CString(u"0; 0; 255"));
    // Attributes the format leaves unset are shown with their defaults rather than left blank.
    EXPECT_EQ(Item(CSPropertiesPane::IdHAlign)->GetValue(), CString(u"Left"));
    EXPECT_EQ(Item(CSPropertiesPane::IdWrap)->GetValue(), CString(u"False"));

    CSFormat f;
    // The record holds a palette index and not a colour. Red survives the round trip because the
    // palette has an exact entry for it, shown again as 255; 0; 0.
    f.Record().SetBackground(NearestAppPaletteIndex(RGB(255, 0, 0)));
    f.Record().SetHAlign(2);
    f.Record().SetVAlign(1);
    f.Record().SetWrap(true);
    f.Engine().SetHideError(TRUE);
    f.Engine().SetLock(FALSE);
    pane.notify(nullptr, PaneNotifySelectionFormat, &f);
    EXPECT_EQ(Item(CSPropertiesPane::IdBackground)->GetValue(), CString(u"255; 0; 0"));
    EXPECT_EQ(Item(CSPropertiesPane::IdHAlign)->GetValue(), CString(u"Right"));
    EXPECT_EQ(Item(CSPropertiesPane::IdVAlign)->GetValue(), CString(u"Center"));
    EXPECT_EQ(Item(CSPropertiesPane::IdWrap)->GetValue(), CString(u"True"));
    // Items 104-108 carry bits 0, 1, 3, 4, 2: only hide-errors (bit 3, item 106) is on.
    std::u16string flags;
    // Builds one digit per item in id order: 104 and 105 give 00, 106 gives 1, 107 and 108 give
    // 00.
    for (UINT id = CSPropertiesPane::IdFirstFlag; id <= CSPropertiesPane::IdLastFlag; ++id)
        flags += Item(id)->GetValue() == CString(u"True") ? u'1' : u'0';
    EXPECT_EQ(flags, u"00100");
    EXPECT_TRUE(sent.empty()) << "showing a format applies nothing";
}

TEST_F(PropertiesPane, EachChangeSendsItsOneAttribute)
{
    Change(CSPropertiesPane::IdBackground, u"255; 0; 0");
    ASSERT_EQ(sent.size(), 1u);
    // The whole flag word is compared, so a second attribute sent along would fail the test, not
    // just a missing one.
    EXPECT_EQ(sent[0].Record().flags, DWORD(CSCF_BACKGROUND));
    EXPECT_EQ(sent[0].Record().background, NearestAppPaletteIndex(RGB(255, 0, 0)));
    EXPECT_TRUE(sent[0].Engine().IsEmpty());

    Change(CSPropertiesPane::IdHAlign, u"Center");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].Record().flags, DWORD(CSCF_HALIGN));
    EXPECT_EQ(sent[1].Record().GetHAlign(), 1);

    // Hide errors (bit 3) leaves hide zeros (bit 4) unset, and the other way round.
    Change(106, u"True");
    Change(107, u"True");
    ASSERT_EQ(sent.size(), 4u);
    // Each change starts from an empty format. The earlier hide-errors change is therefore absent
    // from sent[3], whose mask holds the hide-zeros bit alone.
    EXPECT_EQ(sent[2].Engine().GetSetMask(), WORD(CF_HIDEERROR));
    EXPECT_TRUE(sent[2].Engine().IsErrorHidden());
    EXPECT_EQ(sent[3].Engine().GetSetMask(), WORD(CF_HIDEZERO));
    EXPECT_TRUE(sent[3].Engine().IsZeroHidden());
    // The hide flags live in the engine part, so the record part carries nothing.
    EXPECT_EQ(sent[3].Record().flags, 0u);

    // The font and the empty text item apply nothing; a colour text that is no colour neither
    // changes the item nor sends.
    CXTPPropertyGridItems* cells = pane.GetGrid().GetCategories()->GetAt(1)->GetChilds();
    cells->GetAt(5)->OnValueChanged(u"Arial, 14");
    cells->GetAt(4)->OnValueChanged(u"note");
    // The count is still the 4 from before these two edits, although the font item itself keeps
    // the text it was given.
    EXPECT_EQ(sent.size(), 4u);
    EXPECT_EQ(cells->GetAt(5)->GetValue(), CString(u"Arial, 14"));
}

TEST_F(PropertiesPane, TheNumberFormatPartSendsANumberFormat)
{
    // A time format offers its properties.
    CSFormat time;
    CCNumberFormat number;
    number.SetType(7);
    time.Engine().SetNumberFormat(number);
    pane.notify(nullptr, PaneNotifySelectionFormat, &time);
    CXTPPropertyGridItem* category = pane.GetGrid().GetCategories()->GetAt(0);
    ASSERT_TRUE(category->HasChilds());
    // The first property after the value type (the number part's own ids start above 0).
    CXTPPropertyGridItem* property = nullptr;
    for (int i = 0; i < category->GetChilds()->GetCount() && !property; ++i)
        if (category->GetChilds()->GetAt(i)->GetID() > 1)
            property = category->GetChilds()->GetAt(i);
    ASSERT_NE(property, nullptr);
    // Writing back the value already shown still sends a format, so the test works with whichever
    // property the loop found.
    property->OnValueChanged(property->GetValue());
    ASSERT_EQ(sent.size(), 1u);
    // The number format also travels in the engine part, and no record flag goes with it.
    EXPECT_TRUE(sent[0].Engine().IsNumberFormat());
    EXPECT_EQ(sent[0].Record().flags, 0u);
}

TEST_F(PropertiesPane, TheColourGridHoldsOneItem)
{
    CXTPPropertyGridItem* item = nullptr;
    // This notification passes the address of an item pointer for the pane to fill, unlike the
    // selection notification, which passes a format to read. It also replaces the three categories
    // with a single one.
    pane.notify(nullptr, PaneNotifyColorGrid, &item);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetID(), UINT(CSPropertiesPane::IdColorOnly));
    EXPECT_EQ(item->GetValue(), CString(u"255; 192; 128"));
    ASSERT_EQ(pane.GetGrid().GetCategories()->GetCount(), 1);
    EXPECT_EQ(pane.GetGrid().GetCategories()->GetAt(0)->GetCaption(), CString(u"Color"));
    // A format shown now has no items to fill and sends nothing.
    CSFormat f;
    // The alignment, wrap and flag items are gone from the grid now, so the pane has to cope with
    // a format it can't display.
    pane.notify(nullptr, PaneNotifySelectionFormat, &f);
    EXPECT_TRUE(sent.empty());
}
