// The standard OLE font object: IFont and its automation face IFontDisp over a GDI font.
#pragma once

#include "platform/com/OaIdl.h"

struct tagTEXTMETRICW;

#define DISPID_FONT_NAME 0
#define DISPID_FONT_SIZE 2
#define DISPID_FONT_BOLD 3
#define DISPID_FONT_ITALIC 4
#define DISPID_FONT_UNDER 5
#define DISPID_FONT_STRIKE 6
#define DISPID_FONT_WEIGHT 7
#define DISPID_FONT_CHARSET 8

typedef struct tagFONTDESC {
    UINT cbSizeofstruct;
    LPOLESTR lpstrName;
    CY cySize; // points × 10000
    SHORT sWeight;
    SHORT sCharset;
    BOOL fItalic;
    BOOL fUnderline;
    BOOL fStrikethrough;
} FONTDESC, *LPFONTDESC;

struct IFont : IUnknown {
    STDMETHOD(get_Name)(BSTR* pName) PURE;
    STDMETHOD(put_Name)(BSTR name) PURE;
    STDMETHOD(get_Size)(CY* pSize) PURE;
    STDMETHOD(put_Size)(CY size) PURE;
    STDMETHOD(get_Bold)(BOOL* pBold) PURE;
    STDMETHOD(put_Bold)(BOOL bold) PURE;
    STDMETHOD(get_Italic)(BOOL* pItalic) PURE;
    STDMETHOD(put_Italic)(BOOL italic) PURE;
    STDMETHOD(get_Underline)(BOOL* pUnderline) PURE;
    STDMETHOD(put_Underline)(BOOL underline) PURE;
    STDMETHOD(get_Strikethrough)(BOOL* pStrikethrough) PURE;
    STDMETHOD(put_Strikethrough)(BOOL strikethrough) PURE;
    STDMETHOD(get_Weight)(SHORT* pWeight) PURE;
    STDMETHOD(put_Weight)(SHORT weight) PURE;
    STDMETHOD(get_Charset)(SHORT* pCharset) PURE;
    STDMETHOD(put_Charset)(SHORT charset) PURE;
    // The GDI font (owned by the object; made anew after a change).
    STDMETHOD(get_hFont)(HFONT* phFont) PURE;
    STDMETHOD(Clone)(IFont** ppFont) PURE;
    STDMETHOD(IsEqual)(IFont* pFontOther) PURE;
    // Pixel height = points × cyLogical × 2540 / (72 × cyHimetric); (96, 2540) at first.
    STDMETHOD(SetRatio)(LONG cyLogical, LONG cyHimetric) PURE;
    STDMETHOD(QueryTextMetrics)(tagTEXTMETRICW* pTM) PURE;
    STDMETHOD(AddRefHfont)(HFONT hFont) PURE;
    STDMETHOD(ReleaseHfont)(HFONT hFont) PURE;
    STDMETHOD(SetHdc)(HDC hDC) PURE;
};
typedef IFont* LPFONT;
QV_DECLARE_INTERFACE_IID(IFont, "BEF6E002-A874-101A-8BBA-00AA00300CAB");

// IDispatch with the DISPID_FONT_ properties.
struct IFontDisp : IDispatch {};
typedef IFontDisp* LPFONTDISP;
QV_DECLARE_INTERFACE_IID(IFontDisp, "BEF6E003-A874-101A-8BBA-00AA00300CAB");

// E_INVALIDARG for a null description or result; the name defaults to "MS Sans Serif".
HRESULT OleCreateFontIndirect(LPFONTDESC lpFontDesc, REFIID riid, LPVOID* lplpvObj);
