// Placement of a chart's movable elements: a layout object holds four reference values, its
// current rectangle and one rule byte per side; a layout manager also places its children from
// its own rectangle. Sides are 0 left, 1 top, 2 right, 3 bottom. Values are points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qvchart {

// Rule words of the chart's elements: every side proportional to and measured from the
// manager's same side; managers (legend, plot area) also lay out their own children.
inline constexpr uint32_t kTextLayoutRules = 0x01030507u;
inline constexpr uint32_t kManagerLayoutRules = 0x81838587u;

class CLayoutObject {
public:
    CLayoutObject() = default;
    virtual ~CLayoutObject();

    virtual void SetFlags(uint32_t rules);
    // Copies the rectangle, then calls OnRectChanged.
    virtual void SetRect(float left, float top, float right, float bottom);
    // -1.0 for a side outside 0-3.
    virtual double GetRect(int side) const;
    virtual double GetSpec(int side) const;
    // Nothing for a plain object; a manager takes the rectangle and places its children.
    virtual void Layout(float left, float top, float right, float bottom);
    virtual void OnRectChanged();

    void SetSpec(float left, float top, float right, float bottom);
    uint32_t Rules() const { return m_rules; }
    // The rule byte of a side (0-3).
    uint8_t RuleOf(int side) const { return uint8_t(m_rules >> (24 - 8 * side)); }

protected:
    float m_spec[4] = {0, 0, 0, 0};
    float m_rect[4] = {0, 0, 0, 0};
    uint32_t m_rules = 0;
};

class CLayoutManager : public CLayoutObject {
public:
    ~CLayoutManager() override;

    void Layout(float left, float top, float right, float bottom) override;
    // The children are borrowed: each belongs to the element that added it.
    void AddChild(CLayoutObject* child);
    void ClearChildren();
    // Takes one child out (its owner is deleting it); nothing when it is not a child.
    void RemoveChild(const CLayoutObject* child);
    void LayoutChildren();
    size_t ChildCount() const { return m_children.size(); }

private:
    float ComputeEdge(int side, const CLayoutObject& child);

    std::vector<CLayoutObject*> m_children;
    bool m_childIsManager = false;
};

} // namespace qvchart
