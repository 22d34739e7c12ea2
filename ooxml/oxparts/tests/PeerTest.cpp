// Packages against outside programs: a workbook and a document written through the handlers open
// in python3-openpyxl, python3-docx and LibreOffice, and packages those programs write open here
// with every part and relationship and read through the handlers.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/sml/CT_Cell.h"
#include "oxcomplex/sml/CT_CellFormula.h"
#include "oxcomplex/sml/CT_Rst.h"
#include "oxcomplex/sml/CT_Row.h"
#include "oxcomplex/sml/CT_Sheet.h"
#include "oxcomplex/sml/CT_SheetData.h"
#include "oxcomplex/sml/CT_Sheets.h"
#include "oxcomplex/sml/CT_Workbook.h"
#include "oxcomplex/sml/CT_Worksheet.h"
#include "oxcomplex/wml/CT_Body.h"
#include "oxcomplex/wml/CT_Document.h"
#include "oxcomplex/wml/CT_P.h"
#include "oxcomplex/wml/CT_R.h"
#include "oxcomplex/wml/CT_Text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
namespace sml = msox::ooxml::sml::_2006::main;
namespace wml = msox::ooxml::wml::_2006::main;
using namespace xmlbind::impl;

// Used in both directions: the writers add it to the package so that outside programs can find the
// main part, and the reading tests look the main part up by it instead of by a fixed path.
const char16_t* k_rel_office = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
const char16_t* k_rel_sheet = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// Runs the command through the shell and returns all it printed. Because stderr is merged into
// stdout, a Python traceback lands in the returned text and shows up in the failed comparison. The
// string is passed on unescaped, so callers do their own quoting.
std::string run(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buffer;
    // Appends by the count read, not as a C string, since a block is not null-terminated and may
    // end in the middle of a line or a UTF-8 sequence.
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p))
        out.append(buffer.data(), n);
    // This is the wait status from pclose, not the bare exit code. Zero still means a normal exit
    // with code 0, which is the one value tested here.
    int rc = pclose(p);
    if (status)
        *status = rc;
    return out;
}

// Takes a full path and does not search PATH, which is why the commands below also name their
// programs by full path.
bool have(const char* program)
{
    return fs::exists(program);
}

// Tries the import in a real interpreter and judges by its status. The module name goes inside
// single quotes in the shell, so it must be a plain name.
bool python_has(const char* module)
{
    int rc = 0;
    run(std::string("/usr/bin/python3 -c 'import ") + module + "'", &rc);
    return rc == 0;
}

