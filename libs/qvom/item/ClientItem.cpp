/*
 * Wraps an MFC client item so that drawing objects can create, size, show and save an embedded OLE
 * object. The create functions fill the base class's object and storage, and the other methods
 * work on these two. Whether the object answers the link or chart interface decides how it is
 * resized and deactivated. activate stores the position that MFC asks for through
 * OnGetItemPosition, and OnChange passes the object's notifications to the assigned sink and to
 * the document's views.
 */
#include "libs/qvom/item/ClientItem.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/tools/FreeTool.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/MetafileCopy.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <cmath>
#include <vector>

namespace qvo::zoo::ole {

namespace {

// One inch is 2540 HIMETRIC units or 72 points, so 36 points make 1270 units.
constexpr double himetric_per_point = 2540.0 / 72.0;
constexpr double points_per_himetric = 72.0 / 2540.0;
// Where the host keeps its resource manager.
constexpr LONG key_resource_manager = 0x401;
// The views are told that this item changed.
constexpr LPARAM hint_item_changed = 0x80000000;

// Only asked for, never called through: an object answering them is a link or a chart.
constexpr GUID IID_IOleLink_ = qvcom::ParseGuidLiteral("0000011D-0000-0000-C000-000000000046");
constexpr GUID IID_IQVChart_ = qvcom::ParseGuidLiteral("F6420A82-6144-4B2D-9D95-343773419099");

// Tests for an interface and gives the gained reference back at once, so the object's count is
// unchanged. A null object answers nothing.
bool answers(IUnknown* object, REFIID iid)
{
    IUnknown* p = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&p))) || !p)
        return false;
    p->Release();
    return true;
}

} // namespace

IMP_client_item::IMP_client_item(COleDocument* document, void* user_data)
    : COleClientItem(document), m_user_data(user_data)
{
}

IMP_client_item::~IMP_client_item()
{
    // The sink is cleared before it is told, so a call back into this item from item_gone finds no
    // sink to notify again.
    if (I_item_sink* sink = std::exchange(m_sink, nullptr))
        sink->item_gone();
}

bool IMP_client_item::is_chart() const
{
    return answers(m_lpObject, IID_IQVChart_);
}

bool IMP_client_item::is_link() const
{
    return answers(m_lpObject, IID_IOleLink_);
}

HRESULT IMP_client_item::copy_in(IStorage* storage)
{
    // Asking for the item's storage comes first even for a null source: then the result is S_OK
    // with nothing copied. CopyTo without exclusions takes all streams and substorages.
    IStorage* own = GetItemStorage();
    if (!own)
        return E_OUTOFMEMORY;
    return storage ? storage->CopyTo(0, nullptr, nullptr, own) : S_OK;
}

BOOL IMP_client_item::CreateNewItem(REFCLSID clsid, DWORD, CLIPFORMAT, FORMATETC*)
{
    // Objects draw themselves here: the render option and format only say what to cache.
    return COleClientItem::CreateNewItem(clsid);
}

BOOL IMP_client_item::CreateStoredItemEmbed(REFCLSID clsid, IStorage* storage)
{
    if (!COleClientItem::CreateNewItem(clsid))
        return FALSE;
    // The object already exists when the copy fails, so it is released again, unsaved, and the
    // item does not stay half made.
    if (storage && FAILED(copy_in(storage))) {
        Release(OLECLOSE_NOSAVE);
        return FALSE;
    }
    return TRUE;
}

BOOL IMP_client_item::CreateStoredItemLink(REFCLSID clsid, IStorage* storage)
{
    if (!storage)
        return COleClientItem::CreateNewItem(clsid);
    // An item holds one object; a second load into the same item is refused.
    if (m_lpObject)
        return FALSE;
    // The number has to be set before the storage is made, because MFC names an item's storage
    // after it.
    if (m_dwItemNumber == 0 && GetDocument())
        m_dwItemNumber = GetDocument()->GetNewItemNumber();
    HRESULT hr = CreateItemStorage();
    if (SUCCEEDED(hr))
        hr = copy_in(storage);
    if (SUCCEEDED(hr))
        hr = LoadObject(m_lpStorage);
    // Success and failure both go through FinishCreate, which turns the HRESULT into the BOOL
    // result.
    return FinishCreate(hr);
}

BOOL IMP_client_item::CreateStoredItemControl(REFCLSID, IStorage*)
{
    return FALSE;
}

