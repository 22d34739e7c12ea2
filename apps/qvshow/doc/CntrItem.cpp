#include "apps/qvshow/doc/CntrItem.h"

#include "apps/qvshow/ui/SlideView.h"

#include "apps/qvshow/doc/PDoc.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/WinApp.h"
#include "platform/com/OcIdl.h"
#include "platform/user/Menu.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/MetafileCopy.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_DYNCREATE(CPCntrItem, COleClientItem)

namespace {

constexpr CLSID kChartClass = qvcom::ParseGuidLiteral("5BB9831C-F0A8-4AFE-9110-AC802D69949B");
constexpr CLSID kSecondChartClass = qvcom::ParseGuidLiteral("A4DC7027-1772-4CE0-93D9-3FED2730B49B");
constexpr CLSID kPageFXClass = qvcom::ParseGuidLiteral("2A4DD480-1541-4C67-9885-D972A9CF18CD");
constexpr double kHimetricPerPoint = 2540.0 / 72.0;

} // namespace

CPCntrItem::CPCntrItem(COleDocument* document) : COleClientItem(document) {}

CPCntrItem::~CPCntrItem()
{
    if (m_sink)
        m_sink->OnItemGone();
}

bool CPCntrItem::IsTrustedClass(REFCLSID clsid)
{
    return clsid == kChartClass || clsid == kSecondChartClass || clsid == kPageFXClass;
}

BOOL CPCntrItem::CreateFromStorage(REFCLSID clsid, IStorage* source)
{
    if (m_lpObject)
        return FALSE;
    // A new object of the class: the source's bytes are the file's, not the object's, so the
    // object starts fresh in its own storage either way.
    (void)source;
    return CreateNewItem(clsid);
}

BOOL CPCntrItem::LoadFromSourceStorage(REFCLSID clsid, IStorage* source)
{
    if (m_lpObject)
        return FALSE;
    if (!source)
        return CreateNewItem(clsid);
    // The class the bytes name must be the one asked for and one of ours: no other code runs.
    CLSID stored{};
    if (FAILED(ReadClassStg(source, &stored)) || stored != clsid || !IsTrustedClass(stored))
        return FALSE;
    if (m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    HRESULT hr = CreateItemStorage();
    if (SUCCEEDED(hr))
        hr = source->CopyTo(0, nullptr, nullptr, m_lpStorage);
    if (SUCCEEDED(hr))
        hr = LoadObject(m_lpStorage);
    if (SUCCEEDED(hr) && m_lpObject)
        hr = m_lpObject->SetClientSite(&m_xOleClientSite);
    return FinishCreate(hr);
}

void CPCntrItem::SaveIfDirty()
{
    if (!m_lpObject)
        return;
    IPersistStorage* ps = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&ps))) || !ps)
        return;
    if (ps->IsDirty() == S_OK && GetItemStorage()) {
        if (SUCCEEDED(OleSave(ps, m_lpStorage, TRUE)))
            m_lpStorage->Commit(STGC_ONLYIFCURRENT);
        ps->SaveCompleted(nullptr);
    }
    ps->Release();
}

