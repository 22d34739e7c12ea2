// Link cells and the drawing of field cells: the link's address and text come from the cell
// engine; a link draws underlined in the link colour, a negative number in red when its number
// format asks, and only what fits the column is drawn.
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/gdi/Gdi.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/NumberFormat.h"

#include <string>

namespace {

// A white 96-dpi canvas with the text on its baseline.
struct LinkCanvas {
    LinkCanvas()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(GetDC(nullptr), 600, 200);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 600, 200};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextAlign(dc, TA_BASELINE | TA_LEFT | TA_NOUPDATECP);
        SetBkMode(dc, TRANSPARENT);
    }
    ~LinkCanvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    LinkCanvas(const LinkCanvas&) = delete;
    LinkCanvas& operator=(const LinkCanvas&) = delete;
    int Count(COLORREF colour, int left, int top, int right, int bottom) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += GetPixel(dc, x, y) == colour;
        return n;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

class LinkCells : public qvwtest::LayoutTest {
protected:
    // A field cell over an item of this document without control (the engine's part only).
    GCell* Place(int pos = 0)
    {
        auto* item = new CQVCell(doc, nullptr, u"Link1");
        auto* cell = new GCell(pos, item, body);
        body->InsertField(cell, FALSE);
        return cell;
    }
    static CQVCell* ItemOf(GCell* cell) { return dynamic_cast<CQVCell*>(cell->GetItem()); }
    static cells::CTX& Ctx() { return *QVGetModuleState()->m_pCellManager->ctx(); }
};

} // namespace

TEST_F(LinkCells, TheEngineGivesAddressAndText)
{
    Put(u"x");
    struct Case {
        const char16_t* address;
        const char16_t* text;
        const char16_t* shown;
    } cases[] = {
        {u"http://example.org/a", u"Example", u"Example"},
        {u"mailto:someone@example.org", u"", u"mailto:someone@example.org"},
        {u"http://example.org/?q=\"x\"", u"say \"hi\"", u"say \"hi\""},
    };
    for (const Case& c : cases) {
        GCell* cell = Place();
        ASSERT_TRUE(hyperlinkcell::SetLink(*ItemOf(cell), c.address, c.text));
        EXPECT_TRUE(cell->IsHyperlink());
        EXPECT_EQ(std::u16string(cell->GetHyperlink().GetString()), c.address);
        EXPECT_EQ(std::u16string(cell->GetString().GetString()), c.shown);
        EXPECT_EQ(std::u16string(cell->GetDisplayValue().GetString()), c.shown);
        body->DeleteRange(0, 1, FALSE);
    }
    // A cell with another formula, and one without item, are no links.
    GCell* plain = Place();
    {
        CQVDoc::CCalcEngine current(doc);
        ASSERT_TRUE(ItemOf(plain)->GetCCCell()->SetText(Ctx(), u"=1+2", 0));
        QVGetModuleState()->m_pCellManager->DoNonIdleCalc();
    }
    EXPECT_FALSE(plain->IsHyperlink());
    EXPECT_EQ(std::u16string(plain->GetHyperlink().GetString()), u"");
    EXPECT_EQ(std::u16string(plain->GetString().GetString()), u"3");
    GCell bare(0, nullptr, body);
    EXPECT_FALSE(bare.IsHyperlink());
    EXPECT_EQ(std::u16string(bare.GetDisplayValue().GetString()), u"");
}

TEST_F(LinkCells, LinksDrawUnderlinedInTheLinkColourAndNegativesRed)
{
    Put(u"x", 4000);
    auto& colours = CWOptions::Get().m_colours;
    colours[9] = RGB(0, 0, 200);
    colours[5] = RGB(0, 200, 0);
    colours[0] = RGB(255, 255, 255);
    GCell* link = Place();
    body->SetFontFace(0, 2, qvwtest::TestFace);
    body->SetFontSize(0, 2, 100);
    ASSERT_TRUE(hyperlinkcell::SetLink(*ItemOf(link), u"http://example.org", u"aaa"));
    LinkCanvas c;
    MoveToEx(c.dc, 100, 100, nullptr);
    link->Draw(c.dc, TRUE, 1, nullptr);
    // Link text in link colour, with an underline below the baseline; a link is not shaded.
    EXPECT_GT(c.Count(RGB(0, 0, 200), 100, 40, 300, 100), 20);
    EXPECT_GT(c.Count(RGB(0, 0, 200), 100, 100, 300, 115), 5);
    EXPECT_EQ(c.Count(RGB(0, 200, 0), 0, 0, 600, 200), 0);
    EXPECT_EQ(c.Count(RGB(0, 0, 0), 0, 0, 600, 200), 0);
    // The current position moved past the text (three letters of 5 mm).
    POINT at{};
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_NEAR(at.x, 100 + 150, 1);

    // A negative number whose format shows negatives red; shaded in the formula colour.
    body->DeleteRange(0, 1, FALSE);
    GCell* number = Place();
    body->SetFontFace(0, 2, qvwtest::TestFace);
    body->SetFontSize(0, 2, 100);
    {
        CQVDoc::CCalcEngine current(doc);
        CCCell* engine = ItemOf(number)->GetCCCell();
        ASSERT_TRUE(engine->SetText(Ctx(), u"=0-5", 0));
        QVGetModuleState()->m_pCellManager->DoNonIdleCalc();
        CCNumberFormat negativesRed;
        negativesRed.SetNegRed(TRUE);
        CCCellFormat format;
        format.SetNumberFormat(negativesRed);
        engine->SetFormat(Ctx(), format);
    }
    LinkCanvas red;
    MoveToEx(red.dc, 100, 100, nullptr);
    number->Draw(red.dc, TRUE, 1, nullptr);
    EXPECT_GT(red.Count(RGB(255, 0, 0), 100, 40, 300, 100), 10);
    EXPECT_GT(red.Count(RGB(0, 200, 0), 100, 40, 300, 100), 20);
    EXPECT_EQ(red.Count(RGB(0, 0, 0), 0, 0, 600, 200), 0);
}

TEST_F(LinkCells, OnlyWhatFitsTheColumnIsDrawn)
{
    Put(u"x", 120);
    GCell* cell = Place();
    body->SetFontFace(0, 2, qvwtest::TestFace);
    body->SetFontSize(0, 2, 100);
    ASSERT_TRUE(hyperlinkcell::SetLink(*ItemOf(cell), u"http://example.org", u"aaaaa"));
    LinkCanvas c;
    MoveToEx(c.dc, 100, 100, nullptr);
    cell->Draw(c.dc, FALSE, 1, nullptr);
    // Two letters of 5 mm fit a 12 mm column.
    POINT at{};
    GetCurrentPositionEx(c.dc, &at);
    EXPECT_NEAR(at.x, 100 + 100, 1);
    EXPECT_EQ(c.Count(CWOptions::Get().m_colours[9], 201, 0, 600, 200), 0);
}
