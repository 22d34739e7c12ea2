/*
 * Stands in for the host application's document and keeps in plain containers whatever the filter
 * sets, so that it can be handed out again on export. TestPresentation owns the masters, slides
 * and notes master, and each slide owns its layer, text styles and notes page; interface pointers
 * given out carry a reference of their own. Formats are held as raw byte copies, without
 * interpreting more than their length needs. Many setters also write a line to the presentation's
 * log, and the Dump methods turn the model into text, so that two hosts can be compared as
 * strings.
 */
#include "servers/pptconv/tests/PresentationHost.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"

#include <cmath>
#include <cstring>
#include <sstream>

namespace pptconv_test {

namespace {

// The pointer goes through void*, so T must already be the interface that was asked for; callers
// therefore cast before the call. The reference added here belongs to the receiver.
template <class T>
HRESULT Give(T* object, void** ppv)
{
    *ppv = object;
    object->AddRef();
    return S_OK;
}

// Every UTF-16 unit outside ASCII becomes a question mark, so dumps do not tell apart two such
// texts of the same length.
std::string Narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// A missing string prints as null and an empty one as a pair of quotes, which keeps the two
// distinct in comparisons.
std::string Opt(const std::optional<std::u16string>& s) { return s ? "\"" + Narrow(*s) + "\"" : "null"; }

// Takes the string over from the caller: it is copied by its stored length, so embedded zeros
// survive, then freed, and the caller's pointer is cleared so that it cannot be freed twice.
std::optional<std::u16string> TakeBstr(BSTR& b)
{
    if (!b)
        return std::nullopt;
    std::u16string s(b, SysStringLen(b));
    SysFreeString(b);
    b = nullptr;
    return s;
}

// The reverse of TakeBstr: the receiver has to free the result. An empty string gives an allocated
// BSTR of length zero, and only a missing one gives null.
BSTR NewBstr(const std::optional<std::u16string>& s)
{
    return s ? SysAllocStringLen(s->data(), static_cast<UINT>(s->size())) : nullptr;
}

std::vector<BYTE> Copy(const void* p, size_t n)
{
    auto* b = static_cast<const BYTE*>(p);
    return std::vector<BYTE>(b, b + n);
}

// Coordinates are rounded to whole units, so small losses from unit conversion do not show up as
// differences. The drawing's id is used to look up text and placeholder but is not printed by this
// line, since two hosts may number their drawings differently.
void DumpDrawing(const TestLayer& layer, const TestDrawing& d, int indent, std::ostringstream& out)
{
    out << std::string(indent * 2, ' ') << (d.isGroup ? "group" : "shape") << " type=" << d.shapeType << " box="
        << std::lround(d.box.Xmin) << "," << std::lround(d.box.Ymin) << "," << std::lround(d.box.Xmax) << ","
        << std::lround(d.box.Ymax);
    auto t = layer.texts.find(d.id);
    if (t != layer.texts.end())
        out << " " << t->second->Dump();
    auto p = layer.placeholders.find(d.id);
    if (p != layer.placeholders.end())
        out << " placeholder=" << p->second[0] << "/" << p->second[1] << "/" << p->second[2];
    out << "\n";
    for (const TestDrawing* c : d.children)
        DumpDrawing(layer, *c, indent + 1, out);
}

} // namespace

std::string DumpLayer(const TestLayer& layer, int indent)
{
    std::ostringstream out;
    // The root group is only a holder and is not printed; its children start at the given indent.
    for (const TestDrawing* c : layer.root->children)
        DumpDrawing(layer, *c, indent, out);
    return out.str();
}

// ---- text style ----

STDMETHODIMP TestTextStyle::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVPPTTextStyle)
        return Give(static_cast<IQVPPTTextStyle*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Counts the levels that were set, not the highest index, and reports at most five. S_FALSE tells
// the caller that the style is empty.
STDMETHODIMP TestTextStyle::GetLevelCount(LONG* n)
{
    *n = static_cast<LONG>(levels.size() > 5 ? 5 : levels.size());
    return *n ? S_OK : S_FALSE;
}

// Takes ownership of the block: it is copied and then freed with the task allocator, so the caller
// must not touch it again. A null block is refused before anything changes.
STDMETHODIMP TestTextStyle::SetLevelParaformat(LONG level, PptParaFormat* pf)
{
    if (!pf)
        return E_INVALIDARG;
    const BYTE* b = reinterpret_cast<const BYTE*>(pf);
    DWORD mask = static_cast<DWORD>(b[0] | b[1] << 8 | b[2] << 16 | b[3] << 24);
    WORD tabs = static_cast<WORD>(b[34] | b[35] << 8);
    // The format is 48 bytes, followed by 4 bytes for each tab stop when mask bit 0x2000 is set.
    // With two tabs, 56 bytes are copied; without the bit the tab count at byte 34 is ignored, as
    // nothing need follow the fixed part.
    levels[level].first = Copy(pf, 48 + ((mask & 0x2000) ? 4u * tabs : 0u));
    CoTaskMemFree(pf);
    return S_OK;
}

// Follows the same ownership as the paragraph setter, but the character format has a fixed size of
// 24 bytes.
STDMETHODIMP TestTextStyle::SetLevelCharformat(LONG level, PptCharFormat* cf)
{
    if (!cf)
        return E_INVALIDARG;
    levels[level].second = Copy(cf, 24);
    CoTaskMemFree(cf);
    return S_OK;
}

// Hands out a fresh block that the caller frees. A level that was never set gives 48 zero bytes,
// and the zero mask says that no property is given. Stored tab stops come along, since the whole
// saved vector is copied.
STDMETHODIMP TestTextStyle::GetLevelParaformat(LONG level, PptParaFormat** pf)
{
    auto it = levels.find(level);
    std::vector<BYTE> b = it != levels.end() && !it->second.first.empty() ? it->second.first : std::vector<BYTE>(48, 0);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(b.size()));
    std::memcpy(block, b.data(), b.size());
    *pf = reinterpret_cast<PptParaFormat*>(block);
    return S_OK;
}

