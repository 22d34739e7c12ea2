// The presentation import: files built record by record, read into the recording host; each
// test names what the host must see.
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/presentation/Environment.h"
#include "servers/pptconv/presentation/ExternalObjects.h"
#include "servers/pptconv/presentation/PptDocument.h"
#include "servers/pptconv/presentation/PptText.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/tests/PresentationFile.h"
#include "servers/pptconv/tests/HostDouble.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

using namespace pptconv;
using namespace pptconv_test;

namespace {

constexpr DWORD kMaster = 0x80000000;

std::vector<std::string> Import(IStorage* stg, TestPresentation& host, HRESULT expected = S_OK)
{
    auto* imp = new CQVPPTImport();
    EXPECT_EQ(imp->put_Application(static_cast<IQVPPTImpExDocument*>(&host)), S_OK);
    EXPECT_EQ(imp->ParseStorage(stg), expected) << imp->LastDiagnostics().Describe();
    imp->Release();
    stg->Release();
    return host.log;
}

bool Has(const std::vector<std::string>& log, const std::string& prefix)
{
    return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// One slide's drawing: the patriarch and one rectangle carrying client data and a client text box.
Rec Drawing(std::vector<Rec> clientData, std::vector<Rec> clientText)
{
    std::vector<Rec> shape = {Atom(0xF00A, U32({1025, 0xA00}), 1, 2), Atom(0xF010, U16({100, 200, 400, 300}))};
    if (!clientData.empty())
        shape.push_back(Box(0xF011, std::move(clientData)));
    if (!clientText.empty())
        shape.push_back(Box(0xF00D, std::move(clientText)));
    return Box(1036, {Box(0xF002, {Atom(0xF008, U32({2, 1026}), 1),
                                   Box(0xF003, {Box(0xF004, {Atom(0xF009, U32({0, 0, 0, 0}), 0, 1),
                                                             Atom(0xF00A, U32({1024, 5}), 0, 2)}),
                                                Box(0xF004, std::move(shape))})})});
}

Rec TextChars(std::u16string_view s)
{
    Rec r = String(0, s);
    r.type = 4000;
    return r;
}

// A document with one master (persist 2) and one slide (persist 3) whose containers are given.
std::vector<std::vector<BYTE>> MasterAndSlide(std::vector<Rec> docExtra, Rec master, Rec slide)
{
    std::vector<Rec> doc = {DocumentAtom()};
    doc.insert(doc.end(), docExtra.begin(), docExtra.end());
    doc.push_back(Box(4080, {PersistAtom(2, 0, kMaster)}, 1));
    doc.push_back(Box(4080, {PersistAtom(3, 0, 256)}, 0));
    return {Box(1000, doc).Bytes(), master.Bytes(), slide.Bytes()};
}

Rec PlainMaster() { return Box(1016, {SlideAtom(1, 0, 0, 0)}); }

} // namespace

class PresentationImport : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(PresentationImport, HostSlidesAreCreatedWithMappedIds)
{
    struct Case {
        const char* name;
        std::vector<std::vector<BYTE>> objects;
        std::vector<std::string> expected; // in order
        bool notesCalls;
    };
    auto doc = [](std::vector<Rec> lists, DWORD notesMaster = 0) {
        std::vector<Rec> children = {DocumentAtom(notesMaster)};
        children.insert(children.end(), lists.begin(), lists.end());
        return Box(1000, children).Bytes();
    };
    const Case cases[] = {
        {"master and slide without notes",
         {doc({Box(4080, {PersistAtom(2, 0, kMaster)}, 1), Box(4080, {PersistAtom(3, 0, 256)}, 0)}),
          PlainMaster().Bytes(), Box(1006, {SlideAtom(1, kMaster, 0, 0x5)}).Bytes()},
         {"CreateSlide 1 -1 -1 0x0", "CreateSlide 0 1 -1 0x5"},
         false},
        {"a slide named again, and a master named as a slide",
         {doc({Box(4080, {PersistAtom(2, 0, kMaster)}, 1),
               Box(4080, {PersistAtom(3, 0, 256), PersistAtom(3, 0, 257), TextChars(u"again"), PersistAtom(3, 0, 258),
                          PersistAtom(2, 0, 259)},
                   0)}),
          PlainMaster().Bytes(), Box(1006, {SlideAtom(1, kMaster, 0, 0x5)}).Bytes()},
         {"CreateSlide 1 -1 -1 0x0", "CreateSlide 0 1 -1 0x5"},
         false},
        {"unknown master",
         {doc({Box(4080, {PersistAtom(2, 0, 256)}, 0)}), Box(1006, {SlideAtom(1, kMaster + 5, 0, 0)}).Bytes()},
         {"CreateSlide 0 -1 -1 0x0"},
         false},
        {"notes page of an unknown slide",
         {doc({Box(4080, {PersistAtom(2, 0, 256)}, 0), Box(4080, {PersistAtom(3, 0, 999)}, 2)}),
          Box(1006, {SlideAtom(1, 0, 0, 0)}).Bytes(), Box(1008, {NotesAtom(999, 0)}).Bytes()},
         {"CreateSlide 0 -1 -1 0x0", "CreateNotesSlide 0 0x0"},
         true},
        {"notes master and the slide's notes",
         {doc({Box(4080, {PersistAtom(2, 0, 256)}, 0), Box(4080, {PersistAtom(3, 0, 256)}, 2)}, 4),
          Box(1006, {SlideAtom(1, 0, 256, 0)}).Bytes(), Box(1008, {NotesAtom(256, 3)}).Bytes(),
          Box(1008, {NotesAtom(0, 7)}).Bytes()},
         {"CreateSlide 0 -1 -1 0x0", "CreateNotesSlide -1 0x7", "CreateNotesSlide 1 0x3"},
         true},
    };
    for (const Case& c : cases) {
        TestPresentation host;
        auto log = Import(BuildPresentation(c.objects), host);
        std::vector<std::string> creations;
        for (const auto& l : log)
            if (l.rfind("Create", 0) == 0)
                creations.push_back(l);
        EXPECT_EQ(creations, c.expected) << c.name;
        EXPECT_EQ(Has(log, "CreateNotesSlide"), c.notesCalls) << c.name;
    }
}

TEST_F(PresentationImport, HeadersFootersReachTheHostInFileOrder)
{
    auto objects = MasterAndSlide({Box(4057, {Atom(4058, U16({1, 0x3F})), String(0, u"date"), String(2, u"foot")}, 3),
                                   Box(4057, {Atom(4058, U16({2, 0x21})), String(1, u"head")}, 4)},
                                  PlainMaster(), Box(1006, {SlideAtom(1, kMaster, 0, 0)}));
    TestPresentation host;
    auto log = Import(BuildPresentation(objects), host);
    std::vector<std::string> calls;
    for (const auto& l : log)
        if (l.rfind("SetHeadersFooters", 0) == 0)
            calls.push_back(l);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "SetHeadersFooters 3 format=1 flags=0x3f footer=\"foot\" header=null date=\"date\"");
    EXPECT_EQ(calls[1], "SetHeadersFooters 4 format=2 flags=0x21 footer=null header=\"head\" date=null");
}

