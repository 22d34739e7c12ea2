// CPGridDlg (template 17189): snapping to the grid and to the slide's sides, the grid and guides
// shown, and the grid spacing, which is refused below 3 (the box then shows 3.00 and the dialog
// stays open). Without a window (no template) the spacing check still works.
#pragma once

#include "support/qvshare/dialogs/HelpDialogs.h"

#include <string>
#include <string_view>

class CPDoc;

class CPGridDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17189 };
    explicit CPGridDlg(CWnd* parent = nullptr);
    ~CPGridDlg() override;

    // True when the text (a number in the unit; 0 when it does not parse) may end the dialog;
    // otherwise `shown` is what the box shows now.
    static bool CheckSpacing(std::u16string_view text, double& spacing, std::u16string& shown);
    // The spacing as the box shows it, "%.2f".
    static std::u16string FormatSpacing(double spacing);
    // The command: the dialog filled from the document's grid and the settings; on OK the
    // values go back to them. False when cancelled (nothing changes) or without a document.
    static bool Run(CPDoc* doc, CWnd* parent = nullptr);

    // Check boxes 55151, 55152, 55156, 55158.
    int m_snapToGrid = 0, m_displayGrid = 0, m_displayGuides = 0, m_snapToSides = 0;
    double m_spacing = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // A spacing below 3 shows 3.00 and keeps the dialog open.
    void OnOK() override;
};
