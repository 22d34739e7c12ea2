// One node of a parsed HTML page: an element (tag name in upper case) or a text node
// ("<justtext>"), with the element's attributes and CSS properties.
#pragma once

#include "support/qvhtmlparse/Forward.h"

#include "platform/mfc/CString.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

inline namespace qvhtmlparse {

// The attributes and CSS properties of one element, names in lower case.
class CQVHTMLStyle {
public:
    // True and the value when the element carries that attribute or property; an unknown name
    // or a null pointer answers false and leaves value alone.
    bool GetPropW(LPCTSTR name, CString& value) const;

    // Later sets win: attributes, then tag rules, class rules and the inline style.
    void Set(const std::u16string& name, const std::u16string& value) { m_props[name] = value; }

private:
    std::map<std::u16string, std::u16string> m_props;
};

class CQVHTMLNode {
public:
    static constexpr const char16_t* TextTagName = u"<justtext>";

    int GetChildrenCount() const { return int(m_children.size()); }
    // Null for an index outside 0..count-1.
    CQVHTMLNode* GetChildNode(int index) const;
    bool IsTextNode() const { return m_text; }
    // Empty for an element.
    const CString& GetText() const { return m_content; }
    const CString& GetTagName() const { return m_tag; }
    // True when a TABLE element lies anywhere below this node.
    bool IsContainTable() const { return m_containsTable; }
    const CQVHTMLStyle& GetStyle() const { return m_style; }

private:
    friend class CQVParser;
    friend struct QVParserContext;
    bool m_text = false;
    bool m_containsTable = false;
    CString m_tag;
    CString m_content;
    std::u16string m_class;  // the class attribute, for the style sheet's class rules
    CQVHTMLStyle m_style;
    std::vector<std::unique_ptr<CQVHTMLNode>> m_children;
};

} // namespace qvhtmlparse
