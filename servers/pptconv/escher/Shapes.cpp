// Shapes to host drawings and back: ids, boxes, rotation, flips, anchors and solver rules.
#include "servers/pptconv/escher/Shapes.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/PropertyConversion.h"
#include "servers/pptconv/record/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace pptconv::escher {

namespace {

// A path's vertices as the curve reads them: pairs of 16-bit coordinates. Vertices stored as
// pairs of 32-bit ones (element size 8) are narrowed, all scaled alike where any lies outside the
// 16-bit range: the curve fits its path's own bounds to the shape. Empty when the size is neither.
std::vector<BYTE> ShortVertices(const ArrayView& v)
{
    std::vector<BYTE> out;
    if (v.elementSize == 4) {
        out.assign(v.elements, v.elements + 4 * v.count);
    } else if (v.elementSize == 8) {
        auto at = [&](size_t i) {
            const BYTE* b = v.elements + 4 * i;
            return std::int32_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                                std::uint32_t(b[3]) << 24);
        };
        double largest = 0;
        for (size_t i = 0; i < 2 * v.count; ++i)
            largest = std::max(largest, std::fabs(double(at(i))));
        const double scale = largest > 32767.0 ? 32767.0 / largest : 1.0;
        out.reserve(4 * v.count);
        for (size_t i = 0; i < 2 * v.count; ++i) {
            const auto value = std::uint16_t(std::int16_t(std::lround(double(at(i)) * scale)));
            out.push_back(BYTE(value & 0xFF));
            out.push_back(BYTE(value >> 8));
        }
    }
    return out;
}

constexpr float kEmuPerPoint = 1388.8889f; // the float nearest 100000 / 72

void OrderBox(_tagAARect_i& b, bool& flipH, bool& flipV)
{
    flipH = b.Xmax < b.Xmin;
    flipV = b.Ymax < b.Ymin;
    if (flipH)
        std::swap(b.Xmin, b.Xmax);
    if (flipV)
        std::swap(b.Ymin, b.Ymax);
}

bool InTurnRange(float r)
{
    return (r > 45 && r < 135) || (r > 225 && r < 315) || (r > -135 && r < -45) || (r > -315 && r < -225);
}

// Width and height change places about the centre.
void TurnBox(_tagAARect_i& b)
{
    float cx = (b.Xmin + b.Xmax) / 2, cy = (b.Ymin + b.Ymax) / 2;
    float hw = (b.Xmax - b.Xmin) / 2, hh = (b.Ymax - b.Ymin) / 2;
    b = {cx - hh, cy - hw, cx + hh, cy + hw};
}

void ApplyFlips(_tagAARect_i& b, bool flipH, bool flipV)
{
    if (flipH)
        std::swap(b.Xmin, b.Xmax);
    if (flipV)
        std::swap(b.Ymin, b.Ymax);
}

INT Scaled(float v, float scale)
{
    double x = std::round(static_cast<double>(v) * scale);
    return x >= 2147483647.0 ? 2147483647 : x <= -2147483648.0 ? static_cast<INT>(-2147483647 - 1) : static_cast<INT>(x);
}

LONG_PTR HostId(IDrawing* d)
{
    LONG_PTR id = 0;
    if (d)
        d->GetId(&id);
    return id;
}

} // namespace

void Anchor::FromBox(int anchorKind, const _tagAARect_i& box)
{
    kind = anchorKind;
    client.clear();
    // Rounded, not truncated: a truncated float conversion loses a unit on every save and load.
    float scale = kind == 0 ? kEmuPerPoint : 8.0f;
    rect = {Scaled(box.Xmin, scale), Scaled(box.Ymin, scale), Scaled(box.Xmax, scale), Scaled(box.Ymax, scale)};
    if (kind == 2) {
        // Top, left, right, bottom as four 16-bit values.
        for (INT v : {rect[1], rect[0], rect[2], rect[3]}) {
            client.push_back(static_cast<BYTE>(v));
            client.push_back(static_cast<BYTE>(v >> 8));
        }
        rect = {static_cast<SHORT>(rect[0]), static_cast<SHORT>(rect[1]), static_cast<SHORT>(rect[2]),
                static_cast<SHORT>(rect[3])};
    }
}

