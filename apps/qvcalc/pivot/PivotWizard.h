// The pivot table wizard: where a new table's data come from. The first page chooses a range of
// a worksheet or an external database and adds the pages that source needs; the wizard keeps
// the source it prepared for the table made on Finish.
#pragma once

#include "support/qvpivot/PivotDataSource.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <memory>
#include <string>
#include <vector>

class CSWorkbook;
class CSPivotDataSource;
namespace orvanta::pivot {
class CADODataSource;
}

enum : UINT {
    CSIDD_PIVOT_WIZARD = 10668,   // the sheet's caption
    CSIDD_PIVOT_SOURCE = 11352,   // the kind of source
    CSIDD_PIVOT_DATABASE = 11353, // a database's connection string
    CSIDD_PIVOT_TABLES = 11354,   // a database's tables and their fields
    CSIDD_PIVOT_RANGE = 11362,    // a sheet range
    CSSTR_PIVOT_FINISH = 10632,
    CSMSG_PIVOT_BAD_RANGE = 10657,
    CSSTR_PIVOT_TABLES = 10666,
    CSIDB_PIVOT_TABLES = 10000,   // the tables' images, 16 pixels wide
};

class CSPivotWizard : public CXHelpPropertySheet {
public:
    // proposedRange: the text the range page starts with (the selection, sheet-qualified).
    CSPivotWizard(CWnd* parent, CSWorkbook& workbook, std::u16string proposedRange);
    ~CSPivotWizard() override;

    CSWorkbook& GetWorkbook() const { return m_workbook; }
    const std::u16string& GetProposedRange() const { return m_proposedRange; }
    orvanta::pivot::CPivotDataSource* GetDataSource() const { return m_source.get(); }
    void SetDataSource(std::unique_ptr<orvanta::pivot::CPivotDataSource> source);
    // The source for the new table; the wizard keeps none after.
    std::unique_ptr<orvanta::pivot::CPivotDataSource> TakeDataSource() { return std::move(m_source); }

    // Finish alone, with the wizard's Finish text.
    void ShowFinishOnly();

private:
    CSWorkbook& m_workbook;
    std::u16string m_proposedRange;
    std::unique_ptr<orvanta::pivot::CPivotDataSource> m_source;
};

class CSelectDataSourcePage : public CXHelpPropertyPage {
public:
    enum : int { IdDatabase = 1442 };
    explicit CSelectDataSourcePage(CSPivotWizard& wizard);
    ~CSelectDataSourcePage() override;
    BOOL OnSetActive() override;
    // A new source of the chosen kind becomes the wizard's, with the pages it needs in place of
    // those an earlier Next added (they worked on the source it replaced).
    LRESULT OnWizardNext() override;
    size_t GetCreatedPageCount() const { return m_pages.size(); }

private:
    CSPivotWizard& m_wizard;
    std::vector<std::unique_ptr<CPropertyPage>> m_pages;
};

class CSelectSpreadSourcePage : public CXHelpPropertyPage {
public:
    enum : int { IdRange = 1001 };
    static constexpr int kMaxRangeText = 2047;
    CSelectSpreadSourcePage(CSPivotWizard& wizard, CSPivotDataSource& source);
    ~CSelectSpreadSourcePage() override;
    BOOL OnSetActive() override;
    // The range must be one reference of the workbook that the source can bind; else message
    // 10657 and the page stays.
    BOOL OnWizardFinish() override;

private:
    CSPivotWizard& m_wizard;
    CSPivotDataSource& m_source;
};

class CSelectADODataSourcePage : public CXHelpPropertyPage {
public:
    enum : int { IdBrowse = 1440, IdConnection = 1441 };
    CSelectADODataSourcePage(CSPivotWizard& wizard, orvanta::pivot::CADODataSource& source);
    ~CSelectADODataSourcePage() override;
    // Back and Next.
    BOOL OnSetActive() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnWizardNext() override;

private:
    CSPivotWizard& m_wizard;
    orvanta::pivot::CADODataSource& m_source;
};

class CWZADOSelectTable : public CXHelpPropertyPage {
public:
    enum : int { IdTables = 1440, IdFields = 1441 };
    CWZADOSelectTable(CSPivotWizard& wizard, orvanta::pivot::CADODataSource& source);
    ~CWZADOSelectTable() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT OnWizardNext() override;
    BOOL OnWizardFinish() override;
    // Double click or Enter on a table finishes (the page shows Finish alone).

private:
    void ShowFieldsOfSelection();
    void SelectSources();
    CSPivotWizard& m_wizard;
    orvanta::pivot::CADODataSource& m_source;
    CImageList m_images;
};
