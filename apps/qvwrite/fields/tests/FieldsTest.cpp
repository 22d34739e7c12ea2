// Inline fields: the date/time pictures and switches, page numbers and titles, their records and
// the field and extension lists of a body.
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/fields/PageNum.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/formats/tests/ArchiveBytes.h"
#include "apps/qvwrite/text/TextBody.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

namespace {

using qvwtest::Bytes;
using qvwtest::LoadBytes;
using qvwtest::StoreBytes;
using qvwtest::ThrowsArchive;

// 2026-01-17 (a Saturday) at 12:30:00 and at 00:05:00, UTC.
constexpr LONGLONG kHalfPastNoon = 1768653000;
constexpr LONGLONG kFivePastMidnight = 1768608300;

// Ids in the table are answered here and the others go on to qvwtest::IdStrings, so an entry of
// this table wins over the general loader. Weekday and month names are single strings with commas
// between the names, Sunday and January first.
BOOL FieldStrings(HINSTANCE, UINT id, std::u16string& out)
{
    static const std::map<UINT, std::u16string> strings = {
        {14702, u"Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,Saturday"},
        {14968, u"Sun,Mon,Tue,Wed,Thu,Fri,Sat"},
        {14791, u"January,February,March,April,May,June,July,August,September,October,November,December"},
        {14961, u"MM/DD/SY\nDate"},
        {14831, u"%d / %d"},
        {14840, u"%d"},
        {14838, u"%d pages"},
    };
    auto it = strings.find(id);
    if (it == strings.end())
        return qvwtest::IdStrings(nullptr, id, out);
    out = it->second;
    return TRUE;
}

// Fixture that makes date text repeatable: the clock stands at kHalfPastNoon, the zone is UTC, and
// a fresh document supplies the body. TearDown puts the clock and the zone back, because both
// belong to the whole process and would otherwise reach later tests.
class Fields : public qvwtest::WriteTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, so the string loader set after it is the one in force while
        // the test runs.
        WriteTest::SetUp();
        qvmfc::SetStringLoader(FieldStrings);
        // getenv returns a pointer into the environment that setenv may invalidate, so the value
        // is copied into m_tz before TZ is overwritten.
        const char* tz = std::getenv("TZ");
        m_tz = tz ? tz : "";
        // Kept apart from m_tz because an unset TZ and an empty one give the same string, yet
        // TearDown must unset the first and restore the second.
        m_hadTz = tz != nullptr;
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        // The clock has to stand before a test makes a field: a new GDateTime already shows
        // 01/17/26 without a call of Update.
        GDateTime::SetClockForTesting(kHalfPastNoon);
        doc = new CWDocument;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        // The document is given up through OnCloseDocument and not with delete. body belongs to it
        // and must not be used after this call.
        doc->OnCloseDocument();
        GDateTime::SetClockForTesting(-1);
        if (m_hadTz)
            ::setenv("TZ", m_tz.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        WriteTest::TearDown();
    }
    // Turns a null result of GetText into "(none)", so a field without text can be told from one
    // whose text is empty. page matters for page number fields and may stay 0 for the others.
    std::u16string Text(GField& f, int page = 0)
    {
        const char16_t* t = f.GetText(page);
        return t ? std::u16string(t) : std::u16string(u"(none)");
    }
    // Puts fields into the main body at the given positions of a text of plain letters.
    void Fill(std::initializer_list<GField*> fields)
    {
        // The letters go in first, since a field needs a position inside existing text. Pass the
        // fields in rising order: an inserted field takes up a position itself, so one put in
        // front of an earlier field would move that one.
        body->InsertText(0, u"abcdefghij", nullptr, FALSE);
        for (GField* f : fields)
            body->InsertField(f, FALSE);
    }

    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    std::string m_tz;
    bool m_hadTz = false;
};

