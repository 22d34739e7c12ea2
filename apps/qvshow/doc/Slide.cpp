/*
 * Implements one slide of a document: the objects on it, how they are stacked and how edits are
 * undone. The id map holds a reference to each object, while the drawing group holds the stacking
 * order, so inserting or removing has to change both. Attach must supply the site and root drawing
 * before BindRootDrawing can fetch the group and background that later calls work on. Edits write
 * an undo record, Undo and Redo read it back in the order it was written, and Discard gives up the
 * references stored in it. Colours, text styles and placeholders can be looked up on the master
 * slide.
 */
#include "apps/qvshow/doc/Slide.h"

#include "apps/qvshow/doc/ClipboardIO.h"
#include "apps/qvshow/doc/CntrItem.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/SlideShowObject.h"
#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/ui/SlideView.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/Dc.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/dialogs/CommonDialogs.h"

#include <algorithm>
#include <array>
#include <cmath>

// Maps the page rectangle through the show and returns its width or height. Taking the absolute
// value lets a mapping that flips an axis still give a positive size, and the fraction is cut off,
// so edges at 10 and 110.7 give 100. A null show gives 0.
int qvshow::ShowExtent(IPSlideShowObject* show, CPRectF rect, bool height)
{
    if (!show)
        return 0;
    show->MapPageRect(rect);
    const float extent = height ? rect.bottom - rect.top : rect.right - rect.left;
    // Converting an infinite or NaN float to int is undefined in C++, so such an extent becomes 0
    // first.
    return std::isfinite(extent) ? int(std::fabs(extent)) : 0;
}

CPSlide::CPSlide() = default;

// Gives back one reference for each object in the map and for every interface that was fetched.
// The site is not released, because Attach stores it without taking a reference.
CPSlide::~CPSlide()
{
    for (auto& [id, object] : m_objects)
        object->ExternalRelease();
    if (m_notesSlide)
        m_notesSlide->ExternalRelease();
    if (m_background)
        m_background->Release();
    if (m_drawingGroup)
        m_drawingGroup->Release();
    if (m_rootDrawing)
        m_rootDrawing->Release();
}

void CPSlide::Attach(IPSSlide* site, IUnknown* rootDrawing, int id, int updateIndex)
{
    m_site = site;
    // The new drawing gains its reference before the old one is released, so attaching the same
    // drawing again cannot destroy it in between.
    if (rootDrawing)
        rootDrawing->AddRef();
    if (m_rootDrawing)
        m_rootDrawing->Release();
    m_rootDrawing = rootDrawing;
    m_id = id;
    m_updateIndex = updateIndex;
}

// Needs a site, a nonzero id and a root drawing, so Attach has to come first. Each interface is
// fetched only while its member is null, which lets a repeated call keep what is already bound.
HRESULT CPSlide::BindRootDrawing()
{
    if (!m_site || m_id == 0 || !m_rootDrawing)
        return E_INVALIDARG;
    if (!m_drawingGroup) {
        HRESULT hr = m_rootDrawing->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&m_drawingGroup));
        if (FAILED(hr))
            return hr;
    }
    if (!m_background) {
        IDrawing* drawing = nullptr;
        HRESULT hr = m_rootDrawing->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(&drawing));
        if (FAILED(hr))
            return hr;
        // The drawing is needed just to reach its attributes. The slide keeps the attributes
        // pointer until the destructor releases it, and the drawing itself is let go at once.
        drawing->GetAttributes(&m_background);
        drawing->Release();
    }
    return S_OK;
}

// Cut shares its update handler with copy, and paste special shares one with paste, so each pair
// is enabled and disabled together. Chart and object have no update handler; by default MFC
// enables a command that has just a command handler.
BEGIN_MESSAGE_MAP(CPSlide, CCmdTarget)
    ON_COMMAND(57634, &CPSlide::OnEditCopy)
    ON_UPDATE_COMMAND_UI(57634, &CPSlide::OnUpdateEditCopy)
    ON_COMMAND(57635, &CPSlide::OnEditCut)
    ON_UPDATE_COMMAND_UI(57635, &CPSlide::OnUpdateEditCopy)
    ON_COMMAND(57637, &CPSlide::OnEditPaste)
    ON_UPDATE_COMMAND_UI(57637, &CPSlide::OnUpdateEditPaste)
    ON_COMMAND(57639, &CPSlide::OnEditPasteSpecial)
    ON_UPDATE_COMMAND_UI(57639, &CPSlide::OnUpdateEditPaste)
    ON_COMMAND(42020, &CPSlide::OnInsertPicture)
    ON_UPDATE_COMMAND_UI(42020, &CPSlide::OnUpdateAlways)
    ON_COMMAND(42045, &CPSlide::OnInsertChart)
    ON_COMMAND(42043, &CPSlide::OnInsertObject)
END_MESSAGE_MAP()

void CPSlide::OnUpdateAlways(CCmdUI* ui) { ui->Enable(TRUE); }

void CPSlide::OnInsertPicture()
{
    CPDoc* doc = GetDocument();
    CString path;
    // A false result or an empty path ends the command quietly, whereas a failed insertion further
    // down shows a message.
    if (!doc || !OrvantaGetImageName(path, AfxGetMainWnd(), u"dsd", nullptr) || path.IsEmpty())
        return;
    CPSlideObject* placed = InsertPictureFile(std::u16string(path.GetString()), true);
    if (!placed) {
        // The framework's prompt that the object could not be created.
        AfxMessageBox(61839);
        return;
    }
    // Selecting comes before notifying, so a view that reacts to the notification already finds
    // the new object selected.
    doc->GetSelection()->SelectObject(placed, 0xF0000004);
    doc->Notify(0x10000, LPARAM(placed));
}

namespace {
constexpr CLSID kPresentationClass = {0x9B40D409, 0x5DF2, 0x434A, {0x95, 0xF7, 0xB7, 0xE8, 0x1B, 0x36, 0x9B, 0x65}};
constexpr CLSID kPageFXClass = {0x2A4DD480, 0x1541, 0x4C67, {0x98, 0x85, 0xD9, 0x72, 0xA9, 0xCF, 0x18, 0xCD}};
constexpr UINT kIdpFailedToCreate = 61839;
} // namespace

