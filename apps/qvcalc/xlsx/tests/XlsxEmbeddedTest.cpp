// Embedded objects read from a package: one of this suite's classes starts again, any other
// keeps its storage.
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "apps/qvcalc/xlsx/tests/XlsxDrawingFixture.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/objects/OleItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"

#include <cmath>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

using namespace qvo;

namespace {

// Round-trips embedded objects through xlsx packages and checks what reading makes of them. One
// fixture saves a chart's storage as an embedding and reopens it; the other writes packages by
// hand around a storage whose class has no server. The tests tell the outcomes apart by where the
// object ends up: a CQVOleRectItem among the workbook's items means the storage was kept, an entry
// in the sheet's drawing objects means the object was started. Saved packages are also opened as
// plain parts, so the written XML is checked apart from the reader.
class XlsxEmbedded : public xlsxtest::SheetWithServers {
protected:
    // Opens the package anew at each call and compares full part names, leading slash included. An
    // absent part gives an empty string, so a later find() returns npos and the expectation fails
    // instead of the helper.
    static std::string PartText(const std::string& path, std::u16string_view name)
    {
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == name) {
                auto bytes = part->stream()->content();
                return std::string(bytes.begin(), bytes.end());
            }
        return {};
    }
    // Counts the workbook items that are object holders; the cast passes over items of other
    // types. The test expects 0 once the chart has started and 1 when its storage is kept.
    static int Holders(CSWorkbook& book)
    {
        int n = 0;
        // GetNextItem moves pos on to the following item, and a null pos ends the walk, so an
        // empty workbook gives 0.
        POSITION pos = book.GetStartPosition();
        while (pos)
            if (dynamic_cast<CQVOleRectItem*>(book.GetNextItem(pos)))
                ++n;
        return n;
    }
};

} // namespace

