// Small packages for the tests and the fuzz target: a presentation, one master with one layout,
// and slides whose shape trees and extra attributes the caller gives as XML text.
#pragma once

#include "support/pkgzip/Package.h"
#include "support/xmlbind/Stream.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pptxtest {

// WriteDeck() turns a DeckSpec into a small presentation package, with Tree() and Shape()
// producing the XML that slides, layouts and master have in common. Parts are created and related
// before the XML that cites them is written, because a relationship's id is known only once add()
// returns; so the master is written after its further layouts are related and the presentation
// last. Caller fragments go in unescaped and unchecked, inside roots that declare these a, r and p
// prefixes, so they can use them without declarations of their own.
inline constexpr const char* kNs =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";

// The root group takes id 1, so ids in `shapes` start from 2. The background comes first because
// p:cSld wants p:bg before p:spTree.
inline std::string Tree(const std::string& shapes, const std::string& background = {})
{
    return "<p:cSld>" + background + "<p:spTree><p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
           "<p:grpSpPr/>" + shapes + "</p:spTree></p:cSld>";
}

// A text shape: box in EMU, body paragraphs as given.
inline std::string Shape(int id, const std::string& ph, long x, long y, long cx, long cy, const std::string& paras)
{
    // A cx of 0 drops the whole box, whatever x, y and cy hold, and leaves a placeholder to
    // inherit its layout's.
    std::string xfrm = cx ? "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
                                "\"/><a:ext cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>"
                          : "";
    return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"s" + std::to_string(id) +
           "\"/><p:cNvSpPr/><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr>" + xfrm +
           "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" + paras + "</p:txBody></p:sp>";
}

// Having a constructor, the struct takes at most four values in braces, the tree first;
// background, linkLayout and layout are assigned afterwards.
struct SlideSpec {
    SlideSpec(std::string tree = {}, std::string attributes = {}, std::string after = {}, std::string notes = {})
        : tree(std::move(tree)), attributes(std::move(attributes)), after(std::move(after)), notes(std::move(notes))
    {
    }
    std::string tree;         // the shapes
    std::string attributes;   // of p:sld, e.g. show="0"
    std::string after;        // after cSld, e.g. a transition
    std::string notes;        // notes body text; empty: no notes part
    std::string background;   // a p:bg element
    // When false, the slide has no layout relationship and `layout` goes unused.
    bool linkLayout = true;
    size_t layout = 0;        // 0 the first layout, n the deck's further layout n
};

// A further part related from one slide, or from an earlier further part when `from` names one.
// Without a content type, `name` is the address of an outside target, related as external.
struct ExtraPart {
    ExtraPart(std::u16string name, std::u16string type, std::u16string relType, std::string xml, size_t slide = 0,
              std::u16string from = {})
        : name(std::move(name)), type(std::move(type)), relType(std::move(relType)), xml(std::move(xml)), slide(slide),
          from(std::move(from))
    {
    }
    std::u16string name, type, relType;
    std::string xml;
    // Counts from 0, so 0 means slide1.xml. A part with `from` ignores it; an outside target uses
    // it and ignores `from`.
    size_t slide = 0;
    std::u16string from;
};

struct DeckSpec {
    std::vector<ExtraPart> extras;
    std::string tableStyles;  // the table-styles part, related from the presentation when given
    std::vector<SlideSpec> slides;
    std::string sldIdList;    // replaces the generated list when not empty
    // 720 x 540 points, at 12700 EMU to the point.
    std::string size = "<p:sldSz cx=\"9144000\" cy=\"6858000\" type=\"screen4x3\"/>";
    // Shared by the first layout and those of moreLayouts; only the first gets layoutBackground.
    std::string layoutTree;
    std::string layoutBackground; // a p:bg element of the first layout
    std::string masterTree;
    std::string masterBackground; // a p:bg element of the master
    std::string masterAfter;  // after the master's layout list, e.g. its text styles
    std::string theme;        // the master's theme part, related from the master when given
    // A full name such as /ppt/slides/slide1.xml. The part is still created and related; only its
    // content changes.
    std::string brokenPart;   // a part name whose content is replaced by `brokenXml`
    std::string brokenXml;
    std::vector<std::string> moreLayouts; // further layouts of the master: their p:sldLayout attributes
};

