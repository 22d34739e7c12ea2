// Documents of the oldest native form (version 280 and below), built in the test record by
// record.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Cell.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A little-endian byte builder.
struct Bytes {
    std::vector<BYTE> b;
    // Keeps the low 8 bits of the value. Like the other builders it returns the object itself, so
    // a record can be written as one chain in file order.
    Bytes& U8(int v)
    {
        b.push_back(BYTE(v));
        return *this;
    }
    // Low byte first: 280 is 0x0118 and gives 18 01. The larger integers are built from this, so
    // the order does not depend on the machine.
    Bytes& I16(int v) { return U8(v & 0xFF).U8((v >> 8) & 0xFF); }
    // The shift is done on the unsigned value, so no sign bits are drawn in: -1 gives four FF
    // bytes.
    Bytes& I32(INT v) { return I16(v & 0xFFFF).I16(INT(UINT(v) >> 16)); }
    Bytes& I64(LONGLONG v) { return I32(INT(v & 0xFFFFFFFF)).I32(INT(v >> 32)); }
    Bytes& F64(double v)
    {
        // The bits are copied into an integer first and then written by I64, which keeps the low
        // byte first here too.
        LONGLONG bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        return I64(bits);
    }
    Bytes& Fill(size_t n, BYTE v = 0)
    {
        b.insert(b.end(), n, v);
        return *this;
    }
    // A zero-padded field of n bytes.
    Bytes& Ansi(const std::string& s, size_t n)
    {
        // A text longer than n is cut. With n equal to the text's size no zero follows it, which
        // is how the counted texts are written.
        for (size_t i = 0; i < n; ++i)
            U8(i < s.size() ? s[i] : 0);
        return *this;
    }
    Bytes& Wide(const std::u16string& s)
    {
        // A name takes 32 units, 64 bytes, whatever its length; a shorter one is filled up with
        // zeros.
        for (size_t i = 0; i < 32; ++i)
            I16(i < s.size() ? s[i] : 0);
        return *this;
    }
    Bytes& Append(const Bytes& other)
    {
        b.insert(b.end(), other.b.begin(), other.b.end());
        return *this;
    }
    // An array of the 16-bit layout: count, then each full 64 KB block padded with marker
    // bytes the reader must skip.
    Bytes& Blocked(const std::vector<Bytes>& records, size_t size, INT count = -2)
    {
        // Any count but -2 is written as given while the records stay the same, so a test can make
        // the count contradict the data. This is why -2, and not -1, marks the default: -1 remains
        // usable as a bad count.
        I32(count == -2 ? INT(records.size()) : count);
        // Only whole records go into a block. For 7 bytes that is 9362 records, 65534 bytes, with
        // 2 left over; for 8 bytes it is 8192 with nothing left over.
        const size_t perBlock = 65536 / size;
        for (size_t i = 0; i < records.size(); ++i) {
            // The padding is written before the first record of the next block, so an array that
            // ends exactly with a full block has none after it.
            if (i > 0 && i % perBlock == 0)
                Fill(65536 % size, 0xEE);
            Append(records[i]);
        }
        return *this;
    }
};

// The records made here must keep the sizes that WriteBody passes to Blocked: 7 bytes for a run or
// a paragraph, 8 for a tab, 10 for a line. Another size would put the block padding in the wrong
// place.
Bytes CharRunRecord(INT start, int style, int named) { return Bytes().I32(start).I16(style).U8(named); }
Bytes Tab(INT pos) { return Bytes().I32(pos).I16(0).I16(0); }
Bytes Line(INT start, INT top) { return Bytes().I32(start).I32(top).I16(38); }
Bytes Para(INT line, int style, int named) { return Bytes().I32(line).I16(style).U8(named); }

