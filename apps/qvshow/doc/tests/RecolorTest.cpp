// Recolouring a picture on a slide from its stored record, through the graphics component's
// image pool.
#include "apps/qvshow/doc/SlideObject.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/Slide.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <filesystem>
#include <stdlib.h>

namespace {

// The attribute that holds the pool id of the picture an object shows.
constexpr LONG kPicture = 0x0104;

// Gives each test a document with one red 4 x 4 picture on its first slide. The tests store a
// record on that object, apply it, and compare the picture id and the pixel colour with source,
// the id from before.
class Recolor : public qvshowtest::ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        HMODULE graphics = LoadLibraryW(u"support_graphics");
        // The factories come straight from the module's entry point and are registered by hand, so
        // CoCreateInstance can find the classes without a registry entry. Without the module get
        // is null, both classes are passed over and SetUp skips the tests.
        auto get = graphics ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                                  GetProcAddress(graphics, "DllGetClassObject"))
                            : nullptr;
        for (const CLSID& clsid : {CLSID_QVSurface, CLSID_QVImageSource}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            // The registration holds its own reference, so this one is released whether or not
            // registering worked.
            factory->Release();
        }
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qvshow-recolor-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        doc = NewDoc();
        if (!doc->ImagePool())
            GTEST_SKIP() << "the graphics component is not built";
        // A 4 x 4 red picture on the slide.
        ISurface* surface = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_ALL, qvcom::uuid_of<ISurface>(),
                                   reinterpret_cast<void**>(&surface)),
                  S_OK);
        surface->CreateSurface32(4, 4);
        surface->ClearSurface(RGB(255, 0, 0));
        const std::u16string file = (dir / "red.png").u16string();
        BSTR name = SysAllocString(file.c_str());
        ASSERT_EQ(surface->SaveFile(name), S_OK);
        SysFreeString(name);
        surface->Release();
        object = doc->Slides()->GetFirst()->InsertPictureFile(file, false);
        ASSERT_TRUE(object);
        source = Attr(kPicture);
        ASSERT_GT(source, 0);
    }
    void TearDown() override
    {
        // The document goes before the folder and the base class's clean-up. From here on object
        // must not be used, since it points into the document.
        doc.reset();
        std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    LONG_PTR Attr(LONG id)
    {
        IAttributeSet* set = object->GetAttributeSet();
        LONG_PTR v = 0;
        set->GetAttribute1(id, &v);
        set->Release();
        return v;
    }
    // The top-left pixel of a pool image as 0x00RRGGBB.
    DWORD Pixel(LONG image)
    {
        IMAGEOBJECT o{};
        // The failure value cannot be mistaken for a colour, because a real result has zero in its
        // top byte.
        if (FAILED(doc->ImagePool()->FastGetImage(image, &o)) || o.type != QVIMAGEOBJECT_SURFACE)
            return 0xFFFFFFFF;
        BYTE* dib = nullptr;
        if (FAILED(o.pSurface->LockBits(&dib)) || !dib)
            return 0xFFFFFFFF;
        // Bottom-up rows after the 40-byte header: the top row is the last.
        const BYTE* top = dib + 40 + 3 * 4 * 4;
        // The row starts at byte 88, 40 for the header plus 3 rows of 4 pixels of 4 bytes, so this
        // works for the 4 x 4 picture alone. The bytes lie in the order blue, green, red.
        const DWORD rgb = DWORD(top[2]) << 16 | DWORD(top[1]) << 8 | top[0];
        o.pSurface->UnlockBits();
        return rgb;
    }
    // One colour entry: `from` (the picture's colour) becomes `to`, or scheme colour `index`
    // when it is below 8.
    static std::vector<BYTE> Record(DWORD to, DWORD from, uint32_t index, size_t extra = 0)
    {
        // A well-formed record with one entry is 12 + 44 = 56 bytes; extra adds zero bytes at the
        // end to spoil that length.
        std::vector<BYTE> r(12 + 44 + extra, 0);
        r[2] = 1;
        r[12] = 1;
        // Each channel takes two bytes with its value in the second. For instance channels(14,
        // 0x0000FF) puts the blue FF into byte 19.
        auto channels = [&](size_t at, DWORD rgb) {
            r[at + 1] = BYTE(rgb >> 16);
            r[at + 3] = BYTE(rgb >> 8);
            r[at + 5] = BYTE(rgb);
        };
        channels(14, to);
        r[20] = BYTE(index);
        channels(24, from);
        return r;
    }

    std::filesystem::path dir;
    Doc doc;
    CPSlideObject* object = nullptr;
    LONG_PTR source = 0;
};

} // namespace

TEST_F(Recolor, ACopyOfThePictureTakesTheRecordsColours)
{
    ASSERT_EQ(Pixel(LONG(source)), 0xFF0000u);
    // Index 99 is not below 8, so the record's own colour is used and red becomes blue.
    ASSERT_TRUE(object->StoreRecolorInfo(Record(0x0000FF, 0xFF0000, 99)));
    ASSERT_TRUE(object->ApplyRecolor());
    const LONG_PTR recoloured = Attr(kPicture);
    EXPECT_NE(recoloured, source) << "the file's picture stays as it was";
    EXPECT_EQ(Pixel(LONG(recoloured)), 0x0000FFu);
    EXPECT_EQ(Pixel(LONG(source)), 0xFF0000u);
    // Applied again (a second load): the same copy is recoloured, no new image.
    EXPECT_TRUE(object->ApplyRecolor());
    EXPECT_EQ(Attr(kPicture), recoloured);
}

TEST_F(Recolor, AnIndexBelowEightTakesTheSlidesSchemeColour)
{
    DWORD scheme = 0;
    ASSERT_TRUE(object->GetSlide()->GetSchemeColor(4, &scheme));
    // The record's colour 0x123456 is there to be ignored: seeing it in the pixel would mean that
    // index 4 was not looked up in the scheme.
    ASSERT_TRUE(object->StoreRecolorInfo(Record(0x123456, 0xFF0000, 4)));
    ASSERT_TRUE(object->ApplyRecolor());
    // A COLORREF keeps red in its lowest byte while Pixel returns red in the highest of three, so
    // the channels are swapped: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
    const DWORD expected = DWORD(GetRValue(scheme)) << 16 | DWORD(GetGValue(scheme)) << 8 | GetBValue(scheme);
    EXPECT_EQ(Pixel(LONG(Attr(kPicture))), expected);
}

TEST_F(Recolor, AMalformedRecordOrNoRecordLeavesThePicture)
{
    EXPECT_FALSE(object->ApplyRecolor()) << "no record";
    // One byte too many is still stored, 57 instead of 56; the record is refused when it is
    // applied.
    ASSERT_TRUE(object->StoreRecolorInfo(Record(0x0000FF, 0xFF0000, 99, 1)));
    ASSERT_EQ(object->RecolorData().size(), 57u);
    EXPECT_FALSE(object->ApplyRecolor());
    // The id shows that no copy took the picture's place, and the pixel that the original was not
    // recoloured either.
    EXPECT_EQ(Attr(kPicture), source);
    EXPECT_EQ(Pixel(LONG(source)), 0xFF0000u);
}