TEST_F(XlsxEmbedded, ObjectsOfOurOwnClassesStartWhenRead)
{
    // A chart's storage held as an embedded object: it travels as an embedding with its ProgID.
    CLSID chartClass{};
    ASSERT_TRUE(SUCCEEDED(CLSIDFromProgID(u"Qvchart.QVChart.5", &chartClass)));
    // This client item exists only to supply a chart's storage. It is discarded once its state has
    // been copied into the holder's storage, so the saved workbook gets the chart through the
    // holder alone.
    zoo::ole::I_client_item* chart = calcdraw::CreateWorkbookClientItem(c);
    ASSERT_TRUE(chart->create_stored_item_embed(chartClass, nullptr));
    IPersistStorage* persist = nullptr;
    ASSERT_TRUE(SUCCEEDED(chart->com_object()->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist))));
    auto* item = new CSCntrItem(0);
    // A rectangle 96 wide and 96 high (196 - 100 and 136 - 40). The same four numbers are expected
    // after reading back, so change both places together.
    item->m_rect = CRect(100, 40, 196, 136);
    auto* holder = new CQVOleRectItem(wb, item);
    // OleSave writes the object's class id and then its data into the holder's storage. FALSE says
    // that this is not the storage the object was loaded from, so it must write itself in full.
    ASSERT_TRUE(SUCCEEDED(OleSave(persist, holder->GetItemStorage(), FALSE)));
    // A save through IPersistStorage has to be ended by SaveCompleted before the object may write
    // to its storage again; null tells it to stay with the storage it already had.
    persist->SaveCompleted(nullptr);
    // Balances the QueryInterface above, and comes before the client item itself is discarded.
    persist->Release();
    calcdraw::DiscardWorkbookClientItem(c, chart);
    const std::string path = TempPath("embedded.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::string ws = PartText(path, u"/xl/worksheets/sheet1.xml");
    ASSERT_NE(ws.find("progId=\"Qvchart.QVChart.5\""), std::string::npos) << ws;

    // Read back, the chart runs on the sheet's drawing layer where its anchor put it.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    // No holder may be left: a started object lives in the sheet's drawing objects instead, as the
    // next lines check.
    EXPECT_EQ(Holders(*back), 0);
    STUB_sheet* sheet = calcdraw::GetSheetStub(*back->GetSheet(0));
    // An ASSERT, since front() below needs a non-empty list.
    ASSERT_EQ(sheet->Objects().items().size(), 1u);
    const TPtr<I_base_object> object = sheet->Objects().items().front();
    EXPECT_EQ(calcdraw::GetObjectKind(object, sheet->Context()), calcdraw::kind_chart);
    // The anchor gives its edges as doubles. They are rounded, not cut off, before the comparison,
    // so an edge that comes back as 99.9999 still counts as 100.
    const DRect at = query<I_anchor>(object)->get_rect(sheet->Context());
    EXPECT_EQ(CRect(int(std::lround(at.x0)), int(std::lround(at.y0)), int(std::lround(at.x1)), int(std::lround(at.y1))),
              CRect(100, 40, 196, 136));
    // Started, it saves again as the chart it is.
    const std::string again = TempPath("again.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(booktest::Path16(again)));
    // The space after the element name matters: it matches a c:chart element with attributes, but
    // not a longer name such as c:chartSpace.
    EXPECT_NE(PartText(again, u"/xl/drawings/drawing1.xml").find("<c:chart "), std::string::npos);
    Close(back);

    // Another registered class's ProgID over the chart's storage starts nothing: the storage
    // stays as it came.
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is not installed";
    const std::string other = TempPath("swapped.xlsx");
    // Copies the package entry by entry and changes only the ProgID in the sheet's XML. The
    // embedded storage passes through byte for byte, so it still carries the chart's class while
    // the sheet names another. Closing dst writes the zip's central directory, without which the
    // copy could not be opened.
    const std::string script = "import zipfile\n"
                               "src = zipfile.ZipFile('" + path + "')\n"
                               "dst = zipfile.ZipFile('" + other + "', 'w')\n"
                               "for i in src.infolist():\n"
                               "    data = src.read(i.filename)\n"
                               "    if i.filename == 'xl/worksheets/sheet1.xml':\n"
                               "        data = data.replace(b'Qvchart.QVChart.5', b'Qvchart.DataSource.5')\n"
                               "    dst.writestr(i, data)\n"
                               "dst.close()\n";
    const std::string file = TempPath("swap.py");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // script before Python is started on it.
    std::ofstream(file) << script;
    // A Python exception ends the interpreter with a non-zero status, so a failed rewrite stops
    // the test here.
    ASSERT_EQ(std::system(("/usr/bin/python3 " + file).c_str()), 0);
    CSWorkbook* kept = NewBook();
    ASSERT_TRUE(kept->OnOpenDocument(booktest::Path16(other)));
    // The reverse of the first reading: one holder, and nothing among the sheet's drawing objects.
    EXPECT_EQ(Holders(*kept), 1);
    EXPECT_TRUE(calcdraw::GetSheetStub(*kept->GetSheet(0))->Objects().items().empty());
    Close(kept);
}

namespace {

// Objects of a class no server here runs, written by hand as another program writes them.
class XlsxForeignObject : public drawtest::SheetTest {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, so that whatever the base builds already sees a count of one
        // sheet.
        CSAppSettings::Get().worksheetCount = 1;
        SheetTest::SetUp();
        InstallXlsxRoute();
    }
    // A compound file of a class nobody registers, holding one stream.
    static std::vector<std::uint8_t> ForeignStorage()
    {
        ILockBytes* lock = nullptr;
        IStorage* stg = nullptr;
        std::vector<std::uint8_t> out;
        // The null handle asks for a new memory block, so the compound file is built without a
        // file on disk. TRUE ties the block to the lock bytes: it is freed with their last
        // reference, so the contents must be copied out before lock is released.
        if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock)))
            return out;
        if (SUCCEEDED(StgCreateDocfileOnILockBytes(lock, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg))) {
            const CLSID foreign{0x0A1B2C3D, 0x1234, 0x5678, {0x9A, 0xBC, 0xDE, 0xF0, 0x12, 0x34, 0x56, 0x78}};
            IStream* stm = nullptr;
            // The class id is written into the storage itself, apart from the ProgID that the
            // sheet's XML gives. In the stream name the \x01 escape ends at the O, which is no hex
            // digit, so the name starts with the control character 1.
            if (SUCCEEDED(WriteClassStg(stg, foreign)) &&
                SUCCEEDED(stg->CreateStream(u"\x01Ole10Native", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                            &stm))) {
                ULONG written = 0;
                // Seven bytes are the letters of "payload" without the terminating zero.
                stm->Write("payload", 7, &written);
                stm->Release();
            }
            // The storage is committed and released first, so that the lock bytes hold the
            // finished compound file when they are copied below.
            stg->Commit(0);
            stg->Release();
            HGLOBAL h = nullptr;
            STATSTG st{};
            // STATFLAG_NONAME leaves the name out, so there is no string to free. The length is
            // taken from Stat because a global memory block may be larger than the data in it.
            if (SUCCEEDED(GetHGlobalFromILockBytes(lock, &h)) && SUCCEEDED(lock->Stat(&st, STATFLAG_NONAME))) {
                const auto* p = static_cast<const std::uint8_t*>(GlobalLock(h));
                out.assign(p, p + st.cbSize.QuadPart);
                GlobalUnlock(h);
            }
        }
        lock->Release();
        return out;
    }
    // A picture of a filled rectangle 200 x 100 hundredths of a millimetre.
    static std::vector<std::uint8_t> Picture()
    {
        // The frame is given explicitly, so the header keeps it whatever is drawn. Its width, 200
        // - 0 = 200, is how the tests recognise this picture later.
        const RECT frame{0, 0, 200, 100};
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        // In device units, unlike the frame. At 96 dots per inch the frame's 2 mm by 1 mm would be
        // about 7.6 by 3.8 pixels, close to this box.
        const RECT box{0, 0, 8, 4};
        HBRUSH brush = CreateSolidBrush(RGB(200, 0, 0));
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        HENHMETAFILE emf = CloseEnhMetaFile(dc);
        // Called without a buffer, GetEnhMetaFileBits returns the size needed; the second call
        // fills the vector, which then no longer depends on the metafile handle.
        std::vector<std::uint8_t> out(GetEnhMetaFileBits(emf, 0, nullptr));
        GetEnhMetaFileBits(emf, UINT(out.size()), out.data());
        DeleteEnhMetaFile(emf);
        return out;
    }
    // A workbook whose one sheet holds no cell, only the object over B2:E4; its picture named by
    // the object's own properties or by its legacy shape. A given legacy drawing replaces the
    // default one, "$REL" in it standing for the picture's relationship id.
    void MakeWorkbook(const std::string& path, bool pictureOfObject, bool pictureOfShape, const char* drawing = nullptr)
    {
        // Parts and relationships are made before any XML is written, because the XML has to quote
        // the ids that adding the relationships returns.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::u16string type = u"application/vnd.openxmlformats-officedocument.";
        auto* book = p->create_part(u"/xl/workbook.xml", type + u"spreadsheetml.sheet.main+xml");
        p->relationships().add(book, rel + u"officeDocument");
        auto* sheet = p->create_part(u"/xl/worksheets/sheet1.xml", type + u"spreadsheetml.worksheet+xml");
        const std::u16string sheetId = book->relationships().add(sheet, rel + u"worksheet")->id();
        auto* vml = p->create_part(u"/xl/drawings/vmlDrawing1.vml", type + u"vmlDrawing");
        const std::u16string vmlId = sheet->relationships().add(vml, rel + u"vmlDrawing")->id();
        auto* object = p->create_part(u"/xl/embeddings/oleObject1.bin", type + u"oleObject");
        const std::u16string objectId = sheet->relationships().add(object, rel + u"oleObject")->id();
        // The image is always stored, but a relationship to it is added only where something names
        // it. With both flags false and no drawing given, the package holds a picture that nothing
        // points to.
        auto* image = p->create_part(u"/xl/media/image1.emf", u"image/x-emf");
        const std::vector<std::uint8_t> picture = Picture();
        image->stream()->write(picture.data(), picture.size());
        const std::vector<std::uint8_t> storage = ForeignStorage();
        object->stream()->write(storage.data(), storage.size());
        std::string properties, imagedata;
        // Anchor columns and rows count from 0: column 1, row 1 is B2, and column 4, row 3 with
        // zero offsets is the top left corner of E4.
        if (pictureOfObject)
            properties = "<objectPr defaultSize=\"0\" r:id=\"" + booktest::U8(sheet->relationships().add(image, rel + u"image")->id()) +
                         "\"><anchor moveWithCells=\"1\"><from><xdr:col>1</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>1</xdr:row>"
                         "<xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>4</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>3</xdr:row>"
                         "<xdr:rowOff>0</xdr:rowOff></to></anchor></objectPr>";
        // A relationship id is valid only within the part that owns it, so the shape's picture
        // gets its own relationship from the drawing part, even when the sheet already has one to
        // the same image.
        if (pictureOfShape)
            imagedata = "<v:imagedata o:relid=\"" + booktest::U8(vml->relationships().add(image, rel + u"image")->id()) +
                        "\" o:title=\"\"/>";
        // The shapeId 1025 is what ties the object to the legacy shape, whose id ends in s1025.
        // The empty sheetData leaves the object as the sheet's only content.
        sheet->stream()->write(
            "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
            "xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\"><sheetData/>"
            "<legacyDrawing r:id=\"" + booktest::U8(vmlId) + "\"/><oleObjects><oleObject progId=\"Package\" shapeId=\"1025\" r:id=\"" +
            booktest::U8(objectId) + "\">" + properties + "</oleObject></oleObjects></worksheet>");
        // The x:Anchor list alternates cell and offset for left, top, right and bottom, so 1, 0,
        // 1, 0, 4, 0, 3, 0 is the same place as the anchor in the object's properties. A given
        // drawing makes pictureOfShape's imagedata go unused.
        std::string legacy = drawing ? std::string(drawing)
                                     : "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                                       "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" "
                                       "style=\"position:absolute;width:150pt;height:40pt\" filled=\"t\">" + imagedata +
                                       "<x:ClientData ObjectType=\"Pict\"><x:SizeWithCells/><x:Anchor>1, 0, 1, 0, 4, 0, 3, 0</x:Anchor>"
                                       "<x:CF>Pict</x:CF><x:AutoPict/></x:ClientData></v:shape></xml>";
        // Only the first "$REL" is replaced, and the relationship is added only if the text has
        // one.
        if (const size_t at = legacy.find("$REL"); at != std::string::npos)
            legacy.replace(at, 4, booktest::U8(vml->relationships().add(image, rel + u"image")->id()));
        vml->stream()->write(legacy);
        book->stream()->write("<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                              "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                              "<sheets><sheet name=\"S1\" sheetId=\"1\" r:id=\"" + booktest::U8(sheetId) +
                              "\"/></sheets></workbook>");
        // ASSERT_TRUE needs a function that returns void, and leaves only this one: the calling
        // test runs on to its own ASSERT on opening the file.
        ASSERT_TRUE(p->commit() & 1);
    }
    // No object gives null, and a second one sets found back to null, so the callers'
    // ASSERT_TRUE(item) fails in both cases.
    static CSCntrItem* OnlyObject(CSWorkbook& book)
    {
        CSCntrItem* found = nullptr;
        POSITION pos = book.GetStartPosition();
        while (pos)
            if (auto* holder = dynamic_cast<CQVOleRectItem*>(book.GetNextItem(pos)))
                if (auto* item = dynamic_cast<CSCntrItem*>(holder->GetOleItem()))
                    found = found ? nullptr : item;
        return found;
    }
};

} // namespace

