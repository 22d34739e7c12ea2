// The command bars' swatch control: its grid, the keys and the mouse that move its focus, a
// click choosing the swatch's composite colour, the painted swatches, and no input without a
// colour source.
#include "apps/qvcalc/frame/XTPColorSelector.h"

#include "apps/qvcalc/frame/WorkbookColourTables.h"
#include "apps/qvcalc/model/colors/Color.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Afx.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/Dc.h"
#include "platform/user/UserTypes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Forty plain colours, eight to a row (the keys move by eight).
class FortyColours : public CSColorSource {
public:
    FortyColours()
    {
        for (int i = 0; i < 40; ++i)
            m_colours.push_back(std::make_unique<CSRGBColor>(RGB(i * 6, 255 - i * 6, 100)));
    }
    int GetColorCount() const override { return 40; }
    int GetColumnCount() const override { return 8; }
    CSColor* GetColor(int index) const override
    {
        return index >= 0 && index < 40 ? m_colours[size_t(index)].get() : nullptr;
    }

private:
    std::vector<std::unique_ptr<CSRGBColor>> m_colours;
};

class XTPColorSelector : public ::testing::Test {
protected:
    void SetUp() override
    {
        control.SetColorSource(std::make_unique<FortyColours>());
        control.SetRect(CRect(10, 20, 194, 132));
    }
    CPoint Centre(int index) const { return control.GetSwatchRect(index).CenterPoint(); }
    CSXTPControlColorSelector control;
};

} // namespace

TEST_F(XTPColorSelector, SwatchesSitInTheGridOfTheSourcesColumns)
{
    EXPECT_EQ(control.GetSize(nullptr), CSize(184, 112));
    EXPECT_EQ(control.GetSwatchRect(0), CRect(12, 22, 30, 40));
    EXPECT_EQ(control.GetSwatchRect(9), CRect(10 + 18 + 2, 20 + 18 + 2, 10 + 36 + 2, 20 + 36 + 2));
    EXPECT_EQ(control.GetSwatchRect(40), CRect(0, 0, 0, 0));
    for (int i : {0, 7, 8, 39})
        EXPECT_EQ(control.HitTestSwatch(Centre(i)), i);
    EXPECT_EQ(control.HitTestSwatch(CPoint(11, 21)), -1) << "the margin";
    EXPECT_NE(control.GetFlags() & 16, 0u);
}

TEST_F(XTPColorSelector, EachSwatchIsATooltipToolOfItsOwn)
{
    for (int i : {0, 9, 39}) {
        TOOLINFO info{};
        EXPECT_EQ(control.OnToolHitTest(Centre(i), &info), 12);
        EXPECT_EQ(CRect(info.rect), control.GetSwatchRect(i));
        EXPECT_EQ(info.uId, UINT_PTR(12));
        ASSERT_NE(info.lpszText, nullptr);
        EXPECT_EQ(std::u16string(info.lpszText), u"no tooltip");
        std::free(info.lpszText);
    }
    TOOLINFO none{};
    EXPECT_EQ(control.OnToolHitTest(CPoint(11, 21), &none), -1) << "the margin";
    EXPECT_EQ(none.lpszText, nullptr);
}

TEST_F(XTPColorSelector, KeysMoveTheFocusWithinTheCount)
{
    struct Case {
        int from;
        UINT key;
        int to;
    } cases[] = {{35, VK_DOWN, 35}, {31, VK_DOWN, 39}, {0, VK_LEFT, 0}, {5, VK_LEFT, 4}, {7, VK_UP, 7},
                 {8, VK_UP, 0},     {39, VK_RIGHT, 39}, {38, VK_RIGHT, 39}, {3, VK_END, 39}, {20, VK_HOME, 0}};
    control.OnSetSelected(1);
    for (const Case& c : cases) {
        control.OnMouseMove(Centre(c.from));
        ASSERT_EQ(control.GetFocused(), c.from);
        EXPECT_TRUE(control.OnHookKeyDown(c.key)) << c.from << " key " << c.key;
        EXPECT_EQ(control.GetFocused(), c.to) << c.from << " key " << c.key;
    }
    EXPECT_FALSE(control.OnHookKeyDown(VK_RETURN));
    control.OnSetSelected(0);
    EXPECT_EQ(control.GetFocused(), -1) << "losing the selection";
    EXPECT_FALSE(control.OnHookKeyDown(VK_HOME)) << "without the focus";
    control.OnSetSelected(CSXTPControlColorSelector::kSelectedByKeyboard);
    EXPECT_EQ(control.GetFocused(), 0);
    control.OnSetSelected(0);
    control.OnSetSelected(CSXTPControlColorSelector::kSelectedByKeyboardBack);
    EXPECT_EQ(control.GetFocused(), 39);
}