inline bool WriteDeck(const std::u16string& path, const DeckSpec& d)
{
    const std::u16string pml = u"application/vnd.openxmlformats-officedocument.presentationml.";
    const std::u16string rel = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    pkgzip::PackagePtr pkg = pkgzip::zip_package(path);
    if (!pkg || !pkg->is_open())
        return false;
    pkg->content_types().add_default(u"xml", u"application/xml");
    // Part contents all go through here, which is what lets brokenPart name any part, extras
    // included. The name is narrowed character by character, so the comparison suits ASCII names.
    auto put = [&](pkgzip::Part* part, std::string xml) {
        const std::string name(part->name().str().begin(), part->name().str().end());
        if (name == d.brokenPart)
            xml = d.brokenXml;
        part->stream()->write(xml);
    };
    pkgzip::Part* main = pkg->create_part(u"/ppt/presentation.xml", pml + u"presentation.main+xml");
    pkgzip::Part* master = pkg->create_part(u"/ppt/slideMasters/slideMaster1.xml", pml + u"slideMaster+xml");
    pkgzip::Part* layout = pkg->create_part(u"/ppt/slideLayouts/slideLayout1.xml", pml + u"slideLayout+xml");
    pkg->relationships().add(main, rel + u"officeDocument");
    // The package picks the relationship ids, so these are kept to be cited in the XML below.
    auto* mrel = main->relationships().add(master, rel + u"slideMaster");
    auto* lrel = master->relationships().add(layout, rel + u"slideLayout");
    // A layout names its master in turn, as the format requires of each layout.
    layout->relationships().add(master, rel + u"slideMaster");
    std::vector<pkgzip::Part*> layouts{layout};
    std::string layoutIds = "<p:sldLayoutId id=\"2147483649\" r:id=\"" + std::string(lrel->id().begin(), lrel->id().end()) + "\"/>";
    for (size_t i = 0; i < d.moreLayouts.size(); ++i) {
        const std::string number = std::to_string(i + 2);
        pkgzip::Part* more = pkg->create_part(u"/ppt/slideLayouts/slideLayout" + std::u16string(number.begin(), number.end()) + u".xml",
                                              pml + u"slideLayout+xml");
        if (!more)
            return false;
        auto* r = master->relationships().add(more, rel + u"slideLayout");
        more->relationships().add(master, rel + u"slideMaster");
        put(more, std::string("<p:sldLayout ") + kNs + " " + d.moreLayouts[i] + ">" + Tree(d.layoutTree) + "</p:sldLayout>");
        // Master and layout ids come from one range and must differ: the master has 2147483648,
        // the first layout 2147483649, and i = 0 here gives 2147483650.
        layoutIds += "<p:sldLayoutId id=\"" + std::to_string(2147483649u + i + 1) + "\" r:id=\"" +
                     std::string(r->id().begin(), r->id().end()) + "\"/>";
        layouts.push_back(more);
    }
    put(master, std::string("<p:sldMaster ") + kNs + ">" + Tree(d.masterTree, d.masterBackground) +
                    "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
                    "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
                    "folHlink=\"folHlink\"/><p:sldLayoutIdLst>" + layoutIds + "</p:sldLayoutIdLst>" + d.masterAfter +
                    "</p:sldMaster>");
    put(layout, std::string("<p:sldLayout ") + kNs + ">" + Tree(d.layoutTree, d.layoutBackground) + "</p:sldLayout>");
    if (!d.theme.empty()) {
        pkgzip::Part* theme = pkg->create_part(u"/ppt/theme/theme1.xml", u"application/vnd.openxmlformats-officedocument.theme+xml");
        if (!theme)
            return false;
        master->relationships().add(theme, rel + u"theme");
        put(theme, d.theme);
    }
    std::string ids;
    for (size_t i = 0; i < d.slides.size(); ++i) {
        const SlideSpec& s = d.slides[i];
        const std::string number = std::to_string(i + 1);
        const std::u16string n = u"/ppt/slides/slide" + std::u16string(number.begin(), number.end()) + u".xml";
        pkgzip::Part* slide = pkg->create_part(n, pml + u"slide+xml");
        if (!slide)
            return false;
        auto* srel = main->relationships().add(slide, rel + u"slide");
        // `layouts` holds at least the first layout, so size() - 1 cannot wrap. A number past the
        // end takes the last one: layout 5 where there are two gives min(5, 1) = 1. This link is
        // the slide's first, and the tests' frames count on that when they cite rId2 for a slide's
        // first extra part.
        if (s.linkLayout)
            slide->relationships().add(layouts.at(std::min(s.layout, layouts.size() - 1)), rel + u"slideLayout");
        put(slide, std::string("<p:sld ") + kNs + " " + s.attributes + ">" + Tree(s.tree, s.background) + s.after + "</p:sld>");
        // The format's slide ids begin at 256, so the third slide gets 258.
        ids += "<p:sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"" +
               std::string(srel->id().begin(), srel->id().end()) + "\"/>";
        if (!s.notes.empty()) {
            const std::u16string nn = u"/ppt/notesSlides/notesSlide" + std::u16string(number.begin(), number.end()) + u".xml";
            pkgzip::Part* notes = pkg->create_part(nn, pml + u"notesSlide+xml");
            if (!notes)
                return false;
            // Notes are related before the extras, so on a slide with notes the first extra's id
            // moves on by one.
            slide->relationships().add(notes, rel + u"notesSlide");
            notes->relationships().add(slide, rel + u"slide");
            put(notes, std::string("<p:notes ") + kNs + ">" +
                           Tree(Shape(2, "<p:ph type=\"body\" idx=\"1\"/>", 0, 0, 100, 100,
                                      "<a:p><a:r><a:t>" + s.notes + "</a:t></a:r></a:p>")) +
                           "</p:notes>");
        }
    }
    if (!d.tableStyles.empty()) {
        pkgzip::Part* styles = pkg->create_part(u"/ppt/tableStyles.xml", pml + u"tableStyles+xml");
        if (!styles)
            return false;
        main->relationships().add(styles, rel + u"tableStyles");
        put(styles, d.tableStyles);
    }
    // Runs once the slides exist, and in list order: a further part named by `from` has to stand
    // earlier in the list.
    for (const ExtraPart& e : d.extras) {
        if (e.type.empty()) {
            const std::string number = std::to_string(e.slide + 1);
            pkgzip::Part* slide = pkg->part(u"/ppt/slides/slide" + std::u16string(number.begin(), number.end()) + u".xml");
            // A slide number beyond the deck finds no part and fails the whole write.
            if (!slide || !slide->relationships().add_external(pkgzip::URI(e.name), e.relType))
                return false;
            continue;
        }
        // A name given again is the same part, related once more (a picture on many slides).
        pkgzip::Part* known = pkg->part(e.name);
        // The `type` and `xml` of a repeated name are not used: the content of the first mention
        // stays.
        pkgzip::Part* part = known ? known : pkg->create_part(e.name, e.type);
        const std::string number = std::to_string(e.slide + 1);
        pkgzip::Part* slide = e.from.empty() ? pkg->part(u"/ppt/slides/slide" + std::u16string(number.begin(), number.end()) + u".xml")
                                             : pkg->part(e.from);
        if (!part || !slide)
            return false;
        slide->relationships().add(part, e.relType);
        if (!known)
            put(part, e.xml);
    }
    // sldIdList replaces the list only: the slide parts and their relationships are still there,
    // so a caller's list may leave out, reorder or repeat slides, or cite missing ones.
    put(main, std::string("<p:presentation ") + kNs + "><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"" +
                  std::string(mrel->id().begin(), mrel->id().end()) + "\"/></p:sldMasterIdLst><p:sldIdLst>" +
                  (d.sldIdList.empty() ? ids : d.sldIdList) + "</p:sldIdLst>" + d.size +
                  "<p:notesSz cx=\"6858000\" cy=\"9144000\"/></p:presentation>");
    // Success is bit 0 of what commit() returns; the other bits are not looked at.
    return (pkg->commit() & 1) != 0;
}

} // namespace pptxtest
