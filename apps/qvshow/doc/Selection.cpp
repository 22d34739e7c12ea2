#include "apps/qvshow/doc/Selection.h"

#include "apps/qvshow/ui/SelectionCommands.h"
#include "apps/qvshow/ui/SlideCommands.h"
#include "apps/qvshow/ui/SmallControls.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/user/UserTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CPSelection::CPSelection(CPDoc* doc)
    : m_doc(doc), m_slides(new TOrderIdCollection<CPSlide>), m_objects(new TOrderIdCollection<CPSlideObject>),
      m_commands(std::make_unique<IMP_commands_selection>(this)),
      m_arrange(std::make_unique<IMP_commands_selection_objects_arrange>(this)),
      m_slideCommands(std::make_unique<IMP_commands_selection_slide>(this)),
      m_transitions(std::make_unique<IMP_commands_selection_transition>(this))
{
}

CPSelection::~CPSelection()
{
    m_objects->Release();
    m_slides->Release();
}

CPSlide* CPSelection::GetCurrentSlide() const { return m_slides->GetLast().get(); }

void CPSelection::SelectSlide(CPSlide* slide, unsigned flags)
{
    if (!slide)
        return;
    if (flags & kReplace)
        m_slides->RemoveAll();
    if (flags & kDeselect) {
        DeselectObjects(0);
        m_slides->Remove(slide);
    } else {
        // A slide chosen again becomes the current (last) one.
        m_slides->Remove(slide);
        m_slides->Add(slide);
        DeselectObjects(0);
    }
    if (flags >= kNotify)
        m_doc->Notify(CPDoc::kHintGoToSlide, slide->GetId());
}

void CPSelection::DeselectObjects(unsigned flags)
{
    ClearObjects();
    if (flags >= kNotify)
        m_doc->Notify(257, LPARAM(this));
}

int CPSelection::DeleteSlides(unsigned flags)
{
    if (m_slides->IsEmpty())
        return 0;
    DeselectObjects(0);
    CPSlideCollection* collection = m_doc->CurrentCollection();
    CPSlide* current = GetCurrentSlide();
    CPSmartPtr<CPSlide> candidate;
    if (current) {
        int index = collection->IndexOf(current);
        if (index >= 0)
            candidate = collection->GetAt(index + 1);
    }
    bool endMark = false;
    for (const CPSmartPtr<CPSlide>& slide : m_slides->Elements()) {
        CPSmartPtr<CPSlide> last = collection->GetLast();
        if (last && last->GetId() == slide->GetId())
            endMark = true;
        slide->RemoveWithUndo(0);
    }
    m_slides->RemoveAll();
    if (!collection->IsEmpty()) {
        CPSmartPtr<CPSlide> next = (!endMark && candidate) ? candidate : collection->GetLast();
        // The candidate may itself have been deleted.
        if (collection->IndexOf(next) < 0)
            next = collection->GetLast();
        next->Select(int(kReplace));
    }
    if (flags & 1)
        m_doc->Notify(CPDoc::kHintSlidesChanged, LPARAM(this));
    return 1;
}

int CPSelection::SetSlidesLayout(int layout)
{
    CPUndoCommandData* bracket = m_doc->AddUndoCommand(nullptr, 0, 1281, 1);
    for (const CPSmartPtr<CPSlide>& slide : m_slides->Elements())
        slide->ApplyLayout(layout);
    if (bracket)
        bracket->End();
    m_doc->Notify(65539, LPARAM(this));
    return 1;
}

void CPSelection::Forget(CPSlide* slide) { m_slides->Remove(slide); }

