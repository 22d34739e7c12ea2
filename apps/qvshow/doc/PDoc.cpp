/*
 * Implements the presentation document's life, from creation through import, editing and undo to
 * closing. A slide is built by PrepareSlide, initialised for new or loaded content, then handed to
 * the slide or master collection, which keeps it alive after the creator's reference is released.
 * Edits reach the undo stack through AddUndoCommand unless recording is suspended, and
 * whole-document changes are queued as update commands that a slide applies when it asks. Two
 * slide sites, one for slides and one for masters, give slides access to these collections, while
 * the observer subject passes hints to the views. The current-collection pointer decides which of
 * the two collections navigation walks.
 */
#include "apps/qvshow/doc/PDoc.h"

#include "apps/qvshow/doc/SrvrItem.h"

#include "apps/qvshow/doc/KeptObjects.h"
#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SpellTextProvider.h"
#include "apps/qvshow/doc/UpdateCommand.h"
#include "apps/qvshow/text/TextStyle.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "apps/qvshow/ui/SlideLayouts.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvspell/Speller.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <utility>
#include <vector>

// Members are built in the order the class declares them, so the selection receives the document
// before its collections exist, and the slide collection must stay declared ahead of the current
// pointer that copies it.
CPDoc::CPDoc()
    : m_updates(std::make_unique<CPUpdateCommandBlock>()),
      m_selection(new CPSelection(this)),
      m_slides(new CPSlideCollection),
      m_masters(new CPSlideCollection),
      m_current(m_slides),
      m_fonts(new CPFontTable), m_commands(std::make_unique<IMP_commands_document>(this)),
      m_slideCommands(std::make_unique<IMP_commands_document_slides>(this))
{
    EnableCompoundFile(TRUE);
    // Without the drawing server the document is still made; slide creation then fails.
    if (FAILED(CoCreateInstance(CLSID_DrawingDocument, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawingDocument>(),
                                reinterpret_cast<void**>(&m_drawingDocument))))
        m_drawingDocument = nullptr;
    // Without the image source the pool stays null and AddPictureFile answers 0 for any path.
    if (FAILED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, qvcom::uuid_of<IImageSource>(),
                                reinterpret_cast<void**>(&m_imagePool))))
        m_imagePool = nullptr;
    IAttributeSet* defaults = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, qvcom::uuid_of<IAttributeSet>(),
                                   reinterpret_cast<void**>(&defaults))) && defaults) {
        const std::pair<LONG, LONG_PTR> values[] = {{1117, 0},          {443, 1},          {385, 0x08000004},
                                                    {387, 0x08000000}, {384, 0},          {508, 1},
                                                    {448, 0x08000001}, {450, 0x08000000}, {574, 0},
                                                    {513, 0x08000002}, {517, 0},          {518, 0}};
        for (const auto& [id, value] : values)
            defaults->SetAttribute(id, value);
        // The drawings' hit test finds a filled interior only under a fill rule (the server's
        // own attribute 1000): it lies above the defaults, so no file ever carries it.
        IAttributeSet* rule = nullptr;
        if (SUCCEEDED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, qvcom::uuid_of<IAttributeSet>(),
                                       reinterpret_cast<void**>(&rule))) && rule) {
            rule->SetAttribute(1000, 1);
            defaults->SetParentSet(rule);
            rule->Release();
        }
        // The reference from CoCreateInstance passes to the settings here; the destructor gives it
        // back.
        m_settings.defaultAttributes = defaults;
    }
}

CPKeptObjects& CPDoc::KeptObjects()
{
    if (!m_keptObjects)
        m_keptObjects = std::make_unique<CPKeptObjects>();
    return *m_keptObjects;
}

// Releases dependants before what they were built from: the selection goes before the slides, and
// the drawing server that made the slides' root drawings goes last. The current pointer only
// aliases one of the two collections, so it has no release of its own.
CPDoc::~CPDoc()
{
    m_selection->ExternalRelease();
    if (m_spare)
        m_spare->ExternalRelease();
    if (m_defaultStyle)
        m_defaultStyle->ExternalRelease();
    m_slides->Release();
    m_masters->Release();
    if (m_notesMaster)
        m_notesMaster->ExternalRelease();
    m_updates.reset();
    m_undo.Clear();
    m_fonts->ExternalRelease();
    if (m_settings.defaultAttributes)
        m_settings.defaultAttributes->Release();
    if (m_imagePool)
        m_imagePool->Release();
    if (m_drawingDocument)
        m_drawingDocument->Release();
}

