// Form fields of a DOCX (check boxes kept as fields with a result) as they show once laid out.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/DrawnTexts.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxFormField.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include <cstdio>
#include <cstdlib>

using namespace docxtest;

namespace {

class FormFields : public LayoutImport {
protected:
    Doc OpenLaidOut(const std::string& body)
    {
        const std::filesystem::path file = WritePackage(dir / "form.docx", {body + kSection, {}, {}});
        Doc doc(new CWDocument);
        EXPECT_TRUE(doc->OnOpenDocument(file.u16string().c_str()));
        return doc;
    }

    // A 210 x 297 mm page with 25.4 mm margins all round.
    static inline const std::string kSection = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" "
                                               "w:right=\"1440\" w:bottom=\"1440\" w:left=\"1440\"/></w:sectPr>";
};

const std::string kFont = "<w:rFonts w:ascii=\"QV Layout Test\" w:hAnsi=\"QV Layout Test\"/><w:sz w:val=\"20\"/>";

std::string R(const std::string& inner, const std::string& rPr = "")
{
    return "<w:r><w:rPr>" + kFont + rPr + "</w:rPr>" + inner + "</w:r>";
}

// A check box form field as word processors write one: begin with its form data, the
// instruction, separate and end with no result between them.
std::string CheckBox(const std::string& data, const std::string& rPr = "")
{
    return R("<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Check\"/><w:enabled/><w:checkBox>" + data +
                   "</w:checkBox></w:ffData></w:fldChar>",
               rPr) +
           R("<w:instrText xml:space=\"preserve\"> FORMCHECKBOX </w:instrText>", rPr) +
           R("<w:fldChar w:fldCharType=\"separate\"/>", rPr) + R("<w:fldChar w:fldCharType=\"end\"/>", rPr);
}

std::string Para(const std::string& runs)
{
    return "<w:p><w:pPr><w:rPr>" + kFont + "</w:rPr></w:pPr>" + runs + "</w:p>";
}

} // namespace

// Check boxes (as written in forms: no result runs between separate and end) show a box, crossed
// when checked: the state last set, else the default; an exact size replaces the run's, an
// automatic one follows it. They printed nothing (the instruction makes no field and there is
// no result to keep). A box in a field whose result is hidden shows nothing.
TEST_F(FormFields, CheckBoxesShowTheirBoxInTheirState)
{
    const std::string t = "<w:t xml:space=\"preserve\">";
    const std::string bigger = "<w:sz w:val=\"28\"/>";
    const std::string hidden = R("<w:fldChar w:fldCharType=\"begin\"/>") +
                               R("<w:instrText xml:space=\"preserve\"> PAGE </w:instrText>") +
                               R("<w:fldChar w:fldCharType=\"separate\"/>") +
                               CheckBox("<w:sizeAuto/><w:default w:val=\"1\"/>") + R("<w:fldChar w:fldCharType=\"end\"/>");
    Doc doc = OpenLaidOut(Para(R(t + "A </w:t>") + CheckBox("<w:sizeAuto/><w:default w:val=\"0\"/>")) +
                          Para(R(t + "B </w:t>") + CheckBox("<w:sizeAuto/><w:default w:val=\"1\"/>", bigger)) +
                          Para(R(t + "C </w:t>") + CheckBox("<w:size w:val=\"40\"/><w:default w:val=\"0\"/><w:checked/>")) +
                          Para(R(t + "D </w:t>") + CheckBox("<w:sizeAuto/><w:default w:val=\"1\"/><w:checked w:val=\"0\"/>") +
                               R(t + " E</w:t>")) +
                          Para(R(t + "F</w:t>") + hidden));
    CTextBody* main = doc->GetMainBody();
    std::string sizes;
    for (int pos = 0; pos < main->GetTextLength(); ++pos)
        if (main->GetCharAt(pos) == 0x2610 || main->GetCharAt(pos) == 0x2612)
            sizes += " " + std::to_string(main->GetFontStyleAt(pos).m_nSize);
    // 10, 14 and 20 pt are 35, 49 and 71 tenths of a millimetre.
    EXPECT_EQ(sizes, " 35 49 71 35");
    // Each shown box follows the mark that keeps its field (an object taking no room).
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 254-1846 A [0:]<U+2610>\n"
                                     "  50 254-1846 B [0:]<U+2612>\n"
                                     "  100 254-1846 C [0:]<U+2612>\n"
                                     "  150 254-1846 D [0:]<U+2610> E\n"
                                     "  200 254-1846 F[3:#14840]\n");
    // Saved, the boxes go out as check box fields in the state they show and come back the same.
    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    EXPECT_EQ(MainText(again.get()).substr(0, 22), u"A \x01\u2610\rB \x01\u2612\rC \x01\u2612\rD \x01\u2610 E\r");
}

