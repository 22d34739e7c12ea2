// Embedded OLE objects of .docx files: a w:object's o:OLEObject opens as an OLE object of a class
// the suite's registry knows, loaded from its embedding part; other objects show their picture.
// On save an embedded object goes out as a w:object with its storage in an embedding part,
// which python3-olefile, LibreOffice and xmllint accept.
#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/OleTestObject.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOle.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Registry.h"

#include "cmake/QvPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace docxtest;
using namespace oletest;

namespace {

using namespace qvo;

// Runs the command in a shell and returns what it printed, read in blocks of up to 512 bytes until
// fread gives 0. Bytes are appended by count, so an unzipped embedding with zero bytes comes
// through whole. Standard error is captured where the command itself redirects it, and the exit
// status is dropped: a command that fails to start or prints nothing gives an empty string, so
// callers must judge by the text or by the files left behind.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// True when the shell reports exit status 0. Tests use it in two ways: inside an if, for a peer
// program whose checks are left out when it is not installed, and inside ASSERT_TRUE, for unzip,
// which the tests cannot do without.
bool Have(const std::string& check) { return std::system(check.c_str()) == 0; }

// A compound file of the class holding payload in "Contents", as another program would embed it.
std::vector<char> Embedding(const std::filesystem::path& file, const CLSID& clsid, const std::string& payload)
{
    // The compound file is made on disk and read back as bytes, because the package part needs its
    // raw content. STGM_CREATE replaces a file of the same name, so a loop over cases can pass the
    // same path each time.
    IStorage* storage = nullptr;
    EXPECT_EQ(StgCreateDocfile(file.u16string().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               &storage),
              S_OK);
    if (!storage)
        return {};
    // The class id stored here is separate from the ProgID in the document's XML. Tests rely on
    // that to make the two agree or disagree.
    WriteClassStg(storage, clsid);
    IStream* s = nullptr;
    storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    s->Write(payload.data(), ULONG(payload.size()), nullptr);
    // The stream is released first, then the storage is committed and released. The storage is
    // opened for exclusive access, so reading the file before this point could fail or give an
    // incomplete compound file.
    s->Release();
    storage->Commit(0);
    storage->Release();
    std::ifstream in(file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// One object as the tests see it: its payload when it is a test object, its mode and box.
struct SeenObject {
    // Set when the object's "ole" decorator yields a COM object; a picture standing in for the
    // object leaves it false.
    bool ole = false;
    // Stays empty when the COM object is not a TestObject, so compare it together with ole.
    std::string payload;
    // The placeholder's mode, or -1 for an anchor that has no holder.
    INT mode = -1;
    // In tenths of a millimetre: 144 pt is 2 inches or 50.8 mm, so a width of 508.
    DRect rect{};
};

// Splits its set-up by lifetime. The registry store and the COM class object are made once for the
// suite, while the test ProgID is added before each test and taken out after it, so a test starts
// with the ProgID registered whatever the one before it did.
class DocxOle : public DrawingImport {
protected:
    static void SetUpTestSuite()
    {
        // A registry store of this process's own: the tests add and take out the test ProgID,
        // which would race with the same tests run beside them in other processes.
        s_dir = std::filesystem::temp_directory_path() / ("qv_docx_ole_" + std::to_string(::getpid()));
        // The directory exists and QV_CONFIG_DIR points to it before the base suite's set-up and
        // the class registration run. Set later, the variable would leave those two steps working
        // without this process's own store.
        std::filesystem::create_directories(s_dir);
        ::setenv("QV_CONFIG_DIR", s_dir.c_str(), 1);
        DrawingImport::SetUpTestSuite();
        s_cookie = RegisterTestClass();
    }
    static void TearDownTestSuite()
    {
        // Undone in reverse order: the class object is revoked while the base suite's environment
        // still stands, and the store's directory goes last, once nothing here points to it.
        CoRevokeClassObject(s_cookie);
        DrawingImport::TearDownTestSuite();
        ::unsetenv("QV_CONFIG_DIR");
        // With an error code remove_all reports a failure instead of throwing, so a leftover
        // directory does not turn into a failed suite.
        std::error_code ec;
        std::filesystem::remove_all(s_dir, ec);
    }
    void SetUp() override
    {
        DrawingImport::SetUp();
        // The base set-up can skip the test, and GTEST_SKIP there ends just that function. Without
        // this check the rest of the set-up would run for a test that will not.
        if (IsSkipped())
            return;
        // Cleared before each test because a failed ASSERT returns from the test at once: one that
        // stops between setting the flag and clearing it would make the saves of later tests fail
        // too.
        g_refuseSave = false;
        RegisterTestProgId();
    }
    void TearDown() override
    {
        RemoveTestProgId();
        Import::TearDown();
    }

    // The anchored objects of the main text, in text order.
    static std::vector<SeenObject> Objects(CWDocument* doc)
    {
        std::vector<SeenObject> out;
        CTextBody* body = doc->GetMainBody();
        // An anchor is a field at a single text position, the \x01 seen in MainText. Walking the
        // positions in order therefore gives the objects in text order, and the tests index the
        // result on that basis.
        for (int i = 0; i < body->GetTextLength(); ++i) {
            GField* f = body->GetFieldAt(i);
            if (!f || f->m_nKind != GField::Anchor)
                continue;
            auto* anchor = static_cast<GFieldAnchor*>(f);
            SeenObject seen;
            if (!anchor->impl)
                continue;
            // An anchor without an impl has been passed over by now, so the result's size counts
            // the anchors that really hold something.
            seen.mode = anchor->impl->holder ? anchor->impl->holder->mode : -1;
            TPtr<I_the_object> object = query<I_the_object>(anchor->impl->object());
            if (TPtr<I_anchor> a = query<I_anchor>(anchor->impl->object()))
                seen.rect = a->get_rect(doc->context);
            TPtr<zoo::ole::I_ole_object> ole =
                object ? query<zoo::ole::I_ole_object>(object->find_decorator(doc->context, u"ole"))
                       : TPtr<zoo::ole::I_ole_object>();
            if (IOleObject* com = ole ? ole->get_com_object() : nullptr) {
                seen.ole = true;
                // The cast can reach the test's own C++ class because the object lives in this
                // process. For a COM object of another class it gives null and the payload is left
                // empty.
                if (auto* test = dynamic_cast<TestObject*>(com))
                    seen.payload = test->payload;
            }
            out.push_back(seen);
        }
        return out;
    }

    // A new test object holding payload at the end of the main text, 50.8 x 25.4 mm.
    static void InsertObject(CWDocument* doc, const std::string& payload, INT mode, double x = 0, double y = 0)
    {
        // The item gets its stored object first, then the payload and the extent, and only then is
        // it wrapped in a drawing object and anchored in the text. ASSERT in this void helper ends
        // the helper alone, so callers check the number of objects afterwards.
        auto* item = new zoo::ole::IMP_client_item(doc);
        ASSERT_TRUE(item->create_stored_item_link(kClass, nullptr));
        dynamic_cast<TestObject*>(item->com_object())->payload = payload;
        // The extent is in points and the rectangle below in tenths of a millimetre. Both describe
        // the same box: 144 x 72 pt is 508 x 254.
        item->set_extent_pt({144, 72});
        TPtr<I_the_object> object = zoo::create_ole(doc->context, {x, y, x + 508, y + 254}, item);
        ASSERT_TRUE(object);
        CTextBody* body = doc->GetMainBody();
        // The position is taken from the text's length at each call, so a second object lands
        // after the first. The round-trip test depends on that order when it expects "first
        // object" in the lower-numbered embedding part.
        ASSERT_NE(wdraw::InsertDrawingObject(*body, body->GetTextLength() - 3, query<I_entity>(object), mode), nullptr);
    }

    // A package whose text holds object (a w:object's inner XML) between two words, with the
    // embedding bytes and a PNG picture related where the XML says rIdOle and rIdImg.
    // A link's source, when given, is related as rIdLink, external.
    std::filesystem::path ObjectPackage(const std::string& object, const std::vector<char>& embedding,
                                        const std::u16string& linkTarget = {})
    {
        const std::filesystem::path file = dir / "object.docx";
        // Tests that loop over cases build this package again at the same path. Removing the file
        // makes each package start empty instead of opening the one left by the case before.
        std::filesystem::remove(file);
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* bin = pkg->create_part(u"/word/embeddings/oleObject1.bin",
                                             u"application/vnd.openxmlformats-officedocument.oleObject");
        bin->stream()->seek(0);
        bin->stream()->write(embedding.data(), embedding.size());
        // The relationship's id is chosen by the package when the part is added, so it is kept
        // here and put into the XML further down.
        const std::u16string oleId = main->relationships().add(bin, kRel + u"oleObject")->id();
        const std::filesystem::path png = dir / "red.png";
        // The picture is 20 x 10 pixels, the same 2:1 proportion as the 144 x 72 pt shape that
        // shows it.
        Output("/usr/bin/convert -size 20x10 xc:red '" + png.string() + "' 2>/dev/null");
        std::ifstream in(png, std::ios::binary);
        const std::string picture((std::istreambuf_iterator<char>(in)), {});
        pkgzip::Part* image = pkg->create_part(u"/word/media/image1.png", u"image/png");
        image->stream()->seek(0);
        image->stream()->write(picture);
        const std::u16string imageId = main->relationships().add(image, kRel + u"image")->id();
        // With no link target the id becomes rIdNone, a name no relationship is added under here.
        // XML that mentions rIdLink then refers to nothing instead of to another part.
        const std::u16string linkId =
            linkTarget.empty() ? u"rIdNone"
                               : main->relationships().add_external(pkgzip::URI(linkTarget), kRel + u"oleObject")->id();
        // The names the XML uses become the ids the package gave.
        std::string xml = object;
        // Each placeholder is replaced wherever it occurs, searching from the start of the text
        // every time. The search ends because an id the package gives does not itself contain the
        // placeholder it replaces. Ids are narrowed character by character, which holds for ASCII.
        for (const auto& [name, id] : {std::pair{std::string("rIdOle"), oleId}, std::pair{std::string("rIdImg"), imageId},
                                       std::pair{std::string("rIdLink"), linkId}})
            for (size_t at; (at = xml.find(name)) != std::string::npos;)
                xml.replace(at, name.size(), std::string(id.begin(), id.end()));
        // The object gets a run of its own between "Before " and " after", which is why the tests
        // expect "Before \x01 after" as the main text. The original size is given in twips: 2880 x
        // 1440 is 144 x 72 pt, the same as the usual shape's.
        WritePart(main, Wrap("document", "<w:body><w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:r>"
                                         "<w:object xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                                         "xmlns:o=\"urn:schemas-microsoft-com:office:office\" w:dxaOrig=\"2880\" "
                                         "w:dyaOrig=\"1440\">" +
                                             xml + "</w:object></w:r><w:r><w:t xml:space=\"preserve\"> after</w:t>"
                                                      "</w:r></w:p></w:body>"));
        pkg->commit();
        return file;
    }

    // The token from the class registration; the suite's tear-down needs it to revoke the class
    // object.
    static inline DWORD s_cookie = 0;
    static inline std::filesystem::path s_dir;
};

// The id here equals the ShapeID that OleElement writes, which ties the object to this shape.
// rIdImg is a placeholder that ObjectPackage turns into the picture's relationship id. The style's
// 144 x 72 pt is what the tests look for as 508 x 254.
const std::string kShape = "<v:shape id=\"_x0000_i1025\" type=\"#_x0000_t75\" style=\"width:144pt;height:72pt\" "
                           "o:ole=\"\"><v:imagedata r:id=\"rIdImg\" o:title=\"\"/></v:shape>";

// Callers pass the attributes a case varies, such as the type, the ProgID and the relationship id.
// The ShapeID and the aspect are fixed, so an object needing another aspect has to be written out
// in full.
std::string OleElement(const std::string& attributes)
{
    return "<o:OLEObject " + attributes + " ShapeID=\"_x0000_i1025\" DrawAspect=\"Content\" ObjectID=\"_1\"/>";
}

// An object of a class the registry knows opens as that object, loaded from its embedding, in
// the line and of its shape's size; the words around stay.
TEST_F(DocxOle, AnEmbeddedObjectOfAKnownClassOpensLoadedFromItsPart)
{
    // The payload's path is the point of the test: Embedding writes it into the "Contents" stream,
    // the package carries those bytes as a part, and the opened object has to hold the same words.
    // An object created new from its ProgID alone would not have them.
    const std::filesystem::path file = ObjectPackage(
        kShape + OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdOle\""),
        Embedding(dir / "e.bin", kClass, "kept words"));
    Doc doc = Open(file);
    const std::vector<SeenObject> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0].ole);
    EXPECT_EQ(objects[0].payload, "kept words");
    EXPECT_EQ(objects[0].mode, CWPlaceHolder::InLine);
    EXPECT_NEAR(objects[0].rect.x1 - objects[0].rect.x0, 508, 1); // 144 pt
    EXPECT_NEAR(objects[0].rect.y1 - objects[0].rect.y0, 254, 1);
    EXPECT_EQ(MainText(doc.get()), u"Before \x01 after\r\f");
}

