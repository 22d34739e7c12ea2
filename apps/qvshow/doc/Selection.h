// The document's selection of slides (the last selected is the current slide) and of objects
// on the current slide.
#pragma once

#include "apps/qvshow/doc/OrderIdCollection.h"
#include "platform/mfc/CmdTarget.h"

class CPDoc;
class CPSlide;

class CPSelection : public CCmdTarget {
public:
    // Flag bits of SelectSlide / DeselectObjects.
    enum : unsigned { kReplace = 4, kDeselect = 8, kNotify = 0x10000000 };

    explicit CPSelection(CPDoc* doc);
    ~CPSelection() override;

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

private:
    CPDoc* m_doc;
    TOrderIdCollection<CPSlide>* m_slides; // one reference
};