// Returns a newly created item that the caller must hand on or delete, or null. A creation failure
// is reported here, so the caller can simply stop on null without showing a second message.
CPCntrItem* CPSlide::ChooseNewItem()
{
    CPDoc* doc = GetDocument();
    if (!doc)
        return nullptr;
    COleInsertDialog dialog(IOF_SELECTCREATENEW, AfxGetMainWnd());
    dialog.m_io.dwFlags |= IOF_SHOWINSERTCONTROL;
    // Neither a presentation nor the outside PDF document is embedded in a slide.
    CLSID excluded[2] = {kPresentationClass};
    UINT count = 1;
    // The lookup fails when that class is not registered on the machine. The count then stays 1
    // and the dialog reads just the first entry of the array.
    if (CLSID pdf{}; SUCCEEDED(CLSIDFromProgID(u"pdfcie.TPdfActiveDoc", &pdf)))
        excluded[count++] = pdf;
    dialog.m_io.lpClsidExclude = excluded;
    dialog.m_io.cClsidExclude = count;
    if (dialog.DoModal() != IDOK)
        return nullptr;
    BeginWaitCursor();
    auto* item = new CPCntrItem(doc);
    const BOOL created = dialog.CreateItem(item);
    EndWaitCursor();
    if (!created) {
        // The item was already constructed for the document when creation failed, so it is taken
        // back through its own Delete.
        item->Delete();
        AfxMessageBox(kIdpFailedToCreate);
        return nullptr;
    }
    return item;
}

// Puts a new embedded object into an empty placeholder if the slide has one, and otherwise into a
// new frame. The item is given up on every path below: make passes it to the factory, and when no
// frame can be created it is deleted here.
void CPSlide::OnInsertObject()
{
    CPDoc* doc = GetDocument();
    if (!doc || !m_factory)
        return;
    CPCntrItem* item = ChooseNewItem();
    if (!item)
        return;
    BeginWaitCursor();
    CLSID clsid{};
    item->GetClassID(&clsid);
    // The factory takes the item over, and deletes it when the object cannot be set up.
    const auto make = [&](CPSlideObject* holder) {
        return IsEqualCLSID(clsid, kPageFXClass) ? m_factory->MakePageFXObject(holder, item)
                                                 : m_factory->MakeOleObject(holder, item);
    };
    SIZE extent{};
    // An extent that cannot be read, or that has a zero or negative side, counts as no extent.
    const bool hasExtent = item->GetExtent(&extent) && extent.cx > 0 && extent.cy > 0;
    CPSlideObject* holder = nullptr;
    bool made = false;
    // Empty placeholders are looked for just on a CPNormalSlide; on other slides the cast gives
    // null and a frame is created.
    if (auto* normal = dynamic_cast<CPNormalSlide*>(this))
        holder = normal->FindEmptyPlaceholder(19);
    if (holder) {
        // An object smaller than the placeholder keeps its own size, centred in it.
        CPRectF box{};
        const bool hasBox = holder->GetBoundingRect(box);
        if (hasExtent && hasBox) {
            // The extent is in HIMETRIC units of 0.01 mm. Multiplying by 0.001 gives centimetres
            // and by 72 / 2.54 gives points, so 2540 becomes 2.54 cm and then 72 points.
            const float w = float(extent.cx) * 0.001f * 72.f / 2.54f, h = float(extent.cy) * 0.001f * 72.f / 2.54f;
            // Both sides must be smaller than the placeholder, otherwise its box stays as it is.
            // In a box from 100 to 500, an object 72 wide gets left = 100 + (400 - 72) / 2 = 264
            // and right = 336.
            if (w < box.right - box.left && h < box.bottom - box.top) {
                const float left = box.left + (box.right - box.left - w) / 2, top = box.top + (box.bottom - box.top - h) / 2;
                holder->SetBox({left, top, left + w, top + h});
            }
        }
        made = make(holder);
        // The box may have been shrunk to the object above, so a failed setup puts the placeholder
        // back to its former size.
        if (!made && hasBox)
            holder->SetBox(box);
    } else if (CPSlideObject* frame = m_factory->CreateSlideObject(this, 75, int(0x80000001u), -1)) {
        SIZE size = hasExtent ? extent : SIZE{0, 0};
        CWindowDC screen(nullptr);
        screen.HIMETRICtoDP(&size);
        frame->SetBox({100, 100, float(100 + size.cx), float(100 + size.cy)});
        // The new frame's content is part of the step that inserts it.
        doc->SuspendUndo();
        made = make(frame);
        doc->ResumeUndo();
        // Adding comes after ResumeUndo because the insertion itself has to be recorded. When make
        // failed, the frame is not added to the slide at all.
        made = made && AddObjectWithUndo(frame);
        holder = made ? frame : nullptr;
        // Gives back the reference from creating the frame. After a successful insertion the map
        // holds its own, so holder remains valid below.
        frame->ExternalRelease();
    } else {
        item->Delete();
    }
    EndWaitCursor();
    if (!made || !holder) {
        AfxMessageBox(kIdpFailedToCreate);
        return;
    }
    doc->GetSelection()->SelectObject(holder, 0xF0000004);
    doc->Notify(0x10000, LPARAM(holder));
    // Activates the object in the first slide view of the document and then stops looking, so
    // other views are left alone.
    if (CPOleObject* ole = holder->GetOleObject())
        for (POSITION pos = doc->GetFirstViewPosition(); pos;)
            if (auto* view = dynamic_cast<CPSlideView*>(doc->GetNextView(pos))) {
                ole->Activate(view, nullptr);
                break;
            }
}

// Prefers an empty placeholder of kind 20, then one of kind 19, and creates a frame when neither
// exists.
void CPSlide::OnInsertChart()
{
    CPDoc* doc = GetDocument();
    if (!doc || !m_factory)
        return;
    BeginWaitCursor();
    CPSlideObject* holder = nullptr;
    bool made = false;
    if (auto* normal = dynamic_cast<CPNormalSlide*>(this)) {
        holder = normal->FindEmptyPlaceholder(20);
        if (!holder)
            holder = normal->FindEmptyPlaceholder(19);
        made = holder && m_factory->MakeChartObject(holder, nullptr);
    }
    // A frame is tried just when no placeholder was found. If one was found but could not take the
    // chart, the command ends with the message instead.
    if (!holder) {
        if (CPSlideObject* frame = m_factory->CreateSlideObject(this, 75, int(0x80000002u), -1)) {
            frame->SetBox({100, 100, 300, 300});
            // The new frame's content is part of the step that inserts it.
            doc->SuspendUndo();
            made = m_factory->MakeChartObject(frame, nullptr);
            doc->ResumeUndo();
            // As with an inserted object, the recorded insertion follows ResumeUndo and is skipped
            // when the chart could not be made.
            made = made && AddObjectWithUndo(frame);
            holder = made ? frame : nullptr;
            frame->ExternalRelease();
        }
    }
    EndWaitCursor();
    if (!made || !holder) {
        AfxMessageBox(61839);
        return;
    }
    doc->GetSelection()->SelectObject(holder, 0xF0000004);
    doc->Notify(0x10000, LPARAM(holder));
    // Run once in the view, so that the new chart starts up as it does when edited.
    if (CPOleObject* chart = holder->GetOleObject())
        for (POSITION pos = doc->GetFirstViewPosition(); pos;)
            if (auto* view = dynamic_cast<CPSlideView*>(doc->GetNextView(pos))) {
                chart->Activate(view, nullptr);
                chart->Deactivate();
                break;
            }
}

