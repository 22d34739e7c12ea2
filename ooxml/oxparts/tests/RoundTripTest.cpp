// Reading and writing parts through the handlers: skeleton documents of each program, the 2008
// diagram-drawing namespace end to end, and the rules for unknown, absent and reordered content.
#include "ooxml/oxparts/tests/Canon.h"
#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "support/xmlbind/Handler.h"
#include "support/xmlbind/internal/Tree.h"
#include "support/xmlbind/internal/Writer.h"

#include "platform/win/Utf.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/pml/CT_OleObject.h"
#include "oxcomplex/pml/CT_Picture.h"
#include "oxcomplex/wml/CT_Body.h"
#include "oxcomplex/wml/CT_Document.h"
#include "oxcomplex/wml/CT_Jc.h"
#include "oxcomplex/wml/CT_P.h"
#include "oxcomplex/wml/CT_PPr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace xmlbind::impl;
namespace ids = msox::ids;

// Spliced into the root start tag of the inputs that use w:, since each literal is parsed as a
// document of its own.
const std::string W = "xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'";

// One scope and one context for a test. Objects come from io's scope and nothing here releases
// them, so use what load() returns only while the Session lives. The destructor destroys the raw
// io, so a Session must not be copied. ctx is shared by all loads and saves on it, so its trace
// and counts add up across calls.
struct Session {
    IOSCOPE* io = msox::create_ioscope();
    IOCONTEXT ctx;
    ~Session() { io->destroy(); }

    // The caller names the type; the root element is read into an object of that type made
    // beforehand. Null means the read was refused, and sax::last_error() then says why.
    A_CT_base* load(std::uint32_t type, const std::string& xml)
    {
        // The bytes are copied unchanged, so an escape such as \xC3\xA9 in a literal reaches the
        // reader as UTF-8.
        xmlbind::Stream in(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        A_CT_base* root = io->ct_scope()->create_object(type);
        return xmlbind::sax::load_element_here(io, &ctx, in, root) ? root : nullptr;
    }

    // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions returning
    // void. A failed save is therefore recorded and whatever bytes reached the stream are still
    // returned.
    std::string save(A_CT_base* root)
    {
        xmlbind::Stream out;
        EXPECT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, root, out)) << xmlbind::sax::last_error();
        return std::string(out.content().begin(), out.content().end());
    }

    // Joins the context's UTF-16 messages as UTF-8, one per line, so that a test can search them
    // all with a single find().
    std::string trace() const
    {
        std::string all;
        for (const auto& line : ctx.trace)
            all += qvwin::ToUtf8(line) + "\n";
        return all;
    }
};

// Reads, writes, reads the output again and writes it: the two outputs are the same bytes.
std::string round_trip(std::uint32_t type, const std::string& xml)
{
    // The second read gets a Session of its own, so it depends on nothing but the written bytes.
    Session first;
    A_CT_base* root = first.load(type, xml);
    EXPECT_NE(root, nullptr) << xmlbind::sax::last_error();
    // The empty string also makes the caller's comparison with its input fail.
    if (!root)
        return {};
    // Checked before saving, so the count is the reader's alone.
    EXPECT_EQ(first.ctx.failures, 0u);
    std::string written = first.save(root);
    Session second;
    A_CT_base* again = second.load(type, written);
    EXPECT_NE(again, nullptr) << xmlbind::sax::last_error();
    if (again) {
        // Equality here shows that the output is stable, not that it is right: content lost on the
        // first read is missing from both. Callers must compare the result with their input as
        // well.
        EXPECT_EQ(second.save(again), written);
    }
    return written;
}


