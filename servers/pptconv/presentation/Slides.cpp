/*
 * Carries slides, masters and notes pages between presentation records and the host's slide
 * objects, in both directions. On the way in, LoadFromList takes a slide's entry and texts from
 * the slide list and finds its container, ParseOwnContainer sends the container's children to
 * ProcessChild, and HandOver passes the collected fields to the host. On the way out, TakeFromHost
 * fills the same fields, and PersistAtom, WriteTexts and WriteOwnContainer turn them back into
 * records. Drawings share one IO context, so a drawing points it at its own host's drawing group
 * with Install before it reads, imports or gathers, and clears the group with Uninstall
 * afterwards.
 */
#include "servers/pptconv/presentation/Slides.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/escher/EscherReader.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace pptconv {

namespace {

constexpr WORD kRecString = 4026;

// An atom answers with a shared empty list, so callers can loop or test for empty without asking
// first whether the record is a container.
const std::vector<std::unique_ptr<CPPTBaseObj>>& Children(const CPPTBaseObj& r)
{
    static const std::vector<std::unique_ptr<CPPTBaseObj>> none;
    return r.IsContainer() ? static_cast<const CPPTContainer&>(r).Children() : none;
}

// Joins byte pairs low byte first, so 41 00 becomes U+0041. An odd last byte is dropped: a body of
// 5 bytes gives 2 characters.
std::u16string Utf16Of(std::span<const BYTE> body)
{
    std::u16string s(body.size() / 2, u'\0');
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char16_t>(body[2 * i] | body[2 * i + 1] << 8);
    return s;
}

// Keeps absent and empty apart: no value gives a null BSTR, an empty string an allocated one of
// length 0. The string belongs to whoever receives it.
BSTR NewBstr(const std::optional<std::u16string>& s)
{
    return s ? SysAllocStringLen(s->data(), static_cast<UINT>(s->size())) : nullptr;
}

// The 12 schemes as background, text and lines, shadows, title, fills, accent, hyperlink, followed.
constexpr std::array<ColorSchemeColors, 12> kDefaultSchemes = {{
    {0x00FFFFFF, 0x00000000, 0x00808080, 0x00000000, 0x00E3E0BB, 0x00993333, 0x00999900, 0x0000CC99},
    {0x00FFFFFF, 0x00000000, 0x00969696, 0x00000000, 0x0053DFFB, 0x006699FF, 0x000033CC, 0x00006699},
    {0x00FFFFFF, 0x00000000, 0x00808080, 0x00000000, 0x00FFCC99, 0x00FFCCCC, 0x00CC3333, 0x00FF67AF},
    {0x00F1F6DE, 0x00000000, 0x00969696, 0x00000000, 0x00FFFFFF, 0x00FFC68D, 0x00CC6600, 0x0000A800},
    {0x00D9FFFF, 0x00000000, 0x00777777, 0x00000000, 0x00F7FFFF, 0x00CCCC33, 0x005050FF, 0x000099FF},
    {0x00808000, 0x00FFFFFF, 0x00585A00, 0x0099FFFF, 0x00626400, 0x00C76F6D, 0x00FFFF00, 0x0000FF00},
    {0x00000080, 0x00FFFFFF, 0x00001F5C, 0x0093D2DF, 0x000033CC, 0x006079BE, 0x0099FFFF, 0x0019A2D3},
    {0x00990000, 0x00FFFFFF, 0x00663300, 0x00FFFFCC, 0x00CC6633, 0x0000B000, 0x00FFCC66, 0x0001E7FF},
    {0x00000000, 0x00FFFFFF, 0x00996633, 0x00F1EBE3, 0x00993300, 0x004B8A46, 0x00FFCC66, 0x0000E5F0},
    {0x005D6B68, 0x00FFFFFF, 0x00777777, 0x00CBD1D1, 0x00829090, 0x00A89E80, 0x0066CCFF, 0x00B9DCE9},
    {0x00996666, 0x00FFFFFF, 0x005C3E3E, 0x00FFFFFF, 0x007B5960, 0x00FF6666, 0x00FFCC99, 0x0099FFFF},
    {0x00263E52, 0x00FFFFFF, 0x0015202D, 0x008DC0DF, 0x00707B8C, 0x002F5F8F, 0x0000B4CC, 0x00A09E8C},
}};

// When the list holds several schemes the last one counts, which is why TakeFromHost can simply
// append the host's colours. An empty list leaves the host's scheme untouched.
void SetScheme(IQVPPTImpExSlide* host, const CPPTColorScheme& list)
{
    if (list.schemes.empty())
        return;
    std::array<LONG, 8> colors{};
    for (size_t i = 0; i < 8; ++i)
        colors[i] = static_cast<LONG>(list.schemes.back()[i]);
    host->SetColorScheme(colors.data());
}

} // namespace