HENHMETAFILE CPCntrItem::QueryPicture()
{
    if (!m_lpObject)
        return nullptr;
    if (!OleIsRunning(m_lpObject))
        OleRun(m_lpObject);
    IDataObject* data = nullptr;
    if (FAILED(m_lpObject->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data))) || !data)
        return nullptr;
    HENHMETAFILE result = nullptr;
    FORMATETC fe{CF_ENHMETAFILE, nullptr, static_cast<DWORD>(m_nDrawAspect), -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    if (SUCCEEDED(data->GetData(&fe, &medium))) {
        if (medium.tymed == TYMED_ENHMF && medium.hEnhMetaFile)
            result = QvCopyEnhMetaFile(medium.hEnhMetaFile);
        ReleaseStgMedium(&medium);
    } else {
        FORMATETC pict{CF_METAFILEPICT, nullptr, static_cast<DWORD>(m_nDrawAspect), -1, TYMED_MFPICT};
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

bool CPCntrItem::RefreshPicture()
{
    HENHMETAFILE picture = QueryPicture();
    if (!picture)
        return false;
    if (m_sink)
        m_sink->OnPresentationChanged(picture);
    else
        DeleteEnhMetaFile(picture);
    return true;
}

void CPCntrItem::SetItemRect(const RECT& rect)
{
    m_documentRect = rect;
    if (!m_lpObject || GetItemState() != openState)
        return;
    if (!(GetMiscStatus() & OLEMISC_RECOMPOSEONRESIZE) || !OleIsRunning(m_lpObject))
        return;
    SIZEL size{LONG(std::lround((rect.right - rect.left) * kHimetricPerPoint)),
               LONG(std::lround((rect.bottom - rect.top) * kHimetricPerPoint))};
    m_lpObject->SetExtent(DVASPECT_CONTENT, &size); // an open object that refuses keeps its size
}

bool CPCntrItem::IsChart() const
{
    IQVChart* chart = GetChart();
    if (chart)
        chart->Release();
    return chart != nullptr;
}

IQVChart* CPCntrItem::GetChart() const
{
    IQVChart* chart = nullptr;
    if (!m_lpObject || FAILED(m_lpObject->QueryInterface(qvcom::uuid_of<IQVChart>(), reinterpret_cast<void**>(&chart))))
        return nullptr;
    return chart;
}

void CPCntrItem::OnChange(OLE_NOTIFICATION code, DWORD param)
{
    COleClientItem::OnChange(code, param);
    RefreshPicture();
    if (auto* doc = dynamic_cast<CPDoc*>(m_pDocument))
        doc->Notify(65538, 0);
}

void CPCntrItem::OnGetItemPosition(CRect& position)
{
    RECT r{};
    if (m_sink) {
        m_sink->GetItemRect(&r);
        m_documentRect = r;
    }
    // Active in a slide view: the slide rectangle in the view's client pixels.
    if (auto* view = dynamic_cast<CPSlideView*>(GetActiveView())) {
        const POINT a = view->SlideToDevice(float(m_documentRect.left), float(m_documentRect.top));
        const POINT b = view->SlideToDevice(float(m_documentRect.right), float(m_documentRect.bottom));
        position = CRect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
        return;
    }
    // Without a view the object is given a fixed place.
    position = CRect(10, 10, 210, 210);
}

BOOL CPCntrItem::OnChangeItemPosition(const CRect& position)
{
    if (!COleClientItem::OnChangeItemPosition(position))
        return FALSE;
    // The object moved itself in the view: its slide rectangle follows.
    if (auto* view = dynamic_cast<CPSlideView*>(GetActiveView())) {
        const CPPointF a = view->ClientToSlide(POINT{position.left, position.top});
        const CPPointF b = view->ClientToSlide(POINT{position.right, position.bottom});
        const RECT slide{LONG(std::lround(a.x)), LONG(std::lround(a.y)), LONG(std::lround(b.x)), LONG(std::lround(b.y))};
        m_documentRect = slide;
        if (m_sink)
            m_sink->SetItemRect(&slide);
        if (auto* doc = dynamic_cast<CPDoc*>(m_pDocument))
            doc->Notify(65538, 0);
    }
    return TRUE;
}

void CPCntrItem::OnActivate()
{
    if (COleDocument* doc = GetDocument(); doc && GetActiveView()) {
        std::vector<COleClientItem*> others;
        POSITION pos = doc->GetStartPosition();
        while (pos)
            if (auto* item = dynamic_cast<COleClientItem*>(doc->GetNextItem(pos));
                item && item != this && item->IsInPlaceActiveIn(GetActiveView()))
                others.push_back(item);
        for (COleClientItem* other : others)
            other->Close(OLECLOSE_SAVEIFDIRTY);
    }
    if (!(GetMiscStatus() & OLEMISC_INSIDEOUT)) {
        SetFrameUI(true);
        m_frameUIAside = true;
    }
    COleClientItem::OnActivate();
}

BOOL CPCntrItem::CanActivate()
{
    if (auto* server = dynamic_cast<COleServerDoc*>(m_pDocument); server && server->IsInPlaceActive())
        return FALSE;
    return COleClientItem::CanActivate();
}

void CPCntrItem::OnDeactivateUI(BOOL undoable)
{
    COleClientItem::OnDeactivateUI(undoable);
    if (GetMiscStatus() & OLEMISC_INSIDEOUT) {
        DoVerb(OLEIVERB_HIDE, nullptr);
    } else {
        SetFrameUI(false);
        m_frameUIAside = false;
    }
}

void CPCntrItem::OnSetMenu(CMenu* shared, HOLEMENU holemenu, HWND activeObject)
{
    COleClientItem::OnSetMenu(shared, holemenu, activeObject);
    if (auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd()); frame && frame->GetSafeHwnd())
        ::SetMenu(frame->GetSafeHwnd(), shared ? shared->GetSafeHmenu() : nullptr);
}

void CPCntrItem::SetFrameUI(bool inPlace)
{
    auto* frame = dynamic_cast<CQVMDIFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    // The frame hides its own command bars while in place and shows them again afterwards.
    frame->SetActiveOLEMode(inPlace ? TRUE : FALSE);
    // Leaving, the ribbon frame takes its menu away again (a shared menu may have been set).
    if (!inPlace && frame->IsRibbonStyle() && frame->GetSafeHwnd())
        ::SetMenu(frame->GetSafeHwnd(), nullptr);
}

HRESULT CPCntrItem::DrawObject(ISurface* surface, const RECT& rect, DWORD aspect)
{
    if (!surface || !m_lpObject || !m_lpViewObject)
        return E_FAIL;
    HDC dc = nullptr;
    if (FAILED(surface->GetDC(&dc)) || !dc)
        return E_FAIL;
    POINT origin{};
    SIZE extent{};
    ::GetWindowOrgEx(dc, &origin);
    ::GetWindowExtEx(dc, &extent);
    const RECTL bounds{rect.left, rect.top, rect.right, rect.bottom};
    const RECTL window{origin.x, origin.y, origin.x + extent.cx, origin.y + extent.cy};
    const HRESULT hr = m_lpViewObject->Draw(aspect == DWORD(-1) ? DWORD(GetDrawAspect()) : aspect, -1, nullptr,
                                            nullptr, nullptr, dc, &bounds, &window, nullptr, 0);
    surface->ReleaseDC(dc);
    return FAILED(hr) || hr == OLE_E_BLANK ? E_FAIL : S_OK;
}

HRESULT CPCntrItem::DrawCachedPicture(ISurface*, const RECT&) { return E_FAIL; }

void CPCntrItem::OnDeactivate()
{
    COleClientItem::OnDeactivate();
    if (m_frameUIAside) {
        m_frameUIAside = false;
        SetFrameUI(false);
    }
    RefreshPicture();
    if (m_sink)
        m_sink->OnItemDeactivated();
}
