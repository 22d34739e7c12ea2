/*
 * Builds a document with seven fixed text bodies, default styles, an undo stack and a
 * drawing-object context, and later resets or dismantles it. Bodies, frames and sections refer to
 * one another by raw pointers, so removal and teardown depend on their order. Layout work can be
 * held back with LockLayout, whose last release updates the bodies. For printing, a sheet number
 * is turned into a section, a page and a merge record with the help of CountSectionSheets and
 * SheetToSection. Headers and footers are picked through the section that holds the page's first
 * line.
 */
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/text/PagePlacements.h"

#include "apps/qvwrite/document/FilterRoutes.h"
#include "apps/qvwrite/drawing/AnchorUndo.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/formats/ScriptFontSwitcher.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/ServerItem.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "libs/pagefx/background/PageBackground.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/OleServer.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvspell/Speller.h"
#include "platform/user/Clipboard.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <string_view>

// The framework creates documents through this runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CWDocument, CQVDoc)

namespace {

// Raised before use, so the first document gets serial 1. Closing a document does not lower it.
INT g_documentCounter = 0;

// The drawing-object kinds the program has loaded (none until it says so).
std::span<const qvo::proc_desc> g_drawingKinds;

struct ClipboardFormats {
    UINT native, pageFx, rtf, html;
};

// Registered once, on the first call. Windows returns the same number for the same format name in
// every program, which is what lets the formats be exchanged.
const ClipboardFormats& RegisterFormats()
{
    static const ClipboardFormats formats{
        RegisterClipboardFormatW(u"Orvanta Write 2004"), RegisterClipboardFormatW(u"Orvanta PageFX"),
        RegisterClipboardFormatW(u"Rich Text Format"), RegisterClipboardFormatW(u"HTML Format")};
    return formats;
}

} // namespace

void CWDocument::ResetCounterForTesting() { g_documentCounter = 0; }

// The span does not own its array, which must outlive the documents created later. The constructor
// reads it, so the kinds have to be set before a document is made.
void CWDocument::SetDrawingKinds(std::span<const qvo::proc_desc> kinds) { g_drawingKinds = kinds; }

CWDocument::CWDocument() : context(qvo::ctx::c_ctx::root_at(qvo::ctx::level_document))
{
    defaultCharFormat.Reset();
    secondCharFormat.Reset();
    recordUndo = 1;
    m_ownStack = std::make_unique<CWUndoRedoStack>(-1);
    // undoStack only borrows the stack that m_ownStack owns; both have to be cleared together.
    undoStack = m_ownStack.get();
    RegisterFormats();
    times = {LONGLONG(std::time(nullptr)), 0, 0, 0};
    // There is at least one section from here on, and code that uses sections[0] or clamps a
    // section index relies on it.
    sections.push_back(SectionRecord::MakeDefault());
    InitDefaultFontStyles();
    InitDefaultParaStyles();
    InitDefaultListStyles();
    InitDefaultNamedStyles();
    layoutLock = 0;
    loadDepth = 0;
    typeCode = NativeType;
    typeKnown = 0;
    // The position in the list equals the kind: 0 is the main text and 1 to 6 are headers and
    // footers. Slot k of the first section therefore holds body k + 1.
    for (INT kind = 0; kind <= 6; ++kind)
        bodies.push_back(new CTextBody(this, kind));
    for (size_t k = 0; k < 6; ++k)
        sections[0].headerFooter[k] = bodies[k + 1];
    pageGroups.clear();
    CreatePermanentFrames();
    activeBody = bodies[0];
    // The drawing-object context: late binding at the document level, the document itself and
    // the document's signal bus. The drawing-object kinds register their exports into it.
    qvo::setup_late_binding(context, qvo::ctx::level_document);
    // The kinds must be registered before SetupDrawingObjects runs, because it looks up its entry
    // points by name.
    if (auto pool = qvo::proc_pool_of(context))
        for (const qvo::proc_desc& kind : g_drawingKinds)
            pool->register_proc(context, &kind);
    SetupDrawingObjects();
    // The context gets the bare address of this document, without a reference that would keep it
    // alive.
    context.put_value_at<void*>(qvo::ctx::level_document, DocumentKey, static_cast<void*>(this));
    // Drawing-layer edits become steps of the document's own undo stack.
    context.put_entity_at(qvo::ctx::level_document, qvo::ctx::keys::undo_host, CreateDocumentUndoHost(this));
    // A bus the context already provides is kept; one is created only when there is none.
    if (!context.entity<qvo::signals::I_bus>(qvo::ctx::keys::document_bus))
        context.put_entity_at(qvo::ctx::level_document, qvo::ctx::keys::document_bus, qvo::signals::create_bus(context));
    SetupUIUnits();
    serial = ++g_documentCounter;
    namesFields = 1;
}

