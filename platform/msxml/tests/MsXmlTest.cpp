/*
 * Drives the SAX reader, the XML writer and the attribute list through COM. The fixture gives the
 * reader a handler that turns its callbacks into lines of text, and most checks compare those
 * lines after a parse. The writer is tested by feeding its output back to the reader and, where it
 * is installed, to xmllint. Since the handler is a member of the fixture, the reader must be
 * released before the fixture goes away.
 */
#include "platform/msxml/MsXml.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

STDAPI DllRegisterServer();

namespace {

std::string U8(std::u16string_view s)
{
    return qvwin::ToUtf8(s);
}

// SAX strings come as pointer and length and need not end in a null. A null pointer or a length of
// zero or less gives an empty string.
std::u16string Text(const WCHAR* s, int n)
{
    return s && n > 0 ? std::u16string(s, static_cast<size_t>(n)) : std::u16string();
}

// Records the events as lines such as "<tab caption=Home>" and "text:abc".
class Recorder final : public ISAXContentHandler {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // Both ids lead to the same pointer, as ISAXContentHandler is the only interface here. For
        // another id the result is set to null, as COM requires.
        if (riid == IID_IUnknown || riid == IID_ISAXContentHandler) {
            *ppv = static_cast<ISAXContentHandler*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    // Counts but never deletes, because the recorder is a member of the fixture and not on the
    // heap. The count starts at 1 for that owner.
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP putDocumentLocator(ISAXLocator* pLocator) override
    {
        // The new locator is referenced before the old one is released, so being given the same
        // one twice cannot destroy it. Null clears the field.
        if (pLocator)
            pLocator->AddRef();
        if (locator)
            locator->Release();
        locator = pLocator;
        return S_OK;
    }
    STDMETHODIMP startDocument() override
    {
        events.push_back("startDocument");
        return S_OK;
    }
    STDMETHODIMP endDocument() override
    {
        events.push_back("endDocument");
        return S_OK;
    }
    STDMETHODIMP startPrefixMapping(const WCHAR* p, int np, const WCHAR* u, int nu) override
    {
        events.push_back("prefix " + U8(Text(p, np)) + "=" + U8(Text(u, nu)));
        return S_OK;
    }
    STDMETHODIMP endPrefixMapping(const WCHAR* p, int np) override
    {
        events.push_back("/prefix " + U8(Text(p, np)));
        return S_OK;
    }
    // Writes one line per element, with the namespace and local name added only if there is a
    // namespace: "<r a=1>" but "<x:b {urn:x}b>".
    STDMETHODIMP startElement(const WCHAR* uri, int nuri, const WCHAR* local, int nlocal,
                              const WCHAR* qname, int nqname, ISAXAttributes* attrs) override
    {
        std::string line = "<" + U8(Text(qname, nqname));
        if (nuri > 0)
            line += " {" + U8(Text(uri, nuri)) + "}" + U8(Text(local, nlocal));
        // Stays 0 if getLength fails, and the loop is then skipped.
        int n = 0;
        attrs->getLength(&n);
        for (int i = 0; i < n; ++i) {
            const WCHAR* name = nullptr;
            const WCHAR* value = nullptr;
            int nn = 0, nv = 0;
            attrs->getQName(i, &name, &nn);
            attrs->getValue(i, &value, &nv);
            line += " " + U8(Text(name, nn)) + "=" + U8(Text(value, nv));
        }
        events.push_back(line + ">");
        // Must be read inside the callback, as the locator gives no position once the parse has
        // ended.
        if (locator)
            locator->getLineNumber(&lastLine);
        // Checked after the event is recorded, so the element that stops the parse is the last
        // line. An empty failOn, the default, matches no element name.
        if (failOn == Text(local, nlocal))
            return E_ABORT;
        return S_OK;
    }
    STDMETHODIMP endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname, int nqname) override
    {
        events.push_back("</" + U8(Text(qname, nqname)) + ">");
        return S_OK;
    }
    STDMETHODIMP characters(const WCHAR* s, int n) override
    {
        // A parser may deliver one run of text in pieces, so a piece that follows text is joined
        // to its line: "t" and ">" become "text:t>". A blank piece that would start a run is
        // dropped, which hides line breaks and indentation between elements.
        std::string t = U8(Text(s, n));
        if (!events.empty() && events.back().rfind("text:", 0) == 0)
            events.back() += t;
        else if (t.find_first_not_of(" \r\n\t") != std::string::npos)
            events.push_back("text:" + t);
        return S_OK;
    }
    // Answers S_OK so that the parse goes on, but leaves no line in the events.
    STDMETHODIMP ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP processingInstruction(const WCHAR* t, int nt, const WCHAR* d, int nd) override
    {
        events.push_back("?" + U8(Text(t, nt)) + " " + U8(Text(d, nd)));
        return S_OK;
    }
    STDMETHODIMP skippedEntity(const WCHAR*, int) override { return S_OK; }