void CPSlide::OnEditCopy()
{
    if (auto io = CPClipboardIO::Create(GetDocument(), this))
        io->Copy();
}

void CPSlide::OnEditCut()
{
    if (auto io = CPClipboardIO::Create(GetDocument(), this))
        io->Cut();
}

void CPSlide::OnEditPaste()
{
    CPDoc* doc = GetDocument();
    auto io = CPClipboardIO::Create(doc, this);
    if (!io)
        return;
    // The whole paste is one undo step.
    CPUndoCommandData* bracket = doc->AddUndoCommand(doc, 0, 608, 1);
    io->Paste();
    if (bracket)
        bracket->End();
}

void CPSlide::OnEditPasteSpecial()
{
    CPDoc* doc = GetDocument();
    auto io = CPClipboardIO::Create(doc, this);
    if (!io)
        return;
    // Uses the same bracket as OnEditPaste, so a special paste is also undone in one step. Without
    // a bracket the paste still runs.
    CPUndoCommandData* bracket = doc->AddUndoCommand(doc, 0, 608, 1);
    io->PasteSpecial();
    if (bracket)
        bracket->End();
}

// Also serves the cut command. The clipboard helper is created afresh for each update, and if
// there is none the command is disabled.
void CPSlide::OnUpdateEditCopy(CCmdUI* ui)
{
    auto io = CPClipboardIO::Create(GetDocument(), this);
    ui->Enable(io && io->CanCopy());
}

void CPSlide::OnUpdateEditPaste(CCmdUI* ui)
{
    auto io = CPClipboardIO::Create(GetDocument(), this);
    ui->Enable(io && io->CanPaste());
}

// The qualified name calls this class's own BindRootDrawing, even if a derived slide overrides it.
bool CPSlide::InitNew() { return SUCCEEDED(CPSlide::BindRootDrawing()); }
bool CPSlide::InitForLoad() { return SUCCEEDED(CPSlide::BindRootDrawing()); }

void CPSlide::Select(int) {}
void CPSlide::RemoveWithUndo(int) {}

// Gives null while no site is attached, which callers have to allow for.
CPDoc* CPSlide::GetDocument() const { return m_site ? m_site->GetDocument() : nullptr; }

int CPSlide::GetIndex() const { return m_site ? m_site->IndexOfSlide(const_cast<CPSlide*>(this)) : -1; }

// Returns null when there is no document or no record was opened. Callers test for that and carry
// out the edit anyway; with a record, they write their values in a fixed order and finish with
// End.
CPUndoCommandData* CPSlide::OpenRecord(int commandId)
{
    CPDoc* doc = GetDocument();
    return doc ? doc->AddUndoCommand(this, 0, commandId, 1) : nullptr;
}

void CPSlide::NotifyDocument(UINT hint, LPARAM param)
{
    if (CPDoc* doc = GetDocument())
        doc->Notify(hint, param);
}

int CPSlide::MoveBy(int delta)
{
    if (!m_site)
        return -1;
    // The old index has to be read before MoveSlide changes it. The record takes the position
    // MoveSlide returns rather than old + delta, so replay aims at the reported place.
    int old = m_site->IndexOfSlide(this);
    int now = m_site->MoveSlide(this, delta);
    if (CPUndoCommandData* r = OpenRecord(kUndoMoved)) {
        r->WriteInt(old);
        r->WriteInt(now);
        r->End();
    }
    NotifyDocument(CPDoc::kHintSlidesChanged, 0);
    return now;
}

// Call this once the slide is in its place, because the index stored here is the one where Redo
// puts it back.
void CPSlide::RecordInsertion()
{
    if (CPUndoCommandData* r = OpenRecord(kUndoInserted)) {
        r->WriteInt(GetIndex());
        r->End();
    }
}

// Packs the three follow settings into bits 0, 1 and 2. A slide that follows the master's objects
// and background but not its scheme gives 1 + 4 = 5.
int CPSlide::GetMasterFlags() const
{
    return (m_followMasterObjects ? 1 : 0) | (m_followMasterScheme ? 2 : 0) | (m_followMasterBackground ? 4 : 0);
}

// Unpacks what GetMasterFlags packs: 5 sets objects to 1, scheme to 0 and background to 1. Higher
// bits are ignored.
void CPSlide::SetMasterFlags(int flags)
{
    m_followMasterObjects = BYTE(flags & 1);
    m_followMasterScheme = BYTE((flags >> 1) & 1);
    m_followMasterBackground = BYTE((flags >> 2) & 1);
}

// Counts the user on the master as well, and through it on the master's own master, so RemoveUser
// must be called once for each AddUser to keep the whole chain level.
int CPSlide::AddUser()
{
    if (CPSlide* master = GetMaster())
        master->AddUser();
    return ++m_userCount;
}

void CPSlide::RemoveUser()
{
    if (CPSlide* master = GetMaster())
        master->RemoveUser();
    // The count stops at zero, so an extra call cannot make it negative.
    if (m_userCount > 0)
        --m_userCount;
}

// Accepts indexes 0 to 7 and leaves the output untouched for a bad index. While a slide follows
// its master's scheme the question moves up, and the first slide that does not follow, or has no
// master, answers from its own colours.
bool CPSlide::GetSchemeColor(int index, DWORD* rgb) const
{
    if (index < 0 || index > 7 || !rgb)
        return false;
    if (m_followMasterScheme)
        if (CPSlide* master = GetMaster())
            return master->GetSchemeColor(index, rgb);
    *rgb = m_colorScheme.GetColor(index);
    return true;
}

void CPSlide::ApplyPendingUpdates()
{
    // The stored index is handed to the site and replaced by what it returns, so the next call
    // goes on from that value.
    if (m_site)
        m_updateIndex = m_site->ApplyPendingUpdates(this, m_updateIndex);
}

