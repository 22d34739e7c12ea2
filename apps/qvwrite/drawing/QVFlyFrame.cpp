/*
 * Lets a conversion filter read and write a text frame in twips while the CFrame behind it stores
 * tenths of a millimetre (1440 twips are 254 of them). Setters write the frame's fields directly,
 * whereas the position getters ask the frame to calculate its rectangle. The anchor paragraph is
 * kept in this object, not in the frame, so it stays when SetCFrame swaps the frame.
 */
#include "apps/qvwrite/drawing/QVFlyFrame.h"

#include "apps/qvwrite/drawing/ImpExRegistration.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/text/Frame.h"

using impex::TenthMmToTwips;
using impex::TwipsToTenthMm;

CQVFlyFrame::CQVFlyFrame() : m_pFrame(std::make_unique<CFrame>())
{
    // The same value SetVertOrient stores for relations it does not single out.
    m_pFrame->vAnchor = 1;
}

CQVFlyFrame::~CQVFlyFrame()
{
    // The frame is freed after this body has run, so its destructor already finds the mark set.
    if (m_pFrame)
        m_pFrame->destroying = 1;
}

HRESULT WINAPI CQVFlyFrame::UpdateRegistry(BOOL bRegister)
{
    return impex::UpdateClassRegistry(impex::ClassRegistration{&CLSID_QVFlyFrame, u"QVFlyFrame", u"Orvanta.QVFlyFrame",
                                                               impex::LibQVWordImpEx, false, true},
                                      bRegister);
}

std::unique_ptr<CFrame> CQVFlyFrame::CopyFrame(const CFrame& s)
{
    // Only the fields named below are carried over; the others keep the values of a new CFrame. A
    // further geometry or wrapping field has to be added here to reach the copies.
    auto f = std::make_unique<CFrame>();
    f->wrapAround = s.wrapAround;
    f->hAnchor = s.hAnchor;
    f->vAnchor = s.vAnchor;
    f->hRef = s.hRef;
    f->vRef = s.vRef;
    f->hPadding = s.hPadding;
    f->vPadding = s.vPadding;
    f->x = s.x;
    f->y = s.y;
    f->width = s.width;
    f->height = s.height;
    f->widthMode = s.widthMode;
    f->heightMode = s.heightMode;
    f->rect = s.rect;
    return f;
}

STDMETHODIMP CQVFlyFrame::GetSize(LONG* plWidth, LONG* plHeight, WIE_FrmSize* peSizeType)
{
    if (plWidth)
        *plWidth = TenthMmToTwips(m_pFrame->width);
    if (plHeight)
        *plHeight = TenthMmToTwips(m_pFrame->height);
    if (peSizeType)
        *peSizeType = WIE_ATT_FIX_SIZE;
    return E_NOTIMPL;
}

