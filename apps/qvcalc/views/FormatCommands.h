// The commands that change one attribute of the selected cells: font style, size steps, the
// frame's font, size and colours, alignment, wrap, protection and display flags, single-side
// borders and no border, with their check marks and enabling.
#pragma once

#include "platform/win/WinDef.h"

#include <string_view>

class CSFormat;
class CSSpreadView;
class CXTPControl;

enum : UINT {
    ID_S_FONT_BOLD = 37095,
    ID_S_FONT_ITALIC = 37096,
    ID_S_FONT_UNDERLINE = 37097,
    ID_S_FONT_STRIKEOUT = 37098,
    ID_S_HALIGN_LEFT = 37099,
    ID_S_HALIGN_CENTER = 37100,
    ID_S_HALIGN_RIGHT = 37101,
    ID_S_VALIGN_TOP = 37102,
    ID_S_VALIGN_CENTER = 37103,
    ID_S_VALIGN_BOTTOM = 37104,
    ID_S_WRAP = 37105,
    ID_S_LOCK = 37108,
    ID_S_HIDE = 37109,
    ID_S_EDITSOURCE = 37023,
    ID_S_FORMAT_HIDEERROR = 37132,
    ID_S_FORMAT_HIDEZERO = 37133,
    ID_S_FORMAT_FONT_SIZE_INCREASE = 37123,
    ID_S_FORMAT_FONT_SIZE_DECREASE = 37124,
    ID_S_FORMAT_BORDER_LEFT = 37126,
    ID_S_FORMAT_BORDER_TOP = 37127,
    ID_S_FORMAT_BORDER_RIGHT = 37128,
    ID_S_FORMAT_BORDER_BOTTOM = 37129,
    ID_S_FORMAT_BORDER_NOBORDER = 37242,
    ID_FONT_BOLD = 42007,
    ID_FONT_ITALIC = 42008,
    ID_FONT_UNDERLINE = 42009,
    ID_FONT_STRIKE = 42011,
    ID_PARA_LEFT = 42015,
    ID_PARA_CENTER = 42014,
    ID_PARA_RIGHT = 42013,
    ID_PREZ_VERTICAL_TOP = 40266,
    ID_PREZ_VERTICAL_CENTER = 40267,
    ID_PREZ_VERTICAL_BOTTOM = 40265,
    ID_FONT_SIZE_PLUS = 42039,
    ID_FONT_SIZE_MINUS = 42040,
    ID_FONTNAME_COMBO = 42307,
    ID_FONTSIZE_COMBO = 42308,
    ID_S_TEXT_COLOR = 40064,
    ID_S_FILL_COLOR = 40208,
};

class CSFormatCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    // TRUE when the id is one of these commands (it ran, or was refused).
    static BOOL Run(CSSpreadView& view, UINT id);
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);
    static BOOL IsChecked(const CSSpreadView& view, UINT id);
    // The check mark of the toggles and alignments (0 or 1); -1 for commands that have none.
    static int CheckState(const CSSpreadView& view, UINT id);

    // The format (and an outline format for the ranges' edges) on every range of the
    // selection, each range normalised and one undo step, then the controls refreshed.
    static void ApplyFormatToSelection(CSSpreadView& view, const CSFormat& format, const CSFormat* outline);
    static void ApplyFrameFontSize(CSSpreadView& view);
    static void ApplyFrameFontName(CSSpreadView& view);
    static void ApplyFrameTextColor(CSSpreadView& view);
    static void ApplyFrameFillColor(CSSpreadView& view);
    // A size typed into the size box ("10.5" gives 10); below 1 or above 255 changes nothing.
    static BOOL ApplyTypedFontSize(CSSpreadView& view, std::u16string_view text);
    // A bar's font-name (42307) or font-size (42308) combo box executed: the face or size it
    // holds goes on the selection. Other controls, an empty face and a size below 1 point change
    // nothing; a face not in the font list beeps. A size applied sets *result to 1.
    static void ExecuteFontBox(CSSpreadView& view, UINT id, CXTPControl* control, LRESULT* result);
    // The process-wide border look the presets draw with: every side style 2, colour 0.
    static CSFormat& CurrentBorderFormat();
    // Preset 0 to 11 on every range of the selection (any other number does nothing).
    static void ApplyBorderPreset(CSSpreadView& view, int preset);
    // A thin box around every range.
    static void ApplyOutlineBorder(CSSpreadView& view);
    // The next size of the step list (string 10164) above or below; 0 when there is none.
    static int NextFontSize(int current, bool larger);
};
