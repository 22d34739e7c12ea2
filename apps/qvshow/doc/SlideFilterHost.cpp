/*
 * Gives a presentation import/export filter COM access to slides and masters: one object per slide
 * serves layout, colours, transitions and header/footer data, and a second one serves the drawings
 * with their text, embedded objects, links and connector rules. Both work directly on the CPSlide
 * they wrap, and a drawing is matched to its slide object by id. While an ExportScope is open, a
 * master that follows another one for its objects also reports the drawings and background it
 * takes from there. Blocks and strings crossing the interface come from the COM task and BSTR
 * allocators, so either side can free what the other made.
 */
#include "apps/qvshow/doc/SlideFilterHost.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/FilterExchange.h"
#include "apps/qvshow/doc/FilterTearOff.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextFilterHost.h"
#include "apps/qvshow/text/TextStyle.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/Utf.h"
#include "servers/pptconv/public/Pptconv.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qvshow::filterhost {

namespace {

// Returns an interface that carries a reference the caller must release, or null when the source
// is null or does not support T. Released is the usual owner for the result.
template <class T>
T* Query(IUnknown* from)
{
    T* out = nullptr;
    if (!from || FAILED(from->QueryInterface(qvcom::uuid_of<T>(), reinterpret_cast<void**>(&out))))
        return nullptr;
    return out;
}

// Releases the held pointer at the end of the scope, on every return path; null is allowed. Do not
// copy one: both copies would release the same reference.
template <class T>
struct Released {
    T* p;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

// Moves a BSTR into a string, frees it and nulls the caller's field so that it cannot be freed
// twice. The length comes from the BSTR itself, so embedded nulls survive, and a null BSTR becomes
// an empty string.
std::u16string TakeString(BSTR& s)
{
    std::u16string out = s ? std::u16string(s, SysStringLen(s)) : std::u16string();
    SysFreeString(s);
    s = nullptr;
    return out;
}

// The receiver owns the result and frees it with SysFreeString. An empty string becomes null, the
// usual BSTR form of empty, so null here does not by itself mean that the allocation failed.
BSTR NewString(const std::u16string& s) { return s.empty() ? nullptr : SysAllocStringLen(s.data(), UINT(s.size())); }

// Reads a little-endian 32-bit value at any alignment: 0C 00 00 00 gives 12, FF FF FF FF gives -1.
// The top byte is widened to unsigned before its shift because 0x80 and above would overflow an
// int.
LONG Read32(const unsigned char* p) { return LONG(uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24); }

// The slide's side of the filter interface. It adds no state of its own, so every call reads or
// changes m_owner, and calls that only suit one kind of slide find that out with a dynamic_cast.
class SlideHost final : public TearOff<CPSlide, IQVPPTImpExSlide> {
public:
    using TearOff::TearOff;

