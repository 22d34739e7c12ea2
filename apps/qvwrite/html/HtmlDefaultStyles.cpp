/*
 * Ties a fixed list of HTML style kinds to the document's own styles by name. Two tables in the
 * same order give each kind a font style name and a class name; Fill looks the names up and stores
 * indexes in m_entries. The indexes are positions in the style tables, so changing those tables
 * calls for another Fill.
 */
#include "apps/qvwrite/html/HtmlDefaultStyles.h"

#include "apps/qvwrite/document/WDocument.h"

#include <string_view>

namespace {

// Several kinds share a font style: entries 9, 10 and 16 all use Cite, yet have class names of
// their own.
constexpr const char16_t* kFontNames[CHtmlDefaultStyles::Count] = {
    u"(f) HTML Body",     u"(f) HTML Paragraph", u"(f) HTML Heading1",   u"(f) HTML Heading2",
    u"(f) HTML Heading3", u"(f) HTML Heading4",  u"(f) HTML Heading5",   u"(f) HTML Heading6",
    u"(f) HTML Preformatted", u"(f) HTML Cite",  u"(f) HTML Cite",       u"(f) HTML Hyperlink",
    u"(f) HTML Code",     u"(f) HTML Keyboard",  u"(f) HTML Typewriter", u"(f) HTML Typewriter",
    u"(f) HTML Cite"};

constexpr const char* kClassNames[CHtmlDefaultStyles::Count] = {
    ".HTMLBody",     ".HTMLParagraph",   ".HTMLHeading1", ".HTMLHeading2",  ".HTMLHeading3",  ".HTMLHeading4",
    ".HTMLHeading5", ".HTMLHeading6",    ".HTMLPreformatted", ".HTMLCite",  ".HTMLAddress",   ".HTMLHyperlink",
    ".HTMLCode",     ".HTMLKeyboard",    ".HTMLTypewriter", ".HTMLSample",  ".HTMLVariable"};

bool SameNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only a to z; other letters must match exactly.
        auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// The first match wins; -1 means none.
template <class Table>
INT FindByName(const Table& table, std::u16string_view name)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (SameNoCase(table[i].Name(), name))
            return INT(i);
    return -1;
}

} // namespace

CHtmlDefaultStyles::~CHtmlDefaultStyles() = default;

const char* CHtmlDefaultStyles::ClassName(int i)
{
    return i >= 0 && i < Count ? kClassNames[i] : "";
}

void CHtmlDefaultStyles::Fill()
{
    const INT paragraph = FindByName(m_document.paraStyles, u"(p) HTML Paragraph");
    for (int i = 0; i < Count; ++i) {
        m_entries[size_t(i)].font = FindByName(m_document.fontStyles, kFontNames[i]);
        // Entry 0, the body, takes paragraph style 0 without a lookup.
        m_entries[size_t(i)].para = i == 0 ? 0 : paragraph;
    }
}
