/*
 * Exercises the DOM document, its nodes and the schema cache through their COM interfaces. The
 * server is registered once for the suite; each test then enters COM, creates its documents by
 * class id and leaves COM in TearDown. Results are compared as UTF-8 strings, which the fixture's
 * helpers read from nodes and XPath selections. Files go to a directory that lives for one test.
 */
#include "platform/msxml/MsXmlDom.h"

#include "platform/atl/AtlBase.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

// The fixture calls this directly, so the test binary has to link the server that defines it.
STDAPI DllRegisterServer();

namespace fs = std::filesystem;

namespace {

// Takes the length from the BSTR itself, so text with embedded nulls converts whole. A null BSTR
// gives "", the same as an empty one.
std::string U8(BSTR s)
{
    return s ? qvwin::ToUtf8(std::u16string_view(s, SysStringLen(s))) : std::string();
}

// Reads the bytes unchanged. A file that cannot be opened gives "", so comparing with known
// content also catches a missing file.
std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Smart pointers local to a test body are gone before TearDown runs, so their Release calls come
// ahead of CoUninitialize. A document kept as a fixture member would break that order.
class Dom : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(DllRegisterServer(), S_OK); }
    void SetUp() override
    {
        // CoInitialize answers S_FALSE when the thread is already initialised. That is a success
        // too and needs its own CoUninitialize, hence SUCCEEDED.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // The process id keeps test programs that run at the same time apart. Tests of one process
        // reuse the name, which works because each removes the directory at its end.
        m_dir = fs::temp_directory_path() / ("qvdom-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // Also removes the read-only file that the save test leaves: deleting needs write
        // permission on the directory, not on the file.
        fs::remove_all(m_dir);
        CoUninitialize();
    }

    // Reports through EXPECT because gtest's ASSERT macros leave the function without a value,
    // which a function with a result cannot do.
    CComPtr<IXMLDOMDocument2> NewDocument(const CLSID& clsid = CLSID_DOMDocument)
    {
        CComPtr<IXMLDOMDocument2> doc;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&doc)), S_OK);
        return doc;
    }
    // For well-formed input only. Tests of input that must fail call loadXML themselves and check
    // its S_FALSE.
    CComPtr<IXMLDOMDocument2> Parse(const char16_t* xml)
    {
        auto doc = NewDocument();
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(doc->loadXML(CComBSTR(xml), &ok), S_OK);
        EXPECT_EQ(ok, VARIANT_TRUE);
        return doc;
    }
    // "<null>" stands for no node or a failed read, so a node that is there but empty still shows
    // as "".
    static std::string Text(IXMLDOMNode* node)
    {
        CComBSTR text;
        if (!node || FAILED(node->get_text(&text)))
            return "<null>";
        return U8(text);
    }
    static std::string Select1(IXMLDOMNode* from, const char16_t* xpath)
    {
        CComPtr<IXMLDOMNode> node;
        // The result is not checked: a node left null comes out of Text as "<null>". Use Count to
        // tell a failed selection from one without a match.
        from->selectSingleNode(CComBSTR(xpath), &node);
        return Text(node);
    }
    // Gives -1 when the selection itself fails and 0 when it is valid but matches nothing:
    // "//message[@id=" gives -1, "//message[@id='3']" gives 0.
    static LONG Count(IXMLDOMNode* from, const char16_t* xpath)
    {
        CComPtr<IXMLDOMNodeList> list;
        if (FAILED(from->selectNodes(CComBSTR(xpath), &list)))
            return -1;
        LONG n = 0;
        list->get_length(&n);
        return n;
    }
    // The form of the path that load, save and add receive. The tests' own file calls use m_dir
    // directly.
    std::u16string Path(const char* name) const { return qvwin::FromLinuxPath((m_dir / name).string()); }

    fs::path m_dir;
};

