/*
 * Checks DOCX field handling from the raw instruction string to the decision about which text is
 * shown. Parsing splits an instruction into name, arguments and switches. DescribeField turns the
 * parsed form into a typed request, or returns false when there is nothing to make.
 * DocxFieldManager follows begin, separate and end marks on a stack, passes requests to a callback
 * and uses its answer to hide or show text. Most cases are tables of input and expected output, so
 * a new rule usually means a new row.
 */
#include "apps/qvwrite/docx/DocxFields.h"

#include <gtest/gtest.h>

TEST(FieldInstruction, SplitsNameArgumentsAndSwitches)
{
    const FieldInstruction f =
        FieldInstruction::Parse(u"  TOC \\o \"1-5\" \\h \\z \\* MERGEFORMAT \\# \"0.00\" \\@ \"d MMMM yyyy\"  ");
    // Only the outer spaces are trimmed; quotes and inner spacing stay as written.
    EXPECT_EQ(f.text, u"TOC \\o \"1-5\" \\h \\z \\* MERGEFORMAT \\# \"0.00\" \\@ \"d MMMM yyyy\"");
    EXPECT_EQ(f.name, u"TOC");
    // The quoted 1-5 is not an argument, because it follows \o and is stored with that switch.
    EXPECT_TRUE(f.arguments.empty());
    // A switch and its value form one string, quotes included. The general, numeric and date
    // switches go to lists of their own, without their \*, \# or \@ marker.
    EXPECT_EQ(f.switches, (std::vector<std::u16string>{u"\\o \"1-5\"", u"\\h", u"\\z"}));
    EXPECT_EQ(f.generalFormats, (std::vector<std::u16string>{u"MERGEFORMAT"}));
    EXPECT_EQ(f.numericPictures, (std::vector<std::u16string>{u"\"0.00\""}));
    EXPECT_EQ(f.dateTimePictures, (std::vector<std::u16string>{u"\"d MMMM yyyy\""}));

    const FieldInstruction seq = FieldInstruction::Parse(u"SEQ Figure \\* ROMAN \\r 3");
    // Figure stands before any switch and so is an argument, while the 3 after \r belongs to the
    // switch.
    EXPECT_EQ(seq.arguments, (std::vector<std::u16string>{u"Figure"}));
    EXPECT_EQ(seq.switches, (std::vector<std::u16string>{u"\\r 3"}));
    const FieldInstruction empty = FieldInstruction::Parse(u"   ");
    EXPECT_TRUE(empty.text.empty() && empty.name.empty() && empty.switches.empty());
}