// The caller owns the returned metafile and deletes it.
HENHMETAFILE IMP_client_item::_query_metafile()
{
    if (!m_lpObject)
        return nullptr;
    // An object that is only loaded may have no data to give, so it is started first. A failed
    // start is not fatal: the data request below decides.
    if (!OleIsRunning(m_lpObject))
        OleRun(m_lpObject);
    IDataObject* data = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data))) || !data)
        return nullptr;
    HENHMETAFILE result = nullptr;
    FORMATETC fe{CF_ENHMETAFILE, nullptr, static_cast<DWORD>(m_nDrawAspect), -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&fe, &medium))) {
        // ReleaseStgMedium below frees the metafile in the medium, so the result has to be a copy.
        if (medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile)
            result = QvCopyEnhMetaFile(medium.hEnhMetaFile);
        ReleaseStgMedium(&medium);
    } else {
        FORMATETC pict{CF_METAFILEPICT, nullptr, static_cast<DWORD>(m_nDrawAspect), -1, TYMED_MFPICT};
        // The medium is emptied again, so nothing from the failed first request reaches the second
        // one.
        medium = STGMEDIUM{};
        if (SUCCEEDED(data->GetData(&pict, &medium))) {
            if (medium.tymed == TYMED_MFPICT && medium.hGlobal)
                result = QvEnhMetaFileFromPicture(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
    }
    data->Release();
    return result;
}

bool IMP_client_item::check_close_or_deactivate() const
{
    return !is_chart();
}

// ---- I_client_item ----

void IMP_client_item::assign_to(TPtr<I_item_sink> sink)
{
    // Keeps a bare pointer, so the sink must stay alive while it is assigned; assigning null
    // detaches it.
    m_sink = sink.get();
}

void IMP_client_item::set_extent_pt(const DPoint& size)
{
    // A new size goes only to a running embedded object that lays itself out anew when resized;
    // for others the call does nothing. The null test must come first, since the later tests ask
    // the object.
    if (!m_lpObject || is_link() || !(GetMiscStatus(DVASPECT_CONTENT) & OLEMISC_RECOMPOSEONRESIZE) ||
        !OleIsRunning(m_lpObject))
        return;
    // Fractions are cut off, not rounded: 10 points are 352.78 units and become 352.
    SetExtent(CSize(static_cast<LONG>(std::trunc(size.x * himetric_per_point)),
                    static_cast<LONG>(std::trunc(size.y * himetric_per_point))),
              DVASPECT_CONTENT);
}

DPoint IMP_client_item::get_extent_pt()
{
    SIZE s{0, 0};
    // A failed query gives 0 × 0, whatever it may have written.
    if (!GetExtent(&s, static_cast<DWORD>(m_nDrawAspect)))
        s = SIZE{0, 0};
    return {s.cx * points_per_himetric, s.cy * points_per_himetric};
}

result32 IMP_client_item::render(STGMEDIUM* medium)
{
    if (!medium)
        return failed;
    // The null pUnkForRelease leaves the metafile to the receiver, whose ReleaseStgMedium deletes
    // it. The type is set on failure too, with a null handle.
    medium->tymed = TYMED_ENHMF;
    medium->pUnkForRelease = nullptr;
    medium->hEnhMetaFile = _query_metafile();
    return medium->hEnhMetaFile ? ok : failed;
}

bool IMP_client_item::can_activate(ctx::c_ctx)
{
    return CanActivate() != FALSE;
}

void IMP_client_item::activate(ctx::c_ctx ctx, void* view, const DRect& rect)
{
    // Stored before Activate, because OnGetItemPosition answers from it during activation.
    // Coordinates are cut toward zero: 10.9 gives 10 and -0.5 gives 0.
    m_position = CRect(static_cast<int>(std::trunc(rect.x0)), static_cast<int>(std::trunc(rect.y0)),
                       static_cast<int>(std::trunc(rect.x1)), static_cast<int>(std::trunc(rect.y1)));
    // The view is the item's before the in-place test, which asks for it: otherwise the first
    // activation of an item opened it in a window of its own.
    if (view)
        m_pView = static_cast<CView*>(view);
    // An object that can work in place is shown there; any other opens in its own window.
    const LONG verb = CanActivate() ? OLEIVERB_SHOW : OLEIVERB_OPEN;
    Activate(verb, static_cast<CView*>(view), nullptr);
    // Without in-place activity afterwards, whether the object opened elsewhere or failed to
    // start, the drawing goes back to the free tool.
    if (!IsInPlaceActive())
        tools::switch_to_free(ctx);
}

void IMP_client_item::deactivate(ctx::c_ctx)
{
    // A link that is active in place stays so.
    if (!IsInPlaceActive() || is_link())
        return;
    if (check_close_or_deactivate())
        Close(OLECLOSE_SAVEIFDIRTY);
    else
        Deactivate();
}

bool IMP_client_item::is_ip_active(ctx::c_ctx)
{
    return IsInPlaceActive() != FALSE;
}

void IMP_client_item::destroy()
{
    // The item must have been made with new. The destructor tells the sink, and nobody may use the
    // item after this call.
    delete this;
}

void IMP_client_item::draw_aspect(DWORD aspect)
{
    SetDrawAspect(static_cast<DVASPECT>(aspect));
}

DWORD IMP_client_item::draw_aspect()
{
    return static_cast<DWORD>(GetDrawAspect());
}

void IMP_client_item::get_clsid(CLSID* clsid)
{
    GetClassID(clsid);
}

// The pointer is lent without a reference, so the caller must not release it. It is null until an
// object has been made.
IOleObject* IMP_client_item::com_object()
{
    return m_lpObject;
}

IOleObject* IMP_client_item::get_com_object()
{
    return m_lpObject;
}

bool IMP_client_item::create_stored_item_link(REFCLSID clsid, IStorage* storage)
{
    return CreateStoredItemLink(clsid, storage) != FALSE;
}

bool IMP_client_item::create_stored_item_embed(REFCLSID clsid, IStorage* storage)
{
    return CreateStoredItemEmbed(clsid, storage) != FALSE;
}

bool IMP_client_item::create_stored_item_ctrl(REFCLSID clsid, IStorage* storage)
{
    return CreateStoredItemControl(clsid, storage) != FALSE;
}

bool IMP_client_item::hack_clear_IPersistStorage_IsDirty()
{
    if (!m_lpObject)
        return false;
    IPersistStorage* ps = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps))) || !ps)
        return false;
    // S_FALSE means unchanged; any other answer, an error included, leads to a save.
    // GetItemStorage also makes sure that m_lpStorage, used next, exists.
    if (ps->IsDirty() != S_FALSE && GetItemStorage()) {
        OleSave(ps, m_lpStorage, TRUE);
        // OleSave leaves the object unable to write to its storage until SaveCompleted; null tells
        // it to go on with the storage it has.
        ps->SaveCompleted(nullptr);
    }
    // The object is asked again, so the result reports its real state and not merely that a save
    // was tried.
    const bool clean = ps->IsDirty() == S_FALSE;
    ps->Release();
    return clean;
}

