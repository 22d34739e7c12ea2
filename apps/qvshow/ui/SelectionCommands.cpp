#include "apps/qvshow/ui/SelectionCommands.h"
#include "apps/qvshow/ui/PresentationUtils.h"

#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/UndoCommand.h"
#include "apps/qvshow/ui/PropsHook.h"
#include "apps/qvshow/doc/Settings.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "support/graphics/public/DrawingTypes.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/ControlEdit.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr LPARAM kHintObjectsChanged = 0x10002;
constexpr LPARAM kHintOrderChanged = 0x10004;

void UpdateViews(CPSelection* selection, LPARAM hint)
{
    if (CPDoc* doc = selection->GetDocument())
        doc->UpdateAllViews(nullptr, hint);
}
} // namespace

// ---- objects ----

IMPLEMENT_DYNAMIC(IMP_commands_selection, IMP_commands_base)

BEGIN_MESSAGE_MAP(IMP_commands_selection, IMP_commands_base)
    ON_COMMAND(IMP_commands_selection::kCmdShadow, &IMP_commands_selection::OnShadow)
    ON_COMMAND_RANGE(IMP_commands_selection::kCmdShadowFirst, IMP_commands_selection::kCmdShadowLast,
                     &IMP_commands_selection::OnNudgeShadow)
    ON_COMMAND(42108, &IMP_commands_selection::OnNothing)
    ON_NOTIFY(IMP_commands_selection::kShapeGalleryChosen, IMP_commands_selection::kShapeGallery,
              &IMP_commands_selection::OnShapeGallery)
    ON_UPDATE_COMMAND_UI(42144, &IMP_commands_selection::OnUpdateObjects)
    ON_COMMAND_RANGE(42144, 42144, &IMP_commands_selection::OnObjectProperties)
    ON_COMMAND_RANGE(42313, 42313, &IMP_commands_selection::OnObjectProperties)
    ON_COMMAND_RANGE(42263, 42263, &IMP_commands_selection::OnObjectProperties)
    ON_COMMAND_RANGE(42290, 42290, &IMP_commands_selection::OnObjectProperties)
    ON_COMMAND_RANGE(42169, 42169, &IMP_commands_selection::OnObjectProperties)
    ON_COMMAND_RANGE(42267, 42267, &IMP_commands_selection::OnObjectProperties)
    ON_UPDATE_COMMAND_UI(42147, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42157, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42171, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42204, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI_RANGE(42206, 42210, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42263, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42265, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42267, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42290, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(42313, &IMP_commands_selection::OnUpdateObjects)
    ON_UPDATE_COMMAND_UI(57609, &IMP_commands_selection::OnUpdateSlides)
    ON_COMMAND(IMP_commands_selection::kCmdEditText, &IMP_commands_selection::OnEditText)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection::kCmdEditText, &IMP_commands_selection::OnUpdateEditText)
    ON_COMMAND(IMP_commands_selection::kCmdAddText, &IMP_commands_selection::OnAddText)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection::kCmdAddText, &IMP_commands_selection::OnUpdateObjects)
    ON_COMMAND(IMP_commands_selection::kCmdFitToPage, &IMP_commands_selection::OnFitToPage)
    ON_COMMAND(IMP_commands_selection::kCmdDeactivate, &IMP_commands_selection::OnDeactivate)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection::kCmdFitToPage, &IMP_commands_selection::OnUpdateObjects)
    ON_COMMAND(IMP_commands_selection::kCmdChartFormat, &IMP_commands_selection::OnChartFormat)
    ON_COMMAND(IMP_commands_selection::kCmdChartData, &IMP_commands_selection::OnChartData)
    ON_COMMAND(IMP_commands_selection::kCmdPageFX, &IMP_commands_selection::OnPageFX)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection::kCmdChartFormat, &IMP_commands_selection::OnUpdateObjectCommand)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection::kCmdChartData, &IMP_commands_selection::OnUpdateObjectCommand)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection::kCmdPageFX, &IMP_commands_selection::OnUpdateObjectCommand)
    ON_COMMAND_RANGE(IMP_commands_selection::kCmdConnectorFirst, IMP_commands_selection::kCmdConnectorLast,
                     &IMP_commands_selection::OnConnectorType)
    ON_UPDATE_COMMAND_UI_RANGE(IMP_commands_selection::kCmdConnectorFirst, IMP_commands_selection::kCmdConnectorLast,
                               &IMP_commands_selection::OnUpdateObjects)
    ON_NOTIFY(IMP_commands_selection::kQuerySelected, IMP_commands_selection::kTopicSelection,
              &IMP_commands_selection::OnQuerySelected)
    ON_NOTIFY(IMP_commands_selection::kPickerChanged, IMP_commands_selection::kPickerFill,
              &IMP_commands_selection::OnFillPreview)
    ON_NOTIFY(IMP_commands_selection::kPickerChanged, IMP_commands_selection::kPickerLine,
              &IMP_commands_selection::OnLinePreview)
    ON_NOTIFY(IMP_commands_selection::kPickerChanged, IMP_commands_selection::kPickerShadow,
              &IMP_commands_selection::OnShadowPreview)
    ON_NOTIFY(IMP_commands_selection::kGalleryApply, IMP_commands_selection::kTopicGallery,
              &IMP_commands_selection::OnGalleryApply)
    ON_NOTIFY(IMP_commands_selection::kGalleryQuery, IMP_commands_selection::kTopicGallery,
              &IMP_commands_selection::OnGalleryQuery)
    ON_NOTIFY(IMP_commands_selection::kGalleryPreview, IMP_commands_selection::kTopicGallery,
              &IMP_commands_selection::OnGalleryPreview)
