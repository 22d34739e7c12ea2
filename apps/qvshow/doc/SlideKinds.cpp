/*
 * Implements the slide kinds: normal slides, masters, title masters that borrow from another
 * master, and notes pages. Master and normal slides keep a chosen layout apart from the objects
 * that realise it: a master marks its layout dirty and rebuilds on demand, while a normal slide
 * stores a pending layout that RefreshLayout later turns into placed placeholders. Placeholders
 * are tracked in side lists beside the slide's objects, so insertion, removal and replacement have
 * to keep both in step. Loading runs InitForLoad first, then OnLoaded resolves the master number
 * or finds the notes placeholders. Undo restores only the slide's position or the pending layout,
 * and leaves the rebuilding to the next refresh.
 */
#include "apps/qvshow/doc/SlideKinds.h"

#include <memory>

#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideShowObject.h"
#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/doc/UpdateCommand.h"
#include "apps/qvshow/text/TextStyle.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "apps/qvshow/ui/SlideView.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>

namespace {
// The framework's prompt that an object could not be created.
constexpr UINT kIdpFailedToCreate = 61839;
// The presentation document's own class {9B40D409-5DF2-434A-95F7-B7E81B369B65}.
} // namespace

CPNormalSlide::~CPNormalSlide() = default;
// The style and placeholder maps each own one reference per entry, including placeholders that are
// not on the slide at present, so both are released here.
CPMasterSlide::~CPMasterSlide()
{
    for (auto& [type, style] : m_styles)
        style->ExternalRelease();
    for (auto& [kind, object] : m_allPlaceholders)
        object->ExternalRelease();
}

// Copies the layout's record into the master and rebuilds at once. An unknown layout number falls
// back to record 0, which must therefore exist.
bool CPMasterSlide::ApplyLayout(int layout)
{
    // Must be set before the build, which returns false without doing anything when the layout is
    // not dirty.
    m_layoutDirty = true;
    const SlideLayoutRecord* rec = qvshow::layouts::GetLayoutRecord(layout);
    m_layoutRecord = rec ? *rec : *qvshow::layouts::GetLayoutRecord(0);
    return BuildLayoutPlaceholders(layout);
}

// A lookup can change the slide: while the layout is dirty, it first builds and inserts the
// placeholders. The result may also be a placeholder that is held but not shown.
CPSlideObject* CPMasterSlide::FindPlaceholder(int kind)
{
    if (m_layoutDirty)
        BuildLayoutPlaceholders(0);
    auto it = m_allPlaceholders.find(kind);
    return it == m_allPlaceholders.end() ? nullptr : it->second;
}

// Takes the shown placeholders off, then inserts one object for each nonzero kind in the record.
// Returns false when nothing was dirty, which is not a failure.
bool CPMasterSlide::BuildLayoutPlaceholders(int layout)
{
    if (!m_layoutDirty)
        return false;
    // Cleared before the work starts, so that a FindPlaceholder call made during the rebuild does
    // not start another one.
    m_layoutDirty = false;
    const LayoutRegions regions = qvshow::layouts::GetLayoutRegions(m_layoutRecord.geometry);
    for (auto& [kind, object] : m_shown)
        object->RemoveWithUndo();
    m_shown.clear();
    // Counts the kinds in use, not the slots: kinds 1, 0, 2 give kind 2 the index 1, and so the
    // second region.
    int i = 0;
    for (int kind : m_layoutRecord.kinds) {
        if (kind == 0)
            continue;
        CPSlideObject* object = nullptr;
        auto it = m_allPlaceholders.find(kind);
        // A layout above 1 makes a fresh object even for a kind already held; 0 and 1 reuse the
        // held object along with its text. FindPlaceholder and ChooseLayout pass 0 for that
        // reason.
        if (layout > 1 || it == m_allPlaceholders.end()) {
            object = m_factory ? m_factory->CreateSlideObject(this, 1, int(0x80000000u), kind) : nullptr;
            if (!object) {
                // The index moves on even when no object could be made, so that later kinds still
                // get their own regions.
                ++i;
                continue;
            }
            if (it != m_allPlaceholders.end()) {
                // The map's reference to the old object is given up, and the reference that came
                // with the new object takes its place.
                it->second->ExternalRelease();
                it->second = object;
            } else {
                m_allPlaceholders.emplace(kind, object);
            }
        } else {
            object = it->second;
        }
        // When the record has more kinds than the geometry has regions, the extra ones are placed
        // with code 0.
        PlaceInLayout(object, i < regions.count ? regions.codes[size_t(i)] : 0);
        object->SetPlacementId(i);
        m_shown[kind] = object;
        InsertObjectAt(object, -1);
        ++i;
    }
    return true;
}

// Lets the user switch the title (kind 1) and the body (kind 2) on or off. The placeholders must
// exist before their state can be read, hence the build on a dirty layout.
void CPMasterSlide::ChooseLayout()
{
    if (m_layoutDirty)
        BuildLayoutPlaceholders(0);
    auto placeholder = [this](int kind) {
        auto it = m_allPlaceholders.find(kind);
        return it == m_allPlaceholders.end() ? nullptr : it->second;
    };
    // Being in the map does not mean being on the slide, so visibility is tested by looking the id
    // up among the slide's objects and comparing the pointer.
    auto shown = [this](CPSlideObject* o) { return o && LookupObject(o->GetId()) == o; };
    CPMasterLayoutDlg dialog;
    dialog.m_title = shown(placeholder(1)) ? 1 : 0;
    dialog.m_body = shown(placeholder(2)) ? 1 : 0;
    if (dialog.DoModal() != IDOK)
        return;
    // Only a difference between the dialog and the slide causes a change. The body comes first, so
    // when both are switched on the title is inserted after it.
    for (const auto& [kind, on] : {std::pair{2, dialog.m_body != 0}, std::pair{1, dialog.m_title != 0}}) {
        CPSlideObject* o = placeholder(kind);
        if (!o || shown(o) == on)
            continue;
        // A placeholder taken away stays among all placeholders, text and all, to come back.
        if (on) {
            InsertObjectAt(o, -1);
            m_shown[kind] = o;
        } else {
            RemoveObject(o);
            m_shown.erase(kind);
        }
    }
    NotifyDocument(65539, LPARAM(this));
}

