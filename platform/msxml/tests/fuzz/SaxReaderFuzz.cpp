// Arbitrary bytes, read as a file by the SAX reader, into a handler that takes every event.
#include "platform/msxml/MsXml.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>


namespace {

// The one instance is a static in the fuzz entry point, so the reference counts are constants and
// never free it. Each event answers S_OK, so the handler never asks the parse to stop.
class Sink final : public ISAXContentHandler {
public:
    STDMETHODIMP QueryInterface(REFIID, void** ppv) override
    {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP putDocumentLocator(ISAXLocator* l) override
    {
        // Calls back into the locator while it is being handed over, so that path is exercised
        // too; the number itself is dropped.
        int n = 0;
        l->getLineNumber(&n);
        return S_OK;
    }
    STDMETHODIMP startDocument() override { return S_OK; }
    STDMETHODIMP endDocument() override { return S_OK; }
    STDMETHODIMP startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP endPrefixMapping(const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int, ISAXAttributes* a) override
    {
        // Starts at 0, so a getLength that writes nothing leaves no attributes to walk.
        int n = 0;
        a->getLength(&n);
        for (int i = 0; i < n; ++i) {
            const WCHAR* v = nullptr;
            int len = 0;
            // An index below the reported length must give a value with a length of zero or more;
            // abort makes a breach show up as a crash.
            if (FAILED(a->getValue(i, &v, &len)) || len < 0)
                std::abort();
        }
        return S_OK;
    }
    STDMETHODIMP endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP characters(const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
    STDMETHODIMP skippedEntity(const WCHAR*, int) override { return S_OK; }
};

} // namespace

STDAPI DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    IClassFactory* factory = nullptr;
    if (FAILED(DllGetClassObject(CLSID_SAXXMLReader, IID_IClassFactory, reinterpret_cast<void**>(&factory))))
        std::abort();
    ISAXXMLReader* reader = nullptr;
    factory->CreateInstance(nullptr, IID_ISAXXMLReader, reinterpret_cast<void**>(&reader));
    factory->Release();
    static Sink sink;
    reader->putContentHandler(&sink);
    // mkstemp writes the chosen name over the X's, so this must be a writable array, filled anew
    // on each call.
    char path[] = "/tmp/qv_msxml_fuzz_XXXXXX";
    int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    // Empty input skips the write and is still parsed, as an empty file. A failed or short write
    // gives the input up without counting it as a finding.
    if (size && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        ::unlink(path);
        return 0;
    }
    ::close(fd);
    std::u16string name;
    // Widening char by char is enough because the path is plain ASCII.
    for (const char* p = path; *p; ++p)
        name += char16_t(*p);
    // The result is ignored, since most arbitrary bytes are not well-formed XML and an error is a
    // normal outcome.
    reader->parseURL(name.c_str());
    ::unlink(path);
    reader->Release();
    return 0;
}
