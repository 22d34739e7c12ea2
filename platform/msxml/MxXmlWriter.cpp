// MXXMLWriter: SAX events in, XML text out (a string, as MSXML gives it with no output set).
#include "platform/msxml/internal/MsXmlObjects.h"

#include "platform/com/OleAuto.h"

#include <new>

namespace qvmsxml {

namespace {

std::u16string_view View(const WCHAR* s, int n)
{
    // A null pointer or a length of zero or less gives an empty view. Without the test a length of
    // -1 would become a huge size_t.
    return s && n > 0 ? std::u16string_view(s, static_cast<size_t>(n)) : std::u16string_view();
}

// All escaping of the writer happens here. Attribute values also keep their white space
// characters, which a reader would otherwise turn into blanks.
void AppendEscaped(std::u16string& out, std::u16string_view text, bool attribute)
{
    // The same text comes out differently by place: a"b with a line feed after it stays as it is
    // in element text, but becomes a&quot;b&#10; in an attribute value. A carriage return is
    // written as &#13; in both, because an XML reader turns a literal one into a line feed.
    for (char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': attribute ? out += u"&quot;" : out += c; break;
        case u'\n': attribute ? out += u"&#10;" : out += c; break;
        case u'\r': out += u"&#13;"; break;
        case u'\t': attribute ? out += u"&#9;" : out += c; break;
        default: out += c;
        }
    }
}

// One object behind two interfaces that share the count m_refs: events come in through
// ISAXContentHandler and are appended to m_out at once, and the text is fetched through IMXWriter.
// A start tag is left without its ">" until the next event shows whether the element has content.
class MxXmlWriter final : public DispatchStub<IMXWriter>, public ISAXContentHandler {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // IUnknown is answered through the IMXWriter base whichever interface is asked, as COM
        // identity requires. The casts matter, because the two bases lie at different addresses
        // within the object.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IMXWriter)
            *ppv = static_cast<IMXWriter*>(this);
        else if (riid == IID_ISAXContentHandler)
            *ppv = static_cast<ISAXContentHandler*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local, since m_refs is gone once the object has deleted
        // itself.
        ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    STDMETHODIMP put_indent(VARIANT_BOOL fIndentMode) override
    {
        m_indent = fIndentMode != VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_indent(VARIANT_BOOL* fIndentMode) override
    {
        if (!fIndentMode)
            return E_POINTER;
        *fIndentMode = m_indent ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    STDMETHODIMP get_output(VARIANT* varDestination) override
    {
        if (!varDestination)
            return E_POINTER;
        // Initialized before the allocation, so that a caller who gets E_OUTOFMEMORY holds an
        // empty VARIANT.
        VariantInit(varDestination);
        // A copy of the text so far, which the caller must free. It is made by length, and m_out
        // is left unchanged, so the call can be repeated; a start tag that is still open appears
        // without its ">".
        BSTR text = SysAllocStringLen(m_out.data(), static_cast<UINT>(m_out.size()));
        if (!text)
            return E_OUTOFMEMORY;
        varDestination->vt = VT_BSTR;
        varDestination->bstrVal = text;
        return S_OK;
    }

    STDMETHODIMP putDocumentLocator(ISAXLocator*) override { return S_OK; }
    STDMETHODIMP startDocument() override
    {
        // The declared encoding matches the UTF-16 string that get_output hands out. Setting
        // m_afterMarkup lets the root element start on a new line when indentation is on.
        m_out += u"<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>";
        m_afterMarkup = true;
        return S_OK;
    }
    STDMETHODIMP endDocument() override
    {
        CloseStartTag();
        if (m_indent && !m_out.empty())
            m_out += u"\r\n";
        return S_OK;
    }
    STDMETHODIMP startPrefixMapping(const WCHAR* pwchPrefix, int cchPrefix, const WCHAR* pwchUri,
                                    int cchUri) override
    {
        // SAX reports prefix mappings before the element that declares them, so they wait here
        // until startElement writes them into its tag.
        m_pendingNamespaces.emplace_back(View(pwchPrefix, cchPrefix), View(pwchUri, cchUri));
        return S_OK;
    }
    STDMETHODIMP endPrefixMapping(const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* pwchQName,
                              int cchQName, ISAXAttributes* pAttributes) override
    {
        std::u16string_view qname = View(pwchQName, cchQName);
        // Tested before anything is written, so a call refused for its empty name leaves the
        // output and the waiting namespaces as they were.
        if (qname.empty())
            return E_INVALIDARG;
        // The parent's tag has to be closed before the line break, or the break and this element
        // would land inside that tag.
        CloseStartTag();
        NewLine(m_depth);
        m_out += u'<';
        m_out += qname;
        for (const auto& [prefix, uri] : m_pendingNamespaces) {
            // An empty prefix is the default namespace and gives xmlns="uri"; the prefix p gives
            // xmlns:p="uri".
            m_out += prefix.empty() ? u" xmlns" : u" xmlns:" + prefix;
            m_out += u"=\"";
            AppendEscaped(m_out, uri, true);
            m_out += u'"';
        }
        // Emptied here so that child elements do not repeat the declarations.
        m_pendingNamespaces.clear();
        int count = 0;
        if (pAttributes && SUCCEEDED(pAttributes->getLength(&count))) {
            for (int i = 0; i < count; ++i) {
                const WCHAR* name = nullptr;
                const WCHAR* value = nullptr;
                int nameLength = 0;
                int valueLength = 0;
                if (FAILED(pAttributes->getQName(i, &name, &nameLength)) ||
                    FAILED(pAttributes->getValue(i, &value, &valueLength)))
                    return E_INVALIDARG;
                m_out += u' ';
                m_out += View(name, nameLength);
                m_out += u"=\"";
                AppendEscaped(m_out, View(value, valueLength), true);
                m_out += u'"';
            }
        }
        // The ">" is held back: CloseStartTag adds it when content follows, while endElement
        // writes "/>" instead if nothing came between.
        m_startOpen = true;
        m_afterMarkup = true;
        ++m_depth;
        return S_OK;
    }
    STDMETHODIMP endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* pwchQName,
                            int cchQName) override
    {
        // Keeps the depth from going below zero on an unmatched end event; NewLine converts it to
        // size_t, where -1 would ask for an enormous number of tabs.
        if (m_depth > 0)
            --m_depth;
        // Still open means that no content event has come since the start tag, giving <a/>. A
        // characters call with no text is enough to close the tag, and the result is then <a></a>.
        if (m_startOpen) {
            m_out += u"/>";
            m_startOpen = false;
        } else {
            if (m_afterMarkup)
                NewLine(m_depth);
            m_out += u"</";
            m_out += View(pwchQName, cchQName);
            m_out += u'>';
        }
        m_afterMarkup = true;
        return S_OK;
    }
    STDMETHODIMP characters(const WCHAR* pwchChars, int cchChars) override
    {
        CloseStartTag();
        AppendEscaped(m_out, View(pwchChars, cchChars), false);
        // Text switches the line break off for what comes next: <a>hi</a> stays on one line, while
        // the end tag in <a><b/></a> moves to a new line after <b/>.
        m_afterMarkup = false;
        return S_OK;
    }
    STDMETHODIMP ignorableWhitespace(const WCHAR* pwchChars, int cchChars) override
    {
        CloseStartTag();
        // Written without escaping and without touching m_afterMarkup, so white space between two
        // elements does not count as text for the indentation.
        m_out += View(pwchChars, cchChars);
        return S_OK;
    }
    STDMETHODIMP processingInstruction(const WCHAR* pwchTarget, int cchTarget, const WCHAR* pwchData,
                                       int cchData) override
    {
        CloseStartTag();
        NewLine(m_depth);
        m_out += u"<?";
        m_out += View(pwchTarget, cchTarget);
        // The blank separates target and data; without data the result is just <?target?>.
        if (cchData > 0) {
            m_out += u' ';
            m_out += View(pwchData, cchData);
        }
        m_out += u"?>";
        m_afterMarkup = true;
        return S_OK;
    }
    STDMETHODIMP skippedEntity(const WCHAR*, int) override { return S_OK; }

private:
    void CloseStartTag()
    {
        if (m_startOpen) {
            m_out += u'>';
            m_startOpen = false;
        }
    }
    // With indentation each element and each end tag after markup begins a line of its own.
    void NewLine(int depth)
    {
        // With nothing written yet there is no break, so output that has no XML declaration does
        // not begin with an empty line.
        if (!m_indent || !m_afterMarkup || m_out.empty())
            return;
        m_out += u"\r\n";
        m_out.append(static_cast<size_t>(depth), u'\t');
    }

    std::atomic<ULONG> m_refs{1};
    std::u16string m_out;
    bool m_indent = false;
    bool m_startOpen = false;   // "<name ..." written, ">" not yet
    bool m_afterMarkup = false; // the last thing written was markup, not text
    int m_depth = 0;
    std::vector<std::pair<std::u16string, std::u16string>> m_pendingNamespaces;
    ServerRef m_server;
};

} // namespace

HRESULT CreateMxXmlWriter(REFIID riid, void** ppv)
{
    auto* object = new (std::nothrow) MxXmlWriter;
    if (!object)
        return E_OUTOFMEMORY;
    // The object starts with a count of 1. A successful QueryInterface makes it 2 and the Release
    // below leaves the caller's 1; if the interface is unknown, the same Release takes it to 0 and
    // deletes the object.
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

} // namespace qvmsxml
