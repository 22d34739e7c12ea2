/*
 * Implements in-memory COM doubles for the drawing host that the converter talks to, so tests can
 * feed it shapes and inspect what it hands back. A TestHost owns one TestContainer for images and
 * defaults and a list of TestLayers; a layer owns a tree of TestDrawings and keeps texts,
 * placeholders and OLE objects in maps keyed by the drawing's id. Format chunks are kept as raw
 * bytes: their setters take over and free the caller's CoTaskMem block, and the getters return a
 * fresh one for the caller to free. The Dump functions turn this state into text for comparison.
 */
#include "servers/pptconv/tests/HostDouble.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "servers/pptconv/record/PptRecord.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pptconv_test {

namespace {

// Shared by the drawings of the whole process and never reset, so ids stay unique across layers
// and tests. Tests should compare structure and not exact ids. It is a plain counter, meant for
// one thread.
LONG_PTR g_nextId = 1;

// The caller casts to the wanted interface before the call. With several base interfaces each has
// its own address inside the object, so storing a plain this would give the client the wrong
// vtable.
template <class T>
HRESULT Answer(T* self, void** ppv)
{
    *ppv = self;
    self->AddRef();
    return S_OK;
}

// Replaces each UTF-16 unit outside ASCII with a question mark, so the length is kept and a
// surrogate pair shows as two marks.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

// Walks a snapshot of the ids taken when it was made, so the attribute set may be changed or
// released while the enumeration is under way.
class EnumIds final : public Counted, public IEnumAttributes {
public:
    explicit EnumIds(std::vector<LONG> ids) : m_ids(std::move(ids)) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IEnumAttributes)
            return Answer(static_cast<IEnumAttributes*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // S_FALSE means fewer than n were left. With three ids, Next(2) gives two and S_OK, and the
    // following Next(2) gives one and S_FALSE. fetched may be null.
    STDMETHODIMP Next(ULONG n, LONG* ids, ULONG* fetched) override
    {
        ULONG k = 0;
        while (k < n && m_at < m_ids.size())
            ids[k++] = m_ids[m_at++];
        if (fetched)
            *fetched = k;
        return k == n ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG n) override { m_at += n; return S_OK; }
    STDMETHODIMP Reset() override { m_at = 0; return S_OK; }
    STDMETHODIMP Clone(IEnumAttributes**) override { return E_NOTIMPL; }

private:
    std::vector<LONG> m_ids;
    size_t m_at = 0;
};

// For these ids the attribute value is a pointer to zero-terminated UTF-16 text.
bool IsText(LONG id) { return id == 0xC0 || id == 0xC5 || id == 0x187; }
// For these ids the value points to a block that starts with its own length. Both kinds need a
// deep copy, which SetAttribute makes.
bool IsBlock(LONG id) { return id == 0x145 || id == 0x146; }

} // namespace

Counted::~Counted() = default;

// ---- attribute set ----

