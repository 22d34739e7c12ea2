/*
 * Keeps one OLE object inside a container document. The Create methods and Serialize give the item
 * a storage in memory, make or load an object over it and end in FinishCreate, which connects
 * notifications; Release undoes those connections in reverse. The object calls back through the
 * client site, advise sink and in-place site, and these change the item's state and call its
 * virtual On methods. Many calls into the object re-enter the item this way, so pointers are often
 * cleared or referenced before such a call. Storage and object live separately: releasing the
 * object leaves the storage open.
 */
#include "platform/mfcui/OleClientItem.h"

#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OcIdl.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/MetafileCopy.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/internal/ObjectDescriptor.h"
#include "platform/mfcui/internal/OleStaticObject.h"
#include "platform/com/Moniker.h"
#include "platform/com/StgApi.h"
#include "platform/user/Clipboard.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Utf.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#undef TranslateAccelerator // the method of the interfaces, not the window function

namespace {

// The pointer is cleared before Release runs, because the release can call back into the owner,
// which must then find null and not an object on its way out.
template <class T>
void ReleaseAndClear(T*& p)
{
    if (p) {
        T* q = p;
        p = nullptr;
        q->Release();
    }
}

// The result carries a reference of its own that the caller must release. It is null for a null
// input and for an object without the interface.
template <class Q>
Q* QueryOf(IUnknown* unk)
{
    Q* q = nullptr;
    if (unk)
        unk->QueryInterface(qvcom::uuid_of<Q>(), reinterpret_cast<void**>(&q));
    return q;
}

const OLECHAR kContents[] = u"Contents";
// The cached presentation of the object, where OLE keeps its icon picture.
const OLECHAR kPresentation[] = u"\x02OlePres000";
constexpr DWORD kEnhMetafileFormat = 14;
// Marker, format, target-device size, aspect, lindex, advise flags, reserved, width, height
// and data size, 4 bytes each, before the picture's bytes.
constexpr size_t kPresentationHeader = 40;
// A picture larger than this is not read back.
constexpr DWORD kMaxPresentation = 64u * 1024 * 1024;

// The least significant byte goes first, whatever the machine's own order: 0x01020304 is stored as
// 04 03 02 01.
void Put32(std::vector<BYTE>& out, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(v >> (8 * i)));
}

// Each byte is widened before it is shifted; as a plain int, a top byte of 0x80 or more would not
// fit after the shift by 24.
DWORD Get32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

// Writes the icon picture as the storage's icon presentation.
HRESULT WriteIconPresentation(IStorage* stg, HENHMETAFILE picture)
{
    // The first call only asks for the size. The second has to deliver exactly that many bytes, or
    // the picture is not written.
    const UINT size = GetEnhMetaFileBits(picture, 0, nullptr);
    if (size == 0)
        return E_FAIL;
    std::vector<BYTE> bits(size);
    if (GetEnhMetaFileBits(picture, size, bits.data()) != size)
        return E_FAIL;
    // The picture's frame gives the stored width and height; they stay 0 when the header cannot be
    // read, and the picture is still written.
    ENHMETAHEADER head{};
    LONG cx = 0, cy = 0;
    if (GetEnhMetaFileHeader(picture, sizeof head, &head) != 0) {
        cx = head.rclFrame.right - head.rclFrame.left;
        cy = head.rclFrame.bottom - head.rclFrame.top;
    }
    std::vector<BYTE> out;
    out.reserve(kPresentationHeader + size);
    // Ten fields of 4 bytes follow and make up the 40 bytes of kPresentationHeader.
    // ReadIconPresentation finds them by fixed offsets, so order and number must stay the same in
    // both functions.
    Put32(out, 0xFFFFFFFFu);
    Put32(out, kEnhMetafileFormat);
    Put32(out, 4); // no target device: the size field alone
    Put32(out, DVASPECT_ICON);
    Put32(out, DWORD(-1));
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, DWORD(cx));
    Put32(out, DWORD(cy));
    Put32(out, size);
    out.insert(out.end(), bits.begin(), bits.end());
    IStream* stm = nullptr;
    HRESULT hr = stg->CreateStream(kPresentation, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stm);
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    hr = stm->Write(out.data(), ULONG(out.size()), &written);
    stm->Release();
    // A stream that accepts fewer bytes without reporting an error still counts as a failed write.
    return SUCCEEDED(hr) && written != out.size() ? STG_E_WRITEFAULT : hr;
}

// The icon picture of the storage's presentation; null when it has none, it is of another
// aspect or format, or it is damaged.
HENHMETAFILE ReadIconPresentation(IStorage* stg)
{
    IStream* stm = nullptr;
    if (FAILED(stg->OpenStream(kPresentation, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stm)))
        return nullptr;
    STATSTG st{};
    std::vector<BYTE> bytes;
    // The size is checked before memory is allocated for it, so a damaged size field cannot cause
    // a huge allocation.
    if (SUCCEEDED(stm->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart >= kPresentationHeader &&
        st.cbSize.QuadPart <= kPresentationHeader + kMaxPresentation) {
        bytes.resize(size_t(st.cbSize.QuadPart));
        ULONG got = 0;
        if (FAILED(stm->Read(bytes.data(), ULONG(bytes.size()), &got)) || got != bytes.size())
            bytes.clear();
    }
    stm->Release();
    // A failed Stat, a size out of range and a short read all leave the buffer empty, so this one
    // test catches them and also guards the fixed offsets below.
    if (bytes.size() < kPresentationHeader)
        return nullptr;
    const BYTE* p = bytes.data();
    // A target device would move every later field: only the bare size is read.
    if (Get32(p) != 0xFFFFFFFFu || Get32(p + 4) != kEnhMetafileFormat || Get32(p + 8) != 4 ||
        Get32(p + 12) != DVASPECT_ICON)
        return nullptr;
    const DWORD size = Get32(p + 36);
    // The stated size may not reach past the stream: with 100 bytes read at most 60 are left for
    // the picture. The subtraction cannot wrap, since at least 40 bytes are present. Extra bytes
    // after the picture are ignored.
    if (size == 0 || size > bytes.size() - kPresentationHeader)
        return nullptr;
    return SetEnhMetaFileBits(size, p + kPresentationHeader);
}

// An item storage is at most this large when read back from an archive.
constexpr DWORD kMaxInlineStorage = 256u * 1024 * 1024;

} // namespace

CLIPFORMAT AfxGetEmbedSourceFormat()
{
    // The name is registered on the first call and the number kept, as the system returns the same
    // number for a name throughout the session.
    static CLIPFORMAT cf = CLIPFORMAT(::RegisterClipboardFormatW(u"Embed Source"));
    return cf;
}

CLIPFORMAT AfxGetObjectDescriptorFormat()
{
    static CLIPFORMAT cf = CLIPFORMAT(::RegisterClipboardFormatW(u"Object Descriptor"));
    return cf;
}