STDMETHODIMP CQVFlyFrame::GetHoriOrient(LONG* plXPos, WIE_HoriOrient* peHAlign, WIE_RelationOrient* peHRel)
{
    if (plXPos) {
        RECT r{};
        // The edge is taken from the calculated rectangle and not from the stored x.
        m_pFrame->CalcRect(-1, r, FALSE);
        *plXPos = TenthMmToTwips(r.left);
    }
    if (peHAlign)
        *peHAlign = WIE_HORI_NONE;
    if (peHRel)
        *peHRel = WIE_PRTAREA;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::GetVertOrient(LONG* plYPos, WIE_VertOrient* peVAlign, WIE_RelationOrient* peVRel)
{
    if (plYPos) {
        RECT r{};
        m_pFrame->CalcRect(-1, r, FALSE);
        *plYPos = TenthMmToTwips(r.top);
    }
    if (peVAlign)
        *peVAlign = WIE_VERT_NONE;
    if (peVRel)
        *peVRel = WIE_PRTAREA;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::GetTextWrapping(WIE_Surround* peSurround)
{
    // Any nonzero wrapAround is reported as parallel wrapping.
    if (peSurround)
        *peSurround = m_pFrame->wrapAround ? WIE_SURROUND_PARALLEL : WIE_SURROUND_NONE;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::GetNumParaAnchor(INT* pnPara)
{
    if (pnPara)
        *pnPara = m_nAnchorPara;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::GetDistanceToText(LONG* plLeft, LONG* plRight, LONG* plTop, LONG* plBottom)
{
    const LONG h = TenthMmToTwips(m_pFrame->hPadding), v = TenthMmToTwips(m_pFrame->vPadding);
    for (LONG* p : {plLeft, plRight})
        if (p)
            *p = h;
    for (LONG* p : {plTop, plBottom})
        if (p)
            *p = v;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::SetSize(LONG lWidth, LONG lHeight, WIE_FrmSize)
{
    // The size type is ignored, and the frame's width and height modes stay as they were.
    m_pFrame->width = INT(TwipsToTenthMm(lWidth));
    m_pFrame->height = INT(TwipsToTenthMm(lHeight));
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::SetHoriOrient(LONG lXPos, WIE_HoriOrient, WIE_RelationOrient eHRel)
{
    m_pFrame->x = INT(TwipsToTenthMm(lXPos));
    m_pFrame->hRef = 1;
    // The requested alignment is ignored, and every relation but the page frame is stored as 0.
    m_pFrame->hAnchor = eHRel == WIE_REL_PG_FRAME ? 1 : 0;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::SetVertOrient(LONG lYPos, WIE_VertOrient, WIE_RelationOrient eVRel)
{
    m_pFrame->y = INT(TwipsToTenthMm(lYPos));
    m_pFrame->vRef = 1;
    // The relation is not recovered on reading: after WIE_REL_PG_PRTAREA is stored as 0,
    // GetVertOrient still answers WIE_PRTAREA.
    m_pFrame->vAnchor = eVRel == WIE_FRAME || eVRel == WIE_PRTAREA ? 2 : eVRel == WIE_REL_PG_PRTAREA ? 0 : 1;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::SetTextWrapping(WIE_Surround eSurround)
{
    // Other surround values leave the wrapping unchanged.
    if (eSurround == WIE_SURROUND_NONE)
        m_pFrame->wrapAround = 0;
    else if (eSurround == WIE_SURROUND_PARALLEL)
        m_pFrame->wrapAround = 1;
    return S_OK;
}

STDMETHODIMP CQVFlyFrame::SetNumParaAnchor(INT nPara)
{
    m_nAnchorPara = nPara;
    return S_OK;
}

// The frame has one padding for each direction, so opposite sides are averaged: left 100 and right
// 201 give 301 / 2 = 150 twips, and GetDistanceToText then reports one value for both.
STDMETHODIMP CQVFlyFrame::SetDistanceToText(LONG lLeft, LONG lRight, LONG lTop, LONG lBottom)
{
    // The halves are taken in twips, in 64 bits so that no sum overflows.
    m_pFrame->hPadding = INT(TwipsToTenthMm(LONG((LONGLONG(lLeft) + lRight) / 2)));
    m_pFrame->vPadding = INT(TwipsToTenthMm(LONG((LONGLONG(lTop) + lBottom) / 2)));
    return S_OK;
}

// The pointer is lent: this object still owns the frame, and the pointer ends with it or with the
// next SetCFrame that replaces the frame.
STDMETHODIMP CQVFlyFrame::GetCFrame(void** ppValue)
{
    if (!ppValue)
        return E_POINTER;
    *ppValue = m_pFrame.get();
    return S_OK;
}

// Takes ownership of the frame, which must come from new and must not be deleted by the caller.
STDMETHODIMP CQVFlyFrame::SetCFrame(void* pValue)
{
    // Ignoring null keeps m_pFrame set, as the other methods need. Resetting to the frame already
    // held would delete it and keep a dead pointer.
    if (!pValue || pValue == m_pFrame.get())
        return S_OK;
    m_pFrame->destroying = 1;
    m_pFrame.reset(static_cast<CFrame*>(pValue));
    return S_OK;
}