// The members hold the choices, BuildPicture turns them into a picture and Update turns the
// picture into text. A changed choice shows in neither until these two calls have run in that
// order.
TEST_F(Fields, PictureIsBuiltFromTheChoices)
{
    GDateTime d;
    EXPECT_EQ(d.m_strPicture.Str(), u"MM/DD/SY");
    EXPECT_EQ(Text(d), u"01/17/26");
    d.m_nWeekday = 1;
    d.m_nDateStyle = 9;
    d.m_bTime = 1;
    d.m_nTimeStyle = 1;
    // Weekday 1 gives "LW", date style 9 "LM SD, LY" and time style 1 "hh:mm:ss t", joined by a
    // comma and a space. In the text LW becomes Saturday, LM January, SD 17, LY 2026 and t pm.
    d.BuildPicture();
    EXPECT_EQ(d.m_strPicture.Str(), u"LW, LM SD, LY, hh:mm:ss t");
    d.Update();
    EXPECT_EQ(Text(d), u"Saturday, January 17, 2026, 12:30:00 pm");
    // Styles out of range count as the first pattern; weekday 2 is the short name.
    d.m_nWeekday = 2;
    // m_nTimeStyle is still 1 from above, but with m_bTime at 0 the time part drops out of the
    // picture.
    d.m_nDateStyle = 14;
    d.m_bTime = 0;
    d.BuildPicture();
    EXPECT_EQ(d.m_strPicture.Str(), u"SW, MM/DD/SY");
}

// Noon and midnight are the hours where the clocks differ most: h shows 12 for both, while HH
// shows 12 and 00 and H shows 12 and 0. t and T differ in case only.
TEST_F(Fields, TwelveHourClockAtNoonAndMidnight)
{
    struct Case {
        LONGLONG now;
        const char16_t* expected;
    } cases[] = {{kHalfPastNoon, u"12 pm PM 12 12:30 Jan=Jan"}, {kFivePastMidnight, u"12 am AM 00 0:05 Jan=Jan"}};
    for (const Case& c : cases) {
        // Moved before the field is made, so that both its construction and its Update see the
        // time of this case.
        GDateTime::SetClockForTesting(c.now);
        GDateTime d;
        // Written straight into the member, without BuildPicture. The "=" is no code and is copied
        // as it stands, which also shows that a code directly after a literal is still recognised.
        d.m_strPicture = u"h t T HH H:mm SM=SM";
        d.Update();
        EXPECT_EQ(Text(d), c.expected);
        // Update stores the moment it used in the field, so the text and m_tTime belong to the
        // same reading of the clock.
        EXPECT_EQ(d.m_tTime, c.now);
    }
}

// Covers the translation of the codes: dddd to LW, ddd to SW, MMMM to LM, MMM to SM, yyyy to LY,
// yy to SY, and am/pm to t or T by its case. The leading DATE and the quotes round the picture are
// optional. In the last case dd and MM translate alone, but the unbroken run ddMM does not.
TEST_F(Fields, WordDateCodesTranslateTokenByToken)
{
    struct Case {
        const char16_t* code;
        const char16_t* picture;
        const char16_t* text;
    } cases[] = {
        {u" DATE \\@ \"dddd, MMMM d, yyyy\" ", u"LW, LM D, LY", u"Saturday, January 17, 2026"},
        {u"\\@ \"h:mm am/pm\"", u"h:mm t", u"12:30 pm"},
        {u"\\@ HH:mm AM/PM", u"HH:mm T", u"12:30 PM"},
        {u"\\@ \"ddd d MMM yy\"", u"SW D SM SY", u"Sat 17 Jan 26"},
        // Runs that are no token stay literal text.
        {u"\\@ \"dd.MM.yyyy 'x' ddMM\"", u"DD.MM.LY 'x' ddMM", u"17.01.2026 'x' ddMM"},
    };
    for (const Case& c : cases) {
        GDateTime d;
        // Sets the picture and needs no Update before the text is read.
        d.SetWordPicture(CString(c.code));
        EXPECT_EQ(d.m_strPicture.Str(), c.picture) << std::string(CStringA(c.code));
        EXPECT_EQ(Text(d), c.text);
    }
    GDateTime d;
    // A code of blanks carries no picture, so the default of a new field remains.
    d.SetWordPicture(CString(u"  "));
    EXPECT_EQ(d.m_strPicture.Str(), u"MM/DD/SY");
}

