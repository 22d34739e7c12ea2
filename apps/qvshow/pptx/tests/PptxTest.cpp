// The package route: slide size and transition tables, import of small packages built here,
// export checked against the schemas, LibreOffice and python-pptx, round trips and damaged input.
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/tests/ShowTestEnv.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/pptx/ShowProperties.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "apps/qvshow/pptx/Transition.h"
#include "apps/qvshow/pptx/tests/PackageBuilder.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"
#include "platform/gdi/Gdi.h"
#include "apps/qvshow/text/TextStyle.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/richedit/public/RichEdit.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/tests/WrongChecksum.h"

#include "oxcomplex/pml_ct.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace pml = msox::ooxml::pml::_2006::main;
using qvshowtest::ShowTest;

namespace {

bool Have(const char* program) { return std::filesystem::exists(program); }

std::string Shell(const std::string& command)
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

std::string ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

// Slides in order: hidden mark, then each object's text, "|" between objects.
std::string Dump(CPDoc* doc)
{
    std::ostringstream out;
    for (const auto& s : doc->Slides()->Elements()) {
        out << ((s->Animation().flags & 0x0004) ? "[hidden] " : "");
        bool first = true;
        for (CPSlideObject* o : s->ObjectsInZOrder())
            if (CPText* t = o->GetText(); t && !t->GetString().empty()) {
                out << (first ? "" : "|") << Narrow(t->GetString());
                first = false;
            }
        if (CPNotesSlide* n = s->GetNotesSlide(); n && !n->GetNotesText().empty())
            out << " notes:" << Narrow(n->GetNotesText());
        out << "\n";
    }
    return out.str();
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
const std::string kPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02"
                       "\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x41\x0c\x70"
                       "\x16\x00\x41\xd2\x05\xfb\x87\xf0\xb9\x48\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
                       73);

// A 2 x 16 PNG: eight red rows over eight green ones.
const std::string kRedOverGreenPng("\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x10"
                                   "\x08\x02\x00\x00\x00\xb3\xca\x39\xe3\x00\x00\x00\x14\x49\x44\x41\x54\x78\xda\x63\xf8\xcf\xc0\x00"
                                   "\x44\x0c\x24\x53\x0c\xe4\x69\x04\x00\x09\xc9\x1f\xe1\x84\x76\x26\x7f\x00\x00\x00\x00\x49\x45\x4e"
                                   "\x44\xae\x42\x60\x82",
                                   77);

class Pptx : public ShowTest {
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

// ---- tables ----

TEST(PptxTables, SlideSizeTypesAndKinds)
{
    struct Case {
        std::uint32_t type;
        int kind;
        std::optional<std::uint32_t> back;
    };
    for (Case c : {Case{1, 12, 1}, Case{2, 11, 2}, Case{3, 2, 3}, Case{4, 0, 4}, Case{7, 8, 7}, Case{14, 9, 14},
                   Case{15, 8, 7}, Case{16, 8, 7}, Case{0, 8, 7}, Case{17, 8, 7}}) {
        EXPECT_EQ(msoxie::SizeKindFromType(c.type), c.kind) << c.type;
        EXPECT_EQ(msoxie::TypeFromSizeKind(c.kind), c.back) << c.type;
    }
    EXPECT_FALSE(msoxie::TypeFromSizeKind(14));
    EXPECT_EQ(msoxie::PointsToEmu(720), 9144000);
    EXPECT_EQ(msoxie::PointsToEmu(1e30), 27273042316900);
    EXPECT_EQ(msoxie::PointsToEmu(-1e30), -27273042316900);
    EXPECT_EQ(msoxie::EmuToPoints(6858000), 540);
    EXPECT_EQ(msoxie::EmuToPoints(12699), 0);
    EXPECT_EQ(msoxie::EmuToPoints(-12701), -1);
}

TEST(PptxTables, TypeIdsOfTheElementTrees)
{
    EXPECT_EQ(pml::C_CT_Presentation::k_type_id, 0x62009Cu);
    EXPECT_EQ(pml::C_CT_Placeholder::k_type_id, 0x6200A5u);
    EXPECT_EQ(pml::C_CT_SlideTransition::k_type_id, 0x620044u);
    EXPECT_EQ(pml::C_CT_ShowProperties::k_type_id, 0x6200A2u);
    EXPECT_EQ(pml::C_CT_PresentationProperties::k_type_id, 0x6200A3u);
}

// Parses one p:transition element.
struct TransitionParser {
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    ~TransitionParser() { io->destroy(); }
    const xmlbind::impl::A_CT_base* operator()(const std::string& xml,
                                               std::uint32_t type = pml::C_CT_SlideTransition::k_type_id)
    {
        xmlbind::Stream s(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        auto* root = io->ct_scope()->create_object(type);
        xmlbind::impl::IOCONTEXT ctx;
        return xmlbind::sax::load_element_here(io, &ctx, s, root) ? root : nullptr;
    }
    std::string Write(const CPAnimationSettings& a) { return Save(msoxie::BuildTransition(io->ct_scope(), a), u"transition"); }
    std::string Save(xmlbind::impl::A_CT_base* root, std::u16string_view element)
    {
        xmlbind::Stream s;
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{u"http://schemas.openxmlformats.org/presentationml/2006/main", u"p", element};
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, &name, root, s));
        auto bytes = s.content();
        return std::string(bytes.begin(), bytes.end());
    }
};

std::string T(const std::string& inner, const std::string& attrs = "")
{
    return "<p:transition xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" " + attrs + ">" +
           inner + "</p:transition>";
}

TEST(PptxTables, TransitionCodesBothWays)
{
    TransitionParser parse;
    // Every code is written and read back as itself.
    for (int code = 0; code <= 30; ++code) {
        CPAnimationSettings a{code, 2, 0, 1};
        const std::string xml = parse.Write(a);
        EXPECT_EQ(msoxie::EffectFromTransition(parse(xml)), code) << xml;
    }
    struct Read {
        std::string inner;
        std::optional<int> code;
    };
    for (const Read& r : std::vector<Read>{{"<p:checker dir=\"vert\"/>", 2},
                                           {"<p:checker/>", 1},
                                           {"<p:zoom dir=\"out\"/>", 4},
                                           {"<p:cover dir=\"lu\"/>", 9},
                                           {"<p:split orient=\"vert\" dir=\"out\"/>", 21},
                                           {"<p:push/>", std::nullopt},
                                           {"<p:wheel/>", std::nullopt},
                                           {"", std::nullopt}})
        EXPECT_EQ(msoxie::EffectFromTransition(parse(T(r.inner))), r.code) << r.inner;
    CPAnimationSettings code3{3, 2, 0, 1}, code4{4, 2, 0, 1}, checker{2, 2, 0, 1};
    EXPECT_NE(parse.Write(code3).find("<p:zoom dir=\"in\"/>"), std::string::npos) << parse.Write(code3);
    EXPECT_NE(parse.Write(code4).find("<p:zoom/>"), std::string::npos) << parse.Write(code4);
    EXPECT_NE(parse.Write(checker).find("<p:blinds dir=\"vert\"/>"), std::string::npos);
}

TEST(PptxTables, TransitionTimingAndSpeed)
{
    TransitionParser parse;
    CPAnimationSettings a{5, 1, 0, 0};
    msoxie::ApplyTransition(parse(T("<p:wheel/>", "advTm=\"2500\"")), true, a);
    EXPECT_EQ(a.advanceTime, 2);
    EXPECT_EQ(a.flags, 0x0401);
    EXPECT_EQ(a.speed, 2);  // absent: fast
    EXPECT_EQ(a.effect, 5); // wheel keeps the code
    const std::string out = parse.Write(a);
    EXPECT_NE(out.find("advTm=\"2000\""), std::string::npos) << out;
    EXPECT_EQ(out.find("spd="), std::string::npos) << out;
    EXPECT_EQ(out.find("advClick"), std::string::npos) << out;
    CPAnimationSettings b{0, 2, 0, 0x0001};
    msoxie::ApplyTransition(parse(T("<p:cut/>", "spd=\"med\" advClick=\"0\"")), false, b);
    EXPECT_EQ(b.speed, 1);
    EXPECT_EQ(b.flags, 0x0004);
    const std::string back = parse.Write(b);
    EXPECT_NE(back.find("spd=\"med\""), std::string::npos) << back;
    EXPECT_NE(back.find("advClick=\"0\""), std::string::npos) << back;
}

TEST(PptxTables, ShowSettings)
{
    TransitionParser parse;
    struct Case {
        std::string xml;
        int options;
        WORD first, last;
    };
    const std::string ns = "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"";
    for (const Case& c : std::vector<Case>{
             {"<p:showPr " + ns + "/>", 0x41, 0, 0},
             {"<p:showPr " + ns + "><p:browse/></p:showPr>", 0x151, 0, 0},
             {"<p:showPr " + ns + " loop=\"1\" showNarration=\"1\" showAnimation=\"0\" useTimings=\"0\">"
              "<p:kiosk restart=\"5000\"/><p:sldRg st=\"2\" end=\"4\"/></p:showPr>", 0xA6, 2, 4}}) {
        CPSlideShowSettings s;
        s.options = 0x0C; // a range kind the file cannot hold: cleared by a range, kept otherwise
        msoxie::ApplyShowProperties(parse(c.xml, pml::C_CT_ShowProperties::k_type_id), s);
        EXPECT_EQ(s.options, c.options | (c.first ? 0 : 0x0C)) << c.xml;
        EXPECT_EQ(s.firstSlide, c.first);
        EXPECT_EQ(s.lastSlide, c.last);
    }
    CPSlideShowSettings red;
    red.penColor = 0x000000FF;
    red.options = 0x10;
    const std::string out = parse.Save(msoxie::BuildShowProperties(parse.io->ct_scope(), red), u"showPr");
    EXPECT_NE(out.find("<p:browse showScrollbar=\"0\"/>"), std::string::npos) << out;
    EXPECT_NE(out.find("srgbClr val=\"ff0000\""), std::string::npos) << out;
    EXPECT_NE(out.find("useTimings=\"0\""), std::string::npos) << out;
    CPSlideShowSettings back;
    msoxie::ApplyShowProperties(parse(out, pml::C_CT_ShowProperties::k_type_id), back);
    EXPECT_EQ(back.penColor, 0x000000FFu);
    EXPECT_EQ(back.options, 0x10); // narration shown, no timings, no scroll bar
}

// ---- import ----

TEST_F(Pptx, ImportsSlidesTextsNotesAndSize)
{
    pptxtest::DeckSpec deck;
    const std::string title = "<p:ph type=\"title\"/>";
    deck.layoutTree = pptxtest::Shape(2, "<p:ph type=\"title\"/>", 457200, 274638, 8229600, 1143000, "") +
                      pptxtest::Shape(3, "<p:ph idx=\"3\"/>", 1000000, 2000000, 3000000, 1000000, "") +
                      pptxtest::Shape(4, "", 0, 6000000, 1270000, 254000, "<a:p><a:r><a:t>Layout logo</a:t></a:r></a:p>");
    deck.slides.push_back({pptxtest::Shape(2, title, 0, 0, 0, 0,
                                           "<a:p><a:r><a:rPr b=\"1\" sz=\"1850\" u=\"dbl\"><a:solidFill><a:srgbClr "
                                           "val=\"336699\"/></a:solidFill><a:latin typeface=\"Georgia\"/></a:rPr>"
                                           "<a:t>Hello</a:t></a:r><a:br/><a:r><a:rPr strike=\"sngStrike\" baseline=\"30000\"/><a:t>world</a:t></a:r></a:p>"
                                           "<a:p><a:pPr lvl=\"2\"/><a:r><a:t>deep</a:t></a:r></a:p>") +
                               pptxtest::Shape(3, "<p:ph type=\"body\" idx=\"3\"/>", 0, 0, 0, 0,
                                               "<a:p><a:r><a:t>by index</a:t></a:r></a:p>"),
                           "", "", "Note one"});
    deck.slides.push_back({pptxtest::Shape(2, "", 12700, 25400, 127000, 254000, "<a:p><a:r><a:t>Two</a:t></a:r></a:p>"),
                           "show=\"0\"", "<p:transition spd=\"slow\" advTm=\"3000\"><p:checker dir=\"vert\"/></p:transition>"});
    Doc doc = Load(deck);
    EXPECT_EQ(Dump(doc.get()), "Hello\vworld\rdeep|by index notes:Note one\n[hidden] Two\n");
    const auto slides = doc->Slides()->Elements();
    ASSERT_EQ(slides.size(), 2u);
    // The title's box comes from the layout; the body matches the layout's index 3.
    const auto objects = slides[0]->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    EXPECT_NEAR(box.left, 36, 0.01);
    EXPECT_NEAR(box.right, 36 + 648, 0.01);
    ASSERT_TRUE(objects[1]->GetBoundingRect(box));
    EXPECT_NEAR(box.left, 1000000 / 12700.0, 0.01);
    // Runs: bold, 18 pt (1850 truncated), underlined ("dbl" is single here), the colour and the face.
    const CPText* t = objects[0]->GetText();
    ASSERT_FALSE(t->CharRuns().empty());
    const CPCharFormat& f = t->CharRuns()[0].format;
    EXPECT_EQ(f.size, 18);
    EXPECT_EQ(f.style & (kStyleBold | kStyleUnderline), kStyleBold | kStyleUnderline);
    EXPECT_EQ(f.color, 0xFE996633u);
    // The run after the break: struck through and raised by 30 %.
    ASSERT_GE(t->CharRuns().size(), 3u);
    const CharRun& raised = t->CharRuns()[2];
    EXPECT_TRUE(raised.format.style & kStyleStrike);
    EXPECT_EQ(raised.format.position, 30);
    CHARFORMAT2W cf{};
    ASSERT_TRUE(doc->FontTable()->GetFontFace(f.font, cf));
    EXPECT_EQ(std::u16string(cf.szFaceName), u"Georgia");
    ASSERT_EQ(t->ParaRuns().size(), 2u);
    EXPECT_EQ(t->ParaRuns()[1].format.depth, 2);
    const CPAnimationSettings& a = slides[1]->Animation();
    EXPECT_EQ(a.effect, 2);
    EXPECT_EQ(a.speed, 0);
    EXPECT_EQ(a.advanceTime, 3);
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 12);
    EXPECT_EQ(doc->Settings().pageSetup.width, 720);
    EXPECT_EQ(doc->Settings().pageSetup.height, 540);
    // The layout is a master that follows the slide master and holds the layout's own drawing;
    // it is written back as a layout and read again the same way.
    const std::u16string again = Path("again.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(again);
        pkgzip::Part* layout = pkg->part(u"/ppt/slideLayouts/slideLayout2.xml");
        ASSERT_TRUE(layout);
        const auto bytes = layout->stream()->content();
        EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("type=\"fourObj\""), std::string::npos);
    }
    for (CPDoc* d : {doc.get(), back.get()}) {
        const auto masters = d->Masters()->Elements();
        ASSERT_EQ(masters.size(), 2u);
        CPSlide* child = masters[0]->GetMaster() ? masters[0].get() : masters[1].get();
        ASSERT_TRUE(child->GetMaster());
        EXPECT_EQ(d->Slides()->GetFirst()->GetMaster(), child);
        std::u16string text;
        for (CPSlideObject* o : child->ObjectsInZOrder())
            if (o->GetText() && !o->IsPlaceholder())
                text += o->GetText()->GetString();
        EXPECT_EQ(text, u"Layout logo");
    }
}

TEST_F(Pptx, ParagraphPropertiesBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(
        2, "", 0, 0, 127000, 127000,
        "<a:p><a:pPr marL=\"342900\" indent=\"-342900\" algn=\"ctr\"><a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>"
        "<a:spcBef><a:spcPts val=\"1200\"/></a:spcBef><a:buClr><a:srgbClr val=\"FF0000\"/></a:buClr>"
        "<a:buSzPct val=\"20000\"/><a:buFont typeface=\"Symbol\"/><a:buChar char=\"*\"/>"
        "<a:tabLst><a:tab pos=\"914400\" algn=\"ctr\"/></a:tabLst>"
        "</a:pPr><a:r><a:t>bullet</a:t></a:r></a:p><a:p><a:pPr algn=\"dist\"><a:buNone/></a:pPr><a:r><a:t>plain</a:t></a:r></a:p>"
        "<a:p><a:pPr><a:buAutoNum type=\"alphaUcParenR\" startAt=\"3\"/></a:pPr><a:r><a:t>numbered</a:t></a:r></a:p>")});
    // Shrunk to fit at 62.5 %.
    std::string& tree = deck.slides[0].tree;
    tree.replace(tree.find("<a:bodyPr/>"), 11, "<a:bodyPr><a:normAutofit fontScale=\"62500\"/></a:bodyPr>");
    Doc doc = Load(deck);
    const CPText* t = doc->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
    ASSERT_EQ(t->ParaRuns().size(), 3u);
    EXPECT_TRUE(t->GetAutofit());
    EXPECT_FLOAT_EQ(t->GetFontScale(), 0.625f);
    const CPParaFormat& a = t->ParaRuns()[0].format;
    EXPECT_EQ(a.leftMargin, 216);
    EXPECT_EQ(a.indent, 0); // the first line's own position
    EXPECT_EQ(a.alignment, 1);
    EXPECT_EQ(a.bulletSize, 20);
    EXPECT_EQ(a.bulletFlags, 1);
    EXPECT_EQ(a.bulletChar, u'*');
    EXPECT_EQ(a.lineSpacing, 90);
    EXPECT_EQ(a.spaceBefore, -96); // 12 pt in 1/576 inch
    EXPECT_EQ(a.bulletColor, 0xFE0000FFu);
    CHARFORMAT2W face{};
    ASSERT_TRUE(doc->FontTable()->GetFontFace(a.bulletFont, face));
    EXPECT_EQ(std::u16string(face.szFaceName), u"Symbol");
    ASSERT_EQ(a.tabCount, 1);
    EXPECT_EQ(a.tabs[0], (1 << 16) | 576); // centred at one inch
    const CPParaFormat& b = t->ParaRuns()[1].format;
    EXPECT_EQ(b.alignment, 3);
    EXPECT_EQ(b.bulletFlags, 0);
    EXPECT_TRUE(b.mask & kParaBullet);
    // A number: its scheme (alphaUcParenR, the fourth) and first number, kept when saved.
    const CPParaFormat& c = t->ParaRuns()[2].format;
    EXPECT_EQ(c.bulletFlags, 1);
    EXPECT_EQ(c.autoNumber, 4);
    EXPECT_EQ(c.autoNumberStart, 3);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    pkgzip::Part* slide = nullptr;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0)
            slide = part;
    ASSERT_TRUE(slide);
    const auto bytes = slide->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    // A bullet smaller than a quarter of the text is written as a quarter.
    for (const char* want : {"marL=\"342900\"", "indent=\"-342900\"", "algn=\"ctr\"", "<a:buSzPct val=\"25000\"/>",
                             "<a:buChar char=\"*\"/>", "algn=\"just\"", "<a:buNone/>",
                             "<a:lnSpc><a:spcPct val=\"90000\"/></a:lnSpc>", "<a:spcBef><a:spcPts val=\"1200\"/></a:spcBef>",
                             "<a:tab pos=\"914400\" algn=\"ctr\"/>", "<a:buClr><a:srgbClr val=\"ff0000\"/></a:buClr>",
                             "<a:buFont typeface=\"Symbol\"/>", "<a:normAutofit fontScale=\"62500\"/>",
                             "<a:buAutoNum type=\"alphaUcParenR\" startAt=\"3\"/>"})
        EXPECT_NE(xml.find(want), std::string::npos) << want << " in " << xml;
}

