// CQVField: the exchange's empty field object (IDispatch only).
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/atl/AtlCom.h"

// Carries no data of its own and answers only for IQVField and for IDispatch, reached through
// IQVField. It cannot be aggregated, and its reference count is not atomic, so it belongs to one
// thread.
class CQVField : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                 public ATL::CComCoClass<CQVField, &CLSID_QVField>,
                 public IQVField {
public:
    CQVField();
    virtual ~CQVField();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVField)

    BEGIN_COM_MAP(CQVField)
        COM_INTERFACE_ENTRY(IQVField)
        COM_INTERFACE_ENTRY2(IDispatch, IQVField)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()
};