CWDocument::~CWDocument() { DestroyContents(); }

BOOL CWDocument::SetupDrawingObjects()
{
    using Setup = void(qvo::ctx::c_ctx);
    using ManagerSetup = void*(qvo::ctx::c_ctx, LONG);
    auto* styles = qvo::late_bind_as<Setup>(context, StyleSetupName);
    auto* windows = qvo::late_bind_as<Setup>(context, WindowsExportsName);
    auto* items = qvo::late_bind_as<Setup>(context, ItemExportsName);
    auto* resources = qvo::late_bind_as<ManagerSetup>(context, ResourceSetupName);
    // All four entry points are looked up before any is called, so a missing one leaves nothing
    // half set up.
    if (!styles || !windows || !items || !resources)
        return FALSE;
    styles(context);
    windows(context);
    items(context);
    // The manager installs itself under key 1025; the returned pointer carries no reference.
    resources(context, qvo::ctx::level_document);
    // Strings the drawing layer asks for come from the application's resources.
    if (auto manager = context.entity<qvo::rsrc::I_mgr>(qvo::ctx::keys::host_entity))
        if (qvo::rsrc::I_resolve* resolver = qvo::rsrc::create_mfc_app_resolve()) {
            // The reference obtained from creation is given up right after the resolver is handed
            // over, so the pointer must not be used past this.
            manager->add_resolver(resolver);
            resolver->release();
        }
    return TRUE;
}

void CWDocument::SetupUIUnits()
{
    struct Unit {
        UINT name;
        double factor;
    };
    // A value of 72 becomes 1, 25.4 or 2.54 under options 0, 1 and 2. Any other option uses the
    // factor 1.0.
    static constexpr Unit units[] = {{16601, 1.0 / 72}, {16697, 25.4 / 72}, {16603, 2.54 / 72}};
    const int option = CWOptions::Get().m_nUnits;
    const Unit unit = option >= 0 && option < 3 ? units[option] : Unit{16600, 1.0};
    // The name is a string resource number carried in the pointer, as MAKEINTRESOURCE does it; it
    // must not be read as text.
    qvo::setup_UI_units(context, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(unit.name)), unit.factor);
}

// Frames are collected first, then bodies are deleted, then frames, and the undo stack last. The
// set is needed because one frame can be in the frame list, in a page chain and among the anchored
// frames at once.
void CWDocument::DestroyContents()
{
    ForgetPagePlacements(this);
    for (FontStyleEntry& e : fontStyles)
        e.value.DropFonts();
    fontStyles.clear();
    paraStyles.clear();
    namedStyles.clear();
    listStyles.clear();
    listCountsWith.clear();
    // Every frame is freed once, whichever lists and chains hold it.
    std::set<CFrame*> all(frames.begin(), frames.end());
    for (CTextBody* b : bodies) {
        for (CFrame* f = b->firstFrame; f; f = f->next)
            all.insert(f);
        for (int i = 0; i < b->anchoredFrames.GetCount(); ++i)
            all.insert(b->anchoredFrames[i]);
        // The bodies let go of their frames here, so that each frame is left to the single
        // deletion below.
        b->anchoredFrames.RemoveAll();
        b->firstFrame = nullptr;
    }
    // Every frame carries the mark before the first object is deleted, whatever order the
    // deletions then take.
    for (CFrame* f : all)
        f->destroying = 1;
    frames.clear();
    for (CTextBody* b : bodies)
        delete b;
    bodies.clear();
    for (CTextBody* b : retiredBodies)
        delete b;
    retiredBodies.clear();
    for (CFrame* f : all)
        delete f;
    sections.clear();
    pageGroups.clear();
    defaultCharFormat.DropFonts();
    secondCharFormat.DropFonts();
    undoStack = nullptr;
    m_ownStack.reset();
}