END_MESSAGE_MAP()

IMP_commands_selection::~IMP_commands_selection() = default;

void IMP_commands_selection::OnShadow()
{
    if (m_selection->GetObjectCount() == 0)
        return;
    m_selection->ToggleShadows(false);
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection::OnNudgeShadow(UINT nID)
{
    if (m_selection->GetObjectCount() == 0)
        return;
    m_selection->NudgeShadows(1.0f, int(nID - kCmdShadowFirst), false);
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection::OnEditText()
{
    const std::vector<CPSlideObject*> objects = m_selection->Objects();
    if (!objects.empty())
        if (CPDoc* doc = m_selection->GetDocument())
            doc->Notify(kHintEditText, LPARAM(objects.front()));
}

void IMP_commands_selection::OnUpdateEditText(CCmdUI* pCmdUI)
{
    const std::vector<CPSlideObject*> objects = m_selection->Objects();
    bool enable = false;
    if (!objects.empty()) {
        CPSlideObject* first = objects.front();
        const LONG type = first->GetShapeType();
        // Text-effect shapes edit their text too.
        enable = first->GetText() != nullptr || qvshow::util::IsTextArtShapeType(type);
    }
    pCmdUI->Enable(enable);
}

void IMP_commands_selection::OnAddText()
{
    const std::vector<CPSlideObject*> objects = m_selection->Objects();
    if (objects.empty() || !objects.front()->ConvertToText())
        return;
    if (CPDoc* doc = m_selection->GetDocument())
        doc->Notify(kHintEditText, LPARAM(objects.front()));
}

void IMP_commands_selection::OnFitToPage()
{
    const std::vector<CPSlideObject*> objects = m_selection->Objects();
    if (!objects.empty())
        objects.front()->FitToPage();
}

namespace {
// The first selected embedded object that offers the command.
CPOleObject* OfferingObject(CPSelection* selection, UINT id)
{
    const std::vector<CPSlideObject*> objects = selection->Objects();
    if (objects.empty() || !objects.front()->GetOleObject())
        return nullptr;
    CPOleObject* ole = objects.front()->GetOleObject();
    const std::vector<UINT> offered = ole->ContextCommands(objects.size() > 1);
    return std::find(offered.begin(), offered.end(), id) != offered.end() ? ole : nullptr;
}
} // namespace

void IMP_commands_selection::OnObjectCommand(UINT nID)
{
    if (CPOleObject* ole = OfferingObject(m_selection, nID))
        ole->RunCommand(nID);
}

void IMP_commands_selection::OnUpdateObjectCommand(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(OfferingObject(m_selection, pCmdUI->m_nID) != nullptr);
}

void IMP_commands_selection::OnConnectorType(UINT nID)
{
    for (CPSlideObject* o : m_selection->Objects())
        o->SetConnectorType(LONG(nID - kCmdConnectorFirst));
}

void IMP_commands_selection::OnObjectProperties(UINT nID)
{
    const UINT page = nID == 42313 ? 2 : (nID == 42263 || nID == 42290) ? 5 : nID == 42169 ? 6 : nID == 42267 ? 8 : 0;
    CPShowPropsHook* hook = CPShowPropsHook::CreateObjectPropsHook(m_selection);
    if (!hook)
        return;
    hook->RunSheet(nullptr, page);
    hook->Delete();
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection::OnUpdateObjects(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection->GetObjectCount() > 0); }

void IMP_commands_selection::OnUpdateSlides(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection->GetSlideCount() > 0); }

void IMP_commands_selection::OnQuerySelected(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pNotify)
        *reinterpret_cast<BYTE*>(pNotify) = m_selection->GetObjectCount() > 0 ? 1 : 0;
    *pResult = 1;
}

