// CreateFontObject: a GDI font made from a character format's attributes and attached to a
// framework font object; the text engine's display fonts are made through it.
#pragma once

#include "platform/win/WinDef.h"

class CGdiObject;

// Width, escapement, orientation and both precisions are 0; the flag bytes count as on when
// not zero. Non-zero when the new font is attached to target; 0 (target left without a handle)
// when no font was made.
INT CreateFontObject(CGdiObject& target, INT height, INT weight, BYTE italic, BYTE underline, BYTE strikeOut,
                     BYTE charset, BYTE quality, BYTE pitchAndFamily, const char16_t* face);