// An empty paragraph takes the size of its end mark's properties (its line is drawn in them, a
// table cell's empty last paragraph of 8 points made its row as tall as a 24-point line); a
// paragraph with characters keeps its mark with them.
TEST_F(Pptx, AnEmptyParagraphIsSizedByItsEndMark)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(
        2, "", 0, 0, 127000, 127000,
        "<a:p><a:r><a:rPr sz=\"2400\"/><a:t>one</a:t></a:r><a:endParaRPr sz=\"1000\"/></a:p>"
        "<a:p><a:endParaRPr sz=\"1200\"/></a:p>"
        "<a:p><a:r><a:rPr sz=\"2400\"/><a:t>two</a:t></a:r></a:p><a:p><a:endParaRPr sz=\"800\"/></a:p>")});
    Doc doc = Load(deck);
    const CPText* t = doc->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
    ASSERT_EQ(t->GetString(), u"one\r\rtwo\r");
    auto sizeAt = [&](LONG at) {
        for (const CharRun& r : t->CharRuns())
            if (r.start <= at && at < r.end)
                return (r.format.mask & kCharSize) ? int(r.format.size) : 0;
        return -1;
    };
    EXPECT_EQ(sizeAt(3), 24); // "one"'s mark
    EXPECT_EQ(sizeAt(4), 12); // the empty paragraph
    EXPECT_EQ(sizeAt(8), 24); // "two"'s mark
    EXPECT_EQ(sizeAt(9), 8);  // the empty last paragraph, one past the text
}

// The text records a drawing made: x, text (non-ASCII as <code>) and "rtl" where it reads right
// to left, one line each.
std::string TextRecords(HENHMETAFILE emf)
{
    const UINT n = GetEnhMetaFileBits(emf, 0, nullptr);
    std::vector<BYTE> b(n);
    GetEnhMetaFileBits(emf, n, b.data());
    auto le32 = [&](size_t at) {
        return LONG(DWORD(b[at]) | DWORD(b[at + 1]) << 8 | DWORD(b[at + 2]) << 16 | DWORD(b[at + 3]) << 24);
    };
    std::string out;
    for (size_t at = 0; at + 8 <= b.size();) {
        const DWORD type = DWORD(le32(at)), size = DWORD(le32(at + 4));
        if (size < 8 || at + size > b.size())
            break;
        if (type == 84) { // EMR_EXTTEXTOUTW
            const LONG chars = le32(at + 44), off = le32(at + 48);
            std::string text;
            for (LONG i = 0; i < chars; ++i) {
                const unsigned c = b[at + size_t(off) + 2 * size_t(i)] | b[at + size_t(off) + 2 * size_t(i) + 1] << 8;
                text += c < 0x80 ? std::string(1, char(c)) : "<" + std::to_string(c) + ">";
            }
            out += std::to_string(le32(at + 36)) + " " + text + ((le32(at + 52) & ETO_RTLREADING) ? " rtl" : "") + "\n";
        }
        at += size;
    }
    return out;
}

// rtl="1" makes a right-to-left paragraph: laid out from the right, its bullet at the right,
// its words in reading order; it is written back. A paragraph without it keeps its order.
TEST_F(Pptx, RightToLeftParagraphsBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pptxtest::Shape(
        2, "", 0, 0, 3048000, 762000,
        "<a:p><a:pPr marL=\"228600\" indent=\"-228600\" algn=\"r\" rtl=\"1\"><a:buChar char=\"*\"/></a:pPr>"
        "<a:r><a:t>\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc</a:t></a:r></a:p>"
        "<a:p><a:pPr><a:buNone/></a:pPr><a:r><a:t>left</a:t></a:r></a:p>")});
    Doc doc = Load(deck);
    CPSlideObject* object = doc->Slides()->GetFirst()->ObjectsInZOrder()[0];
    const CPText* t = object->GetText();
    ASSERT_EQ(t->ParaRuns().size(), 2u);
    EXPECT_EQ(t->ParaRuns()[0].format.mask & (kParaReadingOrder | kParaRightToLeft), DWORD(kParaReadingOrder | kParaRightToLeft));
    EXPECT_EQ(t->ParaRuns()[1].format.mask & kParaRightToLeft, 0u);
    PARAFORMAT2 pf{};
    t->ParaRuns()[0].format.ToParaFormat2(pf);
    EXPECT_TRUE(pf.dwMask & PFM_RTLPARA);
    EXPECT_EQ(pf.wEffects & PFE_RTLPARA, PFE_RTLPARA);

    // Drawn into a 240-point box at a pixel a point: the bullet at the box's right edge, the
    // text its 18-point indent left of it, the Hebrew word first from the right, then "abc";
    // "left" at the left.
    CPTextDraw draw;
    ASSERT_TRUE(draw.IsReady());
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(dc);
    ASSERT_GT(draw.DrawObjectText(object, dc, RECT{0, 0, 240, 60}, 1.0f), 0);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    const std::string records = TextRecords(emf);
    DeleteEnhMetaFile(emf);
    std::istringstream lines(records);
    std::map<std::string, std::pair<int, bool>> at; // text -> x, reads right to left
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        int x = 0;
        std::string text, flag;
        fields >> x >> text >> flag;
        at[text] = {x, flag == "rtl"};
    }
    const std::string hebrew = "<1513><1500><1493><1501>";
    const std::string bullet = "*"; // the character the paragraph asks for
    ASSERT_TRUE(at.count(bullet) && at.count(hebrew) && at.count("abc") && at.count("left")) << records;
    EXPECT_GT(at[bullet].first, 225) << records;
    EXPECT_GT(at[bullet].first, at[hebrew].first) << records;
    EXPECT_GT(at[hebrew].first, at["abc"].first) << records;
    EXPECT_GT(at["abc"].first, 100) << records;
    EXPECT_TRUE(at[hebrew].second) << records;
    EXPECT_LT(at["left"].first, 20) << records;
    EXPECT_FALSE(at["left"].second) << records;

    const std::u16string out = Path("rtl.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0) {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(xml.find("rtl=\"1\""), std::string::npos) << xml;
}

// The connector's ends as "shape id/site" (or "free"), start then end.
std::string Glue(CPSlideObject* connector)
{
    IConnector* c = nullptr;
    if (!connector || !connector->Drawing() ||
        FAILED(connector->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&c))) || !c)
        return "no connector";
    std::string out;
    for (LONG end = 0; end < 2; ++end) {
        ULONG status = 0;
        IDrawing* shape = nullptr;
        LONG site = -1;
        if (c->GetConnectionStatus(end, &status) == S_OK && status == 1 && SUCCEEDED(c->GetConnectionShape(end, &shape)) &&
            shape) {
            LONG_PTR id = 0;
            shape->GetId(&id);
            shape->Release();
            c->GetConnectionSiteId(end, &site);
            out += std::to_string(id) + "/" + std::to_string(site);
        } else {
            out += "free";
        }
        out += end == 0 ? " " : "";
    }
    c->Release();
    return out;
}

// Connectors glue to the sites their ends name, numbered as the file numbers them (a box's idx 0,
// 1, 2, 3 its top, left, bottom and right), and are written back as they came.
TEST_F(Pptx, ConnectorsGlueToTheirShapesBothWays)
{
    std::string shapes = pptxtest::Shape(2, "", 0, 0, 1270000, 1270000, "<a:p/>") +
                         pptxtest::Shape(3, "", 3810000, 2540000, 1270000, 1270000, "<a:p/>");
    // Rectangles, not text boxes.
    for (size_t at = shapes.find("<p:spPr>"); at != std::string::npos; at = shapes.find("<p:spPr>", at + 1))
        shapes.insert(shapes.find("</p:spPr>", at), "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>");
    shapes += "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"4\" name=\"c\"/><p:cNvCxnSpPr><a:stCxn id=\"2\" idx=\"0\"/>"
              "<a:endCxn id=\"3\" idx=\"2\"/></p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm flipV=\"1\">"
              "<a:off x=\"1270000\" y=\"635000\"/><a:ext cx=\"2540000\" cy=\"2540000\"/></a:xfrm>"
              "<a:prstGeom prst=\"straightConnector1\"><a:avLst/></a:prstGeom></p:spPr></p:cxnSp>"
              "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"5\" name=\"free\"/><p:cNvCxnSpPr><a:stCxn id=\"99\" idx=\"0\"/>"
              "</p:cNvCxnSpPr><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
              "<a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm><a:prstGeom prst=\"bentConnector3\"><a:avLst/></a:prstGeom>"
              "</p:spPr></p:cxnSp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[2]->GetShapeType(), 32);
    EXPECT_EQ(objects[3]->GetShapeType(), 34);
    EXPECT_EQ(Glue(objects[2]), std::to_string(objects[0]->GetId()) + "/0 " + std::to_string(objects[1]->GetId()) + "/2");
    // An end naming no shape of the slide stays free.
    EXPECT_EQ(Glue(objects[3]), "free free");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    pkgzip::Part* slide = nullptr;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0)
            slide = part;
    ASSERT_TRUE(slide);
    const auto bytes = slide->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    for (const char* want : {"<a:stCxn id=\"2\" idx=\"0\"/><a:endCxn id=\"3\" idx=\"2\"/>",
                             "prst=\"straightConnector1\"", "prst=\"bentConnector3\""})
        EXPECT_NE(xml.find(want), std::string::npos) << want << " in " << xml;
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto again = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_EQ(Glue(again[2]), std::to_string(again[0]->GetId()) + "/0 " + std::to_string(again[1]->GetId()) + "/2");
}

// A connector LibreOffice glues between two rectangles comes in glued, and goes back glued.
TEST_F(Pptx, GluedConnectorsBetweenLibreOfficeAndUs)
{
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        GTEST_SKIP() << "LibreOffice or unzip is not installed";
    const std::string fodp = R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:xml="http://www.w3.org/XML/1998/namespace" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:rect draw:id="r1" xml:id="r1" svg:x="2cm" svg:y="2cm" svg:width="4cm" svg:height="3cm"/>
  <draw:rect draw:id="r2" xml:id="r2" svg:x="14cm" svg:y="10cm" svg:width="4cm" svg:height="3cm"/>
  <draw:connector draw:type="line" draw:start-shape="r1" draw:start-glue-point="1" draw:end-shape="r2" draw:end-glue-point="3" svg:x1="6cm" svg:y1="3.5cm" svg:x2="14cm" svg:y2="11.5cm"/>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    std::ofstream(dir / "glue.fodp") << fodp;
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "glue.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "glue.pptx"));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), (dir / "glue.pptx").u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 3u);
    const std::string glue = Glue(objects[2]);
    const std::string first = std::to_string(objects[0]->GetId()) + "/", second = std::to_string(objects[1]->GetId()) + "/";
    EXPECT_EQ(glue.rfind(first, 0), 0u) << glue;
    EXPECT_NE(glue.find(" " + second), std::string::npos) << glue;
    // Ours to LibreOffice: still a connector from the first rectangle to the second.
    const std::filesystem::path ours = dir / "ours.pptx";
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), ours.u16string()).ok);
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + ours.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "ours.odp"));
    const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "ours.odp").string() + "' content.xml");
    const size_t connector = content.find("<draw:connector");
    ASSERT_NE(connector, std::string::npos) << content;
    const std::string element = content.substr(connector, content.find('>', connector) - connector);
    EXPECT_NE(element.find("draw:start-shape="), std::string::npos) << element;
    EXPECT_NE(element.find("draw:end-shape="), std::string::npos) << element;
}

// Presets keep their kind and adjust values both ways; a preset the drawing server has no kind
// for, and a custom outline, become curves of their outline and go back as custom geometry.
TEST_F(Pptx, PresetsAndOutlinesBothWays)
{
    const struct {
        const char* geometry;
        const char* written; // what the export writes for it
    } cases[] = {
        {"<a:prstGeom prst=\"rightArrow\"><a:avLst><a:gd name=\"adj1\" fmla=\"val 30000\"/><a:gd name=\"adj2\" "
         "fmla=\"val 70000\"/></a:avLst></a:prstGeom>",
         "prst=\"rightArrow\""},
        {"<a:prstGeom prst=\"star5\"><a:avLst/></a:prstGeom>", "prst=\"star5\""},
        {"<a:prstGeom prst=\"chevron\"><a:avLst/></a:prstGeom>", "prst=\"chevron\""},
        {"<a:prstGeom prst=\"heart\"><a:avLst/></a:prstGeom>", "prst=\"heart\""},
        {"<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst>"
         "<a:path w=\"100\" h=\"100\"><a:moveTo><a:pt x=\"0\" y=\"100\"/></a:moveTo><a:lnTo><a:pt x=\"50\" y=\"0\"/>"
         "</a:lnTo><a:lnTo><a:pt x=\"100\" y=\"100\"/></a:lnTo><a:close/></a:path></a:pathLst></a:custGeom>",
         "<a:custGeom>"},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/>"
                  "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"" + std::to_string(i * 1270000) + "\" y=\"0\"/>"
                  "<a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm>" + cases[i].geometry + "</p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    // The arrow's adjust values reach its drawing.
    IAttributeSet* set = objects[0]->GetAttributeSet();
    ASSERT_TRUE(set);
    LONG_PTR adj = -1;
    EXPECT_EQ(set->GetAttribute(327, 1, &adj), S_OK);
    set->Release();
    EXPECT_NE(adj, -1);
    std::vector<LONG> kinds;
    for (CPSlideObject* o : objects)
        kinds.push_back(o->GetShapeType());
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    std::string xml;
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        for (pkgzip::Part* part : pkg->parts())
            if (part->name().str().find(u"/ppt/slides/slide") == 0) {
                const auto bytes = part->stream()->content();
                xml.assign(bytes.begin(), bytes.end());
            }
    }
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(c.written, at);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << xml;
        ++at;
    }
    EXPECT_NE(xml.find("<a:gd name=\"adj1\" fmla=\"val 30000\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<a:gd name=\"adj2\" fmla=\"val 70000\"/>"), std::string::npos) << xml;
    // Read back: the same kinds and boxes.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto again = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(again.size(), std::size(cases));
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i]->GetShapeType(), kinds[i]) << i;
        CPRectF box;
        ASSERT_TRUE(again[i]->GetBoundingRect(box));
        EXPECT_NEAR(box.left, float(i) * 100, 0.5) << i;
        EXPECT_NEAR(box.right - box.left, 100, 0.5) << i;
        EXPECT_NEAR(box.bottom - box.top, 50, 0.5) << i;
    }
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            const std::filesystem::path x = dir / "x";
            Shell("/usr/bin/unzip -o -q '" + Narrow(out) + "' -d '" + x.string() + "'");
            for (auto& e : std::filesystem::directory_iterator(x / "ppt/slides"))
                if (e.path().extension() == ".xml") {
                    const std::string v = Shell("/usr/bin/xmllint --noout --schema '" + root + "pml.xsd' '" + e.path().string() + "'");
                    EXPECT_NE(v.find("validates"), std::string::npos) << v;
                }
        }
    }
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    // Ours to LibreOffice: the presets stay its shapes of those kinds, the outline a free shape.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + Narrow(out) + "'");
    const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "out.odp").string() + "' content.xml");
    at = 0;
    for (const char* type : {"ooxml-rightArrow", "ooxml-star5", "ooxml-chevron", "ooxml-heart", "ooxml-non-primitive"}) {
        at = content.find(std::string("draw:type=\"") + type + "\"", at);
        ASSERT_NE(at, std::string::npos) << type << " in " << content;
    }
    // LibreOffice's to ours: its arrow and star come as the kinds we read from presets, its heart
    // (an outline of its own) as a curve.
    std::ofstream(dir / "shapes.fodp") << R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:custom-shape svg:x="1cm" svg:y="1cm" svg:width="4cm" svg:height="2cm"><draw:enhanced-geometry draw:type="right-arrow" svg:viewBox="0 0 21600 21600" draw:modifiers="16200 5400"/></draw:custom-shape>
  <draw:custom-shape svg:x="6cm" svg:y="1cm" svg:width="4cm" svg:height="4cm"><draw:enhanced-geometry draw:type="star5" svg:viewBox="0 0 21600 21600"/></draw:custom-shape>
  <draw:custom-shape svg:x="11cm" svg:y="1cm" svg:width="4cm" svg:height="4cm"><draw:enhanced-geometry draw:type="heart" svg:viewBox="0 0 21600 21600"/></draw:custom-shape>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "shapes.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "shapes.pptx"));
    Doc peer(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(peer.get(), (dir / "shapes.pptx").u16string()).ok);
    const auto theirs = peer->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(theirs.size(), 3u);
    EXPECT_EQ(theirs[0]->GetShapeType(), kinds[0]);
    EXPECT_EQ(theirs[1]->GetShapeType(), kinds[1]);
    ICurve* curve = nullptr;
    ASSERT_TRUE(theirs[2]->Drawing());
    EXPECT_EQ(theirs[2]->Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve)), S_OK);
    if (curve)
        curve->Release();
}

// An arrow's head (a pentagon's point) is a share of the box's shorter side in the file and of
// the side it lies along in the drawing: a long arrow takes the head the file means, not half
// its length, and saving writes the file's value back.
TEST_F(Pptx, ArrowHeadsAreSharesOfTheShorterSide)
{
    const struct {
        const char* preset;
        const char* guides;
        int cx, cy;     // in 635000ths (half-inch steps)
        LONG adjust;    // the drawing's first adjust value (-1: none set)
        const char* written;
    } cases[] = {
        {"rightArrow", "", 4, 1, 18900, "<a:gd name=\"adj2\" fmla=\"val 50000\"/>"},
        {"rightArrow", "<a:gd name=\"adj2\" fmla=\"val 100000\"/>", 4, 1, 16200, "<a:gd name=\"adj2\" fmla=\"val 100000\"/>"},
        // Square and upright ones keep the drawing's own default, which is the file's.
        {"rightArrow", "", 2, 2, -1, "<a:avLst/>"},
        {"rightArrow", "", 1, 4, -1, "<a:avLst/>"},
        {"upArrow", "", 1, 4, 2700, "<a:gd name=\"adj2\" fmla=\"val 50000\"/>"},
        {"homePlate", "", 4, 1, 18900, "<a:gd name=\"adj\" fmla=\"val 50000\"/>"},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/>"
                  "</p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" y=\"" + std::to_string(i * 635000) + "\"/><a:ext cx=\"" +
                  std::to_string(cases[i].cx * 635000) + "\" cy=\"" + std::to_string(cases[i].cy * 635000) +
                  "\"/></a:xfrm><a:prstGeom prst=\"" + cases[i].preset + "\"><a:avLst>" + cases[i].guides +
                  "</a:avLst></a:prstGeom></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    auto adjusts = [](CPDoc* d) {
        std::vector<LONG> out;
        for (CPSlideObject* o : d->Slides()->GetFirst()->ObjectsInZOrder()) {
            IAttributeSet* set = o->GetAttributeSet();
            LONG_PTR adj = -1;
            if (set) {
                set->GetAttribute(327, 1, &adj);
                set->Release();
            }
            out.push_back(LONG(adj));
        }
        return out;
    };
    Doc doc = Load(deck);
    const std::vector<LONG> read = adjusts(doc.get());
    ASSERT_EQ(read.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(read[i], cases[i].adjust, 1) << i;
    const std::u16string out = Path("heads.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    std::string xml;
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        for (pkgzip::Part* part : pkg->parts())
            if (part->name().str().find(u"/ppt/slides/slide") == 0) {
                const auto bytes = part->stream()->content();
                xml.assign(bytes.begin(), bytes.end());
            }
    }
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(std::string("prst=\"") + c.preset + "\"", at);
        ASSERT_NE(at, std::string::npos) << c.preset << " in " << xml;
        const size_t end = xml.find("</a:prstGeom>", at);
        EXPECT_NE(xml.substr(at, end - at).find(c.written), std::string::npos) << c.written << " in " << xml.substr(at, end - at);
        at = end;
    }
    // Read back: the same heads.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    EXPECT_EQ(adjusts(back.get()), read);
}

