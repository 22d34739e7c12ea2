#include "apps/qvwrite/formats/FontObject.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"

INT CreateFontObject(CGdiObject& target, INT height, INT weight, BYTE italic, BYTE underline, BYTE strikeOut,
                     BYTE charset, BYTE quality, BYTE pitchAndFamily, const char16_t* face)
{
    HFONT font = CreateFontW(height, 0, 0, 0, weight, DWORD(italic), DWORD(underline), DWORD(strikeOut), DWORD(charset),
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DWORD(quality), DWORD(pitchAndFamily), face);
    if (!font)
        return 0;
    // A target that already holds a font refuses the new one, which then goes again.
    if (!target.Attach(font)) {
        DeleteObject(font);
        return 0;
    }
    return 1;
}