_tagAARect_i Anchor::ToBox() const
{
    if (kind == 0)
        return {rect[0] / kEmuPerPoint, rect[1] / kEmuPerPoint, rect[2] / kEmuPerPoint, rect[3] / kEmuPerPoint};
    return {rect[0] * 0.125f, rect[1] * 0.125f, rect[2] * 0.125f, rect[3] * 0.125f};
}

// ---- export ----

bool ShapeContainer::Export(IOContext& ctx, IDrawing* drawing, bool asGroup)
{
    if (!drawing || !ctx.drawing)
        return false;
    int d = ctx.depth;
    LONG_PTR type = 1;
    drawing->GetType(&type);
    bool group = asGroup || type == 0;
    Ref<IAttributeSet> set;
    drawing->DoAttributeSet(2, set.Out());
    if (set && (!group || ctx.ExportGroupAttributes()))
        FromAttributes(opt, set.Get(), ctx);
    hasOpt = true;

    _tagAARect_i box{};
    drawing->GetBox(&box);
    bool flipH = false, flipV = false;
    OrderBox(box, flipH, flipV);
    float a = 0;
    drawing->GetRotationA(&a);
    float r = -a;
    if (std::fabs(r) > 0.1f)
        opt.SetWithFlags(4, FloatToFixed(flipH != flipV ? -r : r), false, false);
    else
        r = 0;
    if (InTurnRange(r))
        TurnBox(box);

    LONG_PTR hostId = HostId(drawing);
    spid = ctx.drawing->NextShapeId(true, hostId, true);
    hasShape = true;
    shapeVersion = 2;
    LONG st = 0;
    drawing->get_ShapeType(&st);
    shapeType = static_cast<WORD>(st);
    flags = 0x200;
    if (!group)
        flags |= 0x800;
    if (flipH)
        flags |= 0x40;
    if (flipV)
        flags |= 0x80;
    if (group)
        flags |= 0x1;
    if (d > 1)
        flags |= 0x2;
    isGroup = group;

    Anchor an;
    if (d == 1 && ctx.ExportClientAnchor(*this, an, drawing)) {
        anchor = std::move(an);
    } else {
        int kind = d != 1 ? 1 : (ctx.standalone ? 0 : 2);
        an.FromBox(kind, box);
        anchor = std::move(an);
    }
    if (group) {
        groupRect = std::array<INT, 4>{Scaled(box.Xmin, 8), Scaled(box.Ymin, 8), Scaled(box.Xmax, 8), Scaled(box.Ymax, 8)};
        return true;
    }
    if (shapeType == 100)
        if (auto geometry = QueryRef<ICustomGeometry>(drawing))
            GeometryFromHost(opt, geometry.Get());

    ctx.ExportOleObject(*this, drawing);
    if (ctx.ExportClientTextBox(*this, drawing) && !clientTextBox)
        clientTextBox.emplace();
    ctx.ExportTextBox(*this, drawing);

    // Solver rules tying this shape to others.
    IQVImpExDrawingGroup* g = ctx.DrawingGroup();
    LONG count = 0;
    if (g && SUCCEEDED(g->HasSolverRule(static_cast<LONG>(hostId), &count))) {
        for (LONG i = 0; i < count; ++i) {
            LONG ruleType = 0, cb = 0;
            unsigned char* data = nullptr;
            if (FAILED(g->GetSolverRule(static_cast<LONG>(hostId), i, &ruleType, &cb, &data)) || !data)
                continue;
            int refs = ruleType == 1 && cb == 24 ? 3 : ruleType == 3 && cb == 8 ? 1 : 0;
            if (refs) {
                std::vector<BYTE> bytes(data, data + cb);
                DWORD ruleId = static_cast<DWORD>(2 * ctx.drawing->rules.size() + 2);
                auto put = [&](size_t at, DWORD v) {
                    for (int k = 0; k < 4; ++k)
                        bytes[at + k] = static_cast<BYTE>(v >> (8 * k));
                };
                put(0, ruleId);
                ByteCursor c(std::span<const BYTE>(bytes).subspan(4));
                for (int k = 0; k < refs; ++k) {
                    LONG ref = c.I32();
                    auto mapped = ctx.container->LookupId(ref);
                    put(4 + 4 * k, mapped ? static_cast<DWORD>(*mapped) : 0xFFFFFFFF);
                }
                ctx.drawing->rules.push_back({ruleType, std::move(bytes)});
            }
            CoTaskMemFree(data);
        }
    }
    return true;
}

