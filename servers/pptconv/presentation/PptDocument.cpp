/*
 * Turns a presentation's tree of records into calls on a host document, and a host document back
 * into the bytes of a presentation stream. On import, Parse loads the records and creates the
 * host's slides, then Transfer hands over their contents; on export, Gather fills the same members
 * from the host and Write lays them out. While a shape is read or written, the client methods
 * handle its text box, embedded object, placeholder, numbering and click links. They share the
 * drawing group in m_io, the external objects and m_ctx.current, which names the slide being
 * worked on. idMap runs from file ids to host ids on import, but from host ids to file ids on
 * export.
 */
#include "servers/pptconv/presentation/PptDocument.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/escher/EscherReader.h"
#include "servers/pptconv/escher/PropertyConversion.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PersistDirectory.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <algorithm>
#include <cstring>

namespace pptconv {

namespace {

constexpr WORD kRecSlideViewInfoContainer = 1018;
constexpr WORD kRecPlaceholderAtom = 3011;
constexpr WORD kRecRecolorInfo = 4071;
constexpr DWORD kFirstMasterId = 0x80000000;
constexpr DWORD kFirstSlideId = 256;

const std::vector<std::unique_ptr<CPPTBaseObj>>& Children(const CPPTBaseObj& r)
{
    // An atom has no child list to refer to, so one shared empty vector stands in. Being static,
    // it outlives the call that returns a reference to it.
    static const std::vector<std::unique_ptr<CPPTBaseObj>> none;
    return r.IsContainer() ? static_cast<const CPPTContainer&>(r).Children() : none;
}

LONG MapOr(const std::map<LONG, LONG>& map, LONG key, LONG fallback)
{
    auto it = map.find(key);
    return it == map.end() ? fallback : it->second;
}

} // namespace

// m_dgg is built on m_io and m_io then points back at both m_dgg and this document, so the object
// holds addresses of itself and its members.
CPPTDocument::CPPTDocument(std::span<const BYTE> pictures) : m_io(pictures), m_dgg(m_io)
{
    m_io.standalone = false;
    m_io.container = &m_dgg;
    m_io.client = this;
    m_ctx.io = &m_io;
    m_ctx.dgg = &m_dgg;
}

CPPTDocument::~CPPTDocument()
{
    // The back pointers are cleared in the body, while the members they lead to still exist.
    m_io.client = nullptr;
    m_io.SetDrawingGroup(nullptr);
}

DWORD CPPTDocument::DocumentAtomField(size_t at) const
{
    // Little-endian: bytes 80 16 00 00 give 0x1680, which is 5760. The top byte is widened to
    // DWORD before its shift, since a byte of 0x80 or more shifted by 24 would not fit in an int.
    return static_cast<DWORD>(documentAtom[at] | documentAtom[at + 1] << 8 | documentAtom[at + 2] << 16 |
                              static_cast<DWORD>(documentAtom[at + 3]) << 24);
}

// Stores the lowest width bytes of value, low byte first, as DocumentAtomField reads them. A width
// of 2 drops the upper half of value and leaves the neighbouring bytes alone.
void CPPTDocument::SetDocumentAtomField(size_t at, DWORD value, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        documentAtom[at + i] = static_cast<BYTE>(value >> (8 * i));
}

// ---- import ----

namespace {

// Calls onRecord with each record of the data of a tags container's "___PPT9" binary tag, until
// it answers true.
template <class OnRecord>
void ForEachPpt9Record(const CPPTBaseObj& tags, OnRecord onRecord)
{
    constexpr WORD kProgBinaryTag = 5002, kBinaryTagData = 5003;
    if (!tags.IsContainer())
        return;
    for (const auto& tag : static_cast<const CPPTContainer&>(tags).Children()) {
        if (tag->Type() != kProgBinaryTag || !tag->IsContainer())
            continue;
        const auto& parts = static_cast<const CPPTContainer&>(*tag).Children();
        // Starts afresh for each tag, so data counts only when the matching name stands before it
        // in the same tag.
        bool named = false;
        for (const auto& part : parts) {
            if (part->Type() == kRecCString) {
                static constexpr char16_t kName[] = u"___PPT9";
                const auto b = part->Body();
                // Seven UTF-16 units take 14 bytes. The size is tested first, so the loop below
                // never reads past a shorter string.
                named = b.size() == 14;
                for (size_t i = 0; named && i < 7; ++i)
                    named = char16_t(b[2 * i] | (b[2 * i + 1] << 8)) == kName[i];
            } else if (named && part->Type() == kBinaryTagData) {
                // The subtraction is unsigned, so at must never pass the end of the body. The loop
                // counts on MakeRecord giving no record that claims more bytes than are left.
                for (size_t at = 0; part->Body().size() - at >= kRecordHeaderSize;) {
                    auto record = MakeRecord(part->Body().subspan(at));
                    if (!record)
                        break;
                    at += kRecordHeaderSize + record->Length();
                    // Ends the whole walk, not just this tag: later tags are not looked at either.
                    if (onRecord(*record))
                        return;
                }
            }
        }
    }
}

constexpr WORD kStyleTextProp9 = 4012;

// The StyleTextProp9 atom of a shape's tags.
std::vector<CPPTText::Numbering> NumberingOfTags(const CPPTBaseObj& tags)
{
    std::vector<CPPTText::Numbering> list;
    // The first matching atom wins, since answering true stops the walk. Tags without one give an
    // empty list, which callers take as no numbering.
    ForEachPpt9Record(tags, [&](const CPPTBaseObj& record) {
        if (record.Type() != kStyleTextProp9)
            return false;
        list = CPPTText::ReadNumbering(record.Body());
        return true;
    });
    return list;
}

// The document's additional formats of slide-list texts: each outline text header (its instance
// the text's place among its slide's texts, its body the slide's id) and the StyleTextProp9 atom
// after it.
void ReadOutlineNumbering(const CPPTBaseObj& tags,
                          std::map<std::pair<DWORD, DWORD>, std::vector<CPPTText::Numbering>>& out)
{
    constexpr WORD kOutlineTextProps9 = 4014, kOutlineTextPropsHeader = 4015;
    ForEachPpt9Record(tags, [&](const CPPTBaseObj& record) {
        if (record.Type() != kOutlineTextProps9 || !record.IsContainer())
            return false;
        // Holds the last header read until its style atom turns up. A style atom with no header
        // before it has no text to belong to and is passed over.
        std::optional<std::pair<DWORD, DWORD>> key;
        const auto body = record.Body();
        for (size_t at = 0; body.size() - at >= kRecordHeaderSize;) {
            auto entry = MakeRecord(body.subspan(at));
            if (!entry)
                break;
            at += kRecordHeaderSize + entry->Length();
            if (entry->Type() == kOutlineTextPropsHeader) {
                ByteCursor c(entry->Body());
                const DWORD slideId = c.U32();
                // The old key goes before the new one is known to be good. A header too short to
                // hold a slide id therefore leaves no key, and its style atom is not credited to
                // the text before it.
                key.reset();
                if (!c.Failed())
                    key = std::pair<DWORD, DWORD>{slideId, entry->Instance()};
            } else if (entry->Type() == kStyleTextProp9 && key) {
                out[*key] = CPPTText::ReadNumbering(entry->Body());
                // A header serves one style atom. If the same slide and text come up again with a
                // header of their own, the later numbering replaces the earlier.
                key.reset();
            }
        }
        // Unlike the walk for a shape's tags, this one never stops early, so several outline
        // containers add to one map.
        return false;
    });
}

} // namespace

// Works in three stages: load the document's records, create a host slide for each slide, then
// parse the slides' own containers. It answers false only when the first child is not a document
// atom of at least 40 bytes. A missing host, or one that refuses a slide, does not fail it.
bool CPPTDocument::Parse(const CPPTBaseObj& container, PersistLookup lookup, IQVPPTImpExDocument* host)
{
    // The parameter is empty after the move, so everything below goes through m_ctx.lookup.
    m_ctx.lookup = std::move(lookup);
    const auto& children = Children(container);
    if (children.empty() || children.front()->Type() != kRecDocumentAtom || children.front()->Body().size() < 40)
        return false;
    std::copy_n(children.front()->Body().begin(), 40, documentAtom.begin());
    hasDocumentAtom = true;
    // The field at 24 is the persist id of the notes master's container, and zero means there is
    // none. Write stores the id at the same place.
    DWORD notesMasterId = DocumentAtomField(24);
    if (notesMasterId != 0 && !notesMaster) {
        notesMaster = std::make_unique<CPPTNotesSlide>(m_ctx);
        notesMaster->SetUpAsNotesMaster(m_ctx.lookup ? m_ctx.lookup(notesMasterId) : nullptr);
    }
    // Shared by all the slide lists of this document, so a persist id met in one list is also
    // refused in a later list of another kind.
    std::set<DWORD> listed;
    for (size_t i = 1; i < children.size(); ++i) {
        const CPPTBaseObj& child = *children[i];
        switch (child.Type()) {
        case kRecEnvironment:
            environment.Load(child);
            break;
        case kRecSlideShowDocInfo:
            // Load stands on the left of the || so that it runs for each such record. Once one has
            // loaded, a later failure does not turn the flag off.
            hasShowInfo = showInfo.Load(child) || hasShowInfo;
            break;
        case kRecExObjList:
            externals.Load(child);
            break;
        case kRecDrawingGroup: {
            escher::ReadState state;
            escher::EscherReader r(child.Body(), 0, state);
            m_io.container = &m_dgg;
            m_dgg.Read(r);
            break;
        }
        case kRecNamedShows:
            namedShows.Load(child);
            break;
        case kRecDocInfoList:
            for (const auto& info : Children(child))
                if (info->Type() == kRecSlideViewInfoContainer)
                    viewInfo.Load(*info);
                else if (info->Type() == kRecProgTags)
                    ReadOutlineNumbering(*info, m_outlineNumbering);
            break;
        case kRecSoundCollection:
            sounds.Load(child);
            break;
        case kRecHeadersFooters: {
            auto hf = std::make_unique<CPPTHeadersFooters>();
            hf->Load(child);
            headersFooters.push_back(std::move(hf));
            break;
        }
        case kRecSlideListWithText:
            ReadSlideList(child, listed);
            break;
        default:
            break;
        }
    }

    // The host's slides, masters first as the file lists them.
    bool creating = host != nullptr;
    auto adopt = [&](CPPTSlide& slide, IQVPPTImpExSlide* made) {
        auto s = QueryRef<IQVPPTImpExSlide>(made);
        if (!s)
            return false;
        slide.SetHost(s.Get());
        return true;
    };
    // Creates slides and masters in list order and leaves notes pages for later. A slide finds its
    // master's host id only if the master was created before it; otherwise it passes -1.
    for (auto& slide : slides) {
        if (!creating)
            break;
        if (slide->Kind() == 2)
            continue;
        LONG master = MapOr(idMap, static_cast<LONG>(slide->masterId), -1);
        LONG notes = MapOr(idMap, static_cast<LONG>(slide->notesId), -1);
        Ref<IQVPPTImpExSlide> made;
        if (FAILED(host->CreateSlide(slide->Kind(), master, notes, slide->Flags(), made.Out())) ||
            !adopt(*slide, made.Get())) {
            creating = false;
            break;
        }
        LONG hostId = 0;
        slide->Host()->GetSlideId(&hostId);
        // emplace keeps the first entry, so if two slides carry the same id, references to it lead
        // to the one created first.
        idMap.emplace(static_cast<LONG>(slide->SlideId()), hostId);
    }
    if (creating && notesMaster) {
        Ref<IQVPPTImpExSlide> made;
        // A slide id of -1 stands for the notes master, and Gather asks for it in the same way.
        if (FAILED(host->CreateNotesSlide(-1, notesMaster->Flags(), made.Out())) || !adopt(*notesMaster, made.Get()))
            creating = false;
    }
    // Notes pages come last because each is attached to a host slide, found through the slide id
    // the page carries. idMap has to hold all the slides by then; an id it lacks is passed as 0.
    for (auto& slide : slides) {
        if (!creating)
            break;
        if (slide->Kind() != 2)
            continue;
        Ref<IQVPPTImpExSlide> made;
        LONG hostSlide = MapOr(idMap, static_cast<LONG>(slide->SlideId()), 0);
        if (FAILED(host->CreateNotesSlide(hostSlide, slide->Flags(), made.Out())) || !adopt(*slide, made.Get()))
            creating = false;
    }
    for (auto& slide : slides) {
        // ReadClientTextBox looks here for the slide whose list texts and numbering it should use,
        // so it must be set before a slide's shapes are read.
        m_ctx.current = slide.get();
        slide->ParseOwnContainer();
    }
    if (notesMaster) {
        m_ctx.current = notesMaster.get();
        notesMaster->ParseOwnContainer();
    }
    m_ctx.current = nullptr;
    return true;
}

// Hands over the hyperlinks that no shape took. It relies on m_handedLinks, which HandClickLink
// fills, so Transfer calls it after all the slides; called earlier it would give the host links
// that shapes are still to bring.
void CPPTDocument::HandDocumentLinks(IQVPPTImpExDocument* host)
{
    auto links = QueryRef<IQVImpExClickLinks>(host);
    if (!links)
        return;
    auto text = [](const std::optional<std::u16string>& s) {
        // A missing string becomes a null BSTR and an empty one an allocated BSTR of length 0. The
        // two stay apart, and the take helpers turn null back into a missing string.
        return s ? SysAllocStringLen(s->data(), UINT(s->size())) : nullptr;
    };
    for (const CPPTExternalHyperlink* h : externals.Hyperlinks()) {
        if (m_handedLinks.count(h->Id()))
            continue;
        // No shape, no text range (-1, -1) and action 4, the hyperlink action. The strings still
        // belong to this method after the call and are freed below.
        PptClickLink link{-1, -1, 0, 4, 0, 0, 0, 0, text(h->target), text(h->location), text(h->name), 0};
        links->AddClickLink(nullptr, &link);
        SysFreeString(link.target);
        SysFreeString(link.location);
        SysFreeString(link.name);
    }
}

void CPPTDocument::GatherDocumentLinks(IQVPPTImpExDocument* host)
{
    auto links = QueryRef<IQVImpExClickLinks>(host);
    LONG count = 0;
    if (!links || FAILED(links->GetClickLinkCount(nullptr, &count)))
        return;
    auto take = [](BSTR s) {
        std::optional<std::u16string> v;
        if (s)
            v = std::u16string(s, SysStringLen(s));
        SysFreeString(s);
        return v;
    };
    // The count comes from the host, so the number of rounds is capped.
    for (LONG i = 0; i < count && i < 65536; ++i) {
        PptClickLink l{};
        const HRESULT hr = links->GetClickLink(nullptr, i, &l);
        auto h = std::make_unique<CPPTExternalHyperlink>();
        // The strings are taken before the result is looked at, so that they are freed even when
        // the call failed. The zeroed struct makes any field the host left alone a null string.
        h->target = take(l.target);
        h->location = take(l.location);
        h->name = take(l.name);
        if (hr != S_OK)
            continue;
        h->SetId(externals.NextId());
        externals.Add(std::move(h));
    }
}

void CPPTDocument::ReadSlideList(const CPPTBaseObj& list, std::set<DWORD>& listed)
{
    // The list's instance is the kind of its slides: 0 for slides, 1 for masters, 2 for notes
    // pages. WriteSlideList writes it back the same way.
    WORD kind = list.Instance();
    if (kind > 2)
        return;
    std::vector<const CPPTBaseObj*> entries;
    for (const auto& child : Children(list))
        entries.push_back(child.get());
    size_t pos = 0;
    while (pos < entries.size()) {
        if (entries[pos]->Type() != kRecSlidePersistAtom) {
            ++pos; // records before the first persist atom belong to no slide
            continue;
        }
        // A slide named again is read once, at its first place: each naming made a slide of the
        // same records, and read its drawings, again.
        if (ByteCursor c(entries[pos]->Body()); !listed.insert(c.U32()).second) {
            ++pos;
            while (pos < entries.size() && entries[pos]->Type() != kRecSlidePersistAtom)
                ++pos; // its texts
            continue;
        }
        std::unique_ptr<CPPTSlide> slide;
        if (kind == 0)
            slide = std::make_unique<CPPTSlide>(m_ctx);
        else if (kind == 1)
            slide = std::make_unique<CPPTMasterSlide>(m_ctx);
        else
            slide = std::make_unique<CPPTNotesSlide>(m_ctx);
        slide->LoadFromList(entries, pos);
        slides.push_back(std::move(slide));
    }
}

// Pushes what Parse loaded into the host, so Parse has to come first. The drawing group is bound
// to the host's images only for the length of this call, and the slides are handed over within
// that span.
void CPPTDocument::Transfer(IQVPPTImpExDocument* host)
{
    if (!host)
        return;
    m_io.container = &m_dgg;
    auto images = QueryRef<IQVImpExDrawingGroupContainer>(host);
    m_dgg.Bind(images.Get());
    // The file's default shape properties stand for every property a shape leaves unset.
    escher::DefaultsToHost(m_dgg, m_io);
    // The page type is the two bytes at 34, and width and height are the fields at 0 and 4. Gather
    // fills the same places.
    host->SetPageSetup(static_cast<LONG>(documentAtom[34] | documentAtom[35] << 8),
                       static_cast<LONG>(DocumentAtomField(0)), static_cast<LONG>(DocumentAtomField(4)));
    environment.HandOver(host);
    for (const auto& hf : headersFooters) {
        HeadersFootersInfo info = hf->ToInfo();
        host->SetHeadersFooters(&info);
    }
    if (hasShowInfo)
        showInfo.HandOver(host);
    namedShows.HandOver(host);
    for (auto& slide : slides) {
        m_ctx.current = slide.get();
        slide->HandOver();
    }
    if (notesMaster) {
        m_ctx.current = notesMaster.get();
        notesMaster->HandOver();
    }
    m_ctx.current = nullptr;
    m_dgg.Bind(nullptr);
    // Must follow the slides, whose shapes mark the links they have taken.
    HandDocumentLinks(host);
}

// Loads a shape's text, notes any damage, gives it numbering and hands it to the host with its
// click actions. Numbering that ReadClientData found in the tags of the same shape comes before
// what the document keeps for outline texts. ReadClientData must therefore run first for a shape.
void CPPTDocument::ReadClientTextBox(std::span<const BYTE> body, IDrawing* shape)
{
    CPPTText text;
    const std::string damage = text.LoadClientTextBox(body, m_ctx.current ? &m_ctx.current->texts : nullptr);
    if (!damage.empty()) {
        // Slides, masters and notes pages share the list: each is counted among its kind.
        std::string where = "the notes master";
        int counts[3] = {};
        for (const auto& s : slides) {
            // The kind indexes counts, so it is clamped to the array. With a master followed by
            // two slides, the last is reported as "slide 2", because masters have a count of their
            // own.
            const int kind = std::clamp(s->Kind(), 0, 2);
            ++counts[kind];
            if (s.get() == m_ctx.current)
                where = std::string(kind == 0 ? "slide " : kind == 1 ? "master " : "notes page ") + std::to_string(counts[kind]);
        }
        const std::string line = "The text of a shape on " + where + " is damaged (" + damage +
                                 "): what follows the damage was left out.";
        // Several damaged shapes on one slide can give the same sentence, which is reported once.
        if (std::find(m_io.leftOut.begin(), m_io.leftOut.end(), line) == m_io.leftOut.end())
            m_io.leftOut.push_back(line);
    }
    // The shape is compared as well as the list, so numbering kept for one shape cannot land on
    // another whose text comes next.
    if (shape && shape == m_numberingShape && !m_numbering.empty()) {
        text.ApplyNumbering(m_numbering);
    } else if (text.outlineIndex >= 0 && m_ctx.current) {
        // A slide-list text takes the numbering the document keeps for it.
        const auto it = m_outlineNumbering.find({m_ctx.current->SlideId(), DWORD(text.outlineIndex)});
        if (it != m_outlineNumbering.end())
            text.ApplyNumbering(it->second);
    }
    // Used or not, the numbering is dropped here, ahead of the early return, so that it does not
    // outlive this shape.
    m_numbering.clear();
    m_numberingShape = nullptr;
    IQVImpExDrawingGroup* group = m_io.DrawingGroup();
    if (!text.chars || !group)
        return;
    Ref<IQVPPTText> hostText;
    if (SUCCEEDED(group->AddClientTextBox(shape, hostText.Out())) && hostText) {
        // The characters go first, because the ranges of the actions count positions in them.
        text.HandOver(hostText.Get());
        for (const CPPTText::Action& a : text.actions)
            HandClickLink(shape, a.from, a.to, a.hover, a.atom);
    }
}

// Gives the host one action, either of a stretch of text or, with start and end at -1, of the
// whole shape. Parse creates the host's slides before any container is parsed, so idMap can also
// resolve a jump to a slide further on.
void CPPTDocument::HandClickLink(IDrawing* shape, LONG start, LONG end, bool hover, const InteractiveAtom& atom)
{
    IQVImpExDrawingGroup* group = m_io.DrawingGroup();
    Ref<IQVImpExClickLinks> links;
    // An action of none (a sound alone) is nothing to keep.
    if (!group || atom.action == 0 ||
        FAILED(group->QueryInterface(qvcom::uuid_of<IQVImpExClickLinks>(), reinterpret_cast<void**>(links.Out()))) ||
        !links)
        return;
    PptClickLink link{start, end, hover ? 1 : 0, atom.action, atom.oleVerb, atom.jump, atom.flags, atom.linkType,
                      nullptr, nullptr, nullptr, 0};
    auto text = [](const std::optional<std::u16string>& s) {
        return s ? SysAllocStringLen(s->data(), UINT(s->size())) : nullptr;
    };
    if (const CPPTExternalHyperlink* h = externals.Hyperlink(atom.hyperlink)) {
        link.target = text(h->target);
        link.location = text(h->location);
        link.name = text(h->name);
        // A place in this file ("256,2,Slide 2") names the slide by its id first.
        if (h->location && !h->target) {
            LONG id = 0;
            size_t i = 0;
            // The limit keeps the next step within a LONG: the largest id that passes is
            // 99,999,999, which becomes at most 999,999,999.
            while (i < h->location->size() && (*h->location)[i] >= u'0' && (*h->location)[i] <= u'9' && id < 100000000)
                id = id * 10 + ((*h->location)[i++] - u'0');
            if (i > 0)
                link.slide = MapOr(idMap, id, 0);
        }
    }
    // Only a link the host accepted with S_OK is marked. One it refused is offered again by
    // HandDocumentLinks, without a shape.
    if (links->AddClickLink(shape, &link) == S_OK && atom.hyperlink)
        m_handedLinks.insert(atom.hyperlink);
    SysFreeString(link.target);
    SysFreeString(link.location);
    SysFreeString(link.name);
}

// Collects a shape's actions for writing: those on stretches of its text when text is true, those
// on the whole shape when false. It also adds new entries to externals, so asking twice for the
// same shape and mode would list its hyperlinks twice.
std::vector<CPPTDocument::ClickLinkOut> CPPTDocument::ClickLinksOf(IDrawing* shape, bool text)
{
    std::vector<ClickLinkOut> out;
    IQVImpExDrawingGroup* group = m_io.DrawingGroup();
    Ref<IQVImpExClickLinks> links;
    LONG count = 0;
    if (!group ||
        FAILED(group->QueryInterface(qvcom::uuid_of<IQVImpExClickLinks>(), reinterpret_cast<void**>(links.Out()))) ||
        !links || FAILED(links->GetClickLinkCount(shape, &count)))
        return out;
    auto take = [](BSTR& s) {
        std::optional<std::u16string> v;
        if (s)
            v = std::u16string(s, SysStringLen(s));
        SysFreeString(s);
        s = nullptr;
        return v;
    };
    for (LONG i = 0; i < count; ++i) {
        PptClickLink l{};
        const HRESULT hr = links->GetClickLink(shape, i, &l);
        // Taking the strings first frees them for the entries skipped below as well.
        std::optional<std::u16string> target = take(l.target), location = take(l.location), name = take(l.name);
        // A start of 0 or more marks a text range, a negative one the whole shape. The action is
        // stored in one byte, so anything outside 1 to 255 is left out.
        if (hr != S_OK || (l.start >= 0) != text || l.action <= 0 || l.action > 255)
            continue;
        // A jump to a slide names its place in this file, as the file will hold it.
        if (const auto place = l.slide ? m_slidePlaces.find(l.slide) : m_slidePlaces.end(); place != m_slidePlaces.end()) {
            // A slide placed at (257, 2) gives the lead "257,2,". A location that already begins
            // so is kept with its own title; any other becomes "257,2,Slide 2", the number being
            // cut out of the lead between its two commas.
            const std::string lead = std::to_string(place->second.first) + "," + std::to_string(place->second.second) + ",";
            const std::u16string given = location.value_or(u"");
            // The length is tested first because std::equal reads as many characters of given as
            // lead has.
            if (given.size() < lead.size() || !std::equal(lead.begin(), lead.end(), given.begin()))
                location = std::u16string(lead.begin(), lead.end()) + u"Slide " +
                           std::u16string(lead.begin() + lead.find(',') + 1, lead.end() - 1);
        } else if (l.slide) {
            continue; // its slide is not written
        }
        InteractiveAtom atom;
        atom.action = BYTE(l.action);
        atom.oleVerb = BYTE(l.oleVerb);
        atom.jump = BYTE(l.jump);
        atom.flags = BYTE(l.flags);
        atom.linkType = BYTE(l.linkType);
        // A hyperlink action keeps its entry even when the entry names nothing, as it was read.
        if (target || location || name || atom.action == 4) {
            // Each action gets an entry of its own, even when two of them name the same target.
            auto h = std::make_unique<CPPTExternalHyperlink>();
            const DWORD id = externals.NextId();
            h->SetId(id);
            h->target = std::move(target);
            h->location = std::move(location);
            h->name = std::move(name);
            externals.Add(std::move(h));
            atom.hyperlink = id;
        }
        out.push_back({l.start, l.end, l.hover != 0, atom});
    }
    return out;
}

// Reads the records attached to a shape one after another and passes each on to the host. Tags are
// the exception: their numbering waits in m_numbering for ReadClientTextBox.
void CPPTDocument::ReadClientData(std::span<const BYTE> body, IDrawing* shape)
{
    // Cleared before the group is checked, so numbering left from an earlier shape is gone even if
    // nothing is read here.
    m_numbering.clear();
    m_numberingShape = nullptr;
    IQVImpExDrawingGroup* group = m_io.DrawingGroup();
    if (!group)
        return;
    size_t at = 0;
    while (body.size() - at >= kRecordHeaderSize) {
        auto record = MakeRecord(body.subspan(at));
        if (!record)
            break; // the rest is damaged: what came before was handled
        // Moved on before the record is parsed, so one that fails to parse is skipped and the next
        // is still read.
        at += kRecordHeaderSize + record->Length();
        if (!record->Parse(1, at).ok())
            continue;
        ByteCursor c(record->Body());
        switch (record->Type()) {
        case kRecExObjRefAtom: {
            DWORD id = c.U32();
            const auto* object = c.Failed() ? nullptr : externals.Find(id);
            if (!object || !object->IsOle())
                break;
            CLSID clsid{};
            // The class is asked for before the storage is opened, so leaving here has no storage
            // to release.
            if (!object->ClassId(clsid))
                break;
            IStorage* stg = object->OpenStorage(m_ctx.lookup);
            if (!stg)
                break;
            const auto* ole = static_cast<const CPPTExternalOleObject*>(object);
            // Only the 0x4 bit of the aspect is looked at: an aspect of 4 gives 0x24, an aspect of
            // 1 gives 0x21.
            ULONG flags = (ole->atom.drawAspect & 0x4) ? 0x24 : 0x21;
            group->AddOleObject(shape, &clsid, flags, stg);
            // Gives up the reference OpenStorage returned, whether or not the host took the
            // object.
            stg->Release();
            break;
        }
        case kRecInteractiveInfo:
            // The pair -1, -1 marks an action of the whole shape, and an instance of 1 one that
            // answers to the pointer resting on it rather than a click.
            if (const std::optional<InteractiveAtom> atom = ReadInteractive(*record))
                HandClickLink(shape, -1, -1, record->Instance() == 1, *atom);
            break;
        case kRecPlaceholderAtom: {
            // All three fields are read before the check, so an atom that is too short sets
            // nothing instead of a half-filled placeholder.
            LONG position = c.I32();
            BYTE placement = c.U8();
            BYTE size = c.U8();
            if (!c.Failed())
                group->SetPlaceholderInfo(shape, position, placement, size);
            break;
        }
        case kRecRecolorInfo: {
            auto data = record->Body();
            // The block is task memory because the host keeps it when the call succeeds; it is
            // freed here only on failure. At least one byte is asked for, so that a null result
            // means memory ran out and not that the record was empty.
            auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(data.empty() ? 1 : data.size()));
            if (!block)
                break;
            if (!data.empty())
                std::memcpy(block, data.data(), data.size());
            if (FAILED(group->SetRecolorInfo(shape, static_cast<LONG>(data.size()), block)))
                CoTaskMemFree(block);
            break;
        }
        case kRecProgTags:
            m_numbering = NumberingOfTags(*record);
            m_numberingShape = shape;
            break;
        default:
            break;
        }
    }
}