// The part written from a whole output tree, as the writer did before it wrote elements as made.
std::string whole_tree(IOSCOPE* io, A_CT_base* root)
{
    // The element name comes from the object's type information, not from the input, so this works
    // for a type that has a document element name of its own.
    const qname* n = root->info().name;
    A_node* node = create_node(io, nullptr, n->uri, n->prefix, n->local);
    // The same kind of handler, but writing into a node that has no parent, so the full tree
    // exists before any byte is produced. The context is a fresh one, which leaves the trace and
    // counts of the caller's Session as they were.
    A_IO_handler* h = io->create_handler(root->type_id(), nullptr);
    IOCONTEXT ctx;
    // A handler's write returns 0 on success.
    EXPECT_EQ(h->write(&ctx, root, node), 0);
    h->release();
    xmlbind::Stream out;
    // The cast is unchecked: it relies on create_node making a TreeNode.
    write_tree(io, static_cast<TreeNode*>(node), out);
    return std::string(out.content().begin(), out.content().end());
}

// Each case is saved twice, once through save_element and once through whole_tree, and the bytes
// must agree. The save counters show which way save_element went, since equal bytes alone would
// not.
TEST(RoundTrip, PartsWrittenAsTheHandlersMakeThemAreTheBytesOfAWholeTree)
{
    const std::string R = "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
    // A hex escape in a C++ literal takes in all hex digits that follow it. Here '<' ends \xA9; a
    // letter from a to f in that place would need the literal to be split.
    const std::string page =
        "<w:p><w:pPr><w:pStyle w:val='Heading1'/><w:spacing w:after='120' w:line='276' w:lineRule='auto'/><w:jc w:val='both'/>"
        "</w:pPr><w:bookmarkStart w:id='0' w:name='p0'/><w:r><w:rPr><w:b/><w:sz w:val='24'/><w:color w:val='C00000'/></w:rPr>"
        "<w:t xml:space='preserve'>Text &amp; more </w:t><w:tab/><w:t>caf\xC3\xA9</w:t></w:r><w:bookmarkEnd w:id='0'/></w:p>"
        "<w:tbl><w:tblPr><w:tblStyle w:val='TableGrid'/><w:tblW w:w='0' w:type='auto'/></w:tblPr><w:tblGrid><w:gridCol w:w='3000'/>"
        "</w:tblGrid><w:tr><w:tc><w:tcPr><w:tcW w:w='3000' w:type='dxa'/></w:tcPr><w:p/></w:tc></w:tr></w:tbl>";
    // One input and the route its save is expected to take: false means streamed goes up by one
    // and rebuilt stays, true the reverse.
    struct Case {
        const char* what;
        std::string xml;
        bool rebuilt; // written again from a whole tree
    };
    // The second and third cases hold the same two pieces in opposite order, so the relationships
    // prefix is first needed once by the typed hyperlink and once by the open content. The last
    // case binds r to urn:other and uses rel for relationships, which forces the clash.
    const std::vector<Case> cases = {
        {"paragraphs, runs, a table and section properties",
         "<w:document " + W + "><w:body>" + page + page +
             "<w:sectPr><w:pgSz w:w='12240' w:h='15840'/><w:pgMar w:top='1440' w:right='1440' w:bottom='1440' w:left='1440' "
             "w:header='720' w:footer='720' w:gutter='0'/></w:sectPr></w:body></w:document>",
         false},
        {"open content declaring a prefix its typed children then declare on the document element",
         "<w:document " + W + " " + R + "><w:body><w:p><w:hyperlink r:id='rId6'><w:r><w:t>link</w:t></w:r></w:hyperlink>"
             "<w:r><w:pict><v:shape xmlns:v='urn:schemas-microsoft-com:vml'><v:imagedata r:id='rId5'/></v:shape></w:pict></w:r>"
             "</w:p></w:body></w:document>",
         false},
        {"the same before a relationship attribute",
         "<w:document " + W + " " + R + "><w:body><w:p><w:r><w:pict><v:shape xmlns:v='urn:schemas-microsoft-com:vml'>"
             "<v:imagedata r:id='rId5'/></v:shape></w:pict></w:r><w:hyperlink r:id='rId6'><w:r><w:t>link</w:t></w:r>"
             "</w:hyperlink></w:p></w:body></w:document>",
         false},
        // Open content kept verbatim as r:thing of another namespace, declared where it stands; the
        // later hyperlink puts the customary r on the document element for relationships, so the
        // tree gives the open content another prefix.
        {"open content using a prefix the document element later declares for another namespace",
         "<w:document " + W + " xmlns:r='urn:other' xmlns:rel='http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships'><w:body><w:p><w:r><w:pict><r:thing/></w:pict></w:r><w:hyperlink rel:id='rId6'><w:r><w:t>link"
             "</w:t></w:r></w:hyperlink></w:p></w:body></w:document>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        A_CT_base* root = s.load(ids::wml::CT_Document, c.xml);
        ASSERT_NE(root, nullptr) << xmlbind::sax::last_error();
        // The counters run on from one save to the next, so the checks below take differences from
        // this copy.
        const xmlbind::sax::save_counts before = xmlbind::sax::saves();
        const std::string written = s.save(root);
        EXPECT_EQ(xmlbind::sax::saves().streamed - before.streamed, c.rebuilt ? 0u : 1u);
        EXPECT_EQ(xmlbind::sax::saves().rebuilt - before.rebuilt, c.rebuilt ? 1u : 0u);
        // For the rebuilt case this also shows that nothing streamed before the clash was found is
        // left in the output.
        EXPECT_EQ(written, whole_tree(s.io, root));
        // Two empty or truncated results would be equal too, so the body must be seen to be there.
        EXPECT_NE(written.find("<w:body>"), std::string::npos) << written;
    }
}

TEST(RoundTrip, DiagramDrawingNamespaceEndToEnd)
{
    // The input is a file of the test data directory, which the build passes in as
    // QV_TEST_DATA_DIR.
    std::string xml = oxparts_test::read_file(std::string(QV_TEST_DATA_DIR) + "/diagram-drawing.xml");
    std::string written = round_trip(ids::ofddia::CT_Drawing, xml);
    // Schema order (extLst after spPr), the sp/grpSp alternation and the open content all survive.
    std::string got = oxparts_test::canonical_of(written);
    // The canonical text gives names as {namespace}local. The newline straight after spPr means
    // that nothing, such as an attribute, follows the name on its line.
    EXPECT_NE(got.find("{http://schemas.microsoft.com/office/drawing/2008/diagram}spPr\n"), std::string::npos);
    // find() gives npos, the largest value, for a name that is absent, so a lost txBody fails this
    // comparison.
    EXPECT_LT(got.find("}txBody"), got.find("}extLst"));
    EXPECT_LT(got.find("}spPr"), got.find("}extLst"));
    EXPECT_NE(got.find("{urn:later}keep {urn:later}v=\"1\""), std::string::npos) << got;
    EXPECT_NE(got.find("{urn:later}in"), std::string::npos) << got;
    // The space after sp keeps spPr from matching, and the brace before it keeps grpSp from
    // matching. The second search starts one character on, so it finds the next sp and not the
    // same one.
    auto sp = got.find("}sp {}modelId");
    auto grp = got.find("}grpSp\n");
    auto sp2 = got.find("}sp {}modelId", sp + 1);
    EXPECT_TRUE(sp < grp && grp < sp2) << got;
    // Prefixes do not show in the canonical text, so this one is looked for in the written bytes.
    EXPECT_NE(written.find("xmlns:dsp="), std::string::npos) << "customary prefixes are written";
}

// type must be the type of the root element in xml, because round_trip creates the object from it
// before reading. name only labels a failure.
struct Skeleton {
    const char* name;
    std::uint32_t type;
    std::string xml;
};

// Minimal parts of each program: read and written back, they say the same (prefixes aside).
TEST(RoundTrip, SkeletonPartsOfEachProgram)
{
    // The spreadsheet namespace is the default one here, so these inputs carry no prefixes. The
    // output may use others, which is why canonical forms are compared and not bytes.
    const std::string S = "xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' "
                          "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
    const std::string P = "xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main' "
                          "xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main' "
                          "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
    // The shared string has a space at each end and the literal characters _x000d_ inside; all of
    // it must come back as it was, neither trimmed nor turned into a carriage return.
    const Skeleton cases[] = {
        {"document", ids::wml::CT_Document,
         "<w:document " + W + "><w:body><w:p><w:pPr><w:jc w:val='center'/></w:pPr><w:r><w:rPr><w:b/></w:rPr>"
         "<w:t xml:space='preserve'>Hello </w:t></w:r></w:p><w:sectPr><w:pgSz w:w='12240' w:h='15840'/>"
         "</w:sectPr></w:body></w:document>"},
        {"workbook", ids::sml::CT_Workbook,
         "<workbook " + S + "><sheets><sheet name='Sheet1' sheetId='1' r:id='rId1'/></sheets></workbook>"},
        {"worksheet", ids::sml::CT_Worksheet,
         "<worksheet " + S + "><sheetData><row r='1'><c r='A1' t='s'><v>0</v></c><c r='B1'><f>A1*2</f><v>2</v></c>"
         "</row></sheetData></worksheet>"},
        {"shared strings", ids::sml::CT_Sst,
         "<sst " + S + " count='1' uniqueCount='1'><si><t xml:space='preserve'> a_x000d_b </t></si></sst>"},
        {"presentation", ids::pml::CT_Presentation,
         "<p:presentation " + P + "><p:sldIdLst><p:sldId id='256' r:id='rId2'/></p:sldIdLst>"
         "<p:sldSz cx='9144000' cy='6858000'/><p:notesSz cx='6858000' cy='9144000'/></p:presentation>"},
        {"slide", ids::pml::CT_Slide,
         "<p:sld " + P + "><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id='1' name=''/><p:cNvGrpSpPr/><p:nvPr/>"
         "</p:nvGrpSpPr><p:grpSpPr/><p:sp><p:nvSpPr><p:cNvPr id='2' name='Title'/><p:cNvSpPr/><p:nvPr>"
         "<p:ph type='title'/></p:nvPr></p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:p><a:r><a:t>T</a:t></a:r>"
         "</a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>"},
    };
    // round_trip checks that the output is stable; the comparison with the input is what shows
    // that nothing was lost or added.
    for (const Skeleton& c : cases) {
        std::string written = round_trip(c.type, c.xml);
        EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(c.xml)) << c.name;
    }
}

