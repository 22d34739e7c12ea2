/*
 * Carries drawings between a stream and the host through two interfaces of one object: one handles
 * a single drawing group, the other all the groups of an IDrawingsIOHost. Loading reads the group
 * container record first and then the drawings, passing parsed shapes to the host through a
 * context built for that call. Saving gathers everything from the host into memory, then writes it
 * in the order loading expects. Errors met while loading collect in m_diag, which each Load resets
 * and turns into its result.
 */
#include "servers/pptconv/escher/DrawingsImpEx.h"

#include "platform/com/OleAuto.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/PropertyConversion.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/escher/StreamIO.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <memory>
#include <new>

namespace pptconv::escher {

namespace {

// Reads the next record of this type from the stream and parses it with read(reader); true when
// it was read whole. `found` (when given) says whether the record was there and parsed at all,
// whole or with damage inside it.
template <class ReadFn>
bool ReadFromStream(IStream* stream, WORD type, ReadResult& diag, ReadFn&& read, bool* found = nullptr)
{
    if (found)
        *found = false;
    std::vector<BYTE> record;
    if (!ReadStreamRecord(stream, type, record, diag))
        return false;
    ReadState state;
    EscherReader reader(record, 0, state);
    const bool parsed = read(reader);
    // Set before damage is considered, so a caller can still use what was parsed of a damaged
    // record.
    if (found)
        *found = parsed;
    // The first error is kept; a later one does not replace it.
    if (state.Failed() && diag.ok())
        diag = state.result;
    return parsed && !state.Failed();
}

} // namespace

HRESULT CDrawingsImpEx::Create(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* obj = new (std::nothrow) CDrawingsImpEx();
    if (!obj)
        return E_OUTOFMEMORY;
    // The new object starts with one reference. QueryInterface adds the caller's and Release drops
    // the first, so a failed query also destroys the object.
    HRESULT hr = obj->QueryInterface(riid, ppv);
    obj->Release();
    return hr;
}

CDrawingsImpEx::~CDrawingsImpEx() = default;

STDMETHODIMP CDrawingsImpEx::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    // IUnknown goes through the same base each time, because COM compares that pointer to tell
    // objects apart.
    if (riid == IID_IUnknown || riid == IID_IDrawingsImpEx) {
        *ppv = static_cast<IDrawingsImpEx*>(this);
    } else if (riid == IID_IDrawingsIO) {
        *ppv = static_cast<IDrawingsIO*>(this);
    } else {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

STDMETHODIMP CDrawingsImpEx::Load(IStream* lpStream, IQVImpExDrawingGroupContainer* pDrawingContainer,
                                  IQVImpExDrawingGroup* pDrawingGroup)
{
    if (!lpStream || !pDrawingContainer || !pDrawingGroup)
        return E_INVALIDARG;
    m_diag = ReadResult::Ok();
    ClipboardContext ctx;
    DrawingGroupContainer dgg(ctx);
    dgg.Bind(pDrawingContainer);
    ctx.container = &dgg;
    ctx.SetDrawingGroup(pDrawingGroup);
    // The result is ignored, as the next step depends on m_diag: a container that is absent
    // without an error still lets the drawing be read.
    ReadFromStream(lpStream, kRecDggContainer, m_diag, [&](EscherReader& r) { return dgg.Read(r); });
    DrawingContainer drawing(ctx);
    // A damaged drawing is not imported in part here, unlike in the Load for a whole host.
    if (m_diag.ok() &&
        ReadFromStream(lpStream, kRecDgContainer, m_diag, [&](EscherReader& r) { return drawing.Read(r); }))
        drawing.ImportPatriarch();
    return m_diag.ok() ? S_OK : m_diag.hr;
}

STDMETHODIMP CDrawingsImpEx::Save(IStream* lpStream, IQVImpExDrawingGroupContainer* pDrawingContainer,
                                  IQVImpExDrawingGroup* pDrawingGroup)
{
    if (!lpStream || !pDrawingContainer || !pDrawingGroup)
        return E_INVALIDARG;
    ClipboardContext ctx;
    DrawingGroupContainer dgg(ctx);
    dgg.Bind(pDrawingContainer);
    dgg.Reset();
    ctx.container = &dgg;
    ctx.SetDrawingGroup(pDrawingGroup);
    DrawingContainer drawing(ctx);
    ctx.drawing = &drawing;
    drawing.PreparePage(dgg);
    drawing.Gather();
    RecordOutStream out(1024);
    // Written after Gather, so that anything gathering adds to the container is included, yet
    // ahead of the drawing, as Load reads it first.
    dgg.Write(out);
    drawing.Write(out);
    return WriteStreamBytes(lpStream, out.Bytes());
}

STDMETHODIMP CDrawingsImpEx::Load(IStream* pStream, IDrawingsIOHost* pHost, LONG_PTR)
{
    if (!pStream || !pHost)
        return E_INVALIDARG;
    m_diag = ReadResult::Ok();
    ImpexContext ctx(pHost);
    DrawingGroupContainer dgg(ctx);
    Ref<IQVImpExDrawingGroupContainer> host;
    pHost->GetDrawingGroupContainer(host.Out());
    dgg.Bind(host.Get());
    ctx.container = &dgg;
    // A container that is missing without an error ends the load as S_OK with nothing imported.
    if (!ReadFromStream(pStream, kRecDggContainer, m_diag, [&](EscherReader& r) { return dgg.Read(r); }))
        return m_diag.ok() ? S_OK : m_diag.hr;
    DefaultsToHost(dgg, ctx);
    // The clusters say how many drawings to expect. Drawing i goes to host group i, which is added
    // when the host cannot supply it.
    for (size_t i = 0; i < dgg.clusters.size(); ++i) {
        Ref<IQVImpExDrawingGroup> group;
        // A success code with a null group is treated like a failure.
        if (FAILED(pHost->GetDrawingGroup(static_cast<LONG>(i), group.Out())) || !group) {
            LONG index = 0;
            if (FAILED(pHost->AddDrawingGroup(&index, group.Out())))
                group.Reset();
        }
        if (!group)
            return E_FAIL;
        ctx.SetDrawingGroup(group.Get());
        DrawingContainer drawing(ctx);
        bool found = false;
        const bool whole =
            ReadFromStream(pStream, kRecDgContainer, m_diag, [&](EscherReader& r) { return drawing.Read(r); }, &found);
        // Damage inside a shape ends that shape alone: the drawing's other shapes go to the host
        // before the damage stops the load.
        if (found)
            drawing.ImportPatriarch();
        if (!whole)
            break;
    }
    // Damage stops the load; what was loaded before it stays with the host.
    return m_diag.ok() ? S_OK : m_diag.hr;
}

STDMETHODIMP CDrawingsImpEx::Save(IStream* pStream, IDrawingsIOHost* pHost, IDrawingsIOParams* pParams)
{
    if (!pStream || !pHost)
        return E_INVALIDARG;
    bool excel = false;
    if (pParams) {
        BSTR name = SysAllocString(u"excel");
        // Compared with S_OK because S_FALSE would also pass a SUCCEEDED test.
        excel = pParams->CheckParam(name) == S_OK;
        SysFreeString(name);
    }
    std::unique_ptr<ImpexContext> ctx =
        excel ? std::make_unique<ExcelContext>(pHost) : std::make_unique<ImpexContext>(pHost);
    DrawingGroupContainer dgg(*ctx);
    Ref<IQVImpExDrawingGroupContainer> host;
    pHost->GetDrawingGroupContainer(host.Out());
    dgg.Bind(host.Get());
    dgg.Reset();
    ctx->container = &dgg;
    DefaultsFromHost(dgg, *ctx);
    LONG count = 0;
    // Without a usable count the group container is still written, just with no drawings behind
    // it.
    if (FAILED(pHost->GetDrawingGroupCount(&count)) || count < 0)
        count = 0;
    // Holds the drawings until the group container has been written, since that comes first in the
    // stream but must wait for the last Gather.
    std::vector<std::unique_ptr<DrawingContainer>> drawings;
    for (LONG i = 0; i < count; ++i) {
        Ref<IQVImpExDrawingGroup> group;
        if (FAILED(pHost->GetDrawingGroup(i, group.Out())))
            group.Reset();
        // A group that cannot be fetched still gets a drawing, with null as its group, so drawings
        // keep the same positions as the host's groups.
        ctx->SetDrawingGroup(group.Get());
        auto drawing = std::make_unique<DrawingContainer>(*ctx);
        ctx->drawing = drawing.get();
        drawing->PreparePage(dgg);
        drawing->Gather();
        drawings.push_back(std::move(drawing));
    }
    RecordOutStream out(1024);
    dgg.Write(out);
    for (const auto& drawing : drawings)
        drawing->Write(out);
    ctx->SetDrawingGroup(nullptr);
    // The stream is touched only here, so a return before this point leaves it unchanged.
    return WriteStreamBytes(pStream, out.Bytes());
}

} // namespace pptconv::escher
