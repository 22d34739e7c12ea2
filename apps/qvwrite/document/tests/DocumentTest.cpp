/*
 * Checks the frame of a document's life: what a new one holds, how its permanent frames are
 * placed, how a reset brings it back to that state, and how nested layout locks delay the refresh.
 * Documents are held by a pointer that closes them rather than deleting them. The last test fills
 * the document's late-binding pool with small functions that log a letter each, so the order of
 * the drawing-object set-up can be read from one string.
 */
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "libs/qvow/sheet/UiUnits.h"

#include "WriteTestEnv.h"

#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/layout/SignalBus.h"

#include <memory>

namespace {

class Document : public qvwtest::WriteTest {
protected:
    // Documents close through the framework, which deletes them.
    struct Closer {
        // A plain delete, which unique_ptr would use by default, would skip the framework's
        // closing.
        void operator()(CWDocument* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CWDocument, Closer>;
    static Doc New() { return Doc(new CWDocument); }
};

} // namespace

TEST_F(Document, NewDocumentHasItsPermanentParts)
{
    Doc doc = New();
    EXPECT_EQ(doc->GetSectionCount(), 1);
    ASSERT_EQ(doc->GetBodyCount(), 7);
    // A permanent body's kind equals its index. Index 0 is the main text, and bodies 1 to 6 fill
    // the six headerFooter slots, one lower each: slot 0 is body 1. The list of frames keeps the
    // order of the bodies.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(doc->GetBody(k)->kind, k);
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(doc->GetSection(0).headerFooter[size_t(k)], doc->GetBody(k + 1));
    EXPECT_EQ(doc->frames.size(), 7u);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(doc->frames[size_t(k)], doc->GetBody(k)->firstFrame);
    EXPECT_EQ(doc->fontStyles.size(), 5u);
    EXPECT_EQ(doc->paraStyles.size(), 8u);
    EXPECT_EQ(doc->listStyles.size(), 12u);
    EXPECT_EQ(doc->namedStyles.size(), 8u);
    EXPECT_EQ(doc->typeCode, 200);
    EXPECT_EQ(doc->activeBody, doc->GetMainBody());
    EXPECT_EQ(doc->serial, 1);
    EXPECT_EQ(doc->recordUndo, 1);
    // Opened while the first is still there: serials count up by document, so this one gets 2.
    Doc second = New();
    EXPECT_EQ(second->serial, 2);

    // The context holds the document, its signal bus and a late-binding pool.
    EXPECT_EQ(doc->context.get<void*>(CWDocument::DocumentKey), static_cast<void*>(doc.get()));
    EXPECT_TRUE(doc->context.entity<qvo::signals::I_bus>(qvo::ctx::keys::document_bus));
    EXPECT_TRUE(qvo::proc_pool_of(doc->context));
}

TEST_F(Document, PermanentFramesFollowThePageFormat)
{
    Doc doc = New();
    const PageFormat& f = doc->GetSection(0).format;
    // Bodies 1 to 3 are the headers and body 5 is one of the footers; one of each kind is enough
    // for the positions.
    CFrame* header = doc->GetBody(2)->firstFrame;
    CFrame* main = doc->GetMainBody()->firstFrame;
    CFrame* footer = doc->GetBody(5)->firstFrame;
    EXPECT_EQ(header->y, f.w[5] - 127);
    // At least 50, grown to what the empty header needs; the three header frames share it.
    EXPECT_GE(header->height, 50);
    EXPECT_EQ(doc->GetBody(1)->firstFrame->height, header->height);
    EXPECT_EQ(doc->GetBody(3)->firstFrame->height, header->height);
    EXPECT_EQ(header->vAnchor, 4);
    EXPECT_EQ(main->vAnchor, 9);
    // vRef is wide enough for a pointer: here it holds the address of the header frame that the
    // main frame is placed against.
    EXPECT_EQ(main->vRef, reinterpret_cast<LONG_PTR>(header));
    // The margins hold the header and footer: the page's text takes the whole text area.
    EXPECT_EQ(main->maxHeight, f.PrintableHeight());
    EXPECT_EQ(footer->vAnchor, 7);
    EXPECT_EQ(main->width, f.PrintableWidth());
    EXPECT_EQ(main->hPadding, 26);
    EXPECT_EQ(main->owned, 1);
    EXPECT_EQ(doc->pageGroups.size(), 1u);
}

TEST_F(Document, ResetContentsReturnsToSevenBodiesAndFrames)
{
    Doc doc = New();
    // Takes bodies and frames from 7 to 10 each. Every new body and its frame point at each other,
    // as the permanent ones do.
    for (int i = 0; i < 3; ++i) {
        auto* body = new CTextBody(doc.get(), CTextBody::FrameBody);
        doc->bodies.push_back(body);
        auto* frame = new CFrame(doc.get(), nullptr, body, 0, 0, 100, 100, 0, 0, 1, 1, 1, 0, 36, 18, 1);
        body->firstFrame = frame;
        doc->frames.push_back(frame);
    }
    // Two more frames (twelve) and two more sections (three).
    for (int i = 0; i < 2; ++i)
        doc->frames.push_back(new CFrame(doc.get(), nullptr, nullptr, 0, 0, 10, 10, 0, 0, 1, 1, 1, 0, 0, 0, 1));
    doc->sections.push_back(doc->GetSection(0));
    doc->sections.push_back(doc->GetSection(0));
    doc->fontStyles.resize(9);
    // A second page of the main text hangs on the first frame's next and is not put into
    // doc->frames, so that list stays at 12. The reset has to find it through the chain and cut it
    // off there.
    auto* extraPage = new CFrame(doc.get(), nullptr, doc->GetMainBody(), 0, 0, 10, 10, 0, 0, 1, 1, 1, 0, 0, 0, 0);
    doc->GetMainBody()->firstFrame->next = extraPage;
    ASSERT_EQ(doc->GetBodyCount(), 10);
    ASSERT_EQ(doc->frames.size(), 12u);
    // The step belongs to contents that are about to go, so the reset has to empty the stack as
    // well: no steps and a top of -1.
    doc->undoStack->Push(new CWOpBigUndo(doc.get(), CString(u"x")));

    doc->ResetContents();
    EXPECT_EQ(doc->GetBodyCount(), 7);
    EXPECT_EQ(doc->frames.size(), 7u);
    EXPECT_EQ(doc->GetSectionCount(), 1);
    EXPECT_EQ(doc->GetMainBody()->firstFrame->next, nullptr);
    EXPECT_EQ(doc->undoStack->GetUndoCount(), 0);
    EXPECT_EQ(doc->undoStack->GetTop(), -1);
    EXPECT_EQ(doc->fontStyles.size(), 5u);
    EXPECT_EQ(doc->namedStyles.size(), 8u);
}

TEST_F(Document, NestedLockLaysOutOnTheOuterUnlockOnly)
{
    Doc doc = New();
    CTextBody* main = doc->GetMainBody();
    // A range to redraw and a selection end ahead of the drawn one: both change only when the
    // views are refreshed, so they show at which unlock that happens.
    main->redraw = {main, 0, 1};
    main->selEnd = 1;
    // LockLayout(0) adds a lock and LockLayout(1) takes one away. The count goes 1, 2, then 1,
    // where nothing has been refreshed yet, and the last unlock brings it to 0.
    doc->LockLayout(0);
    doc->LockLayout(0);
    doc->LockLayout(1);
    EXPECT_EQ(doc->layoutLock, 1);
    EXPECT_EQ(main->drawnSelEnd, 0);
    EXPECT_EQ(main->redraw.first, 0);
    doc->LockLayout(1);
    EXPECT_EQ(doc->layoutLock, 0);
    EXPECT_EQ(main->drawnSelEnd, 1) << "the views are refreshed";
    EXPECT_EQ(main->redraw.first, -1);

    // Selection only: nothing is laid out, the selection is what gets repainted.
    main->redrawPending = 0;
    main->redraw = {main, 0, 1};
    main->drawnSelEnd = main->pendingSelEnd = 0;
    main->selStart = 0;
    main->selEnd = 1;
    // The flag holds for one unlock, which sets it back to 0. The pending selection end moves to 1
    // while the drawn one stays at 0, and the range to redraw is dropped as in a full layout.
    doc->selectionOnly = 1;
    doc->LockLayout(0);
    doc->LockLayout(1);
    EXPECT_EQ(doc->selectionOnly, 0);
    EXPECT_EQ(main->redrawPending, 0);
    EXPECT_EQ(main->redraw.first, -1);
    EXPECT_EQ(main->drawnSelEnd, 0);
    EXPECT_EQ(main->pendingSelEnd, 1);

    doc->LockLayout(1); // an unbalanced unlock changes nothing
    EXPECT_EQ(doc->layoutLock, 0);
}

TEST_F(Document, CloseDropsTheUndoStack)
{
    CWDocument* doc = new CWDocument;
    // Nothing is compared: the test passes by getting through the close, which also deletes the
    // document, so doc must not be used after it.
    doc->OnCloseDocument();
    SUCCEED();
}

namespace {

class OneString : public qvo::O_entity_root, public qvo::rsrc::I_str {
public:
    qvo::result32 final_construct() { return qvo::ok; }
    void reload(qvo::rsrc::I_mgr*) override {}
    UINT32 id() override { return 14713; }
    const WCHAR* text() override { return u"Delete"; }
    // The length counts the closing zero: six letters make 7.
    LONG length() override { return 7; }
    qvo::arg::I_buff* copy() override { return nullptr; }
};

class OneStringManager : public qvo::O_entity_root, public qvo::rsrc::I_mgr {
public:
    qvo::result32 final_construct() { return qvo::ok; }
    // Made once and kept by the manager, as get_str hands out the bare pointer and the string must
    // outlive its use.
    qvo::TPtr<qvo::rsrc::I_str> known = qvo::create_entity<qvo::rsrc::I_str, OneString>();
    qvo::result32 last_result() override { return qvo::ok; }
    qvo::result32 add_resolver(qvo::rsrc::I_resolve*) override { return qvo::ok; }
    qvo::result32 remove_resolver(qvo::rsrc::I_resolve*) override { return qvo::ok; }
    HMODULE find_module(const WCHAR*, LONG) override { return nullptr; }
    // The unit names answer too, so the units can be set up.
    qvo::rsrc::I_str* get_str(UINT32 id) override { return id == 14713 || (id >= 16600 && id <= 16697) ? known.get() : nullptr; }
    qvo::arg::I_buff* load(const WCHAR*) override { return nullptr; }
    void set_lcid(qvo::ctx::c_ctx, LONG) override {}
    LONG get_lcid(qvo::ctx::c_ctx) override { return 0; }
};

// Each set-up function adds its own letter, so the string shows both which ones ran and in what
// order.
std::u16string g_calls;
void StyleSetup(qvo::ctx::c_ctx) { g_calls += u"s"; }
void WindowsExports(qvo::ctx::c_ctx) { g_calls += u"w"; }
void ItemExports(qvo::ctx::c_ctx) { g_calls += u"i"; }
void* ManagerSetup(qvo::ctx::c_ctx c, LONG level)
{
    g_calls += u"r";
    auto manager = qvo::construct_entity<OneStringManager>();
    // The context has to hold the manager before the function ends, since the local reference is
    // gone by the time the caller sees the returned pointer.
    c.put_entity_at(level, qvo::ctx::keys::host_entity, manager);
    return manager.get();
}

} // namespace

TEST_F(Document, DrawingObjectSetUpRunsWhenTheKindsArePresent)
{
    // With an empty set of kinds the document starts without the set-up functions, so the first
    // half sees the set-up fail and the string come back empty.
    CWDocument::SetDrawingKinds({});
    Doc doc = New();
    // The drawing-object kinds are not linked: nothing is set up and no strings are found.
    EXPECT_FALSE(doc->SetupDrawingObjects());
    EXPECT_EQ(GetDrawingResourceString(14713, doc->context), CString());

    g_calls.clear();
    // The pool is given the address of each entry. Static storage keeps them valid until the
    // document closes, which is after the locals declared below it are gone.
    static const qvo::proc_desc procs[] = {
        {CWDocument::StyleSetupName, u"", reinterpret_cast<void*>(&StyleSetup)},
        {CWDocument::WindowsExportsName, u"", reinterpret_cast<void*>(&WindowsExports)},
        {CWDocument::ItemExportsName, u"", reinterpret_cast<void*>(&ItemExports)},
        {CWDocument::ResourceSetupName, u"", reinterpret_cast<void*>(&ManagerSetup)},
    };
    auto pool = qvo::proc_pool_of(doc->context);
    ASSERT_TRUE(pool);
    for (const auto& p : procs)
        pool->register_proc(doc->context, &p);
    EXPECT_TRUE(doc->SetupDrawingObjects());
    // Styles, windows and items come first and the resource manager last; strings can be found
    // only once it is in the context.
    EXPECT_EQ(g_calls, u"swir");
    EXPECT_EQ(GetDrawingResourceString(14713, doc->context), CString(u"Delete"));
    // The manager answers null for an id it does not know, and that comes back as an empty string.
    EXPECT_EQ(GetDrawingResourceString(1, doc->context), CString());

    // The units option decides the unit the drawing layer's sheets show.
    const struct {
        int option;
        double factor;
    } units[] = {{0, 1.0 / 72}, {1, 25.4 / 72}, {2, 2.54 / 72}, {3, 1.0}, {7, 1.0}};
    // The factor turns points into the unit shown. With 72 points to the inch, option 0 gives
    // inches, 1 millimetres (25.4 to the inch), 2 centimetres and 3 points; 7, outside the known
    // options, falls back to points.
    for (const auto& u : units) {
        // Set before SetupUIUnits, which reads the option and writes the factor into the context
        // anew on each call.
        CWOptions::Get().m_nUnits = u.option;
        doc->SetupUIUnits();
        EXPECT_DOUBLE_EQ(doc->context.get<double>(qvo::key_points_to_unit), u.factor) << u.option;
    }
}