// ---- export ----

bool CPPTDocument::Gather(IQVPPTImpExDocument* host)
{
    // Everything is first put back to defaults, so a call without a host answers false but still
    // leaves a document atom and settings filled in. The page size at 0 and 4 starts as 5760 by
    // 4320 and is replaced below if the host gives its own.
    documentAtom.fill(0);
    SetDocumentAtomField(0, 5760, 4);
    SetDocumentAtomField(4, 4320, 4);
    SetDocumentAtomField(8, 4320, 4);
    SetDocumentAtomField(12, 5760, 4);
    SetDocumentAtomField(16, 5, 4);
    SetDocumentAtomField(20, 10, 4);
    SetDocumentAtomField(32, 1, 2);
    documentAtom[39] = 1;
    hasDocumentAtom = true;
    externals.Reset(1);
    environment.SetDefaults();
    m_dgg.Reset();
    viewInfo.SetDefaults();
    slides.clear();
    notesMaster.reset();
    headersFooters.clear();
    if (!host)
        return false;

    LONG type = 0, cx = 0, cy = 0;
    // If the host cannot answer, the default size set above stays.
    if (SUCCEEDED(host->GetPageSetup(&type, &cx, &cy))) {
        SetDocumentAtomField(34, static_cast<DWORD>(type), 2);
        SetDocumentAtomField(0, static_cast<DWORD>(cx), 4);
        SetDocumentAtomField(4, static_cast<DWORD>(cy), 4);
    }
    environment.TakeFromHost(host);
    showInfo.TakeFromHost(host);
    hasShowInfo = true;
    namedShows.TakeFromHost(host);
    for (SHORT instance : {SHORT(3), SHORT(4)}) {
        HeadersFootersInfo info{};
        info.instance = instance;
        host->GetHeadersFooters(&info);
        auto hf = std::make_unique<CPPTHeadersFooters>(instance);
        // Set again because the host was given the whole struct and may have changed the instance.
        info.instance = instance;
        hf->SetFromInfo(info);
        headersFooters.push_back(std::move(hf));
    }

    LONG count = 0;
    // A failed count is treated as no slides: the loops do not run, the result stays true and the
    // notes master is still asked for.
    if (FAILED(host->GetSlideCount(&count)) || count < 0)
        count = 0;
    // From here the map runs the other way, from host ids to the ids given out in the file.
    idMap.clear();
    m_io.container = &m_dgg;
    auto images = QueryRef<IQVImpExDrawingGroupContainer>(host);
    m_dgg.Bind(images.Get());
    escher::DefaultsOverFromHost(m_dgg, m_io);
    DWORD nextSlide = kFirstSlideId, nextMaster = kFirstMasterId;
    // Where each slide will stand, for the jumps of slides before it.
    m_slidePlaces.clear();
    // A pass over the slides proper, done before any shape is taken, so that a jump to a later
    // slide already finds its place. With a master at index 0 and slides at 1 and 2, the slides
    // get (256, 1) and (257, 2). The ids must be counted the way nextSlide counts them below.
    for (LONG i = 0, place = 0; i < count; ++i) {
        LONG kind = 0, master = 0, reserved = 0, flags = 0, hostId = 0;
        Ref<IQVPPTImpExSlide> got;
        if (FAILED(host->GetSlide(i, &kind, &master, &reserved, &flags, got.Out())) || kind != 0)
            continue;
        auto slideHost = QueryRef<IQVPPTImpExSlide>(got.Get());
        if (slideHost && SUCCEEDED(slideHost->GetSlideId(&hostId))) {
            ++place;
            m_slidePlaces.emplace(hostId, std::make_pair(DWORD(kFirstSlideId + place - 1), place));
        }
    }
    bool ok = true;
    for (LONG i = 0; i < count; ++i) {
        LONG kind = 0, master = 0, reserved = 0, flags = 0;
        Ref<IQVPPTImpExSlide> got;
        HRESULT hr = host->GetSlide(i, &kind, &master, &reserved, &flags, got.Out());
        auto slideHost = SUCCEEDED(hr) ? QueryRef<IQVPPTImpExSlide>(got.Get()) : Ref<IQVPPTImpExSlide>();
        if (!slideHost) {
            // Failing to get the very first slide fails the whole export and skips the notes
            // master. A later slide that cannot be had is just left out.
            if (i == 0) {
                ok = false;
                break;
            }
            continue;
        }
        std::unique_ptr<CPPTSlide> slide;
        DWORD id = 0;
        if (kind == 0) {
            slide = std::make_unique<CPPTSlide>(m_ctx);
            id = nextSlide++;
        } else if (kind == 1) {
            slide = std::make_unique<CPPTMasterSlide>(m_ctx);
            id = nextMaster++;
        } else if (kind == 2) {
            slide = std::make_unique<CPPTNotesSlide>(m_ctx);
        } else {
            continue; // no such kind: not listed at all
        }
        LONG hostId = 0;
        slideHost->GetSlideId(&hostId);
        // Notes pages are not entered: they have no id of their own here and would only add a 0.
        if (slide->Kind() != 2)
            idMap.emplace(hostId, static_cast<LONG>(id));
        // The slide object stays where it is when slides grows, since the vector moves only the
        // owning pointers. That keeps s valid while its notes page is added below.
        CPPTSlide* s = slide.get();
        slides.push_back(std::move(slide));
        DWORD masterRef = 0;
        // Masters are found only if the host listed them before the slides that use them;
        // otherwise the reference becomes 0.
        if (master != 0)
            masterRef = static_cast<DWORD>(MapOr(idMap, master, 0));
        s->SetDefaults();
        m_ctx.current = s;
        LONG notesFlags = 0;
        Ref<IQVPPTImpExSlide> notes;
        bool hasNotes = SUCCEEDED(host->GetNotesSlide(hostId, &notesFlags, notes.Out()));
        // A slide and its notes page share one id, so the slide's notes reference is its own id.
        // The same id lets Parse attach the page to its slide.
        s->SetIdentity(id, masterRef, hasNotes ? id : 0, static_cast<WORD>(flags));
        s->TakeFromHost(slideHost.Get());
        auto notesHost = hasNotes ? QueryRef<IQVPPTImpExSlide>(notes.Get()) : Ref<IQVPPTImpExSlide>();
        if (notesHost) {
            auto page = std::make_unique<CPPTNotesSlide>(m_ctx);
            CPPTNotesSlide* p = page.get();
            // The page goes directly behind its slide, which decides the persist id each gets in
            // PersistIds.
            slides.push_back(std::move(page));
            p->SetDefaults();
            m_ctx.current = p;
            p->SetIdentity(id, 0xFFFFFFFF, 0xFFFFFFFF, static_cast<WORD>(notesFlags | 0x300A0000));
            p->TakeFromHost(notesHost.Get());
        }
    }
    if (ok) {
        LONG flags = 0;
        Ref<IQVPPTImpExSlide> got;
        if (SUCCEEDED(host->GetNotesSlide(-1, &flags, got.Out())))
            if (auto nm = QueryRef<IQVPPTImpExSlide>(got.Get())) {
                notesMaster = std::make_unique<CPPTNotesSlide>(m_ctx);
                notesMaster->SetDefaults();
                m_ctx.current = notesMaster.get();
                notesMaster->SetIdentity(kFirstMasterId, 0xFFFFFFFF, 0xFFFFFFFF, static_cast<WORD>(flags));
                notesMaster->TakeFromHost(nm.Get());
            }
    }
    m_ctx.current = nullptr;
    m_dgg.Bind(nullptr);
    GatherDocumentLinks(host);
    return ok;
}

