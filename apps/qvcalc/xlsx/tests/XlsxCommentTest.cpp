/*
 * Tests how cell comments and their notes go into an .xlsx package and come back. Some tests hand
 * XML or format records straight to the readers and writers. The others put a comment on a live
 * sheet, save the book, look at the package's parts as text and open the file again. A text dump
 * of the first sheet's comments lets two books be compared as strings. openpyxl and LibreOffice
 * act as outside readers and writers, and their tests are skipped where the program is missing.
 */
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"
#include "apps/qvcalc/xlsx/tests/XlsxDrawingFixture.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvow/zoo/TextItem.h"
#include "ooxml/oxscopes/Scopes.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/sml_ct.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qvo;

namespace {

// Only properties named in the mask count; an effect bit without its mask bit is there to be
// ignored. Heights are in twips, 20 to the point, so 200 stands for 10 points.
CHARFORMAT2W Format(DWORD mask, DWORD effects = 0, LONG twips = 0, const char16_t* face = nullptr)
{
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = mask;
    cf.dwEffects = effects;
    cf.yHeight = twips;
    // The count takes in the terminating zero, at two bytes a unit, so a face may have at most
    // LF_FACESIZE - 1 units. With no face the name stays empty from the zeroed struct.
    if (face)
        std::memcpy(cf.szFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * 2);
    return cf;
}

// The note shapes of a legacy drawing, read as any peer's XML may write them: other prefixes and
// quotes, the client data after other children, later cells and anchors.
TEST(XlsxCommentRuns, LegacyNotesTakeTheirLastCellAndWellFormedAnchor)
{
// Joined to the literals around it by the preprocessor's string concatenation. It binds the
// prefixes v, o and x; the cases that leave it out declare other prefixes or none at all.
#define NS "xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:o=\"urn:schemas-microsoft-com:office:office\" " \
           "xmlns:x=\"urn:schemas-microsoft-com:office:excel\""
    // Row and column are the file's own zero-based numbers, so 2 and 1 mean B3. A value that the
    // client data does not give is -1, as in the second case, which has rows 1 and 4 but no
    // column. Where no notes are expected, the last three fields are not looked at.
    const struct {
        const char* vml;
        size_t notes;
        int row, col; // of the last note
        bool anchored;
    } cases[] = {
        {"<xml " NS "><v:shape id=\"_x0000_s1025\"><v:fill color2=\"#ffffe1\"/><x:ClientData ObjectType=\"Note\">"
         "<x:Anchor>1, 5, 2, 3, 3, 15, 6, 4</x:Anchor><x:Row>2</x:Row><x:Column>1</x:Column></x:ClientData></v:shape></xml>",
         1, 2, 1, true},
        // Seven numbers: no anchor. The later Row wins. Other object types are no notes.
        {"<xml " NS "><v:shape><x:ClientData ObjectType=\"Note\"><x:Anchor>1,5,2,3,3,15,6</x:Anchor><x:Row>1</x:Row>"
         "<x:Row>4</x:Row></x:ClientData></v:shape><v:shape><x:ClientData ObjectType=\"Pict\"><x:Row>1</x:Row>"
         "</x:ClientData></v:shape></xml>",
         1, 4, -1, false},
        {"<xml xmlns:w='urn:schemas-microsoft-com:vml' xmlns:xl='urn:schemas-microsoft-com:office:excel'>"
         "<w:shape id='_x0000_s1025'><xl:ClientData ObjectType='Note'><xl:Row> 7 </xl:Row><xl:Column>3</xl:Column>"
         "</xl:ClientData></w:shape></xml>",
         1, 7, 3, false},
        // Client data without children is a note without a cell; it does not take the next one's.
        {"<xml " NS "><v:shape><x:ClientData ObjectType=\"Note\"/></v:shape><v:shape><x:ClientData ObjectType=\"Note\">"
         "<x:Row>3</x:Row><x:Column>2</x:Column></x:ClientData></v:shape></xml>",
         2, 3, 2, false},
        // Blanks around an attribute's equals sign; a note only in an XML comment is none.
        {"<xml " NS "><!-- <v:shape><x:ClientData ObjectType=\"Note\"><x:Row>9</x:Row></x:ClientData></v:shape> -->"
         "<v:shape><x:ClientData ObjectType = \"Note\"><x:Row>5</x:Row><x:Column>6</x:Column></x:ClientData></v:shape></xml>",
         1, 5, 6, false},
        // Client data outside a shape, or in no namespace, stands for no shape.
        {"<xml " NS "><x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row></x:ClientData></xml>", 0, 0, 0, false},
        {"<xml " NS "><v:shape><ClientData ObjectType=\"Note\"><Row>7</Row></ClientData></v:shape></xml>", 0, 0, 0, false},
        {"<x:ClientData ObjectType=\"Note\"><x:Row>1</x:Row>", 0, 0, 0, false},
        {"<x:ClientData ObjectType=", 0, 0, 0, false},
        {"", 0, 0, 0, false},
    };
#undef NS
    for (const auto& k : cases) {
        const std::vector<LegacyNote> notes = ReadLegacyNotes(k.vml);
        // This has to be a fatal check: with fewer notes than expected, back() below could be
        // called on an empty vector. The XML goes into the message because the cases have no
        // names.
        ASSERT_EQ(notes.size(), k.notes) << k.vml;
        if (!k.notes)
            continue;
        EXPECT_EQ(notes.back().row, k.row) << k.vml;
        EXPECT_EQ(notes.back().col, k.col) << k.vml;
        EXPECT_EQ(notes.back().anchored, k.anchored) << k.vml;
    }
}

// Adds to the sheet fixture the means to make a comment with a formatted note, to read a part of a
// saved package, to write a sheet's comments as text and to run a Python script.
class XlsxComments : public xlsxtest::SheetWithServers {
protected:
    // A comment on the cell whose note holds the runs at the rectangle.
    TPtr<I_the_object> Comment(int col, int row, const DRect& rect, const std::vector<TextRun>& runs)
    {
        // The runs' texts are joined without separators. The same string goes to the note and to
        // the cell's record, so the two agree from the start.
        std::u16string text;
        for (const TextRun& r : runs)
            text += r.text;
        TPtr<I_the_object> note = calcdraw::CreateCommentNote(*stub, c, rect, text.c_str());
        EXPECT_TRUE(note);
        TPtr<zoo::text::I_text_item> item = query<zoo::text::I_text_item>(note->find_decorator(c, u"text"));
        // The note was created with plain text; this replaces it by the same text with the format
        // of each run.
        item->set_rich_text(c, RichTextOfRuns(c, runs));
        // The cell is looked up row first, while this helper takes the column first: Comment(1, 2,
        // ...) is the comment of B3.
        CSCell* cell = doc->GetOrCreateCell(WORD(row), BYTE(col));
        // The cell takes ownership of the record, so the later lines fetch it again through
        // GetComment().
        cell->SetComment(std::make_unique<CSCommentData>(cell));
        cell->GetComment()->SetText(text);
        // The link goes both ways: the record keeps the note's key, and the note's property keeps
        // a bare pointer to the record. That pointer owns nothing, so the record has to live as
        // long as the note uses it.
        cell->GetComment()->SetNote(calcdraw::CommentKeyOf(query<I_base_object>(note)));
        query<I_properties>(note)->set_property(c, calcdraw::prop_cell_comment, c_variant::make<void*>(cell->GetComment()));
        return note;
    }
    static std::string PartText(const std::string& path, std::u16string_view name)
    {
        // A part that is not in the package gives an empty string rather than a failure. The check
        // that no drawing part was written rests on this, and a search in a missing part simply
        // finds nothing.
        pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(path));
        for (pkgzip::Part* part : p->parts())
            if (part->name().str() == name) {
                auto bytes = part->stream()->content();
                return std::string(bytes.begin(), bytes.end());
            }
        return {};
    }
    // Each comment: its cell, text and note (text and rectangle).
    static std::string Dump(CSWorkbook& book)
    {
        std::ostringstream o;
        // Only the book's first sheet is written out. A comment on B3 gives a line such as "1,2
        // 'from peer' note 148,20,248,120", with the column first and both numbers from zero.
        CSDoc* sheet = book.GetSheet(0);
        STUB_sheet* s = calcdraw::GetSheetStub(*sheet);
        int cols = 0, rows = 0;
        sheet->GetLastCell(cols, rows);
        sheet->EnumCells(0, 0, cols, rows, [&](CCCell* cell, int col, int row) {
            CSCommentData* record = static_cast<CSCell*>(cell)->GetComment();
            if (!record)
                return true;
            o << col << ',' << row << " '" << booktest::U8(record->GetText()) << "'";
            // A record whose note cannot be found still gets its line, without the "note" part, so
            // a lost note shows up as a difference between two dumps.
            TPtr<I_the_object> note = s->comment_find(s->Context(), record->GetNoteId());
            if (note) {
                // Rounding to whole units keeps small fractions, gained on the way through the
                // file, from making two dumps differ.
                const DRect r = query<I_anchor>(note)->get_rect(s->Context());
                o << " note " << std::lround(r.x0) << ',' << std::lround(r.y0) << ',' << std::lround(r.x1) << ','
                  << std::lround(r.y1);
            }
            o << "\n";
            return true;
        });
        return o.str();
    }
    std::string Python(const std::string& script, int* status)
    {
        const std::string file = TempPath("comments.py");
        // The stream is a temporary that is closed at the end of this statement, so the whole
        // script is on disk before Python starts.
        std::ofstream(file) << script;
        // Error output goes into the same file as normal output, so a Python traceback ends up in
        // the returned text. The caller gets the raw result of std::system and must compare it
        // with 0; running into the time limit gives another value.
        const std::string out = TempPath("comments.out");
        *status = std::system(("/usr/bin/timeout 120 /usr/bin/python3 " + file + " > " + out + " 2>&1").c_str());
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        return text.str();
    }

};

