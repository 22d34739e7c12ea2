// What the document, workbook and presentation handlers promise beyond a plain round trip: text in
// content controls and math in paragraphs is kept, schema defaults are at hand but never written,
// open content comes back verbatim, and values that do not parse leave no empty attribute.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxscopes/ScopeClasses.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/math/CT_R.h"
#include "oxcomplex/odcp/CT_Properties.h"
#include "oxcomplex/odcp/CT_Property.h"
#include "oxcomplex/pml/CT_Slide.h"
#include "oxcomplex/pml/CT_SlideTransition.h"
#include "oxcomplex/sml/CT_BooleanProperty.h"
#include "oxcomplex/sml/CT_Cell.h"
#include "oxcomplex/sml/CT_Font.h"
#include "oxcomplex/sml/CT_Index.h"
#include "oxcomplex/sml/CT_Record.h"
#include "oxcomplex/sml/CT_Row.h"
#include "oxcomplex/sml/CT_SheetData.h"
#include "oxcomplex/sml/CT_Worksheet.h"
#include "oxcomplex/wml/CT_Body.h"
#include "oxcomplex/wml/CT_Document.h"
#include "oxcomplex/wml/CT_Empty.h"
#include "oxcomplex/wml/CT_P.h"
#include "oxcomplex/wml/CT_PPr.h"
#include "oxcomplex/wml/CT_PPrBase.h"
#include "oxcomplex/wml/CT_R.h"
#include "oxcomplex/wml/CT_SdtBlock.h"
#include "oxcomplex/wml/CT_SdtContentBlock.h"
#include "oxcomplex/wml/CT_SdtContentRun.h"
#include "oxcomplex/wml/CT_SdtPr.h"
#include "oxcomplex/wml/CT_SdtRun.h"
#include "oxcomplex/wml/CT_String.h"
#include "oxcomplex/wml/CT_Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xmlbind::impl;
namespace ids = msox::ids;
namespace w = msox::ooxml::wml::_2006::main;
namespace s = msox::ooxml::sml::_2006::main;
namespace p = msox::ooxml::pml::_2006::main;

// Loads small XML fragments into typed object trees, inspects the trees, saves them and compares
// the result with the expected XML in canonical form. A Session carries one such run: load()
// parses into a root object of a given type, the context counts failures and values that did not
// parse, and save() turns the tree back into text. Tables of cases drive most of the ordering and
// refusal checks, with a new Session for each row so that counts do not add up across rows. Where
// prefixes, blanks or empty attributes matter, the tests search the raw written text as well.
const std::string W = "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'";
const std::string M = "xmlns:m='http://schemas.openxmlformats.org/officeDocument/2006/math'";
// Binds the default namespace, so spreadsheet elements in the fragments carry no prefix while the
// word-processing, math and presentation ones do.
const std::string S = "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main'";
// Binds three prefixes at once, because slide fragments mix presentation elements with drawing
// elements such as a:noFill and relationship attributes such as r:id. A fragment using P must not
// bind r a second time.
const std::string P = "xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main' "
                      "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
                      "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";

// One scope and one context for a load and the saves that follow it. The roots that load() returns
// come from this scope's object factory and are not freed by the tests, so use them only while the
// Session lives.
struct Session {
    IOSCOPE* io = msox::create_ioscope();
    // Its counters and trace run on over each load made through this Session. A test that expects
    // exact counts therefore needs a Session that has loaded nothing else.
    IOCONTEXT ctx;
    // The destructor body runs before the members are destroyed, so the context still exists while
    // the scope is torn down.
    ~Session() { io->destroy(); }

    // Creates the root object first and lets the parser fill it, so the type id has to fit the
    // fragment's outermost element. Returns null when parsing fails; callers check that before
    // they cast, or right after, and read last_error() for the reason.
    A_CT_base* load(std::uint32_t type, const std::string& xml)
    {
        // The stream gets its own copy of the bytes and dies when load() returns. Whatever the
        // tree still needs from the input has to be held elsewhere by then.
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        A_CT_base* root = io->ct_scope()->create_object(type);
        return xmlbind::sax::load_element_here(io, &ctx, in, root) ? root : nullptr;
    }

    // Can be called repeatedly on one root, also after the tree was changed, since each call
    // writes to a new stream.
    std::string save(A_CT_base* root)
    {
        xmlbind::Stream out;
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so do not
        // compile in a function that returns a string. After a failed save the test goes on with
        // whatever was written so far, and the later comparison may fail too.
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }
};

// Joins the texts of a run in order. Items of another kind give null from t_at() and are passed
// over: a text "a", a tab and a text "b" come out as "ab". A null run gives an empty string, so a
// missing run shows up as a failed comparison and not as a crash.
std::string text_of(const w::C_CT_R* r)
{
    std::string all;
    for (std::uint32_t i = 0; r && i < r->count(); ++i)
        if (const w::C_CT_Text* t = r->t_at(i))
            all += qvwin::ToUtf8(t->get_text().value);
    return all;
}