void CPSlide::SetNotesSlide(CPNotesSlide* notes)
{
    // Taking the new reference first means that setting the current notes slide again cannot
    // release its last reference. Null just clears the member.
    if (notes)
        notes->ExternalAddRef();
    if (m_notesSlide)
        m_notesSlide->ExternalRelease();
    m_notesSlide = notes;
}

CPNotesSlide* CPSlide::GetOrCreateNotesSlide(int importFlags, bool importing)
{
    // The result is read from the member rather than from the site's call, so the method returns
    // null if there is no site or if the call leaves the member unset.
    if (!m_notesSlide && m_site)
        m_site->CreateNotesSlide(this, importFlags, importing);
    return m_notesSlide;
}

bool CPSlide::Undo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    // ReplayObjects returns 1 when it did the work, -1 when the record lacks its object, and 0
    // when the command is not one of its own. The first two end here as true and false; with 0
    // nothing has been read yet, so the cases below start at the first value.
    if (int handled = ReplayObjects(record, false))
        return handled > 0;
    switch (record->GetCommandId()) {
    case kUndoInserted:
        if (m_site) {
            m_site->RemoveSlide(this);
            NotifyDocument(CPDoc::kHintSlidesChanged, LPARAM(this));
        }
        return true;
    case kUndoMoved: {
        int old = record->ReadInt();
        // MoveSlide takes a distance, so the stored index is turned into one. For a slide moved
        // from 2 to 5, undo computes 2 - 5 = -3.
        if (m_site)
            m_site->MoveSlide(this, old - m_site->IndexOfSlide(this));
        NotifyDocument(CPDoc::kHintSlidesChanged, 0);
        return true;
    }
    default:
        return true;
    }
}

bool CPSlide::Redo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    if (int handled = ReplayObjects(record, true))
        return handled > 0;
    switch (record->GetCommandId()) {
    case kUndoInserted:
        if (m_site) {
            m_site->InsertSlide(this, record->ReadInt());
            NotifyDocument(CPDoc::kHintSlidesChanged, LPARAM(this));
        }
        return true;
    case kUndoMoved: {
        // The old index comes first in the record and has to be read past to reach the new one.
        record->ReadInt();
        int now = record->ReadInt();
        if (m_site)
            m_site->MoveSlide(this, now - m_site->IndexOfSlide(this));
        NotifyDocument(CPDoc::kHintSlidesChanged, 0);
        return true;
    }
    default:
        return true;
    }
}

// ---- objects ----

void CPSlide::SetFactory(std::unique_ptr<CPObjectFactory> factory) { m_factory = std::move(factory); }

// Finishes loading: recolours the objects and, after an import, completes them and swaps the
// importing factory for an ordinary one.
bool CPSlide::OnLoaded()
{
    for (CPSlideObject* object : ObjectsInZOrder())
        object->ApplyRecolor();
    if (m_factory && m_factory->IsImport()) {
        for (CPSlideObject* object : ObjectsInZOrder())
            m_factory->FinishImportedObject(object);
        auto normal = std::make_unique<CPObjectFactory>(false);
        // The id counter is carried over, moved on by one, before the old factory is replaced.
        // Starting again from scratch could repeat ids already in the map, and InsertObjectAt
        // refuses an object whose id is taken.
        normal->SetIdCounter(m_factory->GetIdCounter() + 1);
        m_factory = std::move(normal);
    }
    return true;
}

// Keeps exactly one reference per map entry. Registering the same object again changes nothing,
// while a different object with the same id takes over the entry and the former one is released.
void CPSlide::RegisterObject(CPSlideObject* object)
{
    if (!object)
        return;
    const int id = object->GetId();
    auto it = m_objects.find(id);
    if (it != m_objects.end() && it->second == object)
        return;
    object->ExternalAddRef();
    if (it != m_objects.end()) {
        it->second->ExternalRelease();
        it->second = object;
    } else {
        m_objects.emplace(id, object);
    }
}

// The returned pointer is borrowed: no reference is added for the caller.
CPSlideObject* CPSlide::LookupObject(int id) const
{
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second;
}

// Refuses an object without a drawing, one that belongs to another slide and one whose id is
// already in the map. Adding the drawing is the last step that can fail, so the site and the map
// are changed after it and a refusal leaves both as they were.
bool CPSlide::InsertObjectAt(CPSlideObject* object, int z)
{
    if (!object || !m_drawingGroup || !object->Drawing())
        return false;
    if ((object->GetSlide() && object->GetSlide() != this) || m_objects.count(object->GetId()))
        return false;
    if (FAILED(m_drawingGroup->Add(object->Drawing(), z)))
        return false;
    object->SetSite(this);
    RegisterObject(object);
    OnObjectInserted(object);
    return true;
}

// Returns the stacking position the object had, or -1 if it is not on this slide or the position
// could not be read. The pointer must match the map entry, not just its id.
int CPSlide::RemoveObject(CPSlideObject* object)
{
    if (!object)
        return -1;
    const int id = object->GetId();
    auto it = m_objects.find(id);
    if (it == m_objects.end() || it->second != object)
        return -1;
    int z = -1;
    // This extra reference keeps the object alive while its drawing leaves the group and
    // OnObjectRemoved runs.
    object->ExternalAddRef();
    if (m_drawingGroup) {
        IDrawingContainer* container = nullptr;
        if (SUCCEEDED(m_drawingGroup->QueryInterface(qvcom::uuid_of<IDrawingContainer>(), reinterpret_cast<void**>(&container)))) {
            // The position has to be asked for before the drawing is removed from the group.
            INT pos = -1;
            container->getZorder(id, &pos);
            z = pos;
            container->Release();
        }
        IDrawing* removed = nullptr;
        if (SUCCEEDED(m_drawingGroup->RemoveById(id, &removed)) && removed)
            removed->Release();
    }
    // The map holds plain pointers, so erasing an entry releases nothing; that reference is given
    // back by hand below.
    m_objects.erase(it);
    OnObjectRemoved(object);
    object->ExternalRelease(); // the map's reference
    object->ExternalRelease();
    return z;
}

// Creates an object and inserts it without an undo record. The creation reference is released
// here, so the returned pointer relies on the map's reference, and a failed insertion gives null.
CPSlideObject* CPSlide::NewObject(int shapeType, const CPRectF* box, int placeholderKind)
{
    if (!m_factory)
        return nullptr;
    CPSlideObject* object = m_factory->CreateSlideObject(this, shapeType, 0, placeholderKind);
    if (!object)
        return nullptr;
    if (box)
        object->SetBox(*box);
    const bool ok = InsertObjectAt(object, -1);
    object->ExternalRelease();
    return ok ? object : nullptr;
}

