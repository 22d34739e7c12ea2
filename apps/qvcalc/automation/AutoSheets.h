// The sheet level of the automation object model: the Worksheets collection of a workbook, one
// Worksheet object per sheet, and Range, a list of cell ranges on one sheet through which
// clients read and write cells and formats. Every change goes through the sheet's own
// operations (undo, protection, modified flag, view refresh).
#pragma once

#include "apps/qvcalc/automation/AutoObject.h"
#include "apps/qvcalc/model/sheet/CellContainer.h"

#include <vector>

class CSWorkbook;
class CSDoc;
class CSFormat;

namespace calcauto {

class CSAutoWorksheets final : public CSAutoObject<IQVSWorksheets> {
public:
    explicit CSAutoWorksheets(CSWorkbook* document) : m_document(document) {}

    STDMETHODIMP get_Application(IQVSApplication** pVal) override;
    STDMETHODIMP get_Count(LONG* pVal) override;
    STDMETHODIMP Add(BSTR sheetName, IQVSWorksheet** pVal) override;
    STDMETHODIMP get__NewEnum(IUnknown** pVal) override;
    // By name (case ignored) or by position from 0; a name or position no sheet has: E_FAIL.
    STDMETHODIMP get_Item(VARIANT index, IQVSWorksheet** pVal) override;

private:
    HRESULT Check() const;
    CSWorkbook* m_document;
};

class CSAutoWorksheet final : public CSAutoObject<IQVSWorksheet> {
public:
    // The sheet's one object, made on first use and kept while the workbook lives.
    static CSAutoWorksheet* Of(CSWorkbook* workbook, CSDoc* sheet);
    static void ForgetSheetsOf(const CSWorkbook* workbook);

    STDMETHODIMP get_Name(BSTR* pVal) override;
    STDMETHODIMP put_Name(BSTR newVal) override;
    STDMETHODIMP get_Cells(IQVSRange** pVal) override;
    STDMETHODIMP get_Range(VARIANT range, IQVSRange** pVal) override;
    STDMETHODIMP get_Application(IQVSApplication** pVal) override;
    STDMETHODIMP get_Index(LONG* pVal) override;
    STDMETHODIMP Calculate() override;
    STDMETHODIMP get_AutoCalculate(LONG* pVal) override;
    STDMETHODIMP put_AutoCalculate(LONG newVal) override;
    STDMETHODIMP Delete() override;
    STDMETHODIMP Activate() override;
    STDMETHODIMP get_Charts(IDispatch** pVal) override;
    STDMETHODIMP PrintOut(VARIANT startPage, VARIANT endPage, VARIANT copies, VARIANT printToFile, VARIANT collate) override;
    STDMETHODIMP get_ActiveCell(IQVSRange** pVal) override;
    STDMETHODIMP get_LastCell(IQVSRange** pVal) override;

    CSAutoWorksheet(CSWorkbook* workbook, CSDoc* sheet) : m_workbook(workbook), m_sheet(sheet) {}

private:
    // E_FAIL once the sheet is no longer one of its workbook's sheets.
    HRESULT Check() const;
    CSWorkbook* m_workbook;
    CSDoc* m_sheet;
};

class CSAutoRange final : public CSAutoObject<IQVSRange> {
public:
    // A new range on the sheet (corners as given) answered through the out argument.
    static HRESULT Create(CSWorkbook* workbook, CSDoc* sheet, std::vector<CSRange> list, IQVSRange** pVal);
    CSAutoRange(CSWorkbook* workbook, CSDoc* sheet, std::vector<CSRange> list)
        : m_workbook(workbook), m_sheet(sheet), m_list(std::move(list))
    {
    }

    // The formattable side used by the format objects: the merged format of the list's cells,
    // a format applied to every range (only its masked attributes), a border record applied as
    // each range's outline. E_FAIL once the sheet has gone.
    HRESULT GetFormat(CSFormat& format) const;
    HRESULT SetFormat(const CSFormat& format);
    HRESULT ApplyOutline(const CSFormat& outline);
    CSDoc* GetSheet() const { return m_sheet; }