const std::array<ColorSchemeColors, 12>& DefaultAlternativeSchemes() { return kDefaultSchemes; }

// ---- headers and footers ----

void CPPTHeadersFooters::Load(const CPPTBaseObj& container)
{
    WORD inst = container.Instance();
    // Any other instance becomes -1, which Write takes as a sign to leave the whole container out.
    instance = inst == 0 || inst == 3 || inst == 4 ? inst : -1;
    bool first = true;
    for (const auto& child : Children(container)) {
        // The first child is taken as the atom by its place, not its type; the strings are looked
        // for only after it.
        if (first) {
            ByteCursor c(child->Body());
            formatId = c.U16();
            flags = c.U16();
            first = false;
            continue;
        }
        // The instance is the index into the four string slots, so the bound keeps the write
        // inside the array. A repeated instance replaces the earlier string.
        if (child->Type() == kRecString && child->Instance() <= 3)
            strings[child->Instance()] = Utf16Of(child->Body());
    }
}

// The container stays open around its atom and strings and is closed by the last EndRecord. A slot
// without a value gets no record, while an empty string still gets one with no characters.
void CPPTHeadersFooters::Write(RecordOutStream& out) const
{
    if (instance == -1)
        return;
    out.BeginRecord(kRecHeadersFooters, static_cast<WORD>(instance), 0xF, 0);
    out.BeginRecord(kRecHeadersFootersAtom, 0, 0, 4);
    out.WriteU16(formatId);
    out.WriteU16(flags);
    out.EndRecord();
    for (WORD i = 0; i < 4; ++i) {
        if (!strings[i])
            continue;
        out.BeginRecord(kRecString, i, 0, 0);
        for (char16_t ch : *strings[i])
            out.WriteU16(static_cast<WORD>(ch));
        out.EndRecord();
    }
    out.EndRecord();
}

// Slots 0, 1 and 2 are the user date, header and footer. Slot 3 has no place in the info, so it
// survives from Load to Write but does not reach the host. Each call allocates new strings, which
// the receiver has to free.
HeadersFootersInfo CPPTHeadersFooters::ToInfo() const
{
    HeadersFootersInfo info{};
    info.instance = static_cast<SHORT>(instance);
    info.formatId = static_cast<SHORT>(formatId);
    info.flags = flags;
    info.footer = NewBstr(strings[2]);
    info.header = NewBstr(strings[1]);
    info.userDate = NewBstr(strings[0]);
    return info;
}

// Takes over the strings in info: each one is copied by its stored length, freed and set to null,
// so the caller must not free it again. A null string leaves its slot as it was.
void CPPTHeadersFooters::SetFromInfo(HeadersFootersInfo& info)
{
    instance = info.instance;
    formatId = static_cast<WORD>(info.formatId);
    flags = static_cast<WORD>(info.flags);
    // The order here is the slot order that ToInfo uses; changing one without the other would swap
    // the texts.
    BSTR* parts[3] = {&info.userDate, &info.header, &info.footer};
    for (int i = 0; i < 3; ++i) {
        if (*parts[i]) {
            strings[i] = std::u16string(*parts[i], SysStringLen(*parts[i]));
            SysFreeString(*parts[i]);
            *parts[i] = nullptr;
        }
    }
}

// ---- drawing ----

CPPTDrawing::CPPTDrawing(CPPTSlide& slide, PresentationContext& ctx)
    : m_slide(slide), m_ctx(ctx), m_container(*ctx.io)
{
}

CPPTDrawing::~CPPTDrawing() = default;