// A format code is a row of switches, where the value of one runs up to the next "#": lcid is the
// locale, calid the calendar, df the date format and tf the time format. Whichever of df and tf
// stands first decides the order in the text.
TEST_F(Fields, SwitchesSelectLocaleCalendarAndOrder)
{
    GDateTime d;
    d.ParseFormatCode(CString(u"#lcid1041#calid3#dfggy'\u5E74'M'\u6708'd'\u65E5'#tfH:mm"));
    EXPECT_EQ(d.m_nLCID, 1041);
    EXPECT_EQ(d.m_nCalendar, 3);
    EXPECT_EQ(d.m_strDateFormat.Str(), u"ggy'\u5E74'M'\u6708'd'\u65E5'");
    EXPECT_EQ(d.m_strTimeFormat.Str(), u"H:mm");
    EXPECT_EQ(d.m_bDateFirst, 1);
    d.Update();
    // Reiwa 8 is 2026.
    EXPECT_EQ(Text(d), u"\u4EE4\u548C8\u5E741\u670817\u65E512:30");
    // The two formats are joined in display order with nothing between them, so a separator has to
    // be part of one of the formats.
    EXPECT_EQ(d.GetLocaleFormat().Str(), u"ggy'\u5E74'M'\u6708'd'\u65E5'H:mm");

    GDateTime e;
    // The blank before "#df" belongs to the time format and is what separates "PM" from "Saturday"
    // in the text. There is no calid switch, so the calendar keeps -1.
    e.ParseFormatCode(CString(u"#lcid1033#tfhh:mm tt #dfdddd, MMMM d"));
    EXPECT_EQ(e.m_nCalendar, -1);
    EXPECT_EQ(e.m_bDateFirst, 0);
    e.Update();
    EXPECT_EQ(Text(e), u"12:30 PM Saturday, January 17");
    // Without "#df" the date format becomes empty and the time comes first; the locale stays.
    e.ParseFormatCode(CString(u"#tfH"));
    EXPECT_EQ(e.m_nLCID, 1033);
    EXPECT_TRUE(e.m_strDateFormat.IsEmpty());
    EXPECT_EQ(e.m_bDateFirst, 0);
    // With df as the only switch the date counts as first again, although the parse before had set
    // the flag to 0.
    e.ParseFormatCode(CString(u"#dfd"));
    EXPECT_EQ(e.m_bDateFirst, 1);
}

// The current record holds the time in two 32-bit halves, low half first, and the older one holds
// just the low half, which makes it four bytes shorter. The other members have the same layout in
// both.
TEST_F(Fields, DateRecordsInBothVersions)
{
    GDateTime d(3, nullptr);
    // More than 32 bits wide on purpose: the halves are 0x23456789 and 1, so a lost or swapped
    // half would show in the bytes.
    d.m_tTime = 0x123456789LL;
    d.m_nWeekday = 1;
    d.m_nDateStyle = 9;
    d.m_nTimeStyle = 2;
    d.m_bTime = 1;
    const auto now = StoreBytes([&](CArchive& ar) { d.Store(ar); });
    EXPECT_EQ(now, Bytes()
                       .u8(2).u32(3).u32(0x23456789).u32(1).u8(1)
                       .u16(9).u8(1).u8(0).u16(2).u8(1).u8(0)
                       .b);
    const auto old = StoreBytes([&](CArchive& ar) { d.StoreOld(ar); });
    EXPECT_EQ(old, Bytes().u8(2).u32(3).u32(0x23456789).u8(1).u16(9).u8(1).u8(0).u16(2).u8(1).u8(0).b);

    GDateTime back;
    // The leading byte is the kind, which the caller of Load has to consume first in order to know
    // what to create. Load therefore begins at the position.
    LoadBytes(std::vector<BYTE>(now.begin() + 1, now.end()), [&](CArchive& ar) { back.Load(ar); });
    EXPECT_EQ(back.m_nPos, 3);
    EXPECT_EQ(back.m_tTime, 0x123456789LL);
    // The picture is not in the record. Load builds it again from the stored choices, here weekday
    // 1, date style 9 and time style 2.
    EXPECT_EQ(back.m_strPicture.Str(), u"LW, LM SD, LY, HH:mm");
    // The 281 form keeps the low half of the time, sign-extended.
    GDateTime older;
    // 0xFFFFFFFE read as a signed 32-bit number is -2, and widening must keep that value instead
    // of giving 4294967294.
    auto neg = Bytes().u32(0).u32(0xFFFFFFFE).u8(0).u16(0).u8(1).u8(0).u16(0).u8(0).u8(0).b;
    LoadBytes(neg, [&](CArchive& ar) { older.LoadOld(ar); });
    EXPECT_EQ(older.m_tTime, -2);
    // With the last two bytes gone the read runs past the end, which has to surface as an archive
    // exception and not as a half-filled field.
    EXPECT_TRUE(ThrowsArchive([&] { LoadBytes(std::vector<BYTE>(now.begin() + 1, now.end() - 2), [&](CArchive& ar) { back.Load(ar); }); }));
}