LONG CPDoc::AddPictureFile(const std::u16string& path, LONG* width, LONG* height)
{
    // Both sizes are cleared first, so an early return leaves 0 x 0 instead of the caller's old
    // values.
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    if (path.empty() || !m_imagePool)
        return 0;
    BSTR name = SysAllocStringLen(path.data(), UINT(path.size()));
    LONG id = 0;
    const HRESULT hr = m_imagePool->AddFileImage(name, 0, &id);
    SysFreeString(name);
    // A success code with an id of zero or less also counts as a failed load.
    if (FAILED(hr) || id <= 0)
        return -1;
    IMGINFO info{};
    info.cb = sizeof info;
    // A picture whose size cannot be read is still added: its id is returned and the size stays 0
    // x 0.
    if (SUCCEEDED(m_imagePool->GetImageInfo(id, &info))) {
        if (width)
            *width = info.nWidth;
        if (height)
            *height = info.nHeight;
    }
    return id;
}

IMPLEMENT_DYNCREATE(CPDoc, CQVDoc)

BEGIN_MESSAGE_MAP(CPDoc, CQVDoc)
    ON_COMMAND(57643, &CPDoc::OnEditUndo)
    ON_UPDATE_COMMAND_UI(57643, &CPDoc::OnUpdateEditUndo)
    ON_COMMAND(57644, &CPDoc::OnEditRedo)
    ON_UPDATE_COMMAND_UI(57644, &CPDoc::OnUpdateEditRedo)
    ON_COMMAND(40207, &CPDoc::OnDuplicateSlides)
    ON_UPDATE_COMMAND_UI(40207, &CPDoc::OnUpdateDuplicateSlides)
    ON_COMMAND(40200, &CPDoc::OnDuplicateSlides)
    ON_UPDATE_COMMAND_UI(40200, &CPDoc::OnUpdateDuplicateSlides)
END_MESSAGE_MAP()