// Only stores the record: no placeholder moves, and the dirty mark stays as it was. Null kinds
// clear all eight slots.
void CPMasterSlide::SetLayout(int geometry, const BYTE kinds[8])
{
    m_layoutRecord.geometry = geometry;
    for (int i = 0; i < 8; ++i)
        m_layoutRecord.kinds[size_t(i)] = kinds ? kinds[i] : 0;
}

void CPMasterSlide::GetLayout(int* geometry, BYTE kinds[8]) const
{
    if (geometry)
        *geometry = m_layoutRecord.geometry;
    if (kinds)
        for (int i = 0; i < 8; ++i)
            kinds[i] = BYTE(m_layoutRecord.kinds[size_t(i)]);
}

// Looks a style up without creating it, so the result can be null; GetTextStyle is the variant
// that creates. A master that follows another one passes the question on, and the test against
// itself stops endless recursion.
CPTextStyle* CPMasterSlide::FindTextStyle(int textType)
{
    if (CPSlide* master = GetMaster(); master && master != this)
        return master->FindTextStyle(textType);
    auto it = m_styles.find(textType);
    return it == m_styles.end() ? nullptr : it->second;
}

// Makes the object this master's placeholder of the given kind and retires any other object that
// held the kind. The base class must accept the object first; if it refuses, the maps stay
// untouched.
bool CPMasterSlide::SetPlaceholder(CPSlideObject* object, int kind)
{
    if (!CPSlide::SetPlaceholder(object, kind))
        return false;
    auto it = m_allPlaceholders.find(kind);
    if (it != m_allPlaceholders.end() && it->second != object) {
        CPSlideObject* former = it->second;
        m_shown.erase(kind);
        // The former placeholder may be held without being shown, so it is taken off the slide
        // only when it is really there. Its map reference is released afterwards in both cases.
        if (LookupObject(former->GetId()) == former)
            former->RemoveWithUndo();
        former->ExternalRelease();
        m_allPlaceholders.erase(it);
    }
    // An entry that is still here can only be the same object, and taking a second reference for
    // it would never be balanced by the destructor.
    if (!m_allPlaceholders.count(kind)) {
        object->ExternalAddRef();
        m_allPlaceholders.emplace(kind, object);
    }
    m_shown[kind] = object;
    // The placeholders now come from the caller. A layout left dirty would make the next
    // FindPlaceholder take the shown ones off and lay the record out again.
    m_layoutDirty = false;
    return true;
}

// Creates the style on first use and keeps it in the map, whose reference the destructor releases.
// A failed creation is not stored, so the next call tries again.
CPTextStyle* CPMasterSlide::GetTextStyle(int textType)
{
    // A title master's styles are those of its slide master.
    if (CPSlide* master = GetMaster(); master && master != this)
        return master->GetTextStyle(textType);
    auto it = m_styles.find(textType);
    if (it != m_styles.end())
        return it->second;
    CPDoc* doc = GetDocument();
    CPTextStyle* style = CPTextStyle::Create(doc, this, textType, doc ? doc->FontTable() : nullptr);
    if (style)
        m_styles.emplace(textType, style);
    return style;
}
CPMasterSlide::CPMasterSlide()
{
    // Background, text and lines, shadows, title text, fills and three accents (0x00BBGGRR).
    static constexpr DWORD kDefaults[12][8] = {
        {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xE3E0BB, 0x993333, 0x999900, 0x00CC99},
        {0xFFFFFF, 0x000000, 0x969696, 0x000000, 0x53DFFB, 0x6699FF, 0x0033CC, 0x006699},
        {0xFFFFFF, 0x000000, 0x808080, 0x000000, 0xFFCC99, 0xFFCCCC, 0xCC3333, 0xFF67AF},
        {0xF1F6DE, 0x000000, 0x969696, 0x000000, 0xFFFFFF, 0xFFC68D, 0xCC6600, 0x00A800},
        {0xD9FFFF, 0x000000, 0x777777, 0x000000, 0xF7FFFF, 0xCCCC33, 0x5050FF, 0x0099FF},
        {0x808000, 0xFFFFFF, 0x585A00, 0x99FFFF, 0x626400, 0xC76F6D, 0xFFFF00, 0x00FF00},
        {0x000080, 0xFFFFFF, 0x001F5C, 0x93D2DF, 0x0033CC, 0x6079BE, 0x99FFFF, 0x19A2D3},
        {0x990000, 0xFFFFFF, 0x663300, 0xFFFFCC, 0xCC6633, 0x00B000, 0xFFCC66, 0x01E7FF},
        {0x000000, 0xFFFFFF, 0x996633, 0xF1EBE3, 0x993300, 0x4B8A46, 0xFFCC66, 0x00E5F0},
        {0x5D6B68, 0xFFFFFF, 0x777777, 0xCBD1D1, 0x829090, 0xA89E80, 0x66CCFF, 0xB9DCE9},
        {0x996666, 0xFFFFFF, 0x5C3E3E, 0xFFFFFF, 0x7B5960, 0xFF6666, 0xFFCC99, 0x99FFFF},
        {0x263E52, 0xFFFFFF, 0x15202D, 0x8DC0DF, 0x707B8C, 0x2F5F8F, 0x00B4CC, 0xA09E8C},
    };
    // Each row becomes a scheme owned by the master's list, in table order.
    for (const auto& colours : kDefaults) {
        auto scheme = std::make_unique<CPColorScheme>();
        scheme->SetColors(colours, 8);
        m_schemes.Add(std::move(scheme));
    }
    // The second row is the scheme in use on a new master, so its text is black on white. The
    // master then uses its own colours instead of following another's.
    m_colorScheme.SetColors(kDefaults[1], 8);
    m_followMasterScheme = 0;
}

