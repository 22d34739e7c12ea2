// The font name and size boxes of the command bars: a chosen value goes into the main frame's
// editing data and onto the grid's selection.
#pragma once

#include "support/qvtool/commandbars/ControlComboBox.h"

#include <string_view>

class CSFrameData;

class CSFontSizeComboBox : public CXTPControlSizeComboBox {
    DECLARE_DYNCREATE(CSFontSizeComboBox)
public:
    CSFontSizeComboBox();
    ~CSFontSizeComboBox() override;
    // The drop-down opens: the list is filled once from string 10164 (when the box sits on a
    // command bar), then the entry equal to the edit text is selected.
    void OnSetPopup(BOOL popup);
    // Opening the drop-down: the list as OnSetPopup makes it, then the toolkit's drop-down.
    void OnClick(BOOL bKeyboard, CPoint pt) override;
    // The chosen or typed size (1 to 254 points, halves and other fractions kept) becomes the
    // frame's size and goes on the selection; any other text gets a message and changes nothing.
    void OnSelChanged();
    // The frame's size shown (8.5 as 8.5): 255 (sizes differ) empties the box.
    static void ShowSize(CXTPControlComboBox& box, BYTE size, BYTE twentieths = 0);
};

class CSFontNameComboBox : public CXTPControlFontComboBox {
    DECLARE_DYNCREATE(CSFontNameComboBox)
public:
    CSFontNameComboBox();
    ~CSFontNameComboBox() override;
    // The chosen face, when the application's font list has it, becomes the frame's font and
    // goes on the selection; another name beeps.
    void OnSelChanged();
    // Entries compare by their texts, case ignored.
    static int CompareItems(std::u16string_view a, std::u16string_view b);
    // The index of the face in the application's font list (case ignored); -1 when absent.
    static int FindFontIndexByName(std::u16string_view face);
};

// The editing data of the main window's frame; null when the main window carries none.
CSFrameData* MainFrameData();