TEST_F(XlsxComments, NotesGoOutWithTheirRunsAndPlace)
{
    // The note's corner 5 right of and 3 below B3's.
    const double x = doc->ColumnSpanWidth(1, 0, false) + 5, y = doc->RowSpanHeight(2, 0, false) + 3;
    // The first run states face, bold and size. The second has the underline bit in its mask but
    // not in its effects, which means "not underlined" rather than "not stated", and its 190 twips
    // are 9.5 points.
    Comment(1, 2, {x, y, x + 100, y + 60},
            {[] {
                 TextRun r = MakeTextRun(u"Bold");
                 r.format = Format(CFM_FACE | CFM_BOLD | CFM_SIZE, CFE_BOLD, 200, u"Tahoma");
                 return r;
             }(),
             [] {
                 TextRun r = MakeTextRun(u" tail ");
                 r.format = Format(CFM_SIZE | CFM_UNDERLINE, 0, 190);
                 return r;
             }()});
    // Taken before the save, as the measure for the reopened book. The dump holds text and place
    // but no run formats; those are covered by comparing the comments part of two saves.
    const std::string before = Dump(*wb);
    const std::string path = TempPath("notes.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(path)));
    const std::string comments = PartText(path, u"/xl/comments1.xml");
    // The note's text reports every property of each run; 9.5 points are written as 9 and
    // blanks at either end are kept.
    EXPECT_NE(comments.find("<r><rPr><rFont val=\"Tahoma\"/><family val=\"0\"/><charset val=\"0\"/><b val=\"1\"/>"),
              std::string::npos)
        << comments;
    EXPECT_NE(comments.find("<sz val=\"10\"/><u val=\"none\"/></rPr><t>Bold</t>"), std::string::npos) << comments;
    EXPECT_NE(comments.find("<sz val=\"9\"/><u val=\"none\"/></rPr><t xml:space=\"preserve\"> tail </t>"),
              std::string::npos)
        << comments;
    const std::string vml = PartText(path, u"/xl/drawings/vmlDrawing1.vml");
    // The anchor's first four numbers are column 1, 5 into it, row 2, 3 into it: the corner chosen
    // above. The far corner is left open here and is checked through the dump.
    EXPECT_NE(vml.find("<x:Anchor>1, 5, 2, 3, "), std::string::npos) << vml;
    // Notes are no objects of the drawing part.
    EXPECT_TRUE(PartText(path, u"/xl/drawings/drawing1.xml").empty());

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(path)));
    EXPECT_EQ(Dump(*back), before);
    const std::string again = TempPath("notes2.xlsx");
    ASSERT_TRUE(back->OnSaveDocument(booktest::Path16(again)));
    // Saving what was read must give the same part again, character for character. The size
    // already cut to 9 is not cut any further, and no run is merged or lost.
    EXPECT_EQ(PartText(again, u"/xl/comments1.xml"), comments);
    Close(back);
}

