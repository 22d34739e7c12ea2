#include "apps/qvshow/doc/Selection.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"

CPSelection::CPSelection(CPDoc* doc) : m_doc(doc), m_slides(new TOrderIdCollection<CPSlide>) {}

CPSelection::~CPSelection() { m_slides->Release(); }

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