TEST(Namespaces, ContentControlTextIsKeptAndItsPropertiesKeepTheirOrder)
{
    // Holds a content control at both levels where the test looks for one: around a paragraph in
    // the body, and around a run inside a paragraph. The properties of the first stand as tag,
    // alias, id, richText, an order that the later index checks rely on.
    const std::string in = "<w:document " + W + "><w:body><w:sdt><w:sdtPr><w:tag w:val='t'/><w:alias w:val='a'/>"
                           "<w:id w:val='5'/><w:richText/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>block text</w:t></w:r>"
                           "</w:p></w:sdtContent></w:sdt><w:p><w:r><w:t xml:space='preserve'>run </w:t></w:r><w:sdt><w:sdtPr>"
                           "<w:showingPlcHdr/><w:text/></w:sdtPr><w:sdtContent><w:r><w:t>inline text</w:t></w:r></w:sdtContent>"
                           "</w:sdt></w:p></w:body></w:document>";
    Session s;
    auto* doc = static_cast<w::C_CT_Document*>(s.load(ids::wml::CT_Document, in));
    ASSERT_NE(doc, nullptr) << xmlbind::sax::last_error();
    // Both counters are unsigned, so the sum is zero just when each of them is: no element failed
    // and no value was dropped.
    EXPECT_EQ(s.ctx.failures + s.ctx.dropped_values, 0u);
    w::C_CT_Body* body = doc->get_body();
    // The body keeps one list for all kinds of children, so the control is item 0 and the
    // paragraph item 1. The count is asserted because the indexes used below depend on it.
    ASSERT_EQ(body->count(), 2u);
    w::C_CT_SdtBlock* block = body->sdt_at(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(text_of(block->get_sdtContent()->p_at(0)->r_at(0)), "block text");
    w::C_CT_SdtPr* pr = block->get_sdtPr();
    // Index and kind are checked together: tag at 0, alias at 1, id at 2 and richText at 3. An
    // accessor asked for a kind at another kind's place would give null, so a changed order fails
    // here.
    ASSERT_EQ(pr->count(), 4u);
    EXPECT_NE(pr->tag_at(0), nullptr);
    EXPECT_NE(pr->alias_at(1), nullptr);
    EXPECT_NE(pr->richText_at(3), nullptr);
    // Index 1 again counts across kinds: the paragraph's item 0 is the run with "run " and item 1
    // the inline control.
    w::C_CT_SdtRun* inline_sdt = body->p_at(1)->sdt_at(1);
    ASSERT_NE(inline_sdt, nullptr);
    EXPECT_EQ(text_of(inline_sdt->get_sdtContent()->r_at(0)), "inline text");
    // Written back whole, the properties in the order read (not the alternatives' order).
    EXPECT_EQ(oxparts_test::canonical_of(s.save(doc)), oxparts_test::canonical_of(in));
}

// A row without an expected output: the fragment itself is what has to come back, so it must
// already be written in the order that the handlers keep.
struct Case {
    const char* name;
    std::uint32_t type;
    std::string xml;
};

// Parts whose content mixes kinds in one ordered list: read, written, compared.
TEST(Namespaces, MixedContentComesBackInDocumentOrder)
{
    // New rows belong at the end, since the pivot cache record is picked out again below as
    // cases[3].
    const Case cases[] = {
        {"math in a paragraph and a content control", ids::wml::CT_P,
         "<w:p " + W + " " + M + "><w:r><w:t>a</w:t></w:r><m:oMath><m:f><m:num><m:r><m:t>1</m:t></m:r></m:num>"
         "<m:den><m:r><m:t>2</m:t></m:r></m:den></m:f></m:oMath><w:sdt><w:sdtContent><m:oMath><m:r><m:t>x</m:t></m:r>"
         "</m:oMath></w:sdtContent></w:sdt><w:r><w:t>b</w:t></w:r></w:p>"},
        {"display math", ids::wml::CT_P,
         "<w:p " + W + " " + M + "><m:oMathPara><m:oMathParaPr><m:jc m:val='center'/></m:oMathParaPr><m:oMath>"
         "<m:sSup><m:e><m:r><m:t>e</m:t></m:r></m:e><m:sup><m:r><m:t>x</m:t></m:r></m:sup></m:sSup></m:oMath>"
         "</m:oMathPara></w:p>"},
        {"tracked changes and bookmarks", ids::wml::CT_P,
         "<w:p " + W + "><w:bookmarkStart w:id='0' w:name='m'/><w:ins w:id='1' w:author='x' w:date='2024-01-02T10:00:00Z'>"
         "<w:r><w:t>new</w:t></w:r></w:ins><w:del w:id='2' w:author='x'><w:r><w:delText>old</w:delText></w:r></w:del>"
         "<w:bookmarkEnd w:id='0'/><w:r><w:fldChar w:fldCharType='begin'/></w:r><w:r><w:instrText xml:space='preserve'> PAGE </w:instrText>"
         "</w:r><w:r><w:fldChar w:fldCharType='end'/></w:r></w:p>"},
        {"pivot cache record", ids::sml::CT_Record,
         "<r " + S + "><x v='0'/><n v='12.5'/><s v='a'/><m/><b v='1'/><x v='3'/></r>"},
        {"slide transition and timing", ids::pml::CT_Slide,
         "<p:sld " + P + "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id='1' name=''/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
         "<p:grpSpPr/></p:spTree></p:cSld><p:transition spd='slow' advTm='5000'><p:wipe dir='r'/></p:transition>"
         "<p:timing><p:tnLst><p:par><p:cTn id='1' dur='indefinite' restart='never' nodeType='tmRoot'><p:childTnLst>"
         "<p:set><p:cBhvr><p:cTn id='2' dur='1' fill='hold'/><p:tgtEl><p:spTgt spid='3'/></p:tgtEl><p:attrNameLst>"
         "<p:attrName>style.visibility</p:attrName></p:attrNameLst></p:cBhvr><p:to><p:strVal val='visible'/></p:to></p:set>"
         "</p:childTnLst></p:cTn></p:par></p:tnLst></p:timing></p:sld>"},
    };
    // A new Session for each row starts the counters and the trace from nothing, so a fault is
    // reported under the name of the row that caused it.
    for (const Case& c : cases) {
        Session s;
        A_CT_base* root = s.load(c.type, c.xml);
        ASSERT_NE(root, nullptr) << c.name << ": " << xmlbind::sax::last_error();
        EXPECT_EQ(s.ctx.failures + s.ctx.dropped_values, 0u) << c.name;
        // The streamed message is evaluated only when the expectation fails, that is when the
        // trace has an entry, so front() is not called on an empty trace.
        EXPECT_TRUE(s.ctx.trace.empty()) << c.name << ": " << qvwin::ToUtf8(s.ctx.trace.front());
        std::string written = s.save(root);
        // The fragments are written with single quotes and the writer uses double ones, so the two
        // texts are compared in canonical form and not byte by byte.
        EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(c.xml)) << c.name;
        // Looks at the raw text because the prefix is the point here. The search string is also
        // the start of "<m:oMathPara", so the display math row is checked as well as the row with
        // plain zones.
        if (c.xml.find("<m:oMath") != std::string::npos) {
            EXPECT_NE(written.find("<m:oMath"), std::string::npos) << "math keeps its customary prefix: " << written;
        }
    }
    Session s;
    // Loads the record a second time, because the Session and tree used in the loop are gone.
    auto* record = static_cast<s::C_CT_Record*>(s.load(ids::sml::CT_Record, cases[3].xml));
    ASSERT_NE(record, nullptr);
    // Six children make six items: x, n, s, m, b, x at indexes 0 to 5. Empty ones like the m count
    // too.
    ASSERT_EQ(record->count(), 6u);
    EXPECT_EQ(record->kind(0), 6u); // x
    EXPECT_EQ(record->kind(3), 0u); // m
    // The second x is asked for at 5 and not at 1, since the index is a place in the whole list
    // and not among the x items.
    EXPECT_NE(record->x_at(5), nullptr);
}

// Tells three things apart: an attribute that was given, one that was left out, and the value the
// schema supplies for the latter. The default comes from a static function of the class and is not
// stored in the object, which is how saving can leave it out.
TEST(Namespaces, SchemaDefaultsAreAtHandAndNeverWritten)
{
    Session s;
    // The two children cover both cases: b has no val and so takes the default, while i says 0
    // outright, which is not the default.
    auto* font = static_cast<s::C_CT_Font*>(s.load(ids::sml::CT_Font, "<font " + S + "><b/><i val='0'/></font>"));
    ASSERT_NE(font, nullptr);
    s::C_CT_BooleanProperty* b = font->b_at(0);
    ASSERT_NE(b, nullptr);
    // has_val() tells whether the attribute was present. Code that wants the effective value has
    // to ask it first and turn to val_default() when it says false.
    EXPECT_FALSE(b->has_val());
    EXPECT_TRUE(s::C_CT_BooleanProperty::val_default().value) << "<b/> means bold";
    // The italic element is item 1 of the font's list. Its written 0 must win over the default of
    // true, or <i val='0'/> would turn italics on.
    EXPECT_FALSE(font->i_at(1)->get_val().value);
    EXPECT_EQ(oxparts_test::canonical_of(s.save(font)), oxparts_test::canonical_of("<font " + S + "><b/><i val='0'/></font>"));

    auto* slide = static_cast<p::C_CT_Slide*>(
        s.load(ids::pml::CT_Slide, "<p:sld " + P + "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id='1' name=''/><p:cNvGrpSpPr/>"
                                               "<p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:transition/></p:sld>"));
    ASSERT_NE(slide, nullptr);
    // The transition is a single child fetched by name, not an item of a list, and it exists even
    // though the element has neither attributes nor children.
    p::C_CT_SlideTransition* transition = slide->get_transition();
    ASSERT_NE(transition, nullptr);
    EXPECT_FALSE(transition->has_spd());
    EXPECT_EQ(p::C_CT_SlideTransition::spd_default().value, 3u); // fast
    EXPECT_TRUE(p::C_CT_SlideTransition::advClick_default().value);
    // The exact string fails if a default such as spd or advClick is written out, because any
    // attribute would stand between the name and the slash.
    std::string written = s.save(slide);
    EXPECT_NE(written.find("<p:transition/>"), std::string::npos) << written;
}