// A level may have only a paragraph format, so an empty character part is treated like a missing
// level and gives 24 zero bytes.
STDMETHODIMP TestTextStyle::GetLevelCharformat(LONG level, PptCharFormat** cf)
{
    auto it = levels.find(level);
    std::vector<BYTE> b = it != levels.end() && !it->second.second.empty() ? it->second.second : std::vector<BYTE>(24, 0);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(b.size()));
    std::memcpy(block, b.data(), b.size());
    *cf = reinterpret_cast<PptCharFormat*>(block);
    return S_OK;
}

// ---- fonts ----

STDMETHODIMP TestFonts::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVPPTFonts)
        return Give(static_cast<IQVPPTFonts*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Packs the entries one behind the other into a single block that the caller frees, and returns
// their number, not the size in bytes. Without entries the block stays null and the result is
// S_FALSE.
STDMETHODIMP TestFonts::GetFonts(LONG, LONG* n, unsigned char** block)
{
    *n = 0;
    *block = nullptr;
    size_t size = 0;
    for (const auto& e : entries)
        size += e.size();
    if (!size)
        return S_FALSE;
    *block = static_cast<unsigned char*>(CoTaskMemAlloc(size));
    size_t at = 0;
    for (const auto& e : entries) {
        std::memcpy(*block + at, e.data(), e.size());
        at += e.size();
    }
    *n = static_cast<LONG>(entries.size());
    return S_OK;
}

// Keeps the 74 bytes of one entry and frees the caller's block. Duplicates are not filtered out,
// so the order of the calls is the order of the fonts.
STDMETHODIMP TestFonts::AddFont(FontEntityInfo* entry)
{
    entries.push_back(Copy(entry, 74));
    CoTaskMemFree(entry);
    return S_OK;
}

std::vector<std::u16string> TestFonts::Names() const
{
    std::vector<std::u16string> out;
    for (const auto& e : entries) {
        std::u16string s;
        // A name may fill all 32 units without a terminator, so the loop is bounded as well as
        // stopped by a zero.
        for (size_t i = 0; i < 32; ++i) {
            char16_t c = static_cast<char16_t>(e[2 * i] | e[2 * i + 1] << 8);
            if (!c)
                break;
            s.push_back(c);
        }
        out.push_back(s);
    }
    return out;
}

std::string TestHeadersFooters::Dump() const
{
    std::ostringstream out;
    // Flags are printed in hex and the stream is set back to decimal right after.
    out << "format=" << formatId << " flags=0x" << std::hex << flags << std::dec << " footer=" << Opt(footer)
        << " header=" << Opt(header) << " date=" << Opt(date);
    return out.str();
}

// ---- slide ----

TestSlide::TestSlide(TestPresentation& d, LONG k, LONG i) : doc(d), kind(k), id(i), layer(new TestLayer) {}

// The slide holds one reference to each of these objects. One that was handed out to the filter
// lives on until the filter releases it too.
TestSlide::~TestSlide()
{
    layer->Release();
    for (auto& [type, s] : styles)
        s->Release();
    if (notes)
        notes->Release();
}

STDMETHODIMP TestSlide::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVPPTImpExSlide)
        return Give(static_cast<IQVPPTImpExSlide*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestSlide::GetImpExDrawingGroup(IQVImpExDrawingGroup** pp)
{
    *pp = layer;
    layer->AddRef();
    return S_OK;
}

STDMETHODIMP TestSlide::GetSlideId(LONG* p)
{
    if (!p)
        return E_INVALIDARG;
    *p = id;
    return S_OK;
}

STDMETHODIMP TestSlide::SetLayout(LONG geom, unsigned char* ph)
{
    // Logged before the check of the kind, so a test sees the call even for a notes page, which
    // accepts a layout but does not keep it.
    doc.log.push_back("slide " + std::to_string(id) + " SetLayout " + std::to_string(geom));
    if (kind == 2)
        return S_OK;
    layout = geom;
    std::memcpy(placeholders.data(), ph, 8);
    return S_OK;
}

// A notes page leaves both outputs as they were and still returns S_OK, so the caller has to
// initialize them. Other slides without a layout report 7 and leave the placeholder bytes alone.
STDMETHODIMP TestSlide::GetLayout(LONG* geom, unsigned char* ph)
{
    if (kind == 2)
        return S_OK;
    *geom = layout.value_or(7);
    if (layout)
        std::memcpy(ph, placeholders.data(), 8);
    return S_OK;
}

STDMETHODIMP TestSlide::SetColorScheme(LONG* colors)
{
    std::array<LONG, 8> c{};
    std::memcpy(c.data(), colors, sizeof c);
    scheme = c;
    std::ostringstream out;
    // Only the first color goes into the log, enough for a test to see which scheme arrived.
    out << "slide " << id << " SetColorScheme 0x" << std::hex << c[0];
    doc.log.push_back(out.str());
    return S_OK;
}

// Without a scheme this gives eight zeros and S_OK, so a caller cannot tell an unset scheme from
// one that is all zero.
STDMETHODIMP TestSlide::GetColorScheme(LONG* colors)
{
    std::array<LONG, 8> c{};
    if (scheme)
        c = *scheme;
    std::memcpy(colors, c.data(), sizeof c);
    return S_OK;
}

// Only a master keeps the list, and a new list replaces the old one as a whole. A count of zero or
// less leaves the old one in place. The block is freed in every case, because the call takes it
// over.
STDMETHODIMP TestSlide::SetColorSchemes(LONG n, ColorScheme* block)
{
    doc.log.push_back("slide " + std::to_string(id) + " SetColorSchemes " + std::to_string(n));
    if (kind == 1 && n > 0) {
        schemes.clear();
        for (LONG i = 0; i < n; ++i) {
            std::array<LONG, 8> c{};
            std::memcpy(c.data(), block[i].colors, sizeof c);
            schemes.push_back(c);
        }
    }
    CoTaskMemFree(block);
    return S_OK;
}

// With nothing to give, the outputs stay untouched under S_OK, so the caller has to set the count
// to zero beforehand. Otherwise it receives a block to free, with 32 bytes of colors for each
// scheme.
STDMETHODIMP TestSlide::GetColorSchemes(LONG* n, ColorScheme** block)
{
    if (kind != 1 || schemes.empty())
        return S_OK;
    *n = static_cast<LONG>(schemes.size());
    *block = static_cast<ColorScheme*>(CoTaskMemAlloc(sizeof(ColorScheme) * schemes.size()));
    for (size_t i = 0; i < schemes.size(); ++i)
        std::memcpy((*block)[i].colors, schemes[i].data(), 32);
    return S_OK;
}

// Text styles exist on masters only. Bit 0 of mode asks for an existing style and gives S_FALSE
// when there is none; without the bit a missing style is created empty, for the caller to fill.
// Looking up with the wrong mode would therefore add a style to the model.
STDMETHODIMP TestSlide::GetTextStyle(LONG type, LONG mode, IQVPPTTextStyle** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = nullptr;
    if (kind != 1)
        return S_FALSE;
    auto it = styles.find(type);
    if (it == styles.end()) {
        if (mode & 1)
            return S_FALSE;
        // The reference from new belongs to the map and is released in the destructor; the AddRef
        // below is the caller's.
        it = styles.emplace(type, new TestTextStyle).first;
    }
    *pp = it->second;
    it->second->AddRef();
    return S_OK;
}

STDMETHODIMP TestSlide::SetTransition(SlideTransitionInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    std::array<BYTE, 16> t{};
    std::memcpy(t.data(), info->info, 16);
    transition = t;
    // Bytes 9 and 8 are logged in that order, so the transition of the round trip test would read
    // 10/1.
    doc.log.push_back("slide " + std::to_string(id) + " SetTransition " + std::to_string(t[9]) + "/" +
                      std::to_string(t[8]));
    return S_OK;
}

STDMETHODIMP TestSlide::GetTransition(SlideTransitionInfo* info)
{
    // A slide without a transition fails the call, which keeps it apart from a transition of
    // sixteen zero bytes.
    if (!transition)
        return E_FAIL;
    std::memcpy(info->info, transition->data(), 16);
    return S_OK;
}

// Besides the contents this fills in the instance last given to SetHeadersFooters. The strings are
// new allocations that the caller frees.
STDMETHODIMP TestSlide::GetHeadersFooters(HeadersFootersInfo* info)
{
    if (!headersFooters)
        return S_FALSE;
    info->instance = headersFootersInstance;
    info->formatId = headersFooters->formatId;
    info->flags = headersFooters->flags;
    info->footer = NewBstr(headersFooters->footer);
    info->header = NewBstr(headersFooters->header);
    info->userDate = NewBstr(headersFooters->date);
    return S_OK;
}

STDMETHODIMP TestSlide::SetHeadersFooters(HeadersFootersInfo* info)
{
    TestHeadersFooters hf;
    hf.formatId = info->formatId;
    hf.flags = info->flags;
    hf.footer = TakeBstr(info->footer);
    hf.header = TakeBstr(info->header);
    hf.date = TakeBstr(info->userDate);
    // Logged before the move below, which would leave the strings empty for the dump.
    doc.log.push_back("slide " + std::to_string(id) + " SetHeadersFooters " + hf.Dump());
    headersFooters = std::move(hf);
    headersFootersInstance = info->instance;
    return S_OK;
}

// Parts that are not set are left out, so an unset layout and a layout of 0 give different text.
// The slide's own id is not printed, but the id of its master is.
std::string TestSlide::Dump() const
{
    static const char* kKinds[] = {"slide", "master", "notes"};
    std::ostringstream out;
    out << kKinds[kind] << " master=" << master << " flags=0x" << std::hex << flags << std::dec;
    if (layout)
        out << " layout=" << *layout;
    if (scheme)
        out << " scheme=0x" << std::hex << (*scheme)[0] << ",0x" << (*scheme)[1] << std::dec;
    if (!schemes.empty())
        out << " schemes=" << schemes.size();
    if (transition)
        out << " transition=" << int((*transition)[9]) << "/" << int((*transition)[8]);
    if (!styles.empty()) {
        out << " styles=";
        // Prints each text style as its type and the number of its levels, for example 1:5; the
        // formats themselves are not compared by the dump.
        for (auto& [type, s] : styles)
            out << type << ":" << s->levels.size() << " ";
    }
    if (headersFooters)
        out << " hf=[" << headersFooters->Dump() << "]";
    out << "\n" << DumpLayer(*layer, 1);
    if (notes)
        out << "  " << notes->Dump();
    return out.str();
}

// ---- document ----

TestPresentation::TestPresentation() : images(new TestContainer), fonts(new TestFonts), style(new TestTextStyle) {}

// Notes pages are not released here because their slides do that. Fonts and style may be null,
// since a test can take them away to play a host without them.
TestPresentation::~TestPresentation()
{
    for (TestSlide* s : masters)
        s->Release();
    for (TestSlide* s : slides)
        s->Release();
    if (notesMaster)
        notesMaster->Release();
    images->Release();
    if (fonts)
        fonts->Release();
    if (style)
        style->Release();
}

STDMETHODIMP TestPresentation::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVPPTImpExDocument)
        return Give(static_cast<IQVPPTImpExDocument*>(this), ppv);
    // The second base has its own vtable, so it needs its own cast; handing out the document
    // pointer here would call the wrong methods.
    if (riid == IID_IQVImpExDrawingGroupContainer)
        return Give(static_cast<IQVImpExDrawingGroupContainer*>(this), ppv);
    // The document's default shape attributes are kept by the picture container's double.
    if (riid == IID_IQVImpExDrawingGroupContainer2)
        return images->QueryInterface(riid, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Kind 1 goes to the masters and any other kind to the slides, with one id counter for both. The
// returned pointer carries no extra reference: the presentation keeps ownership.
TestSlide* TestPresentation::Add(LONG kind, LONG master)
{
    auto* s = new TestSlide(*this, kind, nextId++);
    s->master = master;
    (kind == 1 ? masters : slides).push_back(s);
    return s;
}

TestSlide* TestPresentation::AddNotes(TestSlide* slide)
{
    // A slide has at most one notes page, so a second call returns the first page and uses up no
    // id.
    if (!slide->notes)
        slide->notes = new TestSlide(*this, 2, nextId++);
    return slide->notes;
}

// Searches masters and slides but not notes pages, whose ids therefore give null. The result is
// borrowed.
TestSlide* TestPresentation::Find(LONG id) const
{
    for (auto* list : {&masters, &slides})
        for (TestSlide* s : *list)
            if (s->id == id)
                return s;
    return nullptr;
}

STDMETHODIMP TestPresentation::CreateSlide(LONG kind, LONG master, LONG notes, LONG flags, IQVPPTImpExSlide** pp)
{
    // The line is written before the kind is checked, so refused calls are logged too. Kind 0 on
    // master 1 with flags 5 gives "CreateSlide 0 1 0 0x5"; the notes argument is logged but not
    // used otherwise.
    log.push_back("CreateSlide " + std::to_string(kind) + " " + std::to_string(master) + " " + std::to_string(notes) +
                  " 0x" + [&] { std::ostringstream o; o << std::hex << flags; return o.str(); }());
    if (kind != 0 && kind != 1)
        return E_FAIL;
    TestSlide* s = Add(kind, master);
    s->flags = flags;
    return Give(static_cast<IQVPPTImpExSlide*>(s), reinterpret_cast<void**>(pp));
}

// Notes pages and the notes master are not counted; they are reached through GetNotesSlide.
STDMETHODIMP TestPresentation::GetSlideCount(LONG* n)
{
    *n = static_cast<LONG>(masters.size() + slides.size());
    return S_OK;
}

STDMETHODIMP TestPresentation::GetSlide(LONG index, LONG* kind, LONG* master, LONG* reserved, LONG* flags,
                                        IQVPPTImpExSlide** pp)
{
    if (!pp || index < 0 || static_cast<size_t>(index) >= masters.size() + slides.size())
        return E_INVALIDARG;
    // Masters come first in the index. With one master and two slides, index 0 is the master and 1
    // and 2 are slides[0] and slides[1].
    bool isMaster = static_cast<size_t>(index) < masters.size();
    TestSlide* s = isMaster ? masters[index] : slides[index - masters.size()];
    if (kind)
        *kind = isMaster ? 1 : 0;
    // A slide without a valid master reports 0, so a negative id never gets out.
    if (master)
        *master = isMaster ? 0 : (s->master > 0 ? s->master : 0);
    if (reserved)
        *reserved = 0;
    if (flags)
        *flags = isMaster ? 0 : s->flags;
    return Give(static_cast<IQVPPTImpExSlide*>(s), reinterpret_cast<void**>(pp));
}

STDMETHODIMP TestPresentation::SetPageSetup(LONG type, LONG x, LONG y)
{
    log.push_back("SetPageSetup " + std::to_string(type) + " " + std::to_string(x) + " " + std::to_string(y));
    sizeType = type;
    cx = x;
    cy = y;
    return S_OK;
}

STDMETHODIMP TestPresentation::GetPageSetup(LONG* type, LONG* x, LONG* y)
{
    *type = sizeType;
    *x = cx;
    *y = cy;
    return S_OK;
}

// Slide -1 stands for the notes master. Asking again for existing notes returns the same object
// with its flags overwritten, so nothing is duplicated.
STDMETHODIMP TestPresentation::CreateNotesSlide(LONG slide, LONG flags, IQVPPTImpExSlide** pp)
{
    std::ostringstream o;
    o << "CreateNotesSlide " << slide << " 0x" << std::hex << flags;
    log.push_back(o.str());
    if (!pp)
        return E_INVALIDARG;
    if (slide == -1) {
        if (!notesMaster)
            notesMaster = new TestSlide(*this, 2, nextId++);
        notesMaster->flags = flags;
        return Give(static_cast<IQVPPTImpExSlide*>(notesMaster), reinterpret_cast<void**>(pp));
    }
    TestSlide* s = Find(slide);
    if (!s)
        return E_INVALIDARG;
    TestSlide* n = AddNotes(s);
    n->flags = flags;
    return Give(static_cast<IQVPPTImpExSlide*>(n), reinterpret_cast<void**>(pp));
}

// An unknown slide id gives E_INVALIDARG, while a known slide without notes, or a missing notes
// master, gives E_FAIL. The flags are written only on success.
STDMETHODIMP TestPresentation::GetNotesSlide(LONG slide, LONG* flags, IQVPPTImpExSlide** pp)
{
    if (!pp || !flags)
        return E_INVALIDARG;
    TestSlide* n = nullptr;
    if (slide == -1) {
        n = notesMaster;
    } else {
        TestSlide* s = Find(slide);
        if (!s)
            return E_INVALIDARG;
        n = s->notes;
    }
    if (!n)
        return E_FAIL;
    *flags = n->flags;
    return Give(static_cast<IQVPPTImpExSlide*>(n), reinterpret_cast<void**>(pp));
}

// When a test has removed the fonts, the caller gets null together with E_NOTIMPL and the exporter
// has to fall back on its own.
STDMETHODIMP TestPresentation::GetFonts(IQVPPTFonts** pp)
{
    *pp = fonts;
    if (!fonts)
        return E_NOTIMPL;
    fonts->AddRef();
    return S_OK;
}

STDMETHODIMP TestPresentation::GetTextStyle(IQVPPTTextStyle** pp)
{
    if (!pp)
        return E_INVALIDARG;
    *pp = style;
    if (!style)
        return E_NOTIMPL;
    style->AddRef();
    return S_OK;
}

// Copies the fixed 24 bytes and, unlike SetLevelCharformat, does not free the block.
STDMETHODIMP TestPresentation::SetDefaultCharFormat(PptCharFormat* cf)
{
    defaultChar = Copy(cf, 24);
    return S_OK;
}

STDMETHODIMP TestPresentation::SetDefaultParaFormat(PptParaFormat* pf)
{
    // Only the fixed part is kept; tab stops behind the first 48 bytes are not copied.
    defaultPara = Copy(pf, 48);
    return S_OK;
}

STDMETHODIMP TestPresentation::GetHeadersFooters(HeadersFootersInfo* info)
{
    // Here the instance is an input that selects the entry, whereas a slide has a single set and
    // reports its instance.
    auto it = headersFooters.find(info->instance);
    if (it == headersFooters.end())
        return S_FALSE;
    info->formatId = it->second.formatId;
    info->flags = it->second.flags;
    info->footer = NewBstr(it->second.footer);
    info->header = NewBstr(it->second.header);
    info->userDate = NewBstr(it->second.date);
    return S_FALSE;
}

STDMETHODIMP TestPresentation::SetHeadersFooters(HeadersFootersInfo* info)
{
    TestHeadersFooters hf;
    hf.formatId = info->formatId;
    hf.flags = info->flags;
    // The strings are taken over before the instance is checked, so they are freed even when the
    // set is then refused.
    hf.footer = TakeBstr(info->footer);
    hf.header = TakeBstr(info->header);
    hf.date = TakeBstr(info->userDate);
    log.push_back("SetHeadersFooters " + std::to_string(info->instance) + " " + hf.Dump());
    // Only instances 3 and 4 are stored at document level. Any other one appears in the log and
    // gives S_FALSE.
    if (info->instance != 3 && info->instance != 4)
        return S_FALSE;
    headersFooters[info->instance] = std::move(hf);
    return S_OK;
}

STDMETHODIMP TestPresentation::SetSlideShowDocInfo(SlideShowDocInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    showInfo = *info;
    return S_OK;
}

STDMETHODIMP TestPresentation::GetSlideShowDocInfo(SlideShowDocInfo* info)
{
    if (!info)
        return E_INVALIDARG;
    *info = showInfo;
    return S_OK;
}

STDMETHODIMP TestPresentation::AddNamedShow(BSTR, LONG, LONG* ids) { return ids ? S_OK : E_INVALIDARG; }
STDMETHODIMP TestPresentation::GetNamedShow(LONG, BSTR*, LONG* n, LONG**) { return n ? E_INVALIDARG : E_INVALIDARG; }

// The count is always zero, so a caller that goes by it has no named show to ask for.
STDMETHODIMP TestPresentation::GetNamedShowCount(LONG* n)
{
    *n = 0;
    return S_OK;
}

// Leaves out the log, the slide show settings, the default formats and the document's own text
// style, so equal dumps say nothing about those. Headers and footers come out in the order of
// their instance, whatever order they were set in.
std::string TestPresentation::Dump() const
{
    std::ostringstream out;
    out << "page " << sizeType << " " << cx << "x" << cy << "\n";
    if (fonts) {
        out << "fonts";
        for (const auto& name : fonts->Names())
            out << " " << Narrow(name);
        out << "\n";
    }
    for (const auto& [instance, hf] : headersFooters)
        out << "headers/footers " << instance << " " << hf.Dump() << "\n";
    for (const TestSlide* s : masters)
        out << s->Dump();
    for (const TestSlide* s : slides)
        out << s->Dump();
    if (notesMaster)
        out << "notes master " << notesMaster->Dump();
    return out.str();
}

} // namespace pptconv_test