BOOL CPDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The first target that handles the message ends the routing, so the order decides who wins
    // when two of them know the same command.
    if (m_selection && m_selection->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_commands && m_commands->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_slideCommands && m_slideCommands->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CQVDoc::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPDoc::OnUpdateEditUndo(CCmdUI* ui) { ui->Enable(m_undo.CanUndo()); }
void CPDoc::OnUpdateEditRedo(CCmdUI* ui) { ui->Enable(m_undo.CanRedo()); }
// Uses the same condition as DuplicateSelectedSlides, which does nothing while the masters are
// shown.
void CPDoc::OnUpdateDuplicateSlides(CCmdUI* ui) { ui->Enable(m_current == m_slides); }

// ---- creation ----

bool CPDoc::PrepareSlide(CPSlide* slide, IPSSlide* site, int number)
{
    IRootDrawing* root = nullptr;
    if (!m_drawingDocument || FAILED(m_drawingDocument->AddRoot(&root)) || !root) {
        // Failure uses up the caller's reference. Callers must neither touch nor release the slide
        // after a false result.
        slide->ExternalRelease();
        return false;
    }
    // The new slide starts behind the updates already queued, since it is built from the current
    // settings. With three commands queued it starts at 3, and only later ones are applied to it.
    slide->Attach(site, root, number, m_updates->Count() > 0 ? m_updates->Count() : 0);
    root->Release();
    slide->SetFactory(std::make_unique<CPObjectFactory>(false));
    return true;
}

// The result is in no collection yet and carries the creation reference, which the caller must
// release. The slide number is taken even when creation fails, so numbers can have gaps.
CPNormalSlide* CPDoc::CreateNormalSlide()
{
    SuspendUndo();
    auto* slide = new CPNormalSlide;
    CPNormalSlide* result = nullptr;
    if (PrepareSlide(slide, &m_normalSite, NextSlideNumber())) {
        // With no master in the collection this passes null; CreateSlideFromMaster makes sure
        // there is one first.
        slide->SetMaster(m_masters->GetFirst().get());
        if (slide->InitNew())
            result = slide;
        else
            slide->ExternalRelease();
    }
    ResumeUndo();
    return result;
}

// Suspends around the whole sequence because making the master and applying the layout must leave
// no records. CreateNormalSlide suspends and resumes again inside, so every return here needs its
// own matching resume.
CPNormalSlide* CPDoc::CreateSlideFromMaster(int layout)
{
    SuspendUndo();
    if (m_masters->IsEmpty() && !AddNewMaster()) {
        ResumeUndo();
        return nullptr;
    }
    CPNormalSlide* slide = CreateNormalSlide();
    if (slide) {
        slide->Animation() = m_masters->GetFirst()->Animation();
        slide->ApplyLayout(layout);
    }
    ResumeUndo();
    return slide;
}

CPSlide* CPDoc::InsertSlideAfterCurrent(int layout)
{
    CPNormalSlide* slide = CreateSlideFromMaster(layout);
    if (!slide)
        return nullptr;
    CPSlide* current = m_selection->GetCurrentSlide();
    // The index is -1 when nothing is current or when the current slide is a master, and the slide
    // then goes in through Add. With the current slide at index 2, the new one goes to index 3.
    int index = current ? m_slides->IndexOf(current) : -1;
    if (index >= 0)
        m_slides->InsertAt(index + 1, slide);
    else
        m_slides->Add(slide);
    slide->ExternalRelease(); // the collection holds it now
    // Recorded after the insertion, when the slide has its place in the collection. While
    // recording is suspended there is no record, but the slide is inserted all the same.
    if (CPUndoCommandData* r = AddUndoCommand(this, 0, kUndoSlideInserted, 1)) {
        slide->RecordInsertion();
        r->End();
    }
    return slide;
}

CPSlide* CPDoc::InsertNewSlide(int layout, bool select, bool notify)
{
    CPSlide* slide = InsertSlideAfterCurrent(layout);
    if (!slide)
        return nullptr;
    // Views hear of the slide before it is selected, so they know it when the selection changes.
    // The returned pointer is borrowed from the collection.
    if (notify)
        Notify(kHintSlideInserted, LPARAM(slide));
    if (select)
        slide->Select(int(0xF0000004u));
    return slide;
}

CPMasterSlide* CPDoc::CreateMaster()
{
    auto* master = new CPMasterSlide;
    // Master numbers have the top bit set: the first is 0x80000001, negative as an int, which
    // keeps them apart from slide numbers counting up from 1. On failure PrepareSlide has already
    // released the master, so there is only null to return.
    if (!PrepareSlide(master, &m_masterSite, NextMasterNumber()))
        return nullptr;
    if (!master->InitNew()) {
        master->ExternalRelease();
        return nullptr;
    }
    return master;
}

CPMasterSlide* CPDoc::AddNewMaster()
{
    CPMasterSlide* master = CreateMaster();
    if (!master)
        return nullptr;
    m_masters->Add(master);
    // The collection's reference keeps the master alive from here, so the returned pointer must
    // not be released by the caller.
    master->ExternalRelease();
    return master;
}

CPNotesSlide* CPDoc::GetNotesMaster(int importFlags, bool importing)
{
    // Once made, the notes master is returned whatever the arguments are: the flags and the import
    // mode count only on the first call.
    if (m_notesMaster)
        return m_notesMaster;
    auto* notes = new CPNotesSlide;
    if (!PrepareSlide(notes, &m_masterSite, NextSlideNumber()))
        return nullptr;
    bool ok;
    if (importing) {
        // Only the low three bits are master flags; an input of 0x1D gives 5.
        notes->SetMasterFlags(importFlags & 7);
        ok = notes->InitForLoad();
    } else {
        ok = notes->InitNew();
    }
    if (!ok) {
        notes->ExternalRelease();
        return nullptr;
    }
    // The creation reference moves into the member and is released by the destructor, not by
    // callers.
    m_notesMaster = notes;
    return notes;
}

bool CPDoc::CreateNotesSlideFor(CPSlide* slide, int importFlags, bool importing)
{
    if (!slide)
        return false;
    SuspendUndo();
    CPNotesSlide* master = GetNotesMaster(0, importing);
    auto* notes = new CPNotesSlide;
    // The notes page shares its slide's site and number, so it takes no number of its own.
    bool ok = PrepareSlide(notes, slide->GetSite(), slide->GetId());
    if (ok) {
        notes->SetMaster(master);
        if (importing)
            notes->SetMasterFlags(importFlags & 7);
        ok = importing ? notes->InitForLoad() : notes->InitNew();
        if (ok)
            slide->SetNotesSlide(notes);
        // Released whether or not initialisation worked: after success the slide holds the notes,
        // after failure this ends them. A failed PrepareSlide has released them already, hence the
        // place inside the branch.
        notes->ExternalRelease();
    }
    ResumeUndo();
    return ok;
}

CPNormalSlide* CPDoc::AppendImportedSlide(int masterNumber, int importFlags)
{
    SuspendUndo();
    CPNormalSlide* result = nullptr;
    // Makes sure at least one master exists, because FindMaster falls back to the first when a
    // number is unknown.
    if (!m_masters->IsEmpty() || AddNewMaster()) {
        auto* slide = new CPNormalSlide;
        if (PrepareSlide(slide, &m_normalSite, NextSlideNumber())) {
            // Replaces the factory PrepareSlide installed with one made for importing; this must
            // happen before InitForLoad.
            slide->SetFactory(std::make_unique<CPObjectFactory>(true));
            slide->SetMasterFlags(importFlags & 7);
            slide->SetMasterNumber(masterNumber);
            // The master stays unresolved until loading finishes.
            if (slide->InitForLoad()) {
                m_slides->Add(slide);
                result = slide;
            }
            slide->ExternalRelease();
        }
    }
    ResumeUndo();
    return result;
}

CPMasterSlide* CPDoc::AppendImportedMaster(int kind, int importFlags)
{
    CPMasterSlide* master = nullptr;
    if (kind == -1) {
        master = new CPMasterSlide;
    } else {
        auto* title = new CPTempMasterSlide;
        // For a title master, the kind is the number of the master it follows.
        title->SetMasterNumber(kind);
        master = title;
    }
    if (!PrepareSlide(master, &m_masterSite, NextMasterNumber()))
        return nullptr;
    master->SetFactory(std::make_unique<CPObjectFactory>(true));
    master->SetMasterFlags(importFlags & 7);
    bool ok = master->InitForLoad();
    if (ok)
        m_masters->Add(master);
    // The pointer stays valid after this release only if the collection took the master, so a
    // failed load returns null.
    master->ExternalRelease();
    return ok ? master : nullptr;
}

// Order matters: masters are completed before the slides that resolve to them, and user counts are
// read only after every slide has finished. The first master or slide that fails stops the work
// and leaves the unused masters in place.
bool CPDoc::FinishLoading()
{
    if (m_notesMaster)
        m_notesMaster->OnLoaded();
    for (const auto& master : m_masters->Elements())
        if (!master->OnLoaded())
            return false;
    for (const auto& slide : m_slides->Elements())
        if (!slide->OnLoaded())
            return false;
    // Unused masters are gathered first and removed afterwards, so the collection is not changed
    // while it is being walked. If two of three masters are unused both go; if all three are, the
    // first stays.
    std::vector<CPSmartPtr<CPSlide>> unused;
    for (const auto& master : m_masters->Elements())
        if (master->UserCount() == 0)
            unused.push_back(master);
    // A presentation without slides (a template) keeps its first master: its next slide takes
    // it, and a save writes it (without one the save had nothing to write and failed).
    if (!unused.empty() && unused.size() == m_masters->Elements().size())
        unused.erase(unused.begin());
    for (const auto& master : unused)
        m_masters->Remove(master);
    return true;
}

void CPDoc::ClearForImport()
{
    // While recording is suspended the removals below get no undo records, so the emptied
    // presentation cannot be brought back by undo.
    SuspendUndo();
    for (const auto& slide : m_slides->Elements()) {
        // The slide lets go of its master before it is removed, so it no longer counts as a user
        // of it.
        slide->SetMaster(nullptr);
        slide->RemoveWithUndo(0);
    }
    for (const auto& master : m_masters->Elements())
        master->RemoveWithUndo(0);
    m_selection->GetSlides()->RemoveAll();
    ResumeUndo();
    if (m_defaultStyle)
        m_defaultStyle->ExternalRelease();
    m_defaultStyle = CPTextStyle::Create(this, nullptr, -1, m_fonts);
    // A file's text refers to fonts by their place in its own list, which the import hands over
    // in order: a font kept from before (the empty default style's making adds Arial) would
    // shift every index.
    if (m_fonts)
        m_fonts->Clear();
}

BOOL CPDoc::OnNewDocument()
{
    if (!CQVDoc::OnNewDocument())
        return FALSE;
    if (!m_slides->IsEmpty())
        return TRUE;
    if (!m_defaultStyle)
        m_defaultStyle = CPTextStyle::Create(this, nullptr, 4, m_fonts);
    if (!AddNewMaster())
        return FALSE;
    // The opening slide is not undoable. As AddUndoCommand sets the modified flag only with a
    // record, inserting this slide does not mark the new document as changed through that path.
    SuspendUndo();
    CPSlide* slide = InsertNewSlide(2, true, true);
    ResumeUndo();
    if (!slide)
        return FALSE;
    Notify(kHintNewDocument, 0);
    return TRUE;
}

void CPDoc::OnCloseDocument()
{
    // Observers are told while the document is still whole.
    Notify(kHintClosing, 0);
    // A check of this presentation's words ends with it: the speller must not read it later.
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    // Several presentations can share the program's speller, so its text provider is detached only
    // when it reads this document.
    if (CSpeller* speller = app ? app->GetSpeller() : nullptr)
        if (auto* words = dynamic_cast<CPSpellTextProvider*>(speller->getTextProvider()); words && words->GetDocument() == this)
            speller->setTextProvider(nullptr);
    // The framework's close can delete the document, so no member may be used after this call.
    CQVDoc::OnCloseDocument();
}

// ---- undo ----

bool CPDoc::Undo(int contextValue)
{
    // The replay goes through the same editing code that records, so recording stays suspended
    // until it ends. This form neither clears the object selection nor tells the views; the form
    // without arguments does both.
    SuspendUndo();
    CPUndoRedoContext context(contextValue);
    bool done = m_undo.Undo(&context);
    ResumeUndo();
    return done;
}

bool CPDoc::Undo()
{
    SuspendUndo();
    // Objects are deselected first because the replay can remove or replace them.
    m_selection->DeselectObjects(0xF0000000u);
    CPUndoRedoContext context(0);
    bool done = m_undo.Undo(&context);
    ResumeUndo();
    // The replayed records restore the model without telling its views: the slides' pictures
    // (the thumbnails among them) are drawn again from what it holds now.
    if (done)
        Notify(65543, 0);
    return done;
}

bool CPDoc::Redo(int contextValue)
{
    SuspendUndo();
    CPUndoRedoContext context(contextValue);
    bool done = m_undo.Redo(&context);
    ResumeUndo();
    return done;
}

bool CPDoc::Redo()
{
    SuspendUndo();
    // Same precaution as for undo: replayed records can change the objects that are selected.
    m_selection->DeselectObjects(0xF0000000u);
    CPUndoRedoContext context(0);
    bool done = m_undo.Redo(&context);
    ResumeUndo();
    // The replayed records restore the model without telling its views: the slides' pictures
    // (the thumbnails among them) are drawn again from what it holds now.
    if (done)
        Notify(65543, 0);
    return done;
}

CPUndoCommandData* CPDoc::AddUndoCommand(IPUndoCommandProvider* provider, int arg, int commandId, DWORD flags)
{
    // Callers must accept null. When a record comes back, they write their data into it and close
    // it with End.
    CPUndoCommandData* record = m_undo.AddCommand(provider, arg, commandId, flags);
    if (record)
        SetModifiedFlag(TRUE);
    return record;
}

// ---- commands ----

CPSlide* CPDoc::NewSlideCommand()
{
    int layout = 2;
    // The cast gives null when a master is current, so the default layout then applies unless the
    // dialog is used.
    auto* current = dynamic_cast<CPNormalSlide*>(m_selection->GetCurrentSlide());
    if (CPGlobalSettings::Instance().newSlideDialog) {
        // The dialog preselects the current slide's layout (a layout chosen but not yet drawn
        // counts); its OK gives the layout.
        CPNewSlideDlg dialog(current ? current->ChosenLayout() : 0, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK)
            return nullptr;
        layout = dialog.GetLayout();
    } else if (current) {
        // A layout chosen but not yet drawn counts as the slide's layout.
        layout = current->ChosenLayout();
        // Layout 2, which OnNewDocument gives the first slide, is not repeated: the slide after it
        // gets 3, and slides after that keep 3.
        if (layout == 2)
            layout = 3;
    }
    // The first slide of an empty presentation is inserted without a record. The test is stored
    // because the collection is no longer empty when recording must resume.
    bool suspend = m_slides->IsEmpty();
    if (suspend)
        SuspendUndo();
    CPSlide* slide = InsertNewSlide(layout, true, true);
    if (suspend)
        ResumeUndo();
    return slide;
}

void CPDoc::DuplicateSelectedSlides()
{
    if (m_current != m_slides)
        return;
    // Selection is left until after the loop, since selecting a copy would change the very list
    // being walked. Only the last copy made ends up selected.
    CPSlide* last = nullptr;
    for (const auto& slide : m_selection->GetSlides()->Elements()) {
        CPSlide* copy = slide->Duplicate();
        if (!copy)
            continue;
        // The collection takes its own reference before the one from Duplicate is released, and
        // only then are the views told.
        m_slides->Add(copy);
        copy->ExternalRelease();
        Notify(kHintSlideInserted, LPARAM(copy));
        last = copy;
    }
    if (last)
        last->Select(int(CPSelection::kReplace));
}

void CPDoc::GoToNeighbour(int direction)
{
    m_selection->DeselectObjects(0xF0000000u);
    CPSlide* current = m_selection->GetCurrentSlide();
    if (!current || m_slides->IsEmpty())
        return;
    // The index is looked up in the collection on show, so the same command steps through masters
    // or slides. A current slide from the other collection gives -1 and nothing moves.
    int index = m_current->IndexOf(current);
    if (index < 0)
        return;
    // A null neighbour, as past either end, leaves the current slide selected; there is no
    // wrapping round.
    CPSmartPtr<CPSlide> next = m_current->GetAt(index + direction);
    if (!next)
        return;
    m_selection->SelectSlide(next.get(), CPSelection::kReplace);
    Notify(kHintGoToSlide, next->GetId());
}

void CPDoc::GoToEnd(bool first)
{
    m_selection->DeselectObjects(0xF0000000u);
    CPSmartPtr<CPSlide> target = first ? m_current->GetFirst() : m_current->GetLast();
    // Nothing is announced when the target is already current.
    if (!target || target.get() == m_selection->GetCurrentSlide() || m_slides->IsEmpty())
        return;
    m_selection->SelectSlide(target.get(), CPSelection::kReplace);
    Notify(kHintGoToSlide, target->GetId());
}

void CPDoc::ShowMasters()
{
    if (m_current == m_masters || m_masters->IsEmpty())
        return;
    // The current collection is switched before the selection and the hint, so whoever reacts to
    // either already sees the masters.
    m_current = m_masters;
    m_selection->SelectSlide(m_masters->GetFirst().get(), CPSelection::kReplace);
    Notify(kHintSlidesChanged, 0);
}

void CPDoc::ShowSlides()
{
    if (m_current == m_slides)
        return;
    m_current = m_slides;
    // Unlike the masters, an empty slide collection can be shown; the selection is then left as it
    // is.
    if (!m_slides->IsEmpty())
        m_selection->SelectSlide(m_slides->GetFirst().get(), CPSelection::kReplace);
    Notify(kHintSlidesChanged, 0);
}

void CPDoc::ChangePageSetup(int sizeKind, int orientation, int width, int height)
{
    CPPageSetupSettings& ps = m_settings.pageSetup;
    // The old rectangle must be taken before any setting changes, since the update matrix maps it
    // to the new one.
    const CPRectF old = ps.GetSlideRect();
    CPUndoCommandData* r = AddUndoCommand(this, 0, kUndoPageSetup, 1);
    // Called once before and once after the change, so the record holds eight integers: size kind,
    // orientation, width and height as they were, then the same four as they became.
    auto writeState = [&] {
        if (r)
            for (int v : {ps.sizeKind, ps.orientation, ps.width, ps.height})
                r->WriteInt(v);
    };
    writeState();
    ps.SetOrientation(orientation);
    // Only kind 8 uses the width and height passed in; other kinds ignore them.
    if (sizeKind == 8) {
        // A zero or negative box never reaches the slides.
        if (width > 0)
            ps.SetSlideWidth(width);
        if (height > 0)
            ps.SetSlideHeight(height);
    } else {
        ps.SetSizeKind(sizeKind);
    }
    writeState();
    if (r)
        r->End();
    if (CPUpdateCommand* c = MakeUpdateCommand(3)) {
        CPUpdateData_Matrix* m = CPUpdateData_Matrix::FromRects(old, ps.GetSlideRect());
        c->SetData(257, m);
        // The matrix is released once the command has it. The command itself must not be used
        // after queueing, which releases the caller's reference.
        m->Release();
        QueueUpdateCommand(c);
    }
    // Masters lay themselves out again at once, while slides catch up when they apply the queued
    // command.
    for (const auto& master : m_masters->Elements())
        master->RefreshLayout();
    Notify(kHintPageSetup, 0);
}

// Reads one block of four integers from the record's present position and makes it current, so the
// caller chooses the old or the new state by where reading starts. Field order must match what
// ChangePageSetup writes.
bool CPDoc::ReadPageSetupBlock(CPUndoCommandData* record)
{
    CPPageSetupSettings& ps = m_settings.pageSetup;
    const CPRectF old = ps.GetSlideRect();
    ps.SetSizeKind(record->ReadInt());
    ps.SetOrientation(record->ReadInt());
    // Width and height are read only for kind 8; for other kinds the last two integers of the
    // block stay unread.
    if (ps.sizeKind == 8) {
        int w = record->ReadInt();
        int h = record->ReadInt();
        if (w > 0)
            ps.SetSlideWidth(w);
        if (h > 0)
            ps.SetSlideHeight(h);
    }
    if (!m_slides->IsEmpty() || !m_masters->IsEmpty())
        if (CPUpdateCommand* c = MakeUpdateCommand(3)) {
            CPUpdateData_Matrix* m = CPUpdateData_Matrix::FromRects(old, ps.GetSlideRect());
            c->SetData(257, m);
            m->Release();
            QueueUpdateCommand(c);
        }
    Notify(kHintPageSetup, 0);
    return true;
}

bool CPDoc::Undo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    // Slide insertion records name the document as their provider too; for those there is nothing
    // to restore here, and true lets the undo go on.
    if (record->GetCommandId() != kUndoPageSetup)
        return true;
    return ReadPageSetupBlock(record);
}

