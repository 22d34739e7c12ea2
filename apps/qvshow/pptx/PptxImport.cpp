// Reading a package into the document: the presentation part, masters, slides with their shape
// trees and text, notes and transitions, the slide size.
#include "apps/qvshow/pptx/PptxPackage.h"

#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/KeptObjects.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PackageParts.h"
#include "apps/qvshow/pptx/PartColours.h"
#include "apps/qvshow/pptx/ShapeGeometry.h"
#include "apps/qvshow/pptx/ShapeProperties.h"
#include "apps/qvshow/pptx/ShowProperties.h"
#include "apps/qvshow/pptx/SlideChart.h"
#include "apps/qvshow/pptx/SlideMedia.h"
#include "apps/qvshow/pptx/SlideOle.h"
#include "apps/qvshow/pptx/SlideSize.h"
#include "apps/qvshow/pptx/TextBridge.h"
#include "apps/qvshow/pptx/Transition.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "apps/qvshow/text/TextStyle.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "ooxml/oxscopes/Scopes.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "support/xmlbind/Stream.h"
#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/Thread.h"
#include "platform/win/Utf.h"
#include "support/qvshare/shell/Shell.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Scopes.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dia_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/ofddia_ct.h"
#include "oxcomplex/pml_ct.h"
#include "oxcomplex/vml_ct.h"

#include <algorithm>
#include <array>
#include <bit>
#include <utility>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <memory>
#include <set>

namespace pml = msox::ooxml::pml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace dgm = msox::ooxml::dml::_2006::dig;
namespace dig = msox::schemas_microsoft_com::office::drawing::_2008::dig;
namespace ch = msox::ooxml::dml::_2006::ch;

namespace msoxie {

namespace {

// ST_ShapeType position of straightConnector1; the bent and curved connectors follow it.
constexpr std::uint32_t kPrstStraightConnector = 96;
constexpr std::uint32_t kPrstRect = 5;

// ST_PlaceholderType positions.
enum : std::uint32_t {
    kPhTitle = 1, kPhBody = 2, kPhCtrTitle = 3, kPhSubTitle = 4, kPhDate = 5, kPhSlideNumber = 6, kPhFooter = 7,
    kPhHeader = 8, kPhObject = 9, kPhSlideImage = 15, kPhPicture = 16
};

// A child box in its group's coordinates mapped to the slide's.
struct GroupMap {
    double ox = 0, oy = 0, cx = 0, cy = 0, sx = 1, sy = 1;
    void Apply(double& x, double& y, double& w, double& h) const
    {
        x = ox + (x - cx) * sx;
        y = oy + (y - cy) * sy;
        w *= sx;
        h *= sy;
    }
};

struct Box {
    double x = 0, y = 0, w = 0, h = 0; // EMU
};

bool ReadXfrm(const dml::C_CT_Transform2D* xfrm, Box& box)
{
    if (!xfrm || !xfrm->get_off() || !xfrm->get_ext())
        return false;
    box.x = double(xfrm->get_off()->get_x().value);
    box.y = double(xfrm->get_off()->get_y().value);
    box.w = double(xfrm->get_ext()->get_cx().value);
    box.h = double(xfrm->get_ext()->get_cy().value);
    return true;
}

const pml::C_CT_Placeholder* PlaceholderOf(const pml::C_CT_Shape* sp)
{
    const auto* nv = sp ? sp->get_nvSpPr() : nullptr;
    return nv && nv->get_nvPr() ? nv->get_nvPr()->get_ph() : nullptr;
}

// The type a placeholder falls back to when its own is not found above it.
std::uint32_t FallbackType(std::uint32_t type)
{
    if (type == kPhCtrTitle)
        return kPhTitle;
    if (type == kPhTitle || type == 5 || type == 6 || type == 7 || type == 8)
        return type;
    return kPhBody;
}

const pml::C_CT_GroupShape* TreeOf(const pml::C_CT_CommonSlideData* c) { return c ? c->get_spTree() : nullptr; }

// The placeholder matching ph in a layout's or master's tree: by index first (a layout's only),
// then by type, then by the fallback type; null when none matches.
const pml::C_CT_Shape* FindPlaceholder(const pml::C_CT_GroupShape* tree, const pml::C_CT_Placeholder* ph,
                                       bool byIndex = true)
{
    if (!tree || !ph)
        return nullptr;
    const std::uint32_t type = ph->get_type().has() ? ph->get_type().value : kPhBody;
    for (int pass = byIndex ? 0 : 1; pass < 3; ++pass)
        for (std::uint32_t i = 0; i < tree->count(); ++i) {
            const auto* sp = tree->sp_at(i);
            const auto* other = PlaceholderOf(sp);
            if (!other)
                continue;
            const std::uint32_t otherType = other->get_type().has() ? other->get_type().value : kPhBody;
            bool match = false;
            if (pass == 0)
                match = ph->get_idx().has() && other->get_idx().has() && ph->get_idx().value == other->get_idx().value &&
                        ph->get_idx().value != 0;
            else if (pass == 1)
                match = otherType == type;
            else
                match = otherType == FallbackType(type);
            if (match)
                return sp;
        }
    return nullptr;
}

bool BoxOf(const pml::C_CT_Shape* sp, Box& box) { return sp && sp->get_spPr() && ReadXfrm(sp->get_spPr()->get_xfrm(), box); }

const dml::C_CT_TextListStyle* ListStyleOf(const pml::C_CT_Shape* sp)
{
    return sp && sp->get_txBody() ? sp->get_txBody()->get_lstStyle() : nullptr;
}

// Shape kinds of the drawing server for the preset geometries it shares with DrawingML.
LONG ShapeTypeOfPreset(std::uint32_t prst)
{
    switch (prst) {
    case 1: case 2: return 20; // line, lineInv
    case 5: return 1;  // rect
    case 26: return 2; // roundRect
    case 35: return 3; // ellipse
    case 6: return 4;  // diamond
    case 3: return 5;  // triangle
    case 4: return 6;  // rtTriangle
    case 7: return 7;  // parallelogram
    case 8: return 8;  // trapezoid
    case 11: return 9; // hexagon
    case 13: return 10; // octagon
    default: return 1;
    }
}

// The drawing's text anchor (anchorText): t 0, ctr 1, b 2 (just and dist read as t), 3 more when
// the text is centred across the shape.
LONG AnchorTextOf(const dml::C_CT_TextBodyProperties* bodyPr)
{
    // ST_TextAnchoringType positions: t 1, ctr 2, b 3, just 4, dist 5.
    const std::uint32_t a = bodyPr->get_anchor().value;
    const LONG v = a == 2 ? 1 : a == 3 ? 2 : 0;
    return v + (bodyPr->get_anchorCtr().has() && bodyPr->get_anchorCtr().value ? 3 : 0);
}

using Inherited = std::array<const pml::C_CT_Shape*, 2>;

const dml::C_CT_TextBodyProperties* BodyPropertiesOf(const pml::C_CT_Shape* sp)
{
    return sp && sp->get_txBody() ? sp->get_txBody()->get_bodyPr() : nullptr;
}

// The nearest of a shape's own body properties and its placeholders' that gives what `gives`
// asks; null when none does.
template <class Gives>
const dml::C_CT_TextBodyProperties* NearestBodyProperties(const dml::C_CT_TextBody* body, const Inherited& inherited,
                                                          Gives&& gives)
{
    if (const auto* own = body ? body->get_bodyPr() : nullptr; own && gives(*own))
        return own;
    for (const pml::C_CT_Shape* sp : inherited)
        if (const auto* bodyPr = BodyPropertiesOf(sp); bodyPr && gives(*bodyPr))
            return bodyPr;
    return nullptr;
}

class Importer {
public:
    Importer(CPDoc* doc, pkgzip::PackagePtr package)
        : doc(doc), package(std::move(package)), io(msox::create_ioscope()),
          shapes(std::make_unique<ShapeGeometry>(io))
    {
    }
    ~Importer()
    {
        shapes.reset();
        if (io)
            io->destroy();
    }
    Importer(const Importer&) = delete;
    Importer& operator=(const Importer&) = delete;

    Result Run();

private:
    struct MasterInfo {
        CPMasterSlide* slide = nullptr;
        const pml::C_CT_SlideMaster* element = nullptr;
        std::unique_ptr<PartColours> colours; // its theme through its colour map
    };

    void ImportMaster(pkgzip::Part* part);
    // Why the slide was left out (null: it was read).
    const char* ImportSlide(std::uint32_t id, pkgzip::Part* part);
    void ImportTree(CPSlide* slide, const pml::C_CT_GroupShape* tree, const GroupMap& map,
                    const pml::C_CT_GroupShape* layoutTree, const pml::C_CT_GroupShape* masterTree,
                    std::vector<CPSlideObject*>* made);
    void MarkPlaceholder(CPSlide* slide, const pml::C_CT_Placeholder* ph, CPSlideObject* object);
    // A slide's date, slide number, footer or picture placeholder holds what it was (see
    // kKeptPlaceholderType); every slide placeholder keeps its index and size. Those of masters
    // and layouts are left alone.
    // `filled`: the object is the picture, chart or object filling the placeholder, which keeps
    // any type.
    void KeepPlaceholder(const pml::C_CT_Placeholder* ph, CPSlideObject* object, bool filled = false);
    CPSlideObject* ImportShape(CPSlide* slide, const pml::C_CT_Shape* sp, const GroupMap& map,
                               const pml::C_CT_GroupShape* layoutTree, const pml::C_CT_GroupShape* masterTree);
    // `inherited`: the placeholders of the layout and the master a slide's placeholder inherits
    // its shape and body properties from, nearest first (either may be null). `placeholder`: the
    // text's margins are its styles' alone (see ReadTextBody).
    CPSlideObject* MakeShape(CPSlide* slide, const dml::C_CT_ShapeProperties* spPr, const dml::C_CT_TextBody* body,
                             const Box& box, bool textBox, const InheritedStyles& styles,
                             const dml::C_CT_ShapeStyle* style = nullptr, const Inherited& inherited = {},
                             bool placeholder = false);
    // An auto-grow box grown to hold its text laid out in its width (any width where it does not
    // wrap), from the edge its text anchor holds; never shrunk.
    void GrowToText(CPSlideObject& object, bool wraps);
    std::unique_ptr<CPTextDraw> growMeasure;
    CPSlideObject* ImportFrame(CPSlide* slide, const pml::C_CT_GraphicalObjectFrame* frame, const GroupMap& map);
    CPSlideObject* ImportTable(CPSlide* slide, const dml::C_CT_Table* table, Box box, const GroupMap& map);
    CPSlideObject* ImportDiagram(CPSlide* slide, Box box, const GroupMap& map);
    CPSlideObject* ImportObject(CPSlide* slide, const pml::C_CT_OleObject* ole, Box box, const GroupMap& map);
    CPSlideObject* ImportChart(CPSlide* slide, const ch::C_CT_RelId* ref, const pml::C_CT_GraphicalObjectFrame* frame,
                               Box box, const GroupMap& map);
    CPSlideObject* PictureFromPart(CPSlide* slide, std::u16string_view relId, Box box, const GroupMap& map,
                                   const dml::C_CT_Transform2D* rotation = nullptr);
    // The picture the part names by relationship, put in the document's picture pool: its id, or
    // 0 when there is none.
    LONG PoolPicture(pkgzip::Part* from, std::u16string_view relId, LONG* width, LONG* height);
    void ReadChartAreaPicture(const ch::C_CT_ChartSpace* space, pkgzip::Part* chartPart, IQVChart* chart);
    // The background of a master, layout or slide read from its part: a colour, a linear
    // gradient or a picture.
    void ReadPartBackground(const pml::C_CT_CommonSlideData* cSld, CPSlide& slide, pkgzip::Part* part);
    // The VML drawing part of the part being read and the relationship id of the picture its
    // shape of that spid shows; no part when there is none.
    std::pair<pkgzip::Part*, std::u16string> VmlPicture(std::u16string_view spid);
    // A shape's picture fill, stretched or tiled, from the part being read.
    void ReadPictureFill(const dml::C_CT_ShapeProperties* spPr, CPSlideObject& object);
    void ImportDiagramTree(CPSlide* slide, const dig::C_CT_GroupShape* tree, const Box& frame,
                           std::vector<CPSlideObject*>& made, int depth);
    CPSlideObject* ImportConnector(CPSlide* slide, const pml::C_CT_Connector* c, const GroupMap& map);
    // Glues the connectors of the tree just read to the sites of the shapes their ends name.
    void GlueConnectors();
    void Remember(const dml::C_CT_NonVisualDrawingProps* c, CPSlideObject* o)
    {
        if (c && c->get_id().has())
            elementIds.emplace(c->get_id().value, o);
        // The shape's click and pointer-over actions, kept for the save.
        std::vector<CPClickLink> links;
        for (const bool hover : {false, true})
            if (const dml::C_CT_Hyperlink* h = !c ? nullptr : hover ? c->get_hlinkHover() : c->get_hlinkClick()) {
                CPClickLink link;
                if (ReadLink(*h, hover, link, o))
                    links.push_back(std::move(link));
            }
        if (o && !links.empty())
            o->SetClickLinks(std::move(links));
    }
    // A click or pointer-over element of the part being read: its outside target as the part's
    // relationship gives it, the slide it jumps to, its action. False when it leads nowhere.
    bool ReadLink(const dml::C_CT_Hyperlink& h, bool hover, CPClickLink& link, CPSlideObject* holder)
    {
        link.hover = hover;
        ReadClickLink(h, link);
        const std::u16string id = h.get_id().has() ? h.get_id().value : std::u16string();
        if (const pkgzip::Relationship* r = !id.empty() && currentPart ? currentPart->relationships().by_id(id) : nullptr) {
            if (r->mode() == pkgzip::target_mode::external) {
                link.target = r->target_uri().str();
                doc->LinkTargets().Remember(u"hyperlink", link.target, link.target);
            } else if (pkgzip::Part* to = r->target_part(); to && holder && r->type().str() == RelType(u"slide")) {
                auto at = std::find(jumpParts.begin(), jumpParts.end(), to);
                if (at == jumpParts.end())
                    at = jumpParts.insert(jumpParts.end(), to);
                link.slideId = kPendingJump + std::uint32_t(at - jumpParts.begin());
                jumpHolders.insert(holder);
            }
        }
        // Playing the shape's media: the presentation keeps no media, so there is nothing to play.
        if (link.action.rfind(u"ppaction://media", 0) == 0)
            return false;
        return !link.target.empty() || link.slideId || !link.action.empty();
    }
    CPSlideObject* ImportPicture(CPSlide* slide, const pml::C_CT_Picture* pic, const GroupMap& map,
                                 const pml::C_CT_GroupShape* layoutTree, const pml::C_CT_GroupShape* masterTree);
    void ImportNotes(CPSlide* slide, pkgzip::Part* slidePart);
    // The package's reason for a part read despite a wrong checksum, without the part's name
    // ("is damaged in the package (…)"); empty for a sound part.
    std::string DamageOf(const pkgzip::Part* part) const;

