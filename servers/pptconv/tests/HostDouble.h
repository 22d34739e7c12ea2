// A drawing host under the drawing-object library's interfaces: layers of drawings with
// attribute sets, pictures kept by id, text boxes and solver rules, all in memory, plus text
// dumps for comparing what a round trip kept.
#pragma once

#include "servers/pptconv/public/Pptconv.h"

#include <array>
#include <map>
#include <optional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace pptconv_test {

class TestAttributeSet;
class TestDrawing;
class TestLayer;

// A plain reference-counted base: refs start at 1.
class Counted {
public:
    // Virtual because Drop deletes through a Counted pointer: without it the derived destructors,
    // which have references of their own to give back, would not run.
    virtual ~Counted();
    // Returns the count after the increment. It is a plain ++ with no interlocking, so the count
    // holds only while one thread at a time uses the object.
    ULONG Grab() { return ++m_refs; }
    ULONG Drop()
    {
        // The new count goes into a local because m_refs no longer exists once the object has
        // deleted itself; the return below may read only n.
        ULONG n = --m_refs;
        if (!n)
            delete this;
        return n;
    }

private:
    // The code that calls new owns the first reference and needs no Grab for it. Traced: new gives
    // 1, AddRef 2, Release 1, and the last Release reaches 0 and deletes the object.
    ULONG m_refs = 1;
};

// Attributes are split over three maps by the shape of their value: plain numbers, texts and byte
// blocks. Counted is not a COM interface itself, so AddRef and Release are forwarded to Grab and
// Drop; the other classes here do the same.
class TestAttributeSet final : public Counted, public IAttributeSet {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // This and the next three methods are the IDispatch part of the interface. They must be
    // defined for the class to be creatable, but callers that bind by name get E_NOTIMPL and have
    // to use the attribute methods directly.
    STDMETHODIMP GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    // Succeeds with a null parent, so a caller has to test the pointer and not just the result.
    // SetParentSet accepts a parent and drops it, so the answer stays null afterwards.
    STDMETHODIMP GetParentSet(IAttributeSet** pp) override { *pp = nullptr; return S_OK; }
    STDMETHODIMP SetParentSet(IAttributeSet*) override { return S_OK; }
    // GetAttribute1 and GetAttribute2 differ only in the flag they pass on, FALSE or TRUE. Both
    // end in GetAttribute, so a change to the lookup has to be made there alone.
    STDMETHODIMP GetAttribute1(LONG id, LONG_PTR* v) override { return GetAttribute(id, FALSE, v); }
    STDMETHODIMP GetAttribute2(LONG id, LONG_PTR* v) override { return GetAttribute(id, TRUE, v); }
    STDMETHODIMP GetAttribute(LONG id, LONG, LONG_PTR* v) override;
    STDMETHODIMP SetAttribute(LONG id, LONG_PTR value) override;
    STDMETHODIMP RemoveAttribute(LONG id) override;
    STDMETHODIMP Combine(IAttributeSet*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IAttributeSet** pp) override;
    STDMETHODIMP _dump(LONG) override { return S_OK; }
    STDMETHODIMP Clear() override;
    STDMETHODIMP _NewEnum(IUnknown** pp) override;

    // "id=value" lines in id order; texts in quotes, blocks as their length.
    std::string Dump() const;
    // An ordered map walks its ids upwards, so two sets filled in a different order still give the
    // same sequence when dumped and can be compared as text.
    std::map<LONG, LONG_PTR> values;
    std::map<LONG, std::u16string> texts;            // 0xC0, 0xC5, 0x187
    std::map<LONG, std::vector<BYTE>> blocks;        // 0x145, 0x146: {u32 length, bytes}
};

