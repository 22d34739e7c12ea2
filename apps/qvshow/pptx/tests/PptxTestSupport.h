// The fixture and helpers the package tests share: a room of files per test, decks built and read
// there, the sample document, the outside programs and the graphics component's classes.
#pragma once

#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextStyle.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace pptxtest {

inline bool Have(const char* program) { return std::filesystem::exists(program); }

inline std::string Shell(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    pclose(p);
    return out;
}

inline std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// The graphics component's picture pool, registered for one test when the module is there.
class PicturePool {
public:
    PicturePool()
    {
        HMODULE module = LoadLibraryW(u"support_graphics");
        if (!module)
            module = LoadLibraryW(u"libsupport_graphics.so");
        auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                          : nullptr;
        IUnknown* factory = nullptr;
        if (get && get(CLSID_QVImageSource, IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK) {
            if (CoRegisterClassObject(CLSID_QVImageSource, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) != S_OK)
                cookie = 0;
            factory->Release();
        }
    }
    ~PicturePool()
    {
        if (cookie)
            CoRevokeClassObject(cookie);
    }
    PicturePool(const PicturePool&) = delete;
    PicturePool& operator=(const PicturePool&) = delete;
    bool ready() const { return cookie != 0; }

private:
    DWORD cookie = 0;
};

// The graphics component's surface and graphics classes, registered for one test when the module
// is there (slides drawn into pictures).
class GraphicsClasses {
public:
    GraphicsClasses()
    {
        HMODULE module = LoadLibraryW(u"support_graphics");
        if (!module)
            module = LoadLibraryW(u"libsupport_graphics.so");
        auto get = module ? reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(module, "DllGetClassObject"))
                          : nullptr;
        for (const CLSID& clsid : {CLSID_QVGraphics, CLSID_QVSurface, CLSID_QVImageSource}) {
            IUnknown* factory = nullptr;
            DWORD cookie = 0;
            if (get && get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)) == S_OK) {
                if (CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie) == S_OK)
                    cookies.push_back(cookie);
                factory->Release();
            }
        }
    }
    ~GraphicsClasses()
    {
        for (DWORD cookie : cookies)
            CoRevokeClassObject(cookie);
    }
    GraphicsClasses(const GraphicsClasses&) = delete;
    GraphicsClasses& operator=(const GraphicsClasses&) = delete;
    bool ready() const { return cookies.size() == 3; }

private:
    std::vector<DWORD> cookies;
};

// A 3 x 2 PNG.
inline const std::string kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02"
                              "\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x0c\x70"
                              "\x16\x00\x41\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                              73);

class Pptx : public qvshowtest::ShowTest {
protected:
    void SetUp() override
    {
        ShowTest::SetUp();
        msoxie::InstallPackageRoute();
        dir = std::filesystem::temp_directory_path() /
              ("qvshow-pptx-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        ShowTest::TearDown();
    }
    std::u16string Path(const std::string& name) const { return (dir / name).u16string(); }
    // The slide part of a saved package, the last of several; empty when it has none.
    static std::string SlideXml(const std::u16string& file)
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(file);
        std::string xml;
        for (pkgzip::Part* part : pkg->parts())
            if (part->name().str().find(u"/ppt/slides/slide") == 0) {
                const auto bytes = part->stream()->content();
                xml.assign(bytes.begin(), bytes.end());
            }
        return xml;
    }

    // Opens a file as the program does, into doc, gathering the message boxes its open shows.
    static BOOL OpenShowing(CPDoc* doc, const std::u16string& path, std::vector<std::u16string>& shown)
    {
        static std::vector<std::u16string>* into;
        into = &shown;
        shown.clear();
        qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
            into->emplace_back(text);
            return IDOK;
        });
        const BOOL ok = doc->OnOpenDocument(path.c_str());
        qvmfc::SetMessageBoxHook(nullptr);
        return ok;
    }

    // A document read from a deck built here.
    Doc Load(const pptxtest::DeckSpec& deck, msoxie::Result* result = nullptr)
    {
        const std::u16string p = Path("in.pptx");
        std::filesystem::remove(dir / "in.pptx");
        EXPECT_TRUE(pptxtest::WriteDeck(p, deck));
        Doc doc(new CPDoc);
        msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        if (result)
            *result = r;
        else
            EXPECT_TRUE(r.ok) << r.reason;
        return doc;
    }

    // A document of three slides: formatted text, a shape, a hidden slide with notes and a transition.
    Doc Sample()
    {
        Doc doc = NewDoc();
        CPSlide* first = doc->Slides()->GetFirst().get();
        for (CPSlideObject* o : first->ObjectsInZOrder())
            o->RemoveWithUndo();
        CPRectF box{36, 36, 684, 136};
        CPSlideObject* title = first->NewObject(202, &box);
        CPText* t = title->GetText();
        t->StoreText(u"Quarterly results\rBold start\vsecond line");
        CPCharFormat plain, bold;
        bold.mask = kCharStyleSet | kCharSize | kCharColor | kCharFont;
        bold.style = bold.styleMask = kStyleBold | kStyleItalic;
        bold.styleMask |= kStyleStrike; // given as not struck
        bold.size = 28;
        bold.color = 0xFE000000u | 0x00996633u; // RGB 33 66 99
        bold.font = SHORT(doc->FontTable()->FindOrAddFont(u"DejaVu Serif"));
        ParaRun p0{0, 18, {}}, p1{18, LONG(t->Length()) + 1, {}};
        p1.format.mask = kParaDepth;
        p1.format.depth = 1;
        t->ReplaceRunsForImport({{0, 18, plain}, {18, LONG(t->Length()) + 1, bold}}, {p0, p1});
        CPRectF shape{100, 200, 300, 300};
        first->NewObject(3, &shape);
        // A drawing of the master shows on every slide.
        CPRectF footer{500, 500, 700, 530};
        first->GetMaster()->NewObject(202, &footer)->GetText()->StoreText(u"Company footer");
        // Each new slide goes after the current (first) one: the third is made first.
        CPSlide* third = doc->InsertNewSlide(12, false, false);
        CPRectF b3{50, 50, 500, 150};
        third->NewObject(202, &b3)->GetText()->StoreText(u"Third slide");
        CPSlide* second = doc->InsertNewSlide(12, false, false);
        CPRectF b2{50, 50, 500, 150};
        second->NewObject(202, &b2)->GetText()->StoreText(u"Second slide");
        second->Animation() = {3, 1, 2, WORD(0x0004 | 0x0001 | 0x0400)};
        second->GetOrCreateNotesSlide(0, false)->SetNotesText(u"Speaker notes here");
        return doc;
    }

    std::filesystem::path dir;
};

} // namespace pptxtest
