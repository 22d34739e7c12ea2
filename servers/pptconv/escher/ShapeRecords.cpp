// Reading and writing the shape tree's records.
#include "servers/pptconv/escher/Shapes.h"

#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <algorithm>

namespace pptconv::escher {

namespace {

constexpr BYTE kDrawingClsid[16] = {0x41, 0x34, 0x49, 0x91, 0x91, 0x5A, 0xCF, 0x11,
                                    0x87, 0x00, 0x00, 0xAA, 0x00, 0x60, 0x26, 0x3E};
constexpr DWORD kColorScheme[8] = {0x00FFFFFF, 0x00000000, 0x00808080, 0x00000000,
                                   0x00E3E0BB, 0x00993333, 0x00999900, 0x0000CC99};
constexpr DWORD kSplitMenuDefaults[4] = {0x080000D0, 0x0800000C, 0x08000017, 0x100000F7};

// Counts one level of nesting for as long as it lives, so each way out of a Read takes the level
// off again.
struct DepthGuard {
    explicit DepthGuard(ReadState& s) : state(s) { ++state.depth; }
    ~DepthGuard() { --state.depth; }
    ReadState& state;
};

// No value means that the next record is of another type; an empty vector is a record without
// content. The writers depend on the difference, as they write the second and leave out the first.
std::optional<std::vector<BYTE>> ReadBytesRecord(EscherReader& r, WORD type)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(type, h, body))
        return std::nullopt;
    auto rest = body->Rest();
    return std::vector<BYTE>(rest.begin(), rest.end());
}

// Needs 16 bytes. A shorter body is noted in the reader's state, and a rectangle is returned all
// the same.
std::array<INT, 4> ReadRect(std::span<const BYTE> body, EscherReader& r)
{
    ByteCursor c(body);
    std::array<INT, 4> rect{};
    for (INT& v : rect)
        v = c.I32();
    if (c.Failed())
        r.State().Fail("rectangle record too short", r.Offset());
    return rect;
}

void WriteRect(RecordOutStream& out, WORD type, WORD version, const std::array<INT, 4>& rect)
{
    out.BeginRecord(type, 0, version, 0);
    for (INT v : rect)
        out.WriteI32(v);
    out.EndRecord();
}

void WriteBytesRecord(RecordOutStream& out, WORD type, WORD version, WORD instance, std::span<const BYTE> bytes)
{
    out.BeginRecord(type, instance, version, 0);
    out.Write(bytes);
    out.EndRecord();
}

// Reads a shape or group of this type as a record of its own (see ShapeGroupContainer::Read).
template <class Shape>
bool ReadOwnRecord(EscherReader& r, WORD type, Shape& shape)
{
    auto next = r.Peek();
    if (!next || next->type != type)
        return false;
    ReadState own;
    // The nesting goes on from the parent's level instead of starting at zero for each child.
    own.depth = r.State().depth;
    // Takes the whole record off r first, so r stands behind it however far the shape's own Read
    // gets.
    auto one = r.TakeRecord(own);
    if (!one)
        return false;
    const bool read = shape.Read(*one);
    r.State().Contain(own);
    return read;
}

} // namespace

BaseShape::~BaseShape() = default;
ShapeContainer::~ShapeContainer() = default;
ShapeGroupContainer::~ShapeGroupContainer() = default;

