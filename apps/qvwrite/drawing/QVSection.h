// CQVSection: the column layout of a section carried between a conversion filter and a column
// block of the document's text: up to six columns of (width, gap after).
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/atl/AtlCom.h"

#include <array>
#include <vector>

class CQVSection : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                   public ATL::CComCoClass<CQVSection, &CLSID_QVSection>,
                   public IQVSection,
                   public IWSection {
public:
    static constexpr int MaxColumns = 6;

    CQVSection();
    virtual ~CQVSection();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVSection)

    BEGIN_COM_MAP(CQVSection)
        COM_INTERFACE_ENTRY(IQVSection)
        COM_INTERFACE_ENTRY2(IDispatch, IQVSection)
        COM_INTERFACE_ENTRY(IWSection)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    STDMETHODIMP SetColumns(WIE_ColumnsData* pcd) override;
    STDMETHODIMP GetColumns(WIE_ColumnsData* pcd) override;
    STDMETHODIMP GetNumColumns(INT* pnCols) override;
    STDMETHODIMP GetWColumns(INT nWishWidth, INT* pnLineWidth, INT* pbEqualCols, INT* pColData,
                             INT nColsAllocated) override;
    // A negative count or a null array takes no columns.
    STDMETHODIMP SetWColumns(INT nLineWidth, INT bEqualCols, INT* pColData, INT nCols) override;

    struct Column {
        INT width = 0;
        INT gap = 0;
    };
    INT m_nLineWidth = 0;
    INT m_bEqual = 0;
    INT m_nTotalWidth = 0;
    std::vector<Column> m_columns;
};