BOOL CWDocument::OnNewDocument()
{
    if (!CQVDoc::OnNewDocument())
        return FALSE;
    if (CTextBody* main = GetMainBody())
        main->scriptRules->SyncWithKeyboard();
    return TRUE;
}

// The four hooks start out null and have to be tested before a call. The HTML pair uses the same
// function types as the DOCX pair.
CWDocument::DocxReader CWDocument::docxReader = nullptr;

CWDocument::DocxWriter CWDocument::docxWriter = nullptr;
CWDocument::DocxReader CWDocument::htmlReader = nullptr;
CWDocument::DocxWriter CWDocument::htmlWriter = nullptr;

// Clients of an embedded item are told first, while the contents are still complete. The base
// class call comes last because it may delete this document, after which no member can be touched.
void CWDocument::OnCloseDocument()
{
    NotifyEmbeddedItemClients();
    m_ownStack.reset();
    undoStack = nullptr;
    // A check walking this document's text must not outlive it.
    if (auto* app = dynamic_cast<CQVApp*>(AfxGetApp()))
        if (CSpeller* speller = app->GetSpeller(); speller && speller->isInSpell()) {
            speller->setTextProvider(nullptr);
            speller->endSpell();
        }
    // The stack is gone by now, so recording is switched off before the base class closes the
    // views.
    recordUndo = 0;
    try {
        CQVDoc::OnCloseDocument();
    } catch (CException* e) {
        e->Delete();
    }
}

COleServerItem* CWDocument::OnGetEmbeddedItem() { return new CWServerItem(this, FALSE); }

void CWDocument::NotifyEmbeddedItemClients()
{
    if (COleServerItem* item = GetExistingEmbeddedItem(); item && item->IsConnected())
        item->NotifyChanged();
}

void CWDocument::OnDeactivateUI(BOOL bUndoable)
{
    CQVDoc::OnDeactivateUI(bUndoable);
    NotifyEmbeddedItemClients();
}

