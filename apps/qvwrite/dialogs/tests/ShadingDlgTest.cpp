// The shading page: colours and presets edit the working shading, OK writes the paragraph's
// record or the table's selected cells and makes the colours the presets' colours; the text
// properties sheet reports the shading only when it changed; the preview's pixels.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/ShadingDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/BodyRecords.h"
#include "libs/qvctrls/colour/ColourPicker.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Menu.h"

using namespace wpdtest;

namespace {

class ShadingPage : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        saved.assign(ShadingPresets(), ShadingPresets() + kShadingPresetCount);
    }
    void TearDown() override
    {
        if (!saved.empty())
            std::copy(saved.begin(), saved.end(), ShadingPresets());
        DialogTest::TearDown();
    }
    // Hosts the page alone in a sheet made for the test.
    std::unique_ptr<CPropertySheet> Host(CWShadingDlg& page)
    {
        auto sheet = std::make_unique<CPropertySheet>(u"Shading");
        sheet->AddPage(&page);
        EXPECT_TRUE(sheet->Create(frame));
        return sheet;
    }
    std::vector<WShading> saved;
};

} // namespace

TEST_F(ShadingPage, ColoursAndAPresetGoToTheParagraphsRecordAndThePresets)
{
    ShadeGroup record{10, 20, RGB(255, 255, 255), RGB(0, 0, 0), 25, 1};
    CWShadingDlg page(&record);
    EXPECT_EQ(page.m_work, (WShading{RGB(255, 255, 255), RGB(0, 0, 0), 25, 1}));
    auto sheet = Host(page);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(200, 0, 0)), CWShadingDlg::ForegroundPicker);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(0, 0, 90)), CWShadingDlg::BackgroundPicker);
    EXPECT_EQ(page.m_button.m_shading.foreground, RGB(200, 0, 0));
    // The shading button offers the presets; the last is the vertical hatch.
    TestPopupMenuChoose(kFirstShadingCommand + 18);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CWShadingDlg::ShadingButton, BN_CLICKED), 0);
    EXPECT_EQ(page.m_work, (WShading{RGB(0, 0, 90), RGB(200, 0, 0), 100, 7}));
    EXPECT_EQ(page.m_button.m_shading, page.m_work);
    // Nothing is written before OK.
    EXPECT_EQ(record.pattern, 1);
    EXPECT_EQ(ShadingPresets()[3].foreground, saved[3].foreground);
    sheet->PressButton(PSBTN_OK);
    if (sheet->m_hWnd)
        sheet->DestroyWindow();
    EXPECT_EQ(record.start, 10);
    EXPECT_EQ(record.end, 20);
    EXPECT_EQ(record.colour1, RGB(0, 0, 90));
    EXPECT_EQ(record.colour2, RGB(200, 0, 0));
    EXPECT_EQ(record.density, 100);
    EXPECT_EQ(record.pattern, 7);
    // Every preset now carries the page's colours; percentages and kinds stay.
    for (int i = 0; i < kShadingPresetCount; ++i) {
        EXPECT_EQ(ShadingPresets()[i].background, RGB(0, 0, 90));
        EXPECT_EQ(ShadingPresets()[i].foreground, RGB(200, 0, 0));
        EXPECT_EQ(ShadingPresets()[i].percent, saved[size_t(i)].percent);
    }
}

TEST_F(ShadingPage, CancelAndADismissedGalleryChangeNothing)
{
    ShadeGroup record{0, 0, RGB(255, 255, 255), RGB(192, 192, 192), 50, 1};
    CWShadingDlg page(&record);
    auto sheet = Host(page);
    // No choice: the gallery is dismissed.
    page.SendMessage(WM_COMMAND, MAKEWPARAM(CWShadingDlg::ShadingButton, BN_CLICKED), 0);
    EXPECT_EQ(page.m_work.percent, 50);
    page.TakePreset(19);
    page.TakePreset(-1);
    EXPECT_EQ(page.m_work.percent, 50);
    page.SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), CWShadingDlg::ForegroundPicker);
    sheet->PressButton(PSBTN_CANCEL);
    if (sheet->m_hWnd)
        sheet->DestroyWindow();
    EXPECT_EQ(record.colour2, RGB(192, 192, 192));
    EXPECT_EQ(ShadingPresets()[0].foreground, saved[0].foreground);
}