TEST(RoundTrip, UnknownContentAndAbsentValuesAreNotWritten)
{
    // Three odd things in one paragraph: an unknown attribute, an unknown element and a known
    // attribute with an unknown literal. The first two vanish, while the third loses its value but
    // keeps its element.
    Session s;
    A_CT_base* root = s.load(ids::wml::CT_P,
                             "<w:p " + W + " w:unknownAttr='1'><w:pPr><w:jc w:val='bogus'/><w:mystery/></w:pPr>"
                                           "<w:r><w:t>x</w:t></w:r></w:p>");
    ASSERT_NE(root, nullptr);
    // as<>() is checked for null before use. The get_pPr() below is not, and relies on the pPr in
    // the input.
    auto* p = root->as<msox::ooxml::wml::_2006::main::C_CT_P>();
    ASSERT_NE(p, nullptr);
    auto* jc = p->get_pPr()->get_jc();
    ASSERT_NE(jc, nullptr);
    EXPECT_FALSE(jc->has_val()) << "an unknown literal is an absent value";
    std::string written = s.save(root);
    EXPECT_EQ(written.find("unknownAttr"), std::string::npos);
    EXPECT_EQ(written.find("mystery"), std::string::npos);
    // The element was present, so it is written, only without the attribute.
    EXPECT_NE(written.find("<w:jc/>"), std::string::npos) << written;
    // One count for the three odd things: the bogus literal is the dropped value, and unknown
    // names are not counted here. It is read after the save on the same context, so saving must
    // add nothing to it.
    EXPECT_EQ(s.ctx.dropped_values, 1u);
    // What is not written is still reported: the trace names both the element and the literal.
    EXPECT_NE(s.trace().find("mystery"), std::string::npos) << s.trace();
    EXPECT_NE(s.trace().find("bogus"), std::string::npos) << s.trace();
}