    STDMETHODIMP get_Formula(VARIANT* pVal) override;
    STDMETHODIMP put_Formula(VARIANT newVal) override;
    STDMETHODIMP get_Font(IQVSFont** pVal) override;
    STDMETHODIMP put_Font(IQVSFont* newVal) override;
    STDMETHODIMP get_Application(IQVSApplication** pVal) override;
    STDMETHODIMP get_Cells(IQVSRange** pVal) override;
    STDMETHODIMP get_Range(VARIANT range, IQVSRange** pVal) override;
    STDMETHODIMP get_Value(VARIANT* pVal) override;
    STDMETHODIMP put_Value(VARIANT newVal) override;
    STDMETHODIMP get_Worksheet(IQVSWorksheet** pVal) override;
    STDMETHODIMP get_NumberFormat(IQVSNumberFormat** pVal) override;
    STDMETHODIMP put_NumberFormat(IQVSNumberFormat* newVal) override;
    STDMETHODIMP get_HorizontalAlignment(LONG* pVal) override;
    STDMETHODIMP put_HorizontalAlignment(LONG newVal) override;
    STDMETHODIMP get_VerticalAlignment(LONG* pVal) override;
    STDMETHODIMP put_VerticalAlignment(LONG newVal) override;
    STDMETHODIMP get_WrapText(LONG* pVal) override;
    STDMETHODIMP put_WrapText(LONG newVal) override;
    STDMETHODIMP get_FormulaHidden(LONG* pVal) override;
    STDMETHODIMP put_FormulaHidden(LONG newVal) override;
    STDMETHODIMP get_Locked(LONG* pVal) override;
    STDMETHODIMP put_Locked(LONG newVal) override;
    STDMETHODIMP get_ErrorHidden(LONG* pVal) override;
    STDMETHODIMP put_ErrorHidden(LONG newVal) override;
    STDMETHODIMP get_ZeroHidden(LONG* pVal) override;
    STDMETHODIMP put_ZeroHidden(LONG newVal) override;
    STDMETHODIMP Activate() override;
    STDMETHODIMP Select() override;
    STDMETHODIMP Copy(VARIANT destination) override;
    STDMETHODIMP Calculate() override;
    STDMETHODIMP Paste() override;
    STDMETHODIMP Cut(VARIANT destination) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP ClearContents() override;
    STDMETHODIMP ClearFormats() override;
    STDMETHODIMP Delete(VARIANT shift) override;
    STDMETHODIMP get_Color(LONG* pVal) override;
    STDMETHODIMP put_Color(LONG newVal) override;
    STDMETHODIMP Insert(VARIANT shift) override;
    STDMETHODIMP get_Borders(IQVSBorders** pVal) override;
    STDMETHODIMP ClearOutline() override;
    STDMETHODIMP get_Count(LONG* pVal) override;
    STDMETHODIMP PrintOut(VARIANT copies, VARIANT printToFile, VARIANT collate) override;
    STDMETHODIMP get_Address(BSTR* pVal) override;
    STDMETHODIMP get_Row(LONG* pVal) override;
    STDMETHODIMP get_Column(LONG* pVal) override;
    STDMETHODIMP get_RowHeight(VARIANT* pVal) override;
    STDMETHODIMP put_RowHeight(VARIANT newVal) override;
    STDMETHODIMP get_ColumnWidth(VARIANT* pVal) override;
    STDMETHODIMP put_ColumnWidth(VARIANT newVal) override;
    STDMETHODIMP get_Hidden(VARIANT* pVal) override;
    STDMETHODIMP put_Hidden(VARIANT newVal) override;
    STDMETHODIMP get_Item(VARIANT rowIndex, VARIANT colIndex, IQVSRange** pVal) override;

private:
    HRESULT Check() const;
    // The format, or the outline, applied to every range in one undo step; a protected range
    // refuses it whole.
    HRESULT ApplyToList(const CSFormat& format, const CSFormat* outline);
    bool IsSingleCell() const;
    std::vector<CSRange> Ordered() const;
    HRESULT EnterText(VARIANT value);
    HRESULT CopyOrCut(VARIANT destination, bool cut);
    HRESULT InsertOrDelete(VARIANT shift, bool insert);
    HRESULT ClearWith(int what);
    HRESULT GetAlignment(BYTE mask, int shift, LONG* pVal) const;
    HRESULT GetProtection(int which, LONG* pVal) const;
    HRESULT PutProtection(int which, LONG newVal);
    HRESULT GetLineSize(bool rows, VARIANT* pVal) const;
    HRESULT PutLineSize(bool rows, VARIANT newVal);

    CSWorkbook* m_workbook;
    CSDoc* m_sheet;
    std::vector<CSRange> m_list;
};

// What a script's PrintOut asks: pages from and to (-1: first or last), copies, into a file,
// collated.
struct CSAutoPrintRequest {
    int fromPage = -1;
    int toPage = -1;
    int copies = 1;
    int toFile = 0;
    int collate = 0;
};

// Prints the sheet (range null) or one range of it through the workbook's grid view, as the
// sheet's direct-print request; the active sheet and the view's selection are kept. False
// without a grid view.
bool PrintSheetForAutomation(CSWorkbook* workbook, CSDoc* sheet, const CSRange* range,
                             const CSAutoPrintRequest& request = {});

} // namespace calcauto
