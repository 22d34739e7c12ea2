// The picture tests' fixture and helpers: packages holding pictures, the drawing kinds the program
// links, and the schemas' verdicts on saved drawings.
#pragma once

#include "apps/qvwrite/docx/tests/DocxFixture.h"
#include "apps/qvwrite/docx/tests/LayoutDump.h"
#include "apps/qvwrite/docx/tests/PagePixels.h"

#include "apps/qvwrite/docx/DocxExporter.h"
#include "apps/qvwrite/docx/DocxOpen.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/drawing/DrItem.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/tests/DrawingTestEnv.h"
#include "apps/qvwrite/tables/ObjectBands.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "support/pkgzip/Package.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace docxdrawingstest {

using namespace docxtest;
using namespace qvo;

// std::system gives the shell's exit status, and 0 is the one value that counts as success. A
// program that isn't there ends in a nonzero status just like one that fails, so a caller can't
// tell the two apart. The argument is a whole shell command, not a path: SetUp passes a test -x,
// and LaidOutFromPython passes a full python3 call.
inline bool Have(const char* check) { return std::system(check) == 0; }

// Collects what the command prints on standard output alone; a caller that also needs the error
// stream puts 2>&1 into the command, as DrawingSchemaFailures does. If the pipe can't be opened
// the result is the same empty string a silent command gives, and the exit status is dropped.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        // fread returns 0 at the end of the stream, which ends the loop. Appending by count rather
        // than as a C string keeps zero bytes in the output.
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Each test gets its own picture file in the fixture's folder, made afresh in SetUp. The helpers
// below read it from png, so they work only after SetUp has run to its end.
class DocxDrawings : public DrawingImport {
protected:
    void SetUp() override
    {
        DrawingImport::SetUp();
        // A skip raised in the base SetUp returns from that function only, so control still comes
        // back here. Without this test the picture would be made for a test that is already given
        // up.
        if (IsSkipped())
            return;
        if (!Have("test -x /usr/bin/convert"))
            GTEST_SKIP() << "ImageMagick is missing (/usr/bin/convert)";
        png = dir / "picture.png";
        // The picture is 120 by 80 pixels of one plain colour, so a test can find it on a rendered
        // page by that colour. The assertion is fatal: when the picture can't be made, the test
        // body doesn't run.
        ASSERT_TRUE(Have(("/usr/bin/convert -size 120x80 xc:'#c03020' '" + png.string() + "'").c_str()));
    }
    // Goes through the document's page groups in the map's order and, within a group, in the
    // group's own order, and asks each object for its I_entity interface. The result has one entry
    // per object, so its size is the number of drawing objects on all pages together.
    static std::vector<TPtr<I_entity>> Objects(CWDocument* doc)
    {
        std::vector<TPtr<I_entity>> out;
        for (auto& [key, group] : doc->pageGroups)
            for (auto& o : group->Objects())
                out.push_back(query<I_entity>(o));
        return out;
    }
    // The document python-docx makes by a script given the file to write and the picture, laid out.
    Doc LaidOutFromPython(const std::string& script, const char* name)
    {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // make.py before python3 is started on it.
        std::ofstream(dir / "make.py") << script;
        const std::filesystem::path file = dir / name;
        // The script sees the file to write as its first argument and the picture as its second. A
        // nonzero exit, such as an uncaught Python exception, gives back an empty Doc, so callers
        // must test the result before using it.
        if (!Have(("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + file.string() + "' '" + png.string() +
                   "'")
                      .c_str()))
            return {};
        Doc doc = Open(file);
        // An import that failed has nothing to lay out. With a document the layout runs here, so
        // callers can look at positions and page groups at once.
        if (doc)
            doc->LayoutAllBodies();
        return doc;
    }
    // Gives the path of a script kept in the source tree. It hangs on the QV_SOURCE_ROOT macro, so
    // it doesn't depend on the folder the tests are started from.
    static std::string Script(const char* name)
    {
        return std::string(QV_SOURCE_ROOT) + "/apps/qvwrite/docx/tests/peer/" + name;
    }