// A failure is swallowed and the caller does not hear of it. Both flags are TRUE afterwards on
// every path, whatever they were before.
void CWDocument::CommitItemsQuietly(BOOL storage)
{
    m_bSameAsLoad = FALSE;
    m_bRemember = FALSE;
    try {
        SaveItems();
        CommitItems(storage);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    m_bSameAsLoad = TRUE;
    m_bRemember = TRUE;
}

int CWDocument::FindSectionAt(int pos) const
{
    // The sections follow one another through the text: the last that starts at or before pos,
    // found by halving (every page asks, and a break per page makes as many sections).
    if (sections.size() < 2)
        return 0;
    // The search starts at the second section, so a position before every start still gives 0.
    // With starts 0, 100 and 250, position 100 gives section 1 and position 99 section 0.
    const auto after = std::upper_bound(sections.begin() + 1, sections.end(), pos,
                                        [](int p, const SectionRecord& s) { return p < s.start; });
    return int(after - sections.begin()) - 1;
}

// Frames tied to an anchor body are left out. The result is a new list, but the frames in it still
// belong to the document.
std::vector<CFrame*> CWDocument::PageFrames() const
{
    std::vector<CFrame*> out;
    for (CFrame* f : frames)
        if (!f->anchorBody)
            out.push_back(f);
    return out;
}

// The body leaves the list before it is deleted, and if it was active the first remaining body
// takes over. A body that the document does not own is only taken off the list.
void CWDocument::RemoveBodyAt(int index)
{
    if (index < 0 || index >= int(bodies.size()))
        return;
    CTextBody* b = bodies[size_t(index)];
    bodies.erase(bodies.begin() + index);
    if (activeBody == b)
        activeBody = bodies.empty() ? nullptr : bodies.front();
    if (b->ownedByDocument)
        delete b;
}

void CWDocument::RemoveFrameAt(int index)
{
    if (index < 0 || index >= int(frames.size()))
        return;
    CFrame* f = frames[size_t(index)];
    frames.erase(frames.begin() + index);
    f->destroying = 1;
    // A body whose chain began with this frame now begins with the next one; otherwise it would
    // keep a pointer to a destroyed frame.
    for (CTextBody* b : bodies)
        if (b->firstFrame == f)
            b->firstFrame = f->next;
    f->Destroy();
}

// Zero takes a lock, any other value releases one. Locks nest: two locks and two releases count 1,
// 2, 1, 0, and the bodies are updated once, at 0. A release without a lock is ignored.
void CWDocument::LockLayout(int unlock)
{
    if (!unlock) {
        ++layoutLock;
        return;
    }
    if (layoutLock <= 0)
        return;
    if (--layoutLock > 0)
        return;
    // When only the selection changed, no layout is done: pending redraws are dropped and the
    // pending selection is set to the current one. The flag holds for a single release.
    if (selectionOnly != 1) {
        ViewRefreshHold hold(this);
        for (CTextBody* b : bodies)
            b->UpdateLayout(TRUE);
        return;
    }
    selectionOnly = 0;
    for (CTextBody* b : bodies) {
        b->redraw.first = b->redraw.end = -1;
        b->pendingSelStart = b->selStart;
        b->pendingSelEnd = b->selEnd;
    }
}

void CWDocument::ResetContents()
{
    for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->Reset();
        // The first seven frames stand in the same order as the first seven bodies, so the index
        // finds a body's own frame again.
        if (!bodies[i]->firstFrame && i < frames.size())
            bodies[i]->firstFrame = frames[i];
    }
    // One page remains: the later pages leave the frame list and are freed once.
    if (CFrame* main = bodies[0]->firstFrame) {
        CFrame* f = main->next;
        // The chain is cut before the later pages are freed, so the remaining page never points at
        // a deleted one. Each page's successor is read before the page goes.
        main->next = nullptr;
        while (f) {
            CFrame* n = f->next;
            frames.erase(std::remove(frames.begin(), frames.end(), f), frames.end());
            UnregisterPage(f->serial);
            delete f;
            f = n;
        }
    }
    noteContinuations.clear();
    // Entries 0 to 6 are the permanent ones. Removing always at 7 works because the rest move down
    // each time.
    while (frames.size() > 7)
        RemoveFrameAt(7);
    while (bodies.size() > 7)
        RemoveBodyAt(7);
    // The undo steps go before the retired bodies, so no step is left that could reach a deleted
    // body.
    if (m_ownStack)
        m_ownStack->Clear();
    for (CTextBody* b : retiredBodies)
        delete b;
    retiredBodies.clear();
    undoStack = m_ownStack.get();
    for (FontStyleEntry& e : fontStyles)
        e.value.DropFonts();
    fontStyles.clear();
    paraStyles.clear();
    namedStyles.clear();
    listStyles.clear();
    listCountsWith.clear();
    // The first section keeps its record, page format included; only the later ones go.
    if (sections.size() > 1)
        sections.erase(sections.begin() + 1, sections.end());
    ownHeaderHeights = 0;
    noteSeparatorRoom = 0;
    noteContinuationRule = 0;
    // The defaults must be put back after clearing, since FontStyleAt and its siblings fall back
    // to entry 0.
    InitDefaultFontStyles();
    InitDefaultParaStyles();
    InitDefaultListStyles();
    InitDefaultNamedStyles();
}