TEST(FieldInstruction, DatePictures)
{
    struct Case {
        const char16_t* picture;
        const char16_t* code;
    };
    // A prefix opens each run of date or time letters, and the space between two runs stays in
    // front of the second prefix: "HH:mm dd/MM" gives #tfHH:mm, a space, then #dfdd/MM. The
    // language number is written once, at the head. A picture without date or time letters gives
    // an empty code.
    const Case cases[] = {
        {u"d MMMM yyyy", u"#lcid1033#calid1#dfd MMMM yyyy"},
        {u"HH:mm", u"#lcid1033#calid1#tfHH:mm"},
        {u"dd.MM.yyyy HH:mm", u"#lcid1033#calid1#dfdd.MM.yyyy #tfHH:mm"},
        {u"HH:mm dd/MM", u"#lcid1033#calid1#tfHH:mm #dfdd/MM"},
        {u"--", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(docx::ConvertDatePicture(c.picture, 1033), c.code) << std::string(c.picture, c.picture + 2);
}

TEST(FieldInstruction, Requests)
{
    struct Case {
        const char16_t* instruction;
        bool made;
        // Compared only when a request is made, so in rows that expect false this value is a
        // filler.
        DocxFieldRequest::Kind kind;
        std::function<void(const DocxFieldRequest&)> check;
    };
    // Names are matched by case: DATE needs exactly one picture and is otherwise refused, while
    // lower-case date becomes the formula "= date ()". For PAGE, ArabicDash alone gives style 1,
    // but with Arabic ahead of it the style is 0. SEQ needs exactly one argument, so both none and
    // two are refused.
    const Case cases[] = {
        {u"DATE \\@ \"d MMMM yyyy\"", true, DocxFieldRequest::DateTime,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.formatCode, u"#lcid1031#calid1#dfd MMMM yyyy"); }},
        {u"TIME \\@ \"HH:mm\"", true, DocxFieldRequest::DateTime,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.formatCode, u"#lcid1031#calid1#tfHH:mm"); }},
        {u"DATE", false, DocxFieldRequest::DateTime, nullptr},
        {u"DATE \\@ \"d\" \\@ \"M\"", false, DocxFieldRequest::DateTime, nullptr},
        {u"PAGE \\* ArabicDash", true, DocxFieldRequest::Page, [](const DocxFieldRequest& r) { EXPECT_EQ(r.pageStyle, 1); }},
        {u"PAGE \\* Arabic \\* ArabicDash", true, DocxFieldRequest::Page,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.pageStyle, 0); }},
        {u"PAGE \\* roman", true, DocxFieldRequest::Page, [](const DocxFieldRequest& r) { EXPECT_EQ(r.pageStyle, 0); }},
        {u"TOC \\o \"1-5\" \\h", true, DocxFieldRequest::Toc, [](const DocxFieldRequest& r) { EXPECT_EQ(r.tocLevels, 5); }},
        {u"TOC \\h", true, DocxFieldRequest::Toc, [](const DocxFieldRequest& r) {
             // Without \o the depth falls back to 3; with "1-5" it is the upper bound, 5.
             EXPECT_EQ(r.tocLevels, 3);
             EXPECT_FALSE(r.tocCaptions);
         }},
        {u"TOC \\h \\z \\c \"Figure\"", true, DocxFieldRequest::Toc,
         [](const DocxFieldRequest& r) { EXPECT_TRUE(r.tocCaptions); }},
        {u"SEQ Figure \\* ROMAN \\r 3", true, DocxFieldRequest::Seq,
         [](const DocxFieldRequest& r) {
             EXPECT_EQ(r.label, u"Figure");
             // ROMAN maps to 1 and alphabetic to 3; the number after \r arrives as the restart
             // value.
             EXPECT_EQ(r.numberFormat, 1);
             EXPECT_EQ(r.restart, 3);
         }},
        {u"SEQ Table \\* alphabetic", true, DocxFieldRequest::Seq,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.numberFormat, 3); }},
        {u"SEQ", false, DocxFieldRequest::Seq, nullptr},
        {u"SEQ A B", false, DocxFieldRequest::Seq, nullptr},
        {u"XE \"Apple\"", true, DocxFieldRequest::IndexEntry,
         [](const DocxFieldRequest& r) {
             EXPECT_EQ(r.text, u"Apple");
             // Index entries are hidden unless the \wv switch is present.
             EXPECT_TRUE(r.hidden);
         }},
        {u"XE \"Apple\" \\wv", true, DocxFieldRequest::IndexEntry,
         [](const DocxFieldRequest& r) { EXPECT_FALSE(r.hidden); }},
        {u"PAGEREF _Toc123 \\h", true, DocxFieldRequest::PageRef,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.text, u"_Toc123"); }},
        {u"INDEX \\e", false, DocxFieldRequest::Formula, nullptr},
        {u"HYPERLINK \"http://example.com/a\"", true, DocxFieldRequest::Hyperlink,
         [](const DocxFieldRequest& r) {
             // The target serves as both link and shown text, parted by the separator passed to
             // DescribeField, here a semicolon.
             EXPECT_EQ(r.formula, u"= HYPERLINK(\"http://example.com/a\" ; \"http://example.com/a\")");
         }},
        {u"HYPERLINK", false, DocxFieldRequest::Hyperlink, nullptr},
        {u"NUMPAGES", true, DocxFieldRequest::Formula,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.formula, u"= NUMPAGES ()"); }},
        {u"=2*3", true, DocxFieldRequest::Formula, [](const DocxFieldRequest& r) { EXPECT_EQ(r.formula, u"=2*3"); }},
        // The document's properties are not read from the package: the file's result stays.
        {u"SAVEDATE \\@ \"MMMM d, yyyy\"", false, DocxFieldRequest::Formula, nullptr},
        {u"CREATEDATE", false, DocxFieldRequest::Formula, nullptr},
        {u"PRINTDATE", false, DocxFieldRequest::Formula, nullptr},
        {u"author", false, DocxFieldRequest::Formula, nullptr},
        {u"TITLE \\* MERGEFORMAT", false, DocxFieldRequest::Formula, nullptr},
        {u"DOCPROPERTY \"Client\"", false, DocxFieldRequest::Formula, nullptr},
        {u"NUMWORDS", true, DocxFieldRequest::Formula,
         [](const DocxFieldRequest& r) { EXPECT_EQ(r.formula, u"= NUMWORDS ()"); }},
        {u"date", true, DocxFieldRequest::Formula, [](const DocxFieldRequest& r) { EXPECT_EQ(r.formula, u"= date ()"); }},
        // A name that is no identifier makes no formula.
        {u"A+B(\"x\")", false, DocxFieldRequest::Formula, nullptr},
        {u"", false, DocxFieldRequest::Formula, nullptr},
    };
    for (const Case& c : cases) {
        DocxFieldRequest r;
        const bool made = docx::DescribeField(FieldInstruction::Parse(c.instruction), 1031, u';', r);
        // The failure message gives only the instruction's length, so NUMPAGES and NUMWORDS, both
        // 8, look alike there.
        EXPECT_EQ(made, c.made) << std::u16string(c.instruction).size();
        if (made) {
            EXPECT_EQ(r.kind, c.kind);
            // Rows without further checks hold nullptr, and calling an empty std::function would
            // throw.
            if (c.check)
                c.check(r);
        }
    }
}

