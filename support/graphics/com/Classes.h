// The component's COM classes (ATL objects of the server module).
#pragma once

#include "platform/atl/AtlCom.h"
#include "support/graphics/com/Objects.h"
#include "support/graphics/render/Affine.h"
#include "support/graphics/render/PathRenderer.h"

#include <map>
#include <mutex>
#include <vector>

namespace qvgfx {

// Private: the picture behind one of our metafile objects.
struct IMetaFileData : IUnknown {
    // The shared pointer keeps the picture alive for its reader even if the metafile object is
    // released or given another picture meanwhile. A C++ object crosses this interface, so both
    // sides have to be built against the same Picture and runtime.
    virtual std::shared_ptr<const Picture> picture() = 0;
};
// A compile-time constant, so that the COM map below can name it without any start-up order to
// care about.
inline constexpr IID IID_IMetaFileData = qvcom::ParseGuidLiteral("5E8B1A57-3F0C-4C7B-9A5D-2B7C1E4F6A10");

// Replaces COLORREFs pair by pair in the colour-carrying records of EMF bytes.
std::vector<uint8_t> RecolorEmf(std::vector<uint8_t> bytes, LONG count, const COLORREF* from, const COLORREF* to);

// Other classes see just an IMetaFile pointer; they reach the picture by asking it for
// IID_IMetaFileData, which a foreign implementation of IMetaFile would refuse.
class CMetaFile : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                  public ATL::CComCoClass<CMetaFile, &CLSID_QVMetaFile>,
                  public IMetaFile,
                  public IMetaFileData {
public:
    DECLARE_REGISTRY(CMetaFile, u"QVGraphics.MetaFile.1", u"QVGraphics.MetaFile", u"Metafile picture",
                     THREADFLAGS_BOTH)
    BEGIN_COM_MAP(CMetaFile)
        COM_INTERFACE_ENTRY(IMetaFile)
        COM_INTERFACE_ENTRY_IID(IID_IMetaFileData, IMetaFileData)
    END_COM_MAP()

    STDMETHODIMP AttachHandle(HENHMETAFILE hemf) override;
    STDMETHODIMP Recolor(LONG count, const COLORREF* oldColors, const COLORREF* newColors) override;
    std::shared_ptr<const Picture> picture() override;
    // Not part of an interface: for code of this module that holds the class itself and already
    // has a finished picture.
    void setPicture(std::shared_ptr<const Picture> p);

private:
    std::mutex m_mutex;
    std::shared_ptr<const Picture> m_picture;
};

class CSurface : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                 public ATL::CComCoClass<CSurface, &CLSID_QVSurface>,
                 public ISurface {
public:
    DECLARE_REGISTRY(CSurface, u"QVGraphics.Surface.1", u"QVGraphics.Surface", u"Raster surface", THREADFLAGS_BOTH)
    BEGIN_COM_MAP(CSurface)
        COM_INTERFACE_ENTRY(ISurface)
    END_COM_MAP()

    HRESULT FinalConstruct();
    // ATL calls FinalConstruct once the object is complete and FinalRelease before its destructor.
    // A failure from FinalConstruct makes the creation fail, which a constructor could not report.
    void FinalRelease();

    STDMETHODIMP CreateSurface32(LONG width, LONG height) override;
    STDMETHODIMP ClearSurface(COLORREF color) override;
    STDMETHODIMP Width(LONG* pWidth) override;
    STDMETHODIMP Height(LONG* pHeight) override;
    STDMETHODIMP GetDC(HDC* phdc) override;
    STDMETHODIMP ReleaseDC(HDC hdc) override;
    STDMETHODIMP LockBits(BYTE** ppPackedDib) override;
    STDMETHODIMP UnlockBits() override;
    STDMETHODIMP StretchDIBits(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                               LONG cySrc) override;
    STDMETHODIMP StretchBlt(HDC hdc, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc, LONG cySrc,
                            DWORD rop, LONG stretchMode) override;
    STDMETHODIMP Stretch(ISurface* pSource, LONG x, LONG y, LONG cx, LONG cy, LONG xSrc, LONG ySrc, LONG cxSrc,
                         LONG cySrc) override;
    STDMETHODIMP SaveFile(BSTR fileName) override;
    STDMETHODIMP ReplaceColor(DWORD oldColor, DWORD newColor) override;

    // The pixels (0x00RRGGBB, top-down); null for an empty surface.
    uint32_t* pixels() const { return m_bits; }

private:
    void dropBitmap();
    void wholeSource(LONG& xSrc, LONG& ySrc, LONG& cxSrc, LONG& cySrc) const;

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    // GDI does not delete a bitmap while it is selected into a DC, so the object that was there
    // before has to be kept and selected back first.
    HGDIOBJ m_oldBitmap = nullptr;
    // Points into the bitmap's own memory, so it has the bitmap's lifetime and is never freed by
    // itself. A pointer got from pixels() must not outlive the bitmap either.
    uint32_t* m_bits = nullptr;
    LONG m_width = 0;
    LONG m_height = 0;
    std::vector<uint8_t> m_locked; // the packed DIB handed out by LockBits
};

class CQVImage : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                 public ATL::CComCoClass<CQVImage, &CLSID_QVImage>,
                 public IQVImage {
public:
    DECLARE_REGISTRY(CQVImage, u"QVGraphics.QVImage.1", u"QVGraphics.QVImage", u"Picture object", THREADFLAGS_BOTH)
    BEGIN_COM_MAP(CQVImage)
        COM_INTERFACE_ENTRY(IQVImage)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

    STDMETHODIMP Load(BSTR fileName) override;
    STDMETHODIMP GetDIB(BSTR* pDib) override;
    STDMETHODIMP SetDib(BSTR dib) override;
    STDMETHODIMP get_Height(LONG* pHeight) override;
    STDMETHODIMP get_Width(LONG* pWidth) override;
    STDMETHODIMP SaveAs(BSTR fileName) override;
    STDMETHODIMP get_KeepAspect(LONG* pValue) override;
    STDMETHODIMP put_KeepAspect(LONG value) override;
    STDMETHODIMP get_StretchToFit(LONG* pValue) override;
    STDMETHODIMP put_StretchToFit(LONG value) override;
    STDMETHODIMP get_EnlargeToFit(LONG* pValue) override;
    STDMETHODIMP put_EnlargeToFit(LONG value) override;
    STDMETHODIMP get_BackColor(COLORREF* pColor) override;
    STDMETHODIMP put_BackColor(COLORREF color) override;
    STDMETHODIMP SetLocaleID(LONG lcid) override;
    STDMETHODIMP GetSaveString(BSTR* pFilter) override;
    STDMETHODIMP ResizeImage(LONG width, LONG height) override;

    // Taken by value and moved in. The picture is const, so several objects can hold the same one
    // without copying its pixels.
    void setPicture(std::shared_ptr<const Picture> p) { m_picture = std::move(p); }

private:
    std::shared_ptr<const Picture> m_picture;
    LONG m_keepAspect = 1;
    LONG m_stretchToFit = 0;
    LONG m_enlargeToFit = 0;
    COLORREF m_backColor = 0x00FFFFFF;
    LONG m_lcid = 0x0409;
};

// The class has no fields, so an image does not belong to the object that added it. The drawing
// code resolves image ids through ImageStore::instance(), without going through this class.
class CImageSource : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                     public ATL::CComCoClass<CImageSource, &CLSID_QVImageSource>,
                     public IImageSource_SavePatternBits {
public:
    DECLARE_REGISTRY(CImageSource, u"QVGraphics.ImageSource.1", u"QVGraphics.ImageSource", u"Image pool",
                     THREADFLAGS_BOTH)
    BEGIN_COM_MAP(CImageSource)
        COM_INTERFACE_ENTRY(IImageSource)
        COM_INTERFACE_ENTRY(IImageSource_SavePatternBits)
    END_COM_MAP()

    STDMETHODIMP AddFileImage(BSTR fileName, LONG categories, LONG* pId) override;
    STDMETHODIMP GetImageInfo(LONG id, IMGINFO* pInfo) override;
    STDMETHODIMP LockImage(LONG id, LONG bLock) override;
    STDMETHODIMP SaveImageBits(LONG id, LONG imageType, LONG* pActualType, LONG* pSize, BYTE** ppBits) override;
    STDMETHODIMP PasteImage(UINT format, LONG* pId) override;
    STDMETHODIMP FastGetImage(LONG id, IMAGEOBJECT* pObject) override;
    STDMETHODIMP CloneImage(LONG id, BSTR name, LONG categories, LONG* pNewId) override;
    STDMETHODIMP AddMetaFileImage(BSTR name, IMetaFile* pMetaFile, LONG* pId) override;
    STDMETHODIMP GetImage(LONG id, REFIID riid, void** ppv) override;
    STDMETHODIMP Enum(LONG categoryMask, IEnumSourceImages** ppEnum) override;
    STDMETHODIMP __lock(LONG flags, LONG param) override;
    STDMETHODIMP SavePatternBits(LONG id, LONG imageType, COLORREF foreground, COLORREF background,
                                 LONG* pActualType, LONG* pSize, BYTE** ppBits) override;
};

// The graphics object: transform and attribute stacks, collected paths, a viewport and a DC (or
// a metafile recording). Its own attribute set is consulted after the paths' sets.
class CGraphics : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                  public ATL::CComCoClass<CGraphics, &CLSID_QVGraphics>,
                  public IGraphics,
                  public IAttributeSet {
public:
    DECLARE_REGISTRY(CGraphics, u"QVGraphics.Graphics.1", u"QVGraphics.Graphics", u"Graphics", THREADFLAGS_BOTH)
    BEGIN_COM_MAP(CGraphics)
        COM_INTERFACE_ENTRY(IGraphics)
        COM_INTERFACE_ENTRY(IAttributeSet)
        COM_INTERFACE_ENTRY2(IDispatch, IAttributeSet)
    END_COM_MAP()

    void FinalRelease();

    // IGraphics
    STDMETHODIMP PushTransform() override;
    // Push and pop need not balance: popping an empty stack returns S_FALSE and leaves the current
    // state as it is. PopAttributes behaves the same way.
    STDMETHODIMP PopTransform() override;
    STDMETHODIMP GetTransform(_tagMatrix_i* pMatrix) override;
    STDMETHODIMP ModifyTransform(const _tagMatrix_i* pMatrix, LONG bLR) override;
    STDMETHODIMP PushAttributes() override;
    STDMETHODIMP PopAttributes() override;
    STDMETHODIMP SetAttributes(IAttributeSet* pSet) override;
    // An outline is built in order: CreateSubpath, its segments, then CloseSubpath if it is to be
    // closed. A segment with no open subpath returns E_UNEXPECTED. Draw and ToolDraw leave the
    // paths in place, so the same outline can be drawn again, until ClearPath.
    STDMETHODIMP ClearPath() override;
    STDMETHODIMP AddPath(IAttributeSet* pSet) override;
    STDMETHODIMP CreateSubpath(float x, float y) override;
    STDMETHODIMP PutLineSegment(float x, float y, LONG flags) override;
    STDMETHODIMP PutBezierSegment(float x, float y, float xc1, float yc1, float xc2, float yc2, LONG flags) override;
    STDMETHODIMP CloseSubpath() override;
    STDMETHODIMP Draw() override;
    STDMETHODIMP ToolDraw() override;
    // The DC is borrowed: it is stored and not deleted here, so it must stay valid until another
    // one or null is set. QVGRAPHICS_RECORD_HDC is no real DC but starts a metafile recording.
    STDMETHODIMP SetHDC(HDC hdc) override;
    STDMETHODIMP SetupViewportEx(const RECT* prcDevice, const _tagAARect_i* prcLogical) override;
    STDMETHODIMP SetupViewportExU(const _tagAARect_i* prcDevice, const _tagAARect_i* prcLogical, float units) override;
    STDMETHODIMP LoadIdentity() override;
    STDMETHODIMP GetViewportScale(_tagMatrix_i* pMatrix) override;
    // Pair each successful call with ReleaseDC, except with QVGDC_METAFILE, where the result is a
    // metafile handle in the guise of an HDC and the caller's to delete.
    STDMETHODIMP GetDC(DWORD flags, HDC* phdc) override;
    STDMETHODIMP ReleaseDC(HDC hdc) override;
    STDMETHODIMP SetColorScheme(const LONG* pColors, LONG flags) override;
    STDMETHODIMP SetUserData(LONG_PTR data) override;
    STDMETHODIMP GetUserData(LONG_PTR* pData) override;

    // IDispatch of the attribute set
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
    // IAttributeSet: the object's own attributes
    STDMETHODIMP GetParentSet(IAttributeSet** ppParent) override;
    STDMETHODIMP SetParentSet(IAttributeSet* pParent) override;
    // GetAttribute1 looks in this object's own values, GetAttribute2 goes on to the parent set,
    // and GetAttribute picks one of the two by its flag.
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* pValue) override;
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* pValue) override;
    STDMETHODIMP GetAttribute(LONG id, LONG bLookInParent, LONG_PTR* pValue) override;
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR value) override;
    STDMETHODIMP RemoveAttribute(LONG id) override;
    STDMETHODIMP Combine(IAttributeSet* pSet, LONG Operation) override;
    STDMETHODIMP Clone(IAttributeSet** ppSet) override;
    STDMETHODIMP _dump(LONG bLookInParent) override;
    STDMETHODIMP Clear() override;
    STDMETHODIMP _NewEnum(IUnknown** ppEnum) override;

