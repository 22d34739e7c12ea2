// The graphics and image component: its classes, interfaces, records and constants. Callers
// create the classes by class id through COM; the server module registers them.
#pragma once

#include "support/graphics/public/DrawingTypes.h"

// ---- class ids ----
inline constexpr CLSID CLSID_QVGraphics = qvcom::ParseGuidLiteral("678D7C72-29DE-4786-B575-49FDFB0CFF0F");
inline constexpr CLSID CLSID_QVSurface = qvcom::ParseGuidLiteral("E7E79430-BD08-4305-AC3F-A44124AA758D");
inline constexpr CLSID CLSID_QVImageSource = qvcom::ParseGuidLiteral("88E1D35C-6A39-47B6-90DE-CA81E6F78646");
inline constexpr CLSID CLSID_QVMetaFile = qvcom::ParseGuidLiteral("B09D114A-A309-495D-911B-51A32D26E839");
inline constexpr CLSID CLSID_QVImage = qvcom::ParseGuidLiteral("C511C8F3-CC06-4AAC-A918-08FE81A6A9C3");

// ---- constants ----
// IGraphics::SetHDC: record an enhanced metafile instead of drawing on a DC.
#define QVGRAPHICS_RECORD_HDC ((HDC)(LONG_PTR)-1)
// IGraphics::GetDC flags.
#define QVGDC_DRAW 0x0               // the DC under the current transform (drawing units)
#define QVGDC_REFERENCE 0x2          // the DC in viewport device units
#define QVGDC_METAFILE 0x80000000u   // ends a recording and hands over its HENHMETAFILE
// Attribute of the graphics object's own set: 1 while drawing only measures (nothing is painted).
#define QVGRAPHICS_ATTR_MEASURING 0x10000000

// Image types of the pool (SaveImageBits, SavePatternBits, IMGINFO::nType).
#define QVIMAGE_ASSTORED 0
#define QVIMAGE_PNG 1
#define QVIMAGE_JPEG 2
#define QVIMAGE_EMF 3
#define QVIMAGE_WMF 4
#define QVIMAGE_BMP 5
#define QVIMAGE_GIF 6
#define QVIMAGE_TIFF 7
#define QVIMAGE_PCX 8
#define QVIMAGE_TGA 9
// Categories of pool images (AddFileImage, Enum).
#define QVIMAGE_CAT_PICTURE 0x100
#define QVIMAGE_CAT_TEXTURE 0x200
// AddFileImage: the low 16 bits are the caller's kind of picture rather than plain categories.
#define QVIMAGE_TYPED 0x10000
// The first id of the pool's own textures (category QVIMAGE_CAT_TEXTURE).
#define QVIMAGE_FIRST_TEXTURE_ID 48

// tagIMAGEOBJECT::type
#define QVIMAGEOBJECT_SURFACE 1
#define QVIMAGEOBJECT_METAFILE 3

struct ISurface;
struct IMetaFile;
struct IEnumSourceImages;

typedef struct tagIMGINFO {
    ULONG cb;      // size of the record the caller gives: at least 12
    LONG nWidth;   // pixels
    LONG nHeight;
    LONG nType;    // QVIMAGE_* of the stored picture (written when cb is at least 16)
} IMGINFO;

// A borrowed pointer: valid while the image stays in the pool; the caller adds no reference.
typedef struct tagIMAGEOBJECT {
    LONG type;
    union {
        IUnknown* pUnk;
        ISurface* pSurface;
        IMetaFile* pMetaFile;
    };
} IMAGEOBJECT;

