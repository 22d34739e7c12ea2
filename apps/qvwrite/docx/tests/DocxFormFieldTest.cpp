// Form fields of a DOCX (check boxes kept as fields with a result) as they show once laid out.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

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
    EXPECT_EQ(LayoutDump(doc.get()), "page 1\n"
                                     "  0 254-1846 A <U+2610>\n"
                                     "  50 254-1846 B <U+2612>\n"
                                     "  100 254-1846 C <U+2612>\n"
                                     "  150 254-1846 D <U+2610> E\n"
                                     "  200 254-1846 F[3:#14840]\n");
    // Saved, the boxes go out as the text they show and come back the same.
    const std::filesystem::path saved = dir / "saved.docx";
    DocxExporter exporter(doc.get(), saved.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    Doc again = Open(saved);
    EXPECT_EQ(MainText(again.get()).substr(0, 18), u"A \u2610\rB \u2612\rC \u2612\rD \u2610 E\r");
}
