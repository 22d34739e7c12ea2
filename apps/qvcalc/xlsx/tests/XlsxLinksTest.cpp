// What a package says of names and links in its own terms goes back into the saved package:
// a defined name of one sheet stays that sheet's.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

std::string DefinedNameTags(const std::string& workbookXml)
{
    // Each definedName's opening tag, in order.
    std::string out;
    for (size_t at = workbookXml.find("<definedName "); at != std::string::npos;
         at = workbookXml.find("<definedName ", at + 1))
        out += workbookXml.substr(at, workbookXml.find('>', at) - at + 1) + "\n";
    return out;
}

} // namespace

// A name of one sheet went back as the workbook's: formulas of the other sheets then found it
// where the file's did not, and a second sheet's name of the same spelling could not follow.
TEST_F(Xlsx, ASheetsNameStaysThatSheets)
{
    struct Case {
        const char* what;
        const char* names;    // definedNames as the file has them
        const char* rename;   // the second sheet renamed before the save, or null
        const char* expected; // the saved definedName tags
        const char* peer;     // the names and sheets openpyxl finds
    } cases[] = {
        {"a name of the second sheet and one of the workbook",
         "<definedName name=\"Local\" localSheetId=\"1\">Two!$A$1</definedName>"
         "<definedName name=\"Book\">One!$B$2</definedName>",
         nullptr,
         "<definedName name=\"Book\">\n<definedName name=\"Local\" localSheetId=\"1\">\n",
         "[('Book', None), ('Local', 1)]"},
        {"a name of the first sheet naming the second's cells",
         "<definedName name=\"Across\" localSheetId=\"0\">Two!$A$1:$B$3</definedName>", nullptr,
         "<definedName name=\"Across\" localSheetId=\"0\">\n", "[('Across', 0)]"},
        {"its sheet renamed since: the workbook's",
         "<definedName name=\"Local\" localSheetId=\"1\">Two!$A$1</definedName>", "Other",
         "<definedName name=\"Local\">\n", "[('Local', None)]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = TempPath("scoped.xlsx");
        MakePackage(path, {"<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>",
                           "<sheetData><row r=\"1\"><c r=\"A1\"><v>2</v></c></row></sheetData>"},
                    {}, {}, std::string("<definedNames>") + c.names + "</definedNames>", {}, {"One", "Two"});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
        if (c.rename)
            wb->RenameSheet(1, Path16(c.rename).GetString());
        const std::string saved = TempPath("scoped-saved.xlsx");
        ASSERT_TRUE(wb->OnSaveDocument(Path16(saved)));
        Close(wb);
        const std::string book = PartText(saved, u"/xl/workbook.xml");
        EXPECT_EQ(DefinedNameTags(book), c.expected) << book;
        EXPECT_TRUE(ValidSml(book));
        if (HasOpenpyxl()) {
            const std::string out = Python("import openpyxl\n"
                                           "wb = openpyxl.load_workbook('" + saved + "')\n"
                                           "print(sorted((n.name, n.localSheetId) for n in wb.defined_names.definedName))\n");
            EXPECT_EQ(out, std::string(c.peer) + "\n");
        }
    }
}