    STDMETHODIMP GetImpExDrawingGroup(IQVImpExDrawingGroup** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return Guarded([&] {
            *pp = DrawingGroupInterface(m_owner);
            return S_OK;
        });
    }
    STDMETHODIMP GetSlideId(LONG* id) override
    {
        if (!id)
            return E_INVALIDARG;
        *id = m_owner->GetId();
        return S_OK;
    }
    // Normal slides and masters each have their own SetLayout. For a slide of another kind the
    // call changes nothing and still returns S_OK.
    STDMETHODIMP SetLayout(LONG geom, unsigned char* placeholders) override
    {
        if (!placeholders)
            return E_INVALIDARG;
        if (auto* slide = dynamic_cast<CPNormalSlide*>(m_owner))
            slide->SetLayout(int(geom), placeholders);
        else if (auto* master = dynamic_cast<CPMasterSlide*>(m_owner))
            master->SetLayout(int(geom), placeholders);
        return S_OK;
    }
    STDMETHODIMP GetLayout(LONG* geom, unsigned char* placeholders) override
    {
        if (!geom || !placeholders)
            return E_INVALIDARG;
        // The caller's value goes in as the starting value, so geom comes back unchanged when the
        // slide is neither a normal slide nor a master.
        int g = int(*geom);
        if (auto* slide = dynamic_cast<CPNormalSlide*>(m_owner))
            slide->GetLayout(&g, placeholders);
        else if (auto* master = dynamic_cast<CPMasterSlide*>(m_owner))
            master->GetLayout(&g, placeholders);
        *geom = g;
        return S_OK;
    }
    STDMETHODIMP SetColorScheme(LONG* colors) override
    {
        if (!colors)
            return E_INVALIDARG;
        // A scheme has eight colours, so the caller's array must hold at least eight entries;
        // there is no count to check it against.
        for (int i = 0; i < 8; ++i)
            m_owner->ColorScheme().SetColor(i, DWORD(colors[i]));
        return S_OK;
    }
    STDMETHODIMP GetColorScheme(LONG* colors) override
    {
        if (!colors)
            return E_INVALIDARG;
        // A slide that follows its master carries the master's colours, never its unused own.
        const CPColorScheme& scheme = m_owner->EffectiveColorScheme();
        for (int i = 0; i < 8; ++i)
            colors[i] = LONG(scheme.GetColor(i));
        return S_OK;
    }
    STDMETHODIMP SetColorSchemes(LONG count, ColorScheme* schemes) override
    {
        // The call takes over the block. Holding it from the first line frees it on every return,
        // also when the slide is no master or the count is zero, so the caller must not free it.
        TaskBlock owned{schemes};
        auto* master = dynamic_cast<CPMasterSlide*>(m_owner);
        if (!master || !schemes || count <= 0)
            return S_OK;
        return Guarded([&] {
            CPColorSchemes& list = master->Schemes();
            // The new schemes replace the master's whole list; they are not merged with it. A
            // count of zero or less has already returned above and leaves the old list as it was.
            list.RemoveAll();
            for (LONG i = 0; i < count; ++i) {
                auto scheme = std::make_unique<CPColorScheme>();
                for (int k = 0; k < 8; ++k)
                    scheme->SetColor(k, DWORD(schemes[i].colors[k]));
                list.Add(std::move(scheme));
            }
            return S_OK;
        });
    }
    STDMETHODIMP GetColorSchemes(LONG* count, ColorScheme** schemes) override
    {
        if (!count || !schemes)
            return E_INVALIDARG;
        *count = 0;
        *schemes = nullptr;
        auto* master = dynamic_cast<CPMasterSlide*>(m_owner);
        const int n = master ? master->Schemes().GetCount() : 0;
        // No schemes, or a slide that is no master, is S_FALSE with a count of 0 and a null block,
        // so the caller has nothing to free.
        if (n <= 0)
            return S_FALSE;
        // The block passes to the caller, who frees it with CoTaskMemFree. The outputs are set
        // only after it is filled.
        auto* block = static_cast<ColorScheme*>(CoTaskMemAlloc(sizeof(ColorScheme) * size_t(n)));
        if (!block)
            return E_OUTOFMEMORY;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 8; ++k)
                block[i].colors[k] = LONG(master->Schemes().GetAt(i)->GetColor(k));
        *count = n;
        *schemes = block;
        return S_OK;
    }
    STDMETHODIMP SaveSlideImage(BSTR path, LONG, LONG width, LONG height, LONG) override
    {
        // An empty path is refused like a null one, and both sizes must be at least 1.
        if (!path || !*path || width < 1 || height < 1)
            return E_INVALIDARG;
        return Guarded([&] {
            CPSaveToImageManager saver(width, height);
            // A picture that could not be saved is S_FALSE, which SUCCEEDED() accepts, so a caller
            // that cares must compare with S_OK.
            return saver.SaveSlideToFile(m_owner, path) ? S_OK : S_FALSE;
        });
    }
    STDMETHODIMP GetTextStyle(LONG type, LONG mode, IQVPPTTextStyle** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        return Guarded([&] {
            // Only the lowest bit of mode counts: 1 and 3 take FindTextStyle, 0 and 2 take
            // GetTextStyle. Either may give null, which goes back as S_FALSE with a null pointer.
            CPTextStyle* style = (mode & 1) ? m_owner->FindTextStyle(int(type)) : m_owner->GetTextStyle(int(type));
            if (!style)
                return S_FALSE;
            *pp = TextStyleInterface(style);
            return S_OK;
        });
    }
    STDMETHODIMP SetTransition(SlideTransitionInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        // The transition functions work on a 20-byte record, of which the interface carries the
        // last 16 bytes. The first four stay zero here, so info byte 0 sits at record byte 4.
        std::array<BYTE, 20> record{};
        std::memcpy(record.data() + 4, info->info, 16);
        filter::ReadTransition(record, m_owner->Animation());
        return S_OK;
    }
    STDMETHODIMP GetTransition(SlideTransitionInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        std::array<BYTE, 20> record{};
        // The caller's bytes are loaded first because WriteTransition is given only record bytes 0
        // to 16. Bytes 17 to 19, which are info bytes 13 to 15, therefore go back as they came in.
        std::memcpy(record.data() + 4, info->info, 16);
        filter::WriteTransition(m_owner->Animation(), std::span<BYTE, 17>(record.data(), 17));
        std::memcpy(info->info, record.data() + 4, 16);
        return S_OK;
    }
    STDMETHODIMP GetHeadersFooters(HeadersFootersInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        const CPHeaderFooterSettings* own = m_owner->OwnHeadersFooters();
        // A slide without settings of its own gives S_FALSE and leaves info untouched, so the
        // caller must not read the fields then.
        if (!own)
            return S_FALSE;
        info->formatId = SHORT(own->dateFormat);
        info->flags = LONG(own->flags);
        // The three strings become the caller's to free, and an empty one arrives as null.
        info->footer = NewString(own->footer);
        info->header = NewString(own->header);
        info->userDate = NewString(own->userDate);
        return S_OK;
    }
    STDMETHODIMP SetHeadersFooters(HeadersFootersInfo* info) override
    {
        if (!info)
            return E_INVALIDARG;
        CPHeaderFooterSettings settings;
        // Only the low 16 bits of the flags are kept: 0x10003 is stored as 3.
        settings.flags = WORD(info->flags);
        settings.dateFormat = WORD(info->formatId);
        // The strings pass to the slide.
        settings.footer = TakeString(info->footer);
        settings.header = TakeString(info->header);
        settings.userDate = TakeString(info->userDate);
        return Guarded([&] {
            m_owner->SetHeadersFooters(&settings);
            return S_OK;
        });
    }

private:
    struct TaskBlock {
        void* p;
        ~TaskBlock() { CoTaskMemFree(p); }
    };
};

// While a file is written, the master a master follows for its objects (a layout under its slide
// master); null otherwise. The file's masters follow none, so such a layout writes the drawings it
// shows from its base as its own.
const CPSlide* ObjectsBase(const CPSlide* slide)
{
    // All three conditions must hold: a save is running, the slide is a master, and bit 0 of its
    // master flags is set. Outside a save this gives null, which also switches off the inheritance
    // in AddInheritedDrawings and Holder.
    if (!ExportScope::Active() || !dynamic_cast<const CPMasterSlide*>(slide) || !(slide->GetMasterFlags() & 1))
        return nullptr;
    const CPSlide* base = slide->GetMaster();
    // A master that names itself as its master counts as having no base; otherwise the walks over
    // bases would visit it again and again.
    return base == slide ? nullptr : base;
}

// The drawings a master shows from its bases, deepest first, as it draws them: the bases' own
// placeholders are not shown (the master has its own).
void AddInheritedDrawings(const CPSlide* slide, std::vector<IDrawing*>& out, int depth)
{
    // The depth limit of 8 ends the recursion even if masters refer to each other in a circle.
    const CPSlide* base = depth < 8 ? ObjectsBase(slide) : nullptr;
    if (!base)
        return;
    // Recursing before adding puts the deepest base first. If A follows B and B follows C, the
    // list gets C's drawings and then B's; A's own are added by GetDrawingGroup.
    AddInheritedDrawings(base, out, depth + 1);
    for (CPSlideObject* o : base->ObjectsInZOrder())
        if (o->Drawing() && o->GetPlaceholderKind() <= 0) {
            // Each entry in the list holds one reference, which ShownDrawings releases later.
            o->Drawing()->AddRef();
            out.push_back(o->Drawing());
        }
}

// A read-only list of drawings handed to the filter as a page's group.
class ShownDrawings final : public IDrawingGroup {
public:
    // Takes over the list together with one reference per drawing, so the caller must not release
    // them.
    explicit ShownDrawings(std::vector<IDrawing*> drawings) : m_drawings(std::move(drawings)) {}
    ShownDrawings(const ShownDrawings&) = delete;
    ShownDrawings& operator=(const ShownDrawings&) = delete;
    ~ShownDrawings()
    {
        for (IDrawing* d : m_drawings)
            d->Release();
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == qvcom::uuid_of<IDrawingGroup>()) {
            *ppv = static_cast<IDrawingGroup*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++m_refs; }
    STDMETHODIMP_(ULONG) Release() override
    {
        const ULONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    STDMETHODIMP Get(INT nPos, IDrawing** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        // Positions run from 0 to the count less one; anything else is E_INVALIDARG with a null
        // output.
        if (nPos < 0 || size_t(nPos) >= m_drawings.size())
            return E_INVALIDARG;
        *pp = m_drawings[size_t(nPos)];
        (*pp)->AddRef();
        return S_OK;
    }
    STDMETHODIMP GetById(LONG_PTR id, IDrawing** pp) override
    {
        if (!pp)
            return E_POINTER;
        *pp = nullptr;
        // The first drawing with the id wins, and drawings from bases stand before the page's own.
        // A drawing that cannot give its id is passed over.
        for (IDrawing* d : m_drawings) {
            LONG_PTR own = 0;
            if (SUCCEEDED(d->GetId(&own)) && own == id) {
                *pp = d;
                d->AddRef();
                return S_OK;
            }
        }
        return E_INVALIDARG;
    }
    STDMETHODIMP Count(INT* pCount) override
    {
        if (!pCount)
            return E_POINTER;
        *pCount = INT(m_drawings.size());
        return S_OK;
    }
    // Changes are refused because the list is put together for one request and belongs to no
    // slide: an edit made here would reach no page.
    STDMETHODIMP Add(IDrawing*, INT) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(INT) override { return E_NOTIMPL; }
    STDMETHODIMP Replace(INT, IDrawing*) override { return E_NOTIMPL; }
    STDMETHODIMP MergeTransform() override { return E_NOTIMPL; }
    STDMETHODIMP RemoveById(LONG_PTR, IDrawing**) override { return E_NOTIMPL; }

private:
    std::vector<IDrawing*> m_drawings;
    // Starts at 1, the reference of whoever created the object, so GetDrawingGroup hands it out
    // without an AddRef.
    ULONG m_refs = 1;
};

// The jumps of a .ppt's interactive records as the action texts of packages, by jump number.
constexpr const char16_t* kJumps[] = {nullptr, u"nextslide", u"previousslide", u"firstslide", u"lastslide",
                                      u"lastslideviewed", u"endshow"};
constexpr std::u16string_view kShowJump = u"ppaction://hlinkshowjump?jump=";
constexpr std::u16string_view kOleVerb = u"ppaction://ole?verb=";

// A .ppt's action as the presentation keeps it: with the action text of packages where one says
// the same, and the record's own fields for a .ppt save.
CPClickLink LinkFromRecord(const PptClickLink& in)
{
    CPClickLink l;
    l.hover = in.hover != 0;
    auto text = [](BSTR s) { return s ? std::u16string(s, SysStringLen(s)) : std::u16string(); };
    l.target = text(in.target);
    l.location = text(in.location);
    l.name = text(in.name);
    // The order of these five bytes is a contract with LinkToRecord, which reads them back by
    // index. Each field is cut to its low byte.
    l.recordAction = std::array<std::uint8_t, 5>{std::uint8_t(in.action), std::uint8_t(in.oleVerb),
                                                 std::uint8_t(in.jump), std::uint8_t(in.flags),
                                                 std::uint8_t(in.linkType)};
    // Zero means that no slide is named, so zero and negative numbers from the record both end up
    // as that.
    l.slideId = in.slide > 0 ? std::uint32_t(in.slide) : 0;
    // The range check keeps the index inside kJumps and off its null first entry. A jump outside 1
    // to 6 gets no action text but stays in recordAction for a later .ppt save.
    if (in.action == 3 && in.jump >= 1 && in.jump <= 6)
        l.action = std::u16string(kShowJump) + kJumps[in.jump];
    else if (in.action == 4 && l.target.empty() && !l.location.empty())
        l.action = u"ppaction://hlinksldjump";
    else if (in.action == 5)
        l.action = std::u16string(kOleVerb) + qvwin::FromUtf8(std::to_string(in.oleVerb));
    return l;
}

// The record's fields of a kept link: as read from a .ppt, else from what a package said; false
// when the records have no form for it.
bool LinkToRecord(const CPClickLink& l, PptClickLink& out)
{
    out.hover = l.hover ? 1 : 0;
    out.slide = LONG(l.slideId);
    // Fields kept from a .ppt win over anything derived, so such a link goes back with the values
    // it came with. Without them the target is tried first, then the slide id, then the two action
    // texts.
    if (l.recordAction) {
        const auto& a = *l.recordAction;
        out.action = a[0];
        out.oleVerb = a[1];
        out.jump = a[2];
        out.flags = a[3];
        out.linkType = a[4];
    } else if (!l.target.empty()) {
        out.action = 4;
        out.linkType = 8; // an address
    } else if (l.slideId) {
        out.action = 4;
        out.linkType = 7; // a slide of this file
    } else if (l.action.rfind(kShowJump, 0) == 0) {
        const std::u16string_view jump = std::u16string_view(l.action).substr(kShowJump.size());
        // Starts at 1 because entry 0 is null and cannot be compared. "lastslide" matches at 4,
        // which gives action 3 and jump 4.
        for (int k = 1; k <= 6; ++k)
            if (jump == kJumps[k])
                out.action = 3, out.jump = k;
        // Relies on out.action not being 3 already, so the caller has to pass a cleared record, as
        // GetClickLink does.
        if (out.action != 3)
            return false;
    } else if (l.action.rfind(kOleVerb, 0) == 0) {
        out.action = 5;
        // Text after the prefix that is no number gives verb 0, as atoi does.
        out.oleVerb = std::atoi(qvwin::ToUtf8(l.action.substr(kOleVerb.size())).c_str());
    } else {
        return false;
    }
    // Strings are made only once the record is known to have a form, so a false return leaves
    // nothing to free. After true the three strings belong to the receiver.
    out.target = NewString(l.target);
    out.location = NewString(l.location);
    out.name = NewString(l.name);
    return true;
}

// Serves a slide's drawings and, as a second interface on the same object, their click links. Most
// calls take a drawing and go through Holder to reach the slide object behind it.
class DrawingGroupHost final : public TearOff<CPSlide, IQVImpExDrawingGroup>, public IQVImpExClickLinks {
public:
    using TearOff::TearOff;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        // The cast matters: the second base has its own address inside the object, so a plain this
        // would give the caller the wrong method table.
        if (ppv && riid == qvcom::uuid_of<IQVImpExClickLinks>()) {
            *ppv = static_cast<IQVImpExClickLinks*>(this);
            AddRef();
            return S_OK;
        }
        return TearOff::QueryInterface(riid, ppv);
    }
    // Both interfaces inherit these from IUnknown. Forwarding them to the one count in TearOff
    // lets a reference taken through either interface keep the whole object alive.
    STDMETHODIMP_(ULONG) AddRef() override { return TearOff::AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return TearOff::Release(); }