// The engine's older cell record: sheet column and row (1-based), the value, the formula.
Bytes NumberCell(double value, const std::string& formula)
{
    // The formula is written after its length, so an empty one is just a zero word and the cell
    // holds a plain number.
    return Bytes().I32(1).I32(1).U8(3).F64(value).Fill(20).I16(INT(formula.size())).Ansi(formula, formula.size());
}
Bytes TextCell(const std::string& text)
{
    // The closing zero word stands where NumberCell has the length of its formula: this cell has
    // none.
    return Bytes().I32(2).I32(7).U8(2).I16(INT(text.size())).Ansi(text, text.size()).I16(0);
}
// Kind 5: two words, then the cell. Kind 6: four words and the length of a text, the text, a
// counted text, a word and 5 bytes, then the cell.
Bytes FieldCell5(INT pos, const Bytes& cell) { return Bytes().U8(5).I32(pos).I16(200).I16(50).Append(cell); }
// The first text holds written bytes whatever its length says.
Bytes FieldCell6(INT pos, const Bytes& cell, INT firstLength = 3, INT written = -1)
{
    Bytes b;
    // A negative written means as many bytes as firstLength says. With 0xFFFF and 3 the record
    // claims 65535 bytes but carries three, for the test of a length that runs past the end.
    b.U8(6).I32(pos).I16(1).I16(2).I16(3).I16(4).I16(firstLength).Fill(size_t(written < 0 ? firstLength : written), 'a');
    return b.I16(2).Ansi("xy", 2).I16(0).Fill(5).Append(cell);
}

// What one body of the fixture holds; the defaults make a valid empty body.
struct OldBody {
    // WriteBody adds these three closing units, so even an empty body has a text length of 3.
    // Positions in the other records count from the start of this text.
    std::u16string text; // without 13 12 0
    // A run, a line and a paragraph at 0 are needed even by an empty body; the damage tests take
    // the run away and expect an error.
    std::vector<Bytes> runs{CharRunRecord(0, 0, 0)};
    std::vector<Bytes> tabs;
    std::vector<Bytes> lines{Line(0, 0)};
    std::vector<Bytes> paras{Para(0, 0, 0)};
    std::vector<Bytes> borders;
    std::vector<Bytes> objects;
    int hyphenCount = 0;
    // -2: the number of records given.
    INT lineCount = -2;
    INT objectCount = -2;
};

Bytes WriteBody(const OldBody& o)
{
    Bytes out;
    // The zero is added as a character of its own, because a literal would end at it. The size
    // written next counts all three closing units.
    const std::u16string text = o.text + u"\r\f" + char16_t(0);
    out.I32(INT(text.size()));
    for (char16_t c : text)
        out.I16(c);
    // The block is left out altogether when the count is 0. A negative count is written as it is
    // but gets no bytes, since as a size_t it would become huge.
    if (o.hyphenCount) {
        out.I32(0x48595048).I32(o.hyphenCount);
        out.Fill(size_t(std::max(o.hyphenCount, 0)), 0);
    }
    // The reader finds each array only by the length of the one before it, so the order and the
    // record sizes are part of the format. The line count is the only one of these that a test can
    // falsify.
    out.Blocked(o.runs, 7).Blocked(o.tabs, 8).Blocked(o.lines, 10, o.lineCount).Blocked(o.paras, 7).Blocked(o.borders, 14);
    // Objects differ in length by kind, so they follow each other without the block padding of the
    // arrays above.
    out.I32(o.objectCount == -2 ? INT(o.objects.size()) : o.objectCount);
    for (const Bytes& r : o.objects)
        out.Append(r);
    return out;
}