    std::atomic<ULONG> refs{1};
    std::vector<std::string> events;
    // Holds a reference of its own, which TearDown gives back.
    ISAXLocator* locator = nullptr;
    // Line of the latest startElement.
    int lastLine = 0;
    std::u16string failOn;
};

class MsXml : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name give each test its own directory, also when several test
        // processes run at once.
        m_dir = std::filesystem::temp_directory_path() /
                ("qv_msxml_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
        // Expects exactly S_OK. S_FALSE would mean that COM was still initialised on this thread,
        // for instance through an earlier test without its CoUninitialize.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(DllRegisterServer(), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_SAXXMLReader, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&m_reader)), S_OK);
        ASSERT_EQ(m_reader->putContentHandler(&m_recorder), S_OK);
    }
    void TearDown() override
    {
        // gtest runs TearDown even if an ASSERT ended SetUp early, so the reader may still be
        // null. Reader and locator are both released before CoUninitialize.
        if (m_reader)
            m_reader->Release();
        if (m_recorder.locator)
            m_recorder.locator->Release();
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::filesystem::remove_all(m_dir);
    }
    HRESULT Parse(std::u16string_view text)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        // Passes the length along, so the text need not end in a null. The variant owns the string
        // from here on, and VariantClear frees it after the parse.
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        HRESULT hr = m_reader->parse(v);
        VariantClear(&v);
        return hr;
    }

    std::filesystem::path m_dir;
    ISAXXMLReader* m_reader = nullptr;
    Recorder m_recorder;
};

TEST_F(MsXml, ReaderReportsElementsAttributesAndNamespaces)
{
    // The string is UTF-16 already, though its declaration says UTF-8. The reader must go by the
    // string it gets and skip the byte order mark.
    ASSERT_EQ(Parse(u"\xFEFF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    u"<r xmlns:x=\"urn:x\" a=\"1 &amp; 2\">\n<x:b x:c=\"&lt;&#233;\">t&gt;</x:b><?pi data?></r>"),
              S_OK);
    // The prefix mapping encloses the element that declares it, and xmlns:x is not listed among
    // the attributes. Character references arrive resolved: &#233; is C3 A9 in UTF-8.
    std::vector<std::string> expected = {"startDocument",
                                         "prefix x=urn:x",
                                         "<r a=1 & 2>",
                                         "<x:b {urn:x}b x:c=<\xc3\xa9>",
                                         "text:t>",
                                         "</x:b>",
                                         "?pi data",
                                         "</r>",
                                         "/prefix x",
                                         "endDocument"};
    EXPECT_EQ(m_recorder.events, expected);
    EXPECT_EQ(m_recorder.lastLine, 3);
    int line = 0;
    EXPECT_EQ(m_recorder.locator->getLineNumber(&line), E_FAIL); // the parse is over
}

