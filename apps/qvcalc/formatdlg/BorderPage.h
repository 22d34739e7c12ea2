// CSBorderPage: the border page of Format Cells. Per edge (inner lines, left, top, right,
// bottom) a style (0-7, 255 unchanged) and a colour (16 automatic) edited by clicking; the outer
// edges go into the result format, the inner lines into a second format. Edges left untouched
// stay unchanged, so each cell keeps its own border there.
#pragma once

#include "apps/qvcalc/frame/ColorComboBox.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>

enum : int {
    CSIDD_BORDER_PAGE = 11310,
    CSIDC_BORDER_PREVIEW = 1068,
    CSIDC_BORDER_INNER = 1069,
    CSIDC_BORDER_STYLE0 = 1070, // to 1077
    CSIDC_BORDER_COLOUR = 1078,
    CSIDC_BORDER_LEFT = 1079,
    CSIDC_BORDER_RIGHT = 1081,
    CSIDC_BORDER_TOP = 1082,
    CSIDC_BORDER_BOTTOM = 1083,
    CSIDC_BORDER_ALL_DOUBLE = 1244,
    CSIDC_BORDER_DOUBLE_LEFT = 1245,
    CSIDC_BORDER_DOUBLE_RIGHT = 1246,
    CSIDC_BORDER_DOUBLE_TOP = 1247,
    CSIDC_BORDER_DOUBLE_BOTTOM = 1248,
};

enum : BYTE { CSBORDER_UNCHANGED = 255, CSBORDER_AUTOMATIC = 16 };

class CSBorderPage : public CXHelpPropertyPage {
public:
    // Edge slots: 0 inner, then left, top, right, bottom (the record's side order).
    enum { kInner = 0, kLeft = 1, kTop = 2, kRight = 3, kBottom = 4 };

    CSBorderPage();
    ~CSBorderPage() override;

    void LoadFromFormat(const CSFormat& format, DWORD mixed);
    // The edge fields into the two formats (after the page was visited).
    void CommitEdges();
    void WriteOuterToFormat(CSFormat& result);
    void WriteInnerToFormat(CSFormat& inner);

    // What the user does (the message handlers call these; tests too).
    void Activate();
    void ClickEdge(int slot);
    void ClickStyle(int style);
    void ChooseColour(int colour);
    void ToggleAllDouble();
    void SetDouble(int slot, bool on);

    BYTE GetStyle(int slot) const { return m_style[size_t(slot)]; }
    BYTE GetColour(int slot) const { return m_colour[size_t(slot)]; }
    bool GetDouble(int slot) const { return m_double[size_t(slot)]; }
    int GetCurrentStyle() const { return m_currentStyle; }
    int GetCurrentColour() const { return m_currentColour; }
    int GetSelectedEdge() const { return m_selected; }
    // The colour picker over the palette's first 16 entries (none before initialisation).
    CSColorComboBox& ColourBox() { return m_colourBox; }
    // The length of a style sample in a button of that width: down to a multiple of 8, one
    // step less when it already is one.
    static int SampleLength(int width);
    // The drawn width of a line style (0 for none and unknown styles).
    static int LineWidth(int style);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Repaint(int id);
    void DrawButton(const DRAWITEMSTRUCT& item);
    void PaintPreview(HDC dc, const RECT& client);
    static int SlotOfControl(int id);

    CSFormat m_outer;
    CSFormat m_inner;
    std::array<BYTE, 5> m_style{};
    std::array<BYTE, 5> m_colour{};
    std::array<bool, 5> m_double{};
    bool m_allDouble = false;
    int m_currentStyle = 0;
    int m_currentColour = 0;
    int m_selected = -1;
    bool m_visited = false;
    DWORD m_mixed = 0;
    CSColorComboBox m_colourBox;
};