TEST(XlsxCommentRuns, OnlyTheMaskedPropertiesAreWrittenInTheirOrder)
{
    // The element below is created in this scope, so it may be used only until destroy() at the
    // end.
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    ASSERT_TRUE(io);
    auto* rPr = msox::ooxml::sml::_2006::main::C_CT_RPrElt::create(io->ct_scope());
    // Italic is among the effects but not in the mask, so no element for it may appear in the list
    // of kinds.
    CHARFORMAT2W format = Format(CFM_FACE | CFM_BOLD | CFM_SIZE, CFE_BOLD | CFE_ITALIC, 200, u"Tahoma");
    // The family sits in the upper four bits: FF_SWISS is 0x20, which shifted down by four gives
    // the 2 expected below. The pitch in the lower bits must not get into that number.
    format.bPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    WriteRunProperties(*rPr, format);
    // rFont, family (the file's number of the family: 2, swiss), b, sz.
    std::vector<std::uint32_t> kinds;
    for (std::uint32_t i = 0; i < rPr->count(); ++i)
        kinds.push_back(rPr->kind(i));
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{0, 2, 3, 11}));
    // The argument is a position among the children, so these accessors depend on the order just
    // checked. 200 twips divided by 20 give 10.0.
    EXPECT_EQ(rPr->sz_at(3)->get_val().value, 10.0);
    EXPECT_TRUE(rPr->b_at(2)->get_val().value);
    EXPECT_EQ(rPr->family_at(1)->get_val().value, 2);
    io->destroy();
}