BOOL CPSelection::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    BOOL handled = FALSE;
    const std::vector<CPSlideObject*> objects = Objects();
    // A text change sent to several objects is one undo step.
    const UINT code = LOWORD(UINT(nCode));
    const bool textChange = nID == 1000 && HIWORD(UINT(nCode)) == WM_NOTIFY && objects.size() > 1 &&
                            (code == 1325 || code == 1327 || code == 1329 || code == 1331 || code == 1332);
    CPUndoCommandData* bracket = textChange ? OpenRecord(kUndoEdit) : nullptr;
    for (CPSlideObject* o : objects)
        handled |= o->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (bracket)
        handled ? bracket->End() : bracket->Cancel();
    if (handled)
        return TRUE;
    if (CPSmartPtr<CPSlide> first = m_slides->GetFirst(); first && first->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (m_commands->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) || m_arrange->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ||
        m_slideCommands->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) ||
        m_transitions->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CPSelection::CommitTextEdits()
{
    for (CPSlideObject* object : Objects())
        object->SaveEditorText();
    m_doc->Notify(65538, 0);
}

CPUndoCommandData* CPSelection::OpenRecord(int commandId) { return m_doc->AddUndoCommand(this, 0, commandId, 1); }

std::vector<CPSlideObject*> CPSelection::Objects() const
{
    std::vector<CPSlideObject*> out;
    for (const auto& o : m_objects->Elements())
        out.push_back(o.get());
    return out;
}

int CPSelection::AddObject(CPSlideObject* object)
{
    if (!object || object->GetSlide() != GetCurrentSlide())
        return -1;
    if (m_objects->IndexOf(object) >= 0)
        return 1;
    m_objects->Add(object);
    return 2;
}

int CPSelection::RemoveObject(CPSlideObject* object)
{
    if (!object || object->GetSlide() != GetCurrentSlide())
        return -1;
    return m_objects->Remove(object) == 0 ? 2 : 1;
}

void CPSelection::DeactivateObjects()
{
    for (CPSlideObject* o : Objects())
        o->Deactivate();
}

int CPSelection::ClearObjects()
{
    DeactivateObjects();
    m_objects->RemoveAll();
    return 2;
}

int CPSelection::SelectOnlyObject(CPSlideObject* object)
{
    ClearObjects();
    return AddObject(object) < 0 ? -1 : 2;
}

void CPSelection::SelectObject(CPSlideObject* object, unsigned flags)
{
    if (flags & kToggle) {
        if (AddObject(object) == 1)
            RemoveObject(object);
    } else if (flags & kReplace) {
        SelectOnlyObject(object);
    } else if (flags & kExtend) {
        DeactivateObjects();
        AddObject(object);
    } else if (flags & kDeselect) {
        RemoveObject(object);
    }
    if (flags >= kNotify)
        m_doc->Notify(257, LPARAM(this));
}

int CPSelection::DeleteObjects(unsigned flags)
{
    if (m_objects->IsEmpty())
        return 0;
    CPUndoCommandData* bracket = OpenRecord(kUndoEdit);
    if (flags & 1)
        m_doc->Notify(65545, LPARAM(this));
    const auto objects = m_objects->Elements();
    for (const auto& o : objects)
        o->RemoveWithUndo();
    m_objects->RemoveAll();
    if (bracket)
        bracket->End();
    if (flags & 1)
        m_doc->Notify(65542, LPARAM(this));
    return 1;
}

void CPSelection::MoveObjectsBy(float delta, bool horizontal, bool notify)
{
    for (CPSlideObject* o : Objects()) {
        CPRectF b;
        if (!o->GetBoundingRect(b))
            continue;
        qvshow::geom::OffsetRectF(b, horizontal ? CPPointF{delta, 0} : CPPointF{0, delta});
        o->SetBounds(b);
    }
    if (notify)
        m_doc->Notify(65538, 0);
}

void CPSelection::SetObjectsWidth(float width, bool keepEdge)
{
    for (CPSlideObject* o : Objects())
        o->SetWidth(width, keepEdge);
}

void CPSelection::SetObjectsHeight(float height, bool keepEdge)
{
    for (CPSlideObject* o : Objects())
        o->SetHeight(height, keepEdge);
}