TEST_F(Dom, SelectsWithBoundPrefixesAndNoDefaultNamespace)
{
    auto doc = Parse(u"<multipart><response type='messages' status='ok'><messages><message id='1'/>"
                     u"<message id='2'/></messages><wm:workflowmessages xmlns:wm='urn:wf'>"
                     u"<wm:workflowmessage id='w'/></wm:workflowmessages></response></multipart>");
    // The default xmlns in this list must not apply to names without a prefix. The messages are in
    // no namespace, so if "message" meant urn:msg, the count of 2 below would be 0.
    ASSERT_EQ(doc->setProperty(CComBSTR(u"SelectionNamespaces"),
                               CComVariant(u"xmlns='urn:msg' xmlns:dm='urn:msg' xmlns:wm='urn:wf'")),
              S_OK);
    EXPECT_EQ(Select1(doc, u"/multipart/response[@type=\"messages\"]/@status"), "ok");
    EXPECT_EQ(Count(doc, u"//messages/message"), 2);
    EXPECT_EQ(Select1(doc, u"//wm:workflowmessages/wm:workflowmessage/@id"), "w");
    EXPECT_EQ(Count(doc, u"//message[@id='3']"), 0);
    // Invalid expressions and an unbound prefix fail; a property of another name is refused.
    EXPECT_EQ(Count(doc, u"//message[@id="), -1);
    EXPECT_EQ(Count(doc, u"//zz:message"), -1);
    // The property name is right here, but "xmlns:x" is no complete declaration, as it binds the
    // prefix to nothing.
    EXPECT_EQ(doc->setProperty(CComBSTR(u"SelectionNamespaces"), CComVariant(u"xmlns:x")), E_FAIL);
    EXPECT_EQ(doc->setProperty(CComBSTR(u"ProhibitDTD"), CComVariant(u"x")), E_FAIL);
    // A selection from a node searches its whole document with "//".
    CComPtr<IXMLDOMNode> first;
    ASSERT_EQ(doc->selectSingleNode(CComBSTR(u"//message"), &first), S_OK);
    EXPECT_EQ(Count(first, u"//message"), 2);
    // Without a leading slash the expression starts at the node itself, so this reads the first
    // message's own id.
    EXPECT_EQ(Select1(first, u"@id"), "1");
}

