// Pictures in the line: sizes, the three record forms, drawing, and embedded objects turned into
// pictures; the stored PNG opens in PIL with the same pixels.
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/fields/GraphicField.h"
#include "apps/qvwrite/fields/Ole.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/ClipboardDocument.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/msgraphic/ZuzudoViduGraphic.h"
#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/tests/PictureTestEnv.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FieldOps.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using qvwtest::Bytes;
using qvwtest::DibPixel;
using qvwtest::MakeDib;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;

// In a 4 x 2 picture this gives a red upper left, a blue lower left and a green right half, with y
// counted from the top. Rows in the wrong order would swap red and blue, and a mirrored picture
// would move the green to the left, so a few pixels are enough to check orientation.
COLORREF Quadrants(int x, int y) { return x < 2 ? (y < 1 ? RGB(255, 0, 0) : RGB(0, 0, 255)) : RGB(0, 160, 0); }

// The suite registers the picture object's class once, and each test gets a new document whose
// text starts with character 1. That character stands at position 0, the position given to the
// fields in these tests. The readiness flag and the registration cookie are static because suite
// set-up runs before any fixture object exists.
class Pictures : public qvwtest::WriteTest {
protected:
    static void SetUpTestSuite()
    {
        // COM has to be initialised before the class is registered; the teardown runs in the
        // opposite order and revokes the class before it uninitialises COM.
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
        WriteTest::SetUp();
        // A skip here returns from the set-up with doc and body still null, and the test body does
        // not run.
        if (!s_ready)
            GTEST_SKIP() << "the graphics component is not built beside the tests";
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
        body->InsertText(0, u"\1x", nullptr, FALSE);
    }
    void TearDown() override
    {
        // GoogleTest calls the teardown even after a skip in the set-up, so doc can be null here.
        // Documents are ended through OnCloseDocument and not deleted directly.
        if (doc)
            doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // The record of a picture as the field list stores it, without the kind byte.
    static std::vector<BYTE> Record(GImage& image)
    {
        auto bytes = StoreBytes([&](CArchive& ar) { image.Store(ar); });
        // Store writes the kind byte first, while Load expects a record that starts after it.
        // Dropping the byte makes the result usable for both comparing and loading.
        return std::vector<BYTE>(bytes.begin() + 1, bytes.end());
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    static inline bool s_ready = false;
    static inline DWORD s_cookie = 0;
};

} // namespace

// Each side is held between 25 and 2540 on its own, and the proportion is not kept: 3000 x 10
// becomes 2540 x 25. Zero and negative sizes rise to 25, and the limits themselves pass unchanged.
// Sizes are in 0.1 mm, so 2540 is 254 mm.
TEST_F(Pictures, SizesStayWithinTheirLimits)
{
    GImage image(0, body);
    struct Case {
        int w, h, expectW, expectH;
    } cases[] = {{3000, 10, 2540, 25}, {25, 2540, 25, 2540}, {-5, 0, 25, 25}, {400, 300, 400, 300}};
    for (const Case& c : cases) {
        image.SetSize(c.w, c.h);
        EXPECT_EQ(image.m_nWidth, c.expectW);
        EXPECT_EQ(image.m_nHeight, c.expectH);
    }
}

TEST_F(Pictures, PngRecordsKeepThePixelsAndPilReadsThem)
{
    const auto dib = MakeDib(4, 2, Quadrants);
    GImage image(0, dib, body);
    image.SetSize(400, 200);
    const auto record = Record(image);
    // Position, width and height take four bytes each and sixteen zero bytes follow, 28 in all.
    // The picture's byte count is then at 28 to 31, its extension at 32 to 36 and its data from 37
    // on.
    const auto head = Bytes().u32(0).u32(400).u32(200).zeros(16).b;
    // The 4, 5 and 8 are the count, the extension and the signature that opens a PNG. This must be
    // fatal, since the lines below index the record without further checks.
    ASSERT_GT(record.size(), head.size() + 4 + 5 + 8);
    EXPECT_EQ(std::vector<BYTE>(record.begin(), record.begin() + long(head.size())), head);
    // The count is little-endian. The top byte is widened before its shift, because a value of
    // 0x80 or more moved up by 24 bits does not fit a positive int.
    const size_t n = record[28] | record[29] << 8 | record[30] << 16 | size_t(record[31]) << 24;
    // The length 5 is given explicitly so that the closing zero byte is part of the comparison.
    EXPECT_EQ(std::string(record.begin() + 32, record.begin() + 37), std::string(".png\0", 5));
    // The count covers the picture data alone, without the extension, and nothing follows the
    // data.
    EXPECT_EQ(record.size(), 37 + n);
    const std::vector<BYTE> png(record.begin() + 37, record.end());
    // A PNG starts with a byte that is not a letter, so the name is at bytes 1 to 3.
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");

    GImage back(0, body);
    LoadBytes(record, [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.m_nWidth, 400);
    const auto pixels = back.GetDib();
    // A DIB starts with a 40-byte header; anything shorter could not be read by DibPixel.
    ASSERT_GE(pixels.size(), 40u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(DibPixel(pixels, x, y), Quadrants(x, y)) << x << "," << y;

    // The checks on the record and the reloaded pixels have already run here, so a machine without
    // Python loses just the cross-check by another decoder.
    if (!std::filesystem::exists("/usr/bin/python3"))
        GTEST_SKIP() << "no python3";
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("qvwimage-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "payload.png";
    // The stream is a temporary, closed at the end of this statement, so the whole file is written
    // before Python opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    // The shell passes the script in double quotes, so the script itself uses single ones. Its
    // line breaks are real, as try and except need them. Converting to RGB gives three values per
    // pixel whatever mode the PNG was stored in.
    const std::string cmd = "/usr/bin/python3 -c \"import sys\ntry:\n from PIL import Image\nexcept ImportError:\n "
                            "print('skip'); sys.exit()\nim = Image.open(sys.argv[1]).convert('RGB')\nprint(im.size, "
                            "[im.getpixel((x, y)) for y in range(2) for x in range(4)])\" " +
                            file.string();
    std::string out;
    // If the command cannot be started, out stays empty and the comparison at the end fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    // The directory goes before the skip and the comparison, so neither outcome leaves it behind.
    std::filesystem::remove_all(dir);
    if (out.rfind("skip", 0) == 0)
        GTEST_SKIP() << "python3-pil is missing";
    // The script runs through y outside and x inside, so the upper row comes first: two red, two
    // green, then two blue, two green.
    EXPECT_EQ(out, "(4, 2) [(255, 0, 0), (255, 0, 0), (0, 160, 0), (0, 160, 0), (0, 0, 255), (0, 0, 255), (0, 160, 0), "
                   "(0, 160, 0)]\n");
}

TEST_F(Pictures, BitmapAndOlderRecordsReadBack)
{
    const auto dib = MakeDib(4, 2, Quadrants);
    // Each call builds a fresh head, so what is appended to one record does not reach the others.
    auto head = [] { return Bytes().u32(0).u32(300).u32(150).zeros(16); };
    Bytes withBmp = head();
    // As with PNG, the count leaves out the five extension bytes.
    withBmp.u32(unsigned(dib.size())).ansi(".bmp", 5);
    withBmp.b.insert(withBmp.b.end(), dib.begin(), dib.end());
    Bytes older = head();
    // The older form has no extension: the DIB follows the count directly. The heads are built
    // alike, so the reader can tell the forms apart just by what comes after the count.
    older.u32(unsigned(dib.size()));
    older.b.insert(older.b.end(), dib.begin(), dib.end());
    for (Bytes* record : {&withBmp, &older}) {
        // A marker after the record shows that reading stopped at its end.
        record->u8(0xA5);
        GImage back(0, body);
        BYTE after = 0;
        LoadBytes(record->b, [&](CArchive& ar) {
            back.Load(ar);
            ar >> after;
        });
        // Reading too few or too many bytes would put something else in the marker's place, and in
        // a field list it would shift every record that follows.
        EXPECT_EQ(after, 0xA5);
        EXPECT_EQ(back.m_nHeight, 150);
        const auto pixels = back.GetDib();
        ASSERT_GE(pixels.size(), 40u);
        // Both pixels are from the lower row, where a picture read upside down would show red
        // instead of blue at the left.
        EXPECT_EQ(DibPixel(pixels, 3, 1), RGB(0, 160, 0));
        EXPECT_EQ(DibPixel(pixels, 0, 1), RGB(0, 0, 255));
    }
    // Fewer picture bytes than counted is damage.
    Bytes cut = head();
    // The record promises 5000 bytes and holds 10. Load has to raise an archive exception and not
    // accept the short picture.
    cut.u32(5000).ansi(".png", 5).zeros(10);
    GImage damaged(0, body);
    EXPECT_TRUE(qvwtest::ThrowsArchive([&] { LoadBytes(cut.b, [&](CArchive& ar) { damaged.Load(ar); }); }));
}

TEST_F(Pictures, AnEmptyPictureStillWritesARecordThatReadsBack)
{
    GImage empty(0, body);
    empty.SetSize(100, 100);
    const auto record = Record(empty);
    // Without pixels the count is 0, but the extension is still written, so the record keeps the
    // full 37 bytes before the data and a reader needs no special case.
    EXPECT_EQ(record, Bytes().u32(0).u32(100).u32(100).zeros(16).u32(0).ansi(".png", 5).b);
    // In a field list: the count holds and the list reads back with the picture in place.
    body->InsertField(new GImage(0, MakeDib(4, 2, Quadrants), body), FALSE);
    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    // The list is read into a second document, whose text also has character 1 at position 0,
    // where the stored picture belongs.
    CWDocument* other = new CWDocument;
    CTextBody* target = other->GetMainBody();
    target->InsertText(0, u"\1x", nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 1);
    auto* picture = dynamic_cast<GImage*>(target->fields[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->HasPicture());
    other->OnCloseDocument();
}

TEST_F(Pictures, AResizeUndoesAndRedoesAsOneSwapOfSizes)
{
    // The body keeps the inserted field, so the test does not delete it, and the pointer stays
    // usable for the checks below.
    auto* image = new GImage(0, MakeDib(4, 2, Quadrants), body);
    body->InsertField(image, FALSE);
    image->SetSize(500, 300);
    const int index = body->FindFieldIndexAt(0);
    ASSERT_GE(index, 0);
    // The operation has to be made before the new size is set, because it takes the size it finds,
    // here 500 x 300. Each undo or redo then swaps the held size with the image's: the first undo
    // gives 500 x 300 and leaves 800 x 600 for the redo.
    CWOpResize resize(index, body, 0);
    image->SetSize(800, 600);
    const SIZE expected[] = {{500, 300}, {800, 600}, {500, 300}};
    for (int step = 0; step < 3; ++step) {
        // Even steps undo and odd steps redo; 1 reports that the swap was done.
        ASSERT_EQ(step % 2 == 0 ? resize.Undo() : resize.Redo(), 1) << step;
        EXPECT_EQ(image->m_nWidth, expected[step].cx) << step;
        EXPECT_EQ(image->m_nHeight, expected[step].cy) << step;
        // A step must leave the layout lock as it found it, at 0.
        EXPECT_EQ(doc->layoutLock, 0) << step;
    }
    // An object that is no longer there is not resized.
    CWOpResize gone(index + 5, body, 0);
    // With no field at the index, both directions report 0.
    EXPECT_EQ(gone.Undo(), 0);
    EXPECT_EQ(gone.Redo(), 0);
}

TEST_F(Pictures, DrawsStretchedOnTheBaselineAndFitsTheColumn)
{
    auto* image = new GImage(0, MakeDib(4, 2, Quadrants), body);
    body->InsertField(image, FALSE);
    image->SetSize(800, 400);
    // The column is made half as wide as the picture. Measure then reduces both sides by the same
    // factor, from 800 x 400 to 400 x 200, unlike SetSize, which limits each side alone.
    for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
        body->columnBlocks[b].columns[0][0] = 400;
    body->ReformatParagraphAt(0);
    SIZE size{};
    int ascent = 0;
    image->Measure(size, nullptr, ascent, 0);
    EXPECT_EQ(size.cx, 400);
    EXPECT_EQ(size.cy, 200);
    // The ascent equals the full height, so the picture stands on the baseline with nothing below
    // it.
    EXPECT_EQ(ascent, 200);

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(GetDC(nullptr), 300, 200);
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all{0, 0, 300, 200};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    // 0.1 mm with y upward, as pages are drawn: 400 x 200 becomes 40 x 20 pixels at 254 dpi.
    SetMapMode(dc, MM_ANISOTROPIC);
    // 254 units map to 25 pixels and the negative height turns y upward. The baseline at -1000
    // falls at 1000 * 25 / 254 = 98.4 pixels from the top, and the picture's top at -800 falls at
    // 78.7.
    SetWindowExtEx(dc, 254, -254, nullptr);
    SetViewportExtEx(dc, 25, 25, nullptr);
    MoveToEx(dc, 0, -1000, nullptr);
    image->Draw(dc, FALSE, 1, nullptr);
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    // Drawing moves the current position right by the drawn width and leaves it on the baseline,
    // where the next piece of the line starts.
    EXPECT_EQ(at.x, 400);
    EXPECT_EQ(at.y, -1000);
    // With y upward the top is the larger value: -1000 + 200 = -800.
    EXPECT_EQ(image->m_rcDraw.top, -800);
    EXPECT_EQ(image->m_rcDraw.bottom, -1000);
    // GetPixel takes logical coordinates, so the mapping goes back to pixels before the probes.
    SetMapMode(dc, MM_TEXT);
    // Baseline at pixel row 98: the picture's upper rows red, its lower rows blue, right half green.
    // Smoothed when stretched: near the source colours.
    auto near = [&](int x, int y, COLORREF c) {
        const COLORREF p = GetPixel(dc, x, y);
        return std::abs(int(GetRValue(p)) - GetRValue(c)) < 80 && std::abs(int(GetGValue(p)) - GetGValue(c)) < 80 &&
               std::abs(int(GetBValue(p)) - GetBValue(c)) < 80;
    };
    EXPECT_TRUE(near(5, 81, RGB(255, 0, 0)));
    EXPECT_TRUE(near(5, 95, RGB(0, 0, 255)));
    EXPECT_TRUE(near(35, 90, RGB(0, 160, 0)));
    // Row 75 lies above the picture's top edge and must still show the white background.
    EXPECT_EQ(GetPixel(dc, 5, 75), RGB(255, 255, 255));
    // GDI does not delete a bitmap while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// The object has no item behind it and still gives a picture. 254 units are one inch, drawn 192
// pixels wide, twice 96 dpi. Ten inches would need 1920 pixels at that rate, but the expected 960
// is plain 96 dpi.
TEST_F(Pictures, AnEmbeddedObjectBecomesAPictureOfItsSize)
{
    GOle ole(0, nullptr, body);
    struct Case {
        int w, h, dibW;
    } cases[] = {{254, 127, 192}, {2540, 254, 960}};
    for (const Case& c : cases) {
        ole.m_nWidth = c.w;
        ole.m_nHeight = c.h;
        std::unique_ptr<GImage> image(ole.ToImage());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->m_nWidth, c.w);
        EXPECT_EQ(image->m_nHeight, c.h);
        const auto dib = image->GetDib();
        ASSERT_GE(dib.size(), 40u);
        // The width is at offset 4 of the DIB header; its two low bytes are enough for these
        // sizes.
        EXPECT_EQ(int(dib[4] | dib[5] << 8), c.dibW);
    }
}

TEST_F(Pictures, AnOlderGraphicIsStoredAsAPictureOfItsSize)
{
    // Header, extent 0..1000 both ways, a red solid brush, a null pen and a rectangle over the
    // graphic's left half.
    Bytes data;
    // Each record is a 16-bit kind, a byte with the length of its data, and the data. Here the
    // length 18 is the 17 letters of the name and the closing zero.
    data.u16(31).u8(18).ansi("MSG Graphics File", 18);
    data.u16(1).u8(12).u16(0).u16(0).u16(0).u16(0).u16(1000).u16(1000);
    // The colour bytes 0, 0, 255 come out as RGB(255, 0, 0) below, so red is stored last.
    data.u16(4).u8(7).u16(1).u8(0).u8(0).u8(255).u16(0);
    data.u16(3).u8(9).u16(5).u8(0).u8(0).u8(0).u16(1).u16(1);
    data.u16(14).u8(8).u16(0).u16(0).u16(500).u16(1000);
    // This value ends the records and is not counted itself, which leaves the five before it.
    data.u16(0xFFFF);
    std::unique_ptr<GFieldMSG> graphic;
    // The constructor reads the graphic from the archive, so the field has to be made while the
    // archive is open.
    LoadBytes(data.b, [&](CArchive& ar) { graphic = std::make_unique<GFieldMSG>(0, body, &ar); });
    ASSERT_EQ(graphic->GetGraphic()->GetRecordCount(), 5);
    graphic->SetSize(3000, 10);
    // The limits are the same as for pictures, but the size is read from the drawing rectangle.
    EXPECT_EQ(graphic->m_rcDraw.right - graphic->m_rcDraw.left, 2540);
    EXPECT_EQ(graphic->m_rcDraw.bottom - graphic->m_rcDraw.top, 25);
    graphic->SetSize(200, 100);

    // In the field list it is a picture record and reads back as a picture.
    body->InsertField(graphic.release(), FALSE);
    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    ASSERT_GT(list.size(), 5u);
    // Four bytes come before the first record, so its kind byte is at index 4.
    EXPECT_EQ(list[4], GField::Image);
    CWDocument* other = new CWDocument;
    CTextBody* target = other->GetMainBody();
    target->InsertText(0, u"\1x", nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    auto* picture = dynamic_cast<GImage*>(target->fields[0]);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->m_nWidth, 200);
    EXPECT_EQ(picture->m_nHeight, 100);
    const auto pixels = picture->GetDib();
    ASSERT_GE(pixels.size(), 40u);
    const int w = int(pixels[4] | pixels[5] << 8);
    // 200 units at twice 96 dpi: 200 * 20 * 96 / 2540 gives 151 after integer division.
    EXPECT_EQ(w, 200 * 20 * 96 / 2540);
    EXPECT_EQ(DibPixel(pixels, 3, 10), RGB(255, 0, 0));
    // The rectangle ends at 500 of 1000, so the right half has no drawing and takes the first
    // colour of the options.
    EXPECT_EQ(DibPixel(pixels, w - 3, 10), CWOptions::Get().m_colours[0]);
    other->OnCloseDocument();
}

// The same copy is made twice into the same document. While that document is not set as the
// clipboard document, the copy has a picture object of its own; once it is, both use one object.
// The pixels are equal either way.
TEST_F(Pictures, ACopyInTheClipboardDocumentSharesThePictureObject)
{
    const std::vector<BYTE> dib = MakeDib(4, 2, Quadrants);
    GImage source(0, dib, body);
    ASSERT_TRUE(source.HasPicture());
    auto* clipboard = new CWDocument;
    for (const bool isClipboard : {false, true}) {
        SetClipboardDocumentForTesting(isClipboard ? clipboard : nullptr);
        GImage copy(source, clipboard->GetMainBody());
        EXPECT_EQ(bool(copy.SharesPicture(source)), isClipboard);
        EXPECT_EQ(copy.GetDib(), source.GetDib());
    }
    // The setting is cleared before the document closes, so that it does not refer to a closed
    // document.
    SetClipboardDocumentForTesting(nullptr);
    clipboard->OnCloseDocument();
}

namespace {

// Image editing looks for its editor under this class id, so registering a factory for it decides
// which object Edit gets.
constexpr CLSID kEditorClass = qvcom::ParseGuidLiteral("AD976822-23DA-11D3-8929-0000E85E2FFF");

// An in-process stand-in for the picture editor: it records the picture it was given and the
// verbs it ran, paints itself in one colour and tells its container of changes on request.
class EditorDouble final : public IOleObject, public IDispatch, public IViewObject2 {
public:
    // Edit creates the editor internally, and this pointer is how a test reaches it. The
    // destructor clears it just when it still names the dying object, so a newer editor stays
    // reachable.
    static inline EditorDouble* s_last = nullptr;
    IDispatch* picture = nullptr; // held
    std::vector<LONG> verbs;
    COLORREF colour = RGB(0, 0, 255);
    int draws = 0;
    IAdviseSink* sink = nullptr; // held

    EditorDouble() { s_last = this; }
    ~EditorDouble()
    {
        if (picture)
            picture->Release();
        if (sink)
            sink->Release();
        if (s_last == this)
            s_last = nullptr;
    }
    // Requires a sink from Advise, as the pointer is used unchecked. The index -1 stands for the
    // whole content.
    void Changed() { sink->OnViewChange(DVASPECT_CONTENT, -1); }

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = nullptr;
        // The class has several COM bases, each with its own IUnknown. Answering that request
        // through IOleObject every time keeps the object's identity the same for a caller
        // comparing pointers.
        if (iid == IID_IUnknown || iid == IID_IOleObject)
            *pp = static_cast<IOleObject*>(this);
        else if (iid == IID_IDispatch)
            *pp = static_cast<IDispatch*>(this);
        else if (iid == IID_IViewObject || iid == IID_IViewObject2)
            *pp = static_cast<IViewObject2*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local because the member is gone after the delete.
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // IDispatch: method 2 takes the picture object.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        *n = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id != 2 || !(flags & DISPATCH_METHOD) || !params || params->cArgs != 1 ||
            params->rgvarg[0].vt != VT_DISPATCH)
            return DISP_E_MEMBERNOTFOUND;
        picture = params->rgvarg[0].pdispVal;
        // The caller owns the reference in its argument, so a picture kept beyond the call needs
        // one of its own.
        picture->AddRef();
        return S_OK;
    }

    // IViewObject2: one colour over the bounds. Drawing reports a change, as an editor that
    // repaints on every change may; the container must not take the picture again meanwhile.
    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override
    {
        ++draws;
        RECT r{bounds->left, bounds->top, bounds->right, bounds->bottom};
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        // Before Advise there is nobody to tell, and Changed would use a null sink.
        if (sink)
            Changed();
        return S_OK;
    }
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, void**) override { return E_NOTIMPL; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    // Nothing is kept from this call: changes are reported through the sink given to IOleObject's
    // Advise.
    STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
    STDMETHODIMP GetAdvise(DWORD*, DWORD*, IAdviseSink**) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, LONG, DVTARGETDEVICE*, SIZEL*) override { return E_NOTIMPL; }

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite*) override { return S_OK; }
    STDMETHODIMP GetClientSite(IOleClientSite**) override { return E_NOTIMPL; }
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override { return S_OK; }
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override
    {
        verbs.push_back(verb);
        return S_OK;
    }
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* c) override
    {
        *c = kEditorClass;
        return S_OK;
    }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return S_OK; }
    // An extent of 1000 x 500 has nothing to do with the 4 x 2 pixels of the test picture, so
    // taking the size from the editor would show.
    STDMETHODIMP GetExtent(DWORD, SIZEL* s) override
    {
        *s = SIZEL{1000, 500};
        return S_OK;
    }
    // There is room for one sink, so its cookie is a constant and Unadvise need not look at the
    // one it gets.
    STDMETHODIMP Advise(IAdviseSink* s, DWORD* c) override
    {
        if (sink)
            sink->Release();
        sink = s;
        sink->AddRef();
        *c = 1;
        return S_OK;
    }
    STDMETHODIMP Unadvise(DWORD) override
    {
        if (sink)
            sink->Release();
        sink = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD* status) override
    {
        *status = 0;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(void*) override { return E_NOTIMPL; }

private:
    ULONG m_refs = 0;
};

// The one instance is a static object in the test, so the reference counts are constants and
// nothing deletes it.
class EditorFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        *pp = iid == IID_IUnknown || iid == IID_IClassFactory ? static_cast<IClassFactory*>(this) : nullptr;
        return *pp ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown*, REFIID iid, void** pp) override
    {
        auto* o = new EditorDouble;
        // This reference keeps the new object alive during the query. On success the caller's
        // reference remains after the release; on failure the release drops the count to 0 and
        // deletes the object.
        o->AddRef();
        const HRESULT hr = o->QueryInterface(iid, pp);
        o->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

int CountItems(CWDocument* doc)
{
    int n = 0;
    POSITION pos = doc->GetStartPosition();
    while (pos)
        if (doc->GetNextItem(pos))
            ++n;
    return n;
}

// Global because the message box hook is a plain function and has no object to write to.
std::vector<std::u16string> g_messages;

// Returning IDOK at once answers the message without a box that would wait for a user.
int RecordMessage(LPCWSTR text, UINT, UINT)
{
    g_messages.emplace_back(text ? text : u"");
    return IDOK;
}

} // namespace

