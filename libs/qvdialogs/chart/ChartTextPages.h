// The chart text alignment page (horizontal and vertical alignment of a chart text object,
// attributes 1115 and 1116) and the chart title page, which shows an edit and writes nothing.
#pragma once

#include "libs/qvdialogs/chart/ChartServer.h"
#include "platform/mfcui/Dialog.h"
#include "support/graphics/public/DrawingTypes.h"

class CChartTextAlignPage : public CDialog {
public:
    enum { IDD = 16214 };
    explicit CChartTextAlignPage(CWnd* parent = nullptr);
    ~CChartTextAlignPage() override;
    void SetAttributeSet(IAttributeSet* set);
    // The set with a reference the caller releases; null when none.
    IAttributeSet* GetAttributeSet() const;
    // Checks the buttons of the stored alignments (values outside 0..3 check none); 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void Check(int first, LONG_PTR value);
    IAttributeSet* m_pSet = nullptr;
};

namespace QVComDlg {

class CChartTitlePage : public CDialog {
public:
    enum { IDD = 16221 };
    CChartTitlePage(IQVChartTitle* title, CWnd* parent);
    ~CChartTitlePage() override;

private:
    void SetTitle(IQVChartTitle* title);
    IQVChartTitle* GetTitle() const;
    int ReinitDialog() { return 1; }
    BOOL OnInitDialog() override { return TRUE; }
    IQVChartTitle* m_title = nullptr;
};

} // namespace QVComDlg