void CWDocument::UndoSteps(int count)
{
    // A count of 0 does nothing, and neither does a call after closing, when undoStack is null.
    if (count && undoStack)
        undoStack->Undo(count);
}

void CWDocument::RedoSteps(int count)
{
    if (count && undoStack)
        undoStack->Redo(count);
}

// The result is at least 1, so it can serve as a factor. A 1 can also mean no merge or no data
// source; HasMergeRecords tells the cases apart.
int CWDocument::GetMergeRecordCount()
{
    if (!IsMailMerge() || !IsActiveDataSource())
        return 1;
    return std::max(int(GetActiveDataSourceSize().cy), 1);
}

BOOL CWDocument::HasMergeRecords()
{
    return IsMailMerge() && IsActiveDataSource() && GetActiveDataSourceSize().cy >= 1;
}

BOOL CWDocument::HasLabelSections() const
{
    return std::any_of(sections.begin(), sections.end(), [](const SectionRecord& s) { return s.alternative != 0; });
}

int CWDocument::GetPrintedPageCount()
{
    // Label sections can differ in sheets per record, so the total is summed section by section.
    // The sums are 64-bit and capped at the largest int.
    if (HasLabelSections()) {
        LONGLONG sheets = 0;
        for (int s = 0; s < GetSectionCount(); ++s)
            sheets += CountSectionSheets(s);
        return int(std::clamp<LONGLONG>(sheets, 1, 0x7FFFFFFF));
    }
    const LONGLONG pages = std::max(GetPageCount(), 1);
    // Three pages and 40 records make 120 printed pages.
    return int(std::min<LONGLONG>(pages * (HasMergeRecords() ? GetMergeRecordCount() : 1), 0x7FFFFFFF));
}

int CWDocument::FindPrintedPage(int printed, int& record)
{
    // All pages of one record, then all pages of the next: each record's copy whole and in order.
    printed = std::max(printed, 0);
    if (HasLabelSections()) {
        // Section by section: a label sheet shows its section's first page (the view places
        // each label), other sections their pages once per record.
        int rest = 0;
        // Both printed and rest count from 0, rest being the sheet's place within its section.
        const int section = SheetToSection(printed, rest);
        int first = 0, end = 0;
        GetSectionPages(section, first, end);
        const int count = std::max(end - first, 1);
        record = 0;
        if (sections[size_t(section)].alternative)
            return first;
        // In a section of three pages starting at page 2, rest 7 gives record 7 / 3 = 2 and page 2
        // + 7 % 3 = 3.
        record = HasMergeRecords() ? rest / count : 0;
        return first + std::min(rest % count, count - 1);
    }
    const int pages = std::max(GetPageCount(), 1);
    // With 4 pages, printed page 9 is page 1 of record 2. Without merge records it stays on the
    // last page, 3.
    record = HasMergeRecords() ? printed / pages : 0;
    return HasMergeRecords() ? printed % pages : std::min(printed, pages - 1);
}