TEST(RoundTrip, ChildrenComeBackInSchemaOrderAndRepeatedSinglesMerge)
{
    Session s;
    // keepNext before pStyle, and pPr twice: both read, one pPr written, in schema order.
    A_CT_base* root = s.load(ids::wml::CT_P, "<w:p " + W + "><w:pPr><w:keepNext/><w:pStyle w:val='H1'/></w:pPr>"
                                                           "<w:pPr><w:jc w:val='right'/></w:pPr></w:p>");
    ASSERT_NE(root, nullptr);
    std::string got = oxparts_test::canonical_of(s.save(root));
    // In the input keepNext stands before pStyle, and jc sits in a second pPr. The expected form
    // has pStyle, keepNext, jc under one pPr, so the second pPr added to the first and did not
    // replace it.
    EXPECT_EQ(got, oxparts_test::canonical_of("<w:p " + W + "><w:pPr><w:pStyle w:val='H1'/><w:keepNext/>"
                                                            "<w:jc w:val='right'/></w:pPr></w:p>"));
}

TEST(RoundTrip, ExtendedTypesWriteTheirBaseChainRootFirst)
{
    // tcPr over tcPrInner over tcPrBase: children of all three levels, in reverse order.
    const std::string in = "<w:tcPr " + W + "><w:tcPrChange w:id='1' w:author='a'><w:tcPr/></w:tcPrChange>"
                                            "<w:cellIns w:id='2' w:author='b'/><w:tcW w:w='100' w:type='dxa'/>"
                                            "<w:cnfStyle w:val='100000000000'/></w:tcPr>";
    Session s;
    A_CT_base* root = s.load(ids::wml::CT_TcPr, in);
    ASSERT_NE(root, nullptr);
    std::string got = oxparts_test::canonical_of(s.save(root));
    // cnfStyle and tcW belong to the innermost base, cellIns to the middle type and tcPrChange to
    // the outermost. The input has them exactly backwards, so an order kept from the input fails.
    auto cnf = got.find("}cnfStyle"), tcw = got.find("}tcW"), ins = got.find("}cellIns"), change = got.find("}tcPrChange");
    EXPECT_TRUE(cnf < tcw && tcw < ins && ins < change) << got;
}