bool CPDoc::Redo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    if (record->GetCommandId() != kUndoPageSetup)
        return true;
    // Steps over the four integers of the old state, so that the block read next is the new one.
    for (int i = 0; i < 4; ++i)
        record->ReadInt();
    return ReadPageSetupBlock(record);
}

// ---- update commands ----

CPUpdateCommand* CPDoc::MakeUpdateCommand(int flags)
{
    // The count is the number of slides expected to apply the command. With five slides and two
    // masters, flags 3 gives 7 and flags 2 gives 2.
    int count = ((flags & 1) ? m_slides->GetCount() : 0) + ((flags & 2) ? m_masters->GetCount() : 0);
    return count == 0 ? nullptr : new CPUpdateCommand(count, flags);
}

// Takes over the caller's reference; a null command is ignored, so the result of MakeUpdateCommand
// can be passed straight in.
void CPDoc::QueueUpdateCommand(CPUpdateCommand* command)
{
    if (command) {
        m_updates->Add(command);
        command->Release(); // the block holds it
    }
}

int CPDoc::UpdateCommandCount() const { return m_updates->Count(); }

int CPDoc::ApplyPendingUpdates(CPSlide* slide, int first)
{
    int i = first < 0 ? 0 : first;
    // Applies commands in queue order and returns where the slide should start next time: with
    // five queued and a start of 3, it runs 3 and 4 and returns 5. The count is read afresh on
    // each turn, so a command queued meanwhile is applied too.
    for (; i < m_updates->Count(); ++i) {
        CPUpdateCommand* c = m_updates->Get(i);
        slide->ApplyUpdate(c);
        c->Applied();
    }
    return i;
}