    // A package of one floating 2 x 1 inch picture of png at position (its positionH and positionV
    // elements) on an A4 page with one-inch margins; before is the body up to the picture's run,
    // its paragraph left open.
    void WriteFloatingPicture(const std::filesystem::path& file, const std::string& before, const std::string& position)
    {
        auto pkg = pkgzip::zip_package(file.u16string());
        pkgzip::Part* main = pkg->create_part(
            u"/word/document.xml", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
        // A reader finds the main part through this relationship of the package itself, not
        // through the part's name. Without it the file would hold a document that nothing points
        // to.
        pkg->relationships().add(main, kRel + u"officeDocument");
        pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
        std::ifstream in(png, std::ios::binary);
        WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
        // The picture's relationship belongs to the main part, and its id is known only once it
        // has been added. So this comes before the document's XML is put together, which has to
        // carry the same id in r:embed.
        const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
        // Copies each UTF-16 unit into one char, which is right as long as the id is plain ASCII.
        const std::string id(id16.begin(), id16.end());
        const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
        const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
        // The size stands in two places, the anchor's extent and the shape's own a:ext, and they
        // must be changed together: 1828800 by 914400 EMU is 2 by 1 inch at 914400 to the inch.
        // The literal closes the paragraph that before opened, so before must end inside a w:p and
        // outside any run. The page is 11906 by 16838 twips, and its margins are 1440 twips, one
        // inch.
        WritePart(main, Wrap("document",
                             "<w:body>" + before +
                                 "<w:r><w:drawing><wp:anchor "
                                 "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
                                 "simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" locked=\"0\" "
                                 "layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>" +
                                 position +
                                 "<wp:extent cx=\"1828800\" cy=\"914400\"/><wp:wrapSquare wrapText=\"bothSides\"/>"
                                 "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic xmlns:a=\"" + a +
                                 "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
                                 "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
                                 "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
                                 "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" "
                                 "cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
                                 "</a:graphicData></a:graphic></wp:anchor></w:drawing></w:r></w:p><w:sectPr><w:pgSz "
                                 "w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1440\" w:left=\"1440\" "
                                 "w:right=\"1440\" w:bottom=\"1440\"/></w:sectPr></w:body>"));
        pkg->commit();
    }

    // Written by SetUp and only read afterwards, both by the script run in LaidOutFromPython and
    // by the media part of WriteFloatingPicture.
    std::filesystem::path png;
};

// An EMF of 2 x 1 cm filled red, recorded through the platform's metafile DC.
inline std::string RedMetafile(const std::filesystem::path& file)
{
    // The frame gives the picture its physical size: 2000 by 1000 hundredths of a millimetre is 20
    // by 10 mm. The rectangle filled below is in the device context's own units and doesn't set
    // that size.
    const RECT frame{0, 0, 2000, 1000}; // 0.01 mm
    HDC dc = CreateEnhMetaFileW(nullptr, file.u16string().c_str(), &frame, nullptr);
    if (!dc)
        return {};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT all{0, 0, 200, 100};
    FillRect(dc, &all, red);
    DeleteObject(red);
    // Closing the metafile ends the recording and completes the file on disk. Deleting the handle
    // afterwards frees the handle only and leaves the file, which is why it can be read below.
    if (HENHMETAFILE emf = CloseEnhMetaFile(dc))
        DeleteEnhMetaFile(emf);
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A document whose one paragraph holds an in-line picture of the media part given.
inline std::filesystem::path PicturePackage(const std::filesystem::path& file, const std::u16string& media,
                                            const std::u16string& type, const std::string& bytes)
{
    // zip_package also opens a package that is already there, so a file left by an earlier call is
    // removed first and the parts are created in an empty one.
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* picture = pkg->create_part(media, type);
    WritePart(picture, bytes);
    const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
    const std::string id(id16.begin(), id16.end());
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    // The extent of 720000 by 360000 EMU is 2 by 1 cm at 360000 to the centimetre, the same size
    // as the frame RedMetafile records, so that metafile is shown unscaled. The body has no
    // sectPr, so the page setup is whatever the importer takes by default.
    WritePart(main, Wrap("document",
                         "<w:body><w:p><w:r><w:t>Metafile:</w:t></w:r><w:r><w:drawing><wp:inline "
                         "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
                         "<wp:extent cx=\"720000\" cy=\"360000\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
                         "<a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p + "\"><pic:pic xmlns:pic=\"" + p +
                             "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"m.emf\"/><pic:cNvPicPr/></pic:nvPicPr>"
                             "<pic:blipFill><a:blip r:embed=\"" + id + "\"/><a:stretch><a:fillRect/></a:stretch>"
                             "</pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"720000\" "
                             "cy=\"360000\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic></a:graphicData>"
                             "</a:graphic></wp:inline></w:drawing></w:r></w:p></w:body>"));
    pkg->commit();
    return file;
}

// A document of one paragraph whose body names its one picture part as "RID".
inline std::filesystem::path OnePicturePackage(const std::filesystem::path& file, const std::filesystem::path& png,
                                               std::string body, const std::string& sectPr = "")
{
    std::filesystem::remove(file);
    auto pkg = pkgzip::zip_package(file.u16string());
    pkgzip::Part* main = pkg->create_part(u"/word/document.xml",
                                          u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
    pkg->relationships().add(main, kRel + u"officeDocument");
    pkgzip::Part* picture = pkg->create_part(u"/word/media/image1.png", u"image/png");
    std::ifstream in(png, std::ios::binary);
    WritePart(picture, std::string(std::istreambuf_iterator<char>(in), {}));
    const std::u16string id16 = main->relationships().add(picture, kRel + u"image")->id();
    // Each round replaces one RID, so a body may name the picture more than once. The loop ends
    // because the id put in doesn't itself hold the capital letters RID.
    for (size_t at; (at = body.find("RID")) != std::string::npos;)
        body.replace(at, 3, std::string(id16.begin(), id16.end()));
    // The body lands inside the paragraph, after the run with the word, so it must be run-level
    // XML such as FloatingPicture returns. The sectPr follows the closed paragraph, as the last
    // child of w:body.
    WritePart(main, Wrap("document", "<w:body><w:p><w:r><w:t>Cropped:</w:t></w:r>" + body + "</w:p>" + sectPr + "</w:body>"));
    pkg->commit();
    return file;
}

// The drawing-object kinds the program links (its drawing styles among them: a picture frame is
// drawn unfilled and unframed), for documents made while it lives.
class ProgramDrawingKinds {
public:
    // The kinds are set on CWDocument itself, so they count for every document and not for one.
    // The destructor sets an empty list, whatever was set before: with two of these alive, the
    // first to go takes the kinds from the other as well. A copy would do the same when destroyed,
    // hence no copying.
    ProgramDrawingKinds() { CWDocument::SetDrawingKinds(kinds); }
    ~ProgramDrawingKinds() { CWDocument::SetDrawingKinds({}); }
    ProgramDrawingKinds(const ProgramDrawingKinds&) = delete;
    ProgramDrawingKinds& operator=(const ProgramDrawingKinds&) = delete;

private:
    // These wrappers give the setup functions the plain signature the table needs and drop the
    // results. Strings is the one that hands its result on and takes a level too.
    static void Styles(qvo::ctx::c_ctx c) { (void)qvo::sty::setup(c); }
    static void Windows(qvo::ctx::c_ctx c) { (void)qvo::qvow_setup_late_binded_exports(c); }
    static void Items(qvo::ctx::c_ctx c) { (void)qvo::qvom_setup_late_binded_exports(c); }
    static void* Strings(qvo::ctx::c_ctx c, LONG level) { return qvo::rsrc::setup_mgr(c, level); }
    // Each entry pairs a name CWDocument looks up with a function pointer stored as void*. The
    // compiler can't check the signature behind the cast, so each function must keep the one
    // expected under its name: the first three take a context and return nothing, the last takes a
    // context and a level and returns a pointer. The table is static and outlives any object of
    // the class.
    static inline const qvo::proc_desc kinds[] = {
        {CWDocument::StyleSetupName, u"drawing styles", reinterpret_cast<void*>(&Styles)},
        {CWDocument::WindowsExportsName, u"drawing-object windows", reinterpret_cast<void*>(&Windows)},
        {CWDocument::ItemExportsName, u"OLE client items", reinterpret_cast<void*>(&Items)},
        {CWDocument::ResourceSetupName, u"drawing strings", reinterpret_cast<void*>(&Strings)},
    };
};

// A floating picture 2 x 1 inches at 1 inch from the page's top left corner, its shape
// properties' effect list as given.
inline std::string FloatingPicture(const std::string& effects)
{
    const std::string a = "http://schemas.openxmlformats.org/drawingml/2006/main";
    const std::string p = "http://schemas.openxmlformats.org/drawingml/2006/picture";
    // The blip names its picture as RID, so the run has to go through OnePicturePackage, which
    // puts the real id there. The effects follow a:prstGeom, the place the schema gives them among
    // the shape properties. Both offsets are 914400 EMU, one inch from the page's edges, and
    // wrapNone keeps the text where it would stand without the picture.
    return "<w:r><w:drawing><wp:anchor xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
           "distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" relativeHeight=\"1\" behindDoc=\"0\" "
           "locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/><wp:positionH "
           "relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset></wp:positionH><wp:positionV relativeFrom=\"page\">"
           "<wp:posOffset>914400</wp:posOffset></wp:positionV><wp:extent cx=\"1828800\" cy=\"914400\"/><wp:wrapNone/>"
           "<wp:docPr id=\"1\" name=\"Picture 1\"/><a:graphic xmlns:a=\"" + a + "\"><a:graphicData uri=\"" + p +
           "\"><pic:pic xmlns:pic=\"" + p + "\"><pic:nvPicPr><pic:cNvPr id=\"1\" name=\"p.png\"/><pic:cNvPicPr/>"
           "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"RID\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
           "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1828800\" cy=\"914400\"/></a:xfrm><a:prstGeom "
           "prst=\"rect\"><a:avLst/></a:prstGeom>" + effects + "</pic:spPr></pic:pic></a:graphicData></a:graphic>"
           "</wp:anchor></w:drawing></w:r>";
}

// The anchor's distances and wrap element of a saved package's first drawing, as written.
inline std::string WrapOf(const std::string& xml)
{
    // The first alternative takes a self-closed element, the second one with children, up to the
    // closing tag of the same kind by the back reference. The dot doesn't match a line break in
    // this grammar, so an element with children is found only when it stands on one line.
    static const std::regex wrap("<wp:wrap(Square|Tight|Through|TopAndBottom|None)\\b([^>]*/>|[^>]*[^/]>.*?</wp:wrap\\1>)");
    static const std::regex distances("<wp:anchor[^>]*?(distT=\"\\d+\" distB=\"\\d+\" distL=\"\\d+\" distR=\"\\d+\")");
    std::smatch w, d;
    if (!std::regex_search(xml, w, wrap) || !std::regex_search(xml, d, distances))
        return {};
    // Both pieces must be there, or the result is empty. For the run FloatingPicture makes,
    // unchanged, this gives distT="0" distB="0" distL="0" distR="0" <wp:wrapNone/>, so one string
    // comparison covers the distances and the wrap kind.
    return d[1].str() + " " + w[0].str();
}

// The document part against WordprocessingML with its drawings; empty when it validates or
// xmllint is absent.
inline std::string DrawingSchemaFailures(const std::string& xml, const std::filesystem::path& work)
{
    if (!std::filesystem::exists("/usr/bin/xmllint"))
        return {};
    const std::filesystem::path data =
        std::filesystem::weakly_canonical(std::filesystem::path(QV_SOURCE_ROOT) / "data" / "ooxml");
    const std::filesystem::path driver = work / "driver.xsd", part = work / "part.xml";
    std::ofstream d(driver);
    // xmllint takes one schema file, so a small driver imports the three that are needed, each
    // under its namespace. The paths in it are absolute, because the driver lies in the work
    // folder and not beside the schemas.
    d << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    for (const auto& [ns, file] : std::vector<std::pair<std::string, std::string>>{
             {"http://www.w3.org/XML/1998/namespace", "xml.xsd"},
             {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "wml.xsd"},
             {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "dml-wordprocessingDrawing.xsd"}})
        d << "<xs:import namespace='" << ns << "' schemaLocation='" << (data / file).string() << "'/>";
    d << "</xs:schema>\n";
    // This stream lives until the function ends, so it is closed by hand; otherwise xmllint might
    // read a driver that is still partly in the buffer.
    d.close();
    std::ofstream(part, std::ios::binary) << xml;
    // xmllint reports its verdict on the error stream, which the redirection brings into the
    // output. A good file gives a line ending in "validates", and that word with its leading space
    // doesn't occur in "fails to validate".
    const std::string verdict =
        Output("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "' 2>&1");
    return verdict.find(" validates") != std::string::npos ? std::string() : verdict;
}

// The relativeHeight of each floating drawing of a part, in the part's order.
inline std::vector<std::string> Heights(const std::string& xml)
{
    // The part before the attribute can't cross a closing bracket, so a height is taken from the
    // anchor's own tag and in-line drawings are passed over. The numbers stay strings as written;
    // a test that needs their order as numbers must convert them, since "10" sorts before "9" as
    // text.
    static const std::regex height("<wp:anchor\\b[^>]*?relativeHeight=\"(\\d+)\"");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), height); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1].str());
    return out;
}

} // namespace docxdrawingstest
