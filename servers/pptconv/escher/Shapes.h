// The shape tree of one drawing: shape containers, group containers, anchors, and the drawing
// and drawing-group containers around them.
#pragma once

#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/escher/BlipStore.h"
#include "servers/pptconv/escher/PropertyTable.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct IDrawing;
struct IDrawingGroup;
struct IQVImpExDrawingGroupContainer;
struct _tagAARect_i;
struct IAttributeSet;

namespace pptconv::escher {

class IOContext;
class DrawingContainer;

inline constexpr WORD kRecDggContainer = 0xF000;
inline constexpr WORD kRecBStoreContainer = 0xF001;
inline constexpr WORD kRecDgContainer = 0xF002;
inline constexpr WORD kRecSpgrContainer = 0xF003;
inline constexpr WORD kRecSpContainer = 0xF004;
inline constexpr WORD kRecSolverContainer = 0xF005;
inline constexpr WORD kRecDgg = 0xF006;
inline constexpr WORD kRecDg = 0xF008;
inline constexpr WORD kRecSpgr = 0xF009;
inline constexpr WORD kRecSp = 0xF00A;
inline constexpr WORD kRecTextbox = 0xF00C;
inline constexpr WORD kRecClientTextbox = 0xF00D;
inline constexpr WORD kRecAnchor = 0xF00E;
inline constexpr WORD kRecChildAnchor = 0xF00F;
inline constexpr WORD kRecClientAnchor = 0xF010;
inline constexpr WORD kRecClientData = 0xF011;
inline constexpr WORD kRecClsid = 0xF016;
inline constexpr WORD kRecRegroupItems = 0xF118;
inline constexpr WORD kRecColorScheme = 0xF120;
inline constexpr WORD kRecMRUColors = 0xF11A;
inline constexpr WORD kRecSplitMenuColors = 0xF11E;
inline constexpr WORD kRecOleObject = 0xF11F;
inline constexpr WORD kRecTertiaryOPT = 0xF122;

struct Anchor {
    int kind = 0; // 0 anchor, 1 child anchor, 2 client anchor
    std::array<INT, 4> rect{}; // left, top, right, bottom
    std::vector<BYTE> client;

    // Host box (points) to coordinates and back, by kind.
    void FromBox(int anchorKind, const _tagAARect_i& box);
    _tagAARect_i ToBox() const;
};

struct SolverRule {
    int kind = 0; // 0 client, 1 connector, 2 align, 3 arc, 4 callout
    std::vector<BYTE> data;
};

class BaseShape {
public:
    virtual ~BaseShape();
    virtual int Kind() const = 0; // 1 shape, 2 group
    virtual void Write(RecordOutStream& out, const IOContext& ctx) const = 0;
    // Creates the host drawing; null when nothing was imported.
    virtual Ref<IDrawing> Import(IOContext& ctx) = 0;
};

class ShapeContainer : public BaseShape {
public:
    ~ShapeContainer() override;
    int Kind() const override { return 1; }
    bool Read(EscherReader& r);
    void Write(RecordOutStream& out, const IOContext& ctx) const override;
    Ref<IDrawing> Import(IOContext& ctx) override;
    // Fills the container from a host drawing; depth as the context's.
    bool Export(IOContext& ctx, IDrawing* drawing, bool asGroup);
    // Finds the box as import does: client-anchor hook, anchor conversion, rotation, flips.
    bool ImportBox(IOContext& ctx, IDrawing* drawing, IAttributeSet* set, bool withFlips, _tagAARect_i& box,
                   float& angle) const;

    bool isGroup = false;
    std::optional<std::array<INT, 4>> groupRect;
    bool hasShape = false;
    WORD shapeType = 0;
    WORD shapeVersion = 2;
    DWORD spid = 0;
    DWORD flags = 0;
    PropertyTable opt;
    bool hasOpt = false;
    std::optional<Anchor> anchor;
    std::optional<std::vector<BYTE>> clientData, clientTextBox, textBox, oleObject;
    WORD oleVerInst = 0;
};

class ShapeGroupContainer : public BaseShape {
public:
    ~ShapeGroupContainer() override;
    int Kind() const override { return 2; }
    bool Read(EscherReader& r);
    void Write(RecordOutStream& out, const IOContext& ctx) const override;
    Ref<IDrawing> Import(IOContext& ctx) override;
    bool Export(IOContext& ctx, IDrawingGroup* group, IDrawing* asDrawing);

    ShapeContainer self;
    std::vector<std::unique_ptr<BaseShape>> children;
};

class DrawingGroupContainer;

class DrawingContainer {
public:
    explicit DrawingContainer(IOContext& ctx) : m_ctx(ctx) {}
    bool Read(EscherReader& r);
    void Write(RecordOutStream& out) const;

    // Registers with the container, sets up the patriarch and (unless the spreadsheet) the
    // background shape.
    void PreparePage(DrawingGroupContainer& dgg);
    // Gathers the shapes of the context's current drawing group.
    void Gather();
    // Imports the patriarch into the context's drawing group; the host's drawing group comes back.
    Ref<IDrawing> ImportPatriarch();
    // On request of the slide that hands itself to the host: the background shape's properties
    // into the drawing group's background set (nothing when its shape id is 0).
    void ImportBackground();
    // The connector rules read, their shape references turned into host ids (-1 when unknown).
    void ApplySolverRules();

    // Shape ids: the next free one, counted (csp) or not, recorded against a host id.
    DWORD NextShapeId(bool counted, LONG_PTR hostId = 0, bool record = false);

    DWORD csp = 0;
    DWORD spidCur = 0;
    DWORD spidBase = 0;
    WORD dgInstance = 2;
    std::vector<BYTE> regroup;
    ShapeGroupContainer patriarch;
    std::optional<ShapeContainer> background;
    std::vector<SolverRule> rules;

private:
    IOContext& m_ctx;
};

class DrawingGroupContainer {
public:
    explicit DrawingGroupContainer(IOContext& ctx);
    ~DrawingGroupContainer();

    bool Read(EscherReader& r);
    void Write(RecordOutStream& out) const;
    // Property set A, no drawings, no pictures.
    void Reset();
    // Binds the host's container (pictures, defaults); holds a reference.
    void Bind(IQVImpExDrawingGroupContainer* host);
    IQVImpExDrawingGroupContainer* Host() const { return m_host.Get(); }

    // Returns the drawing's number (from 1).
    DWORD Register(DrawingContainer* drawing);
    const std::vector<DrawingContainer*>& Drawings() const { return m_drawings; }

    // Shape-id map: on export host id → shape id, on import shape id → host id. The first value
    // stored for a key stays.
    void MapId(LONG_PTR key, LONG_PTR value) { m_ids.emplace(key, value); }
    std::optional<LONG_PTR> LookupId(LONG_PTR key) const;

    // The drawing group record as read.
    DWORD spidMax = 0, cidcl = 0, cspSaved = 0, cdgSaved = 0;
    std::vector<std::pair<DWORD, DWORD>> clusters;
    bool hasDgg = false;
    std::optional<std::array<BYTE, 16>> clsid;
    BlipStore blips;
    PropertyTable opt;
    std::vector<DWORD> mruColors;
    std::vector<DWORD> splitMenuColors;

private:
    IOContext& m_ctx;
    Ref<IQVImpExDrawingGroupContainer> m_host;
    std::vector<DrawingContainer*> m_drawings;
    std::map<LONG_PTR, LONG_PTR> m_ids;
};

} // namespace pptconv::escher
