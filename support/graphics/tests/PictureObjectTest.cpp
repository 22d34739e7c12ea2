// The picture object and the metafile object.
#include "TestUtil.h"

#include "platform/com/OleAuto.h"
#include "platform/com/OleCtl.h"

using namespace gfx_test;

namespace {

// Gives each test its own temporary directory, made before the test and removed after it. Tests
// put their input files there and hand the picture object full paths, because Load and SaveAs work
// on files and not on bytes.
class PictureObject : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        dir = MakeTempDir("qvimage");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    CComBSTR Path(const std::string& name) { return CComBSTR(U16((dir / name).string()).c_str()); }
    std::filesystem::path dir;
};

TEST_F(PictureObject, JpegLoadsWithItsSize)
{
    std::vector<uint8_t> jpeg;
    // With ImageMagick installed the JPEG comes from a foreign encoder; otherwise the library
    // encodes its own. Both branches leave a 37 × 21 peer.jpg in the directory and its bytes in
    // jpeg.
    if (::access("/usr/bin/convert", X_OK) == 0) {
        std::string cmd = "/usr/bin/convert -size 37x21 xc:#3366cc " + (dir / "peer.jpg").string() + " 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        jpeg = ReadFile(dir / "peer.jpg");
    } else {
        auto r = qvgfx::Raster::make(37, 21);
        for (uint32_t& p : r->px)
            p = 0xFF3366CC;
        int actual = 0;
        jpeg = qvgfx::Picture::fromRaster(r)->encode(QVIMAGE_JPEG, &actual);
        WriteFile(dir / "peer.jpg", jpeg);
    }
    auto image = Create<IQVImage>(CLSID_QVImage);
    ASSERT_EQ(image->Load(Path("peer.jpg")), S_OK);
    LONG w = 0, h = 0;
    image->get_Width(&w);
    image->get_Height(&h);
    EXPECT_EQ(w, 37);
    EXPECT_EQ(h, 21);
    // Saved under its own extension it keeps its bytes.
    ASSERT_EQ(image->SaveAs(Path("same.jpg")), S_OK);
    // JPEG is lossy, so equal bytes show that the stored file was written out and not encoded
    // again.
    EXPECT_EQ(ReadFile(dir / "same.jpg"), jpeg);
    // A file that is no picture fails and leaves the picture.
    WriteFile(dir / "junk.png", std::vector<uint8_t>(64, 0x42));
    EXPECT_LT(image->Load(Path("junk.png")), 0);
    EXPECT_LT(image->Load(Path("missing.png")), 0);
    image->get_Width(&w);
    EXPECT_EQ(w, 37);
}

TEST_F(PictureObject, DibCopiesBetweenObjectsKeepThePixels)
{
    auto r = qvgfx::Raster::make(5, 3);
    // Each of the 15 pixels gets its own colour: the largest factor, 14, gives 0x8C9AA8, so no
    // channel carries into the next. A flipped row or swapped channel would therefore show in the
    // comparison below.
    for (size_t i = 0; i < r->px.size(); ++i)
        r->px[i] = 0xFF000000u | uint32_t(i * 0x0A0B0C);
    int actual = 0;
    WriteFile(dir / "src.png", qvgfx::Picture::fromRaster(r)->encode(QVIMAGE_PNG, &actual));
    auto a = Create<IQVImage>(CLSID_QVImage);
    auto b = Create<IQVImage>(CLSID_QVImage);
    ASSERT_EQ(a->Load(Path("src.png")), S_OK);
    CComBSTR dib;
    ASSERT_EQ(a->GetDIB(&dib), S_OK);
    // A 40-byte header and 5 × 3 pixels of 4 bytes, 100 bytes in all; rows of 32-bit pixels need
    // no padding.
    EXPECT_EQ(SysStringByteLen(dib), 40u + 5 * 3 * 4);
    ASSERT_EQ(b->SetDib(dib), S_OK);
    ASSERT_EQ(b->SaveAs(Path("copy.png")), S_OK);
    auto back = qvgfx::Picture::decode(ReadFile(dir / "copy.png"), u"")->raster();
    EXPECT_EQ(back->px, r->px);
    CComBSTR none;
    auto empty = Create<IQVImage>(CLSID_QVImage);
    // S_FALSE is a success code, so a caller that tests only for failure must still expect no DIB
    // from an empty object. SaveAs reports the same state as an error.
    EXPECT_EQ(empty->GetDIB(&none), S_FALSE);
    EXPECT_EQ(empty->SaveAs(Path("x.png")), E_FAIL);
    // The header claims 40 bytes and a width of 0x7FFFFFFF but ends after 8. The length is passed
    // explicitly because the data contains zero bytes.
    BSTR junk = SysAllocStringByteLen("\x28\0\0\0\xff\xff\xff\x7f", 8);
    EXPECT_LT(b->SetDib(junk), 0);
    SysFreeString(junk);
}