// False means the drawing can't be worked on: no host, no IO context or no usable drawing group.
// The context may already have been changed when the last query fails, so callers run Uninstall
// whatever the answer.
bool CPPTDrawing::Install()
{
    IQVPPTImpExSlide* host = m_slide.Host();
    if (!host || !m_ctx.io)
        return false;
    Ref<IQVImpExDrawingGroup> first;
    if (FAILED(host->GetImpExDrawingGroup(first.Out())) || !first)
        return false;
    auto group = QueryRef<IQVImpExDrawingGroup>(first.Get());
    m_ctx.io->SetDrawingGroup(group.Get());
    m_ctx.io->drawing = &m_container;
    return group.Get() != nullptr;
}

void CPPTDrawing::Uninstall()
{
    if (m_ctx.io)
        m_ctx.io->SetDrawingGroup(nullptr);
}

// Reads the shapes into m_container while the group is installed; they reach the host only later,
// in HandOver, which installs it again.
void CPPTDrawing::Load(const CPPTBaseObj& record)
{
    m_body = record.Body();
    if (!Install()) {
        Uninstall();
        return;
    }
    auto header = ParseRecordHeader(m_body);
    // Only a body that opens with a drawing container is read. For anything else m_loaded is not
    // touched and no damage is noted.
    if (header && header->type == escher::kRecDgContainer) {
        escher::ReadState state;
        escher::EscherReader r(m_body, 0, state);
        // A damaged drawing keeps the shapes read before the damage, and says so.
        m_loaded = m_container.Read(r);
        if (state.Failed())
            NoteDamage(state.result.reason, state.result.offset);
    }
    Uninstall();
}

// Adds one sentence to the context's list of things left out, such as "The drawing of a slide (id
// 256) is damaged (reason, at byte 40 of its records)" and so on. SIZE_MAX as the offset means the
// place is unknown and drops the byte part. The sentence names the slide by its current id, so the
// id has to be set before the drawing is loaded.
void CPPTDrawing::NoteDamage(const std::string& reason, size_t at)
{
    if (!m_ctx.io)
        return;
    const int kind = m_slide.Kind();
    const std::string line = std::string("The drawing of ") + (kind == 1 ? "a master" : kind == 2 ? "a notes page" : "a slide") +
                             " (id " + std::to_string(m_slide.SlideId()) + ") is damaged (" + reason +
                             (at == SIZE_MAX ? std::string() : ", at byte " + std::to_string(at) + " of its records") +
                             "): the shapes after the damage were left out.";
    // A drawing may be loaded more than once; the same sentence is listed only the first time.
    if (std::find(m_ctx.io->leftOut.begin(), m_ctx.io->leftOut.end(), line) == m_ctx.io->leftOut.end())
        m_ctx.io->leftOut.push_back(line);
}

// Does nothing unless Load read a drawing, so a page without one leaves the host's shapes alone.
void CPPTDrawing::HandOver()
{
    if (!m_loaded)
        return;
    if (Install()) {
        m_container.ImportPatriarch();
        m_container.ImportBackground();
        m_container.ApplySolverRules();
    }
    Uninstall();
}

void CPPTDrawing::Gather()
{
    if (Install())
        m_container.Gather();
    Uninstall();
}

// Without the presentation's drawing group data in the context there is nothing to prepare the
// page from, and the container stays as it is.
void CPPTDrawing::SetDefaults()
{
    if (m_ctx.dgg)
        m_container.PreparePage(*m_ctx.dgg);
}

void CPPTDrawing::Write(RecordOutStream& out) const
{
    out.BeginRecord(kRecPPDrawing, 0, 0xF, 0);
    m_container.Write(out);
    out.EndRecord();
}

// ---- slides ----

CPPTSlide::CPPTSlide(PresentationContext& ctx) : m_ctx(ctx), m_drawing(std::make_unique<CPPTDrawing>(*this, ctx)) {}
CPPTSlide::~CPPTSlide() = default;
CPPTMasterSlide::~CPPTMasterSlide() = default;
CPPTNotesSlide::~CPPTNotesSlide() = default;

void CPPTSlide::SetIdentity(DWORD id, DWORD master, DWORD notes, WORD slideFlags)
{
    slideId = id;
    masterId = master;
    notesId = notes;
    flags = slideFlags;
}