CPTempMasterSlide::~CPTempMasterSlide() = default;
// Starts a notes page with its own eight scheme colours, set before any loading or initialising.
CPNotesSlide::CPNotesSlide()
{
    const DWORD colours[8] = {0xFF0000, 0xFFFFFF, 0x000000, 0x00FFFF, 0x0063FF, 0xFFFF00, 0x00FFFF, 0x606060};
    m_colorScheme.SetColors(colours, 8);
}

CPNotesSlide::~CPNotesSlide() = default;

// Sets the same three background attributes as InitNew, so a loaded page starts out like a new
// one; the file's own data can only follow later.
bool CPNotesSlide::InitForLoad()
{
    if (!CPSlide::InitForLoad())
        return false;
    if (m_background) {
        m_background->SetAttribute(443, 1);
        m_background->SetAttribute(385, 0x08000000);
        m_background->SetAttribute(831, 0x00010001);
    }
    return true;
}

// Builds a notes page with a slide image box (kind 11) above a notes text box (kind 12). If an
// object cannot be made, its placeholder is left out and the call still succeeds.
bool CPNotesSlide::InitNew()
{
    if (!CPSlide::InitNew())
        return false;
    // Boxes are left, top, right, bottom: the image is 360 by 270, a 4:3 shape, and the text
    // starts 18 units below it at 342.
    const CPRectF image{90, 54, 450, 324}, body{54, 342, 486, 666};
    if (CPSlideObject* o = NewObject(1, &image))
        SetPlaceholder(o, 11);
    if (CPSlideObject* o = NewObject(1, &body)) {
        SetPlaceholder(o, 12);
        o->EnsureText();
        // A borrowed pointer into the kind 12 object; it must be replaced or cleared whenever that
        // placeholder changes.
        m_notesText = o->GetText();
    }
    if (m_background) {
        m_background->SetAttribute(443, 1);
        m_background->SetAttribute(385, 0x08000000);
        m_background->SetAttribute(831, 0x00010001);
    }
    return true;
}

// Rebuilds the placeholder map and the notes text pointer from the objects just loaded, so the
// base class has to finish first.
bool CPNotesSlide::OnLoaded()
{
    if (!CPSlide::OnLoaded())
        return false;
    // When two objects claim the same kind, the later one in z-order wins, because it overwrites
    // the entry.
    for (CPSlideObject* o : ObjectsInZOrder())
        if (o->GetPlaceholderKind() > 0)
            m_placeholders[o->GetPlaceholderKind()] = o;
    auto it = m_placeholders.find(12);
    if (it != m_placeholders.end()) {
        it->second->EnsureText();
        m_notesText = it->second->GetText();
    }
    return true;
}

// Converts the object first, and only then displaces the former holder of the kind; a refused
// conversion leaves the page as it was.
bool CPNotesSlide::SetPlaceholder(CPSlideObject* object, int kind)
{
    if (!object || !m_factory || !m_factory->MakePlaceholder(object, kind))
        return false;
    auto it = m_placeholders.find(kind);
    // The text pointer is cleared before the old kind 12 object goes, since it points into that
    // object and removal may destroy it.
    if (it != m_placeholders.end() && it->second != object) {
        if (kind == 12)
            m_notesText = nullptr;
        it->second->RemoveWithUndo();
    }
    m_placeholders[kind] = object;
    if (kind == 12) {
        object->EnsureText();
        m_notesText = object->GetText();
    }
    return true;
}

CPSlideObject* CPNotesSlide::FindPlaceholder(int kind)
{
    auto it = m_placeholders.find(kind);
    return it == m_placeholders.end() ? nullptr : it->second;
}

std::u16string CPNotesSlide::GetNotesText() const { return m_notesText ? m_notesText->GetString() : std::u16string(); }

// Replaces the notes and resets their formatting to one character run and one paragraph run.
// Without a kind 12 placeholder, the text is dropped silently.
void CPNotesSlide::SetNotesText(std::u16string_view text)
{
    if (!m_notesText)
        return;
    m_notesText->StoreText(text);
    CharRun c;
    c.start = 0;
    // Runs extend one position past the last character: "abc" gives 0 to 4, and an empty text
    // still gets a run from 0 to 1.
    c.end = LONG(text.size()) + 1;
    ParaRun p;
    p.start = 0;
    p.end = LONG(text.size()) + 1;
    p.format.mask = 0x101;
    m_notesText->ReplaceRunsForImport({c}, {p});
}

