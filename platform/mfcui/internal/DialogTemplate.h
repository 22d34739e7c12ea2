// A dialog template (DLGTEMPLATEEX) read field by field, and the dialog units its layout is
// written in: a quarter of the dialog font's average character width across, an eighth of its
// height down, as MapDialogRect converts them.
#pragma once

#include "platform/user/WinUser.h"

#include <span>
#include <string>
#include <vector>

namespace qvmfc {

struct DialogItemTemplate {
    DWORD exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::u16string cls, text;
};

struct DialogTemplate {
    DWORD exStyle = 0, style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    bool hasFont = false; // DS_SETFONT: the font below
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::u16string face;
    std::vector<DialogItemTemplate> items;
};

// FALSE for bytes that are not a whole extended template (a count or a string past the end,
// an unknown predefined class).
bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplate& out);
// The template named in the module (null: where AfxFindResourceHandle finds it); FALSE when it
// is missing or damaged.
bool LoadDialogTemplate(HINSTANCE module, LPCWSTR name, DialogTemplate& out);

// The font a dialog of the template shows its text in: the template's own (DS_SETFONT) made for
// the screen, which the caller deletes; null for the default, the GUI font the controls take
// when no font is set.
HFONT CreateDialogFont(const DialogTemplate& t);
// The base units of a font (null: the GUI font): its average letter width and its height.
SIZE DialogBaseUnits(HFONT font);
// Dialog units to pixels with those base units.
RECT DialogUnitsToPixels(const RECT& units, SIZE base);

} // namespace qvmfc