float CPSelection::GetFirstObjectWidth() const
{
    const std::vector<CPSlideObject*> objects = Objects();
    CPRectF b{};
    return !objects.empty() && objects.front()->GetBoundingRect(b) ? std::fabs(b.right - b.left) : 0.f;
}

float CPSelection::GetFirstObjectHeight() const
{
    const std::vector<CPSlideObject*> objects = Objects();
    CPRectF b{};
    return !objects.empty() && objects.front()->GetBoundingRect(b) ? std::fabs(b.bottom - b.top) : 0.f;
}

bool CPSelection::GetObjectsBounds(CPRectF& out) const
{
    bool any = false;
    for (CPSlideObject* o : Objects()) {
        CPRectF b;
        if (!o->GetBoundingRect(b))
            continue;
        if (!any) {
            out = b;
            any = true;
            continue;
        }
        out.left = std::min(out.left, b.left);
        out.top = std::min(out.top, b.top);
        out.right = std::max(out.right, b.right);
        out.bottom = std::max(out.bottom, b.bottom);
    }
    return any;
}

void CPSelection::AlignObjects(int kind, bool notify)
{
    if (m_objects->IsEmpty() || kind < 0 || kind > 5)
        return;
    CPRectF ref;
    if (alignToSlide && !m_slides->IsEmpty())
        ref = m_doc->Settings().pageSetup.GetSlideRect();
    else if (!GetObjectsBounds(ref))
        return;
    CPUndoCommandData* bracket = OpenRecord(kUndoEdit);
    for (CPSlideObject* o : Objects()) {
        CPRectF b;
        if (!o->GetBoundingRect(b))
            continue;
        const float w = b.right - b.left, h = b.bottom - b.top;
        float x = b.left, y = b.top;
        switch (kind) {
        case 0: x = ref.left; break;
        case 1: x = ref.left + (ref.right - ref.left) / 2 - w / 2; break;
        case 2: x = ref.right - w; break;
        case 3: y = ref.top; break;
        case 4: y = ref.top + (ref.bottom - ref.top) / 2 - h / 2; break;
        default: y = ref.bottom - h; break;
        }
        o->SetBounds({x, y, x + w, y + h});
    }
    if (bracket)
        bracket->End();
    if (notify)
        m_doc->Notify(65538, 0);
}

void CPSelection::ArrangeObjects(int position)
{
    std::vector<CPSlideObject*> objects = Objects();
    auto z = [](CPSlideObject* o) {
        INT v = -1;
        if (!o->Drawing() || FAILED(o->Drawing()->get_Zorder(&v)))
            return -1;
        return int(v);
    };
    std::stable_sort(objects.begin(), objects.end(), [&](CPSlideObject* a, CPSlideObject* b) {
        return position < 1 ? z(a) > z(b) : z(a) < z(b);
    });
    for (CPSlideObject* o : objects)
        if (o->Drawing())
            o->Drawing()->put_Zorder(position);
    m_doc->Notify(65540, 0);
}

void CPSelection::NudgeShadows(float step, int direction, bool notify)
{
    if (step == 0 || !std::isfinite(step) || direction < 0 || direction > 3)
        return;
    CPUndoCommandData* bracket = OpenRecord(kUndoEdit);
    for (CPSlideObject* o : Objects()) {
        IAttributeSet* set = o->GetAttributeSet();
        if (!set)
            continue;
        const LONG offset = direction < 2 ? 518 : 517;
        const LONG second = direction < 2 ? 520 : 519;
        const float sign = (direction == 0 || direction == 2) ? -1.f : 1.f;
        auto readFloat = [&](LONG id, bool* present) {
            LONG_PTR raw = 0;
            *present = set->GetAttribute1(id, &raw) == S_OK;
            float f = 0;
            if (*present) {
                uint32_t bits = uint32_t(raw);
                std::memcpy(&f, &bits, sizeof f);
            }
            return f;
        };
        auto asValue = [](float f) {
            uint32_t bits;
            std::memcpy(&bits, &f, sizeof bits);
            return LONG_PTR(bits);
        };
        bool present = false, hasSecond = false;
        const float old = readFloat(offset, &present);
        readFloat(second, &hasSecond);
        set->Release();
        o->SetAttribute(574, 1);
        o->SetAttribute(offset, asValue(old + sign * step));
        if (hasSecond)
            o->SetAttribute(second, asValue(2 * (old + sign * step)));
    }
    if (bracket)
        bracket->End();
    if (notify)
        m_doc->Notify(65538, 0);
}

