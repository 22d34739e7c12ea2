// The chart type pages: the standard types with a picture per sub-type, the picked one told
// to the parent (WM_USER + 1008, type × 256 + sub-type); and the custom types page.
#pragma once

#include "libs/qvctrls/grid/PictureGrid.h"
#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/mfcui/Dialog.h"

// The sub-type pictures: element k draws the bitmap first + k of the language library.
class CTypesGrid : public CPictureGridAdv {
public:
    UINT m_firstBitmap = 0;

protected:
    void DrawElement(CDC* pDC, int index, const CRect& rect) override;
};

class CChartStandardTypesPage : public CDialog {
public:
    enum { IDD = 16205 };
    explicit CChartStandardTypesPage(CWnd* parent = nullptr);
    ~CChartStandardTypesPage() override;
    void SetChart(IQVChart* chart);
    // The chart's own type and sub-type; 0 without a chart.
    int ReinitDialog();
    int ReinitDialog(int type, int subType);
    CTypesGrid& Grid() { return m_grid; }
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnTypeChanged();
    void OnSubTypeChanged(int element);
    void ShowDescription(int element);

    IQVChart* m_chart = nullptr;
    CTypesGrid m_grid;
    const UINT* m_descriptions = nullptr;
    int m_descriptionCount = 0;
};

class CChartCustomTypesPage : public CDialog {
public:
    enum { IDD = 16206 };
    explicit CChartCustomTypesPage(CWnd* parent = nullptr);
    ~CChartCustomTypesPage() override;
};
