/*
 * Keeps a chart element's box and counted references to its drawing and attribute set, and passes
 * drawing and moving on to the drawing. SetDrawing and SetAttributes take their own references,
 * and the destructor gives both back by passing null.
 */
#include "servers/qvchart/model/ChartBaseObject.h"

namespace qvchart {

CChartBaseObject::~CChartBaseObject()
{
    SetDrawing(nullptr);
    SetAttributes(nullptr);
}

void CChartBaseObject::Draw(IGraphics* graphics)
{
    if (m_drawing)
        m_drawing->Draw(graphics);
}

void CChartBaseObject::ReleaseDrawing() { SetDrawing(nullptr); }

void CChartBaseObject::MoveBy(float dLeft, float dTop, float dRight, float dBottom)
{
    if (!m_drawing)
        return;
    _tagAARect_i box{};
    // The move starts from the drawing's box, so left, top, right and bottom are overwritten even
    // where they differed from it.
    m_drawing->GetBox(&box);
    box.Xmin += dLeft;
    box.Ymin += dTop;
    box.Xmax += dRight;
    box.Ymax += dBottom;
    SetBox(box.Xmin, box.Ymin, box.Xmax, box.Ymax);
    m_drawing->SetBox(&box);
}

void CChartBaseObject::ApplyAttributes()
{
    if (m_attributes && m_drawing)
        m_drawing->SetAttributes(m_attributes);
}

bool CChartBaseObject::HasGroupDrawing() const
{
    if (!m_drawing)
        return false;
    IDrawingGroup* group = nullptr;
    if (FAILED(m_drawing->QueryInterface(IID_IDrawingGroup, reinterpret_cast<void**>(&group))) || !group)
        return false;
    group->Release();
    return true;
}

void CChartBaseObject::SetAttributes(IAttributeSet* set)
{
    // Counted before the old set is released, so assigning the set already held cannot destroy it.
    if (set)
        set->AddRef();
    if (m_attributes)
        m_attributes->Release();
    m_attributes = set;
}

void CChartBaseObject::SetDrawing(IDrawing* drawing)
{
    if (drawing)
        drawing->AddRef();
    if (m_drawing)
        m_drawing->Release();
    m_drawing = drawing;
}

void CChartBaseObject::SetBox(float l, float t, float r, float b)
{
    left = l;
    top = t;
    right = r;
    bottom = b;
}

} // namespace qvchart