// The records are tried in one fixed order and each may be missing. A record out of its place is
// not picked up by the later tries.
bool ShapeContainer::Read(EscherReader& r)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(kRecSpContainer, h, body))
        return false;
    DepthGuard guard(r.State());
    EscherReader& b = *body;
    RecordHeader rh;
    std::optional<EscherReader> rec;
    if (b.Enter(kRecSpgr, rh, rec))
        groupRect = ReadRect(rec->Rest(), b);
    if (b.Enter(kRecSp, rh, rec)) {
        ByteCursor c(rec->Rest());
        hasShape = true;
        shapeType = rh.Instance();
        shapeVersion = rh.Version();
        spid = c.U32();
        flags = c.U32();
        if (c.Failed())
            b.State().Fail("shape record too short", b.Offset());
        isGroup = (flags & 0x1) != 0;
    }
    hasOpt = opt.Read(b);
    (void)b.Enter(kRecTertiaryOPT, rh, rec); // the tertiary table is passed over
    // At most one anchor is taken. Its kind is the distance from kRecAnchor, and Write adds it
    // back to get the record type; 2 is the client anchor.
    for (WORD type : {kRecAnchor, kRecChildAnchor, kRecClientAnchor}) {
        if (!b.Enter(type, rh, rec))
            continue;
        Anchor a;
        a.kind = type - kRecAnchor;
        auto bytes = rec->Rest();
        if (a.kind == 2) {
            a.client.assign(bytes.begin(), bytes.end());
            // The first eight bytes double as top, left, right, bottom in master units.
            ByteCursor c(bytes);
            INT top = c.I16(), left = c.I16(), right = c.I16(), bottom = c.I16();
            // The file's order is top, left, right, bottom, the rectangle's is left, top, right,
            // bottom: 100, 200, 500, 300 becomes {200, 100, 500, 300}. A client anchor under eight
            // bytes gives a zero rectangle and no error, as its bytes are kept in any case.
            a.rect = c.Failed() ? std::array<INT, 4>{} : std::array<INT, 4>{left, top, right, bottom};
        } else {
            a.rect = ReadRect(bytes, b);
        }
        anchor = std::move(a);
        break;
    }
    clientData = ReadBytesRecord(b, kRecClientData);
    clientTextBox = ReadBytesRecord(b, kRecClientTextbox);
    textBox = ReadBytesRecord(b, kRecTextbox);
    if (auto next = b.Peek(); next && next->type == kRecOleObject) {
        // Taken from the header seen by Peek, because ReadBytesRecord hands back only the body.
        oleVerInst = next->verInst;
        oleObject = ReadBytesRecord(b, kRecOleObject);
    }
    return true;
}

void ShapeContainer::Write(RecordOutStream& out, const IOContext& ctx) const
{
    out.BeginRecord(kRecSpContainer, 0, 0xF, 0);
    // A group's own shape is written in short form: its rectangle, its shape record, a table if
    // there is one and the anchor, with none of the client, text and object records below.
    bool groupOwn = isGroup || groupRect.has_value();
    if (groupOwn && groupRect)
        WriteRect(out, kRecSpgr, 1, *groupRect);
    if (hasShape) {
        out.BeginRecord(kRecSp, shapeType, shapeVersion, 0);
        out.WriteU32(spid);
        out.WriteU32(flags);
        out.EndRecord();
    }
    // An ordinary shape gets its table even when that is empty; a group's own shape only when it
    // holds something.
    if (!groupOwn || !opt.Empty())
        opt.Write(out);
    if (anchor) {
        // A client anchor goes out as the bytes it was read with. A change made to rect alone does
        // not reach the file for this kind.
        if (anchor->kind == 2)
            WriteBytesRecord(out, kRecClientAnchor, 0, 0, anchor->client);
        else
            WriteRect(out, static_cast<WORD>(kRecAnchor + anchor->kind), 0, anchor->rect);
    }
    if (!groupOwn) {
        // For host kind 1 the client data and client text box are only marked as present, by empty
        // records of version 0. Other hosts get the kept bytes back as containers, version 0xF.
        bool sheet = ctx.HostKind() == 1;
        if (clientData) {
            if (sheet)
                WriteBytesRecord(out, kRecClientData, 0, 0, {});
            else
                WriteBytesRecord(out, kRecClientData, 0xF, 0, *clientData);
        }
        if (clientTextBox) {
            if (sheet)
                WriteBytesRecord(out, kRecClientTextbox, 0, 0, {});
            else
                WriteBytesRecord(out, kRecClientTextbox, 0xF, 0, *clientTextBox);
        }
        if (textBox)
            WriteBytesRecord(out, kRecTextbox, 0, 0, *textBox);
        if (oleObject)
            WriteBytesRecord(out, kRecOleObject, 0, 0, *oleObject);
    }
    out.EndRecord();
}