// A notes atom is an id and flags, 6 bytes in all; both are read before either is stored, so a
// short atom changes nothing. Other kinds need 22 bytes: 4 for the layout, 8 placeholder bytes, 4
// each for the master and notes ids, and 2 for the flags. A shorter atom or one of another type is
// ignored as a whole.
void CPPTSlide::ReadAtom(const CPPTBaseObj& atom)
{
    ByteCursor c(atom.Body());
    if (Kind() == 2) {
        DWORD id = c.U32();
        WORD f = c.U16();
        if (!c.Failed()) {
            slideId = id;
            flags = f;
        }
        return;
    }
    if (atom.Type() != kRecSlideAtom || atom.Body().size() < 22)
        return;
    layout = c.U32();
    for (BYTE& p : placeholders)
        p = c.U8();
    masterId = c.U32();
    notesId = c.U32();
    flags = c.U16();
}

// Expects pos at the slide's persist atom and leaves it after the last text taken. The atom and
// the container found through the lookup are kept as pointers for ParseOwnContainer, so those
// records must outlive this step.
void CPPTSlide::LoadFromList(std::span<const CPPTBaseObj* const> list, size_t& pos)
{
    if (pos >= list.size())
        return;
    m_persistAtom = list[pos++];
    ByteCursor c(m_persistAtom->Body());
    DWORD persistId = c.U32();
    c.U32();
    // The count is signed, so a negative one simply gives no texts. It is also cut short by the
    // end of the list or the next slide's persist atom.
    INT count = c.I32();
    DWORD id = c.U32();
    // A text that reads nothing ends the list, so that no stated count can spin.
    for (INT i = 0; i < count && pos < list.size() && list[pos]->Type() != kRecSlidePersistAtom; ++i) {
        auto text = std::make_unique<CPPTText>();
        size_t before = pos;
        // The texts loaded so far go along because an outline reference names an earlier text of
        // the same slide.
        text->Load(list, pos, &texts);
        texts.push_back(std::move(text));
        if (pos == before)
            break;
    }
    const CPPTBaseObj* record = m_ctx.lookup ? m_ctx.lookup(persistId) : nullptr;
    if (!record || !record->IsContainer())
        return;
    m_container = record;
    const auto& children = Children(*record);
    if (!children.empty())
        ReadAtom(*children.front());
    // For slides and masters the id in the list counts; a notes page keeps the one ReadAtom took
    // from its own atom. A persist atom too short to hold the id changes nothing.
    if (Kind() != 2 && !c.Failed())
        slideId = id;
}

void CPPTNotesSlide::LoadFromList(std::span<const CPPTBaseObj* const> list, size_t& pos)
{
    CPPTSlide::LoadFromList(list, pos);
}

// Needs m_container, set by LoadFromList or SetUpAsNotesMaster; without it nothing is read. The
// first child is the page's atom and the rest go to ProcessChild in stored order.
void CPPTSlide::ParseOwnContainer()
{
    if (!m_container)
        return;
    const auto& children = Children(*m_container);
    if (children.empty())
        return;
    ReadAtom(*children.front());
    if (m_persistAtom && Kind() != 2) {
        ByteCursor c(m_persistAtom->Body());
        // Skips the persist id, the next 4 bytes and the text count to reach the slide id at byte
        // 12, where PersistAtom puts it.
        c.Skip(12);
        DWORD id = c.U32();
        if (!c.Failed())
            slideId = id;
    }
    // Runs after the id is settled, since a damaged drawing is reported under that id.
    for (size_t i = 1; i < children.size(); ++i)
        ProcessChild(*children[i]);
}

void CPPTNotesSlide::ParseOwnContainer()
{
    // The notes master keeps its own id; its atom names no slide.
    DWORD kept = slideId;
    CPPTSlide::ParseOwnContainer();
    // The base call has by now stored the atom's id in slideId, so the mark that
    // SetUpAsNotesMaster set has to be put back.
    if (kept == 0x80000000)
        slideId = kept;
}