bool CPNormalSlide::InitNew()
{
    if (!CPSlide::InitNew())
        return false;
    if (m_background) {
        // A background shape filled with scheme colour 0 over the whole page (in EMU).
        m_background->SetAttribute(443, 1);
        m_background->SetAttribute(385, 0x08000000);
        m_background->SetAttribute(387, 0x08000005);
        m_background->SetAttribute(831, 0x00010001);
        // At 12700 EMU to the point, these are 720.5 by 540.5 points, half a point more each way
        // than a 720 by 540 page.
        m_background->SetAttribute(403, 9150350);
        m_background->SetAttribute(404, 6864350);
    }
    return true;
}

namespace {

// Formats a list name from a string resource, with an English stand-in when the library lacks it.
void FormatDisplayName(CString& name, UINT resource, const char16_t* fallback, int number)
{
    CString format;
    if (!format.LoadString(resource) || format.IsEmpty())
        format = fallback;
    name.Format(format.GetString(), number);
}

} // namespace

void CPNormalSlide::GetDisplayName(CString& name) const
{
    FormatDisplayName(name, 17338, u"Slide %d", GetId());
}

// The page's width as the running show displays it, worked out from the slide rectangle in the
// page setup; 0 without a document. GetShowHeight differs only in the last argument.
int CPNormalSlide::GetShowWidth() const
{
    CPDoc* doc = GetDocument();
    return doc ? qvshow::ShowExtent(SlideShowObject(), doc->Settings().pageSetup.GetSlideRect(), false) : 0;
}

int CPNormalSlide::GetShowHeight() const
{
    CPDoc* doc = GetDocument();
    return doc ? qvshow::ShowExtent(SlideShowObject(), doc->Settings().pageSetup.GetSlideRect(), true) : 0;
}

void CPMasterSlide::GetDisplayName(CString& name) const
{
    // A master's id can have its top bit set, which would print as a negative number. Masked,
    // 0x80000001 reads as "Master 1".
    FormatDisplayName(name, 17339, u"Master %d", int(uint32_t(GetId()) & 0x7FFFFFFFu));
}

// Starts from layout 6 with nothing pending, so RefreshLayout moves nothing on a loaded slide
// unless SetLayout supplies the file's own layout.
bool CPNormalSlide::InitForLoad()
{
    m_layoutId = 6;
    m_pendingLayout = kNoPendingLayout;
    return CPSlide::InitForLoad();
}

// Needs a master to be set already and reports E_INVALIDARG otherwise, though the base class has
// done its binding by then.
HRESULT CPNormalSlide::BindRootDrawing()
{
    HRESULT hr = CPSlide::BindRootDrawing();
    if (FAILED(hr))
        return hr;
    if (!m_master)
        return E_INVALIDARG;
    if (m_background)
        m_background->RemoveAttribute(385);
    return S_OK;
}

// Turns the master number read from the file into a pointer. Loading fails when there is no site
// or no such master; the master is set before the base class finishes, so it is available there.
bool CPNormalSlide::OnLoaded()
{
    CPSlide* master = m_site ? m_site->FindMaster(m_masterNumber) : nullptr;
    if (!master)
        return false;
    SetMaster(master);
    return CPSlide::OnLoaded();
}

// Keeps the masters' user counts in step with the pointer. The early return matters: releasing and
// retaking the same master could bring its count to zero in between.
void CPNormalSlide::SetMaster(CPSlide* master)
{
    if (master == m_master)
        return;
    if (m_master)
        m_master->RemoveUser();
    m_master = master;
    if (m_master)
        m_master->AddUser();
}

void CPNormalSlide::Select(int mode)
{
    if (!m_site)
        return;
    m_site->Activate();
    if (CPSelection* selection = m_site->GetSelection())
        selection->SelectSlide(this, unsigned(mode));
}

void CPNormalSlide::RemoveWithUndo(int)
{
    if (!m_site)
        return;
    // The site's collection holds the slide; keep it alive while the record refers to it.
    ExternalAddRef();
    int index = m_site->RemoveSlide(this);
    // Only a slide that really was in the site is recorded. The index is what Undo needs to put it
    // back in the same position.
    if (index >= 0)
        if (CPUndoCommandData* r = OpenRecord(kUndoRemoved)) {
            r->WriteInt(index);
            r->End();
        }
    ExternalRelease();
}

// Copies the slide's own data, then clones the objects in z-order, and joins the connectors last.
CPSlide* CPNormalSlide::Duplicate()
{
    if (!m_site)
        return nullptr;
    CPSlide* copy = m_site->CreateSlide();
    auto* slide = dynamic_cast<CPNormalSlide*>(copy);
    // The site may hand back null or another kind of slide; the latter is released here, since
    // nobody else will receive it.
    if (!slide) {
        if (copy)
            copy->ExternalRelease();
        return nullptr;
    }
    slide->m_animation = m_animation;
    slide->m_colorScheme = m_colorScheme;
    if (slide->m_background && m_background)
        slide->m_background->Combine(m_background, 0);
    slide->SetMasterFlags(GetMasterFlags());
    // The pending layout, the custom record and the settled layout travel together, so a copy made
    // before a refresh later builds the same layout as its source.
    slide->m_pendingLayout = m_pendingLayout;
    slide->m_custom = m_custom;
    slide->m_layoutId = m_layoutId;
    // Maps source object ids to the ids of their copies. Objects that could not be cloned are
    // absent, which leaves connector ends that pointed at them free.
    std::map<int, int> newIds;
    if (CPObjectFactory* factory = slide->Factory())
        for (CPSlideObject* object : ObjectsInZOrder())
            if (CPSlideObject* copy = factory->CloneSlideObject(slide, object)) {
                newIds[object->GetId()] = copy->GetId();
                slide->InsertObjectAt(copy, -1);
                copy->ExternalRelease();
            }
    // Has to wait until all objects are cloned: a connector may come before its shapes in z-order.
    GlueCopiedConnectors(slide, newIds);
    return slide;
}