void CPSelection::ToggleShadows(bool notify)
{
    CPUndoCommandData* bracket = OpenRecord(kUndoEdit);
    for (CPSlideObject* o : Objects()) {
        IAttributeSet* set = o->GetAttributeSet();
        if (!set)
            continue;
        LONG_PTR v = -1;
        HRESULT hr = set->GetAttribute2(574, &v);
        set->Release();
        if (hr == S_OK && v == -1)
            continue;
        o->SetAttribute(574, hr == S_OK && v == 1 ? 0 : 1);
    }
    if (bracket)
        bracket->End();
    if (notify)
        m_doc->Notify(65538, 0);
}

bool CPSelection::CanUngroup() const
{
    if (GetObjectCount() != 1)
        return false;
    CPSlideObject* o = m_objects->GetFirst().get();
    LONG_PTR type = -1;
    return o->Drawing() && SUCCEEDED(o->Drawing()->GetType(&type)) && type == 0;
}

void CPSelection::GroupObjects()
{
    CPSlide* slide = GetCurrentSlide();
    if (!CanGroup() || !slide)
        return;
    CPUndoCommandData* r = OpenRecord(kUndoGroup);
    CPSlideObject* group = slide->Group(Objects());
    if (group) {
        ClearObjects();
        AddObject(group);
    }
    if (r)
        r->End();
    m_doc->Notify(257, 0);
}

void CPSelection::UngroupObjects()
{
    CPSlide* slide = GetCurrentSlide();
    if (!CanUngroup() || !slide)
        return;
    CPUndoCommandData* r = OpenRecord(kUndoUngroup);
    std::vector<CPSlideObject*> members = slide->Ungroup(m_objects->GetFirst().get());
    if (!members.empty()) {
        ClearObjects();
        for (CPSlideObject* m : members)
            AddObject(m);
    }
    m_doc->Notify(257, 0);
    if (r)
        r->End();
}

bool CPSelection::Undo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    if (record->GetCommandId() == kUndoGroup || record->GetCommandId() == kUndoUngroup)
        ClearObjects();
    return true;
}

bool CPSelection::Redo(CPUndoRedoContext* context, CPUndoCommandData* record) { return Undo(context, record); }

bool CPSelection::DragObjects(float dx, float dy)
{
    const std::vector<CPSlideObject*> objects = Objects();
    if (objects.empty())
        return false;
    for (CPSlideObject* o : objects)
        o->BeginTrack();
    for (CPSlideObject* o : objects)
        o->Track(dx, dy);
    CPUndoCommandData* bracket = OpenRecord(kUndoDrag);
    bool moved = false;
    for (CPSlideObject* o : objects)
        moved = o->EndTrack() || moved;
    if (bracket) {
        if (moved)
            bracket->End();
        else
            bracket->Cancel();
    }
    if (moved)
        m_doc->Notify(65538, 0);
    return moved;
}

int CPSelection::BuildContextMenu(CPContextMenuInfo* info)
{
    if (!info)
        return -1;
    const std::vector<CPSlideObject*> objects = Objects();
    if (objects.empty())
        return info->LoadMenu(GetSlideCount() > 0 ? kMenuSlide : kMenuNoSlide) ? 0 : -1;
    if (!info->LoadMenu(kMenuObjects))
        return -1;
    for (CPSlideObject* o : objects)
        o->FillContextMenu(*info, objects.size() > 1);
    info->InsertItems(4);
    return 0;
}
