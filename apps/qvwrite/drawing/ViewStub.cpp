/*
 * Joins a word-processor view to a drawing engine: it builds a context for the view, feeds it
 * window messages, menu commands and gallery notifications, and paints or prints the drawn
 * objects. setup has to run first, because it puts the selection, layers, layout, view bus and
 * undo host into ctx, where later calls look them up. Menu ids become command codes for cmd::fire,
 * which can query a command or execute it. Handlers share the consumed flag, from which OnCmdMsg
 * decides whether a command stops here. Placing objects is recorded on an undo tape, and add_undo
 * puts entries on the document's stack.
 */
#include "apps/qvwrite/drawing/ViewStub.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/AnchorUndo.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/frames/ChartPropSheet.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/Arrange.h"
#include "libs/qvo/commands/Edit.h"
#include "libs/qvo/commands/Grouping.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvo/input/Input.h"
#include "libs/qvo/layers/LayerInterfaces.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/signals/Signals.h"
#include "libs/qvo/tools/FreeTool.h"
#include "libs/qvo/tools/ToolSite.h"
#include "libs/qvow/cmd/FormatCommands.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/impex/Escher.h"
#include "libs/qvow/input/WinDriver.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/text/TextFactories.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "libs/qvo/tools/CreateTool.h"
#include "libs/qvow/tools/CurveTools.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/OleObject.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/ShapeStub.h"
#include "platform/com/Guid.h"
#include "platform/com/Moniker.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "support/graphics/public/DrawingTypes.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "platform/win/Module.h"
#include "servers/qvchart/public/QVChartAutomation.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace qvo;

// Run-time creation uses the constructor without arguments, so a new stub has just a local context
// until setup gives it one at view level.
IMPLEMENT_DYNCREATE(STUB_qvo_view, CCmdTarget)
IMPLEMENT_DYNCREATE(C_W_qvo_view_stub, STUB_qvo_view)

namespace {

constexpr UINT IdsPasteObjects = 19133;
// Codes for the command manager, as opposed to the menu ids further down. Several ids can lead to
// one code, as in OnProperties.
constexpr LONG CodeGroup = 0xa0001, CodeUngroup = 0xa0002, CodeProperties = 0xa0006, CodeDelete = 0xa0004;
constexpr LONG CodePasteText = 0xa001f, CodeCopyText = 0xa0020, CodeCutText = 0xa0021;
constexpr LONG CodeFormat = 0xa0003, CodePasteSpecial = 0xa002b, CodeChangeShape = 0xa002e;

// A format notification: the attribute set to apply or test, after the header.
struct NMFORMAT {
    // The header has to stay first: the handlers get a tagNMHDR pointer and cast it to this
    // structure.
    NMHDR hdr;
    IUnknown* attributes;
};
constexpr UINT IdPasteW = 38521, IdPaste = 57637, IdPastePopup = 38599;
constexpr UINT IdCopyW = 38512, IdCopy = 57634, IdCutW = 38513, IdCut = 57635;
constexpr UINT IdBringFront = 42032, IdSendBack = 42034, IdForward = 42072, IdBackward = 42075;
// The message map takes these as two ranges, 38803 to 38804 and 38807 to 38808, so the ids of each
// pair have to stay adjacent.
constexpr UINT IdWrapInLine = 38803, IdWrapAround = 38804, IdWrapFloating = 38807, IdWrapFree = 38808;

// Serves both OnWrapMode and OnUpdateWrapMode, so the mode a command sets is the one its check
// mark tests. IdWrapInLine has no case of its own and lands in the default.
INT WrapModeOf(UINT id)
{
    switch (id) {
    case IdWrapFloating: return CWPlaceHolder::Floating;
    case IdWrapAround: return CWPlaceHolder::FloatingWrapped;
    case IdWrapFree: return CWPlaceHolder::FloatingFree;
    default: return CWPlaceHolder::InLine;
    }
}

constexpr UINT IdsTextArtDefault = 19135, IdsTextBoxDefault = 19136;
constexpr UINT IdsNewObject = 19104, IdsNewTextArt = 19108, IdsNewTextBox = 19140, IdsNewShape = 19139, IdsNewPicture = 19107;
// PickShape sets these to 1 on a line's attributes: the end arrow alone for sub-kind 1, both for
// sub-kind 2.
constexpr LONG LineStartArrow = 0x1D0, LineEndArrow = 0x1D1;

// Both ranges are inclusive: 31 and 136 count as text art, 32 and 135 do not. The preview in
// PickShape and the object in CreateShapeFromRect both depend on this test, so they agree on the
// kind.
bool IsTextArt(LONG type) { return (type >= 24 && type <= 31) || (type >= 136 && type <= 175); }

// Carries the id in the pointer's value, as MAKEINTRESOURCE does. The result is not an address and
// must not be read as text.
const WCHAR* ResourceId(UINT id) { return reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(id)); }

// The gallery's notification: the shape type, its sub-kind and an object that may carry an
// attribute set.
struct NMSHAPEGALLERY {
    NMHDR hdr;
    LONG shapeType;
    LONG subKind;
    IUnknown* object;
};

// Hands a drawn rectangle to the stub.
class ShapeCreateCallback final : public tools::CREATE_CALLBACK {
public:
    // Takes its own reference on the attribute set, because the set is needed when the drag ends,
    // after PickShape and its caller have given up theirs. A null set is allowed; the text box
    // tool passes one.
    ShapeCreateCallback(STUB_qvo_view* stub, LONG type, IAttributeSet* attributes)
        : m_stub(stub), m_type(type), m_attributes(attributes)
    {
        if (m_attributes)
            m_attributes->AddRef();
    }
    ~ShapeCreateCallback() override
    {
        if (m_attributes)
            m_attributes->Release();
    }
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        // The count starts at 0, so the holder that receives the new callback has to take the
        // first reference. The last release deletes the object, which therefore has to live on the
        // heap.
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    void on_create(ctx::c_ctx, const tools::CREATE_RESULT& r) override
    {
        // The rectangle is still in the area's view coordinates and may run backwards;
        // CreateShapeFromRect sorts and maps it.
        m_stub->CreateShapeFromRect(m_type, m_attributes, r.area, r.rect);
    }
    void on_cancel(ctx::c_ctx) override {}

private:
    // Not counted, so the stub has to outlive the callback.
    STUB_qvo_view* m_stub;
    LONG m_type;
    IAttributeSet* m_attributes;
    LONG m_refs = 0;
};

// Hands a finished path to the stub's page as a curve.
class CurveCreateCallback final : public tools::SCRIBBLE_CALLBACK {
public:
    CurveCreateCallback(STUB_qvo_view* stub, IAttributeSet* attributes) : m_stub(stub), m_attributes(attributes)
    {
        if (m_attributes)
            m_attributes->AddRef();
    }
    ~CurveCreateCallback() override
    {
        if (m_attributes)
            m_attributes->Release();
    }
    LONG add_ref() override { return ++m_refs; }
    LONG release() override
    {
        const LONG n = --m_refs;
        if (n == 0)
            delete this;
        return n;
    }
    // Builds the curve and moves it into the root group of the area it was drawn on. If the area
    // has no site or root group, or no curve comes back, nothing is recorded and no page changes.
    void done(ctx::c_ctx c, tools::CURVE_DATA data) override
    {
        TPtr<I_layout_area_site> site = query<I_layout_area_site>(data.area);
        TPtr<I_the_object> curve = zoo::create_curve(c, UINT(data.count), data.points.get(), data.kinds.get(),
                                                     TComPtr<IUnknown>(static_cast<IUnknown*>(m_attributes)));
        TPtr<I_root_group> root = site ? site->root_group() : TPtr<I_root_group>();
        if (curve && root) {
            undo::help::record_on(c);
            const DRect bounds = query<I_anchor>(curve)->get_bounds(c);
            root->move_in(c, query<I_base_object>(curve), bounds);
            // record_off runs as an argument, so recording has ended and handed over its tape
            // before the step is packed.
            undo::help::pack_and_pass_rsrc(c, ResourceId(IdsNewShape), {}, undo::help::record_off(c));
        }
        (void)m_stub;
    }
    void cancelled(ctx::c_ctx) override {}

private:
    STUB_qvo_view* m_stub;
    IAttributeSet* m_attributes;
    LONG m_refs = 0;
};