private:
    // Matrix and mirror bits are pushed, popped and reset as one value, so they cannot drift
    // apart.
    struct TransformState {
        Affine transform;
        int mirror = 0; // bit 0: x, bit 1: y
    };
    // With fromAddPath set, the set was fixed when AddPath was called, and a null one then leaves
    // just the object's own attributes. Without it, set stays null and Draw takes the current set.
    struct GPath {
        ATL::CComPtr<IAttributeSet> set; // null: the current set at drawing time
        bool fromAddPath = false;
        std::vector<Subpath> subpaths;
    };
    // SaveDC returns 0 only when it fails, and a failed save is not recorded, which leaves 0 free
    // to mark a DC that is to be deleted and not restored.
    struct HandedDc {
        HDC dc;
        int saved;    // SaveDC level to restore, 0 for a DC made for the call
    };

    HDC target(); // the DC drawn on: the given one or the recording; null when none
    void endRecording();
    // Null when no subpath takes segments. The pointer goes into the vectors of m_paths, so it
    // must not be kept across a call that adds a path or subpath.
    Subpath* openSubpath();
    // The picture callbacks in the result capture nothing and go to the image store by id, so they
    // do not hold on to this object.
    RenderContext context(const Affine& toTarget) const;
    // No value means that the attribute is set nowhere, which is different from a stored -1.
    std::optional<LONG_PTR> lookup(IAttributeSet* set, LONG id) const;

    // Transform
    TransformState m_state;
    // LoadIdentity resets the current state but not this stack, so a later pop still brings the
    // saved state back.
    std::vector<TransformState> m_transformStack;
    // Attributes
    ATL::CComPtr<IAttributeSet> m_set;
    // Holds a reference to each pushed set, so the host may release its own meanwhile. Null is a
    // valid entry: no current set.
    std::vector<ATL::CComPtr<IAttributeSet>> m_attributeStack;
    // Values are stored as given, so nothing here keeps an object alive whose pointer is passed as
    // a value. The map's order makes the enumerator list the ids ascending.
    std::map<LONG, LONG_PTR> m_own;
    ATL::CComPtr<IAttributeSet> m_ownParent;
    // Paths
    std::vector<GPath> m_paths;
    // An open subpath implies an open path. CloseSubpath ends just the subpath, so the next
    // CreateSubpath adds to the same path, while AddPath and ClearPath end the subpath as well.
    bool m_pathOpen = false;    // the last path takes further subpaths
    bool m_subpathOpen = false; // the last subpath takes further segments
    // Viewport
    Affine m_viewport;
    bool m_hasViewport = false;
    // Both boxes are kept as Xmin, Ymin, Xmax, Ymax. The logical one bounds the background, the
    // device one gives the frame of a recorded metafile.
    double m_logical[4] = {0, 0, 0, 0};
    double m_device[4] = {0, 0, 0, 0};
    double m_units = 0; // logical units a point; 0: logical units are points
    // Target
    HDC m_hdc = nullptr;
    // While this is true, m_hdc is null and drawing goes to m_recordDc, which itself stays null
    // until something first asks for it.
    bool m_recording = false;
    HDC m_recordDc = nullptr;
    // In the order handed out; the same DC can be in the list more than once.
    std::vector<HandedDc> m_handed;
    // Host data
    ColorScheme m_scheme;
    LONG_PTR m_userData = 0;
};

// An enumerator over a list of image ids.
class CEnumSourceImages;
HRESULT CreateImageEnum(std::vector<LONG> ids, IEnumSourceImages** out);

} // namespace qvgfx