// One enclosing pair of quotes is stripped before the rest are doubled: "a"b" becomes a"b, then
// a""b. An unquoted target is used as it stands.
TEST(FieldInstruction, HyperlinkQuotesAreDoubled)
{
    // The formula engine reads a doubled quote as one: the target reads back as written.
    EXPECT_EQ(docx::MakeHyperlinkFormula(u"\"a\"b\"", u','), u"= HYPERLINK(\"a\"\"b\" , \"a\"\"b\")");
    EXPECT_EQ(docx::MakeHyperlinkFormula(u"plain", u','), u"= HYPERLINK(\"plain\" , \"plain\")");
}

TEST(DocxFieldManager, StackDecidesWhatTextShows)
{
    std::vector<DocxFieldRequest::Kind> made;
    DocxFieldManager m([&](const DocxFieldRequest& r) {
        made.push_back(r.kind);
        // Only page fields are accepted, so other kinds reaching this callback keep their own
        // result.
        return r.kind == DocxFieldRequest::Page;
    });
    // A field that is made: instruction and result are both hidden.
    EXPECT_EQ(m.OnFieldChar(1), 0);
    EXPECT_TRUE(m.SuppressText());
    // The instruction may arrive in pieces; " PA" and "GE " must be joined before parsing to give
    // PAGE.
    EXPECT_EQ(m.OnInstrText(u" PA"), 0);
    EXPECT_EQ(m.OnInstrText(u"GE "), 0);
    EXPECT_EQ(m.OnFieldChar(2), 0);
    EXPECT_TRUE(m.SuppressText());
    // A nested field that is not made shows its result.
    EXPECT_EQ(m.OnFieldChar(1), 0);
    EXPECT_EQ(m.OnInstrText(u"INDEX"), 0);
    EXPECT_EQ(m.OnFieldChar(2), 0);
    // The innermost field decides: its result shows even though the enclosing PAGE field hides its
    // own.
    EXPECT_FALSE(m.SuppressText());
    EXPECT_EQ(m.OnFieldChar(3), 0);
    EXPECT_EQ(m.OnFieldChar(3), 0);
    EXPECT_FALSE(m.SuppressText());
    // INDEX yields no request, so the callback never ran for it.
    EXPECT_EQ(made, (std::vector<DocxFieldRequest::Kind>{DocxFieldRequest::Page}));
    // Unbalanced input is refused, not crashed on.
    EXPECT_EQ(m.OnFieldChar(3), -1);
    // Both fields are closed by now, so a separator or instruction text has no open field to
    // belong to. The 7 is none of the mark codes 1 to 3. After these refusals the manager still
    // works, as the next calls show.
    EXPECT_EQ(m.OnFieldChar(2), -1);
    EXPECT_EQ(m.OnInstrText(u"x"), -1);
    EXPECT_EQ(m.OnFieldChar(7), -1);
    EXPECT_TRUE(m.OnSimpleField(u"PAGE"));
    EXPECT_FALSE(m.OnSimpleField(u"INDEX"));
    // A field made that shows its result all the same (a contents field's lines).
    int simple = 0;
    // The callback captures the manager it is being passed to. That works because the capture is
    // by reference and the callback first runs after construction. ShowResult is called from
    // inside the callback, while the field being described is still on top of the stack.
    DocxFieldManager shown([&](const DocxFieldRequest& r) {
        if (r.kind == DocxFieldRequest::Toc) {
            EXPECT_EQ(shown.ShowResult(), simple == 0);
        }
        return true;
    });
    EXPECT_EQ(shown.OnFieldChar(1), 0);
    EXPECT_EQ(shown.OnInstrText(u"TOC \\o"), 0);
    EXPECT_EQ(shown.OnFieldChar(2), 0);
    // The callback returned true, which would normally hide the result; ShowResult overrides that
    // for this field.
    EXPECT_FALSE(shown.SuppressText());
    EXPECT_EQ(shown.OnFieldChar(1), 0);
    EXPECT_EQ(shown.OnInstrText(u"PAGE"), 0);
    EXPECT_EQ(shown.OnFieldChar(2), 0);
    // The override belongs to the contents field alone: a nested PAGE is hidden, and closing it
    // brings back the outer field's visible state.
    EXPECT_TRUE(shown.SuppressText());
    EXPECT_EQ(shown.OnFieldChar(3), 0);
    EXPECT_FALSE(shown.SuppressText());
    EXPECT_EQ(shown.OnFieldChar(3), 0);
    // A simple field's creator has no frame to show.
    EXPECT_FALSE(shown.ShowResult());
    // Switches the expectation in the callback: from here ShowResult must return false for a
    // contents field.
    simple = 1;
    EXPECT_TRUE(shown.OnSimpleField(u"TOC"));
    EXPECT_FALSE(shown.SuppressText());
    m.OnBookmarkStart(u"_Toc1", 4);
    m.OnBookmarkStart(u"_Toc1", 9);
    // A repeated bookmark name replaces the earlier position, so 9 wins over 4.
    EXPECT_EQ(m.Bookmarks().at(u"_Toc1"), 9);
}
