// Writing the document as a package: presentation part, one master with its layout and theme
// per top-level master, slides with shapes, text and transitions, notes, table styles and
// presentation properties.
#include "apps/qvshow/pptx/PptxPackage.h"

#include "apps/qvshow/doc/KeptObjects.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PackageParts.h"
#include "apps/qvshow/pptx/ShapeGeometry.h"
#include "apps/qvshow/pptx/ShapeProperties.h"
#include "apps/qvshow/pptx/ShowProperties.h"
#include "apps/qvshow/pptx/SlideChart.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "apps/qvshow/pptx/SlideMedia.h"
#include "apps/qvshow/pptx/SlideOle.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "apps/qvshow/pptx/TextBridge.h"
#include "apps/qvshow/pptx/Transition.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextStyle.h"
#include "ooxml/oxscopes/Scopes.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/CString.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "platform/win/File.h"
#include "platform/win/Resource.h"
#include "platform/win/Thread.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Node.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pml_ct.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pml = msox::ooxml::pml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace ch = msox::ooxml::dml::_2006::ch;

namespace msoxie {

namespace {

constexpr std::uint32_t kLayoutIdBase = 0x80000000u + 0x40000000u; // above every master's identifier
constexpr std::uint32_t kSlideIdOffset = 255;                        // slide identifiers start at 256
constexpr HRESULT kFail = HRESULT(0x80004005u);
// ST_PlaceholderType positions.
constexpr std::uint32_t kPhTitle = 1, kPhBody = 2, kPhCtrTitle = 3, kPhSubTitle = 4, kPhDate = 5, kPhSlideNumber = 6,
                        kPhFooter = 7, kPhObject = 9, kPhSlideImage = 15, kPhPicture = 16;
constexpr std::u16string_view kChartNs = u"http://schemas.openxmlformats.org/drawingml/2006/chart";

// A pool's Windows metafile as packages hold them: placeable or bare as it came, or made
// placeable from the size lead a presentation's metafile came with (0.01 mm); empty for a
// Macintosh picture behind the lead.
std::vector<BYTE> PlaceableMetafile(std::span<const BYTE> b)
{
    auto le16 = [&](size_t at) { return WORD(b[at] | b[at + 1] << 8); };
    auto le32 = [&](size_t at) { return DWORD(le16(at)) | DWORD(le16(at + 2)) << 16; };
    if (b.size() >= 22 + 18 && le32(0) == 0x9AC6CDD7u)
        return {b.begin(), b.end()};
    // A bare metafile (no box of its own) goes as it came: its window gives its size to readers.
    if (b.size() >= 18 && (le16(0) == 1 || le16(0) == 2) && le16(2) == 9 && (le16(4) == 0x0300 || le16(4) == 0x0100))
        return {b.begin(), b.end()};
    if (b.size() < 12 + 18 || le32(0) != 0x6E706133u || !((le16(12) == 1 || le16(12) == 2) && le16(14) == 9))
        return {};
    const DWORD cx = le32(4), cy = le32(8);
    // The box at 1440 units an inch; 0.01 mm past 16 bits of those units has no such box.
    const std::int64_t right = (std::int64_t(cx) * 1440 + 1270) / 2540, bottom = (std::int64_t(cy) * 1440 + 1270) / 2540;
    if (cx == 0 || cy == 0 || right > 0x7FFF || bottom > 0x7FFF)
        return {};
    std::vector<BYTE> out;
    auto put16 = [&](WORD v) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    };
    const WORD words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, WORD(right), WORD(bottom), 1440, 0, 0};
    WORD sum = 0;
    for (WORD w : words) {
        put16(w);
        sum ^= w;
    }
    put16(sum);
    out.insert(out.end(), b.begin() + 12, b.end());
    return out;
}

