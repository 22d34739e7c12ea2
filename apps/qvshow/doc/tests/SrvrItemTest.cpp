// The server item of an embedded presentation: its extent, its picture with and without a
// current slide, and the metafile it renders for the container.
#include "apps/qvshow/doc/SrvrItem.h"

#include "ShowTestEnv.h"

#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/mfcui/Dc.h"
#include "support/graphics/public/GraphicsInterfaces.h"

namespace {

class ServerItem : public qvshowtest::ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        HMODULE m = LoadLibraryW(u"support_graphics");
        auto get = m ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(m, "DllGetClassObject"))
                     : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface}) {
            IUnknown* factory = nullptr;
            if (!get || get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) != S_OK)
                continue;
            DWORD cookie = 0;
            if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                s_cookies.push_back(cookie);
            factory->Release();
            s_graphics = true;
        }
    }
    static inline bool s_graphics = false;
};

// Exposes the rendering the container asks for.
struct ProbeItem : CPSrvrItem {
    using CPSrvrItem::CPSrvrItem;
    using CPSrvrItem::OnRenderData;
};

// The bytes of the picture the item draws into a metafile.
UINT DrawnBytes(CPSrvrItem& item)
{
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    CDC cdc;
    cdc.Attach(dc);
    CSize size;
    EXPECT_TRUE(item.OnDraw(&cdc, size));
    cdc.Detach();
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    const UINT bytes = GetEnhMetaFileBits(emf, 0, nullptr);
    DeleteEnhMetaFile(emf);
    return bytes;
}

TEST_F(ServerItem, ShowsTheCurrentSlideAtHalfItsSize)
{
    if (!s_graphics)
        GTEST_SKIP() << "the graphics component is not built";
    Doc doc = NewDoc();
    auto* item = new ProbeItem(doc.get()); // the document deletes its items
    CSize extent;
    ASSERT_TRUE(item->OnGetExtent(DVASPECT_CONTENT, extent));
    EXPECT_EQ(extent, CSize(12700, 9525));

    // A slide is drawn as a picture; without one only the ellipse.
    const UINT withSlide = DrawnBytes(*item);
    doc->GetSelection()->SelectSlide(doc->GetSelection()->GetCurrentSlide(), CPSelection::kDeselect);
    ASSERT_EQ(doc->GetSelection()->GetCurrentSlide(), nullptr);
    const UINT ellipse = DrawnBytes(*item);
    EXPECT_GT(ellipse, 0u);
    EXPECT_GT(withSlide, 10 * ellipse);

    // The container's metafile: only with a slide, only for the content's metafile format.
    FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    EXPECT_FALSE(item->OnRenderData(&format, &medium));
    doc->GetSelection()->SelectSlide(doc->Slides()->GetAt(0).get(), CPSelection::kReplace);
    ASSERT_TRUE(item->OnRenderData(&format, &medium));
    EXPECT_EQ(medium.tymed, DWORD(TYMED_ENHMF));
    ASSERT_TRUE(medium.hEnhMetaFile);
    EXPECT_GT(GetEnhMetaFileBits(medium.hEnhMetaFile, 0, nullptr), 0u);
    DeleteEnhMetaFile(medium.hEnhMetaFile);
}

} // namespace