TEST(RoundTrip, RangeMarksAfterTablePropertiesStayInTheRows)
{
    // A bookmark before tblPr belongs to the leading marks; after it, to the row content.
    const std::string in = "<w:tbl " + W + "><w:bookmarkStart w:id='1' w:name='a'/><w:tblPr/><w:tblGrid/>"
                                           "<w:tr/><w:bookmarkEnd w:id='1'/><w:tr/></w:tbl>";
    std::string written = round_trip(ids::wml::CT_Tbl, in);
    // Order counts in this comparison. Were bookmarkEnd stored with the leading marks, it would be
    // written ahead of tblPr instead of between the two rows.
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of(in));
}

TEST(RoundTrip, EveryItemOfARepeatedSingleChoiceSurvives)
{
    // Files put an embedded object's picture after it, and a filter's extension list after the
    // filter, where the schema allows one element of the choice.
    const std::string P = "xmlns:p='http://schemas.openxmlformats.org/presentationml/2006/main' "
                          "xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'";
    const std::string ole = "<p:oleObj " + P + " progId='Excel.Sheet.12' r:id='rId2'><p:embed/><p:pic><p:nvPicPr>"
                            "<p:cNvPr id='3' name='Object'/><p:cNvPicPr/><p:nvPr/></p:nvPicPr><p:blipFill/><p:spPr/></p:pic>"
                            "</p:oleObj>";
    EXPECT_EQ(oxparts_test::canonical_of(round_trip(ids::pml::CT_OleObject, ole)), oxparts_test::canonical_of(ole));
    Session s;
    // The static_cast fits because load creates the object from this very type id; a null result
    // stays null and is caught below.
    auto* object = static_cast<msox::ooxml::pml::_2006::main::C_CT_OleObject*>(s.load(ids::pml::CT_OleObject, ole));
    ASSERT_NE(object, nullptr);
    // embed and pic are both kept as items of the one choice.
    EXPECT_EQ(object->count(), 2u);
    EXPECT_EQ(object->kind(), 0u); // the first item's: embed
    // The index runs over all items and not over pictures alone: item 0 is embed, item 1 the
    // picture.
    EXPECT_NE(object->pic_at(1), nullptr);

    const std::string filter = "<filterColumn xmlns='http://schemas.openxmlformats.org/spreadsheetml/2006/main' colId='0'>"
                               "<filters><filter val='a'/></filters><extLst><ext uri='{x}'/></extLst></filterColumn>";
    // The same rule in another program's schema: filters and extLst are both items of one choice.
    EXPECT_EQ(oxparts_test::canonical_of(round_trip(ids::sml::CT_FilterColumn, filter)), oxparts_test::canonical_of(filter));
}

