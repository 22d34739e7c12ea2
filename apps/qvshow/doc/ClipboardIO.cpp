#include "apps/qvshow/doc/ClipboardIO.h"

#include "apps/qvshow/doc/DrawingServer.h" // before the filter's header, which includes the server's
#include "servers/pptconv/public/Pptconv.h"

#include "apps/qvshow/doc/FilterTearOff.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideFilterHost.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextExchange.h"
#include "apps/qvshow/text/TextFilterHost.h"
#include "apps/qvshow/text/TextRtf.h"
#include "platform/com/OleAuto.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OlePasteSpecialDialog.h"
#include "platform/user/Clipboard.h"
#include "platform/win/CodePage.h"
#include "platform/win/GlobalMemory.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

UINT RegisteredFormat(const char16_t* name) { return RegisterClipboardFormatW(name); }
UINT RtfFormat() { return RegisteredFormat(u"Rich Text Format"); }

template <class T>
struct Released {
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

IDrawingsImpEx* NewDrawingsImpEx()
{
    IDrawingsImpEx* impex = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DrawingsImpEx, nullptr, CLSCTX_ALL, IID_IDrawingsImpEx,
                                reinterpret_cast<void**>(&impex))))
        return nullptr;
    return impex;
}

// The bytes of a clipboard format in global memory, within the block; nullopt when absent.
std::optional<std::vector<BYTE>> ClipboardBytes(UINT format)
{
    if (!IsClipboardFormatAvailable(format) || !OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::vector<BYTE>> out;
    if (HANDLE h = GetClipboardData(format)) {
        const SIZE_T size = GlobalSize(h);
        if (const auto* p = static_cast<const BYTE*>(GlobalLock(h))) {
            out.emplace(p, p + size);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

// Text up to its terminating zero (the whole block without one), CR LF pairs as one LF.
std::u16string UnicodeText(const std::vector<BYTE>& bytes)
{
    std::u16string raw;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
        if (c == 0)
            break;
        raw.push_back(c);
    }
    std::u16string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n')
            continue;
        out.push_back(raw[i]);
    }
    return out;
}

std::u16string AnsiText(const std::vector<BYTE>& bytes)
{
    const size_t n = size_t(std::find(bytes.begin(), bytes.end(), BYTE(0)) - bytes.begin());
    if (n == 0)
        return {};
    const auto* s = reinterpret_cast<LPCSTR>(bytes.data());
    const int wide = MultiByteToWideChar(CP_ACP, 0, s, int(n), nullptr, 0);
    if (wide <= 0)
        return {};
    std::u16string w(size_t(wide), u'\0');
    MultiByteToWideChar(CP_ACP, 0, s, int(n), w.data(), wide);
    std::vector<BYTE> asBytes(w.size() * 2);
    std::memcpy(asBytes.data(), w.data(), asBytes.size());
    return UnicodeText(asBytes);
}

// The clipboard's side of the filter's drawing exchange: on copy a view of the selected objects
// as one drawing group, on paste the maker of the objects the stream holds.
class ClipboardDrawings final : public IQVImpExDrawingGroupContainer, public IQVImpExDrawingGroup, public IDrawingGroup {
public:
    ClipboardDrawings(CPDoc* doc, CPSlide* slide, std::vector<CPSlideObject*> copied)
        : m_doc(doc), m_slide(slide), m_copied(std::move(copied))
    {
        m_slide->ExternalAddRef();
        for (CPSlideObject* o : m_copied)
            o->ExternalAddRef();
        m_factory = std::make_unique<CPObjectFactory>(true);
        m_factory->SetIdCounter((slide->Factory() ? slide->Factory()->GetIdCounter() : 0) + 1);
    }
    ClipboardDrawings(const ClipboardDrawings&) = delete;
    ClipboardDrawings& operator=(const ClipboardDrawings&) = delete;
    virtual ~ClipboardDrawings()
    {
        for (CPSlideObject* o : m_copied)
            o->ExternalRelease();
        for (CPSlideObject* o : m_pasted)
            o->ExternalRelease();
        m_slide->ExternalRelease();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IQVImpExDrawingGroup)
            *ppv = static_cast<IQVImpExDrawingGroup*>(this);
        else if (riid == IID_IQVImpExDrawingGroupContainer)
            *ppv = static_cast<IQVImpExDrawingGroupContainer*>(this);
        else if (riid == qvcom::uuid_of<IDrawingGroup>())
            *ppv = static_cast<IDrawingGroup*>(this);
        else if (riid == qvcom::uuid_of<IDrawing>() && m_slide->RootDrawing())
            // The group's own drawing is the slide's root: pasted objects land there.
            return m_slide->RootDrawing()->QueryInterface(riid, ppv);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }

    // ---- pictures ----
    STDMETHODIMP AddImage(BSTR path, LONG type, LONG* id) override
    {
        if (!id)
            return E_INVALIDARG;
        *id = 0;
        IImageSource* pool = m_doc->ImagePool();
        if (!pool)
            return E_FAIL;
        const HRESULT hr = pool->AddFileImage(path, type, id);
        if (SUCCEEDED(hr) && *id > 0)
            pool->LockImage(*id, 1);
        return hr;
    }
    STDMETHODIMP GetImageData(LONG id, LONG type, LONG* outType, LONG* size, unsigned char** bits) override
    {
        IImageSource* pool = m_doc->ImagePool();
        return pool ? pool->SaveImageBits(id, type, outType, size, bits) : E_FAIL;
    }

    // ---- the drawing group the filter reads or fills ----
    STDMETHODIMP GetDrawingGroup(IDrawingGroup** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = static_cast<IDrawingGroup*>(this);
        AddRef();
        return S_OK;
    }
    STDMETHODIMP GetBackground(IAttributeSet** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = m_slide->Background();
        if (!*pp)
            return E_FAIL;
        (*pp)->AddRef();
        return S_OK;
    }
    STDMETHODIMP CreateShape(INT type, ULONG flags, IDrawing** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return qvshow::filterhost::Guarded([&] {
            m_doc->SuspendUndo();
            CPSlideObject* object = m_factory->CreateSlideObject(m_slide, int(type), int(flags), -1);
            m_doc->ResumeUndo();
            if (!object)
                return E_FAIL;
            m_pasted.push_back(object); // the creation's reference
            *pp = object->Drawing();
            (*pp)->AddRef();
            return S_OK;
        });
    }
    STDMETHODIMP AddClientTextBox(IDrawing* drawing, IQVPPTText** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        CPSlideObject* holder = Holder(drawing);
        if (!holder)
            return E_INVALIDARG;
        if (!m_factory->MakeTextObject(holder) || !holder->GetText())
            return E_FAIL;
        *pp = qvshow::filterhost::TextInterface(holder->GetText());
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP AddOleObject(IDrawing* drawing, GUID* clsid, ULONG flags, IStorage* storage) override
    {
        if (!drawing)
            return E_INVALIDARG;
        return qvshow::filterhost::Guarded([&] {
            CPSlideObject* holder = Holder(drawing);
            return holder ? qvshow::embedded::Add(holder, m_factory.get(), clsid, flags, storage) : E_INVALIDARG;
        });
    }
    STDMETHODIMP SetPlaceholderInfo(IDrawing*, LONG, LONG, LONG) override { return S_OK; }
    STDMETHODIMP SetRecolorInfo(IDrawing* drawing, LONG size, unsigned char* data) override
    {
        if (!drawing || !data || size <= 0)
            return E_INVALIDARG;
        CoTaskMemFree(data);
        return S_FALSE;
    }
    STDMETHODIMP GetClientTextBox(IDrawing* drawing, IQVPPTText** pp) override
    {
        if (!drawing || !pp)
            return E_INVALIDARG;
        *pp = nullptr;
        CPSlideObject* holder = Holder(drawing);
        if (!holder)
            return E_INVALIDARG;
        CPText* text = holder->GetText();
        if (!text)
            return E_FAIL;
        if (text->GetString().empty() && !holder->IsPlaceholder())
            return S_FALSE;
        return qvshow::filterhost::Guarded([&] {
            if (text->Flags() & CPText::kRichCurrent) {
                *pp = qvshow::filterhost::TextInterface(text);
                return S_OK;
            }
            // The clipboard carries texts in their rich form: a copy of the text gets one.
            CPText* copy = text->Clone();
            copy->SetRichStream(qvshow::rtf::FromText(*text, m_doc->FontTable(), m_slide));
            *pp = qvshow::filterhost::TextInterface(copy);
            copy->ExternalRelease();
            return S_OK;
        });
    }
    STDMETHODIMP GetOleObject(IDrawing* drawing, GUID* clsid, ULONG* flags, IOleObject** pp) override
    {
        if (!flags || !pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return qvshow::filterhost::Guarded([&] { return qvshow::embedded::Get(Holder(drawing), clsid, flags, pp); });
    }
    STDMETHODIMP GetPlaceholderInfo(IDrawing*, LONG* placement, LONG* placeholder, LONG* size) override
    {
        if (!placement || !placeholder || !size)
            return E_INVALIDARG;
        *placeholder = 0;
        *size = 0;
        return S_FALSE;
    }
    STDMETHODIMP ApplySolverRule(LONG type, LONG cb, unsigned char* data) override
    {
        return qvshow::filterhost::ApplyConnectorRule([this](int id) { return Find(id); }, type, cb, data);
    }
    STDMETHODIMP HasSolverRule(LONG, LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = 0;
        return S_FALSE;
    }
    STDMETHODIMP GetSolverRule(LONG shapeId, LONG, LONG* type, LONG* cb, unsigned char** data) override
    {
        if (!type || !cb || !data)
            return E_INVALIDARG;
        return qvshow::filterhost::ReadSolverRule(Find(int(shapeId)), shapeId, type, cb, data);
    }

    // ---- IDrawingGroup: the copied objects; pasted ones go onto the slide ----
    STDMETHODIMP Add(IDrawing* drawing, INT position) override
    {
        if (!drawing)
            return E_INVALIDARG;
        CPSlideObject* holder = Pasted(drawing);
        if (!holder)
            return m_slide->DrawingGroup() ? m_slide->DrawingGroup()->Add(drawing, position) : E_FAIL;
        if (!m_slide->InsertObjectAt(holder, position))
            return E_FAIL;
        m_placed.push_back(holder);
        return S_OK;
    }
    STDMETHODIMP Get(INT position, IDrawing** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        if (position < 0 || size_t(position) >= m_copied.size() || !m_copied[size_t(position)]->Drawing())
            return E_INVALIDARG;
        *pp = m_copied[size_t(position)]->Drawing();
        (*pp)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetById(LONG_PTR id, IDrawing** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        for (CPSlideObject* o : m_copied)
            if (o->GetId() == int(id) && o->Drawing()) {
                *pp = o->Drawing();
                (*pp)->AddRef();
                return S_OK;
            }
        return E_INVALIDARG;
    }
    STDMETHODIMP Remove(INT) override { return E_FAIL; }
    STDMETHODIMP Replace(INT, IDrawing*) override { return E_FAIL; }
    STDMETHODIMP Count(INT* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = INT(m_copied.size());
        return S_OK;
    }
    STDMETHODIMP MergeTransform() override { return E_FAIL; }
    STDMETHODIMP RemoveById(LONG_PTR, IDrawing**) override { return E_FAIL; }

    // After a paste: members of pasted groups join the slide's id map, every object is
    // finished, the placed ones are recorded and selected (a group without its members), and
    // the slide's ids go on after the pasted ones. The objects placed.
    std::vector<CPSlideObject*> Finish()
    {
        for (CPSlideObject* o : m_placed)
            RegisterMembers(o);
        for (CPSlideObject* o : m_pasted) {
            if (m_slide->LookupObject(o->GetId()) != o)
                continue;
            if (CPText* text = o->GetText(); text && (text->Flags() & CPText::kRichCurrent)) {
                BSTR rich = nullptr;
                qvshow::exchange::GetText(*text, 1, &rich);
                if (rich)
                    qvshow::rtf::IntoText(*text, {reinterpret_cast<const BYTE*>(rich), SysStringByteLen(rich)},
                                          m_doc->FontTable(), m_slide);
                SysFreeString(rich);
            }
            m_factory->FinishImportedObject(o);
        }
        CPSelection* selection = m_doc->GetSelection();
        for (CPSlideObject* o : m_placed) {
            m_slide->RecordObjectAdded(o);
            if (selection)
                selection->SelectObject(o, 1);
        }
        if (CPObjectFactory* own = m_slide->Factory())
            own->SetIdCounter(std::max(own->GetIdCounter(), m_factory->GetIdCounter() + 1));
        return m_placed;
    }

private:
    CPSlideObject* Pasted(IDrawing* drawing) const
    {
        LONG_PTR id = 0;
        if (!drawing || FAILED(drawing->GetId(&id)))
            return nullptr;
        for (CPSlideObject* o : m_pasted)
            if (o->GetId() == int(id))
                return o;
        return nullptr;
    }
    CPSlideObject* Find(int id) const
    {
        for (CPSlideObject* o : m_pasted)
            if (o->GetId() == id)
                return o;
        return m_slide->LookupObject(id);
    }
    CPSlideObject* Holder(IDrawing* drawing) const
    {
        LONG_PTR id = 0;
        if (!drawing || FAILED(drawing->GetId(&id)))
            return nullptr;
        return Find(int(id));
    }
    void RegisterMembers(CPSlideObject* group)
    {
        IDrawingGroup* members = nullptr;
        if (!group->Drawing() ||
            FAILED(group->Drawing()->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&members))) ||
            !members)
            return;
        INT count = 0;
        members->Count(&count);
        for (INT i = 0; i < count; ++i) {
            IDrawing* d = nullptr;
            if (FAILED(members->Get(i, &d)) || !d)
                continue;
            if (CPSlideObject* member = Pasted(d); member && !m_slide->LookupObject(member->GetId())) {
                member->SetSite(m_slide);
                m_slide->RegisterObject(member);
                RegisterMembers(member);
            }
            d->Release();
        }
        members->Release();
    }

    CPDoc* m_doc;
    CPSlide* m_slide;
    std::vector<CPSlideObject*> m_copied; // one reference each
    std::vector<CPSlideObject*> m_pasted; // one reference each
    std::vector<CPSlideObject*> m_placed; // on the slide; the id map holds them
    std::unique_ptr<CPObjectFactory> m_factory;
    ULONG m_refs = 1;
};

} // namespace

std::unique_ptr<CPClipboardIO> CPClipboardIO::Create(CPDoc* doc, CPSlide* slide)
{
    if (!doc || !slide)
        return nullptr;
    return std::unique_ptr<CPClipboardIO>(new CPClipboardIO(doc, slide));
}

CPClipboardIO::~CPClipboardIO() = default;

UINT CPClipboardIO::DrawingFormat() { return RegisteredFormat(u"Office Drawing Shape Format"); }

bool CPClipboardIO::CanCopy() const { return m_doc->GetSelection() && m_doc->GetSelection()->GetObjectCount() > 0; }

HRESULT CPClipboardIO::Copy()
{
    if (!CanCopy())
        return E_FAIL;
    Released<IDrawingsImpEx> impex{NewDrawingsImpEx()};
    if (!impex.p)
        return REGDB_E_CLASSNOTREG;
    IStream* stream = nullptr;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (FAILED(hr))
        return hr;
    auto* view = new ClipboardDrawings(m_doc, m_slide, m_doc->GetSelection()->Objects());
    hr = impex.p->Save(stream, view, view);
    view->Release();
    if (FAILED(hr)) {
        stream->Release();
        return hr;
    }
    LARGE_INTEGER zero{};
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    // Only the drawing format: other programs see no text or picture of the copy.
    auto* source = new COleDataSource;
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream; // the source's now
    FORMATETC format{CLIPFORMAT(DrawingFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    source->CacheData(CLIPFORMAT(DrawingFormat()), &medium, &format);
    source->SetClipboard();
    return S_OK;
}

HRESULT CPClipboardIO::Cut()
{
    const HRESULT hr = Copy();
    if (SUCCEEDED(hr))
        m_doc->GetSelection()->DeleteObjects(1);
    return hr;
}

bool CPClipboardIO::CanPasteDrawings() const { return IsClipboardFormatAvailable(DrawingFormat()) != 0; }

bool CPClipboardIO::CanPasteText() const
{
    for (UINT format : {RtfFormat(), UINT(CF_TEXT), UINT(CF_UNICODETEXT)})
        if (IsClipboardFormatAvailable(format))
            return true;
    return false;
}

bool CPClipboardIO::CanPasteImage() const
{
    for (UINT format : {UINT(CF_METAFILEPICT), UINT(CF_ENHMETAFILE), UINT(CF_DIB), UINT(CF_BITMAP),
                        RegisteredFormat(u"PNG"), RegisteredFormat(u"GIF"), RegisteredFormat(u"JFIF")})
        if (IsClipboardFormatAvailable(format))
            return true;
    return false;
}

bool CPClipboardIO::CanPaste() const { return CanPasteDrawings() || CanPasteText() || CanPasteImage(); }

HRESULT CPClipboardIO::Paste()
{
    HRESULT hr = E_FAIL;
    if (CanPasteDrawings())
        hr = PasteDrawings();
    else if (CanPasteText())
        hr = PasteText(0);
    else if (CanPasteImage())
        return PasteImage(0);
    else
        return S_FALSE;
    if (FAILED(hr) && CanPasteImage())
        return PasteImage(0);
    return hr;
}

HRESULT CPClipboardIO::PasteFormat(UINT format)
{
    if (format == DrawingFormat())
        return PasteDrawings();
    if (format == RtfFormat() || format == CF_TEXT || format == CF_UNICODETEXT)
        return PasteText(format);
    for (UINT picture : {UINT(CF_METAFILEPICT), UINT(CF_ENHMETAFILE), UINT(CF_DIB), UINT(CF_BITMAP),
                         RegisteredFormat(u"PNG"), RegisteredFormat(u"GIF"), RegisteredFormat(u"JFIF")})
        if (format == picture)
            return PasteImage(format);
    return S_FALSE;
}

void CPClipboardIO::AddPasteSpecialFormats(COlePasteSpecialDialog& dialog)
{
    // Pasted as content (the dialog's "paste" choice).
    constexpr DWORD kPasteContent = 512;
    auto loaded = [](UINT id, const char16_t* fallback) {
        CString text;
        return text.LoadString(id) && !text.IsEmpty() ? std::u16string(text.GetString()) : std::u16string(fallback);
    };
    auto add = [&](UINT format, DWORD tymed, const std::u16string& name, const std::u16string& result, DWORD flags) {
        FORMATETC fe{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, tymed};
        dialog.AddFormat(fe, name.c_str(), result.c_str(), flags);
    };
    add(DrawingFormat(), TYMED_ISTREAM, u"MS Office Drawing Object", u"a Microsoft Office Drawing Object",
        kPasteContent);
    add(CF_ENHMETAFILE, TYMED_HGLOBAL, u"Picture(Enhanced Metafile)", u"an enhanced metafile picture", kPasteContent);
    add(RegisteredFormat(u"PNG"), TYMED_ISTREAM, u"Picture(PNG)", u"a PNG picture", kPasteContent);
    add(RegisteredFormat(u"GIF"), TYMED_ISTREAM, u"Picture(GIF)", u"a GIF picture", kPasteContent);
    add(RegisteredFormat(u"JFIF"), TYMED_ISTREAM, u"Picture(JPEG)", u"a JPEG picture", kPasteContent);
    // The standard OLE entry (no links between processes here): offered, but nothing takes it.
    add(AfxGetEmbedSourceFormat(), TYMED_ISTORAGE, u"Embedded Object", u"an embedded object", kPasteContent);
    add(RtfFormat(), TYMED_HGLOBAL, loaded(14966, u"Formatted Text (RTF)"), u"", 0);
    add(CF_TEXT, TYMED_HGLOBAL, loaded(14970, u"Unformatted Text"), u"", 0);
    add(CF_UNICODETEXT, TYMED_HGLOBAL, loaded(15004, u"Unformatted Unicode Text"), u"", 0);
}

HRESULT CPClipboardIO::PasteSpecial()
{
    COlePasteSpecialDialog dialog(PSF_SELECTPASTE);
    AddPasteSpecialFormats(dialog);
    if (dialog.DoModal() != IDOK)
        return S_OK;
    if (const OLEUIPASTEENTRYW* entry = dialog.GetEntry(dialog.GetPasteIndex()))
        PasteFormat(entry->fmtetc.cfFormat);
    return S_OK;
}

HRESULT CPClipboardIO::PasteDrawings()
{
    Released<IDataObject> data;
    HRESULT hr = OleGetClipboard(&data.p);
    if (FAILED(hr) || !data.p)
        return FAILED(hr) ? hr : E_FAIL;
    FORMATETC format{CLIPFORMAT(DrawingFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
    if ((hr = data.p->QueryGetData(&format)) != S_OK)
        return FAILED(hr) ? hr : E_FAIL;
    STGMEDIUM medium{};
    if (FAILED(hr = data.p->GetData(&format, &medium)))
        return hr;
    if (medium.tymed != TYMED_ISTREAM || !medium.pstm) {
        ReleaseStgMedium(&medium);
        return DV_E_TYMED;
    }
    Released<IDrawingsImpEx> impex{NewDrawingsImpEx()};
    if (!impex.p) {
        ReleaseStgMedium(&medium);
        return REGDB_E_CLASSNOTREG;
    }
    if (CPSelection* selection = m_doc->GetSelection())
        selection->DeselectObjects(0);
    LARGE_INTEGER zero{};
    medium.pstm->Seek(zero, STREAM_SEEK_SET, nullptr);
    auto* target = new ClipboardDrawings(m_doc, m_slide, {});
    // What loaded before any damage stays pasted.
    impex.p->Load(medium.pstm, target, target);
    ReleaseStgMedium(&medium);
    target->Finish();
    target->Release();
    m_doc->Notify(65539, 0);
    return S_OK;
}

HRESULT CPClipboardIO::PasteText(UINT format)
{
    const CPPageSetupSettings& ps = m_doc->Settings().pageSetup;
    const float cx = float(ps.width) / 2, cy = float(ps.height) / 2;
    const CPRectF box{cx - 150, cy - 150, cx + 150, cy + 150};
    CPSlideObject* object = m_slide->NewObject(202, &box);
    CPText* text = object ? object->GetText() : nullptr;
    if (!text) {
        if (object)
            m_slide->RemoveObject(object);
        return E_FAIL;
    }
    auto pasteAs = [&](UINT f) {
        const std::optional<std::vector<BYTE>> bytes = ClipboardBytes(f);
        if (!bytes)
            return false;
        if (f == RtfFormat()) {
            const size_t n = size_t(std::find(bytes->begin(), bytes->end(), BYTE(0)) - bytes->begin());
            return qvshow::rtf::IntoText(*text, std::span<const BYTE>(bytes->data(), n), m_doc->FontTable(), m_slide);
        }
        const std::u16string s = f == CF_UNICODETEXT ? UnicodeText(*bytes) : AnsiText(*bytes);
        if (s.empty())
            return false;
        text->StoreText(s);
        return true;
    };
    bool pasted = format != 0 && pasteAs(format);
    for (UINT f : {RtfFormat(), UINT(CF_UNICODETEXT), UINT(CF_TEXT)})
        if (!pasted && IsClipboardFormatAvailable(f))
            pasted = pasteAs(f);
    if (!pasted) {
        // Nothing read: the empty box goes again.
        m_slide->RemoveObject(object);
        return E_FAIL;
    }
    m_slide->RecordObjectAdded(object);
    if (CPSelection* selection = m_doc->GetSelection())
        selection->SelectObject(object, 4);
    m_doc->Notify(65536, LPARAM(object));
    return S_OK;
}

HRESULT CPClipboardIO::PasteImage(UINT format)
{
    IImageSource* pool = m_doc->ImagePool();
    if (!pool)
        return E_FAIL;
    LONG id = 0;
    const HRESULT hr = pool->PasteImage(format, &id);
    if (FAILED(hr) || id <= 0)
        return FAILED(hr) ? hr : E_FAIL;
    IMGINFO info{};
    info.cb = sizeof info;
    pool->GetImageInfo(id, &info);
    CPSlideObject* object = m_slide->InsertPicture(id, info.nWidth, info.nHeight, false);
    if (!object)
        return E_FAIL;
    if (CPSelection* selection = m_doc->GetSelection())
        selection->SelectObject(object, 4);
    m_doc->Notify(65536, LPARAM(object));
    return hr;
}
