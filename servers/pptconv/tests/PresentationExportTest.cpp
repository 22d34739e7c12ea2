// The presentation export from the recording host: persist numbering, the stream's layout, fixed
// records and defaults, client data, and what a re-import gives back.
#include "servers/pptconv/filter/QVPPTExport.h"
#include "servers/pptconv/filter/QVPPTImport.h"
#include "servers/pptconv/tests/PresentationFile.h"
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pptconv;
using namespace pptconv_test;

namespace {

// Reads four little-endian bytes. The top byte is widened to DWORD before its shift, so a value
// with bit 31 set does not overflow an int. There is no range check, so callers must know that at
// + 4 lies within the buffer.
DWORD Le32(const std::vector<BYTE>& b, size_t at)
{
    return static_cast<DWORD>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<DWORD>(b[at + 3]) << 24);
}

// Runs a whole export into an unnamed docfile. The caller owns the returned storage and has to
// release it; the exporter is gone by then, so the tests look only at what reached the storage.
IStorage* Export(TestPresentation& host, HRESULT expected = S_OK)
{
    IStorage* stg = nullptr;
    EXPECT_EQ(StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &stg), S_OK);
    IQVPPTExport* exp = nullptr;
    EXPECT_EQ(CQVPPTExport::Create(nullptr, IID_IQVPPTExport, reinterpret_cast<void**>(&exp)), S_OK);
    // The cast picks the document interface, since the host also implements the drawing group
    // container and the two bases have different vtables.
    exp->put_Application(static_cast<IQVPPTImpExDocument*>(&host));
    EXPECT_EQ(exp->SaveToStorage(stg), expected);
    exp->Release();
    return stg;
}

// ASSERT_TRUE returns from the enclosing function, which is allowed only where that returns void,
// so the result goes into the caller's host instead of being returned.
void Import(IStorage* stg, TestPresentation& host)
{
    auto* imp = new CQVPPTImport();
    EXPECT_EQ(imp->put_Application(static_cast<IQVPPTImpExDocument*>(&host)), S_OK);
    EXPECT_EQ(imp->ParseStorage(stg), S_OK) << imp->LastDiagnostics().Describe();
    ASSERT_TRUE(imp->DocumentOffset());
    // The exporter writes the document container first, so the importer has to find it at offset
    // 0.
    EXPECT_EQ(*imp->DocumentOffset(), 0u);
    imp->Release();
}

// The text hangs on the layer under the drawing's id, not on the drawing itself. The returned
// pointer lets a test add paragraph and character runs afterwards.
TestText* AddTextShape(TestSlide* slide, LONG type, _tagAARect_i box, std::u16string text, LONG textType = 4)
{
    TestDrawing* d = AddShape(slide->layer->root, type, box);
    auto* t = new TestText;
    t->text = std::move(text);
    t->type = textType;
    slide->layer->texts[d->id] = t;
    return t;
}

// Persist ids of the slide persist atoms listed by the slide list with text of that kind.
std::vector<DWORD> Listed(const ExportedStream& s, WORD kind)
{
    std::vector<DWORD> ids;
    // The instance of the list record tells the lists apart: 0 lists the slides and 1 the masters.
    // 28 bytes are an 8-byte header and the 20-byte body of a persist atom, so the walk ends once
    // no whole atom can follow.
    for (const auto& list : s.Find(0, 4080, kind))
        for (size_t at = 0; at + 28 <= list.size();) {
            WORD type = static_cast<WORD>(list[at + 2] | list[at + 3] << 8);
            DWORD len = Le32(list, at + 4);
            if (type == 1011)
                ids.push_back(Le32(list, at + 8));
            // Stepping by header and length passes over other records that stand between the
            // persist atoms.
            at += 8 + len;
        }
    return ids;
}

} // namespace

// COM is opened and closed around each test body, so storages and hosts have to be released inside
// the body, before TearDown runs.
class PresentationExport : public ::testing::Test {
protected:
    void SetUp() override { CoInitialize(nullptr); }
    void TearDown() override { CoUninitialize(); }
};