    STDMETHODIMP AddClickLink(IDrawing* drawing, const PptClickLink* link) override
    {
        CPSlideObject* holder = Holder(drawing);
        if (!holder || !link)
            return E_INVALIDARG;
        // A macro's name and a custom show are not kept, nor media to play: such an action would
        // go back without what it acts on. The save names it.
        if (link->action == 1 || link->action == 6 || link->action == 7) {
            if (CPDoc* doc = m_owner->GetDocument()) {
                const char16_t* what = link->action == 1   ? u"a click action running a macro"
                                       : link->action == 6 ? u"a click action playing media"
                                                           : u"a click action showing a custom show";
                // The note names the target if there is one, else the link's name, else the place.
                // Slide index 0 reads "on slide 1", and a slide not found in the list is reported
                // as a master.
                const BSTR named = link->target ? link->target : link->name;
                const int at = doc->Slides() ? doc->Slides()->IndexOfId(m_owner->GetId()) : -1;
                doc->LinkTargets().LeftOut(what, named  ? std::u16string(named, SysStringLen(named))
                                                 : at >= 0 ? u"on slide " + qvwin::FromUtf8(std::to_string(at + 1))
                                                           : std::u16string(u"on a master"));
            }
            return S_FALSE;
        }
        return Guarded([&] {
            CPClickLink kept = LinkFromRecord(*link);
            // A negative start means a link on the whole shape; otherwise the link covers the text
            // from start to end. LinkFromRecord copies the strings, so the caller's record stays
            // its own.
            if (link->start < 0) {
                std::vector<CPClickLink> links = holder->ClickLinks();
                links.push_back(std::move(kept));
                holder->SetClickLinks(std::move(links));
                return S_OK;
            }
            CPText* text = holder->GetText();
            // A text range needs text to sit on and must not be empty. Otherwise the link is
            // dropped with S_FALSE, so the text has to be in place before its links are added.
            if (!text || link->end <= link->start)
                return S_FALSE;
            std::vector<CPTextClickLink> links = text->ClickLinks();
            links.push_back({int(link->start), int(link->end), std::move(kept)});
            text->SetClickLinks(std::move(links));
            return S_OK;
        });
    }
    STDMETHODIMP GetClickLinkCount(IDrawing* drawing, LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        CPSlideObject* holder = Holder(drawing);
        *count = 0;
        if (!holder)
            return E_INVALIDARG;
        const CPText* text = holder->GetText();
        *count = LONG(holder->ClickLinks().size() + (text ? text->ClickLinks().size() : 0));
        return S_OK;
    }
    STDMETHODIMP GetClickLink(IDrawing* drawing, LONG index, PptClickLink* link) override
    {
        CPSlideObject* holder = Holder(drawing);
        if (!holder || !link || index < 0)
            return E_INVALIDARG;
        *link = PptClickLink{};
        // A start and end of -1 mark a link on the whole shape, matching the negative start that
        // AddClickLink tests for. Text links overwrite both below.
        link->start = link->end = -1;
        const size_t own = holder->ClickLinks().size();
        // Shape links come first. With 2 on the shape and 3 in the text, indexes 0 and 1 are the
        // shape's, and index 3 is text link 1. S_FALSE means this link has no record form, and the
        // caller can go on with the next index.
        if (size_t(index) < own)
            return LinkToRecord(holder->ClickLinks()[size_t(index)], *link) ? S_OK : S_FALSE;
        const CPText* text = holder->GetText();
        if (!text || size_t(index) - own >= text->ClickLinks().size())
            return E_INVALIDARG;
        const CPTextClickLink& l = text->ClickLinks()[size_t(index) - own];
        link->start = l.start;
        link->end = l.end;
        return LinkToRecord(l.link, *link) ? S_OK : S_FALSE;
    }

