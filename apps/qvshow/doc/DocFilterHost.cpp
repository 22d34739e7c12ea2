#include "apps/qvshow/doc/DocFilterHost.h"

#include "apps/qvshow/doc/DrawingServer.h" // before the filter's header, which includes the server's
#include "servers/pptconv/public/Pptconv.h"

#include "apps/qvshow/doc/FilterTearOff.h"
#include "apps/qvshow/doc/KeptObjects.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideFilterHost.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/text/TextFilterHost.h"
#include "apps/qvshow/text/TextFormats.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

namespace qvshow::filterhost {

namespace {

std::u16string TakeString(BSTR& s)
{
    std::u16string out = s ? std::u16string(s, SysStringLen(s)) : std::u16string();
    SysFreeString(s);
    s = nullptr;
    return out;
}

BSTR NewString(const std::u16string& s) { return s.empty() ? nullptr : SysAllocStringLen(s.data(), UINT(s.size())); }

class DocumentHost final : public IQVPPTImpExDocument, public IQVImpExDrawingGroupContainer2, public IQVImpExClickLinks {
public:
    explicit DocumentHost(CPDoc* doc) : m_doc(doc) { m_doc->ExternalAddRef(); }
    DocumentHost(const DocumentHost&) = delete;
    DocumentHost& operator=(const DocumentHost&) = delete;
    virtual ~DocumentHost() { m_doc->ExternalRelease(); }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IQVPPTImpExDocument)
            *ppv = static_cast<IQVPPTImpExDocument*>(this);
        else if (riid == IID_IQVImpExDrawingGroupContainer || riid == IID_IQVImpExDrawingGroupContainer2)
            *ppv = static_cast<IQVImpExDrawingGroupContainer2*>(this);
        else if (riid == qvcom::uuid_of<IQVImpExClickLinks>())
            *ppv = static_cast<IQVImpExClickLinks*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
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