TEST_F(Fields, TextIsCutAt47Characters)
{
    GDateTime d;
    // A dash is no picture code, so the text would be as long as the picture, 60 characters, if it
    // were not cut.
    d.m_strPicture = CString(std::u16string(60, u'-'));
    d.Update();
    EXPECT_EQ(Text(d).size(), 47u);
}

// The number shown is start + page - 1 with pages counted from 1: a start of 5 gives 5 on page 1
// and 7 on page 3. FormatNumber takes the style, the start, the page, the entries of the page
// table and the output string.
TEST_F(Fields, PageNumbersFollowTheStartAndThePageCount)
{
    GPageNum p(body, 0, 0);
    p.m_nStart = 5;
    EXPECT_EQ(Text(p, 1), u"5");
    EXPECT_EQ(Text(p, 3), u"7");
    CString s;
    // A page table of 4 entries (three pages): the last page is number 3 + start - 1.
    ASSERT_TRUE(GPageNum::FormatNumber(4, 5, 2, 4, s));
    EXPECT_EQ(s.Str(), u"6 / 7");
    // Style 8 gives the number of pages, 4 entries less one, whatever the page: pages 1 and 2 both
    // read "3 pages".
    ASSERT_TRUE(GPageNum::FormatNumber(8, 1, 1, 4, s));
    EXPECT_EQ(s.Str(), u"3 pages");
    ASSERT_TRUE(GPageNum::FormatNumber(8, 1, 2, 4, s));
    EXPECT_EQ(s.Str(), u"3 pages");
    // Page 0 comes out as the number of the last page, here 3.
    ASSERT_TRUE(GPageNum::FormatNumber(0, 1, 0, 4, s));
    EXPECT_EQ(s.Str(), u"3");
    EXPECT_FALSE(GPageNum::FormatNumber(12, 1, 1, 4, s));
    // An unknown style keeps the previous text.
    p.m_nStyle = 12;
    // The "7" is left from the call for page 3 above, so this check depends on the order of the
    // calls. FormatNumber is static and did not touch p in between.
    EXPECT_EQ(Text(p, 1), u"7");

    // The caller owns the clone. m_pOrigin points back at p, so the clone must not follow that
    // pointer once p is gone.
    std::unique_ptr<GField> copy(p.Clone());
    EXPECT_EQ(copy->m_pOrigin, &p);
    EXPECT_EQ(static_cast<GPageNum*>(copy.get())->m_nStart, 5);
    // Kind, position, style and start. The unknown style 12 is written as it is and not replaced
    // by a known one.
    const auto bytes = StoreBytes([&](CArchive& ar) { p.Store(ar); });
    EXPECT_EQ(bytes, Bytes().u8(3).u32(0).u8(12).u32(5).b);
}

