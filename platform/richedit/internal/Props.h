// The character and paragraph formats as the text store keeps them: every attribute holds a
// value (no masks), and records convert to and from them by their masks.
#pragma once

#include "platform/richedit/public/RichEdit.h"
#include "platform/win/CodePage.h"

#include <array>
#include <string_view>

namespace qvre {

struct CharProps {
    DWORD effects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR; // CFE_ bits, sub/superscript and the auto colours
    LONG height = 200;                                 // twips
    LONG offset = 0;
    COLORREF color = 0;
    BYTE charSet = DEFAULT_CHARSET;
    BYTE pitchAndFamily = 0;
    std::array<WCHAR, LF_FACESIZE> face{u'A', u'r', u'i', u'a', u'l'};
    WORD weight = FW_NORMAL;
    SHORT spacing = 0;
    COLORREF backColor = 0;
    LCID lcid = 0x0409;
    SHORT style = 0;
    WORD kerning = 0;
    BYTE underlineType = 0;
    BYTE animation = 0;
    BYTE revAuthor = 0;

    bool operator==(const CharProps&) const = default;
    bool Bold() const { return effects & CFE_BOLD; }
};

struct ParaProps {
    WORD numbering = 0;
    WORD effects = 0; // PFE_ bits
    LONG startIndent = 0;
    LONG rightIndent = 0;
    LONG offset = 0;
    WORD alignment = PFA_LEFT;
    SHORT tabCount = 0;
    std::array<LONG, MAX_TAB_STOPS> tabs{};
    LONG spaceBefore = 0;
    LONG spaceAfter = 0;
    LONG lineSpacing = 0;
    SHORT style = 0;
    BYTE lineSpacingRule = 0;
    BYTE outlineLevel = 0;
    WORD shadingWeight = 0;
    WORD shadingStyle = 0;
    WORD numberingStart = 1;
    WORD numberingStyle = 0;
    WORD numberingTab = 0;
    WORD borderSpace = 0;
    WORD borderWidth = 0;
    WORD borders = 0;

    bool operator==(const ParaProps&) const = default;
};

// The mask bits a record of that size carries; 0 for a size that is refused.
DWORD CharMaskForSize(UINT cbSize);
DWORD ParaMaskForSize(UINT cbSize);

// Applies what the record's mask names, within what its size carries. A record of a refused
// size changes nothing.
void ApplyCharFormat(CharProps& p, const CHARFORMATW& cf);
void ApplyParaFormat(ParaProps& p, const PARAFORMAT& pf);

// Fills every field the record's size carries; dwMask becomes `mask` within that size.
void ReadCharFormat(const CharProps& p, CHARFORMATW& cf, DWORD mask);
void ReadParaFormat(const ParaProps& p, PARAFORMAT& pf, DWORD mask);

// The mask bits whose attributes differ.
DWORD CharDiff(const CharProps& a, const CharProps& b);
DWORD ParaDiff(const ParaProps& a, const ParaProps& b);

// The face as a string view (up to its terminating zero).
std::u16string_view FaceOf(const CharProps& p);
void SetFace(CharProps& p, std::u16string_view face);

} // namespace qvre