TEST_F(Dom, ParseErrorsLeaveAnEmptyDocument)
{
    auto doc = NewDocument(CLSID_DOMDocument60);
    // Starts as true so that the check for false shows that loadXML wrote it.
    VARIANT_BOOL ok = VARIANT_TRUE;
    // S_FALSE is a success code, so SUCCEEDED would let a failed parse pass. The tests therefore
    // compare the exact value.
    EXPECT_EQ(doc->loadXML(CComBSTR(u"<a><b></a>"), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    CComPtr<IXMLDOMParseError> error;
    ASSERT_EQ(doc->get_parseError(&error), S_OK);
    LONG code = 0;
    error->get_errorCode(&code);
    EXPECT_NE(code, 0);
    CComPtr<IXMLDOMElement> root;
    EXPECT_EQ(doc->get_documentElement(&root), S_FALSE);
    // An entity declared in a DTD is never expanded; a missing file does not load.
    EXPECT_EQ(doc->loadXML(CComBSTR(u"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"), &ok), S_FALSE);
    EXPECT_EQ(doc->load(CComVariant(Path("missing.xml").c_str()), &ok), S_FALSE);
    EXPECT_EQ(doc->load(CComVariant(u"http://127.0.0.1:9/x.xml"), &ok), S_FALSE);
    // A good load clears the error.
    EXPECT_EQ(doc->loadXML(CComBSTR(u"<a/>"), &ok), S_OK);
    // ATL's CComPtr has to be empty when its address is passed out, as the callee overwrites the
    // pointer without releasing the old object.
    error.Release();
    doc->get_parseError(&error);
    error->get_errorCode(&code);
    EXPECT_EQ(code, 0);
}

TEST_F(Dom, EditsAttributesTextAndChildren)
{
    auto doc = Parse(u"<messages>\n  <message id='1' t='5'><contents><content type='body'>Hi</content></contents></message>\n</messages>");
    // White space between elements is dropped by default.
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(doc->get_documentElement(&root), S_OK);
    CComPtr<IXMLDOMNode> firstChild;
    // If the line feed and blanks were kept, the first child would be a text node and not the
    // message element.
    root->get_firstChild(&firstChild);
    CComBSTR name;
    firstChild->get_nodeName(&name);
    EXPECT_EQ(U8(name), "message");

    CComPtr<IXMLDOMNode> msg;
    ASSERT_EQ(doc->selectSingleNode(CComBSTR(u"//message"), &msg), S_OK);
    // Asks the node for its element interface and stays null if it has none, which the next line
    // checks.
    CComQIPtr<IXMLDOMElement> element(msg);
    ASSERT_TRUE(element);
    // The value is plain text, not markup: "a&b" goes in unescaped and reads back the same.
    EXPECT_EQ(element->setAttribute(CComBSTR(u"t"), CComVariant(u"a&b")), S_OK);
    EXPECT_EQ(Select1(doc, u"//message/@t"), "a&b");
    CComPtr<IXMLDOMNode> content;
    doc->selectSingleNode(CComBSTR(u"//content"), &content);
    // Replaces the content of the element but must leave its attributes, so type is still "body"
    // afterwards. The text reads "" and not "<null>", as the node still exists.
    ASSERT_EQ(content->put_text(CComBSTR(u"")), S_OK);
    EXPECT_EQ(Select1(doc, u"//content"), "");
    EXPECT_EQ(Select1(doc, u"//content/@type"), "body");

    // A new attribute through the attribute map replaces one of the same name.
    CComPtr<IXMLDOMAttribute> attr;
    ASSERT_EQ(doc->createAttribute(CComBSTR(u"id"), &attr), S_OK);
    attr->put_text(CComBSTR(u"9"));
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    msg->get_attributes(&attributes);
    CComPtr<IXMLDOMNode> replaced;
    EXPECT_EQ(attributes->setNamedItem(attr, &replaced), S_OK);
    // The map hands back the attribute it displaced, with its old value 1, while the document now
    // shows 9.
    EXPECT_EQ(Text(replaced), "1");
    EXPECT_EQ(Select1(doc, u"//message/@id"), "9");

    // Removed nodes stay usable; identity holds between selections.
    CComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(root->removeChild(msg, &removed), S_OK);
    EXPECT_EQ(Count(doc, u"//message"), 0);
    EXPECT_EQ(Select1(removed, u"@id"), "9");
    // The message has no parent at this point, so root refuses to remove it a second time.
    EXPECT_EQ(root->removeChild(msg, nullptr), E_INVALIDARG);
    ASSERT_EQ(root->appendChild(msg, nullptr), S_OK);
    CComPtr<IXMLDOMNode> again;
    doc->selectSingleNode(CComBSTR(u"//message"), &again);
    // Compares COM identity, so both selections must lead to the same object for one node, even
    // after it was taken out and put back.
    EXPECT_TRUE(again.IsEqualObject(msg));
    EXPECT_EQ(msg->appendChild(root, nullptr), E_FAIL); // a node cannot go below itself
}

TEST_F(Dom, NodesFromAnotherDocumentGoInAsCopies)
{
    auto stored = Parse(u"<messages><message id='1'/></messages>");
    auto answer = Parse(u"<messages xmlns:x='urn:x'><message id='2' x:a='v'><x:y/></message></messages>");
    CComPtr<IXMLDOMNode> incoming;
    answer->selectSingleNode(CComBSTR(u"//message"), &incoming);
    CComPtr<IXMLDOMElement> root;
    stored->get_documentElement(&root);
    CComPtr<IXMLDOMNode> inserted;
    ASSERT_EQ(root->appendChild(incoming, &inserted), S_OK);
    // The other document's node is not moved; root takes a copy, and the copy is what comes back
    // in inserted.
    EXPECT_FALSE(inserted.IsEqualObject(incoming));
    EXPECT_EQ(Count(stored, u"//message"), 2);
    // Lets go of the source document and node first, so the XML below has to come from the copy
    // alone.
    answer.Release();
    incoming.Release();
    CComBSTR xml;
    ASSERT_EQ(inserted->get_xml(&xml), S_OK);
    // The prefix x was declared on the source's root, outside the copied element. The copy has to
    // bring its own declaration, or x:a and x:y would be unbound.
    EXPECT_EQ(U8(xml), "<message xmlns:x=\"urn:x\" id=\"2\" x:a=\"v\"><x:y/></message>");
}

TEST_F(Dom, SavesWithTheDeclarationInstructionAndXmllintAcceptsIt)
{
    auto doc = NewDocument();
    CComPtr<IXMLDOMProcessingInstruction> pi;
    // The blank at the end of the data is kept as given, which is why the saved declaration ends
    // in a blank before "?>".
    ASSERT_EQ(doc->createProcessingInstruction(CComBSTR(u"xml"), CComBSTR(u"version=\"1.0\" encoding=\"utf-8\" "), &pi), S_OK);
    ASSERT_EQ(doc->appendChild(pi, nullptr), S_OK);
    CComPtr<IXMLDOMElement> root;
    ASSERT_EQ(doc->createElement(CComBSTR(u"policylist"), &root), S_OK);
    root->setAttribute(CComBSTR(u"version"), CComVariant(u"1"));
    ASSERT_EQ(doc->appendChild(root, nullptr), S_OK);
    CComPtr<IXMLDOMElement> second;
    doc->createElement(CComBSTR(u"other"), &second);
    EXPECT_EQ(doc->appendChild(second, nullptr), E_FAIL); // one document element only
    CComPtr<IXMLDOMElement> policy;
    doc->createElement(CComBSTR(u"policy"), &policy);
    // Covers a letter outside ASCII and two characters that need escaping. The file must hold the
    // bytes C3 A9, then &lt; and &quot;.
    policy->setAttribute(CComBSTR(u"value"), CComVariant(u"\u00e9<\""));
    root->appendChild(policy, nullptr);

    const std::u16string path = Path("Message.policy");
    ASSERT_EQ(doc->save(CComVariant(path.c_str())), S_OK);
    const std::string bytes = Slurp(m_dir / "Message.policy");
    // rfind with position 0 matches at the start only, so this is a check that the file begins
    // with the declaration.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\" ?>", 0), 0u) << bytes;
    EXPECT_NE(bytes.find("value=\"\xc3\xa9&lt;&quot;\""), std::string::npos) << bytes;
    if (fs::exists("/usr/bin/xmllint")) {
        const std::string cmd = "/usr/bin/xmllint --noout '" + (m_dir / "Message.policy").string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    auto back = NewDocument();
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(back->load(CComVariant(path.c_str()), &ok), S_OK);
    // The load turns the entities back into the characters that setAttribute was given.
    EXPECT_EQ(Select1(back, u"/policylist/policy/@value"), "\xc3\xa9<\"");
    // A link planted under the name a save once wrote through leads nowhere: the file it names
    // keeps its bytes, the target is a file of its own again, nothing of the save is left.
    std::ofstream(m_dir / "victim", std::ios::binary) << "keep";
    fs::create_symlink(m_dir / "victim", m_dir / "Message.policy.qvsave");
    ASSERT_EQ(doc->save(CComVariant(path.c_str())), S_OK);
    EXPECT_EQ(Slurp(m_dir / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(m_dir / "Message.policy"));
    EXPECT_EQ(Slurp(m_dir / "Message.policy"), bytes);
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(m_dir))
        (void)entry, ++entries;
    EXPECT_EQ(entries, 3u); // the target, the link and the file it names
    // A read-only target is refused and left as it was.
    fs::permissions(m_dir / "Message.policy", fs::perms::owner_read);
    EXPECT_NE(doc->save(CComVariant(path.c_str())), S_OK);
    EXPECT_EQ(Slurp(m_dir / "Message.policy"), bytes);
}

TEST_F(Dom, SchemaCacheValidatesOnLoad)
{
    // Defines one element, r in urn:t, with a required integer attribute n. The documents further
    // down each meet or break one of these points.
    const char16_t* xsd =
        u"<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
        u"xmlns='urn:t' elementFormDefault='qualified'>"
        u"<xs:element name='r'><xs:complexType><xs:attribute name='n' type='xs:int' use='required'/>"
        u"</xs:complexType></xs:element></xs:schema>";
    auto schemaDoc = Parse(xsd);
    ASSERT_EQ(schemaDoc->setProperty(CComBSTR(u"SelectionNamespaces"),
                                     CComVariant(u"xmlns:xs='http://www.w3.org/2001/XMLSchema'")),
              S_OK);
    EXPECT_EQ(Select1(schemaDoc, u"/xs:schema/@targetNamespace"), "urn:t");
    CComPtr<IXMLDOMSchemaCollection2> cache;
    ASSERT_EQ(CoCreateInstance(CLSID_XMLSchemaCache60, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&cache)), S_OK);
    EXPECT_EQ(cache->put_validateOnLoad(VARIANT_TRUE), S_OK);
    // The namespace given must be the schema's targetNamespace: urn:other fails, urn:t is
    // accepted. The cast makes the variant carry an object, whereas the call for missing.xsd
    // passes a path.
    EXPECT_EQ(cache->add(CComBSTR(u"urn:other"), CComVariant(static_cast<IDispatch*>(schemaDoc))), E_FAIL);
    ASSERT_EQ(cache->add(CComBSTR(u"urn:t"), CComVariant(static_cast<IDispatch*>(schemaDoc))), S_OK);
    EXPECT_EQ(cache->add(CComBSTR(u""), CComVariant(Path("missing.xsd").c_str())), E_FAIL);

    auto doc = NewDocument(CLSID_DOMDocument60);
    doc->put_validateOnParse(VARIANT_TRUE);
    doc->put_async(VARIANT_FALSE);
    // The schemas are attached before the first load because validation is part of loading and
    // shows in its result.
    ASSERT_EQ(doc->putref_schemas(CComVariant(static_cast<IDispatch*>(cache))), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(CComBSTR(u"<r xmlns='urn:t' n='4'/>"), &ok), S_OK);
    // Well-formed, but x is no integer. A schema violation is reported like a syntax error, with
    // S_FALSE and a filled parse error.
    EXPECT_EQ(doc->loadXML(CComBSTR(u"<r xmlns='urn:t' n='x'/>"), &ok), S_FALSE);
    CComPtr<IXMLDOMParseError> error;
    doc->get_parseError(&error);
    LONG code = 0;
    CComBSTR reason;
    error->get_errorCode(&code);
    error->get_reason(&reason);
    EXPECT_NE(code, 0);
    EXPECT_FALSE(U8(reason).empty());
    // An element from a namespace that the cache has no schema for is refused, not let through
    // unchecked.
    EXPECT_EQ(doc->loadXML(CComBSTR(u"<r xmlns='urn:unknown'/>"), &ok), S_FALSE);
}

} // namespace