// Repeats each source connector's joins between the copies. With shapes 3 and 4 copied as 12 and
// 13, a connector from 3 to 4 is joined from 12 to 13 at the same sites.
void CPNormalSlide::GlueCopiedConnectors(CPSlide* target, const std::map<int, int>& newIds)
{
    for (const auto& [oldId, newId] : newIds) {
        CPSlideObject* source = LookupObject(oldId);
        CPSlideObject* copy = target->LookupObject(newId);
        if (!source || !copy || !source->Drawing() || !copy->Drawing())
            continue;
        // This query also serves as the filter: an object whose drawing is no connector is skipped
        // here.
        IConnector* from = nullptr;
        if (FAILED(source->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&from))))
            continue;
        IConnector* to = nullptr;
        IConnectionAdvise* advise = nullptr;
        copy->Drawing()->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&to));
        copy->Drawing()->QueryInterface(qvcom::uuid_of<IConnectionAdvise>(), reinterpret_cast<void**>(&advise));
        // End 0 is the start and end 1 the finish. Each is handled on its own, so one that cannot
        // be joined does not stop the other.
        for (LONG end = 0; to && advise && end < 2; ++end) {
            ULONG status = 0;
            IDrawing* shape = nullptr;
            LONG site = 0;
            if (from->GetConnectionStatus(end, &status) != S_OK || status != 1 ||
                FAILED(from->GetConnectionShape(end, &shape)) || !shape)
                continue;
            // The drawing's id is used as a key into the object id map, so this relies on a
            // shape's drawing and its slide object sharing one id.
            LONG_PTR shapeId = 0;
            shape->GetId(&shapeId);
            shape->Release();
            from->GetConnectionSiteId(end, &site);
            auto it = newIds.find(int(shapeId));
            CPSlideObject* shapeCopy = it == newIds.end() ? nullptr : target->LookupObject(it->second);
            IConnectionSites* sites = nullptr;
            if (!shapeCopy || !shapeCopy->Drawing() ||
                FAILED(shapeCopy->Drawing()->QueryInterface(qvcom::uuid_of<IConnectionSites>(),
                                                            reinterpret_cast<void**>(&sites))))
                continue;
            DWORD cookie = 0;
            // Joining takes two steps: the shape's sites register the connector and give a cookie,
            // and the connector then records the site with that cookie. If the first step fails,
            // the second is left out.
            if (SUCCEEDED(sites->Connect(site, advise, &cookie)))
                to->Connect(end, site, sites, cookie);
            sites->Release();
        }
        if (advise)
            advise->Release();
        if (to)
            to->Release();
        from->Release();
    }
}

// Records the change and marks the layout as pending; no object moves until RefreshLayout. The
// record holds the old layout first and the new one second, an order that Undo and Redo depend on.
bool CPNormalSlide::ApplyLayout(int layout)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoLayout)) {
        r->WriteInt(m_layoutId);
        r->WriteInt(layout);
        r->End();
    }
    m_pendingLayout = layout;
    return true;
}

// A pending layout from the list counts as chosen, but a pending custom one has no number to show
// in a dialog, so the settled layout is given instead.
int CPNormalSlide::ChosenLayout() const
{
    return HasPendingLayout() && m_pendingLayout != qvshow::layouts::kCustomLayout ? m_pendingLayout
                                                                                   : m_layoutId;
}

// Stores a layout given as raw values, such as one from a file, and makes it pending under the
// custom number. Null kinds leave all eight slots empty.
void CPNormalSlide::SetLayout(int geometry, const BYTE kinds[8])
{
    m_custom.geometry = geometry;
    for (int i = 0; i < 8; ++i)
        m_custom.kinds[size_t(i)] = kinds ? kinds[i] : 0;
    m_pendingLayout = qvshow::layouts::kCustomLayout;
}

void CPNormalSlide::GetLayout(int* geometry, BYTE kinds[8]) const
{
    int id = HasPendingLayout() ? m_pendingLayout : m_layoutId;
    const SlideLayoutRecord* rec =
        id == qvshow::layouts::kCustomLayout ? &m_custom : qvshow::layouts::GetLayoutRecord(id);
    // For a number without a record only the geometry is answered, as 7; the caller's kinds array
    // is not written.
    if (!rec) {
        if (geometry)
            *geometry = 7;
        return;
    }
    if (geometry)
        *geometry = rec->geometry;
    if (kinds)
        for (int i = 0; i < 8; ++i)
            kinds[i] = BYTE(rec->kinds[size_t(i)]);
}

// Orders by placement id. The sort is stable, so objects with equal ids keep their relative order.
void CPNormalSlide::SortLayoutOrder()
{
    std::stable_sort(m_layoutOrder.begin(), m_layoutOrder.end(),
                     [](CPSlideObject* a, CPSlideObject* b) { return a->GetPlacementId() < b->GetPlacementId(); });
}

bool CPNormalSlide::SetPlaceholder(CPSlideObject* object, int kind)
{
    if (!CPSlide::SetPlaceholder(object, kind))
        return false;
    OnObjectInserted(object);
    return true;
}