// Runs one package through each way of naming the picture. In each case the object must be read
// and must count as printable content, whether or not a picture was found.
TEST_F(XlsxForeignObject, ShowsThePictureItsFileKeepsAndPrintsAlone)
{
    // ofObject and ofShape go to MakeWorkbook as its two flags; picture is the expected outcome,
    // true as soon as either flag is.
    struct Case {
        const char* what;
        bool ofObject, ofShape, picture;
    };
    const Case cases[] = {
        {"the object's properties name the picture", true, false, true},
        {"the legacy shape names it", false, true, true},
        {"both name it", true, true, true},
        {"none does", false, false, false},
    };
    // Numbers the files, so that each case opens a package of its own: foreign1.xlsx to
    // foreign4.xlsx.
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string path = TempPath("foreign" + std::to_string(++n) + ".xlsx");
        MakeWorkbook(path, k.ofObject, k.ofShape);
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
        CSCntrItem* item = OnlyObject(*book);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->GetPreview() != nullptr, k.picture);
        if (item->GetPreview()) {
            ENHMETAHEADER head{};
            // GetEnhMetaFileHeader returns 0 on failure, which would leave head zeroed and the
            // width check without meaning.
            ASSERT_NE(GetEnhMetaFileHeader(item->GetPreview(), sizeof head, &head), 0u);
            EXPECT_EQ(head.rclFrame.right - head.rclFrame.left, 200);
        }
        // The object alone makes the sheet print: its cells B2:E4 are the used extent.
        CSDoc* sheet = book->GetSheet(0);
        EXPECT_TRUE(sheet->HasUsedExtent());
        int col = 0, row = 0;
        // The extent counts from 0, so column 4 and row 3 are E4, the cell in which the anchor
        // ends.
        sheet->GetContentExtent(col, row);
        EXPECT_EQ(col, 4);
        EXPECT_EQ(row, 3);
        std::vector<DWORD> pages;
        EXPECT_EQ(sheet->PaginateForPrint(pages, true), 1);
        Close(book);
    }
}