// ---- IGraphics ----
// Paints paths under a transform and a viewport onto a DC (or records an enhanced metafile).
// The object also answers IAttributeSet: its own attributes, consulted after the current set.
struct IGraphics : IUnknown {
    STDMETHOD(PushTransform)() PURE;
    // S_FALSE on an empty stack.
    STDMETHOD(PopTransform)() PURE;
    STDMETHOD(GetTransform)(_tagMatrix_i* pMatrix) PURE;
    // bLR 1: current := matrix · current; 0: current := current · matrix. The third column
    // (m2, m5) carries mirror flags, never a perspective.
    STDMETHOD(ModifyTransform)(const _tagMatrix_i* pMatrix, LONG bLR) PURE;
    STDMETHOD(PushAttributes)() PURE;
    STDMETHOD(PopAttributes)() PURE;
    STDMETHOD(SetAttributes)(IAttributeSet* pSet) PURE;
    STDMETHOD(ClearPath)() PURE;
    STDMETHOD(AddPath)(IAttributeSet* pSet) PURE;
    STDMETHOD(CreateSubpath)(float x, float y) PURE;
    // flags 1: the edge is outlined; 0: it only bounds the fill.
    STDMETHOD(PutLineSegment)(float x, float y, LONG flags) PURE;
    STDMETHOD(PutBezierSegment)(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags) PURE;
    STDMETHOD(CloseSubpath)() PURE;
    STDMETHOD(Draw)() PURE;
    STDMETHOD(ToolDraw)() PURE;
    // Null detaches; QVGRAPHICS_RECORD_HDC starts an enhanced-metafile recording.
    STDMETHOD(SetHDC)(HDC hdc) PURE;
    STDMETHOD(SetupViewportEx)(const RECT* prcDevice, const _tagAARect_i* prcLogical) PURE;
    // units: device pixels per point, for line widths and offsets given in points.
    STDMETHOD(SetupViewportExU)(const _tagAARect_i* prcDevice, const _tagAARect_i* prcLogical, float units) PURE;
    STDMETHOD(LoadIdentity)() PURE;
    STDMETHOD(GetViewportScale)(_tagMatrix_i* pMatrix) PURE;
    STDMETHOD(GetDC)(DWORD flags, HDC* phdc) PURE;
    STDMETHOD(ReleaseDC)(HDC hdc) PURE;
    // pColors: the scheme's entries (0x00BBGGRR) that 0x08000000 + index refers to.
    STDMETHOD(SetColorScheme)(const LONG* pColors, LONG flags) PURE;
    STDMETHOD(SetUserData)(LONG_PTR data) PURE;
    STDMETHOD(GetUserData)(LONG_PTR* pData) PURE;
};
QV_DECLARE_INTERFACE_IID(IGraphics, "397441CF-97D4-4F95-A524-86D03D48EC88");

// ---- ISurface ----
// An off-screen 32-bit raster with a DC.
struct ISurface : IUnknown {
    // E_INVALIDARG for a negative size; the pixels start white.
    STDMETHOD(CreateSurface32)(LONG width, LONG height) PURE;
    STDMETHOD(ClearSurface)(COLORREF color) PURE;
    STDMETHOD(Width)(LONG* pWidth) PURE;
    STDMETHOD(Height)(LONG* pHeight) PURE;
    STDMETHOD(GetDC)(HDC* phdc) PURE;
    STDMETHOD(ReleaseDC)(HDC hdc) PURE;
    // A packed bottom-up 32-bit DIB (BITMAPINFOHEADER, then the rows); writes to it reach the
    // surface at UnlockBits.
    STDMETHOD(LockBits)(BYTE** ppPackedDib) PURE;
    STDMETHOD(UnlockBits)() PURE;
    // Source width and height -1, -1: the whole surface.
    STDMETHOD(StretchDIBits)(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                             LONG cySrc) PURE;
    STDMETHOD(StretchBlt)(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                          DWORD rop, LONG stretchMode) PURE;
    // Stretches a rectangle of pSource into a rectangle of this surface.
    STDMETHOD(Stretch)(ISurface* pSource, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                       LONG cySrc) PURE;
    // The picture format follows the extension (.png .bmp .dib .jpg .jpeg .emf).
    STDMETHOD(SaveFile)(BSTR fileName) PURE;
    // Colours as 0x00RRGGBB.
    STDMETHOD(ReplaceColor)(DWORD oldColor, DWORD newColor) PURE;
};
QV_DECLARE_INTERFACE_IID(ISurface, "23E0DE46-B727-4885-957A-A83BA2AB9306");

// ---- IMetaFile ----
struct IMetaFile : IUnknown {
    // Shows a copy of the metafile; the caller keeps its handle.
    STDMETHOD(AttachHandle)(HENHMETAFILE hemf) PURE;
    // Replaces colour pair by pair (0x00BBGGRR) in the metafile's records.
    STDMETHOD(Recolor)(LONG count, const COLORREF* oldColors, const COLORREF* newColors) PURE;
};
QV_DECLARE_INTERFACE_IID(IMetaFile, "C7F20E47-57BE-4344-BC3A-B83365D35132");

// ---- IEnumSourceImages ----
struct IEnumSourceImages : IUnknown {
    STDMETHOD(Next)(ULONG celt, LONG* rgIds, ULONG* pcFetched) PURE;
    STDMETHOD(Skip)(ULONG celt) PURE;
    STDMETHOD(Reset)() PURE;
    STDMETHOD(Clone)(IEnumSourceImages** ppEnum) PURE;
};
QV_DECLARE_INTERFACE_IID(IEnumSourceImages, "874BDBD5-3FB6-480A-BD1F-DC5FE0C92CE0");

