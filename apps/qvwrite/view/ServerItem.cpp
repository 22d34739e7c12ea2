#include "apps/qvwrite/view/ServerItem.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "platform/mfc/Archive.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/user/Clipboard.h"

IMPLEMENT_DYNAMIC(CWServerItem, COleServerItem)

CWServerItem::CWServerItem(CWDocument* document, BOOL plain) : COleServerItem(document, TRUE), m_bPlain(plain) {}

CWServerItem::~CWServerItem() = default;

CWDocument* CWServerItem::GetWDocument() const { return dynamic_cast<CWDocument*>(GetDocument()); }

CWView* CWServerItem::FirstView() const
{
    CWDocument* doc = GetWDocument();
    if (!doc)
        return nullptr;
    POSITION at = doc->GetFirstViewPosition();
    while (at)
        if (auto* view = dynamic_cast<CWView*>(doc->GetNextView(at)))
            return view;
    return nullptr;
}

void CWServerItem::Serialize(CArchive& ar)
{
    if (CWDocument* doc = GetWDocument())
        doc->Serialize(ar);
}

BOOL CWServerItem::OnGetExtent(DVASPECT nDrawAspect, CSize& rSize)
{
    if (nDrawAspect != DVASPECT_CONTENT)
        return COleServerItem::OnGetExtent(nDrawAspect, rSize);
    CWDocument* doc = GetWDocument();
    CTextBody* main = doc ? doc->GetMainBody() : nullptr;
    if (!FirstView() || !main || !main->firstFrame)
        return FALSE;
    // The text's width and two thirds of it, from 0.1 mm to 0.01 mm.
    const int w = main->firstFrame->width;
    rSize = CSize(w * 10, int(w / 1.5) * 10);
    return TRUE;
}

BOOL CWServerItem::OnDraw(CDC* pDC, CSize&)
{
    CWView* view = FirstView();
    if (!view || !pDC)
        return FALSE;
    const int mode = view->GetZoomMode(), percent = view->GetZoomPercent();
    s_bDrawing = TRUE;
    // At the text's width, laid out for it, without the screen's page gaps.
    view->SetZoom(3, percent);
    // The drawing layer's page areas follow the pages at the new zoom before they draw.
    view->DrawingPagesChanged();
    view->OnPrepareDC(pDC);
    view->m_bScreenLayout = FALSE;
    view->OnDraw(pDC);
    view->m_bScreenLayout = TRUE;
    s_bDrawing = FALSE;
    view->SetZoom(mode, percent);
    view->DrawingPagesChanged();
    return TRUE;
}

void CWServerItem::OnUpdate(COleServerItem*, LPARAM, CObject*, DVASPECT nDrawAspect) { NotifyChanged(nDrawAspect); }

COleDataSource* CWServerItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize)
{
    CWDocument* doc = GetWDocument();
    CTextBody* body = doc ? (doc->GetActiveBody() ? doc->GetActiveBody() : doc->GetMainBody()) : nullptr;
    COleDataSource* source = body ? MakeSelectionDataSource(*body, m_bPlain) : nullptr;
    if (!source)
        source = new COleDataSource;
    if (m_bPlain)
        return source;
    try {
        GetClipboardData(source, bIncludeLink, lpOffset, lpSize);
    } catch (...) {
        source->InternalRelease();
        throw;
    }
    return source;
}

BOOL CWServerItem::OnRenderFileData(LPFORMATETC lpFormatEtc, CFile* pFile)
{
    if (lpFormatEtc && (lpFormatEtc->cfFormat == CF_TEXT || lpFormatEtc->cfFormat == CF_UNICODETEXT))
        return FALSE;
    return COleServerItem::OnRenderFileData(lpFormatEtc, pFile);
}

void CWServerItem::OnSaveEmbedding(LPSTORAGE lpStorage) { COleServerItem::OnSaveEmbedding(lpStorage); }