std::u16string Number(std::uint32_t n)
{
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

std::u16string LowerExtension(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    std::u16string ext(path.substr(dot));
    for (char16_t& c : ext)
        c = char16_t(std::towlower(wint_t(c)));
    return ext;
}

void FillGroupShell(pml::C_CT_GroupShape* tree)
{
    auto* nv = tree->new_nvGrpSpPr();
    auto* c = nv->new_cNvPr();
    c->set_id(xmlbind::opt_u32(1));
    c->set_name(xmlbind::opt_string(std::u16string()));
    nv->new_cNvGrpSpPr();
    nv->new_nvPr();
    auto* xfrm = tree->new_grpSpPr()->new_xfrm();
    for (auto* p : {xfrm->new_off(), xfrm->new_chOff()}) {
        p->set_x(xmlbind::opt_i64(0));
        p->set_y(xmlbind::opt_i64(0));
    }
    for (auto* s : {xfrm->new_ext(), xfrm->new_chExt()}) {
        s->set_cx(xmlbind::opt_i64(0));
        s->set_cy(xmlbind::opt_i64(0));
    }
}

void FillColorMap(dml::C_CT_ColorMapping* map)
{
    // bg1 lt1, tx1 dk1, bg2 lt2, tx2 dk2, the accents and links as themselves (ST_ColorSchemeIndex).
    map->set_bg1(xmlbind::opt_u32(2));
    map->set_tx1(xmlbind::opt_u32(1));
    map->set_bg2(xmlbind::opt_u32(4));
    map->set_tx2(xmlbind::opt_u32(3));
    map->set_accent1(xmlbind::opt_u32(5));
    map->set_accent2(xmlbind::opt_u32(6));
    map->set_accent3(xmlbind::opt_u32(7));
    map->set_accent4(xmlbind::opt_u32(8));
    map->set_accent5(xmlbind::opt_u32(9));
    map->set_accent6(xmlbind::opt_u32(10));
    map->set_hlink(xmlbind::opt_u32(11));
    map->set_folHlink(xmlbind::opt_u32(12));
}

// The drawing's text anchor (anchorText 0 to 9) as anchor and anchorCtr; nothing when the drawing
// gives none or one outside those.
void WriteAnchorText(const CPSlideObject& object, dml::C_CT_TextBodyProperties* bodyPr)
{
    IAttributeSet* set = object.GetAttributeSet();
    LONG_PTR v = -1;
    if (!set || set->GetAttribute2(0x0087, &v) != S_OK)
        v = -1;
    if (set)
        set->Release();
    // ST_TextAnchoringType positions: t 1, ctr 2, b 3.
    static constexpr std::uint32_t kAnchor[10] = {1, 2, 3, 1, 2, 3, 1, 3, 1, 3};
    if (v < 0 || v > 9)
        return;
    bodyPr->set_anchor(xmlbind::opt_u32(kAnchor[v]));
    bodyPr->set_anchorCtr(xmlbind::opt_bool(v == 3 || v == 4 || v == 5 || v == 8 || v == 9));
}

// The drawing's text wrap (0x85, 2 none) and its fit-shape-to-text (0xBE) as bodyPr's wrap and
// spAutoFit: a box that grows with its text on one line wraps it when saved as square.
void WriteTextWrapAndFit(const CPSlideObject& object, dml::C_CT_TextBodyProperties* bodyPr)
{
    IAttributeSet* set = object.GetAttributeSet();
    if (!set)
        return;
    LONG_PTR wrap = -1, fit = 0;
    if (set->GetAttribute2(0x0085, &wrap) != S_OK)
        wrap = -1;
    if (set->GetAttribute2(0x00BE, &fit) != S_OK)
        fit = 0;
    set->Release();
    if (wrap == 2)
        bodyPr->set_wrap(xmlbind::opt_u32(1)); // none
    if (fit == 1 && !bodyPr->get_normAutofit())
        bodyPr->new_spAutoFit();
}

class Exporter {
public:
    Exporter(CPDoc* doc, std::u16string path)
        : doc(doc), path(std::move(path)), io(msox::create_ioscope()),
          shapes(std::make_unique<ShapeGeometry>(io))
    {
    }
    ~Exporter()
    {
        if (pool)
            pool->Release();
        package.reset();
        shapes.reset();
        if (io)
            io->destroy();
    }
    Exporter(const Exporter&) = delete;
    Exporter& operator=(const Exporter&) = delete;

    Result Run();

private:
    struct Pending {
        pkgzip::Part* part;
        xmlbind::impl::A_CT_base* root;
        std::u16string_view element;
        std::u16string_view ns = kPmlNs;
        std::u16string_view prefix = u"p";
    };
    struct MasterOut {
        pkgzip::Part* part = nullptr;
        pkgzip::Part* layout = nullptr;
        std::uint32_t id = 0;
    };

    xmlbind::impl::CTSCOPE* Ct() { return io->ct_scope(); }
    bool Fail(std::string reason, std::u16string part = {})
    {
        if (error.empty()) {
            error = std::move(reason);
            errorPart = std::move(part);
        }
        return false;
    }
    pkgzip::Part* NewPart(const std::u16string& name, const std::u16string& type);
    bool CopyResource(pkgzip::Part* part, const char16_t* name);
    // Our theme with the colour scheme's colours in its scheme.
    bool WriteTheme(pkgzip::Part* part, const CPColorScheme& scheme);
    void WriteMasters();
    // A layout part of the master part holding the drawings of source (null: a blank one).
    pkgzip::Part* WriteLayout(CPSlide* source, pkgzip::Part* masterPart);
    void WriteSlide(CPSlide* slide);
    void WriteShapes(CPSlide* slide, pkgzip::Part* part, pml::C_CT_GroupShape* tree);
    void WriteObjects(CPSlide* slide, pkgzip::Part* part, const std::vector<CPSlideObject*>& objects,
                      pml::C_CT_GroupShape* tree, int depth);
    // The picture's bytes as a media part related from the slide part; empty id when the pool
    // cannot give them.
    std::u16string WritePicture(CPSlideObject* object, pkgzip::Part* slidePart);
    // The relationship a kept click link names from `part`; false for a jump to a slide that is
    // gone (the link is not written).
    bool LinkOut(pkgzip::Part* part, const CPClickLink& link, std::optional<std::u16string>& id);
    void WriteShapeLinks(const CPSlideObject* object, dml::C_CT_NonVisualDrawingProps* c, pkgzip::Part* part);
    // The pool's picture as a media part of the package, related from `from`; its relationship
    // id, empty when it cannot be written.
    std::u16string WritePoolImage(LONG id, pkgzip::Part* from);
    // The object's chart as a chart part related from the slide part; empty id when the object
    // holds no chart or the chart has no form in a chart part.
    std::u16string WriteChart(CPSlideObject* object, pkgzip::Part* slidePart);
    // Any other embedded object as an object element over an embedding part of its compound
    // file; null when the object cannot be saved.
    pml::C_CT_OleObject* WriteOleObject(CPSlideObject* object, const CPRectF& box, pkgzip::Part* slidePart);
    // An object kept as read (its class does not run here) over a new embedding part of its
    // bytes; null when the part cannot be made.
    pml::C_CT_OleObject* WriteKeptObject(const CPKeptObject& kept, std::uint32_t drawingId, const CPRectF& box,
                                         pkgzip::Part* slidePart);
    void WriteNotes(CPSlide* slide, pkgzip::Part* slidePart, std::uint32_t id);
    // The ends of the tree's connectors that are glued to shapes written in it.
    void ResolveConnections();
    pkgzip::Part* NotesMaster();
    void WritePresentation();
    bool SaveParts();

    CPDoc* doc;
    std::u16string path;
    xmlbind::impl::IOSCOPE* io;
    std::unique_ptr<ShapeGeometry> shapes; // made over io, so gone before it
    pkgzip::PackagePtr package;
    pkgzip::Part* main = nullptr;
    std::vector<Pending> pending;
    std::vector<MasterOut> masters;
    std::map<int, size_t> masterById;
    std::map<int, pkgzip::Part*> layoutOfMaster; // masters that follow another, by identifier
    std::uint32_t layouts = 0, layoutIds = 0;
    std::vector<std::pair<std::uint32_t, pkgzip::Part*>> slides;
    pkgzip::Part* notesMaster = nullptr;
    IImageSource* pool = nullptr; // made on the first picture
    bool poolTried = false;
    std::uint32_t media = 0;
    std::uint32_t mediaFiles = 0; // sounds and movies
    std::uint32_t nextShapeId = 2;
    bool writingMaster = false; // placeholders are written whatever they hold
    std::set<std::uint32_t> placeholderIndexes; // taken on the slide being written
    std::map<int, std::uint32_t> elementOf; // element ids of the tree's objects, by drawing id
    std::vector<std::pair<pml::C_CT_Connector*, CPSlideObject*>> connections;
    std::string error;
    std::u16string errorPart;
};

pkgzip::Part* Exporter::NewPart(const std::u16string& name, const std::u16string& type)
{
    pkgzip::Part* part = package->create_part(name, type);
    if (!part)
        Fail("the part could not be made", name);
    return part;
}

bool Exporter::CopyResource(pkgzip::Part* part, const char16_t* name)
{
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    if (!stream || !stream->write_resource(nullptr, name, u"OOXML"))
        return Fail("a fixed part is missing from the program's resources", part ? part->name().str() : u"");
    return true;
}

bool Exporter::WriteTheme(pkgzip::Part* part, const CPColorScheme& scheme)
{
    HRSRC found = FindResourceW(nullptr, u"THEME", u"OOXML");
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    xmlbind::stream_ptr stream = part->stream();
    if (!bytes || !stream)
        return Fail("a fixed part is missing from the program's resources", part->name().str());
    std::string xml(bytes, SizeofResource(nullptr, found));
    const size_t from = xml.find("<a:clrScheme "), to = xml.find("</a:clrScheme>");
    if (from != std::string::npos && to != std::string::npos && to > from) {
        // The scheme's colours stand for the theme's: text, background, second text and second
        // background, the four accents; the further accents and the links repeat them.
        static constexpr std::pair<const char*, int> kKeys[] = {
            {"dk1", 1},     {"lt1", 0},     {"dk2", 3},     {"lt2", 2},     {"accent1", 4}, {"accent2", 5},
            {"accent3", 6}, {"accent4", 7}, {"accent5", 5}, {"accent6", 6}, {"hlink", 6},   {"folHlink", 7}};
        std::string colours = "<a:clrScheme name=\"Presentation\">";
        for (const auto& [key, slot] : kKeys) {
            const DWORD c = scheme.GetColor(slot);
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X%02X%02X", unsigned(c & 0xFF), unsigned((c >> 8) & 0xFF),
                          unsigned((c >> 16) & 0xFF));
            colours += std::string("<a:") + key + "><a:srgbClr val=\"" + hex + "\"/></a:" + key + ">";
        }
        xml.replace(from, to - from, colours);
    }
    stream->write(xml);
    return true;
}

// The index a slide placeholder was read with (-1 for none).
LONG_PTR KeptPlaceholderIndex(const CPSlideObject& object)
{
    IAttributeSet* set = object.GetAttributeSet();
    LONG_PTR index = -1;
    if (set && (set->GetAttribute(kKeptPlaceholderIndex, 1, &index) != S_OK || index < 0 || index > 0xFFFFFFFF))
        index = -1;
    if (set)
        set->Release();
    return index;
}

// The index and size a slide placeholder was read with; one made here takes `fallback` (none
// when 0), or the next index the slide's placeholders leave free.
void WritePlaceholderPlace(const CPSlideObject& object, pml::C_CT_Placeholder* ph, std::uint32_t fallback,
                           std::set<std::uint32_t>& used)
{
    if (const LONG_PTR index = KeptPlaceholderIndex(object); index >= 0) {
        ph->set_idx(xmlbind::opt_u32(std::uint32_t(index)));
    } else if (fallback) {
        while (used.count(fallback))
            ++fallback;
        used.insert(fallback);
        ph->set_idx(xmlbind::opt_u32(fallback));
    }
    // ST_PlaceholderSize positions: full, half, quarter.
    LONG_PTR size = 0;
    if (IAttributeSet* set = object.GetAttributeSet()) {
        if (set->GetAttribute(kKeptPlaceholderSize, 1, &size) == S_OK && size >= 1 && size <= 3)
            ph->set_sz(xmlbind::opt_u32(std::uint32_t(size)));
        set->Release();
    }
}

