// CSCellFormatDialog: the Format Cells sheet. It is loaded with the common format of what is
// formatted and the mask of attributes whose values differ, and gives back a format holding
// only what the user set or touched plus the inner borders of a range.
#pragma once

#include "apps/qvcalc/formatdlg/AlignmentPage.h"
#include "apps/qvcalc/formatdlg/BorderPage.h"
#include "apps/qvcalc/formatdlg/CellPages.h"
#include "apps/qvcalc/formatdlg/FontPage.h"
#include "apps/qvcalc/formatdlg/NumberPage.h"
#include "support/qvcells/CTX.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

class CCCellValue;
class CCNumberFormat;
namespace cells {
class CTX;
}

// Page set bits.
enum : int {
    CSPAGE_BORDER = 0x01,
    CSPAGE_ALIGNMENT = 0x02,
    CSPAGE_ATTRIBUTES = 0x04,
    CSPAGE_FONT = 0x08,
    CSPAGE_FILL = 0x10,
    CSPAGE_NUMBER = 0x20,
    CSPAGE_ALL = -1,
};

class CSCellFormatDialog : public CXHelpPropertySheet {
public:
    CSCellFormatDialog(UINT caption, cells::CTX* ctx, CWnd* parent, int pageSet);
    ~CSCellFormatDialog() override;

    // Fills every page from the format; mixed holds the attributes that differ.
    void LoadFormat(DWORD mixed, const CSFormat& format, const CCCellValue& sample);
    // Fills the pages from a named style (its fill counts as chosen).
    void LoadStyle(const CSFormat& style);
    // The pages' state: the result holds what is set or touched, inner the inner borders.
    void ExtractFormat(CSFormat& result, CSFormat& inner, CCNumberFormat& scratch);
    // Whether an inner format carries an edge style worth applying.
    static bool HasInnerBorders(const CSFormat& inner);

    // The page active when a sheet last closed, process-wide; tests reset it.
    static int& LastPageIndex();
    static void ResetRememberedChoicesForTesting() { LastPageIndex() = 0; }

    CSNumberPage& NumberPage() { return m_number; }
    CSAlignmentPage& AlignmentPage() { return m_alignment; }
    CSFontPage& FontPage() { return m_font; }
    CSBorderPage& BorderPage() { return m_border; }
    CSCellColorPage& FillPage() { return m_fill; }
    CSCellAttributesPage& AttributesPage() { return m_attributes; }
    int GetPageSet() const { return m_pageSet; }

    BOOL OnInitDialog() override;
    BOOL DestroyWindow() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // A sheet opened without a context (a pivot style) reads numbers in the user's locale.
    cells::CTX m_ownContext;
    CSNumberPage m_number;
    CSAlignmentPage m_alignment;
    CSFontPage m_font;
    CSBorderPage m_border;
    CSCellColorPage m_fill;
    CSCellAttributesPage m_attributes;
    int m_pageSet;
    const CSFormat* m_format = nullptr;
    DWORD m_mixed = 0;
    cells::CTX* m_ctx;
};
