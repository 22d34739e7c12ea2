// Packages for the import tests, built from XML texts through the package library, and documents
// to import into.
#pragma once

#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "apps/qvwrite/docx/DocxOpen.h"

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "support/pkgzip/Package.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>
#include <vector>

namespace docxtest {

inline const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const std::u16string kRel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Python lines for python3-docx scripts: field(p, instr) appends a complex field whose saved
// result is "9" to paragraph p.
inline const char* kPythonField = "from docx.oxml import OxmlElement\n"
                                  "from docx.oxml.ns import qn\n"
                                  "def field(p, instr):\n"
                                  "    for kind in ('begin', 'instr', 'separate', 'text', 'end'):\n"
                                  "        r = p.add_run()\n"
                                  "        if kind == 'instr':\n"
                                  "            e = OxmlElement('w:instrText'); e.set(qn('xml:space'), 'preserve'); e.text = ' ' + instr + ' '\n"
                                  "        elif kind == 'text':\n"
                                  "            e = OxmlElement('w:t'); e.text = '9'\n"
                                  "        else:\n"
                                  "            e = OxmlElement('w:fldChar'); e.set(qn('w:fldCharType'), kind)\n"
                                  "        r._r.append(e)\n";

inline std::u16string U16(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// A word-processing package: the document part and the parts it relates to, each as XML text.
struct PackageParts {
    std::string document;                         // the body's inner XML, or a whole part when it starts with "<?xml"
    std::map<std::string, std::string> related;   // relationship type (last segment) -> part XML
    std::map<std::string, std::string> headers;   // relationship id -> header or footer part XML
    bool mainRelationship = true;
    std::u16string mainType = kRel + u"officeDocument";
};

inline std::string Wrap(const std::string& root, const std::string& inner)
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:") + root + " xmlns:w=\"" + kW +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" + inner + "</w:" +
           root + ">";
}

inline void WritePart(pkgzip::Part* part, const std::string& xml)
{
    auto s = part->stream();
    s->seek(0);
    s->write(xml);
}

inline std::filesystem::path WritePackage(const std::filesystem::path& file, const PackageParts& parts)
{
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    const std::u16string ct = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml", ct + u"document.main+xml");
    if (parts.mainRelationship)
        pkg->relationships().add(main, parts.mainType);
    int n = 0;
    for (const auto& [type, xml] : parts.related) {
        pkgzip::Part* part = pkg->create_part(u"/word/" + U16(type) + U16(std::to_string(n++)) + u".xml",
                                              u"application/xml");
        WritePart(part, xml);
        main->relationships().add(part, kRel + U16(type));
    }
    // Header and footer parts: "{name}" in the document becomes their relationship id.
    std::string document = parts.document.rfind("<?xml", 0) == 0
                               ? parts.document
                               : Wrap("document", "<w:body>" + parts.document + "</w:body>");
    for (const auto& [name, xml] : parts.headers) {
        pkgzip::Part* part = pkg->create_part(u"/word/" + U16(name) + u".xml", u"application/xml");
        WritePart(part, xml);
        const std::u16string& id = main->relationships().add(part, kRel + u"header")->id();
        const std::string key = "{" + name + "}";
        for (size_t at; (at = document.find(key)) != std::string::npos;)
            document.replace(at, key.size(), std::string(id.begin(), id.end()));
    }
    WritePart(main, document);
    pkg->commit();
    return file;
}

class Import : public qvwtest::WriteTest {
protected:
    struct Closer {
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;

    void SetUp() override
    {
        WriteTest::SetUp();
        // One folder a process: test runs of other checkouts share the temporary folder.
        dir = std::filesystem::temp_directory_path() /
              ("qv_docx_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        WriteTest::TearDown();
    }

    // Imports a file into a new document; result receives Import's answer.
    Doc Open(const std::filesystem::path& file, int* result = nullptr)
    {
        Doc doc(new CWDocument);
        DocxImporter importer(doc.get(), file.u16string());
        const int r = importer.Import();
        if (result)
            *result = r;
        return doc;
    }
    Doc OpenParts(const PackageParts& parts, int* result = nullptr)
    {
        return Open(WritePackage(dir / "t.docx", parts), result);
    }

    static std::u16string MainText(CWDocument* doc) { return doc->GetMainBody()->GetText(); }

    std::filesystem::path dir;
};

// Imports laid out in the layout test font, opened through the document's own open as the
// program opens them; skipped where the font cannot be made.
class LayoutImport : public Import {
protected:
    void SetUp() override
    {
        Import::SetUp();
        if (!qvwtest::AddLayoutTestFont())
            GTEST_SKIP() << "python3-fonttools is missing: no test font";
        InstallDocxReader();
    }
    void TearDown() override
    {
        CWDocument::docxReader = nullptr;
        CWDocument::docxWriter = nullptr;
        Import::TearDown();
    }
};

// A body's text as it reads in order: each table object with its paragraph mark gives way to
// its real cells' texts, each closed by a paragraph mark. Every character remembers the body
// and position it comes from.
// The body's text in reading order, tables' cells in line, list labels left out.
struct FlowText {
    explicit FlowText(CTextBody* body) { Add(body, true); }
    const GFontStyle& FontAt(size_t i) const { return from[i].first->GetFontStyleAt(from[i].second); }

    std::u16string text;
    std::vector<std::pair<CTextBody*, int>> from;

private:
    void Add(CTextBody* body, bool whole)
    {
        const int length = body->GetTextLength() - (whole ? 1 : 3);
        for (int i = 0; i < length; ++i) {
            // List labels show their list's number, no text of the file.
            if (body->GetListFieldAt(i))
                continue;
            GField* f = body->GetTableFieldAt(i);
            if (!f) {
                text += body->GetCharAt(i);
                from.emplace_back(body, i);
                continue;
            }
            for (TableRow* row : static_cast<GFieldTable*>(f)->m_pTable->m_rows)
                for (CTableItem* item : row->m_items)
                    if (item->m_nKind == CTableItem::RealCell && item->GetCell()->GetContent()) {
                        CTextBody* cell = item->GetCell()->GetContent()->GetBody();
                        Add(cell, false);
                        text += u'\r';
                        from.emplace_back(cell, std::max(cell->GetTextLength() - 3, 0));
                    }
            if (i + 1 < length && body->GetCharAt(i + 1) == 13)
                ++i;
        }
    }
};

// The import tests whose documents hold drawing objects: the drawing servers and one drawing-object
// session for the suite.
using DrawingImport = qvwtest::DrawingServersTest<Import>;

} // namespace docxtest