bool ShapeGroupContainer::Export(IOContext& ctx, IDrawingGroup* group, IDrawing* asDrawing)
{
    if (!group)
        return false;
    int d = ctx.depth;
    if (d > 0)
        self.isGroup = true;
    INT count = 0;
    group->Count(&count);
    for (INT i = 0; i < count; ++i) {
        Ref<IDrawing> child;
        if (FAILED(group->Get(i, child.Out())) || !child)
            continue;
        LONG_PTR type = 1;
        child->GetType(&type);
        ++ctx.depth;
        if (type != 0) {
            auto s = std::make_unique<ShapeContainer>();
            if (s->Export(ctx, child.Get(), false))
                children.push_back(std::move(s));
        } else if (auto sub = QueryRef<IDrawingGroup>(child.Get())) {
            auto g = std::make_unique<ShapeGroupContainer>();
            if (g->Export(ctx, sub.Get(), child.Get()))
                children.push_back(std::move(g));
        }
        --ctx.depth;
    }
    if (d > 0 && asDrawing)
        self.Export(ctx, asDrawing, true);
    return true;
}

// ---- pages ----

DWORD DrawingContainer::NextShapeId(bool counted, LONG_PTR hostId, bool record)
{
    DWORD id = spidCur++;
    if (counted)
        ++csp;
    if (record && m_ctx.container)
        m_ctx.container->MapId(hostId, id);
    return id;
}

void DrawingContainer::PreparePage(DrawingGroupContainer& dgg)
{
    DWORD n = dgg.Register(this);
    spidBase = spidCur = n * 1024;
    csp = 0;
    ShapeContainer& own = patriarch.self;
    own.groupRect = std::array<INT, 4>{0, 0, 0, 0};
    own.isGroup = true;
    own.hasShape = true;
    own.shapeVersion = 2;
    own.shapeType = 0;
    own.flags = 0x5;
    own.spid = NextShapeId(true);
    if (m_ctx.HostKind() != 1) {
        ShapeContainer bg;
        bg.hasShape = true;
        bg.shapeVersion = 2;
        bg.shapeType = 1;
        bg.flags = 0xC00;
        bg.spid = NextShapeId(false);
        bg.hasOpt = true;
        background = std::move(bg);
    }
}

void DrawingContainer::Gather()
{
    IQVImpExDrawingGroup* g = m_ctx.DrawingGroup();
    if (!g)
        return;
    Ref<IDrawingGroup> dg;
    if (SUCCEEDED(g->GetDrawingGroup(dg.Out())) && dg) {
        m_ctx.depth = 0;
        patriarch.Export(m_ctx, dg.Get(), nullptr);
    }
    if (m_ctx.HostKind() == 1 || !background)
        return;
    Ref<IAttributeSet> bgSet;
    if (FAILED(g->GetBackground(bgSet.Out())) || !bgSet)
        return;
    Ref<IAttributeSet> clone;
    if (FAILED(bgSet->Clone(clone.Out())) || !clone)
        return;
    clone->RemoveAttribute(0x1BB);
    clone->RemoveAttribute(0x1FC);
    clone->SetAttribute(0x1BF, 0x00100010);
    clone->SetAttribute(0x1FF, 0x00080000);
    FromAttributes(background->opt, clone.Get(), m_ctx);
}

Ref<IDrawing> DrawingContainer::ImportPatriarch()
{
    m_ctx.drawing = this;
    m_ctx.patriarch = true;
    return patriarch.Import(m_ctx);
}