    // ---- IQVPPTImpExDocument ----
    STDMETHODIMP CreateSlide(LONG kind, LONG number, LONG, LONG flags, IQVPPTImpExSlide** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return Guarded([&] {
            CPSlide* slide = m_doc->FilterCreateSlide(int(kind), int(number), int(flags));
            if (!slide)
                return E_FAIL;
            *pp = SlideInterface(slide);
            return S_OK;
        });
    }
    STDMETHODIMP GetSlideCount(LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = m_doc->FilterGetSlideCount();
        return S_OK;
    }
    STDMETHODIMP GetSlide(LONG index, LONG* kind, LONG* master, LONG* reserved, LONG* flags,
                          IQVPPTImpExSlide** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        int isMaster = 0, number = 0, masterFlags = 0;
        CPSlide* slide = m_doc->FilterGetSlide(int(index), &isMaster, &number, &masterFlags);
        if (!slide)
            return E_INVALIDARG;
        if (kind)
            *kind = isMaster;
        if (master)
            *master = number;
        if (reserved)
            *reserved = 0;
        if (flags)
            *flags = masterFlags;
        return Guarded([&] {
            *pp = SlideInterface(slide);
            return S_OK;
        });
    }
    STDMETHODIMP SetPageSetup(LONG code, LONG cx, LONG cy) override
    {
        m_doc->FilterSetSlideSize(int(code), int(cx), int(cy));
        return S_OK;
    }
    STDMETHODIMP GetPageSetup(LONG* code, LONG* cx, LONG* cy) override
    {
        if (!code || !cx || !cy)
            return E_INVALIDARG;
        int c = 0, w = 0, h = 0;
        m_doc->FilterGetSlideSize(&c, &w, &h);
        *code = c;
        *cx = w;
        *cy = h;
        return S_OK;
    }
    STDMETHODIMP CreateNotesSlide(LONG number, LONG flags, IQVPPTImpExSlide** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return Guarded([&] {
            CPSlide* notes = nullptr;
            if (number == -1) {
                notes = m_doc->GetNotesMaster(int(flags), true);
            } else {
                CPSlide* slide = m_doc->Slides()->GetById(int(number)).get();
                if (!slide)
                    return E_INVALIDARG;
                notes = slide->GetOrCreateNotesSlide(int(flags), true);
            }
            if (!notes)
                return E_FAIL;
            *pp = SlideInterface(notes);
            return S_OK;
        });
    }
    STDMETHODIMP GetNotesSlide(LONG number, LONG* flags, IQVPPTImpExSlide** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        CPSlide* notes = nullptr;
        if (number == -1) {
            notes = m_doc->NotesMaster();
        } else {
            CPSlide* slide = m_doc->Slides()->GetById(int(number)).get();
            if (!slide)
                return E_INVALIDARG;
            notes = slide->GetNotesSlide();
        }
        if (!notes)
            return E_FAIL;
        if (flags)
            *flags = notes->GetMasterFlags();
        return Guarded([&] {
            *pp = SlideInterface(notes);
            return S_OK;
        });
    }
    STDMETHODIMP GetFonts(IQVPPTFonts** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return Guarded([&] {
            *pp = FontsInterface(m_doc->FontTable());
            return *pp ? S_OK : E_FAIL;
        });
    }
    STDMETHODIMP GetTextStyle(IQVPPTTextStyle** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return Guarded([&] {
            *pp = TextStyleInterface(m_doc->DefaultTextStyle());
            return *pp ? S_OK : E_FAIL;
        });
    }
    STDMETHODIMP SetDefaultCharFormat(PptCharFormat* cf) override
    {
        if (!cf)
            return E_INVALIDARG;
        return Guarded([&] {
            m_doc->SetDefaultCharFormat(
                CPCharFormat::FromChunk(std::span<const BYTE, 24>(reinterpret_cast<const BYTE*>(cf), 24)));
            return S_OK;
        });
    }
    STDMETHODIMP SetDefaultParaFormat(PptParaFormat* pf) override
    {
        CPParaFormat format;
        if (!pf || !ReadParaBlock(reinterpret_cast<const BYTE*>(pf), format))
            return E_INVALIDARG;
        return Guarded([&] {
            m_doc->SetDefaultParaFormat(format);
            return S_OK;
        });
    }
    STDMETHODIMP GetDefaultCharFormat(PptCharFormat** pcf) override
    {
        if (!pcf)
            return E_INVALIDARG;
        CPCharFormat format = m_doc->DefaultCharFormat() ? *m_doc->DefaultCharFormat() : CPCharFormat{};
        auto* block = static_cast<BYTE*>(CoTaskMemAlloc(24));
        if (!block)
            return E_OUTOFMEMORY;
        format.ToChunk(std::span<BYTE, 24>(block, 24));
        *pcf = reinterpret_cast<PptCharFormat*>(block);
        return S_OK;
    }
    STDMETHODIMP GetDefaultParaFormat(PptParaFormat** ppf) override
    {
        if (!ppf)
            return E_INVALIDARG;
        BYTE* block = NewParaBlock(m_doc->DefaultParaFormat() ? *m_doc->DefaultParaFormat() : CPParaFormat{});
        if (!block)
            return E_OUTOFMEMORY;
        *ppf = reinterpret_cast<PptParaFormat*>(block);
        return S_OK;
    }
    STDMETHODIMP GetHeadersFooters(HeadersFootersInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        // Notes answer as slides do, so that both records are written back.
        if (const CPHeaderFooterSettings* h = m_doc->FilterGetHeadersFooters(info->instance)) {
            info->formatId = SHORT(h->dateFormat);
            info->flags = LONG(h->flags);
            info->footer = NewString(h->footer);
            info->header = NewString(h->header);
            info->userDate = NewString(h->userDate);
        }
        return S_FALSE;
    }
    STDMETHODIMP SetHeadersFooters(HeadersFootersInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        CPHeaderFooterSettings settings;
        settings.flags = WORD(info->flags);
        settings.dateFormat = WORD(info->formatId);
        // The strings are the document's whatever the kind.
        settings.footer = TakeString(info->footer);
        settings.header = TakeString(info->header);
        settings.userDate = TakeString(info->userDate);
        if (info->instance != 3 && info->instance != 4)
            return S_FALSE;
        return Guarded([&] {
            if (info->instance == 3)
                m_doc->SetSlideHeadersFooters(&settings);
            else
                m_doc->SetNotesHeadersFooters(&settings);
            return S_OK;
        });
    }
    STDMETHODIMP SetSlideShowDocInfo(SlideShowDocInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        CPShowInfo record;
        record.penColor = info->penColor;
        record.showValue = info->restartTime;
        record.firstSlide = WORD(info->startSlide);
        record.lastSlide = WORD(info->endSlide);
        record.options = info->flags;
        std::copy(std::begin(info->namedShow), std::end(info->namedShow), std::begin(record.namedShow));
        record.namedShow[31] = u'\0';
        return Guarded([&] {
            m_doc->SlideShowSettings().ImportShowInfo(record);
            return S_OK;
        });
    }
    STDMETHODIMP GetSlideShowDocInfo(SlideShowDocInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        CPShowInfo record;
        m_doc->SlideShowSettings().ExportShowInfo(record);
        info->penColor = record.penColor;
        info->restartTime = record.showValue;
        info->startSlide = SHORT(record.firstSlide);
        info->endSlide = SHORT(record.lastSlide);
        info->flags = USHORT(record.options);
        std::copy(std::begin(record.namedShow), std::end(record.namedShow), std::begin(info->namedShow));
        return S_OK;
    }
    STDMETHODIMP AddNamedShow(BSTR name, LONG count, LONG* slides) override
    {
        if (!slides || count < 0)
            return E_INVALIDARG;
        return Guarded([&] {
            CPCustomShow show;
            show.name = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
            show.slides.assign(slides, slides + count);
            m_doc->SlideShowSettings().AddCustomShow(std::move(show));
            return S_OK;
        });
    }
    STDMETHODIMP GetNamedShow(LONG index, BSTR* name, LONG* count, LONG** slides) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = 0;
        if (name)
            *name = nullptr;
        if (slides)
            *slides = nullptr;
        const std::optional<CPCustomShow> show = m_doc->SlideShowSettings().GetCustomShow(int(index));
        if (!show)
            return E_INVALIDARG;
        if (slides && !show->slides.empty()) {
            auto* block = static_cast<LONG*>(CoTaskMemAlloc(show->slides.size() * sizeof(LONG)));
            if (!block)
                return E_OUTOFMEMORY;
            for (size_t i = 0; i < show->slides.size(); ++i)
                block[i] = LONG(show->slides[i]);
            *slides = block;
        }
        if (name)
            *name = SysAllocStringLen(show->name.data(), UINT(show->name.size()));
        *count = LONG(show->slides.size());
        return S_OK;
    }
    STDMETHODIMP GetNamedShowCount(LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = LONG(m_doc->SlideShowSettings().customShows.size());
        return S_OK;
    }