// CopyOrCut and OnPaste both use this description, so what one offers is what the other asks for:
// the registered format as an IStream, with -1 for the whole content.
FORMATETC DrawingFormat()
{
    return FORMATETC{STUB_qvo_view::DrawingClipboardFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_ISTREAM};
}

// The one selected object; empty for none or several.
TPtr<I_entity> SingleSelected(const ctx::c_ctx& c)
{
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    if (!sel || sel->is_empty(c) || sel->is_multiple(c))
        return {};
    return sel->last_object(c);
}

} // namespace

// clang-format off
BEGIN_MESSAGE_MAP(STUB_qvo_view, CCmdTarget)
    ON_COMMAND(IdPasteW, &STUB_qvo_view::OnPaste)
    ON_COMMAND(IdPaste, &STUB_qvo_view::OnPaste)
    ON_COMMAND(IdPastePopup, &STUB_qvo_view::OnPaste)
    ON_UPDATE_COMMAND_UI(IdPasteW, &STUB_qvo_view::OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(IdPaste, &STUB_qvo_view::OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(IdPastePopup, &STUB_qvo_view::OnUpdatePaste)
    ON_COMMAND(IdCopyW, &STUB_qvo_view::OnCopy)
    ON_COMMAND(IdCopy, &STUB_qvo_view::OnCopy)
    ON_COMMAND(IdCutW, &STUB_qvo_view::OnCut)
    ON_COMMAND(IdCut, &STUB_qvo_view::OnCut)
    ON_UPDATE_COMMAND_UI(IdCopyW, &STUB_qvo_view::OnUpdateCopyCut)
    ON_UPDATE_COMMAND_UI(IdCopy, &STUB_qvo_view::OnUpdateCopyCut)
    ON_UPDATE_COMMAND_UI(IdCutW, &STUB_qvo_view::OnUpdateCopyCut)
    ON_UPDATE_COMMAND_UI(IdCut, &STUB_qvo_view::OnUpdateCopyCut)
    ON_COMMAND_RANGE(42144, 42144, &STUB_qvo_view::OnProperties)
    ON_COMMAND_RANGE(42166, 42166, &STUB_qvo_view::OnProperties)
    ON_COMMAND_RANGE(42313, 42313, &STUB_qvo_view::OnProperties)
    ON_COMMAND_RANGE(42169, 42169, &STUB_qvo_view::OnProperties)
    ON_COMMAND_RANGE(42263, 42263, &STUB_qvo_view::OnProperties)
    ON_COMMAND_RANGE(42267, 42267, &STUB_qvo_view::OnProperties)
    ON_COMMAND_RANGE(IdBringFront, IdBringFront, &STUB_qvo_view::OnZOrder)
    ON_COMMAND_RANGE(IdSendBack, IdSendBack, &STUB_qvo_view::OnZOrder)
    ON_COMMAND_RANGE(IdForward, IdForward, &STUB_qvo_view::OnZOrder)
    ON_COMMAND_RANGE(IdBackward, IdBackward, &STUB_qvo_view::OnZOrder)
    ON_UPDATE_COMMAND_UI(IdBringFront, &STUB_qvo_view::OnAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(IdSendBack, &STUB_qvo_view::OnAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(IdForward, &STUB_qvo_view::OnAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(IdBackward, &STUB_qvo_view::OnAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(42142, &STUB_qvo_view::OnAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(40391, &STUB_qvo_view::OnAlwaysEnabled)
    ON_UPDATE_COMMAND_UI(42106, &STUB_qvo_view::OnAlwaysEnabled)
    ON_COMMAND_RANGE(42206, 42210, &STUB_qvo_view::OnShapeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(42206, 42210, &STUB_qvo_view::OnUpdateShapeCommand)
    ON_COMMAND_RANGE(42110, 42117, &STUB_qvo_view::OnShapeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(42110, 42117, &STUB_qvo_view::OnUpdateShapeCommand)
    ON_COMMAND_RANGE(42084, 42089, &STUB_qvo_view::OnShapeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(42084, 42089, &STUB_qvo_view::OnUpdateShapeCommand)
    ON_COMMAND_RANGE(42108, 42108, &STUB_qvo_view::OnShapeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(42108, 42108, &STUB_qvo_view::OnUpdateShapeCommand)
    ON_COMMAND(42027, &STUB_qvo_view::OnGroup)
    ON_UPDATE_COMMAND_UI(42027, &STUB_qvo_view::OnUpdateGroup)
    ON_COMMAND(42026, &STUB_qvo_view::OnUngroup)
    ON_UPDATE_COMMAND_UI(42026, &STUB_qvo_view::OnUpdateUngroup)
    ON_COMMAND_RANGE(IdWrapInLine, IdWrapAround, &STUB_qvo_view::OnWrapMode)
    ON_COMMAND_RANGE(IdWrapFloating, IdWrapFree, &STUB_qvo_view::OnWrapMode)
    ON_UPDATE_COMMAND_UI_RANGE(IdWrapInLine, IdWrapAround, &STUB_qvo_view::OnUpdateWrapMode)
    ON_UPDATE_COMMAND_UI_RANGE(IdWrapFloating, IdWrapFree, &STUB_qvo_view::OnUpdateWrapMode)
    ON_COMMAND(42118, &STUB_qvo_view::OnInsertTextBox)
    ON_COMMAND(38523, &STUB_qvo_view::OnPasteSpecial)
    ON_UPDATE_COMMAND_UI(38523, &STUB_qvo_view::OnUpdatePasteSpecial)
    ON_NOTIFY(0x466, 42171, &STUB_qvo_view::OnChangeShape)
    ON_UPDATE_COMMAND_UI(42171, &STUB_qvo_view::OnUpdateChangeShape)
    ON_UPDATE_COMMAND_UI(42109, &STUB_qvo_view::OnUpdateChangeShape)
    ON_UPDATE_COMMAND_UI(42204, &STUB_qvo_view::OnUpdateFormatCommand)
    ON_UPDATE_COMMAND_UI(42290, &STUB_qvo_view::OnUpdateFormatCommand)
    ON_UPDATE_COMMAND_UI(42263, &STUB_qvo_view::OnUpdateFormatCommand)
    ON_UPDATE_COMMAND_UI(42147, &STUB_qvo_view::OnUpdateFormatCommand)
    ON_UPDATE_COMMAND_UI(42157, &STUB_qvo_view::OnUpdateFormatCommand)
    ON_UPDATE_COMMAND_UI(42265, &STUB_qvo_view::OnUpdateFormatCommand)
    ON_NOTIFY(0x467, 1001, &STUB_qvo_view::OnFormatNotify)
    ON_NOTIFY(0x468, 1001, &STUB_qvo_view::OnQueryFormatNotify)
    ON_COMMAND_RANGE(42090, 42091, &STUB_qvo_view::OnDistribute)
    ON_UPDATE_COMMAND_UI_RANGE(42090, 42091, &STUB_qvo_view::OnUpdateDistribute)
    ON_NOTIFY(0x464, 42142, &STUB_qvo_view::OnShapeGalleryPick)
END_MESSAGE_MAP()
// clang-format on

STUB_qvo_view::STUB_qvo_view() : ctx(ctx::c_ctx::local()) {}

// Undoes what setup connected and then drops the parts. The buses, the tool and the undo host are
// reached through ctx, so all of that has to happen while ctx is still the view's; only afterwards
// is it replaced by a local one.
STUB_qvo_view::~STUB_qvo_view()
{
    if (TPtr<signals::I_bus> bus = ctx.entity<signals::I_bus>(ctx::keys::document_bus))
        bus->unsubscribe(ctx, TPtr<signals::I_listener>(this));
    if (m_layout)
        m_layout->uninstall(ctx);
    // A drawing tool still active holds the view's context; the free tool lets it go.
    if (ctx.level() == ctx::level_view)
        tools::switch_to_free(ctx);
    // Undo steps keep copies of the view's context after the view is gone: nothing in it may
    // still point at this stub, which counts no references.
    if (TPtr<signals::I_bus> bus = ctx.entity<signals::I_bus>(ctx::keys::view_bus))
        bus->unsubscribe(ctx, TPtr<signals::I_listener>(this));
    // setup is what gives ctx the view level. A stub that was never set up still has its local
    // context and has registered no undo host.
    if (ctx.level() == ctx::level_view)
        ctx.container()->remove_local(ctx::keys::undo_host);
    ctx = ctx::c_ctx::local();
    entrance.reset();
    win_driver.reset();
    m_layout.reset();
    layers.reset();
}

CWQVOLayout* STUB_qvo_view::layout() const { return m_layout.get(); }

// Returns 0 once the view is wired, or -1 without a document, in which case no member has been
// touched. The parts are stored at the view level of a context below the document's, which keeps
// one view's selection, tools and layers apart from another's.
int STUB_qvo_view::setup(CWView* owner, HWND window, CWDocument* document, CWPageGeometry* geometry)
{
    if (!document)
        return -1;
    view = owner;
    m_window = window;
    m_document = document;
    ctx = ctx::c_ctx::sub_of(document->context, ctx::level_view);
    const LONG level = ctx::level_view;
    // These values go in before the first parts are made, since the driver, the input and the rest
    // are all created from ctx.
    ctx.put_value_at<void*>(level, ViewKey, static_cast<void*>(owner));
    ctx.put_value_at<void*>(level, WindowKey, static_cast<void*>(window));
    ctx.put_value_at<void*>(level, InstanceKey, static_cast<void*>(GetModuleHandleW(nullptr)));
    ctx.put_value_at<double>(level, ctx::keys::view_scale, UnitsPerPoint);
    win_driver = input::create_win_driver(ctx, window);
    // The input sits on the driver, and the tool site further down is built on the input, so the
    // three have to be created in this order.
    TPtr<input::I_input> in = input::create_input(ctx, query<input::I_driver>(win_driver));
    if (TPtr<signals::I_bus> bus = signals::create_bus(ctx)) {
        ctx.put_entity_at(level, ctx::keys::view_bus, bus);
        bus->subscribe(ctx, TPtr<signals::I_listener>(this));
    }
    // The second of two subscriptions: the view's bus was created just above, while the document's
    // is looked up and may be missing. The destructor ends both.
    if (TPtr<signals::I_bus> bus = ctx.entity<signals::I_bus>(ctx::keys::document_bus))
        bus->subscribe(ctx, TPtr<signals::I_listener>(this));
    entrance = cmd::setup_commands_manager(ctx);
    rsrc::I_mgr* strings = ctx.entity<rsrc::I_mgr>(rsrc::key_manager).get();
    // Without a string manager the commands are still set up, but with null names.
    auto name = [&](UINT id) { return strings ? strings->get_str(id) : nullptr; };
    setup_cmd_group(ctx, name(19113));
    setup_cmd_ungroup(ctx, name(19114));
    setup_cmd_align(ctx, name(19115));
    setup_cmd_distribute(ctx, name(19116));
    setup_cmd_rotate(ctx, name(19137));
    setup_cmd_flip(ctx, name(19138));
    setup_cmd_nudge(ctx, name(19117));
    setup_cmd_delete(ctx, name(19109));
    setup_cmd_format(ctx, name(19120));
    setup_cmd_props(ctx, name(19120));
    setup_cmd_z_order(ctx, name(19113));
    setup_cmd_shadow_nudge(ctx, name(19120));
    setup_cmd_rb_resize(ctx, name(19111));
    setup_cmd_format_text(ctx, name(19120));
    setup_cmd_object_defaults(ctx, nullptr);
    setup_cmd_change_shape(ctx, name(19112));
    // Makes the stub the undo host for this view, so accepts_undo and add_undo answer on behalf of
    // the document.
    ctx.put_entity_at(level, ctx::keys::undo_host, TPtr<undo::I_host>(static_cast<undo::I_host*>(this)));
    tools::create_site(ctx, in);
    tools::switch_to_free(ctx);
    create_selection(ctx, level);
    layers = create_Layers(ctx);
    ctx.put_entity_at(level, ctx::keys::layers_manager, layers);
    // Creation may yield null, which is why the other methods test m_layout before they install
    // it.
    m_layout = CWQVOLayout::Create(document, geometry);
    if (m_layout)
        ctx.put_entity_at(level, LayoutKey, TPtr<I_layout_site>(m_layout.get()));
    text::setup_renderer(ctx);
    // The factory is looked up by name at run time and is optional. If it is not found, nothing is
    // stored under OldGfxKey here, and PrintPageObjects draws objects only when it finds an entry
    // there.
    if (auto* make = late_bind_as<gfx::create_old_gfx_fn>(ctx, u"qvo::gfx::shared_create_old_gfx"))
        if (TPtr<gfx::I_old_gfx> g = make(ctx))
            ctx.put_entity_at(level, OldGfxKey, g);
    return 0;
}

result32 STUB_qvo_view::cast(ISmartPtr& q)
{
    const LONG id = q.interface_id();
    if (id == 0x10001 || id == 0x10000 || id == interface_id_of<signals::I_listener>())
        return q.assign_entity(static_cast<signals::I_listener*>(this));
    if (id == interface_id_of<undo::I_host>())
        return q.assign_entity(static_cast<signals::I_listener*>(this));
    return failed;
}

// A null rectangle repaints the whole client area; without a window the call does nothing.
void STUB_qvo_view::Invalidate(const RECT* rect, BOOL erase)
{
    if (m_window)
        InvalidateRect(m_window, rect, erase);
}

result32 STUB_qvo_view::on_signal(ctx::c_ctx c, LONG code, LONG_PTR parameter)
{
    switch (code) {
    case signals::code_view_change: {
        const auto* r = reinterpret_cast<const DRect*>(parameter);
        // A missing box, or one whose left edge lies to the right of its right edge, repaints the
        // whole window. Otherwise only the box is repainted, with its coordinates cut toward zero,
        // so 10.7 becomes 10.
        if (r && r->x0 <= r->x1) {
            const RECT box{LONG(std::trunc(r->x0)), LONG(std::trunc(r->y0)), LONG(std::trunc(r->x1)),
                           LONG(std::trunc(r->y1))};
            Invalidate(&box, TRUE);
        } else {
            Invalidate(nullptr, TRUE);
        }
        break;
    }
    case signals::code_show_context_menu:
        ShowContextMenu(c);
        break;
    case signals::code_doc_change_objects_pose:
        // The layout is installed before the repaint is requested, so that the paint finds the
        // objects' new positions.
        if (m_layout)
            m_layout->install(c);
        Invalidate(nullptr, TRUE);
        break;
    case signals::code_change_sel_root:
        // The signal's argument is used only as present or absent: an entity shows the drawing
        // tab, an empty one hides it.
        ShowDrawingTab(bool(c.entity<I_entity>(ctx::keys::signal_arg)));
        break;
    default:
        break;
    }
    return ok;
}

void STUB_qvo_view::ShowDrawingTab(bool selected)
{
    // Stored before the ribbon is looked for, so the state is also kept in a frame that has none.
    m_bSelectionRoot = selected;
    CWMainFrame* frame = GetWMainFrame();
    if (!frame || !frame->IsRibbonStyle())
        return;
    auto* ribbon = static_cast<CXTPRibbonBar*>(frame->GetRibbonBar());
    if (!ribbon)
        return;
    // Only this tab's bit changes; the mask belongs to the frame and holds the other contextual
    // tabs too.
    if (selected)
        frame->m_nContextualTabs |= DrawingTabBit;
    else
        frame->m_nContextualTabs &= ~DrawingTabBit;
    // Shown at once, so that the tab can be selected before the next idle update.
    frame->UpdateContextualTabs();
    if (selected)
        if (CXTPRibbonTab* tab = ribbon->FindTab(DrawingTabId))
            tab->Select();
}

void STUB_qvo_view::ShowContextMenu(const ctx::c_ctx& c)
{
    if (!c.entity<I_selection>(ctx::keys::selection))
        return;
    constexpr UINT MenuObjects = 17113;
    HINSTANCE module = AfxFindResourceHandle(MAKEINTRESOURCE(MenuObjects), RT_MENU);
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCE(MenuObjects));
    if (!menu)
        return;
    POINT at{};
    GetCursorPos(&at);
    // The main window owns the popup and so receives its commands; the view's window steps in when
    // there is no main window.
    CWnd* owner = AfxGetMainWnd();
    if (!owner)
        owner = CWnd::FromHandle(m_window);
    if (HMENU popup = GetSubMenu(menu, 0); popup && owner) {
        CMenu wrapper;
        // The wrapper only borrows the handle. Without Detach its destructor would destroy the
        // popup, which belongs to menu and goes with it in DestroyMenu.
        wrapper.Attach(popup);
        CXTPCommandBars::TrackPopupMenu(&wrapper, TPM_RIGHTBUTTON, at.x, at.y, owner);
        wrapper.Detach();
    }
    DestroyMenu(menu);
}

bool STUB_qvo_view::accepts_undo(ctx::c_ctx) { return m_document && m_document->recordUndo && m_document->undoStack; }

// Fails only while the document records no undo or has no stack. The document is marked as
// modified if the stack takes the wrapper; otherwise the wrapper is still owned here and is
// deleted, and the answer is ok all the same.
result32 STUB_qvo_view::add_undo(ctx::c_ctx c, smart_pointer<undo::I_cmd> entry)
{
    if (!accepts_undo(c))
        return failed;
    auto* wrap = new WRAP_undo(ctx, std::move(entry));
    if (m_document->undoStack->Push(wrap))
        m_document->SetModifiedFlag(TRUE);
    else
        delete wrap;
    return ok;
}

// Each command starts out as consumed. A handler that has nothing to do with it sets the flag to
// 0, and the command then counts as unhandled although its map entry ran, so the caller can offer
// it to another target. OnUpdateCopyCut does this when the selection is empty.
BOOL STUB_qvo_view::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    consumed = 1;
    if (!CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return FALSE;
    return consumed ? TRUE : FALSE;
}

// True means the driver consumed the message, and the result is then 0. Otherwise, and before
// setup has made a driver, result is left alone and the message is still the caller's to handle.
bool STUB_qvo_view::RouteWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (!win_driver)
        return false;
    if (win_driver->on_message(ctx, message, wParam, lParam) != result32{input::message_consumed})
        return false;
    if (result)
        *result = 0;
    return true;
}

// Draws the view's layers on the given device context. Anchors and pending refreshes are dealt
// with first, so the layers show the current state. The objects flag decides about the render
// pass; the draw pass runs either way.
void STUB_qvo_view::PaintLayer(HDC dc, bool objects)
{
    if (!m_document)
        return;
    // An anchor joins its page's group when it is new or its text moved it (onto another page,
    // or to pages made anew); the others stay where they are.
    wdraw::AttachMovedAnchors(*m_document, ctx::c_ctx::method(ctx));
    // Every flag in the chain goes, nearest first; one set to 1 asks for one update.
    bool refresh = false;
    // Removing each flag after reading it is what lets get reach the next one and the loop come to
    // an end. With flags 0 and 1 it removes both, and refresh ends up true.
    for (;;) {
        const c_variant v = ctx.container()->get(RefreshKey);
        if (v.is_empty() || !v.status().succeeded())
            break;
        refresh = refresh || v.get<ULONG>() == 1;
        ctx.container()->remove(RefreshKey);
    }
    if (refresh) {
        if (entrance)
            entrance->broadcast_change(ctx);
        if (m_layout)
            m_layout->install(ctx);
    }
    const int saved = SaveDC(dc);
    // The layers find the device context under this key during this paint. The entry is removed at
    // the end because the handle belongs to the caller and may not be valid later.
    ctx.container()->put(ctx::keys::device_context, c_variant::make<void*>(static_cast<void*>(dc)));
    // From here on one unit is one pixel, with no offset or clip region left over from the caller.
    // The SaveDC and RestoreDC around the drawing give the caller its own settings back.
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    if (TPtr<I_render> r = query<I_render>(layers); r && objects)
        r->render(ctx);
    if (TPtr<I_draw> d = query<I_draw>(layers))
        d->draw(ctx);
    ctx.container()->remove_local(ctx::keys::device_context);
    RestoreDC(dc, saved);
}

// Prints the objects of one page, counted from 1; page 0 prints nothing. The page's size comes
// from its section, its objects from the group stored under its frame's serial.
void STUB_qvo_view::PrintPageObjects(UINT page, HDC dc)
{
    if (!m_document || !m_document->GetMainBody() || !page)
        return;
    CTextBody* main = m_document->GetMainBody();
    const int count = m_document->GetPageCount();
    // A number past the end takes the format of the last page: page 9 of 7 gives index 6.
    const int index = std::min<int>(int(page), count) - 1;
    int first = 0, end = 0;
    // The section in force at the page's first character decides the format; if the page has no
    // lines, position 0 stands in.
    const int pos = main->GetFrameLines(index, first, end) ? main->lines[first].start : 0;
    PageFormat f = m_document->GetSection(std::max(0, m_document->FindSectionAt(pos))).Effective();
    const int saved = SaveDC(dc);
    SelectClipRgn(dc, nullptr);
    // The page's corners are converted while the caller's mapping mode is still set; after
    // SetMapMode the same numbers would be taken as pixels. The negative height expects a mode in
    // which y grows upward.
    POINT corners[2] = {{0, 0}, {f.Width(), -f.Height()}};
    LPtoDP(dc, corners, 2);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    CFrame* frame = main->firstFrame ? main->firstFrame->GetChainFrame(int(page) - 1) : nullptr;
    TPtr<IMP_page_group> group;
    // find is used instead of the index operator, so printing a page without a group adds no entry
    // to the map.
    if (frame)
        if (auto it = m_document->pageGroups.find(frame->serial); it != m_document->pageGroups.end())
            group = it->second;
    TPtr<gfx::I_old_gfx_x> g = ctx.entity<gfx::I_old_gfx_x>(OldGfxKey);
    if (group && g) {
        g->set_hdc(c_variant::make<void*>(static_cast<void*>(dc)));
        g->set_scale(UnitsPerPoint);
        // Pairs the page's rectangle on the device with the same page in document units.
        // RenderOnDevice gets the same two rectangles, so a change to one pair has to be made in
        // the other.
        g->begin_viewport(DRect{double(corners[0].x), double(corners[0].y), double(corners[1].x), double(corners[1].y)},
                          DRect{0, 0, double(f.Width()), double(f.Height())});
        // The graphics object goes into a context made for this call, so the old_gfx key is not
        // left behind in ctx.
        ctx::c_ctx call = ctx::c_ctx::method(ctx);
        call.put_entity(ctx::keys::old_gfx, TPtr<gfx::I_old_gfx>(g.get()));
        group->RenderOnDevice(call, dc,
                              DRect{double(corners[0].x), double(corners[0].y), double(corners[1].x), double(corners[1].y)},
                              DRect{0, 0, double(f.Width()), double(f.Height())});
        // The graphics object lives on after the call, but the device handle is the caller's, so
        // it is taken out again.
        g->set_hdc(c_variant::make<void*>(nullptr));
    }
    RestoreDC(dc, saved);
}

// Looks the id up in a table because neighbouring ids need not have neighbouring codes: 42206
// gives 0xa0028, but 42207 gives 0xa0024. An id that is not listed gives 0, on which
// OnShapeCommand does nothing, so a new id in its message map ranges needs a row here as well.
LONG STUB_qvo_view::MapShapeCommandId(UINT id)
{
    static const std::pair<UINT, LONG> table[] = {
        {42084, 0xa0009}, {42085, 0xa000a}, {42086, 0xa000b}, {42087, 0xa000c}, {42088, 0xa000d}, {42089, 0xa000e},
        {42090, 0xa0010}, {42091, 0xa0011}, {42116, 0xa0012}, {42117, 0xa0013}, {42114, 0xa0014}, {42115, 0xa0015},
        {42110, 0xa0017}, {42111, 0xa0018}, {42112, 0xa0019}, {42113, 0xa001a}, {42108, 0xa002d}, {42206, 0xa0028},
        {42207, 0xa0024}, {42208, 0xa0025}, {42209, 0xa0026}, {42210, 0xa0027},
    };
    for (const auto& [key, code] : table)
        if (key == id)
            return code;
    return 0;
}

// Registered once, on first use. Windows returns the same id for the same name in every process,
// which is what lets shapes pass between programs.
WORD STUB_qvo_view::DrawingClipboardFormat()
{
    static const WORD format = WORD(RegisterClipboardFormatW(u"Office Drawing Shape Format"));
    return format;
}

void STUB_qvo_view::OnShapeCommand(UINT nID)
{
    if (const LONG code = MapShapeCommandId(nID))
        cmd::fire(ctx, cmd::kind_execute, code, nullptr);
}

void STUB_qvo_view::OnUpdateShapeCommand(CCmdUI* pCmdUI)
{
    if (const LONG code = MapShapeCommandId(pCmdUI->m_nID))
        pCmdUI->Enable(cmd::fire(ctx, cmd::kind_query, code, nullptr));
}

void STUB_qvo_view::OnZOrder(UINT nID)
{
    // The last branch serves IdBackward without testing for it, which holds as long as the message
    // map sends only these four ids here.
    const LONG code = nID == IdBringFront ? 0xa001c : nID == IdSendBack ? 0xa001e : nID == IdForward ? 0xa001b : 0xa001d;
    cmd::fire(ctx, cmd::kind_execute, code, nullptr);
}

void STUB_qvo_view::OnAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void STUB_qvo_view::OnGroup() { cmd::fire(ctx, cmd::kind_execute, CodeGroup, nullptr); }
void STUB_qvo_view::OnUpdateGroup(CCmdUI* pCmdUI) { pCmdUI->Enable(cmd::fire(ctx, cmd::kind_query, CodeGroup, nullptr)); }
void STUB_qvo_view::OnUngroup() { cmd::fire(ctx, cmd::kind_execute, CodeUngroup, nullptr); }
void STUB_qvo_view::OnUpdateUngroup(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(cmd::fire(ctx, cmd::kind_query, CodeUngroup, nullptr));
}

void STUB_qvo_view::OnProperties(UINT nID)
{
    // A chart's properties are the pages of the chart and its parts, which the chart names.
    if (nID == 42144 && ShowSelectedChartProperties())
        return;
    // Three ids pass a number, for example 6 for 42169; the others pass null. The pointer is to a
    // local variable, so it is good only until fire returns.
    LONG argument = nID == 42169 ? 6 : nID == 42263 ? 5 : nID == 42267 ? 8 : 0;
    cmd::fire(ctx, cmd::kind_execute, CodeProperties, argument ? &argument : nullptr);
}

void STUB_qvo_view::OnWrapMode(UINT nID)
{
    // With no object, several objects or one without a placeholder nothing happens;
    // OnUpdateWrapMode disables the items in the same cases.
    TPtr<I_entity> object = SingleSelected(ctx);
    if (CWPlaceHolder* holder = object ? CWPlaceHolder::FromEntity(object) : nullptr)
        holder->SetAnchoringMode(ctx, WrapModeOf(nID));
}

void STUB_qvo_view::OnUpdateWrapMode(CCmdUI* pCmdUI)
{
    TPtr<I_entity> object = SingleSelected(ctx);
    CWPlaceHolder* holder = object ? CWPlaceHolder::FromEntity(object) : nullptr;
    pCmdUI->Enable(holder ? TRUE : FALSE);
    pCmdUI->SetCheck(holder && holder->mode == WrapModeOf(pCmdUI->m_nID) ? 1 : 0);
}

// Offers the clipboard to the text command first and then looks for drawing shapes. Once the text
// command has declined, consumed stays 0 until shapes have really been pasted, so that another
// target can still handle the command.
void STUB_qvo_view::OnPaste()
{
    T_com_ptr_0<IDataObject> data;
    if (FAILED(OleGetClipboard(data.put())) || !data)
        return;
    IUnknown* unknown = data.get();
    if (cmd::fire(ctx, 2, CodePasteText, &unknown)) {
        cmd::fire(ctx, cmd::kind_execute, CodePasteText, &unknown);
        return;
    }
    consumed = 0;
    FORMATETC format = DrawingFormat();
    if (data->QueryGetData(&format) != S_OK)
        return;
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium)) || medium.tymed != TYMED_ISTREAM || !medium.pstm) {
        ReleaseStgMedium(&medium);
        return;
    }
    // Reading starts at the stream's current position, which need not be the beginning, so it is
    // rewound first.
    LARGE_INTEGER zero{};
    medium.pstm->Seek(zero, STREAM_SEEK_SET, nullptr);
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    // Shapes go to the page that holds the main body's caret, even if another body is the active
    // one.
    CFrame* frame = main && main->firstFrame ? main->firstFrame->GetChainFrame(main->FindFrameIndexAt(main->caretPos)) : nullptr;
    TPtr<IMP_page_group> group;
    if (frame)
        group = m_document->pageGroups[frame->serial];
    undo::help::record_on(ctx);
    const bool pasted = group && impex::escher::paste(ctx, TComPtr<IStream>(medium.pstm), TPtr<I_root_group>(group.get()));
    // Recording ends before the outcome is tested, so a failed paste cannot leave it switched on.
    // The partial tape is then discarded and no undo step is made.
    TPtr<undo::I_tape> tape = undo::help::record_off(ctx);
    if (!pasted) {
        if (tape)
            tape->discard(ctx);
        ReleaseStgMedium(&medium);
        return;
    }
    undo::help::pack_and_pass_rsrc(ctx, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(IdsPasteObjects)), {},
                                   tape);
    ReleaseStgMedium(&medium);
    if (m_layout)
        m_layout->install(ctx);
    Invalidate(nullptr, FALSE);
    consumed = 1;
}

void STUB_qvo_view::OnUpdatePaste(CCmdUI* pCmdUI)
{
    // Shapes paste from a stream only (OnPaste), so that is what enables the command.
    if (IsDrawingShapeOnClipboard()) {
        pCmdUI->Enable(TRUE);
        return;
    }
    T_com_ptr_0<IDataObject> data;
    IUnknown* unknown = nullptr;
    if (SUCCEEDED(OleGetClipboard(data.put())) && data) {
        unknown = data.get();
        if (cmd::fire(ctx, 2, CodePasteText, &unknown) || check_is_image_avail_in_clipboard()) {
            pCmdUI->Enable(TRUE);
            return;
        }
    }
    // Nothing here can be pasted, so the item is passed on to another target instead of being
    // disabled.
    consumed = 0;
}

// Returns true if the copy was made. The text command has priority; if it declines, the selected
// objects are written to a stream and offered on the clipboard. Removing them is left to OnCut.
// Each failure clears consumed.
bool STUB_qvo_view::CopyOrCut(bool cut)
{
    const LONG textCode = cut ? CodeCutText : CodeCopyText;
    IUnknown* none = nullptr;
    if (cmd::fire(ctx, 2, textCode, &none)) {
        cmd::fire(ctx, cmd::kind_execute, textCode, &none);
        return true;
    }
    TPtr<I_selection> sel = ctx.entity<I_selection>(ctx::keys::selection);
    if (!sel || sel->is_empty(ctx)) {
        consumed = 0;
        return false;
    }
    T_com_ptr_0<IStream> stream;
    // TRUE makes the stream free its memory block with its last release, so nothing else has to
    // own the block.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.put())) || !stream) {
        consumed = 0;
        return false;
    }
    std::vector<TPtr<I_base_object>> nodes;
    std::unique_ptr<entity_iterator> it(sel->iterate(ctx, 1, 0x50000));
    // Entries that are not base objects are left out, since the copy takes an iterator over base
    // objects.
    for (; it && !it->is_done(); it->next())
        if (TPtr<I_base_object> o = query<I_base_object>(it->current()))
            nodes.push_back(o);
    if (!impex::escher::copy(ctx, TComPtr<IStream>(stream.get()), iterators::impl::make_simple<object_iterator>(nodes))) {
        consumed = 0;
        return false;
    }
    auto* source = new COleDataSource; // the clipboard owns it once set
    STGMEDIUM medium{};
    medium.tymed = TYMED_ISTREAM;
    medium.pstm = stream.get();
    // CacheData takes over the medium together with a reference to the stream. This AddRef
    // provides that reference, because the smart pointer gives back its own on return.
    medium.pstm->AddRef();
    FORMATETC format = DrawingFormat();
    source->CacheData(DrawingClipboardFormat(), &medium, &format);
    source->SetClipboard();
    return true;
}

void STUB_qvo_view::OnCopy() { CopyOrCut(false); }

void STUB_qvo_view::OnCut()
{
    // If the stream could not be made or written, CopyOrCut returns false and the selection is not
    // deleted.
    if (!CopyOrCut(true) || !consumed)
        return;
    cmd::fire(ctx, cmd::kind_execute, CodeDelete, nullptr);
    Invalidate(nullptr, TRUE);
}

void STUB_qvo_view::OnUpdateCopyCut(CCmdUI* pCmdUI)
{
    TPtr<I_selection> sel = ctx.entity<I_selection>(ctx::keys::selection);
    // An empty selection passes the item on to another target, which then decides its state.
    if (!sel || sel->is_empty(ctx)) {
        consumed = 0;
        return;
    }
    TPtr<I_objects> objects = sel->objects(ctx);
    pCmdUI->Enable(objects && objects->count() > 0 ? TRUE : FALSE);
}

// Switches to the tool for a gallery choice and reports which one. Type 20 is a line whose
// sub-kind picks the variant; 32, 33 and 37 start no tool; other types get the create tool with a
// preview object. The attributes in the result carry a reference that the caller has to release,
// as OnShapeGalleryPick does, and may be null.
STUB_qvo_view::ShapePick STUB_qvo_view::PickShape(LONG type, LONG subKind, IUnknown* source)
{
    ShapePick pick;
    pick.shapeType = type;
    IAttributeSet* attributes = nullptr;
    if (source)
        source->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&attributes));
    // If the gallery supplied no set, a new one is created so that the arrow settings have
    // somewhere to go. Should that fail as well, the pointer stays null, which is why it is tested
    // below.
    if (!attributes) {
        CLSID attributeSet{};
        CLSIDFromString(u"{F823B88D-822C-4650-A166-D8585249F72A}", &attributeSet);
        CoCreateInstance(attributeSet, nullptr, CLSCTX_ALL, IID_IAttributeSet, reinterpret_cast<void**>(&attributes));
    }
    pick.attributes = attributes;
    TComPtr<IAttributeSet> set(attributes);
    if (type == 20) {
        // Sub-kind 3 starts the curve tool, 4 and above the scribble tool, and both finish in
        // CurveCreateCallback. Lower values go on to the straight line: 1 gets an arrow at its
        // end, 2 at both ends, the others none.
        if (subKind == 3 || subKind >= 4) {
            smart_pointer<tools::SCRIBBLE_CALLBACK> callback(new CurveCreateCallback(this, attributes));
            if (subKind == 3) {
                tools::switch_to_curve(ctx, callback);
                pick.tool = Tool::Curve;
            } else {
                tools::switch_to_scribble(ctx, callback);
                pick.tool = Tool::Scribble;
            }
            return pick;
        }
        if (attributes && (subKind == 1 || subKind == 2))
            attributes->SetAttribute(LineEndArrow, 1);
        if (attributes && subKind == 2)
            attributes->SetAttribute(LineStartArrow, 1);
        // The arrows have to be set before this call, because the same set serves the preview and,
        // through the callback, the finished line.
        tools::switch_to_create(ctx, tools::shape_ptr(create_segment_stub(ctx, set, 0).get()),
                                smart_pointer<tools::CREATE_CALLBACK>(new ShapeCreateCallback(this, type, attributes)));
        pick.tool = Tool::Create;
        return pick;
    }
    if (type == 32 || type == 33 || type == 37)
        return pick;
    TPtr<I_shape> preview;
    if (IsTextArt(type)) {
        rsrc::I_mgr* strings = ctx.entity<rsrc::I_mgr>(rsrc::key_manager).get();
        rsrc::I_str* text = strings ? strings->get_str(IdsTextArtDefault) : nullptr;
        preview = create_text_art_stub(ctx, type, set, 0, text ? text->text() : u"...");
    } else {
        preview = create_drwngs_stub(ctx, type, set, 0);
    }
    tools::switch_to_create(ctx, tools::shape_ptr(preview.get()),
                            smart_pointer<tools::CREATE_CALLBACK>(new ShapeCreateCallback(this, type, attributes)));
    pick.tool = Tool::Create;
    return pick;
}

// CreateShapeFromRect makes a text box for type 202, so the preview and the callback both have to
// carry that number.
void STUB_qvo_view::StartTextBoxTool()
{
    tools::switch_to_create(ctx, tools::shape_ptr(create_drwngs_stub(ctx, 202, {}, 0).get()),
                            smart_pointer<tools::CREATE_CALLBACK>(new ShapeCreateCallback(this, 202, nullptr)));
}

void STUB_qvo_view::OnInsertTextBox() { StartTextBoxTool(); }

void STUB_qvo_view::OnShapeGalleryPick(tagNMHDR* pNotify, LRESULT* pResult)
{
    *pResult = 1;
    const auto* n = reinterpret_cast<const NMSHAPEGALLERY*>(pNotify);
    ShapePick pick = PickShape(n->shapeType, n->subKind, n->object);
    // Gives back the reference that PickShape handed out; the callback holds its own for as long
    // as the tool needs it.
    if (pick.attributes)
        pick.attributes->Release();
}

// Creates the object for a finished drag and moves it into the root group of the area. Returns
// true only if move_in succeeded; an area without a root group places nothing.
bool STUB_qvo_view::CreateShapeFromRect(LONG type, IAttributeSet* attributes, TPtr<I_layout_area> area,
                                        const DRect& drawn)
{
    TPtr<I_layout_area_site> site = query<I_layout_area_site>(area);
    TPtr<I_root_group> root = site ? site->root_group() : TPtr<I_root_group>();
    bool placed = false;
    if (root) {
        // View coordinates of the area to its drawing coordinates.
        const RectMapping toPage(site->view_rect(), site->document_rect());
        // Sorting the corners allows a drag in any direction: from (50, 40) to (10, 20) becomes
        // (10, 20) to (50, 40) before it is mapped.
        const DRect r = toPage.MapRect(DRect{std::min(drawn.x0, drawn.x1), std::min(drawn.y0, drawn.y1),
                                             std::max(drawn.x0, drawn.x1), std::max(drawn.y0, drawn.y1)});
        rsrc::I_mgr* strings = ctx.entity<rsrc::I_mgr>(rsrc::key_manager).get();
        TPtr<I_the_object> object;
        UINT description = IdsNewShape;
        if (IsTextArt(type)) {
            rsrc::I_str* text = strings ? strings->get_str(IdsTextArtDefault) : nullptr;
            object = zoo::create_text_art(ctx, r, type, text ? text->text() : u"...");
            description = IdsNewTextArt;
        } else if (type == 202) {
            rsrc::I_str* text = strings ? strings->get_str(IdsTextBoxDefault) : nullptr;
            object = zoo::create_text_box(ctx, r, text ? text->text() : u"");
            description = IdsNewTextBox;
        } else {
            object = zoo::create_autoshape(ctx, r, type, TComPtr<IUnknown>(static_cast<IUnknown*>(attributes)));
        }
        if (object) {
            // The object already exists at this point, so what goes on the tape is its move into
            // the page.
            undo::help::record_on(ctx);
            placed = root->move_in(ctx, query<I_base_object>(object), r) == ok;
            undo::help::pack_and_pass_rsrc(ctx, ResourceId(description), {}, undo::help::record_off(ctx));
        }
    }
    // Runs whether or not an object was placed, so the window is repainted after every finished
    // drag.
    if (m_layout)
        m_layout->install(ctx);
    Invalidate(nullptr, TRUE);
    return placed;
}

// Puts a picture in line with the text at the caret of the active body and returns its anchor, or
// null if there is no body, image or placeholder.
GFieldAnchor* STUB_qvo_view::InsertPicture(LONG picture, const DPoint& pixels, ctx::c_ctx c)
{
    CTextBody* body = m_document ? m_document->GetActiveBody() : nullptr;
    if (!body)
        return nullptr;
    // Pixels count as 96 to the inch and points as 72: 192 pixels make 144 points, which are then
    // scaled by UnitsPerPoint.
    double width = pixels.x * UnitsPerPoint / 96.0 * 72.0;
    double height = pixels.y * UnitsPerPoint / 96.0 * 72.0;
    const int pos = body->caretPos;
    PageFormat f = m_document->GetSection(std::max(0, body->FindSectionAt(pos))).Effective();
    const double available = f.RightEdge() - f.LeftMargin();
    // A picture wider than the space between the margins shrinks in proportion: 800 by 600 with
    // 400 available becomes 400 by 300. The height has to change first, because the ratio needs
    // the old width.
    if (available < width && width > 0) {
        height *= available / width;
        width = available;
    }
    TPtr<I_the_object> image = zoo::create_image(c, DRect{0, 0, width, height}, ULONG(picture));
    CWPlaceHolder* holder = image ? CWPlaceHolder::Create(body, pos, CWPlaceHolder::InLine, c, query<I_entity>(image)) : nullptr;
    if (!holder)
        return nullptr;
    undo::help::record_on(c);
    // The placeholder has to exist by now, since its anchor does the attaching; it is this step
    // that goes on the tape.
    holder->anchor->impl->attach_object(c);
    undo::help::pack_and_pass_rsrc(c, ResourceId(IdsNewPicture), {}, undo::help::record_off(c));
    if (m_layout)
        m_layout->install(c);
    signals::fire_view_change(c);
    return holder->anchor;
}

// Embeds a new object of the given class at pos, where a negative pos means the caret. An item
// that cannot be created, or has no COM object, is destroyed before the text is touched, and null
// is returned.
zoo::ole::IMP_client_item* STUB_qvo_view::InsertOleObjectItem(const GUID& clsid, CTextBody* body, int pos)
{
    if (!m_document || !body)
        return nullptr;
    // The destructor ends the wait cursor on every way out, the early returns included.
    struct Wait {
        CWDocument* d;
        ~Wait() { d->EndWaitCursor(); }
    } wait{m_document};
    m_document->BeginWaitCursor();
    auto* item = new zoo::ole::IMP_client_item(m_document);
    if (!item->create_stored_item_embed(clsid, nullptr) || !item->com_object()) {
        item->destroy();
        return nullptr;
    }
    return PlaceOleItem(item, body, pos);
}

// The file's form decides the route. A compound file supplies its class and its storage directly.
// For other files GetClassFile finds the class, an object of it is created, and that object loads
// the file through IPersistFile.
zoo::ole::IMP_client_item* STUB_qvo_view::InsertOleObjectFromFile(const char16_t* path, CTextBody* body, int pos)
{
    if (!m_document || !body || !path || !*path)
        return nullptr;
    struct Wait {
        CWDocument* d;
        ~Wait() { d->EndWaitCursor(); }
    } wait{m_document};
    m_document->BeginWaitCursor();
    CLSID clsid{};
    auto* item = new zoo::ole::IMP_client_item(m_document);
    bool made = false;
    if (StgIsStorageFile(path) == S_OK) {
        // The object loads from a copy of the file's storage; the file itself stays untouched.
        IStorage* storage = nullptr;
        // Other programs may read the file meanwhile, but not write to it.
        if (SUCCEEDED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage)) &&
            storage) {
            // The chain stops at the first failure, so no item is created from a storage that
            // names no class.
            made = SUCCEEDED(ReadClassStg(storage, &clsid)) && clsid != CLSID{} &&
                   item->create_stored_item_link(clsid, storage) && item->com_object();
            storage->Release();
        }
    } else if (SUCCEEDED(GetClassFile(path, &clsid)) && item->create_stored_item_embed(clsid, nullptr) &&
               item->com_object()) {
        IPersistFile* file = nullptr;
        made = SUCCEEDED(item->com_object()->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
               file && SUCCEEDED(file->Load(path, STGM_READ));
        if (file)
            file->Release();
    }
    if (!made) {
        item->destroy();
        return nullptr;
    }
    return PlaceOleItem(item, body, pos);
}

// The common end of both insert methods: wraps the item in a drawing object and anchors that in
// the text. If no object can be made, the item is destroyed here, so callers must not use it after
// a null return.
zoo::ole::IMP_client_item* STUB_qvo_view::PlaceOleItem(zoo::ole::IMP_client_item* item, CTextBody* body, int pos)
{
    const DPoint size = item->get_extent_pt();
    // An item that reports no extent still gets a box of 1 by 1 unit.
    const double w = std::max(1.0, size.x * UnitsPerPoint), h = std::max(1.0, size.y * UnitsPerPoint);
    TPtr<I_the_object> object = zoo::create_ole(ctx, DRect{0, 0, w, h}, item);
    if (!object) {
        item->destroy();
        return nullptr;
    }
    // The anchor goes no further than the text length minus 3: with length 10 a pos of 9 becomes
    // 7. For very short texts the limit is 0, which keeps the range given to clamp valid.
    const int last = std::max(0, body->GetTextLength() - 3);
    pos = pos < 0 ? body->caretPos : pos;
    CWPlaceHolder* holder =
        CWPlaceHolder::Create(body, std::clamp(pos, 0, last), CWPlaceHolder::InLine, ctx, query<I_entity>(object));
    if (!holder)
        return nullptr;
    undo::help::record_on(ctx);
    holder->anchor->impl->attach_object(ctx);
    undo::help::pack_and_pass_rsrc(ctx, ResourceId(IdsNewObject), {}, undo::help::record_off(ctx));
    if (m_layout)
        m_layout->install(ctx);
    signals::fire_view_change(ctx);
    return item;
}

// Returns true as soon as the selected object proves to be a chart, even if its sheet had nothing
// to show. OnProperties then does not fire the general properties command as well.
bool STUB_qvo_view::ShowSelectedChartProperties()
{
    // The selection holds the objects' trackers.
    TPtr<I_entity> picked = SingleSelected(ctx);
    TPtr<I_tracker> tracker = query<I_tracker>(picked);
    // A tracker leads to the object it tracks; without one, the picked entity is taken as the
    // object itself.
    TPtr<I_the_object> object = query<I_the_object>(tracker ? query<I_entity>(tracker->trackable(ctx)) : picked);
    TPtr<zoo::ole::I_ole_object> ole =
        object ? query<zoo::ole::I_ole_object>(object->find_decorator(ctx, u"ole")) : TPtr<zoo::ole::I_ole_object>();
    IOleObject* com = ole ? ole->get_com_object() : nullptr;
    IQVChart* chart = nullptr;
    // The query for the chart interface is the test: another kind of OLE object fails it, and the
    // caller falls back to the general command.
    if (!com || FAILED(com->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))) || !chart)
        return false;
    try {
        ShowChartPropertiesSheet(chart, view);
    } catch (COleException* e) {
        // A chart or part without pages: nothing to show.
        e->Delete();
    }
    chart->Release();
    return true;
}