// The fixture: two fonts, two paragraph formats, a named style, a list style, a main text of
// three paragraphs with a tab, a page number, a lost embedded object, a list label and a
// border, and a header.
struct OldDocument {
    INT fontCount = 2;
    // The file holds six bodies in a fixed order. Index 0 is the main text and index 2 the header;
    // the others stay empty but are still written.
    std::vector<OldBody> bodies = std::vector<OldBody>(6);
    Bytes page;
    OldDocument()
    {
        page.U8(9).I16(0).I16(2100).I16(2970).I16(250).I16(200).I16(1850).I16(2770);
        // The fields so far take 15 bytes; the rest of the 94-byte record is zeros.
        page.Fill(94 - page.b.size());
        OldBody& main = bodies[0];
        // 0 Title | 6 Hello\tworld \1 \1 end | 26 Last
        main.text = u"Title\rHello\tworld \x01 \x01 end\rLast";
        // The text has 30 characters, so this is 32, the position of the closing zero. The last
        // run, line and paragraph start there, and the run and the paragraph carry style -1.
        const INT last = INT(main.text.size()) + 2;
        main.runs = {CharRunRecord(0, 1, 0), CharRunRecord(6, 0, 0), CharRunRecord(last, -1, 0)};
        main.tabs = {Tab(11)};
        main.lines = {Line(0, 0), Line(6, 50), Line(26, 100), Line(last, 150)};
        main.paras = {Para(0, 0, 1), Para(1, 1, 0), Para(2, 0, 0), Para(3, -1, 0)};
        // The end is the last character inside: 25 is the paragraph mark before "Last". The fields
        // add up to the 14 bytes WriteBody expects for a border.
        main.borders = {Bytes().I32(6).I32(25).I16(0).I32(0x0000FF)};
        // Positions 18 and 20 are the two \x01 placeholders in the text. The label at 6 has no
        // placeholder, so loading must insert one there, which moves everything behind it by one.
        main.objects = {
            Bytes().U8(4).I32(18).U8(1).Fill(4).I16(0),                         // page number, style 1
            Bytes().U8(1).I32(20).I16(300).I16(200).Ansi("Object 1", 32),       // its storage is not there
            Bytes().U8(7).I32(6).I16(0).I16(2).I16(1).I16(3).Fill(14).I16(0).I16(0), // list label
            Bytes().U8(9).I32(0),                                               // no payload, skipped
        };
        bodies[2].text = u"Header text";
    }
    std::vector<BYTE> Build() const
    {
        Bytes d;
        d.U8('Q').U8('Z').I16(280);
        // The four times and two words have different values, so a field read from the wrong
        // offset shows up in the checks.
        d.I64(11).I64(22).I64(33).I64(44).I32(5).I32(6);
        d.Append(page).Fill(160, 0x55);
        // The count comes from the member, but two styles follow whatever it says; the damage
        // tests set it to -1 or to a huge number.
        d.I32(fontCount);
        d.Wide(u"Normal").U8(0).I16(0).Ansi("Arial", 32).I16(120).I32(0).I16(0).I16(0).I16(0);
        d.Wide(u"Emphasis").U8(0).I16(0).Ansi("Times New Roman", 32).I16(140).I32(0).I16(1).I16(1).I16(0);
        d.I32(2);
        for (const char16_t* name : {u"Body", u"Indented"}) {
            Bytes p;
            p.I16(name[0] == u'B' ? 0 : 100).U8(1).I16(0).U8(1).I16(0).U8(1);
            const float one = 1.0f;
            BYTE f[4];
            // These bytes are copied as they lie in memory, unlike in F64, so the fixture needs a
            // little-endian machine: 1.0f is then 00 00 80 3F.
            std::memcpy(f, &one, 4);
            p.U8(f[0]).U8(f[1]).U8(f[2]).U8(f[3]).U8(1).I16(0).U8(0).U8(1);
            for (int i = 0; i < 16; ++i)
                p.U8(1).I16(32000).U8(0);
            d.Wide(name).U8(0).I16(0).Append(p);
        }
        d.I32(1).Wide(u"(M) Heading").U8(1).I16(0).I16(1).I16(1);
        d.I32(1).Wide(u"Numbers").U8(0).I16(0).Fill(9 * 174);
        // The bodies come last and the final one ends the stream, so a file cut anywhere lacks
        // something the reader needs.
        for (const OldBody& b : bodies)
            d.Append(WriteBody(b));
        return d.b;
    }
};

