// The scale pages: the value axis' minimum, maximum and units, each automatic or typed, written
// to the axis at once (then WM_USER + 1006 to the parent and Update to the axis); and the
// category axis' page, which keeps its axis only.
#pragma once

#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/mfcui/Dialog.h"

class CChartScaleY : public CDialog {
public:
    enum { IDD = 16216 };
    explicit CChartScaleY(CWnd* parent = nullptr);
    ~CChartScaleY() override;
    void SetAxis(IQVChartAxis* axis);
    // 0 without an axis, else shows it and returns 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    // A value as the page shows it: whole numbers without decimals, else "%g".
    static CString ValueText(double value);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void OnAuto(int row);
    void OnValueChanged(int row);
    IQVChartAxis* m_axis = nullptr;
};

class CChartScaleXPage : public CDialog {
public:
    enum { IDD = 16217 };
    explicit CChartScaleXPage(CWnd* parent = nullptr);
    ~CChartScaleXPage() override;
    void SetAxis(IQVChartAxis* axis);
    int ReinitDialog() { return m_axis ? 1 : 0; }

private:
    IQVChartAxis* m_axis = nullptr;
};
