/*
 * Drives the image pool through its COM interfaces: pictures go in as files, metafile objects or
 * clipboard data, are known by an id from then on, and come back as size and type, encoded bytes,
 * surfaces or picture objects. Pool objects share one store, so the tests compare with ids and
 * counts they took themselves; only the built-in patterns and textures have fixed ids. Encoded
 * bytes arrive in memory that the caller frees with CoTaskMemFree, together with the type they
 * really have. The last test runs in a process of its own, because it looks at the state before
 * the store exists.
 */
#include "TestUtil.h"

#include "support/graphics/pool/ImageStore.h"

#include "platform/com/OleCtl.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"

#include <set>

using namespace gfx_test;

namespace {

// Holds one pool object and a temporary directory for each test. The helpers turn the COM calls
// into plain values and check their result codes on the way, so a test reads as ids in and bytes
// out.
class Pool : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        pool = Create<IImageSource>(CLSID_QVImageSource);
        // A fatal failure in SetUp keeps the test body from running, so no test calls through a
        // null pool.
        ASSERT_TRUE(pool);
        dir = MakeTempDir("pool");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Writes the bytes to a file and adds that file by its path, as AddFileImage takes no bytes.
    // Tests of bad input pass the error they expect; a different result is recorded under the
    // file's name, but the test goes on with whatever id came back.
    LONG Add(const std::string& name, const std::vector<uint8_t>& bytes, LONG categories = 0,
             HRESULT expect = S_OK)
    {
        WriteFile(dir / name, bytes);
        LONG id = -1;
        EXPECT_EQ(pool->AddFileImage(CComBSTR(U16((dir / name).string()).c_str()), categories, &id), expect) << name;
        return id;
    }
    // Collects the ids one by one, in the enumerator's own order, until Next no longer delivers
    // exactly one. Tests rely on that order when they look at the front and back of the list.
    std::vector<LONG> Ids(LONG mask)
    {
        CComPtr<IEnumSourceImages> e;
        EXPECT_EQ(pool->Enum(mask, &e), S_OK);
        std::vector<LONG> out;
        LONG id;
        ULONG got = 0;
        while (e->Next(1, &id, &got) == S_OK && got == 1)
            out.push_back(id);
        return out;
    }
    // Copies the encoded picture into a vector and frees the pool's buffer. The type asked for is
    // not always the type delivered, so tests must read *actual to know what the bytes are.
    std::vector<uint8_t> Bits(LONG id, LONG type, LONG* actual)
    {
        LONG size = 0;
        BYTE* bits = nullptr;
        EXPECT_EQ(pool->SaveImageBits(id, type, actual, &size, &bits), S_OK);
        std::vector<uint8_t> out(bits, bits + size);
        CoTaskMemFree(bits);
        return out;
    }
    CComPtr<IImageSource> pool;
    std::filesystem::path dir;
};

TEST_F(Pool, PoolObjectsShareOneStoreAndTexturesStartAt48)
{
    LONG id = Add("a.png", SolidPng(30, 20, 0x336699), QVIMAGE_CAT_PICTURE);
    // A second pool object finds the id that the first one handed out, which shows that ids belong
    // to the shared store and not to the object.
    auto other = Create<IImageSource>(CLSID_QVImageSource);
    IMGINFO info{16, 0, 0, 0};
    ASSERT_EQ(other->GetImageInfo(id, &info), S_OK);
    EXPECT_EQ(info.nWidth, 30);
    EXPECT_EQ(info.nHeight, 20);
    EXPECT_EQ(info.nType, QVIMAGE_PNG);
    std::vector<LONG> textures = Ids(QVIMAGE_CAT_TEXTURE);
    ASSERT_GE(textures.size(), 8u);
    EXPECT_EQ(textures.front(), QVIMAGE_FIRST_TEXTURE_ID);
    // Strictly rising ids also rule out a texture listed twice.
    for (size_t i = 1; i < textures.size(); ++i)
        EXPECT_GT(textures[i], textures[i - 1]);
    EXPECT_GT(id, textures.back()); // pictures never take a texture's id
    // A texture added later is listed after the built-in ones.
    LONG tex = Add("t.png", SolidPng(8, 8, 0xAA5500), QVIMAGE_CAT_TEXTURE);
    EXPECT_EQ(Ids(QVIMAGE_CAT_TEXTURE).back(), tex);
    std::vector<LONG> pictures = Ids(QVIMAGE_CAT_PICTURE | QVIMAGE_CAT_TEXTURE);
    EXPECT_TRUE(std::count(pictures.begin(), pictures.end(), id));
    // The caller states the size of its structure in cb, and 8 is too small for the four fields.
    // It is set back to 16 so that the next refusal can only come from the unknown id.
    info.cb = 8;
    EXPECT_EQ(pool->GetImageInfo(id, &info), E_INVALIDARG);
    info.cb = 16;
    EXPECT_EQ(pool->GetImageInfo(999999, &info), E_INVALIDARG);
}