// Finds the page rectangle that the distribute commands take as their argument. The last selected
// object decides: it needs a placeholder anchored in the main body, and the section at that anchor
// gives the page size. In all other cases the result is false and page is unchanged.
bool STUB_qvo_view::DistributionPage(DRect& page)
{
    TPtr<I_selection> sel = ctx.entity<I_selection>(ctx::keys::selection);
    TPtr<I_objects> objects = sel && !sel->is_empty(ctx) ? sel->objects(ctx) : TPtr<I_objects>();
    if (!objects || objects->count() < 1 || !m_document)
        return false;
    CWPlaceHolder* holder = CWPlaceHolder::FromEntity(sel->last_object(ctx));
    if (!holder || !holder->anchor || holder->body != m_document->GetMainBody())
        return false;
    CTextBody* main = m_document->GetMainBody();
    PageFormat f = m_document->GetSection(std::max(0, main->FindSectionAt(holder->anchor->GetPos()))).Effective();
    page = DRect{0, 0, double(f.Width()), double(f.Height())};
    return true;
}

void STUB_qvo_view::OnDistribute(UINT nID)
{
    DRect page{};
    // The page goes along as the argument, which is why 42090 and 42091 have handlers apart from
    // OnShapeCommand although they share its table.
    if (DistributionPage(page))
        cmd::fire(ctx, cmd::kind_execute, MapShapeCommandId(nID), &page);
}