// The legacy shape's stroke is the object's frame: its colour (a system colour too) and weight,
// 0.75 pt without one; a shape that is not stroked has none.
TEST_F(XlsxForeignObject, TakesTheFrameItsLegacyShapeStrokes)
{
    // The colour is compared only where points is above 0, so its 0 in the last two rows is never
    // looked at. The attribute writes red first, while a COLORREF holds red in its lowest byte;
    // RGB() does that ordering. The second row has no weight and expects 0.75, and the last has no
    // stroke attributes and expects no frame.
    const struct {
        const char* stroke;
        COLORREF colour;
        double points;
    } cases[] = {
        {"stroked=\"t\" strokecolor=\"#FF0000\" strokeweight=\"2pt\"", RGB(255, 0, 0), 2},
        {"stroked=\"t\" strokecolor=\"windowText [64]\"", GetSysColor(COLOR_WINDOWTEXT), 0.75},
        {"stroked=\"f\" strokecolor=\"#FF0000\"", 0, 0},
        {"", 0, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stroke);
        // The default drawing with the case's attributes set inside the v:shape tag, and "$REL"
        // where MakeWorkbook puts the picture's id.
        const std::string drawing =
            std::string("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" "
                        "style=\"position:absolute;width:150pt;height:40pt\" filled=\"t\" ") +
            c.stroke + "><v:imagedata o:relid=\"$REL\" o:title=\"\"/><x:ClientData ObjectType=\"Pict\"><x:SizeWithCells/>"
                       "<x:Anchor>1, 0, 1, 0, 4, 0, 3, 0</x:Anchor><x:CF>Pict</x:CF><x:AutoPict/></x:ClientData></v:shape></xml>";
        const std::string path = TempPath("frame" + std::to_string(++n) + ".xlsx");
        // With both flags false the picture can be reached only through the drawing given here.
        MakeWorkbook(path, false, false, drawing.c_str());
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
        CSCntrItem* item = OnlyObject(*book);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->GetPreview());
        EXPECT_DOUBLE_EQ(item->GetFrameWidth(), c.points);
        if (c.points > 0) {
            EXPECT_EQ(item->GetFrameColour(), c.colour);
        }
        Close(book);
    }
}