// Covers extension elements, whose content belongs to namespaces outside the main schema. It has
// to survive both in structure and in the prefixes used.
TEST(Namespaces, OpenContentComesBackVerbatim)
{
    // The x14 and xm prefixes are bound on the root but used only deep inside ext. The output is
    // well formed only if bindings for them are written as well, so saving the content alone would
    // not be enough.
    const std::string sheet =
        "<worksheet " + S + " xmlns:x14='http://schemas.microsoft.com/office/spreadsheetml/2009/9/main' "
        "xmlns:xm='http://schemas.microsoft.com/office/excel/2006/main'><sheetData/><extLst>"
        "<ext uri='{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}'><x14:dataValidations count='1'><x14:dataValidation type='list'>"
        "<x14:formula1><xm:f>Lists!$A$1:$A$3</xm:f></x14:formula1><xm:sqref>B2</xm:sqref></x14:dataValidation>"
        "</x14:dataValidations></ext></extLst></worksheet>";
    // The same check for a slide, where the p14 binding also sits on the root and its one use is
    // inside p:ext.
    const std::string slide =
        "<p:sld " + P + " xmlns:p14='http://schemas.microsoft.com/office/powerpoint/2010/main'><p:cSld><p:spTree><p:nvGrpSpPr>"
        "<p:cNvPr id='1' name=''/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld><p:extLst>"
        "<p:ext uri='{BB962C8B-B14F-4D97-AF65-F5344CB8AC3E}'><p14:creationId val='1234'/></p:ext></p:extLst></p:sld>";
    // Type and fragment travel as a pair, so each fragment is loaded into the root type it was
    // written for.
    for (const auto& [type, xml] : {std::pair{ids::sml::CT_Worksheet, sheet}, std::pair{ids::pml::CT_Slide, slide}}) {
        Session s;
        A_CT_base* root = s.load(type, xml);
        ASSERT_NE(root, nullptr) << xmlbind::sax::last_error();
        std::string written = s.save(root);
        EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(xml));
        // One condition serves both fragments: the sheet can meet the first half and the slide the
        // second. The raw text is searched because a renamed prefix is what this check is after.
        EXPECT_TRUE(written.find("<x14:dataValidations") != std::string::npos ||
                    written.find("<p14:creationId") != std::string::npos)
            << "open content keeps the prefixes it was read with: " << written;
    }
}

// Follows an attribute that ends up without a value, by failing to parse or by being cleared
// afterwards. In either case it must vanish from the output, not remain as an empty string.
TEST(Namespaces, ValuesThatDoNotParseLeaveNoEmptyAttribute)
{
    Session s;
    // The cell mixes a good value with bad ones: r='A1' parses, while 'bogus' is no known cell
    // type and -2 is out of range for the style index. The row number x1 is not a number.
    auto* ws = static_cast<s::C_CT_Worksheet*>(
        s.load(ids::sml::CT_Worksheet, "<worksheet " + S + "><sheetData><row r='x1'><c r='A1' t='bogus' s='-2'><v>1</v></c>"
                                                       "</row></sheetData></worksheet>"));
    ASSERT_NE(ws, nullptr);
    // The load succeeds all the same. A value that does not parse is counted and left out, and the
    // element around it stays.
    EXPECT_EQ(s.ctx.dropped_values, 3u) << "row r, cell t and cell s";
    s::C_CT_Cell* cell = ws->get_sheetData()->row_at(0)->c_at(0);
    // The cell's r did parse, so this removes a value that was really there. With t and s already
    // dropped, the cell is then written as a bare <c>.
    cell->set_r(xmlbind::opt_string()); // an absent value removes the attribute
    std::string written = s.save(ws);
    // The writer puts attribute values in double quotes, so an attribute written without a value
    // would show as ="" in the raw text.
    EXPECT_EQ(written.find("=\"\""), std::string::npos) << written;
    EXPECT_EQ(oxparts_test::canonical_of(written),
              oxparts_test::canonical_of("<worksheet " + S + "><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>"));
}

// Values are read one after another into the same place: each is read on its own, a long text
// followed by a short one, a value that does not parse after one that did and the other way round.
TEST(Namespaces, EachValueIsReadOnItsOwn)
{
    Session s;
    // 69 characters long, so that the short formulas read after it, C1 and D1, would show
    // leftovers if the place they are read into were not cleared.
    const std::string formula = "SUM(" + std::string(60, 'A') + "1:B2)";
    // The cells alternate on purpose. A1 is valid throughout, B1 has three bad attributes, C1 is
    // valid again, and the last has no r, a valid t and a formula with a bad t. A value carried
    // over would give B1 the str, 3 and 1 of A1, or give the last cell the r of C1.
    const std::string in = "<worksheet " + S + "><sheetData><row r='1'>"
                           "<c r='A1' t='str' s='3' ph='1'><f>" + formula + "</f><v>long text " + std::string(40, 'v') + "</v></c>"
                           "<c r='B1' t='bogus' s='-1' ph='maybe'><f>C1</f><v>x</v></c>"
                           "<c r='C1' t='n' s='7'><v>2.5</v></c>"
                           "<c t='e' ph='0'><f t='bogus'>D1</f><v></v></c>"
                           "</row></sheetData></worksheet>";
    // B1 keeps just its r, and its formula and value are untouched by the bad attributes beside
    // them. The last cell's empty value stays as an empty element.
    const std::string out = "<worksheet " + S + "><sheetData><row r='1'>"
                            "<c r='A1' t='str' s='3' ph='1'><f>" + formula + "</f><v>long text " + std::string(40, 'v') + "</v></c>"
                            "<c r='B1'><f>C1</f><v>x</v></c>"
                            "<c r='C1' t='n' s='7'><v>2.5</v></c>"
                            "<c t='e' ph='0'><f>D1</f><v/></c>"
                            "</row></sheetData></worksheet>";
    auto* ws = static_cast<s::C_CT_Worksheet*>(s.load(ids::sml::CT_Worksheet, in));
    ASSERT_NE(ws, nullptr);
    // Three from B1 and one from the last cell's formula make four. The missing r of that last
    // cell is not a dropped value, since there was nothing to parse.
    EXPECT_EQ(s.ctx.dropped_values, 4u) << "t, s and ph of the second cell, t of the last formula";
    EXPECT_EQ(oxparts_test::canonical_of(s.save(ws)), oxparts_test::canonical_of(out));
}

