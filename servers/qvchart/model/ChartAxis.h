// The shared part of the category and value axes: the scale, tick marks, crossing rule, title
// and the building of the axis line with its ticks. Derived axes compute the scale and walk
// their ticks and labels.
#pragma once

#include "servers/qvchart/model/AxisScale.h"
#include "servers/qvchart/model/ChartBaseObject.h"
#include "servers/qvchart/model/ChartGridlines.h"
#include "servers/qvchart/model/ChartTextObject.h"

#include <memory>

#include <string>
#include <utility>
#include <vector>

namespace qvchart {

// State of one pass that places ticks and labels along an axis.
struct TickCursor {
    TickCursor(const CChartBaseObject& axis, bool rotatedAxis)
        : box{axis.left, axis.top, axis.right, axis.bottom}, start(rotatedAxis ? axis.left : axis.top),
          end(rotatedAxis ? axis.right : axis.bottom), position(start), rotated(rotatedAxis)
    {
    }
    float majorOffset = 0;
    float minorOffset = 0;
    int labelIndex = 0;
    int labelStep = 1;
    int labelWidth = 0;
    int labelHeight = 0;
    float box[4]; // the axis box: left, top, right, bottom
    float start;
    float end;
    float position;
    double value = 0; // the data value at the current position
    float tick[4] = {0, 0, 0, 0}; // x0, y0, x1, y1
    float labelBox[4] = {0, 0, 0, 0};
    bool rotated;
};

class CChartAxis : public CChartBaseObject {
public:
    explicit CChartAxis(CChartCore* chart);
    ~CChartAxis() override;

    // Clears the labels, computes the scale and builds the axis with its ticks.
    void Rebuild() override;
    void ReleaseDrawing() override;
    void MoveBy(float dLeft, float dTop, float dRight, float dBottom) override;

    // (width, height) of a label band.
    virtual std::pair<int, int> GetLabelExtent() = 0;
    // Releases the drawing and puts every automatic value back to "not chosen yet".
    virtual void ResetScale();
    virtual bool IsValueAxis() const = 0;

    // The gridlines' own attributes (kind 1 major, 2 minor), put over those they take from the
    // axis each time they are built: a part's gridlines keep their line where the axis has none.
    // Made on first asking (borrowed; null without a chart or for another kind).
    IAttributeSet* GridlineLook(int kind);

    // Null clears the has-title flag only.
    void SetTitle(const char16_t* text);
    bool HasTitle() const { return m_hasTitle; }
    // Set from a stored chart, whose axis titles keep no text.
    void SetHasTitleFlag(bool on) { m_hasTitle = on; }
    bool PersistFlag() const { return m_persistFlag; }
    void SetPersistFlag(bool on) { m_persistFlag = on; }
    const std::u16string& Title() const { return m_title; }

    CAxisScale& Scale() { return m_scale; }
    const CAxisScale& Scale() const { return m_scale; }
    bool Rotated() const { return m_rotated; }
    void SetRotated(bool rotated) { m_rotated = rotated; }
    float CrossingOffset() const { return m_crossingOffset; }
    void SetCrossingOffset(float offset) { m_crossingOffset = offset; }
    bool HasMajorGridlines() const { return m_hasMajorGridlines; }
    bool HasMinorGridlines() const { return m_hasMinorGridlines; }
    // Switching on builds the gridlines when missing; off deletes them. Both redraw.
    void SetHasMajorGridlines(bool on);
    void SetHasMinorGridlines(bool on);
    CChartGridlines* MajorGridlines() const { return m_majorGridlines.get(); }
    CChartGridlines* MinorGridlines() const { return m_minorGridlines.get(); }
    // A change of tick marks or crossing rebuilds the axis and redraws; an equal value does
    // nothing.
    void SetMajorTickMark(int mark);
    void SetMinorTickMark(int mark);
    void SetCrosses(int crosses);

    // The axis line, then its gridlines.
    virtual void DrawWithGridlines(IGraphics* graphics);
    // The gridlines alone: a plot draws them under its axis lines, which then show at the marks
    // where both fall.
    void DrawGridlines(IGraphics* graphics);
    void DrawAxisLine(IGraphics* graphics) { Draw(graphics); }
    virtual void DrawLabels(IGraphics* graphics);
    const std::vector<std::unique_ptr<CChartTitle>>& Labels() const { return m_labels; }

    virtual void ComputeScale() = 0;

protected:
    virtual void BuildAxis() = 0;
    // Places ticks and labels on the axis curve.
    virtual void DrawTicksAndLabels(ICurve2* curve);
    virtual void EnsureScale(TickCursor& cursor);
    virtual void AddLabel(TickCursor& cursor);
    virtual void PlaceMinorTick(TickCursor& cursor, float k, float step);
    virtual void ClearLabels();
    // Each label gets a set inheriting from the axis's, then is rebuilt.
    void ApplyLabelAttributes();
    virtual void SetLabelAttributes(int index, IAttributeSet* set);
    void BuildMajorGridlines();
    void BuildMinorGridlines();
    void BuildGridlines(std::unique_ptr<CChartGridlines>& slot, int kind);

    void UpdateCrossingOffset();
    // Turns the box into the axis line itself.
    void CollapseToAxisLine(bool horizontal);
    // A new curve with the axis line, then the ticks and labels.
    void BuildDrawing();
    void DrawMajorTick(TickCursor& cursor, ICurve2* curve);
    // At most one tick per point of the major interval; a step that cannot move ends the walk.
    void DrawMinorTicks(TickCursor& cursor, ICurve2* curve);
    void PlaceMinorTickVertical(TickCursor& cursor, float k, float step) const;
    void PlaceMinorTickHorizontal(TickCursor& cursor, float k, float step) const;
    void PlaceMajorTickVertical(TickCursor& cursor) const;
    void PlaceMajorTickHorizontal(TickCursor& cursor) const;
    std::u16string m_title;
    CAxisScale m_scale;
    float m_crossingOffset = 0;
    bool m_persistFlag = false;
    bool m_rotated = false;
    bool m_hasTitle = false;
    bool m_hasMajorGridlines = false;
    bool m_hasMinorGridlines = false;
    std::unique_ptr<CChartGridlines> m_majorGridlines;
    std::unique_ptr<CChartGridlines> m_minorGridlines;
    IAttributeSet* m_gridlineLook[2] = {}; // counted
    std::vector<std::unique_ptr<CChartTitle>> m_labels;
};

} // namespace qvchart