void CPPTSlide::ProcessChild(const CPPTBaseObj& child)
{
    switch (child.Type()) {
    case kRecSlideShowSlideInfo:
        // The transition is kept as 16 raw bytes and written back unchanged. A shorter body gives
        // no transition, and bytes past the 16th are dropped.
        if (child.Body().size() >= 16) {
            std::array<BYTE, 16> info{};
            std::copy_n(child.Body().begin(), 16, info.begin());
            transition = info;
        }
        break;
    case kRecPPDrawing:
        m_drawing->Load(child);
        break;
    case kRecColorSchemeAtom:
        // Instance 1 is the page's own scheme. Instance 6 is an alternative scheme, which only a
        // master collects.
        if (child.Instance() == 1)
            schemes.AddFromRecord(child);
        break;
    case kRecString:
        strings.push_back(Utf16Of(child.Body()));
        break;
    case kRecHeadersFooters: {
        auto hf = std::make_unique<CPPTHeadersFooters>();
        hf->Load(child);
        headersFooters.push_back(std::move(hf));
        break;
    }
    default:
        // Program tags and all else: nothing is kept. A drawing under another record type (a
        // damaged byte of its header) would take the shapes with it without a word.
        if (const auto inner = ParseRecordHeader(child.Body()); inner && inner->type == escher::kRecDgContainer)
            m_drawing->NoteDamage("its drawing lies in a record of type " + std::to_string(child.Type()) +
                                      " where a drawing record should be",
                                  SIZE_MAX);
        break;
    }
}

// Takes out what only masters keep, the alternative schemes and text styles, and leaves all other
// children, its own scheme included, to the base.
void CPPTMasterSlide::ProcessChild(const CPPTBaseObj& child)
{
    if (child.Type() == kRecColorSchemeAtom && child.Instance() == 6) {
        altSchemes.AddFromRecord(child);
    } else if (child.Type() == kRecTextMasterStyleAtom) {
        CPPTTextStyleSheet sheet;
        sheet.Load(child);
        styles.push_back(std::move(sheet));
    } else {
        CPPTSlide::ProcessChild(child);
    }
}

void CPPTSlide::HandOver()
{
    if (!host)
        return;
    host->SetLayout(static_cast<LONG>(layout), placeholders.data());
    SetScheme(host.Get(), schemes);
    for (const auto& hf : headersFooters) {
        HeadersFootersInfo info = hf->ToInfo();
        // The host frees the strings.
        host->SetHeadersFooters(&info);
    }
    m_drawing->HandOver();
    if (transition) {
        SlideTransitionInfo info{20, {}};
        std::memcpy(info.info, transition->data(), 16);
        host->SetTransition(&info);
    }
}

// Layout, transition and headers and footers are not passed on for a notes page, though its
// headers and footers are still kept for WriteOwnContainer.
void CPPTNotesSlide::HandOver()
{
    if (!host)
        return;
    SetScheme(host.Get(), schemes);
    m_drawing->HandOver();
}

void CPPTMasterSlide::HandOver()
{
    if (!host)
        return;
    host->SetLayout(static_cast<LONG>(layout), placeholders.data());
    // A master without a scheme of its own (damaged or cut short) shows its first alternative
    // scheme, else the first default one, not a scheme of black.
    if (!schemes.schemes.empty()) {
        SetScheme(host.Get(), schemes);
    } else {
        CPPTColorScheme fallback;
        fallback.schemes.push_back(!altSchemes.schemes.empty() ? altSchemes.schemes.front() : kDefaultSchemes.front());
        SetScheme(host.Get(), fallback);
    }
    if (!altSchemes.schemes.empty()) {
        size_t n = altSchemes.schemes.size();
        auto* block = static_cast<ColorScheme*>(CoTaskMemAlloc(sizeof(ColorScheme) * n));
        // If the allocation fails the alternative schemes are skipped, and the styles and drawing
        // are still handed over.
        if (block) {
            for (size_t i = 0; i < n; ++i)
                for (size_t k = 0; k < 8; ++k)
                    block[i].colors[k] = static_cast<LONG>(altSchemes.schemes[i][k]);
            host->SetColorSchemes(static_cast<LONG>(n), block);
        }
    }
    for (const CPPTTextStyleSheet& sheet : styles) {
        Ref<IQVPPTTextStyle> style;
        // A style the host doesn't provide is passed over without stopping the others.
        if (SUCCEEDED(host->GetTextStyle(static_cast<LONG>(sheet.type), 0, style.Out())) && style)
            sheet.HandOver(style.Get());
    }
    m_drawing->HandOver();
}

void CPPTSlide::SetDefaults()
{
    layout = 16;
    placeholders.fill(0);
    m_drawing->SetDefaults();
}

