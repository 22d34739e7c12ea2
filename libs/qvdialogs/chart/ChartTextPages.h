// The chart text alignment page (horizontal and vertical alignment of a chart text object,
// attributes 1115 and 1116) and the chart title page, which edits the title's text.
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

    // Replaces the held title; null leaves the edit with nothing to write to.
    void SetTitle(IQVChartTitle* title);
    // The title with a reference the caller releases; null when none.
    IQVChartTitle* GetTitle() const;
    // The edit shows the title's text (empty for a title without text or no title); 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Edit 55152 lost the focus: a text that differs from the title's becomes its text, and
    // the parent is told.
    void OnTitleChanged();
    IQVChartTitle* m_title = nullptr;
};

} // namespace QVComDlg