// Scratch folder for one test, removed when the object goes out of scope, including on a skip or a
// failed ASSERT. It reads the current test's name, so it must be created inside a running test.
// Packages declared after it are destroyed before the folder is removed.
struct Work {
    // The process id keeps runs of other builds on the machine out of each other's folders.
    fs::path dir = fs::temp_directory_path() / ("qv-peer-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                                "-" + std::to_string(::getpid()));
    Work() { fs::create_directories(dir); }
    ~Work() { fs::remove_all(dir); }
    std::u16string path(const char* name) const { return qvwin::FromUtf8((dir / name).string()); }
    // LibreOffice with a profile of its own, so that parallel runs do not meet.
    std::string soffice(const std::string& args) const
    {
        // The profile lies inside the scratch folder and goes away with it. The timeout ends a
        // hung conversion after 180 seconds; the output file is then missing and the checks on it
        // fail.
        return "/usr/bin/timeout 180 /usr/bin/soffice -env:UserInstallation=file://" + (dir / "profile").string() +
               " --headless --norestore " + args;
    }
};

// Saves a data object as a part of the package.
void save_part(IOSCOPE* io, pkgzip::Part* part, A_CT_base* root)
{
    ASSERT_TRUE(xmlbind::sax::save_element(io, nullptr, nullptr, root, *part->stream())) << xmlbind::sax::last_error();
}

// A one-sheet workbook written through the handlers: a number, a text and a formula.
void write_workbook(const std::u16string& path)
{
    IOSCOPE* io = msox::create_ioscope();
    CTSCOPE* ct = io->ct_scope();
    pkgzip::PackagePtr pkg = pkgzip::zip_package(path);
    pkgzip::Part* book = pkg->create_part(u"/xl/workbook.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
    pkgzip::Part* sheet = pkg->create_part(u"/xl/worksheets/sheet1.xml", u"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
    pkg->relationships().add(book, k_rel_office);
    // The relationship must exist before the workbook is filled in, because its id is what ties
    // the sheet entry to the sheet part. The openpyxl test below follows the same link backwards.
    pkgzip::Relationship* rel = book->relationships().add(sheet, k_rel_sheet);

    auto* wb = sml::C_CT_Workbook::create(ct);
    auto* s = wb->new_sheets()->append_sheet();
    s->set_name(xmlbind::opt_string(u"Data"));
    s->set_sheetId(xmlbind::opt_u32(1));
    s->set_id(xmlbind::opt_string(rel->id()));
    save_part(io, book, wb);

    auto* ws = sml::C_CT_Worksheet::create(ct);
    auto* row = ws->new_sheetData()->append_row();
    row->set_r(xmlbind::opt_u32(1));
    auto* a1 = row->append_c();
    a1->set_r(xmlbind::opt_string(u"A1"));
    // Cell values are held as text, so the number is given as the string that goes into the XML.
    a1->new_v()->set_value(xmlbind::opt_string(u"41.5"));
    auto* b1 = row->append_c();
    b1->set_r(xmlbind::opt_string(u"B1"));
    b1->set_t(xmlbind::opt_u32(7)); // inlineStr
    // The text sits inside the cell itself, so the package needs no shared strings part. The
    // accented letter checks the encoding on the way out.
    b1->new_is()->new_t()->set_value(xmlbind::opt_string(u"h\u00e9llo"));
    auto* c1 = row->append_c();
    c1->set_r(xmlbind::opt_string(u"C1"));
    // The formula is stored without a leading equals sign and without a cached result, so a reader
    // that wants the value has to calculate it.
    c1->new_f()->set_text(xmlbind::opt_string(u"A1*2"));
    save_part(io, sheet, ws);
    // Only the lowest bit of the result is checked; other bits may be set without failing the
    // test.
    ASSERT_EQ(pkg->commit() & 1, 1);
    io->destroy();
}

void write_document(const std::u16string& path)
{
    IOSCOPE* io = msox::create_ioscope();
    pkgzip::PackagePtr pkg = pkgzip::zip_package(path);
    pkgzip::Part* part = pkg->create_part(u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(part, k_rel_office);
    auto* doc = wml::C_CT_Document::create(io->ct_scope());
    for (const char16_t* text : {u"First paragraph", u"Second \u00e9t\u00e9"}) {
        auto* t = doc->new_body()->append_p()->append_r()->append_t();
        t->set_text(xmlbind::opt_string(text));
    }
    save_part(io, part, doc);
    ASSERT_EQ(pkg->commit() & 1, 1);
    io->destroy();
}

TEST(Peers, WorkbookWrittenHereOpensInOpenpyxlAndLibreOffice)
{
    if (!have("/usr/bin/python3") || !python_has("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    Work w;
    write_workbook(w.path("book.xlsx"));
    // The Python code is in double quotes for the shell and uses single quotes for its own
    // strings, so the path must contain neither. openpyxl returns the formula rather than a value
    // by default and puts the equals sign back, hence =A1*2.
    std::string out = run("/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.load_workbook('" + (w.dir / "book.xlsx").string() +
                          "'); ws = wb['Data']; print(ws['A1'].value, ws['B1'].value, ws['C1'].value)\"");
    EXPECT_EQ(out, "41.5 h\xC3\xA9llo =A1*2\n");
    // The openpyxl check has already run by this point, so a failure there still counts even
    // though the rest is skipped.
    if (!have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    run(w.soffice("--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76' --outdir " + w.dir.string() + " " + (w.dir / "book.xlsx").string()));
    // If the conversion failed there is no file to open, the line stays empty and the comparison
    // fails.
    std::ifstream csv(w.dir / "book.csv");
    std::string line;
    std::getline(csv, line);
    // The last field proves that LibreOffice calculated the formula: 41.5 * 2 = 83, a number that
    // is nowhere in the package.
    EXPECT_EQ(line, "41.5,h\xC3\xA9llo,83");
}

TEST(Peers, DocumentWrittenHereOpensInPythonDocxAndLibreOffice)
{
    if (!have("/usr/bin/python3") || !python_has("docx"))
        GTEST_SKIP() << "python3-docx is not installed";
    Work w;
    write_document(w.path("doc.docx"));
    // Joining with a bar shows both the paragraph count and their order in a single string.
    std::string out = run("/usr/bin/python3 -c \"import docx; d = docx.Document('" + (w.dir / "doc.docx").string() +
                          "'); print('|'.join(p.text for p in d.paragraphs))\"");
    EXPECT_EQ(out, "First paragraph|Second \xC3\xA9t\xC3\xA9\n");
    if (!have("/usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed";
    run(w.soffice("--convert-to pdf --outdir " + w.dir.string() + " " + (w.dir / "doc.docx").string()));
    EXPECT_TRUE(fs::exists(w.dir / "doc.pdf"));
}

// Every entry a zip listing shows (folders aside), and each .rels's relationship count.
std::string listing(const fs::path& file)
{
    // The pattern ends in a space so that the enclosing Relationships element is not counted. The
    // names come first, then lines such as "_rels/.rels 3"; our_listing must produce exactly this
    // layout.
    return run("/usr/bin/python3 -c \"import zipfile, re; z = zipfile.ZipFile('" + file.string() +
               "'); print('\\n'.join(sorted(n for n in z.namelist() if not n.endswith('/'))));"
               " print('\\n'.join('%s %d' % (n, len(re.findall(r'<Relationship ', z.read(n).decode()))) "
               "for n in sorted(z.namelist()) if n.endswith('.rels')))\"");
}

// Builds the same text as listing from the opened package, so a lost part or relationship appears
// as a differing line. The content types entry is added by hand because it is not a part.
std::string our_listing(const pkgzip::PackagePtr& p)
{
    std::set<std::string> names{"[Content_Types].xml"};
    std::vector<std::string> rels;
    auto rels_of = [&](const std::string& part, const pkgzip::Relationships& r) {
        if (!r.count())
            return;
        // With no slash, rfind gives npos and npos + 1 wraps to 0, so the package itself (empty
        // name) yields "_rels/.rels". "xl/workbook.xml" yields "xl/_rels/workbook.xml.rels".
        auto slash = part.rfind('/');
        std::string name = part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
        names.insert(name);
        rels.push_back(name + " " + std::to_string(r.count()));
    };
    rels_of("", p->relationships());
    for (pkgzip::Part* part : p->parts()) {
        std::string n = qvwin::ToUtf8(part->name().full_no_lead_slash());
        names.insert(n);
        rels_of(n, part->relationships());
    }
    // The names are already ordered by the set; sorting the counts too makes the result
    // independent of the order in which parts() returns them.
    std::sort(rels.begin(), rels.end());
    std::string out;
    for (const auto& n : names)
        out += n + "\n";
    for (const auto& r : rels)
        out += r + "\n";
    return out;
}

// Loads a part of the package into a data object of the type; null on failure.
A_CT_base* load_part(IOSCOPE* io, pkgzip::Part* part, std::uint32_t type)
{
    A_CT_base* root = io->ct_scope()->create_object(type);
    // A null part is caught before its stream is touched. The object comes from the scope passed
    // in, so callers keep that scope until they have finished reading.
    return part && xmlbind::sax::load_element_here(io, nullptr, *part->stream(), root) ? root : nullptr;
}

TEST(Peers, PackagesWrittenByOpenpyxlAndPythonDocxOpenHere)
{
    if (!have("/usr/bin/python3") || !python_has("openpyxl") || !python_has("docx"))
        GTEST_SKIP() << "python3-openpyxl and python3-docx are needed";
    Work w;
    fs::path xlsx = w.dir / "py.xlsx", docx_file = w.dir / "py.docx";
    // The three cells lie on a diagonal, one in each row, which fixes the positions used in the
    // lookups below.
    run("/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'S'; "
        "ws['A1'] = 7; ws['B2'] = 'text'; ws['C3'] = '=A1+1'; wb.create_sheet('T'); wb.save('" + xlsx.string() + "')\"");
    run("/usr/bin/python3 -c \"import docx; d = docx.Document(); d.add_paragraph('Hello peer'); d.add_heading('H', 1); "
        "d.save('" + docx_file.string() + "')\"");
    for (const fs::path& file : {xlsx, docx_file}) {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(file.string()));
        ASSERT_TRUE(p && p->is_open()) << file << ": " << (p ? p->error() : "");
        EXPECT_EQ(our_listing(p), listing(file)) << file;
        for (pkgzip::Part* part : p->parts()) {
            ASSERT_NE(part->stream(), nullptr) << qvwin::ToUtf8(part->name().str());
            EXPECT_FALSE(part->content_type().empty()) << qvwin::ToUtf8(part->name().str());
        }
    }
    // The main parts read through the handlers.
    IOSCOPE* io = msox::create_ioscope();
    pkgzip::PackagePtr book = pkgzip::zip_package(qvwin::FromUtf8(xlsx.string()));
    pkgzip::Part* wb_part = book->relationships().first_of_type(k_rel_office)->target_part();
    auto* wb = static_cast<sml::C_CT_Workbook*>(load_part(io, wb_part, msox::ids::sml::CT_Workbook));
    ASSERT_NE(wb, nullptr) << xmlbind::sax::last_error();
    ASSERT_EQ(wb->get_sheets()->sheet_count(), 2u);
    auto* first = wb->get_sheets()->sheet_at(0);
    EXPECT_EQ(first->get_name().value, u"S");
    // Goes from the sheet entry's relationship id to the part, the way the format links them, so
    // the test does not depend on the file names openpyxl picks.
    pkgzip::Part* sheet_part = wb_part->relationships().by_id(first->get_id().value)->target_part();
    auto* ws = static_cast<sml::C_CT_Worksheet*>(load_part(io, sheet_part, msox::ids::sml::CT_Worksheet));
    ASSERT_NE(ws, nullptr) << xmlbind::sax::last_error();
    auto* a1 = ws->get_sheetData()->row_at(0)->c_at(0);
    EXPECT_EQ(a1->get_v()->get_value().value, u"7");
    // Both indexes are positions in the file, not cell references. Row 3 is the third row written,
    // and C3 is its first cell because openpyxl leaves out the empty ones before it.
    auto* c3 = ws->get_sheetData()->row_at(2)->c_at(0);
    EXPECT_EQ(c3->get_f()->get_text().value, u"A1+1");
    pkgzip::PackagePtr doc = pkgzip::zip_package(qvwin::FromUtf8(docx_file.string()));
    pkgzip::Part* doc_part = doc->relationships().first_of_type(k_rel_office)->target_part();
    auto* d = static_cast<wml::C_CT_Document*>(load_part(io, doc_part, msox::ids::wml::CT_Document));
    ASSERT_NE(d, nullptr) << xmlbind::sax::last_error();
    // A lower bound, covering the added paragraph and the heading while leaving room for anything
    // else python-docx puts in the body.
    EXPECT_GE(d->get_body()->count(), 2u);
    io->destroy();
}

TEST(Peers, PackagesWrittenByLibreOfficeOpenHere)
{
    // Python is needed as well, because listing uses its zipfile module.
    if (!have("/usr/bin/soffice") || !have("/usr/bin/python3"))
        GTEST_SKIP() << "LibreOffice is not installed";
    Work w;
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before LibreOffice starts.
    std::ofstream(w.dir / "in.csv") << "1,2\nx,=A1+B1\n";
    std::ofstream(w.dir / "in.txt") << "A line of text\n";
    run(w.soffice("--convert-to xlsx --outdir " + w.dir.string() + " " + (w.dir / "in.csv").string()));
    run(w.soffice("--convert-to docx --outdir " + w.dir.string() + " " + (w.dir / "in.txt").string()));
    IOSCOPE* io = msox::create_ioscope();
    for (const char* name : {"in.xlsx", "in.docx"}) {
        fs::path file = w.dir / name;
        // The output of the conversions is not looked at, so this is where a failed one is
        // noticed.
        ASSERT_TRUE(fs::exists(file)) << name;
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(file.string()));
        ASSERT_TRUE(p->is_open()) << p->error();
        EXPECT_EQ(our_listing(p), listing(file)) << name;
        pkgzip::Part* main = p->relationships().first_of_type(k_rel_office)->target_part();
        ASSERT_NE(main, nullptr);
        // The root type has to match the main part: a workbook for in.xlsx, a document for
        // in.docx.
        std::uint32_t type = std::string(name) == "in.xlsx" ? msox::ids::sml::CT_Workbook : msox::ids::wml::CT_Document;
        EXPECT_NE(load_part(io, main, type), nullptr) << name << ": " << xmlbind::sax::last_error();
    }
    io->destroy();
}

} // namespace