namespace {

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The form marks of the main text with what they keep, one a line.
std::string FormMarks(CWDocument* doc)
{
    CTextBody* body = doc->GetMainBody();
    std::string out;
    for (int i = 0; i < body->fields.GetCount(); ++i) {
        auto* mark = dynamic_cast<docx::GFormMark*>(body->fields[i]);
        if (!mark)
            continue;
        const docx::FormData& d = mark->data;
        out += std::to_string(mark->GetPos()) + (mark->opening ? " open " : " end ") + std::to_string(int(d.kind)) + " " +
               Narrow(d.name.value_or(u"-")) + (d.enabled ? (*d.enabled ? " on" : " off") : "") +
               (d.calcOnExit ? (*d.calcOnExit ? " calc" : " nocalc") : "");
        auto info = [](const char* what, const std::optional<docx::FormData::InfoText>& text) {
            if (!text)
                return std::string();
            return std::string(" ") + what + " " + (text->type ? std::to_string(*text->type) : "-") + " [" +
                   Narrow(text->val.value_or(u"-")) + "]";
        };
        if (d.label)
            out += " label " + std::to_string(*d.label);
        if (d.tabIndex)
            out += " tab " + std::to_string(*d.tabIndex);
        if (d.entryMacro)
            out += " entry " + Narrow(*d.entryMacro);
        if (d.exitMacro)
            out += " exit " + Narrow(*d.exitMacro);
        out += info("help", d.helpText) + info("status", d.statusText);
        if (d.kind == docx::FormData::Text)
            out += " type " + (d.textType ? std::to_string(*d.textType) : "-") + " default " + Narrow(d.textDefault.value_or(u"-")) +
                   " max " + (d.maxLength ? std::to_string(*d.maxLength) : "-") + " format " + Narrow(d.textFormat.value_or(u"-"));
        if (d.kind == docx::FormData::CheckBox)
            out += " size " + (d.boxSize ? std::to_string(*d.boxSize) : std::string(d.boxSizeAuto ? "auto" : "-")) +
                   " default " + std::to_string(d.boxDefault);
        if (d.kind == docx::FormData::DropDown) {
            out += " result " + (d.ddResult ? std::to_string(*d.ddResult) : "-") + " default " +
                   (d.ddDefault ? std::to_string(*d.ddDefault) : "-");
            for (const std::u16string& e : d.entries)
                out += " [" + Narrow(e) + "]";
        }
        out += "\n";
    }
    return out;
}

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
            out.append(buffer, n);
        ::pclose(f);
    }
    return out;
}

// A complex field with form data: begin, instruction, separate, the result's words, end.
std::string FormField(const std::string& data, const std::string& instruction, const std::string& result)
{
    return R("<w:fldChar w:fldCharType=\"begin\"><w:ffData>" + data + "</w:ffData></w:fldChar>") +
           R("<w:instrText xml:space=\"preserve\"> " + instruction + " </w:instrText>") +
           R("<w:fldChar w:fldCharType=\"separate\"/>") + R("<w:t xml:space=\"preserve\">" + result + "</w:t>") +
           R("<w:fldChar w:fldCharType=\"end\"/>");
}

} // namespace

