// The OLE picture object: IPicture over a GDI bitmap or enhanced metafile, made by
// OleCreatePictureIndirect or read by OleLoadPicture.
#pragma once

#include "platform/com/ObjIdl.h"

// Picture handles are GDI handles, so they are pointer-sized here.
typedef ULONG_PTR OLE_HANDLE;
typedef LONG OLE_XPOS_HIMETRIC;
typedef LONG OLE_YPOS_HIMETRIC;
typedef LONG OLE_XSIZE_HIMETRIC;
typedef LONG OLE_YSIZE_HIMETRIC;

#define PICTYPE_UNINITIALIZED (-1)
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1
#define PICTYPE_METAFILE 2
#define PICTYPE_ICON 3
#define PICTYPE_ENHMETAFILE 4

#define PICTURE_SCALABLE 0x1
#define PICTURE_TRANSPARENT 0x2

// Standard dispatch ids of control properties and methods.
#define DISPID_BACKCOLOR (-501)
#define DISPID_BORDERSTYLE (-504)
#define DISPID_FORECOLOR (-513)
#define DISPID_ABOUTBOX (-552)

#define CTL_E_INVALIDPICTURE MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 481)

typedef struct tagPICTDESC {
    UINT cbSizeofstruct; // sizeof(PICTDESC)
    UINT picType;
    union {
        struct {
            HBITMAP hbitmap;
            HPALETTE hpal;
        } bmp;
        struct {
            HMETAFILE hmeta;
            int xExt;
            int yExt;
        } wmf;
        struct {
            HICON hicon;
        } icon;
        struct {
            HENHMETAFILE hemf;
        } emf;
    };
} PICTDESC, *LPPICTDESC;

struct IPicture : IUnknown {
    STDMETHOD(get_Handle)(OLE_HANDLE* pHandle) PURE;
    STDMETHOD(get_hPal)(OLE_HANDLE* phPal) PURE;
    STDMETHOD(get_Type)(SHORT* pType) PURE;
    STDMETHOD(get_Width)(OLE_XSIZE_HIMETRIC* pWidth) PURE;
    STDMETHOD(get_Height)(OLE_YSIZE_HIMETRIC* pHeight) PURE;
    // Draws the source rectangle (HIMETRIC, y counting up from the picture's bottom; a negative
    // height draws the picture upright) into (x, y, cx, cy) of the DC.
    STDMETHOD(Render)(HDC hDC, LONG x, LONG y, LONG cx, LONG cy, OLE_XPOS_HIMETRIC xSrc, OLE_YPOS_HIMETRIC ySrc,
                      OLE_XSIZE_HIMETRIC cxSrc, OLE_YSIZE_HIMETRIC cySrc, LPCRECT pRcWBounds) PURE;
    STDMETHOD(set_hPal)(OLE_HANDLE hPal) PURE;
    STDMETHOD(get_CurDC)(HDC* phDC) PURE;
    STDMETHOD(SelectPicture)(HDC hDCIn, HDC* phDCOut, OLE_HANDLE* phBmpOut) PURE;
    STDMETHOD(get_KeepOriginalFormat)(BOOL* pKeep) PURE;
    STDMETHOD(put_KeepOriginalFormat)(BOOL keep) PURE;
    STDMETHOD(PictureChanged)() PURE;
    STDMETHOD(SaveAsFile)(IStream* pStream, BOOL fSaveMemCopy, LONG* pCbSize) PURE;
    STDMETHOD(get_Attributes)(DWORD* pDwAttr) PURE;
};
typedef IPicture* LPPICTURE;
QV_DECLARE_INTERFACE_IID(IPicture, "7BF80980-BF32-101A-8BBB-00AA00300CAB");

// Bitmaps and enhanced metafiles (PICTYPE_NONE gives an empty picture); with fOwn the picture
// deletes its handle when released. E_INVALIDARG for a bad description, E_NOTIMPL for icons and
// old-style metafiles.
HRESULT OleCreatePictureIndirect(LPPICTDESC lpPictDesc, REFIID riid, BOOL fOwn, LPVOID* lplpvObj);
// A picture read from the stream's current position: lSize bytes, or up to the stream's end for
// 0. Bitmap (.bmp) and enhanced metafile (.emf) files; CTL_E_INVALIDPICTURE for anything else or
// a damaged file, E_OUTOFMEMORY past 64 MB. fRunmode is ignored.
HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