TEST_F(Pool, StoredBytesComeBackUnchangedAndTheFileIsReadOnce)
{
    std::vector<uint8_t> png = SolidPng(12, 9, 0x102030);
    LONG id = Add("once.png", png);
    std::filesystem::remove(dir / "once.png"); // callers delete their temporary files at once
    LONG actual = 0;
    // Asking for the type a picture already has returns the file's bytes and not a new encoding,
    // although the file itself is gone by now.
    EXPECT_EQ(Bits(id, QVIMAGE_PNG, &actual), png);
    EXPECT_EQ(actual, QVIMAGE_PNG);
    EXPECT_EQ(Bits(id, QVIMAGE_ASSTORED, &actual), png);
    // A BMP asked for as type 1 comes as PNG; as stored it stays a BMP.
    std::vector<uint8_t> bmp = Bits(id, QVIMAGE_BMP, &actual);
    // The BMP that the pool has just encoded becomes the input of the next step, so a wrong type
    // must stop the test here.
    ASSERT_EQ(actual, QVIMAGE_BMP);
    LONG fromBmp = Add("b.bmp", bmp);
    EXPECT_EQ(Bits(fromBmp, QVIMAGE_ASSTORED, &actual), bmp);
    EXPECT_EQ(actual, QVIMAGE_BMP);
    std::vector<uint8_t> asPng = Bits(fromBmp, QVIMAGE_PNG, &actual);
    EXPECT_EQ(actual, QVIMAGE_PNG);
    EXPECT_EQ(std::vector<uint8_t>(asPng.begin(), asPng.begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    // JPEG keeps its own bytes for a package's type 1.
    std::vector<uint8_t> jpeg = Bits(id, QVIMAGE_JPEG, &actual);
    ASSERT_EQ(actual, QVIMAGE_JPEG);
    LONG fromJpeg = Add("c.jpg", jpeg);
    // The request says PNG but the answer is JPEG, byte for byte. A caller that names or labels
    // the result must go by the actual type.
    EXPECT_EQ(Bits(fromJpeg, QVIMAGE_PNG, &actual), jpeg);
    EXPECT_EQ(actual, QVIMAGE_JPEG);
    LONG size = 0;
    BYTE* bits = nullptr;
    // GIF is no type this JPEG can be turned into. The failed call leaves the pointer null, so
    // there is nothing to free.
    EXPECT_EQ(pool->SaveImageBits(fromJpeg, QVIMAGE_GIF, &actual, &size, &bits), E_FAIL);
    EXPECT_EQ(bits, nullptr);
}

TEST_F(Pool, BadPicturesAddNothing)
{
    // Counted before and after instead of against a fixed number, since the shared store already
    // has entries of its own.
    size_t before = Ids(0).size();
    // A true PNG signature and a header chunk that announces 13 bytes but ends after two. The next
    // two files have no picture signature at all, which shows that the extension alone does not
    // make a picture.
    Add("bad.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0}, 0,
        CTL_E_INVALIDPICTURE);
    Add("text.bmp", std::vector<uint8_t>(100, 'x'), 0, CTL_E_INVALIDPICTURE);
    Add("empty.gif", {}, 0, CTL_E_INVALIDPICTURE);
    LONG id = -1;
    EXPECT_EQ(pool->AddFileImage(CComBSTR(u"/nonexistent/x.png"), 0, &id), STG_E_FILENOTFOUND);
    // The id is cleared on failure, from -1 to 0. Since 0 is also the id of the first fill
    // pattern, only the result code tells whether a picture was added.
    EXPECT_EQ(id, 0);
    EXPECT_EQ(pool->AddFileImage(nullptr, 0, &id), E_INVALIDARG);
    EXPECT_EQ(Ids(0).size(), before);
}

// A Windows metafile drawing one rectangle: header, window extent, rectangle, end.
std::vector<uint8_t> Wmf()
{
    std::vector<uint8_t> out;
    auto u16 = [&](int v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    };
    // The total is 9 + 5 + 7 + 3 = 24 words and the largest record has 7; both must change when a
    // record is added or resized. The comma operator runs the calls from left to right, so the
    // bytes land in the order written.
    u16(1), u16(9), u16(0x0300), u32(9 + 5 + 7 + 3), u16(0), u32(7), u16(0); // header, sizes in words
    // Record parameters are stored last first: y before x here, and bottom, right, top, left for
    // the rectangle, which thus runs from 10,10 to 90,90.
    u32(5), u16(0x020C), u16(100), u16(100);                                // SETWINDOWEXT
    u32(7), u16(0x041B), u16(90), u16(90), u16(10), u16(10);                 // RECTANGLE
    u32(3), u16(0);                                                         // EOF
    return out;
}

TEST_F(Pool, MetafileFilesOfEveryForm)
{
    std::vector<uint8_t> records = Wmf();
    // With the 12-byte lead of the size in 0.01 mm (one inch square).
    std::vector<uint8_t> lead = {0x33, 0x61, 0x70, 0x6E, 0xEC, 0x09, 0, 0, 0xEC, 0x09, 0, 0};
    lead.insert(lead.end(), records.begin(), records.end());
    // With the placeable header: a box of 100 units at 200 units an inch.
    std::vector<uint8_t> placeable = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 100, 0, 100, 0, 200, 0, 0, 0, 0, 0, 0, 0};
    placeable.insert(placeable.end(), records.begin(), records.end());
    // The widths are in pixels at 96 an inch. The lead says 0x09EC = 2540 hundredths of a
    // millimetre, one inch, so 96; the placeable box says 100 / 200 of an inch, so 48. A width of
    // 0 marks the plain form, which states no size and is not checked for one.
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        LONG width;
    } cases[] = {{"lead.wmfk", lead, 96}, {"placeable.wmf", placeable, 48}, {"plain.wmf", records, 0}};
    for (auto& c : cases) {
        LONG id = Add(c.name, c.bytes);
        IMGINFO info{16, 0, 0, 0};
        ASSERT_EQ(pool->GetImageInfo(id, &info), S_OK) << c.name;
        EXPECT_EQ(info.nType, QVIMAGE_WMF);
        if (c.width) {
            EXPECT_EQ(info.nWidth, c.width) << c.name;
        }
        LONG actual = 0;
        std::vector<uint8_t> emf = Bits(id, QVIMAGE_EMF, &actual);
        EXPECT_EQ(actual, QVIMAGE_EMF);
        // The lead or placeable header belongs to the stored bytes and must come back with them,
        // even after a conversion to EMF.
        EXPECT_EQ(Bits(id, QVIMAGE_ASSTORED, &actual), c.bytes);
    }
}