    CPDoc* doc;
    pkgzip::PackagePtr package;
    xmlbind::impl::IOSCOPE* io;
    std::unique_ptr<ShapeGeometry> shapes; // made over io, so gone before it
    std::map<pkgzip::Part*, MasterInfo> masters;
    std::map<pkgzip::Part*, const pml::C_CT_SlideLayout*> layouts;
    std::map<pkgzip::Part*, CPMasterSlide*> layoutMasters;
    std::map<pkgzip::Part*, std::unique_ptr<PartColours>> layoutColours; // layouts with a map of their own
    const PartColours* currentColours = nullptr; // what the part being read resolves its colours against
    std::map<std::u16string, const dml::C_CT_TableStyle*> tableStyles; // by style id
    std::set<std::uint32_t> slideIds;
    // Jumps to slides, read before the slide they lead to may exist: the link holds
    // kPendingJump + the index of its target part until the slides are read.
    static constexpr std::uint32_t kPendingJump = 0x80000000u;
    std::vector<pkgzip::Part*> jumpParts;
    std::set<CPSlideObject*> jumpHolders;
    std::map<pkgzip::Part*, std::uint32_t> slideIdsByPart; // the slide each slide part became
    void ResolveJumps();
    std::vector<std::u16string> leftOutDamaged; // slides left out whose checksum is wrong too
    // Media parts already in the picture pool: their id, width and height. A picture used on
    // many slides is read, decoded and held once (and printed once).
    std::map<pkgzip::Part*, std::array<LONG, 3>> pooledMedia;
    pkgzip::Part* currentPart = nullptr; // the slide part whose tree is read
    std::uint32_t diagramsSeen = 0;      // diagram frames of that part so far
    std::uint32_t slideNumber = 0;       // its place in the slide list, 0 for a master or layout
    // Objects whose parts could not be read and were left out, each with where and why.
    std::vector<std::string> partsLeftOut;
    void NoteLeftOut(const char* what, const pkgzip::Part* part, const std::string& why);
    void NoteExternalLinks();
    bool skipPlaceholders = false;
    CPMasterSlide* placeholderMaster = nullptr; // whose placeholders the master tree being read gives
    std::map<const pml::C_CT_SlideMaster*, ThemeFonts> masterFonts;
    const ThemeFonts* currentFonts = nullptr; // the faces of the master whose tree or slide is read
    std::map<std::uint32_t, CPSlideObject*> elementIds; // the objects of the tree being read, by element id
    std::vector<std::pair<CPSlideObject*, const pml::C_CT_Connector*>> connectors; // to glue after the tree
    const pml::C_CT_SlideMaster* currentMaster = nullptr; // whose text styles slide text takes
    dgxio::ScopeRef vmlScope;              // the VML drawing last read, for objects' pictures
    pkgzip::Part* vmlScopePart = nullptr;
    dgxio::VML* vml = nullptr;
};

// DrawingML turns clockwise in 60000ths of a degree, as the drawing server does in degrees.
void ReadRotation(const dml::C_CT_Transform2D* xfrm, CPSlideObject& object)
{
    // The file turns clockwise, the drawings counter-clockwise (as the binary format's filter
    // reads them): 30 degrees in the file are -30 here.
    if (xfrm && xfrm->get_rot().has() && xfrm->get_rot().value % 21600000 != 0)
        object.SetRotationWithUndo(float(-double(xfrm->get_rot().value % 21600000) / 60000.0));
}

// A flipped shape keeps its box with the flipped sides swapped, as the drawings store a mirror.
void ReadFlips(const dml::C_CT_Transform2D* xfrm, CPSlideObject& object)
{
    const bool h = xfrm && xfrm->get_flipH().has() && xfrm->get_flipH().value;
    const bool v = xfrm && xfrm->get_flipV().has() && xfrm->get_flipV().value;
    CPRectF box;
    if ((!h && !v) || !object.GetBoundingRect(box))
        return;
    if (h)
        std::swap(box.left, box.right);
    if (v)
        std::swap(box.top, box.bottom);
    object.SetBox(box);
}

// A picture's opacity (16.16) as its fixed alpha changes leave it, each a share of what the one
// before left; none at full opacity.
std::optional<LONG_PTR> BlipOpacity(const dml::C_CT_Blip* blip)
{
    double alpha = 1;
    for (std::uint32_t i = 0; blip && i < blip->count(); ++i)
        if (const auto* fix = blip->alphaModFix_at(i); fix && fix->get_amt().has())
            alpha *= std::clamp(fix->get_amt().value.fraction, 0.0, 1.0);
    if (alpha >= 0.9995)
        return std::nullopt;
    return LONG_PTR(std::lround(alpha * 65536.0));
}

// A theme colour as the drawing's 0x00BBGGRR; none for forms other than RGB and system colours.
std::optional<DWORD> ThemeColour(const dml::C_CT_Color* c)
{
    std::uint32_t rgb = 0;
    if (const auto* v = c ? c->get_srgbClr() : nullptr; v && v->get_val().has())
        rgb = v->get_val().value;
    else if (const auto* sys = c ? c->get_sysClr() : nullptr; sys && sys->get_lastClr().has())
        rgb = sys->get_lastClr().value;
    else
        return std::nullopt;
    return DWORD(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
}

// The master's colour scheme from its theme through its colour map: background, text, second
// background and second text, then the first four accents. A missing theme, or colour, leaves
// the scheme's own.
void ReadTheme(const dml::C_CT_OfficeStyleSheet* theme, const dml::C_CT_ColorMapping* map, CPSlide& master)
{
    const auto* scheme = theme && theme->get_themeElements() ? theme->get_themeElements()->get_clrScheme() : nullptr;
    if (!scheme)
        return;
    // ST_ColorSchemeIndex positions: dk1 1, lt1 2, dk2 3, lt2 4, accent1-6 5-10, hlink 11, folHlink 12.
    auto colourAt = [&](std::uint32_t index) -> const dml::C_CT_Color* {
        switch (index) {
        case 1: return scheme->get_dk1();
        case 2: return scheme->get_lt1();
        case 3: return scheme->get_dk2();
        case 4: return scheme->get_lt2();
        case 5: return scheme->get_accent1();
        case 6: return scheme->get_accent2();
        case 7: return scheme->get_accent3();
        case 8: return scheme->get_accent4();
        case 9: return scheme->get_accent5();
        case 10: return scheme->get_accent6();
        case 11: return scheme->get_hlink();
        case 12: return scheme->get_folHlink();
        default: return nullptr;
        }
    };
    auto mapped = [](const dml::C_CT_ColorMapping* m, xmlbind::opt_u32 (dml::C_CT_ColorMapping::*get)() const,
                     std::uint32_t fallback) { return m && (m->*get)().has() ? (m->*get)().value : fallback; };
    const std::uint32_t slots[8] = {mapped(map, &dml::C_CT_ColorMapping::get_bg1, 2), mapped(map, &dml::C_CT_ColorMapping::get_tx1, 1),
                                    mapped(map, &dml::C_CT_ColorMapping::get_bg2, 4), mapped(map, &dml::C_CT_ColorMapping::get_tx2, 3),
                                    5, 6, 7, 8};
    for (int i = 0; i < 8; ++i)
        if (const std::optional<DWORD> c = ThemeColour(colourAt(slots[i])))
            master.ColorScheme().SetColor(i, *c);
}

CPRectF ToPoints(const Box& b)
{
    const double k = double(kEmuPerPoint);
    return {float(b.x / k), float(b.y / k), float((b.x + b.w) / k), float((b.y + b.h) / k)};
}

Result Importer::Run()
{
    Result r;
    if (!io) {
        r.reason = "no parsing scope";
        return r;
    }
    pkgzip::Part* main = FirstTarget(package->relationships(), u"officeDocument");
    if (!main) {
        r.reason = "the package has no presentation part";
        return r;
    }
    const auto* pres = static_cast<const pml::C_CT_Presentation*>(ParsePart(io, main, pml::C_CT_Presentation::k_type_id));
    if (!pres) {
        const std::string damage = DamageOf(main);
        r.reason = damage.empty() ? "the presentation part does not parse"
                                  : "the presentation part " + damage + " and does not parse";
        r.part = main->name().str();
        return r;
    }
    doc->SuspendUndo();
    doc->ClearForImport();
    // Table styles are not read: tables are not imported.
    const auto* props = static_cast<const pml::C_CT_PresentationProperties*>(
        ParsePart(io, FirstTarget(main->relationships(), u"presProps"), pml::C_CT_PresentationProperties::k_type_id));
    if (const auto* styles = static_cast<const dml::C_CT_TableStyleList*>(
            ParsePart(io, FirstTarget(main->relationships(), u"tableStyles"), dml::C_CT_TableStyleList::k_type_id)))
        for (std::uint32_t i = 0; i < styles->tblStyle_count(); ++i)
            if (const auto* style = styles->tblStyle_at(i); style && style->get_styleId().has())
                tableStyles.emplace(style->get_styleId().value, style);
    if (const auto* list = pres->get_sldMasterIdLst())
        for (std::uint32_t i = 0; i < list->sldMasterId_count(); ++i)
            if (const auto* e = list->sldMasterId_at(i); e && e->get_rel_id().has())
                if (pkgzip::Part* part = TargetById(main, e->get_rel_id().value); part && !masters.count(part))
                    ImportMaster(part);
    // A slide part listed again is read once, at its first place (each listing decoded and
    // wrote its pictures anew).
    std::set<pkgzip::Part*> listedSlides;
    // A slide left out is named with its place in the list and why, so that the user learns
    // that what is shown or printed is not the whole presentation.
    if (const auto* list = pres->get_sldIdLst())
        for (std::uint32_t i = 0; i < list->sldId_count(); ++i) {
            const auto* e = list->sldId_at(i);
            if (!e || !e->get_rel_id().has())
                continue;
            pkgzip::Part* part = TargetById(main, e->get_rel_id().value);
            const char* why = part ? nullptr : "its relationship names no part of the package";
            if (part && !listedSlides.insert(part).second)
                continue;
            if (part) {
                slideNumber = i + 1;
                why = ImportSlide(e->get_id().value, part);
                slideNumber = 0;
            }
            if (!why)
                continue;
            // A slide whose checksum is wrong too says so: the bytes that do not read are damaged.
            const std::string damage = part ? DamageOf(part) : std::string();
            r.leftOut.push_back("slide " + std::to_string(i + 1) +
                                (part ? " (" + qvwin::ToUtf8(part->name().str()) + ")" : std::string()) + ": " +
                                (damage.empty() ? std::string() : "it " + damage + ", and ") + why);
            if (!damage.empty())
                leftOutDamaged.push_back(part->name().str());
        }
    if (props)
        ApplyShowProperties(props->get_showPr(), doc->SlideShowSettings());
    // Counted before loading ends, which drops the masters no slide uses: a presentation of
    // masters and layouts alone (a template) is a presentation all the same.
    const bool imported = !doc->Slides()->IsEmpty() || !doc->Masters()->IsEmpty();
    const bool finished = doc->FinishLoading();
    if (const auto* sz = pres->get_sldSz(); sz && sz->get_cx().has() && sz->get_cy().has()) {
        CPPageSetupSettings& ps = doc->Settings().pageSetup;
        const int w = EmuToPoints(sz->get_cx().value), h = EmuToPoints(sz->get_cy().value);
        const int kind = sz->get_type().has() ? SizeKindFromType(sz->get_type().value) : 8;
        if (kind != 8) {
            ps.SetSizeKind(kind);
            ps.SetStandardSize(kind, w, h);
            ps.width = w;
            ps.height = h;
        } else if (w > 0 && h > 0) {
            ps.SetSlideWidth(w);
            ps.SetSlideHeight(h);
        }
    }
    doc->ResumeUndo();
    if (!finished) {
        r.reason = "finish loading failed!";
        return r;
    }
    if (!imported) {
        r.reason = "the package holds no slide and no master";
        return r;
    }
    // The parts read despite a wrong checksum, each once (one read again after its bytes were
    // dropped is listed again by the package), but for the slides named as left out.
    for (const std::string& why : package->damaged()) {
        const bool leftOut = std::any_of(leftOutDamaged.begin(), leftOutDamaged.end(), [&](const std::u16string& name) {
            const std::string prefix = qvwin::ToUtf8(name) + " ";
            return why.compare(0, prefix.size(), prefix) == 0;
        });
        if (!leftOut && std::find(r.damaged.begin(), r.damaged.end(), why) == r.damaged.end())
            r.damaged.push_back(why);
    }
    r.partsLeftOut = std::move(partsLeftOut);
    ResolveJumps();
    NoteExternalLinks();
    r.ok = true;
    return r;
}

void Importer::ResolveJumps()
{
    // A jump to a slide that was not read leads nowhere and goes.
    auto resolve = [&](CPClickLink& link) {
        if (link.slideId < kPendingJump)
            return true;
        const std::uint32_t index = link.slideId - kPendingJump;
        auto slide = index < jumpParts.size() ? slideIdsByPart.find(jumpParts[index]) : slideIdsByPart.end();
        link.slideId = slide != slideIdsByPart.end() ? slide->second : 0;
        return link.slideId != 0;
    };
    for (CPSlideObject* holder : jumpHolders) {
        std::vector<CPClickLink> own = holder->ClickLinks();
        std::erase_if(own, [&](CPClickLink& l) { return !resolve(l); });
        holder->SetClickLinks(std::move(own));
        if (CPText* text = holder->GetText()) {
            std::vector<CPTextClickLink> links = text->ClickLinks();
            std::erase_if(links, [&](CPTextClickLink& l) { return !resolve(l.link); });
            text->SetClickLinks(std::move(links));
        }
    }
}

void Importer::NoteExternalLinks()
{
    // Every external relationship the presentation did not take in (a linked picture, video or
    // sound, a shape's or a run's hyperlink: the slides hold none of them) is listed, for the
    // save to name: the saved package has no place for them.
    CQVLinkTargets& links = doc->LinkTargets();
    auto note = [&](pkgzip::Relationships& rels) {
        for (std::size_t i = 0; i < rels.count(); ++i) {
            const pkgzip::Relationship* r = rels.at(i);
            if (!r || r->mode() != pkgzip::target_mode::external)
                continue;
            const std::u16string& type = r->type().str();
            const std::u16string kind = type.substr(type.find_last_of(u'/') + 1);
            if (!links.Kept(kind, r->target_uri().str()))
                links.LeftOut(CQVLinkTargets::KindName(kind), r->target_uri().str());
        }
    };
    note(package->relationships());
    for (pkgzip::Part* part : package->parts())
        note(part->relationships());
}

void Importer::NoteLeftOut(const char* what, const pkgzip::Part* part, const std::string& why)
{
    const std::string where = slideNumber   ? "slide " + std::to_string(slideNumber)
                              : currentPart ? qvwin::ToUtf8(currentPart->name().str())
                                            : std::string("the presentation");
    std::string text = std::string(what) + " on " + where;
    std::string reason = why;
    if (part) {
        const std::string name = qvwin::ToUtf8(part->name().str());
        text += " (" + name + ")";
        // The package's reason names the part again: "it" says it once.
        if (reason.compare(0, name.size() + 1, name + " ") == 0)
            reason = "it" + reason.substr(name.size());
    }
    partsLeftOut.push_back(text + ": " + reason);
}

std::string Importer::DamageOf(const pkgzip::Part* part) const
{
    const std::string prefix = qvwin::ToUtf8(part->name().str()) + " ";
    for (const std::string& why : package->damaged())
        if (why.compare(0, prefix.size(), prefix) == 0)
            return why.substr(prefix.size());
    return {};
}

void Importer::ImportMaster(pkgzip::Part* part)
{
    const auto* element = static_cast<const pml::C_CT_SlideMaster*>(ParsePart(io, part, pml::C_CT_SlideMaster::k_type_id));
    if (!element)
        return;
    CPMasterSlide* master = doc->AppendImportedMaster(-1, 0);
    if (!master)
        return;
    const auto* theme = static_cast<const dml::C_CT_OfficeStyleSheet*>(
        ParsePart(io, FirstTarget(part->relationships(), u"theme"), dml::C_CT_OfficeStyleSheet::k_type_id));
    MasterInfo& info = masters[part];
    info.slide = master;
    info.element = element;
    info.colours = std::make_unique<PartColours>(theme, element->get_clrMap());
    currentColours = info.colours.get();
    ReadTheme(theme, element->get_clrMap(), *master);
    ThemeFonts& fonts = masterFonts[element];
    if (const auto* scheme = theme && theme->get_themeElements() ? theme->get_themeElements()->get_fontScheme() : nullptr) {
        auto latin = [](const dml::C_CT_FontCollection* c) {
            const auto* l = c ? c->get_latin() : nullptr;
            return l && l->get_typeface().has() ? l->get_typeface().value : std::u16string();
        };
        fonts.major = latin(scheme->get_majorFont());
        fonts.minor = latin(scheme->get_minorFont());
    }
    fonts.colours = info.colours.get();
    currentFonts = &fonts;
    ReadPartBackground(element->get_cSld(), *master, part);
    // The master's own drawings show on its slides; its placeholders become the master's.
    skipPlaceholders = true;
    placeholderMaster = master;
    currentMaster = element;
    currentPart = part;
    ImportTree(master, TreeOf(element->get_cSld()), GroupMap{}, nullptr, nullptr, nullptr);
    GlueConnectors();
    skipPlaceholders = false;
    placeholderMaster = nullptr;
    currentMaster = nullptr;
    if (const auto* t = element->get_transition())
        ApplyTransition(t, true, master->Animation());
    // The master's text styles: the centred kinds (6, 5) and the smaller bodies (7, 8) reset,
    // then title, body and other styles, the other style also as the document's default.
    ResetCentredStyle(master->GetTextStyle(6));
    ResetCentredStyle(master->GetTextStyle(5));
    // The default starts as a new document's, without bullets: a .ppt written from it would
    // otherwise take the filter's own default, bulleted.
    if (CPTextStyle* fallback = doc->DefaultTextStyle(); fallback && fallback->LevelCount() == 0)
        fallback->Init(4);
    if (const auto* tx = element->get_txStyles()) {
        ApplyListStyle(doc, tx->get_titleStyle(), master->GetTextStyle(0), &fonts);
        ApplyListStyle(doc, tx->get_bodyStyle(), master->GetTextStyle(1), &fonts);
        ApplyListStyle(doc, tx->get_otherStyle(), doc->DefaultTextStyle(), &fonts);
        ApplyListStyle(doc, tx->get_otherStyle(), master->GetTextStyle(4), &fonts);
        // The body's kerning size (kern, hundredths of a point) stands for all the deck's text:
        // the text records keep none of their own.
        const auto* body = tx->get_bodyStyle();
        const auto* first = body ? body->get_lvl1pPr() : nullptr;
        if (const auto* rPr = first ? first->get_defRPr() : nullptr; rPr && rPr->get_kern().has() && !doc->TextKerning())
            doc->SetTextKerning(WORD(std::clamp<std::int64_t>(rPr->get_kern().value / 5, 0, 0xFFFF)));
    }
    currentFonts = nullptr;
    currentColours = nullptr;
}

const char* Importer::ImportSlide(std::uint32_t id, pkgzip::Part* part)
{
    // A slide that cannot be placed under an imported master is skipped like an unresolved id.
    pkgzip::Part* layoutPart = FirstTarget(part->relationships(), u"slideLayout");
    pkgzip::Part* masterPart = layoutPart ? FirstTarget(layoutPart->relationships(), u"slideMaster") : nullptr;
    auto master = masters.find(masterPart);
    if (master == masters.end())
        return layoutPart ? "its layout's master could not be read" : "it names no layout";
    const auto* element = static_cast<const pml::C_CT_Slide*>(ParsePart(io, part, pml::C_CT_Slide::k_type_id));
    if (!element)
        return "its XML could not be read (damaged, or refused as too large or too deep)";
    auto layoutIt = layouts.find(layoutPart);
    if (layoutIt == layouts.end())
        layoutIt = layouts.emplace(layoutPart, static_cast<const pml::C_CT_SlideLayout*>(
                                                   ParsePart(io, layoutPart, pml::C_CT_SlideLayout::k_type_id)))
                       .first;
    const pml::C_CT_SlideLayout* layout = layoutIt->second;
    // A repeated identifier takes the next free one, so that every slide is kept once.
    while (!slideIds.insert(id).second)
        ++id;
    // A layout or slide with a colour map of its own resolves its colours through it.
    const PartColours* masterColours = master->second.colours.get();
    const PartColours* layoutColoursOf = masterColours;
    if (layout && masterColours) {
        auto& own = layoutColours[layoutPart];
        if (!own && layout->get_clrMapOvr())
            own = masterColours->WithMap(layout->get_clrMapOvr()->get_overrideClrMapping());
        if (own)
            layoutColoursOf = own.get();
    }
    // Each layout becomes a master of its own that follows the slide master.
    CPMasterSlide*& child = layoutMasters[layoutPart];
    if (!child && (child = doc->AppendImportedMaster(master->second.slide->GetId(), 7)) != nullptr && layout) {
        skipPlaceholders = true;
        currentPart = layoutPart;
        currentColours = layoutColoursOf;
        // A layout's own background replaces its master's.
        ReadPartBackground(layout->get_cSld(), *child, layoutPart);
        ImportTree(child, TreeOf(layout->get_cSld()), GroupMap{}, nullptr, nullptr, nullptr);
        GlueConnectors();
        skipPlaceholders = false;
        const bool layoutShowsMaster = !layout->get_showMasterSp().has() || layout->get_showMasterSp().value;
        if (!layoutShowsMaster)
            child->SetMasterFlags(child->GetMasterFlags() & ~1);
    }
    const int masterNumber = child ? child->GetId() : master->second.slide->GetId();
    const bool showMaster = !element->get_showMasterSp().has() || element->get_showMasterSp().value;
    CPNormalSlide* slide = doc->AppendImportedSlide(masterNumber, showMaster ? 7 : 6);
    if (!slide)
        return "the presentation has no room for it";
    slideIdsByPart[part] = std::uint32_t(slide->GetId());
    CPAnimationSettings& anim = slide->Animation();
    anim.flags |= 0x0001;
    anim.speed = 2;
    ApplyTransition(layout ? layout->get_transition() : nullptr, true, anim);
    const bool show = !element->get_show().has() || element->get_show().value;
    ApplyTransition(element->get_transition(), show, anim);
    const pml::C_CT_GroupShape* layoutTree = layout ? TreeOf(layout->get_cSld()) : nullptr;
    const pml::C_CT_GroupShape* masterTree = TreeOf(master->second.element->get_cSld());
    std::unique_ptr<PartColours> slideColours;
    if (masterColours && element->get_clrMapOvr())
        slideColours = masterColours->WithMap(element->get_clrMapOvr()->get_overrideClrMapping());
    currentColours = slideColours ? slideColours.get() : layoutColoursOf;
    ReadPartBackground(element->get_cSld(), *slide, part);
    currentPart = part;
    diagramsSeen = 0;
    currentMaster = master->second.element;
    currentFonts = &masterFonts[currentMaster];
    ImportTree(slide, TreeOf(element->get_cSld()), GroupMap{}, layoutTree, masterTree, nullptr);
    GlueConnectors();
    currentMaster = nullptr;
    currentFonts = nullptr;
    currentColours = nullptr;
    ImportNotes(slide, part);
    return nullptr;
}

void Importer::ImportTree(CPSlide* slide, const pml::C_CT_GroupShape* tree, const GroupMap& map,
                          const pml::C_CT_GroupShape* layoutTree, const pml::C_CT_GroupShape* masterTree,
                          std::vector<CPSlideObject*>* made)
{
    if (!tree)
        return;
    for (std::uint32_t i = 0; i < tree->count(); ++i) {
        switch (tree->kind(i)) {
        case 0: // sp
            if (CPSlideObject* o = ImportShape(slide, tree->sp_at(i), map, layoutTree, masterTree)) {
                const auto* nv = tree->sp_at(i)->get_nvSpPr();
                Remember(nv ? nv->get_cNvPr() : nullptr, o);
                if (made)
                    made->push_back(o);
                else
                    MarkPlaceholder(slide, PlaceholderOf(tree->sp_at(i)), o);
            }
            break;
        case 1: { // grpSp: its children in the slide's coordinates, then grouped
            const auto* group = tree->grpSp_at(i);
            const auto* xfrm = group && group->get_grpSpPr() ? group->get_grpSpPr()->get_xfrm() : nullptr;
            GroupMap inner = map;
            if (xfrm && xfrm->get_off() && xfrm->get_ext() && xfrm->get_chOff() && xfrm->get_chExt()) {
                double x = double(xfrm->get_off()->get_x().value), y = double(xfrm->get_off()->get_y().value);
                double w = double(xfrm->get_ext()->get_cx().value), h = double(xfrm->get_ext()->get_cy().value);
                map.Apply(x, y, w, h);
                const double cw = double(xfrm->get_chExt()->get_cx().value);
                const double ch = double(xfrm->get_chExt()->get_cy().value);
                inner = {x, y, double(xfrm->get_chOff()->get_x().value), double(xfrm->get_chOff()->get_y().value),
                         cw > 0 ? w / cw : 1, ch > 0 ? h / ch : 1};
            }
            std::vector<CPSlideObject*> members;
            ImportTree(slide, group, inner, nullptr, nullptr, &members);
            if (members.size() >= 2) {
                CPSlideObject* g = slide->Group(members);
                // The group turns as one about its centre, its members with it.
                if (g && xfrm && xfrm->get_rot().has() && xfrm->get_rot().value % 21600000 != 0)
                    g->SetRotationWithUndo(float(-double(xfrm->get_rot().value % 21600000) / 60000.0));
                if (g && made)
                    made->push_back(g);
            } else if (made) {
                made->insert(made->end(), members.begin(), members.end());
            }
            break;
        }
        case 3: // cxnSp: a connector (or line) across its box, glued once the tree is read
            if (CPSlideObject* o = ImportConnector(slide, tree->cxnSp_at(i), map)) {
                const auto* nv = tree->cxnSp_at(i)->get_nvCxnSpPr();
                Remember(nv ? nv->get_cNvPr() : nullptr, o);
                if (made)
                    made->push_back(o);
            }
            break;
        case 4: // pic
            if (CPSlideObject* o = ImportPicture(slide, tree->pic_at(i), map, layoutTree, masterTree)) {
                const auto* nv = tree->pic_at(i)->get_nvPicPr();
                Remember(nv ? nv->get_cNvPr() : nullptr, o);
                if (made)
                    made->push_back(o);
            }
            break;
        case 2: // graphicFrame: tables, charts, diagrams and objects
            if (CPSlideObject* o = ImportFrame(slide, tree->graphicFrame_at(i), map)) {
                const auto* nv = tree->graphicFrame_at(i)->get_nvGraphicFramePr();
                Remember(nv ? nv->get_cNvPr() : nullptr, o);
                if (made)
                    made->push_back(o);
                else if (nv && nv->get_nvPr())
                    KeepPlaceholder(nv->get_nvPr()->get_ph(), o, true); // a chart or object filling one
            }
            break;
        default: // content parts
            break;
        }
    }
}

// A slide's title, body and subtitle stay its placeholders: typing goes to the title, and a save
// writes them as placeholders again (they went out as plain text boxes). A group holds none.
void Importer::KeepPlaceholder(const pml::C_CT_Placeholder* ph, CPSlideObject* object, bool filled)
{
    const std::uint32_t type = ph && ph->get_type().has() ? ph->get_type().value : kPhBody;
    if (!ph || !object || placeholderMaster || skipPlaceholders)
        return;
    // The types no text kind stands for (date, slide number, footer, picture, and the content
    // kinds' types for the picture, chart or object filling one).
    if (type == kPhDate || type == kPhSlideNumber || type == kPhFooter || (type >= kPhObject && type <= kPhPicture && type != kPhSlideImage) ||
        (filled && type >= kPhTitle && type <= kPhPicture && type != kPhSlideImage))
        object->SetAttribute(kKeptPlaceholderType, LONG_PTR(type));
    // Every kind keeps its index and size: the index links it to its layout's placeholder.
    if (ph->get_idx().has())
        object->SetAttribute(kKeptPlaceholderIndex, LONG_PTR(ph->get_idx().value));
    if (ph->get_sz().has())
        object->SetAttribute(kKeptPlaceholderSize, LONG_PTR(ph->get_sz().value));
}

void Importer::MarkPlaceholder(CPSlide* slide, const pml::C_CT_Placeholder* ph, CPSlideObject* object)
{
    auto* normal = ph && !placeholderMaster ? dynamic_cast<CPNormalSlide*>(slide) : nullptr;
    if (!normal)
        return;
    const std::uint32_t type = ph->get_type().has() ? ph->get_type().value : kPhBody;
    // Title, body, centred title, subtitle; then object, chart, table, clip art, diagram, media.
    static constexpr int kKinds[] = {0, 13, 14, 15, 16, 0, 0, 0, 0, 19, 20, 21, 22, 23, 24};
    if (type < std::size(kKinds) && kKinds[type] > 0)
        normal->MarkPlaceholder(object, kKinds[type]);
}

CPSlideObject* Importer::ImportShape(CPSlide* slide, const pml::C_CT_Shape* sp, const GroupMap& map,
                                     const pml::C_CT_GroupShape* layoutTree, const pml::C_CT_GroupShape* masterTree)
{
    if (!sp)
        return nullptr;
    const auto* spPr = sp->get_spPr();
    const pml::C_CT_Placeholder* ph = PlaceholderOf(sp);
    if (ph && skipPlaceholders && !placeholderMaster)
        return nullptr;
    if (ph && placeholderMaster) {
        // The master's title, body, subtitle, date, slide number and footer placeholders.
        static constexpr int kKinds[] = {0, 1, 2, 3, 4, 7, 8, 9};
        const std::uint32_t type = ph->get_type().has() ? ph->get_type().value : kPhBody;
        Box box;
        if (type >= std::size(kKinds) || !spPr || !ReadXfrm(spPr->get_xfrm(), box))
            return nullptr;
        const auto* tx = currentMaster ? currentMaster->get_txStyles() : nullptr;
        InheritedStyles styles{!tx                                          ? nullptr
                               : type == kPhTitle || type == kPhCtrTitle ? tx->get_titleStyle()
                               : type <= kPhSubTitle                     ? tx->get_bodyStyle()
                                                                         : tx->get_otherStyle()};
        map.Apply(box.x, box.y, box.w, box.h);
        CPSlideObject* object = MakeShape(slide, spPr, sp->get_txBody(), box, true, styles, sp->get_style(), {}, true);
        if (object && !placeholderMaster->SetPlaceholder(object, kKinds[type])) {
            object->RemoveWithUndo();
            return nullptr;
        }
        return object;
    }
    // The slide asks its layout, by index and then by type; the master is asked by type, for the
    // layout's placeholder when there is one (the master's indexes number other placeholders).
    const pml::C_CT_Shape* layoutPh = FindPlaceholder(layoutTree, ph);
    const pml::C_CT_Placeholder* asked = layoutPh ? PlaceholderOf(layoutPh) : ph;
    const pml::C_CT_Shape* masterPh = FindPlaceholder(masterTree, asked ? asked : ph, false);
    Box box;
    const bool placed = (spPr && ReadXfrm(spPr->get_xfrm(), box)) || BoxOf(layoutPh, box) || BoxOf(masterPh, box);
    if (!placed)
        return nullptr;
    // Text takes the master's title, body or other style, then the master's and the layout's
    // placeholder list styles.
    InheritedStyles styles;
    if (const auto* tx = currentMaster ? currentMaster->get_txStyles() : nullptr) {
        // The date, slide number, footer and header placeholders take the other style, not the
        // body's (whose bullets they would show).
        const std::uint32_t type = ph ? (ph->get_type().has() ? ph->get_type().value : kPhBody) : 0;
        styles.push_back(!ph || (type >= kPhDate && type <= kPhHeader) ? tx->get_otherStyle()
                         : type == kPhTitle || type == kPhCtrTitle       ? tx->get_titleStyle()
                                                                         : tx->get_bodyStyle());
    }
    styles.push_back(ListStyleOf(masterPh));
    styles.push_back(ListStyleOf(layoutPh));
    map.Apply(box.x, box.y, box.w, box.h);
    const auto* nv = sp->get_nvSpPr();
    const bool textBox = nv && nv->get_cNvSpPr() && nv->get_cNvSpPr()->get_txBox().has() && nv->get_cNvSpPr()->get_txBox().value;
    // A text box drawn as a shape of its own (a rounded box, an outline) is that shape.
    const bool ownShape = spPr && (spPr->get_custGeom() || (spPr->get_prstGeom() && spPr->get_prstGeom()->get_prst().has() &&
                                                            spPr->get_prstGeom()->get_prst().value != kPrstRect));
    CPSlideObject* object = MakeShape(slide, spPr, sp->get_txBody(), box, ph || (textBox && !ownShape), styles,
                                      sp->get_style(), {layoutPh, masterPh}, ph != nullptr);
    KeepPlaceholder(ph, object);
    return object;
}

CPSlideObject* Importer::MakeShape(CPSlide* slide, const dml::C_CT_ShapeProperties* spPr, const dml::C_CT_TextBody* body,
                                   const Box& box, bool textBox, const InheritedStyles& styles,
                                   const dml::C_CT_ShapeStyle* style, const Inherited& inherited, bool placeholder)
{
    // Text boxes, and shapes of no geometry, are text objects.
    const bool geometry = spPr && ((spPr->get_prstGeom() && spPr->get_prstGeom()->get_prst().has()) || spPr->get_custGeom());
    const CPRectF rect = ToPoints(box);
    CPSlideObject* object = textBox || !geometry ? slide->NewObject(202, &rect) : shapes->MakeObject(slide, spPr, rect);
    if (!object)
        return nullptr;
    // What nothing gives is neither filled nor outlined (DrawingML's default, not the document's);
    // a placeholder takes its master's and then its layout's properties beneath its own.
    object->SetAttribute(DRAWATTR_FILLED, 0);
    object->SetAttribute(DRAWATTR_LINE_ON, 0);
    const dml::C_CT_ShapeStyle* fontStyle = style;
    for (auto at = inherited.rbegin(); at != inherited.rend(); ++at)
        if (const pml::C_CT_Shape* sp = *at) {
            ReadShapeProperties(sp->get_spPr(), *object, currentColours, sp->get_style());
            ReadTextInsets(BodyPropertiesOf(sp), *object);
            if (!style && sp->get_style())
                fontStyle = sp->get_style();
        }
    ReadShapeProperties(spPr, *object, currentColours, style);
    ReadPictureFill(spPr, *object);
    ReadFlips(spPr ? spPr->get_xfrm() : nullptr, *object);
    ReadRotation(spPr ? spPr->get_xfrm() : nullptr, *object);
    if (body && (object->GetText() || object->EnsureText()) && object->GetText()) {
        ThemeFonts fonts = currentFonts ? *currentFonts : ThemeFonts{};
        fonts.colours = currentColours;
        fonts.links = [this, object](const dml::C_CT_Hyperlink& h, bool hover, CPClickLink& l) {
            return ReadLink(h, hover, l, object);
        };
        ReadTextBody(doc, body, *object->GetText(), styles, &fonts, fontStyle ? fontStyle->get_fontRef() : nullptr,
                     nullptr, placeholder);
    }
    if (const auto* bodyPr = NearestBodyProperties(body, inherited, [](const auto& b) { return b.get_anchor().has(); }))
        object->SetAttribute(0x0087, AnchorTextOf(bodyPr));
    if (body)
        ReadTextInsets(body->get_bodyPr(), *object);
    // ST_TextWrappingType: none 1, square 2; the drawing's text wrap 2 is none.
    const auto* wrapPr = NearestBodyProperties(body, inherited, [](const auto& b) { return b.get_wrap().has(); });
    const bool wraps = !(wrapPr && wrapPr->get_wrap().value == 1);
    if (!wraps)
        object->SetAttribute(0x85, 2);
    // An auto-grow box (spAutoFit, the drawing's "fit shape to text", 0xBE) is as tall as its
    // text: at least, where the faces at hand lay it out taller than the file's box.
    if (const auto* fitPr = NearestBodyProperties(body, inherited, [](const auto& b) {
            return b.get_spAutoFit() || b.get_normAutofit() || b.get_noAutofit();
        });
        fitPr && fitPr->get_spAutoFit() && object->GetText() && !object->GetText()->GetString().empty()) {
        object->SetAttribute(0x0BE, 1);
        GrowToText(*object, wraps);
    }
    return object;
}

void Importer::GrowToText(CPSlideObject& object, bool wraps)
{
    CPRectF box;
    if (!object.GetBoundingRect(box))
        return;
    const bool flippedX = box.right < box.left, flippedY = box.bottom < box.top;
    if (flippedX)
        std::swap(box.left, box.right);
    if (flippedY)
        std::swap(box.top, box.bottom);
    // Insets in points (the drawing's defaults where the file gives none), and the anchor kept.
    float inset[4] = {7.2f, 3.6f, 7.2f, 3.6f};
    LONG_PTR anchor = 0;
    if (IAttributeSet* set = object.GetAttributeSet()) {
        for (int i = 0; i < 4; ++i) {
            LONG_PTR v = -1;
            if (set->GetAttribute(0x81 + i, TRUE, &v) == S_OK && v != -1) {
                const float f = std::bit_cast<float>(std::uint32_t(v));
                if (std::isfinite(f) && f >= 0)
                    inset[i] = f;
            }
        }
        set->GetAttribute(0x87, TRUE, &anchor);
        set->Release();
    }
    // Laid out as the print lays it out: on a printer's context, in the box's width between its
    // insets (unbounded where the text does not wrap).
    if (!growMeasure)
        growMeasure = std::make_unique<CPTextDraw>();
    HDC dc = CreateDCW(u"WINSPOOL", u"PDF", nullptr, nullptr);
    if (!dc)
        dc = CreateCompatibleDC(nullptr);
    if (!dc || !growMeasure->IsReady()) {
        if (dc)
            DeleteDC(dc);
        return;
    }
    const double dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    const double widthPt = std::max(1.0, double(box.right - box.left) - inset[0] - inset[2]);
    const RECT area{0, 0, wraps ? LONG(std::lround(widthPt * dpiX / 72.0)) : 1000000, 1000000};
    const LONG height = growMeasure->DrawObjectText(&object, dc, area, 0);
    DeleteDC(dc);
    // The last paragraph's space after adds nothing: the writer's own fit leaves it out (a box
    // whose last paragraph keeps 6 points after grew by them past the file's and the peers' box).
    double trailing = 0;
    if (const CPText* text = object.GetText()) {
        const LONG last = LONG(text->Length()) - 1;
        for (const ParaRun& run : text->ParaRuns())
            if (run.start <= last && last < run.end && (run.format.mask & kParaSpaceAfter) && run.format.spaceAfter < 0)
                trailing = -double(run.format.spaceAfter) / 8.0; // eighths of a point
    }
    const double need = std::max(0.0, double(height) * 72.0 / dpiY - trailing) + inset[1] + inset[3];
    const double grow = need - double(box.bottom - box.top);
    if (height <= 0 || grow <= 0.5)
        return;
    // The edge the text's anchor holds stays: the top, the bottom, or both move for the middle
    // (1 and 4 middle, 2, 5, 7 and 9 bottom, as the slide object reads the anchor).
    const bool middle = anchor == 1 || anchor == 4;
    const bool bottom = anchor == 2 || anchor == 5 || anchor == 7 || anchor == 9;
    if (middle) {
        box.top -= float(grow / 2);
        box.bottom += float(grow / 2);
    } else if (bottom) {
        box.top -= float(grow);
    } else {
        box.bottom += float(grow);
    }
    if (flippedX)
        std::swap(box.left, box.right);
    if (flippedY)
        std::swap(box.top, box.bottom);
    object.SetBox(box);
}

CPSlideObject* Importer::ImportFrame(CPSlide* slide, const pml::C_CT_GraphicalObjectFrame* frame, const GroupMap& map)
{
    Box box;
    const auto* data = frame && frame->get_graphic() ? frame->get_graphic()->get_graphicData() : nullptr;
    if (!data || !ReadXfrm(frame->get_xfrm(), box))
        return nullptr;
    for (std::uint32_t i = 0; i < data->any_count(); ++i)
        if (const xmlbind::impl::A_CT_base* any = data->any_at(i)) {
            if (const auto* table = any->as<dml::C_CT_Table>())
                return ImportTable(slide, table, box, map);
            if (any->as<dgm::C_CT_RelIds>())
                return ImportDiagram(slide, box, map);
            if (const auto* ole = any->as<pml::C_CT_OleObject>())
                return ImportObject(slide, ole, box, map);
            if (const auto* chart = any->as<ch::C_CT_RelId>())
                return ImportChart(slide, chart, frame, box, map);
        }
    return nullptr;
}

// An embedded object of one of the suite's own classes (its program id looked up in the suite's
// registry, the class its storage names matching) runs again from the storage the package keeps;
// any other shows the picture the file keeps. A linked object shows that picture too and keeps
// its link to the file it names (the file is not opened).
CPSlideObject* Importer::ImportObject(CPSlide* slide, const pml::C_CT_OleObject* ole, Box box, const GroupMap& map)
{
    CPSlideObject* object = nullptr;
    bool linked = false;
    for (std::uint32_t i = 0; i < ole->count(); ++i) {
        linked = linked || ole->link_at(i) != nullptr;
        if (const auto* pic = ole->pic_at(i); pic && !object) {
            const auto* blip = pic->get_blipFill() ? pic->get_blipFill()->get_blip() : nullptr;
            if (blip && blip->get_embed().has())
                object = PictureFromPart(slide, blip->get_embed().value, box, map);
        }
    }
    // Without a picture of its own (the Choice of an AlternateContent, PowerPoint's usual form),
    // the object shows the picture of its VML shape.
    if (!object && ole->get_spid().has())
        if (const auto [vmlPart, relId] = VmlPicture(ole->get_spid().value); vmlPart) {
            LONG w = 0, h = 0;
            if (const LONG id = PoolPicture(vmlPart, relId, &w, &h)) {
                CPSlideObject* picture = slide->InsertPicture(id, w, h, false);
                if (picture) {
                    Box placed = box;
                    map.Apply(placed.x, placed.y, placed.w, placed.h);
                    picture->SetBox(ToPoints(placed));
                    object = picture;
                }
            }
        }
    CLSID clsid{};
    if (linked) {
        // The source is the file a file URL names, else the target as it stands (an address, a
        // share, a relative path): two links never share a name their targets do not share.
        const pkgzip::Relationship* rel =
            ole->get_id().has() && currentPart ? currentPart->relationships().by_id(ole->get_id().value) : nullptr;
        if (!rel || rel->mode() != pkgzip::target_mode::external)
            return object;
        const std::u16string& target = rel->target_uri().str();
        const bool fileUrl = target.size() > 8 && std::equal(target.begin(), target.begin() + 8, u"file:///",
                                                              [](char16_t a, char16_t b) { return (a | 0x20) == b; });
        const std::u16string source = fileUrl ? pkgzip::linked_file(currentPart, ole->get_id().value) : target;
        if (source.empty())
            return object;
        const bool made = !object;
        if (made) {
            Box placed = box;
            map.Apply(placed.x, placed.y, placed.w, placed.h);
            const CPRectF rect = ToPoints(placed);
            object = slide->NewObject(75, &rect);
        }
        const bool known = ole->get_progId().has() && CLSIDFromProgID(ole->get_progId().value.c_str(), &clsid) == S_OK;
        if (object && qvshow::embedded::AddLink(object, slide->Factory(), source, known ? &clsid : nullptr,
                                                         ole->get_progId().has() ? ole->get_progId().value : u"") == S_OK) {
            object->GetOleObject()->SyncItemRect();
            // The link goes back with the target it came from, whatever form the file gave it.
            doc->LinkTargets().Remember(u"oleObject", source, target);
        } else if (made && object) {
            object->RemoveWithUndo();
            object = nullptr;
        }
        return object;
    }
    pkgzip::Part* data = ole->get_id().has() ? TargetById(currentPart, ole->get_id().value) : nullptr;
    xmlbind::stream_ptr stream = data ? data->stream() : nullptr;
    if (!stream)
        return object;
    const auto bytes = stream->content();
    // An object that does not run here stays the picture it shows, and its storage goes back
    // into the package with it on a save.
    auto keep = [&] {
        if (!object)
            return;
        CPKeptObject kept;
        kept.bytes.assign(bytes.begin(), bytes.end());
        kept.progId = ole->get_progId().has() ? ole->get_progId().value : u"";
        kept.name = ole->get_name().has() ? ole->get_name().value : u"";
        kept.showAsIcon = ole->get_showAsIcon().has() && ole->get_showAsIcon().value;
        doc->KeptObjects().Keep(object->GetId(), std::move(kept));
    };
    if (!ole->get_progId().has() || CLSIDFromProgID(ole->get_progId().value.c_str(), &clsid) != S_OK) {
        keep();
        return object;
    }
    IStorage* storage = StorageFromBytes(std::span<const BYTE>(bytes.data(), bytes.size()));
    if (!storage) {
        keep();
        return object;
    }
    const bool made = !object;
    if (made) {
        map.Apply(box.x, box.y, box.w, box.h);
        const CPRectF rect = ToPoints(box);
        object = slide->NewObject(75, &rect);
    }
    const bool running = object && qvshow::embedded::Add(object, slide->Factory(), &clsid, 1, storage) == S_OK;
    storage->Release();
    if (running) {
        object->GetOleObject()->SyncItemRect();
    } else if (made && object) {
        object->RemoveWithUndo();
        object = nullptr;
    } else {
        keep();
    }
    return object;
}

// A chart part becomes a chart object of the chart server in a picture frame of the frame's box,
// its data sheet filled from the series. A part that does not load, a chart server that is not
// there or a part holding no chart the server can show leaves the frame out.
CPSlideObject* Importer::ImportChart(CPSlide* slide, const ch::C_CT_RelId* ref, const pml::C_CT_GraphicalObjectFrame* frame,
                                     Box box, const GroupMap& map)
{
    pkgzip::Part* target = ref->get_id().has() ? TargetById(currentPart, ref->get_id().value) : nullptr;
    std::string why;
    auto* space = static_cast<ch::C_CT_ChartSpace*>(ParsePart(io, target, ch::C_CT_ChartSpace::k_type_id, why));
    if (!space) {
        NoteLeftOut("a chart", target, target ? why : std::string("its relationship names no part of the package"));
        return nullptr;
    }
    map.Apply(box.x, box.y, box.w, box.h);
    const CPRectF rect = ToPoints(box);
    CPSlideObject* holder = slide->NewObject(75, &rect);
    if (!holder)
        return nullptr;
    auto* object = qvshow::embedded::Add(holder, slide->Factory(), &CLSID_QVChart, 0, nullptr) == S_OK
                       ? dynamic_cast<CPChartObject*>(holder->GetOleObject())
                       : nullptr;
    IQVChart* chart = object ? object->Chart() : nullptr;
    CPOOXMLChart bridge(space, io, currentColours, currentFonts ? currentFonts->minor : std::u16string());
    std::string unshown;
    const bool read = chart && bridge.Import(chart);
    for (const std::string& what : bridge.left_out())
        unshown += (unshown.empty() ? "" : "; ") + what;
    if (!read) {
        holder->RemoveWithUndo();
        if (chart)
            NoteLeftOut("a chart", target, unshown.empty() ? std::string("it holds no chart the chart server can show") : unshown);
        return nullptr;
    }
    if (!unshown.empty())
        NoteLeftOut("part of a chart", target, unshown);
    ReadChartAreaPicture(space, target, chart);
    // Sized after the part is read: the chart lays itself out anew for its size, with the
    // part's text sizes known (laid out before, its labels' room was that of the default size).
    {
        float width = rect.right - rect.left, height = rect.bottom - rect.top;
        chart->SetWidth(TWIPS, &width);
        chart->SetHeight(TWIPS, &height);
        // The picture is drawn at the object's extent: left at the control's default, a chart
        // of another shape was drawn squeezed into it and its text spread apart.
        IOleObject* ole = nullptr;
        if (SUCCEEDED(chart->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole))) && ole) {
            SIZEL extent{LONG(std::lround(double(width) * 2540.0 / 72.0)), LONG(std::lround(double(height) * 2540.0 / 72.0))};
            ole->SetExtent(DVASPECT_CONTENT, &extent);
            ole->Release();
        }
    }
    // The item's storage takes the chart as read, so that copies and other formats carry it.
    object->Item()->SaveIfDirty();
    object->SyncItemRect();
    object->Item()->RefreshPicture();
    ReadRotation(frame->get_xfrm(), *holder);
    return holder;
}

// Whether a diagram's drawing holds a shape, in groups too.
bool HoldsShapes(const dig::C_CT_GroupShape* tree, int depth)
{
    if (!tree || depth > 32)
        return false;
    for (std::uint32_t i = 0; i < tree->count(); ++i)
        if (tree->kind(i) == 1 ? HoldsShapes(tree->grpSp_at(i), depth + 1) : tree->sp_at(i) != nullptr)
            return true;
    return false;
}

// A diagram shows the shapes of its drawing part, placed from the frame's corner, over a
// background of the frame's size, all in one group. The drawing parts of a slide are taken in
// the order of its diagram frames.
CPSlideObject* Importer::ImportDiagram(CPSlide* slide, Box box, const GroupMap& map)
{
    const std::u16string type = u"http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";
    pkgzip::Part* drawingPart = nullptr;
    std::uint32_t seen = 0;
    for (std::size_t i = 0; currentPart && i < currentPart->relationships().count() && !drawingPart; ++i)
        if (auto* r = currentPart->relationships().at(i);
            r && r->mode() == pkgzip::target_mode::internal && r->type().str() == type && seen++ == diagramsSeen)
            drawingPart = r->target_part();
    ++diagramsSeen;
    std::string why;
    const auto* drawing =
        static_cast<const dig::C_CT_Drawing*>(ParsePart(io, drawingPart, dig::C_CT_Drawing::k_type_id, why));
    // Only the drawing part shows a diagram (its layout is not laid out here): one whose bytes
    // or XML are damaged leaves the diagram's shapes out; without one, or with one of no shapes
    // (as some writers leave it), the diagram is not shown at all, and the open says so.
    if (drawingPart && !drawing) {
        NoteLeftOut("a diagram", drawingPart, why);
    } else if (!drawing || !HoldsShapes(drawing->get_spTree(), 0)) {
        NoteLeftOut("a diagram", nullptr, "its file holds no drawing of it");
        return nullptr;
    }
    Box frame = box;
    map.Apply(frame.x, frame.y, frame.w, frame.h);
    const CPRectF rect = ToPoints(frame);
    std::vector<CPSlideObject*> made;
    if (CPSlideObject* background = slide->NewObject(1, &rect)) {
        background->SetAttribute(DRAWATTR_FILLED, 0);
        background->SetAttribute(DRAWATTR_LINE_ON, 0);
        made.push_back(background);
    }
    if (drawing) {
        // The drawing's shapes name their pictures by the drawing part's relationships.
        pkgzip::Part* const slidePart = currentPart;
        currentPart = drawingPart;
        ImportDiagramTree(slide, drawing->get_spTree(), frame, made, 0);
        currentPart = slidePart;
    }
    if (made.size() >= 2)
        return slide->Group(made);
    return made.empty() ? nullptr : made.front();
}

void Importer::ImportDiagramTree(CPSlide* slide, const dig::C_CT_GroupShape* tree, const Box& frame,
                                 std::vector<CPSlideObject*>& made, int depth)
{
    if (!tree || depth > 32)
        return;
    // The drawing's coordinates start at the frame's corner, at the frame's scale.
    for (std::uint32_t i = 0; i < tree->count(); ++i) {
        if (tree->kind(i) == 1) {
            ImportDiagramTree(slide, tree->grpSp_at(i), frame, made, depth + 1);
            continue;
        }
        const auto* sp = tree->sp_at(i);
        Box box;
        if (!sp || !sp->get_spPr() || !ReadXfrm(sp->get_spPr()->get_xfrm(), box))
            continue;
        box.x += frame.x;
        box.y += frame.y;
        // The drawing places a shape's text in a box of its own (txXfrm), where the diagram's
        // layout put it, not in the shape's text rectangle: its words go in a text object of
        // that box above the shape (no fill, outline or shadow of the style's). The box turns
        // with the shape and then by its own rot: a box turned back against a shape turned 90
        // degrees stands upright (in the shape's turn its lines ran down the page, broken into
        // pieces of a few letters by the box's narrow side).
        Box text;
        const auto* xfrm = sp->get_spPr()->get_xfrm();
        const auto* textXfrm = sp->get_txXfrm();
        const std::int64_t shapeTurn = xfrm && xfrm->get_rot().has() ? xfrm->get_rot().value : 0;
        const std::int64_t textTurn = textXfrm && textXfrm->get_rot().has() ? textXfrm->get_rot().value : 0;
        const bool ownBox = sp->get_txBody() && ReadXfrm(textXfrm, text) &&
                            (textTurn % 21600000 != 0 || text.x + frame.x != box.x || text.y + frame.y != box.y ||
                             text.w != box.w || text.h != box.h);
        if (CPSlideObject* o = MakeShape(slide, sp->get_spPr(), ownBox ? nullptr : sp->get_txBody(), box, false, {},
                                         sp->get_style()))
            made.push_back(o);
        if (!ownBox)
            continue;
        text.x += frame.x;
        text.y += frame.y;
        if (CPSlideObject* o = MakeShape(slide, nullptr, sp->get_txBody(), text, true, {}, sp->get_style())) {
            o->SetAttribute(DRAWATTR_FILLED, 0);
            o->SetAttribute(DRAWATTR_LINE_ON, 0);
            o->SetAttribute(574, 0); // shadow off
            // Turned clockwise in the file, counter-clockwise in the drawings (ReadRotation).
            const std::int64_t turn = ((shapeTurn + textTurn) % 21600000 + 21600000) % 21600000;
            if (turn != 0)
                o->SetRotationWithUndo(float(-double(turn) / 60000.0));
            made.push_back(o);
        }
    }
}

// A table becomes a group of one text box per grid cell (the document has no table object):
// spans widen their origin cell, merged-over cells add nothing.
CPSlideObject* Importer::ImportTable(CPSlide* slide, const dml::C_CT_Table* table, Box box, const GroupMap& map)
{
    constexpr double kDefaultLine = 10.0 * double(kEmuPerPoint);
    std::vector<double> xs{box.x}, ys{box.y};
    if (const auto* grid = table->get_tblGrid())
        for (std::uint32_t c = 0; c < grid->gridCol_count(); ++c) {
            const auto* col = grid->gridCol_at(c);
            xs.push_back(xs.back() + (col && col->get_w().has() ? double(col->get_w().value) : kDefaultLine));
        }
    for (std::uint32_t r = 0; r < table->tr_count(); ++r) {
        const auto* row = table->tr_at(r);
        ys.push_back(ys.back() + (row && row->get_h().has() ? double(row->get_h().value) : kDefaultLine));
    }
    const size_t cols = xs.size() - 1, rows = ys.size() - 1;
    // The table style and which of its parts apply.
    const dml::C_CT_TableStyle* style = nullptr;
    bool firstRow = false, lastRow = false, firstCol = false, lastCol = false, bandRow = false, bandCol = false;
    if (const auto* pr = table->get_tblPr()) {
        auto flag = [](const xmlbind::opt_bool& v) { return v.has() && v.value; };
        firstRow = flag(pr->get_firstRow()), lastRow = flag(pr->get_lastRow()), firstCol = flag(pr->get_firstCol());
        lastCol = flag(pr->get_lastCol()), bandRow = flag(pr->get_bandRow()), bandCol = flag(pr->get_bandCol());
        if (pr->get_tableStyle()) {
            style = pr->get_tableStyle();
        } else if (const auto* id = pr->get_tableStyleId(); id && id->get_value().has()) {
            auto found = tableStyles.find(id->get_value().value);
            style = found == tableStyles.end() ? nullptr : found->second;
        }
    }
    // Parts weakest first: the whole table, row bands, column bands, first and last column,
    // first and last row.
    auto partsOf = [&](size_t r, size_t c) {
        std::vector<const dml::C_CT_TablePartStyle*> parts;
        if (!style)
            return parts;
        parts.push_back(style->get_wholeTbl());
        const size_t firstBandRow = firstRow ? 1 : 0, endBandRow = lastRow && rows > 0 ? rows - 1 : rows;
        if (bandRow && r >= firstBandRow && r < endBandRow)
            parts.push_back((r - firstBandRow) % 2 == 0 ? style->get_band1H() : style->get_band2H());
        const size_t firstBandCol = firstCol ? 1 : 0, endBandCol = lastCol && cols > 0 ? cols - 1 : cols;
        if (bandCol && c >= firstBandCol && c < endBandCol)
            parts.push_back((c - firstBandCol) % 2 == 0 ? style->get_band1V() : style->get_band2V());
        if (firstCol && c == 0)
            parts.push_back(style->get_firstCol());
        if (lastCol && c + 1 == cols)
            parts.push_back(style->get_lastCol());
        if (firstRow && r == 0)
            parts.push_back(style->get_firstRow());
        if (lastRow && r + 1 == rows)
            parts.push_back(style->get_lastRow());
        return parts;
    };
    // Cells' text is measured at a printer's resolution, on a context of its own: on a screen's,
    // letters' widths rounded to whole pixels wrapped lines a word earlier than the print does,
    // and a row grown by the extra line pushed the table's last words past the slide's foot.
    CPTextDraw measure;
    CPRichCtrlHelper faces(nullptr);
    faces.SetContext(doc ? doc->FontTable() : nullptr, slide);
    HDC measureDc = CreateDCW(u"WINSPOOL", u"PDF", nullptr, nullptr);
    if (!measureDc)
        measureDc = CreateCompatibleDC(nullptr);
    const double dpiX = measureDc ? std::max(1, GetDeviceCaps(measureDc, LOGPIXELSX)) : 96;
    const double dpiY = measureDc ? std::max(1, GetDeviceCaps(measureDc, LOGPIXELSY)) : 96;
    std::vector<CPSlideObject*> cells;
    struct Placed {
        CPSlideObject* object;
        size_t r, c, span, rowSpan;
    };
    std::vector<Placed> placed;
    ThemeFonts cellFonts = currentFonts ? *currentFonts : ThemeFonts{};
    cellFonts.colours = currentColours;
    // The grid position's origin cell (the cell a span or merge covers it with), as (row, column).
    std::vector<std::pair<size_t, size_t>> origin(rows * cols, {SIZE_MAX, SIZE_MAX});
    for (size_t r = 0; r < rows; ++r) {
        const auto* row = table->tr_at(std::uint32_t(r));
        for (size_t c = 0; row && c < row->tc_count() && c < cols; ++c) {
            const auto* tc = row->tc_at(std::uint32_t(c));
            if (!tc || (tc->get_hMerge().has() && tc->get_hMerge().value) || (tc->get_vMerge().has() && tc->get_vMerge().value))
                continue;
            const size_t span = size_t(std::clamp(tc->get_gridSpan().has() ? tc->get_gridSpan().value : 1, 1, int(cols - c)));
            const size_t rowSpan = size_t(std::clamp(tc->get_rowSpan().has() ? tc->get_rowSpan().value : 1, 1, int(rows - r)));
            for (size_t rr = r; rr < r + rowSpan; ++rr)
                for (size_t cc = c; cc < c + span; ++cc)
                    if (origin[rr * cols + cc].first == SIZE_MAX)
                        origin[rr * cols + cc] = {r, c};
            Box cell{xs[c], ys[r], xs[c + span] - xs[c], ys[r + rowSpan] - ys[r]};
            map.Apply(cell.x, cell.y, cell.w, cell.h);
            const CPRectF rect = ToPoints(cell);
            CPSlideObject* object = slide->NewObject(202, &rect);
            if (!object)
                continue;
            if (tc->get_txBody() && (object->GetText() || object->EnsureText()) && object->GetText()) {
                // The part styles' text bold, italic and colour, part over part, under the text's own.
                CPCharFormat partText;
                for (const dml::C_CT_TablePartStyle* part : partsOf(r, c))
                    if (part)
                        OverlayTableTextStyle(part->get_tcTxStyle(), currentColours, partText);
                cellFonts.links = [this, object](const dml::C_CT_Hyperlink& h, bool hover, CPClickLink& l) {
                    return ReadLink(h, hover, l, object);
                };
                ReadTextBody(doc, tc->get_txBody(), *object->GetText(), {}, &cellFonts, nullptr,
                             partText.mask ? &partText : nullptr);
                object->GetText()->faceLines = true;
            }
            ReadCellProperties(tc->get_tcPr(), partsOf(r, c), *object, currentColours);
            ReadCellInsets(tc->get_tcPr(), *object);
            cells.push_back(object);
            placed.push_back({object, r, c, span, rowSpan});
            // A row is at least as tall as its cells' text: the stored height is a minimum (rows
            // of height 0 all lay over one another). Each paragraph counts one line at least; the
            // text laid out in the cell's width between its insets counts the lines it wraps.
            if (rowSpan == 1 && object->GetText()) {
                const auto* tcPr = tc->get_tcPr();
                const double insets = double(tcPr && tcPr->get_marT().has() ? tcPr->get_marT().value : 45720) +
                                      double(tcPr && tcPr->get_marB().has() ? tcPr->get_marB().value : 45720);
                const double sides = double(tcPr && tcPr->get_marL().has() ? tcPr->get_marL().value : 91440) +
                                     double(tcPr && tcPr->get_marR().has() ? tcPr->get_marR().value : 91440);
                const CPText& text = *object->GetText();
                double lines = 0;
                const qvshow::formats::ShownText shown =
                    qvshow::formats::ShowFormats(text, qvshow::formats::SelectTextStyles(slide, doc, text.GetTextType()));
                for (size_t p = 0; p < shown.paragraphs.size(); ++p) {
                    const auto& para = shown.paragraphs[p];
                    // A line as tall as the paragraph's largest run in its face, as the cell
                    // draws it (the first run's size left a line of mixed sizes short).
                    double size = para.fontSize > 0 ? para.fontSize : 18.0;
                    double perEm = CPRichCtrlHelper::kSlideLinePerEm;
                    bool sized = false;
                    for (const auto& run : shown.runs)
                        if (run.end > para.start && run.start < para.end && (!sized || ((run.cf.mask & kCharSize) && run.cf.size > size))) {
                            if (run.cf.mask & kCharSize)
                                size = run.cf.size;
                            perEm = faces.FaceLinePerEm(run.cf);
                            sized = true;
                        }
                    const double line = size * perEm;
                    const auto points = [&](SHORT v) { return v < 0 ? -double(v) / 8.0 : double(v) / 100.0 * line; };
                    lines += (para.pf.mask & kParaLineSpacing) && para.pf.lineSpacing != 0 ? points(para.pf.lineSpacing) : line;
                    // The space between paragraphs (none above the first, none below the last).
                    if (p > 0 && (para.pf.mask & kParaSpaceBefore))
                        lines += points(para.pf.spaceBefore);
                    if (p + 1 < shown.paragraphs.size() && (para.pf.mask & kParaSpaceAfter))
                        lines += points(para.pf.spaceAfter);
                }
                // The text laid out in the cell's width counts the lines it wraps into. The
                // services' lines follow the faces found for the text, not the ones the file
                // names (those found for Arabic are much taller): where the text unwrapped
                // measures taller than the estimate, the wrapped height shrinks by as much.
                if (measureDc && measure.IsReady() && !text.GetString().empty()) {
                    const double widthPt = std::max(1.0, (cell.w - sides) / double(kEmuPerPoint));
                    const RECT area{0, 0, LONG(std::lround(widthPt * dpiX / 72.0)), 100000};
                    const RECT unwrapped{0, 0, 1000000, 100000};
                    const LONG wrapped = measure.DrawObjectText(object, measureDc, area, 0);
                    const LONG whole = wrapped > 0 ? measure.DrawObjectText(object, measureDc, unwrapped, 0) : 0;
                    if (whole > 0 && wrapped > 0) {
                        const double wrappedPt = double(wrapped) * 72.0 / dpiY, wholePt = double(whole) * 72.0 / dpiY;
                        lines = std::max(lines, wrappedPt * std::min(1.0, lines / wholePt));
                    }
                }
                const double need = insets + lines * double(kEmuPerPoint);
                if (const double grow = need - (ys[r + 1] - ys[r]); grow > 0)
                    for (size_t k = r + 1; k < ys.size(); ++k)
                        ys[k] += grow;
            }
        }
    }
    if (measureDc)
        DeleteDC(measureDc);
    // Cells placed before a row above them grew move down with it.
    for (const Placed& p : placed) {
        Box cell{xs[p.c], ys[p.r], xs[p.c + p.span] - xs[p.c], ys[p.r + p.rowSpan] - ys[p.r]};
        map.Apply(cell.x, cell.y, cell.w, cell.h);
        const CPRectF rect = ToPoints(cell);
        p.object->SetBox(rect);
    }
    // Borders: one line a visible segment, the outer edges from their cells, an inner edge between
    // two cells of different origins from the first cell's side and then the second's over it.
    auto visit = [&](size_t r, size_t c, int number, CellBorder& border) {
        const auto [orow, ocol] = origin[r * cols + c];
        if (orow == SIZE_MAX)
            return;
        const auto* tc = table->tr_at(std::uint32_t(orow)) ? table->tr_at(std::uint32_t(orow))->tc_at(std::uint32_t(ocol)) : nullptr;
        ReadCellBorder(tc ? tc->get_tcPr() : nullptr, partsOf(orow, ocol), number, border, currentColours);
    };
    std::vector<CPSlideObject*> borders;
    auto segment = [&](const CellBorder& border, double x1, double y1, double x2, double y2) {
        if (!border.on)
            return;
        Box line{x1, y1, x2 - x1, y2 - y1};
        map.Apply(line.x, line.y, line.w, line.h);
        const CPRectF rect = ToPoints(line);
        if (CPSlideObject* o = slide->NewObject(20, &rect)) {
            ApplyCellBorder(border, *o);
            borders.push_back(o);
        }
    };
    for (size_t r = 0; r < rows && cols > 0; ++r) {
        CellBorder left, right;
        visit(r, 0, 0, left);
        segment(left, xs[0], ys[r], xs[0], ys[r + 1]);
        visit(r, cols - 1, 1, right);
        segment(right, xs[cols], ys[r], xs[cols], ys[r + 1]);
    }
    for (size_t c = 0; c < cols && rows > 0; ++c) {
        CellBorder top, bottom;
        visit(0, c, 2, top);
        segment(top, xs[c], ys[0], xs[c + 1], ys[0]);
        visit(rows - 1, c, 3, bottom);
        segment(bottom, xs[c], ys[rows], xs[c + 1], ys[rows]);
    }
    for (size_t r = 0; r < rows; ++r)
        for (size_t c = 0; c < cols; ++c) {
            if (r >= 1 && origin[r * cols + c] != origin[(r - 1) * cols + c]) {
                CellBorder edge;
                visit(r - 1, c, 3, edge);
                visit(r, c, 2, edge);
                segment(edge, xs[c], ys[r], xs[c + 1], ys[r]);
            }
            if (c >= 1 && origin[r * cols + c] != origin[r * cols + c - 1]) {
                CellBorder edge;
                visit(r, c - 1, 1, edge);
                visit(r, c, 0, edge);
                segment(edge, xs[c], ys[r], xs[c], ys[r + 1]);
            }
        }
    auto together = [&](std::vector<CPSlideObject*>& members) -> CPSlideObject* {
        if (members.size() >= 2)
            return slide->Group(members);
        return members.empty() ? nullptr : members.front();
    };
    CPSlideObject* cellGroup = together(cells);
    CPSlideObject* borderGroup = together(borders);
    if (!cellGroup || !borderGroup)
        return cellGroup ? cellGroup : borderGroup;
    std::vector<CPSlideObject*> both{cellGroup, borderGroup};
    return slide->Group(both);
}

// A connector preset names its connector kind (straight 32, bent 33 to 36, curved 37 to 40); a
// line preset a line; without a preset, a straight connector. Its ends follow the box's flips.
CPSlideObject* Importer::ImportConnector(CPSlide* slide, const pml::C_CT_Connector* c, const GroupMap& map)
{
    const auto* spPr = c ? c->get_spPr() : nullptr;
    Box box;
    if (!spPr || !ReadXfrm(spPr->get_xfrm(), box))
        return nullptr;
    LONG kind = 32;
    if (const auto* geom = spPr->get_prstGeom(); geom && geom->get_prst().has()) {
        const std::uint32_t prst = geom->get_prst().value;
        kind = prst >= kPrstStraightConnector && prst <= kPrstStraightConnector + 8 ? LONG(32 + prst - kPrstStraightConnector)
                                                                                  : ShapeTypeOfPreset(prst);
    }
    map.Apply(box.x, box.y, box.w, box.h);
    const CPRectF rect = ToPoints(box);
    CPSlideObject* object = slide->NewObject(int(kind), &rect);
    if (!object)
        return nullptr;
    ReadShapeProperties(spPr, *object, currentColours, c->get_style());
    IConnector* connector = nullptr;
    if (object->Drawing() &&
        SUCCEEDED(object->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&connector))) &&
        connector) {
        const auto* xfrm = spPr->get_xfrm();
        const bool flipH = xfrm->get_flipH().has() && xfrm->get_flipH().value;
        const bool flipV = xfrm->get_flipV().has() && xfrm->get_flipV().value;
        _tagPoint_i start{flipH ? rect.right : rect.left, flipV ? rect.bottom : rect.top};
        _tagPoint_i end{flipH ? rect.left : rect.right, flipV ? rect.top : rect.bottom};
        connector->SetPoint(0, &start);
        connector->SetPoint(1, &end);
        connector->Release();
        // A turned connector turns its ends (and its route) about its box's centre.
        ReadRotation(xfrm, *object);
        connectors.emplace_back(object, c);
    } else {
        ReadFlips(spPr->get_xfrm(), *object);
        ReadRotation(spPr->get_xfrm(), *object);
    }
    return object;
}