// Used where the written form may differ from the form read. Rows that should come back unchanged
// leave the second text empty, which spares repeating the fragment.
struct Edge {
    const char* name;
    std::uint32_t type;
    std::string in, out; // out empty: written as read
};

// Edge cases the handlers' specifications spell out: order restored, items kept, nothing invented.
TEST(Namespaces, EdgeCasesOfTheHandlers)
{
    // Needed by the word-processing rows that carry r:id. The presentation rows get the same
    // binding from P.
    const std::string R = "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
    // Repeated elements end in different ways, so check the row before relying on one. Two
    // cantSplit items in row properties both stay. Of two start values 1 and 3 in a level, the 3
    // stays. Two zoom elements, one with percent and one with val, become one with both. Two tuple
    // lists merge as well: c='1' gives way to c='2' while the tpl of the first is kept. Row 0 must
    // stay first, as it is loaded again after the loop.
    const Edge cases[] = {
        {"empty text", ids::wml::CT_R, "<w:r " + W + "><w:t></w:t></w:r>", ""},
        {"section references first, then the group in schema order", ids::wml::CT_SectPr,
         "<w:sectPr " + W + " " + R + "><w:pgSz w:w='1'/><w:footerReference w:type='default' r:id='rId2'/>"
         "<w:headerReference w:type='first' r:id='rId1'/><w:pgMar w:top='-10'/></w:sectPr>",
         "<w:sectPr " + W + " " + R + "><w:footerReference w:type='default' r:id='rId2'/><w:headerReference "
         "w:type='first' r:id='rId1'/><w:pgSz w:w='1'/><w:pgMar w:top='-10'/></w:sectPr>"},
        {"abstract numberings before numberings", ids::wml::CT_Numbering,
         "<w:numbering " + W + "><w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num><w:abstractNum w:abstractNumId='0'>"
         "<w:lvl w:ilvl='0'><w:start w:val='1'/><w:start w:val='3'/></w:lvl></w:abstractNum></w:numbering>",
         "<w:numbering " + W + "><w:abstractNum w:abstractNumId='0'><w:lvl w:ilvl='0'><w:start w:val='3'/></w:lvl>"
         "</w:abstractNum><w:num w:numId='1'><w:abstractNumId w:val='0'/></w:num></w:numbering>"},
        {"former run properties keep every item in order", ids::wml::CT_RPrChange,
         "<w:rPrChange " + W + " w:id='1' w:author='a'><w:rPr><w:sz w:val='20'/><w:b/><w:b/></w:rPr></w:rPrChange>", ""},
        {"settings merge a repeated zoom", ids::wml::CT_Settings,
         "<w:settings " + W + "><w:zoom w:percent='100'/><w:zoom w:val='bestFit'/></w:settings>",
         "<w:settings " + W + "><w:zoom w:val='bestFit' w:percent='100'/></w:settings>"},
        {"cell formula before value; an empty value stays", ids::sml::CT_Cell,
         "<c " + S + " r='A1'><v></v><f t='shared' ref='A1:A3' si='0'>B1*2</f></c>",
         "<c " + S + " r='A1'><f t='shared' ref='A1:A3' si='0'>B1*2</f><v/></c>"},
        {"a defined name keeps its preserved blanks", ids::sml::CT_DefinedNames,
         "<definedNames " + S + "><definedName name='a' xml:space='preserve'> x </definedName></definedNames>", ""},
        {"xml:space kept where it is written, not where it is only in force", ids::sml::CT_Rst,
         "<si " + S + " xml:space='preserve'><t> a </t><r><t xml:space='default'> b </t></r><rPh sb='0' eb='1'>"
         "<t xml:space='preserve'> c </t></rPh></si>", ""},
        {"shared string text before its runs", ids::sml::CT_Rst,
         "<si " + S + "><r><rPr><sz val='9'/><b/><sz val='10'/></rPr><t>a</t></r><t>b</t></si>",
         "<si " + S + "><t>b</t><r><rPr><sz val='9'/><b/><sz val='10'/></rPr><t>a</t></r></si>"},
        {"revision log keeps its interleaving", ids::sml::CT_Revisions,
         "<revisions " + S + "><rcc rId='1' sId='1'><nc r='A1'><v>1</v></nc></rcc><rrc rId='2' sId='1' action='insertRow' "
         "ref='A2:XFD2'><undo index='0' exp='ref' ref3D='1' dn='x' sId='1'/><rcc rId='3' sId='1'><nc r='A3'/></rcc></rrc>"
         "<rcc rId='4' sId='1'><oc r='B1'/><nc r='B1'/></rcc><rcmt sheetId='1' cell='A1' guid='{00000000-0000-0000-0000-000000000001}' "
         "action='add' author='a'/></revisions>", ""},
        {"tupleCache attribute and element are two members", ids::sml::CT_PivotCacheDefinition,
         "<pivotCacheDefinition " + S + " tupleCache='1'><cacheSource type='worksheet'><worksheetSource ref='A1:B2' sheet='S'/>"
         "</cacheSource><cacheFields count='0'/><tupleCache/></pivotCacheDefinition>", ""},
        {"web query keeps its unqualified xml attribute", ids::sml::CT_WebPr,
         "<webPr " + S + " xml='1' url='http://example.invalid/'/>", ""},
        {"row properties: the base's items in order, then the revision mark", ids::wml::CT_TrPr,
         "<w:trPr " + W + "><w:ins w:id='1' w:author='a'/><w:cantSplit/><w:trHeight w:val='300'/><w:cantSplit w:val='0'/></w:trPr>",
         "<w:trPr " + W + "><w:cantSplit/><w:trHeight w:val='300'/><w:cantSplit w:val='0'/><w:ins w:id='1' w:author='a'/></w:trPr>"},
        {"cell properties: base first, the former properties last", ids::wml::CT_TcPr,
         "<w:tcPr " + W + "><w:tcPrChange w:id='1' w:author='a'><w:tcPr/></w:tcPrChange><w:cellIns w:id='2' w:author='a'/>"
         "<w:vMerge/></w:tcPr>",
         "<w:tcPr " + W + "><w:vMerge/><w:cellIns w:id='2' w:author='a'/><w:tcPrChange w:id='1' w:author='a'><w:tcPr/>"
         "</w:tcPrChange></w:tcPr>"},
        {"paragraph properties: style first, run properties, section, change last", ids::wml::CT_PPr,
         "<w:pPr " + W + "><w:pPrChange w:id='1' w:author='a'><w:pPr/></w:pPrChange><w:sectPr/><w:rPr><w:rPrChange w:id='3' "
         "w:author='a'><w:rPr/></w:rPrChange><w:rStyle w:val='x'/><w:ins w:id='2' w:author='a'/></w:rPr><w:cnfStyle "
         "w:val='100000000000'/><w:pStyle w:val='s'/></w:pPr>",
         "<w:pPr " + W + "><w:pStyle w:val='s'/><w:cnfStyle w:val='100000000000'/><w:rPr><w:ins w:id='2' w:author='a'/>"
         "<w:rStyle w:val='x'/><w:rPrChange w:id='3' w:author='a'><w:rPr/></w:rPrChange></w:rPr><w:sectPr/><w:pPrChange "
         "w:id='1' w:author='a'><w:pPr/></w:pPrChange></w:pPr>"},
        {"compatibility options before the settings list", ids::wml::CT_Compat,
         "<w:compat " + W + "><w:spaceForUL/><w:compatSetting w:name='compatibilityMode' w:uri='http://schemas.microsoft.com/"
         "office/word' w:val='15'/><w:balanceSingleByteDoubleByteWidth/></w:compat>",
         "<w:compat " + W + "><w:spaceForUL/><w:balanceSingleByteDoubleByteWidth/><w:compatSetting w:name='compatibilityMode' "
         "w:uri='http://schemas.microsoft.com/office/word' w:val='15'/></w:compat>"},
        {"browser optimisation: the base's val before target", ids::wml::CT_WebSettings,
         "<w:webSettings " + W + "><w:optimizeForBrowser w:target='HTML4' w:val='1'/></w:webSettings>", ""},
        {"ruby in schema order; a field in ruby text refused", ids::wml::CT_Ruby,
         "<w:ruby " + W + "><w:rubyBase><w:r><w:t>a</w:t></w:r></w:rubyBase><w:rt><w:r/><w:fldSimple w:instr='x'/>"
         "<w:bookmarkStart w:id='1' w:name='b'/></w:rt><w:rubyPr><w:lid w:val='ja-JP'/><w:hps w:val='10'/></w:rubyPr></w:ruby>",
         "<w:ruby " + W + "><w:rubyPr><w:hps w:val='10'/><w:lid w:val='ja-JP'/></w:rubyPr><w:rt><w:r/><w:bookmarkStart "
         "w:id='1' w:name='b'/></w:rt><w:rubyBase><w:r><w:t>a</w:t></w:r></w:rubyBase></w:ruby>"},
        {"block content control refuses a run", ids::wml::CT_SdtContentBlock,
         "<w:sdtContent " + W + "><w:p/><w:r/><w:tbl/></w:sdtContent>", "<w:sdtContent " + W + "><w:p/><w:tbl/></w:sdtContent>"},
        {"row content control refuses a cell", ids::wml::CT_SdtContentRow,
         "<w:sdtContent " + W + "><w:tr/><w:tc/></w:sdtContent>", "<w:sdtContent " + W + "><w:tr/></w:sdtContent>"},
        {"smart tag refuses custom XML properties", ids::wml::CT_SmartTagRun,
         "<w:smartTag " + W + " w:element='e'><w:customXmlPr/><w:smartTagPr/><w:r/></w:smartTag>",
         "<w:smartTag " + W + " w:element='e'><w:smartTagPr/><w:r/></w:smartTag>"},
        {"captions before the automatic captions", ids::wml::CT_Captions,
         "<w:captions " + W + "><w:autoCaptions><w:autoCaption w:name='x' w:caption='Figure'/></w:autoCaptions><w:caption "
         "w:name='Figure' w:pos='below' w:numFmt='decimal'/></w:captions>",
         "<w:captions " + W + "><w:caption w:name='Figure' w:pos='below' w:numFmt='decimal'/><w:autoCaptions><w:autoCaption "
         "w:name='x' w:caption='Figure'/></w:autoCaptions></w:captions>"},
        {"background before the body (its colour in lower case), section properties last", ids::wml::CT_Document,
         "<w:document " + W + "><w:body><w:sectPr/><w:p/></w:body><w:background w:color='FFFFFF'/></w:document>",
         "<w:document " + W + "><w:background w:color='ffffff'/><w:body><w:p/><w:sectPr/></w:body></w:document>"},
        {"alternate chunk takes only the relationship id", ids::wml::CT_AltChunk,
         "<w:altChunk " + W + " " + R + " w:id='x' r:id='rId3'><w:altChunkPr/></w:altChunk>",
         "<w:altChunk " + W + " " + R + " r:id='rId3'><w:altChunkPr/></w:altChunk>"},
        {"settings take math settings only in the math namespace", ids::wml::CT_Settings,
         "<w:settings " + W + " " + M + "><w:mathPr/><m:mathPr/><w:activeWritingStyle w:lang='en-US' w:vendorID='64' "
         "w:dllVersion='131078' w:checkStyle='0'/><w:activeWritingStyle w:lang='de-DE' w:vendorID='64' w:dllVersion='131078' "
         "w:checkStyle='0'/></w:settings>",
         "<w:settings " + W + " " + M + "><w:activeWritingStyle w:lang='en-US' w:vendorID='64' w:dllVersion='131078' "
         "w:checkStyle='0'/><w:activeWritingStyle w:lang='de-DE' w:vendorID='64' w:dllVersion='131078' w:checkStyle='0'/>"
         "<m:mathPr/></w:settings>"},
        {"styles: defaults, latent styles, then styles; the last name kept, count as read", ids::wml::CT_Styles,
         "<w:styles " + W + "><w:style w:type='table' w:styleId='t'><w:tblStylePr w:type='band1Vert'/><w:tblStylePr "
         "w:type='band1Vert'/><w:name w:val='T'/><w:name w:val='U'/></w:style><w:latentStyles w:count='99'><w:lsdException "
         "w:name='Normal' w:bogus='1'/></w:latentStyles><w:docDefaults/></w:styles>",
         "<w:styles " + W + "><w:docDefaults/><w:latentStyles w:count='99'><w:lsdException w:name='Normal'/></w:latentStyles>"
         "<w:style w:type='table' w:styleId='t'><w:name w:val='U'/><w:tblStylePr w:type='band1Vert'/><w:tblStylePr "
         "w:type='band1Vert'/></w:style></w:styles>"},
        {"XML maps: the schema first, its foreign content verbatim, an unknown lower-case id dropped", ids::sml::CT_MapInfo,
         "<MapInfo " + S + " SelectionNamespaces=''><Map ID='1' Name='a' RootElement='r' SchemaID='S1' "
         "ShowImportExportValidationErrors='0' AutoFit='1' Append='0' PreserveSortAFLayout='1' PreserveFormat='1' id='9'/>"
         "<Schema ID='S1'><xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'><xsd:element name='r'/></xsd:schema>"
         "</Schema></MapInfo>",
         "<MapInfo " + S + " SelectionNamespaces=''><Schema ID='S1'><xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
         "<xsd:element name='r'/></xsd:schema></Schema><Map ID='1' Name='a' RootElement='r' SchemaID='S1' "
         "ShowImportExportValidationErrors='0' AutoFit='1' Append='0' PreserveSortAFLayout='1' PreserveFormat='1'/></MapInfo>"},
        {"dialog sheet refuses sheet data", ids::sml::CT_Dialogsheet, "<dialogsheet " + S + "><sheetData/><sheetPr/></dialogsheet>",
         "<dialogsheet " + S + "><sheetPr/></dialogsheet>"},
        {"fill: the alternative read last wins", ids::sml::CT_Fill,
         "<fill " + S + "><gradientFill degree='90'/><patternFill patternType='solid'/></fill>",
         "<fill " + S + "><patternFill patternType='solid'/></fill>"},
        {"error item: a repeated tuple list reads into the one", ids::sml::CT_Error,
         "<e " + S + " v='#N/A'><tpls c='1'><tpl fld='0'/></tpls><tpls c='2'/></e>",
         "<e " + S + " v='#N/A'><tpls c='2'><tpl fld='0'/></tpls></e>"},
        {"volatile topic: value, strings, references", ids::sml::CT_VolTopic,
         "<tp " + S + " t='s'><tr r='1' s='2'/><stp>a</stp><v>x</v><stp>b</stp></tp>",
         "<tp " + S + " t='s'><v>x</v><stp>a</stp><stp>b</stp><tr r='1' s='2'/></tp>"},
        {"cell change: the odxf attribute and element are two members", ids::sml::CT_RevisionCellChange,
         "<rcc " + S + " rId='1' sId='1' odxf='1'><nc r='A1'/><oc r='A1'/><odxf><font><b/></font></odxf></rcc>",
         "<rcc " + S + " rId='1' sId='1' odxf='1'><oc r='A1'/><nc r='A1'/><odxf><font><b/></font></odxf></rcc>"},
        {"protected range: descriptor attribute and elements kept", ids::sml::CT_ProtectedRange,
         "<protectedRange " + S + " sqref='A1' name='p' securityDescriptor='O:WD'><securityDescriptor>a</securityDescriptor>"
         "<securityDescriptor>b</securityDescriptor></protectedRange>", ""},
        {"border sides in declaration order", ids::sml::CT_Border,
         "<border " + S + "><bottom style='thin'/><left/><start/></border>",
         "<border " + S + "><start/><left/><bottom style='thin'/></border>"},
        {"sheet: a relationship id under another prefix", ids::sml::CT_Sheet,
         "<sheet " + S + " xmlns:x='http://schemas.openxmlformats.org/officeDocument/2006/relationships' name='S' sheetId='1' "
         "state='hidden' x:id='rId1'/>", ""},
        {"presentation children in schema order", ids::pml::CT_Presentation,
         "<p:presentation " + P + "><p:notesSz cx='1' cy='2'/><p:sldIdLst><p:sldId id='256' r:id='rId2'/></p:sldIdLst>"
         "<p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/></p:sldMasterIdLst></p:presentation>",
         "<p:presentation " + P + "><p:sldMasterIdLst><p:sldMasterId id='2147483648' r:id='rId1'/></p:sldMasterIdLst>"
         "<p:sldIdLst><p:sldId id='256' r:id='rId2'/></p:sldIdLst><p:notesSz cx='1' cy='2'/></p:presentation>"},
    };
    // Each row gets its own Session, because the check for zero below would otherwise include what
    // earlier rows had counted.
    for (const Edge& c : cases) {
        Session s;
        A_CT_base* root = s.load(c.type, c.in);
        ASSERT_NE(root, nullptr) << c.name << ": " << xmlbind::sax::last_error();
        // Holds for the rows with refused content too. A run inside a block content control, or an
        // unknown attribute such as w:bogus, is left out without moving either counter, so the
        // comparison of the output is what shows the refusal.
        EXPECT_EQ(s.ctx.failures + s.ctx.dropped_values, 0u) << c.name;
        // An empty expected text stands for the input. A row therefore cannot ask for empty
        // output; it would be compared with its own input instead.
        EXPECT_EQ(oxparts_test::canonical_of(s.save(root)), oxparts_test::canonical_of(c.out.empty() ? c.in : c.out)) << c.name;
    }
    // An empty text element is a present, empty text.
    Session s;
    // Row 0 is the run with <w:t></w:t>. It is loaded anew since the loop's Session was destroyed
    // with its tree.
    auto* run = static_cast<w::C_CT_R*>(s.load(ids::wml::CT_R, cases[0].in));
    ASSERT_NE(run, nullptr);
    ASSERT_NE(run->t_at(0), nullptr);
    // Presence and value are separate facts: has_text() is true although the text has length zero.
    // If the empty text were taken for an absent one, this check would fail.
    EXPECT_TRUE(run->t_at(0)->has_text());
    EXPECT_EQ(run->t_at(0)->get_text().value, u"");
}