// ---- observers ----

void CPDoc::AddObserver(IPDocObserver* observer) { m_observers.Add(observer); }
void CPDoc::RemoveObserver(IPDocObserver* observer) { m_observers.RemoveObserver(observer); }

void CPDoc::XSObserver::Add(IPDocObserver* observer)
{
    if (!observer)
        return;
    // Cookies count up from 1 and are not reused. The map stores plain pointers, so an observer
    // must remove itself before it is destroyed.
    int cookie = ++m_lastCookie;
    if (int* p = observer->GetCookie())
        *p = cookie;
    observer->SetSubject(this);
    m_map[cookie] = observer;
}

CPSelection* CPDoc::XSObserver::GetSelection() { return m_doc->GetSelection(); }

void CPDoc::XSObserver::RemoveObserver(IPDocObserver* observer)
{
    if (!observer)
        return;
    int* cookie = observer->GetCookie();
    if (!cookie)
        return;
    auto it = m_map.find(*cookie);
    // The pointer is compared as well as the cookie, so a stale cookie cannot remove another
    // observer's entry.
    if (it != m_map.end() && it->second == observer)
        m_map.erase(it);
}

void CPDoc::XSObserver::Broadcast(IPDocObserver* origin, UINT hint, LPARAM param)
{
    // An observer may remove itself while notified: walk a copy.
    const auto observers = m_map;
    // Observers are called in cookie order, which is the order they registered. The lookup in the
    // live map skips one removed earlier in this round; one added during the round waits for the
    // next hint.
    for (const auto& [cookie, observer] : observers)
        if (m_map.count(cookie))
            observer->OnNotify(origin, hint, param);
}