// firstKind is 1 for headers and 4 for footers. Each group of three holds, in order, the kind for
// a section's first page, the default and the one for even pages.
void CWDocument::PageHeaderOrFooter(int page, int firstKind, CTextBody*& out)
{
    out = nullptr;
    CTextBody* main = GetMainBody();
    if (!main)
        return;
    // The page's first line starts the page; the section holding it decides.
    const int frameCount = main->frameStarts.GetCount() - 1;
    // The lookup goes from page to column block to line to text position. Each index is clamped,
    // so a page beyond the present layout takes the last page's section.
    const int p = std::clamp(page, 0, std::max(frameCount - 1, 0));
    const int block = main->frameStarts[p];
    const int line = main->columnBlocks[std::min(block, main->columnBlocks.GetCount() - 1)].firstLine[0];
    const int pos = main->lines[std::clamp(line, 0, main->lines.GetCount() - 1)].start;
    // Only the main text is divided into sections; any other body in its place uses section 0.
    const int s = main->kind == CTextBody::MainText ? FindSectionAt(pos) : 0;
    SectionRecord& sec = sections[size_t(s)];
    // The section's first page: the last page starting at or before it. Pages start in text
    // order, so it is found by halving (walking every page, for every page drawn or added, made
    // a long document quadratic in its pages).
    int firstPage = 0;
    if (main->kind == CTextBody::MainText) {
        auto startOf = [&](int f) {
            const int b = main->frameStarts[f];
            const int l = main->columnBlocks[std::min(b, main->columnBlocks.GetCount() - 1)].firstLine[0];
            return main->lines[std::clamp(l, 0, main->lines.GetCount() - 1)].start;
        };
        // lo ends at the first page that starts after the section does, so the page before it is
        // the one wanted. With page starts 0, 80 and 160 and a section start of 100, lo ends at 2
        // and firstPage is 1.
        int lo = 0, hi = frameCount;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (startOf(mid) <= sec.start)
                lo = mid + 1;
            else
                hi = mid;
        }
        firstPage = std::max(lo - 1, 0);
    }
    const PageFormat& fmt = sec.Effective();
    int kind = firstKind + 1; // the default header or footer
    // The first page wins over the even rule. Pages count from 0, so index 3 is the fourth page
    // and even: for footers with w[11] set, the kind is 4 + 2 = 6.
    if (page == firstPage && fmt.w[10])
        kind = firstKind;
    else if ((page + 1) % 2 == 0 && fmt.w[11])
        kind = firstKind + 2;
    out = sec.headerFooter[size_t(kind - 1)];
}

CTextBody* CWDocument::GetPageHeaderBody(int page)
{
    CTextBody* b = nullptr;
    PageHeaderOrFooter(page, 1, b);
    return b;
}

CTextBody* CWDocument::GetPageFooterBody(int page)
{
    CTextBody* b = nullptr;
    PageHeaderOrFooter(page, 4, b);
    return b;
}

int CWDocument::CountSectionSheets(int section)
{
    if (section < 0 || section >= int(sections.size()))
        return 0;
    SectionRecord& s = sections[size_t(section)];
    // Copies count merge records, with 1 when there are none.
    const LONGLONG copies = std::max(GetMergeRecordCount(), 1);
    // Pages of the section: from the page holding its start to the next section's.
    LONGLONG pages = 1;
    if (CTextBody* main = GetMainBody()) {
        const int frameCount = std::max(main->frameStarts.GetCount() - 1, 1);
        auto pageOf = [&](int pos) {
            int page = 0;
            // The walk does not stop at the first match, so the last page starting at or before
            // the position is kept.
            for (int f = 0; f < frameCount; ++f) {
                const int b = main->frameStarts[f];
                const int l = main->columnBlocks[std::min(b, main->columnBlocks.GetCount() - 1)].firstLine[0];
                if (main->lines[std::clamp(l, 0, main->lines.GetCount() - 1)].start <= pos)
                    page = f;
            }
            return page;
        };
        const int first = pageOf(s.start);
        const int end = section + 1 < int(sections.size()) ? pageOf(sections[size_t(section + 1)].start) : frameCount;
        // A section that shares its page with the next one still counts as one page.
        pages = std::max(end - first, 1);
    }
    if (!s.alternative)
        return int(std::min<LONGLONG>(copies * pages, 0x7FFFFFFF));
    // Unset (0x7FFFFFFF) or non-positive columns or rows count as one label per sheet.
    const LONGLONG cols = s.LabelColumns() > 0 && s.LabelColumns() != 0x7FFFFFFF ? s.LabelColumns() : 1;
    const LONGLONG rows = s.LabelRows() > 0 && s.LabelRows() != 0x7FFFFFFF ? s.LabelRows() : 1;
    const LONGLONG perSheet = cols * rows;
    // A count below 1 means one label per record in a mail merge, and otherwise a full sheet of
    // the same label.
    LONGLONG perRecord = s.LabelsPerRecord();
    if (perRecord < 1)
        perRecord = IsMailMerge() ? 1 : perSheet;
    // Skipped labels are added once for the whole section, not for each record. With 10 labels per
    // sheet, 3 skipped and 28 records of one label, 31 labels round up to (31 + 9) / 10 = 4
    // sheets.
    const LONGLONG labels = (s.SkipFlag() ? std::max(s.SkipCount(), 0) : 0) + pages * perRecord * copies;
    return int(std::min<LONGLONG>((labels + perSheet - 1) / perSheet, 0x7FFFFFFF));
}