// A slide's date, slide number, footer or picture placeholder, or the picture, chart or object
// filling a placeholder (a body's too), as the file had it.
void WriteKeptPlaceholder(const CPSlideObject& object, pml::C_CT_ApplicationNonVisualDrawingProps* nvPr,
                          std::set<std::uint32_t>& used)
{
    IAttributeSet* set = object.GetAttributeSet();
    if (!set || !nvPr)
        return;
    LONG_PTR type = 0;
    if (set->GetAttribute(kKeptPlaceholderType, 1, &type) == S_OK && type >= kPhTitle && type <= kPhPicture &&
        type != kPhSlideImage) {
        auto* ph = nvPr->new_ph();
        if (type != kPhBody) // the type a placeholder without one has
            ph->set_type(xmlbind::opt_u32(std::uint32_t(type)));
        WritePlaceholderPlace(object, ph, 0, used);
    }
    set->Release();
}

// A table cell's lines are a share of its face's own height apart, which a saved shape's text
// does not keep (it reads back as a share of 1.2 times the size): each paragraph spaced by a share
// goes out as the exact points it is drawn apart, in the units the text keeps, by where it
// starts. A paragraph that mixes sizes (each line its own height), is spaced by larger blanks or
// shows nothing keeps its share.
std::map<LONG, SHORT> FaceLinePitches(CPSlide* slide, CPDoc* doc, const CPText& text)
{
    std::map<LONG, SHORT> pitches;
    if (!text.faceLines)
        return pitches;
    const qvshow::formats::ShownText shown =
        qvshow::formats::ShowFormats(text, qvshow::formats::SelectTextStyles(slide, doc, text.GetTextType()));
    CPRichCtrlHelper faces(nullptr);
    faces.SetContext(doc ? doc->FontTable() : nullptr, slide);
    const std::u16string& chars = text.GetString();
    auto blank = [&](LONG i) {
        const char16_t c = chars[size_t(i)];
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v';
    };
    for (const auto& p : shown.paragraphs) {
        if (!(p.pf.mask & kParaLineSpacing) || p.pf.lineSpacing < 0)
            continue;
        for (LONG at = p.start; at < p.end;) {
            const size_t mark = chars.find(u'\r', size_t(at));
            const LONG next = mark == std::u16string::npos ? p.end : std::min(p.end, LONG(mark) + 1);
            const LONG end = std::min(mark == std::u16string::npos ? p.end : LONG(mark), LONG(chars.size()));
            // The visible characters' one size and the face of the first of them; any blank larger.
            int size = 0, blanks = 0;
            bool mixed = false;
            const CPCharFormat* sized = nullptr;
            for (const auto& r : shown.runs) {
                if (!(r.cf.mask & kCharSize) || r.start >= end || r.end <= at)
                    continue;
                for (LONG i = std::max(r.start, at); i < std::min(r.end, end); ++i) {
                    if (blank(i)) {
                        blanks = std::max(blanks, int(r.cf.size));
                        continue;
                    }
                    if (size > 0 && int(r.cf.size) != size)
                        mixed = true;
                    if (!sized) {
                        size = int(r.cf.size);
                        sized = &r.cf;
                    }
                }
            }
            if (sized && size > 0 && !mixed && blanks <= size) {
                const double share = (p.pf.lineSpacing != 0 ? p.pf.lineSpacing : 100) / 100.0;
                // As the cell draws it: whole twips, then the nearest eighth of a point.
                const double twips = std::round(share * size * faces.FaceLinePerEm(*sized) * 20.0);
                pitches[at] = SHORT(-std::clamp(std::lround(twips * 576.0 / 1440.0), 1L, 32767L));
            }
            at = next;
        }
    }
    return pitches;
}

// The style a saved placeholder's text takes from its master's text styles on reading: the title
// style for titles, the body style for bodies and subtitles, the other style for the rest.
const CPTextStyle* SavedChainStyle(CPSlide* slide, int kind)
{
    CPSlide* top = slide;
    while (top && top->GetMaster())
        top = top->GetMaster();
    if (!top)
        return nullptr;
    switch (kind) {
    case 1: case 3: case 13: case 15: case 17: return top->GetTextStyle(0);
    case 2: case 4: case 14: case 16: case 18: return top->GetTextStyle(1);
    default: return top->GetTextStyle(4);
    }
}

// The master's own drawings; placeholders are the document's business.
std::vector<CPSlideObject*> OwnDrawings(CPSlide* slide)
{
    std::vector<CPSlideObject*> own;
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        if (!o->IsPlaceholder())
            own.push_back(o);
    return own;
}

pkgzip::Part* Exporter::WriteLayout(CPSlide* source, pkgzip::Part* masterPart)
{
    pkgzip::Part* part = NewPart(u"/ppt/slideLayouts/slideLayout" + Number(++layouts) + u".xml", PmlType(u"slideLayout+xml"));
    if (!part)
        return nullptr;
    part->relationships().add(masterPart, RelType(u"slideMaster"));
    auto* layout = pml::C_CT_SlideLayout::create(Ct());
    // A master that follows another is written as the four-object layout, the master's own as blank.
    layout->set_type(xmlbind::opt_u32(source ? 24 : 12));
    layout->set_preserve(xmlbind::opt_bool(true));
    auto* cSld = layout->new_cSld();
    cSld->set_name(xmlbind::opt_string(u"Layout " + Number(layouts)));
    // A layout's own background; one that follows its master's writes none.
    if (source)
        WriteBackground(*source, false, cSld, [&](LONG id) { return WritePoolImage(id, part); });
    auto* tree = cSld->new_spTree();
    FillGroupShell(tree);
    if (source) {
        if (!(source->GetMasterFlags() & 1))
            layout->set_showMasterSp(xmlbind::opt_bool(false));
        nextShapeId = 2;
        WriteObjects(source, part, OwnDrawings(source), tree, 0);
    }
    layout->new_clrMapOvr()->new_masterClrMapping();
    pending.push_back({part, layout, u"sldLayout"});
    return part;
}

void Exporter::WriteMasters()
{
    const auto all = doc->Masters()->Elements();
    for (const auto& m : all) {
        CPSlide* master = m.get();
        if (!master || master->GetMaster())
            continue;
        MasterOut out;
        out.id = std::uint32_t(master->GetId());
        const std::u16string number = Number(out.id & 0x7FFFFFFFu);
        out.part = NewPart(u"/ppt/slideMasters/slideMaster" + number + u".xml", PmlType(u"slideMaster+xml"));
        pkgzip::Part* theme = NewPart(u"/ppt/theme/theme" + number + u".xml",
                                      u"application/vnd.openxmlformats-officedocument.theme+xml");
        if (!out.part || !theme || !WriteTheme(theme, master->EffectiveColorScheme()))
            return;
        main->relationships().add(out.part, RelType(u"slideMaster"));
        out.part->relationships().add(theme, RelType(u"theme"));
        main->relationships().add(theme, RelType(u"theme"));
        // A blank layout for the master's own slides, then one per master that follows it.
        std::vector<pkgzip::Part*> layoutParts;
        out.layout = WriteLayout(nullptr, out.part);
        layoutParts.push_back(out.layout);
        for (const auto& c : all)
            if (c && c->GetMaster() == master)
                if (pkgzip::Part* lp = WriteLayout(c.get(), out.part)) {
                    layoutOfMaster[c->GetId()] = lp;
                    layoutParts.push_back(lp);
                }
        if (!error.empty())
            return;

        auto* sm = pml::C_CT_SlideMaster::create(Ct());
        WriteBackground(*master, true, sm->new_cSld(), [&](LONG id) { return WritePoolImage(id, out.part); });
        auto* masterTree = sm->get_cSld()->new_spTree();
        FillGroupShell(masterTree);
        nextShapeId = 2;
        // The master's placeholders go with its drawings, empty ones too: they give the boxes.
        writingMaster = true;
        WriteObjects(master, out.part, master->ObjectsInZOrder(), masterTree, 0);
        writingMaster = false;
        FillColorMap(sm->new_clrMap());
        auto* list = sm->new_sldLayoutIdLst();
        for (pkgzip::Part* lp : layoutParts) {
            pkgzip::Relationship* r = out.part->relationships().add(lp, RelType(u"slideLayout"));
            auto* entry = list->append_sldLayoutId();
            entry->set_id(xmlbind::opt_u32(kLayoutIdBase + ++layoutIds));
            entry->set_rel_id(xmlbind::opt_string(r ? r->id() : std::u16string()));
        }
        if (auto* t = BuildTransition(Ct(), master->Animation()); t && master->Animation().effect != 0)
            sm->put_transition(t);
        // The master's title, body and other text styles (text types 0, 1 and 4).
        auto* styles = sm->new_txStyles();
        WriteListStyle(doc, master->GetTextStyle(0), styles->new_titleStyle());
        WriteListStyle(doc, master->GetTextStyle(1), styles->new_bodyStyle());
        WriteListStyle(doc, master->GetTextStyle(4), styles->new_otherStyle());
        // The deck's kerning size lives on the body's first level (kern, hundredths of a point),
        // where it is read back from: without it the saved deck's words set wider and wrapped.
        if (const WORD twips = doc->TextKerning())
            if (auto* first = styles->get_bodyStyle()->get_lvl1pPr() ? styles->get_bodyStyle()->get_lvl1pPr()
                                                                     : styles->get_bodyStyle()->new_lvl1pPr())
                (first->get_defRPr() ? first->get_defRPr() : first->new_defRPr())
                    ->set_kern(xmlbind::opt_i32(std::int32_t(twips) * 5));
        pending.push_back({out.part, sm, u"sldMaster"});
        masterById[master->GetId()] = masters.size();
        masters.push_back(out);
    }
}