TEST_F(PictureObject, SaveAsFollowsTheExtension)
{
    auto r = qvgfx::Raster::make(9, 4);
    for (uint32_t& p : r->px)
        p = 0xFF20A040;
    int actual = 0;
    WriteFile(dir / "src.png", qvgfx::Picture::fromRaster(r)->encode(QVIMAGE_PNG, &actual));
    auto image = Create<IQVImage>(CLSID_QVImage);
    ASSERT_EQ(image->Load(Path("src.png")), S_OK);
    // The first bytes each extension must produce. An EMF opens with its header record, type 1 in
    // little-endian order, and "o.JPG" shows that the extension's case does not matter.
    struct {
        const char* name;
        std::vector<uint8_t> magic;
    } cases[] = {{"o.bmp", {'B', 'M'}}, {"o.JPG", {0xFF, 0xD8}}, {"o.png", {0x89, 'P'}}, {"o.emf", {1, 0, 0, 0}}};
    for (auto& c : cases) {
        ASSERT_EQ(image->SaveAs(Path(c.name)), S_OK) << c.name;
        std::vector<uint8_t> bytes = ReadFile(dir / c.name);
        // Must stop the test on a short file, since std::equal reads as many bytes as the magic
        // has.
        ASSERT_GE(bytes.size(), c.magic.size());
        EXPECT_TRUE(std::equal(c.magic.begin(), c.magic.end(), bytes.begin())) << c.name;
    }
    EXPECT_EQ(image->SaveAs(Path("o.xyz")), E_INVALIDARG);
    if (::access("/usr/bin/identify", X_OK) == 0) {
        for (const char* name : {"o.bmp", "o.JPG", "o.png"}) {
            std::string cmd = "/usr/bin/identify " + (dir / name).string() + " >/dev/null 2>&1";
            EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
        }
    }
    ASSERT_EQ(image->ResizeImage(18, 8), S_OK);
    LONG w = 0;
    image->get_Width(&w);
    EXPECT_EQ(w, 18);
    EXPECT_EQ(image->ResizeImage(0, 8), E_INVALIDARG);
}

TEST_F(PictureObject, PropertiesAndFilterText)
{
    auto image = Create<IQVImage>(CLSID_QVImage);
    image->SetLocaleID(0x0409);
    image->put_KeepAspect(0);
    image->put_StretchToFit(1);
    image->put_EnlargeToFit(1);
    image->put_BackColor(RGB(1, 2, 3));
    // Starts at a value no property here was given, so a getter that writes nothing cannot pass
    // for the expected 0.
    LONG v = -1;
    image->get_KeepAspect(&v);
    EXPECT_EQ(v, 0);
    image->get_EnlargeToFit(&v);
    EXPECT_EQ(v, 1);
    COLORREF c = 0;
    image->get_BackColor(&c);
    EXPECT_EQ(c, RGB(1, 2, 3));
    CComBSTR filter;
    ASSERT_EQ(image->GetSaveString(&filter), S_OK);
    std::u16string f(filter.m_str, filter.Length());
    EXPECT_NE(f.find(u"*.png"), std::u16string::npos);
    EXPECT_EQ(f.substr(f.size() - 2), u"||");
    // Each pair takes two bars and the closing one makes the count odd: "PNG|*.png||" has three.
    EXPECT_EQ(std::count(f.begin(), f.end(), u'|') % 2, 1); // text|patterns| pairs and the closing bar
    CComQIPtr<IDispatch> dispatch(image);
    EXPECT_TRUE(dispatch);
}

TEST_F(PictureObject, MetafileRecolorsItsRecords)
{
    // The frame is in hundredths of a millimetre: 1058 / 2540 × 96 gives 39.99 pixels.
    RECT frame{0, 0, 1058, 1058}; // 40 pixels
    HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(rec, red);
    SelectObject(rec, GetStockObject(NULL_PEN));
    // Without a pen a rectangle is one pixel smaller each way, so 41 fills pixels 0 to 39.
    Rectangle(rec, 0, 0, 41, 41);
    HENHMETAFILE emf = CloseEnhMetaFile(rec);
    DeleteObject(red);
    auto mf = Create<IMetaFile>(CLSID_QVMetaFile);
    ASSERT_EQ(mf->AttachHandle(emf), S_OK);
    DeleteEnhMetaFile(emf);
    // Applied in a chain, red would turn blue and then green; the pixel read below must stop at
    // blue.
    const COLORREF from[2] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    const COLORREF to[2] = {RGB(0, 0, 255), RGB(0, 255, 0)}; // pair by pair, not in a chain
    ASSERT_EQ(mf->Recolor(2, from, to), S_OK);
    // The recoloured records are checked as pixels: the pool takes the metafile object, hands it
    // back as a picture object, and that one saves a PNG.
    auto pool = Create<IImageSource>(CLSID_QVImageSource);
    LONG id = 0;
    ASSERT_EQ(pool->AddMetaFileImage(nullptr, mf, &id), S_OK);
    CComPtr<IQVImage> image;
    ASSERT_EQ(pool->GetImage(id, IID_IQVImage, reinterpret_cast<void**>(&image)), S_OK);
    ASSERT_EQ(image->SaveAs(Path("recolored.png")), S_OK);
    auto r = qvgfx::Picture::decode(ReadFile(dir / "recolored.png"), u"")->raster();
    // Raster pixels are 0xAARRGGBB, so blue is 0x0000FF here, while the COLORREF RGB(0, 0, 255) is
    // 0xFF0000.
    EXPECT_EQ(r->px[size_t(20 * r->width + 20)] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(mf->Recolor(1, nullptr, to), E_INVALIDARG);
    auto empty = Create<IMetaFile>(CLSID_QVMetaFile);
    EXPECT_EQ(empty->Recolor(2, from, to), E_FAIL);
}

} // namespace