// The master's colour scheme comes from its theme through its colour map, and goes back into
// the theme we write.
TEST_F(Pptx, ThemeColoursBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    deck.theme = "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"T\"><a:themeElements>"
                 "<a:clrScheme name=\"C\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"101010\"/></a:dk1>"
                 "<a:lt1><a:srgbClr val=\"FAFAFA\"/></a:lt1><a:dk2><a:srgbClr val=\"202060\"/></a:dk2>"
                 "<a:lt2><a:srgbClr val=\"E0E0C0\"/></a:lt2><a:accent1><a:srgbClr val=\"FF0000\"/></a:accent1>"
                 "<a:accent2><a:srgbClr val=\"00FF00\"/></a:accent2><a:accent3><a:srgbClr val=\"0000FF\"/></a:accent3>"
                 "<a:accent4><a:srgbClr val=\"123456\"/></a:accent4><a:accent5><a:srgbClr val=\"654321\"/></a:accent5>"
                 "<a:accent6><a:srgbClr val=\"ABCDEF\"/></a:accent6><a:hlink><a:srgbClr val=\"0000EE\"/></a:hlink>"
                 "<a:folHlink><a:srgbClr val=\"551A8B\"/></a:folHlink></a:clrScheme><a:fontScheme name=\"F\"><a:majorFont>"
                 "<a:latin typeface=\"DejaVu Serif\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont>"
                 "<a:latin typeface=\"DejaVu Sans\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>"
                 "<a:fmtScheme name=\"S\"><a:fillStyleLst/><a:lnStyleLst/><a:effectStyleLst/><a:bgFillStyleLst/></a:fmtScheme>"
                 "</a:themeElements></a:theme>";
    // The title style and a run name the theme's faces.
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr><a:latin typeface=\"+mj-lt\"/></a:defRPr>"
                       "</a:lvl1pPr></p:titleStyle></p:txStyles>";
    deck.slides[0].tree = pptxtest::Shape(2, "", 0, 0, 127000, 127000,
                                          "<a:p><a:r><a:rPr><a:latin typeface=\"+mn-lt\"/></a:rPr><a:t>x</a:t></a:r></a:p>");
    Doc doc = Load(deck);
    {
        auto face = [&](SHORT index) {
            CHARFORMAT2W f{};
            return doc->FontTable()->GetFontFace(index, f) ? std::u16string(f.szFaceName) : std::u16string();
        };
        CPCharFormat c;
        ASSERT_TRUE(doc->Masters()->GetFirst()->GetTextStyle(0)->GetLevelCharFormat(0, c));
        EXPECT_EQ(face(c.font), u"DejaVu Serif");
        const CPText* t = doc->Slides()->GetFirst()->ObjectsInZOrder()[0]->GetText();
        ASSERT_TRUE(t && !t->CharRuns().empty());
        EXPECT_EQ(face(t->CharRuns()[0].format.font), u"DejaVu Sans");
    }
    // Background, text, second background, second text, accents 1 to 4 (0x00BBGGRR).
    const std::vector<DWORD> want = {0xFAFAFA, 0x101010, 0xC0E0E0, 0x602020, 0x0000FF, 0x00FF00, 0xFF0000, 0x563412};
    EXPECT_EQ(doc->Masters()->GetFirst()->EffectiveColorScheme().Colors(), want);
    EXPECT_EQ(doc->Slides()->GetFirst()->EffectiveColorScheme().Colors(), want);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    EXPECT_EQ(back->Masters()->GetFirst()->EffectiveColorScheme().Colors(), want);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    pkgzip::Part* theme = pkg->part(u"/ppt/theme/theme1.xml");
    ASSERT_TRUE(theme);
    const auto bytes = theme->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    for (const char* w : {"<a:dk1><a:srgbClr val=\"101010\"/></a:dk1>", "<a:lt2><a:srgbClr val=\"E0E0C0\"/></a:lt2>",
                          "<a:accent4><a:srgbClr val=\"123456\"/></a:accent4>", "<a:latin typeface=\"Calibri\"/>"})
        EXPECT_NE(xml.find(w), std::string::npos) << w << " in " << xml;
}

// The master's title, body and other styles become its text styles (the other style also the
// document's default), and are written back.
TEST_F(Pptx, MasterTextStylesBothWays)
{
    pptxtest::DeckSpec deck;
    deck.slides.push_back({});
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"4400\" b=\"1\"/></a:lvl1pPr>"
                       "</p:titleStyle><p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:defRPr sz=\"3200\"/>"
                       "</a:lvl1pPr><a:lvl2pPr marL=\"742950\"><a:defRPr sz=\"2800\" i=\"1\"/></a:lvl2pPr></p:bodyStyle>"
                       "<p:otherStyle><a:lvl1pPr><a:defRPr sz=\"1000\"/></a:lvl1pPr></p:otherStyle></p:txStyles>";
    Doc doc = Load(deck);
    auto check = [](CPDoc* d, const char* when) {
        CPSlide* master = d->Masters()->GetFirst().get();
        CPCharFormat c;
        CPParaFormat p;
        ASSERT_TRUE(master->GetTextStyle(0)->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 44) << when;
        EXPECT_TRUE(c.style & kStyleBold) << when;
        ASSERT_TRUE(master->GetTextStyle(0)->GetLevelParaFormat(0, p)) << when;
        EXPECT_EQ(p.alignment, 1) << when;
        ASSERT_TRUE(master->GetTextStyle(1)->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 32) << when;
        ASSERT_TRUE(master->GetTextStyle(1)->GetLevelParaFormat(0, p)) << when;
        EXPECT_EQ(p.leftMargin, 216) << when;
        ASSERT_TRUE(master->GetTextStyle(1)->GetLevelCharFormat(1, c)) << when;
        EXPECT_EQ(c.size, 28) << when;
        EXPECT_TRUE(c.style & kStyleItalic) << when;
        ASSERT_TRUE(master->GetTextStyle(4)->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 10) << when;
        ASSERT_TRUE(d->DefaultTextStyle()->GetLevelCharFormat(0, c)) << when;
        EXPECT_EQ(c.size, 10) << when;
        // The centred kinds keep no alignment and no bullet.
        for (int type : {5, 6})
            if (CPTextStyle* centred = master->GetTextStyle(type); centred && centred->GetLevelParaFormat(0, p)) {
                EXPECT_FALSE(p.mask & kParaAlignment) << when << " " << type;
                EXPECT_EQ(p.bulletFlags, 0) << when << " " << type;
            }
    };
    check(doc.get(), "imported");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
}

// The drawing's colour values as written: plain colours, scheme references of both forms, colours
// of the same shape with their changes, and opacities as alpha.
TEST_F(Pptx, ColourValuesAsWritten)
{
    const struct {
        LONG_PTR fill;
        std::optional<LONG_PTR> line, opacity;
        const char* written;
    } cases[] = {
        {0x00336699, {}, {}, "<a:srgbclr val=\"996633\"/>"},
        {LONG_PTR(0xFE336699u), {}, {}, "<a:srgbclr val=\"996633\"/>"},
        {0x03000000, {}, {}, "<a:schemeclr val=\"tx2\"/>"},
        {0x08000003, {}, {}, "<a:schemeclr val=\"tx2\"/>"},
        {0x04000002, {}, {}, "<a:schemeclr val=\"accent1\"/>"},
        {0x100000F2, {}, {}, "<a:srgbclr val=\"000000\"/>"},        // the line colour, none set: black
        {0x108001F2, 0x00204080, {}, "<a:srgbclr val=\"402010\"/>"}, // the line colour darkened by half
        {0x100006F0, {}, {}, "<a:srgbclr val=\"ffffff\"/>"},        // threshold 0: white
        {0x00000000, {}, 0x8000, "<a:srgbclr val=\"000000\"><a:alpha val=\"50000\"/></a:srgbclr>"},
        {0x00000000, {}, 0x10000, "<a:srgbclr val=\"000000\"/>"},
        {0x00000000, {}, 0x20000, "<a:srgbclr val=\"000000\"/>"},
    };
    Doc doc = NewDoc();
    CPSlide* slide = doc->Slides()->GetFirst().get();
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        o->RemoveWithUndo();
    for (const auto& c : cases) {
        const CPRectF box{10, 10, 50, 50};
        CPSlideObject* o = slide->NewObject(1, &box);
        ASSERT_TRUE(o);
        o->SetAttribute(443, 1);
        o->SetAttribute(385, c.fill);
        if (c.line) {
            o->SetAttribute(508, 1);
            o->SetAttribute(448, *c.line);
        } else {
            o->SetAttribute(508, 0);
        }
        if (c.opacity)
            o->SetAttribute(386, *c.opacity);
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    const std::string name = "/ppt/slides/slide" + std::to_string(slide->GetId()) + ".xml";
    pkgzip::Part* part = pkg->part(std::u16string(name.begin(), name.end()));
    ASSERT_TRUE(part);
    const auto bytes = part->stream()->content();
    std::string xml(bytes.begin(), bytes.end());
    for (char& ch : xml)
        ch = char(std::tolower(static_cast<unsigned char>(ch)));
    size_t at = 0;
    for (const auto& c : cases) {
        const size_t fill = xml.find("<a:solidfill>", at);
        ASSERT_NE(fill, std::string::npos) << c.written;
        EXPECT_EQ(xml.compare(fill + 13, std::strlen(c.written), c.written), 0)
            << std::hex << c.fill << ": " << xml.substr(fill, 80);
        at = xml.find("</p:sp>", fill);
    }
    // Read back, alpha is the opacity again.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto objects = back->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    IAttributeSet* set = objects[8]->GetAttributeSet();
    LONG_PTR opacity = -1;
    set->GetAttribute(386, 1, &opacity);
    set->Release();
    EXPECT_EQ(opacity, 0x8000);
}

// The master's placeholders become the master's (title, body, date, slide number, footer) at
// their boxes, and are written back as placeholders of those types.
TEST_F(Pptx, MasterPlaceholdersBothWays)
{
    const struct {
        const char* ph;
        int kind;
        const char* type; // as written back
        CPRectF box;
    } cases[] = {
        {"<p:ph type=\"title\"/>", 1, "type=\"title\"", {36, 18, 684, 108}},
        {"<p:ph type=\"body\" idx=\"1\"/>", 2, "type=\"body\"", {36, 126, 684, 450}},
        {"<p:ph type=\"dt\" sz=\"half\" idx=\"2\"/>", 7, "type=\"dt\"", {36, 500, 216, 530}},
        {"<p:ph type=\"ftr\" sz=\"quarter\" idx=\"3\"/>", 9, "type=\"ftr\"", {246, 500, 474, 530}},
        {"<p:ph type=\"sldNum\" sz=\"quarter\" idx=\"4\"/>", 8, "type=\"sldNum\"", {504, 500, 684, 530}},
    };
    pptxtest::DeckSpec deck;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const CPRectF& b = cases[i].box;
        deck.masterTree += pptxtest::Shape(int(i) + 2, cases[i].ph, long(b.left * 12700), long(b.top * 12700),
                                           long((b.right - b.left) * 12700), long((b.bottom - b.top) * 12700),
                                           "<a:p><a:r><a:t>prompt</a:t></a:r></a:p>");
    }
    deck.slides.push_back({});
    Doc doc = Load(deck);
    auto check = [&](CPDoc* d, const char* when) {
        auto* master = dynamic_cast<CPMasterSlide*>(d->Masters()->GetFirst().get());
        ASSERT_TRUE(master) << when;
        for (const auto& c : cases) {
            CPSlideObject* o = master->FindPlaceholder(c.kind);
            ASSERT_TRUE(o) << when << " " << c.kind;
            CPRectF box;
            ASSERT_TRUE(o->GetBoundingRect(box));
            EXPECT_EQ(box, c.box) << when << " " << c.kind;
        }
    };
    check(doc.get(), "imported");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    {
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        const int id = doc->Masters()->GetFirst()->GetId() & 0x7FFFFFFF;
        const std::string name = "/ppt/slideMasters/slideMaster" + std::to_string(id) + ".xml";
        pkgzip::Part* part = pkg->part(std::u16string(name.begin(), name.end()));
        ASSERT_TRUE(part);
        const auto bytes = part->stream()->content();
        const std::string xml(bytes.begin(), bytes.end());
        for (const auto& c : cases)
            EXPECT_NE(xml.find(c.type), std::string::npos) << c.type << " in " << xml;
    }
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
}

// Flipped shapes and lines keep their mirror: the box with the flipped sides swapped, written
// back as flips of a plain box.
TEST_F(Pptx, FlipsBothWays)
{
    const struct {
        const char* prst;
        const char* flips;
        CPRectF box; // raw, as the drawing keeps it
    } cases[] = {
        {"rect", "", {10, 20, 110, 70}},
        {"rect", "flipH=\"1\"", {110, 20, 10, 70}},
        {"line", "flipV=\"1\"", {10, 70, 110, 20}},
        {"triangle", "flipH=\"1\" flipV=\"1\"", {110, 70, 10, 20}},
    };
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i)
        shapes += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(i + 2) + "\" name=\"s\"/><p:cNvSpPr/><p:nvPr/>"
                  "</p:nvSpPr><p:spPr><a:xfrm " + cases[i].flips + "><a:off x=\"127000\" y=\"254000\"/>"
                  "<a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"" + cases[i].prst +
                  "\"><a:avLst/></a:prstGeom></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    auto check = [&](CPDoc* d, const char* when) {
        const auto objects = d->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), std::size(cases)) << when;
        for (size_t i = 0; i < std::size(cases); ++i) {
            CPRectF box;
            ASSERT_TRUE(objects[i]->GetBoundingRect(box));
            EXPECT_EQ(box, cases[i].box) << when << " " << cases[i].flips;
        }
    };
    check(doc.get(), "imported");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "read back");
    // A line LibreOffice draws upwards comes in mirrored.
    if (!Have("/usr/bin/soffice"))
        return;
    std::ofstream(dir / "up.fodp") << R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout></office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:line svg:x1="1cm" svg:y1="12cm" svg:x2="11cm" svg:y2="10cm"/>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "up.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "up.pptx"));
    Doc up(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(up.get(), (dir / "up.pptx").u16string()).ok);
    const auto objects = up->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    const float cm = 72 / 2.54f;
    EXPECT_NEAR(box.left, 1 * cm, 1);
    EXPECT_NEAR(box.top, 12 * cm, 1);
    EXPECT_NEAR(box.right, 11 * cm, 1);
    EXPECT_NEAR(box.bottom, 10 * cm, 1);
}

// Text anchors: anchor t/ctr/b (just and dist as t), three more when centred across; written
// back as anchor and anchorCtr.
TEST_F(Pptx, TextAnchorsBothWays)
{
    const struct {
        const char* bodyPr;
        LONG anchorText;
        int vertical;
        const char* written;
    } cases[] = {
        {"anchor=\"t\"", 0, 0, "anchor=\"t\" anchorCtr=\"0\""},
        {"anchor=\"ctr\"", 1, 1, "anchor=\"ctr\" anchorCtr=\"0\""},
        {"anchor=\"b\"", 2, 2, "anchor=\"b\" anchorCtr=\"0\""},
        {"anchor=\"b\" anchorCtr=\"1\"", 5, 2, "anchor=\"b\" anchorCtr=\"1\""},
        {"anchor=\"ctr\" anchorCtr=\"1\"", 4, 1, "anchor=\"ctr\" anchorCtr=\"1\""},
        {"anchor=\"dist\"", 0, 0, "anchor=\"t\" anchorCtr=\"0\""},
    };
    pptxtest::DeckSpec deck;
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string sp = pptxtest::Shape(int(i) + 2, "", 0, long(i) * 127000, 127000, 127000,
                                         "<a:p><a:r><a:t>x</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:bodyPr/>"), 11, std::string("<a:bodyPr ") + cases[i].bodyPr + "/>");
        shapes += sp;
    }
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        IAttributeSet* set = objects[i]->GetAttributeSet();
        ASSERT_TRUE(set);
        LONG_PTR v = -1;
        set->GetAttribute2(0x0087, &v);
        set->Release();
        EXPECT_EQ(v, cases[i].anchorText) << cases[i].bodyPr;
        EXPECT_EQ(objects[i]->GetVerticalAnchor(), cases[i].vertical) << cases[i].bodyPr;
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    pkgzip::Part* slide = nullptr;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0)
            slide = part;
    ASSERT_TRUE(slide);
    const auto bytes = slide->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(c.written, at);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << xml;
        ++at;
    }
}

TEST_F(Pptx, TextInsetsBothWays)
{
    // EMU in, points in the inset attributes (unset: -1), EMU out; a negative inset is not one.
    const struct {
        const char* bodyPr;
        float left, top, right, bottom;
        const char* written;
    } cases[] = {
        {"lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"", 0, 0, 0, 0, "lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\""},
        {"lIns=\"254000\" bIns=\"12700\"", 20, -1, -1, 1, "lIns=\"254000\" bIns=\"12700\""},
        {"lIns=\"-5\"", -1, -1, -1, -1, "wrap=\"square\""},
    };
    pptxtest::DeckSpec deck;
    std::string shapes;
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::string sp = pptxtest::Shape(int(i) + 2, "", 0, long(i) * 127000, 127000, 127000,
                                         "<a:p><a:r><a:t>x</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:bodyPr/>"), 11, std::string("<a:bodyPr ") + cases[i].bodyPr + "/>");
        shapes += sp;
    }
    deck.slides.push_back({shapes});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        IAttributeSet* set = objects[i]->GetAttributeSet();
        ASSERT_TRUE(set);
        const float want[4] = {cases[i].left, cases[i].top, cases[i].right, cases[i].bottom};
        for (LONG id = 0x81; id <= 0x84; ++id) {
            LONG_PTR v = -1;
            const bool given = set->GetAttribute2(id, &v) == S_OK && v != -1;
            if (want[id - 0x81] < 0)
                EXPECT_FALSE(given) << cases[i].bodyPr << " " << id;
            else
                EXPECT_EQ(given ? std::bit_cast<float>(std::uint32_t(v)) : -1.0f, want[id - 0x81]) << cases[i].bodyPr << " " << id;
        }
        set->Release();
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    pkgzip::Part* slide = nullptr;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0)
            slide = part;
    ASSERT_TRUE(slide);
    const auto bytes = slide->stream()->content();
    const std::string xml(bytes.begin(), bytes.end());
    size_t at = 0;
    for (const auto& c : cases) {
        at = xml.find(c.written, at);
        ASSERT_NE(at, std::string::npos) << c.written << " in " << xml;
        ++at;
    }
    size_t written = 0;
    for (size_t p = xml.find("lIns="); p != std::string::npos; p = xml.find("lIns=", p + 1))
        ++written;
    EXPECT_EQ(written, 2u) << xml;
}