void IMP_commands_selection::OnFillPreview(tagNMHDR* pNotify, LRESULT* pResult) { Preview(443, 385, pNotify, pResult); }
void IMP_commands_selection::OnLinePreview(tagNMHDR* pNotify, LRESULT* pResult) { Preview(508, 448, pNotify, pResult); }
void IMP_commands_selection::OnShadowPreview(tagNMHDR* pNotify, LRESULT* pResult) { Preview(574, 513, pNotify, pResult); }

void IMP_commands_selection::Save(const std::vector<LONG>& ids)
{
    m_saved.clear();
    for (CPSlideObject* o : m_selection->Objects()) {
        IAttributeSet* set = o->GetAttributeSet();
        for (LONG id : ids) {
            LONG_PTR value = 0;
            const bool present = set && set->GetAttribute1(id, &value) == S_OK;
            m_saved.push_back(Saved{CPSmartPtr<CPSlideObject>(o), id, present, value});
        }
        if (set)
            set->Release();
    }
}

void IMP_commands_selection::Restore(bool refresh)
{
    for (const Saved& s : m_saved) {
        IAttributeSet* set = s.object->GetAttributeSet();
        if (!set)
            continue;
        if (s.present)
            set->SetAttribute(s.id, s.value);
        else
            set->RemoveAttribute(s.id);
        set->Release();
    }
    if (refresh)
        UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection::Preview(LONG onId, LONG colorId, tagNMHDR* pNotify, LRESULT* pResult)
{
    const LONG color = pNotify ? reinterpret_cast<PColorNotify*>(pNotify)->color : -1;
    CPDoc* doc = m_selection->GetDocument();
    doc->SuspendUndo();
    auto apply = [&] {
        for (CPSlideObject* o : m_selection->Objects()) {
            o->SetAttribute(onId, 1);
            o->SetAttribute(colorId, color);
        }
        // The views paint the preview now; the model goes back right after.
        if (CPDoc* d = m_selection->GetDocument())
            d->UpdateAllViews(nullptr, kHintObjectsChanged);
    };
    if (m_noPreview) {
        Save(onId, colorId);
        m_noPreview = false;
        if (color != -1) {
            apply();
            Restore(false);
        }
    } else if (color == -1) {
        Restore(true);
        m_noPreview = true;
        m_saved.clear();
    } else {
        apply();
        Restore(false);
    }
    doc->ResumeUndo();
    *pResult = 1;
}

namespace {

// The set's own attributes with their values.
std::vector<std::pair<LONG, LONG_PTR>> OwnAttributes(IAttributeSet* set)
{
    std::vector<std::pair<LONG, LONG_PTR>> out;
    IUnknown* unknown = nullptr;
    if (!set || FAILED(set->_NewEnum(&unknown)) || !unknown)
        return out;
    IEnumAttributes* ids = nullptr;
    const HRESULT hr = unknown->QueryInterface(qvcom::uuid_of<IEnumAttributes>(), reinterpret_cast<void**>(&ids));
    unknown->Release();
    if (FAILED(hr) || !ids)
        return out;
    LONG id = 0;
    ULONG fetched = 0;
    while (ids->Next(1, &id, &fetched) == S_OK && fetched == 1) {
        LONG_PTR value = 0;
        if (set->GetAttribute1(id, &value) == S_OK)
            out.emplace_back(id, value);
    }
    ids->Release();
    return out;
}

QVATTRIBUTES_REQUEST* RequestOf(tagNMHDR* pNotify) { return reinterpret_cast<QVATTRIBUTES_REQUEST*>(pNotify); }

} // namespace

void IMP_commands_selection::ApplySet(IAttributeSet* set)
{
    const auto values = OwnAttributes(set);
    for (CPSlideObject* o : m_selection->Objects())
        for (const auto& [id, value] : values)
            o->SetAttribute(id, value);
}

void IMP_commands_selection::OnGalleryApply(tagNMHDR* pNotify, LRESULT* pResult)
{
    QVATTRIBUTES_REQUEST* request = RequestOf(pNotify);
    *pResult = 0;
    if (!request || !request->pSet)
        return;
    m_noPreview = true;
    if (m_selection->GetObjectCount() > 0) {
        CPDoc* doc = m_selection->GetDocument();
        CPUndoCommandData* bracket = doc->AddUndoCommand(m_selection, 0, CPSelection::kUndoEdit, 1);
        ApplySet(request->pSet);
        if (bracket)
            bracket->End();
        UpdateViews(m_selection, kHintObjectsChanged);
    }
    m_saved.clear();
    *pResult = 1;
}

void IMP_commands_selection::OnGalleryQuery(tagNMHDR* pNotify, LRESULT* pResult)
{
    QVATTRIBUTES_REQUEST* request = RequestOf(pNotify);
    *pResult = 0;
    if (!request || !request->pSet || m_selection->GetObjectCount() == 0 || !m_selection->GetCurrentSlide())
        return;
    // Each object's attributes with those it takes from its parents.
    for (CPSlideObject* o : m_selection->Objects())
        if (IAttributeSet* set = o->GetAttributeSet()) {
            request->pSet->Combine(set, 4);
            set->Release();
        }
    *pResult = 1;
}

void IMP_commands_selection::OnGalleryPreview(tagNMHDR* pNotify, LRESULT* pResult)
{
    QVATTRIBUTES_REQUEST* request = RequestOf(pNotify);
    *pResult = 0;
    if (!request)
        return;
    CPDoc* doc = m_selection->GetDocument();
    doc->SuspendUndo();
    if (request->bEndPreview) {
        Restore(true);
        m_saved.clear();
        m_noPreview = true;
    } else if (request->pSet) {
        std::vector<LONG> ids;
        for (const auto& [id, value] : OwnAttributes(request->pSet))
            ids.push_back(id);
        Save(ids);
        ApplySet(request->pSet);
        // The views paint the preview now; the model goes back right after.
        doc->UpdateAllViews(nullptr, kHintObjectsChanged);
        Restore(false);
    }
    doc->ResumeUndo();
    *pResult = 1;
}

void IMP_commands_selection::OnDeactivate() { m_selection->DeactivateObjects(); }

void IMP_commands_selection::OnShapeGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 0;
    if (!pNotify || m_selection->GetObjectCount() == 0)
        return;
    const LONG type = reinterpret_cast<const QVSHAPE_REQUEST*>(pNotify)->nShapeType;
    for (CPSlideObject* o : m_selection->Objects())
        o->SetShapeTypeWithUndo(type);
    UpdateViews(m_selection, kHintObjectsChanged);
}