// GetText fetches the title from the document when called, so a rename shows without Update. The
// record carries the text last fetched, which lets a field without a body still show something.
TEST_F(Fields, TitleFollowsTheDocumentAndStoresItsText)
{
    GDocTitle t(body, 0);
    doc->SetTitle(u"Report");
    EXPECT_EQ(Text(t), u"Report");
    doc->SetTitle(u"Renamed");
    EXPECT_EQ(Text(t), u"Renamed");
    const auto now = StoreBytes([&](CArchive& ar) { t.Store(ar); });
    // 0xFF followed by 0xFFFE marks a wide string in the archive format of MFC. The 7 after it
    // counts characters, so 14 bytes follow. The older form below has the length and 7 single
    // bytes.
    EXPECT_EQ(now, Bytes().u8(8).u32(0).u8(0).u8(0xFF).u16(0xFFFE).u8(7).wide(u"Renamed", 7).b);
    const auto old = StoreBytes([&](CArchive& ar) { t.StoreOld(ar); });
    EXPECT_EQ(old, Bytes().u8(8).u32(0).u8(0).u8(7).ansi("Renamed", 7).b);
    GDocTitle back;
    LoadBytes(std::vector<BYTE>(old.begin() + 1, old.end()), [&](CArchive& ar) { back.LoadOld(ar); });
    EXPECT_EQ(back.m_strText.Str(), u"Renamed");
}

// A body is stored as two lists: the field list with a record for each field, and the extension
// list with the codes that do not fit into the date records. An extension names its field by
// index, so the field list must be read first.
TEST_F(Fields, ListsRoundTripAndUnknownKindsReadAsPlainFields)
{
    auto* date = new GDateTime(2, nullptr);
    date->SetWordPicture(CString(u"\\@ \"dddd d\""));
    date->ParseFormatCode(CString(u"#lcid1033#dfd"));
    Fill({date, new GPageNum(nullptr, 5, 4), new GDocTitle(nullptr, 7)});
    ASSERT_EQ(body->fields.GetCount(), 3);
    const auto list = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *body, FALSE); });
    const auto ext = StoreBytes([&](CArchive& ar) { fieldlist::WriteExtensionList(ar, *body); });
    // The extension record: byte 2, the units, the list index.
    std::u16string code = u"LW D";
    // Picture and switches each end with a zero character that is counted in the length: 4 + 1 +
    // 13 + 1 = 19 units. The date is the one field here with an extension, hence the count 1 and
    // the index 0.
    code += u'\0';
    code += u"#lcid1033#dfd";
    code += u'\0';
    Bytes expectedExt;
    expectedExt.u32(1).u8(2).u32(unsigned(code.size())).wide(code, code.size()).u32(0);
    EXPECT_EQ(ext, expectedExt.b);

    CWDocument* other = new CWDocument;
    CTextBody* target = other->GetMainBody();
    // Positions are checked against the text when a list is read, so the target needs its text
    // first. 13 letters leave room for the positions 2, 5 and 7.
    target->InsertText(0, u"0123456789abc", nullptr, FALSE);
    LoadBytes(list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    LoadBytes(ext, [&](CArchive& ar) { fieldlist::ReadExtensionList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 3);
    auto* d = static_cast<GDateTime*>(target->fields[0]);
    // Asserted and not just expected: the cast above is valid only for this kind, and the members
    // read next belong to GDateTime.
    ASSERT_EQ(d->m_nKind, GField::DateTime);
    EXPECT_EQ(d->m_strPicture.Str(), u"LW D");
    EXPECT_EQ(d->m_nLCID, 1033);
    EXPECT_EQ(target->fields[1]->m_nKind, GField::PageNum);
    EXPECT_EQ(static_cast<GPageNum*>(target->fields[1])->m_nStyle, 4);
    EXPECT_EQ(target->fields[2]->m_nKind, GField::DocTitle);
    // The fields were made without a body, so this link is set by the reader.
    EXPECT_EQ(target->fields[2]->m_pBody, target);
    const auto again = StoreBytes([&](CArchive& ar) { fieldlist::WriteFieldList(ar, *target, FALSE); });
    EXPECT_EQ(again, list);

    // Reserved and unknown kinds keep their position only.
    target->Reset();
    target->InsertText(0, u"0123456789", nullptr, FALSE);
    // Five records of a kind byte and a position. A reader that expected more data for one of
    // these kinds would lose its place and misread the records after it, which the positions 0 to
    // 4 would show.
    const auto reserved = Bytes().u32(5).u8(4).u32(0).u8(5).u32(1).u8(7).u32(2).u8(21).u32(3).u8(99).u32(4).b;
    LoadBytes(reserved, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *target, FALSE); });
    ASSERT_EQ(target->fields.GetCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(target->fields[i]->m_nKind, GField::Plain);
        EXPECT_EQ(target->fields[i]->m_nPos, i);
        EXPECT_EQ(Text(*target->fields[i]), u"");
    }
    // Kind 17 exists only in the current form.
    EXPECT_TRUE(GField::IsStoredKind(GField::TOC, FALSE));
    EXPECT_FALSE(GField::IsStoredKind(GField::TOC, TRUE));
    other->OnCloseDocument();
}