TEST(RoundTrip, MarkupCompatibilityTakesTheFallbackAndWritesNoMarkupCompatibility)
{
    // The Choice requires wps, which the reader does not take as understood, so the Fallback is
    // read. Its pict becomes a direct child of the run, and the drawing of the Choice leaves no
    // trace.
    const std::string in = "<w:r " + W + " xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006' "
                                         "xmlns:wps='http://schemas.microsoft.com/office/word/2010/wordprocessingShape' "
                                         "mc:Ignorable='wps'><mc:AlternateContent><mc:Choice Requires='wps'>"
                                         "<w:drawing/></mc:Choice><mc:Fallback><w:pict/></mc:Fallback>"
                                         "</mc:AlternateContent></w:r>";
    Session s;
    A_CT_base* root = s.load(ids::wml::CT_R, in);
    ASSERT_NE(root, nullptr);
    std::string written = s.save(root);
    EXPECT_EQ(oxparts_test::canonical_of(written), oxparts_test::canonical_of("<w:r " + W + "><w:pict/></w:r>"));
    // A leftover namespace declaration would show only in the raw bytes, so those are searched.
    EXPECT_EQ(written.find("markup-compatibility"), std::string::npos);
}

TEST(RoundTrip, LoadsRootsByNameAndRefusesOtherNamespaces)
{
    // One Session serves all three loads, so a refused document must leave it fit to read the
    // next.
    Session s;
    std::string text = "<w:hdr " + W + "><w:p/></w:hdr>";
    xmlbind::Stream in(std::vector<std::uint8_t>(text.begin(), text.end()));
    // Unlike Session::load this names no type: the root's namespace and name choose it, here w:hdr
    // giving CT_HdrFtr.
    A_CT_base* root = xmlbind::sax::load_element(s.io, &s.ctx, in);
    ASSERT_NE(root, nullptr) << xmlbind::sax::last_error();
    EXPECT_EQ(root->type_id(), ids::wml::CT_HdrFtr);
    // A document of another namespace is not read as an empty one of this.
    EXPECT_EQ(s.load(ids::wml::CT_Document, "<w:document xmlns:w='urn:other'><w:body/></w:document>"), nullptr);
    // Has to follow the refused load directly, as last_error() tells of the latest failure.
    EXPECT_NE(xmlbind::sax::last_error().find("(a document element of urn:other) is of a format this program does not read"), std::string::npos) << xmlbind::sax::last_error();
    // The Strict form's namespace is the transitional one's renamed: its document is read.
    EXPECT_NE(s.load(ids::wml::CT_Document, "<w:document xmlns:w='http://purl.oclc.org/ooxml/wordprocessingml/main'>"
                                            "<w:body/></w:document>"),
              nullptr)
        << xmlbind::sax::last_error();
}

