// Drawing, scrolling and in-place activation of the text services.
#include "platform/richedit/internal/TextServices.h"

namespace qvre {

STDMETHODIMP TextServices::TxDraw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECTL, LPCRECTL, LPRECT,
                                  BOOL(CALLBACK*)(DWORD), DWORD, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::TxGetHScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled)
{
    for (LONG* p : {plMin, plMax, plPos, plPage})
        if (p)
            *p = 0;
    if (pfEnabled)
        *pfEnabled = FALSE;
    return S_OK;
}

STDMETHODIMP TextServices::TxGetVScroll(LONG* plMin, LONG* plMax, LONG* plPos, LONG* plPage, BOOL* pfEnabled)
{
    return TxGetHScroll(plMin, plMax, plPos, plPage, pfEnabled);
}

STDMETHODIMP TextServices::OnTxSetCursor(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT, INT, INT)
{
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::TxQueryHitPoint(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC, LPCRECT, INT, INT,
                                           DWORD* pHitResult)
{
    if (pHitResult)
        *pHitResult = TXTHITRESULT_NOHIT;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::OnTxInPlaceActivate(LPCRECT)
{
    active_ = true;
    return S_OK;
}

STDMETHODIMP TextServices::OnTxInPlaceDeactivate()
{
    active_ = false;
    return S_OK;
}

STDMETHODIMP TextServices::OnTxUIActivate() { return S_OK; }
STDMETHODIMP TextServices::OnTxUIDeactivate() { return S_OK; }

STDMETHODIMP TextServices::TxGetCurTargetX(LONG* x)
{
    if (x)
        *x = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::TxGetBaseLinePos(LONG* x)
{
    if (x)
        *x = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::TxGetNaturalSize(DWORD, HDC, HDC, DVTARGETDEVICE*, DWORD, const SIZEL*, LONG*, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::TxGetDropTarget(IDropTarget** ppDropTarget)
{
    if (ppDropTarget)
        *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::TxGetCachedSize(DWORD* pdwWidth, DWORD* pdwHeight)
{
    if (pdwWidth)
        *pdwWidth = 0;
    if (pdwHeight)
        *pdwHeight = 0;
    return E_NOTIMPL;
}

STDMETHODIMP TextServices::RangeFromPoint(LONG, LONG, ITextRange** ppRange)
{
    if (ppRange)
        *ppRange = nullptr;
    return E_NOTIMPL;
}

} // namespace qvre
