/*
 * Looks up style properties and child nodes, answering false or null for a missing name or bad
 * index; returned children stay owned by their parent.
 */
#include "support/qvhtmlparse/QVHTMLNode.h"

inline namespace qvhtmlparse {

bool CQVHTMLStyle::GetPropW(LPCTSTR name, CString& value) const
{
    if (!name)
        return false;
    const auto it = m_props.find(name);
    if (it == m_props.end())
        return false;
    value = it->second.c_str();
    return true;
}

CQVHTMLNode* CQVHTMLNode::GetChildNode(int index) const
{
    if (index < 0 || index >= int(m_children.size()))
        return nullptr;
    return m_children[size_t(index)].get();
}

} // namespace qvhtmlparse