TEST(RoundTrip, TypedAccessorsBuildATreeThatSaves)
{
    namespace w = msox::ooxml::wml::_2006::main;
    Session s;
    // No reader is involved: the object comes from the scope, and each new_ or append_ call
    // returns the child it made, so calls can be chained.
    auto* doc = w::C_CT_Document::create(s.io->ct_scope());
    ASSERT_NE(doc, nullptr);
    auto* p = doc->new_body()->append_p();
    ASSERT_NE(p, nullptr);
    // Enumerated values are held as numbers; 2 is written as center, as the expected text shows.
    // opt_u32 marks the value as present, and an absent one would not be written.
    p->new_pPr()->new_jc()->set_val(xmlbind::opt_u32(2));
    std::string written = s.save(doc);
    EXPECT_EQ(oxparts_test::canonical_of(written),
              oxparts_test::canonical_of("<w:document " + W + "><w:body><w:p><w:pPr><w:jc w:val='center'/></w:pPr>"
                                                               "</w:p></w:body></w:document>"))
        << written;
}

} // namespace

// A rich document part written out, byte for byte: the prefixes, the order of children and
// attributes across a base chain, every kind of particle, escaping in text and attributes, the
// declarations of open content and the namespaces collected on the document element.
TEST(RoundTrip, ARichDocumentPartIsWrittenAsTheseBytes)
{
    // Children and attributes are out of schema order on purpose: jc precedes pStyle, lineRule
    // precedes after, and r:id precedes w:history. The open v:shape declares its own prefix and
    // holds both an attribute with an escape and loose text.
    const std::string in =
        "<w:document " + W + " xmlns:r='http://schemas.openxmlformats.org/officeDocument/2006/relationships'>"
        "<w:body><w:p w:rsidR='00A1B2C3'><w:pPr><w:jc w:val='center'/><w:pStyle w:val='Heading 1'/>"
        "<w:spacing w:lineRule='auto' w:after='120' w:line='276'/><w:cnfStyle w:val='100000000000'/><w:keepNext/>"
        "<w:tabs><w:tab w:val='left' w:pos='720'/><w:tab w:val='right' w:leader='dot' w:pos='9000'/></w:tabs>"
        "<w:rPr><w:b/><w:vanish/></w:rPr></w:pPr>"
        "<w:bookmarkStart w:id='7' w:name='a&amp;b &lt;&quot;c&quot;&gt;&#9;&#10;'/>"
        "<w:r><w:rPr><w:lang w:val='fr-FR'/><w:rFonts w:ascii='Caf\xC3\xA9 Sans' w:hAnsi='x'/><w:color w:val='C00000'/>"
        "<w:i/><w:sz w:val='24'/><w:b w:val='0'/></w:rPr>"
        "<w:t xml:space='preserve'> caf\xC3\xA9 &amp; \xF0\x9F\x98\x80 &lt;tag&gt; \"q\" &#13; </w:t><w:tab/><w:br w:type='page'/>"
        "<w:t>plain</w:t></w:r><w:bookmarkEnd w:id='7'/>"
        "<w:hyperlink r:id='rId6' w:history='1'><w:r><w:t>link</w:t></w:r></w:hyperlink>"
        "<w:r><w:pict><v:shape xmlns:v='urn:schemas-microsoft-com:vml' id='s1' style='width:1pt'>"
        "<v:imagedata r:id='rId5' title='a&lt;b'/>text &amp; more</v:shape></w:pict></w:r></w:p>"
        "<w:tbl><w:tblPr><w:tblW w:type='auto' w:w='0'/><w:tblStyle w:val='TableGrid'/></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w='3000'/><w:gridCol w:w='4000'/></w:tblGrid><w:tr><w:trPr><w:tblHeader/></w:trPr>"
        "<w:tc><w:tcPr><w:cnfStyle w:val='001000000000'/><w:tcW w:w='3000' w:type='dxa'/><w:gridSpan w:val='2'/></w:tcPr>"
        "<w:p/></w:tc></w:tr></w:tbl>"
        "<w:sectPr><w:pgMar w:top='1440' w:right='1440' w:bottom='1440' w:left='1440' w:header='720' w:footer='720' "
        "w:gutter='0'/><w:pgSz w:w='12240' w:h='15840'/></w:sectPr></w:body></w:document>";
    // Hex values come out in lower case, so 00A1B2C3 becomes 00a1b2c3. Tab and newline in an
    // attribute, and a carriage return in text, stay character references, since an XML parser
    // would normalise the raw characters. Quotes are escaped in attributes only. The v declaration
    // moves up to the document element. The imagedata title and the loose text in the shape are
    // not among these bytes.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
        " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" xmlns:v=\"urn:schemas-microsoft-com:vml\">"
        "<w:body><w:p w:rsidR=\"00a1b2c3\"><w:pPr><w:pStyle w:val=\"Heading 1\"/><w:keepNext/><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/>"
        "<w:tab w:val=\"right\" w:leader=\"dot\" w:pos=\"9000\"/></w:tabs><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/>"
        "<w:jc w:val=\"center\"/><w:cnfStyle w:val=\"100000000000\"/><w:rPr><w:b/><w:vanish/></w:rPr></w:pPr>"
        "<w:bookmarkStart w:id=\"7\" w:name=\"a&amp;b &lt;&quot;c&quot;&gt;&#9;&#10;\"/><w:r><w:rPr><w:rFonts w:ascii=\"Caf\xC3\xA9 Sans\" w:hAnsi=\"x\"/>"
        "<w:b w:val=\"0\"/><w:i/><w:color w:val=\"c00000\"/><w:sz w:val=\"24\"/><w:lang w:val=\"fr-FR\"/></w:rPr>"
        "<w:t xml:space=\"preserve\"> caf\xC3\xA9 &amp; \xF0\x9F\x98\x80 &lt;tag&gt; \"q\" &#13; </w:t><w:tab/>"
        "<w:br w:type=\"page\"/><w:t>plain</w:t></w:r><w:bookmarkEnd w:id=\"7\"/><w:hyperlink w:history=\"1\" r:id=\"rId6\">"
        "<w:r><w:t>link</w:t></w:r></w:hyperlink><w:r><w:pict><v:shape id=\"s1\" style=\"width:1pt\"><v:imagedata r:id=\"rId5\"/>"
        "</v:shape></w:pict></w:r></w:p><w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW w:w=\"0\" w:type=\"auto\"/>"
        "</w:tblPr><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid><w:tr><w:trPr><w:tblHeader/>"
        "</w:trPr><w:tc><w:tcPr><w:cnfStyle w:val=\"001000000000\"/><w:tcW w:w=\"3000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"
        "</w:tcPr><w:p/></w:tc></w:tr></w:tbl><w:sectPr><w:pgSz w:w=\"12240\" w:h=\"15840\"/><w:pgMar w:top=\"1440\" w:right=\"1440\" w:bottom=\"1440\""
        " w:left=\"1440\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>";
    Session s;
    A_CT_base* root = s.load(ids::wml::CT_Document, in);
    ASSERT_NE(root, nullptr) << xmlbind::sax::last_error();
    const std::string written = s.save(root);
    EXPECT_EQ(written, expected);
    // The expected bytes hold for both ways of writing, so a change to the format has to reach
    // both.
    EXPECT_EQ(written, whole_tree(s.io, root));
}
