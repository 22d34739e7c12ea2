// The columns page of the text properties sheet: up to six columns across the text width, each
// with its width and the gap after it, equal or free, with separator lines; a miniature preview.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

struct ColumnBlock;
class CWColumnsDialog;

// Draws the page's columns as blocks of lines on a miniature page.
class CWColumnsPreview : public CStatic {
public:
    ~CWColumnsPreview() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWColumnsDialog* m_pPage = nullptr;
};

class CWColumnsDialog : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14109 };
    static constexpr int MaxColumns = 6, MinWidth = 100, MinGap = 0, DefaultGap = 35;

    // One column of the whole width, equal widths and separator set; a null record is not written.
    CWColumnsDialog(int totalWidth, ColumnBlock* record);
    ~CWColumnsDialog() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The preview's geometry for a client rectangle: the page, the text area, each column's
    // rectangle and the x of each separator line.
    struct PreviewLayout {
        RECT page{}, text{};
        std::vector<RECT> columns;
        std::vector<int> separators;
    };
    PreviewLayout Layout(const RECT& client) const;
    void PaintPreview(HDC dc, const RECT& client) const;

    // Typed values of the two number edits, clamped and shown back when clamped.
    void OnCountChanged();
    void OnCurrentChanged();
    void OnWidthChanged();
    void OnGapChanged();
    void OnEqualChanged();

    int m_nTotal;
    ColumnBlock* m_pRecord;
    int m_nCount = 1;
    int m_nCurrent = 1;
    int m_bEqual = 1;
    int m_bSeparator = 1;
    int m_cols[MaxColumns][2] = {};
    CMsrEdit m_width, m_gap;
    CWColumnsPreview m_preview;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void WriteRecord() const;
    void SetEqualLayout(int gap);
    void ShowCurrent();
    void ShowGapControls();
    void Redraw();
    int Neighbour() const { return m_nCurrent < m_nCount ? m_nCurrent : m_nCurrent - 2; }
    bool m_bReady = false;
    bool m_bInWidth = false;
    bool m_bInGap = false;
};