bool ShapeGroupContainer::Read(EscherReader& r)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(kRecSpgrContainer, h, body))
        return false;
    DepthGuard guard(r.State());
    EscherReader& b = *body;
    self.Read(b);
    // Set whatever the flags in the file say, and also when the group has no shape of its own, so
    // that Write treats it as a group's shape.
    self.isGroup = true;
    // Each shape and group is read as a record of its own: damage inside one whose length fits
    // (a fuzzed property table) ends only that one, keeping what it read before; the shapes
    // behind it are still read (the footers behind a master's damaged title).
    while (auto next = b.Peek()) {
        std::unique_ptr<BaseShape> child;
        bool read = false;
        if (next->type == kRecSpgrContainer) {
            auto g = std::make_unique<ShapeGroupContainer>();
            read = ReadOwnRecord(b, kRecSpgrContainer, *g);
            child = std::move(g);
        } else if (next->type == kRecSpContainer) {
            auto one = std::make_unique<ShapeContainer>();
            read = ReadOwnRecord(b, kRecSpContainer, *one);
            child = std::move(one);
        }
        // A record that is neither shape nor group leaves read false and ends the list. A child
        // damaged inside still reports true and is kept.
        if (!read)
            break;
        children.push_back(std::move(child));
    }
    return true;
}

// The group's own shape goes first, since Read takes the first shape record as the group itself
// and those behind it as children.
void ShapeGroupContainer::Write(RecordOutStream& out, const IOContext& ctx) const
{
    out.BeginRecord(kRecSpgrContainer, 0, 0xF, 0);
    self.Write(out, ctx);
    for (const auto& child : children)
        child->Write(out, ctx);
    out.EndRecord();
}

// Tries the records in a fixed order, each of them optional. The colour scheme is only passed
// over; Write puts out its own table of colours.
bool DrawingContainer::Read(EscherReader& r)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(kRecDgContainer, h, body))
        return false;
    DepthGuard guard(r.State());
    EscherReader& b = *body;
    RecordHeader rh;
    std::optional<EscherReader> rec;
    if (b.Enter(kRecDg, rh, rec)) {
        ByteCursor c(rec->Rest());
        dgInstance = rh.Instance();
        csp = c.U32();
        spidCur = c.U32();
        if (c.Failed())
            b.State().Fail("drawing record too short", b.Offset());
    }
    if (b.Enter(kRecRegroupItems, rh, rec)) {
        auto bytes = rec->Rest();
        regroup.assign(bytes.begin(), bytes.end());
    }
    (void)ReadOwnRecord(b, kRecSpgrContainer, patriarch);
    // Read into a local shape first, so that background stays unset when the record is missing.
    ShapeContainer bg;
    if (ReadOwnRecord(b, kRecSpContainer, bg))
        background = std::move(bg);
    (void)b.Enter(kRecColorScheme, rh, rec);
    if (b.Enter(kRecSolverContainer, rh, rec)) {
        // Rules are kept as a kind and the bytes of their record. Types without a kind are stepped
        // over whole, and a record that cannot be entered or skipped ends the loop.
        while (auto next = rec->Peek()) {
            int kind = -1;
            switch (next->type) {
            case 0xF012: kind = 1; break;
            case 0xF013: kind = 2; break;
            case 0xF014: kind = 3; break;
            case 0xF015: kind = 0; break;
            case 0xF017: kind = 4; break;
            default: break;
            }
            RecordHeader ruleHeader;
            std::optional<EscherReader> ruleBody;
            if (kind < 0) {
                if (!rec->SkipRecord())
                    break;
                continue;
            }
            if (!rec->Enter(next->type, ruleHeader, ruleBody))
                break;
            auto bytes = ruleBody->Rest();
            rules.push_back({kind, std::vector<BYTE>(bytes.begin(), bytes.end())});
        }
    }
    return true;
}