TEST_F(PresentationImport, SchemesTransitionAndOwnFootersOfSlidesAndMasters)
{
    Rec master = Box(1016, {SlideAtom(1, 0, 0, 0), Scheme(6, 0xA), Scheme(6, 0xB), Scheme(6, 0xC), Scheme(1, 0x11)});
    Rec slide = Box(1006, {SlideAtom(2, kMaster, 0, 0), Atom(1017, U32({2000, 0, 0x0103, 0})), Scheme(1, 0x21),
                           Scheme(1, 0x22), Box(4057, {Atom(4058, U16({0, 0x20})), String(2, u"own")}, 3),
                           Box(5000, {Atom(5003, {1, 2})})});
    TestPresentation host;
    auto log = Import(BuildPresentation(MasterAndSlide({}, master, slide)), host);
    ASSERT_EQ(host.masters.size(), 1u);
    ASSERT_EQ(host.slides.size(), 1u);
    LONG m = host.masters[0]->id, s = host.slides[0]->id;
    auto expect = [&](const std::string& line) { EXPECT_TRUE(Has(log, line)) << line; };
    expect("slide " + std::to_string(m) + " SetColorSchemes 3");
    expect("slide " + std::to_string(m) + " SetColorScheme 0x11");
    expect("slide " + std::to_string(s) + " SetColorScheme 0x22");
    expect("slide " + std::to_string(s) + " SetTransition 1/3");
    expect("slide " + std::to_string(s) + " SetHeadersFooters format=0 flags=0x20 footer=\"own\"");
    EXPECT_EQ(*host.slides[0]->layout, 2);
    EXPECT_FALSE(Has(log, "slide " + std::to_string(s) + " SetColorScheme 0x21"));
}

// A master without a scheme of its own hands its first alternative scheme, else the first of the
// default ones, as its scheme: its slides showed black backgrounds and text.
TEST_F(PresentationImport, MastersWithoutASchemeOfTheirOwnShowTheirFirstAlternative)
{
    for (const bool alternatives : {true, false}) {
        SCOPED_TRACE(alternatives);
        Rec master = alternatives ? Box(1016, {SlideAtom(1, 0, 0, 0), Scheme(6, 0xA), Scheme(6, 0xB)})
                                  : Box(1016, {SlideAtom(1, 0, 0, 0)});
        TestPresentation host;
        auto log = Import(BuildPresentation(MasterAndSlide({}, master, Box(1006, {SlideAtom(2, kMaster, 0, 0)}))), host);
        ASSERT_EQ(host.masters.size(), 1u);
        const std::string m = std::to_string(host.masters[0]->id);
        EXPECT_TRUE(Has(log, "slide " + m + (alternatives ? " SetColorScheme 0xa" : " SetColorScheme 0xffffff"))) << m;
    }
}

TEST_F(PresentationImport, ShapeClientDataAndTextReachTheHostInRecordOrder)
{
    Rec slide = Box(1006, {SlideAtom(1, kMaster, 0, 0),
                           Drawing({Atom(3011, Cat({U32({1}), {13, 2}, U16({0})})), Atom(4071, U32({9})),
                                    Atom(3009, U32({77}))},
                                   {Atom(3999, U32({1})), TextChars(u"Hello"),
                                    Atom(4001, Cat({U32({6}), U16({0}), U32({0}), U32({6}), U32({0})}))})});
    TestPresentation host;
    Import(BuildPresentation(MasterAndSlide({}, PlainMaster(), slide)), host);
    ASSERT_EQ(host.slides.size(), 1u);
    TestLayer* layer = host.slides[0]->layer;
    EXPECT_EQ(layer->clientLog, (std::vector<std::string>{"placeholder 1 13 2", "recolor 4"}));
    EXPECT_TRUE(layer->addedObjects.empty()); // id 77 names no external object
    ASSERT_EQ(layer->root->children.size(), 1u);
    EXPECT_EQ(DumpLayer(*layer, 0),
              "shape type=1 box=25,13,50,38 type=1 text=\"Hello\" para=[0-6 d0] char=[0-6 m0 f0 s0 c0] "
              "placeholder=1/13/2\n");
}

// A shape's "___PPT9" tag numbers its text's paragraphs in turn, whatever the text's own runs: an
// entry that says nothing keeps the numbering before it, and so do the paragraphs past the list.
// The host gets each paragraph's scheme (DrawingML's order) and first number in the chunk's
// padding. A tag of another name numbers nothing. The numbers were lost: bullets showed instead.
TEST_F(PresentationImport, AShapesTagNumbersItsParagraphs)
{
    // An entry: its paragraph part (mask, whether numbered, scheme and start), then empty
    // character and language parts.
    const std::vector<BYTE> entries = Cat({U32({0x03000000}), U16({1, 2, 9}), U32({0, 0}),   // 9) on
                                           U32({0}), U32({0, 0}),                           // nothing said
                                           U32({0x02000000}), U16({0}), U32({0, 0}),        // no number
                                           U32({0x01000000}), U16({1, 3}), U32({0x100000}), // C. on
                                           U32({7}), U32({0x40}), U16({0})});
    auto deck = [&](const char* name) {
        Rec tags = Box(5000, {Box(5002, {String(0, u"___PPT10"), Atom(5003, U32({0}))}),
                              Box(5002, {String(0, std::u16string(name, name + std::strlen(name))),
                                         Atom(5003, Atom(4012, entries).Bytes())})});
        return Box(1006, {SlideAtom(1, kMaster, 0, 0),
                          Drawing({std::move(tags)}, {Atom(3999, U32({1})), TextChars(u"a\rb\rc\rd\re"),
                                                      Atom(4001, Cat({U32({10}), U16({0}), U32({0}), U32({10}),
                                                                      U32({0})}))})});
    };
    const struct {
        const char* name;
        const char* para;
    } cases[] = {{"___PPT9", "para=[0-4 d0 n8/9 4-6 d0 6-10 d0 n6/3]"}, {"___PPT8", "para=[0-10 d0]"}};
    for (const auto& c : cases) {
        TestPresentation host;
        Import(BuildPresentation(MasterAndSlide({}, PlainMaster(), deck(c.name))), host);
        ASSERT_EQ(host.slides.size(), 1u);
        const std::string dump = DumpLayer(*host.slides[0]->layer, 0);
        EXPECT_NE(dump.find(c.para), std::string::npos) << c.name << "\n" << dump;
    }
}