    // ---- IQVImpExDrawingGroupContainer ----
    STDMETHODIMP AddImage(BSTR path, LONG type, LONG* id) override
    {
        if (!id)
            return E_INVALIDARG;
        *id = 0;
        IImageSource* pool = m_doc->ImagePool();
        if (!pool)
            return E_FAIL;
        const HRESULT hr = pool->AddFileImage(path, type | 0x10000, id);
        if (SUCCEEDED(hr) && *id > 0)
            pool->LockImage(*id, 1);
        return hr;
    }
    STDMETHODIMP GetImageData(LONG id, LONG type, LONG* outType, LONG* size, unsigned char** bits) override
    {
        IImageSource* pool = m_doc->ImagePool();
        if (!pool)
            return E_FAIL;
        return pool->SaveImageBits(id, type, outType, size, bits);
    }

    // ---- IQVImpExDrawingGroupContainer2 ----
    // A file's default shape properties: every shape that does not set a property takes it from
    // here, as the document's own defaults are the parent of each shape's attributes.
    STDMETHODIMP GetDefaultAttributes(IAttributeSet** set, LONG) override
    {
        if (!set)
            return E_INVALIDARG;
        *set = nullptr;
        IAttributeSet* defaults = m_doc->Settings().defaultAttributes;
        return defaults ? defaults->Clone(set) : E_FAIL;
    }
    STDMETHODIMP SetDefaultAttributes(IAttributeSet* set, LONG) override
    {
        if (!set)
            return E_INVALIDARG;
        if (IAttributeSet* defaults = m_doc->Settings().defaultAttributes)
            defaults->Combine(set, 0);
        return S_OK;
    }

    // ---- IQVImpExClickLinks: the document's hyperlinks that no shape refers to ----
    STDMETHODIMP AddClickLink(IDrawing* drawing, const PptClickLink* link) override
    {
        if (drawing || !link)
            return E_INVALIDARG;
        auto text = [](BSTR s) { return s ? std::optional<std::u16string>(std::u16string(s, SysStringLen(s))) : std::nullopt; };
        m_doc->KeptObjects().Hyperlinks().push_back({text(link->target), text(link->location), text(link->name)});
        return S_OK;
    }
    STDMETHODIMP GetClickLinkCount(IDrawing* drawing, LONG* count) override
    {
        if (drawing || !count)
            return E_INVALIDARG;
        *count = LONG(std::min<size_t>(m_doc->KeptObjects().Hyperlinks().size(), 0x7FFFFFFF));
        return S_OK;
    }
    STDMETHODIMP GetClickLink(IDrawing* drawing, LONG index, PptClickLink* link) override
    {
        const std::vector<CPKeptHyperlink>& kept = m_doc->KeptObjects().Hyperlinks();
        if (drawing || !link || index < 0 || size_t(index) >= kept.size())
            return E_INVALIDARG;
        auto text = [](const std::optional<std::u16string>& s) {
            return s ? SysAllocStringLen(s->data(), UINT(s->size())) : nullptr;
        };
        const CPKeptHyperlink& h = kept[size_t(index)];
        *link = PptClickLink{-1, -1, 0, 4, 0, 0, 0, 0, text(h.target), text(h.location), text(h.name), 0};
        return S_OK;
    }

private:
    CPDoc* m_doc;
    ULONG m_refs = 1;
};

} // namespace

IQVPPTImpExDocument* DocumentInterface(CPDoc* doc) { return doc ? new DocumentHost(doc) : nullptr; }

IUnknown* DocumentUnknown(CPDoc* doc) { return DocumentInterface(doc); }

} // namespace qvshow::filterhost