void Importer::GlueConnectors()
{
    for (const auto& [object, element] : connectors) {
        const auto* nv = element->get_nvCxnSpPr() ? element->get_nvCxnSpPr()->get_cNvCxnSpPr() : nullptr;
        IDrawing* drawing = object->Drawing();
        IConnector* connector = nullptr;
        IConnectionAdvise* advise = nullptr;
        if (!nv || !drawing ||
            FAILED(drawing->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&connector))) || !connector)
            continue;
        drawing->QueryInterface(qvcom::uuid_of<IConnectionAdvise>(), reinterpret_cast<void**>(&advise));
        for (LONG end = 0; advise && end < 2; ++end) {
            const dml::C_CT_Connection* cx = end == 0 ? nv->get_stCxn() : nv->get_endCxn();
            if (!cx || (!cx->get_id().has() && !cx->get_idx().has()))
                continue;
            auto target = elementIds.find(cx->get_id().has() ? cx->get_id().value : 0);
            IConnectionSites* sites = nullptr;
            if (target == elementIds.end() || target->second == object || !target->second->Drawing() ||
                FAILED(target->second->Drawing()->QueryInterface(qvcom::uuid_of<IConnectionSites>(),
                                                                 reinterpret_cast<void**>(&sites))) ||
                !sites)
                continue;
            // The drawings number a shape's sites as its file does (a box's top, left, bottom and
            // right middles are 0 to 3 in both).
            LONG count = 0;
            sites->Count(&count);
            const LONG site = cx->get_idx().has() ? LONG(std::min<std::uint32_t>(cx->get_idx().value, 0x7FFFFFFF)) : 0;
            DWORD cookie = 0;
            if (site < count && SUCCEEDED(sites->Connect(site, advise, &cookie)))
                connector->Connect(end, site, sites, cookie);
            sites->Release();
        }
        if (advise)
            advise->Release();
        connector->Release();
    }
    connectors.clear();
    elementIds.clear();
}

