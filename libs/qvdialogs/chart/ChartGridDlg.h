// The chart's data sheet: the cells of its data source in an editable grid; every edit goes
// back into the data source at once. An empty data source of a chart is built from the
// chart's series.
#pragma once

#include "libs/qvctrls/button/FooButton.h"
#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/mfcui/Dialog.h"
#include "support/gridctrl/GridCtrl.h"

#include <vector>

// Asks how many rows or columns to insert: 0 to 50.
class CCustomGridDlg : public CDialog {
public:
    enum { IDD = 16225 };
    explicit CCustomGridDlg(CWnd* parent = nullptr);
    ~CCustomGridDlg() override;
    int m_count = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CChartGridDlg : public CDialog {
public:
    enum { IDD = 16224 };
    explicit CChartGridDlg(CWnd* parent = nullptr);
    ~CChartGridDlg() override;

    // Before the window is made; the same objects again change nothing.
    void SetDataSource(IQVDataSource* source, IQVChart* chart);
    // A modeless child; fails without a data source.
    BOOL Create(UINT templateId, CWnd* parent);
    BOOL IsDefaultSeries(int column) const;
    void SetDefaulSeries(int column, BOOL on);

    CGridCtrl& Grid() { return m_grid; }
    // The editing commands (also reached by their command ids): k rows or columns before the
    // focus cell, the selected rows or columns out, the selected cells cleared.
    void InsertRow(int count);
    void InsertCol(int count);
    void OnDeleteRow();
    void OnDeleteCol();
    void OnClearContents();
    void OnEditPaste();
    int UsedRows() const { return m_usedRows; }
    int UsedColumns() const { return m_usedCols; }
    // The column header of data column k: A to Z, then AA to ZZ.
    static CString GenerateColName(int k);
    // The grid's font through the font dialog; the colour chosen there colours the cells' text.
    void OnFont();
    // Fits a header's row or column to its content (a data cell: nothing).
    void OnGridDBClick(int row, int column);
    // The context menu of the cell (the clicked cell alone becomes the selection unless selected).
    void OnGridRClick(int row, int column);
    // The drop-down menus of the two insert buttons: 1 to 4 rows or columns, or a count.
    void DisplayPopupMenuInsertRow();
    void DisplayPopupMenuInsertCol();
    void SetAllToolTips();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The selection within the used area; empty (1, 1, 0, 0) when they do not meet.
    CCellRange UsedSelection() const;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL CreateGrid();
    void InitGrid();
    // The chart's series into the grid, then the whole sheet into the data source.
    void YAIG();
    void ds2grid(IQVDataSource* source, int column, int& row, bool label, int count);
    void UpdateFixCell();
    void UpdateFixRows(int first);
    void UpdateFixCols(int first);
    CString GetDefaultSeries(int k) const;
    void UpdateDefaultSeries(int deleted);
    void DataToChart(int row, int column);
    void DataToChart();
    void UpdateGridColors();
    void AfterInsDel();
    bool IsLabelCell(int row, int column) const;
    void SetCellText(int row, int column, const CString& text, COLORREF back, COLORREF fore, bool modified);
    // Makes the grid hold at least the rows and columns (headers counted), with 10 to spare.
    void GrowTo(int rows, int columns);

private:
    CGridCtrl m_grid;
    int m_defaultCols = 50;
    int m_defaultRows = 50;
    int m_usedRows = 0;
    int m_usedCols = 0;
    int m_labelRows = 0;
    int m_labelCols = 0;
    IQVDataSource* m_source = nullptr;
    IQVChart* m_chart = nullptr;
    CString m_editStart;
    COLORREF m_defaultSeriesText = 0x808080;
    COLORREF m_cellText = 0;
    COLORREF m_cellBack = 0xFFFFFF;
    COLORREF m_headerText = 0;
    COLORREF m_headerBack;
    COLORREF m_gridLines;
    COLORREF m_dataBack = 0xEAEAEA;
    COLORREF m_labelBack = 0xDDDDDD;
    std::vector<int> m_defaultSeries;
    FooButton m_insertRow, m_insertCol, m_deleteRow, m_deleteCol;
};
