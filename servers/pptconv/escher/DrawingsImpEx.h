// The drawing exchange class: drawings as a stream of drawing records, one drawing for the
// clipboard (IDrawingsImpEx), any number for a document's drawing layers (IDrawingsIO).
#pragma once

#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/ReadResult.h"

namespace pptconv::escher {

class CDrawingsImpEx final : public ComObjectBase, public IDrawingsImpEx, public IDrawingsIO {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);
    ~CDrawingsImpEx() override;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    // IDrawingsImpEx
    STDMETHODIMP Load(IStream* lpStream, IQVImpExDrawingGroupContainer* pDrawingContainer,
                      IQVImpExDrawingGroup* pDrawingGroup) override;
    STDMETHODIMP Save(IStream* lpStream, IQVImpExDrawingGroupContainer* pDrawingContainer,
                      IQVImpExDrawingGroup* pDrawingGroup) override;
    // IDrawingsIO
    STDMETHODIMP Load(IStream* pStream, IDrawingsIOHost* pHost, LONG_PTR reserved) override;
    STDMETHODIMP Save(IStream* pStream, IDrawingsIOHost* pHost, IDrawingsIOParams* pParams) override;

    // Why the last load stopped early (damaged records); ok when it did not.
    const ReadResult& LastDiagnostics() const { return m_diag; }

private:
    ReadResult m_diag;
};

} // namespace pptconv::escher
