// Textures, pictures and their placeholder in cell backgrounds and picture border lines: their
// records read back byte for byte, and they draw their pixels into the cell.
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/FrameLine.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableItem.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfc/AfxResource.h"

#include <array>

namespace {

using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

constexpr COLORREF Blue = RGB(0, 0, 255);

COLORREF Halves(int x, int) { return x < 2 ? RGB(255, 0, 0) : RGB(0, 160, 0); }

class CellPictures : public qvwtest::WriteTest {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        s_pictures = qvwtest::RegisterPictureObject(s_cookie);
    }
    static void TearDownTestSuite()
    {
        if (s_pictures)
            CoRevokeClassObject(s_cookie);
        s_pictures = false;
        CoUninitialize();
    }
    void SetUp() override
    {
        WriteTest::SetUp();
        language = ::LoadLibraryW(u"QVEnu.dll");
        oldResources = AfxGetResourceHandle();
        if (language)
            AfxSetResourceHandle(language);
        doc = new CWDocument;
        doc->recordUndo = 0;
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        AfxSetResourceHandle(oldResources);
        if (language)
            ::FreeLibrary(language);
        WriteTest::TearDown();
    }
    // One 400 x 200 cell drawn at (100, 100) on a blue 96-dpi canvas in MM_LOMETRIC; the cell's
    // top-left pixel goes to origin.
    void DrawCell(CTableItemCell*& cell, CTable*& table)
    {
        table = new CTable;
        auto* row = new TableRow(table, 200);
        row->m_nRule = TableRow::Exact;
        table->m_rows.push_back(row);
        cell = new CTableItemCell(row, 400);
        row->AddItem(cell);
        cell->SetContent(new CWTableCellContent(doc->GetMainBody(), cell, 400, 200));
    }
    struct Canvas {
        Canvas()
        {
            dc = CreateCompatibleDC(nullptr);
            bitmap = CreateCompatibleBitmap(GetDC(nullptr), 300, 200);
            old = SelectObject(dc, bitmap);
            HBRUSH brush = CreateSolidBrush(Blue);
            RECT all{0, 0, 300, 200};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        }
        ~Canvas()
        {
            SelectObject(dc, old);
            DeleteObject(bitmap);
            DeleteDC(dc);
        }
        Canvas(const Canvas&) = delete;
        Canvas& operator=(const Canvas&) = delete;
        // Draws the table and answers the device pixel where the cell's background starts.
        POINT Draw(CTable* table)
        {
            SetMapMode(dc, MM_LOMETRIC);
            table->Draw(dc, 0, -1, 100, 100, 0);
            POINT corner{101, -101};
            LPtoDP(dc, &corner, 1);
            SetMapMode(dc, MM_TEXT);
            return corner;
        }
        HDC dc = nullptr;
        HBITMAP bitmap = nullptr;
        HGDIOBJ old = nullptr;
    };
    // The pixel colour of a bitmap resource.
    static COLORREF ResourcePixel(UINT id, int x, int y)
    {
        CBitmap bitmap;
        if (!bitmap.LoadBitmap(id))
            return CLR_INVALID;
        HDC memory = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(memory, bitmap.GetSafeHandle());
        const COLORREF c = GetPixel(memory, x, y);
        SelectObject(memory, old);
        DeleteDC(memory);
        return c;
    }
    CWDocument* doc = nullptr;
    HMODULE language = nullptr;
    HINSTANCE oldResources = nullptr;
    static inline bool s_pictures = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

TEST_F(CellPictures, TexturesAndTheMissingPictureTileAtTheirPixelSize)
{
    if (!language)
        GTEST_SKIP() << "QVEnu.dll is not built";
    struct Case {
        CWTableCellBackground* background;
        UINT bitmap;
    } cases[] = {
        {new CWTableCellBackgroundTexture(18, 14200), 14200},
        {new CWTableCellBackgroundTexture(29, 14203), 14203},
        {new CWTableCellBackgroundPicture(nullptr), 14212},
    };
    for (const Case& c : cases) {
        CTableItemCell* cell = nullptr;
        CTable* table = nullptr;
        DrawCell(cell, table);
        cell->SetBackground(c.background);
        Canvas canvas;
        const POINT at = canvas.Draw(table);
        // Tiles of 16 pixels from the cell's inner corner, whatever the mapping's scale.
        const int x0 = at.x, y0 = at.y;
        for (auto [dx, dy] : std::array<std::pair<int, int>, 4>{{{2, 3}, {5, 9}, {18, 3}, {21, 25}}})
            EXPECT_EQ(GetPixel(canvas.dc, x0 + dx, y0 + dy), ResourcePixel(c.bitmap, dx % 16, dy % 16))
                << c.bitmap << " at " << dx << "," << dy;
        table->Release();
    }
}

TEST_F(CellPictures, PictureBackgroundsAndLinesReadBackAndDrawTheirPixels)
{
    if (!s_pictures)
        GTEST_SKIP() << "the graphics component is not built beside the tests";
    auto* holder = new CWQVImage(new GImage(0, qvwtest::MakeDib(4, 2, Halves), nullptr));
    auto* background = new CWTableCellBackgroundPicture(holder);
    background->AddRef();
    const auto record = StoreBytes([&](CArchive& ar) { background->Save(ar); });
    CWTableCellBackground* back = nullptr;
    LoadBytes(record, [&](CArchive& ar) { back = CWTableCellBackground::Load(ar); });
    ASSERT_NE(back, nullptr);
    back->AddRef();
    EXPECT_EQ(back->kind, 30);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { back->Save(ar); }), record);

    // A picture line keeps its picture the same way.
    TableBorderLine line(RGB(0, 0, 0), 10);
    line.SetLineType(32);
    line.SetPicture(holder);
    const auto lineRecord = StoreBytes([&](CArchive& ar) { line.Save(ar); });
    TableBorderLine lineBack(RGB(0, 0, 0), 0);
    LoadBytes(lineRecord, [&](CArchive& ar) { lineBack.Load(ar); });
    ASSERT_NE(lineBack.picture, nullptr);
    EXPECT_NE(dynamic_cast<GImage*>(lineBack.picture->GetPicture()), nullptr);
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { lineBack.Save(ar); }), lineRecord);

    // The background read back stretches its picture over the cell: red left, green right.
    CTableItemCell* cell = nullptr;
    CTable* table = nullptr;
    DrawCell(cell, table);
    cell->SetBackground(back);
    Canvas canvas;
    const POINT at = canvas.Draw(table);
    auto near = [&](int x, int y, COLORREF c) {
        const COLORREF p = GetPixel(canvas.dc, x, y);
        return std::abs(int(GetRValue(p)) - GetRValue(c)) < 80 && std::abs(int(GetGValue(p)) - GetGValue(c)) < 80 &&
               std::abs(int(GetBValue(p)) - GetBValue(c)) < 80;
    };
    EXPECT_TRUE(near(at.x + 20, at.y + 40, RGB(255, 0, 0)));
    EXPECT_TRUE(near(at.x + 130, at.y + 40, RGB(0, 160, 0)));
    table->Release();
    back->Release();
    background->Release();
}