void STUB_qvo_view::OnUpdateDistribute(CCmdUI* pCmdUI)
{
    DRect page{};
    pCmdUI->Enable(DistributionPage(page) && cmd::fire(ctx, cmd::kind_query, MapShapeCommandId(pCmdUI->m_nID), &page));
}

void STUB_qvo_view::OnPasteSpecial()
{
    // Starting at 0 makes every early return pass the command on; the flag becomes 1 only if the
    // execute call reports success.
    consumed = 0;
    T_com_ptr_0<IDataObject> data;
    if (FAILED(OleGetClipboard(data.put())) || !data)
        return;
    IUnknown* unknown = data.get();
    if (!cmd::fire(ctx, 2, CodePasteSpecial, &unknown))
        return;
    consumed = cmd::fire(ctx, cmd::kind_execute, CodePasteSpecial, &unknown) ? 1 : 0;
}

void STUB_qvo_view::OnUpdatePasteSpecial(CCmdUI* pCmdUI)
{
    consumed = 0;
    T_com_ptr_0<IDataObject> data;
    if (FAILED(OleGetClipboard(data.put())) || !data)
        return;
    IUnknown* unknown = data.get();
    if (!cmd::fire(ctx, 2, CodePasteSpecial, &unknown))
        return;
    // From here the item belongs to the stub, so a refused query disables it instead of passing it
    // on.
    consumed = 1;
    pCmdUI->Enable(cmd::fire(ctx, cmd::kind_query, CodePasteSpecial, &unknown));
}