// 0 when the bytes read, else the archive exception's cause (-1 for another exception).
int Load(CWDocument& doc, std::vector<BYTE> bytes)
{
    // The memory file works on the vector's own buffer, so the bytes are taken by value and live
    // until the load is over.
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    try {
        doc.Serialize(ar);
    } catch (CArchiveException* e) {
        // The cause must be read before Delete frees the exception. This handler has to stand
        // before the one for CException, the base class, which would otherwise catch archive
        // errors as well.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    return 0;
}

std::vector<BYTE> Save(CWDocument& doc)
{
    CMemFile file;
    {
        // The archive has a buffer of its own; only after Close are all bytes in the file, and
        // only then is its length right. The inner block ends the archive before the file is read.
        CArchive ar(&file, CArchive::store);
        doc.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // Writing left the position at the end, where a read would return nothing.
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

class OldestFile : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        doc = new CWDocument;
        // The loading tests need no undo records, so recording is switched off before anything is
        // read.
        doc->recordUndo = 0;
    }
    void TearDown() override
    {
        doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    CWDocument* doc = nullptr;
};

// Field cells need the field control, which is built beside the tests.
class OldestFileCells : public OldestFile {
protected:
    static void SetUpTestSuite()
    {
        // COM must be started before the control is registered, and the teardown goes the other
        // way round: revoke first, then uninitialize.
        CoInitialize(nullptr);
        s_fields = qvcoretest::RegisterFieldControl(s_cookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_cookie);
        s_fields = false;
        CoUninitialize();
    }
    static inline DWORD s_cookie = 0;
    // Stays false when the control could not be registered; the cell tests then skip instead of
    // failing.
    static inline bool s_fields = false;
};

std::string Narrow(const std::u16string& s)
{
    std::string out;
    // Paragraph marks, tabs, page breaks and field placeholders all become '|', so the expected
    // text shows where they are but not which is which. Characters beyond ASCII do not survive the
    // cast.
    for (char16_t c : s)
        out += c < 32 ? '|' : char(c);
    return out;
}

} // namespace

TEST_F(OldestFile, OpensWithItsTextStylesObjectsAndPageFormat)
{
    ASSERT_EQ(Load(*doc, OldDocument().Build()), 0);
    EXPECT_EQ(doc->loadedVersion, 280);
    EXPECT_EQ(CWDocument::writeVersion, 0);
    EXPECT_EQ(doc->times[0], 11);
    EXPECT_EQ(doc->times[3], 44);
    EXPECT_EQ(doc->timeWords[1], 6);

    ASSERT_EQ(doc->fontStyles.size(), 2u);
    EXPECT_EQ(std::u16string(doc->fontStyles[1].value.GetFaceName()), u"Times New Roman");
    EXPECT_EQ(doc->fontStyles[1].value.m_nSize, 140);
    EXPECT_EQ(std::u16string(doc->fontStyles[1].Name()), u"Emphasis");
    ASSERT_EQ(doc->paraStyles.size(), 2u);
    EXPECT_EQ(doc->paraStyles[1].value.m_nLeftIndent.value, 100);
    EXPECT_EQ(doc->paraStyles[1].value.m_fLineSpacing, 1.0f);
    ASSERT_EQ(doc->namedStyles.size(), 1u);
    EXPECT_EQ(std::u16string(doc->namedStyles[0].Name()), u"(M) Heading");
    EXPECT_EQ(doc->namedStyles[0].font, 1);
    ASSERT_EQ(doc->listStyles.size(), 1u);

    // The list label is a new placeholder at its paragraph's start; the lost object's
    // placeholder a space.
    CTextBody* main = doc->GetMainBody();
    // After "Title|" comes the new label placeholder. The bar after "world " is the page number,
    // and the middle one of the three spaces replaces the lost object. The two bars at the end are
    // 13 and 12.
    EXPECT_EQ(Narrow(main->GetText()), "Title|" "|Hello|world |   end|Last||");
    ASSERT_EQ(main->fields.GetCount(), 2);
    EXPECT_EQ(main->fields[0]->m_nKind, GField::List);
    EXPECT_EQ(main->fields[0]->m_nPos, 6);
    EXPECT_EQ(static_cast<GList*>(main->fields[0])->m_nLevel, 2);
    EXPECT_EQ(main->fields[1]->m_nKind, GField::PageNum);
    // Stored at 18; the label inserted at 6 moved it to 19.
    EXPECT_EQ(main->fields[1]->m_nPos, 19);
    EXPECT_EQ(static_cast<GPageNum*>(main->fields[1])->m_nStyle, 1);

    // Runs and paragraph styles where the file put them.
    EXPECT_EQ(main->charRuns[0].style, 1);
    // Position 8 lies in "Hello", behind the inserted label, and must still have the style of the
    // run that the file starts at 6.
    EXPECT_EQ(main->charRuns[main->FindCharRunAt(8)].style, 0);
    ASSERT_GE(main->paragraphs.GetCount(), 4);
    EXPECT_EQ(main->paragraphs[0].named, 1);
    EXPECT_EQ(main->paragraphs[0].style, 0);
    EXPECT_EQ(main->paragraphs[1].style, 1);
    EXPECT_EQ(main->paragraphs[1].named, 0);
    ASSERT_EQ(main->borderGroups.GetCount(), 1);
    EXPECT_EQ(main->borderGroups[0].start, 6);
    // The file says 25; the label inserted at 6 moves the end to 26, while the start stays at 6 so
    // that the label is inside the border.
    EXPECT_EQ(main->borderGroups[0].end, 26);
    EXPECT_EQ(main->borderGroups[0].top[0], 0x0000FF);
    EXPECT_EQ(main->borderGroups[0].sides, 15);
    EXPECT_EQ(Narrow(doc->GetBody(2)->GetText()), "Header text||");

    // The page format of the first section, with the old files' margin rule.
    ASSERT_EQ(doc->GetSectionCount(), 1);
    PageFormat& f = doc->GetSection(0).format;
    EXPECT_EQ(f.Width(), 2100);
    EXPECT_EQ(f.Height(), 2970);
    // Old files get 31 units more text width on each side: the left margin shrinks from 250 to 219
    // and the right edge moves from 1850 to 1881.
    EXPECT_EQ(f.LeftMargin(), 250 - 31);
    EXPECT_EQ(f.RightEdge(), 1850 + 31);
    EXPECT_EQ(doc->GetSection(0).headerFooter[1], doc->GetBody(2));
    // Laid out afresh: a line at least for each paragraph, and pages.
    EXPECT_GE(main->lines.GetCount(), 4);
    EXPECT_GE(main->frameStarts.GetCount(), 2);
}

TEST_F(OldestFile, SavesInTheCurrentFormAndReadsBackTheSame)
{
    ASSERT_EQ(Load(*doc, OldDocument().Build()), 0);
    const std::vector<BYTE> bytes = Save(*doc);
    ASSERT_GT(bytes.size(), 4u);
    // The version is the word after the two letters. 288 shows that saving does not keep the old
    // form, so the second load goes through the reader for the current one.
    EXPECT_EQ(bytes[2] | bytes[3] << 8, 288);
    auto* copy = new CWDocument;
    ASSERT_EQ(Load(*copy, bytes), 0);
    EXPECT_EQ(copy->GetMainBody()->GetText(), doc->GetMainBody()->GetText());
    EXPECT_EQ(copy->GetMainBody()->fields.GetCount(), 2);
    EXPECT_EQ(copy->fontStyles.size(), 2u);
    EXPECT_EQ(copy->GetBody(2)->GetText(), doc->GetBody(2)->GetText());
    copy->OnCloseDocument();
}

TEST_F(OldestFile, ArraysSkipTheEndOfEachFullBlock)
{
    // 9362 seven-byte records fill a block up to 2 bytes; the 9363rd starts the next block.
    OldDocument d;
    OldBody& main = d.bodies[0];
    // The fixture's tabs, lines, borders and objects point into its own text and would be out of
    // range in this shorter one, so the body starts again from the defaults.
    main = OldBody();
    main.text = u"Some text";
    main.runs.assign(9362, CharRunRecord(0, 0, 0));
    // This run is the first of the second block and the last of those that start at 0, so its
    // style 1 must win there. A reader that did not skip the 2 marker bytes would read its start
    // from them and get a wrong position.
    main.runs.push_back(CharRunRecord(0, 1, 0));
    main.runs.push_back(CharRunRecord(4, 0, 0));
    ASSERT_EQ(Load(*doc, d.Build()), 0);
    CTextBody* body = doc->GetMainBody();
    EXPECT_EQ(Narrow(body->GetText()), "Some text||");
    EXPECT_EQ(body->charRuns[0].style, 1);
    EXPECT_EQ(body->charRuns[body->FindCharRunAt(5)].style, 0);
}

TEST_F(OldestFile, DamageIsAClearErrorThatLeavesAnEmptyDocument)
{
    struct Case {
        const char* name;
        std::function<void(OldDocument&)> damage;
    };
    // Each case spoils one thing in a fixture that otherwise loads. Replacement objects mostly
    // keep the length of the old ones: the page number has 7 bytes after its position in both
    // forms, so only the position is wrong. The formula of 900 bytes really runs past the end, as
    // the five bodies after it take just 312.
    const Case cases[] = {
        {"negative style count", [](OldDocument& d) { d.fontCount = -1; }},
        {"huge style count", [](OldDocument& d) { d.fontCount = 0x7FFFFFFF; }},
        {"run style past the table", [](OldDocument& d) { d.bodies[0].runs[0] = CharRunRecord(0, 7, 0); }},
        {"named run past the table", [](OldDocument& d) { d.bodies[0].runs[0] = CharRunRecord(0, 1, 1); }},
        {"runs out of order",
         [](OldDocument& d) {
             // Both starts are valid positions in the text; only their order, 6 before 0, is
             // wrong.
             d.bodies[0].runs[0] = CharRunRecord(6, 1, 0);
             d.bodies[0].runs[1] = CharRunRecord(0, 0, 0);
         }},
        {"run past the text", [](OldDocument& d) { d.bodies[1].runs[0] = CharRunRecord(9, 0, 0); }},
        {"no run", [](OldDocument& d) { d.bodies[3].runs.clear(); }},
        {"tab on a letter", [](OldDocument& d) { d.bodies[0].tabs[0] = Tab(2); }},
        {"paragraph line past the lines", [](OldDocument& d) { d.bodies[0].paras[1] = Para(9, 1, 0); }},
        {"negative paragraph line", [](OldDocument& d) { d.bodies[0].paras[1] = Para(-1, 1, 0); }},
        {"paragraph style past the table", [](OldDocument& d) { d.bodies[0].paras[1] = Para(1, 5, 0); }},
        {"line past the text", [](OldDocument& d) { d.bodies[0].lines[3] = Line(900, 0); }},
        {"border past the text", [](OldDocument& d) { d.bodies[0].borders[0] = Bytes().I32(6).I32(99).I16(0).I32(0); }},
        {"object past the text", [](OldDocument& d) { d.bodies[0].objects[0] = Bytes().U8(4).I32(99).Fill(7); }},
        {"object off its placeholder", [](OldDocument& d) { d.bodies[0].objects[0] = Bytes().U8(4).I32(2).Fill(7); }},
        {"list style past the table",
         [](OldDocument& d) { d.bodies[0].objects[2] = Bytes().U8(7).I32(6).I16(3).I16(1).Fill(18).I16(0).I16(0); }},
        {"field cell at sheet position 0", [](OldDocument& d) { d.bodies[0].objects[0] = Bytes().U8(5).I32(18).Fill(40); }},
        {"field cell of an unknown value kind",
         [](OldDocument& d) { d.bodies[0].objects[0] = FieldCell5(18, Bytes().I32(1).I32(1).U8(9).I16(0)); }},
        {"field cell off its placeholder",
         [](OldDocument& d) { d.bodies[0].objects[0] = FieldCell5(2, NumberCell(1, "")); }},
        {"field cell text past the end",
         [](OldDocument& d) { d.bodies[0].objects[0] = FieldCell6(18, TextCell("a"), 0xFFFF, 3); }},
        {"field cell formula past the end",
         [](OldDocument& d) { d.bodies[0].objects.back() = Bytes().U8(5).I32(18).I16(0).I16(0).I32(1).I32(1).U8(0).I16(900); }},
        {"negative object count", [](OldDocument& d) { d.bodies[4].objectCount = -1; }},
        {"huge object count", [](OldDocument& d) { d.bodies[4].objectCount = 0x40000000; }},
        {"hyphenation past the text", [](OldDocument& d) { d.bodies[2].hyphenCount = 40; }},
        {"hyphenation too short", [](OldDocument& d) { d.bodies[2].hyphenCount = 2; }},
        {"huge line count", [](OldDocument& d) { d.bodies[0].lineCount = 0x7FFFFFFF; }},
        {"negative line count", [](OldDocument& d) { d.bodies[1].lineCount = -5; }},
        {"page break after a letter", [](OldDocument& d) { d.bodies[0].text[2] = 12; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OldDocument d;
        c.damage(d);
        const std::vector<BYTE> bytes = d.Build();
        auto* target = new CWDocument;
        // The document is not empty before the load, so a length of 3 afterwards proves that the
        // failed load cleared it.
        target->GetMainBody()->InsertText(0, u"previous", nullptr, FALSE);
        EXPECT_NE(Load(*target, bytes), 0);
        EXPECT_EQ(target->GetMainBody()->GetTextLength(), 3);
        ASSERT_EQ(target->GetSectionCount(), 1);
        EXPECT_EQ(target->GetSection(0).headerFooter[1], target->GetBody(2));
        // The load is left by an exception, so the depth, the layout lock and the shared version
        // must be set back on that path too; otherwise a later load or layout would start from a
        // wrong state.
        EXPECT_EQ(target->loadDepth, 0);
        EXPECT_EQ(target->layoutLock, 0);
        EXPECT_EQ(CWDocument::writeVersion, 0);
        target->OnCloseDocument();
    }
}

TEST_F(OldestFile, EveryTruncationIsAClearError)
{
    const std::vector<BYTE> bytes = OldDocument().Build();
    // Starts behind the letters and the version, so the old reader is chosen each time, and stops
    // short of the full size, which would load. The step of 7 tries lengths 4, 11, 18 and so on.
    for (size_t n = 4; n < bytes.size(); n += 7) {
        SCOPED_TRACE(n);
        auto* d = new CWDocument;
        EXPECT_NE(Load(*d, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n))), 0);
        EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3);
        d->OnCloseDocument();
    }
}