// Saved again, an object no server here runs keeps the look its file gave it: its picture
// (the icon and label a package shows), its frame or none, its ProgID and its place; opened
// once more it shows them as before.
TEST_F(XlsxForeignObject, KeepsItsPictureFrameAndClassWhenSaved)
{
    // No colour column is needed: the colour after saving is compared with the one read from the
    // first file.
    const struct {
        const char* stroke;
        double points;
    } cases[] = {
        {"stroked=\"t\" strokecolor=\"#FF0000\" strokeweight=\"2pt\"", 2},
        {"stroked=\"f\"", 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stroke);
        const std::string drawing =
            std::string("<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                        "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"><v:shape id=\"_x0000_s1025\" type=\"#_x0000_t75\" "
                        "style=\"position:absolute;width:150pt;height:40pt\" filled=\"t\" ") +
            c.stroke + "><v:imagedata o:relid=\"$REL\" o:title=\"\"/><x:ClientData ObjectType=\"Pict\"><x:SizeWithCells/>"
                       "<x:Anchor>1, 0, 1, 0, 4, 0, 3, 0</x:Anchor><x:CF>Pict</x:CF><x:AutoPict/></x:ClientData></v:shape></xml>";
        const std::string path = TempPath("kept" + std::to_string(++n) + ".xlsx");
        MakeWorkbook(path, false, false, drawing.c_str());
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
        CSCntrItem* item = OnlyObject(*book);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->GetPreview());
        // Place and colour are copied out here because the item is not used again once its
        // workbook is closed.
        const CRect place = item->m_rect;
        const COLORREF colour = item->GetFrameColour();
        // n stays as it is, so the pair belongs together: kept1.xlsx is saved again as
        // kept1-again.xlsx.
        const std::string again = TempPath("kept" + std::to_string(n) + "-again.xlsx");
        ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(again)));
        Close(book);

        pkgzip::PackagePtr saved = pkgzip::zip_package(qvwin::FromUtf8(again));
        std::string sheetText, vmlText;
        // Set by a check of the file's content, not only its name. A metafile header has 4 + 4 +
        // 16 + 16 = 40 bytes before its signature, so " EMF" stands at offsets 40 to 43. The size
        // is tested first, since compare() throws when its start lies past the end.
        bool emf = false;
        for (pkgzip::Part* part : saved->parts()) {
            const auto bytes = part->stream()->content();
            // Built from iterators, so zero bytes in binary parts are kept and offsets in text
            // match those in the part.
            const std::string text(bytes.begin(), bytes.end());
            if (part->name().str() == u"/xl/worksheets/sheet1.xml")
                sheetText = text;
            else if (part->name().str().starts_with(u"/xl/drawings/vmlDrawing"))
                vmlText = text;
            else if (part->name().str().starts_with(u"/xl/media/") && part->name().str().ends_with(u".emf"))
                emf = bytes.size() > 44 && text.compare(40, 4, " EMF") == 0;
        }
        // The ProgID has to survive although no server for the object could supply it.
        EXPECT_NE(sheetText.find("progId=\"Package\""), std::string::npos) << sheetText;
        EXPECT_NE(vmlText.find("<v:imagedata o:relid="), std::string::npos) << vmlText;
        EXPECT_TRUE(emf);

        // The first workbook is already closed, so what follows is checked against the saved file
        // alone.
        book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(again)));
        item = OnlyObject(*book);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->GetPreview());
        ENHMETAHEADER head{};
        ASSERT_NE(GetEnhMetaFileHeader(item->GetPreview(), sizeof head, &head), 0u);
        EXPECT_EQ(head.rclFrame.right - head.rclFrame.left, 200);
        EXPECT_DOUBLE_EQ(item->GetFrameWidth(), c.points);
        if (c.points > 0) {
            EXPECT_EQ(item->GetFrameColour(), colour);
        }
        EXPECT_EQ(item->m_rect, place);
        EXPECT_EQ(booktest::U8(item->GetFileProgId()), "Package");
        Close(book);
    }
}

