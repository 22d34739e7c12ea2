// Where a chart's data comes from: the data source as a whole (range text, series in rows or
// columns, label row and column, vertical merging) and the series one by one (name, values).
// Every change is written at once and told to the parent with WM_USER + 1006.
#pragma once

#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/mfcui/Dialog.h"

class CChartDataRangePage : public CDialog {
public:
    enum { IDD = 16203 };
    explicit CChartDataRangePage(CWnd* parent = nullptr);
    ~CChartDataRangePage() override;
    // Stores the source; with a window, fills the controls from it.
    void SetDataSource(IQVDataSource* source);
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnDataRangeMayBeChanged();
    void Changed();
    IQVDataSource* m_source = nullptr;
    CString m_range;
};

class CChartDataRangeAdvPage : public CDialog {
public:
    enum { IDD = 16204 };
    explicit CChartDataRangeAdvPage(CWnd* parent = nullptr);
    ~CChartDataRangeAdvPage() override;
    // Stores the collection; with a window, lists its series.
    void SetSeries(IQVChartSeriesCollection* series);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The selected line's series (the caller releases it); null when none.
    IQVChartSeries* Selected() const;
    void OnSerChange();
    void OnNameChanged();
    void OnDataRangeChanged();
    IQVChartSeriesCollection* m_series = nullptr;
};