// The document's "___PPT9" tag numbers slide-list texts: an outline text header names the slide
// (its id) and the text's place among the slide's texts (its instance), the StyleTextProp9 atom
// after it the paragraphs' numbering. A placeholder whose client text box refers to that text
// shows it numbered; another text of the slide is not. The numbers were lost: bullets showed.
TEST_F(PresentationImport, TheDocumentsTagNumbersSlideListTexts)
{
    const std::vector<BYTE> entries = Cat({U32({0x03000000}), U16({1, 2, 9}), U32({0, 0}), U32({0}), U32({0, 0})});
    auto deck = [&](DWORD slideId, WORD place) {
        const Rec outline = Box(4014, {Atom(4015, U32({slideId, 1}), place), Atom(4012, entries)});
        const Rec tags = Box(5000, {Box(5002, {String(0, u"___PPT9"), Atom(5003, outline.Bytes())})});
        const Rec style = Atom(4001, Cat({U32({4}), U16({0}), U32({0}), U32({4}), U32({0})}));
        const Rec doc = Box(1000, {DocumentAtom(), Box(2000, {tags}), Box(4080, {PersistAtom(2, 0, kMaster)}, 1),
                                   Box(4080, {PersistAtom(3, 2, 256), Atom(3999, U32({0})), TextChars(u"Top"),
                                              Atom(3999, U32({1})), TextChars(u"a\rb"), style},
                                       0)});
        const Rec slide = Box(1006, {SlideAtom(1, kMaster, 0, 0), Drawing({}, {Atom(3998, U32({1}))})});
        return std::vector<std::vector<BYTE>>{doc.Bytes(), PlainMaster().Bytes(), slide.Bytes()};
    };
    const struct {
        DWORD slideId;
        WORD place;
        const char* para;
    } cases[] = {{256, 1, "para=[0-4 d0 n8/9]"}, {256, 0, "para=[0-4 d0]"}, {257, 1, "para=[0-4 d0]"}};
    for (const auto& c : cases) {
        TestPresentation host;
        Import(BuildPresentation(deck(c.slideId, c.place)), host);
        ASSERT_EQ(host.slides.size(), 1u);
        const std::string dump = DumpLayer(*host.slides[0]->layer, 0);
        EXPECT_NE(dump.find(c.para), std::string::npos) << c.slideId << "/" << c.place << "\n" << dump;
    }
}

// The drawing group's property table is the document's default shape properties: the host gets
// them as its default attributes (converted as a shape's), so that a shape that leaves its line
// colour unset shows the file's black, not the scheme's. They were dropped.
TEST_F(PresentationImport, TheDrawingGroupsPropertiesBecomeTheHostsDefaults)
{
    const DWORD cookie = RegisterAutoShape();
    // Line colour black, fill colour white, line width 12700 EMU; line booleans with fLine on.
    const Rec opt = Atom(0xF00B, Cat({U16({0x01C0}), U32({0x000000}), U16({0x0181}), U32({0xFFFFFF}),
                                      U16({0x01CB}), U32({12700}), U16({0x01FF}), U32({0x00080008})}),
                         4, 3);
    const Rec dgg = Box(1035, {Box(0xF000, {Atom(0xF006, U32({1026, 2, 1, 1, 1, 2})), opt})});
    TestPresentation host;
    Import(BuildPresentation(MasterAndSlide({dgg}, PlainMaster(), Box(1006, {SlideAtom(1, kMaster, 0, 0)}))), host);
    ASSERT_TRUE(host.images->defaults);
    const auto& values = host.images->defaults->values;
    EXPECT_EQ(values.at(0x1C0), 0x000000);
    EXPECT_EQ(values.at(0x181), 0xFFFFFF);
    float width = 0;
    const DWORD bits = static_cast<DWORD>(values.at(0x1CB));
    std::memcpy(&width, &bits, 4);
    EXPECT_FLOAT_EQ(width, 1.0f);
    EXPECT_EQ(values.at(0x1FC), 1);
    RevokeAutoShape(cookie);
}