// Gives each entry of slides its persist id, in order. The document has 1, so they start at 2, and
// 4 is kept free when there is a notes master. Three entries get 2, 3 and 5 with a notes master,
// and 2, 3 and 4 without. Write has to put out the containers in this very order.
std::vector<DWORD> CPPTDocument::PersistIds() const
{
    std::vector<DWORD> ids;
    DWORD next = 2;
    for (size_t i = 0; i < slides.size(); ++i) {
        ids.push_back(next++);
        if (next == 4 && notesMaster)
            next = 5;
    }
    return ids;
}

// Writes the list of one kind, picking its slides out of the mixed vector; ids runs parallel to
// slides, so it is indexed by the position there and not within the kind.
void CPPTDocument::WriteSlideList(RecordOutStream& out, int kind, const std::vector<DWORD>& ids) const
{
    bool begun = false;
    for (size_t i = 0; i < slides.size(); ++i) {
        const CPPTSlide& slide = *slides[i];
        if (slide.Kind() != kind)
            continue;
        // The container is opened at the first match, so a kind with no slides leaves no empty
        // list behind.
        if (!begun) {
            out.BeginRecord(kRecSlideListWithText, static_cast<WORD>(kind), 0xF, 0);
            begun = true;
        }
        out.BeginRecord(kRecSlidePersistAtom, 0, 0, 20);
        out.Write(slide.PersistAtom(ids[i]));
        out.EndRecord();
        if (!slide.texts.empty())
            slide.WriteTexts(out);
    }
    if (begun)
        out.EndRecord();
}