// The object takes the shape its ShapeID names, not merely the first one in the w:object.
TEST_F(DocxOle, AnObjectTakesTheShapeItsShapeIdNames)
{
    // This shape comes first in the w:object and measures 36 x 36 pt, which would give a box of
    // 127 x 127. A box of 508 x 254 therefore shows that the shape was picked by its id.
    const std::string other = "<v:shape id=\"_x0000_i1024\" type=\"#_x0000_t75\" style=\"width:36pt;height:36pt\"/>";
    const std::filesystem::path file = ObjectPackage(
        other + kShape + OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdOle\""),
        Embedding(dir / "e.bin", kClass, "named"));
    Doc doc = Open(file);
    const std::vector<SeenObject> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(objects[0].ole);
    EXPECT_NEAR(objects[0].rect.x1 - objects[0].rect.x0, 508, 1); // 144 pt, the named shape's
    EXPECT_NEAR(objects[0].rect.y1 - objects[0].rect.y0, 254, 1);
}

// Objects that cannot run here give no OLE object; the shape's picture stands in and the text
// goes on.
TEST_F(DocxOle, ObjectsThatCannotRunHereShowTheirPicture)
{
    // The element and the stored class are set apart from each other, so a case can spoil one and
    // leave the other right. With damaged set, the embedding's bytes are overwritten before
    // packaging.
    struct Case {
        const char* name;
        std::string ole;
        CLSID stored;
        bool damaged;
    };
    // Each case departs from a working embedded object in one respect, so a failure points to the
    // check concerned. The first, for example, stores the known class under an unknown ProgID, and
    // the second does the reverse.
    const std::vector<Case> cases = {
        {"unknown ProgID", OleElement("Type=\"Embed\" ProgID=\"No.Such.Server\" r:id=\"rIdOle\""), kClass, false},
        {"a storage of another class", OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdOle\""),
         kOtherClass, false},
        {"a link related to a part, not to a file", OleElement("Type=\"Link\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdOle\""), kClass,
         false},
        {"no relationship id", OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\""), kClass, false},
        {"a missing relationship", OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdNone\""), kClass,
         false},
        {"no compound file", OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdOle\""), kClass, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes = Embedding(dir / "e.bin", c.stored, "x");
        // The length stays the same and every byte becomes Z, so the part is present and not empty
        // but no longer begins with a compound file's signature.
        if (c.damaged)
            bytes.assign(bytes.size(), 'Z');
        int result = 0;
        Doc doc = Open(ObjectPackage(kShape + c.ole, bytes), &result);
        // An object that cannot be loaded must not fail the import as a whole.
        EXPECT_EQ(result, DocxImporter::Imported);
        const std::vector<SeenObject> objects = Objects(doc.get());
        ASSERT_EQ(objects.size(), 1u); // the picture
        EXPECT_FALSE(objects[0].ole);
        EXPECT_NEAR(objects[0].rect.x1 - objects[0].rect.x0, 508, 2);
        EXPECT_EQ(MainText(doc.get()), u"Before \x01 after\r\f");
    }
}

