// CPColorSchemeSheet's state and handlers: pick one of the standard schemes, delete one, or make
// a scheme colour by colour and add it to the list. The sheet ends with IDOK (all slides) or
// 12321 (the selected slides) and leaves the chosen scheme in `m_result`. The windows (17184,
// 17185) come with their templates.
#pragma once

#include "apps/qvshow/doc/Settings.h"

class CPColorSchemes;

class CPColorSchemeSheet {
public:
    enum : int { kStandardPage = 0, kCustomPage = 1 };
    enum : INT_PTR { kApplyToSelection = 12321 };

    // A scheme not in the list starts the custom page with its colours.
    CPColorSchemeSheet(CPColorSchemes& standard, const CPColorScheme& current, int startPage = kStandardPage);

    // The standard grid: a cell chosen (clamped to the last scheme); arrow keys move within it.
    void OnSelectCell(int cell);
    // Deletes the selected scheme; false (message 17316, the selection back to 0) when it is the
    // only one or the selection lies outside the list.
    bool OnDelete();
    // The custom page shown: the working scheme follows the standard selection unless custom.
    void OnActivateCustom();
    // A swatch's colour changed: the working scheme takes it; adding becomes possible.
    void OnSwatchColor(int index, COLORREF color);
    // Adds the working scheme to the list when no equal one is there; adding is then off.
    void OnAdd();
    // OK or 12321 on the active page: the result scheme.
    INT_PTR OnFinish(INT_PTR button);

    CPColorSchemes& m_standard;
    CPColorScheme m_working;
    CPColorScheme m_result;
    bool m_custom = false;
    bool m_canAdd = false;
    int m_selected = 0;
    int m_page = kStandardPage;
};
