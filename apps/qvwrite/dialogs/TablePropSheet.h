// The table properties sheet: a border page (one line: type, width, colour; the sides of the
// selected cells that get it) and a cells page (inner margins and background), each able to
// widen its change to the whole table. The command applies the result.
#pragma once

#include "apps/qvwrite/dialogs/MsrEdit.h"
#include "apps/qvwrite/dialogs/PictureButtons.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "libs/qvctrls/colour/ColourPicker.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>
#include <memory>
#include <vector>

class CTableItem;
class CTextBody;
class CWTableCellBackground;

// What the command hands the border page: the first selected cell's left line.
struct TableBorderInput {
    COLORREF colour = 0;
    int type = 0;
    int width = 0;
    CTextBody* body = nullptr;
    CWQVImage* picture = nullptr;
};

// Band height in pixels of a line type in the preview (0 for types 0 to 4).
int TableLineBandHeight(int type);

// The 33 line types, each drawn with the sample line.
class CWBorderStyleListBox : public CListBox {
public:
    CWBorderStyleListBox();
    ~CWBorderStyleListBox() override;
    void DrawItem(LPDRAWITEMSTRUCT dis);
    void MeasureItem(LPMEASUREITEMSTRUCT mis);
    TableBorderLine m_sample;
    int m_nLastSel = -1;
};

// The 31 cell backgrounds: 18 shadings, 12 textures and a picture; the list holds one reference
// to each.
class CWCellBkgrndListBox : public CListBox {
public:
    static constexpr int Count = 31;
    CWCellBkgrndListBox();
    ~CWCellBkgrndListBox() override;
    void DrawItem(LPDRAWITEMSTRUCT dis);
    void MeasureItem(LPMEASUREITEMSTRUCT mis);
    // Replaces item i (the list holds a reference of its own).
    void SetBackground(int i, CWTableCellBackground* background);
    CWTableCellBackground* Background(int i) const { return m_items[size_t(i)]; }
    std::array<CWTableCellBackground*, Count> m_items{};
    int m_nLastSel = -1;
};

class CWTableBorderOption : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14147 };
    // The side buttons: all on, left and right, left, right, all off, top and bottom, top, bottom.
    static constexpr int ButtonIds[8] = {55509, 55515, 55511, 55514, 55513, 55516, 55510, 55512};
    static constexpr UINT ButtonImages[8] = {14258, 14265, 14261, 14263, 14259, 14264, 14260, 14262};

    explicit CWTableBorderOption(const TableBorderInput& input);
    ~CWTableBorderOption() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void PressButton(int button);
    void OnLineTypeChanged();
    // The line from the list's type (0..32) and the width edit (when not negative): type, the
    // width when nonzero, the colour and, for type 32, the picture.
    TableBorderLine MakeLine();
    // The list's type and the width edit's value (0 when empty); FALSE when either is out of range.
    BOOL GetLineValues(int& type, int& width);
    // Sides in the order left, right, top, bottom.
    const std::array<int, 4>& Sides() const { return m_sides; }
    // The 150-pixel square of the preview and its four bands.
    static RECT PreviewBand(int side, int type, POINT origin);
    void DrawPreview(HDC dc);

    COLORREF m_colour;
    TableBorderInput m_input;
    CBlankMsrEdit m_width;
    CWBorderStyleListBox m_styles;
    QVComCtrl::CColourPicker m_picker;
    // Each side button's state: a press flips it, and a button that is on shows pressed in.
    std::array<int, 8> m_buttons{};
    CWPictureButtons m_pictures;
    TableBorderLine m_previewLine;
    POINT m_origin{300, 80};
    std::array<int, 4> m_sides{1, 1, 1, 1};
    int m_wholeTable = 0;
    int m_nType = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWTableCellsOption : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14149 };
    CWTableCellsOption();
    ~CWTableCellsOption() override;

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The first selected cell of the body's table (the caller finds it): margins, background
    // colours and kind; without a cell the page keeps its defaults.
    void InitFromCell(CTextBody* body, CTableItem* firstSelected);
    void OnBackgroundChanged();
    // The chosen background (not referenced for the caller), or none.
    CWTableCellBackground* GetSelectedBackground() const;

    CWCellBkgrndListBox m_list;
    QVComCtrl::CColourPicker m_first, m_second;
    COLORREF m_firstColour = RGB(255, 255, 255), m_secondColour = RGB(192, 192, 192);
    int m_nKind = 0;
    int m_margins[4] = {}; // left, top, right, bottom
    CBlankMsrEdit m_marginEdits[4];
    int m_wholeTable = 0;
    CTextBody* m_pBody = nullptr;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CWTablePropertiesSheet : public CXHelpPropertySheet {
public:
    CWTablePropertiesSheet(const TableBorderInput& input, UINT captionId = 15030);
    ~CWTablePropertiesSheet() override;
    std::unique_ptr<CWTableBorderOption> m_border;
    std::unique_ptr<CWTableCellsOption> m_cells;
};