HGLOBAL qvmfc::MakeObjectDescriptor(const CLSID& clsid, DWORD aspect, SIZE extent, POINT offset, DWORD status)
{
    // Size, class, aspect, extent, offset and status, then the two name offsets (none).
    const DWORD size = 52;
    // The 52 bytes are 4 for the size, 16 for the class, 4 for the aspect, 8 each for extent and
    // offset, 4 for the status and 8 for the two name offsets. The aspect thus starts at byte 20,
    // where CreateFromData reads it. The memory belongs to the caller.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h)
        AfxThrowMemoryException();
    auto* p = static_cast<BYTE*>(::GlobalLock(h));
    auto put32 = [&p](DWORD v) {
        for (int i = 0; i < 4; ++i)
            *p++ = BYTE(v >> (8 * i));
    };
    put32(size);
    put32(clsid.Data1);
    *p++ = BYTE(clsid.Data2);
    *p++ = BYTE(clsid.Data2 >> 8);
    *p++ = BYTE(clsid.Data3);
    *p++ = BYTE(clsid.Data3 >> 8);
    std::memcpy(p, clsid.Data4, 8);
    p += 8;
    put32(aspect);
    put32(DWORD(extent.cx));
    put32(DWORD(extent.cy));
    put32(DWORD(offset.x));
    put32(DWORD(offset.y));
    put32(status);
    put32(0);
    put32(0);
    ::GlobalUnlock(h);
    return h;
}

// ---- the frame an in-place object sees ----

class COleClientItem::InPlaceFrame : public qvcom::ComImpl<IOleInPlaceFrame, IOleInPlaceUIWindow, IOleWindow> {
public:
    // The back pointer holds no reference. An object may keep this frame longer than the item
    // lives, so the item's destructor calls Detach, after which the methods that need the item
    // report failure.
    explicit InPlaceFrame(COleClientItem* item) : m_item(item) {}
    void Detach() { m_item = nullptr; }

    STDMETHODIMP GetWindow(HWND* phwnd) override
    {
        if (!phwnd)
            return E_POINTER;
        CFrameWnd* frame = Frame();
        *phwnd = frame ? frame->m_hWnd : nullptr;
        return frame ? S_OK : E_FAIL;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return S_OK; }
    STDMETHODIMP GetBorder(LPRECT r) override
    {
        CFrameWnd* frame = Frame();
        if (!frame || !r)
            return E_FAIL;
        frame->GetClientRect(r);
        return S_OK;
    }
    STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return S_OK; }
    STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* obj, LPCOLESTR) override
    {
        if (!m_item)
            return E_UNEXPECTED;
        // The new object is referenced before the old one is released, so setting the same object
        // again cannot destroy it in between. A null object just clears the pointer.
        if (obj)
            obj->AddRef();
        ReleaseAndClear(m_item->m_lpActiveObject);
        m_item->m_lpActiveObject = obj;
        return S_OK;
    }
    STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS widths) override
    {
        // Zero widths tell the object that the container adds no menu groups of its own to the
        // shared menu.
        if (widths)
            std::memset(widths, 0, sizeof *widths);
        return S_OK;
    }
    STDMETHODIMP SetMenu(HMENU hmenuShared, HOLEMENU holemenu, HWND hwndActiveObject) override
    {
        if (!m_item)
            return E_UNEXPECTED;
        // The wrapper only lends the menu to OnSetMenu. It must be detached afterwards, because
        // the destructor of CMenu would otherwise destroy a menu that belongs to the object.
        CMenu menu;
        if (hmenuShared)
            menu.Attach(hmenuShared);
        m_item->OnSetMenu(hmenuShared ? &menu : nullptr, holemenu, hwndActiveObject);
        menu.Detach();
        return S_OK;
    }
    STDMETHODIMP RemoveMenus(HMENU) override { return S_OK; }
    STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
    // S_FALSE says that the key was not used here, so the object goes on handling it.
    STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

private:
    CFrameWnd* Frame() const
    {
        CView* view = m_item ? m_item->m_pView : nullptr;
        if (!view)
            return nullptr;
        // The top frame holds the menus and bars of an MDI program.
        CFrameWnd* frame = nullptr;
        // The walk does not stop at the first frame but goes up to the last parent and keeps the
        // outermost one found. Windows without a permanent CWnd are stepped over.
        for (HWND h = ::GetParent(view->m_hWnd); h != nullptr; h = ::GetParent(h))
            if (auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(h)))
                frame = f;
        return frame;
    }
    COleClientItem* m_item;
};

// ---- COleClientItem ----

IMPLEMENT_DYNAMIC(COleClientItem, CDocItem)

BEGIN_INTERFACE_MAP(COleClientItem, CDocItem)
    INTERFACE_PART(COleClientItem, IID_IOleClientSite, OleClientSite)
    INTERFACE_PART(COleClientItem, IID_IAdviseSink, AdviseSink)
    INTERFACE_PART(COleClientItem, IID_IOleInPlaceSite, OleIPSite)
    INTERFACE_PART(COleClientItem, IID_IOleWindow, OleIPSite)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(COleClientItem, OleClientSite)
QV_IMPLEMENT_PART_IUNKNOWN(COleClientItem, AdviseSink)
QV_IMPLEMENT_PART_IUNKNOWN(COleClientItem, OleIPSite)

COleClientItem::COleClientItem(COleDocument* pContainerDoc)
{
    if (pContainerDoc)
        pContainerDoc->AddItem(this);
}

COleClientItem::~COleClientItem()
{
    if (m_hIconicPicture)
        DeleteEnhMetaFile(m_hIconicPicture);
    // The object goes first, while its storage is still open, and the storage goes before the
    // bytes beneath it. The in-place frame is detached before its reference is dropped, as the
    // object may hold another one.
    Release(OLECLOSE_NOSAVE);
    ReleaseAndClear(m_lpStorage);
    ReleaseAndClear(m_lpLockBytes);
    if (m_pInPlaceFrame) {
        m_pInPlaceFrame->Detach();
        ReleaseAndClear(m_pInPlaceFrame);
    }
}

HRESULT COleClientItem::CreateItemStorage()
{
    ReleaseAndClear(m_lpStorage);
    ReleaseAndClear(m_lpLockBytes);
    // The storage lies in global memory that is freed together with the lock bytes. An item keeps
    // both pointers, because Serialize later needs the raw memory as well as the storage.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &m_lpLockBytes);
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(m_lpLockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                          &m_lpStorage);
    if (FAILED(hr))
        ReleaseAndClear(m_lpLockBytes);
    return hr;
}

IStorage* COleClientItem::GetItemStorage()
{
    // An item without a storage gets an empty one on first demand; null is returned only when that
    // fails.
    if (!m_lpStorage && FAILED(CreateItemStorage()))
        return nullptr;
    return m_lpStorage;
}

BOOL COleClientItem::CreateNewItem(REFCLSID clsid)
{
    // An item holds one object in its lifetime between releases, so the Create methods refuse to
    // replace an existing one.
    if (m_lpObject)
        return FALSE;
    // The number is drawn once and then kept; it names the item's sub-storage in a compound file,
    // as in "Embedding 3".
    if (m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    HRESULT hr = CreateItemStorage();
    IUnknown* unk = nullptr;
    if (SUCCEEDED(hr))
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                              reinterpret_cast<void**>(&unk));
    if (SUCCEEDED(hr))
        hr = unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_lpObject));
    if (SUCCEEDED(hr)) {
        // Storage-based objects are given the item's storage; others are initialized as streams.
        // An object with neither interface is accepted as it is.
        if (auto* ps = QueryOf<IPersistStorage>(unk)) {
            hr = ps->InitNew(m_lpStorage);
            ps->Release();
        } else if (auto* psi = QueryOf<IPersistStreamInit>(unk)) {
            hr = psi->InitNew();
            psi->Release();
        }
    }
    if (SUCCEEDED(hr))
        hr = m_lpObject->SetClientSite(&m_xOleClientSite);
    // The item keeps its own reference through m_lpObject, so the one from creation is dropped on
    // success and failure alike. FinishCreate then cleans up a half-made object.
    if (unk)
        unk->Release();
    return FinishCreate(hr);
}