// Text, check box and drop-down form fields keep their form data (name, default, length, type,
// format, size, state, entries) and their result through a save: they went out as the words
// they showed, so the field was gone. LibreOffice reads the saved fields as form fields with
// their results.
TEST_F(FormFields, FormFieldsKeepTheirFormDataThroughASave)
{
    const std::string t = "<w:t xml:space=\"preserve\">";
    const std::string text = FormField("<w:name w:val=\"Who\"/><w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput>"
                                       "<w:type w:val=\"number\"/><w:default w:val=\"12\"/><w:maxLength w:val=\"20\"/>"
                                       "<w:format w:val=\"0.00\"/></w:textInput>",
                                       "FORMTEXT", "34.50");
    const std::string plain = FormField("<w:name w:val=\"\"/><w:enabled/><w:textInput/>", "FORMTEXT", "\xe2\x80\x82\xe2\x80\x82");
    const std::string list = FormField("<w:name w:val=\"Pick\"/><w:enabled/><w:ddList><w:result w:val=\"1\"/>"
                                       "<w:listEntry w:val=\"Red\"/><w:listEntry w:val=\"Green\"/><w:listEntry w:val=\"Blue\"/>"
                                       "</w:ddList>",
                                       "FORMDROPDOWN", "Green");
    const std::string box = R("<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Agree\"/><w:enabled/>"
                              "<w:checkBox><w:size w:val=\"24\"/><w:default w:val=\"0\"/><w:checked/></w:checkBox>"
                              "</w:ffData></w:fldChar>") +
                            R("<w:instrText xml:space=\"preserve\"> FORMCHECKBOX </w:instrText>") +
                            R("<w:fldChar w:fldCharType=\"end\"/>");
    Doc doc = OpenLaidOut(Para(R(t + "Age </w:t>") + text + R(t + " years</w:t>")) + Para(R(t + "Say </w:t>") + plain) +
                          Para(R(t + "Colour </w:t>") + list) + Para(box + R(t + " I agree</w:t>")));
    ASSERT_TRUE(doc);
    const std::u16string shown = u"Age \x01" u"34.50\x01 years\rSay \x01\u2002\u2002\x01\rColour \x01Green\x01\r\x01\u2612 I agree\r";
    EXPECT_EQ(MainText(doc.get()).substr(0, shown.size()), shown);
    // Type 2 is "number".
    const std::string marks = "4 open 0 Who on nocalc type 2 default 12 max 20 format 0.00\n"
                              "10 end 0 Who on nocalc type 2 default 12 max 20 format 0.00\n"
                              "22 open 0  on type - default - max - format -\n"
                              "25 end 0  on type - default - max - format -\n"
                              "34 open 2 Pick on result 1 default - [Red] [Green] [Blue]\n"
                              "40 end 2 Pick on result 1 default - [Red] [Green] [Blue]\n"
                              "42 open 1 Agree on size 24 default 0\n";
    EXPECT_EQ(FormMarks(doc.get()), marks);

    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::string xml = Output("/usr/bin/unzip -p '" + saved.string() + "' word/document.xml");
    for (const char* piece : {" FORMTEXT ", " FORMDROPDOWN ", " FORMCHECKBOX ", "34.50", "Green", "w:listEntry"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
    EXPECT_EQ(xml.find("\xe2\x98\x92"), std::string::npos) << "the box is the field's state, not its text";
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(MainText(again.get()).substr(0, shown.size()), shown);
    EXPECT_EQ(FormMarks(again.get()), marks);

    if (!std::filesystem::exists("/usr/bin/soffice"))
        GTEST_SKIP() << "no /usr/bin/soffice to read the saved file";
    const std::string convert = "cd '" + dir.string() + "' && /usr/bin/timeout 180 /usr/bin/soffice --headless " +
                                "-env:UserInstallation=file://" + (dir / "profile").string() +
                                " --convert-to odt --outdir . saved.docx >/dev/null 2>&1";
    ASSERT_EQ(std::system(convert.c_str()), 0);
    const std::string content = Output("/usr/bin/unzip -p '" + (dir / "saved.odt").string() + "' content.xml");
    for (const char* piece : {"FORMTEXT", "FORMDROPDOWN", "FORMCHECKBOX", "34.50", "Green", "Blue"})
        EXPECT_NE(content.find(piece), std::string::npos) << piece << "\n" << content;
}

// The rest of a field's form data comes back from a save as the file gave it: its help and
// status texts (own text or an AutoText entry's name), entry and exit macros, label, tab index,
// and a disabled field stays disabled (a save dropped them, and wrote a disabled field enabled).
TEST_F(FormFields, HelpStatusMacrosAndStateSurviveASave)
{
    const std::string t = "<w:t xml:space=\"preserve\">";
    const std::string text = FormField("<w:name w:val=\"Town\"/><w:label w:val=\"3\"/><w:tabIndex w:val=\"7\"/>"
                                       "<w:enabled w:val=\"0\"/><w:calcOnExit/><w:entryMacro w:val=\"OnEnter\"/>"
                                       "<w:exitMacro w:val=\"OnLeave\"/><w:helpText w:type=\"text\" w:val=\"Where you live\"/>"
                                       "<w:statusText w:type=\"autoText\" w:val=\"Town hint\"/><w:textInput/>",
                                       "FORMTEXT", "Leeds");
    const std::string box = R("<w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"Tick\"/><w:enabled/>"
                              "<w:statusText w:type=\"text\" w:val=\"Tick to agree\"/>"
                              "<w:checkBox><w:sizeAuto/><w:default w:val=\"1\"/></w:checkBox></w:ffData></w:fldChar>") +
                            R("<w:instrText xml:space=\"preserve\"> FORMCHECKBOX </w:instrText>") +
                            R("<w:fldChar w:fldCharType=\"end\"/>");
    Doc doc = OpenLaidOut(Para(R(t + "Town </w:t>") + text) + Para(box + R(t + " Agreed</w:t>")));
    ASSERT_TRUE(doc);
    // Type 1 is "text", 2 "autoText".
    const std::string marks = "5 open 0 Town off calc label 3 tab 7 entry OnEnter exit OnLeave help 1 [Where you live] "
                              "status 2 [Town hint] type - default - max - format -\n"
                              "11 end 0 Town off calc label 3 tab 7 entry OnEnter exit OnLeave help 1 [Where you live] "
                              "status 2 [Town hint] type - default - max - format -\n"
                              "13 open 1 Tick on status 1 [Tick to agree] size auto default 1\n";
    EXPECT_EQ(FormMarks(doc.get()), marks);
    const std::filesystem::path saved = dir / "saved with f\xc3\xb6rm data.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::string xml = Output("/usr/bin/unzip -p '" + saved.string() + "' word/document.xml");
    for (const char* piece : {"<w:enabled w:val=\"0\"/>", "<w:entryMacro w:val=\"OnEnter\"/>", "<w:exitMacro w:val=\"OnLeave\"/>",
                              "<w:helpText w:type=\"text\" w:val=\"Where you live\"/>",
                              "<w:statusText w:type=\"autoText\" w:val=\"Town hint\"/>", "<w:label w:val=\"3\"/>",
                              "<w:tabIndex w:val=\"7\"/>", "<w:statusText w:type=\"text\" w:val=\"Tick to agree\"/>"})
        EXPECT_NE(xml.find(piece), std::string::npos) << piece << "\n" << xml;
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(FormMarks(again.get()), marks);
}

// A field whose begin or end mark was deleted goes out as its words alone: a begin without its
// end (or an end without its begin) would leave the saved file's fields unbalanced. A field
// in each paragraph; the kept one goes out whole.
TEST_F(FormFields, AFieldMissingAMarkGoesOutAsItsWords)
{
    const std::string data = "<w:name w:val=\"F\"/><w:enabled/><w:textInput/>";
    const std::string t = "<w:t xml:space=\"preserve\">";
    Doc doc = OpenLaidOut(Para(R(t + "A </w:t>") + FormField(data, "FORMTEXT", "one")) +
                          Para(R(t + "B </w:t>") + FormField(data, "FORMTEXT", "two")) +
                          Para(R(t + "C </w:t>") + FormField(data, "FORMTEXT", "three")));
    ASSERT_TRUE(doc);
    CTextBody* main = doc->GetMainBody();
    const std::u16string shown = u"A \x01one\x01\rB \x01two\x01\rC \x01three\x01\r";
    ASSERT_EQ(MainText(doc.get()).substr(0, shown.size()), shown);
    // The second field's end mark (at 14), then the first field's begin mark (at 2).
    main->DeleteRange(14, 15, FALSE);
    main->DeleteRange(2, 3, FALSE);
    ASSERT_EQ(MainText(doc.get()).substr(0, shown.size() - 2), u"A one\x01\rB \x01two\rC \x01three\x01\r");
    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::string xml = Output("/usr/bin/unzip -p '" + saved.string() + "' word/document.xml");
    auto count = [&](const std::string& piece) {
        size_t n = 0;
        for (size_t at = xml.find(piece); at != std::string::npos; at = xml.find(piece, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(" FORMTEXT "), 1u) << xml;
    EXPECT_EQ(count("w:fldCharType=\"begin\""), 1u) << xml;
    EXPECT_EQ(count("w:fldCharType=\"end\""), 1u) << xml;
    Doc again = Open(saved);
    ASSERT_TRUE(again);
    EXPECT_EQ(MainText(again.get()).substr(0, shown.size() - 4), u"A one\rB two\rC \x01three\x01\r");
}

// A form field's marks take no room: a page with check boxes and text fields draws every piece
// of text where the same words and boxes without the fields stand, on left, centred and
// justified lines. A mark split its line's text into pieces, each measured and begun at a whole
// unit alone, and moved the words after it.
TEST_F(FormFields, MarksMoveNoWordsOnTheirLines)
{
    const std::string t = "<w:t xml:space=\"preserve\">";
    const std::string box = "<w:sizeAuto/><w:default w:val=\"0\"/>";
    const std::string name = "<w:name w:val=\"Who\"/><w:enabled/><w:textInput/>";
    auto lines = [&](bool fields) {
        std::string body;
        for (const char* jc : {"left", "center", "both"}) {
            std::string runs;
            for (int i = 0; i < 4; ++i)
                runs += R(t + "          male   </w:t>") +
                        (fields ? CheckBox(box) : R(t + "\xe2\x98\x90</w:t>")) + R(t + "     female  </w:t>") +
                        (fields ? CheckBox(box) : R(t + "\xe2\x98\x90</w:t>")) + R(t + " name </w:t>") +
                        (fields ? FormField(name, "FORMTEXT", "Ann Smith") : R(t + "Ann Smith</w:t>")) +
                        R(t + " of the town, </w:t>");
            body += "<w:p><w:pPr><w:jc w:val=\"" + std::string(jc) + "\"/><w:rPr>" + kFont + "</w:rPr></w:pPr>" + runs + "</w:p>";
        }
        return body;
    };
    Doc withFields = OpenLaidOut(lines(true));
    Doc plain = OpenLaidOut(lines(false));
    ASSERT_TRUE(withFields && plain);
    ASSERT_NE(FormMarks(withFields.get()), "");
    auto drawn = [](CWDocument* doc) {
        std::string out;
        for (const DrawnText& text : PageTexts(*doc, 0))
            out += std::to_string(text.x) + "," + std::to_string(text.y) + " " + text.text + "\n";
        return out;
    };
    const std::string expected = drawn(plain.get());
    EXPECT_NE(expected.find("female"), std::string::npos) << expected;
    EXPECT_EQ(drawn(withFields.get()), expected);
}