// ---- arrangement ----

IMPLEMENT_DYNAMIC(IMP_commands_selection_objects_arrange, IMP_commands_base)

BEGIN_MESSAGE_MAP(IMP_commands_selection_objects_arrange, IMP_commands_base)
    ON_COMMAND(IMP_commands_selection_objects_arrange::kCmdGroup, &IMP_commands_selection_objects_arrange::OnGroup)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_objects_arrange::kCmdGroup, &IMP_commands_selection_objects_arrange::OnUpdateGroup)
    ON_COMMAND(IMP_commands_selection_objects_arrange::kCmdUngroup, &IMP_commands_selection_objects_arrange::OnUngroup)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_objects_arrange::kCmdUngroup, &IMP_commands_selection_objects_arrange::OnUpdateUngroup)
    ON_COMMAND(42032, &IMP_commands_selection_objects_arrange::OnToFront)
    ON_COMMAND(42034, &IMP_commands_selection_objects_arrange::OnToBack)
    ON_COMMAND(42072, &IMP_commands_selection_objects_arrange::OnForward)
    ON_COMMAND(42075, &IMP_commands_selection_objects_arrange::OnBackward)
    ON_UPDATE_COMMAND_UI(42106, &IMP_commands_selection_objects_arrange::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(42032, &IMP_commands_selection_objects_arrange::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(42034, &IMP_commands_selection_objects_arrange::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(42072, &IMP_commands_selection_objects_arrange::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(42075, &IMP_commands_selection_objects_arrange::OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(40391, &IMP_commands_selection_objects_arrange::OnUpdateAlways)
    ON_COMMAND_RANGE(IMP_commands_selection_objects_arrange::kCmdNudgeUp, IMP_commands_selection_objects_arrange::kCmdNudgeRight,
                     &IMP_commands_selection_objects_arrange::OnNudge)
    ON_UPDATE_COMMAND_UI_RANGE(IMP_commands_selection_objects_arrange::kCmdNudgeUp,
                               IMP_commands_selection_objects_arrange::kCmdNudgeRight,
                               &IMP_commands_selection_objects_arrange::OnUpdateObjects)
    ON_COMMAND(IMP_commands_selection_objects_arrange::kCmdDelete, &IMP_commands_selection_objects_arrange::OnDelete)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_objects_arrange::kCmdDelete, &IMP_commands_selection_objects_arrange::OnUpdateObjects)
    ON_COMMAND_RANGE(IMP_commands_selection_objects_arrange::kCmdAlignFirst, IMP_commands_selection_objects_arrange::kCmdAlignLast,
                     &IMP_commands_selection_objects_arrange::OnAlign)
    ON_COMMAND_RANGE(IMP_commands_selection_objects_arrange::kCmdDistributeH,
                     IMP_commands_selection_objects_arrange::kCmdDistributeV,
                     &IMP_commands_selection_objects_arrange::OnDistribute)
    ON_UPDATE_COMMAND_UI_RANGE(IMP_commands_selection_objects_arrange::kCmdAlignFirst,
                               IMP_commands_selection_objects_arrange::kCmdDistributeV,
                               &IMP_commands_selection_objects_arrange::OnUpdateAlign)
    ON_COMMAND(IMP_commands_selection_objects_arrange::kCmdRelativeToSlide,
               &IMP_commands_selection_objects_arrange::OnRelativeToSlide)
    ON_UPDATE_COMMAND_UI(IMP_commands_selection_objects_arrange::kCmdRelativeToSlide,
                         &IMP_commands_selection_objects_arrange::OnUpdateRelativeToSlide)
    ON_NOTIFY_RANGE(IMP_commands_selection_objects_arrange::kEditEntered, IMP_commands_selection_objects_arrange::kCmdWidthBox,
                    IMP_commands_selection_objects_arrange::kCmdHeightBox, &IMP_commands_selection_objects_arrange::OnSizeEntered)
    ON_NOTIFY_RANGE(IMP_commands_selection_objects_arrange::kSpinUp, IMP_commands_selection_objects_arrange::kCmdWidthBox,
                    IMP_commands_selection_objects_arrange::kCmdHeightBox, &IMP_commands_selection_objects_arrange::OnSizeStepped)
    ON_NOTIFY_RANGE(IMP_commands_selection_objects_arrange::kSpinDown, IMP_commands_selection_objects_arrange::kCmdWidthBox,
                    IMP_commands_selection_objects_arrange::kCmdHeightBox, &IMP_commands_selection_objects_arrange::OnSizeStepped)
    ON_UPDATE_COMMAND_UI_RANGE(IMP_commands_selection_objects_arrange::kCmdWidthBox,
                               IMP_commands_selection_objects_arrange::kCmdHeightBox,
                               &IMP_commands_selection_objects_arrange::OnUpdateSizeBox)
END_MESSAGE_MAP()

IMP_commands_selection_objects_arrange::~IMP_commands_selection_objects_arrange() = default;

void IMP_commands_selection_objects_arrange::OnGroup()
{
    if (!m_selection->CanGroup())
        return;
    m_selection->GroupObjects();
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnUpdateGroup(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection->CanGroup()); }

void IMP_commands_selection_objects_arrange::OnUngroup()
{
    if (!m_selection->CanUngroup())
        return;
    m_selection->UngroupObjects();
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnUpdateUngroup(CCmdUI* pCmdUI) { pCmdUI->Enable(m_selection->CanUngroup()); }

void IMP_commands_selection_objects_arrange::OnOrder(UINT nID)
{
    // 42032 to the front, 42034 to the back, 42072 one forward, 42075 one back.
    const int step = nID == 42032 ? 2 : nID == 42034 ? -2 : nID == 42072 ? 1 : -1;
    if (m_selection->GetObjectCount() == 0)
        return;
    m_selection->ArrangeObjects(step);
    UpdateViews(m_selection, kHintOrderChanged);
}

void IMP_commands_selection_objects_arrange::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void IMP_commands_selection_objects_arrange::OnNudge(UINT nID)
{
    if (m_selection->GetObjectCount() == 0)
        return;
    const bool horizontal = nID >= kCmdNudgeUp + 2;
    const float delta = (nID == kCmdNudgeUp || nID == kCmdNudgeUp + 2) ? -5.0f : 5.0f;
    m_selection->MoveObjectsBy(delta, horizontal, false);
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnUpdateObjects(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_selection->GetObjectCount() > 0);
}

void IMP_commands_selection_objects_arrange::OnDelete()
{
    if (m_selection->GetObjectCount() == 0)
        return;
    m_selection->DeleteObjects(1);
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnAlign(UINT nID)
{
    m_selection->AlignObjects(int(nID - kCmdAlignFirst), false);
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnDistribute(UINT nID) { Distribute(nID == kCmdDistributeH); }

void IMP_commands_selection_objects_arrange::Distribute(bool horizontal)
{
    std::vector<std::pair<CPSlideObject*, CPRectF>> items;
    for (CPSlideObject* o : m_selection->Objects()) {
        CPRectF b;
        if (o->GetBoundingRect(b))
            items.emplace_back(o, b);
    }
    CPDoc* doc = m_selection->GetDocument();
    CPRectF ref;
    if (m_selection->alignToSlide && m_selection->GetSlideCount() > 0)
        ref = doc->Settings().pageSetup.GetSlideRect();
    else if (!m_selection->GetObjectsBounds(ref))
        return;
    const size_t n = items.size();
    if (n == 0 || (n < 2 && !m_selection->alignToSlide))
        return;
    auto lo = [&](const CPRectF& r) { return horizontal ? r.left : r.top; };
    auto hi = [&](const CPRectF& r) { return horizontal ? r.right : r.bottom; };
    const float span = hi(ref) - lo(ref);
    float total = 0;
    for (const auto& item : items)
        total += hi(item.second) - lo(item.second);
    std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return lo(a.second) < lo(b.second); });
    CPUndoCommandData* bracket = doc->AddUndoCommand(m_selection, 0, CPSelection::kUndoEdit, 1);
    float at = lo(ref);
    const bool gaps = total < span;
    // With one object the overlap has no pair to spread over: it goes to the reference's start.
    const float g = gaps ? (span - total) / float(n + 1) : (n > 1 ? (total - span) / float(n - 1) : 0.0f);
    for (auto& [object, box] : items) {
        if (gaps)
            at += g;
        const float size = hi(box) - lo(box);
        CPRectF moved = box;
        if (horizontal) {
            moved.left = at;
            moved.right = at + size;
        } else {
            moved.top = at;
            moved.bottom = at + size;
        }
        object->SetBounds(moved);
        at += size - (gaps ? 0.0f : g);
    }
    if (bracket)
        bracket->End();
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnUpdateAlign(CCmdUI* pCmdUI)
{
    const int count = m_selection->GetObjectCount();
    pCmdUI->Enable(count >= 2 || (count >= 1 && m_selection->alignToSlide));
}

void IMP_commands_selection_objects_arrange::OnRelativeToSlide()
{
    m_selection->alignToSlide = m_selection->alignToSlide ? 0 : 1;
}

void IMP_commands_selection_objects_arrange::OnUpdateRelativeToSlide(CCmdUI* pCmdUI)
{
    pCmdUI->SetCheck(m_selection->alignToSlide ? 1 : 0);
}

namespace {
CXTPControlEdit* SizeEditOf(tagNMHDR* pNotify)
{
    return pNotify ? dynamic_cast<CXTPControlEdit*>(reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl) : nullptr;
}

bool MetricDisplay() { return CPGlobalSettings::Instance().usMeasure == 0; }

UINT DisplayUnitId() { return MetricDisplay() ? CPShowPropsHook::kUnitCentimetres : CPShowPropsHook::kUnitInches; }

// Points in the display unit: empty for 0, else inches or centimetres with the unit's text.
CString FormatSize(double points)
{
    if (points == 0)
        return CString(u"");
    WCHAR text[1024] = {};
    const double inches = points / 72.0;
    QVComDlgUtils::FormatOutput(text, 1024, MetricDisplay() ? inches * 2.54 : inches, DisplayUnitId());
    return CString(text);
}
} // namespace

void IMP_commands_selection_objects_arrange::ApplySize(UINT nID, double points)
{
    double& last = nID == kCmdWidthBox ? m_lastWidth : m_lastHeight;
    if (points == 0)
        points = last;
    // Nothing entered yet, or a size no object can take.
    if (!(points > 0) || !std::isfinite(points) || m_selection->GetObjectCount() == 0)
        return;
    if (nID == kCmdWidthBox)
        m_selection->SetObjectsWidth(float(points), true);
    else
        m_selection->SetObjectsHeight(float(points), true);
    last = points;
    UpdateViews(m_selection, kHintObjectsChanged);
}

void IMP_commands_selection_objects_arrange::OnSizeEntered(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    CXTPControlEdit* edit = SizeEditOf(pNotify);
    if (!edit)
        return;
    CString unit;
    if (!unit.LoadString(DisplayUnitId()))
        unit = MetricDisplay() ? u" cm" : u"\"";
    ApplySize(nID, QVComDlgUtils::ParseNumber(edit->GetEditText().GetString(), unit.Trim().GetString()));
}

void IMP_commands_selection_objects_arrange::OnSizeStepped(UINT nID, tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    CXTPControlEdit* edit = SizeEditOf(pNotify);
    if (!edit)
        return;
    double value = QVComDlgUtils::ParseNumber(edit->GetEditText().GetString(), nullptr);
    if (value == 0)
        value = nID == kCmdWidthBox ? m_lastWidth : m_lastHeight;
    ApplySize(nID, value + reinterpret_cast<NMXTPUPDOWN*>(pNotify)->iDelta);
    edit->SetEditText(FormatSize(nID == kCmdWidthBox ? m_lastWidth : m_lastHeight));
}

void IMP_commands_selection_objects_arrange::OnUpdateSizeBox(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* edit = dynamic_cast<CXTPControlEdit*>(CXTPControl::FromUI(pCmdUI));
    if (!edit || edit->HasFocus())
        return;
    const bool width = pCmdUI->m_nID == kCmdWidthBox;
    edit->SetEditText(FormatSize(width ? m_selection->GetFirstObjectWidth() : m_selection->GetFirstObjectHeight()));
}
