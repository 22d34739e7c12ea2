// The document tree of the browser stand-in: elements and text parsed from HTML bytes by
// libxml2's HTML parser (no network, no entities beyond HTML's own, nesting capped), edited by
// scripts and hosts, and written back as HTML for layout.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qvhtml {

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct Node {
    enum class Kind { Document, Element, Text };
    Kind kind = Kind::Element;
    std::u16string tag; // lower case; empty for text and the document
    std::vector<std::pair<std::u16string, std::u16string>> attributes; // names lower case
    std::u16string text;                                                // text nodes
    std::weak_ptr<Node> parent;
    std::vector<NodePtr> children;
    // Form state that scripts change without touching the markup.
    bool checked = false;
    bool valueSet = false;
    std::u16string value;
    // The script object made for this node (not owned; cleared when that object goes).
    void* wrapper = nullptr;

    bool IsElement() const { return kind == Kind::Element; }
    // Null when missing.
    const std::u16string* Attribute(std::u16string_view name) const;
    void SetAttribute(std::u16string_view name, std::u16string_view value);
    std::u16string AttributeOr(std::u16string_view name, std::u16string_view fallback = {}) const;
};

// Elements nested deeper than this are cut off (their content is dropped).
inline constexpr int kMaxDepth = 256;

// Parses bytes as HTML (UTF-8 unless the page names another encoding). Never fails: empty or
// broken input gives a document with whatever could be read (at least html, head and body).
NodePtr ParseHtml(std::span<const uint8_t> bytes);
// Parses a fragment (innerHTML) into the children of a body and returns them.
std::vector<NodePtr> ParseFragment(std::u16string_view html);

// Depth-first over the elements below root (root itself excluded); stops when visit says false.
void ForEachElement(const NodePtr& root, const std::function<bool(const NodePtr&)>& visit);
NodePtr FindById(const NodePtr& root, std::u16string_view id);
// The first element with the tag (lower case) below root.
NodePtr FindTag(const NodePtr& root, std::u16string_view tag);
// The text of the node as innerText gives it: text nodes joined, scripts and styles left out.
std::u16string InnerText(const NodePtr& node);
// The children written as HTML, text and attribute values escaped.
std::u16string InnerHtml(const NodePtr& node);
// The whole document as HTML (UTF-8), each element with data-qvnode = its index in document
// order, so that layout boxes lead back to their nodes.
std::string SerializeForLayout(const NodePtr& document, std::vector<NodePtr>& byIndex);
void ReplaceChildren(const NodePtr& node, std::vector<NodePtr> children);
// Sets up input state from the markup (checked, value) for a fresh tree.
void InitFormState(const NodePtr& root);

std::u16string ToLower(std::u16string_view s);

} // namespace qvhtml