// A bare metafile (no lead) that scales its own window is the picture of that window: 120 by 104
// units at 96 an inch, a rectangle over all of it filling the raster. Such a picture (an icon of
// an embedded object) came out a few pixels wide and drew at a third of its frame.
TEST_F(Pool, BareMetafileIsThePictureOfItsWindow)
{
    std::vector<uint8_t> out;
    auto u16 = [&](int v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(int(v & 0xFFFF));
        u16(int(v >> 16));
    };
    // The two metafiles differ only in the mapping mode word, so a difference in their size can
    // come from nothing else.
    auto build = [&](bool scaled) {
        out.clear();
        // 9 + 4 + 5 + 5 + 7 + 3 = 33 words, one number for the header and one for each record
        // below.
        u16(1), u16(9), u16(0x0300), u32(9 + 4 + 5 + 5 + 7 + 3), u16(0), u32(7), u16(0);
        u32(4), u16(0x0103), u16(scaled ? MM_ANISOTROPIC : MM_TEXT); // SETMAPMODE
        u32(5), u16(0x020B), u16(0), u16(0);                         // SETWINDOWORG
        u32(5), u16(0x020C), u16(104), u16(120);                     // SETWINDOWEXT: y, x
        u32(7), u16(0x041B), u16(104), u16(120), u16(0), u16(0);     // RECTANGLE: bottom, right, top, left
        u32(3), u16(0);                                              // EOF
        return out;
    };
    auto picture = qvgfx::Picture::decode(build(true), u"icon.wmf");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 120);
    EXPECT_EQ(picture->height(), 104);
    // Half of 120 × 104 each way. The three points lie in the middle and near two opposite
    // corners, so a drawing shrunk into one corner would leave at least one of them transparent.
    auto raster = picture->raster(60, 52);
    ASSERT_TRUE(raster);
    for (auto [x, y] : {std::pair{30, 26}, std::pair{55, 47}, std::pair{4, 4}})
        EXPECT_EQ(raster->px[size_t(y) * 60 + size_t(x)] >> 24, 0xFFu) << x << "," << y;
    // In text mapping the window means nothing: the picture is what is drawn, as before.
    auto text = qvgfx::Picture::decode(build(false), u"text.wmf");
    ASSERT_TRUE(text);
    // Only a lower bound, as the size now follows from the drawn rectangle, which reaches x = 120,
    // and not from a stated window.
    EXPECT_GE(text->width(), 120);
}