TEST_F(Fields, DamagedListsGiveArchiveErrors)
{
    body->InsertText(0, u"abcdef", nullptr, FALSE);
    // A case with an empty ext fails in the field list. The others supply a field list and then a
    // damaged extension. The text has 6 letters, so position 6 is already too far. Lengths such as
    // 0x80000000 and 0x7FFFFFFF are there to catch a sign or a size computed from them before it
    // is checked.
    struct Case {
        const char* what;
        std::vector<BYTE> list;
        std::vector<BYTE> ext;
    } cases[] = {
        {"negative count", Bytes().u32(0xFFFFFFFF).b, {}},
        {"position past the text", Bytes().u32(1).u8(3).u32(6).u8(0).u32(1).b, {}},
        {"negative position", Bytes().u32(1).u8(0).u32(0xFFFFFFFF).b, {}},
        {"short record", Bytes().u32(1).u8(2).u32(0).u32(0).b, {}},
        {"count past the data", Bytes().u32(3).u8(0).u32(0).b, {}},
        {"extension index past the list", Bytes().u32(1).u8(2).u32(0).u32(0).u32(0).u8(0).u16(0).u8(1).u8(0).u16(0).u8(0).u8(0).b,
         Bytes().u32(1).u8(2).u32(2).u16('x').u16(0).u32(1).b},
        {"negative code length", Bytes().u32(0).b, Bytes().u32(1).u8(2).u32(0x80000000).b},
        {"huge code length", Bytes().u32(0).b, Bytes().u32(1).u8(2).u32(0x7FFFFFFF).u16('x').b},
        {"table record", Bytes().u32(0).b, Bytes().u32(1).u8(15).b},
        {"page effects record", Bytes().u32(0).b, Bytes().u32(1).u8(13).b},
        {"picture kind not readable yet", Bytes().u32(1).u8(9).u32(0).b, {}},
    };
    for (const Case& c : cases) {
        // A list that fails midway may have added fields already, so the body is emptied and
        // filled again for the next case.
        body->Reset();
        body->InsertText(0, u"abcdef", nullptr, FALSE);
        EXPECT_TRUE(ThrowsArchive([&] {
            LoadBytes(c.list, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *body, FALSE); });
            if (!c.ext.empty())
                LoadBytes(c.ext, [&](CArchive& ar) { fieldlist::ReadExtensionList(ar, *body, FALSE); });
        })) << c.what;
    }
    // An extension list that ends before its count stops quietly; a code for another kind of
    // field is ignored.
    body->Reset();
    body->InsertText(0, u"abcdef", nullptr, FALSE);
    LoadBytes(Bytes().u32(1).u8(3).u32(0).u8(0).u32(1).b, [&](CArchive& ar) { fieldlist::ReadFieldList(ar, *body, FALSE); });
    // The list announces 4 records but holds one, and its index 0 names a page number field. The
    // code "x" is dropped and the end of the data after it raises nothing, unlike a field list
    // with too large a count.
    EXPECT_FALSE(ThrowsArchive([&] {
        LoadBytes(Bytes().u32(4).u8(2).u32(1).u16('x').u32(0).b,
                  [&](CArchive& ar) { fieldlist::ReadExtensionList(ar, *body, FALSE); });
    }));
    EXPECT_EQ(body->fields[0]->m_nKind, GField::PageNum);
}