// Puts out the document container, then the slide containers, then the storages of external
// objects, and last the directory and the edit atom that points to it. Offsets are noted in
// persistOffsets as each object begins, and entry i belongs to persist id i + 1.
std::vector<BYTE> CPPTDocument::Write()
{
    const std::vector<DWORD> ids = PersistIds();
    // The notes master's id names a record that is written: 4 behind two slide objects, else
    // the next id after them.
    const DWORD notesMasterId = slides.size() >= 2 ? 4 : static_cast<DWORD>(slides.size() + 2);
    // The document is the first thing in the stream, so persist id 1 has offset 0.
    persistOffsets.assign(1, 0);
    RecordOutStream out(4096);
    out.BeginRecord(kRecDocument, 0, 0xF, 0);
    if (notesMaster)
        SetDocumentAtomField(24, notesMasterId, 4);
    out.BeginRecord(kRecDocumentAtom, 0, 1, 40);
    out.Write(documentAtom);
    out.EndRecord();
    // The list goes out well before the storages, so it is told how many slide objects take
    // persist ids ahead of them. An external object has to be added before this point to appear in
    // the list.
    externals.WriteList(out, slides.size() + (notesMaster ? 1 : 0));
    environment.Write(out);
    out.BeginRecord(kRecDrawingGroup, 0, 0xF, 0);
    m_dgg.Write(out);
    out.EndRecord();
    // Masters go before slides so that Parse, which creates slides in list order, already knows a
    // master when a slide names it.
    WriteSlideList(out, 1, ids);
    out.BeginRecord(kRecDocInfoList, 0, 0xF, 0);
    viewInfo.Write(out);
    out.EndRecord();
    for (const auto& hf : headersFooters)
        hf->Write(out);
    WriteSlideList(out, 0, ids);
    WriteSlideList(out, 2, ids);
    if (hasShowInfo)
        showInfo.Write(out);
    namedShows.Write(out);
    out.BeginRecord(kRecEndDocumentAtom, 0, 0, 0);
    out.EndRecord();
    out.EndRecord();

    for (size_t i = 0; i < slides.size(); ++i) {
        persistOffsets.push_back(static_cast<DWORD>(out.Size()));
        m_ctx.current = slides[i].get();
        slides[i]->WriteOwnContainer(out);
        bool last = i + 1 == slides.size();
        // The notes master must land on the id stored in the document atom. With three entries in
        // slides, it follows the one with id 3 and becomes the fourth offset, id 4, and the last
        // entry follows with id 5. With a single entry it comes after that one and gets id 3.
        if (notesMaster && (ids[i] == 3 || (slides.size() < 2 && last))) {
            persistOffsets.push_back(static_cast<DWORD>(out.Size()));
            notesMaster->WriteOwnContainer(out);
        }
    }
    // With no slides the loop above never runs, so the notes master is written here and gets id 2.
    if (notesMaster && slides.empty()) {
        persistOffsets.push_back(static_cast<DWORD>(out.Size()));
        notesMaster->WriteOwnContainer(out);
    }
    m_ctx.current = nullptr;
    externals.WriteStorages(out, persistOffsets);

    // Taken before the record is begun, so that it is the offset of the directory's header.
    const DWORD directoryAt = static_cast<DWORD>(out.Size());
    const DWORD n = static_cast<DWORD>(persistOffsets.size());
    out.BeginRecord(kRecPersistDirectoryAtom, 0, 0, 4 + 4 * n);
    // One run of entries: the count sits above bit 20 and the first persist id, 1, below it. Five
    // offsets give 0x00500001.
    out.WriteU32(n << 20 | 1);
    for (DWORD offset : persistOffsets)
        out.WriteU32(offset);
    out.EndRecord();

    out.BeginRecord(kRecUserEditAtom, 0, 0, 28);
    out.WriteU32(kFirstSlideId);
    out.WriteU16(0x0A3F);
    out.WriteU8(0);
    out.WriteU8(3);
    out.WriteU32(0);
    // Leads a reader to the directory; the 1 after it is the persist id of the document, whose
    // offset the directory holds first.
    out.WriteU32(directoryAt);
    out.WriteU32(1);
    // The highest persist id written: readers size their persist tables by it.
    out.WriteU32(n);
    out.WriteU16(1);
    out.WriteU16(0);
    out.EndRecord();
    return out.TakeBuffer();
}