// Persist id 1 is the document and 2 the master. The notes master comes right after the first
// slide, or after the master when there are no slides. With two slides the ids are therefore 3 for
// the first slide, 4 for the notes master and 5 for the second slide, which is why the slide list
// reads {3, 5}.
TEST_F(PresentationExport, PersistIdsFollowTheSlideListAndTheNotesMaster)
{
    struct Case {
        const char* name;
        int slides;
        bool notesMaster;
        std::vector<WORD> types; // record type at persist ids 1, 2, ...
        std::vector<DWORD> slideIds;
        DWORD atomNotesMaster;
    };
    const Case cases[] = {
        {"one master, two slides, notes master", 2, true, {1000, 1016, 1006, 1008, 1006}, {3, 5}, 4},
        {"one master and a notes master", 0, true, {1000, 1016, 1008}, {}, 3},
        {"one master, one slide, no notes master", 1, false, {1000, 1016, 1006}, {3}, 0},
    };
    for (const Case& c : cases) {
        TestPresentation host;
        TestSlide* m = host.Add(1);
        for (int i = 0; i < c.slides; ++i)
            host.Add(0, m->id);
        // The id comes from the host's own counter, so it cannot collide with a slide or master.
        if (c.notesMaster)
            host.notesMaster = new TestSlide(host, 2, host.nextId++);
        IStorage* stg = Export(host);
        auto s = ReadExported(ReadStreamBytes(stg, u"PowerPoint Document"));
        stg->Release();
        // This has to stop the test on a mismatch, because the loop below looks up one persist id
        // for each expected type.
        ASSERT_EQ(s.offsets.size(), c.types.size()) << c.name;
        for (DWORD id = 1; id <= c.types.size(); ++id)
            EXPECT_EQ(s.TypeAt(id), c.types[id - 1]) << c.name << " persist id " << id;
        EXPECT_EQ(s.offsets[1], 0u);
        EXPECT_EQ(Listed(s, 0), c.slideIds) << c.name;
        EXPECT_EQ(Listed(s, 1), std::vector<DWORD>{2}) << c.name;
        auto atom = s.Find(0, 1001);
        ASSERT_EQ(atom.size(), 1u);
        // Byte 24 is the seventh DWORD of the document atom's body, the notes master's persist id;
        // it is 0 when the host has none.
        EXPECT_EQ(Le32(atom[0], 24), c.atomNotesMaster) << c.name;
        // The user edit is the last 36 bytes and points at the persist directory.
        ASSERT_GE(s.bytes.size(), 36u);
        // 36 bytes are the 8-byte record header plus a body of 28. ReadExported relies on the same
        // size to find the directory.
        size_t edit = s.bytes.size() - 36;
        EXPECT_EQ(s.bytes[edit + 2] | s.bytes[edit + 3] << 8, 0x0FF5);
        EXPECT_EQ(s.bytes[s.directoryAt + 2] | s.bytes[s.directoryAt + 3] << 8, 0x1772);
    }
}

