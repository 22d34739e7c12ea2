// CWZoomCombo: the command bars' zoom box. Its list holds the zoom presets of string 14703; it
// shows the active view's zoom and hands a chosen or typed zoom text to that view.
// CWStyleNameComboBoxBtn: the classic bars' paragraph style box over the active view's styles.
#pragma once

#include "support/qvtool/commandbars/ControlComboBox.h"

class CWView;

class CWZoomCombo : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CWZoomCombo)
public:
    static constexpr UINT IdZoomPresets = 14703;
    static constexpr int MaxPresets = 8, MaxPresetLength = 29;

    CWZoomCombo();
    ~CWZoomCombo() override;

    // Refills the list when the control moves to another (non-null) bar.
    void SetParent(CXTPCommandBar* pParent) override;
    // Reloads the presets and the list; 0, with the list as it was, when string 14703 is missing.
    int Fill();
    // Shows the active view's zoom text; leaves alone what the user is typing. Returns 1.
    int OnUpdateControl();
    // Hands the edit text to the active view, then notifies the site.
    void OnExecute() override;

    // Splits a comma-separated text into the presets: at most eight, each cut to 29
    // characters, ending at the first empty piece.
    static void SetPresets(const CString& text);
    // Preset i, empty past the last one.
    static CString GetPreset(int i);

    // The view's zoom as text: the named mode's preset, else "n%" ("%n" in Turkish).
    static CString GetViewZoomText(const CWView& view);
    // The view's zoom from a text (CWView::SetZoomByName): nothing when it equals the last text
    // applied; a named mode's preset selects that mode; any other text is a percentage (50..400).
    static void SetViewZoomText(CWView& view, const CString& text);
};

class CWStyleNameComboBoxBtn : public CXTPControlComboBox {
    DECLARE_DYNCREATE(CWStyleNameComboBoxBtn)
public:
    CWStyleNameComboBoxBtn();
    ~CWStyleNameComboBoxBtn() override;

    // Refills the list when the control moves to another (non-null) bar.
    void SetParent(CXTPCommandBar* pParent) override;
    // The active view's style names in its order; the list stays as it was without a view.
    // Returns 1.
    int Fill();
    // Refills when the document's style list changed since (clearing its flag), then shows
    // the selection's common style (none when mixed); leaves alone what the user is typing.
    // Returns 1.
    int OnUpdateControl();
    // Applies the edit text as the active view's paragraph style, then notifies the site.
    void OnExecute() override;
};
