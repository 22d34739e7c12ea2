// CSBrowseForArgs: the dialog in which the arguments of one function are typed, one row per
// argument built from the function's description string; a row's "..." button collapses the
// dialog to that row so that a range is picked in the sheet.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <vector>

class CSFrameData;

enum : UINT {
    IDD_S_FUNCTION_ARGS = 11335,
    IDC_S_ARGS_PREVIEW = 1261,
    IDC_S_ARGS_DESCRIPTION = 1262,
    IDC_S_ARGS_NAME = 1263,
};

class CSBrowseForArgs : public CXHelpDialog {
    DECLARE_DYNAMIC(CSBrowseForArgs)
public:
    CSBrowseForArgs(CWnd* parent, UINT stringId);
    ~CSBrowseForArgs() override;

    // Control ids of row i: the first ten rows 1407/1417/1427 + i, later rows a block of their
    // own (1500, 1600, 1700 + i - 10) that works alike.
    static UINT BoxId(int row) { return row < 10 ? UINT(1407 + row) : UINT(1500 + row - 10); }
    static UINT ButtonId(int row) { return row < 10 ? UINT(1417 + row) : UINT(1600 + row - 10); }
    static UINT LabelId(int row) { return row < 10 ? UINT(1427 + row) : UINT(1700 + row - 10); }

    // Reads the description and builds the rows; FALSE when the function takes no arguments
    // (the formula is ready then).
    BOOL BuildRows();
    // "= NAME (a; b)" from the boxes, with the engine's list separator.
    std::u16string BuildFormula() const;
    const std::u16string& GetFormula() const { return m_formula; }
    int GetArgumentCount() const { return m_count; }
    BOOL IsCollapsed() const { return m_collapsed; }
    // Collapses to the row (its box becomes the frame's picking target) or expands again.
    void ToggleRow(int row);
    void SetFrameData(CSFrameData* data) { m_frameData = data; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void AddRow(int row, const std::u16string& name);
    RECT ItemRect(UINT id) const;
    void MoveItem(UINT id, int dy);

    UINT m_stringId;
    int m_count = 0;
    HFONT m_font = nullptr;
    std::vector<std::pair<HWND, RECT>> m_remembered;
    SIZE m_collapsedSize{0, 0};
    RECT m_savedRect{0, 0, 0, 0};
    BOOL m_collapsed = FALSE;
    std::u16string m_formula;
    CSFrameData* m_frameData = nullptr;
};