BOOL COleClientItem::CreateFromFile(LPCTSTR lpszFileName, REFCLSID clsid, OLERENDER, CLIPFORMAT, LPFORMATETC)
{
    if (m_lpObject || !lpszFileName || !*lpszFileName)
        return FALSE;
    if (m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    // The reason is changed just ahead of each step, so that the message printed at the end names
    // the step that failed.
    const char* reason = "it is not there or cannot be read";
    HRESULT hr = CreateItemStorage();
    if (SUCCEEDED(hr) && StgIsStorageFile(lpszFileName) == S_OK) {
        // The object loads from a copy of the file's storage: the file itself is only read.
        IStorage* file = nullptr;
        hr = StgOpenStorage(lpszFileName, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &file);
        if (SUCCEEDED(hr))
            hr = file->CopyTo(0, nullptr, nullptr, m_lpStorage);
        if (file)
            file->Release();
        // The copy is committed before loading, so the object reads a complete storage.
        if (SUCCEEDED(hr))
            hr = m_lpStorage->Commit(0);
        if (SUCCEEDED(hr)) {
            reason = "it records no class that makes objects here";
            hr = LoadObject(m_lpStorage);
        }
    } else if (SUCCEEDED(hr)) {
        // A class given by the caller is used as it is; only a null class id is looked up from the
        // file.
        CLSID made = clsid;
        if (made == CLSID_NULL) {
            hr = GetClassFile(lpszFileName, &made);
            // A lookup that fails for an existing file is a matter of its type; for a missing file
            // the first reason remains true.
            if (FAILED(hr) && GetFileAttributesW(lpszFileName) != INVALID_FILE_ATTRIBUTES)
                reason = "its type is not one an object is made from";
        }
        IUnknown* unk = nullptr;
        if (SUCCEEDED(hr)) {
            reason = "no object of its type loads it";
            hr = CoCreateInstance(made, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                                  reinterpret_cast<void**>(&unk));
        }
        if (SUCCEEDED(hr))
            if (auto* ps = QueryOf<IPersistStorage>(unk)) {
                // The object gets the item's storage before it loads the file, so it has a place
                // to save to later although its content came from elsewhere.
                hr = ps->InitNew(m_lpStorage);
                ps->Release();
            }
        if (SUCCEEDED(hr)) {
            auto* pf = QueryOf<IPersistFile>(unk);
            hr = pf ? pf->Load(lpszFileName, STGM_READ) : E_NOINTERFACE;
            if (pf)
                pf->Release();
        }
        if (SUCCEEDED(hr))
            hr = unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_lpObject));
        if (unk)
            unk->Release();
        if (SUCCEEDED(hr))
            hr = m_lpObject->SetClientSite(&m_xOleClientSite);
    }
    if (FAILED(hr) || !m_lpObject)
        std::fprintf(stderr, "no object is made from \"%s\": %s\n", qvwin::ToUtf8Shown(lpszFileName).c_str(), reason);
    // Steps that succeed without leaving an object are turned into a failure here.
    return FinishCreate(FAILED(hr) ? hr : m_lpObject ? S_OK : E_FAIL);
}

BOOL COleClientItem::CreateLinkFromFile(LPCTSTR lpszFileName, OLERENDER render, CLIPFORMAT, LPFORMATETC lpFormatEtc)
{
    if (m_lpObject || !lpszFileName || !*lpszFileName)
        return FALSE;
    if (m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    HRESULT hr = CreateItemStorage();
    if (SUCCEEDED(hr))
        hr = OleCreateLinkToFile(lpszFileName, IID_IOleObject, DWORD(render), lpFormatEtc, &m_xOleClientSite,
                                 m_lpStorage, reinterpret_cast<void**>(&m_lpObject));
    return FinishCreate(hr);
}

namespace {

// The source of a "Link Source" stream: its moniker (class, then the moniker's own data) and
// the source's class. Only file monikers name a source here.
HRESULT ReadLinkSource(IStream* stream, IMoniker** source, CLSID* clsid)
{
    *source = nullptr;
    LARGE_INTEGER start{};
    CLSID monikerClass{};
    // The position is set to the start, because whoever supplied the stream may have left it at
    // the end after writing.
    HRESULT hr = stream->Seek(start, STREAM_SEEK_SET, nullptr);
    if (SUCCEEDED(hr))
        hr = ReadClassStm(stream, &monikerClass);
    if (SUCCEEDED(hr) && monikerClass != CLSID_FileMoniker)
        hr = MK_E_SYNTAX;
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(hr))
        hr = CreateFileMoniker(u"", &moniker);
    // A file moniker is made first and then filled from the stream. Loading leaves the position
    // just behind the moniker's data, which is where the source's class is read next.
    if (SUCCEEDED(hr)) {
        auto* persist = QueryOf<IPersistStream>(moniker);
        hr = persist ? persist->Load(stream) : E_NOINTERFACE;
        if (persist)
            persist->Release();
    }
    if (SUCCEEDED(hr))
        hr = ReadClassStm(stream, clsid);
    // On failure the caller receives no moniker and has nothing to release; on success it owns the
    // reference.
    if (FAILED(hr)) {
        if (moniker)
            moniker->Release();
        return hr;
    }
    *source = moniker;
    return S_OK;
}

} // namespace

CLIPFORMAT AfxGetLinkSourceFormat()
{
    static CLIPFORMAT cf = CLIPFORMAT(::RegisterClipboardFormatW(u"Link Source"));
    return cf;
}