// ---- IImageSource ----
// The image pool: one store for the process behind every pool object. Ids stay valid for the
// process and are never reused.
struct IImageSource : IUnknown {
    // Reads the whole file at once; a file that is not a readable picture adds nothing.
    STDMETHOD(AddFileImage)(BSTR fileName, LONG categories, LONG* pId) PURE;
    STDMETHOD(GetImageInfo)(LONG id, IMGINFO* pInfo) PURE;
    STDMETHOD(LockImage)(LONG id, LONG bLock) PURE;
    // *ppBits from CoTaskMemAlloc, freed by the caller.
    STDMETHOD(SaveImageBits)(LONG id, LONG imageType, LONG* pActualType, LONG* pSize, BYTE** ppBits) PURE;
    // format 0: the first picture format on the clipboard.
    STDMETHOD(PasteImage)(UINT format, LONG* pId) PURE;
    STDMETHOD(FastGetImage)(LONG id, IMAGEOBJECT* pObject) PURE;
    // categories 0 keeps the source's.
    STDMETHOD(CloneImage)(LONG id, BSTR name, LONG categories, LONG* pNewId) PURE;
    STDMETHOD(AddMetaFileImage)(BSTR name, IMetaFile* pMetaFile, LONG* pId) PURE;
    // IQVImage or IPicture of a copy of the image.
    STDMETHOD(GetImage)(LONG id, REFIID riid, void** ppv) PURE;
    // Ids of the images with a category in the mask, in id order; mask 0: every image.
    STDMETHOD(Enum)(LONG categoryMask, IEnumSourceImages** ppEnum) PURE;
    // Session notice: (0, 0) a program starts, (1, 0) it ends.
    STDMETHOD(__lock)(LONG flags, LONG param) PURE;
};
QV_DECLARE_INTERFACE_IID(IImageSource, "F7E1A93D-3312-4786-B4D2-AEFDE0470222");

struct IImageSource_SavePatternBits : IImageSource {
    // A pattern image drawn in the foreground (its set pixels) and background colours.
    STDMETHOD(SavePatternBits)(LONG id, LONG imageType, COLORREF foreground, COLORREF background, LONG* pActualType,
                               LONG* pSize, BYTE** ppBits) PURE;
};
QV_DECLARE_INTERFACE_IID(IImageSource_SavePatternBits, "045DFF49-DF05-4CBE-8A4A-95DDBF358FF0");

// ---- IQVImage ----
// The picture object: one raster or metafile picture, loaded, saved and exchanged as a DIB.
struct IQVImage : IDispatch {
    // A negative result when the file is not a readable picture (the picture is unchanged).
    STDMETHOD(Load)(BSTR fileName) PURE;
    // A packed DIB (header, colours, rows) in the string's bytes; null without a picture.
    STDMETHOD(GetDIB)(BSTR* pDib) PURE;
    STDMETHOD(SetDib)(BSTR dib) PURE;
    STDMETHOD(get_Height)(LONG* pHeight) PURE;
    STDMETHOD(get_Width)(LONG* pWidth) PURE;
    // The format follows the extension.
    STDMETHOD(SaveAs)(BSTR fileName) PURE;
    STDMETHOD(get_KeepAspect)(LONG* pValue) PURE;
    STDMETHOD(put_KeepAspect)(LONG value) PURE;
    STDMETHOD(get_StretchToFit)(LONG* pValue) PURE;
    STDMETHOD(put_StretchToFit)(LONG value) PURE;
    STDMETHOD(get_EnlargeToFit)(LONG* pValue) PURE;
    STDMETHOD(put_EnlargeToFit)(LONG value) PURE;
    STDMETHOD(get_BackColor)(COLORREF* pColor) PURE;
    STDMETHOD(put_BackColor)(COLORREF color) PURE;
    STDMETHOD(SetLocaleID)(LONG lcid) PURE;
    // A file-dialog filter ("text|patterns|…||") of the formats the object reads and writes.
    STDMETHOD(GetSaveString)(BSTR* pFilter) PURE;
    // Resamples the picture to the size in pixels.
    STDMETHOD(ResizeImage)(LONG width, LONG height) PURE;
};
QV_DECLARE_INTERFACE_IID(IQVImage, "CC8D8EF6-B9F0-407B-830F-877ECB39D14C");