// Like the earlier table rows, with the number of dropped values added, because several of these
// fragments contain a value that is meant not to parse.
struct Expect {
    const char* name;
    std::uint32_t type;
    std::string in, out;        // out empty: written as read
    // The default lets rows without bad values end after the second text. A row that expects a
    // count has to spell out both texts first, as the members are filled in order.
    std::uint32_t dropped = 0;  // values that did not parse
};

// The math, document-property and slide handlers' edge cases. Two departures show here: a
// simple-content element whose value did not parse (Pages, SourceType) is left out rather than
// written empty, which would not validate; and an attribute value that did not parse is dropped,
// never written back empty.
TEST(Namespaces, EdgeCasesOfMathPropertiesAndSlides)
{
    // The math fragments that hold word-processing elements need both prefixes; those with math
    // alone use M.
    const std::string MW = M + " " + W;
    // Has to be defined before EP and CP, which append it so that their vt: values are bound.
    const std::string VT = "xmlns:vt='http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes'";
    const std::string EP = "xmlns='http://schemas.openxmlformats.org/officeDocument/2006/extended-properties' " + VT;
    const std::string CP = "xmlns='http://schemas.openxmlformats.org/officeDocument/2006/custom-properties' " + VT;
    const std::string DS = "xmlns:ds='http://schemas.openxmlformats.org/officeDocument/2006/customXml'";
    const std::string B = "xmlns:b='http://schemas.openxmlformats.org/officeDocument/2006/bibliography'";
    const std::string AC = "xmlns='http://schemas.openxmlformats.org/officeDocument/2006/characteristics'";
    // Kept apart because the custom property row puts it last among the attributes of one property
    // and first in another. Both are expected back with it in front.
    const std::string FMTID = "fmtid='{D5CDD505-2E9C-101B-9397-08002B2CF9AE}'";
    // Three outcomes appear side by side. Misplaced children are put in order, as when sty and lit
    // are read and written as lit and sty. Content that is not accepted is left out silently, like
    // an unqualified math val. A value that does not parse is left out and counted. Rows 0 and 6
    // are loaded again by index after the loop, so rows must not be inserted before them.
    const Expect cases[] = {
        {"math run: both run properties, math first; run content of both namespaces in order", ids::math::CT_R,
         "<m:r " + MW + "><w:t>a</w:t><m:t xml:space='preserve'> b </m:t><w:tab/><w:rPr><w:b/></w:rPr><m:rPr>"
         "<m:sty m:val='p'/><m:lit/></m:rPr></m:r>",
         "<m:r " + MW + "><m:rPr><m:lit/><m:sty m:val='p'/></m:rPr><w:rPr><w:b/></w:rPr><w:t>a</w:t>"
         "<m:t xml:space='preserve'> b </m:t><w:tab/></m:r>"},
        {"math zone keeps range marks around its runs", ids::math::CT_OMath,
         "<m:oMath " + MW + "><w:bookmarkStart w:id='1' w:name='x'/><m:r><m:t>x</m:t></m:r><w:bookmarkEnd w:id='1'/></m:oMath>",
         ""},
        {"math argument: properties, content, then control properties", ids::math::CT_OMathArg,
         "<m:e " + MW + "><m:ctrlPr><w:ins w:id='1' w:author='a'/></m:ctrlPr><m:r><m:t>x</m:t></m:r><m:argPr>"
         "<m:argSz m:val='1'/></m:argPr></m:e>",
         "<m:e " + MW + "><m:argPr><m:argSz m:val='1'/></m:argPr><m:r><m:t>x</m:t></m:r><m:ctrlPr>"
         "<w:ins w:id='1' w:author='a'/></m:ctrlPr></m:e>"},
        {"an unqualified math val is not taken", ids::math::CT_AccPr, "<m:accPr " + M + "><m:chr val='x'/></m:accPr>",
         "<m:accPr " + M + "><m:chr/></m:accPr>"},
        {"math settings: the wrap choice between its neighbours", ids::math::CT_MathPr,
         "<m:mathPr " + M + "><m:naryLim m:val='subSup'/><m:wrapRight/><m:mathFont m:val='Cambria Math'/></m:mathPr>",
         "<m:mathPr " + M + "><m:mathFont m:val='Cambria Math'/><m:wrapRight/><m:naryLim m:val='subSup'/></m:mathPr>"},
        {"extended properties: declaration order, a vector kept as read, a foreign vector refused", ids::odep::CT_Properties,
         "<Properties " + EP + "><Application>x</Application><Template>t</Template><Pages>many</Pages><TitlesOfParts>"
         "<vt:vector baseType='variant' size='5'><vt:variant><vt:i4>1</vt:i4></vt:variant><vt:lpstr xml:space='preserve'> a "
         "</vt:lpstr></vt:vector></TitlesOfParts><HeadingPairs><vector/></HeadingPairs></Properties>",
         "<Properties " + EP + "><Template>t</Template><HeadingPairs/><TitlesOfParts><vt:vector baseType='variant' size='5'>"
         "<vt:variant><vt:i4>1</vt:i4></vt:variant><vt:lpstr xml:space='preserve'> a </vt:lpstr></vt:vector></TitlesOfParts>"
         "<Application>x</Application></Properties>",
         1},
        {"custom properties: attribute order, 64-bit values, no variant directly in a property", ids::odcp::CT_Properties,
         "<Properties " + CP + "><property name='n' linkTarget='l' pid='x' " + FMTID + "><vt:variant><vt:i4>1</vt:i4>"
         "</vt:variant></property><property " + FMTID + " pid='3' name='b'><vt:i8>-9000000000</vt:i8></property>"
         "<property pid='4'><vt:ui8>18446744073709551615</vt:ui8></property></Properties>",
         "<Properties " + CP + "><property " + FMTID + " name='n' linkTarget='l'/><property " + FMTID + " pid='3' name='b'>"
         "<vt:i8>-9000000000</vt:i8></property><property pid='4'><vt:ui8>18446744073709551615</vt:ui8></property></Properties>",
         1},
        {"data-store item attributes are qualified", ids::odcx::CT_DatastoreItem,
         "<ds:datastoreItem " + DS + " itemID='{00000000-0000-0000-0000-000000000001}' "
         "ds:itemID='{00000000-0000-0000-0000-000000000002}'><ds:schemaRefs/></ds:datastoreItem>",
         "<ds:datastoreItem " + DS + " ds:itemID='{00000000-0000-0000-0000-000000000002}'><ds:schemaRefs/></ds:datastoreItem>"},
        {"bibliography: fields in document order, names grouped, an unknown source type left out", ids::odbib::CT_Sources,
         "<b:Sources " + B + "><b:Source><b:Year>2020</b:Year><b:Author><b:Author><b:NameList><b:Person><b:First>A</b:First>"
         "<b:Last>B</b:Last><b:First>C</b:First></b:Person></b:NameList></b:Author></b:Author><b:Author><b:Author>"
         "<b:Corporate xml:space='preserve'> Co </b:Corporate></b:Author></b:Author><b:LCID>en-US</b:LCID>"
         "<b:SourceType>Scroll</b:SourceType></b:Source></b:Sources>",
         "<b:Sources " + B + "><b:Source><b:Year>2020</b:Year><b:Author><b:Author><b:NameList><b:Person><b:Last>B</b:Last>"
         "<b:First>A</b:First><b:First>C</b:First></b:Person></b:NameList></b:Author></b:Author><b:Author><b:Author>"
         "<b:Corporate xml:space='preserve'> Co </b:Corporate></b:Author></b:Author><b:LCID>en-US</b:LCID></b:Source>"
         "</b:Sources>",
         1},
        {"characteristics: declaration order, an unknown relation dropped", ids::odchr::CT_AdditionalCharacteristics,
         "<additionalCharacteristics " + AC + "><characteristic vocabulary='http://example.invalid/' val='1' relation='near' "
         "name='n'/></additionalCharacteristics>",
         "<additionalCharacteristics " + AC + "><characteristic name='n' val='1' vocabulary='http://example.invalid/'/>"
         "</additionalCharacteristics>",
         1},
        {"transition: the kind read last, then sound, then extensions", ids::pml::CT_SlideTransition,
         "<p:transition " + P + "><p:extLst/><p:sndAc><p:endSnd/></p:sndAc><p:fade/><p:wipe dir='u'/></p:transition>",
         "<p:transition " + P + "><p:wipe dir='u'/><p:sndAc><p:endSnd/></p:sndAc><p:extLst/></p:transition>"},
        {"background: the choice read last wins", ids::pml::CT_Background,
         "<p:bg " + P + "><p:bgPr><a:noFill/><a:effectLst/></p:bgPr><p:bgRef idx='1001'><a:schemeClr val='bg1'/></p:bgRef></p:bg>",
         "<p:bg " + P + "><p:bgRef idx='1001'><a:schemeClr val='bg1'/></p:bgRef></p:bg>"},
        {"comment: position first, the second text kept, a bad date dropped", ids::pml::CT_Comment,
         "<p:cm " + P + " authorId='0' dt='yesterday' idx='1'><p:text>a</p:text><p:pos x='1' y='2'/><p:text>b</p:text></p:cm>",
         "<p:cm " + P + " authorId='0' idx='1'><p:pos x='1' y='2'/><p:text>b</p:text></p:cm>", 1},
        {"time node: indefinite times, two condition lists joined", ids::pml::CT_TLCommonTimeNodeData,
         "<p:cTn " + P + " dur='indefinite' repeatCount='indefinite' id='1'><p:stCondLst><p:cond delay='0'/></p:stCondLst>"
         "<p:stCondLst><p:cond delay='indefinite'/></p:stCondLst></p:cTn>",
         "<p:cTn " + P + " id='1' dur='indefinite' repeatCount='indefinite'><p:stCondLst><p:cond delay='0'/>"
         "<p:cond delay='indefinite'/></p:stCondLst></p:cTn>"},
        {"slide id without a relationship id", ids::pml::CT_SlideIdListEntry, "<p:sldId " + P + " id='256'/>", ""},
    };
    // The counts expected in the rows are per load, so the Session must not be shared between
    // them.
    for (const Expect& c : cases) {
        Session s;
        A_CT_base* root = s.load(c.type, c.in);
        ASSERT_NE(root, nullptr) << c.name << ": " << xmlbind::sax::last_error();
        // A value that does not parse is not a failure: the two counters are checked separately
        // here, because a row may expect dropped values but never a failed element.
        EXPECT_EQ(s.ctx.failures, 0u) << c.name;
        // The custom property row shows what counts. Its first property loses both pid='x' and a
        // vt:variant child, yet the number is 1: the bad value is counted and the refused child is
        // not.
        EXPECT_EQ(s.ctx.dropped_values, c.dropped) << c.name;
        const std::string written = s.save(root);
        // Fits this table because none of its fragments has an attribute that is truly empty. The
        // previous table could not use it, since its XML maps row keeps SelectionNamespaces=''.
        EXPECT_EQ(written.find("=\"\""), std::string::npos) << c.name << ": " << written;
        EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(c.out.empty() ? c.in : c.out)) << c.name;
    }

    Session s;
    // The cast names the math run by its full namespace. The word-processing run has the same
    // class name, and the two are different types.
    auto* run = static_cast<msox::ooxml::odoc::_2006::math::C_CT_R*>(s.load(ids::math::CT_R, cases[0].in));
    ASSERT_NE(run, nullptr);
    // The fragment has five children but the list has three items. Both rPr elements are held
    // outside it, so the w:t that was read first is item 0 although the properties are written
    // ahead of it.
    ASSERT_EQ(run->count(), 3u);
    EXPECT_EQ(run->kind(0), 1u);  // wml:t
    EXPECT_EQ(run->kind(1), 33u); // the math t
    EXPECT_EQ(run->kind(2), 22u); // wml:tab
    // Row 6, the custom properties, whose three property elements lack a usable pid, hold a
    // negative number and hold the largest unsigned one.
    auto* props = static_cast<msox::ooxml::odoc::_2006::custom_properties::C_CT_Properties*>(
        s.load(ids::odcp::CT_Properties, cases[6].in));
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->property_count(), 3u);
    // The attribute was in the input as pid='x'. Once its value failed to parse it counts as
    // absent, the same as if it had never been written.
    EXPECT_FALSE(props->property_at(0)->has_pid());
    xmlbind::st_value big;
    // The value is handed back through the argument, so it must be read only after this call.
    props->property_at(1)->get_i8()->get(big);
    // The number lies outside the 32-bit range. Cut to its low 32 bits it would read -410065408,
    // so a narrower step on the way in would be noticed.
    EXPECT_EQ(big.n.i, -9000000000LL) << "64-bit values keep every bit";
}

} // namespace