std::u16string Exporter::WritePicture(CPSlideObject* object, pkgzip::Part* slidePart)
{
    LONG_PTR id = 0;
    if (IAttributeSet* set = object->GetAttributeSet()) {
        set->GetAttribute(260, 1, &id);
        set->Release();
    }
    return id > 0 && id <= 0x7FFFFFFF ? WritePoolImage(LONG(id), slidePart) : std::u16string();
}

std::u16string Exporter::WritePoolImage(LONG id, pkgzip::Part* slidePart)
{
    if (!poolTried) {
        poolTried = true;
        if (FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, qvcom::uuid_of<IImageSource>(),
                                    reinterpret_cast<void**>(&pool))))
            pool = nullptr;
    }
    if (!pool || id <= 0)
        return {};
    LONG actual = 0, size = 0;
    BYTE* bits = nullptr;
    // Metafiles go as the metafiles they are (as bitmaps their lines blurred and their words
    // were no longer text): an enhanced one as stored, a Windows one as a placeable file.
    std::vector<BYTE> metafile;
    const bool stored = SUCCEEDED(pool->SaveImageBits(LONG(id), QVIMAGE_ASSTORED, &actual, &size, &bits)) && bits &&
                        size > 0;
    if (stored && actual == QVIMAGE_WMF)
        metafile = PlaceableMetafile({bits, size_t(size)});
    if (!stored || (actual != QVIMAGE_PNG && actual != QVIMAGE_JPEG && actual != QVIMAGE_EMF && metafile.empty())) {
        CoTaskMemFree(bits);
        bits = nullptr;
        if (FAILED(pool->SaveImageBits(LONG(id), QVIMAGE_PNG, &actual, &size, &bits)) || !bits || size <= 0) {
            CoTaskMemFree(bits);
            return {};
        }
    }
    const bool wmf = !metafile.empty(), jpeg = !wmf && actual == QVIMAGE_JPEG, emf = !wmf && actual == QVIMAGE_EMF;
    const std::u16string extension = wmf ? u"wmf" : jpeg ? u"jpeg" : emf ? u"emf" : u"png";
    const std::u16string type = wmf ? u"image/x-wmf" : jpeg ? u"image/jpeg" : emf ? u"image/x-emf" : u"image/png";
    if (extension != u"png")
        package->content_types().add_default(extension, type);
    pkgzip::Part* part = NewPart(u"/ppt/media/image" + Number(++media) + u"." + extension, type);
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    if (stream && wmf)
        stream->write(metafile.data(), metafile.size());
    else if (stream)
        stream->write(bits, size_t(size));
    CoTaskMemFree(bits);
    pkgzip::Relationship* r = stream ? slidePart->relationships().add(part, RelType(u"image")) : nullptr;
    return r ? r->id() : std::u16string();
}

std::u16string Exporter::WriteChart(CPSlideObject* object, pkgzip::Part* slidePart)
{
    auto* impl = dynamic_cast<CPChartObject*>(object->GetOleObject());
    IQVChart* chart = impl ? impl->Chart() : nullptr;
    auto* space = chart ? ch::C_CT_ChartSpace::create(Ct()) : nullptr;
    if (!space)
        return {};
    {
        // Tried first without a part: a chart the package has no form for makes none.
        CPOOXMLChart trial(space, io);
        if (!trial.export_chart(chart))
            return {};
    }
    const std::u16string number = Number(std::uint32_t(object->GetId()));
    pkgzip::Part* part = NewPart(u"/ppt/charts/chart" + number + u".xml",
                                 u"application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    pkgzip::Relationship* r = part ? slidePart->relationships().add(part, RelType(u"chart")) : nullptr;
    if (!r)
        return {};
    // Written again beside its part, so that the chart's picture fills go out related from it.
    space = ch::C_CT_ChartSpace::create(Ct());
    CPOOXMLChart bridge(space, io, nullptr, {}, part, u"/ppt/media/chart" + number + u"image");
    if (!space || !bridge.export_chart(chart))
        return {};
    pending.push_back({part, space, u"chartSpace", kChartNs, u"c"});
    return r->id();
}

bool Exporter::LinkOut(pkgzip::Part* part, const CPClickLink& link, std::optional<std::u16string>& id)
{
    pkgzip::Relationships& rels = part->relationships();
    auto reuse = [&](const std::u16string& target, const std::u16string& type, pkgzip::target_mode mode) {
        for (std::size_t i = 0; i < rels.count(); ++i)
            if (const pkgzip::Relationship* r = rels.at(i);
                r && r->mode() == mode && r->type().str() == type && r->target_uri().str() == target)
                return r->id();
        const pkgzip::Relationship* r = rels.add_external(pkgzip::URI(target), pkgzip::URI(type), mode);
        return r ? r->id() : std::u16string();
    };
    if (!link.target.empty()) {
        // The target goes back as the file wrote it.
        id = reuse(link.target, RelType(u"hyperlink"), pkgzip::target_mode::external);
        return true;
    }
    if (link.slideId) {
        // Each slide is written as /ppt/slides/slide<id>.xml (named whole: a master's link comes
        // from another folder).
        if (!doc->Slides() || !doc->Slides()->GetById(int(link.slideId)))
            return false;
        id = reuse(u"/ppt/slides/slide" + Number(link.slideId) + u".xml", RelType(u"slide"),
                   pkgzip::target_mode::internal);
        return true;
    }
    // A jump whose slide is not known (a .ppt's place in a file), or a .ppt's action that has no
    // action text here, is not written.
    if (link.action.empty() || link.action == u"ppaction://hlinksldjump")
        return false;
    // An action of its own names no relationship: the empty id the files give it.
    id = std::u16string();
    return true;
}

void Exporter::WriteShapeLinks(const CPSlideObject* object, dml::C_CT_NonVisualDrawingProps* c, pkgzip::Part* part)
{
    if (!object || !c || !part)
        return;
    for (const CPClickLink& link : object->ClickLinks()) {
        std::optional<std::u16string> id;
        if (!LinkOut(part, link, id))
            continue;
        if (dml::C_CT_Hyperlink* h = link.hover ? c->new_hlinkHover() : c->new_hlinkClick())
            WriteClickLink(link, id, *h);
    }
}

pml::C_CT_OleObject* Exporter::WriteOleObject(CPSlideObject* object, const CPRectF& box, pkgzip::Part* slidePart)
{
    CPOleObject* impl = object->GetOleObject();
    CPCntrItem* item = impl && impl->Kind() != CPImplKind::Chart ? impl->Item() : nullptr;
    const std::uint32_t drawingId = std::uint32_t(object->GetId());
    if (!item || !item->GetOleObject()) {
        const CPKeptObject* kept = impl ? nullptr : doc->KeptObjects().Find(object->GetId());
        return kept ? WriteKeptObject(*kept, drawingId, box, slidePart) : nullptr;
    }
    pkgzip::Relationship* r = nullptr;
    // A linked object names its source in an external relationship; an embedded one keeps its
    // storage in a part of its own.
    IOleLink* link = nullptr;
    if (SUCCEEDED(item->GetOleObject()->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link))) && link) {
        LPOLESTR source = nullptr;
        if (SUCCEEDED(link->GetSourceDisplayName(&source)) && source && *source) {
            // A link read from a file goes back with the target it came from.
            const std::u16string* read = doc->LinkTargets().AsRead(u"oleObject", source);
            r = slidePart->relationships().add_external(pkgzip::URI(read ? *read : u"file:///" + std::u16string(source)),
                                                        RelType(u"oleObject"));
        }
        CoTaskMemFree(source);
        link->Release();
        if (!r)
            return nullptr;
    } else {
        std::vector<BYTE> bytes;
        item->SaveIfDirty();
        if (!ObjectBytes(item, bytes))
            return nullptr;
        pkgzip::Part* part = NewPart(u"/ppt/embeddings/oleObject" + Number(drawingId) + u".bin",
                                     u"application/vnd.openxmlformats-officedocument.oleObject");
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        r = stream ? slidePart->relationships().add(part, RelType(u"oleObject")) : nullptr;
        if (!r)
            return nullptr;
        stream->write(bytes.data(), bytes.size());
    }
    auto* ole = pml::C_CT_OleObject::create(Ct());
    if (r->mode() == pkgzip::target_mode::external)
        ole->append_link();
    else
        ole->append_embed();
    ole->set_spid(xmlbind::opt_string(ShapeIdOf(drawingId)));
    std::u16string name = u"object" + Number(nextShapeId);
    LPOLESTR userType = nullptr;
    if (SUCCEEDED(item->GetOleObject()->GetUserType(1, &userType)) && userType && *userType)
        name = userType;
    CoTaskMemFree(userType);
    ole->set_name(xmlbind::opt_string(name));
    // Points to EMU, truncated.
    ole->set_imgW(xmlbind::opt_i32(std::int32_t(std::max(0.0, double(box.right - box.left) * 12700.0))));
    ole->set_imgH(xmlbind::opt_i32(std::int32_t(std::max(0.0, double(box.bottom - box.top) * 12700.0))));
    CLSID clsid{};
    item->GetClassID(&clsid);
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId)
        ole->set_progId(xmlbind::opt_string(std::u16string(progId)));
    else if (!item->GetLinkProgId().empty())
        ole->set_progId(xmlbind::opt_string(item->GetLinkProgId()));
    CoTaskMemFree(progId);
    ole->set_id(xmlbind::opt_string(r->id()));
    return ole;
}