BOOL COleClientItem::CanCreateLinkFromData(COleDataObject* pDataObject)
{
    FORMATETC fe{AfxGetLinkSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    return pDataObject != nullptr && pDataObject->IsDataAvailable(fe.cfFormat, &fe);
}

BOOL COleClientItem::CreateLinkFromData(COleDataObject* pDataObject, OLERENDER render, CLIPFORMAT,
                                        LPFORMATETC lpFormatEtc)
{
    if (m_lpObject || !CanCreateLinkFromData(pDataObject))
        return FALSE;
    FORMATETC fe{AfxGetLinkSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    STGMEDIUM medium{};
    if (!pDataObject->GetData(fe.cfFormat, &medium, &fe))
        return FALSE;
    IMoniker* source = nullptr;
    CLSID clsid{};
    HRESULT hr = medium.tymed == TYMED_ISTREAM && medium.pstm ? ReadLinkSource(medium.pstm, &source, &clsid)
                                                               : DV_E_TYMED;
    // The moniker and the class have been copied out by now, so the medium can go whatever the
    // result was.
    ReleaseStgMedium(&medium);
    LPOLESTR name = nullptr;
    if (SUCCEEDED(hr))
        hr = source->GetDisplayName(nullptr, nullptr, &name);
    if (SUCCEEDED(hr) && m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    if (SUCCEEDED(hr))
        hr = CreateItemStorage();
    if (SUCCEEDED(hr))
        hr = OleCreateLinkToFile(name, IID_IOleObject, DWORD(render), lpFormatEtc, &m_xOleClientSite, m_lpStorage,
                                 reinterpret_cast<void**>(&m_lpObject));
    // The link takes the source's class as well as its name.
    if (SUCCEEDED(hr)) {
        auto* link = QueryOf<IOleLink>(m_lpObject);
        // The link is first made from the display name alone, and then gets the moniker and class
        // from the data. If this fails, FinishCreate releases the link again.
        hr = link ? link->SetSourceMoniker(source, clsid) : E_NOINTERFACE;
        if (link)
            link->Release();
    }
    // The name was allocated for the caller; freeing null, when no name was obtained, is allowed.
    CoTaskMemFree(name);
    if (source)
        source->Release();
    return FinishCreate(hr);
}

BOOL COleClientItem::CreateStaticFromData(COleDataObject* pDataObject, OLERENDER, CLIPFORMAT cfFormat, LPFORMATETC)
{
    if (m_lpObject || !pDataObject)
        return FALSE;
    IOleObject* object = nullptr;
    HRESULT hr = qvmfc::CreateStaticObjectFromData(pDataObject, cfFormat, &object);
    if (SUCCEEDED(hr) && m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    if (SUCCEEDED(hr))
        hr = CreateItemStorage();
    if (SUCCEEDED(hr))
        hr = object->SetClientSite(&m_xOleClientSite);
    // The reference moves into the item only when every step has succeeded. Clearing the local
    // pointer keeps the release below from dropping it, so that release acts on failures only.
    if (SUCCEEDED(hr)) {
        m_lpObject = object;
        object = nullptr;
    }
    if (object)
        object->Release();
    return FinishCreate(hr);
}

OLE_OBJTYPE COleClientItem::GetType() const
{
    if (!m_lpObject)
        return OT_UNKNOWN;
    // The link interface is tested first, since a link may report the class of its source. Of the
    // remaining objects, the two static classes are pictures and the rest embedded.
    if (auto* link = QueryOf<IOleLink>(m_lpObject)) {
        link->Release();
        return OT_LINK;
    }
    CLSID clsid{};
    GetClassID(&clsid);
    return clsid == qvmfc::CLSID_StaticDib || clsid == qvmfc::CLSID_StaticMetafile ? OT_STATIC : OT_EMBEDDED;
}

// Every Create method ends here with its result. A failure releases whatever object was already
// stored, so the item is empty again but keeps its storage. On success the notifications are
// connected; the tests for an existing connection and view object keep them from being connected
// twice.
BOOL COleClientItem::FinishCreate(SCODE sc)
{
    if (FAILED(sc) || !m_lpObject) {
        Release(OLECLOSE_NOSAVE);
        return FALSE;
    }
    m_lpObject->SetHostNames(u"Container", u"Object");
    if (m_dwConnection == 0)
        m_lpObject->Advise(&m_xAdviseSink, &m_dwConnection);
    if (!m_lpViewObject) {
        m_lpViewObject = QueryOf<IViewObject2>(m_lpObject);
        if (m_lpViewObject)
            m_lpViewObject->SetAdvise(m_nDrawAspect, 0, &m_xAdviseSink);
    }
    m_nItemState = loadedState;
    return TRUE;
}

HRESULT COleClientItem::SaveObject(IStorage* pStorage, BOOL bSameAsLoad)
{
    if (!m_lpObject || !pStorage)
        return E_UNEXPECTED;
    if (auto* ps = QueryOf<IPersistStorage>(m_lpObject)) {
        // OleSave also records the class id, which LoadObject needs to choose the object's class.
        // SaveCompleted then lets the object write to its storage again, with null meaning that it
        // keeps the one it had.
        HRESULT hr = OleSave(ps, pStorage, bSameAsLoad);
        ps->SaveCompleted(nullptr);
        ps->Release();
        // The icon picture is added after the object has written itself, and a second commit
        // covers both. A failed save skips the two steps.
        if (SUCCEEDED(hr))
            hr = SaveIconPresentation(pStorage);
        if (SUCCEEDED(hr))
            hr = pStorage->Commit(0);
        return hr;
    }
    // Controls keep their state in one stream.
    CLSID clsid{};
    GetClassID(&clsid);
    // The class id must be in the storage, because LoadObject reads it before it can create
    // anything.
    HRESULT hr = WriteClassStg(pStorage, clsid);
    IStream* stm = nullptr;
    if (SUCCEEDED(hr))
        hr = pStorage->CreateStream(kContents, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stm);
    if (SUCCEEDED(hr)) {
        if (auto* psi = QueryOf<IPersistStreamInit>(m_lpObject)) {
            hr = psi->Save(stm, TRUE);
            psi->Release();
        } else if (auto* pst = QueryOf<IPersistStream>(m_lpObject)) {
            hr = pst->Save(stm, TRUE);
            pst->Release();
        } // an object that keeps nothing leaves the stream empty
        stm->Release();
    }
    if (SUCCEEDED(hr))
        hr = SaveIconPresentation(pStorage);
    if (SUCCEEDED(hr))
        hr = pStorage->Commit(0);
    return hr;
}

HRESULT COleClientItem::SaveIconPresentation(IStorage* pStorage)
{
    // A picture held by the item replaces the stored one at each save.
    if (m_hIconicPicture)
        return WriteIconPresentation(pStorage, m_hIconicPicture);
    // An icon picture dropped since must not come back on the next load; a presentation of
    // any other kind stays as the storage holds it.
    if (HENHMETAFILE old = ReadIconPresentation(pStorage)) {
        DeleteEnhMetaFile(old);
        return pStorage->DestroyElement(kPresentation);
    }
    return S_OK;
}

// Makes the object that a storage describes. It can fail after m_lpObject has been set, when the
// client site is refused, so callers must end a failure with Release, directly or through
// FinishCreate.
HRESULT COleClientItem::LoadObject(IStorage* pStorage)
{
    CLSID clsid{};
    HRESULT hr = ReadClassStg(pStorage, &clsid);
    if (FAILED(hr))
        return hr;
    IUnknown* unk = nullptr;
    // Static pictures have no server to create them.
    hr = qvmfc::CreateStaticObject(clsid, &unk);
    // Only this code means that the class is not a static picture and may be created by COM; other
    // errors are returned unchanged.
    if (hr == REGDB_E_CLASSNOTREG)
        hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, IID_IUnknown,
                              reinterpret_cast<void**>(&unk));
    if (FAILED(hr))
        return hr;
    if (auto* ps = QueryOf<IPersistStorage>(unk)) {
        hr = ps->Load(pStorage);
        ps->Release();
    } else {
        IStream* stm = nullptr;
        // This is the counterpart of the single stream that SaveObject writes for objects without
        // storage support.
        hr = pStorage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stm);
        if (SUCCEEDED(hr)) {
            if (auto* psi = QueryOf<IPersistStreamInit>(unk)) {
                hr = psi->Load(stm);
                psi->Release();
            } else if (auto* pst = QueryOf<IPersistStream>(unk)) {
                hr = pst->Load(stm);
                pst->Release();
            }
            stm->Release();
        }
    }
    if (SUCCEEDED(hr))
        hr = unk->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&m_lpObject));
    unk->Release();
    if (SUCCEEDED(hr))
        hr = m_lpObject->SetClientSite(&m_xOleClientSite);
    // A stored icon picture replaces the one held by the item. Without one in the storage the
    // item's picture is left as it is.
    if (SUCCEEDED(hr))
        if (HENHMETAFILE icon = ReadIconPresentation(pStorage)) {
            if (m_hIconicPicture)
                DeleteEnhMetaFile(m_hIconicPicture);
            m_hIconicPicture = icon;
        }
    return hr;
}

BOOL COleClientItem::SaveObjectToItemStorage()
{
    IStorage* stg = GetItemStorage();
    // TRUE says that the object is saved into the storage it was loaded from.
    return stg && SUCCEEDED(SaveObject(stg, TRUE));
}

BOOL COleClientItem::SaveObjectToItemStorage(BOOL bSameAsLoad)
{
    IStorage* stg = GetItemStorage();
    return stg && SUCCEEDED(SaveObject(stg, bSameAsLoad));
}