TEST_F(MsXml, ReaderRefusesEntitiesAndBadInput)
{
    // Entity c stands for ten b, each b for ten a and each a for ten letters, so full expansion
    // would give 10 * 10 * 10 = 1000 letters.
    const std::u16string laughs =
        u"<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\">"
        u"<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        u"<l>&c;</l>";
    const std::u16string external =
        u"<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>";
    struct Case {
        const char* what;
        std::u16string text;
    } cases[] = {{"billion laughs", laughs},
                 {"external entity", external},
                 {"malformed", u"<r><b></r>"},
                 {"empty", u""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one reader and one recorder, so this also shows that the reader can be
        // used again after a failed parse.
        m_recorder.events.clear();
        EXPECT_EQ(Parse(c.text), E_FAIL);
        for (const std::string& e : m_recorder.events) {
            // Twenty letters are more than a single entity a holds, so a match means that nested
            // entities were expanded.
            EXPECT_EQ(e.find("aaaaaaaaaaaaaaaaaaaa"), std::string::npos);
            // Text that /etc/passwd usually contains; finding it would mean that the external file
            // was read.
            EXPECT_EQ(e.find("root:"), std::string::npos);
        }
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    // A variant of the wrong type is told apart from bad text, which gives E_FAIL. An integer owns
    // nothing, so no VariantClear is needed.
    EXPECT_EQ(m_reader->parse(v), E_INVALIDARG);
}

TEST_F(MsXml, HandlerFailureStopsTheParse)
{
    m_recorder.failOn.assign(1, u'b');
    // The handler's own error code comes back from parse unchanged.
    EXPECT_EQ(Parse(u"<r><b/><c/></r>"), E_ABORT);
    // Nothing may follow the failing element: no end of b, no c and no endDocument.
    EXPECT_EQ(m_recorder.events.back(), "<b>");
}

TEST_F(MsXml, ParseUrlReadsLocalFilesOnly)
{
    const auto file = m_dir / "doc.xml";
    {
        std::ofstream out(file, std::ios::binary);
        // A UTF-8 byte order mark, then an element whose value is the euro sign in UTF-8. There is
        // no XML declaration to name the encoding.
        out << "\xEF\xBB\xBF<doc v=\"\xE2\x82\xAC\"/>";
    }
    const std::u16string path = qvwin::FromUtf8(file.string());
    EXPECT_EQ(m_reader->parseURL(path.c_str()), S_OK);
    EXPECT_EQ(m_recorder.events[1], "<doc v=\xE2\x82\xAC>");
    m_recorder.events.clear();
    // The path starts with a slash, so the URL has three slashes and an empty host, which means
    // the local machine.
    EXPECT_EQ(m_reader->parseURL((u"file://" + path).c_str()), S_OK);
    // The start and end of the document and of its one element.
    EXPECT_EQ(m_recorder.events.size(), 4u);

    EXPECT_EQ(m_reader->parseURL(u"http://127.0.0.1:9/doc.xml"), E_ACCESSDENIED);
    // A host name in a file URL is refused just as http is, while a missing local file below gets
    // a different error.
    EXPECT_EQ(m_reader->parseURL(u"file://example.com/doc.xml"), E_ACCESSDENIED);
    EXPECT_EQ(m_reader->parseURL((path + u".missing").c_str()), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

// The caller owns the result and must free it.
BSTR B(const char16_t* s)
{
    return SysAllocString(s);
}

// Writes the spreadsheet's Clipboard group as the ribbon export does.
std::u16string WriteRibbon(bool indent)
{
    // Two objects stand behind the four pointers: handler is a second interface of the writer, and
    // list of the attributes. Each pointer holds its own reference, so each is released at the
    // end.
    IMXWriter* writer = nullptr;
    IMXAttributes* attrs = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_MXXMLWriter60, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&writer)), S_OK);
    EXPECT_EQ(CoCreateInstance(CLSID_SAXAttributes, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&attrs)), S_OK);
    writer->put_indent(indent ? VARIANT_TRUE : VARIANT_FALSE);
    ISAXContentHandler* handler = nullptr;
    EXPECT_EQ(writer->QueryInterface(IID_PPV_ARGS(&handler)), S_OK);
    ISAXAttributes* list = nullptr;
    EXPECT_EQ(attrs->QueryInterface(IID_PPV_ARGS(&list)), S_OK);

    // Uses the name as both local and qualified name. The list stores its entries as strings of
    // its own, so the BSTRs can be freed right after the call.
    auto add = [&](const char16_t* name, const char16_t* type, const char16_t* value) {
        BSTR empty = B(u""), n = B(name), t = B(type), v = B(value);
        EXPECT_EQ(attrs->addAttribute(empty, n, n, t, v), S_OK);
        SysFreeString(empty), SysFreeString(n), SysFreeString(t), SysFreeString(v);
    };
    // Passes whatever the shared list holds at that moment, so attributes are added before start
    // and cleared before the next element.
    auto start = [&](std::u16string_view name) {
        EXPECT_EQ(handler->startElement(u"", 0, name.data(), int(name.size()), name.data(), int(name.size()), list), S_OK);
    };
    auto end = [&](std::u16string_view name) {
        EXPECT_EQ(handler->endElement(u"", 0, name.data(), int(name.size()), name.data(), int(name.size())), S_OK);
    };
    handler->startDocument();
    attrs->clear();
    start(u"XTPRibbonBar");
    add(u"caption", u"string", u"Home");
    add(u"cmdid", u"unsigned short", u"40268");
    add(u"cmdids", u"string", u"ID_PREZ_TAB_HOME");
    start(u"XTPRibbonTab");
    // Without this the group would repeat the caption and ids of the tab.
    attrs->clear();
    start(u"XTPRibbonGroup");
    add(u"caption", u"string", u"Paste");
    // A line feed written as such in an attribute would be read back as a blank, by XML's rules
    // for attribute values. It survives only if the writer puts a character reference there.
    add(u"tooltipcaption", u"string", u"Paste \"special\" & <more>\nsecond line");
    add(u"type", u"unsignedInt", u"4");
    add(u"iconsize", u"unsignedInt", u"16");
    add(u"cmdid", u"unsignedInt", u"57637");
    add(u"menu", u"unsignedInt", u"37404");
    add(u"menus", u"string", u"ID_S_RIBBONS_PASTE");
    add(u"cmdids", u"string", u"ID_EDIT_PASTE");
    add(u"icon16s", u"string", u"ID_EDIT_PASTE");
    add(u"icon32s", u"string", u"ID_EDIT_PASTE_BIG");
    add(u"icon16", u"unsignedInt", u"57637");
    add(u"icon32", u"unsignedInt", u"42002");
    start(u"XTPRibbonControl");
    end(u"XTPRibbonControl");
    attrs->clear();
    // An empty value must still be written: the reader is expected to report "caption=" and not to
    // miss the attribute.
    add(u"caption", u"string", u"");
    add(u"type", u"unsignedInt", u"1");
    add(u"cmdid", u"unsignedInt", u"57635");
    start(u"XTPRibbonControl");
    end(u"XTPRibbonControl");
    end(u"XTPRibbonGroup");
    end(u"XTPRibbonTab");
    end(u"XTPRibbonBar");
    handler->endDocument();

    VARIANT out;
    VariantInit(&out);
    EXPECT_EQ(writer->get_output(&out), S_OK);
    // Copies the text before VariantClear frees it. Output of another type gives an empty string,
    // which the test's check of the declaration then catches.
    std::u16string text = out.vt == VT_BSTR ? std::u16string(out.bstrVal, SysStringLen(out.bstrVal)) : u"";
    VariantClear(&out);
    list->Release();
    handler->Release();
    attrs->Release();
    writer->Release();
    return text;
}

