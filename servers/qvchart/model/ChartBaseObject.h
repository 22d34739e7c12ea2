// The base of every chart element: an attribute set and one drawing of the drawing server, and
// the element's box in chart coordinates. Elements never paint; they build drawings.
#pragma once

#include "servers/qvchart/public/QVChart.h"

#include <memory>

namespace qvchart {

class CChartCore;

class CChartBaseObject {
public:
    explicit CChartBaseObject(CChartCore* chart) : m_chart(chart) {}
    virtual ~CChartBaseObject();
    CChartBaseObject(const CChartBaseObject&) = delete;
    CChartBaseObject& operator=(const CChartBaseObject&) = delete;

    // Nothing without a drawing.
    virtual void Draw(IGraphics* graphics);
    virtual void Rebuild() = 0;
    virtual void ReleaseDrawing();
    // Moves the drawing's box by the deltas and keeps the result as the element's box; nothing
    // without a drawing.
    virtual void MoveBy(float dLeft, float dTop, float dRight, float dBottom);
    // Gives the drawing the attribute set when both exist.
    virtual void ApplyAttributes();
    virtual bool HasGroupDrawing() const;

    // Borrowed pointers (null when absent).
    IAttributeSet* Attributes() const { return m_attributes; }
    IDrawing* Drawing() const { return m_drawing; }
    // Counted references are taken; null empties the slot.
    void SetAttributes(IAttributeSet* set);
    void SetDrawing(IDrawing* drawing);
    void SetBox(float left, float top, float right, float bottom);
    CChartCore* Chart() const { return m_chart; }
    // Expires when the element is destroyed: automation objects viewing it check it first.
    std::weak_ptr<const char> LifeToken() const { return m_life; }

    float left = 0, top = 0, right = 0, bottom = 0;

protected:
    IAttributeSet* m_attributes = nullptr;
    IDrawing* m_drawing = nullptr;
    CChartCore* m_chart;

private:
    std::shared_ptr<const char> m_life = std::make_shared<const char>('\0');
};

} // namespace qvchart