TEST_F(CellPictures, PictureLinesShowTheirPictureInTheirBand)
{
    if (!s_pictures || !language)
        GTEST_SKIP() << "the graphics component or QVEnu.dll is not built beside the tests";
    // A thick left picture line over a red-left, green-right picture; the other sides plain.
    CTableItemCell* cell = nullptr;
    CTable* table = nullptr;
    DrawCell(cell, table);
    TableBorderLine& left = cell->m_lines[0];
    left.SetLineType(32);
    left.width = 30; // 3 mm: a band of 11 device pixels at 96 dpi
    left.colour = RGB(0, 0, 0);
    left.SetPicture(new CWQVImage(new GImage(0, qvwtest::MakeDib(4, 2, Halves), nullptr)));
    Canvas canvas;
    const POINT at = canvas.Draw(table);
    // The band at the left edge shows the picture's left (red) part; inside the cell, no picture.
    // (Stretching smooths the picture's edge towards dark: red dominates.)
    const COLORREF band = GetPixel(canvas.dc, at.x + 2, at.y + 40);
    EXPECT_TRUE(GetRValue(band) > 100 && GetGValue(band) < 60 && GetBValue(band) < 60) << std::hex << band;
    EXPECT_EQ(GetPixel(canvas.dc, at.x + 100, at.y + 40), Blue);
    // Without its picture the line shows the placeholder tiles (grey and white).
    left.SetPicture(nullptr);
    Canvas again;
    const POINT at2 = again.Draw(table);
    const COLORREF p = GetPixel(again.dc, at2.x + 2, at2.y + 40);
    EXPECT_TRUE(p == RGB(192, 192, 192) || p == RGB(255, 255, 255)) << std::hex << p;
    table->Release();
}