// TRUE selects the older form, where the length 4 counts single bytes and no zero characters
// follow.
TEST_F(Fields, OlderStreamCarriesTheCodeAsBytes)
{
    Fill({new GDateTime(1, nullptr)});
    LoadBytes(Bytes().u32(1).u8(2).u32(4).ansi("LY-M", 4).u32(0).b,
              [&](CArchive& ar) { fieldlist::ReadExtensionList(ar, *body, TRUE); });
    auto* d = static_cast<GDateTime*>(body->fields[0]);
    EXPECT_EQ(d->m_strPicture.Str(), u"LY-M");
    d->Update();
    // LY gives 2026, the dash is literal, and M gives the month without a leading zero.
    EXPECT_EQ(Text(*d), u"2026-1");
}


// What the date/time dialog answers in the double-click test.
struct DateTimeAnswer {
    INT_PTR result = IDCANCEL;
    BOOL asField = TRUE;
    int calls = 0;
};
// Global because the dialog hook is a plain function pointer and cannot carry state of its own.
DateTimeAnswer g_dateTimeAnswer;

// Stands in for the dialog. On OK it hands over a changed copy and leaves the field itself alone,
// so a change in the body must come from the caller. On cancel, result stays as it was passed in.
INT_PTR AnswerDateTimeDialog(const GDateTime& field, CWView*, std::unique_ptr<GDateTime>& result, BOOL& asField)
{
    ++g_dateTimeAnswer.calls;
    if (g_dateTimeAnswer.result == IDOK) {
        result = std::make_unique<GDateTime>(field);
        result->m_strPicture = u"LY";
    }
    asField = g_dateTimeAnswer.asField;
    return g_dateTimeAnswer.result;
}

// The cases are no dialog, cancel, OK as a field and OK as text. The first two must leave the body
// and the modified flag alone. As text, the field gives way to its four characters: "ab", the
// field and "cd" become "ab2026cd".
TEST_F(Fields, DoubleClickOnADateEditsItAsAFieldOrAsItsText)
{
    struct Case {
        bool installed;
        INT_PTR result;
        BOOL asField;
        // The expected literals are split after \x01 because c and d are hexadecimal digits and
        // would otherwise become part of the escape.
        const char16_t* text;
        bool field;
        const char16_t* picture;
        BOOL modified;
    } cases[] = {
        {false, IDOK, TRUE, u"ab\x01" u"cd", true, u"MM/DD/SY", FALSE},
        {true, IDCANCEL, TRUE, u"ab\x01" u"cd", true, u"MM/DD/SY", FALSE},
        {true, IDOK, TRUE, u"ab\x01" u"cd", true, u"LY", TRUE},
        {true, IDOK, FALSE, u"ab2026cd", false, nullptr, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << " " << c.result << " " << c.asField);
        body->Reset();
        // Cleared after Reset. The inserts below pass FALSE and leave the flag clear, so a set
        // flag at the end comes from the edit.
        doc->SetModifiedFlag(FALSE);
        body->InsertText(0, u"abcd", nullptr, FALSE);
        body->InsertField(new GDateTime(2, nullptr), FALSE);
        // Position 2 lies directly before the field, which is how the edit finds the date.
        body->SetCaret(2);
        g_dateTimeAnswer = {c.result, c.asField, 0};
        CTextBody::dateTimeDialog = c.installed ? &AnswerDateTimeDialog : nullptr;
        body->EditObjectOrSelectWord(nullptr);
        // Taken out before the checks, because a failing ASSERT leaves the test at once and would
        // keep the hook installed for later tests.
        CTextBody::dateTimeDialog = nullptr;
        EXPECT_EQ(g_dateTimeAnswer.calls, c.installed ? 1 : 0);
        // The length of a body counts three positions more than the text put into it, so they are
        // left off.
        EXPECT_EQ(body->GetTextBetween(0, body->GetTextLength() - 3), c.text);
        ASSERT_EQ(body->fields.GetCount(), c.field ? 1 : 0);
        if (c.field) {
            auto* d = static_cast<GDateTime*>(body->fields[0]);
            EXPECT_EQ(d->m_nPos, 2);
            EXPECT_EQ(d->m_pBody, body);
            EXPECT_EQ(d->m_strPicture.Str(), c.picture);
        }
        EXPECT_EQ(doc->IsModified(), c.modified);
    }
}

} // namespace