TEST_F(XTPColorSelector, AClickChoosesTheSwatchsColour)
{
    EXPECT_EQ(control.GetChosen(), nullptr);
    control.OnClick(FALSE, Centre(12));
    ASSERT_NE(control.GetChosen(), nullptr);
    EXPECT_EQ(control.GetChosen(), control.GetColorSource()->GetColor(12));
    // A keyboard click takes the focused swatch.
    control.OnSetSelected(1);
    control.OnMouseMove(Centre(3));
    control.OnClick(TRUE, CPoint(0, 0));
    EXPECT_EQ(control.GetChosen(), control.GetColorSource()->GetColor(3));
    control.OnClick(FALSE, CPoint(0, 0));
    EXPECT_EQ(control.GetChosen(), control.GetColorSource()->GetColor(3)) << "off the swatches";
    control.SetEnabled(FALSE);
    control.OnClick(FALSE, Centre(20));
    EXPECT_EQ(control.GetChosen(), control.GetColorSource()->GetColor(3)) << "disabled";
}

TEST_F(XTPColorSelector, WithoutASourceNothingShowsOrMoves)
{
    CSXTPControlColorSelector bare;
    bare.SetRect(CRect(0, 0, 184, 112));
    bare.OnSetSelected(1);
    EXPECT_EQ(bare.HitTestSwatch(CPoint(5, 5)), -1);
    EXPECT_FALSE(bare.OnHookKeyDown(VK_END));
    bare.OnMouseMove(CPoint(5, 5));
    bare.OnClick(FALSE, CPoint(5, 5));
    EXPECT_EQ(bare.GetFocused(), -1);
    EXPECT_EQ(bare.GetChosen(), nullptr);
}

TEST_F(XTPColorSelector, PaintsEachSwatchInItsColourWhileEnabled)
{
    HDC screen = CreateIC(u"DISPLAY", nullptr, nullptr, nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 140);
    DeleteDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 200, 140};
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    DeleteObject(white);
    control.Draw(CDC::FromHandle(dc));
    for (int i : {0, 17, 39}) {
        const CPoint c = Centre(i);
        EXPECT_EQ(GetPixel(dc, c.x, c.y), control.GetColorSource()->GetColor(i)->GetColor()) << i;
    }
    control.SetEnabled(FALSE);
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    control.Draw(CDC::FromHandle(dc));
    EXPECT_EQ(GetPixel(dc, Centre(17).x, Centre(17).y), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(XTPColorSelectorClass, IsCreatableByNameOnTheWorkbooksComposites)
{
    RegisterColorSelectorClass();
    RegisterColorSelectorClass();
    std::unique_ptr<CObject> made(CRuntimeClass::CreateObject("CSXTPControlColorSelector"));
    auto* control = dynamic_cast<CSXTPControlColorSelector*>(made.get());
    ASSERT_NE(control, nullptr);
    CSWorkbookColourTables tables;
    BuildWorkbookColourTables(tables);
    control->SetColorSource(std::make_unique<CSCompositeColorSource>(tables));
    EXPECT_EQ(control->GetColorSource()->GetColorCount(), 60);
    EXPECT_EQ(control->GetSwatchRect(10), CRect(2, 20, 20, 38)) << "ten to a row";
    control->SetColorSource(nullptr);
    DestroyWorkbookColourTables(tables);
}