// Takes whole sections off the sheet number. With 3, 2 and 4 sheets, sheet 4 gives section 1 and
// remainder 1. The last section is not counted, so a sheet past the end falls there with a
// remainder beyond its size.
int CWDocument::SheetToSection(int sheet, int& remainder)
{
    int s = 0;
    for (; s + 1 < int(sections.size()); ++s) {
        const int n = CountSectionSheets(s);
        if (sheet < n)
            break;
        sheet -= n;
    }
    remainder = sheet;
    return s;
}

// A section also fails the test when the one after it shares, because a change to these bodies
// would show there too.
BOOL CWDocument::OwnsHeaderFooters(int s) const
{
    if (s < 0 || s >= int(sections.size()))
        return FALSE;
    if (s > 0 && sections[size_t(s)].sharesHeaders)
        return FALSE;
    if (s + 1 < int(sections.size()) && sections[size_t(s + 1)].sharesHeaders)
        return FALSE;
    return TRUE;
}

void CWDocument::ShareHeaderFootersWithPrevious(int s, BOOL keepObjects)
{
    if (s <= 0 || s >= int(sections.size()))
        return;
    SectionRecord& sec = sections[size_t(s)];
    const SectionRecord& prev = sections[size_t(s - 1)];
    for (size_t k = 0; k < 6; ++k) {
        CTextBody* body = sec.headerFooter[k];
        // A slot that already points at the previous section's body must be skipped, or that body
        // would be deleted while still in use.
        if (!body || body == prev.headerFooter[k])
            continue;
        CFrame* frame = body->firstFrame;
        CFrame* prevFrame = prev.headerFooter[k] ? prev.headerFooter[k]->firstFrame : nullptr;
        // With vAnchor 9, vRef holds the address of the frame it is placed against. Such frames
        // move over to the previous section's frame before the old one is deleted.
        for (CFrame* f : frames)
            if (f != frame && f->vAnchor == 9 && f->vRef == reinterpret_cast<LONG_PTR>(frame))
                f->vRef = reinterpret_cast<LONG_PTR>(prevFrame);
        const auto fi = std::find(frames.begin(), frames.end(), frame);
        if (fi != frames.end())
            frames.erase(fi);
        const auto bi = std::find(bodies.begin(), bodies.end(), body);
        if (bi != bodies.end())
            bodies.erase(bi);
        // With keepObjects the body and frame survive but are no longer in the document's lists,
        // so the caller has to take charge of them.
        if (!keepObjects) {
            body->firstFrame = nullptr;
            delete frame;
            delete body;
        }
        sec.headerFooter[k] = prev.headerFooter[k];
    }
    sec.sharesHeaders = 1;
}

CTextBody* CWDocument::GetHeaderFooterBody(int section, int kind)
{
    if (kind < 1 || kind > 6 || sections.empty())
        return nullptr;
    // A negative section means the one at the main text's caret, or the first when there is no
    // main body.
    if (section < 0)
        section = GetMainBody() ? GetMainBody()->FindSectionAt(GetMainBody()->caretPos) : 0;
    if (section >= int(sections.size()))
        return nullptr;
    return sections[size_t(section)].headerFooter[size_t(kind - 1)];
}

// Kinds 1 to 6 are taken from the caret's section, so the answer can change as the caret moves.
// Any other kind gives the active body.
CTextBody* CWDocument::GetBodyByKind(int kind)
{
    if (kind == 0)
        return GetMainBody();
    if (kind >= 1 && kind <= 6)
        return GetHeaderFooterBody(-1, kind);
    return activeBody;
}
