// Every text of a chart (titles, axis titles, legend entries, axis labels): a rectangle shape
// of the drawing server carrying the text as attribute 128, with optional font fitting.
#pragma once

#include "servers/qvchart/model/ChartBaseObject.h"
#include "servers/qvchart/model/LayoutObject.h"

#include <memory>
#include <string>

namespace qvchart {

// Attribute numbers of chart texts.
enum ChartTextAttribute : LONG {
    kAttrRotation = 4,
    kAttrText = 128,
    kAttrWrap = 133,
    kAttrTextAngle = 395,
    kAttrFilled = 443,
    kAttrLineColor = 448,
    kAttrLineWeight = 459,
    kAttrLineDrawn = 508,
    kAttrFontSize = 1100,
    kAttrFontWeight = 1104,
    kAttrUnderline = 1106,
    kAttrFaceName = 1113,
    kAttrTextColor = 1114,
    kAttrHorizontalAlign = 1115,
    kAttrVerticalAlign = 1116,
    kAttrLargestFontSize = 20003,
};

// Points the chart's canvas draws a text in from each side of its box (canvas/ChartText.cpp).
inline constexpr float kTextDrawInset = 4.0f;

// The bits of a float as an attribute value.
LONG_PTR FloatAttribute(float value);

class CChartTextObject : public CChartBaseObject, public CLayoutObject {
public:
    explicit CChartTextObject(CChartCore* chart);
    ~CChartTextObject() override;

    // Draws the text at its fitted size; a text that fits at no size is not drawn.
    void Draw(IGraphics* graphics) override;
    void Rebuild() override;
    // Ignores the deltas; refits the font to the drawing's box when auto-size is on.
    void MoveBy(float dLeft, float dTop, float dRight, float dBottom) override;
    virtual void Refresh();

    // Keeps a copy (null: no text); the drawing's attribute 128 follows at once, so it never
    // points at a freed text.
    void SetTitleText(const char16_t* text);
    // Null when there is no text.
    const char16_t* Text() const { return m_text ? m_text->c_str() : nullptr; }
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    // Points kept clear at the box's left and right when the text is fitted to it (the box
    // itself is unchanged).
    void SetFitInset(float points) { m_fitInset = points; }
    // Points the text is drawn in from the side it starts at (a left- or right-aligned text),
    // kept clear at the other side when it is fitted, so that it ends inside the box.
    void SetFitLead(float points) { m_fitLead = points; }
    bool PersistFlag() const { return m_persistFlag; }
    void SetPersistFlag(bool on) { m_persistFlag = on; }

protected:
    // Rebuild's shared part; true when it made the attribute set.
    bool RebuildText();
    // Sets attribute 1100 to the size fitted to the drawing's box and returns it.
    int FitToBox();
    void PublishText();

    bool m_autoSize = true;
    float m_fitInset = 0;
    float m_fitLead = 0;
    bool m_persistFlag = false;
    std::unique_ptr<std::u16string> m_text;
};

class CChartTitle : public CChartTextObject {
public:
    explicit CChartTitle(CChartCore* chart) : CChartTextObject(chart) {}
    ~CChartTitle() override;
    void Rebuild() override;
    // Copies the box to the drawing and the text to attribute 128; no fitting.
    void Refresh() override;
};

} // namespace qvchart