// A shape's text without a wrap setting of its own (0x85) wraps, the format's default, whatever
// the drawing group's default properties give (there often "no wrap", its writer's default for
// new text boxes): taken from them, its lines ran off the slide and were cut. A setting of its own
// holds; a shape without text keeps the defaults as they are.
TEST_F(PresentationImport, TextWithoutAWrapSettingWraps)
{
    const DWORD cookie = RegisterAutoShape();
    const Rec defaults = Atom(0xF00B, Cat({U16({0x0085}), U32({2})}), 1, 3);
    const Rec dgg = Box(1035, {Box(0xF000, {Atom(0xF006, U32({1029, 2, 1, 1, 1, 4})), defaults})});
    auto shape = [](DWORD id, WORD type, std::vector<BYTE> props, WORD count, bool text) {
        std::vector<Rec> parts = {Atom(0xF00A, U32({id, 0xA00}), type, 2)};
        if (count)
            parts.push_back(Atom(0xF00B, std::move(props), count, 3));
        parts.push_back(Atom(0xF010, U16({100, 200, 400, 300})));
        if (text)
            parts.push_back(Box(0xF00D, {Atom(3999, U32({4})), TextChars(u"A line longer than its box is wide")}));
        return Box(0xF004, parts);
    };
    const Rec drawing = Box(1036, {Box(0xF002, {Atom(0xF008, U32({4, 1028}), 1),
                                                Box(0xF003, {Box(0xF004, {Atom(0xF009, U32({0, 0, 0, 0}), 0, 1),
                                                                          Atom(0xF00A, U32({1024, 5}), 0, 2)}),
                                                             shape(1025, 202, {}, 0, true),
                                                             shape(1026, 202, Cat({U16({0x0085}), U32({2})}), 1, true),
                                                             shape(1027, 1, {}, 0, false)})})});
    TestPresentation host;
    Import(BuildPresentation(MasterAndSlide({dgg}, PlainMaster(), Box(1006, {SlideAtom(1, kMaster, 0, 0), drawing}))), host);
    ASSERT_TRUE(host.images->defaults);
    EXPECT_EQ(host.images->defaults->values.at(0x85), 2) << "the file's defaults stay the document's";
    ASSERT_EQ(host.slides.size(), 1u);
    const auto& shapes = host.slides[0]->layer->root->children;
    ASSERT_EQ(shapes.size(), 3u);
    const struct {
        const char* what;
        std::optional<LONG_PTR> wrap; // the shape's own 0x85, none when it has none
    } cases[] = {{"text without a setting", 0}, {"text set not to wrap", 2}, {"no text", std::nullopt}};
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto& values = shapes[i]->attrs->values;
        const auto found = values.find(0x85);
        EXPECT_EQ(found != values.end() ? std::optional<LONG_PTR>(found->second) : std::nullopt, cases[i].wrap)
            << cases[i].what;
    }
    RevokeAutoShape(cookie);
}

TEST_F(PresentationImport, DrawingsThatAreNoDrawingContainerGiveNoShapes)
{
    Rec slide = Box(1006, {SlideAtom(1, kMaster, 0, 0), Box(1036, {Atom(0xF00B, U32({1}))})});
    TestPresentation host;
    Import(BuildPresentation(MasterAndSlide({}, PlainMaster(), slide)), host);
    ASSERT_EQ(host.slides.size(), 1u);
    EXPECT_TRUE(host.slides[0]->layer->root->children.empty());
}

// A drawing whose records do not frame (a shape's length past its container, as a damaged byte
// of its header makes it) kept the shapes before the damage and lost the rest in silence: the
// import now ends with S_FALSE and names the drawing and the damage.
TEST_F(PresentationImport, ADamagedDrawingKeepsItsFirstShapesAndSaysSo)
{
    const Rec text = Box(0xF00D, {Atom(3999, U32({1})), TextChars(u"Hello")});
    auto shape = [&](DWORD id, std::optional<DWORD> length) {
        Rec r = Box(0xF004, {Atom(0xF00A, U32({id, 0xA00}), 1, 2), Atom(0xF010, U16({100, 200, 400, 300})), text});
        return length ? WithLength(r, *length) : r;
    };
    auto slide = [&](std::optional<DWORD> secondLength) {
        return Box(1006, {SlideAtom(1, kMaster, 0, 0),
                          Box(1036, {Box(0xF002, {Atom(0xF008, U32({3, 1027}), 1),
                                                  Box(0xF003, {Box(0xF004, {Atom(0xF009, U32({0, 0, 0, 0}), 0, 1),
                                                                            Atom(0xF00A, U32({1024, 5}), 0, 2)}),
                                                               shape(1025, std::nullopt), shape(1026, secondLength)})})})});
    };
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged);
        TestPresentation host;
        SetErrorInfo(0, nullptr);
        Import(BuildPresentation(MasterAndSlide({}, PlainMaster(), slide(damaged ? std::optional<DWORD>(0x01000040)
                                                                                  : std::nullopt))),
               host, damaged ? S_FALSE : S_OK);
        ASSERT_EQ(host.slides.size(), 1u);
        EXPECT_EQ(host.slides[0]->layer->root->children.size(), damaged ? 1u : 2u);
        IErrorInfo* info = nullptr;
        BSTR said = nullptr;
        if (GetErrorInfo(0, &info) == S_OK && info) {
            info->GetDescription(&said);
            info->Release();
        }
        const std::u16string text16 = said ? said : u"";
        SysFreeString(said);
        if (damaged) {
            EXPECT_EQ(text16.rfind(u"The drawing of a slide (id 256) is damaged (record length runs past its container, "
                                   u"at byte ", 0),
                      0u)
                << std::string(text16.begin(), text16.end());
            EXPECT_NE(text16.find(u"the shapes after the damage were left out."), std::u16string::npos);
        } else {
            EXPECT_TRUE(text16.empty());
        }
    }
}

// A drawing record whose type a damaged byte changed took the slide's shapes with it in silence.
TEST_F(PresentationImport, ADrawingUnderAnotherRecordTypeIsNamed)
{
    Rec drawing = Drawing({}, {Atom(3999, U32({1})), TextChars(u"Hello")});
    drawing.type = 1028;
    TestPresentation host;
    SetErrorInfo(0, nullptr);
    Import(BuildPresentation(MasterAndSlide({}, PlainMaster(), Box(1006, {SlideAtom(1, kMaster, 0, 0), drawing}))), host,
           S_FALSE);
    IErrorInfo* info = nullptr;
    BSTR said = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        info->GetDescription(&said);
        info->Release();
    }
    const std::u16string text16 = said ? said : u"";
    SysFreeString(said);
    EXPECT_EQ(text16, u"The drawing of a slide (id 256) is damaged (its drawing lies in a record of type 1028 where a "
                      u"drawing record should be): the shapes after the damage were left out.");
}