// A drawing for host kind 1 goes out without background and colour scheme; for other hosts the
// scheme is written only when the context is standalone.
void DrawingContainer::Write(RecordOutStream& out) const
{
    bool sheet = m_ctx.HostKind() == 1;
    out.BeginRecord(kRecDgContainer, 0, 0xF, 0);
    out.BeginRecord(kRecDg, 2, 0, 0);
    out.WriteU32(csp);
    // The stored id is one below spidCur; 0 is kept as 0 instead of wrapping round to 0xFFFFFFFF.
    out.WriteU32(spidCur ? spidCur - 1 : 0);
    out.EndRecord();
    if (!regroup.empty())
        WriteBytesRecord(out, kRecRegroupItems, 0, static_cast<WORD>(regroup.size() / 8), regroup);
    patriarch.Write(out, m_ctx);
    if (background && !sheet)
        background->Write(out, m_ctx);
    if (m_ctx.standalone && !sheet) {
        out.BeginRecord(kRecColorScheme, 8, 0, 0);
        for (DWORD c : kColorScheme)
            out.WriteU32(c);
        out.EndRecord();
    }
    // Counted beforehand because the container's header carries the number. Only kinds 1 and 3 are
    // written, the others stay in memory, and with neither of the two the container is left out.
    size_t written = std::count_if(rules.begin(), rules.end(), [](const SolverRule& r) { return r.kind == 1 || r.kind == 3; });
    if (written) {
        out.BeginRecord(kRecSolverContainer, static_cast<WORD>(written), 0xF, 0);
        for (const SolverRule& rule : rules)
            if (rule.kind == 1 || rule.kind == 3)
                WriteBytesRecord(out, rule.kind == 1 ? 0xF012 : 0xF014, 1, 0, rule.data);
        out.EndRecord();
    }
    out.EndRecord();
}

DrawingGroupContainer::DrawingGroupContainer(IOContext& ctx) : m_ctx(ctx) { Reset(); }
DrawingGroupContainer::~DrawingGroupContainer() = default;

// Brings the document back to an empty one with default properties and menu colours. The bound
// host is kept. The registered drawings are only forgotten, not deleted, since the list does not
// own them.
void DrawingGroupContainer::Reset()
{
    spidMax = cidcl = cspSaved = cdgSaved = 0;
    clusters.clear();
    hasDgg = false;
    clsid.reset();
    blips.Clear();
    opt.ResetToDefaultsA();
    mruColors.clear();
    splitMenuColors.assign(std::begin(kSplitMenuDefaults), std::end(kSplitMenuDefaults));
    m_drawings.clear();
    m_ids.clear();
}

void DrawingGroupContainer::Bind(IQVImpExDrawingGroupContainer* host)
{
    m_host = Ref<IQVImpExDrawingGroupContainer>::Share(host);
}

// The result counts from 1 and is the number Write gives the drawing in the cluster list. The
// pointer is kept as it is, so the drawing has to live until Write is done or Reset has been
// called.
DWORD DrawingGroupContainer::Register(DrawingContainer* drawing)
{
    m_drawings.push_back(drawing);
    return static_cast<DWORD>(m_drawings.size());
}

std::optional<LONG_PTR> DrawingGroupContainer::LookupId(LONG_PTR key) const
{
    auto it = m_ids.find(key);
    if (it == m_ids.end())
        return std::nullopt;
    return it->second;
}

