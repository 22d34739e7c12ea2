// The document's selection of slides (the last selected is the current slide) and of objects
// on the current slide.
#pragma once

#include "apps/qvshow/doc/OrderIdCollection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/UndoCommand.h"
#include "platform/mfc/CmdTarget.h"

#include <memory>

class CPContextMenuInfo;
class CPDoc;
class CPSlide;
class CPSlideObject;
class IMP_commands_selection;
class IMP_commands_selection_objects_arrange;
class IMP_commands_selection_slide;
class IMP_commands_selection_transition;

class CPSelection : public CCmdTarget, public IPUndoCommandProvider {
public:
    // Flag bits of SelectSlide / DeselectObjects.
    enum : unsigned { kExtend = 1, kToggle = 2, kReplace = 4, kDeselect = 8, kNotify = 0x10000000 };
    enum : int { kUndoEdit = 1281, kUndoDrag = 1282, kUndoGroup = 1312, kUndoUngroup = 1313 };
    enum : UINT { kMenuSlide = 17107, kMenuNoSlide = 17108, kMenuObjects = 17113 };

    explicit CPSelection(CPDoc* doc);
    ~CPSelection() override;
    // Every selected object sees the message (their answers combined), then the first selected
    // slide, then the selection's command topics, then its own map.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    CPDoc* GetDocument() const { return m_doc; }
    // Null when no slide is selected.
    CPSlide* GetCurrentSlide() const;
    // Nothing for a null slide. Bit 4 empties the slide selection first, bit 8 removes the
    // slide; from 0x10000000 on notifies 256 with the slide's id.
    void SelectSlide(CPSlide* slide, unsigned flags);
    // From 0x10000000 on notifies 257.
    void DeselectObjects(unsigned flags);
    // Each selected slide removes itself with undo; the next (or last) slide becomes current.
    int DeleteSlides(unsigned flags);
    // Every selected slide gets the layout, as one undo step.
    int SetSlidesLayout(int layout);
    int GetSlideCount() const { return m_slides->GetCount(); }
    TOrderIdCollection<CPSlide>* GetSlides() const { return m_slides; }
    // Drops a slide that left the document.
    void Forget(CPSlide* slide);

    // ---- objects (all on the current slide) ----
    // -1 for an object of another slide; 1 already selected, 2 added.
    int AddObject(CPSlideObject* object);
    // -1 for another slide's object; 1 not selected, 2 removed.
    int RemoveObject(CPSlideObject* object);
    // Every selected object leaves its in-place editing or activation.
    void DeactivateObjects();
    int ClearObjects();
    int SelectOnlyObject(CPSlideObject* object);
    // Bit 2 toggles, 4 selects only this, 1 extends, 8 removes; from 0x10000000 on notifies 257.
    void SelectObject(CPSlideObject* object, unsigned flags);
    int GetObjectCount() const { return m_objects->GetCount(); }
    std::vector<CPSlideObject*> Objects() const;
    // Every selected object with an open in-place editor stores the editor's text; then 65538
    // is notified. Before a save and before a show, so nothing typed is left out.
    void CommitTextEdits();
    bool IsObjectIdSelected(int id) const { return m_objects->IndexOfId(id) >= 0; }
    // Every selected object deletes itself, as one undo step; nothing without a selection.
    int DeleteObjects(unsigned flags);
    // Each object moves by delta (an undo step each).
    void MoveObjectsBy(float delta, bool horizontal, bool notify);
    // The union of the selected boxes; false with nothing selected.
    bool GetObjectsBounds(CPRectF& out) const;
    // Every selected object takes the width (height), keeping its left (top) edge with keepEdge,
    // else its right (bottom) one; each object records its own step. A value that is not finite
    // changes nothing.
    void SetObjectsWidth(float width, bool keepEdge);
    void SetObjectsHeight(float height, bool keepEdge);
    // The first selected object's absolute width (height); 0 when none is selected.
    float GetFirstObjectWidth() const;
    float GetFirstObjectHeight() const;
    // A drag of every selected object by (dx, dy) as one undo step (1282); a drag that moved
    // nothing leaves no step. Answers whether anything moved.
    bool DragObjects(float dx, float dy);
    // Kinds 0-5: left, centre, right, top, middle, bottom; as one undo step.
    void AlignObjects(int kind, bool notify);
    void ArrangeObjects(int position);
    void NudgeShadows(float step, int direction, bool notify);
    void ToggleShadows(bool notify);
    bool CanGroup() const { return GetObjectCount() > 1; }
    bool CanUngroup() const;
    void GroupObjects();
    void UngroupObjects();
    int alignToSlide = 0;
    // Without selected objects menu 17107 (a slide selected) or 17108 (none); else 17113 with
    // every selected object's entries at position 4, then a separator. 0, or -1 when the
    // menu does not load.
    int BuildContextMenu(CPContextMenuInfo* info);

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    // Group and ungroup records empty the object selection.
    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Discard(CPUndoCommandData*) override { return true; }

private:
    CPUndoCommandData* OpenRecord(int commandId);
    CPDoc* m_doc;
    TOrderIdCollection<CPSlide>* m_slides; // one reference
    TOrderIdCollection<CPSlideObject>* m_objects; // one reference
    std::unique_ptr<IMP_commands_selection> m_commands;
    std::unique_ptr<IMP_commands_selection_objects_arrange> m_arrange;
    std::unique_ptr<IMP_commands_selection_slide> m_slideCommands;
    std::unique_ptr<IMP_commands_selection_transition> m_transitions;

public:
    IMP_commands_selection_transition* TransitionCommands() const { return m_transitions.get(); }
};