// An embedded chart speaks the application's language: the locale of the resource manager the
// host keeps in the context.
result32 IMP_client_item::init(ctx::c_ctx c)
{
    IQVChart* chart = nullptr;
    // An empty item or an object other than a chart needs no locale, which counts as success.
    if (!m_lpObject || FAILED(m_lpObject->QueryInterface(qvcom::uuid_of<IQVChart>(), reinterpret_cast<void**>(&chart))) || !chart)
        return ok;
    if (TPtr<rsrc::I_mgr> mgr = c.entity<rsrc::I_mgr>(key_resource_manager))
        chart->SetLocaleID(static_cast<ULONG>(mgr->get_lcid(c)));
    chart->Release();
    return ok;
}

// ---- MFC ----

void IMP_client_item::OnChange(OLE_NOTIFICATION code, DWORD param)
{
    COleClientItem::OnChange(code, param);
    if (static_cast<int>(code) < 0 || !m_sink)
        return;
    // Content changes and saves are held back while the object is edited in place. A change of
    // state passes regardless, so the end of editing still refreshes the drawing.
    const bool changed = (code == OLE_CHANGED || code == OLE_SAVED) && !IsInPlaceActive();
    if (changed || code == OLE_CHANGED_STATE) {
        m_sink->item_changed();
        if (COleDocument* doc = GetDocument())
            doc->UpdateAllViews(nullptr, hint_item_changed, this);
    }
}

void IMP_client_item::OnGetItemPosition(CRect& position)
{
    position = m_position;
}

BOOL IMP_client_item::OnChangeItemPosition(const CRect& position)
{
    // The base class decides first; a refused position leaves the stored one as it was.
    const BOOL accepted = COleClientItem::OnChangeItemPosition(position);
    if (accepted)
        m_position = position;
    return accepted;
}

void IMP_client_item::OnDeactivateUI(BOOL undoable)
{
    COleClientItem::OnDeactivateUI(undoable);
    // An inside-out object can stay active and visible without its user interface, so it is hidden
    // explicitly.
    if (m_lpObject && (GetMiscStatus(static_cast<DWORD>(m_nDrawAspect)) & OLEMISC_INSIDEOUT))
        DoVerb(OLEIVERB_HIDE, nullptr, nullptr);
}

BOOL IMP_client_item::CanActivate()
{
    return COleClientItem::CanActivate();
}

} // namespace qvo::zoo::ole