// LibreOffice writes an embedded spreadsheet as a w:object of a class the suite does not have
// (its embedding is a workbook package, no compound file): the object's EMF picture stands in at
// the shape's size.
TEST_F(DocxOle, ALibreOfficeEmbeddedSpreadsheetShowsItsPicture)
{
    if (!Have("test -x /usr/bin/soffice"))
        GTEST_SKIP() << "LibreOffice is not installed (/usr/bin/soffice)";
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before soffice is started. The frame's 5 x 2 cm reappear below as 500 x 200 tenths of a
    // millimetre.
    std::ofstream(dir / "embedded.fodt")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
           "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text><text:p>Before "
           "<draw:frame draw:name=\"Obj1\" text:anchor-type=\"as-char\" svg:width=\"5cm\" svg:height=\"2cm\">"
           "<draw:object><office:document office:version=\"1.3\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
           "<table:table table:name=\"S\"><table:table-row><table:table-cell><text:p>42</text:p></table:table-cell>"
           "</table:table-row></table:table></office:spreadsheet></office:body></office:document></draw:object>"
           "</draw:frame> after</text:p></office:text></office:body></office:document>";
    // A profile inside the test's directory keeps this run apart from other soffice instances,
    // which lock the profile they use. The timeout ends a run that hangs. Output does not report
    // the exit status, so the next line checks for the converted file.
    Output("cd '" + dir.string() + "' && timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
           (dir / "lo-profile").string() + " --headless --convert-to 'docx:MS Word 2007 XML' embedded.fodt >/dev/null 2>&1");
    ASSERT_TRUE(std::filesystem::exists(dir / "embedded.docx"));
    // Confirms the premise: LibreOffice must have written an OLE object. Had it written a plain
    // picture, the checks below would pass without testing anything.
    ASSERT_NE(Output("/usr/bin/unzip -p '" + (dir / "embedded.docx").string() + "' word/document.xml").find("<o:OLEObject"),
              std::string::npos);
    int result = 0;
    Doc doc = Open(dir / "embedded.docx", &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    const std::vector<SeenObject> objects = Objects(doc.get());
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_FALSE(objects[0].ole);
    EXPECT_NEAR(objects[0].rect.x1 - objects[0].rect.x0, 500, 2);
    EXPECT_NEAR(objects[0].rect.y1 - objects[0].rect.y0, 200, 2);
    EXPECT_EQ(MainText(doc.get()), u"Before \x01 after\r\f");
}

// Saved objects go out as w:object with their storage in an embedding part: the part holds the
// object's own stream (python3-olefile), the main part validates, the ids follow one counter,
// LibreOffice opens the object, and the file reads back into the same objects.
TEST_F(DocxOle, EmbeddedObjectsGoOutWithTheirStorageAndComeBack)
{
    Doc doc = OpenParts({"<w:p><w:r><w:t>Objects here.</w:t></w:r></w:p>", {}, {}});
    // One object in the line and one floating, so both kinds of placement go through the save and
    // the reading back.
    InsertObject(doc.get(), "first object", CWPlaceHolder::InLine);
    InsertObject(doc.get(), "second object", CWPlaceHolder::FloatingWrapped, 300, 500);
    const std::vector<SeenObject> before = Objects(doc.get());
    ASSERT_EQ(before.size(), 2u);
    const std::filesystem::path out = dir / "objects.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    EXPECT_TRUE(exporter.LeftOut().empty());

    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    // Shape, then object: 1025 and 1026 for the first, 1027 and 1028 for the second.
    for (const char* expected :
         {"ProgID=\"QvTest.Embedded.1\"", "Type=\"Embed\"", "ShapeID=\"_x0000_s1025\"", "ObjectID=\"_x0000_s1026\"",
          "ShapeID=\"_x0000_s1027\"", "ObjectID=\"_x0000_s1028\"", "type=\"#_x0000_t75\"", "<v:imagedata "})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    // The part numbers follow the same counter as the object ids. The objects' ids 1026 and 1028
    // are the counter's values 2 and 4 added to 1024, hence oleObject2 and oleObject4, with 1 and
    // 3 spent on the shapes.
    const std::string list = Output("/usr/bin/unzip -l '" + out.string() + "'");
    EXPECT_NE(list.find("word/embeddings/oleObject2.bin"), std::string::npos) << list;
    EXPECT_NE(list.find("word/embeddings/oleObject4.bin"), std::string::npos) << list;
    // unzip treats square brackets in a member name as a pattern, so they are escaped to match the
    // name literally.
    const std::string types = Output("/usr/bin/unzip -p '" + out.string() + "' '\\[Content_Types\\].xml'");
    EXPECT_NE(types.find("application/vnd.openxmlformats-officedocument.oleObject"), std::string::npos) << types;

    if (Have("test -x /usr/bin/xmllint")) {
        namespace fs = std::filesystem;
        // xmllint takes a single schema, while the document mixes several namespaces. The driver
        // is an otherwise empty schema that imports a local one for each of them, and --nonet
        // keeps xmllint from fetching others.
        const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
        std::ofstream driver(dir / "driver.xsd");
        driver << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
        for (const auto& [ns, schema] : std::vector<std::pair<std::string, std::string>>{
                 {"http://www.w3.org/XML/1998/namespace", "xml.xsd"},
                 {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
                 {"urn:schemas-microsoft-com:vml", "vml-main.xsd"},
                 {"urn:schemas-microsoft-com:office:office", "vml-officeDrawing.xsd"},
                 {"urn:schemas-microsoft-com:office:word", "vml-wordprocessingDrawing.xsd"}})
            driver << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / schema).string() << "'/>";
        driver << "</xs:schema>\n";
        // Closed by hand because the stream is still in scope when xmllint runs; unflushed text
        // would leave it reading a cut-off schema.
        driver.close();
        std::ofstream(dir / "document.xml") << xml;
        const std::string verdict = Output("/usr/bin/xmllint --noout --nonet --schema '" + (dir / "driver.xsd").string() +
                                           "' '" + (dir / "document.xml").string() + "' 2>&1");
        // xmllint prints its verdict to standard error, which is why the command joins the two
        // outputs.
        EXPECT_NE(verdict.find(" validates"), std::string::npos) << verdict;
    }
    if (Have("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1")) {
        // The -o lets unzip overwrite without asking, as a question would leave the test waiting
        // for input.
        Output("cd '" + dir.string() + "' && /usr/bin/unzip -o -q '" + out.string() + "' word/embeddings/oleObject2.bin");
        const std::string read = Output("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                        "print(o.root.clsid, o.openstream('Contents').read().decode())\" '" +
                                        (dir / "word" / "embeddings" / "oleObject2.bin").string() + "'");
        // The class id comes from the compound file's root entry and the words from its "Contents"
        // stream, so this one line covers both the storage's class and the object's data, read by
        // an independent implementation.
        EXPECT_EQ(read, "7D3C51A4-2B6E-4F90-8C1D-5A0E9B3F6C21 first object\n");
    }

    if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
        const std::string text = Output("/usr/bin/python3 -c \"import docx,sys; "
                                        "print('|'.join(p.text for p in docx.Document(sys.argv[1]).paragraphs))\" '" +
                                        out.string() + "'");
        // python-docx counts run text and gives nothing for the objects, so the paragraph reads as
        // if they were not there. The line end comes from print.
        EXPECT_EQ(text, "Objects here.\n") << text;
    }

    Doc again = Open(out);
    const std::vector<SeenObject> after = Objects(again.get());
    ASSERT_EQ(after.size(), 2u);
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(after[i].ole);
        EXPECT_EQ(after[i].payload, before[i].payload);
        EXPECT_EQ(after[i].mode, before[i].mode);
        EXPECT_NEAR(after[i].rect.x1 - after[i].rect.x0, 508, 2);
        EXPECT_NEAR(after[i].rect.y1 - after[i].rect.y0, 254, 2);
    }
    // Just the floating object has its position checked, against the 300, 500 it was inserted at.
    // The in-line one is placed by the text around it.
    EXPECT_NEAR(after[1].rect.x0, 300, 2);
    EXPECT_NEAR(after[1].rect.y0, 500, 2);
    EXPECT_EQ(MainText(again.get()), MainText(doc.get()));

    if (Have("test -x /usr/bin/soffice")) {
        const std::filesystem::path profile = dir / "lo-profile";
        Output("cd '" + dir.string() + "' && timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
               profile.string() + " --headless --convert-to fodt --outdir '" + (dir / "lo").string() + "' '" +
               out.string() + "' >/dev/null 2>&1");
        std::ifstream in(dir / "lo" / "objects.fodt", std::ios::binary);
        const std::string odf((std::istreambuf_iterator<char>(in)), {});
        ASSERT_FALSE(odf.empty());
        EXPECT_NE(odf.find("Objects here."), std::string::npos);
        size_t objects = 0;
        // The search resumes one character past each hit, so every element is counted once.
        for (size_t p = odf.find("<draw:object-ole"); p != std::string::npos; p = odf.find("<draw:object-ole", p + 1))
            ++objects;
        EXPECT_EQ(objects, 2u) << odf.substr(0, 4000);
    }
}

