// The styles dialog's words for a named style: name, formats and keyboard shortcut.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

struct StyleHead;
class GFontStyle;
class GParaStyle;

// modifiers: 1 Alt, 4 Ctrl, 2 Shift; key 0 means none.
CString DescribeShortcut(BYTE modifiers, WORD key);
// A character style (its shortcut from its head's type and code), cut to 255 units. baseName
// null: no base line.
CString DescribeCharacterStyle(const char16_t* baseName, BOOL withShortcut, const StyleHead& style,
                               const GFontStyle& format);
// A paragraph style: its name without the four-character kind prefix, the character format and,
// when asked, the paragraph format, then the shortcut; cut to 511 units.
CString DescribeParagraphStyle(const GParaStyle& para, const GFontStyle& format, const StyleHead& style,
                               BOOL withParagraph);
