// Argument access for IDispatch::Invoke implementations.
#include "platform/com/OleAuto.h"

HRESULT DispGetParam(DISPPARAMS* pdispparams, UINT position, VARTYPE vtTarg, VARIANT* pvarResult, UINT* puArgErr)
{
    if (!pdispparams || !pvarResult)
        return E_INVALIDARG;
    VariantInit(pvarResult);
    // A named argument whose id is the position wins; positional arguments follow the named
    // ones in rgvarg, last argument first.
    UINT index = UINT(-1);
    for (UINT i = 0; i < pdispparams->cNamedArgs && pdispparams->rgdispidNamedArgs; ++i)
        if (pdispparams->rgdispidNamedArgs[i] == DISPID(position))
            index = i;
    if (index == UINT(-1)) {
        UINT positional = pdispparams->cArgs - pdispparams->cNamedArgs;
        if (pdispparams->cArgs < pdispparams->cNamedArgs || position >= positional)
            return DISP_E_PARAMNOTFOUND;
        index = pdispparams->cArgs - 1 - position;
    }
    if (!pdispparams->rgvarg)
        return DISP_E_PARAMNOTFOUND;
    HRESULT hr = VariantChangeType(pvarResult, &pdispparams->rgvarg[index], 0, vtTarg);
    if (FAILED(hr)) {
        if (puArgErr)
            *puArgErr = index;
        return hr == DISP_E_OVERFLOW ? hr : DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}