// A nearly empty host shows what the exporter fills in by itself: a font, text styles and color
// schemes.
TEST_F(PresentationExport, FixedRecordsAndDefaults)
{
    TestPresentation host;
    // The pointer is cleared after the release because the host's destructor releases it when it
    // is not null. GetFonts then answers E_NOTIMPL.
    host.fonts->Release();
    host.fonts = nullptr; // no host fonts
    TestSlide* m = host.Add(1);
    TestSlide* s = host.Add(0, m->id);
    s->flags = 0x0005;
    IStorage* stg = Export(host);
    EXPECT_FALSE(HasStream(stg, u"Pictures"));
    auto x = ReadExported(ReadStreamBytes(stg, u"PowerPoint Document"));
    stg->Release();

    auto fonts = x.Find(0, 4023);
    ASSERT_EQ(fonts.size(), 1u);
    std::vector<BYTE> arial = {'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0};
    // The name field is 32 UTF-16 units, or 64 bytes, padded with zeros. With the four bytes added
    // below, the expected body is 68 bytes long.
    arial.resize(64, 0);
    for (BYTE b : {0, 0, 4, 0})
        arial.push_back(b);
    EXPECT_EQ(fonts[0], arial);

    // A master without host styles: default sheets for every type but 3; 12 alternative schemes.
    std::vector<WORD> styleTypes;
    // Persist id 2 is the master and, further down, 3 is the slide, in the order the exporter
    // numbers them.
    auto master = x.offsets[2];
    for (WORD t = 0; t <= 8; ++t)
        if (!x.Find(master, 0x0FA3, t).empty())
            styleTypes.push_back(t);
    EXPECT_EQ(styleTypes, (std::vector<WORD>{0, 1, 2, 4, 5, 6, 7, 8}));
    EXPECT_EQ(x.Find(master, 2032, 6).size(), 12u);

    auto slideAtom = x.Find(x.offsets[3], 1007);
    ASSERT_EQ(slideAtom.size(), 1u);
    ASSERT_EQ(slideAtom[0].size(), 24u);
    // The slide's flags 0x0005 are the WORD at byte 20 of the 24-byte body, and the last two bytes
    // stay zero, hence 5, 0, 0, 0.
    EXPECT_EQ(std::vector<BYTE>(slideAtom[0].end() - 4, slideAtom[0].end()), (std::vector<BYTE>{5, 0, 0, 0}));
}

// The host's 0x1234 and 0x102 do not fit the one-byte fields of the record, so 0x34 and 0x02 are
// written. The re-import then reports 52 and 2, which shows that the high bytes are lost for good,
// while the first value, 7, has a full DWORD and survives.
TEST_F(PresentationExport, PlaceholdersAreWrittenWithTheLowByteOfTheirId)
{
    TestPresentation host;
    TestSlide* m = host.Add(1);
    TestSlide* s = host.Add(0, m->id);
    TestDrawing* d = AddShape(s->layer->root, 1, {10, 20, 110, 70});
    s->layer->placeholders[d->id] = {7, 0x1234, 0x102};
    IStorage* stg = Export(host);
    auto x = ReadExported(ReadStreamBytes(stg, u"PowerPoint Document"));
    auto atoms = x.Find(x.offsets[3], 3011);
    ASSERT_EQ(atoms.size(), 1u);
    EXPECT_EQ(atoms[0], (std::vector<BYTE>{7, 0, 0, 0, 0x34, 0x02, 0xD3, 0x00}));
    TestPresentation back;
    Import(stg, back);
    stg->Release();
    ASSERT_EQ(back.slides.size(), 1u);
    EXPECT_EQ(back.slides[0]->layer->clientLog, std::vector<std::string>{"placeholder 7 52 2"});
}

// Fills most parts of the model once, exports it, imports it into an empty host and compares part
// by part. A second round trip then compares the complete dumps.
TEST_F(PresentationExport, ReimportGivesTheSameModel)
{
    TestPresentation host;
    host.fonts->entries.clear();
    for (const char16_t* name : {u"Arial", u"Liberation Serif"}) {
        // Host font entries are 74 bytes. The first 64 hold the name, and only low bytes are set
        // because both names are ASCII.
        std::vector<BYTE> e(74, 0);
        for (size_t i = 0; name[i]; ++i)
            e[2 * i] = static_cast<BYTE>(name[i]);
        e[66] = 4;
        host.fonts->entries.push_back(e);
    }
    // The key is the record instance; at document level the host keeps only 3 and 4.
    host.headersFooters[3] = {0, 0x3F, u"document footer", std::nullopt, u"today"};
    TestSlide* m = host.Add(1);
    m->layout = 1;
    m->scheme = std::array<LONG, 8>{0xFFFFFF, 0, 0x808080, 0, 0xBBE0E3, 0x333399, 0x009999, 0x99CC00};
    TestSlide* s1 = host.Add(0, m->id);
    s1->layout = 2;
    s1->flags = 0x1;
    s1->transition = std::array<BYTE, 16>{0xD0, 0x07, 0, 0, 0, 0, 0, 0, 1, 10, 0, 0, 2, 0, 0, 0};
    s1->headersFooters = TestHeadersFooters{0, 0x20, u"own footer", std::nullopt, std::nullopt};
    TestText* title = AddTextShape(s1, 1, {36, 20, 684, 100}, u"First title", 0);
    title->paraCount = 1;
    // A paragraph run here is 8 bytes followed by the 48-byte format, and a character run 8 bytes
    // followed by the 24-byte format, which gives the sizes 56 and 32. The end is 12 because
    // "First title" has 11 characters and the closing paragraph end counts as one more.
    title->para.assign(56, 0);
    title->para[4] = 12; // end 12
    title->para[8] = 1;  // depth given
    title->charCount = 1;
    title->chars.assign(32, 0);
    title->chars[4] = 12;
    // The format's mask starts at byte 8, so this sets 0x0800 in it. Without that bit the 44 below
    // would not count as given.
    title->chars[9] = 0x08; // size given
    title->chars[22] = 44;
    AddTextShape(s1, 3, {100, 200, 300, 300}, u"An ellipse");
    // The two children together span exactly the group's box, from 400,300 to 600,400, so the box
    // is the same whether it is stored or worked out from the children.
    TestDrawing* group = AddGroup(s1->layer->root, {400, 300, 600, 400});
    AddShape(group, 1, {400, 300, 480, 360});
    AddShape(group, 1, {500, 320, 600, 400});
    TestSlide* notes = host.AddNotes(s1);
    AddTextShape(notes, 1, {50, 400, 500, 700}, u"Speaker notes", 2);
    TestSlide* s2 = host.Add(0, m->id);
    AddTextShape(s2, 1, {36, 20, 684, 100}, u"Second slide");
    host.notesMaster = new TestSlide(host, 2, host.nextId++);

    IStorage* stg = Export(host);
    TestPresentation back;
    Import(stg, back);
    stg->Release();
    // Shapes, texts, layouts, transitions and footers come back; the filter adds its defaults
    // (schemes, master styles, the notes headers and footers) on the first pass.
    ASSERT_EQ(back.slides.size(), 2u);
    // The size checks have to end the test on failure, since the lines below index into both
    // lists.
    ASSERT_EQ(back.masters.size(), 1u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(DumpLayer(*back.slides[i]->layer, 0), DumpLayer(*host.slides[i]->layer, 0));
        EXPECT_EQ(back.slides[i]->flags, host.slides[i]->flags);
    }
    // The notes pointer is dereferenced next, so a missing notes page must stop the test here.
    ASSERT_TRUE(back.slides[0]->notes);
    EXPECT_EQ(DumpLayer(*back.slides[0]->notes->layer, 0), DumpLayer(*notes->layer, 0));
    EXPECT_EQ(*back.slides[0]->layout, 2);
    EXPECT_EQ(back.slides[0]->transition, s1->transition);
    ASSERT_TRUE(back.slides[0]->headersFooters);
    EXPECT_EQ(back.slides[0]->headersFooters->Dump(), s1->headersFooters->Dump());
    EXPECT_EQ(back.headersFooters[3].Dump(), host.headersFooters[3].Dump());
    EXPECT_EQ(back.fonts->Names(), host.fonts->Names());
    EXPECT_EQ((*back.masters[0]->scheme)[4], 0xBBE0E3);
    EXPECT_TRUE(back.notesMaster);

    // From then on a round trip gives the same model.
    std::string after = back.Dump();
    IStorage* again = Export(back);
    TestPresentation third;
    Import(again, third);
    again->Release();
    EXPECT_EQ(third.Dump(), after);
}
