// CQVTable: a word-processor table carried between a conversion filter and the document: built
// row by row from the filter's records on import, read back as plain records on export. It
// holds a counted reference to the document's CTable.
#pragma once

#include "apps/qvwrite/drawing/ImpExDispatch.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "platform/atl/AtlCom.h"

class CTable;
class CTableItem;

class CQVTable : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
                 public ATL::CComCoClass<CQVTable, &CLSID_QVTable>,
                 public IQVTable,
                 public IWTable {
public:
    // Nesting of divided cells taken from a filter's records; deeper rows are ignored.
    static constexpr int MaxDepth = 16;

    CQVTable();
    virtual ~CQVTable();
    static HRESULT WINAPI UpdateRegistry(BOOL bRegister);
    DECLARE_NOT_AGGREGATABLE(CQVTable)

    BEGIN_COM_MAP(CQVTable)
        COM_INTERFACE_ENTRY(IQVTable)
        COM_INTERFACE_ENTRY2(IDispatch, IQVTable)
        COM_INTERFACE_ENTRY(IWTable)
    END_COM_MAP()

    QV_IMPEX_EARLY_BOUND_ONLY()

    // A row of the record's cells, cells with rows of their own divided into them; widths are
    // converted to 0.1 mm along each row from the new row on. Null (or a negative count, or
    // cells without their array) adds nothing.
    STDMETHODIMP AddRow(WIE_TableRowData_Import* pRow) override;
    STDMETHODIMP GetHorizontalAlignment(WIE_HoriOrient* pHO) override;
    STDMETHODIMP GetIndentFromLeft(INT* pnValue) override;
    STDMETHODIMP GetTableData(WIE_TableData_Export* pTableData) override;
    STDMETHODIMP Deselect() override;
    STDMETHODIMP SetHorizontalAlignment(WIE_HoriOrient HO) override;
    STDMETHODIMP SetIndentFromLeft(INT nValue) override;
    STDMETHODIMP GetCTable(void** ppValue) override;
    STDMETHODIMP SetCTable(void* pValue) override;
    STDMETHODIMP GetParaAlign(unsigned char* pValue) override;
    STDMETHODIMP SetParaAlign(unsigned char nValue) override;

private:
    // Divides the item's cell into the record's cells side by side and fills them.
    void FillRow(CTableItem* item, const WIE_TableRowData_Import& row, int depth);

    CTable* m_pTable;
    unsigned char m_nParaAlign = 1;
    INT m_nIndentFromLeft = 0;
};
