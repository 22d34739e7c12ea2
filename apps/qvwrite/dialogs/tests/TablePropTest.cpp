// The table properties sheet: side buttons, the line it makes, margins and backgrounds.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/TablePropSheet.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/win/Utf.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace wpdtest;

namespace {
class TableProps : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        CWOptions::Get().m_nUnits = 1;
        input.colour = RGB(10, 20, 30);
        input.type = 5;
        input.width = 0;
    }
    TableBorderInput input;
};
} // namespace

TEST_F(TableProps, OkWithoutTouchingTheSidesSetsAllFour)
{
    CWTablePropertiesSheet sheet(input);
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(sheet.m_border->Sides(), (std::array<int, 4>{1, 1, 1, 1}));
    EXPECT_EQ(sheet.m_border->m_wholeTable, 0);
    // A width of 0 shows empty; the line keeps the width its type starts with.
    EXPECT_EQ(sheet.m_border->m_width.GetEditText(), u"");
    const TableBorderLine line = sheet.m_border->MakeLine();
    EXPECT_EQ(line.type, 5);
    EXPECT_EQ(line.width, 3);
    EXPECT_EQ(line.colour, RGB(10, 20, 30));
    EXPECT_NE(line.strip, nullptr);
}

TEST_F(TableProps, SideButtonsAndTheWholeTable)
{
    CWTablePropertiesSheet sheet(input);
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55547, u"1"}, {55444, u"25"}}}});
    // All off; then the pages' buttons as the user presses them.
    CWTableBorderOption& page = *sheet.m_border;
    page.PressButton(4);
    EXPECT_EQ(page.Sides(), (std::array<int, 4>{0, 0, 0, 0}));
    page.PressButton(1);
    EXPECT_EQ(page.Sides(), (std::array<int, 4>{1, 1, 0, 0}));
    page.PressButton(6);
    page.PressButton(2);
    EXPECT_EQ(page.Sides(), (std::array<int, 4>{0, 1, 1, 0}));
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(page.m_wholeTable, 1);
    EXPECT_EQ(page.MakeLine().width, 25);
}

TEST_F(TableProps, BackgroundsAndMargins)
{
    CWTablePropertiesSheet sheet(input);
    CWTableCellsOption& cells = *sheet.m_cells;
    auto pattern = [&](int item) {
        int cls = -1;
        auto* values = static_cast<CWTableCellBackgroundShadeStyle::Values*>(cells.m_list.Background(item)->GetData(cls));
        EXPECT_EQ(cls, 0);
        return std::pair<int, int>{values->percent, values->shading};
    };
    EXPECT_EQ(pattern(0), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(pattern(12), (std::pair<int, int>{90, 1}));
    EXPECT_EQ(pattern(16), (std::pair<int, int>{100, 5}));
    EXPECT_EQ(pattern(17), (std::pair<int, int>{100, 7}));
    EXPECT_EQ(cells.m_list.Background(18)->kind, 18);
    EXPECT_EQ(cells.m_list.Background(30)->kind, 30);
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55519, u"30"}, {55522, u"90"}, {55527, u"17"}, {55546, u"1"}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(cells.m_margins[0], 30);
    EXPECT_EQ(cells.m_margins[1], 0);
    EXPECT_EQ(cells.m_margins[3], 50); // at most 5 mm
    EXPECT_EQ(cells.m_wholeTable, 1);
    ASSERT_NE(cells.GetSelectedBackground(), nullptr);
    EXPECT_EQ(cells.GetSelectedBackground()->kind, 17);
}

TEST_F(TableProps, PickedColoursReachEveryBackground)
{
    CWTablePropertiesSheet sheet(input);
    CPropertySheet host(u"Cells");
    host.AddPage(sheet.m_cells.get());
    ASSERT_TRUE(host.Create(frame));
    CWTableCellsOption& cells = *sheet.m_cells;
    cells.SendMessage(CPN_SELENDOK, WPARAM(RGB(1, 2, 3)), 55529);
    cells.SendMessage(CPN_SELENDOK, WPARAM(RGB(4, 5, 6)), 55531);
    EXPECT_EQ(cells.m_list.Background(3)->GetBackColor(), RGB(1, 2, 3));
    EXPECT_EQ(cells.m_list.Background(17)->GetForeColor(), RGB(4, 5, 6));
    EXPECT_EQ(cells.m_list.Background(20)->GetBackColor(), 0xFFFFFFu); // textures keep theirs
    host.DestroyWindow();
}

TEST(TablePreview, BandsByLineType)
{
    struct Case {
        int type, band;
    };
    for (Case c : {Case{0, 0}, Case{4, 0}, Case{5, 3}, Case{7, 5}, Case{16, 5}, Case{19, 8}, Case{14, 6},
                   Case{13, 7}, Case{17, 11}, Case{18, 10}, Case{32, 10}})
        EXPECT_EQ(TableLineBandHeight(c.type), c.band) << c.type;
    const RECT right = CWTableBorderOption::PreviewBand(1, 17, POINT{300, 80});
    EXPECT_EQ(right.left, 300 + 135 - 11);
    EXPECT_EQ(right.bottom, 80 + 135);
    const RECT top = CWTableBorderOption::PreviewBand(2, 5, POINT{300, 80});
    EXPECT_EQ(top.bottom - top.top, 3);
}