// Stores a shape's text, its numbering and the actions on its stretches of text. It answers false
// and leaves the shape untouched when there is no text.
bool CPPTDocument::WriteClientTextBox(escher::ShapeContainer& shape, IDrawing* drawing)
{
    auto text = CPPTText::FromShape(m_io.DrawingGroup(), drawing);
    if (!text)
        return false;
    shape.clientTextBox = text->ClientTextBoxBytes();
    // Numbered paragraphs are numbered by the shape's tags: without them bullets showed instead.
    if (const std::vector<BYTE> tags = text->NumberingTags(); !tags.empty()) {
        // WriteClientData assigns clientData as a whole, while this adds to its end. For one shape
        // WriteClientData has to run first, or the tags added here would be lost. It may have
        // stored nothing, hence the emplace.
        if (!shape.clientData)
            shape.clientData.emplace();
        shape.clientData->insert(shape.clientData->end(), tags.begin(), tags.end());
    }
    // Each stretch's action follows the text's own records, paired with its range.
    const std::vector<ClickLinkOut> links = ClickLinksOf(drawing, true);
    if (!links.empty()) {
        RecordOutStream out(64);
        // Each action is a pair, the action itself and then its range, and both carry the same
        // instance: 1 for hover, 0 for a click.
        for (const ClickLinkOut& l : links) {
            WriteInteractive(out, l.hover ? 1 : 0, l.atom);
            out.BeginRecord(kRecTxInteractiveInfo, l.hover ? 1 : 0, 0, 8);
            out.WriteI32(l.start);
            out.WriteI32(l.end);
            out.EndRecord();
        }
        const std::vector<BYTE> bytes = out.TakeBuffer();
        shape.clientTextBox->insert(shape.clientTextBox->end(), bytes.begin(), bytes.end());
    }
    return true;
}