// A slide under a layout shows the slide master's background and drawings (as every layout that
// does not hide them does); a layout's own background replaces the master's.
TEST_F(Pptx, SlidesShowTheirMastersBackgroundAndDrawingsThroughTheLayout)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string bg = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"FFF2CC\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    const std::string band = "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"band\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                             "<a:xfrm><a:off x=\"0\" y=\"6096000\"/><a:ext cx=\"9144000\" cy=\"762000\"/></a:xfrm>"
                             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"2F5597\"/>"
                             "</a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    const struct {
        const char* name;
        std::string layoutBackground;
        const char* layoutAttributes; // of the second layout
        DWORD top, bottom;            // the slide's pixel near its top and in the band (0x00RRGGBB)
    } cases[] = {
        {"the master's", "", "", 0xFFF2CC, 0x2F5597},
        {"the layout's own background", "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"E2F0D9\"/></a:solidFill>"
                                        "<a:effectLst/></p:bgPr></p:bg>", "", 0xE2F0D9, 0x2F5597},
        {"a layout hiding the master's drawings", "", "showMasterSp=\"0\"", 0xFFF2CC, 0xFFF2CC},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.masterBackground = bg;
        deck.masterTree = band;
        deck.layoutBackground = c.layoutBackground;
        deck.moreLayouts = {c.layoutAttributes};
        pptxtest::SlideSpec slide;
        slide.layout = *c.layoutAttributes ? 1 : 0;
        deck.slides.push_back(slide);
        Doc doc = Load(deck);
        ASSERT_EQ(doc->Slides()->GetCount(), 1) << c.name;
        CPSaveToImageManager manager(240, 180);
        ASSERT_TRUE(manager.IsReady()) << c.name;
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << c.name;
        EXPECT_EQ(manager.PixelAt(120, 10) & 0xFFFFFFu, c.top) << c.name;
        EXPECT_EQ(manager.PixelAt(120, 170) & 0xFFFFFFu, c.bottom) << c.name;
    }
}

// A shape the file turns 30 degrees clockwise shows its right end lower than its middle, as
// PowerPoint and LibreOffice draw it, and is written back with the same turn.
TEST_F(Pptx, RotationTurnsClockwiseAsTheFileMeansIt)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A bar 400 x 40 points about (360, 270) on a 720 x 540 slide, red.
    const std::string bar = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"bar\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                            "<a:xfrm rot=\"1800000\"><a:off x=\"2032000\" y=\"3175000\"/><a:ext cx=\"5080000\" cy=\"508000\"/>"
                            "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"FF0000\"/>"
                            "</a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({bar});
    Doc doc = Load(deck);
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
    // 30 degrees clockwise puts the right end about 85 points below the middle.
    EXPECT_EQ(manager.PixelAt(520, 355) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NE(manager.PixelAt(520, 185) & 0xFFFFFFu, 0xFF0000u);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0) {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(xml.find("rot=\"1800000\""), std::string::npos) << xml;
}

// A turned text box turns its words with it, at their size: a wide box of one line turned a
// quarter reads down the slide, turned a half it reads upside down from the box's far corner,
// turned a twelfth its words span what they span unturned.
TEST_F(Pptx, TextTurnsWithItsShape)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A box 400 x 60 points about (360, 270), no fill, a line of large black letters at its top left.
    const struct {
        const char* rot;
        char shape; // 'w' wide, 't' tall, 'd' diagonal
    } cases[] = {{"", 'w'}, {" rot=\"5400000\"", 't'}, {" rot=\"16200000\"", 't'}, {" rot=\"10800000\"", 'w'},
                 {" rot=\"19800000\"", 'd'}};
    double unturned = 0; // the ink's diagonal without a turn
    for (const auto& c : cases) {
        std::string sp = pptxtest::Shape(2, "", 2032000, 3048000, 5080000, 762000,
                                         "<a:p><a:r><a:rPr sz=\"2800\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                         "</a:solidFill></a:rPr><a:t>WWWWWW</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:xfrm>"), 8, std::string("<a:xfrm") + c.rot + ">");
        pptxtest::DeckSpec deck;
        deck.slides.push_back({sp});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const std::vector<DWORD> pixels = manager.Pixels();
        ASSERT_EQ(pixels.size(), 720u * 540u);
        LONG left = 720, top = 540, right = -1, bottom = -1;
        for (LONG y = 0; y < 540; ++y)
            for (LONG x = 0; x < 720; ++x)
                if ((pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFFu) < 0x404040u) {
                    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
                }
        ASSERT_LT(left, right) << c.rot << ": no words drawn";
        const LONG w = right - left, h = bottom - top;
        const double diagonal = std::sqrt(double(w) * w + double(h) * h);
        const std::string where = std::string(c.rot) + " " + std::to_string(left) + "," + std::to_string(top) + " " +
                                  std::to_string(right) + "," + std::to_string(bottom);
        if (!*c.rot)
            unturned = diagonal;
        if (c.shape == 'w') {
            EXPECT_GT(w, 2 * h) << where;
        } else if (c.shape == 't') {
            EXPECT_GT(h, 2 * w) << where;
        }
        // The words stay inside the turned box: 60 points across, 400 along.
        if (c.shape == 't') {
            EXPECT_GE(left, 325) << where;
            EXPECT_LE(right, 395) << where;
        }
        // Upside down, the first line runs from the box's right end, below its middle.
        if (c.shape == 'w' && *c.rot) {
            EXPECT_GE(top, 255) << where;
            EXPECT_GE(left, 300) << where;
            EXPECT_GE(right, 540) << where;
        }
        // Turned a twelfth: the line's own length and height give the ink's box, not more.
        if (c.shape == 'd') {
            EXPECT_GT(h, w / 4) << where;
            EXPECT_LT(diagonal, unturned * 1.15) << where;
        }
    }
}

// A text box turned inside a group turns its words by its own turn and then the group's: turned
// a quarter back in an unturned group it reads up the slide (its words lay level, broken into
// its narrow box), and with the group turned a quarter too it lies level, upside down.
TEST_F(Pptx, TextOfATurnedGroupMemberTurnsWithIt)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // The member: a box 400 x 60 points about (360, 270), in a group that spans it with a small
    // empty box at its corner.
    const struct {
        const char* groupRot;
        const char* memberRot;
        char shape; // 'w' wide, 't' tall
    } cases[] = {{"", " rot=\"16200000\"", 't'}, {" rot=\"5400000\"", " rot=\"5400000\"", 'w'}, {"", "", 'w'}};
    for (const auto& c : cases) {
        std::string sp = pptxtest::Shape(2, "", 2032000, 3048000, 5080000, 762000,
                                         "<a:p><a:r><a:rPr sz=\"2800\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                         "</a:solidFill></a:rPr><a:t>WWWWWW</a:t></a:r></a:p>");
        sp.replace(sp.find("<a:xfrm>"), 8, std::string("<a:xfrm") + c.memberRot + ">");
        const std::string group =
            std::string("<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                        "<p:grpSpPr><a:xfrm") +
            c.groupRot +
            "><a:off x=\"2032000\" y=\"3048000\"/><a:ext cx=\"5080000\" cy=\"762000\"/><a:chOff x=\"2032000\" "
            "y=\"3048000\"/><a:chExt cx=\"5080000\" cy=\"762000\"/></a:xfrm></p:grpSpPr>" +
            sp + pptxtest::Shape(3, "", 2032000, 3048000, 127000, 127000, "<a:p><a:endParaRPr/></a:p>") + "</p:grpSp>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({group});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const std::vector<DWORD> pixels = manager.Pixels();
        ASSERT_EQ(pixels.size(), 720u * 540u);
        LONG left = 720, top = 540, right = -1, bottom = -1;
        for (LONG y = 0; y < 540; ++y)
            for (LONG x = 0; x < 720; ++x)
                if ((pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFFu) < 0x404040u) {
                    left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
                }
        const std::string where = std::string(c.groupRot) + " /" + c.memberRot + " " + std::to_string(left) + "," +
                                  std::to_string(top) + " " + std::to_string(right) + "," + std::to_string(bottom);
        ASSERT_LT(left, right) << where << ": no words drawn";
        const LONG w = right - left, h = bottom - top;
        if (c.shape == 'w') {
            EXPECT_GT(w, 2 * h) << where;
        } else {
            EXPECT_GT(h, 2 * w) << where;
            EXPECT_GE(left, 325) << where;
            EXPECT_LE(right, 395) << where;
        }
        // Upside down, the line runs from the box's right end, below its middle.
        if (*c.groupRot) {
            EXPECT_GE(top, 255) << where;
        }
    }
}

// Text sits in its preset's text rectangle, as PowerPoint and LibreOffice place it: inside an
// ellipse's inscribed box, below a triangle's middle; a rectangle's is its whole box.
TEST_F(Pptx, TextSitsInThePresetsTextRectangle)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A box 400 x 200 points at (160, 170), unfilled and unlined, with left-aligned black words;
    // the ink's left and top edges in points (insets 7.2 and 3.6 included).
    const struct {
        const char* preset;
        LONG left0, left1, top0;
    } cases[] = {
        {"rect", 165, 172, 172},
        {"ellipse", 220, 232, 200},     // inset 14.6 % a side
        {"triangle", 262, 272, 270},    // from a quarter across, from the middle down
    };
    for (const auto& c : cases) {
        std::string sp = pptxtest::Shape(2, "", 2032000, 2159000, 5080000, 2540000,
                                         "<a:p><a:r><a:rPr sz=\"1800\"><a:solidFill><a:srgbClr val=\"000000\"/>"
                                         "</a:solidFill></a:rPr><a:t>Iron ink in line</a:t></a:r></a:p>");
        sp.replace(sp.find("</a:xfrm>"), 9,
                   std::string("</a:xfrm><a:prstGeom prst=\"") + c.preset +
                       "\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln>");
        pptxtest::DeckSpec deck;
        deck.slides.push_back({sp});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const std::vector<DWORD> pixels = manager.Pixels();
        ASSERT_EQ(pixels.size(), 720u * 540u);
        LONG left = 720, top = 540;
        for (LONG y = 0; y < 540; ++y)
            for (LONG x = 0; x < 720; ++x)
                if ((pixels[size_t(y) * 720 + size_t(x)] & 0xFFFFFFu) < 0x404040u)
                    left = std::min(left, x), top = std::min(top, y);
        ASSERT_LT(left, 720) << c.preset << ": no words drawn";
        EXPECT_GE(left, c.left0) << c.preset;
        EXPECT_LE(left, c.left1) << c.preset;
        EXPECT_GE(top, c.top0) << c.preset;
        EXPECT_LE(top, c.top0 + 12) << c.preset;
    }
}

// Line ends: the file's types (none, triangle, stealth, diamond, oval, arrow) are the drawing's
// arrowheads 0 to 5, head at the start; both come back as written.
TEST_F(Pptx, ArrowheadsBothWays)
{
    const std::string line = "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"2\" name=\"l\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr>"
                             "<p:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></a:xfrm>"
                             "<a:prstGeom prst=\"line\"><a:avLst/></a:prstGeom><a:ln w=\"12700\"><a:solidFill><a:srgbClr "
                             "val=\"C00000\"/></a:solidFill><a:headEnd type=\"oval\"/><a:tailEnd type=\"triangle\"/></a:ln>"
                             "</p:spPr></p:cxnSp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({line});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    IAttributeSet* set = objects[0]->GetAttributeSet();
    ASSERT_TRUE(set);
    LONG_PTR head = -1, tail = -1;
    set->GetAttribute2(464, &head);
    set->GetAttribute2(465, &tail);
    set->Release();
    EXPECT_EQ(head, 4);
    EXPECT_EQ(tail, 1);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0) {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(xml.find("<a:headEnd type=\"oval\"/><a:tailEnd type=\"triangle\"/>"), std::string::npos) << xml;
}

// An outer shadow: on, its colour, and its distance along its direction (clockwise from the x
// axis) as offsets in points; written back as distance and direction.
TEST_F(Pptx, ShadowsBothWays)
{
    const std::string shape = "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"s\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>"
                              "<a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm>"
                              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:effectLst><a:outerShdw dist=\"127000\" "
                              "dir=\"5400000\"><a:srgbClr val=\"808080\"/></a:outerShdw></a:effectLst></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    IAttributeSet* set = objects[0]->GetAttributeSet();
    ASSERT_TRUE(set);
    LONG_PTR on = 0, colour = 0, dx = -1, dy = -1;
    set->GetAttribute2(574, &on);
    set->GetAttribute2(513, &colour);
    set->GetAttribute2(517, &dx);
    set->GetAttribute2(518, &dy);
    set->Release();
    EXPECT_EQ(on, 1);
    EXPECT_EQ(colour, 0x808080);
    EXPECT_NEAR(std::bit_cast<float>(std::uint32_t(dx)), 0, 0.001); // straight down
    EXPECT_NEAR(std::bit_cast<float>(std::uint32_t(dy)), 10, 0.001);
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str().find(u"/ppt/slides/slide") == 0) {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(xml.find("<a:outerShdw dist=\"127000\" dir=\"5400000\"><a:srgbClr val=\"808080\"/></a:outerShdw>"),
              std::string::npos)
        << xml;
}

// A linear gradient runs from its first stop to its last along its angle, as LibreOffice and
// PowerPoint draw it, and is written back as two stops at that angle.
TEST_F(Pptx, LinearGradientsBothWays)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const struct {
        const char* ang;
        int redX, redY, blueX, blueY; // points near the first (red) and last (blue) stops
    } cases[] = {{"0", 105, 200, 395, 200}, {"5400000", 250, 105, 250, 295}, {"10800000", 395, 200, 105, 200}};
    for (const auto& c : cases) {
        const std::string shape =
            std::string("<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"g\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
                        "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom "
                        "prst=\"rect\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"FF0000\"/>"
                        "</a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"0000FF\"/></a:gs></a:gsLst><a:lin ang=\"") +
            c.ang + "\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
        pptxtest::DeckSpec deck;
        deck.slides.push_back({shape});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
        const DWORD red = manager.PixelAt(c.redX, c.redY), blue = manager.PixelAt(c.blueX, c.blueY);
        EXPECT_GT((red >> 16) & 0xFF, 0xE0u) << c.ang;
        EXPECT_LT(red & 0xFF, 0x20u) << c.ang;
        EXPECT_GT(blue & 0xFF, 0xE0u) << c.ang;
        EXPECT_LT((blue >> 16) & 0xFF, 0x20u) << c.ang;
        const std::u16string out = Path("out.pptx");
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
        pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
        std::string xml;
        for (pkgzip::Part* part : pkg->parts())
            if (part->name().str().find(u"/ppt/slides/slide") == 0) {
                const auto bytes = part->stream()->content();
                xml.assign(bytes.begin(), bytes.end());
            }
        EXPECT_NE(xml.find(std::string("<a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"ff0000\"/></a:gs><a:gs "
                                       "pos=\"100000\"><a:srgbClr val=\"0000ff\"/></a:gs></a:gsLst><a:lin ang=\"") + c.ang + "\""),
                  std::string::npos)
            << xml;
    }
}

// A linear gradient background (the master's, which the slide follows, and a slide's own) is
// drawn from its first stop to its last and written back; it showed as the default white.
TEST_F(Pptx, GradientBackgroundsBothWays)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    auto gradient = [](const char* from, const char* to) {
        return std::string("<p:bg><p:bgPr><a:gradFill rotWithShape=\"0\"><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"") + from +
               "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" + to +
               "\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"/></a:gradFill></p:bgPr></p:bg>";
    };
    pptxtest::DeckSpec deck;
    deck.masterBackground = gradient("FF0000", "0000FF");
    deck.slides.push_back({});
    deck.slides.push_back({});
    deck.slides.back().background = gradient("00FF00", "FF0000");
    Doc doc = Load(deck);
    ASSERT_EQ(doc->Slides()->GetCount(), 2);
    CPSaveToImageManager manager(240, 180);
    ASSERT_TRUE(manager.IsReady());
    const DWORD tops[2] = {0xFF0000, 0x00FF00}, bottoms[2] = {0x0000FF, 0xFF0000};
    auto near = [](DWORD got, DWORD want) {
        for (int shift : {0, 8, 16})
            if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 0x30)
                return false;
        return true;
    };
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetAt(i).get())) << i;
        EXPECT_TRUE(near(manager.PixelAt(120, 2) & 0xFFFFFFu, tops[i])) << std::hex << manager.PixelAt(120, 2) << " slide " << i + 1;
        EXPECT_TRUE(near(manager.PixelAt(120, 177) & 0xFFFFFFu, bottoms[i])) << std::hex << manager.PixelAt(120, 177) << " slide " << i + 1;
    }
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string master, second;
    for (pkgzip::Part* part : pkg->parts()) {
        const auto bytes = part->stream()->content();
        if (part->name().str() == u"/ppt/slideMasters/slideMaster1.xml")
            master.assign(bytes.begin(), bytes.end());
        if (part->name().str() == u"/ppt/slides/slide2.xml")
            second.assign(bytes.begin(), bytes.end());
    }
    auto written = [](const char* from, const char* to) {
        return std::string("<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"") + from +
               "\"/></a:gs><a:gs pos=\"100000\"><a:srgbClr val=\"" + to + "\"/></a:gs></a:gsLst><a:lin ang=\"5400000\"";
    };
    EXPECT_NE(master.find(written("ff0000", "0000ff")), std::string::npos) << master;
    EXPECT_NE(second.find(written("00ff00", "ff0000")), std::string::npos) << second;
}