namespace {

// The picture line and background, with the graphics component's picture object.
class TablePictures : public TableProps {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_ready = qvwtest::RegisterPictureObject(s_cookie);
    }
    static void TearDownTestSuite()
    {
        if (s_ready)
            CoRevokeClassObject(s_cookie);
        s_ready = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        TableProps::SetUp();
        if (IsSkipped())
            return;
        if (!s_ready)
            GTEST_SKIP() << "the graphics component is not built beside the tests";
        dir = std::filesystem::temp_directory_path() / ("qvw-table-pictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        picture = (dir / "tile.png").string();
        GImage source(0, qvwtest::MakeDib(4, 2, [](int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 0, 255); }),
                      nullptr);
        ASSERT_TRUE(source.SavePicture(CString(qvwin::FromUtf8(picture).c_str())));
        notPicture = (dir / "words.png").string();
        std::ofstream(notPicture) << "not a picture";
        doc = new CWDocument;
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        TableProps::TearDown();
    }
    static std::u16string Wide(const std::string& s) { return qvwin::FromUtf8(s); }
    static inline bool s_ready = false;
    static inline DWORD s_cookie = 0;
    std::filesystem::path dir;
    std::string picture, notPicture;
    CWDocument* doc = nullptr;
};

} // namespace

TEST_F(TablePictures, APictureLineTakesTheChosenFileAndFallsBackWithoutOne)
{
    struct Case {
        std::string file;
        int type;
        bool hasPicture;
    };
    for (const Case& c : {Case{picture, 32, true}, Case{notPicture, 31, false}}) {
        input.body = doc->GetMainBody();
        CWTablePropertiesSheet sheet(input);
        HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55439, u"32"}}},
                                     {u"Insert Picture", IDOK, {{0x047c /* cmb13 */, Wide(c.file)}}}});
        EXPECT_EQ(sheet.DoModal(), IDOK);
        const TableBorderLine line = sheet.m_border->MakeLine();
        EXPECT_EQ(line.type, c.type) << c.file;
        EXPECT_EQ(line.picture != nullptr, c.hasPicture) << c.file;
        if (c.hasPicture) {
            ASSERT_NE(line.picture->GetPicture(), nullptr);
            EXPECT_EQ(line.picture->GetPicture()->m_nKind, GField::Image);
        }
    }
}

TEST_F(TablePictures, ThePictureBackgroundTakesTheChosenFile)
{
    CWTablePropertiesSheet sheet(input);
    sheet.m_cells->InitFromCell(doc->GetMainBody(), nullptr);
    CWTableCellBackground* before = sheet.m_cells->m_list.Background(30);
    HeadlessScriptSetForTesting({{u"Table Properties", IDOK, {{55527, u"30"}}},
                                 {u"Insert Picture", IDOK, {{0x047c /* cmb13 */, Wide(picture)}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    CWTableCellBackground* chosen = sheet.m_cells->GetSelectedBackground();
    ASSERT_NE(chosen, nullptr);
    EXPECT_NE(chosen, before);
    EXPECT_EQ(chosen->kind, 30);
    int cls = -1;
    auto* image = static_cast<CWQVImage*>(chosen->GetData(cls));
    EXPECT_EQ(cls, 2);
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetPicture(), nullptr);
}

TEST_F(TableProps, SideButtonsShowTheirPicturesAndTheirState)
{
    CWTablePropertiesSheet sheet(input);
    CPropertySheet host(u"Borders");
    host.AddPage(sheet.m_border.get());
    ASSERT_TRUE(host.Create(frame));
    CWTableBorderOption& page = *sheet.m_border;
    for (int b = 0; b < 8; ++b) {
        ASSERT_TRUE(page.m_pictures.HasPicture(b)) << CWTableBorderOption::ButtonImages[b];
        HWND button = ::GetDlgItem(page.m_hWnd, CWTableBorderOption::ButtonIds[b]);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(DWORD(::GetWindowLongW(button, GWL_STYLE)) & BS_TYPEMASK, DWORD(BS_OWNERDRAW));
    }
    // The top-left corner of the left button's face: raised while off, pressed in while on.
    auto corner = [&]() {
        const int id = 55511;
        HWND button = ::GetDlgItem(page.m_hWnd, id);
        RECT client{};
        ::GetClientRect(button, &client);
        HDC screen = ::GetDC(nullptr);
        HDC dc = ::CreateCompatibleDC(screen);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_BUTTON;
        item.CtlID = UINT(id);
        item.hwndItem = button;
        item.hDC = dc;
        item.rcItem = client;
        page.SendMessage(WM_DRAWITEM, WPARAM(id), LPARAM(&item));
        const COLORREF c = ::GetPixel(dc, 0, 0);
        ::SelectObject(dc, old);
        ::DeleteObject(bitmap);
        ::DeleteDC(dc);
        ::ReleaseDC(nullptr, screen);
        return c;
    };
    const COLORREF off = corner();
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55511, BN_CLICKED), 0);
    EXPECT_EQ(page.m_buttons[2], 1);
    EXPECT_EQ(page.Sides(), (std::array<int, 4>{0, 1, 1, 1}));
    EXPECT_NE(corner(), off);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(55511, BN_CLICKED), 0);
    EXPECT_EQ(page.m_buttons[2], 0);
    EXPECT_EQ(corner(), off);
    host.DestroyWindow();
}