STDMETHODIMP TestAttributeSet::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IAttributeSet)
        return Answer(static_cast<IAttributeSet*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// A missing id gives -1 with S_FALSE. Since -1 could also be a stored value, callers have to go by
// the HRESULT.
STDMETHODIMP TestAttributeSet::GetAttribute(LONG id, LONG, LONG_PTR* v)
{
    auto it = values.find(id);
    if (it == values.end()) {
        *v = -1;
        return S_FALSE;
    }
    *v = it->second;
    return S_OK;
}

// Text and blocks are copied into the set, and the stored value is redirected to that copy. The
// caller may free its own memory at once, and a pointer from GetAttribute holds until the id is
// set again or removed.
STDMETHODIMP TestAttributeSet::SetAttribute(LONG id, LONG_PTR value)
{
    if (IsText(id)) {
        const auto* s = reinterpret_cast<const char16_t*>(value);
        // A null text keeps the id present with value 0 but without a string, so the set still
        // enumerates it and Dump prints it as 0x0.
        if (!s) {
            texts.erase(id);
            values[id] = 0;
            return S_OK;
        }
        texts[id] = s;
        values[id] = reinterpret_cast<LONG_PTR>(texts[id].c_str());
        return S_OK;
    }
    if (IsBlock(id) && value) {
        const auto* b = reinterpret_cast<const BYTE*>(value);
        // The first four bytes are a little-endian length that does not count itself. A block
        // starting 05 00 00 00 is therefore copied as 4 + 5 = 9 bytes.
        DWORD n = b[0] | b[1] << 8 | b[2] << 16 | static_cast<DWORD>(b[3]) << 24;
        blocks[id].assign(b, b + 4 + n);
        values[id] = reinterpret_cast<LONG_PTR>(blocks[id].data());
        return S_OK;
    }
    values[id] = value;
    return S_OK;
}

STDMETHODIMP TestAttributeSet::RemoveAttribute(LONG id)
{
    values.erase(id);
    texts.erase(id);
    blocks.erase(id);
    return S_OK;
}

// Goes through SetAttribute so that the copy gets its own strings and blocks. Copying the values
// alone would leave it pointing into this set's memory.
STDMETHODIMP TestAttributeSet::Clone(IAttributeSet** pp)
{
    auto* copy = new TestAttributeSet();
    for (auto [id, v] : values)
        copy->SetAttribute(id, v);
    *pp = copy;
    return S_OK;
}

STDMETHODIMP TestAttributeSet::Clear()
{
    values.clear();
    texts.clear();
    blocks.clear();
    return S_OK;
}

// The caller gets the enumerator's first reference as an IUnknown and queries it for
// IEnumAttributes, as SetAttributes and SetDefaultAttributes do.
STDMETHODIMP TestAttributeSet::_NewEnum(IUnknown** pp)
{
    std::vector<LONG> ids;
    for (auto& [id, v] : values)
        ids.push_back(id);
    *pp = static_cast<IEnumAttributes*>(new EnumIds(std::move(ids)));
    return S_OK;
}

// Prints text in quotes, a block by its size with the length prefix included, and other values as
// their low 32 bits in hex, for example 0x145=block9. Copied text and blocks never appear as
// addresses, so the output does not vary between runs.
std::string TestAttributeSet::Dump() const
{
    std::ostringstream out;
    for (auto [id, v] : values) {
        out << std::hex << "0x" << id << "=";
        if (auto t = texts.find(id); t != texts.end())
            out << '"' << Narrow(t->second) << '"';
        else if (auto b = blocks.find(id); b != blocks.end())
            out << "block" << std::dec << b->second.size();
        else
            out << "0x" << static_cast<DWORD>(v);
        out << " ";
    }
    return out.str();
}

// ---- text ----

STDMETHODIMP TestText::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVPPTText)
        return Answer(static_cast<IQVPPTText*>(this), ppv);
    if (riid == qvcom::uuid_of<IQVPPTTextField>())
        return Answer(static_cast<IQVPPTTextField*>(this), ppv);
    // A test switches offersLinks to choose whether the converter finds the link interface, which
    // lets it exercise both paths.
    if (offersLinks && riid == qvcom::uuid_of<IQVPPTTextLinks>())
        return Answer(static_cast<IQVPPTTextLinks*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

TestText::TestText() = default;

// The length comes from the BSTR and not from a terminator, so embedded zero characters survive. A
// null BSTR empties the text.
STDMETHODIMP TestText::SetText(ULONG, BSTR t)
{
    text.assign(t ? t : u"", t ? SysStringLen(t) : 0);
    return S_OK;
}

// Empty text is answered with a null BSTR and S_FALSE; otherwise the caller frees the returned
// string.
STDMETHODIMP TestText::GetText(ULONG, BSTR* t)
{
    *t = text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *t ? S_OK : S_FALSE;
}

// Drops the paragraph and character runs. The text, the special info and the ruler stay as they
// are.
STDMETHODIMP TestText::ClearFormat(ULONG)
{
    paraCount = charCount = 0;
    para.clear();
    chars.clear();
    return S_OK;
}

namespace {

// Puts the value together byte by byte, so p needs no alignment and the result does not depend on
// the machine's byte order.
DWORD Le32(const BYTE* p) { return static_cast<DWORD>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24); }

// Gives the caller a copy to free with CoTaskMemFree. A count of zero yields null and S_FALSE
// without an allocation.
template <class T>
HRESULT Hand(const std::vector<BYTE>& bytes, LONG count, LONG* n, T** out)
{
    *n = count;
    *out = nullptr;
    if (!count)
        return S_FALSE;
    // Sized by the stored bytes and not by count times sizeof(T), because paragraph chunks vary in
    // length.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    *out = reinterpret_cast<T*>(block);
    return S_OK;
}

} // namespace

// The chunks follow one another with varying length, so pf[i] would land in the wrong place and
// the size has to be found by walking them. On success the block is freed here and the caller must
// not use it again; a null argument changes nothing.
STDMETHODIMP TestText::SetParaformats(LONG n, ParaFormatChunk* pf)
{
    if (!pf)
        return E_INVALIDARG;
    const BYTE* p = reinterpret_cast<const BYTE*>(pf);
    size_t size = 0;
    for (LONG i = 0; i < n; ++i) {
        DWORD mask = Le32(p + size + 8);
        WORD tabs = static_cast<WORD>(p[size + 8 + 34] | p[size + 8 + 35] << 8);
        // A chunk has 56 fixed bytes and, if bit 0x2000 of its mask is set, 4 more for each tab.
        // With three tabs the first chunk takes 56 + 12 = 68 bytes and the second starts at 68.
        size += 56 + ((mask & 0x2000) ? 4u * tabs : 0u);
    }
    para.assign(p, p + size);
    paraCount = n;
    CoTaskMemFree(pf);
    return S_OK;
}

