/*
 * Builds, hands out and tears down a workbook's drawing context, which lives in the workbook's
 * drawing slot. GetDrawingHolder and GetDrawingContext make it on demand; CreateDrawingContext
 * runs Setup, stores the workbook pointer in the context and only then fills the slot. The
 * client-item factory, registered in the context's procedure pool, follows that pointer back to
 * the holder and lists each new item there. Reset is the common tear-down for a failed set-up,
 * DestroyDrawingContext and the destructor. The command list beside it is filled before a drawing
 * load and used up by one run.
 */
#include "apps/qvcalc/drawing/DrawingContext.h"

#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/LateBinding.h"
#include "libs/qvom/app/Exports.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvcore/app/ServerRegistration.h"

#include <algorithm>

CSBaseDGSIECmd::~CSBaseDGSIECmd() = default;

void CSDGSIECmdList::Push(std::unique_ptr<CSBaseDGSIECmd> command)
{
    // Null commands are dropped here, so RunAll can call each entry without a test.
    if (command)
        m_commands.insert(m_commands.begin(), std::move(command));
}

void CSDGSIECmdList::RunAll(const qvo::ctx::c_ctx& ctx, qvo::impex::I_node_map* map)
{
    // Moved to a local first, so a command that pushes another one while it runs does not disturb
    // the loop; the new one waits for the next run. Return codes are not looked at, so a command
    // that answers failure does not stop those after it.
    std::vector<std::unique_ptr<CSBaseDGSIECmd>> commands = std::move(m_commands);
    m_commands.clear();
    for (auto& c : commands)
        c->Execute(ctx, map);
}

CSDrawingContext::CSDrawingContext(CSWorkbook* owner) : workbook(owner) {}

CSDrawingContext::~CSDrawingContext()
{
    Reset();
}

qvo::result32 CSDrawingContext::Setup()
{
    using namespace qvo;
    // The root comes first because the bus, the styles and the exports below are all set up on it.
    ctx = ctx::c_ctx::root_at(ctx::level_document);
    bus = signals::create_bus(ctx);
    ctx.put_entity_at(ctx::level_document, ctx::keys::document_bus, bus);
    sty::setup(ctx);
    setup_late_binding(ctx, ctx::level_document);
    qvow_setup_late_binded_exports(ctx);
    // Only this result decides success. It is kept to the end, so the remaining steps run even
    // when it is a failure.
    const result32 registered = qvom_setup_late_binded_exports(ctx);
    // Items made by the drawing exchange or the commands are kept by this context.
    static const proc_desc createItem{names::shared_create_ole_client_item, u"creates a workbook's client item",
                                      reinterpret_cast<void*>(&calcdraw::CreateWorkbookClientItem)};
    // createItem is static, so the address given to the pool stays valid after Setup returns.
    if (TPtr<I_proc_pool> pool = proc_pool_of(ctx))
        pool->register_proc(ctx, &createItem);
    if (rsrc::I_mgr* mgr = rsrc::setup_mgr(ctx, ctx::level_document)) {
        // The new resolver comes with the caller's reference: the manager keeps its own.
        if (rsrc::I_resolve* resolver = rsrc::create_mfc_app_resolve()) {
            mgr->add_resolver(resolver);
            resolver->release();
        }
    }
    // Points to inches (16601) or to centimetres (16603), by the "Metric" setting.
    const bool inches = CSAppSettings::Get().metric != 0;
    // The second argument is a number cast to a string pointer, not the address of text. The
    // factors are 1/72 inch and 2.54/72 centimetre per point, so 72 points read as 1 or 2.54.
    setup_UI_units(ctx, reinterpret_cast<const WCHAR*>(static_cast<ULONG_PTR>(inches ? 16601 : 16603)),
                   inches ? 0.013888888888888888 : 0.035277777777777776);
    return registered;
}

// Usually runs twice, from DestroyDrawingContext and again from the destructor. Clearing the lists
// leaves the second pass no item to destroy again.
void CSDrawingContext::Reset()
{
    ctx = qvo::ctx::c_ctx::local();
    bus.reset();
    commands.Clear();
    // The items are no document's (the workbook's own items are its CSCntrItem list).
    for (qvo::zoo::ole::I_client_item* item : items)
        item->destroy();
    items.clear();
}