TEST_F(OldestFile, FlippedBytesOpenOrFailCleanly)
{
    const std::vector<BYTE> bytes = OldDocument().Build();
    // A fixed sequence of flips over the whole stream (past the version): each load ends in a
    // document or in a clear error with an empty one, never in a crash.
    UINT seed = 12345;
    auto next = [&] {
        // Unsigned arithmetic wraps, so the sequence is the same on each run and a failing round
        // can be repeated. The shift drops the low bits, which repeat after very few steps in a
        // generator of this kind.
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<BYTE> damaged = bytes;
        // Three single bits are flipped in each round, none of them in the first 4 bytes. The
        // right side is evaluated first, so the first number picks the bit and the second the
        // byte. Two flips can hit the same bit and cancel each other.
        for (int k = 0; k < 3; ++k)
            damaged[4 + next() % (damaged.size() - 4)] ^= BYTE(1u << (next() % 8));
        auto* d = new CWDocument;
        d->recordUndo = 0;
        // A flip may land in padding or in a harmless value, so a successful load is accepted as
        // well; only a failed one must leave the empty document.
        if (Load(*d, damaged) != 0) {
            EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3) << round;
            EXPECT_EQ(d->loadDepth, 0) << round;
        }
        d->OnCloseDocument();
    }
}