TEST_F(Pictures, WithoutAnEditorEditingSaysSoAndKeepsNothing)
{
    GImage image(0, MakeDib(4, 2, Quadrants), body);
    const std::vector<BYTE> before = image.GetDib();
    const int items = CountItems(doc);
    g_messages.clear();
    // The hook is in place just for this one call and is removed before the checks.
    qvmfc::SetMessageBoxHook(&RecordMessage);
    // No factory is registered for the editor class here, so creation fails, and Edit hands that
    // error on after its one message.
    EXPECT_EQ(image.Edit(nullptr), REGDB_E_CLASSNOTREG);
    qvmfc::SetMessageBoxHook(nullptr);
    EXPECT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(image.GetEditItem(), nullptr);
    EXPECT_EQ(CountItems(doc), items);
    // A change report without an editor must leave the pixels alone.
    image.OnEditorChanged();
    EXPECT_EQ(image.GetDib(), before);
}

TEST_F(Pictures, TheEditorGetsThePictureAndItsChangesBecomeThePixels)
{
    static EditorFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kEditorClass, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    const int items = CountItems(doc);
    {
        // The inner block ends the image's life before the item count is checked again.
        GImage image(0, MakeDib(4, 2, Quadrants), body);
        // The drawing rectangle has its top above its bottom in value, as on a page with y upward.
        // The item's rectangle is expected in normal order, 0 to 50.
        image.m_rcDraw = RECT{10, 50, 110, 0};
        ASSERT_EQ(image.Edit(nullptr), S_OK);
        EditorDouble* editor = EditorDouble::s_last;
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(image.GetEditItem(), nullptr);
        EXPECT_EQ(CountItems(doc), items + 1);
        // The editor is not part of what a save writes.
        EXPECT_TRUE(image.GetEditItem()->IsBlank());
        // The editor works on the picture object itself, placed where the picture was drawn.
        EXPECT_EQ(editor->picture, static_cast<IDispatch*>(image.GetPictureObject()));
        EXPECT_EQ(CRect(image.GetEditItem()->GetRect()), CRect(10, 0, 110, 50));

        // Opened again it is shown; with Ctrl held a new editor opens in its own window.
        ASSERT_EQ(image.Edit(nullptr), S_OK);
        // Both verbs are on the same editor: the second Edit finds the existing one and does not
        // create another.
        EXPECT_EQ(editor->verbs, (std::vector<LONG>{OLEIVERB_PRIMARY, OLEIVERB_SHOW}));

        // A change: the editor's picture at the picture's own pixel size, taken once.
        editor->Changed();
        // The editor reports a change from inside its own Draw. A count of 1 shows that this
        // nested report did not start a second drawing, which would otherwise repeat without end.
        EXPECT_EQ(editor->draws, 1);
        const std::vector<BYTE> dib = image.GetDib();
        ASSERT_GE(dib.size(), 40u);
        // These two pixels were red and green before, so blue can have come just from the editor.
        EXPECT_EQ(DibPixel(dib, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(DibPixel(dib, 3, 1), RGB(0, 0, 255));
        LONG w = 0, h = 0;
        image.GetPictureObject()->get_Width(&w);
        image.GetPictureObject()->get_Height(&h);
        EXPECT_EQ(w, 4);
        EXPECT_EQ(h, 2);
    }
    // The picture takes its editor item with it.
    EXPECT_EQ(CountItems(doc), items);
    {
        GImage image(0, MakeDib(4, 2, Quadrants), body);
        // The key state follows the messages a window takes.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = u"QvPictureEditTest";
        RegisterClassW(&wc);
        HWND window = CreateWindowExW(0, u"QvPictureEditTest", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                      nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // Key input goes to the window with the focus, and pumping the messages brings the key
        // state up to date before Edit reads it.
        SetFocus(window);
        TestInputKey(VK_CONTROL, TRUE);
        TestPumpMessages();
        // The result is checked later, so that a failure cannot leave Ctrl held or the window open
        // for the tests that follow.
        const HRESULT hr = image.Edit(nullptr);
        TestInputKey(VK_CONTROL, FALSE);
        TestPumpMessages();
        DestroyWindow(window);
        ASSERT_EQ(hr, S_OK);
        // The new editor ran the open verb alone, without the primary verb used for editing in
        // place.
        EXPECT_EQ(EditorDouble::s_last->verbs, (std::vector<LONG>{OLEIVERB_OPEN}));
    }
    // The class must not stay registered, because the test without an editor relies on finding
    // none.
    CoRevokeClassObject(cookie);
}