// Builds the records attached to a shape and answers whether there were any. If there were none,
// clientData is left as it was.
bool CPPTDocument::WriteClientData(escher::ShapeContainer& shape, IDrawing* drawing)
{
    IQVImpExDrawingGroup* group = m_io.DrawingGroup();
    if (!group)
        return false;
    RecordOutStream out(256);
    bool any = false;
    if (auto embedded = EmbeddedFromShape(group, drawing, m_dgg.blips)) {
        DWORD id = externals.NextId();
        embedded->SetId(id);
        // Read now, because embedded is given away in the next line and is null afterwards.
        LONG picture = embedded->pictureIndex;
        externals.Add(std::move(embedded));
        out.BeginRecord(kRecExObjRefAtom, 0, 0, 4);
        out.WriteU32(id);
        out.EndRecord();
        shape.flags |= 0x10;
        // The object's id goes into the shape's properties as well as the reference atom, and both
        // must match the entry in externals.
        shape.opt.SetWithFlags(0x10B, id, false, false);
        if (picture != 0)
            shape.opt.SetWithFlags(0x104, static_cast<DWORD>(picture), true, false);
        shape.opt.SetWithFlags(0x23F, 0x00020000, false, false);
        shape.opt.SetWithFlags(0x13F, 0x00010000, false, false);
        any = true;
    }
    LONG placement = -1, placeholder = 0, size = 0;
    // Compared with S_OK exactly, so another success code such as S_FALSE also counts as no
    // placeholder.
    if (group->GetPlaceholderInfo(drawing, &placement, &placeholder, &size) == S_OK) {
        out.BeginRecord(kRecPlaceholderAtom, 0, 0, 8);
        // Four bytes, two single bytes and a final two make up the 8 announced. ReadClientData
        // reads the first three fields in the same order.
        out.WriteI32(placement);
        out.WriteU8(static_cast<BYTE>(placeholder));
        out.WriteU8(static_cast<BYTE>(size));
        out.WriteU16(0x00D3);
        out.EndRecord();
        any = true;
    }
    // Only the actions of the whole shape belong here; those on stretches of text go into the text
    // box.
    for (const ClickLinkOut& l : ClickLinksOf(drawing, false)) {
        WriteInteractive(out, l.hover ? 1 : 0, l.atom);
        any = true;
    }
    if (any)
        shape.clientData = out.TakeBuffer();
    return any;
}

} // namespace pptconv