void CPPTMasterSlide::SetDefaults()
{
    CPPTSlide::SetDefaults();
    altSchemes.schemes.assign(kDefaultSchemes.begin(), kDefaultSchemes.end());
    styles.clear();
    for (DWORD type : {0u, 1u, 2u, 5u, 6u, 7u, 8u}) {
        CPPTTextStyleSheet sheet;
        sheet.SetDefaults(type);
        styles.push_back(std::move(sheet));
    }
}

// The host is stored first because the drawing's Gather reaches its drawing group through it. A
// null slide clears the host and takes nothing else.
void CPPTSlide::TakeFromHost(IQVPPTImpExSlide* slide)
{
    SetHost(slide);
    if (!slide)
        return;
    std::array<LONG, 8> colors{};
    if (SUCCEEDED(slide->GetColorScheme(colors.data()))) {
        ColorSchemeColors c{};
        for (size_t i = 0; i < 8; ++i)
            c[i] = static_cast<DWORD>(colors[i]);
        // Appended after any scheme already loaded, so it becomes the last one and therefore the
        // one in force.
        schemes.schemes.push_back(c);
    }
    m_drawing->Gather();
    SlideTransitionInfo info{20, {}};
    if (SUCCEEDED(slide->GetTransition(&info))) {
        std::array<BYTE, 16> t{};
        std::memcpy(t.data(), info.info, 16);
        transition = t;
    }
    // The slide's own headers and footers, so that a re-save keeps them.
    HeadersFootersInfo hf{};
    // Asks the host for the page's own set: instance 4 for a notes page, 3 for slides and masters.
    hf.instance = static_cast<SHORT>(Kind() == 2 ? 4 : 3);
    // Tests for S_OK itself, so a success code such as S_FALSE also counts as no headers and
    // footers. Strings that came back anyway are freed in the other branch; in this one
    // SetFromInfo frees them.
    if (slide->GetHeadersFooters(&hf) == S_OK) {
        auto own = std::make_unique<CPPTHeadersFooters>();
        own->SetFromInfo(hf);
        if (own->instance != 0 && own->instance != 3 && own->instance != 4)
            own->instance = -1;
        headersFooters.push_back(std::move(own));
    } else {
        SysFreeString(hf.footer);
        SysFreeString(hf.header);
        SysFreeString(hf.userDate);
    }
}

void CPPTNotesSlide::TakeFromHost(IQVPPTImpExSlide* slide) { CPPTSlide::TakeFromHost(slide); }

void CPPTMasterSlide::TakeFromHost(IQVPPTImpExSlide* slide)
{
    CPPTSlide::TakeFromHost(slide);
    if (!slide)
        return;
    // The sheets are rebuilt from nothing, so none from an earlier load or SetDefaults lingers
    // beside the host's.
    styles.clear();
    for (DWORD type = 0; type <= 8; ++type) {
        Ref<IQVPPTTextStyle> style;
        if (SUCCEEDED(slide->GetTextStyle(static_cast<LONG>(type), 1, style.Out())) && style) {
            CPPTTextStyleSheet sheet(type);
            sheet.FillFromHost(style.Get());
            // A type the host has no style for gets a default sheet, except type 3, which then has
            // none.
            styles.push_back(std::move(sheet));
        } else if (type != 3) {
            CPPTTextStyleSheet sheet;
            sheet.SetDefaults(type);
            styles.push_back(std::move(sheet));
        }
    }
    LONG count = 0;
    ColorScheme* block = nullptr;
    if (SUCCEEDED(slide->GetColorSchemes(&count, &block)) && block) {
        // The host's schemes replace the present ones only when there is at least one. The block
        // is freed either way, since it was allocated for the caller.
        if (count > 0) {
            altSchemes.schemes.clear();
            for (LONG i = 0; i < count; ++i) {
                ColorSchemeColors c{};
                for (size_t k = 0; k < 8; ++k)
                    c[k] = static_cast<DWORD>(block[i].colors[k]);
                altSchemes.schemes.push_back(c);
            }
        }
        CoTaskMemFree(block);
    }
}

// Falls back to the first sheet when the type has none: with the default sheets 0, 1, 2, 5, 6, 7
// and 8, asking for type 3 gives the sheet of type 0. Null comes back only when there are no
// sheets. The pointer goes stale once styles is changed.
const CPPTTextStyleSheet* CPPTMasterSlide::StyleSheet(DWORD textType) const
{
    for (const auto& sheet : styles)
        if (sheet.type == textType)
            return &sheet;
    return styles.empty() ? nullptr : &styles.front();
}