TEST_F(Pool, CloneLockAndSessions)
{
    LONG id = Add("src.png", SolidPng(5, 5, 0x00FF00), QVIMAGE_CAT_PICTURE);
    LONG copy = 0;
    ASSERT_EQ(pool->CloneImage(id, nullptr, 0, &copy), S_OK);
    EXPECT_NE(copy, id);
    LONG actual = 0;
    // Both copies are compared as decoded pixels, so the test does not demand that a clone keep
    // the same encoded bytes.
    auto a = qvgfx::Picture::decode(Bits(id, QVIMAGE_PNG, &actual), u"")->raster();
    auto b = qvgfx::Picture::decode(Bits(copy, QVIMAGE_PNG, &actual), u"")->raster();
    EXPECT_EQ(a->px, b->px);
    EXPECT_EQ(pool->CloneImage(424242, nullptr, 0, &copy), E_INVALIDARG);
    // Locks are counted: one lock allows one unlock, and a further unlock answers S_FALSE, which
    // is not an error.
    EXPECT_EQ(pool->LockImage(id, 1), S_OK);
    EXPECT_EQ(pool->LockImage(id, 0), S_OK);
    EXPECT_EQ(pool->LockImage(id, 0), S_FALSE);
    EXPECT_EQ(pool->LockImage(424242, 1), E_INVALIDARG);
    // The first argument works the other way round from LockImage's flag: 0 opens a session and 1
    // closes it. The S_FALSE at the end needs every other session in this process to be closed as
    // well.
    EXPECT_EQ(pool->__lock(0, 0), S_OK);
    EXPECT_EQ(pool->__lock(1, 0), S_OK);
    EXPECT_EQ(pool->__lock(1, 0), S_FALSE); // no session open
}