namespace calcdraw {

namespace {

// The sheet's drawing objects are placed in 96-dpi pixels, the item's extent is in points: a
// chart given its frame's pixels as points was laid out a third larger than its frame and then
// shrunk into it, texts and all.
constexpr double kPointsPerPixel = 72.0 / 96.0;

// Callers work in pixels although the names say pt; the base class keeps points. Both overrides
// must use the same factor: 96 pixels are stored as 72 points and read back as 96.
class CSheetClientItem : public qvo::zoo::ole::IMP_client_item {
public:
    CSheetClientItem() : IMP_client_item(nullptr) {}
    void set_extent_pt(const qvo::DPoint& size) override
    {
        IMP_client_item::set_extent_pt({size.x * kPointsPerPixel, size.y * kPointsPerPixel});
    }
    qvo::DPoint get_extent_pt() override
    {
        const qvo::DPoint size = IMP_client_item::get_extent_pt();
        return {size.x / kPointsPerPixel, size.y / kPointsPerPixel};
    }
};

} // namespace

qvo::zoo::ole::I_client_item* CreateWorkbookClientItem(qvo::ctx::c_ctx ctx)
{
    // The slot is read directly, not through GetDrawingHolder, so making an item never creates a
    // context.
    auto* workbook = static_cast<CSWorkbook*>(ctx.get<void*>(key_workbook, nullptr));
    CSDrawingContext* holder = workbook ? workbook->DrawingSlot().get() : nullptr;
    auto* item = new CSheetClientItem;
    if (holder)
        holder->items.push_back(item);
    return item;
}

void DiscardWorkbookClientItem(qvo::ctx::c_ctx ctx, qvo::zoo::ole::I_client_item* item)
{
    if (!item)
        return;
    auto* workbook = static_cast<CSWorkbook*>(ctx.get<void*>(key_workbook, nullptr));
    // The item leaves the list before it is destroyed; a pointer left behind would be destroyed a
    // second time by Reset.
    if (CSDrawingContext* holder = workbook ? workbook->DrawingSlot().get() : nullptr)
        holder->items.erase(std::remove(holder->items.begin(), holder->items.end(), item), holder->items.end());
    item->destroy();
}

bool DeactivateWorkbookItems(CSWorkbook& workbook)
{
    CSDrawingContext* holder = workbook.DrawingSlot().get();
    if (!holder)
        return false;
    bool any = false;
    // A copy: deactivation may change the list.
    const std::vector<qvo::zoo::ole::I_client_item*> items = holder->items;
    for (qvo::zoo::ole::I_client_item* item : items)
        if (item->is_ip_active(holder->ctx)) {
            item->deactivate(holder->ctx);
            any = true;
        }
    return any;
}

bool CreateDrawingContext(CSWorkbook& workbook)
{
    std::shared_ptr<CSDrawingContext>& slot = workbook.DrawingSlot();
    if (slot)
        return false;
    auto holder = std::make_shared<CSDrawingContext>(&workbook);
    // The slot is still empty here, so after a failure the next GetDrawingHolder call tries again.
    if (holder->Setup().is_failure()) {
        holder->Reset();
        return false;
    }
    holder->ctx.put_value_at<void*>(qvo::ctx::level_document, key_workbook, static_cast<void*>(&workbook));
    slot = std::move(holder);
    return true;
}

void DestroyDrawingContext(CSWorkbook& workbook)
{
    // Moving the pointer out empties the slot before Reset, so a lookup made during tear-down does
    // not find a half-dismantled holder. The reset below drops a holder that such a lookup may
    // have created.
    if (std::shared_ptr<CSDrawingContext> holder = std::move(workbook.DrawingSlot()))
        holder->Reset();
    workbook.DrawingSlot().reset();
}

CSDrawingContext* GetDrawingHolder(CSWorkbook& workbook)
{
    if (!workbook.DrawingSlot())
        CreateDrawingContext(workbook);
    return workbook.DrawingSlot().get();
}

qvo::ctx::c_ctx GetDrawingContext(CSWorkbook& workbook)
{
    CSDrawingContext* holder = GetDrawingHolder(workbook);
    return holder ? holder->ctx : qvo::ctx::c_ctx::local();
}

CSWorkbook* WorkbookOf(CSDoc& doc)
{
    return doc.GetWorkbookDocument();
}

void MarkAllScenesChanged(CSWorkbook& workbook, const qvo::ctx::c_ctx& ctx)
{
    for (int i = workbook.GetSheetCount() - 1; i >= 0; --i)
        if (CSDoc* sheet = workbook.GetSheet(i))
            if (STUB_sheet* stub = FindSheetStub(*sheet))
                stub->MarkSceneDirty(ctx);
}

bool RegisterDrawingServersIfMissing()
{
    // Shapes and their attribute sets, pictures and their surfaces, charts, and every other
    // class the framework makes.
    return QVRegisterServersIfMissing(QVCommonServerClasses());
}

} // namespace calcdraw