void DrawingContainer::ImportBackground()
{
    IQVImpExDrawingGroup* g = m_ctx.DrawingGroup();
    if (!g || !background || background->spid == 0)
        return;
    Ref<IAttributeSet> set;
    if (FAILED(g->GetBackground(set.Out())) || !set)
        return;
    // The host's background starts as a new slide's, in the scheme's background colour; the
    // file's table is the whole background, and a fill colour it leaves out is white.
    if (!background->opt.Find(0x181))
        set->SetAttribute(0x181, 0x00FFFFFF);
    ToAttributeSet(background->opt, set.Get(), m_ctx);
}

void DrawingContainer::ApplySolverRules()
{
    IQVImpExDrawingGroup* g = m_ctx.DrawingGroup();
    if (!g)
        return;
    for (const SolverRule& rule : rules) {
        if (rule.kind != 1 || rule.data.size() < 24)
            continue;
        std::vector<BYTE> data(rule.data.begin(), rule.data.begin() + 24);
        ByteCursor c(std::span<const BYTE>(data).subspan(4, 12));
        for (int k = 0; k < 3; ++k) {
            DWORD spid = c.U32();
            auto host = m_ctx.container ? m_ctx.container->LookupId(spid) : std::nullopt;
            DWORD v = host ? static_cast<DWORD>(*host) : 0xFFFFFFFF;
            for (int b = 0; b < 4; ++b)
                data[4 + 4 * k + b] = static_cast<BYTE>(v >> (8 * b));
        }
        g->ApplySolverRule(1, 24, data.data());
    }
}

// ---- import ----

bool ShapeContainer::ImportBox(IOContext& ctx, IDrawing* drawing, IAttributeSet* set, bool withFlips,
                               _tagAARect_i& box, float& angle) const
{
    bool flipH = (flags & 0x40) != 0, flipV = (flags & 0x80) != 0;
    LONG_PTR raw = 0;
    bool hasRotation = set && set->GetAttribute1(4, &raw) == S_OK;
    angle = hasRotation ? FixedToFloat(static_cast<DWORD>(raw)) : 0.0f;
    if (anchor && anchor->kind == 2 && ctx.ClientAnchorToBox(*this, box, drawing)) {
        if (!withFlips)
            return true;
    } else if (anchor) {
        box = anchor->ToBox();
    } else {
        return false;
    }
    if (flipH != flipV)
        angle = -angle;
    if (InTurnRange(angle))
        TurnBox(box);
    ApplyFlips(box, flipH, flipV);
    return true;
}