TEST_F(PresentationImport, DocumentContainerWithoutDocumentAtomFails)
{
    for (auto doc : {Box(1000, {}), Box(1000, {Atom(1010, {})}), Box(1000, {Atom(1001, U32({1, 2}))})}) {
        TestPresentation host;
        auto log = Import(BuildPresentation({doc.Bytes()}), host, STG_E_DOCFILECORRUPT);
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(PresentationImport, SlideViewInfosAreReadInOrder)
{
    CPPTDocument doc;
    Rec first = Box(1018, {Atom(0x03FE, {1, 1, 1})});
    Rec second = Box(1018, {Atom(0x03FE, {2, 0, 0})});
    auto bytes = Box(1000, {DocumentAtom(), Box(2000, {first, Atom(0x03FD, {}), second})}).Bytes();
    auto record = MakeRecord(bytes);
    ASSERT_TRUE(record->Parse(0, 0).ok());
    ASSERT_TRUE(doc.Parse(*record, {}, nullptr));
    EXPECT_EQ(doc.viewInfo.slideView, (std::array<BYTE, 3>{2, 0, 0}));
}

// ---- text ----

namespace {

std::vector<std::unique_ptr<CPPTBaseObj>> Records(const std::vector<Rec>& recs, std::vector<BYTE>& storage)
{
    storage.clear();
    for (const Rec& r : recs) {
        auto b = r.Bytes();
        storage.insert(storage.end(), b.begin(), b.end());
    }
    std::vector<std::unique_ptr<CPPTBaseObj>> out;
    size_t at = 0;
    while (at < storage.size()) {
        auto r = MakeRecord(std::span<const BYTE>(storage).subspan(at));
        at += 8 + r->Length();
        (void)r->Parse(1, at);
        out.push_back(std::move(r));
    }
    return out;
}

CPPTText LoadText(const std::vector<Rec>& recs)
{
    std::vector<BYTE> storage;
    auto owned = Records(recs, storage);
    std::vector<const CPPTBaseObj*> list;
    for (auto& r : owned)
        list.push_back(r.get());
    CPPTText t;
    size_t pos = 0;
    t.Load(list, pos, nullptr);
    return t;
}

} // namespace

TEST(SlideText, RecordsBecomeTheHostsTextAndChunks)
{
    struct Case {
        const char* name;
        std::vector<Rec> records;
        std::string dump;
    };
    auto style = [](DWORD paraCount, DWORD charCount) {
        return Atom(4001, Cat({U32({paraCount}), U16({1}), U32({0}), U32({charCount}), U32({0x20000}), U16({24})}));
    };
    const Case cases[] = {
        {"ten characters, one run of eleven", {Atom(3999, U32({0})), TextChars(u"0123456789"), style(11, 11)},
         "type=0 text=\"0123456789\" para=[0-11 d1] char=[0-11 m800 f0 s24 c0]"},
        {"text bytes widened", {Atom(3999, U32({4})), Atom(4008, {0x41, 0x42})}, "type=4 text=\"AB\" para=[] char=[]"},
        {"a string in place of characters", {Atom(3999, U32({2})), String(0, u"xy")}, "type=2 text=\"xy\" para=[] char=[]"},
        // The closing mark in runs of its own (as PowerPoint writes some texts): the runs are read
        // to the end, and the mark's paragraph run joins the last paragraph.
        {"the closing mark in runs of its own",
         {Atom(3999, U32({1})), TextChars(u"ab\rcd"),
          Atom(4001, Cat({U32({3}), U16({0}), U32({0}), U32({2}), U16({1}), U32({0}), U32({1}), U16({0}), U32({0}),
                          U32({3}), U32({0x20000}), U16({24}), U32({2}), U32({0x20000}), U16({12}), U32({1}), U32({0x20000}),
                          U16({20})}))},
         "type=1 text=\"ab\rcd\" para=[0-3 d0 3-6 d1] char=[0-3 m800 f0 s24 c0 3-5 m800 f0 s12 c0 5-6 m800 f0 s20 c0]"},
        {"master runs carry levels only",
         {Atom(3999, U32({1})), TextChars(u"ab\rcd"), Atom(4002, Cat({U32({3}), U16({0}), U32({3}), U16({2})}))},
         "type=1 text=\"ab\rcd\" para=[0-3 d0 3-6 d2] char=[]"},
    };
    for (const Case& c : cases) {
        CPPTText t = LoadText(c.records);
        auto* host = new TestText;
        t.HandOver(host);
        EXPECT_EQ(host->Dump(), c.dump) << c.name;
        host->Release();
    }
}

// Text with a click action (its interactive text atom gives the range) shows as a hyperlink: its
// runs are split at the range and take underline (style 4) and the scheme's hyperlink colour
// (slot 6) over their own colour; text outside keeps its runs, also where no run covers the
// range. A hover's range shows as plain text.
TEST(SlideText, ActionRangesShowAsHyperlinks)
{
    auto style = [](DWORD paraCount, DWORD charCount, DWORD colour) {
        return Atom(4001, Cat({U32({paraCount}), U16({0}), U32({0}), U32({charCount}), U32({0x60000}), U16({24}),
                               U32({colour})}));
    };
    const struct {
        const char* name;
        std::vector<Rec> records;
        std::string dump;
    } cases[] = {
        {"a range inside one run",
         {Atom(3999, U32({1})), TextChars(u"see link."), style(10, 10, 0x05000000), Atom(4063, U32({4, 8}))},
         "type=1 text=\"see link.\" para=[0-10 d0] char=[0-4 m2800 f0 s24 c5000000 4-8 m3804 f0 s24 c6000000 y4 "
         "8-10 m2800 f0 s24 c5000000]"},
        {"two ranges, the second over the closing mark",
         {Atom(3999, U32({1})), TextChars(u"ab cd"), style(6, 6, 0xFE0000FF), Atom(4063, U32({0, 2})),
          Atom(4063, U32({3, 6}))},
         "type=1 text=\"ab cd\" para=[0-6 d0] char=[0-2 m3804 f0 s24 c6000000 y4 2-3 m2800 f0 s24 cfe0000ff "
         "3-6 m3804 f0 s24 c6000000 y4]"},
        {"no character runs", {Atom(3999, U32({4})), TextChars(u"abc"), Atom(4063, U32({1, 2}))},
         "type=4 text=\"abc\" para=[] char=[1-2 m3004 f0 s0 c6000000 y4]"},
        {"a hover's range (instance 1) is plain text", {Atom(3999, U32({4})), TextChars(u"abc"), Atom(4063, U32({1, 2}), 1)},
         "type=4 text=\"abc\" para=[] char=[]"},
    };
    for (const auto& c : cases) {
        CPPTText t = LoadText(c.records);
        auto* host = new TestText;
        t.HandOver(host);
        EXPECT_EQ(host->Dump(), c.dump) << c.name;
        host->Release();
    }
}

// A host that shows links itself is handed the click ranges and the runs as the file gives them,
// so that nothing but the link (not the bullet that takes its paragraph's first character) shows
// as one.
TEST(SlideText, HostsThatShowLinksTakeTheRanges)
{
    const std::vector<Rec> records = {
        Atom(3999, U32({1})), TextChars(u"see link."),
        Atom(4001, Cat({U32({10}), U16({0}), U32({0}), U32({10}), U32({0x60000}), U16({24}), U32({0x05000000})})),
        Atom(4063, U32({0, 3})), Atom(4063, U32({4, 8})), Atom(4063, U32({5, 6}), 1)};
    CPPTText t = LoadText(records);
    auto* host = new TestText;
    host->offersLinks = true;
    t.HandOver(host);
    EXPECT_EQ(host->Dump(), "type=1 text=\"see link.\" para=[0-10 d0] char=[0-10 m2800 f0 s24 c5000000]");
    EXPECT_EQ(host->links, (std::vector<std::pair<LONG, LONG>>{{0, 3}, {4, 8}}));
    host->Release();
}

// A field atom gives the host its position and, where the host asks, its kind: the record type
// and a date and time field's format index (here 12, hours to seconds with AM/PM); a later field
// replaces an earlier one.
TEST(SlideText, FieldsGiveTheirPositionAndKind)
{
    const struct {
        std::vector<Rec> records;
        LONG position, type, format;
    } cases[] = {
        {{Atom(3999, U32({4})), TextChars(u"Page *"), Atom(4056, U32({5}))}, 5, 4056, 0},
        {{Atom(3999, U32({4})), TextChars(u"*"), Atom(4087, Cat({U32({0}), {12, 0, 0, 0}}))}, 0, 4087, 12},
        {{Atom(3999, U32({4})), TextChars(u"* *"), Atom(4088, U32({0})), Atom(4090, U32({2}))}, 2, 4090, 0},
    };
    for (const auto& c : cases) {
        CPPTText t = LoadText(c.records);
        auto* host = new TestText;
        t.HandOver(host);
        EXPECT_EQ(host->fieldPosition, c.position) << c.type;
        EXPECT_EQ(host->fieldType, c.type);
        EXPECT_EQ(host->fieldFormat, c.format) << c.type;
        host->Release();
    }
}

// A text's field goes back into its client text box after the runs, as the record it came in:
// read again it stands where it stood with its kind and format. (It was left out, and the
// placeholder character printed in place of the slide's number or the date.) One the host
// places past the text is not written.
TEST(SlideText, FieldsGoBackWithTheirText)
{
    auto types = [](const std::vector<BYTE>& bytes) {
        std::vector<WORD> out;
        for (size_t at = 0; at + 8 <= bytes.size();) {
            out.push_back(static_cast<WORD>(bytes[at + 2] | bytes[at + 3] << 8));
            at += 8 + (bytes[at + 4] | bytes[at + 5] << 8);
        }
        return out;
    };
    const struct {
        std::u16string text;
        LONG position, type, format;
        bool written;
    } cases[] = {
        {u"Page *", 5, 4056, 0, true},
        {u"*", 0, 4087, 12, true},
        {u"* of *", 5, 4088, 0, true},
        {u"Footer *", 7, 4090, 0, true},
        {u"Head", 4, 4089, 0, false}, // past the text
    };
    for (const auto& c : cases) {
        auto* host = new TestText;
        host->text = c.text;
        host->type = 4;
        host->fieldPosition = c.position;
        host->fieldType = c.type;
        host->fieldFormat = c.format;
        CPPTText out;
        out.TakeFromHost(host);
        host->Release();
        const std::vector<BYTE> bytes = out.ClientTextBoxBytes();
        const std::vector<WORD> kinds = types(bytes);
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), WORD(c.type)), c.written ? 1 : 0) << c.type;
        CPPTText back;
        back.LoadClientTextBox(bytes, nullptr);
        auto* again = new TestText;
        back.HandOver(again);
        EXPECT_EQ(again->text, c.text);
        EXPECT_EQ(again->fieldPosition, c.written ? c.position : -1) << c.type;
        EXPECT_EQ(again->fieldType, c.written ? c.type : 0) << c.type;
        EXPECT_EQ(again->fieldFormat, c.written ? c.format : 0) << c.type;
        again->Release();
    }
}