// Chunks here have a fixed 32 bytes, with the mask at offset 8. Because of the added flag a mask
// of 0x1 is stored as 0x1001, so GetCharformats can return a different mask from the one that was
// set. The block is freed here.
STDMETHODIMP TestText::SetCharformats(LONG n, CharFormatChunk* cf)
{
    if (!cf)
        return E_INVALIDARG;
    const BYTE* p = reinterpret_cast<const BYTE*>(cf);
    chars.assign(p, p + 32 * static_cast<size_t>(n));
    charCount = n;
    // As the document does: a chunk with any style flag says that its style word carries values.
    for (LONG i = 0; i < n; ++i)
        if (chars[32 * i + 8] & 0xFF)
            chars[32 * i + 9] |= 0x10;
    CoTaskMemFree(cf);
    return S_OK;
}

STDMETHODIMP TestText::GetParaformats(LONG* n, ParaFormatChunk** pf) { return Hand(para, paraCount, n, pf); }
STDMETHODIMP TestText::GetCharformats(LONG* n, CharFormatChunk** cf) { return Hand(chars, charCount, n, cf); }

// Stores n chunks of fixed size and frees the caller's block, as the other chunk setters do.
STDMETHODIMP TestText::SetSpecInfo(LONG n, SpecInfoChunk* sic)
{
    if (!sic)
        return E_INVALIDARG;
    const BYTE* p = reinterpret_cast<const BYTE*>(sic);
    specInfo.assign(p, p + sizeof(SpecInfoChunk) * static_cast<size_t>(n));
    specCount = n;
    CoTaskMemFree(sic);
    return S_OK;
}

STDMETHODIMP TestText::GetSpecInfo(LONG* n, SpecInfoChunk** sic) { return Hand(specInfo, specCount, n, sic); }

STDMETHODIMP TestText::SetRulerInfo(RulerInfo* ri)
{
    if (!ri)
        return E_INVALIDARG;
    ruler = *ri;
    CoTaskMemFree(ri);
    return S_OK;
}

// Without a ruler set before, the answer is null and S_FALSE. Otherwise the caller receives its
// own copy and frees it.
STDMETHODIMP TestText::GetRulerInfo(RulerInfo** ri)
{
    *ri = nullptr;
    if (!ruler)
        return S_FALSE;
    *ri = static_cast<RulerInfo*>(CoTaskMemAlloc(sizeof(RulerInfo)));
    **ri = *ruler;
    return S_OK;
}

// Decodes the raw chunks by fixed offsets into one line. Both loops also check the bytes that are
// left, so a count larger than the stored data ends the list early and does not read past it.
std::string TestText::Dump() const
{
    std::ostringstream out;
    std::string t;
    for (char16_t c : text)
        t += c < 0x80 ? static_cast<char>(c) : '?';
    out << "type=" << type << " text=\"" << t << "\" para=[";
    size_t at = 0;
    for (LONG i = 0; i < paraCount && at + 56 <= para.size(); ++i) {
        const BYTE* p = para.data() + at;
        DWORD mask = Le32(p + 8);
        out << (i ? " " : "") << Le32(p) << "-" << Le32(p + 4) << " d" << static_cast<SHORT>(p[12] | p[13] << 8);
        if (p[8 + 41] != 0) // a number: its scheme and first number in the padding
            out << " n" << int(p[8 + 41]) << "/" << static_cast<SHORT>(p[8 + 14] | p[8 + 15] << 8);
        WORD tabs = static_cast<WORD>(p[8 + 34] | p[8 + 35] << 8);
        // Has to step exactly as SetParaformats measures. Any difference would make the next chunk
        // start inside the tab list.
        at += 56 + ((mask & 0x2000) ? 4u * tabs : 0u);
    }
    out << "] char=[";
    for (LONG i = 0; i < charCount && static_cast<size_t>(i) * 32 + 32 <= chars.size(); ++i) {
        const BYTE* p = chars.data() + 32 * i;
        out << (i ? " " : "") << Le32(p) << "-" << Le32(p + 4) << " m" << std::hex << Le32(p + 8) << std::dec
            << " f" << static_cast<SHORT>(p[14] | p[15] << 8) << " s" << static_cast<SHORT>(p[22] | p[23] << 8)
            << " c" << std::hex << Le32(p + 24) << std::dec;
        // Printed when it is not zero, so runs without style values keep the shorter form.
        if (const WORD style = static_cast<WORD>(p[12] | p[13] << 8))
            out << " y" << std::hex << style << std::dec;
    }
    out << "]";
    return out.str();
}

// ---- drawing ----

TestDrawing::TestDrawing(bool group, LONG type) : isGroup(group), shapeType(type), id(g_nextId++), attrs(new TestAttributeSet) {}

