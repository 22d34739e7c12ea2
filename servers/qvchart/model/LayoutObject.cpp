#include "servers/qvchart/model/LayoutObject.h"

#include <algorithm>

namespace qvchart {

CLayoutObject::~CLayoutObject() = default;

void CLayoutObject::SetFlags(uint32_t rules) { m_rules = rules; }

void CLayoutObject::SetRect(float left, float top, float right, float bottom)
{
    m_rect[0] = left;
    m_rect[1] = top;
    m_rect[2] = right;
    m_rect[3] = bottom;
    OnRectChanged();
}

double CLayoutObject::GetRect(int side) const { return side >= 0 && side < 4 ? double(m_rect[side]) : -1.0; }

double CLayoutObject::GetSpec(int side) const { return side >= 0 && side < 4 ? double(m_spec[side]) : -1.0; }

void CLayoutObject::Layout(float, float, float, float) {}

void CLayoutObject::OnRectChanged() {}

void CLayoutObject::SetSpec(float left, float top, float right, float bottom)
{
    m_spec[0] = left;
    m_spec[1] = top;
    m_spec[2] = right;
    m_spec[3] = bottom;
}

CLayoutManager::~CLayoutManager() = default;

void CLayoutManager::Layout(float left, float top, float right, float bottom)
{
    SetRect(left, top, right, bottom);
    LayoutChildren();
}

void CLayoutManager::AddChild(CLayoutObject* child)
{
    if (child)
        m_children.push_back(child);
}

void CLayoutManager::ClearChildren() { m_children.clear(); }

void CLayoutManager::RemoveChild(const CLayoutObject* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void CLayoutManager::LayoutChildren()
{
    for (CLayoutObject* child : m_children) {
        m_childIsManager = false;
        const float left = ComputeEdge(0, *child);
        const float top = ComputeEdge(1, *child);
        const float right = ComputeEdge(2, *child);
        const float bottom = ComputeEdge(3, *child);
        if (m_childIsManager)
            child->Layout(left, top, right, bottom);
        else
            child->SetRect(left, top, right, bottom);
        m_childIsManager = false;
    }
}

float CLayoutManager::ComputeEdge(int side, const CLayoutObject& child)
{
    const uint8_t rule = child.RuleOf(side);
    if (rule & 0x80)
        m_childIsManager = true;
    const int ref = (rule >> 1) & 3;
    const bool own = rule & 0x08;
    const double s = child.GetSpec(side);
    const CLayoutObject& base = own ? child : static_cast<const CLayoutObject&>(*this);
    const double r = base.GetRect(ref);
    double edge = r + s;
    if (rule & 0x01) {
        // An offset designed against the reference extent follows the current extent.
        const double refSpec = base.GetSpec(ref);
        if (refSpec != 0)
            edge = r + s * r / refSpec;
    }
    if (rule & 0x10) {
        const double limit = GetRect(side);
        edge = side < 2 ? std::max(edge, limit) : std::min(edge, limit);
    }
    return float(edge);
}

} // namespace qvchart