TEST_F(ShadingPage, InACellThePageStartsFromTheFirstPresetAndShadesTheSelectedCells)
{
    ShadingPresets()[0].foreground = RGB(0, 128, 0);
    auto* table = new CTable;
    auto* row = new TableRow(table, 100);
    table->m_rows.push_back(row);
    CTableItemCell* cells[3] = {};
    for (auto& cell : cells) {
        cell = new CTableItemCell(row, 400);
        row->AddItem(cell);
    }
    table->m_selection = {cells[0], cells[2]};
    {
        CWShadingDlg page(cells[1]);
        // Not the cell's own shading: preset row 0 with its colours.
        EXPECT_EQ(page.m_work, (WShading{RGB(255, 255, 255), RGB(0, 128, 0), 0, 1}));
        auto sheet = Host(page);
        page.TakePreset(8); // 50 %
        sheet->PressButton(PSBTN_OK);
        if (sheet->m_hWnd)
            sheet->DestroyWindow();
        EXPECT_TRUE(page.m_bAppliedToCells);
    }
    EXPECT_EQ(cells[1]->GetBackgroundPtr()[0], nullptr);
    ASSERT_NE(cells[0]->GetBackgroundPtr()[0], nullptr);
    EXPECT_EQ(cells[0]->GetBackgroundPtr()[0], cells[2]->GetBackgroundPtr()[0]);
    EXPECT_EQ(cells[0]->GetBackgroundPtr()[0]->GetRefCount(), 2);
    EXPECT_EQ(cells[0]->GetBackgroundPtr()[0]->kind, 8);
    int cls = -1;
    auto* values = static_cast<CWTableCellBackgroundShadeStyle::Values*>(cells[0]->GetBackgroundPtr()[0]->GetData(cls));
    EXPECT_EQ(cls, 0);
    EXPECT_EQ(values->foreColour, RGB(0, 128, 0));
    EXPECT_EQ(values->percent, 50);
    EXPECT_EQ(values->shading, 1);

    // With no selected cell the caret's cell takes it.
    table->m_selection.clear();
    {
        CWShadingDlg page(cells[1]);
        auto sheet = Host(page);
        page.TakePreset(17);
        sheet->PressButton(PSBTN_OK);
        if (sheet->m_hWnd)
            sheet->DestroyWindow();
    }
    ASSERT_NE(cells[1]->GetBackgroundPtr()[0], nullptr);
    EXPECT_EQ(cells[1]->GetBackgroundPtr()[0]->kind, 0); // pattern 6 has no item of the list
    table->Release();
}

TEST_F(ShadingPage, TheSheetReportsTheShadingOnlyWhenItChanged)
{
    for (bool change : {false, true}) {
        ShadeGroup record{0, 0, RGB(255, 255, 255), RGB(192, 192, 192), 10, 1};
        CWTextProp::Inputs in;
        in.shading = &record;
        CWTextProp sheet(in);
        ASSERT_NE(sheet.m_shading, nullptr);
        if (change)
            TestPopupMenuChoose(kFirstShadingCommand + 1);
        HeadlessScriptSetForTesting({{u"Text Properties", change ? CWShadingDlg::ShadingButton : IDOK, {}},
                                     {u"Text Properties", IDOK, {}}});
        EXPECT_EQ(sheet.DoModal(), 1);
        EXPECT_EQ(sheet.m_in.shading, change ? &record : nullptr) << change;
        EXPECT_EQ(record.density, change ? 100 : 10);
    }
}

TEST_F(ShadingPage, ThePreviewShowsThePageItsShadowTheShadingAndTheTextBars)
{
    WShading solid{RGB(255, 255, 255), RGB(0, 0, 200), 100, 1};
    CWShadingPreview preview;
    preview.m_pShading = &solid;
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 152, 152);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    preview.Paint(dc, RECT{0, 0, 152, 152});
    // R = (0, 0, 150, 150); the shading inset by 30 each way; the bars start at its top.
    EXPECT_EQ(::GetPixel(dc, 0, 75), RGB(0, 0, 0));      // the page's frame
    EXPECT_EQ(::GetPixel(dc, 10, 75), RGB(255, 255, 255)); // the page
    EXPECT_EQ(::GetPixel(dc, 150, 75), RGB(0, 0, 0));     // the shadow
    EXPECT_EQ(::GetPixel(dc, 151, 1), ::GetSysColor(COLOR_BTNFACE)); // above the shadow
    EXPECT_EQ(::GetPixel(dc, 75, 100), RGB(0, 0, 200));   // the shading under the bars
    EXPECT_EQ(::GetPixel(dc, 40, 32), RGB(128, 128, 128)); // the first bar
    EXPECT_EQ(::GetPixel(dc, 33, 32), RGB(0, 0, 200));    // left of the indented first bar
    EXPECT_EQ(::GetPixel(dc, 100, 52), RGB(0, 0, 200));   // right of the short last bar
    // No shading: the page shows through.
    WShading none{};
    preview.m_pShading = &none;
    preview.Paint(dc, RECT{0, 0, 152, 152});
    EXPECT_EQ(::GetPixel(dc, 75, 100), RGB(255, 255, 255));
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::ReleaseDC(nullptr, screen);
}