// A text's numbered paragraphs go out as its shape's "___PPT9" tag, one entry a paragraph with
// the scheme and first number of the run it starts in (an unnumbered one says so), which the
// read numbers alike; the host hands the number in the chunk's padding. A placeholder's text,
// written with master runs, and a text without numbers get no tag.
TEST(SlideText, NumberedParagraphsGoOutAsTheShapesTag)
{
    auto* host = new TestText;
    host->text = u"a\rb\rc\rd";
    host->type = 4;
    ParaFormat numbered;
    numbered.autoNumber = 6;
    numbered.autoNumberStart = 3;
    std::vector<BYTE> chunks;
    for (const auto& [start, end, pf] : {std::tuple{0, 4, numbered}, std::tuple{4, 6, ParaFormat{}},
                                         std::tuple{6, 8, numbered}}) {
        const std::vector<BYTE> bytes = ParaFormatToInterface(pf);
        const size_t at = chunks.size();
        chunks.resize(at + 8 + bytes.size());
        const LONG ends[2] = {start, end};
        std::memcpy(&chunks[at], ends, 8);
        std::memcpy(&chunks[at + 8], bytes.data(), bytes.size());
    }
    auto* block = static_cast<ParaFormatChunk*>(CoTaskMemAlloc(chunks.size()));
    std::memcpy(block, chunks.data(), chunks.size());
    ASSERT_EQ(host->SetParaformats(3, block), S_OK);
    CharFormatChunk one{};
    one.nEndPosition = 8;
    auto* chars = static_cast<CharFormatChunk*>(CoTaskMemAlloc(sizeof one));
    *chars = one;
    ASSERT_EQ(host->SetCharformats(1, chars), S_OK);
    CPPTText out;
    out.TakeFromHost(host);
    host->Release();
    ASSERT_EQ(out.paraRuns.size(), 3u);
    EXPECT_EQ(out.paraRuns[0].pf.autoNumber, 6);
    EXPECT_EQ(out.paraRuns[0].pf.autoNumberStart, 3);
    const std::vector<BYTE> tags = out.NumberingTags();
    // The entries inside ProgTags > ProgBinaryTag > blob > StyleTextProp9.
    const std::vector<BYTE> atom(tags.begin() + 8 + 8 + 22 + 8, tags.end());
    ASSERT_GE(atom.size(), 8u);
    EXPECT_EQ(atom[2] | atom[3] << 8, 4012);
    const std::vector<CPPTText::Numbering> list = CPPTText::ReadNumbering(std::span(atom).subspan(8));
    ASSERT_EQ(list.size(), 4u);
    const std::vector<std::pair<int, int>> expected = {{6, 3}, {6, 3}, {0, 1}, {6, 3}};
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(list[i].given) << i;
        EXPECT_EQ(list[i].scheme, expected[i].first) << i;
        if (list[i].scheme) {
            EXPECT_EQ(list[i].start, expected[i].second) << i;
        }
    }
    CPPTText placeholder = out;
    placeholder.type = 1;
    placeholder.placeholder = true;
    EXPECT_TRUE(placeholder.NumberingTags().empty());
    CPPTText plain = out;
    for (auto& r : plain.paraRuns)
        r.pf.autoNumber = 0;
    EXPECT_TRUE(plain.NumberingTags().empty());
}

