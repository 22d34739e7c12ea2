// The external links of a .docx over a save, each kind of link in each form of target: a
// hyperlink, a linked object and the attached template go back with their target byte for byte
// and External; a linked picture and a sub-document, which the document has no place for, are
// named by the save and not written half. Before, a linked object's target that was no file URL
// went back as "file:///" and its last segment, a hyperlink to an absolute path came back
// relative and one to a share as a file URL, and the other links were dropped without a word.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/OleTestObject.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxLinks.h"
#include "apps/qvwrite/docx/DocxSave.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/tests/FieldControlTesting.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Exceptions.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace docxtest;
using namespace oletest;

namespace {

enum class Fate { Kept, Named };

struct Kind {
    const char* name; // the relationship type's last segment
    Fate fate;
};

const Kind kKinds[] = {
    {"hyperlink", Fate::Kept},  {"oleObject", Fate::Kept}, {"attachedTemplate", Fate::Kept},
    {"image", Fate::Named},     {"subDocument", Fate::Named},
};

const std::u16string kForms[] = {
    u"http://host/book.xlsx", u"/etc/shadow", u"../../x/passwd", u"\\\\host\\share\\book.xlsx",
    u"file:///C:/docs/book.xlsx",
};

const char* kDrawingNs = "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                         "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                         "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"";

// The body of a document holding one link of the kind whose relationship id is `id`.
std::string BodyWith(const std::string& kind, const std::string& id)
{
    const std::string before = "<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r>";
    const std::string after = "<w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>";
    if (kind == "hyperlink")
        return before + "<w:hyperlink r:id=\"" + id + "\"><w:r><w:t>link</w:t></w:r></w:hyperlink>" + after;
    if (kind == "oleObject")
        return before +
               "<w:r><w:object xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
               "w:dxaOrig=\"2880\" w:dyaOrig=\"1440\"><v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" "
               "style=\"width:144pt;height:72pt\" o:ole=\"\"/><o:OLEObject Type=\"Link\" ProgID=\"QvTest.Embedded.1\" "
               "ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"_1\" r:id=\"" +
               id + "\"/></w:object></w:r>" + after;
    if (kind == "image")
        return before + "<w:r><w:drawing><wp:inline " + kDrawingNs +
               " distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"914400\" cy=\"914400\"/>"
               "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic><a:graphicData "
               "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic><pic:nvPicPr>"
               "<pic:cNvPr id=\"1\" name=\"p\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link=\"" +
               id +
               "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
               "<a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>"
               "</pic:spPr></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>" +
               after;
    if (kind == "subDocument")
        return before + after + "<w:p><w:subDoc r:id=\"" + id + "\"/></w:p>";
    return before + after; // the template: the settings name it
}

// A package of one link of the kind to the target.
std::filesystem::path LinkPackage(const std::filesystem::path& file, const std::string& kind, const std::u16string& target)
{
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    const std::u16string ct = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml", ct + u"document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    std::string id = "rIdNone";
    if (kind == "attachedTemplate") {
        pkgzip::Part* settings = pkg->create_part(u"/word/settings.xml", ct + u"settings+xml");
        main->relationships().add(settings, kRel + u"settings");
        const std::u16string rid = settings->relationships().add_external(pkgzip::URI(target), kRel + U16(kind))->id();
        WritePart(settings, Wrap("settings", "<w:attachedTemplate r:id=\"" + qvwin::ToUtf8(rid) + "\"/>"));
    } else {
        id = qvwin::ToUtf8(main->relationships().add_external(pkgzip::URI(target), kRel + U16(kind))->id());
    }
    WritePart(main, Wrap("document", "<w:body>" + BodyWith(kind, id) + "</w:body>"));
    pkg->commit();
    return file;
}

// Every external relationship of the saved package's parts, of the kind: (target, external).
std::vector<std::pair<std::u16string, bool>> LinksOf(const std::filesystem::path& file, const std::string& kind)
{
    std::vector<std::pair<std::u16string, bool>> out;
    auto pkg = pkgzip::zip_package(file.u16string());
    if (!pkg || !pkg->is_open())
        return out;
    std::vector<pkgzip::Relationships*> all{&pkg->relationships()};
    for (pkgzip::Part* part : pkg->parts())
        all.push_back(&part->relationships());
    for (pkgzip::Relationships* rels : all)
        for (std::size_t i = 0; i < rels->count(); ++i)
            if (const pkgzip::Relationship* r = rels->at(i); r && r->type().str() == kRel + U16(kind) &&
                                                            (r->mode() == pkgzip::target_mode::external || !r->target_part()))
                out.emplace_back(r->target_uri().str(), r->mode() == pkgzip::target_mode::external);
    return out;
}

class DocxLinks : public DrawingImport {
protected:
    static void SetUpTestSuite()
    {
        s_dir = std::filesystem::temp_directory_path() / ("qv_docx_links_" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        DrawingImport::SetUpTestSuite();
        s_cookie = RegisterTestClass();
        s_fields = qvcoretest::RegisterFieldControl(s_fieldCookie);
    }
    static void TearDownTestSuite()
    {
        qvcoretest::RevokeFieldControl(s_fieldCookie);
        CoRevokeClassObject(s_cookie);
        DrawingImport::TearDownTestSuite();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        DrawingImport::SetUp();
        if (IsSkipped())
            return;
        if (!s_fields)
            GTEST_SKIP() << "the field control is not built beside the tests";
        RegisterTestProgId();
    }
    void TearDown() override
    {
        RemoveTestProgId();
        Import::TearDown();
    }
    static inline DWORD s_cookie = 0, s_fieldCookie = 0;
    static inline bool s_fields = false;
    static inline std::u16string s_said; // what the save's messages said
    static inline std::filesystem::path s_dir;
};

TEST_F(DocxLinks, EveryLinkGoesBackAsReadOrIsNamedBySave)
{
    for (const Kind& kind : kKinds)
        for (const std::u16string& target : kForms) {
            SCOPED_TRACE(std::string(kind.name) + " -> " + qvwin::ToUtf8(target));
            int result = 0;
            Doc doc = Open(LinkPackage(dir / "links.docx", kind.name, target), &result);
            ASSERT_EQ(result, DocxImporter::Imported);
            const std::filesystem::path out = dir / "saved.docx";
            std::filesystem::remove(out);
            s_said.clear();
            qvmfc::SetMessageBoxHook([](LPCWSTR text, UINT, UINT) {
                s_said += std::u16string(text ? text : u"") + u"\n";
                return IDOK;
            });
            const BOOL saved = SaveDocxDocument(*doc, CString(out.u16string().c_str()));
            qvmfc::SetMessageBoxHook(nullptr);
            const std::u16string said = s_said;
            ASSERT_TRUE(saved);
            const auto links = LinksOf(out, kind.name);
            if (kind.fate == Fate::Kept) {
                ASSERT_EQ(links.size(), 1u) << qvwin::ToUtf8(said);
                EXPECT_EQ(links[0].first, target);
                EXPECT_TRUE(links[0].second) << "the mode External";
                EXPECT_EQ(said.find(target), std::u16string::npos) << qvwin::ToUtf8(said);
            } else {
                EXPECT_TRUE(links.empty()) << qvwin::ToUtf8(links.front().first);
                EXPECT_NE(said.find(CQVLinkTargets::KindName(U16(kind.name)) + u": " + target), std::u16string::npos)
                    << qvwin::ToUtf8(said);
            }
        }
}

// A link the user changed goes out in the document's own form (a path as a file URL): the target
// read was the old link's. One left as it was still goes out as read.
TEST_F(DocxLinks, AHyperlinkChangedSinceGoesOutInTheDocumentsForm)
{
    for (const bool change : {false, true}) {
        Doc doc = Open(LinkPackage(dir / "links.docx", "hyperlink", u"/etc/shadow"));
        CTextBody* body = doc->GetMainBody();
        GCell* cell = nullptr;
        for (int i = 0; i < body->GetTextLength() && !cell; ++i)
            if (auto* c = dynamic_cast<GCell*>(body->GetFieldAt(i)); c && !c->IsTail() && c->IsHyperlink())
                cell = c;
        ASSERT_NE(cell, nullptr);
        auto* item = dynamic_cast<CQVCell*>(cell->GetItem());
        ASSERT_NE(item, nullptr);
        if (change) {
            ASSERT_TRUE(hyperlinkcell::SetLink(*item, u"/home/u/notes.txt", u"link"));
        }
        const std::filesystem::path out = dir / "changed.docx";
        std::filesystem::remove(out);
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        const auto links = LinksOf(out, "hyperlink");
        ASSERT_EQ(links.size(), 1u);
        EXPECT_EQ(links[0].first, change ? u"file:///home/u/notes.txt" : u"/etc/shadow");
    }
}

// The saved package's part as text; empty when it is not there.
std::string PartText(const std::filesystem::path& file, const std::u16string& name)
{
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* part = pkg && pkg->is_open() ? pkg->part(name) : nullptr;
    auto stream = part ? part->stream() : nullptr;
    if (!stream)
        return {};
    std::string out(std::size_t(stream->size()), '\0');
    stream->seek(0);
    out.resize(stream->read(out.data(), out.size()));
    return out;
}

// A hyperlink read with a place inside its target (an id and an anchor, as Word writes a link to
// a page's section) goes back with both: the anchor was dropped, so the link led to the page's top.
TEST_F(DocxLinks, AHyperlinksPlaceInsideItsTargetGoesBackBesideIt)
{
    const std::filesystem::path file = dir / "anchored.docx";
    std::filesystem::remove(file);
    {
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                              u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        const std::string id = qvwin::ToUtf8(
            main->relationships().add_external(pkgzip::URI(u"http://host/article/"), kRel + u"hyperlink")->id());
        WritePart(main, Wrap("document", "<w:body><w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r><w:hyperlink r:id=\"" +
                                             id + "\" w:anchor=\"B67\"><w:r><w:t>the note</w:t></w:r></w:hyperlink>"
                                                  "<w:hyperlink r:id=\"" + id +
                                             "\"><w:r><w:t>the page</w:t></w:r></w:hyperlink></w:p></w:body>"));
        pkg->commit();
    }
    Doc doc = Open(file);
    const std::filesystem::path out = dir / "anchored-saved.docx";
    std::filesystem::remove(out);
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const auto links = LinksOf(out, "hyperlink");
    ASSERT_EQ(links.size(), 2u);
    for (const auto& [target, external] : links) {
        EXPECT_EQ(target, u"http://host/article/") << "the place stays out of the target";
        EXPECT_TRUE(external);
    }
    const std::string xml = PartText(out, u"/word/document.xml");
    EXPECT_EQ(std::count(xml.begin(), xml.end(), '#'), 0) << xml;
    const std::size_t at = xml.find("w:anchor=\"B67\"");
    ASSERT_NE(at, std::string::npos) << xml;
    EXPECT_EQ(xml.find("w:anchor=", at + 1), std::string::npos) << "the plain link has no place: " << xml;
    // The saved file reads back to the same address.
    Doc again = Open(out);
    std::vector<std::u16string> addresses;
    CTextBody* body = again->GetMainBody();
    for (int i = 0; i < body->GetTextLength(); ++i)
        if (auto* c = dynamic_cast<GCell*>(body->GetFieldAt(i)); c && !c->IsTail() && c->IsHyperlink())
            addresses.emplace_back(c->GetHyperlink().View());
    EXPECT_EQ(addresses, (std::vector<std::u16string>{u"http://host/article/#B67", u"http://host/article/"}));
}

// A footnote's hyperlink names a relationship of the notes' part: it was looked up among the main
// part's, so the link came back as plain words (or, where the main part had that id, with
// another target).
TEST_F(DocxLinks, AFootnotesHyperlinkIsReadFromTheNotesPartAndGoesBack)
{
    const std::filesystem::path file = dir / "noted.docx";
    std::filesystem::remove(file);
    {
        auto pkg = pkgzip::zip_package(file.u16string());
        const std::u16string ct = u"application/vnd.openxmlformats-officedocument.wordprocessingml.";
        pkgzip::Part* main = pkg->create_part(u"/word/document.xml", ct + u"document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        // The same id in both parts, to other targets.
        const std::string mainId = qvwin::ToUtf8(
            main->relationships().add_external(pkgzip::URI(u"http://host/main"), kRel + u"hyperlink")->id());
        pkgzip::Part* notes = pkg->create_part(u"/word/footnotes.xml", ct + u"footnotes+xml");
        main->relationships().add(notes, kRel + u"footnotes");
        const std::string noteId = qvwin::ToUtf8(
            notes->relationships().add_external(pkgzip::URI(u"http://host/noted"), kRel + u"hyperlink")->id());
        ASSERT_EQ(mainId, noteId);
        WritePart(notes, Wrap("footnotes", "<w:footnote w:id=\"1\"><w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r>"
                                           "<w:hyperlink r:id=\"" + noteId +
                                               "\"><w:r><w:t>A/32</w:t></w:r></w:hyperlink></w:p></w:footnote>"));
        WritePart(main, Wrap("document", "<w:body><w:p><w:hyperlink r:id=\"" + mainId +
                                             "\"><w:r><w:t>Main</w:t></w:r></w:hyperlink><w:r><w:footnoteReference "
                                             "w:id=\"1\"/></w:r></w:p></w:body>"));
        pkg->commit();
    }
    Doc doc = Open(file);
    const std::filesystem::path out = dir / "noted-saved.docx";
    std::filesystem::remove(out);
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    auto pkg = pkgzip::zip_package(out.u16string());
    pkgzip::Part* notes = pkg->part(u"/word/footnotes.xml");
    ASSERT_NE(notes, nullptr);
    std::vector<std::u16string> noteTargets;
    for (std::size_t i = 0; i < notes->relationships().count(); ++i)
        if (const pkgzip::Relationship* r = notes->relationships().at(i); r && r->mode() == pkgzip::target_mode::external)
            noteTargets.push_back(r->target_uri().str());
    EXPECT_EQ(noteTargets, std::vector<std::u16string>{u"http://host/noted"});
    const std::string xml = PartText(out, u"/word/footnotes.xml");
    EXPECT_NE(xml.find("<w:hyperlink"), std::string::npos) << xml;
    const auto links = LinksOf(out, "hyperlink");
    EXPECT_EQ(links.size(), 2u);
}

} // namespace