Ref<IDrawing> ShapeContainer::Import(IOContext& ctx)
{
    IQVImpExDrawingGroup* g = ctx.DrawingGroup();
    if (!g)
        return {};
    int t = shapeType;
    ULONG createFlags = 0;
    // A shape without a type is a freeform when it has a path kind, or vertices and segments
    // without one: the kind then takes its default, and the segments say how the vertices join.
    if (t == 0) {
        t = opt.Find(0x144) || (opt.Find(0x145) && opt.Find(0x146)) ? 20 : 0;
        createFlags = 1;
    }
    Ref<IDrawing> drawing;
    if (FAILED(g->CreateShape(t, createFlags, drawing.Out())) || !drawing)
        return {};
    if (t == 100)
        if (auto geometry = QueryRef<ICustomGeometry>(drawing.Get()))
            GeometryToHost(opt, geometry.Get());
    LONG_PTR hostId = HostId(drawing.Get());
    if (auto io = QueryRef<IDrawingsIODrawing>(drawing.Get()))
        io->SetShapeId(static_cast<LONG>(spid));
    if (ctx.container)
        ctx.container->MapId(spid, hostId);
    ToAttributes(opt, drawing.Get(), ctx);
    if (t == 20) {
        const Property* vertices = opt.Find(0x145);
        const Property* segments = opt.Find(0x146);
        auto curve = QueryRef<ICurveIO>(drawing.Get());
        if (vertices && segments && vertices->IsComplex() && segments->IsComplex() && curve) {
            ArrayView v = PropertyTable::View(vertices->data);
            ArrayView s = PropertyTable::View(segments->data);
            std::vector<BYTE> points = ShortVertices(v);
            if (!points.empty())
                curve->CreateMSGeoPath(static_cast<LONG>(v.count), points.data(), static_cast<LONG>(s.count),
                                       const_cast<BYTE*>(s.elements));
        }
    }
    Ref<IAttributeSet> set;
    drawing->GetAttributes(set.Out());
    // A shape's text without a wrap setting of its own wraps, the format's default: the file's
    // default properties (the drawing group's, which the host makes the parent of every shape's)
    // may say "no wrap", its writer's default for new text boxes, and taken for this shape they
    // ran its lines off the slide.
    const Property* groupWrap = ctx.container ? ctx.container->opt.Find(0x085) : nullptr;
    if (set && (clientTextBox || textBox) && !opt.Find(0x085) && groupWrap && groupWrap->value != 0)
        set->SetAttribute(0x085, 0);
    _tagAARect_i box{};
    float angle = 0;
    if (ImportBox(ctx, drawing.Get(), set.Get(), true, box, angle)) {
        drawing->SetBox(&box);
        drawing->SetRotationA(angle);
    }
    if (clientData)
        ctx.ImportClientData(*this, drawing.Get());
    if (clientTextBox)
        ctx.ImportClientTextBox(*this, drawing.Get());
    if (textBox) {
        Ref<IQVPPTText> text;
        if (SUCCEEDED(g->AddClientTextBox(drawing.Get(), text.Out())) && text) {
            std::u16string chars(textBox->size() / 2, u'\0');
            if (!chars.empty())
                std::memcpy(chars.data(), textBox->data(), chars.size() * 2);
            // A text box written by us ends in a zero character; the host gets the text without it.
            while (!chars.empty() && chars.back() == u'\0')
                chars.pop_back();
            BSTR b = SysAllocStringLen(chars.data(), static_cast<UINT>(chars.size()));
            text->SetText(1, b);
            SysFreeString(b);
        }
    }
    drawing->DoAttributeSet(1, nullptr);
    return drawing;
}

Ref<IDrawing> ShapeGroupContainer::Import(IOContext& ctx)
{
    IQVImpExDrawingGroup* g = ctx.DrawingGroup();
    if (!g)
        return {};
    bool isPatriarch = ctx.patriarch;
    Ref<IDrawing> drawing;
    Ref<IDrawingGroup> dg;
    if (isPatriarch) {
        ctx.patriarch = false;
        if (FAILED(g->GetDrawingGroup(dg.Out())) || !dg)
            return {};
        if (auto io = QueryRef<IDrawingsIODrawingGroup>(dg.Get()))
            io->SetShapeId(static_cast<LONG>(self.spid));
        drawing = QueryRef<IDrawing>(dg.Get());
    } else {
        if (FAILED(g->CreateShape(203, 0, drawing.Out())) || !drawing)
            return {};
        if (auto io = QueryRef<IDrawingsIODrawing>(drawing.Get()))
            io->SetShapeId(static_cast<LONG>(self.spid));
        dg = QueryRef<IDrawingGroup>(drawing.Get());
        if (!dg)
            return {};
    }
    for (auto& child : children) {
        Ref<IDrawing> made = child->Import(ctx);
        if (made)
            dg->Add(made.Get(), -1);
    }
    if (!isPatriarch) {
        ToAttributes(self.opt, drawing.Get(), ctx);
        if (self.anchor) {
            Ref<IAttributeSet> set;
            drawing->GetAttributes(set.Out());
            _tagAARect_i box{};
            float angle = 0;
            if (self.ImportBox(ctx, drawing.Get(), set.Get(), false, box, angle)) {
                drawing->SetBox(&box);
                drawing->SetRotationA(angle);
            }
        }
        drawing->DoAttributeSet(1, nullptr);
    }
    return drawing;
}

} // namespace pptconv::escher