TEST(XlsxCommentRuns, RunPropertiesReadAsTheyStand)
{
    // The first run switches bold and underline off explicitly, has a half-point size and a face
    // name of 46 characters. The second has elements without a val attribute, which stand for
    // "on".
    const std::string xml =
        "<comments xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><authors><author>a</author>"
        "</authors><commentList><comment ref=\"B3\" authorId=\"0\"><text><r><rPr><b val=\"0\"/><u val=\"none\"/>"
        "<sz val=\"10.5\"/><rFont val=\"A very long face name that goes past the limit\"/></rPr><t>x</t></r>"
        "<r><rPr><i/><u/><family val=\"1\"/></rPr><t>y</t></r></text></comment></commentList></comments>";
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    ASSERT_TRUE(io);
    auto* root = msox::ooxml::sml::_2006::main::C_CT_Comments::create(io->ct_scope());
    xmlbind::Stream stream(std::vector<std::uint8_t>(xml.begin(), xml.end()));
    xmlbind::impl::IOCONTEXT ctx;
    ASSERT_TRUE(xmlbind::sax::load_element_here(io, &ctx, stream, root));
    const auto runs = ReadRichTextRuns(*root->get_commentList()->comment_at(0)->get_text());
    ASSERT_EQ(runs.size(), 2u);
    const CHARFORMAT2W& a = runs[0].format;
    // Bold and underline are in the mask although both are off. A property the file turns off is
    // thus kept apart from one it does not mention.
    EXPECT_EQ(a.dwMask, DWORD(CFM_BOLD | CFM_UNDERLINE | CFM_SIZE | CFM_FACE));
    EXPECT_EQ(a.dwEffects, 0u);
    // 10.5 points times 20 are 210 twips, so half points survive reading.
    EXPECT_EQ(a.yHeight, 210);
    // The name is cut to leave room for the terminating zero in the fixed array, not dropped.
    EXPECT_EQ(std::char_traits<char16_t>::length(a.szFaceName), size_t(LF_FACESIZE - 1));
    EXPECT_EQ(runs[1].format.dwEffects, DWORD(CFE_ITALIC | CFE_UNDERLINE));
    // The file's family 1 is roman, in the format's upper half (1 there asks for a fixed pitch).
    EXPECT_EQ(runs[1].format.bPitchAndFamily, FF_ROMAN);
    io->destroy();
}