    STDMETHODIMP GetDrawingGroup(IDrawingGroup** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        *pp = nullptr;
        IDrawingGroup* own = m_owner->DrawingGroup();
        if (!own)
            return E_FAIL;
        std::vector<IDrawing*> shown;
        AddInheritedDrawings(m_owner, shown, 0);
        // With nothing inherited, as is the case outside a save, the slide's real group is handed
        // out and can be edited. Only a master with inherited drawings gets the read-only list.
        if (shown.empty()) {
            own->AddRef();
            *pp = own;
            return S_OK;
        }
        INT count = 0;
        own->Count(&count);
        for (INT i = 0; i < count; ++i) {
            IDrawing* d = nullptr;
            // Get already returned a reference, and the list takes it over, so there is no AddRef
            // here. The page's own drawings follow the inherited ones, which keeps the drawing
            // order.
            if (SUCCEEDED(own->Get(i, &d)) && d)
                shown.push_back(d);
        }
        *pp = new ShownDrawings(std::move(shown));
        return S_OK;
    }
    STDMETHODIMP GetBackground(IAttributeSet** pp) override
    {
        if (!pp)
            return E_INVALIDARG;
        const CPSlide* shown = m_owner;
        // Only a master being saved is replaced by the base whose background it shows; otherwise
        // the slide's own background is returned. The walk stops after eight steps, at a missing
        // base or at one that is its own.
        if (qvshow::filterhost::ExportScope::Active() && dynamic_cast<CPMasterSlide*>(m_owner))
            for (int depth = 0; depth < 8 && shown->FollowsMasterBackground(); ++depth) {
                const CPSlide* base = shown->GetMaster();
                if (!base || base == shown)
                    break;
                shown = base;
            }
        *pp = shown->Background();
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
        return Guarded([&] {
            IDrawing* drawing = m_owner->CreateShape(int(type), int(flags));
            if (!drawing)
                return E_FAIL;
            drawing->AddRef();
            *pp = drawing;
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
        return Guarded([&] {
            CPObjectFactory* factory = m_owner->Factory();
            // MakeTextObject has to run before GetText, since the holder may have no text until
            // then; the second test covers a factory call that succeeded but left none.
            if (!factory || !factory->MakeTextObject(holder) || !holder->GetText())
                return E_FAIL;
            *pp = TextInterface(holder->GetText());
            return S_OK;
        });
    }
    STDMETHODIMP AddOleObject(IDrawing* drawing, GUID* clsid, ULONG flags, IStorage* storage) override
    {
        if (!drawing)
            return E_INVALIDARG;
        return Guarded([&] {
            CPSlideObject* holder = Holder(drawing);
            return holder ? qvshow::embedded::Add(holder, m_owner->Factory(), clsid, flags, storage) : E_INVALIDARG;
        });
    }
    STDMETHODIMP SetPlaceholderInfo(IDrawing* drawing, LONG placement, LONG placeholder, LONG size) override
    {
        CPSlideObject* holder = Holder(drawing);
        // A drawing without a slide object is S_FALSE here, not an error, and nothing is stored.
        if (!holder)
            return S_FALSE;
        return Guarded([&] {
            holder->SetPlacementId(int(placement));
            holder->SetLayoutPart(int(size));
            m_owner->SetPlaceholder(holder, int(placeholder));
            return S_OK;
        });
    }
    STDMETHODIMP SetRecolorInfo(IDrawing* drawing, LONG size, unsigned char* data) override
    {
        // On any failure the block stays with the caller, who must free it.
        if (!drawing || !data || size <= 0)
            return E_INVALIDARG;
        CPSlideObject* holder = Holder(drawing);
        if (!holder)
            return E_INVALIDARG;
        HRESULT hr = Guarded([&] {
            holder->StoreRecolorInfo({data, size_t(size)});
            return S_OK;
        });
        // The block is ours once the call succeeds: the holder keeps its own copy.
        if (SUCCEEDED(hr))
            CoTaskMemFree(data);
        return hr;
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
        // An empty text is reported only for a placeholder; for another shape the answer is
        // S_FALSE with a null pointer, so no text box is written.
        if (text->GetString().empty() && !holder->IsPlaceholder())
            return S_FALSE;
        *pp = TextInterface(text);
        return *pp ? S_OK : E_OUTOFMEMORY;
    }
    STDMETHODIMP GetOleObject(IDrawing* drawing, GUID* clsid, ULONG* flags, IOleObject** pp) override
    {
        if (!flags || !pp)
            return E_INVALIDARG;
        return Guarded([&] { return qvshow::embedded::Get(Holder(drawing), clsid, flags, pp); });
    }
    STDMETHODIMP GetPlaceholderInfo(IDrawing* drawing, LONG* placement, LONG* placeholder, LONG* size) override
    {
        // Each output that was passed is cleared before any check, so a caller reads zeros when no
        // slide object is found.
        if (placement)
            *placement = 0;
        if (placeholder)
            *placeholder = 0;
        if (size)
            *size = 0;
        CPSlideObject* holder = Holder(drawing);
        if (!holder || !placement || !placeholder || !size)
            return S_FALSE;
        *placement = holder->GetPlacementId();
        *placeholder = holder->GetPlaceholderKind();
        const int part = holder->GetLayoutPart();
        *size = part <= 2 ? 0 : part <= 6 ? 1 : 2;
        return *placeholder > 0 ? S_OK : S_FALSE;
    }
    STDMETHODIMP ApplySolverRule(LONG type, LONG cb, unsigned char* data) override
    {
        return ApplyConnectorRule([this](int id) { return m_owner->LookupObject(id); }, type, cb, data);
    }
    STDMETHODIMP HasSolverRule(LONG shapeId, LONG* count) override
    {
        if (!count)
            return E_INVALIDARG;
        *count = 0;
        CPSlideObject* holder = m_owner->LookupObject(int(shapeId));
        if (!holder || !holder->Drawing())
            return E_INVALIDARG;
        Released<IConnector> connector{Query<IConnector>(holder->Drawing())};
        // A shape has at most one rule: it counts if its type is 19 or its drawing is a connector.
        // ReadSolverRule makes the same choice, so a count of 1 here means it has something to
        // write.
        if (holder->GetShapeType() == 19 || connector.p)
            *count = 1;
        return *count ? S_OK : S_FALSE;
    }
    STDMETHODIMP GetSolverRule(LONG shapeId, LONG, LONG* type, LONG* cb, unsigned char** data) override
    {
        if (!type || !cb || !data)
            return E_INVALIDARG;
        return ReadSolverRule(m_owner->LookupObject(int(shapeId)), shapeId, type, cb, data);
    }

private:
    // Gives null for a null drawing, one that cannot tell its id, or an id nobody knows, so
    // callers test the result before use.
    CPSlideObject* Holder(IDrawing* drawing) const
    {
        if (!drawing)
            return nullptr;
        LONG_PTR id = 0;
        if (FAILED(drawing->GetId(&id)))
            return nullptr;
        CPSlideObject* holder = m_owner->LookupObject(int(id));
        // A drawing written from a base (see GetDrawingGroup) is held there.
        const CPSlide* base = m_owner;
        // The owner is asked first and the bases only if it has no such object. ObjectsBase is
        // null outside a save, so the loop does nothing then.
        for (int depth = 0; !holder && depth < 8 && (base = ObjectsBase(base)) != nullptr; ++depth)
            holder = base->LookupObject(int(id));
        return holder;
    }
};

} // namespace

IQVPPTImpExSlide* SlideInterface(CPSlide* slide) { return slide ? new SlideHost(slide) : nullptr; }

namespace {
// Saves run on the document's thread; a nested scope (a save inside a save) keeps it set.
thread_local int g_exportDepth = 0;
} // namespace

// Scopes nest by counting: with two open, ending the inner one leaves 1 and the export stays
// active. The count is per thread, so a scope must end on the thread it began on and affects no
// other.
ExportScope::ExportScope() { ++g_exportDepth; }
ExportScope::~ExportScope() { --g_exportDepth; }
bool ExportScope::Active() { return g_exportDepth > 0; }

HRESULT ApplyConnectorRule(const HolderLookup& find, LONG type, LONG cb, const unsigned char* data)
{
    // Only connector rules, type 1, are applied. Other types, including the type 3 that
    // ReadSolverRule can write, are skipped with S_FALSE.
    if (type != 1)
        return S_FALSE;
    // The record is six 32-bit values: a first one not read here, the shapes at the two ends
    // (bytes 4 and 8), the connector (12) and the sites (16 and 20). The highest byte read is 23,
    // hence the minimum of 24.
    if (!data || cb < 24)
        return E_INVALIDARG;
    CPSlideObject* connectorHolder = find(int(Read32(data + 12)));
    IDrawing* connectorDrawing = connectorHolder ? connectorHolder->Drawing() : nullptr;
    Released<IConnector> connector{Query<IConnector>(connectorDrawing)};
    Released<IConnectionAdvise> advise{Query<IConnectionAdvise>(connectorDrawing)};
    if (!connector.p || !advise.p)
        return E_INVALIDARG;
    for (LONG end = 0; end < 2; ++end) {
        // End 0 takes its shape id from byte 4 and its site from byte 16, end 1 from bytes 8 and
        // 20.
        CPSlideObject* shape = find(int(Read32(data + 4 + 4 * end)));
        Released<IConnectionSites> sites{Query<IConnectionSites>(shape ? shape->Drawing() : nullptr)};
        if (!sites.p)
            continue; // an end joined to nothing stays free
        const LONG site = Read32(data + 16 + 4 * end);
        DWORD cookie = 0;
        // The shape's site is joined first because it yields the cookie that the connector then
        // keeps for that end. If this fails, the end is left free and the other end is still
        // tried.
        if (SUCCEEDED(sites.p->Connect(site, advise.p, &cookie)))
            connector.p->Connect(end, site, sites.p, cookie);
    }
    return S_OK;
}

HRESULT ReadSolverRule(CPSlideObject* holder, LONG shapeId, LONG* type, LONG* cb, unsigned char** data)
{
    if (!type || !cb || !data)
        return E_INVALIDARG;
    *type = 0;
    *cb = 0;
    *data = nullptr;
    if (!holder || !holder->Drawing())
        return E_INVALIDARG;
    // All fields start at zero, so whatever is not filled below, such as an end joined to nothing,
    // is written as 0.
    std::array<LONG, 6> rule{};
    LONG ruleType = 1;
    size_t fields = 6;
    // Shape type 19 gets the short rule of type 3: two fields, 0 and the object's own id, 8 bytes
    // in all.
    if (holder->GetShapeType() == 19) {
        ruleType = 3;
        fields = 2;
        rule[1] = LONG(holder->GetId());
    } else {
        Released<IConnector> connector{Query<IConnector>(holder->Drawing())};
        if (!connector.p)
            return E_INVALIDARG;
        rule[3] = shapeId;
        for (LONG end = 0; end < 2; ++end) {
            ULONG status = 0;
            IDrawing* shape = nullptr;
            // An end counts as joined only with exactly S_OK, status 1 and a shape. Anything else
            // skips the end and keeps its zeros, without failing the rule.
            if (connector.p->GetConnectionStatus(end, &status) != S_OK || status != 1 ||
                FAILED(connector.p->GetConnectionShape(end, &shape)) || !shape)
                continue;
            LONG_PTR id = 0;
            shape->GetId(&id);
            shape->Release();
            LONG site = 0;
            connector.p->GetConnectionSiteId(end, &site);
            // Uses the layout ApplyConnectorRule reads. Connector 7 with its start on site 2 of
            // shape 5 and its other end free becomes 0, 5, 0, 7, 2, 0.
            rule[size_t(1 + end)] = LONG(id);
            rule[size_t(4 + end)] = site;
        }
    }
    // The caller frees this block with CoTaskMemFree. If the allocation fails, the outputs keep
    // the zeros and null set at the start.
    auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(fields * 4));
    if (!block)
        return E_OUTOFMEMORY;
    // Writes the lowest byte first whatever the machine's byte order, to match Read32: 258 becomes
    // 02 01 00 00.
    for (size_t i = 0; i < fields; ++i)
        for (size_t b = 0; b < 4; ++b)
            block[4 * i + b] = static_cast<unsigned char>(uint32_t(rule[i]) >> (8 * b));
    *type = ruleType;
    *cb = LONG(fields * 4);
    *data = block;
    return S_OK;
}
// A null slide gives a null interface, as with SlideInterface, so the caller must test the result.
IQVImpExDrawingGroup* DrawingGroupInterface(CPSlide* slide) { return slide ? new DrawingGroupHost(slide) : nullptr; }

} // namespace qvshow::filterhost
