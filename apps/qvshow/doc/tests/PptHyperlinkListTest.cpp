// A .ppt's hyperlink list over a save: the entries no shape refers to are kept by the document
// and written back, and a shape's hyperlink action keeps its entry even when the entry names
// nothing. A save wrote only the entries of the targets the shapes named.
#include "apps/qvshow/doc/DrawingServer.h" // before the filter's header, which includes the server's
#include "servers/pptconv/public/Pptconv.h"
#include "ServerClasses.h"
#include "ShowTestEnv.h"
#include "apps/qvshow/doc/KeptObjects.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using qvshowtest::ShowTest;

int QuietMessage(LPCWSTR, UINT, UINT) { return IDOK; }

class PptHyperlinkList : public ShowTest {
protected:
    static void SetUpTestSuite()
    {
        ShowTest::SetUpTestSuite();
        s_servers.Register({
            {u"pptconv", {CLSID_QVPPTImport, CLSID_QVPPTExport, CLSID_DrawingsImpEx}},
            {u"support_graphics", {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}},
        });
    }
    static void TearDownTestSuite()
    {
        s_servers.Revoke();
        ShowTest::TearDownTestSuite();
    }
    void SetUp() override
    {
        ShowTest::SetUp();
        qvmfc::SetMessageBoxHook(QuietMessage);
        dir = qvshowtest::TestFolder("qvshow-hyperlinks-");
    }
    void TearDown() override
    {
        qvmfc::SetMessageBoxHook(nullptr);
        std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    std::u16string Path(const std::string& name) const { return qvwin::FromUtf8((dir / name).string()); }

    // The document stream's hyperlink entries: each one's texts (name, target, location), empty
    // where it has none, in the order written.
    static std::vector<std::u16string> Entries(const std::u16string& file)
    {
        std::string bytes;
        IStorage* stg = nullptr;
        IStream* s = nullptr;
        if (SUCCEEDED(StgOpenStorage(file.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &stg)) &&
            SUCCEEDED(stg->OpenStream(u"PowerPoint Document", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &s))) {
            char buf[4096];
            ULONG got = 0;
            while (SUCCEEDED(s->Read(buf, sizeof buf, &got)) && got)
                bytes.append(buf, got);
        }
        if (s)
            s->Release();
        if (stg)
            stg->Release();
        auto u16 = [&](size_t at) { return unsigned(std::uint8_t(bytes[at])) | unsigned(std::uint8_t(bytes[at + 1])) << 8; };
        auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
        std::vector<std::u16string> out;
        // The list's container, then its entries' containers and their string atoms.
        for (size_t at = 0; at + 8 <= bytes.size(); ++at) {
            if (u16(at) != 0x000F || u16(at + 2) != 0x0FD7)
                continue;
            const size_t end = std::min(bytes.size(), at + 8 + u32(at + 4));
            std::u16string texts;
            for (size_t p = at + 8; p + 8 <= end;) {
                const unsigned type = u16(p + 2), length = u32(p + 4);
                if (type == 0x0FBA)
                    for (size_t k = p + 8; k + 1 < p + 8 + length && k + 1 < end; k += 2)
                        texts += char16_t(u16(k));
                if (type == 0x0FBA)
                    texts += u'|';
                p += 8 + length;
            }
            out.push_back(texts);
            at = end - 1;
        }
        return out;
    }

    std::filesystem::path dir;
    static inline qvshowtest::ServerClasses s_servers;
};

TEST_F(PptHyperlinkList, EntriesNoShapeRefersToGoBack)
{
    if (s_servers.Count(u"pptconv") != 3)
        GTEST_SKIP() << "the filter module pptconv is not built";
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    const CPRectF box{100, 100, 300, 200};
    CPSlideObject* shape = slide->NewObject(1, &box);
    ASSERT_TRUE(shape);
    // A hyperlink action whose entry names nothing, as a .ppt may hold one.
    CPClickLink empty;
    empty.recordAction = std::array<std::uint8_t, 5>{4, 0, 0, 0, 0};
    shape->SetClickLinks({empty});
    doc->KeptObjects().Hyperlinks() = {{u"http://example.com/unused", std::nullopt, u"Unused"},
                                       {std::nullopt, std::u16string(u"#place"), std::nullopt}};
    const std::vector<std::u16string> want{u"Unused|http://example.com/unused|", u"#place|", u""};
    auto sorted = [](std::vector<std::u16string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };

    const std::u16string first = Path("first.ppt"), second = Path("second.ppt");
    ASSERT_TRUE(doc->OnSaveDocument(first.c_str()));
    EXPECT_EQ(sorted(Entries(first)), sorted(want));

    // Opened again: the shape keeps its action, the document the entries no shape names; saved
    // again, all three entries are there.
    Doc opened(new CPDoc);
    ASSERT_TRUE(opened->OnOpenDocument(first.c_str()));
    const auto objects = opened->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_EQ(objects[0]->ClickLinks().size(), 1u);
    ASSERT_TRUE(objects[0]->ClickLinks()[0].recordAction);
    EXPECT_EQ((*objects[0]->ClickLinks()[0].recordAction)[0], 4);
    const std::vector<CPKeptHyperlink>& kept = opened->KeptObjects().Hyperlinks();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].target, std::optional<std::u16string>(u"http://example.com/unused"));
    EXPECT_EQ(kept[0].name, std::optional<std::u16string>(u"Unused"));
    EXPECT_FALSE(kept[0].location);
    EXPECT_EQ(kept[1].location, std::optional<std::u16string>(u"#place"));
    EXPECT_FALSE(kept[1].target);
    ASSERT_TRUE(opened->OnSaveDocument(second.c_str()));
    EXPECT_EQ(sorted(Entries(second)), sorted(want));
}

} // namespace