TEST_F(Pptx, PlaceholderTextTakesInheritedStyles)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:titleStyle><a:lvl1pPr algn=\"ctr\"><a:defRPr sz=\"4400\" b=\"1\"/></a:lvl1pPr>"
                       "</p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz=\"3200\"/></a:lvl1pPr><a:lvl2pPr marL=\"742950\">"
                       "<a:defRPr sz=\"2800\"/></a:lvl2pPr></p:bodyStyle></p:txStyles>";
    // The layout's body placeholder makes level 2 smaller still.
    deck.layoutTree = pptxtest::Shape(3, "<p:ph type=\"body\" idx=\"1\"/>", 0, 0, 1270000, 1270000, "");
    const std::string plain = "<a:lstStyle/>";
    deck.layoutTree.replace(deck.layoutTree.find(plain), plain.size(),
                            "<a:lstStyle><a:lvl2pPr><a:defRPr sz=\"2000\"/></a:lvl2pPr></a:lstStyle>");
    deck.slides.push_back({pptxtest::Shape(2, "<p:ph type=\"ctrTitle\"/>", 0, 0, 1270000, 254000,
                                           "<a:p><a:r><a:t>Title</a:t></a:r></a:p>") +
                           pptxtest::Shape(3, "<p:ph idx=\"1\"/>", 0, 254000, 1270000, 1270000,
                                           "<a:p><a:r><a:t>one</a:t></a:r></a:p><a:p><a:pPr lvl=\"1\"/><a:r><a:t>two</a:t>"
                                           "</a:r><a:r><a:rPr sz=\"1000\"/><a:t>small</a:t></a:r></a:p>")});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    const CPText* title = objects[0]->GetText();
    ASSERT_FALSE(title->CharRuns().empty());
    EXPECT_EQ(title->CharRuns()[0].format.size, 44);
    EXPECT_TRUE(title->CharRuns()[0].format.style & kStyleBold);
    EXPECT_EQ(title->ParaRuns()[0].format.alignment, 1);
    const CPText* body = objects[1]->GetText();
    ASSERT_EQ(body->CharRuns().size(), 3u);
    EXPECT_EQ(body->CharRuns()[0].format.size, 32);
    EXPECT_EQ(body->CharRuns()[1].format.size, 20);
    EXPECT_EQ(body->CharRuns()[2].format.size, 10);
    EXPECT_EQ(body->ParaRuns()[1].format.leftMargin, 468); // 742950 EMU from the master
}

// A paragraph's indent stands from its margin: a slide paragraph that moves only the margin keeps
// the master level's hanging indent (its bullet hung at the old first line, the text glued to it),
// one that gives only an indent takes it from the master's margin.
TEST_F(Pptx, AParagraphsOwnMarginOrIndentKeepsTheOtherFromTheMaster)
{
    pptxtest::DeckSpec deck;
    deck.masterAfter = "<p:txStyles><p:bodyStyle><a:lvl1pPr/><a:lvl2pPr marL=\"742950\" indent=\"-285750\">"
                       "<a:buChar char=\"\u2022\"/></a:lvl2pPr></p:bodyStyle></p:txStyles>";
    deck.layoutTree = pptxtest::Shape(3, "<p:ph type=\"body\" idx=\"1\"/>", 0, 0, 1270000, 1270000, "");
    const struct {
        const char* pPr;
        int margin, firstLine; // in 1/576 inch
    } cases[] = {
        {"", 468, 288},                                   // the master's: 742950 and -285750 EMU
        {" marL=\"360000\"", 226, 46},                    // the first line 180 left of the new margin
        {" indent=\"-100000\"", 468, 406},                // 62 left of the master's margin
        {" marL=\"360000\" indent=\"0\"", 226, 226},
    };
    std::string paragraphs;
    for (const auto& c : cases)
        paragraphs += std::string("<a:p><a:pPr lvl=\"1\"") + c.pPr + "/><a:r><a:t>x</a:t></a:r></a:p>";
    deck.slides.push_back({pptxtest::Shape(3, "<p:ph idx=\"1\"/>", 0, 0, 1270000, 1270000, paragraphs)});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    const CPText* body = objects[0]->GetText();
    ASSERT_EQ(body->ParaRuns().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].pPr);
        EXPECT_EQ(body->ParaRuns()[i].format.leftMargin, cases[i].margin);
        EXPECT_EQ(body->ParaRuns()[i].format.indent, cases[i].firstLine);
    }
}

TEST_F(Pptx, SlideListEdgeCases)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    pptxtest::DeckSpec deck;
    deck.slides = {{text("A")}, {text("B")}, {text("C")}};
    deck.slides[2].linkLayout = false; // cannot be placed: skipped
    // An unresolved id is skipped; a repeated id keeps both slides.
    deck.sldIdList = "<p:sldId id=\"256\" r:id=\"rId99\"/><p:sldId id=\"300\" r:id=\"rId3\"/>"
                     "<p:sldId id=\"300\" r:id=\"rId2\"/><p:sldId id=\"301\" r:id=\"rId4\"/>";
    struct Size {
        std::string xml;
        int kind, width, height;
    };
    for (const Size& s : std::vector<Size>{{"<p:sldSz cx=\"12192000\" cy=\"6858000\" type=\"screen16x9\"/>", 8, 960, 540},
                                           {"<p:sldSz cx=\"9144000\" cy=\"6858000\"/>", 8, 720, 540},
                                           {"<p:sldSz cx=\"12192000\"/>", 12, 720, 540}}) {
        deck.size = s.xml;
        Doc doc = Load(deck);
        EXPECT_EQ(Dump(doc.get()), "B\nA\n") << s.xml;
        EXPECT_EQ(doc->Settings().pageSetup.sizeKind, s.kind) << s.xml;
        EXPECT_EQ(doc->Settings().pageSetup.width, s.width) << s.xml;
        EXPECT_EQ(doc->Settings().pageSetup.height, s.height) << s.xml;
    }
    // A master and its layout without slides (a template) open as a presentation of no slides:
    // the masters no slide uses go as loading ends, which is no reason to refuse the file.
    pptxtest::DeckSpec none;
    none.masterTree = text("Master words");
    msoxie::Result r;
    Doc empty = Load(none, &r);
    EXPECT_TRUE(r.ok) << r.reason;
    EXPECT_TRUE(empty->Slides()->IsEmpty());
}

TEST_F(Pptx, ASlideListedAgainIsReadOnceAtItsFirstPlace)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    pptxtest::DeckSpec deck;
    deck.slides = {{text("A")}, {text("B")}};
    // The first slide's part (rId2) listed 2,000 times under ids of its own, the second once.
    for (int i = 0; i < 2000; ++i)
        deck.sldIdList += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId2\"/>";
    deck.sldIdList += "<p:sldId id=\"3000\" r:id=\"rId3\"/><p:sldId id=\"3001\" r:id=\"rId2\"/>";
    Doc doc = Load(deck);
    EXPECT_EQ(Dump(doc.get()), "A\nB\n");
}

// A slide that cannot be read is left out with its place, its part and why, so that the open can
// say that what it shows or prints is incomplete; the other slides are read.
TEST_F(Pptx, ASlideLeftOutIsNamedWithWhy)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    pptxtest::DeckSpec deck;
    deck.slides = {{text("A")}, {text("B")}, {text("C")}};
    deck.brokenPart = "/ppt/slides/slide2.xml";
    deck.brokenXml = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>";
    deck.sldIdList = "<p:sldId id=\"256\" r:id=\"rId2\"/><p:sldId id=\"257\" r:id=\"rId3\"/>"
                     "<p:sldId id=\"258\" r:id=\"rId4\"/><p:sldId id=\"259\" r:id=\"rId99\"/>";
    msoxie::Result r;
    Doc doc = Load(deck, &r);
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(Dump(doc.get()), "A\nC\n");
    ASSERT_EQ(r.leftOut.size(), 2u);
    EXPECT_EQ(r.leftOut[0].rfind("slide 2 (/ppt/slides/slide2.xml): its XML could not be read", 0), 0u) << r.leftOut[0];
    EXPECT_EQ(r.leftOut[1], "slide 4: its relationship names no part of the package");
    // The open of the document says so (on standard error when nobody answers).
    std::vector<std::u16string> shown;
    Doc opened(new CPDoc);
    ASSERT_TRUE(OpenShowing(opened.get(), Path("in.pptx"), shown));
    ASSERT_EQ(shown.size(), 1u);
    // One line for each slide left out.
    EXPECT_EQ(shown[0].rfind(u"Slide 2 (/ppt/slides/slide2.xml) was left out: its XML could not be read", 0), 0u)
        << qvwin::ToUtf8(shown[0]);
    const size_t second = shown[0].find(u'\n');
    ASSERT_NE(second, std::u16string::npos) << qvwin::ToUtf8(shown[0]);
    EXPECT_EQ(shown[0].substr(second + 1), u"Slide 4 was left out: its relationship names no part of the package.")
        << qvwin::ToUtf8(shown[0]);
    // Read whole, nothing is left out.
    deck.brokenPart.clear();
    deck.sldIdList.clear();
    Doc whole = Load(deck, &r);
    EXPECT_TRUE(r.leftOut.empty());
}

// A part whose stored checksum alone is wrong is read and named as damaged, and the open says so
// (the user may save over the file); one that does not read either is left out, or fails the
// open, its reason giving both faults.
TEST_F(Pptx, APartWithAWrongChecksumIsReadAndNamedAsDamaged)
{
    auto text = [](const char* s) {
        return pptxtest::Shape(2, "", 0, 0, 12700, 12700, std::string("<a:p><a:r><a:t>") + s + "</a:t></a:r></a:p>");
    };
    const std::string damage = " is damaged in the package (its checksum is wrong)";
    struct Case {
        std::string part;   // the entry whose checksum is made wrong
        bool garbled;       // its XML cut short too
        bool opens;
        std::string slides; // the slides read
        std::vector<std::string> damaged, leftOut;
        std::string reason; // of a failed open
    };
    const Case cases[] = {
        {"ppt/slides/slide2.xml", false, true, "A\nB\nC\n", {"/ppt/slides/slide2.xml" + damage}, {}, ""},
        {"ppt/slideMasters/slideMaster1.xml", false, true, "A\nB\nC\n", {"/ppt/slideMasters/slideMaster1.xml" + damage}, {}, ""},
        {"ppt/slides/slide2.xml", true, true, "A\nC\n", {},
         {"slide 2 (/ppt/slides/slide2.xml): it" + damage + ", and its XML could not be read"}, ""},
        {"ppt/presentation.xml", true, false, "", {}, {}, "the presentation part" + damage + " and does not parse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part + (c.garbled ? " garbled" : ""));
        pptxtest::DeckSpec deck;
        deck.slides = {{text("A")}, {text("B")}, {text("C")}};
        if (c.garbled) {
            deck.brokenPart = "/" + c.part;
            deck.brokenXml = "<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld>";
        }
        std::filesystem::remove(dir / "in.pptx");
        ASSERT_TRUE(pptxtest::WriteDeck(Path("in.pptx"), deck));
        ASSERT_EQ(pkgzip_test::BreakChecksum(dir / "in.pptx", c.part), 2);
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), Path("in.pptx"));
        ASSERT_EQ(r.ok, c.opens) << r.reason;
        EXPECT_EQ(r.damaged, c.damaged);
        for (size_t i = 0; i < c.leftOut.size() && i < r.leftOut.size(); ++i)
            EXPECT_EQ(r.leftOut[i].rfind(c.leftOut[i], 0), 0u) << r.leftOut[i];
        EXPECT_EQ(r.leftOut.size(), c.leftOut.size());
        EXPECT_EQ(r.reason, c.reason);
        if (c.opens) {
            EXPECT_EQ(Dump(doc.get()), c.slides);
        }
        if (c.damaged.empty())
            continue;
        // The open of the document names the damaged part and still opens.
        std::vector<std::u16string> shown;
        Doc opened(new CPDoc);
        ASSERT_TRUE(OpenShowing(opened.get(), Path("in.pptx"), shown));
        EXPECT_EQ(Dump(opened.get()), c.slides);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], qvwin::FromUtf8(c.damaged[0]) + u"; what could be read of it was opened.")
            << qvwin::ToUtf8(shown[0]);
    }
}

TEST_F(Pptx, GroupChildrenKeepTheirBoxes)
{
    // A group at (1000000, 1000000) twice the size of its child space.
    const std::string child = pptxtest::Shape(3, "", 0, 0, 127000, 127000, "<a:p><a:r><a:t>in</a:t></a:r></a:p>");
    const std::string child2 = pptxtest::Shape(4, "", 127000, 0, 127000, 127000, "<a:p><a:r><a:t>in2</a:t></a:r></a:p>");
    const std::string group = "<p:grpSp><p:nvGrpSpPr><p:cNvPr id=\"5\" name=\"g\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
                              "<p:grpSpPr><a:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"508000\" cy=\"254000\"/>"
                              "<a:chOff x=\"0\" y=\"0\"/><a:chExt cx=\"254000\" cy=\"127000\"/></a:xfrm></p:grpSpPr>" +
                              child + child2 + "</p:grpSp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({group});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    CPRectF box;
    ASSERT_TRUE(slide->ObjectsInZOrder()[0]->GetBoundingRect(box));
    EXPECT_NEAR(box.left, 100, 0.01);
    EXPECT_NEAR(box.top, 100, 0.01);
    EXPECT_NEAR(box.right, 140, 0.01);
    EXPECT_NEAR(box.bottom, 120, 0.01);
}

TEST_F(Pptx, FillAndOutlineBothWays)
{
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"e\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm rot=\"1800000\"><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom>"
        "<a:solidFill><a:srgbClr val=\"FF8000\"/></a:solidFill><a:ln w=\"38100\"><a:solidFill><a:srgbClr val=\"0000FF\"/>"
        "</a:solidFill></a:ln></p:spPr></p:sp>"
        "<p:cxnSp><p:nvCxnSpPr><p:cNvPr id=\"3\" name=\"c\"/><p:cNvCxnSpPr/><p:nvPr/></p:nvCxnSpPr><p:spPr><a:xfrm>"
        "<a:off x=\"0\" y=\"1270000\"/><a:ext cx=\"2540000\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"line\"><a:avLst/>"
        "</a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></p:spPr></p:cxnSp>"
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"r\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></p:spPr></p:sp>"
        // A custom outline becomes a curve of its path, with its box and fill.
        "<p:sp><p:nvSpPr><p:cNvPr id=\"5\" name=\"f\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"0\" "
        "y=\"0\"/><a:ext cx=\"127000\" cy=\"127000\"/></a:xfrm><a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/>"
        "<a:rect l=\"0\" t=\"0\" r=\"r\" b=\"b\"/><a:pathLst><a:path w=\"10\" h=\"10\"><a:moveTo><a:pt x=\"0\" y=\"0\"/>"
        "</a:moveTo><a:lnTo><a:pt x=\"10\" y=\"10\"/></a:lnTo></a:path></a:pathLst></a:custGeom>"
        "<a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    deck.slides[0].background = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"102030\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    deck.slides.push_back({});
    deck.slides[1].background = "<p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg2\"/></p:bgRef></p:bg>";
    Doc doc = Load(deck);
    const std::u16string again = Path("again.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
    for (CPDoc* d : {doc.get(), back.get()}) {
        const auto objects = d->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(objects.size(), 4u);
        ICurve* curve = nullptr;
        ASSERT_TRUE(objects[3]->Drawing());
        EXPECT_EQ(objects[3]->Drawing()->QueryInterface(qvcom::uuid_of<ICurve>(), reinterpret_cast<void**>(&curve)), S_OK);
        if (curve)
            curve->Release();
        EXPECT_EQ(objects[0]->GetShapeType(), 3);
        // 30 degrees clockwise in the file are -30 in the drawings, which turn counter-clockwise.
        EXPECT_NEAR(objects[0]->GetRotation(), -30, 0.01);
        CPRectF box;
        ASSERT_TRUE(objects[0]->GetBoundingRect(box));
        EXPECT_EQ(box, (CPRectF{0, 0, 100, 100}));
        EXPECT_EQ(objects[1]->GetShapeType(), 20);
        auto attr = [](CPSlideObject* o, LONG id) {
            LONG_PTR v = -1;
            IAttributeSet* set = o->GetAttributeSet();
            set->GetAttribute(id, 1, &v);
            set->Release();
            return v;
        };
        EXPECT_EQ(attr(objects[0], 385), 0x0080FF);
        EXPECT_EQ(attr(objects[0], 443), 1);
        EXPECT_EQ(attr(objects[0], 448), 0xFF0000);
        EXPECT_EQ(std::bit_cast<float>(std::uint32_t(attr(objects[0], 459))), 3.0f);
        EXPECT_EQ(attr(objects[1], 508), 0);
        EXPECT_EQ(attr(objects[2], 385), 0x08000005); // accent2: the scheme's slot 5
        EXPECT_EQ(attr(objects[3], 385), 0x563412);
        // Backgrounds of their own: a colour, and a style reference's scheme colour.
        const auto slides = d->Slides()->Elements();
        ASSERT_EQ(slides.size(), 2u);
        const LONG_PTR want[] = {0x302010, 0x08000002};
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FALSE(slides[i]->FollowsMasterBackground()) << i;
            LONG_PTR v = 0;
            ASSERT_TRUE(slides[i]->Background());
            slides[i]->Background()->GetAttribute(385, 1, &v);
            EXPECT_EQ(v, want[i]) << i;
        }
    }
}