CPSlideObject* Importer::ImportPicture(CPSlide* slide, const pml::C_CT_Picture* pic, const GroupMap& map,
                                       const pml::C_CT_GroupShape* layoutTree, const pml::C_CT_GroupShape* masterTree)
{
    Box box;
    const auto* blip = pic && pic->get_blipFill() ? pic->get_blipFill()->get_blip() : nullptr;
    if (!blip || !blip->get_embed().has() || !pic->get_spPr())
        return nullptr;
    // A picture placeholder without a place of its own sits where its layout's (or master's)
    // placeholder is.
    const auto* nv = pic->get_nvPicPr();
    const pml::C_CT_Placeholder* ph = nv && nv->get_nvPr() ? nv->get_nvPr()->get_ph() : nullptr;
    const pml::C_CT_Shape* layoutPh = ph ? FindPlaceholder(layoutTree, ph) : nullptr;
    const pml::C_CT_Placeholder* asked = layoutPh ? PlaceholderOf(layoutPh) : ph;
    if (!ReadXfrm(pic->get_spPr()->get_xfrm(), box) && !BoxOf(layoutPh, box) &&
        !BoxOf(ph ? FindPlaceholder(masterTree, asked ? asked : ph, false) : nullptr, box))
        return nullptr;
    CPSlideObject* object = PictureFromPart(slide, blip->get_embed().value, box, map, pic->get_spPr()->get_xfrm());
    if (!object)
        return nullptr;
    KeepPlaceholder(ph, object, true);
    // The crop (srcRect, shares of the picture) as the drawing's cropFromTop to cropFromRight
    // (16.16); the frame's outline and effects as its shape properties give them.
    if (const auto* crop = pic->get_blipFill()->get_srcRect()) {
        auto put = [&](LONG id, const xmlbind::opt_percent& share) {
            if (share.has() && share.value.fraction != 0)
                object->SetAttribute(id, LONG_PTR(std::int32_t(std::lround(std::clamp(share.value.fraction, -10.0, 1.0) * 65536.0))));
        };
        put(256, crop->get_t());
        put(257, crop->get_b());
        put(258, crop->get_l());
        put(259, crop->get_r());
    }
    // Its fixed alpha changes make the picture see-through (the frame's fill keeps its own).
    if (const std::optional<LONG_PTR> opacity = BlipOpacity(blip))
        object->SetAttribute(DRAWATTR_PICTURE_OPACITY, *opacity);
    object->SetAttribute(DRAWATTR_LINE_ON, 0);
    ReadShapeProperties(pic->get_spPr(), *object, currentColours, pic->get_style());
    // A movie's or sound's picture keeps its media for the save.
    KeepSlideMedia(doc->KeptObjects(), doc->LinkTargets(), object->GetId(), nv ? nv->get_nvPr() : nullptr, currentPart);
    return object;
}