// The legacy shape's picture is read through the drawing's model: any prefix bound to the
// drawing's namespaces, either quote and either relationship attribute name it; another
// shape's picture, or a relid outside the imagedata, is not this one's.
TEST_F(XlsxForeignObject, FindsTheLegacyShapesPictureHoweverItIsWritten)
{
// The prefixes are passed as string literals, which the compiler joins with the text around them.
// The namespaces stay the same whatever prefix is chosen; r is always bound, for the case that
// uses r:id.
#define NS(v, o, x)                                                                                                \
    "<xml xmlns:" v "=\"urn:schemas-microsoft-com:vml\" xmlns:" o "=\"urn:schemas-microsoft-com:office:office\" " \
    "xmlns:" x "=\"urn:schemas-microsoft-com:office:excel\" "                                                    \
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
// Holds the same anchor in each case, in single quotes and with the chosen prefix, so the object's
// place never depends on the way its picture is named.
#define DATA(x) "<" x ":ClientData ObjectType='Pict'><" x ":Anchor>1, 0, 1, 0, 4, 0, 3, 0</" x ":Anchor></" x ":ClientData>"
    struct Case {
        const char* what;
        const char* drawing;
        bool picture;
    };
    // The sheet asks for shape 1025. The spid case has that number only in o:spid, with an
    // unrelated id; in the next-shape case the picture belongs to 1026 and must not be taken for
    // 1025.
    const Case cases[] = {
        {"single quotes",
         NS("v", "o", "x") "<v:shape id='_x0000_s1025' type='#_x0000_t75'><v:imagedata o:relid='$REL'/>" DATA("x")
             "</v:shape></xml>",
         true},
        {"other prefixes",
         NS("vml", "office", "excel") "<vml:shape id=\"_x0000_s1025\"><vml:imagedata office:relid=\"$REL\"/>" DATA(
             "excel") "</vml:shape></xml>",
         true},
        {"the relationship's own attribute",
         NS("v", "o", "x") "<v:shape id=\"_x0000_s1025\"><v:imagedata r:id=\"$REL\"/>" DATA("x") "</v:shape></xml>",
         true},
        {"named by its spid",
         NS("v", "o", "x") "<v:shape id=\"Object 1\" o:spid=\"_x0000_s1025\"><v:imagedata o:relid=\"$REL\"/>" DATA(
             "x") "</v:shape></xml>",
         true},
        {"only the next shape has a picture",
         NS("w", "o", "x") "<w:shape id=\"_x0000_s1025\">" DATA("x") "</w:shape><w:shape id=\"_x0000_s1026\">"
                           "<w:imagedata o:relid=\"$REL\"/></w:shape></xml>",
         false},
        {"a relid outside the imagedata",
         NS("v", "o", "x") "<v:shape id=\"_x0000_s1025\"><v:imagedata o:title=\"\"/><v:textbox o:relid=\"$REL\"/>" DATA(
             "x") "</v:shape></xml>",
         false},
    };
#undef NS
#undef DATA
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string path = TempPath("legacy-picture" + std::to_string(++n) + ".xlsx");
        MakeWorkbook(path, false, false, k.drawing);
        CSWorkbook* book = NewBook();
        ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(path)));
        CSCntrItem* item = OnlyObject(*book);
        ASSERT_TRUE(item);
        // The cases without a picture contain "$REL" too, so the image is stored and related to
        // the drawing there as well. A null preview therefore comes from matching the shape and
        // element, not from a missing image.
        EXPECT_EQ(item->GetPreview() != nullptr, k.picture);
        // Its place comes from the same shape's anchor: from B2.
        EXPECT_EQ(item->m_rect.left, int(book->GetSheet(0)->ColumnSpanWidth(1, 0, false)));
        Close(book);
    }
}