pml::C_CT_OleObject* Exporter::WriteKeptObject(const CPKeptObject& kept, std::uint32_t drawingId, const CPRectF& box,
                                               pkgzip::Part* slidePart)
{
    pkgzip::Part* part = NewPart(u"/ppt/embeddings/oleObject" + Number(drawingId) + u".bin",
                                 u"application/vnd.openxmlformats-officedocument.oleObject");
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    pkgzip::Relationship* r = stream ? slidePart->relationships().add(part, RelType(u"oleObject")) : nullptr;
    if (!r)
        return nullptr;
    stream->write(kept.bytes.data(), kept.bytes.size());
    auto* ole = pml::C_CT_OleObject::create(Ct());
    ole->append_embed();
    ole->set_spid(xmlbind::opt_string(ShapeIdOf(drawingId)));
    ole->set_name(xmlbind::opt_string(kept.name.empty() ? u"object" + Number(nextShapeId) : kept.name));
    if (kept.showAsIcon)
        ole->set_showAsIcon(xmlbind::opt_bool(true));
    ole->set_imgW(xmlbind::opt_i32(std::int32_t(std::max(0.0, double(box.right - box.left) * 12700.0))));
    ole->set_imgH(xmlbind::opt_i32(std::int32_t(std::max(0.0, double(box.bottom - box.top) * 12700.0))));
    ole->set_progId(xmlbind::opt_string(kept.progId));
    ole->set_id(xmlbind::opt_string(r->id()));
    return ole;
}

// The drawing's connector interface (counted), or null when it is no connector.
IConnector* ConnectorOf(CPSlideObject* o)
{
    IConnector* connector = nullptr;
    if (!o->Drawing() ||
        FAILED(o->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&connector))))
        return nullptr;
    return connector;
}

void Exporter::ResolveConnections()
{
    for (const auto& [element, object] : connections) {
        IConnector* connector = ConnectorOf(object);
        if (!connector)
            continue;
        auto* nv = element->get_nvCxnSpPr()->get_cNvCxnSpPr();
        for (LONG end = 0; end < 2; ++end) {
            ULONG status = 0;
            IDrawing* shape = nullptr;
            LONG site = -1;
            if (connector->GetConnectionStatus(end, &status) != S_OK || status != 1 ||
                FAILED(connector->GetConnectionShape(end, &shape)) || !shape)
                continue;
            LONG_PTR drawingId = 0;
            shape->GetId(&drawingId);
            connector->GetConnectionSiteId(end, &site);
            shape->Release();
            auto found = elementOf.find(int(drawingId));
            if (site < 0 || found == elementOf.end())
                continue;
            const std::uint32_t idx = std::uint32_t(site);
            dml::C_CT_Connection* cx = end == 0 ? nv->new_stCxn() : nv->new_endCxn();
            cx->set_id(xmlbind::opt_u32(found->second));
            cx->set_idx(xmlbind::opt_u32(idx));
        }
        connector->Release();
    }
    connections.clear();
    elementOf.clear();
}

// The drawing's counter-clockwise degrees as the file's clockwise 60000ths, within one turn.
std::int32_t FileRotation(CPSlideObject* o)
{
    const double degrees = std::fmod(-double(o->GetRotation()), 360.0);
    return std::int32_t(std::lround((degrees < 0 ? degrees + 360.0 : degrees) * 60000.0)) % 21600000;
}

// The members of a group object in their order; empty for other objects.
std::vector<CPSlideObject*> GroupMembers(CPSlide* slide, CPSlideObject* o)
{
    std::vector<CPSlideObject*> out;
    IDrawingGroup* g = nullptr;
    if (!o || !o->Drawing() ||
        FAILED(o->Drawing()->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&g))) || !g)
        return out;
    INT count = 0;
    g->Count(&count);
    for (INT i = 0; i < count; ++i) {
        IDrawing* d = nullptr;
        if (FAILED(g->Get(i, &d)) || !d)
            continue;
        LONG_PTR id = 0;
        d->GetId(&id);
        d->Release();
        if (CPSlideObject* m = slide->LookupObject(int(id)))
            out.push_back(m);
    }
    g->Release();
    return out;
}

void Exporter::WriteShapes(CPSlide* slide, pkgzip::Part* part, pml::C_CT_GroupShape* tree)
{
    nextShapeId = 2;
    // The indexes the slide's placeholders were read with are theirs; one made here takes another.
    placeholderIndexes.clear();
    for (CPSlideObject* o : slide->ObjectsInZOrder())
        if (const LONG_PTR index = o ? KeptPlaceholderIndex(*o) : -1; index >= 0)
            placeholderIndexes.insert(std::uint32_t(index));
    WriteObjects(slide, part, slide->ObjectsInZOrder(), tree, 0);
}

