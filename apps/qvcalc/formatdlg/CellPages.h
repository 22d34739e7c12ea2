// The fill colour and cell attributes pages of Format Cells.
#pragma once

#include "apps/qvcalc/formatdlg/ColorCtrl.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int {
    CSIDD_FILL_PAGE = 11330,
    CSIDC_FILL_GRID = 1243,
    CSIDC_FILL_SWATCH = 1239,
    CSIDD_ATTRIBUTES_PAGE = 11306,
    CSIDC_ATTR_PROTECTION = 1442,
    CSIDC_ATTR_LOCKED = 1020,
    CSIDC_ATTR_HIDDEN = 1023,
    CSIDC_ATTR_EDIT_SOURCE = 1024,
    CSIDC_ATTR_HIDE_ERRORS = 1025,
    CSIDC_ATTR_HIDE_ZEROS = 1026,
};

// The colour value meaning no colour.
constexpr DWORD CSCOLOR_NONE = 0xFFFFFFFFu;

class CSCellColorPage : public CXHelpPropertyPage {
public:
    CSCellColorPage();
    ~CSCellColorPage() override;

    // An RGB colour or CSCOLOR_NONE.
    DWORD colour = 0xFF0000;
    // Set once the user clicked the grid: only then is the fill applied.
    bool chosen = false;
    qvcalc::CSColorCtrl grid;

    // A click on the grid: the grid's selection read back, the colour chosen.
    void OnGridClick();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void RepaintSwatch();
};

class CSCellAttributesPage : public CXHelpPropertyPage {
public:
    CSCellAttributesPage();
    ~CSCellAttributesPage() override;

    // Mixed bits in the engine's mask positions (0x10 locked ... 0x100 hide zero values).
    void LoadFromFormat(const CCCellFormat& format, WORD mixed, bool protectionEditable = true);
    // The page's attributes into the result's engine part (see the page's rules for locked and
    // hidden while protection is not editable).
    void WriteToFormat(CCCellFormat& result);
    const CCCellFormat& Format() const { return m_format; }
    bool IsProtectionEditable() const { return m_protectionEditable; }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

private:
    void Refresh();
    void ReadBoxes();

    CCCellFormat m_format;
    bool m_visited = false;
    WORD m_mixed = 0;
    bool m_protectionEditable = true;
};