// Builds the body that LoadFromList reads: persist id at byte 0, text count at 8, slide id at 12,
// each low byte first, so an id of 0x0102 is stored as 02 01 00 00. Bytes 4 to 7 and 16 to 19 stay
// zero. The count covers the same texts that WriteTexts puts out, so texts must not change between
// the two calls.
std::array<BYTE, 20> CPPTSlide::PersistAtom(DWORD persistId) const
{
    std::array<BYTE, 20> b{};
    auto put = [&](size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put(0, persistId);
    put(8, static_cast<DWORD>(texts.size()));
    put(12, slideId);
    return b;
}

void CPPTSlide::WriteTexts(RecordOutStream& out) const
{
    for (const auto& text : texts)
        text->WriteIntoSlideList(out);
}

// Leaves the atom's record open: the caller has to call EndRecord before writing anything else.
// With a host, its present layout and placeholders replace the loaded ones first. The body is 4 +
// 8 + 4 + 4 + 4 = 24 bytes, the flags being widened to 4.
void CPPTSlide::WriteSlideAtom(RecordOutStream& out)
{
    if (host) {
        LONG geom = static_cast<LONG>(layout);
        if (SUCCEEDED(host->GetLayout(&geom, placeholders.data())))
            layout = static_cast<DWORD>(geom);
    }
    out.BeginRecord(kRecSlideAtom, 0, 2, 24);
    out.WriteU32(layout);
    out.Write(placeholders);
    out.WriteU32(masterId);
    out.WriteU32(notesId);
    out.WriteU32(flags);
}

// Each part is a child of the slide record, so the atom is closed at once and the slide only at
// the end. The atom must come first, because ParseOwnContainer finds it by place.
void CPPTSlide::WriteOwnContainer(RecordOutStream& out)
{
    out.BeginRecord(kRecSlide, 0, 0xF, 0);
    WriteSlideAtom(out);
    out.EndRecord();
    if (transition) {
        out.BeginRecord(kRecSlideShowSlideInfo, 0, 0, 16);
        out.Write(*transition);
        out.EndRecord();
    }
    // Ahead of the drawing, where readers take a slide's footers from before they place its
    // footer shapes.
    for (const auto& hf : headersFooters)
        hf->Write(out);
    m_drawing->Write(out);
    schemes.WriteLast(out);
    out.EndRecord();
}

// Writes the alternative schemes and text styles ahead of the drawing. A transition or headers and
// footers held by a master are not written.
void CPPTMasterSlide::WriteOwnContainer(RecordOutStream& out)
{
    out.BeginRecord(kRecMainMaster, 0, 0xF, 0);
    WriteSlideAtom(out);
    out.EndRecord();
    altSchemes.WriteAll(out);
    for (const auto& sheet : styles)
        sheet.Save(out);
    m_drawing->Write(out);
    schemes.WriteLast(out);
    out.EndRecord();
}

// The atom carries the page's id and its flags in 8 bytes, of which ReadAtom needs the first 6.
// For the notes master the id written is its 0x80000000 mark.
void CPPTNotesSlide::WriteOwnContainer(RecordOutStream& out)
{
    out.BeginRecord(kRecNotes, 0, 0xF, 0);
    out.BeginRecord(kRecNotesAtom, 0, 1, 8);
    out.WriteU32(slideId);
    out.WriteU32(flags);
    out.EndRecord();
    m_drawing->Write(out);
    schemes.WriteLast(out);
    for (const auto& hf : headersFooters)
        hf->Write(out);
    out.EndRecord();
}

// The id 0x80000000 marks this page as the notes master, and ParseOwnContainer keeps it on seeing
// that value. It is set even without a record, while flags change only if the first child holds at
// least 6 bytes: 4 of an id that is passed over, then 2 of flags.
void CPPTNotesSlide::SetUpAsNotesMaster(const CPPTBaseObj* record)
{
    m_container = record;
    slideId = 0x80000000;
    if (!record)
        return;
    const auto& children = Children(*record);
    if (!children.empty()) {
        ByteCursor c(children.front()->Body());
        c.U32();
        WORD f = c.U16();
        if (!c.Failed())
            flags = f;
    }
}

} // namespace pptconv