void Exporter::WriteObjects(CPSlide* slide, pkgzip::Part* part, const std::vector<CPSlideObject*>& objects,
                            pml::C_CT_GroupShape* tree, int depth)
{
    std::uint32_t& nextId = nextShapeId;
    for (CPSlideObject* o : objects) {
        CPRectF box;
        if (!o || !o->GetBoundingRect(box))
            continue;
        // A mirrored drawing keeps its box with the flipped sides swapped.
        const bool flipH = box.left > box.right, flipV = box.top > box.bottom;
        if (flipH)
            std::swap(box.left, box.right);
        if (flipV)
            std::swap(box.top, box.bottom);
        if (std::vector<CPSlideObject*> members = GroupMembers(slide, o); !members.empty() && depth < 32) {
            // Children keep the slide's coordinates: the group maps its box onto itself.
            auto* group = tree->append_grpSp();
            auto* nv = group->new_nvGrpSpPr();
            const std::uint32_t id = nextId++;
            elementOf[o->GetId()] = id;
            nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
            nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Group " + Number(id - 1)));
            WriteShapeLinks(o, nv->get_cNvPr(), part);
            nv->new_cNvGrpSpPr();
            nv->new_nvPr();
            auto* xfrm = group->new_grpSpPr()->new_xfrm();
            if (const std::int32_t rot = FileRotation(o))
                xfrm->set_rot(xmlbind::opt_i32(rot));
            for (auto* p : {xfrm->new_off(), xfrm->new_chOff()}) {
                p->set_x(xmlbind::opt_i64(PointsToEmu(box.left)));
                p->set_y(xmlbind::opt_i64(PointsToEmu(box.top)));
            }
            for (auto* e : {xfrm->new_ext(), xfrm->new_chExt()}) {
                e->set_cx(xmlbind::opt_i64(std::max<std::int64_t>(0, PointsToEmu(box.right - box.left))));
                e->set_cy(xmlbind::opt_i64(std::max<std::int64_t>(0, PointsToEmu(box.bottom - box.top))));
            }
            WriteObjects(slide, part, members, group, depth + 1);
            continue;
        }
        CPText* text = o->GetText();
        const LONG type = o->GetShapeType();
        auto setBox = [&](dml::C_CT_Transform2D* xfrm) {
            const std::int32_t rot = FileRotation(o);
            if (rot != 0)
                xfrm->set_rot(xmlbind::opt_i32(rot));
            if (flipH)
                xfrm->set_flipH(xmlbind::opt_bool(true));
            if (flipV)
                xfrm->set_flipV(xmlbind::opt_bool(true));
            xfrm->new_off()->set_x(xmlbind::opt_i64(PointsToEmu(box.left)));
            xfrm->get_off()->set_y(xmlbind::opt_i64(PointsToEmu(box.top)));
            xfrm->new_ext()->set_cx(xmlbind::opt_i64(std::max<std::int64_t>(0, PointsToEmu(box.right - box.left))));
            xfrm->get_ext()->set_cy(xmlbind::opt_i64(std::max<std::int64_t>(0, PointsToEmu(box.bottom - box.top))));
        };
        if (type == 75) {
            if (const std::u16string rel = WriteChart(o, part); !rel.empty()) {
                auto* frame = tree->append_graphicFrame();
                auto* nv = frame->new_nvGraphicFramePr();
                const std::uint32_t id = nextId++;
                elementOf[o->GetId()] = id;
                nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
                nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Chart " + Number(id - 1)));
                WriteShapeLinks(o, nv->get_cNvPr(), part);
                nv->new_cNvGraphicFramePr();
                WriteKeptPlaceholder(*o, nv->new_nvPr(), placeholderIndexes);
                setBox(frame->new_xfrm());
                auto* data = frame->new_graphic()->new_graphicData();
                data->set_uri(xmlbind::opt_string(std::u16string(kChartNs)));
                auto* ref = ch::C_CT_RelId::create(Ct());
                ref->set_element_name(kChartNs, u"c", u"chart");
                ref->set_id(xmlbind::opt_string(rel));
                data->add_any(ref);
                continue;
            }
            if (pml::C_CT_OleObject* ole = WriteOleObject(o, box, part)) {
                auto* frame = tree->append_graphicFrame();
                auto* nv = frame->new_nvGraphicFramePr();
                const std::uint32_t id = nextId++;
                elementOf[o->GetId()] = id;
                nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
                nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Object " + Number(id - 1)));
                WriteShapeLinks(o, nv->get_cNvPr(), part);
                nv->new_cNvGraphicFramePr();
                WriteKeptPlaceholder(*o, nv->new_nvPr(), placeholderIndexes);
                setBox(frame->new_xfrm());
                auto* data = frame->new_graphic()->new_graphicData();
                data->set_uri(xmlbind::opt_string(u"http://schemas.openxmlformats.org/presentationml/2006/ole"));
                ole->set_element_name(kPmlNs, u"p", u"oleObj");
                // A link, or an object that does not run here, keeps the picture it shows beside
                // it: neither is opened to draw it.
                if (ole->count() && (ole->link_at(0) || !o->GetOleObject()))
                    if (const std::u16string rel = WritePicture(o, part); !rel.empty()) {
                        auto* pic = ole->append_pic();
                        auto* picNv = pic->new_nvPicPr();
                        picNv->new_cNvPr()->set_id(xmlbind::opt_u32(0));
                        picNv->get_cNvPr()->set_name(xmlbind::opt_string(u""));
                        picNv->new_cNvPicPr();
                        picNv->new_nvPr();
                        auto* fill = pic->new_blipFill();
                        fill->new_blip()->set_embed(xmlbind::opt_string(rel));
                        fill->new_stretch()->new_fillRect();
                        setBox(pic->new_spPr()->new_xfrm());
                    }
                data->add_any(ole);
                continue;
            }
            const std::u16string rel = WritePicture(o, part);
            if (!rel.empty()) {
                auto* pic = tree->append_pic();
                auto* nv = pic->new_nvPicPr();
                const std::uint32_t id = nextId++;
                elementOf[o->GetId()] = id;
                nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
                nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Picture " + Number(id - 1)));
                WriteShapeLinks(o, nv->get_cNvPr(), part);
                nv->new_cNvPicPr();
                WriteKeptPlaceholder(*o, nv->new_nvPr(), placeholderIndexes);
                if (const CPKeptMedia* media = doc->KeptObjects().FindMedia(o->GetId());
                    media && !WriteSlideMedia(*media, nv->get_nvPr(), part, *package, mediaFiles))
                    Fail("the media part could not be made", u"/ppt/media");
                auto* fill = pic->new_blipFill();
                fill->new_blip()->set_embed(xmlbind::opt_string(rel));
                // The drawing's crops (cropFromTop to cropFromRight, 16.16) as the source rectangle,
                // its own opacity as the picture's fixed alpha.
                if (IAttributeSet* set = o->GetAttributeSet()) {
                    LONG_PTR opacity = 0;
                    if (set->GetAttribute(DRAWATTR_PICTURE_OPACITY, 0, &opacity) == S_OK && opacity >= 0 && opacity < 65536)
                        fill->get_blip()->append_alphaModFix()->set_amt(
                            xmlbind::opt_percent(xmlbind::percent_value{double(opacity) / 65536.0, false}));
                    dml::C_CT_RelativeRect* crop = nullptr;
                    for (LONG id = 256; id <= 259; ++id) {
                        LONG_PTR v = 0;
                        if (set->GetAttribute(id, 0, &v) != S_OK || std::int32_t(v) == 0)
                            continue;
                        crop = crop ? crop : fill->new_srcRect();
                        const xmlbind::opt_percent share(xmlbind::percent_value{double(std::int32_t(v)) / 65536.0, false});
                        id == 256 ? crop->set_t(share) : id == 257 ? crop->set_b(share) : id == 258 ? crop->set_l(share) : crop->set_r(share);
                    }
                    set->Release();
                }
                fill->new_stretch()->new_fillRect();
                auto* spPr = pic->new_spPr();
                setBox(spPr->new_xfrm());
                spPr->new_prstGeom()->set_prst(xmlbind::opt_u32(5));
                spPr->get_prstGeom()->new_avLst();
                continue;
            }
        }
        if (IConnector* connector = ConnectorOf(o)) {
            auto* cxn = tree->append_cxnSp();
            auto* nv = cxn->new_nvCxnSpPr();
            const std::uint32_t id = nextId++;
            elementOf[o->GetId()] = id;
            nv->new_cNvPr()->set_id(xmlbind::opt_u32(id));
            nv->get_cNvPr()->set_name(xmlbind::opt_string(u"Connector " + Number(id - 1)));
            WriteShapeLinks(o, nv->get_cNvPr(), part);
            nv->new_cNvCxnSpPr();
            nv->new_nvPr();
            auto* spPr = cxn->new_spPr();
            // The box runs between the ends; flips say which corner each end is.
            _tagPoint_i start{box.left, box.top}, end{box.right, box.bottom};
            connector->GetPoint(0, &start);
            connector->GetPoint(1, &end);
            connector->Release();
            auto* xfrm = spPr->new_xfrm();
            if (start.x > end.x)
                xfrm->set_flipH(xmlbind::opt_bool(true));
            if (start.y > end.y)
                xfrm->set_flipV(xmlbind::opt_bool(true));
            xfrm->new_off()->set_x(xmlbind::opt_i64(PointsToEmu(std::min(start.x, end.x))));
            xfrm->get_off()->set_y(xmlbind::opt_i64(PointsToEmu(std::min(start.y, end.y))));
            xfrm->new_ext()->set_cx(xmlbind::opt_i64(PointsToEmu(std::fabs(end.x - start.x))));
            xfrm->get_ext()->set_cy(xmlbind::opt_i64(PointsToEmu(std::fabs(end.y - start.y))));
            auto* geom = spPr->new_prstGeom();
            geom->set_prst(xmlbind::opt_u32(type >= 32 && type <= 40 ? 96 + std::uint32_t(type - 32) : 96));
            geom->new_avLst();
            WriteShapeProperties(*o, spPr, &slide->EffectiveColorScheme());
            connections.emplace_back(cxn, o);
            continue;
        }
        // A placeholder read from a file with a look of its own is written with it, marked; the
        // others are drawn as text boxes, and left out while they show only their prompt. Typed
        // text in the placeholder's own style keeps no runs of its own, and is written all the same.
        const bool madePlaceholder = o->IsPlaceholder() && o->PlaceholderImpl() != CPImplKind::None;
        const bool textBox = type == 202 || madePlaceholder;
        if (!writingMaster && madePlaceholder && (!text || text->GetString().empty()))
            continue;
        auto* sp = tree->append_sp();
        auto* nv = sp->new_nvSpPr();
        auto* c = nv->new_cNvPr();
        const std::uint32_t id = nextId++;
        elementOf[o->GetId()] = id;
        c->set_id(xmlbind::opt_u32(id));
        c->set_name(xmlbind::opt_string((textBox ? u"TextBox " : u"Shape ") + Number(id - 1)));
        WriteShapeLinks(o, c, part);
        auto* cNvSpPr = nv->new_cNvSpPr();
        if (type == 202 && !o->IsPlaceholder())
            cNvSpPr->set_txBox(xmlbind::opt_bool(true));
        auto* nvPr = nv->new_nvPr();
        // Placeholders stay placeholders for the readers that look for them: title, body (by
        // index), centred title, subtitle, the content kinds (object, chart, table, clip art,
        // diagram, media clip), and the master's date, slide number and footer. A slide's keeps
        // the index and size it was read with, which tie it to its layout's placeholder.
        const int kind = o->GetPlaceholderKind();
        switch (kind) {
        case 1: case 13: case 17:
            nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhTitle));
            if (!writingMaster)
                WritePlaceholderPlace(*o, nvPr->get_ph(), 0, placeholderIndexes);
            break;
        case 2: case 14: case 18:
            if (writingMaster)
                nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhBody));
            else
                WritePlaceholderPlace(*o, nvPr->new_ph(), 1, placeholderIndexes);
            break;
        case 3: case 15:
            nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhCtrTitle));
            if (!writingMaster)
                WritePlaceholderPlace(*o, nvPr->get_ph(), 0, placeholderIndexes);
            break;
        case 4: case 16:
            nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhSubTitle));
            if (writingMaster)
                nvPr->get_ph()->set_idx(xmlbind::opt_u32(1));
            else
                WritePlaceholderPlace(*o, nvPr->get_ph(), 1, placeholderIndexes);
            break;
        case 19: case 20: case 21: case 22: case 23: case 24:
            // obj, chart, tbl, clipArt, dgm, media: ST_PlaceholderType positions 9 to 14.
            nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhObject + std::uint32_t(kind - 19)));
            WritePlaceholderPlace(*o, nvPr->get_ph(), 10, placeholderIndexes);
            break;
        case 7: nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhDate)); nvPr->get_ph()->set_idx(xmlbind::opt_u32(2)); break;
        case 8: nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhSlideNumber)); nvPr->get_ph()->set_idx(xmlbind::opt_u32(4)); break;
        case 9: nvPr->new_ph()->set_type(xmlbind::opt_u32(kPhFooter)); nvPr->get_ph()->set_idx(xmlbind::opt_u32(3)); break;
        default: WriteKeptPlaceholder(*o, nvPr, placeholderIndexes); break;
        }
        auto* spPr = sp->new_spPr();
        setBox(spPr->new_xfrm());
        if (textBox) {
            auto* geom = spPr->new_prstGeom();
            geom->set_prst(xmlbind::opt_u32(5)); // rect
            geom->new_avLst();
        } else {
            shapes->Write(*o, spPr);
        }
        if (textBox)
            spPr->new_noFill();
        else
            WriteShapeProperties(*o, spPr, &slide->EffectiveColorScheme(),
                                 [&](LONG id) { return WritePoolImage(id, part); });
        if (text || textBox) {
            auto* body = sp->new_txBody();
            const ClickLinkOut links = [&](const CPClickLink& l, std::optional<std::u16string>& rel) {
                return LinkOut(part, l, rel);
            };
            // A placeholder's paragraph that leaves its margins to styles stands where the text's
            // own styles put it; the saved master's style for the placeholder may put it elsewhere
            // (a title drawn in the default style, a ruler's margins), so that place is written.
            const CPTextStyle* chain = nvPr->get_ph() ? SavedChainStyle(slide, o->GetPlaceholderKind()) : nullptr;
            const std::map<LONG, SHORT> pitches = text ? FaceLinePitches(slide, doc, *text) : std::map<LONG, SHORT>{};
            const ParagraphSettle settle = [&](CPParaFormat& f, int start) {
                if (const auto pitch = pitches.find(start); pitch != pitches.end()) {
                    f.mask |= kParaLineSpacing;
                    f.lineSpacing = pitch->second;
                }
                if (!chain || !text || (f.mask & kParaLeftMargin && f.mask & kParaIndent))
                    return;
                const int level = (f.mask & kParaDepth) ? std::clamp<int>(f.depth, 0, 4) : 0;
                CPParaFormat shown, saved;
                qvshow::formats::SelectTextStyles(slide, doc, text->GetTextType()).ParaFormat(level, shown, &text->Ruler());
                if (!chain->GetMergedParaFormat(level, saved))
                    saved = CPParaFormat{};
                const SHORT shownMargin = (shown.mask & kParaLeftMargin) ? shown.leftMargin : SHORT(0);
                const SHORT shownIndent = (shown.mask & kParaIndent) ? shown.indent : shownMargin;
                const SHORT savedMargin = (saved.mask & kParaLeftMargin) ? saved.leftMargin : SHORT(0);
                const SHORT savedIndent = (saved.mask & kParaIndent) ? saved.indent : savedMargin;
                const SHORT margin = (f.mask & kParaLeftMargin) ? f.leftMargin : shownMargin;
                const SHORT indent = (f.mask & kParaIndent) ? f.indent : shownIndent;
                if (margin == savedMargin && indent == savedIndent)
                    return;
                f.leftMargin = margin;
                f.indent = indent;
                f.mask |= kParaLeftMargin | kParaIndent;
            };
            if (text)
                WriteTextBody(doc, *text, body, &links, &settle);
            else
                WriteTextBody(doc, CPText(), body);
            if (auto* bp = body->get_bodyPr()) {
                WriteAnchorText(*o, bp);
                WriteTextInsets(*o, bp);
                WriteTextWrapAndFit(*o, bp);
            }
        }
    }
    if (depth == 0)
        ResolveConnections();
}