TEST_F(Pool, FastGetGivesSurfacesAndMetafilesThatAttachChanges)
{
    LONG raster = Add("r.png", SolidPng(6, 4, 0x0000FF));
    IMAGEOBJECT o{};
    // The kind of object follows the stored picture: a surface for pixels, a metafile object for a
    // metafile. The type field must be checked before a pointer is used.
    ASSERT_EQ(pool->FastGetImage(raster, &o), S_OK);
    ASSERT_EQ(o.type, QVIMAGEOBJECT_SURFACE);
    LONG w = 0;
    o.pSurface->Width(&w);
    EXPECT_EQ(w, 6);

    // The picture refresh of an OLE object: a new metafile object added, then its handle put in.
    CComPtr<IMetaFile> mf = Create<IMetaFile>(CLSID_QVMetaFile);
    LONG id = 0;
    // The metafile object goes in while still empty and gets its id at once. The picture arrives
    // later through AttachHandle, on the object that FastGetImage returns for that id, and the
    // pool must then report the new size.
    ASSERT_EQ(pool->AddMetaFileImage(nullptr, mf, &id), S_OK);
    // Hundredths of a millimetre again: 2646 / 2540 × 96 is 100 pixels and 1323 gives 50.
    RECT frame{0, 0, 2646, 1323};
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    RECT box{0, 0, 100, 50};
    FillRect(rec, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    ASSERT_EQ(pool->FastGetImage(id, &o), S_OK);
    ASSERT_EQ(o.type, QVIMAGEOBJECT_METAFILE);
    EXPECT_EQ(o.pMetaFile->AttachHandle(emf), S_OK);
    DeleteEnhMetaFile(emf); // the object keeps its own copy
    IMGINFO info{16, 0, 0, 0};
    ASSERT_EQ(pool->GetImageInfo(id, &info), S_OK);
    EXPECT_EQ(info.nWidth, 100);
    EXPECT_EQ(info.nHeight, 50);
    EXPECT_EQ(info.nType, QVIMAGE_EMF);
    LONG actual = 0;
    std::vector<uint8_t> bytes = Bits(id, QVIMAGE_PNG, &actual);
    // A metafile asked for as PNG stays a metafile and comes as EMF; it is not drawn into pixels.
    EXPECT_EQ(actual, QVIMAGE_EMF);
    EXPECT_EQ(o.pMetaFile->AttachHandle(nullptr), E_INVALIDARG);
}

TEST_F(Pool, PastesClipboardPictures)
{
    // Emptying the clipboard first leaves the new format as the only one the test has put there.
    // SetClipboardData passes the memory to the system, which is why the test never frees it.
    auto put = [](UINT format, HANDLE h) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        SetClipboardData(format, h);
        CloseClipboard();
    };
    std::vector<uint8_t> png = SolidPng(7, 3, 0xFF8800);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, png.size());
    std::memcpy(GlobalLock(mem), png.data(), png.size());
    GlobalUnlock(mem);
    put(RegisterClipboardFormatW(u"PNG"), mem);
    LONG id = 0;
    // Format 0 names no format and leaves the choice to the pool, which must find the registered
    // "PNG" data.
    ASSERT_EQ(pool->PasteImage(0, &id), S_OK);
    IMGINFO info{16, 0, 0, 0};
    pool->GetImageInfo(id, &info);
    EXPECT_EQ(info.nWidth, 7);
    // A packed DIB.
    std::vector<uint8_t> dib(40 + 4 * 2 * 2, 0);
    // The header fields by offset: size 40, width 2, height 2, one plane, 32 bits a pixel. Each
    // value fits its low byte, and the vector's zeros supply the rest. The pixels take 4 × 2 × 2 =
    // 16 bytes.
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 2;
    dib[12] = 1;
    dib[14] = 32;
    std::fill(dib.begin() + 40, dib.end(), 0x7F);
    mem = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(mem), dib.data(), dib.size());
    GlobalUnlock(mem);
    put(CF_DIB, mem);
    ASSERT_EQ(pool->PasteImage(CF_DIB, &id), S_OK);
    pool->GetImageInfo(id, &info);
    EXPECT_EQ(info.nWidth, 2);
    // Damaged clipboard data gives an error and no id.
    mem = GlobalAlloc(GMEM_MOVEABLE, 10);
    // Ten bytes cannot hold the 40-byte header, and the size they claim is 0xEEEEEEEE.
    std::memset(GlobalLock(mem), 0xEE, 10);
    GlobalUnlock(mem);
    put(CF_DIB, mem);
    EXPECT_EQ(pool->PasteImage(CF_DIB, &id), CTL_E_INVALIDPICTURE);
    // The id still held the picture pasted before, so 0 shows that the failed call cleared it.
    EXPECT_EQ(id, 0);
    // A format that is not on the clipboard has an error of its own, distinct from data that is
    // there but damaged.
    EXPECT_EQ(pool->PasteImage(CF_ENHMETAFILE, &id), DV_E_FORMATETC);
}

