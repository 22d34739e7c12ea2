/*
 * Builds a styled node tree from an HTML page. ReadFile checks and loads the file and hands its
 * bytes to ReadBytes, which decodes them, limits attributes, has libxml2 parse the text and copies
 * that tree into CQVHTMLNode objects. A QVParserContext collects style sheets and inline styles
 * during the copy, so rules can be applied only once it is complete. The new tree is stored last;
 * a read that fails leaves a reason in m_error, no tree, and throws.
 */
#include "support/qvhtmlparse/QVParser.h"

#include "support/qvhtmlparse/HtmlEncoding.h"

#include "platform/mfc/Exceptions.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace {

// Lets a unique_ptr own the document, so it is freed also when ReadBytes leaves by an exception.
struct DocFree {
    void operator()(xmlDoc* doc) const noexcept { xmlFreeDoc(doc); }
};

// libxml2 keeps its strings in UTF-8 and uses null for absent ones, which become empty here.
std::u16string FromXml(const xmlChar* s)
{
    return s ? qvwin::FromUtf8(reinterpret_cast<const char*>(s)) : std::u16string();
}

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

std::u16string Upper(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return s;
}

// Quotes are kept, so a quoted face name in a declaration reaches the style with its quotes.
std::u16string Trim(std::u16string_view s)
{
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == u' ' || s[a] == u'\t' || s[a] == u'\r' || s[a] == u'\n'))
        ++a;
    while (b > a && (s[b - 1] == u' ' || s[b - 1] == u'\t' || s[b - 1] == u'\r' || s[b - 1] == u'\n'))
        --b;
    return std::u16string(s.substr(a, b - a));
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Each start tag keeps its first `max` attributes; the rest are cut out before libxml2 reads
// the page, which compares every attribute of a tag with all those before it (an element with
// 100,000 attributes took minutes). Comments and the text of SCRIPT and STYLE are passed over
// as the parser passes over them. True when a tag lost attributes.
bool KeepFirstAttributes(std::string& page, size_t max)
{
    const size_t n = page.size();
    std::string out;
    size_t copied = 0; // page[copied, i) is still to be copied into out
    bool cut = false;
    // Setting bit 0x20 lowers ASCII letters and leaves "<" and "/" as they are, so this also
    // matches "</script" in any case.
    auto lowerAt = [&](size_t at, const char* word) {
        for (size_t k = 0; word[k]; ++k)
            if (at + k >= n || char(page[at + k] | 0x20) != word[k])
                return false;
        return true;
    };
    size_t i = 0;
    while (i < n) {
        const size_t lt = page.find('<', i);
        if (lt == std::string::npos)
            break;
        i = lt + 1;
        if (page.compare(lt, 4, "<!--") == 0) {
            const size_t end = page.find("-->", lt + 4);
            // An unclosed comment takes the rest of the page with it.
            i = end == std::string::npos ? n : end + 3;
            continue;
        }
        // End tags, "<!" and a bare "<" have no attributes to count; the scan goes on just after
        // the "<".
        if (i >= n || !IsLetter(page[i]))
            continue;
        const size_t nameStart = i;
        while (i < n && !IsSpace(page[i]) && page[i] != '>' && page[i] != '/')
            ++i;
        const bool script = i - nameStart == 6 && lowerAt(nameStart, "script");
        const bool raw = script || (i - nameStart == 5 && lowerAt(nameStart, "style"));
        size_t count = 0;
        while (i < n) {
            // A slash between attributes separates them just as a space does.
            while (i < n && (IsSpace(page[i]) || page[i] == '/'))
                ++i;
            if (i >= n || page[i] == '>')
                break;
            const size_t attrStart = i;
            while (i < n && !IsSpace(page[i]) && page[i] != '>' && page[i] != '/' && page[i] != '=')
                ++i;
            if (i == attrStart)
                ++i; // a lone '=' is an attribute name of its own to the parser
            // The look-ahead uses j, so that i stays at the end of the name when no "=" follows
            // and the next word counts as an attribute of its own.
            size_t j = i;
            while (j < n && IsSpace(page[j]))
                ++j;
            if (j < n && page[j] == '=') {
                ++j;
                while (j < n && IsSpace(page[j]))
                    ++j;
                if (j < n && (page[j] == '"' || page[j] == '\'')) {
                    // A quoted value may contain ">" and spaces, so only the same quote ends it;
                    // without one it runs to the end of the page.
                    const size_t close = page.find(page[j], j + 1);
                    i = close == std::string::npos ? n : close + 1;
                } else {
                    // A slash does not end an unquoted value, as in href=/a/b.
                    while (j < n && !IsSpace(page[j]) && page[j] != '>')
                        ++j;
                    i = j;
                }
            }
            // What lies before the surplus attribute is copied and the attribute itself skipped.
            // With max 2, "<p a=1 b=2 c=3 d=4>" becomes "<p a=1 b=2", the two spaces around the
            // cuts, and ">".
            if (++count > max) {
                out.append(page, copied, attrStart - copied);
                copied = i;
                cut = true;
            }
        }
        if (raw && i < n) {
            // The text up to the element's end tag is no markup.
            const char* endTag = script ? "</script" : "</style";
            size_t k = i;
            // Without this skip, a script's "a<b" would be taken for a tag and its text could be
            // cut. The search stops on the end tag itself, which the main loop then passes over.
            while ((k = page.find("</", k)) != std::string::npos && !lowerAt(k, endTag))
                k += 2;
            i = k == std::string::npos ? n : k;
        }
    }
    // The usual page is left untouched; out is needed only after a cut.
    if (!cut)
        return false;
    out.append(page, copied, std::string::npos);
    page = std::move(out);
    return true;
}