namespace {

// Three field cells: a formula whose stored value is stale, a text, a number.
OldDocument CellsDocument()
{
    OldDocument d;
    OldBody& main = d.bodies[0];
    // As in the array test, the defaults replace records that would point past this text.
    main = OldBody();
    main.text = u"Sum \x01 and \x01 end \x01";
    // The positions 4, 10 and 16 are the three placeholders. The first cell stores 1 for a formula
    // that gives 5, which shows whether loading recalculates. The last has a first text of length
    // 0, the shortest form of kind 6.
    main.objects = {
        FieldCell5(4, NumberCell(1, "2+3")),
        FieldCell6(10, TextCell("hello")),
        FieldCell6(16, NumberCell(2.5, ""), 0),
    };
    return d;
}

} // namespace

TEST_F(OldestFileCells, FieldCellsOpenWithTheirValuesAndFormulas)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    ASSERT_EQ(Load(*doc, CellsDocument().Build()), 0);
    CTextBody* body = doc->GetMainBody();
    // The last three bars are the third placeholder and the closing 13 and 12.
    EXPECT_EQ(Narrow(body->GetText()), "Sum | and | end |||");
    ASSERT_EQ(body->fields.GetCount(), 3);
    const char16_t* shown[] = {u"5", u"hello", u"2.5"};
    const int at[] = {4, 10, 16};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* cell = dynamic_cast<GCell*>(body->fields[i]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->m_nPos, at[i]);
        EXPECT_EQ(cell->m_nKind, GField::Cell);
        auto* item = dynamic_cast<CQVCell*>(cell->GetItem());
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->GetCCCell(), nullptr);
        EXPECT_EQ(std::u16string(cell->GetString().View()), shown[i]);
    }
    // The static cast relies on the loop above, where the dynamic casts have already proved that
    // these fields are cells with an item.
    auto formulaOf = [&](int i) { return dynamic_cast<CQVCell*>(static_cast<GCell*>(body->fields[i])->GetItem())->GetCCCell()->GetFormula(); };
    EXPECT_NE(formulaOf(0), nullptr);
    EXPECT_EQ(formulaOf(1), nullptr);

    // Saved in the current form, the cells come back with their values.
    const std::string path = std::string(::testing::TempDir()) + "qvw-oldcells-" + std::to_string(getpid()) + ".qzw";
    // Each byte becomes one character, so the path of the temporary directory must be ASCII.
    const std::u16string name(path.begin(), path.end());
    ASSERT_TRUE(doc->OnSaveDocument(name.c_str()));
    auto* copy = new CWDocument;
    copy->recordUndo = 0;
    ASSERT_TRUE(copy->OnOpenDocument(name.c_str()));
    // The copy has been read by now, so the file can go before the checks, and a failing one
    // leaves nothing on disk.
    std::remove(path.c_str());
    CTextBody* again = copy->GetMainBody();
    ASSERT_EQ(again->fields.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        auto* cell = dynamic_cast<GCell*>(again->fields[i]);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(std::u16string(cell->GetString().View()), shown[i]) << i;
    }
    copy->OnCloseDocument();
}

TEST_F(OldestFileCells, EveryTruncationAfterTheCellsIsAClearErrorThatFreesThem)
{
    if (!s_fields)
        GTEST_SKIP() << "the field control is not built beside the tests";
    const std::vector<BYTE> bytes = CellsDocument().Build();
    // The cells lie in the first body, so the longer prefixes contain all three and break off in a
    // later body. Those lengths test that cells already built are freed again.
    for (size_t n = 4; n < bytes.size(); n += 5) {
        SCOPED_TRACE(n);
        auto* d = new CWDocument;
        d->recordUndo = 0;
        EXPECT_NE(Load(*d, std::vector<BYTE>(bytes.begin(), bytes.begin() + long(n))), 0);
        EXPECT_EQ(d->GetMainBody()->GetTextLength(), 3);
        // An empty text alone would not show that the fields went with it, so their list is
        // checked as well.
        EXPECT_EQ(d->GetMainBody()->fields.GetCount(), 0);
        EXPECT_EQ(d->GetStartPosition(), nullptr); // no item of a cell is left behind
        d->OnCloseDocument();
    }
}