void CPDoc::XSObserver::Notify(IPDocObserver* origin, UINT hint, LPARAM param)
{
    // For this hint the parameter is a slide id in the current collection, and the slide is
    // selected before the observers are told. An unknown id selects nothing but is still passed
    // on. The document's own Notify goes straight to Broadcast and skips this step.
    if (hint == kHintGoToSlide)
        if (CPSmartPtr<CPSlide> slide = m_doc->CurrentCollection()->GetById(int(param)))
            slide->Select(int(CPSelection::kReplace));
    Broadcast(origin, hint, param);
}

// ---- slide sites ----

CPSelection* CPDoc::SlideSite::GetSelection() { return m_doc->GetSelection(); }

// Returns 1 only when it has switched from masters to slides. It sends no hint, unlike ShowMasters
// and ShowSlides.
int CPDoc::SlideSite::Activate()
{
    CPSlideCollection* target = m_masters ? m_doc->m_masters : m_doc->m_slides;
    if (m_doc->m_current == target)
        return 0;
    m_doc->m_current = target;
    return m_masters ? 0 : 1;
}

int CPDoc::SlideSite::RemoveSlide(CPSlide* slide)
{
    // The selection drops the slide first, so it does not go on pointing at one that has left the
    // collection.
    m_doc->m_selection->Forget(slide);
    if (m_masters) {
        m_doc->m_masters->Remove(slide);
        return -1;
    }
    // The position is read before the removal, so that InsertSlide can later put the slide back
    // there. Masters report -1, as their insertion takes no position.
    int index = m_doc->m_slides->IndexOf(slide);
    m_doc->m_slides->Remove(slide);
    return index;
}

