// CFontHolder: an OLE font object held for a document or control, with its GDI font.
#pragma once

#include "platform/com/OcIdl.h"
#include "platform/com/OleFont.h"
#include "platform/mfc/CString.h"

class CFontHolder {
public:
    // pNotify is kept for the caller's property notifications; the holder itself sends none.
    explicit CFontHolder(IPropertyNotifySink* pNotify = nullptr);
    ~CFontHolder();

    // A font of the description, else a copy of pFontDispAmbient's font, else 8-point
    // "MS Sans Serif".
    void InitializeFont(const FONTDESC* pFontDesc = nullptr, LPDISPATCH pFontDispAmbient = nullptr);
    // Takes over the font (the holder releases the one it had).
    void SetFont(LPFONT pNewFont);
    void ReleaseFont();
    // The font's automation face, with a reference for the caller; null without a font.
    LPFONTDISP GetFontDispatch();
    // The GDI font, owned by the font object; null without one.
    HFONT GetFontHandle();
    HFONT GetFontHandle(LONG cyLogical, LONG cyHimetric);
    BOOL GetDisplayString(CString& strValue);

    LPFONT m_pFont = nullptr;

private:
    IPropertyNotifySink* m_pNotify;
};