TEST(SlideText, RulerFieldsFollowTheirMask)
{
    struct Case {
        std::vector<BYTE> body;
        SHORT levels, defTab, tabs;
        SHORT left0, indent4;
    };
    const Case cases[] = {
        {U32({0x3}), 0, 0, 0, 0, 0}, // short record: what is there is read
        {Cat({U32({0x3}), U16({2, 576})}), 2, 576, 0, 0, 0},
        {Cat({U32({0x2}), U16({576})}), 0, 576, 0, 0, 0},
        {Cat({U32({0x1000 | 0x8 | 0x4}), U16({2}), U32({100, 200}), U16({11, 22})}), 0, 0, 2, 11, 22},
    };
    for (const Case& c : cases) {
        CPPTText t = LoadText({Atom(3999, U32({4})), TextChars(u"a"), Atom(4006, c.body)});
        EXPECT_EQ(t.ruler.cLevels, c.levels);
        EXPECT_EQ(t.ruler.nDefTabSize, c.defTab);
        EXPECT_EQ(t.ruler.nTabCount, c.tabs);
        EXPECT_EQ(t.ruler.nLeftMargin[0], c.left0);
        EXPECT_EQ(t.ruler.nIndent[4], c.indent4);
    }
    // More than 32 stops: the first 32 kept, all consumed, the margin behind them in place.
    std::vector<BYTE> many = Cat({U32({0x4 | 0x8}), U16({40})});
    for (DWORD i = 0; i < 40; ++i)
        many = Cat({many, U32({i * 10})});
    many = Cat({many, U16({99})});
    CPPTText t = LoadText({Atom(3999, U32({4})), TextChars(u"a"), Atom(4006, many)});
    EXPECT_EQ(t.ruler.nTabCount, 32);
    EXPECT_EQ(t.ruler.TabPositions[31], 310);
    EXPECT_EQ(t.ruler.nLeftMargin[0], 99);
}

TEST(SlideText, ParagraphChunksArePackedWithTheirTabStops)
{
    CPPTText t;
    t.chars = u"abcdef";
    CPPTText::ParaRun first{0, 3, {}};
    first.pf.dwMask = 0x2001;
    first.pf.pfTabCount = 3;
    CPPTText::ParaRun second{3, 7, {}};
    second.pf.dwMask = 0x1;
    second.pf.nParaDepth = 1;
    t.paraRuns = {first, second};
    auto* host = new TestText;
    t.HandOver(host);
    ASSERT_EQ(host->paraCount, 2);
    ASSERT_EQ(host->para.size(), 68u + 56u);
    EXPECT_EQ(host->para[68], 3); // the second chunk's start
    EXPECT_EQ(host->Dump(), "type=0 text=\"abcdef\" para=[0-3 d0 3-7 d1] char=[]");
    host->Release();
}

TEST(SlideText, ClientTextBoxRecordsByKind)
{
    auto types = [](const std::vector<BYTE>& bytes) {
        std::vector<WORD> out;
        for (size_t at = 0; at + 8 <= bytes.size();) {
            out.push_back(static_cast<WORD>(bytes[at + 2] | bytes[at + 3] << 8));
            at += 8 + (bytes[at + 4] | bytes[at + 5] << 8);
        }
        return out;
    };
    CPPTText other;
    other.type = 4;
    other.chars = u"";
    other.paraRuns = {{0, 1, {}}};
    other.charRuns = {{0, 1, {}}};
    other.specRuns = {{0, 1, 0x2, 0, 0x409, 0}};
    other.ruler.dwMask = 0x2;
    EXPECT_EQ(types(other.ClientTextBoxBytes()), (std::vector<WORD>{3999, 4000, 4001, 4010, 4006}));
    CPPTText title = other;
    title.type = 0;
    title.chars = u"Title";
    title.placeholder = true;
    EXPECT_EQ(types(title.ClientTextBoxBytes()), (std::vector<WORD>{3999, 4000, 4002, 4010}));
    title.placeholder = false;
    EXPECT_EQ(types(title.ClientTextBoxBytes()), (std::vector<WORD>{3999, 4000, 4001, 4010, 4006}));
    title.chars = u"";
    EXPECT_EQ(types(title.ClientTextBoxBytes()), (std::vector<WORD>{3999}));
}

// ---- environment and external objects ----

TEST(Environment, FontsAndStylesAreRead)
{
    std::vector<BYTE> name(64, 0);
    for (size_t i = 0; i < 32; ++i)
        name[2 * i] = 'A' + static_cast<BYTE>(i % 26);
    auto font = Atom(4023, Cat({name, {1, 2, 4, 0x22}}));
    std::vector<BYTE> arial(64, 0);
    for (size_t i = 0; i < 5; ++i)
        arial[2 * i] = static_cast<BYTE>("Arial"[i]);
    auto level = Cat({U32({0}), U32({0})}); // empty paragraph and character exceptions
    auto env = Box(1010, {Box(2005, {font, Atom(4023, Cat({arial, {0, 0, 4, 0}}))}),
                          Atom(0x0FA3, Cat({U16({1}), level}), 4), Atom(0x0FA3, Cat({U16({1}), level}), 1)});
    auto bytes = env.Bytes();
    auto record = MakeRecord(bytes);
    ASSERT_TRUE(record->Parse(0, 0).ok());
    CPPTEnvironment e;
    e.Load(*record);
    ASSERT_EQ(e.fonts.fonts.size(), 2u);
    EXPECT_EQ(e.fonts.fonts[0].faceName.size(), 31u);
    EXPECT_EQ(e.fonts.fonts[0].fontType, 4);
    EXPECT_EQ(e.fonts.fonts[1].faceName, u"Arial");
    EXPECT_EQ(e.textStyle.type, 1u);
    EXPECT_EQ(e.textStyle.levels.size(), 2u);
}