using Declarations = std::vector<std::pair<std::u16string, std::u16string>>;

// "name: value; ..." with names in lower case; "!important" is dropped.
Declarations ParseDeclarations(std::u16string_view text)
{
    Declarations out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(u';', at);
        if (end == std::u16string_view::npos)
            end = text.size();
        const std::u16string_view decl = text.substr(at, end - at);
        // The first colon splits, so the one inside "background: url(http:...)" stays in the
        // value.
        const size_t colon = decl.find(u':');
        if (colon != std::u16string_view::npos) {
            std::u16string name = Lower(Trim(decl.substr(0, colon)));
            std::u16string value = Trim(decl.substr(colon + 1));
            const size_t bang = value.find(u'!');
            if (bang != std::u16string::npos)
                value = Trim(std::u16string_view(value).substr(0, bang));
            // A declaration without a name is dropped, but one with an empty value is kept.
            if (!name.empty())
                out.emplace_back(std::move(name), std::move(value));
        }
        at = end + 1;
    }
    return out;
}

} // namespace

inline namespace qvhtmlparse {

// The parse's working state: style rules by tag and by class, and the inline styles, which win
// over every rule and so are applied last.
struct QVParserContext {
    // Each list holds the declarations of all matching rules in sheet order, so that a later one
    // overrides an earlier one when they are applied.
    std::map<std::u16string, Declarations> tagRules;   // upper-case tag
    std::map<std::u16string, Declarations> classRules; // "" + class, or "TAG.class"
    // The pointers are not owned; they stay valid because the nodes live on the heap and only
    // their unique_ptr moves.
    std::vector<std::pair<CQVHTMLNode*, std::u16string>> inlineStyles;
    std::u16string styleText;
    std::u16string base;
    std::string error;

    void AddRules(std::u16string text)
    {
        // Comments out first, then "selectors { declarations }" blocks.
        for (size_t c; (c = text.find(u"/*")) != std::u16string::npos;) {
            // An unclosed comment removes everything to the end of the text.
            const size_t e = text.find(u"*/", c + 2);
            text.erase(c, e == std::u16string::npos ? std::u16string::npos : e + 2 - c);
        }
        size_t at = 0;
        while (at < text.size()) {
            const size_t open = text.find(u'{', at);
            if (open == std::u16string::npos)
                break;
            const size_t close = text.find(u'}', open);
            const std::u16string selectors = text.substr(at, open - at);
            const Declarations decls = ParseDeclarations(
                std::u16string_view(text).substr(open + 1, (close == std::u16string::npos ? text.size() : close) - open - 1));
            // The same declarations go to every selector of the list: "H1, .note { color: red }"
            // adds them under "H1" and under ".note".
            size_t s = 0;
            while (s <= selectors.size()) {
                size_t comma = selectors.find(u',', s);
                if (comma == std::u16string::npos)
                    comma = selectors.size();
                AddSelector(Trim(std::u16string_view(selectors).substr(s, comma - s)), decls);
                s = comma + 1;
            }
            // A block without its closing brace runs to the end of the text, so nothing can follow
            // it.
            if (close == std::u16string::npos)
                break;
            at = close + 1;
        }
    }

    // Only simple selectors count: "TAG", ".class" and "TAG.class".
    void AddSelector(const std::u16string& selector, const Declarations& decls)
    {
        if (selector.empty() || selector.find_first_of(u" >+~:[#*") != std::u16string::npos)
            return;
        // Tags are folded to upper case and class names are not: "p.note" gets the key "P.note"
        // and ".note" stays ".note", the keys ApplyRules looks up. A second dot rules the selector
        // out.
        const size_t dot = selector.find(u'.');
        Declarations* target = nullptr;
        if (dot == std::u16string::npos)
            target = &tagRules[Upper(selector)];
        else if (selector.find(u'.', dot + 1) == std::u16string::npos)
            target = &classRules[Upper(selector.substr(0, dot)) + u"." + selector.substr(dot + 1)];
        if (target)
            target->insert(target->end(), decls.begin(), decls.end());
    }

    // Relies on Set overwriting: tag rules go in first, then ".class", then "TAG.class", and
    // inline styles last. With P { color: red }, .x { color: blue } and style="color: green", a P
    // of class x goes red, blue, green. Nodes do not depend on each other, so the order of the
    // walk does not matter.
    void ApplyRules(CQVHTMLNode& root)
    {
        std::vector<CQVHTMLNode*> stack{&root};
        while (!stack.empty()) {
            CQVHTMLNode* n = stack.back();
            stack.pop_back();
            for (auto& child : n->m_children)
                stack.push_back(child.get());
            if (n->IsTextNode())
                continue;
            const std::u16string tag(n->GetTagName().GetString());
            if (auto it = tagRules.find(tag); it != tagRules.end())
                for (const auto& [name, value] : it->second)
                    n->m_style.Set(name, value);
            if (n->m_class.empty())
                continue;
            for (const std::u16string& key : {u"." + n->m_class, tag + u"." + n->m_class})
                if (auto it = classRules.find(key); it != classRules.end())
                    for (const auto& [name, value] : it->second)
                        n->m_style.Set(name, value);
        }
        for (const auto& [node, text] : inlineStyles)
            for (const auto& [name, value] : ParseDeclarations(text))
                node->m_style.Set(name, value);
    }

    // libxml2's tree into ours with a loop; false when the page is nested deeper than maxDepth.
    bool Convert(xmlNode* top, CQVHTMLNode& root, int maxDepth)
    {
        struct Frame {
            xmlNode* next;
            CQVHTMLNode* parent;
            int depth;
        };
        // The root node is made by the caller, so the walk starts with its children at depth 1.
        std::vector<Frame> stack{{top->children, &root, 1}};
        std::vector<CQVHTMLNode*> path;
        while (!stack.empty()) {
            Frame& f = stack.back();
            xmlNode* n = f.next;
            if (!n) {
                stack.pop_back();
                continue;
            }
            // The frame is moved on and its fields copied before anything is pushed, because
            // growing the stack may move the frames and leave f dangling.
            f.next = n->next;
            CQVHTMLNode* parent = f.parent;
            const int depth = f.depth;
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                auto t = std::make_unique<CQVHTMLNode>();
                t->m_text = true;
                t->m_tag = CQVHTMLNode::TextTagName;
                t->m_content = FromXml(n->content).c_str();
                parent->m_children.push_back(std::move(t));
            } else if (n->type == XML_ELEMENT_NODE) {
                // With maxDepth 3, elements at depths 1 and 2 pass and one at depth 3 fails: three
                // levels counting the root. Text nodes are not limited.
                if (depth >= maxDepth) {
                    error = "the page is nested deeper than " + std::to_string(maxDepth) + " elements";
                    return false;
                }
                auto e = std::make_unique<CQVHTMLNode>();
                const std::u16string tag = Upper(FromXml(n->name));
                e->m_tag = tag.c_str();
                for (xmlAttr* a = n->properties; a; a = a->next) {
                    // libxml2 allocates this string for the caller, so it is copied and then freed
                    // for each attribute.
                    xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
                    const std::u16string name = Lower(FromXml(a->name));
                    std::u16string value = FromXml(v);
                    xmlFree(v);
                    if (name == u"style")
                        inlineStyles.emplace_back(e.get(), value);
                    else if (name == u"class")
                        e->m_class = Trim(value);
                    // Only the first BASE with a non-empty address counts.
                    if (tag == u"BASE" && name == u"href" && base.empty())
                        base = value;
                    // Attributes and CSS properties share one map, so a rule's width later
                    // replaces a WIDTH attribute.
                    e->m_style.Set(name, value);
                }
                // Sheets are joined in page order, which lets later ones win; the newline keeps
                // the end of one from running into the next.
                if (tag == u"STYLE")
                    for (xmlNode* c = n->children; c; c = c->next)
                        if (c->content)
                            styleText += FromXml(c->content) + u"\n";
                // The address is taken before the move empties e; the child frame needs it as
                // parent.
                CQVHTMLNode* raw = e.get();
                parent->m_children.push_back(std::move(e));
                // The pushed frame is handled before the remaining siblings, yet each parent still
                // receives its children in page order.
                if (n->children)
                    stack.push_back({n->children, raw, depth + 1});
            }
        }
        return true;
    }
};