// Each child holds one reference that belongs to this drawing, taken in Add or passed on by
// AddShape and AddGroup, so releasing the root takes down the tree.
TestDrawing::~TestDrawing()
{
    attrs->Release();
    for (TestDrawing* c : children)
        c->Release();
}

// The answer depends on what the drawing is: group interfaces need isGroup, custom geometry needs
// type 100 or the customGeometry flag, and curve access needs type 20. Code that probes by
// QueryInterface therefore takes the branch that fits the shape.
STDMETHODIMP TestDrawing::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDrawing)
        return Answer(static_cast<IDrawing*>(this), ppv);
    if (riid == IID_IDrawingGroup && isGroup)
        return Answer(static_cast<IDrawingGroup*>(this), ppv);
    if (riid == IID_IDrawingsIODrawing)
        return Answer(static_cast<IDrawingsIODrawing*>(this), ppv);
    if (riid == IID_IDrawingsIODrawingGroup && isGroup)
        return Answer(static_cast<IDrawingsIODrawingGroup*>(this), ppv);
    if (riid == IID_ICustomGeometry && (customGeometry || shapeType == 100))
        return Answer(static_cast<ICustomGeometry*>(this), ppv);
    if (riid == IID_ICurveIO && shapeType == 20)
        return Answer(static_cast<ICurveIO*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Hands out the live set and not a copy, so changes made through it show in the drawing at once.
STDMETHODIMP TestDrawing::GetAttributes(IAttributeSet** pp)
{
    *pp = attrs;
    attrs->AddRef();
    return S_OK;
}

// Replaces the old attributes and does not merge with them. Values are read through the interface,
// so p may be another implementation, but it must not be this drawing's own set, which is emptied
// before p is read.
STDMETHODIMP TestDrawing::SetAttributes(IAttributeSet* p)
{
    attrs->Clear();
    IUnknown* e = nullptr;
    IEnumAttributes* en = nullptr;
    if (SUCCEEDED(p->_NewEnum(&e)) && e && SUCCEEDED(e->QueryInterface(IID_IEnumAttributes, reinterpret_cast<void**>(&en)))) {
        LONG id = 0;
        ULONG got = 0;
        LONG_PTR v = 0;
        while (en->Next(1, &id, &got) == S_OK && got == 1)
            if (p->GetAttribute1(id, &v) == S_OK)
                attrs->SetAttribute(id, v);
        en->Release();
    }
    if (e)
        e->Release();
    return S_OK;
}

// Flag value 2 with an out pointer returns the live set, as GetAttributes does. Other calls
// succeed without doing anything and leave pp untouched.
STDMETHODIMP TestDrawing::DoAttributeSet(DWORD flags, IAttributeSet** pp)
{
    if (flags == 2 && pp)
        return GetAttributes(pp);
    return S_OK;
}

// A property the test did not set fails and leaves v as it was, so the caller has to have its own
// default.
STDMETHODIMP TestDrawing::GetProperty(LONG id, LONG* v)
{
    auto it = geometry.find(id);
    if (it == geometry.end())
        return E_FAIL;
    *v = it->second;
    return S_OK;
}

// Copies the bytes and then frees data, so ownership passes to this call.
STDMETHODIMP TestDrawing::SetComplexProperty(LONG id, LONG count, BYTE* data)
{
    geometryBlocks[id].assign(data, data + count);
    CoTaskMemFree(data);
    return S_OK;
}

// An empty block still gets a one-byte allocation, so data is a pointer the caller can free while
// count is 0. An unknown id fails without touching the outputs.
STDMETHODIMP TestDrawing::GetComplexProperty(LONG id, LONG* count, BYTE** data)
{
    auto it = geometryBlocks.find(id);
    if (it == geometryBlocks.end())
        return E_FAIL;
    *count = static_cast<LONG>(it->second.size());
    *data = static_cast<BYTE*>(CoTaskMemAlloc(it->second.size() ? it->second.size() : 1));
    if (!it->second.empty())
        std::memcpy(*data, it->second.data(), it->second.size());
    return S_OK;
}

// Keeps the vertices as raw bytes, 4 for each, and just the number of segments. The caller's
// buffers are read and not freed.
STDMETHODIMP TestDrawing::CreateMSGeoPath(LONG vx, void* vertices, LONG sg, void*)
{
    pathVertices = vx;
    pathSegments = sg;
    pathVertexBytes.assign(static_cast<BYTE*>(vertices), static_cast<BYTE*>(vertices) + 4 * vx);
    return S_OK;
}

// Appends and ignores the position. The downcast requires d to be a TestDrawing, so drawings from
// another implementation must not be added here.
STDMETHODIMP TestDrawing::Add(IDrawing* d, INT)
{
    d->AddRef();
    children.push_back(static_cast<TestDrawing*>(d));
    return S_OK;
}

STDMETHODIMP TestDrawing::Get(INT pos, IDrawing** pp)
{
    if (pos < 0 || static_cast<size_t>(pos) >= children.size())
        return E_INVALIDARG;
    *pp = static_cast<IDrawing*>(children[pos]);
    (*pp)->AddRef();
    return S_OK;
}

// Prints one line per drawing and indents children by two more spaces for each level. withIds is a
// choice so that trees can be compared even when their shape ids differ.
std::string TestDrawing::Dump(int indent, bool withIds) const
{
    std::ostringstream out;
    out << std::string(indent * 2, ' ') << (isGroup ? "group" : "shape") << " type=" << shapeType;
    if (withIds)
        out << " spid=" << shapeId;
    out << " box=" << box.Xmin << "," << box.Ymin << "," << box.Xmax << "," << box.Ymax << " angle=" << angle << " "
        << attrs->Dump() << "\n";
    for (const TestDrawing* c : children)
        out << c->Dump(indent + 1, withIds);
    return out.str();
}

// ---- container ----

STDMETHODIMP TestContainer::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVImpExDrawingGroupContainer || riid == IID_IQVImpExDrawingGroupContainer2)
        return Answer(static_cast<IQVImpExDrawingGroupContainer2*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

TestContainer::~TestContainer()
{
    if (defaults)
        defaults->Release();
}

STDMETHODIMP TestContainer::AddImage(BSTR path, LONG type, LONG* id)
{
    // Counted before the file is opened, so failed attempts show up too.
    ++addImageCalls;
    std::u16string p(path, SysStringLen(path));
    // The path is in the platform's own form: read it through the platform.
    HANDLE file = CreateFileW(p.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    std::vector<BYTE> content;
    BYTE buf[4096];
    DWORD got = 0;
    // At the end of a file ReadFile succeeds with zero bytes, so the loop tests both the result
    // and the count.
    while (ReadFile(file, buf, sizeof buf, &got, nullptr) && got)
        content.insert(content.end(), buf, buf + got);
    CloseHandle(file);
    Image img;
    img.bytes = std::move(content);
    // Without a dot rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the
    // extension and the type below comes out as 0.
    img.extension = p.substr(p.rfind(u'.') + 1);
    img.addType = type;
    // Derived from the extension with exact lower-case matching: emf gives 3, jpg 2, png 1,
    // anything else 0. The type passed by the caller is kept separately in addType.
    img.type = img.extension == u"emf" ? 3 : img.extension == u"jpg" ? 2 : img.extension == u"png" ? 1 : 0;
    *id = nextImage++;
    images[*id] = std::move(img);
    return S_OK;
}

// Reports the type derived from the extension and not the one given to AddImage. The bits are a
// copy that the caller frees.
STDMETHODIMP TestContainer::GetImageData(LONG id, LONG, LONG* outType, LONG* size, unsigned char** bits)
{
    auto it = images.find(id);
    if (it == images.end())
        return E_FAIL;
    *outType = it->second.type;
    *size = static_cast<LONG>(it->second.bytes.size());
    *bits = static_cast<unsigned char*>(CoTaskMemAlloc(it->second.bytes.size()));
    std::memcpy(*bits, it->second.bytes.data(), it->second.bytes.size());
    return S_OK;
}

// With no defaults set the out pointer is null and the result S_FALSE, so a caller testing with
// SUCCEEDED still has to check the pointer.
STDMETHODIMP TestContainer::GetDefaultAttributes(IAttributeSet** pp, LONG)
{
    *pp = defaults;
    if (!defaults)
        return S_FALSE;
    defaults->AddRef();
    return S_OK;
}

// Drops the earlier defaults first; passing null therefore just clears them. What is kept is an
// independent copy, so later changes to p have no effect.
STDMETHODIMP TestContainer::SetDefaultAttributes(IAttributeSet* p, LONG)
{
    if (defaults)
        defaults->Release();
    defaults = nullptr;
    if (!p)
        return S_OK;
    // Copied through the interface: the set may be the drawing server's own, not one of ours.
    auto* copy = new TestAttributeSet();
    IUnknown* unk = nullptr;
    IEnumAttributes* ids = nullptr;
    if (SUCCEEDED(p->_NewEnum(&unk)) && unk &&
        SUCCEEDED(unk->QueryInterface(IID_IEnumAttributes, reinterpret_cast<void**>(&ids)))) {
        LONG id = 0;
        ULONG got = 0;
        // Asks for one id at a time; the enumerator answers S_FALSE when none is left, which ends
        // the loop.
        while (ids->Next(1, &id, &got) == S_OK && got == 1) {
            LONG_PTR v = 0;
            if (p->GetAttribute(id, 0, &v) == S_OK)
                copy->SetAttribute(id, v);
        }
        ids->Release();
    }
    if (unk)
        unk->Release();
    defaults = copy;
    return S_OK;
}

// ---- layer ----

TestLayer::TestLayer() : root(new TestDrawing(true, 0)) {}

// Gives back the references the layer took or was given: the storages from AddOleObject, the root,
// the background and the texts.
TestLayer::~TestLayer()
{
    for (Added& a : addedObjects)
        a.storage->Release();
    root->Release();
    if (background)
        background->Release();
    for (auto& [id, t] : texts)
        t->Release();
}

STDMETHODIMP TestLayer::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IQVImpExDrawingGroup)
        return Answer(static_cast<IQVImpExDrawingGroup*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestLayer::GetDrawingGroup(IDrawingGroup** pp)
{
    *pp = static_cast<IDrawingGroup*>(root);
    root->AddRef();
    return S_OK;
}

// A layer to which the test gave no background answers E_NOTIMPL with a null pointer.
STDMETHODIMP TestLayer::GetBackground(IAttributeSet** pp)
{
    *pp = background;
    if (!background)
        return E_NOTIMPL;
    background->AddRef();
    return S_OK;
}

// Type 203 makes a group, whose shape type is stored as 0; other types make a plain shape. The new
// drawing is not yet part of the tree: the caller owns it and adds it to a group. The request is
// logged in created.
STDMETHODIMP TestLayer::CreateShape(INT type, ULONG flags, IDrawing** pp)
{
    created.emplace_back(type, flags);
    *pp = static_cast<IDrawing*>(new TestDrawing(type == 203, type == 203 ? 0 : type));
    return S_OK;
}

// Creates the text on the first call for a drawing and returns the same one afterwards. The
// reference into the map starts as null for a new id, and the layer keeps one reference beside the
// caller's.
STDMETHODIMP TestLayer::AddClientTextBox(IDrawing* d, IQVPPTText** pp)
{
    LONG_PTR id = 0;
    d->GetId(&id);
    TestText*& t = texts[id];
    if (!t)
        t = new TestText();
    *pp = t;
    t->AddRef();
    return S_OK;
}

// Takes a reference on the storage, so a test can open it after the converter has let go. It is
// released when the layer is destroyed.
STDMETHODIMP TestLayer::AddOleObject(IDrawing*, GUID* clsid, ULONG flags, IStorage* stg)
{
    stg->AddRef();
    addedObjects.push_back({*clsid, flags, stg});
    return S_OK;
}

// S_FALSE leaves the outputs untouched, so callers must not read them without S_OK.
STDMETHODIMP TestLayer::GetOleObject(IDrawing* d, GUID* clsid, ULONG* flags, IOleObject** pp)
{
    LONG_PTR id = 0;
    d->GetId(&id);
    auto it = objects.find(id);
    if (it == objects.end())
        return S_FALSE;
    *clsid = it->second.clsid;
    *flags = it->second.flags;
    *pp = it->second.object;
    (*pp)->AddRef();
    return S_OK;
}

// A second call for the same drawing replaces the stored values but adds another log line. The log
// is shared with SetRecolorInfo, so the order of the two kinds of call can be checked.
STDMETHODIMP TestLayer::SetPlaceholderInfo(IDrawing* d, LONG placement, LONG id, LONG size)
{
    LONG_PTR host = 0;
    d->GetId(&host);
    placeholders[host] = {placement, id, size};
    clientLog.push_back("placeholder " + std::to_string(placement) + " " + std::to_string(id) + " " + std::to_string(size));
    return S_OK;
}

STDMETHODIMP TestLayer::GetPlaceholderInfo(IDrawing* d, LONG* placement, LONG* id, LONG* size)
{
    LONG_PTR host = 0;
    d->GetId(&host);
    auto it = placeholders.find(host);
    if (it == placeholders.end())
        return S_FALSE;
    *placement = it->second[0];
    *id = it->second[1];
    *size = it->second[2];
    return S_OK;
}

// Records the size and the number of calls, then frees the data it was given.
STDMETHODIMP TestLayer::SetRecolorInfo(IDrawing*, LONG cb, unsigned char* data)
{
    ++recolorCalls;
    clientLog.push_back("recolor " + std::to_string(cb));
    CoTaskMemFree(data);
    return S_OK;
}

// Uses find and not operator[], so that asking about a drawing without text does not create an
// entry. In contrast to AddClientTextBox, no text is made here.
STDMETHODIMP TestLayer::GetClientTextBox(IDrawing* d, IQVPPTText** pp)
{
    LONG_PTR id = 0;
    d->GetId(&id);
    auto it = texts.find(id);
    *pp = nullptr;
    if (it == texts.end())
        return S_FALSE;
    *pp = it->second;
    it->second->AddRef();
    return S_OK;
}

// Copies the rule and leaves data to the caller, who still has to free it.
STDMETHODIMP TestLayer::ApplySolverRule(LONG, LONG cb, unsigned char* data)
{
    applied.emplace_back(data, data + cb);
    return S_OK;
}

STDMETHODIMP TestLayer::HasSolverRule(LONG shape, LONG* count)
{
    *count = static_cast<LONG>(rules.count(shape));
    return *count ? S_OK : S_FALSE;
}

// which is zero-based among the rules of one shape and is counted down in step with the iterator.
// For 1, the first rule is passed over, which becomes 0 and the second is returned. A negative or
// too large number runs out of rules and ends in E_INVALIDARG.
STDMETHODIMP TestLayer::GetSolverRule(LONG shape, LONG which, LONG* type, LONG* cb, unsigned char** data)
{
    auto range = rules.equal_range(shape);
    for (auto it = range.first; it != range.second; ++it, --which) {
        if (which)
            continue;
        *type = it->second.first;
        *cb = static_cast<LONG>(it->second.second.size());
        *data = static_cast<unsigned char*>(CoTaskMemAlloc(it->second.second.size()));
        std::memcpy(*data, it->second.second.data(), it->second.second.size());
        return S_OK;
    }
    return E_INVALIDARG;
}

// ---- host ----

TestHost::TestHost() : container(new TestContainer) {}

TestHost::~TestHost()
{
    container->Release();
    for (TestLayer* l : layers)
        l->Release();
}

STDMETHODIMP TestHost::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDrawingsIOHost || riid == IID_IDrawingsIOHost2)
        return Answer(static_cast<IDrawingsIOHost2*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP TestHost::GetDrawingGroupContainer(IQVImpExDrawingGroupContainer** pp)
{
    *pp = container;
    container->AddRef();
    return S_OK;
}

STDMETHODIMP TestHost::GetDrawingGroupCount(LONG* n)
{
    *n = static_cast<LONG>(layers.size());
    return S_OK;
}

STDMETHODIMP TestHost::GetDrawingGroup(LONG i, IQVImpExDrawingGroup** pp)
{
    // Noted before the range check, so out-of-range requests are recorded as well.
    asked.push_back(i);
    if (i < 0 || static_cast<size_t>(i) >= layers.size()) {
        *pp = nullptr;
        return E_INVALIDARG;
    }
    *pp = layers[i];
    layers[i]->AddRef();
    return S_OK;
}

// Returns the new layer's zero-based index. The list keeps the first reference and the caller gets
// a second one.
STDMETHODIMP TestHost::AddDrawingGroup(LONG* i, IQVImpExDrawingGroup** pp)
{
    ++added;
    *i = static_cast<LONG>(layers.size());
    layers.push_back(new TestLayer);
    *pp = layers.back();
    layers.back()->AddRef();
    return S_OK;
}

// Turns an anchor of four 16-bit values into a box, scaled by 10. Unless the test enables
// clientAnchors and the blob has at least 8 bytes, the answer is E_NOTIMPL.
STDMETHODIMP TestHost::ClientAnchorToBox(IQVImpExDrawingGroup*, IDrawing* d, DrawingsIOBlob* in, DrawingsIOBox* out)
{
    if (!clientAnchors || in->cb < 8)
        return E_NOTIMPL;
    LONG_PTR id = 0;
    d->GetId(&id);
    // The original bytes are kept, including those past the eighth, so GetClientAnchor can return
    // them unchanged.
    anchors[id].assign(in->bytes, in->bytes + in->cb);
    LONG v[4];
    // The cast to SHORT keeps the sign: bytes 64 00 give 100 and then 1000, while FF FF gives -1
    // and then -10.
    for (int i = 0; i < 4; ++i)
        v[i] = static_cast<SHORT>(in->bytes[2 * i] | in->bytes[2 * i + 1] << 8) * 10;
    out->cb = 16;
    out->box = static_cast<LONG*>(CoTaskMemAlloc(16));
    // Taking the smaller and larger of each pair puts the corners in order, so an anchor stored
    // with swapped sides still gives a box whose minimum does not exceed its maximum.
    out->box[0] = std::min(v[0], v[2]);
    out->box[1] = std::min(v[1], v[3]);
    out->box[2] = std::max(v[0], v[2]);
    out->box[3] = std::max(v[1], v[3]);
    return S_OK;
}

// Prefers the bytes remembered by ClientAnchorToBox. For a drawing without them it builds 8 bytes
// from the box. The caller frees the blob's bytes.
STDMETHODIMP TestHost::GetClientAnchor(IQVImpExDrawingGroup*, IDrawing* d, DrawingsIOBlob* out)
{
    if (!clientAnchors)
        return E_NOTIMPL;
    LONG_PTR id = 0;
    d->GetId(&id);
    if (auto it = anchors.find(id); it != anchors.end()) {
        out->cb = static_cast<ULONG>(it->second.size());
        out->bytes = static_cast<BYTE*>(CoTaskMemAlloc(it->second.size()));
        std::memcpy(out->bytes, it->second.data(), it->second.size());
        return S_OK;
    }
    _tagAARect_i b{};
    d->GetBox(&b);
    out->cb = 8;
    out->bytes = static_cast<BYTE*>(CoTaskMemAlloc(8));
    // Dividing by 10 drops the remainder, so 1005 is written as 100 and would be read back as
    // 1000. Tests that need an exact round trip should use multiples of 10.
    LONG v[4] = {static_cast<LONG>(b.Xmin / 10), static_cast<LONG>(b.Ymin / 10), static_cast<LONG>(b.Xmax / 10),
                 static_cast<LONG>(b.Ymax / 10)};
    for (int i = 0; i < 4; ++i) {
        out->bytes[2 * i] = static_cast<BYTE>(v[i]);
        out->bytes[2 * i + 1] = static_cast<BYTE>(v[i] >> 8);
    }
    return S_OK;
}

STDMETHODIMP TestParams::QueryInterface(REFIID riid, void** ppv)
{
    if (riid == IID_IUnknown || riid == IID_IDrawingsIOParams || riid == IID_IDrawingsIOParams2)
        return Answer(static_cast<IDrawingsIOParams2*>(this), ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Knows the single name excel, compared with case, and answers it from the test's flag as S_OK or
// S_FALSE. Other names are an invalid argument.
STDMETHODIMP TestParams::CheckParam(BSTR name)
{
    if (std::u16string(name, SysStringLen(name)) == u"excel")
        return excel ? S_OK : S_FALSE;
    return E_INVALIDARG;
}

// The group takes over the new drawing's first reference, so the returned pointer is borrowed: the
// test may set fields through it but must not release it.
TestDrawing* AddShape(TestDrawing* group, LONG shapeType, _tagAARect_i box, float angle)
{
    auto* d = new TestDrawing(false, shapeType);
    d->box = box;
    d->angle = angle;
    group->children.push_back(d);
    return d;
}

// Ownership is the same as in AddShape, so nested trees are built by passing the returned group
// on.
TestDrawing* AddGroup(TestDrawing* group, _tagAARect_i box)
{
    auto* d = new TestDrawing(true, 0);
    d->box = box;
    group->children.push_back(d);
    return d;
}

namespace {

class AutoShapeFactory final : public Counted, public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
            return Answer(static_cast<IClassFactory*>(this), ppv);
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // The local reference is dropped after the query. On success the caller's is the one left, and
    // if the interface is refused the drawing is destroyed here.
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** ppv) override
    {
        auto* d = new TestDrawing(false, 1);
        HRESULT hr = d->QueryInterface(riid, ppv);
        d->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

// Lets code that creates CLSID_AutoShape through COM receive a TestDrawing. Call it after
// CoInitialize, and pass the cookie to RevokeAutoShape when done.
DWORD RegisterAutoShape()
{
    auto* f = new AutoShapeFactory();
    DWORD cookie = 0;
    CoRegisterClassObject(CLSID_AutoShape, static_cast<IClassFactory*>(f), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &cookie);
    // The registration holds its own reference, so the factory lives on until it is revoked.
    f->Release();
    return cookie;
}

void RevokeAutoShape(DWORD cookie) { CoRevokeClassObject(cookie); }

// Prints one line per record and calls itself with the body of each container, one level deeper.
// Fewer than 8 bytes at the end cannot hold a header and are left out.
std::string DumpRecords(std::span<const BYTE> bytes, int indent)
{
    std::ostringstream out;
    size_t at = 0;
    while (bytes.size() - at >= 8) {
        auto h = pptconv::ParseRecordHeader(bytes.subspan(at));
        // Cuts a claimed length to what is there, so at never passes the end and the unsigned
        // subtraction in the loop condition cannot wrap. The line still shows the claimed length:
        // a header claiming 77 with nothing behind it prints len=77 and no bytes.
        size_t len = std::min<size_t>(h->length, bytes.size() - at - 8);
        out << std::string(indent * 2, ' ') << std::hex << "0x" << h->type << " inst=0x" << h->Instance() << std::dec
            << " ver=" << h->Version() << " len=" << h->length;
        auto body = bytes.subspan(at + 8, len);
        if (h->IsContainer()) {
            out << "\n" << DumpRecords(body, indent + 1);
        } else {
            out << " ";
            // Shows up to 64 bytes as two hex digits each; a longer body ends in three dots.
            for (size_t i = 0; i < body.size() && i < 64; ++i) {
                static const char* hex = "0123456789abcdef";
                out << hex[body[i] >> 4] << hex[body[i] & 15];
            }
            if (body.size() > 64)
                out << "...";
            out << "\n";
        }
        // Moves on by at least the 8 header bytes, so empty records cannot stall the loop.
        at += 8 + len;
    }
    return out.str();
}

} // namespace pptconv_test