// Takes the order from the drawing group and uses the map just to turn ids into objects. Members
// of a group stay in the map, but their drawings have moved into the group's own drawing, so they
// are not listed here although LookupObject still finds them.
std::vector<CPSlideObject*> CPSlide::ObjectsInZOrder() const
{
    std::vector<CPSlideObject*> out;
    INT count = 0;
    if (!m_drawingGroup || FAILED(m_drawingGroup->Count(&count)))
        return out;
    for (INT i = 0; i < count; ++i) {
        IDrawing* d = nullptr;
        if (FAILED(m_drawingGroup->Get(i, &d)) || !d)
            continue;
        LONG_PTR id = 0;
        d->GetId(&id);
        d->Release();
        if (CPSlideObject* object = LookupObject(int(id)))
            out.push_back(object);
    }
    return out;
}

// A slide of this class has no text styles of its own and asks its master, up the chain. The
// comparison with this stops a slide that is its own master from calling itself endlessly.
CPTextStyle* CPSlide::GetTextStyle(int textType)
{
    CPSlide* master = GetMaster();
    return master && master != this ? master->GetTextStyle(textType) : nullptr;
}

CPTextStyle* CPSlide::FindTextStyle(int textType)
{
    CPSlide* master = GetMaster();
    return master && master != this ? master->FindTextStyle(textType) : nullptr;
}

// Enters the new object in the map but does not add its drawing to the drawing group.
// ObjectsInZOrder therefore leaves it out until that is done. The returned drawing is borrowed
// from the object.
IDrawing* CPSlide::CreateShape(int shapeType, int flag)
{
    if (!m_factory)
        return nullptr;
    CPSlideObject* object = m_factory->CreateSlideObject(this, shapeType, flag, -1);
    if (!object)
        return nullptr;
    RegisterObject(object);
    object->ExternalRelease(); // the map holds it
    return object->Drawing();
}

bool CPSlide::SetPlaceholder(CPSlideObject* object, int kind)
{
    return object && m_factory && m_factory->MakePlaceholder(object, kind);
}

// ---- object operations ----

bool CPSlide::AddObjectWithUndo(CPSlideObject* object)
{
    // A failed insertion returns before anything is recorded, so undo cannot meet an object that
    // did not enter the slide.
    if (!InsertObjectAt(object, -1))
        return false;
    RecordObjectAdded(object);
    return true;
}

void CPSlide::RecordObjectAdded(CPSlideObject* object)
{
    if (CPUndoCommandData* r = object ? OpenRecord(kUndoObjectAdded) : nullptr) {
        // Undoing the insertion drops the map's reference, and without this one the pointer kept
        // for Redo would be left dangling.
        object->ExternalAddRef(); // the record's, released by Discard
        r->WritePtr(object);
        r->End();
    }
}

// Searches from the top of the stack down, so where objects overlap the upper one wins. The hit
// code is 0 when nothing is found, and the output pointer may be null.
CPSlideObject* CPSlide::HitTestDetail(const CPPointF& pt, ULONG* hit) const
{
    if (hit)
        *hit = 0;
    std::vector<CPSlideObject*> objects = ObjectsInZOrder();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        IDrawing* d = (*it)->Drawing();
        ULONG code = 0;
        _tagPoint_i p{pt.x, pt.y};
        // If the drawing reports no hit, or the query fails, the object's implementation gets a
        // chance to claim the point.
        if (d && (FAILED(d->QueryHitPoint(&p, 2.0f, &code)) || code == 0))
            code = (*it)->ImplementationHit(PointF{pt.x, pt.y});
        if (d && code != 0) {
            if (hit)
                *hit = code;
            return *it;
        }
    }
    return nullptr;
}

int CPSlide::GetCursor(CPSlideObject* object, ULONG hit, bool shiftOrControl)
{
    if (!object)
        return 18010;
    // The modifier keys are tested before the text, so with one of them held an object under the
    // pointer shows 18022 even over its text.
    if (shiftOrControl)
        return 18022;
    if (object->IsOriginalImpl() || (object->GetText() && hit == 2))
        return 32513; // the system I-beam
    return 18011;
}

// Returns the objects whose outer box lies wholly within the rectangle, in stacking order; those
// that merely overlap it are left out.
std::vector<CPSlideObject*> CPSlide::ObjectsInRect(const CPRectF& rect) const
{
    // Cuts coordinates to whole numbers and swaps reversed edges, so a rectangle dragged up or to
    // the left works like any other.
    auto norm = [](float a, float b, float c, float d) {
        int l = int(a), t = int(b), r = int(c), btm = int(d);
        if (r < l)
            std::swap(l, r);
        if (btm < t)
            std::swap(t, btm);
        return std::array<int, 4>{l, t, r, btm};
    };
    const auto R = norm(rect.left, rect.top, rect.right, rect.bottom);
    // Left and top edges count as inside, right and bottom do not. With a rectangle from 0 to 100,
    // a box ending at 100 is left out, while one ending at 99.9 is cut to 99 and taken.
    auto inside = [&](int x, int y) { return R[0] <= x && x < R[2] && R[1] <= y && y < R[3]; };
    std::vector<CPSlideObject*> out;
    for (CPSlideObject* o : ObjectsInZOrder()) {
        _tagAARect_i b{};
        if (!o->Drawing() || FAILED(o->Drawing()->GetOutBox(&b)))
            continue;
        const auto B = norm(b.Xmin, b.Ymin, b.Xmax, b.Ymax);
        if (inside(B[0], B[1]) && inside(B[2], B[3]))
            out.push_back(o);
    }
    return out;
}

namespace {
// Returns the object's drawing as a group, or null if it is not one. The interface comes with a
// reference that the caller must release.
IDrawingGroup* GroupOf(CPSlideObject* o)
{
    IDrawingGroup* g = nullptr;
    if (!o || !o->Drawing() ||
        FAILED(o->Drawing()->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&g))))
        return nullptr;
    return g;
}
} // namespace

// Moves the members' drawings from the slide's drawing group into the given group, in the order of
// the vector. The objects stay in the map, which is how MoveOutOfGroup finds them again.
void CPSlide::MoveIntoGroup(CPSlideObject* group, const std::vector<CPSlideObject*>& members)
{
    IDrawingGroup* g = GroupOf(group);
    if (!g)
        return;
    for (CPSlideObject* m : members) {
        IDrawing* d = nullptr;
        // RemoveById hands back a reference, which keeps the drawing alive until the new group has
        // taken it.
        if (m_drawingGroup && SUCCEEDED(m_drawingGroup->RemoveById(m->GetId(), &d)) && d) {
            g->Add(d, -1);
            d->Release();
        }
    }
    g->Release();
}