CQVParser::CQVParser() = default;
CQVParser::~CQVParser() = default;

// Zero restores the default for that limit.
void CQVParser::SetLimitsForTesting(uint64_t maxBytes, int maxDepth)
{
    m_maxBytes = maxBytes ? maxBytes : DefaultMaxBytes;
    m_maxDepth = maxDepth ? maxDepth : DefaultMaxDepth;
}

void CQVParser::ReadFile(LPCTSTR path)
{
    // The old result goes first, so that a failed read does not leave the previous page's tree or
    // address behind.
    m_root.reset();
    m_url.Empty();
    if (!path)
        AfxThrowInvalidArgException();
    m_fileName = path;
    const std::filesystem::path file(qvwin::ToLinuxPath(path));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        m_error = "not a readable file";
        AfxThrowFileException(CFileException::fileNotFound, -1, path);
    }
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size > m_maxBytes) {
        m_error = ec ? "the file's size is unknown" : "the file is larger than " + std::to_string(m_maxBytes) + " bytes";
        AfxThrowFileException(CFileException::invalidFile, -1, path);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        m_error = "the file could not be read";
        AfxThrowFileException(CFileException::genericException, -1, path);
    }
    ReadBytes(bytes, path);
}

void CQVParser::ReadBytes(std::span<const uint8_t> bytes, LPCTSTR name)
{
    m_root.reset();
    m_url.Empty();
    m_error.clear();
    m_fileName = name ? name : u"";
    // The throw ends ReadBytes, so the code after a call to fail may rely on the condition having
    // been met.
    auto fail = [&](std::string reason) {
        m_error = std::move(reason);
        m_root.reset();
        AfxThrowFileException(CFileException::invalidFile, -1, name);
    };
    if (bytes.size() > m_maxBytes)
        fail("the file is larger than " + std::to_string(m_maxBytes) + " bytes");
    std::string utf8 = qvhtml::DecodeToUtf8(bytes, m_encoding);
    KeepFirstAttributes(utf8, MaxAttributes);
    // Tested after decoding, because the text can grow: byte 0x80 in Windows-1252 becomes three
    // bytes. libxml2 takes the length as an int.
    if (utf8.size() >= size_t(INT_MAX))
        fail("the page is too large");
    // Nothing from the network, no DTD, and the META charset is not obeyed again: the text is
    // UTF-8 by now.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC;
    std::unique_ptr<xmlDoc, DocFree> doc(htmlReadMemory(utf8.data(), int(utf8.size()), nullptr, "UTF-8", options));
    if (!doc) {
        if (utf8.find_first_not_of(" \t\r\n") == std::string::npos)
            return; // an empty page has no tree
        fail("the page could not be parsed");
    }
    xmlNode* top = xmlDocGetRootElement(doc.get());
    // A document without a root element is treated like an empty page: no tree and no exception.
    if (!top)
        return;
    QVParserContext context;
    auto root = std::make_unique<CQVHTMLNode>();
    root->m_tag = Upper(FromXml(top->name)).c_str();
    for (xmlAttr* a = top->properties; a; a = a->next) {
        xmlChar* v = xmlNodeListGetString(top->doc, a->children, 1);
        root->m_style.Set(Lower(FromXml(a->name)), FromXml(v));
        xmlFree(v);
    }
    if (!context.Convert(top, *root, m_maxDepth))
        fail(context.error);
    // All sheets have been collected by now, so a STYLE element at the end of the page also
    // reaches the nodes before it.
    context.AddRules(context.styleText);
    context.ApplyRules(*root);
    // Which nodes hold a table, bottom-up without recursion.
    std::vector<std::pair<CQVHTMLNode*, bool>> stack{{root.get(), false}};
    while (!stack.empty()) {
        // Copied out, since pop_back destroys the entry.
        auto [node, visited] = stack.back();
        stack.pop_back();
        if (!visited) {
            // The node goes back under its children and is seen again only when all of them are
            // done. For BODY > DIV > TABLE, DIV is marked by its child's tag and BODY by DIV's
            // flag; the TABLE itself stays unmarked unless it holds another.
            stack.push_back({node, true});
            for (auto& c : node->m_children)
                stack.push_back({c.get(), false});
            continue;
        }
        for (auto& c : node->m_children)
            if (c->m_containsTable || c->GetTagName() == u"TABLE")
                node->m_containsTable = true;
    }
    // Published only after every step that can fail has passed.
    m_url = context.base.c_str();
    m_root = std::move(root);
}

} // namespace qvhtmlparse