// Tags an existing object with a kind from 13 to 24 without converting it through the factory.
// Objects that are already placeholders keep their kind.
void CPNormalSlide::MarkPlaceholder(CPSlideObject* object, int kind)
{
    if (!object || kind < 13 || kind > 24 || object->IsPlaceholder())
        return;
    object->SetPlaceholderKind(kind);
    OnObjectInserted(object);
}

// Registers a placeholder in both lists. It can be called again for the same object, for instance
// after its kind was set, so each list is searched before adding.
void CPNormalSlide::OnObjectInserted(CPSlideObject* object)
{
    if (!object->IsPlaceholder())
        return;
    if (std::find(m_byKind.begin(), m_byKind.end(), object) == m_byKind.end())
        m_byKind.push_back(object);
    // Only placeholders with a slot in the layout belong in this list; a placement id of -1 means
    // unplaced.
    if (object->GetPlacementId() >= 0 &&
        std::find(m_layoutOrder.begin(), m_layoutOrder.end(), object) == m_layoutOrder.end()) {
        m_layoutOrder.push_back(object);
        SortLayoutOrder();
    }
}

// The lists hold bare pointers, so a removed object has to leave both or they would point at a
// dead object.
void CPNormalSlide::OnObjectRemoved(CPSlideObject* object)
{
    std::erase(m_byKind, object);
    std::erase(m_layoutOrder, object);
}

// With several placeholders of one kind, the one registered first is returned, which need not be
// the lowest in z-order.
CPSlideObject* CPNormalSlide::FindPlaceholder(int kind)
{
    for (CPSlideObject* o : m_byKind)
        if (o->GetPlaceholderKind() == kind)
            return o;
    return nullptr;
}

// Passes over placeholders that have been filled: only one still in its original state, showing
// its prompt, qualifies.
CPSlideObject* CPNormalSlide::FindEmptyPlaceholder(int kind)
{
    for (CPSlideObject* o : m_byKind)
        if (o->GetPlaceholderKind() == kind && o->IsOriginalImpl())
            return o;
    return nullptr;
}

// Fills a prompt when the user activates it: kinds 13 to 18 become text, 20 a chart, and 19 asks
// which content to insert. Other kinds, filled placeholders and objects of another slide return
// false.
bool CPNormalSlide::ActivatePlaceholder(CPSlideObject* object)
{
    if (!object || !m_factory || object->GetSlide() != this || !object->IsOriginalImpl())
        return false;
    CPDoc* doc = GetDocument();
    const int kind = object->GetPlaceholderKind();
    if (kind >= 13 && kind <= 18) {
        // Filling is not an undo step of its own: the typed text is, and a text left empty
        // shows the placeholder again.
        if (doc)
            doc->SuspendUndo();
        const bool made = m_factory->MakeTextObject(object);
        if (doc)
            doc->ResumeUndo();
        return made;
    }
    bool made = false;
    if (kind == 20) {
        made = InsertChartInto(object);
    } else if (kind == 19) {
        CPSelectContentDlg dialog;
        if (dialog.DoModal() != IDOK)
            return false;
        switch (dialog.m_choice) {
        case 0:
            made = InsertPictureInto(object);
            break;
        case 1:
            made = InsertChartInto(object);
            break;
        case 2:
            made = InsertOleObjectInto(object);
            break;
        case 3:
            made = InsertPageEffectInto(object);
            break;
        default:
            break;
        }
    }
    if (made && doc)
        doc->Notify(0x10000, 0);
    return made;
}

// Adds the chosen file to the document, turns the placeholder into a picture and fits it into the
// old box. A cancelled dialog or an unreadable picture leaves the placeholder unchanged.
bool CPNormalSlide::InsertPictureInto(CPSlideObject* object)
{
    CPDoc* doc = GetDocument();
    CString path;
    if (!doc || !OrvantaGetImageName(path, AfxGetMainWnd(), u"dsd", nullptr) || path.IsEmpty())
        return false;
    LONG width = 0, height = 0;
    const LONG id = doc->AddPictureFile(std::u16string(path.GetString()), &width, &height);
    if (id <= 0)
        return false;
    // The box is read before the conversion, so that the picture is fitted to the placeholder's
    // area and not to whatever the conversion sets.
    CPRectF box;
    object->GetBoundingRect(box);
    if (!m_factory->MakePictureObject(object, id))
        return false;
    // A width or height of 0 is raised to 1 to keep the proportions usable.
    object->SetBox(FitPicture(box, float(std::max<LONG>(width, 1)), float(std::max<LONG>(height, 1))));
    return true;
}

bool CPNormalSlide::InsertChartInto(CPSlideObject* object)
{
    BeginWaitCursor();
    const bool made = m_factory->MakeChartObject(object, nullptr);
    // The wait cursor ends before the message box can appear.
    EndWaitCursor();
    if (!made) {
        AfxMessageBox(kIdpFailedToCreate);
        return false;
    }
    if (CPDoc* doc = GetDocument())
        doc->GetSelection()->SelectObject(object, 0xF0000004);
    return true;
}