TEST(Environment, HostFontEntriesAreWalkedByTheirStatedLength)
{
    // An embedded entry (73 + 10 bytes) followed by a plain one (74 bytes).
    std::vector<BYTE> block(83 + 74, 0);
    block[0] = 'E';
    block[68] = 1;
    block[70] = 10;
    block[83] = 'P';
    block[83 + 66] = 4;
    auto fonts = CPPTFontCollection::FromHostBlock(block.data(), 2, block.size());
    ASSERT_EQ(fonts.size(), 2u);
    EXPECT_EQ(fonts[0].faceName, u"E");
    EXPECT_EQ(fonts[1].faceName, u"P");
    EXPECT_EQ(fonts[1].fontType, 4);
    // A stated length past the block ends the walk.
    block[70] = 200;
    EXPECT_EQ(CPPTFontCollection::FromHostBlock(block.data(), 2, block.size()).size(), 1u);
}

TEST(ExternalObjects, ListKeepsMediaAndOleObjects)
{
    auto list = Box(1033, {Atom(1034, U32({3})),
                           Box(4112, {Atom(4100, U32({1, 0})), String(0, u"a.wav")}),
                           Box(4044, {Atom(4045, U32({0, 0})), Atom(4035, U32({1, 0, 2, 0, 9, 0}), 0, 1),
                                      String(2, u"Paint.Picture")}),
                           Box(4044, {Atom(4045, U32({0, 0}))}), // no object atom: not kept
                           Box(4112, {String(0, u"b.wav")})});    // no media atom: not kept
    auto bytes = list.Bytes();
    auto record = MakeRecord(bytes);
    ASSERT_TRUE(record->Parse(0, 0).ok());
    CPPTExternalObjectList objects;
    objects.Load(*record);
    EXPECT_EQ(objects.Count(), 2u);
    EXPECT_EQ(objects.nextId, 3u);
    ASSERT_TRUE(objects.Find(1));
    ASSERT_TRUE(objects.Find(2));
    EXPECT_FALSE(objects.Find(1)->IsOle());
    EXPECT_TRUE(objects.Find(2)->IsOle());
    EXPECT_EQ(*static_cast<const CPPTExternalOleObject*>(objects.Find(2))->progId, u"Paint.Picture");
}

TEST(ExternalObjects, StorageRecordsInflateIntoWhatTheyHold)
{
    // Instance 0: the bytes as they are.
    auto plain = Atom(4113, {1, 2, 3}, 0).Bytes();
    auto r0 = MakeRecord(plain);
    EXPECT_EQ(*StorageBytes(*r0), (std::vector<BYTE>{1, 2, 3}));
    // Instance 1 stating 4 GB: inflated to the 3 bytes the stream holds, no allocation of the size.
    const std::vector<BYTE> zlibAbc = {0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27};
    auto packed = Atom(4113, Cat({U32({0xFFFFFFFF}), zlibAbc}), 1).Bytes();
    auto r1 = MakeRecord(packed);
    EXPECT_EQ(*StorageBytes(*r1), (std::vector<BYTE>{'a', 'b', 'c'}));
    // A damaged stream gives nothing.
    auto bad = Atom(4113, Cat({U32({3}), {0x78, 0x9C, 0xFF, 0xFF}}), 1).Bytes();
    auto r2 = MakeRecord(bad);
    EXPECT_FALSE(StorageBytes(*r2));
}

// A text box whose text atoms do not frame (a length past the box, or 0 so that the text reads as
// a header) lost its text in silence. The box keeps what came before the damage and the answer
// says which atom and where, for the open to name.
TEST(SlideText, ADamagedTextBoxSaysWhatStoppedIt)
{
    auto bytes = [](std::initializer_list<Rec> records) {
        std::vector<BYTE> out;
        for (const Rec& r : records) {
            auto b = r.Bytes();
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    };
    const Rec style = Atom(4001, Cat({U32({3}), U16({0}), U32({0}), U32({3}), U32({0x20000}), U16({24})}));
    const struct {
        const char* name;
        std::vector<BYTE> body;
        std::u16string chars; // what the box keeps
        std::string damage;   // empty: whole
    } cases[] = {
        {"whole", bytes({Atom(3999, U32({1})), TextChars(u"Hi!"), style}), u"Hi!", ""},
        {"text past the box", bytes({Atom(3999, U32({1})), WithLength(TextChars(u"Hi!"), 4000), style}), u"",
         "its TextCharsAtom at byte 12 runs past the text box's 54 bytes"},
        {"text of length 0", bytes({Atom(3999, U32({1})), WithLength(TextChars(u"Hi!Hi!"), 0)}), u"",
         "its record 105 at byte 20 runs past the text box's 32 bytes"},
        {"style past the box", bytes({Atom(3999, U32({1})), TextChars(u"Hi!"), WithLength(style, 900)}), u"Hi!",
         "its StyleTextPropAtom at byte 26 runs past the text box's 54 bytes"},
        {"header of length 0", bytes({Atom(3999, {}), TextChars(u"Hi!")}), u"Hi!",
         "its text header atom holds 0 bytes, not 4"},
        // A byte of the header's type damaged: the text after it was never reached.
        {"header of another type", bytes({Atom(3991, U32({1})), TextChars(u"Hi!"), style}), u"",
         "its TextCharsAtom follows a record 3991 where the text should start"},
    };
    for (const auto& c : cases) {
        CPPTText t;
        const std::string damage = t.LoadClientTextBox(c.body, nullptr);
        EXPECT_EQ(damage, c.damage) << c.name;
        EXPECT_EQ(t.chars.value_or(u""), c.chars) << c.name;
    }
}
