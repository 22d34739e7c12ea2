// MSXML 6's SAX reader, XML writer and attribute list: the interfaces, class ids and interface
// ids. The classes live in the in-process server "msxml6" (this folder's library), created with
// CoCreateInstance under the version-independent or the 6.0 class id once DllRegisterServer has
// recorded them. Text is UTF-16 with explicit lengths, as MSXML passes it.
#pragma once

#include "platform/com/OaIdl.h"

struct ISAXLocator : IUnknown {
    // 1-based position of the end of the current event; E_FAIL outside a parse.
    STDMETHOD(getColumnNumber)(int* pnColumn) PURE;
    STDMETHOD(getLineNumber)(int* pnLine) PURE;
};
QV_DECLARE_INTERFACE_IID(ISAXLocator, "9b7e472a-0de4-4640-bff3-84d38a051c31");

// Index-based access; the text stays valid while the list is unchanged. E_INVALIDARG for an
// index outside the list.
struct ISAXAttributes : IUnknown {
    STDMETHOD(getLength)(int* pnLength) PURE;
    STDMETHOD(getURI)(int nIndex, const WCHAR** ppwchUri, int* pcchUri) PURE;
    STDMETHOD(getLocalName)(int nIndex, const WCHAR** ppwchLocalName, int* pcchLocalName) PURE;
    STDMETHOD(getQName)(int nIndex, const WCHAR** ppwchQName, int* pcchQName) PURE;
    STDMETHOD(getType)(int nIndex, const WCHAR** ppwchType, int* pcchType) PURE;
    STDMETHOD(getValue)(int nIndex, const WCHAR** ppwchValue, int* pcchValue) PURE;
};
QV_DECLARE_INTERFACE_IID(ISAXAttributes, "f078abe1-45d2-4832-91ea-4466ce2f25c9");

// Implemented by the application (and by the writer). A failure code from any method stops
// the parse, which then returns that code.
struct ISAXContentHandler : IUnknown {
    STDMETHOD(putDocumentLocator)(ISAXLocator* pLocator) PURE;
    STDMETHOD(startDocument)() PURE;
    STDMETHOD(endDocument)() PURE;
    STDMETHOD(startPrefixMapping)(const WCHAR* pwchPrefix, int cchPrefix, const WCHAR* pwchUri,
                                  int cchUri) PURE;
    STDMETHOD(endPrefixMapping)(const WCHAR* pwchPrefix, int cchPrefix) PURE;
    STDMETHOD(startElement)(const WCHAR* pwchNamespaceUri, int cchNamespaceUri,
                            const WCHAR* pwchLocalName, int cchLocalName, const WCHAR* pwchQName,
                            int cchQName, ISAXAttributes* pAttributes) PURE;
    STDMETHOD(endElement)(const WCHAR* pwchNamespaceUri, int cchNamespaceUri,
                          const WCHAR* pwchLocalName, int cchLocalName, const WCHAR* pwchQName,
                          int cchQName) PURE;
    STDMETHOD(characters)(const WCHAR* pwchChars, int cchChars) PURE;
    STDMETHOD(ignorableWhitespace)(const WCHAR* pwchChars, int cchChars) PURE;
    STDMETHOD(processingInstruction)(const WCHAR* pwchTarget, int cchTarget, const WCHAR* pwchData,
                                     int cchData) PURE;
    STDMETHOD(skippedEntity)(const WCHAR* pwchName, int cchName) PURE;
};
QV_DECLARE_INTERFACE_IID(ISAXContentHandler, "1545cdfa-9e4e-4497-a8a4-2bf7d0112c44");

struct ISAXXMLReader : IUnknown {
    STDMETHOD(putContentHandler)(ISAXContentHandler* pHandler) PURE;
    // varInput: VT_BSTR, the document's text (its encoding declaration is not read).
    // E_INVALIDARG for another type; E_FAIL for a document that is not well-formed or refers
    // to a declared entity.
    STDMETHOD(parse)(VARIANT varInput) PURE;
    // A local file: a path or a "file:" URL; nothing is fetched from elsewhere
    // (E_ACCESSDENIED). A missing file gives HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND).
    STDMETHOD(parseURL)(const WCHAR* pwchUrl) PURE;
};
QV_DECLARE_INTERFACE_IID(ISAXXMLReader, "a4f96ed0-f829-476e-81c0-cdc7bd2a0802");

struct IMXWriter : IDispatch {
    STDMETHOD(put_indent)(VARIANT_BOOL fIndentMode) PURE;
    STDMETHOD(get_indent)(VARIANT_BOOL* fIndentMode) PURE;
    // The text written so far, as VT_BSTR.
    STDMETHOD(get_output)(VARIANT* varDestination) PURE;
};
QV_DECLARE_INTERFACE_IID(IMXWriter, "4d7ff4ba-1565-4ea8-94e1-6e724a46f98d");

struct IMXAttributes : IDispatch {
    STDMETHOD(addAttribute)(BSTR strURI, BSTR strLocalName, BSTR strQName, BSTR strType,
                            BSTR strValue) PURE;
    STDMETHOD(clear)() PURE;
};
QV_DECLARE_INTERFACE_IID(IMXAttributes, "f10d27cc-3ec0-415c-8ed8-77ab1c5e7262");

inline constexpr CLSID CLSID_SAXXMLReader = qvcom::ParseGuidLiteral("079aa557-4a18-424a-8eee-e39f0a8d41b9");
inline constexpr CLSID CLSID_SAXXMLReader60 = qvcom::ParseGuidLiteral("88d96a0c-f192-11d4-a65f-0040963251e5");
inline constexpr CLSID CLSID_MXXMLWriter = qvcom::ParseGuidLiteral("fc220ad8-a72a-4ee8-926e-0b7ad152a020");
inline constexpr CLSID CLSID_MXXMLWriter60 = qvcom::ParseGuidLiteral("88d96a0f-f192-11d4-a65f-0040963251e5");
inline constexpr CLSID CLSID_SAXAttributes = qvcom::ParseGuidLiteral("4dd441ad-526d-4a77-9f1b-9841ed802fb0");
inline constexpr CLSID CLSID_SAXAttributes60 = qvcom::ParseGuidLiteral("88d96a0e-f192-11d4-a65f-0040963251e5");

// The names under which code written against MSXML's type library finds them.
namespace MSXML2 {
using ::IMXAttributes;
using ::IMXWriter;
using ::ISAXAttributes;
using ::ISAXContentHandler;
using ::ISAXLocator;
using ::ISAXXMLReader;
} // namespace MSXML2