std::vector<CPSlideObject*> CPSlide::MoveOutOfGroup(CPSlideObject* group)
{
    std::vector<CPSlideObject*> out;
    IDrawingGroup* g = GroupOf(group);
    if (!g)
        return out;
    g->MergeTransform();
    IDrawing* self = nullptr;
    // The group's drawing leaves the slide before its members return. The reference held in g
    // keeps the group usable meanwhile.
    if (m_drawingGroup && SUCCEEDED(m_drawingGroup->RemoveById(group->GetId(), &self)) && self)
        self->Release();
    INT count = 0;
    g->Count(&count);
    // Members are collected before any is removed, because a removal shifts the positions after
    // it: with three drawings, taking out index 0 would move the second to 0, and a loop going on
    // to 1 would miss it. Each pointer here holds a reference until its release below.
    std::vector<IDrawing*> drawings;
    for (INT i = 0; i < count; ++i) {
        IDrawing* d = nullptr;
        if (SUCCEEDED(g->Get(i, &d)) && d)
            drawings.push_back(d);
    }
    for (IDrawing* d : drawings) {
        LONG_PTR id = 0;
        d->GetId(&id);
        IDrawing* removed = nullptr;
        if (SUCCEEDED(g->RemoveById(id, &removed)) && removed)
            removed->Release();
        if (CPSlideObject* o = LookupObject(int(id))) {
            m_drawingGroup->Add(d, -1);
            out.push_back(o);
        }
        d->Release();
    }
    g->Release();
    return out;
}

// Takes the list by value, so sorting it does not disturb the caller's copy. Returns the group as
// a borrowed pointer, or null for an empty list.
CPSlideObject* CPSlide::Group(std::vector<CPSlideObject*> members)
{
    if (!m_factory || members.empty())
        return nullptr;
    CPSlideObject* group = m_factory->CreateSlideObject(this, 203, 0, -1);
    if (!group)
        return nullptr;
    IDrawingGroup* g = GroupOf(group);
    if (!g) {
        group->ExternalRelease();
        return nullptr;
    }
    // The interface was fetched just to check that the new object really is a group, before any
    // member is touched.
    g->Release();
    // Sorting by stacking order keeps the members' relation to one another, whatever order they
    // were picked in: members at 7 and 2 go in as 2, 7. It has to happen while their drawings are
    // still directly on the slide.
    std::stable_sort(members.begin(), members.end(), [](CPSlideObject* a, CPSlideObject* b) {
        INT za = 0, zb = 0;
        a->Drawing()->get_Zorder(&za);
        b->Drawing()->get_Zorder(&zb);
        return za < zb;
    });
    MoveIntoGroup(group, members);
    InsertObjectAt(group, -1);
    // The record holds the group, the member count and then the members, each pointer with a
    // reference that Discard releases. Members are written in sorted order, so a redo stacks them
    // the same way.
    if (CPUndoCommandData* r = OpenRecord(kUndoGrouped)) {
        group->ExternalAddRef();
        r->WritePtr(group);
        r->WriteInt(int32_t(members.size()));
        for (CPSlideObject* m : members) {
            m->ExternalAddRef();
            r->WritePtr(m);
        }
        r->End();
    }
    group->ExternalRelease(); // the map holds it
    return group;
}

std::vector<CPSlideObject*> CPSlide::Ungroup(CPSlideObject* group)
{
    if (!group || LookupObject(group->GetId()) != group)
        return {};
    // The group leaves the map below but is still needed to free its members and to fill the
    // record, so a reference is held until the end.
    group->ExternalAddRef();
    m_objects.erase(group->GetId());
    group->ExternalRelease(); // the map's
    std::vector<CPSlideObject*> members = MoveOutOfGroup(group);
    if (CPUndoCommandData* r = OpenRecord(kUndoUngrouped)) {
        // The record keeps the emptied group alive, so an undo fills the same object again instead
        // of creating another.
        group->ExternalAddRef();
        r->WritePtr(group);
        r->WriteInt(int32_t(members.size()));
        for (CPSlideObject* m : members) {
            m->ExternalAddRef();
            r->WritePtr(m);
        }
        r->End();
    }
    group->ExternalRelease();
    return members;
}

// Applies the attributes and records, for each one, its id, old value and new value, followed by
// -1 and then the old and new follow flags.
void CPSlide::SetBackground(const std::vector<std::pair<LONG, LONG_PTR>>& attributes, bool followMaster)
{
    CPUndoCommandData* r = OpenRecord(kUndoBackground);
    for (const auto& [id, value] : attributes) {
        LONG_PTR old = 0;
        const bool present = m_background && m_background->GetAttribute1(id, &old) == S_OK;
        if (r) {
            // The top bit marks an attribute that had no value before, so id 5 is written as
            // 0x80000005 and undo removes it instead of setting 0. Ids must be below 0x7FFFFFFF,
            // since that one with the bit set would equal the -1 end marker.
            r->WriteInt(present ? id : int32_t(uint32_t(id) | 0x80000000u));
            r->WritePtr(reinterpret_cast<void*>(present ? old : 0));
            r->WritePtr(reinterpret_cast<void*>(value));
        }
        if (m_background)
            m_background->SetAttribute(id, value);
    }
    if (r) {
        r->WriteInt(-1);
        r->WriteInt(m_followMasterBackground);
        r->WriteInt(followMaster ? 1 : 0);
        r->End();
    }
    m_followMasterBackground = followMaster ? 1 : 0;
    if (m_background)
        m_background->SetAttribute(3007, 1);
}

void CPSlide::SetAnimationWithUndo(const CPAnimationSettings& settings)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoAnimation)) {
        // The old settings are written first and the new ones second, which is the order replay
        // relies on. The member is therefore changed after the record is complete.
        for (const CPAnimationSettings& a : {m_animation, settings}) {
            r->WriteInt(a.effect);
            r->WriteInt(a.speed);
            r->WriteInt(a.advanceTime);
            r->WriteInt(a.flags);
        }
        r->End();
    }
    m_animation = settings;
}