// True means that the container was there. After damage the parts behind it are not read, and what
// was read before stays.
bool DrawingGroupContainer::Read(EscherReader& r)
{
    RecordHeader h;
    std::optional<EscherReader> body;
    if (!r.Enter(kRecDggContainer, h, body))
        return false;
    DepthGuard guard(r.State());
    EscherReader& b = *body;
    RecordHeader rh;
    std::optional<EscherReader> rec;
    // The defaults set by Reset are cleared first, so that a file without these records does not
    // appear to have them.
    opt.Reset();
    splitMenuColors.clear();
    if (b.Enter(kRecDgg, rh, rec)) {
        ByteCursor c(rec->Rest());
        hasDgg = true;
        spidMax = c.U32();
        cidcl = c.U32();
        cspSaved = c.U32();
        cdgSaved = c.U32();
        // The stored count is one more than the clusters that follow: 4 means 3 entries. For 0 and
        // 1 there are none, which also keeps the subtraction from wrapping.
        size_t n = cidcl > 1 ? cidcl - 1 : 0;
        // Checked before the loop, so a count too large for the record ends the reading instead of
        // running past its 8-byte entries.
        if (c.Failed() || !c.Fits(n, 8)) {
            b.State().Fail("drawing group clusters run past the record", b.Offset());
            return true;
        }
        for (size_t i = 0; i < n; ++i) {
            DWORD dg = c.U32();
            DWORD used = c.U32();
            clusters.emplace_back(dg, used);
        }
    }
    if (b.Enter(kRecClsid, rh, rec)) {
        auto bytes = rec->Rest();
        // A shorter record is ignored and leaves clsid unset; of a longer one the first 16 bytes
        // count.
        if (bytes.size() >= 16) {
            std::array<BYTE, 16> id{};
            std::copy_n(bytes.begin(), 16, id.begin());
            clsid = id;
        }
    }
    blips.Read(b, m_ctx);
    opt.Read(b);
    // The two lists are looked for in this order. The number of colours is in the record's
    // instance, four bytes for each.
    for (WORD type : {kRecMRUColors, kRecSplitMenuColors}) {
        if (!b.Enter(type, rh, rec))
            continue;
        ByteCursor c(rec->Rest());
        size_t n = rh.Instance();
        if (!c.Fits(n, 4)) {
            b.State().Fail("colour count exceeds the record", b.Offset());
            return true;
        }
        auto& list = type == kRecMRUColors ? mruColors : splitMenuColors;
        list.clear();
        for (size_t i = 0; i < n; ++i)
            list.push_back(c.U32());
    }
    return true;
}

// The id figures are worked out anew from the registered drawings, not from the clusters that were
// read, so every drawing must have its final ids by now. Two drawings with base 1024 and current
// 1030, and base 2048 and current 2050, give a maximum of 2051, a count of 3, 8 ids used, 2
// drawings and the clusters (1, 6) and (2, 2).
void DrawingGroupContainer::Write(RecordOutStream& out) const
{
    out.BeginRecord(kRecDggContainer, 0, 0xF, 0);
    DWORD maxNext = 0, used = 0;
    for (const DrawingContainer* d : m_drawings) {
        maxNext = std::max(maxNext, d->spidCur);
        used += d->spidCur - d->spidBase;
    }
    out.BeginRecord(kRecDgg, 0, 0, 0);
    out.WriteU32(maxNext + 1);
    // One more than the number of clusters, which is what Read subtracts again.
    out.WriteU32(static_cast<DWORD>(m_drawings.size() + 1));
    out.WriteU32(used);
    out.WriteU32(static_cast<DWORD>(m_drawings.size()));
    for (size_t i = 0; i < m_drawings.size(); ++i) {
        out.WriteU32(static_cast<DWORD>(i + 1));
        out.WriteU32(m_drawings[i]->spidCur - m_drawings[i]->spidBase);
    }
    out.EndRecord();
    if (m_ctx.standalone && m_ctx.HostKind() != 1)
        WriteBytesRecord(out, kRecClsid, 0, 0, kDrawingClsid);
    if (blips.Count())
        blips.Write(out, m_ctx);
    opt.Write(out);
    if (!mruColors.empty()) {
        out.BeginRecord(kRecMRUColors, static_cast<WORD>(mruColors.size()), 0, 0);
        for (DWORD c : mruColors)
            out.WriteU32(c);
        out.EndRecord();
    }
    // Written even when the list is empty, unlike the colours above.
    out.BeginRecord(kRecSplitMenuColors, static_cast<WORD>(splitMenuColors.size()), 0, 0);
    for (DWORD c : splitMenuColors)
        out.WriteU32(c);
    out.EndRecord();
    out.EndRecord();
}

} // namespace pptconv::escher
