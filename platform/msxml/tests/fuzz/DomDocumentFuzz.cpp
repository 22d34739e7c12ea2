// Arbitrary text loaded into a DOM document, then selected from, edited and written out again.
#include "platform/msxml/MsXmlDom.h"

#include "platform/com/OleAuto.h"

#include <cstdint>
#include <string>

// The class factory is fetched straight from the server, so the loop needs neither registration
// nor CoCreateInstance.
STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IClassFactory* factory = nullptr;
    if (FAILED(DllGetClassObject(CLSID_DOMDocument, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        return 0;
    IXMLDOMDocument2* doc = nullptr;
    factory->CreateInstance(nullptr, IID_IXMLDOMDocument2, reinterpret_cast<void**>(&doc));
    factory->Release();
    if (!doc)
        return 0;
    // Two halves: the document (UTF-16 from bytes) and, after a zero byte, an XPath expression.
    std::u16string text, query = u"//*";
    size_t i = 0;
    // Each byte becomes one UTF-16 unit from 1 to FF; higher characters can only come in as
    // character references.
    for (; i < size && data[i]; ++i)
        text += char16_t(data[i]);
    if (i < size) {
        query.clear();
        for (++i; i < size; ++i)
            query += char16_t(data[i]);
    }
    BSTR xml = SysAllocString(text.c_str());
    VARIANT_BOOL ok = VARIANT_FALSE;
    // The result is ignored, so the calls below also run on a document whose load failed.
    doc->loadXML(xml, &ok);
    SysFreeString(xml);
    VARIANT namespaces;
    namespaces.vt = VT_BSTR;
    namespaces.bstrVal = SysAllocString(u"xmlns:a='urn:a' xmlns='urn:d'");
    BSTR property = SysAllocString(u"SelectionNamespaces");
    doc->setProperty(property, namespaces);
    SysFreeString(property);
    SysFreeString(namespaces.bstrVal);
    BSTR q = SysAllocString(query.c_str());
    IXMLDOMNodeList* list = nullptr;
    BSTR edit = SysAllocString(u"x&<y");
    if (SUCCEEDED(doc->selectNodes(q, &list)) && list) {
        IXMLDOMNode* node = nullptr;
        while (list->nextNode(&node) == S_OK && node) {
            BSTR out = nullptr;
            node->get_xml(&out);
            SysFreeString(out);
            node->put_text(edit);
            IXMLDOMNode* clone = nullptr;
            if (SUCCEEDED(node->cloneNode(VARIANT_TRUE, &clone)) && clone)
                clone->Release();
            node->Release();
            // Keeps the loop condition from seeing the pointer just released.
            node = nullptr;
        }
        list->Release();
    }
    SysFreeString(edit);
    SysFreeString(q);
    BSTR whole = nullptr;
    // Writes out the document as the edits left it.
    doc->get_xml(&whole);
    SysFreeString(whole);
    doc->Release();
    return 0;
}