// Carries out undo and redo for the object, scheme, animation and background records. Reads must
// match the writing order exactly. For any other command it returns 0 without reading a value,
// leaving the record to the caller.
int CPSlide::ReplayObjects(CPUndoCommandData* record, bool redo)
{
    const int id = record->GetCommandId();
    switch (id) {
    case kUndoGrouped:
    case kUndoUngrouped: {
        auto* group = static_cast<CPSlideObject*>(record->ReadPtr());
        const int32_t count = record->ReadInt();
        std::vector<CPSlideObject*> members;
        for (int32_t i = 0; i < count; ++i)
            if (auto* m = static_cast<CPSlideObject*>(record->ReadPtr()))
                members.push_back(m);
        // True when the group has to be built: redoing a grouping (true == true) or undoing an
        // ungrouping (false == false). The other two combinations take it apart.
        const bool regroup = (id == kUndoGrouped) == redo;
        if (!group)
            return -1;
        if (regroup) {
            // A group already in the map is left alone, so it cannot be built twice.
            if (!m_objects.count(group->GetId())) {
                InsertObjectAt(group, -1);
                MoveIntoGroup(group, members);
            }
        } else if (LookupObject(group->GetId()) == group) {
            // Holds the group while the map's reference is given up and its members are moved out.
            group->ExternalAddRef();
            m_objects.erase(group->GetId());
            group->ExternalRelease();
            MoveOutOfGroup(group);
            group->ExternalRelease();
        }
        NotifyDocument(65539, 0);
        return 1;
    }
    case kUndoObjectAdded: {
        auto* object = static_cast<CPSlideObject*>(record->ReadPtr());
        if (!object)
            return -1;
        if (redo) {
            InsertObjectAt(object, -1);
            NotifyDocument(65540, LPARAM(object));
        } else {
            // After this the record's own reference keeps the object alive, so the pointer sent
            // with the notification is still valid.
            RemoveObject(object);
            NotifyDocument(65542, LPARAM(object));
        }
        return 1;
    }
    case kUndoScheme: {
        // The record holds the old scheme and then the new one, each a follow flag and, if that is
        // false, a count with colours. Both halves are read even though one is applied, because
        // the second begins where the first ends.
        for (int half = 0; half < 2; ++half) {
            const bool follow = record->ReadInt() != 0;
            std::vector<DWORD> colours;
            if (!follow) {
                const int32_t n = record->ReadInt();
                for (int32_t i = 0; i < n && i < 256; ++i)
                    colours.push_back(DWORD(record->ReadInt()));
            }
            if (half == (redo ? 1 : 0)) {
                m_followMasterScheme = follow ? 1 : 0;
                // When the restored state follows the master, the slide's own colours are left as
                // they are.
                if (!follow)
                    m_colorScheme.SetColors(colours.data(), int(colours.size()));
            }
        }
        if (m_background)
            m_background->SetAttribute(3007, 1);
        NotifyDocument(65543, 0);
        return 1;
    }
    case kUndoAnimation: {
        CPAnimationSettings a[2];
        for (CPAnimationSettings& s : a) {
            s.effect = record->ReadInt();
            s.speed = record->ReadInt();
            s.advanceTime = record->ReadInt();
            s.flags = WORD(record->ReadInt());
        }
        // Index 0 holds the settings from before the change and index 1 those from after it.
        m_animation = a[redo ? 1 : 0];
        return 1;
    }
    case kUndoBackground: {
        for (;;) {
            const int32_t attr = record->ReadInt();
            if (attr == -1)
                break;
            const LONG_PTR old = LONG_PTR(record->ReadPtr());
            const LONG_PTR now = LONG_PTR(record->ReadPtr());
            // Clears the marker bit to recover the attribute's id, turning 0x80000005 back into 5.
            const LONG prop = LONG(uint32_t(attr) & 0x7FFFFFFFu);
            // Tested after both values have been read, so that even without a background the loop
            // stays in step and reaches the end marker and the flags behind it.
            if (!m_background)
                continue;
            // Redo sets the new value whether or not there was an old one. Undo removes an
            // attribute that was absent before and restores the old value of the others.
            if (redo)
                m_background->SetAttribute(prop, now);
            else if (uint32_t(attr) & 0x80000000u)
                m_background->RemoveAttribute(prop);
            else
                m_background->SetAttribute(prop, old);
        }
        const int32_t oldFlag = record->ReadInt();
        const int32_t newFlag = record->ReadInt();
        m_followMasterBackground = BYTE(redo ? newFlag : oldFlag);
        if (m_background)
            m_background->SetAttribute(3007, 1);
        NotifyDocument(65539, LPARAM(this));
        return 1;
    }
    default:
        return 0;
    }
}

// Releases the references that were taken when the pointers were written, reading them in the same
// order. Background records also store values as pointers, but no reference was taken for those,
// so they fall to the default.
bool CPSlide::Discard(CPUndoCommandData* record)
{
    switch (record->GetCommandId()) {
    case kUndoGrouped:
    case kUndoUngrouped: {
        if (auto* group = static_cast<CPSlideObject*>(record->ReadPtr()))
            group->ExternalRelease();
        const int32_t count = record->ReadInt();
        for (int32_t i = 0; i < count; ++i)
            if (auto* m = static_cast<CPSlideObject*>(record->ReadPtr()))
                m->ExternalRelease();
        break;
    }
    case kUndoObjectAdded:
        if (auto* object = static_cast<CPSlideObject*>(record->ReadPtr()))
            object->ExternalRelease();
        break;
    default:
        break;
    }
    return true;
}

CPSlideObject* CPSlide::FindPlaceholder(int) { return nullptr; }

// Looks on the master for the placeholder that matches the kind. Failing that, it tries the type
// for 13 when the kind is 15 and the type for 14 otherwise, and reports through fellBack that a
// substitute was found.
CPSlideObject* CPSlide::MasterPlaceholderFor(int kind, bool* fellBack) const
{
    if (fellBack)
        *fellBack = false;
    CPSlide* master = GetMaster();
    if (!master)
        return nullptr;
    if (CPSlideObject* found = master->FindPlaceholder(qvshow::layouts::GetMasterPlaceholderType(kind)))
        return found;
    CPSlideObject* found = master->FindPlaceholder(qvshow::layouts::GetMasterPlaceholderType(kind == 15 ? 13 : 14));
    if (found && fellBack)
        *fellBack = true;
    return found;
}