TEST_F(Pptx, TablesImportAsGroupsOfCells)
{
    auto cell = [](const std::string& text, const std::string& attrs = "") {
        return "<a:tc " + attrs + "><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></a:txBody><a:tcPr/></a:tc>";
    };
    // 914400 EMU columns (72 pt), a heading spanning both, then two cells.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"1828800\" cy=\"762000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
        "<a:tblPr firstRow=\"1\" bandRow=\"1\"/><a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/></a:tblGrid>"
        "<a:tr h=\"381000\">" + cell("Head", "gridSpan=\"2\"") + cell("", "hMerge=\"1\"") + "</a:tr>"
        "<a:tr h=\"381000\">" + cell("a") + cell("b") + "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    // The heading cell is filled.
    const std::string plainPr = "<a:tcPr/></a:tc>";
    const std::string filled = "<a:tcPr anchor=\"ctr\"><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill></a:tcPr></a:tc>";
    std::string table = frame;
    table.replace(table.find(plainPr), plainPr.size(), filled);
    pptxtest::DeckSpec deck;
    deck.slides.push_back({table});
    Doc doc = Load(deck);
    // The group is written as a group and reads back the same.
    const std::u16string again = Path("again.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
    for (CPDoc* d : {doc.get(), back.get()}) {
        CPSlide* slide = d->Slides()->GetFirst().get();
        ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
        std::vector<CPSlideObject*> cells = slide->Ungroup(slide->ObjectsInZOrder()[0]);
        ASSERT_EQ(cells.size(), 3u);
        struct Want {
            const char16_t* text;
            CPRectF box;
        };
        const Want want[] = {{u"Head", {10, 20, 154, 50}}, {u"a", {10, 50, 82, 80}}, {u"b", {82, 50, 154, 80}}};
        for (size_t i = 0; i < 3; ++i) {
            CPRectF box;
            ASSERT_TRUE(cells[i]->GetBoundingRect(box));
            EXPECT_EQ(box, want[i].box) << i;
            ASSERT_TRUE(cells[i]->GetText());
            EXPECT_EQ(cells[i]->GetText()->GetString(), want[i].text);
            LONG_PTR filledValue = -1, colour = -1;
            IAttributeSet* set = cells[i]->GetAttributeSet();
            set->GetAttribute(443, 1, &filledValue);
            set->GetAttribute(385, 1, &colour);
            set->Release();
            EXPECT_EQ(filledValue, i == 0 ? 1 : 0) << i;
            if (i == 0) {
                EXPECT_EQ(colour, 0x00FF00);
            }
        }
        EXPECT_EQ(cells[0]->GetVerticalAnchor(), 1);
    }
}

// A row's stored height is its least: rows written with height 0 (as other programs write them)
// grow to their cells' text, one line a paragraph at 1.2 times its size and the line spacing,
// with the cells' insets, and the rows below move down. They all lay over one another at the top.
TEST_F(Pptx, TableRowsAreAtLeastAsTallAsTheirText)
{
    auto cell = [](const std::string& paras, const std::string& margins) {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + paras + "</a:txBody><a:tcPr " + margins + "/></a:tc>";
    };
    auto para = [](const std::string& text, int size, const std::string& spacing = "") {
        return "<a:p><a:pPr>" + spacing + "</a:pPr><a:r><a:rPr lang=\"en-US\" sz=\"" + std::to_string(size) +
               "\"/><a:t>" + text + "</a:t></a:r></a:p>";
    };
    const std::string none = "marT=\"0\" marB=\"0\"";
    const std::string spaced = "<a:lnSpc><a:spcPct val=\"150000\"/></a:lnSpc>";
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"254000\"/><a:ext cx=\"1828800\" cy=\"0\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl><a:tblPr/>"
        "<a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/></a:tblGrid>"
        // 10 pt text, no insets: 12 pt. The taller cell of a row sets it: two 10-point lines.
        "<a:tr h=\"0\">" + cell(para("a", 1000), none) + cell(para("b", 1000) + para("c", 1000), none) + "</a:tr>"
        // 20 pt text at one and a half lines with the default insets (3.6 pt each): 43.2 pt.
        "<a:tr h=\"0\">" + cell(para("d", 2000, spaced), "") + cell(para("e", 1000), none) + "</a:tr>"
        // A stored height taller than the text stays (40 pt).
        "<a:tr h=\"508000\">" + cell(para("f", 1000), none) + cell(para("g", 1000), none) + "</a:tr>"
        // A paragraph the cell's width wraps counts its lines: more than one line's 12 pt.
        "<a:tr h=\"0\">" + cell(para("many words that do not fit on one line of the cell", 1000), none) +
        cell(para("h", 1000), none) + "</a:tr>"
        "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<std::pair<float, float>> rows;
    for (CPSlideObject* cell : slide->Ungroup(slide->ObjectsInZOrder()[0])) {
        CPRectF box;
        ASSERT_TRUE(cell->GetBoundingRect(box));
        if (box.left < 50)
            rows.emplace_back(box.top, box.bottom);
    }
    const std::vector<std::pair<float, float>> want = {{20, 44}, {44, 87.2f}, {87.2f, 127.2f}};
    ASSERT_EQ(rows.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(rows[i].first, want[i].first, 0.05) << i;
        EXPECT_NEAR(rows[i].second, want[i].second, 0.05) << i;
    }
    // 51 characters of 10 pt in 72 pt take at least three lines.
    EXPECT_NEAR(rows[3].first, 127.2f, 0.05);
    EXPECT_GT(rows[3].second - rows[3].first, 30.f);
}

// Borders are lines of their own beside the cells: the style's sides, the cells' own lines over
// them; an inner edge takes the first cell's side, then the second's.
TEST_F(Pptx, TableBordersBecomeLines)
{
    auto cell = [](const std::string& text, const std::string& pr = "<a:tcPr/>") {
        return "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text + "</a:t></a:r></a:p></a:txBody>" + pr + "</a:tc>";
    };
    auto ln = [](const char* tag, const char* colour, int w = 12700) {
        return std::string("<a:") + tag + " w=\"" + std::to_string(w) + "\"><a:solidFill><a:srgbClr val=\"" + colour +
               "\"/></a:solidFill></a:" + tag + ">";
    };
    // The style draws the bottom of every cell in red; no top, left or right.
    pptxtest::DeckSpec deck;
    deck.tableStyles = "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" def=\"{S}\">"
                       "<a:tblStyle styleId=\"{S}\" styleName=\"s\"><a:wholeTbl><a:tcStyle><a:tcBdr><a:bottom>" +
                       ln("ln", "FF0000", 25400) + "</a:bottom></a:tcBdr></a:tcStyle></a:wholeTbl></a:tblStyle></a:tblStyleLst>";
    // Two rows of two 72 pt columns, 30 pt high; cell (0,1) turns its bottom off, cell (1,0)
    // draws a blue left side.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"762000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
        "<a:tblPr><a:tableStyleId>{S}</a:tableStyleId></a:tblPr><a:tblGrid><a:gridCol w=\"914400\"/><a:gridCol w=\"914400\"/>"
        "</a:tblGrid><a:tr h=\"381000\">" + cell("a") + cell("b", "<a:tcPr><a:lnB><a:noFill/></a:lnB></a:tcPr>") +
        "</a:tr><a:tr h=\"381000\">" + cell("c", "<a:tcPr>" + ln("lnL", "0000FF") + "</a:tcPr>") + cell("d") +
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<CPSlideObject*> parts = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(slide->Ungroup(parts[0]).size(), 4u); // the cells
    std::vector<CPSlideObject*> lines = slide->Ungroup(parts[1]);
    struct Want {
        CPRectF box;
        LONG_PTR colour;
    };
    // Left side of (1,0) in blue; bottoms of row 1 in red; the inner edge under (0,0) in red and
    // none under (0,1) (its own bottom is off, and the cell below gives no top).
    const std::vector<Want> want = {{{0, 30, 0, 60}, 0xFF0000},
                                    {{0, 60, 72, 60}, 0x0000FF},
                                    {{72, 60, 144, 60}, 0x0000FF},
                                    {{0, 30, 72, 30}, 0x0000FF}};
    ASSERT_EQ(lines.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        CPRectF box;
        ASSERT_TRUE(lines[i]->GetBoundingRect(box));
        EXPECT_EQ(box, want[i].box) << i;
        EXPECT_EQ(lines[i]->GetShapeType(), 20);
        IAttributeSet* set = lines[i]->GetAttributeSet();
        LONG_PTR colour = -1, on = -1;
        set->GetAttribute(448, 1, &colour);
        set->GetAttribute(508, 1, &on);
        set->Release();
        EXPECT_EQ(colour, want[i].colour) << i;
        EXPECT_EQ(on, 1) << i;
    }
}

// A table LibreOffice writes with filled, bordered cells: four cells and twelve red border lines.
TEST_F(Pptx, OpensTablesLibreOfficeWrites)
{
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    std::ofstream(dir / "table.fodp") << R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="21cm"/></style:page-layout>
 <style:style style:name="ce1" style:family="table-cell"><style:graphic-properties draw:fill="solid" draw:fill-color="#ffff00"/><style:paragraph-properties fo:border="0.05cm solid #ff0000"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:frame svg:x="2cm" svg:y="2cm" svg:width="8cm" svg:height="2cm"><table:table><table:table-column/><table:table-column/>
   <table:table-row><table:table-cell table:style-name="ce1"><text:p>A1</text:p></table:table-cell><table:table-cell table:style-name="ce1"><text:p>B1</text:p></table:table-cell></table:table-row>
   <table:table-row><table:table-cell table:style-name="ce1"><text:p>A2</text:p></table:table-cell><table:table-cell table:style-name="ce1"><text:p>B2</text:p></table:table-cell></table:table-row>
  </table:table></draw:frame>
 </draw:page></office:presentation></office:body></office:document>)fodp";
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "table.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "table.pptx"));
    Doc doc(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(doc.get(), (dir / "table.pptx").u16string()).ok);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<CPSlideObject*> parts = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(parts.size(), 2u);
    std::vector<CPSlideObject*> cells = slide->Ungroup(parts[0]);
    ASSERT_EQ(cells.size(), 4u);
    const char16_t* texts[] = {u"A1", u"B1", u"A2", u"B2"};
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_TRUE(cells[i]->GetText());
        EXPECT_EQ(cells[i]->GetText()->GetString(), texts[i]);
        IAttributeSet* set = cells[i]->GetAttributeSet();
        LONG_PTR colour = -1;
        set->GetAttribute(385, 1, &colour);
        set->Release();
        EXPECT_EQ(colour, 0x00FFFF) << i;
    }
    std::vector<CPSlideObject*> lines = slide->Ungroup(parts[1]);
    EXPECT_EQ(lines.size(), 12u);
    for (CPSlideObject* line : lines) {
        IAttributeSet* set = line->GetAttributeSet();
        LONG_PTR colour = -1;
        set->GetAttribute(448, 1, &colour);
        set->Release();
        EXPECT_EQ(colour, 0x0000FF);
    }
}

TEST_F(Pptx, TableStylesFillTheirCells)
{
    auto part = [](const char* name, const char* colour) {
        return std::string("<a:") + name + "><a:tcStyle><a:fill><a:solidFill><a:srgbClr val=\"" + colour +
               "\"/></a:solidFill></a:fill></a:tcStyle></a:" + name + ">";
    };
    pptxtest::DeckSpec deck;
    deck.tableStyles = "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                       "def=\"{11111111-2222-3333-4444-555555555555}\"><a:tblStyle styleId=\"{11111111-2222-3333-4444-555555555555}\" "
                       "styleName=\"s\">" + part("wholeTbl", "808080") + part("band1H", "00FF00") + part("firstRow", "FF0000") +
                       "</a:tblStyle></a:tblStyleLst>";
    auto cell = [](const char* text, const std::string& pr = "<a:tcPr/>") {
        return std::string("<a:tc><a:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>") + text + "</a:t></a:r></a:p></a:txBody>" +
               pr + "</a:tc>";
    };
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"t\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"914400\" cy=\"762000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\"><a:tbl>"
        "<a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>{11111111-2222-3333-4444-555555555555}</a:tableStyleId>"
        "</a:tblPr><a:tblGrid><a:gridCol w=\"914400\"/></a:tblGrid><a:tr h=\"254000\">" + cell("head") + "</a:tr>"
        "<a:tr h=\"254000\">" + cell("band1") + "</a:tr><a:tr h=\"254000\">" + cell("band2") + "</a:tr>"
        "<a:tr h=\"254000\">" + cell("own", "<a:tcPr><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:tcPr>") +
        "</a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    deck.slides.push_back({frame});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    const std::vector<CPSlideObject*> cells = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(cells.size(), 4u);
    // The first row, the first band row, the second band (no part of its own: the whole table)
    // and a cell with its own fill.
    const LONG_PTR want[] = {0x0000FF, 0x00FF00, 0x808080, 0xFF0000};
    for (size_t i = 0; i < 4; ++i) {
        LONG_PTR colour = -1;
        IAttributeSet* set = cells[i]->GetAttributeSet();
        set->GetAttribute(385, 1, &colour);
        set->Release();
        EXPECT_EQ(colour, want[i]) << i;
    }
}

// A diagram shape whose drawing gives its text a box of its own (txXfrm) shows its words there,
// in a text object above the shape: the top quarter of a circle (they were centred in the
// circle's text rectangle). A shape whose text box is its own box keeps its words.
TEST_F(Pptx, DiagramTextSitsInTheBoxTheDrawingGivesIt)
{
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
        "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>";
    auto shape = [](int x, const char* text, const std::string& txXfrm) {
        return "<dsp:sp modelId=\"{00000000-0000-0000-0000-00000000000" + std::to_string(x) + "}\"><dsp:nvSpPr><dsp:cNvPr "
               "id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 1270000) +
               "\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></a:xfrm><a:prstGeom prst=\"ellipse\"><a:avLst/>"
               "</a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></dsp:txBody>" + txXfrm + "</dsp:sp>";
    };
    const std::string top = "<dsp:txXfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"317500\"/></dsp:txXfrm>";
    const std::string whole = "<dsp:txXfrm><a:off x=\"1270000\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"1270000\"/></dsp:txXfrm>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    deck.extras.push_back({u"/ppt/diagrams/drawing1.xml", u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
                           "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
                               shape(0, "Top", top) + shape(1, "Whole", whole) + "</dsp:spTree></dsp:drawing>",
                           0});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    // Each member as its type, box and words.
    std::string members;
    for (CPSlideObject* o : slide->Ungroup(slide->ObjectsInZOrder()[0])) {
        CPRectF box;
        o->GetBoundingRect(box);
        char line[96];
        std::snprintf(line, sizeof line, "%ld %g,%g,%g,%g", long(o->GetShapeType()), double(box.left), double(box.top),
                      double(box.right), double(box.bottom));
        members += line;
        if (o->GetText() && !o->GetText()->GetString().empty())
            members += " " + std::string(o->GetText()->GetString().begin(), o->GetText()->GetString().end());
        members += "\n";
    }
    EXPECT_EQ(members, "1 10,10,210,110\n"
                       "3 10,10,110,110\n"
                       "1 10,10,110,35 Top\n"
                       "3 110,10,210,110 Whole\n");
}

TEST_F(Pptx, DiagramsImportAsGroupsOfBackgroundAndShapes)
{
    // The frame at (127000, 127000) EMU; the drawing's shapes are placed from its corner.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"127000\" y=\"127000\"/><a:ext cx=\"2540000\" cy=\"1270000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
        "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
        "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>";
    auto shape = [](int x, const char* text) {
        return "<dsp:sp modelId=\"{00000000-0000-0000-0000-00000000000" + std::to_string(x) + "}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" "
               "name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 1270000) +
               "\" y=\"0\"/><a:ext cx=\"1270000\" cy=\"635000\"/></a:xfrm><a:prstGeom prst=\"roundRect\"><a:avLst/>"
               "</a:prstGeom></dsp:spPr><dsp:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>" + text +
               "</a:t></a:r></a:p></dsp:txBody></dsp:sp>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    deck.extras.push_back({u"/ppt/diagrams/drawing1.xml", u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><dsp:spTree><dsp:nvGrpSpPr>"
                           "<dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>" +
                               shape(0, "First") + shape(1, "Second") + "</dsp:spTree></dsp:drawing>",
                           0});
    Doc doc = Load(deck);
    CPSlide* slide = doc->Slides()->GetFirst().get();
    ASSERT_EQ(slide->ObjectsInZOrder().size(), 1u);
    std::vector<CPSlideObject*> members = slide->Ungroup(slide->ObjectsInZOrder()[0]);
    ASSERT_EQ(members.size(), 3u);
    struct Want {
        LONG type;
        CPRectF box;
        const char16_t* text;
    };
    const Want want[] = {{1, {10, 10, 210, 110}, nullptr}, {2, {10, 10, 110, 60}, u"First"}, {2, {110, 10, 210, 60}, u"Second"}};
    for (size_t i = 0; i < 3; ++i) {
        CPRectF box;
        ASSERT_TRUE(members[i]->GetBoundingRect(box));
        EXPECT_EQ(box, want[i].box) << i;
        EXPECT_EQ(members[i]->GetShapeType(), want[i].type) << i;
        if (want[i].text) {
            ASSERT_TRUE(members[i]->GetText());
            EXPECT_EQ(members[i]->GetText()->GetString(), want[i].text);
        }
    }
}

TEST_F(Pptx, ForeignObjectsShowTheirPicture)
{
    const PicturePool pool;
    if (!pool.ready())
        GTEST_SKIP() << "the graphics component is not built";
    // A class of no server here: its storage is not opened, its picture is shown in its frame.
    const std::string frame =
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
        "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/></p:xfrm>"
        "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
        "<p:oleObj name=\"Thing\" progId=\"Foreign.Thing.1\" r:id=\"rId99\"><p:embed/><p:pic><p:nvPicPr>"
        "<p:cNvPr id=\"5\" name=\"\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
        "<a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr/></p:pic></p:oleObj></a:graphicData></a:graphic>"
        "</p:graphicFrame>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({frame});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    Doc doc = Load(deck);
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->GetShapeType(), 75);
    CPRectF box;
    ASSERT_TRUE(objects[0]->GetBoundingRect(box));
    EXPECT_EQ(box, (CPRectF{20, 10, 120, 60}));
    // PowerPoint's own form: the object's picture is that of its shape in the slide's VML
    // drawing (the picture element stands only in the AlternateContent's fallback).
    pptxtest::DeckSpec vml;
    vml.slides.push_back({"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"o\"/><p:cNvGraphicFramePr/><p:nvPr/>"
                          "</p:nvGraphicFramePr><p:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                          "</p:xfrm><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
                          "<p:oleObj spid=\"_x0000_s1026\" name=\"Thing\" progId=\"Foreign.Thing.1\" r:id=\"rId99\"><p:embed/>"
                          "</p:oleObj></a:graphicData></a:graphic></p:graphicFrame>"});
    vml.extras.push_back({u"/ppt/drawings/vmlDrawing1.vml", u"application/vnd.openxmlformats-officedocument.vmlDrawing",
                          u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing",
                          "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
                          "<v:shape id=\"_x0000_s1026\" style=\"position:absolute;width:100pt;height:50pt\">"
                          "<v:imagedata o:relid=\"rId1\" o:title=\"\"/></v:shape></xml>",
                          0});
    vml.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                          u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0,
                          u"/ppt/drawings/vmlDrawing1.vml"});
    Doc fromVml = Load(vml);
    const auto shown = fromVml->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->GetShapeType(), 75);
    ASSERT_TRUE(shown[0]->GetBoundingRect(box));
    EXPECT_EQ(box, (CPRectF{20, 10, 120, 60}));
}

// A slide's picture reaches the picture pool through a file made exclusively in a fresh private
// folder under TMPDIR, which goes with it: links planted under the names the pictures were once
// written to (qvshow-picture-<pid>-<n>.png) are not followed, and nothing is left behind.
TEST_F(Pptx, PicturesPassThroughAPrivateFolderAndFollowNoPlantedLink)
{
    const PicturePool pool;
    if (!pool.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::filesystem::path tmp = dir / "tmp", victim = dir / "victim";
    std::filesystem::create_directories(tmp);
    std::ofstream(victim) << "keep";
    for (int n = 1; n <= 500; ++n)
        std::filesystem::create_symlink(victim, tmp / ("qvshow-picture-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(n) + ".png"));
    const char* before = ::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    ::setenv("TMPDIR", tmp.c_str(), 1);
    const std::string pic = "<p:pic><p:nvPicPr><p:cNvPr id=\"4\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
                            "<p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill>"
                            "<p:spPr><a:xfrm><a:off x=\"254000\" y=\"127000\"/><a:ext cx=\"1270000\" cy=\"635000\"/>"
                            "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pic});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    Doc doc = Load(deck);
    if (before)
        ::setenv("TMPDIR", saved.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    EXPECT_EQ(doc->Slides()->GetFirst()->ObjectsInZOrder().size(), 1u);
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(tmp))
        left += entry.is_symlink() ? 0 : 1;
    EXPECT_EQ(left, 0u);
}

// A picture background (a slide's own) and a layout's own colour show, and both come back from
// the package we write; the picture showed white, and a layout's own background was not written.
TEST_F(Pptx, PictureAndLayoutBackgroundsBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    pptxtest::DeckSpec deck;
    deck.layoutBackground = "<p:bg><p:bgPr><a:solidFill><a:srgbClr val=\"00FF00\"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>";
    deck.slides.push_back({});
    deck.slides.back().background = "<p:bg><p:bgPr><a:blipFill rotWithShape=\"0\"><a:blip r:embed=\"rId2\"/><a:stretch>"
                                    "<a:fillRect/></a:stretch></a:blipFill><a:effectLst/></p:bgPr></p:bg>";
    deck.slides.push_back({});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        ASSERT_EQ(doc->Slides()->GetCount(), 2) << when;
        CPSaveToImageManager manager(240, 180);
        ASSERT_TRUE(manager.IsReady());
        const DWORD want[2] = {0xFF0000, 0x00FF00};
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetAt(i).get())) << when;
            for (LONG y : {10, 90, 170})
                EXPECT_EQ(manager.PixelAt(120, y) & 0xFFFFFFu, want[i]) << when << ", slide " << i + 1 << ", row " << y;
        }
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            const std::filesystem::path x = dir / "x";
            Shell("/usr/bin/unzip -o -q '" + Narrow(out) + "' -d '" + x.string() + "'");
            for (const char* part : {"ppt/slides/slide1.xml", "ppt/slideLayouts/slideLayout2.xml"}) {
                const std::string v = Shell("/usr/bin/xmllint --noout --schema '" + root + "pml.xsd' '" + (x / part).string() + "'");
                EXPECT_NE(v.find("validates"), std::string::npos) << part << ": " << v;
            }
        }
    }
    if (!Have("/usr/bin/soffice") || !Have("/usr/bin/unzip"))
        return;
    // LibreOffice takes the picture and the layout's colour as page fills.
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
          dir.string() + "' '" + Narrow(out) + "'");
    const std::string odp = (dir / "out.odp").string();
    const std::string xml = Shell("/usr/bin/unzip -p '" + odp + "' content.xml styles.xml");
    EXPECT_NE(xml.find("draw:fill=\"bitmap\""), std::string::npos);
    EXPECT_NE(xml.find("draw:fill-color=\"#00ff00\""), std::string::npos);
}