void Exporter::WriteSlide(CPSlide* slide)
{
    CPSlide* top = slide->GetMaster();
    while (top && top->GetMaster())
        top = top->GetMaster();
    auto found = top ? masterById.find(top->GetId()) : masterById.end();
    if (found == masterById.end() && !masters.empty())
        found = masterById.begin();
    if (found == masterById.end()) {
        Fail("a slide has no master to write it under");
        return;
    }
    const MasterOut& master = masters[found->second];
    const std::uint32_t id = std::uint32_t(slide->GetId());
    pkgzip::Part* part = NewPart(u"/ppt/slides/slide" + Number(id) + u".xml", PmlType(u"slide+xml"));
    if (!part)
        return;
    main->relationships().add(part, RelType(u"slide"));
    auto own = slide->GetMaster() ? layoutOfMaster.find(slide->GetMaster()->GetId()) : layoutOfMaster.end();
    part->relationships().add(own != layoutOfMaster.end() ? own->second : master.layout, RelType(u"slideLayout"));
    auto* element = pml::C_CT_Slide::create(Ct());
    const CPAnimationSettings& anim = slide->Animation();
    if (anim.flags & 0x0004)
        element->set_show(xmlbind::opt_bool(false));
    if (!(slide->GetMasterFlags() & 1))
        element->set_showMasterSp(xmlbind::opt_bool(false));
    WriteBackground(*slide, false, element->new_cSld(), [&](LONG id) { return WritePoolImage(id, part); });
    auto* tree = element->get_cSld()->new_spTree();
    FillGroupShell(tree);
    WriteShapes(slide, part, tree);
    element->new_clrMapOvr()->new_masterClrMapping();
    if (xmlbind::impl::A_CT_base* t = BuildTransition(Ct(), anim)) {
        if (anim.flags & 0x0004)
            element->set_show(xmlbind::opt_bool(false));
        element->put_transition(t);
    }
    pending.push_back({part, element, u"sld"});
    slides.emplace_back(id + kSlideIdOffset, part);
    WriteNotes(slide, part, id);
}

