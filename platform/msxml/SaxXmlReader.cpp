// SAXXMLReader on libxml2's SAX2 parser, set up by the suite's XML guard: declared entities
// are never expanded and nothing outside the given text or local file is read.
#include "platform/msxml/internal/MsXmlObjects.h"

#include "platform/com/OleAuto.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "support/xmlsafe/XmlSafe.h"

#include <libxml/parser.h>
#include <libxml/SAX2.h>

#include <fstream>
#include <iterator>
#include <new>

namespace qvmsxml {

namespace {

std::u16string Utf16(const xmlChar* s)
{
    // libxml2 passes null for a missing prefix, namespace or instruction data; the handler then
    // gets an empty string with length 0.
    return s ? qvwin::FromUtf8(reinterpret_cast<const char*>(s)) : std::u16string();
}

std::u16string QName(const xmlChar* prefix, const xmlChar* local)
{
    std::u16string name = Utf16(local);
    // Prefix "p" and local name "a" give "p:a"; without a prefix the local name stands alone.
    if (prefix && *prefix)
        name = Utf16(prefix) + u":" + name;
    return name;
}

int Length(const std::u16string& s)
{
    return static_cast<int>(s.size());
}

// The locator handed to the content handler; it answers only during the parse.
class Locator final : public ISAXLocator {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISAXLocator) {
            *ppv = static_cast<ISAXLocator*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP getColumnNumber(int* pnColumn) override
    {
        if (!pnColumn)
            return E_POINTER;
        *pnColumn = m_ctxt ? xmlSAX2GetColumnNumber(m_ctxt) : 0;
        // Once detached, both position methods answer 0 with E_FAIL. A handler may keep its
        // reference beyond the parse, and this stops it from reaching a parser context that is no
        // longer in use.
        return m_ctxt ? S_OK : E_FAIL;
    }
    STDMETHODIMP getLineNumber(int* pnLine) override
    {
        if (!pnLine)
            return E_POINTER;
        *pnLine = m_ctxt ? xmlSAX2GetLineNumber(m_ctxt) : 0;
        return m_ctxt ? S_OK : E_FAIL;
    }

    // Called with the context when the parser announces its locator, and with null by Run when the
    // parse is over.
    void Attach(void* ctxt) { m_ctxt = ctxt; }

private:
    std::atomic<ULONG> m_refs{1};
    void* m_ctxt = nullptr;
    ServerRef m_server;
};

// One parse: the handler, the objects handed to it and the first failure it returned.
struct ParseContext {
    // The three pointers are borrowed: Run holds the references and releases them after the parse.
    ISAXContentHandler* handler = nullptr;
    SaxAttributes* attributes = nullptr;
    Locator* locator = nullptr;
    HRESULT failure = S_OK;
    // Prefixes declared on each open element, for endPrefixMapping.
    std::vector<std::vector<std::u16string>> prefixes;
};

// Run passes its ParseContext to ParseSax as user data; the callbacks get it back from the libxml2
// context here.
ParseContext& ContextOf(void* ctx)
{
    return *static_cast<ParseContext*>(qv::xmlsafe::UserData(ctx));
}

// A handler's failure ends the parse with its code.
bool Check(void* ctx, HRESULT hr)
{
    if (SUCCEEDED(hr))
        return true;
    ParseContext& pc = ContextOf(ctx);
    // The first failure is kept. A later callback that also fails must not replace the code that
    // parse will return.
    if (SUCCEEDED(pc.failure))
        pc.failure = hr;
    qv::xmlsafe::Abort(ctx, "the content handler stopped the parse");
    return false;
}

void OnSetDocumentLocator(void* ctx, xmlSAXLocatorPtr)
{
    ParseContext& pc = ContextOf(ctx);
    // Attached before the handler sees the locator, so that it can already ask for a position
    // within putDocumentLocator.
    pc.locator->Attach(ctx);
    Check(ctx, pc.handler->putDocumentLocator(pc.locator));
}

void OnStartDocument(void* ctx)
{
    Check(ctx, ContextOf(ctx).handler->startDocument());
}

void OnEndDocument(void* ctx)
{
    Check(ctx, ContextOf(ctx).handler->endDocument());
}

void OnStartElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                    int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int,
                    const xmlChar** attributes)
{
    ParseContext& pc = ContextOf(ctx);
    // Each element gets an entry, even one that declares no prefix, because OnEndElement takes one
    // off for each end tag.
    std::vector<std::u16string>& declared = pc.prefixes.emplace_back();
    for (int i = 0; i < nbNamespaces; ++i) {
        // The array holds pairs of prefix and URI: declaration 0 is at 0 and 1, declaration 1 at 2
        // and 3. A default namespace has a null prefix, which becomes an empty one.
        std::u16string nsPrefix = Utf16(namespaces[i * 2]);
        std::u16string nsUri = Utf16(namespaces[i * 2 + 1]);
        if (!Check(ctx, pc.handler->startPrefixMapping(nsPrefix.c_str(), Length(nsPrefix),
                                                       nsUri.c_str(), Length(nsUri))))
            return;
        declared.push_back(std::move(nsPrefix));
    }
    // One attribute object serves the whole parse and is refilled for each element, so a handler
    // that needs the values after startElement must copy them.
    pc.attributes->clear();
    for (int i = 0; i < nbAttributes; ++i) {
        // Each attribute takes five pointers: local name, prefix, URI, start of the value and end
        // of the value. The second attribute thus begins at index 5.
        const xmlChar** a = attributes + static_cast<ptrdiff_t>(i) * 5;
        // The value is not null-terminated; it ends where a[4] points, so its length is the
        // difference between the two pointers.
        std::string value(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3]));
        // The type is reported as CDATA for each attribute, whatever a DTD may declare.
        pc.attributes->Add(Utf16(a[2]), Utf16(a[0]), QName(a[1], a[0]), u"CDATA",
                           qvwin::FromUtf8(value));
    }
    std::u16string nsUri = Utf16(uri);
    std::u16string local = Utf16(localname);
    std::u16string qname = QName(prefix, localname);
    // Comes after the prefix mappings, as SAX orders them. MxXmlWriter depends on this, since it
    // writes the waiting declarations into the tag that startElement begins.
    Check(ctx, pc.handler->startElement(nsUri.c_str(), Length(nsUri), local.c_str(), Length(local),
                                        qname.c_str(), Length(qname),
                                        static_cast<ISAXAttributes*>(pc.attributes)));
}

void OnEndElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri)
{
    ParseContext& pc = ContextOf(ctx);
    std::u16string nsUri = Utf16(uri);
    std::u16string local = Utf16(localname);
    std::u16string qname = QName(prefix, localname);
    if (!Check(ctx, pc.handler->endElement(nsUri.c_str(), Length(nsUri), local.c_str(),
                                           Length(local), qname.c_str(), Length(qname))))
        return;
    if (pc.prefixes.empty())
        return;
    // The prefixes end after endElement, in the order in which they were declared. The last entry
    // belongs to this element, because elements close in the reverse order of opening.
    for (const std::u16string& p : pc.prefixes.back())
        if (!Check(ctx, pc.handler->endPrefixMapping(p.c_str(), Length(p))))
            return;
    pc.prefixes.pop_back();
}

void OnCharacters(void* ctx, const xmlChar* ch, int len)
{
    // The parser's buffer is not null-terminated, so the length has to be passed. CDATA sections
    // arrive here too and reach the handler as ordinary characters.
    std::u16string text = qvwin::FromUtf8({reinterpret_cast<const char*>(ch), static_cast<size_t>(len)});
    Check(ctx, ContextOf(ctx).handler->characters(text.c_str(), Length(text)));
}

void OnIgnorableWhitespace(void* ctx, const xmlChar* ch, int len)
{
    std::u16string text = qvwin::FromUtf8({reinterpret_cast<const char*>(ch), static_cast<size_t>(len)});
    Check(ctx, ContextOf(ctx).handler->ignorableWhitespace(text.c_str(), Length(text)));
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
{
    std::u16string t = Utf16(target);
    std::u16string d = Utf16(data);
    Check(ctx, ContextOf(ctx).handler->processingInstruction(t.c_str(), Length(t), d.c_str(), Length(d)));
}

// A handler must be set before either parse method is called. Both reduce their input to bytes and
// hand it to Run, which reports the events synchronously and returns when the parse has ended.
class SaxXmlReader final : public ISAXXMLReader {
public:
    ~SaxXmlReader()
    {
        if (m_handler)
            m_handler->Release();
    }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISAXXMLReader) {
            *ppv = static_cast<ISAXXMLReader*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHODIMP putContentHandler(ISAXContentHandler* pHandler) override
    {
        // The new handler is referenced before the old one is released; if both are the same
        // object, the other order could destroy it. Null simply removes the handler.
        if (pHandler)
            pHandler->AddRef();
        if (m_handler)
            m_handler->Release();
        m_handler = pHandler;
        return S_OK;
    }

    STDMETHODIMP parse(VARIANT varInput) override
    {
        if (varInput.vt != VT_BSTR)
            return E_INVALIDARG;
        std::u16string_view text;
        if (varInput.bstrVal)
            text = {varInput.bstrVal, SysStringLen(varInput.bstrVal)};
        // A byte order mark at the front is not part of the XML text and is dropped before the
        // conversion.
        if (!text.empty() && text.front() == u'\xFEFF')
            text.remove_prefix(1);
        std::string bytes = qvwin::ToUtf8(text);
        // The bytes are UTF-8 by now, whatever the text declares. Output of MxXmlWriter, for one,
        // says encoding="UTF-16", so the real encoding is passed along.
        return Run(bytes, "string", "UTF-8");
    }

    STDMETHODIMP parseURL(const WCHAR* pwchUrl) override
    {
        if (!pwchUrl || !*pwchUrl)
            return E_INVALIDARG;
        std::string path;
        HRESULT hr = LocalPath(pwchUrl, path);
        if (FAILED(hr))
            return hr;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad())
            return HRESULT_FROM_WIN32(ERROR_READ_FAULT);
        // No encoding is imposed on a file; its own bytes and declaration have to tell.
        return Run(bytes, qvwin::ToUtf8(pwchUrl), nullptr);
    }

private:
    // A path, or a "file:" URL, as a local file name; other URLs are refused.
    static HRESULT LocalPath(std::u16string_view url, std::string& path)
    {
        std::u16string name(url);
        // Only a URL goes through the steps below. A plain path keeps its percent signs, so a file
        // really named a%20b.xml can be opened by that name.
        if (PathIsURLW(name.c_str())) {
            std::u16string lower;
            // The scheme is compared without regard to ASCII case, so "FILE:" is accepted as well.
            for (char16_t c : url.substr(0, 5))
                lower += (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
            if (lower != u"file:")
                return E_ACCESSDENIED;
            name.erase(0, 5);
            if (name.rfind(u"//", 0) == 0) {
                name.erase(0, 2);
                size_t slash = name.find(u'/');
                std::u16string host = name.substr(0, slash);
                if (!host.empty() && host != u"localhost")
                    return E_ACCESSDENIED;
                name = slash == std::u16string::npos ? std::u16string() : name.substr(slash);
            }
            name = PercentDecoded(name);
            // "/C:/dir/file" names a drive.
            if (name.size() >= 3 && name[0] == u'/' && name[2] == u':')
                name.erase(0, 1);
        }
        path = qvwin::ToLinuxPath(name);
        return path.empty() ? E_INVALIDARG : S_OK;
    }

    static std::u16string PercentDecoded(const std::u16string& s)
    {
        // The escapes stand for bytes, not characters, so decoding works on UTF-8: %C3%A9 gives
        // two bytes that only together form one letter when converted back.
        std::string utf8 = qvwin::ToUtf8(s);
        std::string out;
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        for (size_t i = 0; i < utf8.size(); ++i) {
            // A percent sign without two hex digits after it is kept as it stands, as in "50%" or
            // "%zz".
            if (utf8[i] == '%' && i + 2 < utf8.size() && hex(utf8[i + 1]) >= 0 && hex(utf8[i + 2]) >= 0) {
                // For %41 this is 4 * 16 + 1 = 65, the letter A; the two digits are then skipped.
                out += static_cast<char>(hex(utf8[i + 1]) * 16 + hex(utf8[i + 2]));
                i += 2;
            } else {
                out += utf8[i];
            }
        }
        return qvwin::FromUtf8(out);
    }

    HRESULT Run(const std::string& bytes, const std::string& name, const char* encoding)
    {
        if (!m_handler)
            return E_FAIL;
        ParseContext pc;
        pc.handler = m_handler;
        pc.handler->AddRef(); // a handler may replace itself during the parse
        pc.attributes = new (std::nothrow) SaxAttributes;
        pc.locator = new (std::nothrow) Locator;
        HRESULT hr = S_OK;
        if (!pc.attributes || !pc.locator) {
            hr = E_OUTOFMEMORY;
        } else {
            // Zeroed first, so that events without a callback below, such as comments, start out
            // as null pointers instead of stray values.
            xmlSAXHandler sax{};
            sax.setDocumentLocator = OnSetDocumentLocator;
            sax.startDocument = OnStartDocument;
            sax.endDocument = OnEndDocument;
            sax.startElementNs = OnStartElement;
            sax.endElementNs = OnEndElement;
            sax.characters = OnCharacters;
            sax.cdataBlock = OnCharacters;
            sax.ignorableWhitespace = OnIgnorableWhitespace;
            sax.processingInstruction = OnProcessingInstruction;
            qv::xmlsafe::Options options;
            options.forcedEncoding = encoding;
            auto result = qv::xmlsafe::ParseSax(
                {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, name, sax, &pc, options);
            // The handler's own code is looked at first, so the caller learns why the handler
            // stopped; E_FAIL is left for errors of the parse itself.
            if (FAILED(pc.failure))
                hr = pc.failure;
            else if (!result.ok)
                hr = E_FAIL;
            // Must come before the Release below, because the handler may still hold the locator
            // and keep it alive.
            pc.locator->Attach(nullptr);
        }
        // Either pointer can be null here when its allocation failed, while the other one still
        // has to be released.
        if (pc.locator)
            pc.locator->Release();
        if (pc.attributes)
            pc.attributes->Release();
        pc.handler->Release();
        return hr;
    }

    std::atomic<ULONG> m_refs{1};
    ISAXContentHandler* m_handler = nullptr;
    ServerRef m_server;
};

} // namespace

HRESULT CreateSaxXmlReader(REFIID riid, void** ppv)
{
    auto* object = new (std::nothrow) SaxXmlReader;
    if (!object)
        return E_OUTOFMEMORY;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

} // namespace qvmsxml
