// The export class: asks the host document for its content and writes the three streams.
#pragma once

#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/public/Pptconv.h"

#include <memory>
#include <string>

namespace pptconv {

class CPPTDocument;
class StreamWriter;

class CQVPPTExport final : public ComObjectBase, public IQVPPTExport {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);
    ~CQVPPTExport() override;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    STDMETHODIMP get_FileName(BSTR* pVal) override;
    STDMETHODIMP put_FileName(BSTR newVal) override;
    STDMETHODIMP get_Application(IUnknown** pVal) override;
    STDMETHODIMP put_Application(IUnknown* newVal) override;
    STDMETHODIMP ComposeFile() override;
    STDMETHODIMP SaveToStorage(IStorage* lpStorage) override;

private:
    HRESULT Export(StreamWriter& writer);

    std::u16string m_fileName;
    IUnknown* m_application = nullptr;
    IQVPPTImpExDocument* m_doc = nullptr;
    // The model of the last export, kept until the next one.
    std::unique_ptr<CPPTDocument> m_model;
};

} // namespace pptconv