// An object whose storage cannot be saved gets no embedding part and no o:OLEObject: its
// picture goes out instead, the save names it once and succeeds.
TEST_F(DocxOle, AnObjectThatCannotBeSavedLeavesNoEmptyPart)
{
    Doc doc = OpenParts({"<w:p><w:r><w:t>One object.</w:t></w:r></w:p>", {}, {}});
    InsertObject(doc.get(), "unsaved", CWPlaceHolder::InLine);
    // Set after the object is in place, so that the refusal meets the export and not the
    // insertion.
    g_refuseSave = true;
    const std::filesystem::path out = dir / "refused.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    g_refuseSave = false;
    // One entry for the one object: the save reports the loss, yet Export above still returned
    // true.
    ASSERT_EQ(exporter.LeftOut().size(), 1u);
    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    // The whole listing is searched, so neither an embedding part nor its folder may appear.
    EXPECT_EQ(Output("/usr/bin/unzip -l '" + out.string() + "'").find("embeddings"), std::string::npos);
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    EXPECT_EQ(xml.find("OLEObject"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("<w:object"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<pic:pic>"), std::string::npos) << xml; // its picture stays
}

// A floating object keeps its shape's placement from the file: saved, its VML shape is measured
// from the same bases with the same wrap and distances, and it opens in the same place.
TEST_F(DocxOle, AFloatingObjectSavesItsShapesPlacementAsItsFileGaveIt)
{
    const std::string shape =
        "<v:shape xmlns:w10=\"urn:schemas-microsoft-com:office:word\" id=\"_x0000_s1025\" type=\"#_x0000_t75\" "
        "style=\"position:absolute;margin-left:72pt;margin-top:36pt;width:144pt;height:72pt;"
        "mso-position-horizontal-relative:margin;mso-position-vertical-relative:margin;mso-wrap-distance-left:9pt\" "
        "o:ole=\"\"><v:imagedata r:id=\"rIdImg\" o:title=\"\"/><w10:wrap type=\"topAndBottom\"/></v:shape>";
    Doc doc = Open(ObjectPackage(shape + OleElement("Type=\"Embed\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdOle\""),
                                 Embedding(dir / "e.bin", kClass, "placed")));
    const std::vector<SeenObject> before = Objects(doc.get());
    ASSERT_EQ(before.size(), 1u);
    ASSERT_TRUE(before[0].ole);
    // Guards the rest of the test: an object opened in the line would have no floating placement
    // to compare.
    ASSERT_NE(before[0].mode, CWPlaceHolder::InLine);
    const std::filesystem::path out = dir / "placed.docx";
    DocxExporter exporter(doc.get(), out.u16string());
    ASSERT_TRUE(exporter.Export()) << exporter.Error();
    const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
    // The exporter writes lengths with two decimals, so the file's 72pt is expected back as
    // 72.00pt. The text is compared literally, and another number format would fail here even with
    // the same placement.
    for (const char* expected : {"margin-left:72.00pt;margin-top:36.00pt;", "mso-position-horizontal-relative:margin",
                                 "mso-position-vertical-relative:margin", "mso-wrap-distance-left:9.00pt",
                                 "type=\"topAndBottom\""})
        EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
    Doc again = Open(out);
    const std::vector<SeenObject> after = Objects(again.get());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].ole);
    EXPECT_EQ(after[0].payload, "placed");
    EXPECT_EQ(after[0].mode, before[0].mode);
    EXPECT_NEAR(after[0].rect.x0, before[0].rect.x0, 1);
    EXPECT_NEAR(after[0].rect.y0, before[0].rect.y0, 1);
}

// A linked object opens as a link naming the file of its external relationship (recorded, never
// opened: the named file need not exist), with its source's class; it goes out again as a link
// with its external relationship's target as read and no embedding, which python3-docx reads back.
TEST_F(DocxOle, ALinkedObjectOpensAsALinkAndGoesOutAsOne)
{
    // The target is the string stored in the relationship; the source is the display name the
    // opened link has to give for it.
    struct Case {
        std::u16string target, source;
    };
    const std::vector<Case> cases = {
        {u"file:///C:\\data\\sheet.xls", u"C:\\data\\sheet.xls"},
        {u"file:///home/u/book.ods", u"home/u/book.ods"},
        {u"sheet.xls", u"sheet.xls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target.begin(), c.target.end()));
        int result = 0;
        // The package also carries an ordinary embedding that this XML never refers to. The later
        // check that no embeddings are saved therefore shows that a link does not pick up a part
        // that merely lies in the package.
        Doc doc = Open(ObjectPackage(kShape + OleElement("Type=\"Link\" ProgID=\"QvTest.Embedded.1\" r:id=\"rIdLink\""),
                                     Embedding(dir / "e.bin", kClass, "x"), c.target),
                       &result);
        ASSERT_EQ(result, DocxImporter::Imported);
        // Looks at the first anchor in the text and returns its link interface, or null when there
        // is no anchor, no OLE object or no such interface. QueryInterface adds a reference, so
        // the caller must release a pointer that is not null.
        auto linkOf = [](CWDocument* d) -> IOleLink* {
            CTextBody* body = d->GetMainBody();
            for (int i = 0; i < body->GetTextLength(); ++i)
                if (GField* f = body->GetFieldAt(i); f && f->m_nKind == GField::Anchor) {
                    auto* anchor = static_cast<GFieldAnchor*>(f);
                    TPtr<I_the_object> object = anchor->impl ? query<I_the_object>(anchor->impl->object()) : nullptr;
                    TPtr<zoo::ole::I_ole_object> ole =
                        object ? query<zoo::ole::I_ole_object>(object->find_decorator(d->context, u"ole"))
                               : TPtr<zoo::ole::I_ole_object>();
                    IOleLink* link = nullptr;
                    if (IOleObject* com = ole ? ole->get_com_object() : nullptr)
                        com->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link));
                    return link;
                }
            return nullptr;
        };
        auto sourceOf = [](IOleLink* link) {
            LPOLESTR name = nullptr;
            std::u16string out;
            if (SUCCEEDED(link->GetSourceDisplayName(&name)) && name)
                out = name;
            // The name is allocated by the link with the COM task allocator and belongs to the
            // caller. CoTaskMemFree accepts null, so this one call also serves when no name was
            // given.
            CoTaskMemFree(name);
            return out;
        };
        IOleLink* link = linkOf(doc.get());
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(sourceOf(link), c.source);
        IUnknown* bound = nullptr;
        // A link that had opened its file would hand out the bound object here. The failure shows
        // that opening the document left the source alone.
        EXPECT_TRUE(FAILED(link->GetBoundSource(&bound)));
        link->Release();
        EXPECT_EQ(MainText(doc.get()), u"Before \x01 after\r\f");

        const std::filesystem::path out = dir / "linked.docx";
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        EXPECT_TRUE(exporter.LeftOut().empty());
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        EXPECT_NE(xml.find("Type=\"Link\""), std::string::npos) << xml;
        EXPECT_NE(xml.find("ProgID=\"QvTest.Embedded.1\""), std::string::npos) << xml;
        EXPECT_EQ(Output("/usr/bin/unzip -l '" + out.string() + "'").find("embeddings"), std::string::npos);
        if (Have("/usr/bin/python3 -c 'import docx' >/dev/null 2>&1")) {
            // Prints the last segment of each external relationship's type with its target, as a
            // Python list. Comparing the whole list also shows that the link's relationship is the
            // sole external one.
            const std::string rels = Output(
                "/usr/bin/python3 -c \"import docx,sys; r=docx.Document(sys.argv[1]).part.rels; "
                "print([(x.reltype.rsplit('/',1)[1], x.target_ref) for x in r.values() if x.is_external])\" '" +
                out.string() + "'");
            const std::u16string& want = c.target; // the target as the file gave it
            std::string expected = "[('oleObject', '";
            // Builds the text Python prints for the target: C:\data comes out as C:\\data. The
            // characters are narrowed one by one, which suffices for the ASCII targets above.
            for (char16_t ch : want) {
                expected += char(ch);
                if (ch == u'\\')
                    expected += '\\'; // Python's repr doubles it
            }
            EXPECT_EQ(rels, expected + "')]\n");
        }
        // The second reading starts from the saved file, so the source name has to survive the
        // export as well as the first import.
        Doc again = Open(out);
        IOleLink* back = linkOf(again.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(sourceOf(back), c.source);
        back->Release();
    }
}

// A "Package" object (a file wrapped by the packager, a class that does not run here) shows its
// picture and keeps its embedding: saved, the package holds the embedding's bytes as read under
// an oleObject relationship and content type, and the w:object names it with its ProgID and
// aspect; the saved file reads back the same, and LibreOffice sees an embedded object in it.
TEST_F(DocxOle, AnObjectOfAClassThatDoesNotRunHereKeepsItsEmbeddingThroughASave)
{
    // The packager's storage: its class and an Ole10Native stream wrapping a small file.
    constexpr CLSID kPackager = qvcom::ParseGuidLiteral("0003000C-0000-0000-C000-000000000046");
    std::string native;
    // Appends 16 bits, low byte first. The next helper builds 32 bits from two of these, low word
    // first, so the stream has the same little-endian layout on every host.
    auto word = [&](unsigned v) { native += char(v & 0xFF), native += char(v >> 8); };
    auto dword = [&](unsigned v) { word(v & 0xFFFF), word(v >> 16); };
    const std::string label = "note.txt", path = "C:\\note.txt", content = "packaged words";
    word(2);
    native += label + '\0' + path + '\0';
    word(0), word(3);
    // The length counts the closing zero byte: the path has 11 characters, so 12 is written. The
    // content's length below has no such extra and is 14.
    dword(unsigned(path.size() + 1));
    native += path + '\0';
    dword(unsigned(content.size()));
    native += content;
    std::string stream;
    // The stream begins with the size of what follows, four bytes with the lowest first. Here
    // native holds 61 bytes, so the stream opens with 3D 00 00 00.
    for (unsigned v = unsigned(native.size()), k = 0; k < 4; ++k, v >>= 8)
        stream += char(v & 0xFF);
    stream += native;
    IStorage* storage = nullptr;
    const std::filesystem::path binFile = dir / "package.bin";
    ASSERT_EQ(StgCreateDocfile(binFile.u16string().c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                               &storage),
              S_OK);
    WriteClassStg(storage, kPackager);
    IStream* s = nullptr;
    storage->CreateStream(u"\x01Ole10Native", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s);
    ASSERT_NE(s, nullptr);
    s->Write(stream.data(), ULONG(stream.size()), nullptr);
    // The same order as in Embedding: stream, commit, storage, and then the file is read, when the
    // exclusive hold on it is gone.
    s->Release();
    storage->Commit(0);
    storage->Release();
    std::ifstream in(binFile, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());

    // Written out in full because OleElement fixes the aspect as Content, and this test has to see
    // Icon kept. The ShapeID still names kShape.
    const std::string ole = "<o:OLEObject Type=\"Embed\" ProgID=\"Package\" ShapeID=\"_x0000_i1025\" "
                            "DrawAspect=\"Icon\" ObjectID=\"_1\" r:id=\"rIdOle\"/>";
    int result = 0;
    Doc doc = Open(ObjectPackage(kShape + ole, bytes), &result);
    ASSERT_EQ(result, DocxImporter::Imported);
    ASSERT_EQ(Objects(doc.get()).size(), 1u);
    EXPECT_FALSE(Objects(doc.get())[0].ole); // its picture stands in

    ASSERT_TRUE(Have("test -x /usr/bin/unzip"));
    // Run on the first save and again on the save of the reopened file, with the same expectations
    // both times. Since the bytes are compared with the ones first packaged, a loss at either step
    // shows up.
    auto check = [&](const std::filesystem::path& out) {
        const std::string xml = Output("/usr/bin/unzip -p '" + out.string() + "' word/document.xml");
        for (const char* expected : {"<w:object", "ProgID=\"Package\"", "Type=\"Embed\"", "DrawAspect=\"Icon\"",
                                     "<v:imagedata ", "width:144.00pt;height:72.00pt"})
            EXPECT_NE(xml.find(expected), std::string::npos) << expected << "\n" << xml;
        EXPECT_EQ(xml.find("<w:drawing"), std::string::npos) << xml; // not also a plain picture
        const std::string rels = Output("/usr/bin/unzip -p '" + out.string() + "' word/_rels/document.xml.rels");
        // The searched text runs from the end of the type into the target, so it matches only if
        // both stand in one relationship, in that order.
        const size_t rel = rels.find("relationships/oleObject\" Target=\"embeddings/oleObject");
        EXPECT_NE(rel, std::string::npos) << rels;
        const std::string types = Output("/usr/bin/unzip -p '" + out.string() + "' '\\[Content_Types\\].xml'");
        EXPECT_NE(types.find("/word/embeddings/oleObject2.bin\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.oleObject\""),
                  std::string::npos)
            << types;
        // The embedding's bytes as read, and the r:id of the object names its relationship.
        EXPECT_TRUE(Output("/usr/bin/unzip -p '" + out.string() + "' word/embeddings/oleObject2.bin") ==
                    std::string(bytes.begin(), bytes.end()));
        // Goes back from the type just found to the nearest Id attribute, which belongs to the
        // same relationship because the id is written before the type. The 4 below is the length
        // of Id=" and the value runs to the next quote.
        const size_t id = rels.rfind("Id=\"", rel);
        ASSERT_NE(id, std::string::npos);
        const std::string relId = rels.substr(id + 4, rels.find('"', id + 4) - id - 4);
        // One string fixes the shape, the aspect, the object id and the relationship id together,
        // so they must stand on the same element, in this order. The shape is 1025 and the object
        // 1026, which agrees with the part's name oleObject2.
        EXPECT_NE(xml.find("ShapeID=\"_x0000_s1025\" DrawAspect=\"Icon\" ObjectID=\"_x0000_s1026\" rel:id=\"" + relId + "\""),
                  std::string::npos)
            << relId << "\n" << xml;
    };
    const std::filesystem::path out = dir / "package.docx";
    {
        // The block ends the exporter's life before check unzips the file it wrote.
        DocxExporter exporter(doc.get(), out.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
        EXPECT_TRUE(exporter.LeftOut().empty());
    }
    check(out);
    EXPECT_EQ(MainText(doc.get()), u"Before \x01 after\r\f");

    // Opened and saved again, it is still the object.
    Doc again = Open(out);
    // Checked before the second save, so that a failed reopening is told apart from a failed
    // export.
    ASSERT_EQ(Objects(again.get()).size(), 1u);
    const std::filesystem::path twice = dir / "package-again.docx";
    {
        DocxExporter exporter(again.get(), twice.u16string());
        ASSERT_TRUE(exporter.Export()) << exporter.Error();
    }
    check(twice);

    // The checks above have run by now, so the test prints a note and ends as passed; GTEST_SKIP
    // would mark all of it as skipped.
    if (!Have("test -x /usr/bin/soffice")) {
        std::fprintf(stderr, "LibreOffice is not installed (/usr/bin/soffice): the peer's reading is not checked\n");
        return;
    }
    Output("cd '" + dir.string() + "' && timeout 300 /usr/bin/soffice -env:UserInstallation=file://" +
           (dir / "lo-profile").string() + " --headless --convert-to fodt --outdir '" + (dir / "lo").string() + "' '" +
           twice.string() + "' >/dev/null 2>&1");
    // LibreOffice names its output after the input file, hence package-again with the new
    // extension.
    std::ifstream lo(dir / "lo" / "package-again.fodt", std::ios::binary);
    const std::string odf((std::istreambuf_iterator<char>(lo)), {});
    ASSERT_FALSE(odf.empty());
    EXPECT_NE(odf.find("<draw:object-ole"), std::string::npos) << odf.substr(0, 4000);
}

// Needs no document, so it runs without the fixture. The id is the counter plus 1024: 1 gives 1025
// and 65537 gives 66561, where a 16-bit count would come round to 1025 and repeat the first
// object's id.
TEST(DocxOleIds, ObjectIdsCountOnPastTheVmlRange)
{
    EXPECT_EQ(docx::VmlObjectId(1), u"_x0000_s1025");
    EXPECT_EQ(docx::VmlObjectId(4), u"_x0000_s1028");
    EXPECT_EQ(docx::VmlObjectId(65537), u"_x0000_s66561"); // no wrap to 1025
}

} // namespace