// A single AddRef and Release pair overrides that of all three interfaces, so a reference taken
// through one may be released through another. QueryInterface must give the same pointer for
// IUnknown each time, as COM identity requires.
class TestText final : public Counted, public IQVPPTText, public IQVPPTTextField, public IQVPPTTextLinks {
public:
    TestText();
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP SetText(ULONG, BSTR t) override;
    STDMETHODIMP GetText(ULONG, BSTR* t) override;
    STDMETHODIMP SetType(LONG t) override { type = t; return S_OK; }
    STDMETHODIMP GetType(LONG* t) override { *t = type; return S_OK; }
    STDMETHODIMP ClearFormat(ULONG) override;
    // The forms for a single chunk are refused, here and in the three methods below; formatting
    // passes only as whole arrays through SetParaformats, SetCharformats and their getters.
    STDMETHODIMP SetParaformat(ParaFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP SetCharformat(CharFormatChunk*) override { return E_NOTIMPL; }
    STDMETHODIMP GetParaformat(LONG*, LONG*, ParaFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCharformat(LONG*, LONG*, CharFormatChunk**) override { return E_NOTIMPL; }
    STDMETHODIMP SetParaformats(LONG n, ParaFormatChunk* pf) override;
    STDMETHODIMP SetCharformats(LONG n, CharFormatChunk* cf) override;
    STDMETHODIMP GetParaformats(LONG* n, ParaFormatChunk** pf) override;
    STDMETHODIMP GetCharformats(LONG* n, CharFormatChunk** cf) override;
    // The position and the kind arrive in separate calls and are stored apart, so their order does
    // not matter. A later call overwrites the earlier value, and a negative position makes
    // GetField report no field again.
    STDMETHODIMP SetFieldPosition(LONG p) override { fieldPosition = p; return S_OK; }
    STDMETHODIMP SetFieldKind(LONG type, LONG format) override
    {
        fieldType = type;
        fieldFormat = format;
        return S_OK;
    }
    // All three outputs are written even when there is no field. A fresh text gives -1, 0, 0 and
    // S_FALSE; after SetFieldPosition(0) the result is S_OK, since 0 is a real position. S_FALSE
    // passes SUCCEEDED, so callers must compare with S_OK.
    STDMETHODIMP GetField(LONG* position, LONG* type, LONG* format) override
    {
        *position = fieldPosition;
        *type = fieldType;
        *format = fieldFormat;
        return fieldPosition >= 0 ? S_OK : S_FALSE;
    }
    STDMETHODIMP SetSpecInfo(LONG n, SpecInfoChunk* sic) override;
    STDMETHODIMP GetSpecInfo(LONG* n, SpecInfoChunk** sic) override;
    STDMETHODIMP SetRulerInfo(RulerInfo* ri) override;
    STDMETHODIMP GetRulerInfo(RulerInfo** ri) override;
    // ranges is a flat array of 2 * n values. With n = 2 and {0, 5, 8, 12} the pairs (0, 5) and
    // (8, 12) are stored. Calls append to what is there, so a second call does not replace the
    // first; n of 0 adds nothing.
    STDMETHODIMP SetLinkRanges(LONG n, const LONG* ranges) override
    {
        for (LONG i = 0; i < n; ++i)
            links.emplace_back(ranges[2 * i], ranges[2 * i + 1]);
        return S_OK;
    }

    // "type=.. text=\"..\" para=[start-end depth mask] char=[start-end mask font size color]".
    std::string Dump() const;

    std::u16string text;
    LONG type = 4;
    LONG fieldPosition = -1, fieldType = 0, fieldFormat = 0;
    // Whether the text answers for IQVPPTTextLinks, and the ranges it was handed.
    bool offersLinks = false;
    std::vector<std::pair<LONG, LONG>> links;
    // The packed chunk blocks as received (paragraph chunks 56 bytes plus 4 per tab stop).
    LONG paraCount = 0, charCount = 0, specCount = 0;
    // The chunk counts cannot be worked out from these sizes, because tab stops make paragraph
    // chunks vary in length: 120 bytes may be two chunks with two tab stops between them (112 + 8)
    // or one chunk with sixteen (56 + 64). Keep each count in step with its block.
    std::vector<BYTE> para, chars, specInfo;
    // Optional, so that a text which was never given a ruler differs from one whose ruler is all
    // zeros.
    std::optional<RulerInfo> ruler;
};

// A shape, or a group when isGroup (then also IDrawingGroup).
class TestDrawing final : public Counted,
                          public IDrawing,
                          public IDrawingGroup,
                          public IDrawingsIODrawing,
                          public IDrawingsIODrawingGroup,
                          public ICustomGeometry,
                          public ICurveIO {
public:
    TestDrawing(bool group, LONG shapeType);
    ~TestDrawing() override;
    // Each instance has all the bases, whether shape or group, so a C++ cast to IDrawingGroup or
    // ICustomGeometry works on any of them. Only QueryInterface can make a plain shape refuse
    // those interfaces, going by isGroup and customGeometry.
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // IDrawing
    STDMETHODIMP Draw(IGraphics*) override { return E_NOTIMPL; }
    STDMETHODIMP ToolDraw(IGraphics*) override { return E_NOTIMPL; }
    STDMETHODIMP GetNaturalInterface(IUnknown**) override { return E_NOTIMPL; }
    STDMETHODIMP GetContainer(IDrawingContainer**) override { return E_NOTIMPL; }
    STDMETHODIMP SetContainer(IDrawingContainer*) override { return E_NOTIMPL; }
    STDMETHODIMP GetId(LONG_PTR* p) override { *p = id; return S_OK; }
    // The layer and the host keep texts, placeholders, objects and anchors in maps keyed by this
    // id. Changing it after such entries exist leaves them filed under the old id, so set it
    // first.
    STDMETHODIMP SetId(LONG_PTR v) override { id = v; return S_OK; }
    STDMETHODIMP GetAttributes(IAttributeSet** pp) override;
    STDMETHODIMP SetAttributes(IAttributeSet* p) override;
    // Tells only a group (0) from a shape (1). The kind of shape is a separate number, read
    // through get_ShapeType.
    STDMETHODIMP GetType(LONG_PTR* p) override { *p = isGroup ? 0 : 1; return S_OK; }
    STDMETHODIMP GetTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBaseTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP GetAbsTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP SetTransform(_tagMatrix_i*) override { return E_NOTIMPL; }
    STDMETHODIMP ModifyTransform(_tagMatrix_i*, LONG) override { return E_NOTIMPL; }
    STDMETHODIMP ScaleXY(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP Scale(float) override { return E_NOTIMPL; }
    STDMETHODIMP GetOutBox(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHODIMP GetBox(_tagAARect_i* b) override { *b = box; return S_OK; }
    STDMETHODIMP GetControlPoints(IControlPoints**) override { return E_NOTIMPL; }
    // Stores the rectangle and nothing more: children of a group keep their own boxes, and the
    // angle is not applied. Since the transform methods are not implemented, box and angle are all
    // that is known of a drawing's placement.
    STDMETHODIMP SetBox(_tagAARect_i* b) override { box = *b; return S_OK; }
    STDMETHODIMP GetTextBoundingBox(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHODIMP QueryHitPoint(_tagPoint_i*, float, ULONG*) override { return E_NOTIMPL; }
    // The angle is kept as given, without being brought into one turn, so 450 reads back as 450
    // and not 90.
    STDMETHODIMP SetRotationA(float a) override { angle = a; return S_OK; }
    STDMETHODIMP SetRotationT(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP GetRotationA(float* a) override { *a = angle; return S_OK; }
    STDMETHODIMP GetRotationT(float*, float*) override { return E_NOTIMPL; }
    STDMETHODIMP ModifyRotationA(float) override { return E_NOTIMPL; }
    STDMETHODIMP ModifyRotationT(float, float) override { return E_NOTIMPL; }
    STDMETHODIMP SetClientObjectSink(IClientObjectSink*) override { return E_NOTIMPL; }
    STDMETHODIMP GetClientObjectSink(IClientObjectSink**) override { return E_NOTIMPL; }
    STDMETHODIMP get_Zorder(INT*) override { return E_NOTIMPL; }
    STDMETHODIMP put_Zorder(INT) override { return E_NOTIMPL; }
    STDMETHODIMP DoAttributeSet(DWORD flags, IAttributeSet** pp) override;
    STDMETHODIMP get_ShapeType(LONG* p) override { *p = shapeType; return S_OK; }
    STDMETHODIMP put_ShapeType(LONG v) override { shapeType = v; return S_OK; }
    STDMETHODIMP get_FlipX() override { return E_NOTIMPL; }
    STDMETHODIMP get_FlipY() override { return E_NOTIMPL; }
    STDMETHODIMP put_FlipX() override { return E_NOTIMPL; }
    STDMETHODIMP put_FlipY() override { return E_NOTIMPL; }
    STDMETHODIMP get_MSAnchor(_tagAARect_i*) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IDrawing**) override { return E_NOTIMPL; }
    // IDrawingGroup
    STDMETHODIMP Add(IDrawing* d, INT pos) override;
    STDMETHODIMP Get(INT pos, IDrawing** pp) override;
    STDMETHODIMP GetById(LONG_PTR, IDrawing**) override { return E_NOTIMPL; }
    STDMETHODIMP Remove(INT) override { return E_NOTIMPL; }
    STDMETHODIMP Replace(INT, IDrawing*) override { return E_NOTIMPL; }
    // Counts direct children only: a group holding one shape and one subgroup of three shapes
    // gives 2. A drawing with no children gives 0.
    STDMETHODIMP Count(INT* n) override { *n = static_cast<INT>(children.size()); return S_OK; }
    STDMETHODIMP MergeTransform() override { return E_NOTIMPL; }
    STDMETHODIMP RemoveById(LONG_PTR, IDrawing**) override { return E_NOTIMPL; }
    // IDrawingsIODrawing and IDrawingsIODrawingGroup
    STDMETHODIMP SetShapeId(LONG v) override { shapeId = v; return S_OK; }

    // ICustomGeometry: properties kept by id, complex ones as blocks.
    STDMETHODIMP BuildShape(LONG) override { ++built; return S_OK; }
    // Looks in both maps, because simple and complex properties are stored apart. A missing
    // property gives S_FALSE, which is still a success code, so the test has to be against S_OK.
    STDMETHODIMP HasProperty(LONG id) override { return geometry.count(id) || geometryBlocks.count(id) ? S_OK : S_FALSE; }
    // Replaces an earlier value for the id but leaves geometryBlocks alone, so one id can be
    // present in both maps.
    STDMETHODIMP SetProperty(LONG id, LONG v) override { geometry[id] = v; return S_OK; }
    STDMETHODIMP GetProperty(LONG id, LONG* v) override;
    STDMETHODIMP SetComplexProperty(LONG id, LONG count, BYTE* data) override;
    STDMETHODIMP GetComplexProperty(LONG id, LONG* count, BYTE** data) override;
    // ICurveIO
    STDMETHODIMP CreateMSGeoPath(LONG vx, void* vertices, LONG sg, void* segments) override;

    // Indented lines: kind, shape type, box, angle, attributes; children below.
    std::string Dump(int indent, bool withIds) const;

    // isGroup, shapeType, id and attrs have no initialisers of their own, so the constructor must
    // set all four before the drawing is used or dumped.
    bool isGroup;
    LONG shapeType;
    LONG_PTR id;
    // Separate from id: this is the number handed over through SetShapeId, while id is the key the
    // host uses. It stays -1 until that call is made.
    LONG shapeId = -1;
    _tagAARect_i box{};
    float angle = 0;
    TestAttributeSet* attrs;
    std::vector<TestDrawing*> children;
    bool customGeometry = false; // answers ICustomGeometry
    std::map<LONG, LONG> geometry;
    std::map<LONG, std::vector<BYTE>> geometryBlocks;
    // Goes up by one for each BuildShape call, whose argument is ignored, so a second build of the
    // same shape shows as 2.
    int built = 0;
    // Starting at -1 keeps a drawing that never received a path apart from one whose path had zero
    // vertices or segments.
    LONG pathVertices = -1, pathSegments = -1;
    std::vector<BYTE> pathVertexBytes;
};

class TestContainer final : public Counted, public IQVImpExDrawingGroupContainer2 {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP AddImage(BSTR path, LONG type, LONG* id) override;
    STDMETHODIMP GetImageData(LONG id, LONG type, LONG* outType, LONG* size, unsigned char** bits) override;
    STDMETHODIMP GetDefaultAttributes(IAttributeSet** pp, LONG) override;
    STDMETHODIMP SetDefaultAttributes(IAttributeSet* p, LONG) override;

    struct Image {
        LONG type; // as GetImageData gives it: 3 EMF, 2 JPEG, 1 PNG, 0 DIB
        std::vector<BYTE> bytes;
        std::u16string extension;
        LONG addType = 0;
    };
    std::map<LONG, Image> images;
    LONG nextImage = 100;
    int addImageCalls = 0;
    TestAttributeSet* defaults = nullptr; // owned reference, may be null
    // The defaults reference is a raw pointer, so nothing gives it back unless this destructor
    // does, with a check for null.
    ~TestContainer() override;
};

// One layer is a tree of drawings under root plus side tables keyed by drawing id. The drawings
// hold no text box, placeholder or embedded object themselves, which is why these methods take the
// drawing as an argument.
class TestLayer final : public Counted, public IQVImpExDrawingGroup {
public:
    TestLayer();
    ~TestLayer() override;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP GetDrawingGroup(IDrawingGroup** pp) override;
    STDMETHODIMP GetBackground(IAttributeSet** pp) override;
    STDMETHODIMP CreateShape(INT type, ULONG flags, IDrawing** pp) override;
    STDMETHODIMP AddClientTextBox(IDrawing* d, IQVPPTText** pp) override;
    STDMETHODIMP AddOleObject(IDrawing*, GUID* clsid, ULONG flags, IStorage* stg) override;
    STDMETHODIMP SetPlaceholderInfo(IDrawing* d, LONG placement, LONG id, LONG size) override;
    STDMETHODIMP SetRecolorInfo(IDrawing*, LONG, unsigned char*) override;
    STDMETHODIMP GetClientTextBox(IDrawing* d, IQVPPTText** pp) override;
    STDMETHODIMP GetOleObject(IDrawing* d, GUID* clsid, ULONG* flags, IOleObject** pp) override;
    STDMETHODIMP GetPlaceholderInfo(IDrawing* d, LONG* placement, LONG* id, LONG* size) override;
    STDMETHODIMP ApplySolverRule(LONG type, LONG cb, unsigned char* data) override;
    STDMETHODIMP HasSolverRule(LONG shape, LONG* count) override;
    // Rules sit in a multimap, which keeps entries with equal keys in the order they were
    // inserted, so picking one of a shape's rules by number gives steady results. The key is a
    // LONG while drawing ids are LONG_PTR, so an id must fit in 32 bits for its rules to be found.
    STDMETHODIMP GetSolverRule(LONG shape, LONG which, LONG* type, LONG* cb, unsigned char** data) override;

    TestDrawing* root;
    TestAttributeSet* background = nullptr; // owned reference, may be null
    std::map<LONG_PTR, TestText*> texts;      // owned references
    // Rules by host id of the shape they are asked for: {type, data}.
    std::multimap<LONG, std::pair<LONG, std::vector<BYTE>>> rules;
    std::vector<std::vector<BYTE>> applied;
    std::vector<std::pair<INT, ULONG>> created;
    int recolorCalls = 0;
    // Placeholder info by host id of the drawing: placement, placeholder id, size.
    std::map<LONG_PTR, std::array<LONG, 3>> placeholders;
    // Client-data calls in order ("placeholder ..", "recolor ..").
    std::vector<std::string> clientLog;
    // Embedded objects by host id of their drawing (not owned): class, flags, object.
    struct Embedded {
        GUID clsid;
        ULONG flags;
        // Whoever fills in this entry must keep the object alive for as long as the layer may be
        // asked for it, because the layer holds no reference.
        IOleObject* object;
    };
    std::map<LONG_PTR, Embedded> objects;
    struct Added {
        GUID clsid;
        ULONG flags;
        // Unlike Embedded::object, this reference belongs to the layer, so the storage can still
        // be opened after the caller has released its own. It has to be released once per entry.
        IStorage* storage; // owned reference
    };
    std::vector<Added> addedObjects;
};

// The root of the whole double: a converter gets the picture container and the layers from here,
// by index when reading and through AddDrawingGroup when writing. Pictures are held once for the
// host, not per layer.
class TestHost final : public Counted, public IDrawingsIOHost2 {
public:
    TestHost();
    ~TestHost() override;
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    STDMETHODIMP GetDrawingGroupContainer(IQVImpExDrawingGroupContainer** pp) override;
    STDMETHODIMP GetDrawingGroupCount(LONG* n) override;
    STDMETHODIMP GetDrawingGroup(LONG i, IQVImpExDrawingGroup** pp) override;
    STDMETHODIMP AddDrawingGroup(LONG* i, IQVImpExDrawingGroup** pp) override;
    STDMETHODIMP ClientAnchorToBox(IQVImpExDrawingGroup*, IDrawing*, DrawingsIOBlob* in, DrawingsIOBox* out) override;
    // With clientAnchors on, a drawing without stored bytes gets 4 * 2 = 8 bytes made from its
    // box. An edge of 1200 becomes 120; the last digit of an edge such as 1234 is lost, so choose
    // multiples of ten where boxes must match after a round trip.
    STDMETHODIMP GetClientAnchor(IQVImpExDrawingGroup*, IDrawing*, DrawingsIOBlob* out) override;
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }

    TestContainer* container;
    std::vector<TestLayer*> layers;
    std::vector<LONG> asked;
    int added = 0;
    // Answer the anchor calls: a drawing's own anchor bytes come back as they were read; others
    // are made from the box (four 16-bit values, a tenth of the box).
    bool clientAnchors = false;
    std::map<LONG_PTR, std::vector<BYTE>> anchors;
};

class TestParams final : public Counted, public IDrawingsIOParams2 {
public:
    explicit TestParams(bool excelOn) : excel(excelOn) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return Grab(); }
    STDMETHODIMP_(ULONG) Release() override { return Drop(); }
    // There is no output argument, so the answer to the caller lies in the returned HRESULT alone.
    STDMETHODIMP CheckParam(BSTR name) override;
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    bool excel;
};

// A new drawing with the next host id, added to group.
TestDrawing* AddShape(TestDrawing* group, LONG shapeType, _tagAARect_i box, float angle = 0);
// The result can serve as the parent in further AddShape and AddGroup calls, which is how nested
// trees are built from a layer's root.
TestDrawing* AddGroup(TestDrawing* group, _tagAARect_i box);

// Registers a class factory for the auto shape class that makes TestDrawing shapes; revoked
// by the returned cookie's owner through RevokeAutoShape.
DWORD RegisterAutoShape();
// Takes the cookie RegisterAutoShape returned. Pair each registration with one call here, made
// before COM is shut down, or the factory stays registered for later tests.
void RevokeAutoShape(DWORD cookie);

// Indented text of a record tree: "type inst=.. ver=.. len=.." for containers, with the body
// in hex for atoms (bodies longer than 64 bytes shown by length and digest of length only).
std::string DumpRecords(std::span<const BYTE> bytes, int indent = 0);

} // namespace pptconv_test