// A shape filled with a picture shows the picture and is written back with it (it showed its
// default fill colour).
TEST_F(Pptx, PictureFilledShapesBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string shape =
        "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm><a:off x=\"1270000\" "
        "y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:blipFill rotWithShape=\"0\"><a:blip r:embed=\"rId2\"/><a:stretch/></a:blipFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({shape});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << when;
        EXPECT_EQ(manager.PixelAt(250, 200) & 0xFFFFFFu, 0xFF0000u) << when;
        EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu) << when;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str() == u"/ppt/slides/slide1.xml") {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(xml.find("<a:blipFill><a:blip r:embed=\""), std::string::npos) << xml;
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
}

// A diagram's shape filled with a picture shows it: the drawing part names the picture by its
// own relationships (rId1 there; the slide's rId1 is its layout). It showed no picture.
TEST_F(Pptx, DiagramShapesShowThePicturesOfTheirDrawingPart)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    pptxtest::DeckSpec deck;
    deck.slides.push_back(
        {"<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"4\" name=\"d\"/><p:cNvGraphicFramePr/><p:nvPr/>"
         "</p:nvGraphicFramePr><p:xfrm><a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></p:xfrm>"
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\">"
         "<dgm:relIds xmlns:dgm=\"http://schemas.openxmlformats.org/drawingml/2006/diagram\" r:dm=\"rId7\" r:lo=\"rId8\" "
         "r:qs=\"rId9\" r:cs=\"rId10\"/></a:graphicData></a:graphic></p:graphicFrame>"});
    const std::u16string drawing = u"/ppt/diagrams/drawing1.xml";
    deck.extras.push_back({drawing, u"application/vnd.ms-office.drawingml.diagramDrawing+xml",
                           u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing",
                           "<dsp:drawing xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\" "
                           "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dsp:spTree>"
                           "<dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/></dsp:nvGrpSpPr><dsp:grpSpPr/>"
                           "<dsp:sp modelId=\"{00000000-0000-0000-0000-000000000001}\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/>"
                           "<dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"3810000\" "
                           "cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:blipFill>"
                           "<a:blip r:embed=\"rId1\"/><a:stretch><a:fillRect/></a:stretch></a:blipFill><a:ln><a:noFill/></a:ln>"
                           "</dsp:spPr></dsp:sp></dsp:spTree></dsp:drawing>",
                           0});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0, drawing});
    Doc doc = Load(deck);
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
    EXPECT_EQ(manager.PixelAt(250, 200) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu);
}

// A picture fill's fixed alpha change (alphaModFix) lets the page show through it, in a shape
// and in a background, and is written back; both showed opaque.
TEST_F(Pptx, PictureFillsShowTheirTransparencyBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string blip = "<a:blip r:embed=\"rId2\"><a:alphaModFix amt=\"50000\"/></a:blip>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({"<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
                           "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom "
                           "prst=\"rect\"><a:avLst/></a:prstGeom><a:blipFill>" + blip +
                           "<a:stretch/></a:blipFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>"});
    deck.slides.push_back({});
    deck.slides.back().background = "<p:bg><p:bgPr><a:blipFill>" + blip + "<a:stretch><a:fillRect/></a:stretch></a:blipFill>"
                                    "<a:effectLst/></p:bgPr></p:bg>";
    for (size_t slide : {0, 1})
        deck.extras.push_back({u"/ppt/media/image" + std::u16string(1, char16_t(u'1' + slide)) + u".png", u"image/png",
                               u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, slide});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetAt(i).get())) << when;
            // Half the red picture over the white page.
            const DWORD pixel = manager.PixelAt(250, 200) & 0xFFFFFFu;
            EXPECT_EQ(pixel >> 16, 0xFFu) << when << ", slide " << i + 1 << std::hex << " " << pixel;
            EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x80, 3) << when << ", slide " << i + 1 << std::hex << " " << pixel;
            EXPECT_NEAR(int(pixel & 0xFF), 0x80, 3) << when << ", slide " << i + 1 << std::hex << " " << pixel;
        }
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
}

// A gradient's stops between its ends, and ends short of the gradient's, show where the file puts
// them: red, green and blue from left to right is green in the middle (it showed red to blue),
// and two stops both at the middle split the box into red and blue halves (it showed a blend).
TEST_F(Pptx, GradientsShowEveryStopWhereItIs)
{
    GraphicsClasses graphics;
    if (!graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    auto box = [](const std::string& stops) {
        return "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"g\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr><a:xfrm>"
               "<a:off x=\"1270000\" y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom "
               "prst=\"rect\"><a:avLst/></a:prstGeom><a:gradFill><a:gsLst>" + stops +
               "</a:gsLst><a:lin ang=\"0\" scaled=\"0\"/></a:gradFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
    };
    auto gs = [](int pos, const char* rgb) {
        return "<a:gs pos=\"" + std::to_string(pos) + "\"><a:srgbClr val=\"" + rgb + "\"/></a:gs>";
    };
    const struct {
        const char* what;
        std::string stops;
        int x;
        DWORD want;
    } cases[] = {
        {"the middle of three", gs(0, "FF0000") + gs(50000, "00FF00") + gs(100000, "0000FF"), 250, 0x00FF00},
        {"the first end", gs(0, "FF0000") + gs(50000, "00FF00") + gs(100000, "0000FF"), 102, 0xFF0000},
        {"left of a split", gs(50000, "FF0000") + gs(50000, "0000FF"), 175, 0xFF0000},
        {"right of a split", gs(50000, "FF0000") + gs(50000, "0000FF"), 325, 0x0000FF},
    };
    for (const auto& c : cases) {
        pptxtest::DeckSpec deck;
        deck.slides.push_back({box(c.stops)});
        Doc doc = Load(deck);
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << c.what;
        const DWORD pixel = manager.PixelAt(c.x, 200) & 0xFFFFFFu;
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), int((c.want >> shift) & 0xFF), 24)
                << c.what << std::hex << " " << pixel;
    }
}

// A picture's own fixed alpha change (alphaModFix of a p:pic) lets the page show through it, and
// is written back; it showed opaque. A second picture without one stays opaque.
TEST_F(Pptx, PicturesShowTheirTransparencyBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    auto pic = [](int id, const char* rel, const char* alpha, int x) {
        return "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr>"
               "<p:blipFill><a:blip r:embed=\"" + rel + "\">" + alpha + "</a:blip><a:stretch><a:fillRect/></a:stretch>"
               "</p:blipFill><p:spPr><a:xfrm><a:off x=\"" + std::to_string(x * 12700) + "\" y=\"1270000\"/><a:ext "
               "cx=\"2540000\" cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
    };
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pic(2, "rId2", "<a:alphaModFix amt=\"50000\"/>", 100) + pic(3, "rId3", "", 400)});
    for (const char16_t* name : {u"/ppt/media/image1.png", u"/ppt/media/image2.png"})
        deck.extras.push_back(
            {name, u"image/png", u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << when;
        // Half the red picture over the white page, then the whole one.
        const DWORD half = manager.PixelAt(200, 200) & 0xFFFFFFu, whole = manager.PixelAt(500, 200) & 0xFFFFFFu;
        EXPECT_EQ(half >> 16, 0xFFu) << when << std::hex << " " << half;
        EXPECT_NEAR(int((half >> 8) & 0xFF), 0x80, 3) << when << std::hex << " " << half;
        EXPECT_NEAR(int(half & 0xFF), 0x80, 3) << when << std::hex << " " << half;
        EXPECT_EQ(whole, 0xFF0000u) << when << std::hex << " " << whole;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    check(back.get(), "written and read again");
}

// A picture's crop (srcRect) shows the part it leaves over the picture's frame, and is written
// back; the picture used to show whole. Its outline shows as its shape properties give it.
TEST_F(Pptx, CroppedPicturesShowThePartTheyKeepBothWays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    const std::string pic =
        "<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/>"
        "<a:srcRect t=\"50000\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr><a:xfrm><a:off x=\"1270000\" "
        "y=\"1270000\"/><a:ext cx=\"3810000\" cy=\"2540000\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
        "<a:ln w=\"50800\"><a:solidFill><a:srgbClr val=\"0000FF\"/></a:solidFill></a:ln></p:spPr></p:pic>";
    pptxtest::DeckSpec deck;
    deck.slides.push_back({pic});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kRedOverGreenPng, 0});
    auto check = [&](CPDoc* doc, const char* when) {
        CPSaveToImageManager manager(720, 540);
        ASSERT_TRUE(manager.IsReady());
        ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get())) << when;
        // The frame is 100 to 400 points across, 100 to 300 down: its top quarter shows the
        // green bottom row, not the red top one; its outline is blue.
        EXPECT_EQ(manager.PixelAt(250, 125) & 0xFFFFFFu, 0x00FF00u) << when;
        EXPECT_EQ(manager.PixelAt(250, 275) & 0xFFFFFFu, 0x00FF00u) << when;
        EXPECT_EQ(manager.PixelAt(100, 200) & 0xFFFFFFu, 0x0000FFu) << when;
        EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu) << when;
    };
    Doc doc = Load(deck);
    check(doc.get(), "read");
    const std::u16string out = Path("out.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    std::string xml;
    for (pkgzip::Part* part : pkg->parts())
        if (part->name().str() == u"/ppt/slides/slide1.xml") {
            const auto bytes = part->stream()->content();
            xml.assign(bytes.begin(), bytes.end());
        }
    EXPECT_NE(xml.find("<a:srcRect t=\"50000\"/>"), std::string::npos) << xml;
}