TEST_F(XlsxComments, PeersCommentsBecomeNotesAndReadOurs)
{
    // A trial import is needed because Python may be installed without the module.
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("/usr/bin/python3 -c 'import openpyxl' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const std::string theirs = TempPath("peer-comments.xlsx");
    int status = 0;
    std::string out = Python("import openpyxl\n"
                             "from openpyxl.comments import Comment\n"
                             "wb = openpyxl.Workbook()\n"
                             "ws = wb.active\n"
                             "ws['B3'] = 1\n"
                             "ws['B3'].comment = Comment('from peer', 'Someone')\n"
                             "ws['D7'].comment = Comment('second', 'Someone')\n"
                             "ws['E1'].comment = Comment('two\\nlines', 'Someone')\n"
                             "wb.save('" + theirs + "')\n",
                             &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* book = NewBook();
    ASSERT_TRUE(book->OnOpenDocument(booktest::Path16(theirs)));
    const std::string dump = Dump(*book);
    // openpyxl's notes have no anchor: they stand beside their cells, as a new note does.
    CSDoc* sheet = book->GetSheet(0);
    // The place expected for a note without an anchor: 20 right of the left edge of the next
    // column, 20 above the top of the cell's row, and 100 by 100 in size.
    auto beside = [&](int col, int row) {
        const long x = long(sheet->ColumnSpanWidth(col + 1, 0, false)) + 20;
        const long y = long(sheet->RowSpanHeight(row, 0, false)) - 20;
        return std::to_string(x) + ',' + std::to_string(y) + ',' + std::to_string(x + 100) + ',' + std::to_string(y + 100);
    };
    // The line break at the end closes the last number, so that 100 cannot match the start of
    // 1000.
    EXPECT_NE(dump.find("1,2 'from peer' note " + beside(1, 2) + "\n"), std::string::npos) << dump;
    EXPECT_NE(dump.find("3,6 'second' note " + beside(3, 6) + "\n"), std::string::npos) << dump;
    const std::string ours = TempPath("our-comments.xlsx");
    ASSERT_TRUE(book->OnSaveDocument(booktest::Path16(ours)));
    Close(book);
    // The script prints repr() of each text, which puts it in quotes and would show a raw line
    // break as an escape, so one search can compare it exactly.
    out = Python("import openpyxl\n"
                 "ws = openpyxl.load_workbook('" + ours + "').active\n"
                 "print(repr(ws['B3'].comment.text), repr(ws['D7'].comment.text), bool(ws['B3'].comment.author))\n"
                 "print(repr(ws['E1'].comment.text))\n",
                 &status);
    ASSERT_EQ(status, 0) << out;
    EXPECT_NE(out.find("'from peer' 'second' True"), std::string::npos) << out;
    // A line break goes out as a line feed, as peers write it (it went out as a carriage
    // return); the text binding escapes it, which openpyxl leaves as it stands.
    EXPECT_NE(out.find("'two_x000a_lines'"), std::string::npos) << out;
}

} // namespace

namespace {

TEST_F(XlsxComments, LibreOfficeKeepsOurNotesAndTheirRuns)
{
    if (access("/usr/bin/soffice", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/soffice is not installed";
    // The comment is on C2 while the corner is measured from column D, so the note stands beside
    // its cell.
    const double x = doc->ColumnSpanWidth(3, 0, false) + 5, y = doc->RowSpanHeight(1, 0, false) + 3;
    Comment(2, 1, {x, y, x + 120, y + 60},
            {[] {
                 TextRun r = MakeTextRun(u"Strong");
                 r.format = Format(CFM_BOLD, CFE_BOLD);
                 return r;
             }(),
             MakeTextRun(u" and plain")});
    const std::string dir = TempPath("lo-comments");
    // The converted file has the same name as the source, so it needs a folder of its own.
    std::filesystem::create_directories(dir + "/out");
    ASSERT_TRUE(wb->OnSaveDocument(booktest::Path16(dir + "/notes.xlsx")));
    // Home, configuration and profile all point into the test's folder, which keeps the run apart
    // from the user's own LibreOffice settings.
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' XDG_CONFIG_HOME='" + dir + "' /usr/bin/timeout 180 /usr/bin/soffice --headless "
                            "-env:UserInstallation=file://" + dir + "/profile --convert-to xlsx --outdir '" + dir +
                            "/out' notes.xlsx > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(booktest::Path16(dir + "/out/notes.xlsx")));
    const std::string dump = Dump(*back);
    // The search stops at the word "note": the note has to exist, but its rectangle is not
    // compared after the peer has written it.
    EXPECT_NE(dump.find("2,1 'Strong and plain' note"), std::string::npos) << dump;
    // The peer keeps the runs apart (it drops their bold, as it does with its own notes).
    const std::string comments = PartText(dir + "/out/notes.xlsx", u"/xl/comments1.xml");
    EXPECT_NE(comments.find(">Strong</t></r><r>"), std::string::npos) << comments;
    Close(back);
}

} // namespace