bool CPNormalSlide::InsertOleObjectInto(CPSlideObject* object)
{
    CPDoc* doc = GetDocument();
    CPCntrItem* item = doc ? ChooseNewItem() : nullptr;
    if (!item)
        return false;
    BeginWaitCursor();
    // An object smaller than the placeholder keeps its own size, centred in it.
    SIZE extent{};
    CPRectF box;
    if (item->GetExtent(&extent) && object->GetBoundingRect(box)) {
        // The extent is in hundredths of a millimetre and becomes points: 2540 gives 2.54 cm,
        // which is 72 points.
        const float w = float(extent.cx) * 0.001f * 72.f / 2.54f, h = float(extent.cy) * 0.001f * 72.f / 2.54f;
        // Both sides must be smaller than the placeholder. An object larger in either direction
        // keeps the placeholder's box instead.
        if (w > 0 && h > 0 && w < box.right - box.left && h < box.bottom - box.top) {
            const float left = box.left + (box.right - box.left - w) / 2, top = box.top + (box.bottom - box.top - h) / 2;
            object->SetBox({left, top, left + w, top + h});
        }
    }
    const bool made = m_factory->MakeOleObject(object, item); // deletes the item when it fails
    EndWaitCursor();
    if (!made) {
        AfxMessageBox(kIdpFailedToCreate);
        return false;
    }
    // The new object is opened for editing in the first slide view of the document only; without
    // such a view it just stays inserted.
    if (CPOleObject* ole = object->GetOleObject())
        for (POSITION pos = doc->GetFirstViewPosition(); pos;)
            if (auto* view = dynamic_cast<CPSlideView*>(doc->GetNextView(pos))) {
                ole->Activate(view, nullptr);
                break;
            }
    return true;
}

bool CPNormalSlide::InsertPageEffectInto(CPSlideObject* object)
{
    if (!m_factory->MakePageFXObject(object, nullptr)) {
        AfxMessageBox(kIdpFailedToCreate);
        return false;
    }
    if (CPDoc* doc = GetDocument())
        doc->GetSelection()->SelectObject(object, 0xF0000004);
    return true;
}

