// The font-size combo box of the command bars. It never touches a document: it asks the
// program, through notifications routed to the main window for its command id, for the font
// list (2025), the current font name (2026) and size (2027, half points), and sets a size (2028).
#pragma once

#include "support/qvtool/commandbars/ControlComboBox.h"

class CQVFontSizeComboBtn : public CXTPControlComboBox {
    DECLARE_SERIAL(CQVFontSizeComboBtn)
public:
    enum Query { QueryFontList = 2025, QueryFontName = 2026, QueryFontSize = 2027, SetFontSize = 2028 };

    // -1: a box that reports for no command.
    explicit CQVFontSizeComboBtn(int nCmdID = -1);

    int GetCmdID() const { return m_nCmdID; }
    void Copy(CXTPControl* pControl, BOOL bRecursive = FALSE) override;
    void Serialize(CArchive& ar) override;

    // Fills the list when the box moves to another bar.
    void SetParent(CXTPCommandBar* pParent) override;
    // The standard TrueType sizes when the program answers the font-list query; 0 without a
    // command id.
    int InitComboData();
    void OnExecute() override;
    // Reads the edit text as a size and asks the program to set it (a raster font's size is
    // moved to one the font has).
    void ValidateSelection();
    // The idle update: shows the program's current size ("10.5" for 21 half points, with the
    // local decimal separator) and the sizes of a newly current font.
    int OnUpdateControl();

    // The size and font last shown by any size box (shared by all of them).
    static void ResetLastShownForTesting();

    // The size a typed text stands for, in half points; 0 when it is no number. The local
    // decimal separator is read as the decimal point.
    static int ParseHalfPoints(const CString& text);
    // The text of a size in half points.
    static CString FormatHalfPoints(int halfPoints);

private:
    // Routes query nCode to the main window with pAnswer; TRUE when a handler answered.
    BOOL Query(int nCode, void* pAnswer) const;
    void FillSizes(const std::vector<int>& points);

    int m_nCmdID;
};