// A part's texts and string values are kept once, as its parsed tree holds them, for as long as the
// objects read from it: they stay right after the part's bytes are gone, save back the same, and
// take new values of their own. A value its type rewrites (collapsed spaces) is a value of its own.
TEST(Namespaces, StringValuesOfALoadAreItsParsedTextKeptOnce)
{
    // Long enough for the texts to outweigh the rest of the difference between the two documents
    // measured below.
    const std::string words(100, 'x');
    // Builds two documents of the same shape that differ only in the text passed in, so that
    // subtracting their memory use leaves the cost of that text.
    auto document = [&](const std::string& text) {
        std::string body;
        // The number goes into the style name and the text, so no two paragraphs share a value:
        // paragraph 7 has Style7 and a text ending in 7. A value mixed up between paragraphs would
        // be seen.
        for (int i = 0; i < 2000; ++i)
            body += "<w:p><w:pPr><w:pStyle w:val='Style" + std::to_string(i) + "'/></w:pPr><w:r><w:t xml:space='preserve'> " +
                    text + std::to_string(i) + " </w:t></w:r></w:p>";
        return "<w:document " + W + "><w:body>" + body + "</w:body></w:document>";
    };
    // Adds up the bytes in use over the blocks of the object scope. The cast is unchecked and
    // relies on the scope from create_ioscope() having a C_ctscope as its object scope.
    auto used = [](Session& s) {
        std::size_t bytes = 0;
        for (const auto& b : static_cast<msox::C_ctscope*>(s.io->ct_scope())->blocks())
            bytes += b.used;
        return bytes;
    };
    // The baseline, with the same 2000 paragraphs, style names and blanks but no long words. The
    // limit below, 600 << 10 or 614400 bytes, lies between 400000 for one copy and 800000 for two.
    // Both Sessions must still be alive when the two figures are taken.
    Session shortText;
    ASSERT_TRUE(shortText.load(ids::wml::CT_Document, document("")));
    Session s;
    // The generated text is a temporary and the stream inside load() is local, so both are gone
    // after this line. The checks below read only what the tree holds or keeps alive.
    A_CT_base* root = s.load(ids::wml::CT_Document, document(words));
    ASSERT_TRUE(root) << xmlbind::sax::last_error();
    // 100 more units in each of 2000 texts, two bytes each: 400 KB once, twice that with a copy.
    EXPECT_LT(used(s) - used(shortText), std::size_t(600) << 10);
    auto* b = root->as<w::C_CT_Document>()->get_body();
    ASSERT_TRUE(b);
    // One item for each generated paragraph, so an index in the body equals the number in its
    // style name and text.
    ASSERT_EQ(b->count(), 2000u);
    // The first, one from the middle and the last paragraph stand for the rest.
    for (std::uint32_t i : {0u, 1234u, 1999u}) {
        const w::C_CT_P* p = b->p_at(i);
        ASSERT_TRUE(p);
        // The blanks at both ends must still be there, as the element says xml:space='preserve'.
        // For paragraph 0 the text is a blank, the hundred letters, 0 and a blank.
        EXPECT_EQ(text_of(p->r_at(0)), " " + words + std::to_string(i) + " ");
        EXPECT_EQ(qvwin::ToUtf8(p->get_pPr()->get_pStyle()->get_val().value), "Style" + std::to_string(i));
    }
    // Saved before any value is changed, so the text written comes from the values as they were
    // loaded.
    const std::string saved = s.save(root);
    EXPECT_NE(saved.find("<w:t xml:space=\"preserve\"> " + words + "1999 </w:t>"), std::string::npos);
    // Replaces a value that came from the parsed text. The new one has to be held for this object
    // alone, without writing over the text that the load left behind.
    b->p_at(7)->get_pPr()->get_pStyle()->set_val(xmlbind::opt_string(u"Other"));
    EXPECT_EQ(qvwin::ToUtf8(b->p_at(7)->get_pPr()->get_pStyle()->get_val().value), "Other");
    // The neighbour must still read Style8; a write into shared text could have damaged it.
    EXPECT_EQ(qvwin::ToUtf8(b->p_at(8)->get_pPr()->get_pStyle()->get_val().value), "Style8");
}