void COleClientItem::CommitItem(BOOL bSuccess)
{
    if (!m_lpStorage)
        return;
    // Commit makes the changes since the last commit final, and Revert drops them; an item without
    // a storage has neither to do.
    if (bSuccess)
        m_lpStorage->Commit(0);
    else
        m_lpStorage->Revert();
}

BOOL COleClientItem::CreateCloneFrom(const COleClientItem* pSrcItem)
{
    if (m_lpObject || !pSrcItem || !pSrcItem->m_lpObject)
        return FALSE;
    auto* src = const_cast<COleClientItem*>(pSrcItem);
    if (m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    HRESULT hr = CreateItemStorage();
    // The copy is made by saving the source into the new item's storage and loading it from there.
    // FALSE tells the source that this is not its own storage. The icon picture travels along in
    // the storage, while the draw aspect does not and is copied separately.
    if (SUCCEEDED(hr))
        hr = src->SaveObject(m_lpStorage, FALSE);
    if (SUCCEEDED(hr))
        hr = LoadObject(m_lpStorage);
    if (SUCCEEDED(hr))
        m_nDrawAspect = src->m_nDrawAspect;
    return FinishCreate(hr);
}

BOOL COleClientItem::CanCreateFromData(COleDataObject* pDataObject)
{
    FORMATETC fe{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    return pDataObject && pDataObject->IsDataAvailable(fe.cfFormat, &fe);
}

BOOL COleClientItem::CreateFromData(COleDataObject* pDataObject)
{
    if (m_lpObject || !CanCreateFromData(pDataObject))
        return FALSE;
    FORMATETC fe{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    STGMEDIUM medium{};
    if (!pDataObject->GetData(fe.cfFormat, &medium, &fe))
        return FALSE;
    if (m_dwItemNumber == 0 && m_pDocument)
        m_dwItemNumber = m_pDocument->GetNewItemNumber();
    // The medium is checked before use, since the supplier may answer with another type than the
    // one asked for.
    HRESULT hr = medium.tymed == TYMED_ISTORAGE && medium.pstg ? CreateItemStorage() : E_UNEXPECTED;
    // The data's storage stays the data's: the item keeps a copy of its own.
    if (SUCCEEDED(hr))
        hr = medium.pstg->CopyTo(0, nullptr, nullptr, m_lpStorage);
    ReleaseStgMedium(&medium);
    if (SUCCEEDED(hr))
        hr = m_lpStorage->Commit(0);
    if (SUCCEEDED(hr))
        hr = LoadObject(m_lpStorage);
    if (SUCCEEDED(hr)) {
        if (HGLOBAL h = pDataObject->GetGlobalData(AfxGetObjectDescriptorFormat())) {
            // The aspect field follows the size and the class.
            const SIZE_T size = ::GlobalSize(h);
            // The aspect lies behind 4 bytes of size and 16 bytes of class, in bytes 20 to 23, so
            // at least 24 bytes are needed. Shorter data or another aspect leaves the item's
            // aspect unchanged; the descriptor is optional.
            if (const auto* p = static_cast<const BYTE*>(::GlobalLock(h)); p && size >= 24) {
                const DWORD aspect = DWORD(p[20]) | DWORD(p[21]) << 8 | DWORD(p[22]) << 16 | DWORD(p[23]) << 24;
                if (aspect == DVASPECT_CONTENT || aspect == DVASPECT_ICON)
                    m_nDrawAspect = DVASPECT(aspect);
            }
            ::GlobalUnlock(h);
            ::GlobalFree(h);
        }
    }
    return FinishCreate(hr);
}

BOOL COleClientItem::IsInPlaceActiveIn(CWnd* pWnd) const
{
    if (!IsInPlaceActive() || !m_pView)
        return FALSE;
    // A null window asks whether the item is active at all; otherwise its view or that view's
    // parent frame matches.
    return pWnd == nullptr || pWnd == m_pView || pWnd == m_pView->GetParentFrame();
}

void COleClientItem::SetDrawAspect(DVASPECT nDrawAspect)
{
    // A view object has a single advise connection, so setting it for the new aspect replaces the
    // one for the old.
    if (m_lpViewObject && nDrawAspect != m_nDrawAspect)
        m_lpViewObject->SetAdvise(nDrawAspect, 0, &m_xAdviseSink);
    m_nDrawAspect = nDrawAspect;
}

BOOL COleClientItem::GetExtent(LPSIZE lpSize, DWORD nDrawAspect)
{
    if (!m_lpObject || !lpSize)
        return FALSE;
    // The value -1 stands for the item's own draw aspect, here and in the methods that follow.
    DWORD aspect = nDrawAspect == DWORD(-1) ? DWORD(m_nDrawAspect) : nDrawAspect;
    SIZEL s{};
    if (FAILED(m_lpObject->GetExtent(aspect, &s)))
        return FALSE;
    *lpSize = s;
    return TRUE;
}

BOOL COleClientItem::GetCachedExtent(LPSIZE lpSize, DWORD nDrawAspect)
{
    if (!lpSize)
        return FALSE;
    DWORD aspect = nDrawAspect == DWORD(-1) ? DWORD(m_nDrawAspect) : nDrawAspect;
    // The view object is asked first, as it can answer from its cache without the server running.
    // If it has no answer, the object itself is asked.
    if (m_lpViewObject) {
        SIZEL s{};
        if (SUCCEEDED(m_lpViewObject->GetExtent(aspect, -1, nullptr, &s))) {
            *lpSize = s;
            return TRUE;
        }
    }
    return GetExtent(lpSize, aspect);
}

void COleClientItem::SetExtent(const CSize& size, DVASPECT nDrawAspect)
{
    if (!m_lpObject)
        return;
    SIZEL s{size.cx, size.cy};
    m_lpObject->SetExtent(nDrawAspect, &s);
}

DWORD COleClientItem::GetMiscStatus(DWORD nDrawAspect) const
{
    DWORD status = 0;
    if (m_lpObject)
        m_lpObject->GetMiscStatus(nDrawAspect == DWORD(-1) ? DWORD(m_nDrawAspect) : nDrawAspect, &status);
    return status;
}

void COleClientItem::GetClassID(CLSID* pClassID) const
{
    if (!pClassID)
        return;
    *pClassID = CLSID_NULL;
    if (!m_lpObject)
        return;
    if (auto* p = QueryOf<IPersist>(m_lpObject)) {
        // The class that the object saves itself under is preferred; an object without that
        // interface gives its user class. Without any object the result stays null.
        p->GetClassID(pClassID);
        p->Release();
        return;
    }
    m_lpObject->GetUserClassID(pClassID);
}

BOOL COleClientItem::DoVerb(LONG nVerb, CView* pView, LPMSG lpMsg) { return Activate(nVerb, pView, lpMsg); }

BOOL COleClientItem::Activate(LONG nVerb, CView* pView, LPMSG lpMsg)
{
    if (!m_lpObject)
        return FALSE;
    // The view is remembered before the verb runs, because the object calls the sites during
    // DoVerb, and GetWindow, CanInPlaceActivate and the frame lookup all depend on it. A null view
    // keeps the earlier one.
    if (pView)
        m_pView = pView;
    CRect pos;
    OnGetItemPosition(pos);
    HWND hwnd = m_pView ? m_pView->m_hWnd : nullptr;
    HRESULT hr = m_lpObject->DoVerb(nVerb, lpMsg, &m_xOleClientSite, -1, hwnd, &pos);
    return SUCCEEDED(hr);
}

void COleClientItem::Close(OLECLOSE dwCloseOption)
{
    if (!m_lpObject)
        return;
    if (IsInPlaceActive())
        Deactivate();
    m_lpObject->Close(dwCloseOption);
    // Closing ends the running server but keeps the object, so the item counts as loaded unless a
    // callback has emptied it.
    if (m_nItemState != emptyState)
        m_nItemState = loadedState;
}

void COleClientItem::Deactivate()
{
    if (!IsInPlaceActive())
        return;
    // A reference of its own is held for the call: while deactivating, the object calls
    // OnInPlaceDeactivate, which releases m_lpInPlaceObject.
    IOleInPlaceObject* obj = m_lpInPlaceObject;
    if (!obj)
        obj = QueryOf<IOleInPlaceObject>(m_lpObject);
    else
        obj->AddRef();
    if (obj) {
        obj->InPlaceDeactivate();
        obj->Release();
    }
    // An object that did not tell its site still ends the in-place state here.
    if (IsInPlaceActive()) {
        OnDeactivate();
        m_nItemState = loadedState;
    }
    ReleaseAndClear(m_lpInPlaceObject);
}

void COleClientItem::DeactivateUI()
{
    if (m_nItemState != activeUIState)
        return;
    if (auto* obj = QueryOf<IOleInPlaceObject>(m_lpObject)) {
        obj->UIDeactivate();
        obj->Release();
    }
    // The object normally reports through OnUIDeactivate, which has already changed the state and
    // called the hook. Only an object that stayed silent is handled here, so the hook does not run
    // twice.
    if (m_nItemState == activeUIState) {
        m_nItemState = activeState;
        OnDeactivateUI(FALSE);
    }
}

BOOL COleClientItem::SetItemRects(LPCRECT lpPosRect, LPCRECT lpClipRect)
{
    if (!IsInPlaceActive())
        return FALSE;
    CRect pos, clip;
    // A rectangle left out is supplied by the item's own virtual methods, so a caller can move the
    // object and leave the clipping to the view.
    if (!lpPosRect) {
        OnGetItemPosition(pos);
        lpPosRect = &pos;
    }
    if (!lpClipRect) {
        OnGetClipRect(clip);
        lpClipRect = &clip;
    }
    IOleInPlaceObject* obj = QueryOf<IOleInPlaceObject>(m_lpObject);
    if (!obj)
        return FALSE;
    HRESULT hr = obj->SetObjectRects(lpPosRect, lpClipRect);
    obj->Release();
    return SUCCEEDED(hr);
}

// The order matters: in-place activity ends while the object is still reachable, notifications are
// cut next, and only then is the object closed. An item without an object merely has its state
// reset. The storage is not touched and can be loaded again.
void COleClientItem::Release(OLECLOSE dwCloseOption)
{
    if (!m_lpObject) {
        m_nItemState = emptyState;
        return;
    }
    if (IsInPlaceActive())
        Deactivate();
    ReleaseAndClear(m_lpActiveObject);
    if (m_lpViewObject) {
        m_lpViewObject->SetAdvise(m_nDrawAspect, 0, nullptr);
        ReleaseAndClear(m_lpViewObject);
    }
    // The member is cleared before Close, so callbacks that arrive while the object shuts down
    // find an empty item and do not release it again.
    IOleObject* obj = m_lpObject;
    m_lpObject = nullptr;
    if (m_dwConnection != 0) {
        obj->Unadvise(m_dwConnection);
        m_dwConnection = 0;
    }
    obj->Close(dwCloseOption);
    // The object gives up its pointer to the site, which is part of this item and may be destroyed
    // soon after.
    obj->SetClientSite(nullptr);
    obj->Release();
    m_nItemState = emptyState;
}

void COleClientItem::Delete(BOOL bAutoDelete)
{
    Release(OLECLOSE_NOSAVE);
    if (bAutoDelete) {
        // The document must forget the item before it is destroyed. With bAutoDelete the item no
        // longer exists on return, so callers may not use it again.
        if (m_pDocument)
            m_pDocument->RemoveItem(this);
        delete this;
    }
}

BOOL COleClientItem::SetIconicMetafile(HGLOBAL hMetaPict)
{
    HENHMETAFILE picture = nullptr;
    // The new picture is converted before the old one is deleted, so a bad handle leaves the item
    // unchanged. A null handle removes the picture.
    if (hMetaPict && !(picture = QvEnhMetaFileFromPicture(hMetaPict)))
        return FALSE;
    if (m_hIconicPicture)
        DeleteEnhMetaFile(m_hIconicPicture);
    m_hIconicPicture = picture;
    return TRUE;
}

BOOL COleClientItem::Draw(CDC* pDC, LPCRECT lpBounds, DWORD nDrawAspect)
{
    if (!pDC || !lpBounds)
        return FALSE;
    RECT r = *lpBounds;
    DWORD aspect = nDrawAspect == DWORD(-1) ? DWORD(m_nDrawAspect) : nDrawAspect;
    // A picture set for the icon aspect is drawn instead of asking the object; for other aspects
    // it is ignored.
    if (aspect == DVASPECT_ICON && m_hIconicPicture)
        return PlayEnhMetaFile(pDC->m_hDC, m_hIconicPicture, &r);
    if (!m_lpViewObject)
        return FALSE;
    return SUCCEEDED(m_lpViewObject->Draw(aspect, -1, nullptr, nullptr, nullptr, pDC->m_hDC, &r, nullptr, nullptr, 0));
}

COleDataSource* COleClientItem::OnGetClipboardData(BOOL bIncludeLink, LPPOINT lpOffset, LPSIZE lpSize)
{
    auto* source = new COleDataSource;
    // The new data source belongs to the caller, but on an exception no caller receives it, so it
    // is deleted before the exception goes on.
    try {
        GetClipboardData(source, bIncludeLink, lpOffset, lpSize);
    } catch (...) {
        delete source;
        throw;
    }
    return source;
}

void COleClientItem::GetClipboardData(COleDataSource* pDataSource, BOOL, LPPOINT lpOffset, LPSIZE lpSize)
{
    if (!pDataSource || !m_lpObject)
        return;
    // The object, saved into a storage of its own that the data source then owns.
    ILockBytes* bytes = nullptr;
    IStorage* stg = nullptr;
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes);
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg);
    // The storage holds a reference to its bytes, so this one is no longer needed, also when
    // making the storage failed.
    if (bytes)
        bytes->Release();
    if (SUCCEEDED(hr))
        hr = SaveObject(stg, FALSE);
    if (FAILED(hr)) {
        if (stg)
            stg->Release();
        AfxThrowOleException(hr);
    }
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTORAGE;
    // The storage is not released after this: its reference passes to the data source with the
    // medium.
    medium.pstg = stg;
    FORMATETC fmt{AfxGetEmbedSourceFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTORAGE};
    pDataSource->CacheData(fmt.cfFormat, &medium, &fmt);

    CLSID clsid{};
    GetClassID(&clsid);
    SIZE extent{};
    // A size from the caller wins over the object's own extent, which stays zero when the object
    // cannot tell it.
    if (lpSize)
        extent = *lpSize;
    else
        GetExtent(&extent);
    POINT offset = lpOffset ? *lpOffset : POINT{0, 0};
    HGLOBAL h = qvmfc::MakeObjectDescriptor(clsid, m_nDrawAspect, extent, offset, GetMiscStatus());
    pDataSource->CacheGlobalData(AfxGetObjectDescriptorFormat(), h);
}

void COleClientItem::Serialize(CArchive& ar)
{
    // While loading the item joins its document only after it was read.
    COleDocument* doc = m_pDocument ? m_pDocument : dynamic_cast<COleDocument*>(ar.m_pDocument);
    // Items go into the document's compound file when it has one open; otherwise they are written
    // inline into the archive. The record is the item number, the aspect, and a kind byte of 1 for
    // the compound file or 2 for inline bytes.
    BOOL compound = doc && doc->HasCompoundFile() && doc->m_lpRootStg;
    char16_t name[32];
    if (ar.IsStoring()) {
        ar << m_dwItemNumber << DWORD(m_nDrawAspect);
        if (m_lpObject && !SaveObjectToItemStorage())
            AfxThrowArchiveException(CArchiveException::genericException);
        // An item without an object still writes a storage, an empty one, so that the record has
        // the same form; loading recognizes it by the missing class id.
        IStorage* own = GetItemStorage();
        if (!own)
            AfxThrowMemoryException();
        if (compound) {
            // The longest name, with the number 4294967295, has 20 characters and a terminator,
            // which fits the 32 of the buffer. Loading must build the same name.
            std::string n = "Embedding " + std::to_string(m_dwItemNumber);
            std::copy(n.begin(), n.end() + 1, name);
            IStorage* sub = nullptr;
            HRESULT hr = doc->m_lpRootStg->CreateStorage(name, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                                         0, &sub);
            if (SUCCEEDED(hr))
                hr = own->CopyTo(0, nullptr, nullptr, sub);
            if (SUCCEEDED(hr))
                hr = sub->Commit(0);
            if (sub)
                sub->Release();
            if (FAILED(hr))
                AfxThrowArchiveException(CArchiveException::genericException);
            ar << BYTE(1);
        } else {
            // Pending changes have to reach the lock bytes before their memory is copied out.
            own->Commit(0);
            HGLOBAL h = nullptr;
            if (FAILED(GetHGlobalFromILockBytes(m_lpLockBytes, &h)))
                AfxThrowArchiveException(CArchiveException::genericException);
            // The length comes from the lock bytes and not from the memory block, which may have
            // been rounded up to a larger size.
            STATSTG st{};
            m_lpLockBytes->Stat(&st, STATFLAG_NONAME);
            DWORD n = DWORD(st.cbSize.QuadPart);
            ar << BYTE(2) << n;
            const void* data = ::GlobalLock(h);
            ar.Write(data, n);
            ::GlobalUnlock(h);
        }
        return;
    }
    DWORD aspect = 0;
    BYTE kind = 0;
    ar >> m_dwItemNumber >> aspect >> kind;
    m_nDrawAspect = DVASPECT(aspect);
    if (doc)
        doc->NoteItemNumber(m_dwItemNumber);
    // An object from before is dropped first, and the record is then read into a fresh storage.
    Release(OLECLOSE_NOSAVE);
    HRESULT hr = CreateItemStorage();
    if (FAILED(hr))
        AfxThrowMemoryException();
    if (kind == 1) {
        // A record of kind 1 points into the document's compound file and cannot be read without
        // one.
        if (!compound)
            AfxThrowArchiveException(CArchiveException::badIndex);
        std::string n = "Embedding " + std::to_string(m_dwItemNumber);
        std::copy(n.begin(), n.end() + 1, name);
        IStorage* sub = nullptr;
        hr = doc->m_lpRootStg->OpenStorage(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub);
        if (SUCCEEDED(hr)) {
            hr = sub->CopyTo(0, nullptr, nullptr, m_lpStorage);
            sub->Release();
        }
    } else if (kind == 2) {
        DWORD n = 0;
        ar >> n;
        if (n > kMaxInlineStorage)
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Read in pieces: a stated length beyond what the archive holds fails before it is all
        // allocated.
        std::vector<BYTE> bytes;
        // At most 1 MB is reserved in advance, and the buffer then grows with what is really read.
        // A length of 100000 is read as 65536 and then 34464 bytes.
        bytes.reserve(std::min<DWORD>(n, DWORD(1) << 20));
        BYTE piece[65536];
        for (DWORD left = n; left > 0;) {
            const UINT want = UINT(std::min<DWORD>(left, DWORD(sizeof piece)));
            if (ar.Read(piece, want) != want)
                AfxThrowArchiveException(CArchiveException::endOfFile);
            bytes.insert(bytes.end(), piece, piece + want);
            left -= want;
        }
        ReleaseAndClear(m_lpStorage);
        ReleaseAndClear(m_lpLockBytes);
        // An empty record still gets a block of one byte, since a movable block of size 0 has no
        // memory to lock; the true length is set below.
        HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE, n ? n : 1);
        if (!h)
            AfxThrowMemoryException();
        if (n > 0)
            std::memcpy(::GlobalLock(h), bytes.data(), n);
        else
            ::GlobalLock(h);
        ::GlobalUnlock(h);
        // On success the lock bytes own the block and free it with their last release; only after
        // a failure is it still to be freed here.
        hr = CreateILockBytesOnHGlobal(h, TRUE, &m_lpLockBytes);
        if (SUCCEEDED(hr)) {
            ULARGE_INTEGER sz{};
            // The block may be larger than requested, so the exact length is restored before the
            // storage is opened on it.
            sz.QuadPart = n;
            m_lpLockBytes->SetSize(sz);
            hr = StgOpenStorageOnILockBytes(m_lpLockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                            &m_lpStorage);
        } else {
            ::GlobalFree(h);
        }
    } else {
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    if (FAILED(hr))
        AfxThrowArchiveException(CArchiveException::genericException);
    // An empty storage (an item written without object) stays empty.
    CLSID clsid{};
    if (FAILED(ReadClassStg(m_lpStorage, &clsid)) || clsid == CLSID_NULL)
        return;
    hr = LoadObject(m_lpStorage);
    if (FAILED(hr)) {
        // LoadObject may have stored an object before it failed, so the item is emptied before the
        // exception is thrown.
        Release(OLECLOSE_NOSAVE);
        AfxThrowArchiveException(CArchiveException::genericException);
    }
    FinishCreate(S_OK);
}

IOleInPlaceFrame* COleClientItem::GetInPlaceFrame()
{
    // The frame is made on first use and the item keeps one reference until its destructor. The
    // pointer is returned without a new reference, so GetWindowContext adds one for the object.
    if (!m_pInPlaceFrame)
        m_pInPlaceFrame = new InPlaceFrame(this);
    return m_pInPlaceFrame;
}

// ---- what the containers override ----

void COleClientItem::OnChange(OLE_NOTIFICATION nCode, DWORD)
{
    // Changed content or a save by the object marks the document as modified. Renaming, closing
    // and a change of state do not.
    if ((nCode == OLE_CHANGED || nCode == OLE_SAVED) && m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
}

void COleClientItem::OnGetItemPosition(CRect& rPosition) { rPosition.SetRectEmpty(); }

BOOL COleClientItem::OnChangeItemPosition(const CRect& rectPos)
{
    if (!IsInPlaceActive())
        return FALSE;
    // By default the item grants the requested position by passing it back to the object, with the
    // clipping asked from OnGetClipRect.
    return SetItemRects(&rectPos, nullptr);
}

void COleClientItem::OnGetClipRect(CRect& rClipRect)
{
    if (m_pView)
        m_pView->GetClientRect(&rClipRect);
    else
        rClipRect.SetRectEmpty();
}

// An object shown as an icon has no room to be edited in place, and without a view there is no
// window to put it in.
BOOL COleClientItem::CanActivate() { return m_pView != nullptr && m_nDrawAspect != DVASPECT_ICON; }

void COleClientItem::OnActivate() {}
void COleClientItem::OnActivateUI() {}

// Runs while the item still has its in-place state, both from Deactivate and from the site; the
// state changes to loaded afterwards.
void COleClientItem::OnDeactivate() {}

// Unlike OnDeactivate, this runs after the state has already gone back from activeUIState to
// activeState.
void COleClientItem::OnDeactivateUI(BOOL) {}

void COleClientItem::OnShowItem() {}

void COleClientItem::OnSetMenu(CMenu*, HOLEMENU, HWND) {}

BOOL COleClientItem::OnShowControlBars(CFrameWnd*, BOOL) { return FALSE; }

// ---- client site ----

STDMETHODIMP COleClientItem::XOleClientSite::SaveObject()
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    return pThis->SaveObjectToItemStorage() ? S_OK : E_FAIL;
}

STDMETHODIMP COleClientItem::XOleClientSite::GetMoniker(DWORD, DWORD, IMoniker** ppmk)
{
    if (ppmk)
        *ppmk = nullptr;
    // The item has no name of its own to give, so nothing can link to the object through this
    // site.
    return E_NOTIMPL;
}

STDMETHODIMP COleClientItem::XOleClientSite::GetContainer(IOleContainer** ppContainer)
{
    if (ppContainer)
        *ppContainer = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP COleClientItem::XOleClientSite::ShowObject()
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    pThis->OnShowItem();
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleClientSite::OnShowWindow(BOOL fShow)
{
    METHOD_PROLOGUE(COleClientItem, OleClientSite)
    if (!pThis->IsInPlaceActive()) {
        // Opening and closing the object's own window only matters outside in-place activity,
        // whose state would otherwise be overwritten.
        pThis->m_nItemState = fShow ? openState : loadedState;
        pThis->OnChange(OLE_CHANGED_STATE, pThis->m_nItemState);
    }
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleClientSite::RequestNewObjectLayout() { return E_NOTIMPL; }

// ---- advise sink ----

STDMETHODIMP_(void) COleClientItem::XAdviseSink::OnDataChange(FORMATETC*, STGMEDIUM*)
{
    METHOD_PROLOGUE(COleClientItem, AdviseSink)
    pThis->OnChange(OLE_CHANGED, DVASPECT_CONTENT);
}

STDMETHODIMP_(void) COleClientItem::XAdviseSink::OnViewChange(DWORD dwAspect, LONG)
{
    METHOD_PROLOGUE(COleClientItem, AdviseSink)
    pThis->OnChange(OLE_CHANGED, dwAspect);
}

STDMETHODIMP_(void) COleClientItem::XAdviseSink::OnRename(IMoniker*)
{
    METHOD_PROLOGUE(COleClientItem, AdviseSink)
    pThis->OnChange(OLE_RENAMED, 0);
}

STDMETHODIMP_(void) COleClientItem::XAdviseSink::OnSave()
{
    METHOD_PROLOGUE(COleClientItem, AdviseSink)
    pThis->OnChange(OLE_SAVED, 0);
}

STDMETHODIMP_(void) COleClientItem::XAdviseSink::OnClose()
{
    // Only an object open in its own window becomes loaded here; an in-place state is ended by the
    // in-place calls instead.
    METHOD_PROLOGUE(COleClientItem, AdviseSink)
    if (pThis->m_nItemState == openState)
        pThis->m_nItemState = loadedState;
    pThis->OnChange(OLE_CLOSED, 0);
}

// ---- in-place site ----

STDMETHODIMP COleClientItem::XOleIPSite::GetWindow(HWND* phwnd)
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    if (!phwnd)
        return E_POINTER;
    *phwnd = pThis->m_pView ? pThis->m_pView->m_hWnd : nullptr;
    // Without a view, or with a view that has no window yet, the object is told that there is no
    // place for it.
    return *phwnd ? S_OK : E_FAIL;
}

STDMETHODIMP COleClientItem::XOleIPSite::ContextSensitiveHelp(BOOL) { return S_OK; }

STDMETHODIMP COleClientItem::XOleIPSite::CanInPlaceActivate()
{
    // S_FALSE is a refusal without an error, which leaves the object free to open in a window of
    // its own.
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    return pThis->CanActivate() ? S_OK : S_FALSE;
}

STDMETHODIMP COleClientItem::XOleIPSite::OnInPlaceActivate()
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    pThis->m_nItemState = activeState;
    // An interface left from an earlier activation is released first. The state and the new
    // pointer are in place before OnActivate, so an override can already use them.
    ReleaseAndClear(pThis->m_lpInPlaceObject);
    pThis->m_lpInPlaceObject = QueryOf<IOleInPlaceObject>(pThis->m_lpObject);
    pThis->OnActivate();
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleIPSite::OnUIActivate()
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    pThis->m_nItemState = activeUIState;
    pThis->OnActivateUI();
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleIPSite::GetWindowContext(IOleInPlaceFrame** ppFrame, IOleInPlaceUIWindow** ppDoc,
                                                           LPRECT lprcPosRect, LPRECT lprcClipRect,
                                                           LPOLEINPLACEFRAMEINFO lpFrameInfo)
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    if (!ppFrame || !ppDoc || !lprcPosRect || !lprcClipRect)
        return E_POINTER;
    *ppDoc = nullptr;
    *ppFrame = pThis->GetInPlaceFrame();
    (*ppFrame)->AddRef();
    // Both rectangles come from the virtual methods, so a container places the object by
    // overriding them. The document window is returned as null, which means that it is the same as
    // the frame.
    CRect pos, clip;
    pThis->OnGetItemPosition(pos);
    pThis->OnGetClipRect(clip);
    *lprcPosRect = pos;
    *lprcClipRect = clip;
    if (lpFrameInfo) {
        lpFrameInfo->fMDIApp = FALSE;
        HWND hwnd = nullptr;
        (*ppFrame)->GetWindow(&hwnd);
        lpFrameInfo->hwndFrame = hwnd;
        // The container offers no accelerators for an object in a server process to check.
        lpFrameInfo->haccel = nullptr;
        lpFrameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleIPSite::Scroll(SIZE) { return S_FALSE; }

STDMETHODIMP COleClientItem::XOleIPSite::OnUIDeactivate(BOOL fUndoable)
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    if (pThis->m_nItemState == activeUIState)
        pThis->m_nItemState = activeState;
    // The active object was stored through the frame's SetActiveObject; its reference ends with
    // the user interface, even if the object did not clear it.
    ReleaseAndClear(pThis->m_lpActiveObject);
    pThis->OnDeactivateUI(fUndoable);
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleIPSite::OnInPlaceDeactivate()
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    if (!pThis->IsInPlaceActive())
        return S_OK;
    // The test above makes a second report harmless: OnDeactivate runs once for each activation,
    // also when Deactivate started the process.
    pThis->OnDeactivate();
    pThis->m_nItemState = loadedState;
    ReleaseAndClear(pThis->m_lpInPlaceObject);
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleIPSite::DiscardUndoState() { return S_OK; }

STDMETHODIMP COleClientItem::XOleIPSite::DeactivateAndUndo()
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    pThis->DeactivateUI();
    return S_OK;
}

STDMETHODIMP COleClientItem::XOleIPSite::OnPosRectChange(LPCRECT lprcPosRect)
{
    METHOD_PROLOGUE(COleClientItem, OleIPSite)
    if (!lprcPosRect)
        return E_POINTER;
    // The object's request goes through the virtual method, so a container can refuse or adjust
    // the new position; a refusal is returned as E_FAIL.
    return pThis->OnChangeItemPosition(CRect(*lprcPosRect)) ? S_OK : E_FAIL;
}
