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

bool PlainRow(const A_node& row, PlainNames& names, RowFields& out)
{
    out = RowFields();
    if (!IsMain(row, names.row, u"row") || !row.text_view().empty())
        return false;
    const auto& attributes = row.attributes();
    for (std::uint32_t i = 0; i < attributes.count(); ++i) {
        const A_attribute& a = *attributes.item(i);
        if (!a.name().uri.empty())
            return false;
        const std::u16string_view local = a.name().local, value = a.value();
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
        if (!ok)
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
        if (!a.name().uri.empty())
            return false;
        const std::u16string_view local = a.name().local, value = a.value();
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

bool PlainRows(const A_node& batch)
{
    PlainBatch fields;
    return PlainRows(batch, fields);
}

} // namespace xlsximport
