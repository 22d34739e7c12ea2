// The font boxes: a chosen size or face goes into the main frame's data and onto the selection;
// 0 and 256 change nothing, an unknown face beeps; the size list loads once from the steps.
#include "apps/qvcalc/views/tests/ViewTesting.h"

#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/FontBoxes.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using viewtest::ViewTest;

std::vector<std::u16string> g_sizeMessages;
int RecordSizeMessage(LPCWSTR text, UINT, UINT)
{
    g_sizeMessages.emplace_back(text ? text : u"");
    return IDOK;
}

BOOL StepStrings(HINSTANCE h, UINT id, std::u16string& out)
{
    if (id == 10164) {
        out = u"8\n10\n12";
        return TRUE;
    }
    return viewtest::Strings(h, id, out);
}

class FontBoxes : public ViewTest {
protected:
    void SetUp() override
    {
        ViewTest::SetUp();
        frame.SetActiveView(view, FALSE);
        qvmfc::SetStringLoader(StepStrings);
        app = std::make_unique<CWinApp>(u"calcview-test");
        app->m_pMainWnd = &frame;
        sheet().SetCellText(0, 0, u"v");
        grid().SelectRangeWithActive(RECT{0, 0, 0, 0}, POINT{0, 0});
    }
    void TearDown() override
    {
        app->m_pMainWnd = nullptr;
        app.reset();
        ViewTest::TearDown();
    }
    CSFormat Shown()
    {
        CSFormat f;
        grid().GetDisplayFormat(0, 0, f);
        return f;
    }
    std::unique_ptr<CWinApp> app;
};

TEST_F(FontBoxes, SizesFromTheBoxAndItsList)
{
    qvmfc::SetMessageBoxHook(RecordSizeMessage);
    CSFontSizeComboBox box;
    struct Case {
        const char16_t* typed;
        int size;
    };
    for (Case c : {Case{u"14", 14}, Case{u"0", 14}, Case{u"256", 14}, Case{u"9.5", 9}}) {
        box.SetCurSel(-1);
        box.SetEditText(c.typed);
        box.OnSelChanged();
        EXPECT_EQ(Shown().Record().size, c.size) << int(c.size);
        EXPECT_EQ(frame.m_fontSize, c.size);
    }
    box.SetCurSel(-1);
    box.SetEditText(u"10");
    box.OnSetPopup(TRUE);
    EXPECT_EQ(box.GetCurSel(), box.FindStringExact(-1, u"10"));
    CSFontSizeComboBox::ShowSize(box, 255);
    EXPECT_EQ(box.GetEditText(), u"");
    CSFontSizeComboBox::ShowSize(box, 11);
    EXPECT_EQ(box.GetEditText(), u"11");
    qvmfc::SetMessageBoxHook(nullptr);
}

// A fractional size typed goes on the cells as it is and the box shows it back (8.5 became 8
// and showed 8); a size a cell cannot have says so and changes nothing (it was dropped
// without a word).
TEST_F(FontBoxes, FractionalSizesStayAndSizesPastTheLargestAreRefusedAloud)
{
    qvmfc::SetMessageBoxHook(RecordSizeMessage);
    CSFontSizeComboBox box;
    const struct {
        const char16_t* typed;
        int twips;      // the cell's size after it
        bool refused;   // with a message
        const char16_t* shown;
    } cases[] = {
        {u"8.5", 170, false, u"8.5"},   {u"1116", 170, true, u"8.5"}, {u"10.25", 205, false, u"10.25"},
        {u"0", 205, true, u"10.25"},    {u"big", 205, true, u"10.25"}, {u"12", 240, false, u"12"},
        {u"254.5", 5090, false, u"254.5"}, {u"255", 5090, true, u"254.5"},
    };
    for (const auto& c : cases) {
        g_sizeMessages.clear();
        box.SetCurSel(-1);
        box.SetEditText(c.typed);
        box.OnSelChanged();
        EXPECT_EQ(Shown().Record().SizeTwips(), c.twips) << std::string(c.typed, c.typed + 3);
        EXPECT_EQ(g_sizeMessages.size(), c.refused ? 1u : 0u) << std::string(c.typed, c.typed + 3);
        grid().UpdateFormatControls(8);
        CXTPControlComboBox shown;
        CSFontSizeComboBox::ShowSize(shown, frame.m_fontSize, frame.m_fontSizeTwentieths);
        EXPECT_EQ(shown.GetEditText(), c.shown) << std::string(c.typed, c.typed + 3);
    }
    qvmfc::SetMessageBoxHook(nullptr);
}

TEST_F(FontBoxes, OpeningTheSizeBoxOfABarListsTheStepsOnceAndSelectsItsSize)
{
    CXTPPopupBar* bar = CXTPPopupBar::CreatePopupBar(nullptr);
    auto* box = static_cast<CSFontSizeComboBox*>(bar->GetControls()->Add(new CSFontSizeComboBox, 42308));
    box->SetEditText(u"10");
    box->OnClick(FALSE, CPoint(0, 0));
    ASSERT_EQ(box->GetCount(), 3) << "the steps of string 10164";
    EXPECT_EQ(box->GetLBText(box->GetCurSel()), u"10");
    box->SetCurSel(-1);
    box->SetEditText(u"12");
    box->OnClick(FALSE, CPoint(0, 0));
    EXPECT_EQ(box->GetCount(), 3) << "filled once";
    EXPECT_EQ(box->GetLBText(box->GetCurSel()), u"12");
    bar->InternalRelease();
}

TEST_F(FontBoxes, FacesFromTheFontList)
{
    const short index = FindOrAddFontIndex(u"DejaVu Serif");
    CSFontNameComboBox box;
    box.SetEditText(u"dejavu serif");
    box.OnSelChanged();
    EXPECT_EQ(frame.m_fontId, index);
    EXPECT_EQ(Shown().Record().fontIndex, index);
    frame.m_fontId = -1;
    box.SetEditText(u"No Such Face");
    box.OnSelChanged();
    EXPECT_EQ(frame.m_fontId, -1);
    EXPECT_LT(CSFontNameComboBox::CompareItems(u"arial", u"Bitstream"), 0);
    EXPECT_EQ(CSFontNameComboBox::CompareItems(u"ARIAL", u"arial"), 0);
}

} // namespace