int CPDoc::SlideSite::InsertSlide(CPSlide* slide, int index)
{
    // For masters the index is ignored.
    return m_masters ? m_doc->m_masters->Add(slide) : m_doc->m_slides->InsertAt(index, slide);
}

int CPDoc::SlideSite::IndexOfSlide(CPSlide* slide)
{
    return (m_masters ? m_doc->m_masters : m_doc->m_slides)->IndexOf(slide);
}

int CPDoc::SlideSite::MoveSlide(CPSlide* slide, int delta)
{
    if (m_masters)
        return -1;
    CPSlideCollection* slides = m_doc->m_slides;
    int index = slides->IndexOf(slide);
    if (index < 0)
        return -1;
    // Moves by swapping neighbours, which keeps the order of the other slides, and stops at either
    // end. In a collection of four, a slide at index 2 moved by 5 makes one swap and returns 3.
    for (; delta > 0 && index + 1 < slides->GetCount(); --delta, ++index)
        slides->SwapAt(index, index + 1);
    for (; delta < 0 && index > 0; ++delta, --index)
        slides->SwapAt(index, index - 1);
    return index;
}

CPSlide* CPDoc::SlideSite::FindMaster(int number)
{
    // The collection keeps the master alive after the local smart pointer is gone. An unknown
    // number gives the first master, so a slide still gets one as long as the collection is not
    // empty.
    if (CPSmartPtr<CPSlide> master = m_doc->m_masters->GetById(number))
        return master.get();
    return m_doc->m_masters->GetFirst().get();
}

// The new slide belongs to no collection yet, and the caller receives its creation reference.
CPSlide* CPDoc::SlideSite::CreateSlide() { return m_doc->CreateNormalSlide(); }

COleServerItem* CPDoc::OnGetEmbeddedItem() { return new CPSrvrItem(this); }