pkgzip::Part* Exporter::NotesMaster()
{
    if (notesMaster)
        return notesMaster;
    notesMaster = NewPart(u"/ppt/notesMasters/notesMaster1.xml", PmlType(u"notesMaster+xml"));
    pkgzip::Part* theme = NewPart(u"/ppt/theme/notesTheme1.xml",
                                  u"application/vnd.openxmlformats-officedocument.theme+xml");
    if (!notesMaster || !theme || !CopyResource(notesMaster, u"NOTESMASTER") || !CopyResource(theme, u"NOTESTHEME"))
        return nullptr;
    notesMaster->relationships().add(theme, RelType(u"theme"));
    main->relationships().add(notesMaster, RelType(u"notesMaster"));
    return notesMaster;
}

void Exporter::WriteNotes(CPSlide* slide, pkgzip::Part* slidePart, std::uint32_t id)
{
    CPNotesSlide* notes = slide->GetNotesSlide();
    const std::u16string text = notes ? notes->GetNotesText() : std::u16string();
    if (text.empty())
        return;
    pkgzip::Part* master = NotesMaster();
    pkgzip::Part* part = master ? NewPart(u"/ppt/notesSlides/notesSlide" + Number(id) + u".xml", PmlType(u"notesSlide+xml"))
                                : nullptr;
    if (!part)
        return;
    part->relationships().add(master, RelType(u"notesMaster"));
    part->relationships().add(slidePart, RelType(u"slide"));
    slidePart->relationships().add(part, RelType(u"notesSlide"));
    auto* element = pml::C_CT_NotesSlide::create(Ct());
    auto* tree = element->new_cSld()->new_spTree();
    FillGroupShell(tree);
    // The slide image and the notes body, as placeholders of the notes master.
    for (std::uint32_t n = 0; n < 2; ++n) {
        auto* sp = tree->append_sp();
        auto* nv = sp->new_nvSpPr();
        nv->new_cNvPr()->set_id(xmlbind::opt_u32(n + 2));
        nv->get_cNvPr()->set_name(xmlbind::opt_string(n ? u"Notes Placeholder 2" : u"Slide Image Placeholder 1"));
        nv->new_cNvSpPr();
        auto* ph = nv->new_nvPr()->new_ph();
        ph->set_type(xmlbind::opt_u32(n ? 2 : 15)); // body, sldImg
        if (n)
            ph->set_idx(xmlbind::opt_u32(1));
        sp->new_spPr();
        if (n) {
            CPText body;
            body.StoreText(text);
            WriteTextBody(doc, body, sp->new_txBody());
        }
    }
    pending.push_back({part, element, u"notes"});
}

void Exporter::WritePresentation()
{
    auto* pres = pml::C_CT_Presentation::create(Ct());
    auto* masterList = pres->new_sldMasterIdLst();
    for (const MasterOut& m : masters) {
        auto* e = masterList->append_sldMasterId();
        e->set_id(xmlbind::opt_u32(m.id));
        pkgzip::Relationship* r = main->relationships().to_part(m.part);
        e->set_rel_id(xmlbind::opt_string(r ? r->id() : std::u16string()));
    }
    if (notesMaster)
        if (pkgzip::Relationship* r = main->relationships().to_part(notesMaster))
            pres->new_notesMasterIdLst()->new_notesMasterId()->set_id(xmlbind::opt_string(r->id()));
    auto* slideList = pres->new_sldIdLst();
    for (const auto& [id, part] : slides) {
        auto* e = slideList->append_sldId();
        e->set_id(xmlbind::opt_u32(id));
        pkgzip::Relationship* r = main->relationships().to_part(part);
        e->set_rel_id(xmlbind::opt_string(r ? r->id() : std::u16string()));
    }
    const CPPageSetupSettings& ps = doc->Settings().pageSetup;
    auto* size = pres->new_sldSz();
    size->set_cx(xmlbind::opt_i32(std::int32_t(PointsToEmu(ps.width))));
    size->set_cy(xmlbind::opt_i32(std::int32_t(PointsToEmu(ps.height))));
    if (std::optional<std::uint32_t> type = TypeFromSizeKind(ps.sizeKind))
        size->set_type(xmlbind::opt_u32(*type));
    auto* notesSize = pres->new_notesSz();
    notesSize->set_cx(xmlbind::opt_i64(6858000));
    notesSize->set_cy(xmlbind::opt_i64(9144000));
    WriteListStyle(doc, doc->DefaultTextStyle(), pres->new_defaultTextStyle());
    pending.push_back({main, pres, u"presentation"});
}

bool Exporter::SaveParts()
{
    for (const Pending& p : pending) {
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{p.ns, p.prefix, p.element};
        xmlbind::stream_ptr stream = p.part->stream();
        if (!stream || !xmlbind::sax::save_element(io, &ctx, &name, p.root, *stream) || ctx.failures)
            return Fail("the part could not be written: " + xmlbind::sax::last_error(), p.part->name().str());
    }
    return true;
}

Result Exporter::Run()
{
    Result r;
    r.status = std::uint32_t(kFail);
    const std::u16string ext = LowerExtension(path);
    std::u16string mainType;
    if (ext == u".pptx")
        mainType = PmlType(u"presentation.main+xml");
    else if (ext == u".ppsx")
        mainType = PmlType(u"slideshow.main+xml");
    else if (ext == u".potx")
        mainType = PmlType(u"template.main+xml");
    else {
        r.reason = "packages are saved as .pptx, .ppsx or .potx only";
        return r;
    }
    if (!io || !doc || doc->Masters()->IsEmpty()) {
        r.reason = "the presentation has no master to write";
        return r;
    }
    // Built beside the target under a name of its own and renamed over it last.
    static std::atomic<unsigned> serial{0};
    const std::string suffix = ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::u16string temp = path + std::u16string(suffix.begin(), suffix.end());
    DeleteFileW(temp.c_str());
    package = pkgzip::zip_package(temp);
    if (!package || !package->is_open() || !package->parts().empty()) {
        r.reason = "the package could not be made";
        return r;
    }
    package->content_types().add_default(u"png", u"image/png");
    package->content_types().add_default(u"xml", u"application/xml");
    main = NewPart(u"/ppt/presentation.xml", mainType);
    if (main) {
        package->relationships().add(main, RelType(u"officeDocument"));
        WriteMasters();
        for (const auto& s : doc->Slides()->Elements())
            if (error.empty() && s)
                WriteSlide(s.get());
        if (pkgzip::Part* styles = NewPart(u"/ppt/tableStyles.xml", PmlType(u"tableStyles+xml"));
            styles && CopyResource(styles, u"TABLESTYLES"))
            main->relationships().add(styles, RelType(u"tableStyles"));
        if (pkgzip::Part* props = NewPart(u"/ppt/presProps.xml", PmlType(u"presProps+xml"))) {
            main->relationships().add(props, RelType(u"presProps"));
            auto* element = pml::C_CT_PresentationProperties::create(Ct());
            element->put_showPr(BuildShowProperties(Ct(), doc->SlideShowSettings()));
            pending.push_back({props, element, u"presentationPr"});
        }
        WritePresentation();
    }
    bool ok = error.empty() && SaveParts();
    if (ok) {
        const int committed = package->commit();
        r.status = package->status();
        if (!(committed & 1))
            ok = Fail("the package could not be written (" + std::to_string(package->status()) + ")");
    }
    package.reset();
    if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
        ok = Fail("the package could not replace the file");
    if (!ok) {
        DeleteFileW(temp.c_str());
        r.reason = error;
        r.part = errorPart;
        if (r.status == 0)
            r.status = std::uint32_t(kFail);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

Result save_presentation(CPDoc* doc, std::u16string_view path)
{
    Exporter exporter(doc, std::u16string(path));
    return exporter.Run();
}

} // namespace msoxie