LONG Importer::PoolPicture(pkgzip::Part* from, std::u16string_view relId, LONG* width, LONG* height)
{
    pkgzip::Part* media = from ? TargetById(from, relId) : nullptr;
    if (const auto known = media ? pooledMedia.find(media) : pooledMedia.end(); known != pooledMedia.end()) {
        if (width)
            *width = known->second[1];
        if (height)
            *height = known->second[2];
        return known->second[0];
    }
    // A picture that cannot be had is named, once for each reason, not dropped in silence.
    auto leftOut = [&](const pkgzip::Part* part, const std::string& why) {
        const size_t before = partsLeftOut.size();
        NoteLeftOut("A picture", part, why);
        if (std::find(partsLeftOut.begin(), partsLeftOut.begin() + std::ptrdiff_t(before), partsLeftOut.back()) !=
            partsLeftOut.begin() + std::ptrdiff_t(before))
            partsLeftOut.pop_back();
        return LONG(0);
    };
    if (from && !media && !relId.empty()) {
        const pkgzip::Relationship* rel = from->relationships().by_id(std::u16string(relId));
        if (!rel)
            return leftOut(from, "its relationship " + qvwin::ToUtf8(relId) + " is missing");
        if (rel->mode() != pkgzip::target_mode::internal)
            return 0; // a linked picture stays outside the package
        return leftOut(from, "its part " + qvwin::ToUtf8(rel->target_uri().str()) + " is missing from the package");
    }
    xmlbind::stream_ptr stream = media ? media->stream() : nullptr;
    if (!stream)
        return media ? leftOut(media, package && !package->error().empty() ? package->error() : "its bytes cannot be read")
                     : 0;
    // The picture pool takes files: the part's bytes go through a file of our own, read at once.
    const std::u16string& name = media->name().str();
    const size_t dot = name.find_last_of(u'.');
    std::string ext = dot == std::u16string::npos ? "" : std::string(name.begin() + std::ptrdiff_t(dot), name.end());
    for (char& c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.')
            c = '_';
    // A fresh private folder (0700, under TMPDIR) holds the file, made exclusively: nothing
    // planted under a guessable name is followed, and the folder goes with the file.
    CString windowsFolder;
    if (!CreateTempDir(windowsFolder))
        return 0;
    const std::filesystem::path folder = qvwin::ToLinuxPath(std::u16string_view(windowsFolder.GetString()));
    if (folder.empty())
        return 0;
    const std::filesystem::path file = folder / ("picture" + ext);
    // Made new (never an existing name or a link), and written whole or not used.
    bool written = false;
    const CString windowsFile = windowsFolder + u"\\picture" + CString(std::u16string(ext.begin(), ext.end()).c_str());
    if (HANDLE h = CreateFileW(windowsFile, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        h != INVALID_HANDLE_VALUE) {
        const auto bytes = stream->content();
        size_t done = 0;
        while (done < bytes.size()) {
            DWORD n = 0;
            const DWORD ask = DWORD(std::min<size_t>(bytes.size() - done, 1u << 30));
            if (!WriteFile(h, bytes.data() + done, ask, &n, nullptr) || n == 0)
                break;
            done += n;
        }
        written = CloseHandle(h) && done == bytes.size();
    }
    LONG pw = 0, ph = 0;
    const LONG id = written ? doc->AddPictureFile(file.u16string(), &pw, &ph) : 0;
    if (width)
        *width = pw;
    if (height)
        *height = ph;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (id <= 0)
        return written ? leftOut(media, "its bytes do not decode as a picture") : 0;
    pooledMedia[media] = {id, pw, ph};
    return id;
}

CPSlideObject* Importer::PictureFromPart(CPSlide* slide, std::u16string_view relId, Box box, const GroupMap& map,
                                         const dml::C_CT_Transform2D* rotation)
{
    LONG w = 0, h = 0;
    const LONG id = PoolPicture(currentPart, relId, &w, &h);
    CPSlideObject* object = id > 0 ? slide->InsertPicture(id, w, h, false) : nullptr;
    if (!object)
        return nullptr;
    map.Apply(box.x, box.y, box.w, box.h);
    object->SetBox(ToPoints(box));
    ReadRotation(rotation, *object);
    return object;
}

std::pair<pkgzip::Part*, std::u16string> Importer::VmlPicture(std::u16string_view spid)
{
    pkgzip::Part* part = currentPart ? FirstTarget(currentPart->relationships(), u"vmlDrawing") : nullptr;
    xmlbind::stream_ptr in = part ? part->stream() : nullptr;
    if (!in)
        return {};
    if (!vmlScope || vmlScopePart != part) {
        vmlScope = dgxio::create_scope(part, io, dgxio::ImagesRef());
        vmlScopePart = part;
        vml = vmlScope ? new dgxio::VML(vmlScope.get()) : nullptr; // the scope's collector owns it
        xmlbind::Stream copy(std::vector<std::uint8_t>(in->content().begin(), in->content().end()));
        if (vml && !vml->load(copy))
            vml = nullptr;
    }
    for (const msox::vml::C_CT_Shape* shape : vml ? vml->shapes : std::vector<msox::vml::C_CT_Shape*>{}) {
        const bool named = (shape->get_spid().has() && shape->get_spid().value == spid) ||
                           (shape->get_id().has() && shape->get_id().value == spid);
        for (std::uint32_t i = 0; named && i < shape->count(); ++i)
            if (const auto* image = shape->kind(i) == 8 ? shape->imagedata_at(i) : nullptr) {
                const xmlbind::opt_string rel = image->get_relid().has() ? image->get_relid() : image->get_rel_id();
                if (rel.has() && !rel.value.empty())
                    return {part, rel.value};
            }
    }
    return {};
}

void Importer::ReadPictureFill(const dml::C_CT_ShapeProperties* spPr, CPSlideObject& object)
{
    const auto* fill = spPr ? spPr->get_blipFill() : nullptr;
    const auto* blip = fill ? fill->get_blip() : nullptr;
    if (!blip || !blip->get_embed().has())
        return;
    LONG w = 0, h = 0;
    if (const LONG id = PoolPicture(currentPart, blip->get_embed().value, &w, &h)) {
        object.SetAttribute(384, fill->get_tile() ? 2 : 3);
        object.SetAttribute(390, id);
        object.SetAttribute(DRAWATTR_FILLED, 1);
        ReadTileInfo(fill->get_tile(), [&](LONG attr, LONG_PTR v) { object.SetAttribute(attr, v); });
        // The picture shows through as far as its own transparency lets it, whatever opacity a
        // style's fill gave the shape.
        object.SetAttribute(386, BlipOpacity(blip).value_or(0x10000));
    }
}

// A chart area filled with a picture (a picture of the chart part's own) shows it, stretched or
// tiled as the part asks; the bridge's formatting has no picture pool to put it in.
void Importer::ReadChartAreaPicture(const ch::C_CT_ChartSpace* space, pkgzip::Part* chartPart, IQVChart* chart)
{
    const dml::C_CT_ShapeProperties* spPr = space ? space->get_spPr() : nullptr;
    const auto* fill = spPr ? spPr->get_blipFill() : nullptr;
    const auto* blip = fill ? fill->get_blip() : nullptr;
    if (!blip || !blip->get_embed().has())
        return;
    LONG w = 0, h = 0;
    const LONG id = PoolPicture(chartPart, blip->get_embed().value, &w, &h);
    IChartArea* area = nullptr;
    IQVAttrSupport* support = nullptr;
    IUnknown* unknown = nullptr;
    IAttributeSet* set = nullptr;
    if (id && SUCCEEDED(chart->get_ChartArea(&area)) && area &&
        SUCCEEDED(area->QueryInterface(IID_IQVAttrSupport, reinterpret_cast<void**>(&support))) && support &&
        SUCCEEDED(support->GetAttributtes(&unknown)) && unknown &&
        SUCCEEDED(unknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))) && set) {
        set->SetAttribute(384, fill->get_tile() ? 2 : 3);
        set->SetAttribute(390, id);
        set->SetAttribute(DRAWATTR_FILLED, 1);
    }
    for (IUnknown* u : {static_cast<IUnknown*>(set), unknown, static_cast<IUnknown*>(support), static_cast<IUnknown*>(area)})
        if (u)
            u->Release();
}