void CPNormalSlide::ChooseLayout()
{
    CPDoc* doc = GetDocument();
    if (!doc)
        return;
    CPNewSlideDlg dialog(1, ChosenLayout(), AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    // The choice goes to the selection, not to this slide alone, so it can reach all the slides
    // selected.
    doc->GetSelection()->SetSlidesLayout(dialog.GetLayout());
}

// Lays the slide out in three passes: release the former slots, fill each slot of the new layout
// with an existing or new placeholder, then drop unused prompts. Placeholders the user has filled
// are kept even when the layout has no slot for them.
bool CPNormalSlide::BuildLayoutPlaceholders(int layout)
{
    const bool custom = layout == qvshow::layouts::kCustomLayout;
    const SlideLayoutRecord* rec = custom ? &m_custom : qvshow::layouts::GetLayoutRecord(layout);
    if (!rec)
        return false;
    const LayoutRegions regions = qvshow::layouts::GetLayoutRegions(rec->geometry);
    CPDoc* doc = GetDocument();
    const float W = doc ? float(doc->Settings().pageSetup.width) : 720.f;
    std::vector<CPSlideObject*> former;
    // The order list is emptied first and refilled below. Setting the ids to -1 marks these
    // objects as free to be taken up again.
    former.swap(m_layoutOrder);
    for (CPSlideObject* o : former) {
        o->SetPlacementId(-1);
        CPRectF r;
        if (custom || !o->GetBoundingRect(r))
            continue;
        // Moved aside, to the other side of the page.
        if (r.right + r.left > W) {
            r.right -= r.left;
            r.left = 0;
        } else {
            r.left += W - r.right;
            r.right = W;
        }
        o->SetBox(r);
    }
    int i = 0;
    for (int kind : rec->kinds) {
        if (kind == 0)
            continue;
        // A custom layout on a slide without placeholders creates none, so such a slide does not
        // gain prompts.
        if (custom && m_byKind.empty())
            break;
        CPSlideObject* object = nullptr;
        // Takes the first free placeholder of the kind. Each one taken gets an id of 0 or more, so
        // a layout that names a kind twice gets two different objects.
        for (CPSlideObject* o : m_byKind)
            if (o->GetPlaceholderKind() == kind && o->GetPlacementId() == -1) {
                object = o;
                break;
            }
        if (!object) {
            CPSlideObject* made = m_factory ? m_factory->CreateSlideObject(this, 1, int(0x80000000u), kind) : nullptr;
            if (!made)
                return false;
            InsertObjectAt(made, -1);
            // Once the slide holds the object, the reference from the factory is no longer needed.
            made->ExternalRelease();
            object = made;
        }
        object->SetPlacementId(i);
        if (std::find(m_layoutOrder.begin(), m_layoutOrder.end(), object) == m_layoutOrder.end())
            m_layoutOrder.push_back(object);
        const int part = custom ? -1 : (i < regions.count ? regions.codes[size_t(i)] : 0);
        // The slide's own layout (a file's) places nothing, and each placeholder keeps the size
        // its file gave it: a half or quarter body's text keeps its type and its style's sizes.
        const int size = custom ? object->GetLayoutPart() : part;
        PlaceInLayout(object, part);
        if (custom)
            object->SetLayoutPart(size);
        if (CPText* text = object->GetText())
            text->SetTextTypeForPlaceholder(kind, size);
        ++i;
    }
    SortLayoutOrder();
    // Placeholders left out that still show their prompt go.
    const std::vector<CPSlideObject*> byKind = m_byKind;
    // Runs over a copy, because OnObjectRemoved erases from m_byKind while the loop is still
    // going.
    for (CPSlideObject* o : byKind)
        if (o->GetPlacementId() == -1 && o->IsOriginalImpl())
            o->RemoveWithUndo();
    return true;
}

// Carries out a pending layout, settles its number and then applies the waiting updates. The
// updates come last because ApplyUpdate picks placeholders by their placement ids, which the
// layout sets.
int CPNormalSlide::RefreshLayout()
{
    if (HasPendingLayout()) {
        // Applying a chosen layout is part of the step that chose it (recorded as 515, whose
        // undo rebuilds the former layout): nothing of it is recorded again here.
        CPDoc* doc = GetDocument();
        if (doc)
            doc->SuspendUndo();
        BuildLayoutPlaceholders(m_pendingLayout);
        if (doc)
            doc->ResumeUndo();
        // A custom layout is matched against rows 0 to 23 and takes the number of the first equal
        // one; without a match it counts as layout 7.
        if (m_pendingLayout == qvshow::layouts::kCustomLayout) {
            m_layoutId = 7;
            for (int row = 0; row < 24; ++row)
                if (*qvshow::layouts::GetLayoutRecord(row) == m_custom) {
                    m_layoutId = row;
                    break;
                }
        } else {
            m_layoutId = m_pendingLayout;
        }
        m_pendingLayout = kNoPendingLayout;
    }
    ApplyPendingUpdates();
    return 0;
}

// Undoing a layout only makes the old one pending and notifies the document; the next
// RefreshLayout moves the objects. Changing from layout 1 to 8, undo makes 1 pending and redo 8.
bool CPNormalSlide::Undo(CPUndoRedoContext* context, CPUndoCommandData* record)
{
    switch (record->GetCommandId()) {
    case kUndoRemoved:
        if (m_site)
            m_site->InsertSlide(this, record->ReadInt());
        NotifyDocument(CPDoc::kHintSlidesChanged, 0);
        return true;
    case kUndoLayout:
        m_pendingLayout = record->ReadInt();
        NotifyDocument(65539, 0);
        return true;
    default:
        return CPSlide::Undo(context, record);
    }
}

bool CPNormalSlide::Redo(CPUndoRedoContext* context, CPUndoCommandData* record)
{
    switch (record->GetCommandId()) {
    case kUndoRemoved:
        // Read past the index: redo removes the slide by pointer and does not need its position.
        record->ReadInt();
        if (m_site)
            m_site->RemoveSlide(this);
        NotifyDocument(CPDoc::kHintSlidesChanged, 0);
        return true;
    case kUndoLayout:
        record->ReadInt();
        m_pendingLayout = record->ReadInt();
        NotifyDocument(65539, 0);
        return true;
    default:
        return CPSlide::Redo(context, record);
    }
}

bool CPMasterSlide::InitNew() { return CPSlide::InitNew(); }

void CPMasterSlide::Select(int mode)
{
    if (!m_site)
        return;
    m_site->Activate();
    if (CPSelection* selection = m_site->GetSelection())
        selection->SelectSlide(this, unsigned(mode));
}

void CPMasterSlide::RemoveWithUndo(int)
{
    if (m_site)
        m_site->RemoveSlide(this);
}

// Finds the master this one follows and counts itself as a user. A number that leads back to
// itself is refused, as is one that leads to no master.
bool CPTempMasterSlide::OnLoaded()
{
    CPSlide* base = m_site ? m_site->FindMaster(m_masterNumber) : nullptr;
    if (!base || base == this)
        return false;
    m_master = base;
    base->AddUser();
    return CPMasterSlide::OnLoaded();
}

// Handles commands whose flag 1 is set. Data 258 limits placeholder and text changes to followers
// of one master, while matrix 257 reaches all objects regardless.
void CPNormalSlide::ApplyUpdate(CPUpdateCommand* command)
{
    if (!command || !(command->Flags() & 1))
        return;
    // A change of one master's placeholders or styles reaches only the slides following it.
    bool follows = true;
    if (const auto* only = dynamic_cast<const CPUpdateData_Master*>(command->GetData(258))) {
        follows = false;
        // Climbs the chain, so a slide on a title master also follows that one's slide master. A
        // master that is its own master ends the climb.
        for (CPSlide* m = GetMaster(); m && !follows; m = m->GetMaster() == m ? nullptr : m->GetMaster())
            follows = m->GetId() == only->masterId;
    }
    // Key 2 moves placeholders that correspond to the master's body and key 1 those of its title.
    // Unplaced ones, with id -1, stay where they are.
    for (DWORD key : {2u, 1u})
        if (const CPUpdateData_Matrix* m = follows ? command->GetMatrix(key) : nullptr)
            for (CPSlideObject* o : m_byKind)
                if (o->GetPlacementId() != -1 &&
                    qvshow::layouts::GetMasterPlaceholderType(o->GetPlaceholderKind()) == int(key))
                    m->ApplyTo(o);
    if (const CPUpdateData_Matrix* m = command->GetMatrix(257))
        for (const auto& [id, o] : m_objects)
            m->ApplyTo(o);
    if (follows && (command->HasData(3) || command->HasData(4)))
        for (const auto& [id, o] : m_objects)
            if (CPText* t = o->GetText())
                t->SetFlags(0, CPText::kRichCurrent);
}

// Masters answer to flag 2 and take only matrix 257, which goes to all their objects; the changes
// keyed to placeholders and styles are for the slides below.
void CPMasterSlide::ApplyUpdate(CPUpdateCommand* command)
{
    if (!command || !(command->Flags() & 2))
        return;
    if (const CPUpdateData_Matrix* m = command->GetMatrix(257))
        for (const auto& [id, o] : m_objects)
            m->ApplyTo(o);
}

int CPMasterSlide::RefreshLayout()
{
    ApplyPendingUpdates();
    return 0;
}