void STUB_qvo_view::OnUpdateFormatCommand(CCmdUI* pCmdUI)
{
    // Asks without an attribute set, whereas OnQueryFormatNotify asks about a particular one.
    pCmdUI->Enable(cmd::fire(ctx, cmd::kind_query, CodeFormat, nullptr));
}

void STUB_qvo_view::OnUpdateChangeShape(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(cmd::fire(ctx, cmd::kind_query, CodeChangeShape, nullptr));
}

void STUB_qvo_view::OnChangeShape(tagNMHDR* pNotify, LRESULT* pResult)
{
    // The shapes gallery's request names the new shape type; the command takes it by value.
    if (const auto* request = reinterpret_cast<const QVSHAPE_REQUEST*>(pNotify)) {
        const LONG type = request->nShapeType;
        cmd::fire(ctx, cmd::kind_execute, CodeChangeShape, const_cast<LONG*>(&type));
    }
    *pResult = 0;
}

namespace {
// The format command takes the caller's attribute set in a holder of its own.
TComPtr<IAttributeSet> FormatSet(const NMFORMAT* n)
{
    IAttributeSet* raw = nullptr;
    if (!n || !n->attributes ||
        FAILED(n->attributes->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&raw))) || !raw)
        return {};
    TComPtr<IAttributeSet> set(raw);
    // The holder has its own reference by now, so the one from QueryInterface is given back.
    raw->Release();
    return set;
}
} // namespace

void STUB_qvo_view::OnFormatNotify(tagNMHDR* pNotify, LRESULT* pResult)
{
    TComPtr<IAttributeSet> set = FormatSet(reinterpret_cast<NMFORMAT*>(pNotify));
    if (!set) {
        *pResult = 0;
        return;
    }
    // The command gets the address of the holder, not of the set, as it does in the query. Its
    // answer is not looked at: the result of 1 says that a set was there and the command was
    // fired.
    cmd::fire(ctx, cmd::kind_execute, CodeFormat, &set);
    *pResult = 1;
}

void STUB_qvo_view::OnQueryFormatNotify(tagNMHDR* pNotify, LRESULT* pResult)
{
    // An empty holder gives 0 without a query; otherwise the result is the command's own answer.
    TComPtr<IAttributeSet> set = FormatSet(reinterpret_cast<NMFORMAT*>(pNotify));
    *pResult = set && cmd::fire(ctx, cmd::kind_query, CodeFormat, &set) ? 1 : 0;
}