void CPSlide::LinkPlaceholdersToMaster()
{
    for (CPSlideObject* object : ObjectsInZOrder()) {
        const int kind = object->GetPlaceholderKind();
        // Just kinds 13 to 18 are linked, and a link id of 0 or more means the object already has
        // a link, which is kept.
        if (kind < 13 || kind > 18 || object->MasterLinkId() >= 0)
            continue;
        if (CPSlideObject* master = MasterPlaceholderFor(kind))
            object->LinkToMaster(master);
    }
}

// Gives the object its place, or a share of it when part is 1 to 8. Without a master the box comes
// straight from the layout table and the part plays no role.
bool CPSlide::PlaceInLayout(CPSlideObject* object, int part)
{
    if (!object)
        return false;
    CPDoc* doc = GetDocument();
    const float W = doc ? float(doc->Settings().pageSetup.width) : 720.f;
    const float H = doc ? float(doc->Settings().pageSetup.height) : 540.f;
    const int kind = object->GetPlaceholderKind();
    // Layout rectangles are fractions of the page, so a left edge of 0.1 on a page 720 wide lands
    // at 72.
    auto scaled = [&](int index) {
        CPRectF f = qvshow::layouts::GetPlaceholderRect(index);
        return CPRectF{f.left * W, f.top * H, f.right * W, f.bottom * H};
    };
    CPRectF box;
    if (!GetMaster()) {
        box = scaled(kind);
        object->SetBox(box);
        return true;
    }
    bool fellBack = false;
    CPSlideObject* found = MasterPlaceholderFor(kind, &fellBack);
    // A matching master placeholder supplies its own box. A substitute has the box of another
    // kind, so the layout table is used instead.
    if (found && !fellBack)
        found->GetBoundingRect(box);
    else if (found)
        box = scaled(kind == 15 ? 3 : 4);
    object->SetLayoutPart(part);
    // Weights the far edge so that two parts leave a tenth of the box between them. In a box from
    // 0 to 100, part 1 ends at 45 and part 2 starts at 55. Parts 1 to 4 are the upper, lower,
    // right and left shares, and 5 to 8 combine two cuts into a corner.
    auto blend = [](float a, float b) { return 0.45f * a + 0.55f * b; };
    const CPRectF r = box;
    if (part == 1 || part == 5 || part == 6)
        box.bottom = blend(r.bottom, r.top);
    if (part == 2 || part == 7 || part == 8)
        box.top = blend(r.top, r.bottom);
    if (part == 3 || part == 6 || part == 7)
        box.left = 0.55f * r.right + 0.45f * r.left;
    if (part == 4 || part == 5 || part == 8)
        box.right = blend(r.right, r.left);
    // With -1 the part is stored, but the box and the master link stay as they were.
    if (part != -1) {
        object->SetBox(box);
        if (found)
            object->LinkToMaster(found);
    }
    return true;
}

// Shrinks a picture to fit the box, keeping its proportions, and centres it; a smaller picture is
// not enlarged. A 400 by 100 picture in a 200 by 200 box at the origin gets f = 0.5, becomes 200
// by 50 and sits at left 0, top 75.
CPRectF CPSlide::FitPicture(const CPRectF& box, float w, float h)
{
    const float bw = box.right - box.left, bh = box.bottom - box.top;
    if (w > 0 && h > 0) {
        const float f = std::min(bw / w, bh / h);
        if (f < 1) {
            w *= f;
            h *= f;
        }
    }
    const float left = box.left + (bw - w) / 2, top = box.top + (bh - h) / 2;
    return {left, top, left + w, top + h};
}

// Fills an empty placeholder when asked to and when a normal slide has one; otherwise it adds a
// new object with an undo record. The returned pointer is borrowed.
CPSlideObject* CPSlide::InsertPicture(LONG imageId, LONG width, LONG height, bool intoPlaceholder)
{
    if (imageId == -1 || !m_factory)
        return nullptr;
    // Sizes below 1 are raised to 1, which keeps the divisions below away from zero.
    float w = float(std::max<LONG>(width, 1)), h = float(std::max<LONG>(height, 1));
    if (intoPlaceholder)
        if (auto* normal = dynamic_cast<CPNormalSlide*>(this))
            if (CPSlideObject* ph = normal->FindEmptyPlaceholder(19)) {
                CPRectF box;
                ph->GetBoundingRect(box);
                m_factory->MakePictureObject(ph, imageId);
                ph->SetBox(FitPicture(box, w, h));
                return ph;
            }
    CPDoc* doc = GetDocument();
    const float W = doc ? float(doc->Settings().pageSetup.width) : 720.f;
    const float H = doc ? float(doc->Settings().pageSetup.height) : 540.f;
    // The picture is placed at 100, 100 and limited to the page size less 150, leaving at least 50
    // at the right and bottom. On a 720 by 540 page, 1140 by 390 is scaled by min(570 / 1140, 390
    // / 390) = 0.5 to 570 by 195.
    const float f = std::min((W - 150) / w, (H - 150) / h);
    if (f < 1) {
        w *= f;
        h *= f;
    }
    CPSlideObject* object = m_factory->CreateSlideObject(this, 75, int(0x80000003u), -1);
    if (!object)
        return nullptr;
    m_factory->MakePictureObject(object, imageId);
    object->SetBox({100, 100, 100 + w, 100 + h});
    const bool added = AddObjectWithUndo(object);
    object->ExternalRelease();
    return added ? object : nullptr;
}

CPSlideObject* CPSlide::InsertPictureFile(const std::u16string& path, bool intoPlaceholder)
{
    CPDoc* doc = GetDocument();
    if (path.empty() || !doc)
        return nullptr;
    LONG w = 0, h = 0;
    const LONG id = doc->AddPictureFile(path, &w, &h);
    // Zero counts as a failure here as well as negative ids, so InsertPicture receives just
    // positive ones from this method.
    if (id <= 0)
        return nullptr;
    return InsertPicture(id, w, h, intoPlaceholder);
}

// Settings of the slide's own win over the document's. The pointer is borrowed, and null means
// that there are neither own settings nor a document.
const CPHeaderFooterSettings* CPSlide::GetHeadersFooters() const
{
    if (m_headersFooters)
        return m_headersFooters.get();
    CPDoc* doc = GetDocument();
    return doc ? doc->SlideHeadersFooters() : nullptr;
}

void CPSlide::SetHeadersFooters(const CPHeaderFooterSettings* settings)
{
    // Stores a copy, so the caller keeps its settings. Null drops the slide's own, after which
    // GetHeadersFooters answers with the document's again. The copy is made before the old
    // settings are freed, so passing the slide's current ones works.
    m_headersFooters = settings ? std::make_unique<CPHeaderFooterSettings>(*settings) : nullptr;
}
