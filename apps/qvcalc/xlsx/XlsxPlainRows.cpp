// Rows of plain cells read from their parsed nodes. A row or cell qualifies only where each of
// its attributes reads as the typed reading would read it (the same XML Schema readers), so
// that both give the same fields; anything else (a formula, inline text, an extension, another
// namespace's attribute, a value the typed reading would drop) sends the batch to the typed
// reading.
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"

#include "support/xmlbind/Numbers.h"

#include <atomic>
#include <iterator>

namespace xlsximport {
namespace {

using xmlbind::impl::A_attribute;
using xmlbind::impl::A_node;

constexpr std::u16string_view kMain = u"http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::atomic<bool> g_plainRows{true};

// Whether the node is the main namespace's element of that name; known keeps the name once
// found, for the batch's other nodes.
bool IsMain(const A_node& node, const xmlbind::impl::qname*& known, std::u16string_view local)
{
    const xmlbind::impl::qname* name = &node.name();
    if (name == known)
        return true;
    if (!xmlbind::impl::same_text(name->local, local) || !xmlbind::impl::same_text(name->uri, kMain))
        return false;
    known = name;
    return true;
}

bool ReadU32(std::u16string_view text, xmlbind::opt_u32& out)
{
    std::uint64_t v = 0;
    if (!xmlbind::read_unsigned(text, UINT32_MAX, v))
        return false;
    out = xmlbind::opt_u32(std::uint32_t(v));
    return true;
}

bool ReadBool(std::u16string_view text, bool& out)
{
    const std::u16string_view v = xmlbind::trim_xml_space(text);
    if (v == u"true" || v == u"1")
        out = true;
    else if (v == u"false" || v == u"0")
        out = false;
    else
        return false;
    return true;
}

// ST_CellType's literals in their order (exact, as an enumeration reads them).
constexpr std::u16string_view kCellTypes[] = {u"b", u"d", u"n", u"e", u"s", u"str", u"inlineStr"};

} // namespace

void SetPlainRowsForTesting(bool enabled)
{
    g_plainRows = enabled;
}

bool PlainRowsEnabled()
{
    return g_plainRows;
}

namespace {

// Whether the name is the main namespace's element of that name (a flat record's).
bool IsMain(const xmlbind::impl::qname* name, const xmlbind::impl::qname*& known, std::u16string_view local)
{
    if (name == known)
        return true;
    if (!xmlbind::impl::same_text(name->local, local) || !xmlbind::impl::same_text(name->uri, kMain))
        return false;
    known = name;
    return true;
}

// One attribute of a plain row, into its fields; false for one a plain row does not have.
bool RowAttribute(const xmlbind::impl::qname& name, std::u16string_view value, RowFields& out)
{
    if (!name.uri.empty())
        return false;
    const std::u16string_view local = name.local;
    bool ok = true;
    if (local == u"r")
        ok = ReadU32(value, out.r);
    else if (local == u"s")
        ok = ReadU32(value, out.s);
    else if (local == u"ht") {
        double ht = 0;
        ok = xmlbind::read_double(value, ht, true);
        out.ht = xmlbind::opt_double(ht);
    } else if (local == u"customFormat")
        ok = ReadBool(value, out.customFormat);
    else if (local == u"hidden")
        ok = ReadBool(value, out.hidden);
    else if (local == u"customHeight")
        ok = ReadBool(value, out.customHeight);
    // Read by the typed reading, taken by nothing that reads a row.
    else if (local != u"spans" && local != u"outlineLevel" && local != u"collapsed" && local != u"thickTop" &&
             local != u"thickBot" && local != u"ph")
        ok = false;
    return ok;
}

// One attribute of a plain cell, into its fields; false for one a plain cell does not have.
bool CellAttribute(const xmlbind::impl::qname& name, std::u16string_view value, CellFields& out)
{
    if (!name.uri.empty())
        return false;
    const std::u16string_view local = name.local;
    if (local == u"r") {
        out.hasR = true;
        out.r = value;
    } else if (local == u"s") {
        if (!ReadU32(value, out.s))
            return false;
    } else if (local == u"t") {
        std::uint32_t place = 0;
        for (std::uint32_t k = 0; k < std::size(kCellTypes) && !place; ++k)
            if (value == kCellTypes[k])
                place = k + 1;
        if (!place)
            return false;
        out.t = xmlbind::opt_u32(place);
    } else if (local != u"cm" && local != u"vm" && local != u"ph") {
        return false;
    }
    return true;
}

} // namespace

bool PlainRow(const A_node& row, PlainNames& names, RowFields& out)
{
    out = RowFields();
    if (!IsMain(row, names.row, u"row") || !row.text_view().empty())
        return false;
    const auto& attributes = row.attributes();
    for (std::uint32_t i = 0; i < attributes.count(); ++i) {
        const A_attribute& a = *attributes.item(i);
        if (!RowAttribute(a.name(), a.value(), out))
            return false;
    }
    out.cells = row.child_count();
    return true;
}

bool PlainCell(const A_node& c, PlainNames& names, CellFields& out)
{
    out = CellFields();
    if (!IsMain(c, names.c, u"c") || !c.text_view().empty() || c.child_count() > 1)
        return false;
    const auto& attributes = c.attributes();
    for (std::uint32_t i = 0; i < attributes.count(); ++i) {
        const A_attribute& a = *attributes.item(i);
        if (!CellAttribute(a.name(), a.value(), out))
            return false;
    }
    if (c.child_count() == 1) {
        const A_node& v = *c.child(0);
        // A value's "_xHHHH_" escapes are the typed reading's to undo.
        if (!IsMain(v, names.v, u"v") || v.child_count() || v.attributes().count() ||
            v.text_view().find(u"_x") != std::u16string_view::npos)
            return false;
        out.hasV = true;
        out.v = v.text_view();
    }
    return true;
}

bool PlainRows(const A_node& batch, PlainBatch& out)
{
    out.rows.clear();
    out.cells.clear();
    if (!g_plainRows)
        return false;
    PlainNames names;
    out.rows.resize(batch.child_count());
    for (std::uint32_t i = 0; i < batch.child_count(); ++i) {
        const A_node* r = batch.child(i);
        PlainBatch::Row& row = out.rows[i];
        if (!r || !PlainRow(*r, names, row.fields))
            return false;
        row.firstCell = out.cells.size();
        for (std::uint32_t k = 0; k < r->child_count(); ++k)
            if (!PlainCell(*r->child(k), names, out.cells.emplace_back()))
                return false;
    }
    return true;
}

// The same judgement over flat records (rows at depth 0, their cells at 1, values at 2): an
// element with children has no text there, and a leaf's text is its own.
bool PlainRows(const xmlbind::sax::flat_batch& batch, PlainBatch& out)
{
    out.rows.clear();
    out.cells.clear();
    if (!g_plainRows)
        return false;
    PlainNames names;
    const auto& elements = batch.elements;
    const auto attribute = [&batch](const xmlbind::sax::flat_element& e, std::uint32_t i) -> const xmlbind::sax::flat_attribute& {
        return batch.attributes[e.first_attribute + i];
    };
    std::size_t rows = 0;
    for (const xmlbind::sax::flat_element& e : elements)
        rows += e.depth == 0 ? 1 : 0;
    out.rows.resize(rows);
    out.cells.reserve(elements.size() / 2);
    std::size_t at = 0;
    for (std::size_t i = 0; i < rows; ++i) {
        const xmlbind::sax::flat_element& r = elements[at++];
        PlainBatch::Row& row = out.rows[i];
        row.fields = RowFields();
        if (r.depth != 0 || !IsMain(r.name, names.row, u"row") || !r.text.empty())
            return false;
        for (std::uint32_t k = 0; k < r.attributes; ++k)
            if (!RowAttribute(*attribute(r, k).name, attribute(r, k).value, row.fields))
                return false;
        row.fields.cells = r.children;
        row.firstCell = out.cells.size();
        for (std::uint32_t k = 0; k < r.children; ++k) {
            const xmlbind::sax::flat_element& c = elements[at++];
            CellFields& cell = out.cells.emplace_back();
            if (!IsMain(c.name, names.c, u"c") || !c.text.empty() || c.children > 1)
                return false;
            for (std::uint32_t n = 0; n < c.attributes; ++n)
                if (!CellAttribute(*attribute(c, n).name, attribute(c, n).value, cell))
                    return false;
            if (c.children == 1) {
                const xmlbind::sax::flat_element& v = elements[at++];
                // A value's "_xHHHH_" escapes are the typed reading's to undo.
                if (!IsMain(v.name, names.v, u"v") || v.children || v.attributes ||
                    v.text.find(u"_x") != std::u16string_view::npos)
                    return false;
                cell.hasV = true;
                cell.v = v.text;
            }
        }
    }
    return at == elements.size();
}

bool PlainRows(const A_node& batch)
{
    PlainBatch fields;
    return PlainRows(batch, fields);
}

} // namespace xlsximport