TEST_F(Pool, GetImageAnswersPictureObjectsAndOlePictures)
{
    LONG id = Add("p.png", SolidPng(16, 8, 0x00FF00));
    CComPtr<IQVImage> image;
    // The interface id selects what the pool builds for the same picture: its own picture object
    // here, an OLE picture below.
    ASSERT_EQ(pool->GetImage(id, IID_IQVImage, reinterpret_cast<void**>(&image)), S_OK);
    LONG w = 0;
    image->get_Width(&w);
    EXPECT_EQ(w, 16);
    CComPtr<IPicture> pic;
    ASSERT_EQ(pool->GetImage(id, IID_IPicture, reinterpret_cast<void**>(&pic)), S_OK);
    OLE_XSIZE_HIMETRIC hw = 0;
    OLE_YSIZE_HIMETRIC hh = 0;
    pic->get_Width(&hw);
    pic->get_Height(&hh);
    // 16 × 2540 / 96 = 423.3, cut to whole hundredths of a millimetre.
    EXPECT_EQ(hw, 423); // 16 pixels at 96 dpi
    Canvas c(Create<ISurface>(CLSID_QVSurface), 40, 40);
    // OLE pictures measure their source from the bottom up, so it starts at the full height and
    // runs by -hh to come out upright. The picture fills 32 × 16 pixels: the point at 20,10 is
    // inside, the one at 20,30 is untouched canvas.
    ASSERT_EQ(pic->Render(c.dc, 0, 0, 32, 16, 0, hh, hw, -hh, nullptr), S_OK);
    EXPECT_EQ(c.at(20, 10), RGB(0, 255, 0));
    EXPECT_EQ(c.at(20, 30), RGB(255, 255, 255));
    CComPtr<IStream> none;
    // An interface the pool does not offer and an id it does not know give different errors.
    EXPECT_EQ(pool->GetImage(id, IID_IStream, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    CComPtr<IQVImage> missing;
    EXPECT_EQ(pool->GetImage(987654, IID_IQVImage, reinterpret_cast<void**>(&missing)), E_INVALIDARG);
    EXPECT_FALSE(missing);
}

TEST_F(Pool, PatternBitsTakeTheirColours)
{
    auto r = qvgfx::Raster::make(2, 1);
    r->px = {0xFF000000u, 0xFFFFFFFFu};
    int actual = 0;
    LONG id = Add("pattern.png", qvgfx::Picture::fromRaster(r)->encode(QVIMAGE_PNG, &actual));
    // Recoloured patterns have an interface of their own, reached from the same pool object by a
    // query.
    CComQIPtr<IImageSource_SavePatternBits> patterns(pool);
    ASSERT_TRUE(patterns);
    LONG type = 0, size = 0;
    BYTE* bits = nullptr;
    // The foreground colour comes first, then the background. Both are COLORREFs, while the pixels
    // compared below are 0xRRGGBB.
    ASSERT_EQ(patterns->SavePatternBits(id, QVIMAGE_PNG, RGB(255, 0, 0), RGB(0, 0, 255), &type, &size, &bits), S_OK);
    auto out = qvgfx::Picture::decode({bits, size_t(size)}, u"")->raster();
    CoTaskMemFree(bits);
    EXPECT_EQ(out->px[0] & 0xFFFFFF, 0xFF0000u); // dark: foreground
    EXPECT_EQ(out->px[1] & 0xFFFFFF, 0x0000FFu); // light: background
}

// The 48 fill patterns are the pool's first pictures, under their pattern indexes: a pattern fill
// names its pattern by index, and a pool without them printed every pattern as its plain colour.
TEST_F(Pool, FillPatternsHoldThePoolsFirstIds)
{
    CComQIPtr<IImageSource_SavePatternBits> patterns(pool);
    ASSERT_TRUE(patterns);
    // Pattern, its first two rows (top bit leftmost, set bits the foreground).
    const struct {
        LONG index;
        BYTE rows[2];
    } cases[] = {{0, {0x00, 0x00}}, {1, {0xAA, 0x55}}, {35, {0x66, 0x66}}, {43, {0x00, 0x00}}, {47, {0x3E, 0x7F}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        IMGINFO info{16, 0, 0, 0};
        ASSERT_EQ(pool->GetImageInfo(c.index, &info), S_OK);
        EXPECT_EQ(info.nWidth, 8);
        EXPECT_EQ(info.nHeight, 8);
        LONG type = 0, size = 0;
        BYTE* bits = nullptr;
        ASSERT_EQ(patterns->SavePatternBits(c.index, QVIMAGE_PNG, RGB(255, 0, 0), RGB(0, 0, 255), &type, &size, &bits),
                  S_OK);
        auto out = qvgfx::Picture::decode({bits, size_t(size)}, u"")->raster();
        CoTaskMemFree(bits);
        ASSERT_TRUE(out);
        // Pattern 1 starts with 0xAA, binary 10101010: x = 0 tests bit 7, which is set, and
        // expects red; x = 1 tests bit 6, which is clear, and expects blue.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(out->px[size_t(y * 8 + x)] & 0xFFFFFF, (c.rows[y] >> (7 - x)) & 1 ? 0xFF0000u : 0x0000FFu)
                    << x << "," << y;
    }
    IMGINFO info{16, 0, 0, 0};
    ASSERT_EQ(pool->GetImageInfo(QVIMAGE_FIRST_TEXTURE_ID, &info), S_OK);
    EXPECT_GT(info.nWidth, 8); // the first texture follows the last pattern
    // No category: the texture and picture lists leave them out.
    for (LONG id : Ids(QVIMAGE_CAT_TEXTURE | QVIMAGE_CAT_PICTURE))
        EXPECT_GE(id, QVIMAGE_FIRST_TEXTURE_ID);
}

TEST_F(Pool, ConversionsOpenInPeersWithTheSamePixels)
{
    if (!HavePeers())
        GTEST_SKIP() << "python3-pil or ImageMagick missing";
    auto r = qvgfx::Raster::make(3, 2);
    // Pure red, green and blue reveal swapped channels, and two different rows reveal a picture
    // stored upside down.
    r->px = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF000000u, 0xFFFFFFFFu, 0xFF808080u};
    int actual = 0;
    LONG id = Add("src.png", qvgfx::Picture::fromRaster(r)->encode(QVIMAGE_PNG, &actual));
    LONG type = 0;
    WriteFile(dir / "out.bmp", Bits(id, QVIMAGE_BMP, &type));
    // The BMP goes back into the pool as a file, so back.png has been through the BMP encoder and
    // the BMP decoder both.
    LONG bmp = Add("out.bmp", ReadFile(dir / "out.bmp"));
    WriteFile(dir / "back.png", Bits(bmp, QVIMAGE_PNG, &type));
    ASSERT_EQ(type, QVIMAGE_PNG);
    // Prints a line for each file with its six pixels, top row first, so three correct files give
    // the same line three times.
    std::string script = "import sys\nfrom PIL import Image\n"
                         "for f in sys.argv[1:]:\n"
                         "    im = Image.open(f).convert('RGB')\n"
                         "    print(' '.join('%02x%02x%02x' % im.getpixel((x, y)) for y in range(2) for x in range(3)))\n";
    WriteFile(dir / "px.py", std::vector<uint8_t>(script.begin(), script.end()));
    std::string cmd = "/usr/bin/python3 " + (dir / "px.py").string() + " " + (dir / "src.png").string() + " " +
                       (dir / "out.bmp").string() + " " + (dir / "back.png").string() + " > " + (dir / "px.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<uint8_t> text = ReadFile(dir / "px.txt");
    std::string lines(text.begin(), text.end());
    std::string want = "ff0000 00ff00 0000ff 000000 ffffff 808080\n";
    EXPECT_EQ(lines, want + want + want);
}

} // namespace

// A program's session opens at its start without the store decoding its built-in textures; the
// store is made at its first real use. Checked in a fresh process: other tests make the store.
class PoolSessions : public ServerTest {};

TEST_F(PoolSessions, OpenWithoutMakingTheStore)
{
    // This style starts the test program anew for the child. A merely forked child would inherit a
    // store that earlier tests had made, and the check would fail with code 4.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code names the step that failed: 2 no pool object, 3 the session did not open, 4
    // the store existed too early, 5 the listing failed or did not make the store. Whether the
    // store exists is read before Enum, because Enum is the first real use that creates it.
    EXPECT_EXIT(
        {
            CComPtr<IImageSource> pool = Create<IImageSource>(CLSID_QVImageSource);
            if (!pool)
                std::_Exit(2);
            const bool opened = pool->__lock(0, 0) == S_OK && qvgfx::ImageStore::sessionCount() == 1;
            const bool made = qvgfx::ImageStore::madeForTesting();
            CComPtr<IEnumSourceImages> e;
            const bool listed = pool->Enum(QVIMAGE_CAT_TEXTURE, &e) == S_OK && e;
            std::_Exit(!opened ? 3 : made ? 4 : !listed || !qvgfx::ImageStore::madeForTesting() ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}