void Importer::ReadPartBackground(const pml::C_CT_CommonSlideData* cSld, CPSlide& slide, pkgzip::Part* part)
{
    const pml::C_CT_Background* bg = cSld ? cSld->get_bg() : nullptr;
    ReadBackground(bg, slide, currentColours);
    const auto* fill = bg && bg->get_bgPr() ? bg->get_bgPr()->get_blipFill() : nullptr;
    const auto* blip = fill ? fill->get_blip() : nullptr;
    if (!blip || !blip->get_embed().has())
        return;
    LONG w = 0, h = 0;
    if (const LONG id = PoolPicture(part, blip->get_embed().value, &w, &h)) {
        // Stretched over the slide (fill type 3), or tiled (2) as the file asks.
        std::vector<std::pair<LONG, LONG_PTR>> attributes{{384, fill->get_tile() ? 2 : 3}, {390, id}, {DRAWATTR_FILLED, 1}};
        if (const std::optional<LONG_PTR> opacity = BlipOpacity(blip))
            attributes.push_back({386, *opacity});
        ReadTileInfo(fill->get_tile(), [&](LONG attr, LONG_PTR v) { attributes.push_back({attr, v}); });
        slide.SetBackground(attributes, false);
    }
}

void Importer::ImportNotes(CPSlide* slide, pkgzip::Part* slidePart)
{
    pkgzip::Part* notesPart = FirstTarget(slidePart->relationships(), u"notesSlide");
    const auto* notes =
        static_cast<const pml::C_CT_NotesSlide*>(ParsePart(io, notesPart, pml::C_CT_NotesSlide::k_type_id));
    const pml::C_CT_GroupShape* tree = notes ? TreeOf(notes->get_cSld()) : nullptr;
    if (!tree)
        return;
    // The body placeholder's text; without one, the text of the notes page's plain text shapes.
    std::u16string text;
    for (int pass = 0; pass < 2 && text.empty(); ++pass)
        for (std::uint32_t i = 0; i < tree->count(); ++i) {
            const auto* sp = tree->sp_at(i);
            const auto* ph = PlaceholderOf(sp);
            if (!sp || !sp->get_txBody())
                continue;
            const bool body = ph && (!ph->get_type().has() || ph->get_type().value == kPhBody);
            if (pass == 0 ? !body : ph != nullptr)
                continue;
            const std::u16string piece = PlainText(sp->get_txBody());
            if (!piece.empty())
                text += (text.empty() ? u"" : u"\r") + piece;
        }
    if (text.empty())
        return;
    if (CPNotesSlide* n = slide->GetOrCreateNotesSlide(0, false))
        n->SetNotesText(text);
}

} // namespace

Result load_presentation(CPDoc* doc, std::u16string_view path)
{
    Result r;
    if (!doc) {
        r.reason = "no document";
        return r;
    }
    pkgzip::PackagePtr package = pkgzip::zip_package(path);
    if (!package || !package->is_open() || package->parts().empty()) {
        r.reason = package && !package->error().empty() ? package->error() : "the file is no package";
        return r;
    }
    Importer importer(doc, std::move(package));
    return importer.Run();
}

} // namespace msoxie