TEST_F(MsXml, RibbonRoundTripsThroughWriterAndReader)
{
    for (bool indent : {false, true}) {
        SCOPED_TRACE(indent);
        const std::u16string text = WriteRibbon(indent);
        EXPECT_EQ(text.rfind(u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>", 0), 0u);
        // Compares both ways: the line break and tab must be there with indentation and must be
        // missing without it.
        EXPECT_EQ(indent, text.find(u"\r\n\t<XTPRibbonTab") != std::u16string::npos);

        m_recorder.events.clear();
        ASSERT_EQ(Parse(text), S_OK) << U8(text);
        // One list serves both runs, because the recorder drops the white space that indentation
        // adds. Attributes are expected in the order they were added.
        std::vector<std::string> expected = {
            "startDocument",
            "<XTPRibbonBar>",
            "<XTPRibbonTab caption=Home cmdid=40268 cmdids=ID_PREZ_TAB_HOME>",
            "<XTPRibbonGroup>",
            "<XTPRibbonControl caption=Paste tooltipcaption=Paste \"special\" & <more>\nsecond line type=4 "
            "iconsize=16 cmdid=57637 menu=37404 menus=ID_S_RIBBONS_PASTE cmdids=ID_EDIT_PASTE "
            "icon16s=ID_EDIT_PASTE icon32s=ID_EDIT_PASTE_BIG icon16=57637 icon32=42002>",
            "</XTPRibbonControl>",
            "<XTPRibbonControl caption= type=1 cmdid=57635>",
            "</XTPRibbonControl>",
            "</XTPRibbonGroup>",
            "</XTPRibbonTab>",
            "</XTPRibbonBar>",
            "endDocument"};
        EXPECT_EQ(m_recorder.events, expected);

        // The export's file: FF FE, then the text as UTF-16LE; an outside reader accepts it.
        const auto file = m_dir / "ribbon.xml";
        {
            std::ofstream out(file, std::ios::binary);
            out.write("\xFF\xFE", 2);
            for (char16_t c : text) {
                // Low byte first: "<", U+003C, is written as 3C 00.
                const char bytes[2] = {char(c & 0xFF), char(c >> 8)};
                out.write(bytes, 2);
            }
        }
        if (std::filesystem::exists("/usr/bin/xmllint")) {
            const std::string cmd = "/usr/bin/xmllint --noout --nonet '" + file.string() + "'";
            EXPECT_EQ(std::system(cmd.c_str()), 0);
            // Reads the hardest value back with another parser, so that an escaping mistake shared
            // by writer and reader would still show.
            const std::string xpath = "/usr/bin/xmllint --xpath 'string(//XTPRibbonControl[1]/@tooltipcaption)' '" +
                                      file.string() + "' > '" + file.string() + ".out'";
            ASSERT_EQ(std::system(xpath.c_str()), 0);
            std::ifstream in(file.string() + ".out", std::ios::binary);
            std::string value((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!value.empty() && value.back() == '\n')
                value.pop_back(); // xmllint ends its answer with a line feed
            EXPECT_EQ(value, "Paste \"special\" & <more>\nsecond line");
        } else {
            // A machine without xmllint still passes; the log tells that the check did not run.
            GTEST_LOG_(INFO) << "/usr/bin/xmllint missing: outside check skipped";
        }
    }
}

TEST_F(MsXml, VersionedClassesAndAttributeErrors)
{
    ISAXXMLReader* reader60 = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SAXXMLReader60, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&reader60)), S_OK);
    reader60->Release();
    ISAXAttributes* attrs = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SAXAttributes60, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&attrs)), S_OK);
    const WCHAR* text = nullptr;
    // Starts at 5 so that the check for 0 shows that the failed call cleared the length. The list
    // is new and empty, so even index 0 is out of range.
    int n = 5;
    EXPECT_EQ(attrs->getValue(0, &text, &n), E_INVALIDARG);
    EXPECT_EQ(n, 0);
    attrs->Release();
}

} // namespace