// A picture placeholder without a place of its own sits where its layout's placeholder is; it
// used to be dropped.
TEST_F(Pptx, PicturePlaceholdersSitWhereTheirLayoutSays)
{
    const PicturePool pool;
    GraphicsClasses graphics;
    if (!pool.ready() || !graphics.ready())
        GTEST_SKIP() << "the graphics component is not built";
    pptxtest::DeckSpec deck;
    deck.layoutTree = pptxtest::Shape(4, "<p:ph type=\"pic\" idx=\"10\"/>", 1270000, 1270000, 3810000, 2540000,
                                      "<a:p><a:endParaRPr/></a:p>");
    deck.slides.push_back({"<p:pic><p:nvPicPr><p:cNvPr id=\"2\" name=\"p\"/><p:cNvPicPr/><p:nvPr><p:ph type=\"pic\" "
                           "idx=\"10\"/></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"rId2\"/><a:stretch><a:fillRect/>"
                           "</a:stretch></p:blipFill><p:spPr/></p:pic>"});
    deck.extras.push_back({u"/ppt/media/image1.png", u"image/png",
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image", kRedOverGreenPng, 0});
    Doc doc = Load(deck);
    CPSaveToImageManager manager(720, 540);
    ASSERT_TRUE(manager.IsReady());
    ASSERT_TRUE(manager.RenderSlide(doc->Slides()->GetFirst().get()));
    // The layout's box is 100 to 400 points across, 100 to 300 down.
    EXPECT_EQ(manager.PixelAt(250, 125) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(manager.PixelAt(250, 275) & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(manager.PixelAt(50, 50) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(Pptx, DamagedPackagesFailWithAReason)
{
    struct Case {
        std::string name;
        std::function<void(const std::u16string&)> make;
        std::string reason;
    };
    auto raw = [](const std::string& bytes) {
        return [bytes](const std::u16string& p) { std::ofstream(std::filesystem::path(p), std::ios::binary) << bytes; };
    };
    pptxtest::DeckSpec broken;
    broken.slides.push_back({});
    broken.brokenPart = "/ppt/presentation.xml";
    broken.brokenXml = "<p:presentation xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:sld";
    std::vector<Case> cases = {
        {"nozip.pptx", raw("this is no zip file"), "zip"},
        {"empty.pptx", raw(""), "zip"},
        {"broken.pptx", [&](const std::u16string& p) { pptxtest::WriteDeck(p, broken); }, "does not parse"},
    };
    for (const Case& c : cases) {
        const std::u16string p = Path(c.name);
        c.make(p);
        Doc doc(new CPDoc);
        const msoxie::Result r = msoxie::load_presentation(doc.get(), p);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.name << ": " << r.reason;
        EXPECT_TRUE(doc->Slides()->IsEmpty()) << c.name;
    }
    // Through the document: the open fails and names nothing it did not read.
    Doc doc(new CPDoc);
    EXPECT_FALSE(doc->OnOpenDocument(Path("nozip.pptx").c_str()));
}

// ---- export ----

TEST_F(Pptx, ExportRoundTripsThroughOurReader)
{
    Doc doc = Sample();
    const std::string before = Dump(doc.get());
    const std::u16string p = Path("deck.pptx");
    ASSERT_TRUE(doc->OnSaveDocument(p.c_str()));
    Doc back(new CPDoc);
    ASSERT_TRUE(back->OnOpenDocument(p.c_str()));
    EXPECT_EQ(Dump(back.get()), before);
    EXPECT_EQ(before, "Quarterly results\rBold start\vsecond line\n[hidden] Second slide notes:Speaker notes here\nThird slide\n");
    const auto slides = back->Slides()->Elements();
    ASSERT_EQ(slides.size(), 3u);
    const CPAnimationSettings& a = slides[1]->Animation();
    EXPECT_EQ(a.effect, 3);
    EXPECT_EQ(a.speed, 1);
    EXPECT_EQ(a.advanceTime, 2);
    const auto objects = slides[0]->ObjectsInZOrder();
    ASSERT_EQ(objects.size(), 2u);
    CPRectF box;
    ASSERT_TRUE(objects[1]->GetBoundingRect(box));
    EXPECT_EQ(box, (CPRectF{100, 200, 300, 300}));
    EXPECT_EQ(objects[1]->GetShapeType(), 3);
    const CPText* t = objects[0]->GetText();
    ASSERT_GE(t->CharRuns().size(), 2u);
    const CPCharFormat& f = t->CharRuns().back().format;
    EXPECT_EQ(f.size, 28);
    EXPECT_EQ(f.style & (kStyleBold | kStyleItalic), kStyleBold | kStyleItalic);
    EXPECT_EQ(f.color, 0xFE996633u);
    ASSERT_EQ(t->ParaRuns().size(), 2u);
    EXPECT_EQ(t->ParaRuns()[1].format.depth, 1);
    EXPECT_EQ(back->Settings().pageSetup.sizeKind, 12);
    std::u16string masterText;
    for (CPSlideObject* o : back->Masters()->GetFirst()->ObjectsInZOrder())
        if (o->GetText() && !o->IsPlaceholder())
            masterText += o->GetText()->GetString();
    EXPECT_EQ(masterText, u"Company footer");
}

// A saved package is not left private to its owner (the archive's temporary file is): new or
// replacing an older file, it gets the usual permissions.
TEST_F(Pptx, SavedPackagesGetTheUsualPermissions)
{
    namespace fs = std::filesystem;
    Doc doc = Sample();
    std::ofstream(dir / "older.pptx") << "older";
    const mode_t mask = ::umask(022);
    bool saved = true;
    for (const char* name : {"fresh.pptx", "older.pptx"})
        saved = msoxie::save_presentation(doc.get(), Path(name)).ok && saved;
    ::umask(mask);
    ASSERT_TRUE(saved);
    for (const char* name : {"fresh.pptx", "older.pptx"})
        EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::mask,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read)
            << name;
}

TEST_F(Pptx, SaveKindsAndRefusals)
{
    Doc doc = Sample();
    // The main part's type follows the kind; upper-case extensions save too.
    for (const char* name : {"a.pptx", "b.PPSX", "c.potx"}) {
        const std::u16string p = Path(name);
        const msoxie::Result r = msoxie::save_presentation(doc.get(), p);
        ASSERT_TRUE(r.ok) << name << ": " << r.reason;
        pkgzip::PackagePtr pkg = pkgzip::zip_package(p);
        pkgzip::Part* main = pkg ? pkg->part(u"/ppt/presentation.xml") : nullptr;
        ASSERT_TRUE(main) << name;
        const std::string type = Narrow(main->content_type().str());
        const char* expect = name[0] == 'a' ? "presentation.main+xml" : name[0] == 'b' ? "slideshow.main+xml" : "template.main+xml";
        EXPECT_NE(type.find(expect), std::string::npos) << type;
        // Part names and identifiers: the master's number without its top bit, the slide's id
        // and the slide's id + 255 in the slide list.
        const int masterId = doc->Masters()->GetFirst()->GetId();
        const std::string masterName = "/ppt/slideMasters/slideMaster" + std::to_string(masterId & 0x7FFFFFFF) + ".xml";
        EXPECT_TRUE(pkg->part(std::u16string(masterName.begin(), masterName.end()))) << masterName;
        // Its theme takes the same number.
        const std::string themeName = "/ppt/theme/theme" + std::to_string(masterId & 0x7FFFFFFF) + ".xml";
        EXPECT_TRUE(pkg->part(std::u16string(themeName.begin(), themeName.end()))) << themeName;
        const auto bytes = main->stream()->content();
        const std::string xml(bytes.begin(), bytes.end());
        EXPECT_NE(xml.find("<p:sldMasterId id=\"" + std::to_string(std::uint32_t(masterId))), std::string::npos) << xml;
        for (const auto& slide : doc->Slides()->Elements()) {
            const std::string slideName = "/ppt/slides/slide" + std::to_string(slide->GetId()) + ".xml";
            EXPECT_TRUE(pkg->part(std::u16string(slideName.begin(), slideName.end()))) << slideName;
            EXPECT_NE(xml.find("<p:sldId id=\"" + std::to_string(slide->GetId() + 255) + "\""), std::string::npos) << xml;
        }
    }
    // A macro kind is refused and the file keeps its bytes.
    std::ofstream(dir / "m.pptm") << "keep";
    EXPECT_FALSE(msoxie::save_presentation(doc.get(), Path("m.pptm")).ok);
    EXPECT_EQ(ReadFile(dir / "m.pptm"), "keep");
    // A write that fails at any step leaves the previous file and no temporary.
    std::ofstream(dir / "old.pptx") << "previous";
    for (int step = 0; step <= 2; ++step) {
        pkgzip::set_commit_failure_for_testing(step);
        const msoxie::Result r = msoxie::save_presentation(doc.get(), Path("old.pptx"));
        pkgzip::set_commit_failure_for_testing(-1);
        EXPECT_FALSE(r.ok) << step;
        EXPECT_NE(r.status, 0u) << step;
        EXPECT_EQ(ReadFile(dir / "old.pptx"), "previous") << step;
    }
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir))
        files += e.path().string().find(".~") != std::string::npos;
    EXPECT_EQ(files, 0u);
}

TEST_F(Pptx, ExportValidatesAndOpensInLibreOffice)
{
    // A picture on the first slide when the pool is there (documents take the pool when made).
    const PicturePool pool;
    Doc doc = Sample();
    if (pool.ready()) {
        std::ofstream(dir / "pixels.png", std::ios::binary) << kPng;
        ASSERT_TRUE(doc->Slides()->GetFirst()->InsertPictureFile((dir / "pixels.png").u16string(), false));
    }
    const std::filesystem::path file = dir / "peer.pptx";
    const msoxie::Result saved = msoxie::save_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(saved.ok) << saved.reason;
    bool ran = false;
    if (Have("/usr/bin/unzip") && Have("/usr/bin/xmllint")) {
        ran = true;
        EXPECT_NE(Shell("/usr/bin/unzip -t '" + file.string() + "'").find("No errors"), std::string::npos);
        const std::filesystem::path x = dir / "x";
        Shell("/usr/bin/unzip -o -q '" + file.string() + "' -d '" + x.string() + "'");
        // The schemas sit beside the checkout.
        const std::string root = std::string(qv_source_root) + "/data/ooxml/";
        if (std::filesystem::exists(root + "pml.xsd")) {
            int parts = 0;
            for (auto& e : std::filesystem::recursive_directory_iterator(x)) {
                if (e.path().extension() != ".xml" || e.path().filename() == "[Content_Types].xml")
                    continue;
                const bool drawing = e.path().parent_path().filename() == "theme" || e.path().filename() == "tableStyles.xml";
                const std::string out = Shell("/usr/bin/xmllint --noout --schema '" + root +
                                              (drawing ? "dml-main.xsd" : "pml.xsd") + "' '" + e.path().string() + "'");
                EXPECT_NE(out.find("validates"), std::string::npos) << e.path() << ": " << out;
                ++parts;
            }
            EXPECT_GE(parts, 10);
        }
    }
    if (Have("/usr/bin/soffice") && Have("/usr/bin/pdftotext")) {
        ran = true;
        const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pdf --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        ASSERT_TRUE(std::filesystem::exists(dir / "peer.pdf"));
        // The hidden second slide is left out of the PDF.
        EXPECT_NE(Shell("/usr/bin/pdfinfo '" + (dir / "peer.pdf").string() + "'").find("Pages:           2"),
                  std::string::npos);
        const std::string text = Shell("/usr/bin/pdftotext -raw '" + (dir / "peer.pdf").string() + "' -");
        for (const char* w : {"Quarterly results", "Bold start", "second line", "Third slide"})
            EXPECT_NE(text.find(w), std::string::npos) << w << " in: " << text;
        EXPECT_EQ(text.find("Second slide"), std::string::npos) << text;
        const size_t footer = text.find("Company footer");
        ASSERT_NE(footer, std::string::npos) << text;
        EXPECT_NE(text.find("Company footer", footer + 1), std::string::npos) << text; // on both pages
        EXPECT_LT(text.find("second line"), text.find("Third slide"));
        if (pool.ready() && Have("/usr/bin/pdfimages")) {
            // The picture reaches the PDF with its 3 x 2 pixels.
            const std::string images = Shell("/usr/bin/pdfimages -list '" + (dir / "peer.pdf").string() + "'");
            std::istringstream lines(images);
            std::string line;
            bool found = false;
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string page, num, type;
                int width = 0, height = 0;
                if (fields >> page >> num >> type >> width >> height && type == "image" && width == 3 && height == 2)
                    found = true;
            }
            EXPECT_TRUE(found) << images;
        }
        // The notes and the hidden flag reach LibreOffice's own format.
        Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to odp --outdir '" +
              dir.string() + "' '" + file.string() + "'");
        ASSERT_TRUE(std::filesystem::exists(dir / "peer.odp"));
        if (Have("/usr/bin/unzip")) {
            const std::string content = Shell("/usr/bin/unzip -p '" + (dir / "peer.odp").string() + "' content.xml");
            EXPECT_NE(content.find("Speaker notes here"), std::string::npos);
            EXPECT_NE(content.find("Second slide"), std::string::npos);
            EXPECT_NE(content.find("presentation:visibility=\"hidden\""), std::string::npos);
        }
        if (const char* keep = std::getenv("QVSHOW_KEEP_PPTX")) {
            std::filesystem::copy_file(file, std::filesystem::path(keep) / "peer.pptx",
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::copy_file(dir / "peer.pdf", std::filesystem::path(keep) / "peer.pdf",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
    if (!ran)
        GTEST_SKIP() << "no peer installed";
}

TEST_F(Pptx, PythonPptxReadsOurs)
{
    if (!Have("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pptx' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pptx is not installed";
    Doc doc = Sample();
    const std::filesystem::path file = dir / "py.pptx";
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), file.u16string()).ok);
    const std::string out = Shell("/usr/bin/python3 -c \"import pptx,sys\n"
                                  "p=pptx.Presentation(sys.argv[1])\n"
                                  "for s in p.slides:\n"
                                  "  print(len(s.shapes), '|'.join(sh.text_frame.text for sh in s.shapes if sh.has_text_frame and sh.text_frame.text))\n"
                                  "  print('notes:', s.notes_slide.notes_text_frame.text if s.has_notes_slide else '')\n\" '" +
                                  file.string() + "'");
    EXPECT_NE(out.find("2 Quarterly results\nBold start"), std::string::npos) << out;
    EXPECT_NE(out.find("notes: Speaker notes here"), std::string::npos) << out;
    EXPECT_NE(out.find("1 Third slide"), std::string::npos) << out;
}

// ---- others to ours ----

TEST_F(Pptx, OpensWhatLibreOfficeWrites)
{
    if (!Have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    // A flat ODF presentation: two slides of text, the second hidden, in 16:9.
    const std::string fodp = R"fodp(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles>
  <style:page-layout style:name="PM1"><style:page-layout-properties fo:page-width="28cm" fo:page-height="15.75cm" style:print-orientation="landscape"/></style:page-layout>
  <style:style style:name="dp2" style:family="drawing-page"><style:drawing-page-properties presentation:visibility="hidden"/></style:style>
  <style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold" fo:font-size="32pt"/></style:style>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
  <draw:page draw:name="one" draw:master-page-name="Default">
   <draw:frame svg:x="2cm" svg:y="1cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p><text:span text:style-name="T1">Peer title</text:span></text:p><text:p>Second paragraph</text:p></draw:text-box></draw:frame>
   <draw:g><draw:rect svg:x="2cm" svg:y="8cm" svg:width="2cm" svg:height="1cm"/><draw:rect svg:x="5cm" svg:y="9cm" svg:width="2cm" svg:height="1cm"/></draw:g>
   <presentation:notes><draw:frame presentation:class="notes" svg:x="2cm" svg:y="14cm" svg:width="17cm" svg:height="10cm"><draw:text-box><text:p>Speaker words</text:p></draw:text-box></draw:frame></presentation:notes>
  </draw:page>
  <draw:page draw:name="pic" draw:master-page-name="Default">
   <draw:frame svg:x="1cm" svg:y="2cm" svg:width="6cm" svg:height="4cm"><draw:image><office:binary-data>iVBORw0KGgoAAAANSUhEUgAAAAMAAAACCAIAAAASFvFNAAAAEElEQVR4nGP4z8AAQQxwFgBB0gX7h/C5SAAAAABJRU5ErkJggg==</office:binary-data></draw:image></draw:frame>
   <draw:line svg:x1="1cm" svg:y1="10cm" svg:x2="11cm" svg:y2="12cm"/>
   <draw:ellipse svg:x="12cm" svg:y="2cm" svg:width="4cm" svg:height="4cm"/>
   <draw:rect svg:width="4cm" svg:height="2cm" draw:transform="rotate (-0.523598775598) translate (18cm 8cm)"/>
  </draw:page>
  <draw:page draw:name="two" draw:master-page-name="Default" draw:style-name="dp2">
   <draw:frame svg:x="2cm" svg:y="5cm" svg:width="20cm" svg:height="3cm"><draw:text-box><text:p>Hidden words</text:p></draw:text-box></draw:frame>
  </draw:page>
 </office:presentation></office:body></office:document>)fodp";
    std::ofstream(dir / "peer.fodp") << fodp;
    // Pictures need the graphics component's pool.
    const PicturePool pool;
    const bool graphics = pool.ready();
    const std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    Shell("/usr/bin/timeout 180 /usr/bin/soffice " + profile + " --headless --norestore --convert-to pptx --outdir '" +
          dir.string() + "' '" + (dir / "peer.fodp").string() + "'");
    ASSERT_TRUE(std::filesystem::exists(dir / "peer.pptx"));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), (dir / "peer.pptx").u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(Dump(doc.get()), "Peer title\rSecond paragraph notes:Speaker words\n\n[hidden] Hidden words\n");
    // Our own export of it reads back the same slides, texts, notes and flags.
    {
        const std::u16string round = (dir / "round.pptx").u16string();
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), round).ok);
        Doc again(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(again.get(), round).ok);
        EXPECT_EQ(Dump(again.get()), Dump(doc.get()));
        for (size_t i = 0; i < doc->Slides()->Elements().size(); ++i)
            EXPECT_EQ(again->Slides()->Elements()[i]->ObjectsInZOrder().size(),
                      doc->Slides()->Elements()[i]->ObjectsInZOrder().size()) << i;
    }
    // The group of two rectangles keeps its box.
    {
        const auto first = doc->Slides()->GetFirst()->ObjectsInZOrder();
        ASSERT_EQ(first.size(), 2u);
        CPRectF box;
        ASSERT_TRUE(first[1]->GetBoundingRect(box));
        const float cm = 72 / 2.54f;
        EXPECT_NEAR(box.left, 2 * cm, 1);
        EXPECT_NEAR(box.top, 8 * cm, 1);
        EXPECT_NEAR(box.right, 7 * cm, 1);
        EXPECT_NEAR(box.bottom, 10 * cm, 1);
    }
    // The picture, the line and the ellipse at their boxes (to the point).
    const auto shapes = doc->Slides()->Elements()[1]->ObjectsInZOrder();
    ASSERT_EQ(shapes.size(), graphics ? 4u : 3u);
    // The rectangle turned by 30 degrees clockwise (-30 in the drawings' counter-clockwise turn).
    EXPECT_NEAR(shapes.back()->GetRotation(), -30, 0.1);
    struct Want {
        LONG type;
        CPRectF box;
    };
    const float cm = 72 / 2.54f;
    std::vector<Want> want = {{20, {1 * cm, 10 * cm, 11 * cm, 12 * cm}}, {3, {12 * cm, 2 * cm, 16 * cm, 6 * cm}}};
    if (graphics)
        want.insert(want.begin(), Want{75, {1 * cm, 2 * cm, 7 * cm, 6 * cm}});
    for (size_t i = 0; i < want.size(); ++i) {
        CPRectF box;
        ASSERT_TRUE(shapes[i]->GetBoundingRect(box));
        EXPECT_EQ(shapes[i]->GetShapeType(), want[i].type) << i;
        EXPECT_NEAR(box.left, want[i].box.left, 1) << i;
        EXPECT_NEAR(box.top, want[i].box.top, 1) << i;
        EXPECT_NEAR(box.right, want[i].box.right, 1) << i;
        EXPECT_NEAR(box.bottom, want[i].box.bottom, 1) << i;
    }
    // 28 x 15.75 cm is no standard size.
    EXPECT_EQ(doc->Settings().pageSetup.sizeKind, 8);
    EXPECT_EQ(doc->Settings().pageSetup.width, 28 * 72 * 100 / 254);
    EXPECT_EQ(doc->Settings().pageSetup.height, 446);
    // The picture keeps its pixels and box through our own export.
    if (graphics) {
        const std::u16string again = (dir / "again.pptx").u16string();
        ASSERT_TRUE(msoxie::save_presentation(doc.get(), again).ok);
        Doc back(new CPDoc);
        ASSERT_TRUE(msoxie::load_presentation(back.get(), again).ok);
        CPSlideObject* pic = back->Slides()->Elements()[1]->ObjectsInZOrder()[0];
        EXPECT_EQ(pic->GetShapeType(), 75);
        CPRectF box;
        ASSERT_TRUE(pic->GetBoundingRect(box));
        EXPECT_NEAR(box.right - box.left, 6 * cm, 1);
        LONG_PTR id = 0;
        IAttributeSet* set = pic->GetAttributeSet();
        ASSERT_TRUE(set);
        set->GetAttribute(260, 1, &id);
        set->Release();
        IImageSource* pool = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, qvcom::uuid_of<IImageSource>(),
                                   reinterpret_cast<void**>(&pool)), S_OK);
        IMGINFO info{};
        info.cb = sizeof info;
        EXPECT_EQ(pool->GetImageInfo(LONG(id), &info), S_OK);
        pool->Release();
        EXPECT_EQ(info.nWidth, 3);
        EXPECT_EQ(info.nHeight, 2);
    }
    const auto objects = doc->Slides()->GetFirst()->ObjectsInZOrder();
    ASSERT_FALSE(objects.empty());
    const CPText* t = objects.front()->GetText();
    ASSERT_TRUE(t && !t->CharRuns().empty());
    EXPECT_EQ(t->CharRuns()[0].format.size, 32);
    EXPECT_TRUE(t->CharRuns()[0].format.style & kStyleBold);
}

TEST_F(Pptx, OpensWhatPythonPptxWrites)
{
    if (!Have("/usr/bin/python3") || std::system("/usr/bin/python3 -c 'import pptx' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-pptx is not installed";
    const std::filesystem::path file = dir / "bypy.pptx";
    Shell("/usr/bin/python3 -c \"import pptx,sys\n"
          "p=pptx.Presentation()\n"
          "s=p.slides.add_slide(p.slide_layouts[1]); s.shapes.title.text='Py title'; s.placeholders[1].text='Py body'\n"
          "s=p.slides.add_slide(p.slide_layouts[6]); from pptx.util import Pt\n"
          "tb=s.shapes.add_textbox(Pt(10),Pt(20),Pt(200),Pt(50)); tb.text_frame.text='Free text'\n"
          "p.save(sys.argv[1])\n\" '" + file.string() + "'");
    ASSERT_TRUE(std::filesystem::exists(file));
    Doc doc(new CPDoc);
    const msoxie::Result r = msoxie::load_presentation(doc.get(), file.u16string());
    ASSERT_TRUE(r.ok) << r.reason;
    EXPECT_EQ(Dump(doc.get()), "Py title|Py body\nFree text\n");
}

} // namespace

TEST_F(Pptx, LayoutsBecomeChildMastersAndSlideNumbersNameTheirParts)
{
    // Three layouts of one master, the third hiding the master's shapes; five slides, the fifth
    // with notes; the second hides the master's shapes itself.
    pptxtest::DeckSpec deck;
    deck.masterTree = pptxtest::Shape(9, "", 0, 0, 127000, 127000, "<a:p><a:r><a:t>Master mark</a:t></a:r></a:p>");
    deck.moreLayouts = {"", "showMasterSp=\"0\""};
    const struct {
        size_t layout;
        const char* attributes;
        bool showsMaster;
    } cases[] = {{0, "", true}, {1, "showMasterSp=\"0\"", false}, {2, "", false}, {0, "", true}, {1, "", true}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        pptxtest::SlideSpec s(pptxtest::Shape(2, "", 12700, 12700, 127000, 127000,
                                              "<a:p><a:r><a:t>S" + std::to_string(i + 1) + "</a:t></a:r></a:p>"),
                              cases[i].attributes, "", i == 4 ? "Fifth note" : "");
        s.layout = cases[i].layout;
        deck.slides.push_back(s);
    }
    Doc doc = Load(deck);
    const auto slides = doc->Slides()->Elements();
    ASSERT_EQ(slides.size(), std::size(cases));
    // One child master per layout used, each following the slide master.
    std::vector<CPSlide*> children;
    for (const auto& m : doc->Masters()->Elements())
        if (m->GetMaster())
            children.push_back(m.get());
    EXPECT_EQ(children.size(), 3u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        CPSlide* child = slides[i]->GetMaster();
        ASSERT_TRUE(child) << i;
        EXPECT_EQ(child, slides[cases[i].layout == 0 ? 0 : cases[i].layout == 1 ? 1 : 2]->GetMaster()) << i;
        // A slide shows its master's shapes only when neither it nor its layout hides them.
        const bool shows = (slides[i]->GetMasterFlags() & 1) && (child->GetMasterFlags() & 1);
        EXPECT_EQ(shows, cases[i].showsMaster) << i;
    }
    EXPECT_NE(slides[0]->GetMaster(), slides[1]->GetMaster());
    EXPECT_NE(slides[1]->GetMaster(), slides[2]->GetMaster());

    // Saved: slide number 5 names slide5.xml, its list entry 260 and notesSlide5.xml.
    ASSERT_EQ(slides[4]->GetId(), 5);
    const std::u16string out = Path("numbers.pptx");
    ASSERT_TRUE(msoxie::save_presentation(doc.get(), out).ok);
    pkgzip::PackagePtr pkg = pkgzip::zip_package(out);
    ASSERT_TRUE(pkg);
    EXPECT_TRUE(pkg->part(u"/ppt/slides/slide5.xml"));
    EXPECT_TRUE(pkg->part(u"/ppt/notesSlides/notesSlide5.xml"));
    const auto bytes = pkg->part(u"/ppt/presentation.xml")->stream()->content();
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("<p:sldId id=\"260\""), std::string::npos);
    // Read back, the layouts and the hidden master shapes stay as they were.
    Doc back(new CPDoc);
    ASSERT_TRUE(msoxie::load_presentation(back.get(), out).ok);
    const auto again = back->Slides()->Elements();
    ASSERT_EQ(again.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        CPSlide* child = again[i]->GetMaster();
        ASSERT_TRUE(child) << i;
        const bool shows = (again[i]->GetMasterFlags() & 1) && (child->GetMasterFlags() & 1);
        EXPECT_EQ(shows, cases[i].showsMaster) << i;
    }
    EXPECT_EQ(Dump(back.get()), Dump(doc.get()));
}
