/*
 * Keeps the document's font, paragraph, named and list styles in four tables whose entries are
 * referred to by index. Runs and paragraphs point either at a direct style or at a named one,
 * which in turn points at a font and a paragraph entry; list fields point at list styles. New
 * entries pass through AddStyle, which reuses, overwrites or renames, and overwriting goes on to
 * the update methods that bring the text's layout up to date. Deleting clears an entry's name and
 * lets CompactStyleTables drop it and renumber the references, so an index kept across a deletion
 * may no longer fit.
 */
#include "apps/qvwrite/document/StyleTables.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"

#include <algorithm>

// The whole array is cleared first and at most 31 units are copied, so the terminator always
// stays. The view must not point into this same name, which is gone before the copy starts.
void StyleHead::SetName(std::u16string_view s)
{
    std::fill(std::begin(name), std::end(name), u'\0');
    std::copy_n(s.begin(), std::min<size_t>(s.size(), 31), name);
}

namespace {

// The view need not end in a NUL, which lstrcmpiW requires, so it is copied into a string first.
bool SameName(const StyleHead& a, std::u16string_view b)
{
    return lstrcmpiW(a.name, std::u16string(b).c_str()) == 0;
}

// These overloads compare values only; name, type and code play no part. The mode matters just for
// paragraph styles, where 1 sets the second argument of IsEqual.
bool Equal(const FontStyleEntry& a, const FontStyleEntry& b, int) { return a.value.IsEqual(b.value); }
bool Equal(const ParaStyleEntry& a, const ParaStyleEntry& b, int mode) { return a.value.IsEqual(b.value, mode == 1); }
bool Equal(const NamedStyleEntry& a, const NamedStyleEntry& b, int) { return a.font == b.font && a.para == b.para; }
bool Equal(const ListStyleEntry& a, const ListStyleEntry& b, int) { return a.value.IsEqual(b.value); }

// Unnamed entries are skipped, so an empty name finds nothing. With several entries of one name
// the lowest index wins.
template <class Entry>
int FindByName(const std::vector<Entry>& table, std::u16string_view name)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name[0] && SameName(table[i], name))
            return int(i);
    return -1;
}

// Find or add by the rules shared by all four tables.
template <class Entry, class Update>
int AddStyle(CWDocument& doc, std::vector<Entry>& table, const Entry& entry, BOOL rename, Update update)
{
    // Unnamed entries are told apart by value alone: an equal unnamed one is reused, otherwise the
    // entry is appended. Neither case touches the modified flag.
    if (!entry.name[0]) {
        for (size_t i = 0; i < table.size(); ++i)
            if (!table[i].name[0] && Equal(table[i], entry, 1))
                return int(i);
        table.push_back(entry);
        return int(table.size() - 1);
    }
    const int found = FindByName(table, entry.Name());
    // Same name and equal value give the existing entry back unchanged, even if type or code
    // differ.
    if (found >= 0 && Equal(table[size_t(found)], entry, 0))
        return found;
    doc.SetModifiedFlag(TRUE);
    if (found < 0) {
        table.push_back(entry);
        return int(table.size() - 1);
    }
    // Overwriting in place keeps the index, so everything that refers to the style takes on the
    // new value.
    if (!rename) {
        update(entry, found);
        return found;
    }
    // If "Title" exists with another value, "Title_1", "Title_2" and so on are tried. The first
    // free name is taken, but a numbered entry that already has this value is reused, so adding
    // the same style again does not pile up copies.
    for (int n = 1;; ++n) {
        CString candidate;
        candidate.Format(u"%s_%d", entry.name, n);
        const int at = FindByName(table, std::u16string_view(candidate.GetString()));
        if (at >= 0) {
            if (Equal(table[size_t(at)], entry, 1))
                return at;
            continue;
        }
        Entry added = entry;
        added.SetName(candidate.GetString());
        // The renamed copy does not keep the type and code that came with the original name.
        added.type = 0;
        added.code = 0;
        table.push_back(added);
        return int(table.size() - 1);
    }
}

void CopyHead(StyleHead& to, const StyleHead& from)
{
    to.SetName(from.name);
    to.type = from.type;
    to.code = from.code;
}

} // namespace

// The lambda sends the overwrite case to UpdateFontStyle, so the text using the style is laid out
// again; the other three methods follow the same pattern.
int CWDocument::AddFontStyle(const FontStyleEntry& e, BOOL rename)
{
    return AddStyle(*this, fontStyles, e, rename, [&](const FontStyleEntry& x, int i) { UpdateFontStyle(x, i); });
}
int CWDocument::AddParaStyle(const ParaStyleEntry& e, BOOL rename)
{
    return AddStyle(*this, paraStyles, e, rename, [&](const ParaStyleEntry& x, int i) { UpdateParaStyle(x, i); });
}
int CWDocument::AddNamedStyle(const NamedStyleEntry& e, BOOL rename)
{
    return AddStyle(*this, namedStyles, e, rename, [&](const NamedStyleEntry& x, int i) { UpdateNamedStyle(x, i); });
}
int CWDocument::AddListStyle(const ListStyleEntry& e, BOOL rename)
{
    return AddStyle(*this, listStyles, e, rename, [&](const ListStyleEntry& x, int i) { UpdateListStyle(x, i); });
}

// The entry has no name, so only unnamed entries can match. A named style with the same font value
// is not reused, and later changes to that style do not reach text using this index.
int CWDocument::FindOrAddFontStyle(const GFontStyle& value)
{
    FontStyleEntry e;
    e.value = value;
    return AddFontStyle(e, FALSE);
}

int CWDocument::FindOrAddParaStyle(const GParaStyle& value)
{
    ParaStyleEntry e;
    e.value = value;
    return AddParaStyle(e, FALSE);
}

namespace {

// Marks every line range whose run or paragraph uses the changed entry for layout.
void MarkUsers(CWDocument& doc, bool paragraphsTable, bool namedOnly, int index)
{
    // The flags choose the table that index belongs to: both false for fonts, paragraphsTable for
    // paragraph styles, namedOnly for named styles.
    for (int b = 0; b < doc.GetBodyCount(); ++b) {
        CTextBody* body = doc.GetBody(b);
        bool any = false;
        if (!paragraphsTable) {
            for (int r = 0; r + 1 < body->charRuns.GetCount(); ++r) {
                const CharRun& run = body->charRuns[r];
                // A change reaches text through named styles as well. If named style 3 has font 7,
                // a run with named style 3 counts as a user of font 7. In the named-only mode -2
                // stands for directly styled runs, which no valid index equals.
                const int effective = run.named ? (namedOnly ? run.style : doc.NamedStyleAt(run.style).font)
                                                : (namedOnly ? -2 : run.style);
                if (effective == index && (!namedOnly || run.named))
                    any = true;
            }
        }
        for (int p = 0; p + 1 < body->paragraphs.GetCount(); ++p) {
            const ParaRecord& para = body->paragraphs[p];
            // For a font change the runs above have settled the matter, so paragraphs are not
            // looked at.
            if (!paragraphsTable && !namedOnly)
                break;
            const int effective = para.named ? (namedOnly ? para.style : doc.NamedStyleAt(para.style).para)
                                             : (namedOnly ? -2 : para.style);
            if (effective == index && (!namedOnly || para.named))
                any = true;
        }
        // One user is enough to mark the whole body. UpdateLayout then runs for every body, marked
        // or not.
        if (any)
            body->MarkAllForLayout();
        body->UpdateLayout(TRUE);
    }
}

} // namespace

// Equality has to be tested before the value is overwritten. The head is copied in any case, but a
// change of name, type or code alone ends there without a new layout.
void CWDocument::UpdateFontStyle(const FontStyleEntry& e, int index)
{
    if (index < 0 || index >= int(fontStyles.size()))
        return;
    FontStyleEntry& to = fontStyles[size_t(index)];
    const bool same = to.value.IsEqual(e.value);
    CopyHead(to, e);
    to.value = e.value;
    if (same)
        return;
    SetModifiedFlag(TRUE);
    MarkUsers(*this, false, false, index);
}

void CWDocument::UpdateParaStyle(const ParaStyleEntry& e, int index)
{
    if (index < 0 || index >= int(paraStyles.size()))
        return;
    ParaStyleEntry& to = paraStyles[size_t(index)];
    const bool same = to.value.IsEqual(e.value, TRUE);
    CopyHead(to, e);
    to.value = e.value;
    if (same)
        return;
    SetModifiedFlag(TRUE);
    MarkUsers(*this, true, false, index);
}

void CWDocument::UpdateNamedStyle(const NamedStyleEntry& e, int index)
{
    if (index < 0 || index >= int(namedStyles.size()))
        return;
    NamedStyleEntry& to = namedStyles[size_t(index)];
    const bool same = to.font == e.font && to.para == e.para;
    CopyHead(to, e);
    to.font = e.font;
    to.para = e.para;
    if (same)
        return;
    SetModifiedFlag(TRUE);
    MarkUsers(*this, false, true, index);
}

// List users are not searched for: after a change of value every body simply updates its layout.
void CWDocument::UpdateListStyle(const ListStyleEntry& e, int index)
{
    if (index < 0 || index >= int(listStyles.size()))
        return;
    ListStyleEntry& to = listStyles[size_t(index)];
    const bool same = to.value.IsEqual(e.value);
    CopyHead(to, e);
    to.value = e.value;
    if (same)
        return;
    SetModifiedFlag(TRUE);
    for (CTextBody* b : bodies)
        b->UpdateLayout(TRUE);
}

// The built-in names come from string resources, so an entry is recognised by its present name and
// not by its position. A string that fails to load is passed over.
BOOL CWDocument::IsBuiltInNamedStyle(int index) const
{
    if (index < 0 || index >= int(namedStyles.size()))
        return FALSE;
    for (UINT id : {14784u, 14785u, 14786u}) {
        CString s;
        if (s.LoadString(id) && SameName(namedStyles[size_t(index)], std::u16string_view(s.GetString())))
            return TRUE;
    }
    return FALSE;
}

// A bad index falls back to entry 0, so the table must hold at least one entry. ParaStyleAt and
// NamedStyleAt work the same way.
const GFontStyle& CWDocument::FontStyleAt(int index) const
{
    if (index < 0 || index >= int(fontStyles.size()))
        index = 0;
    return fontStyles[size_t(index)].value;
}

const GParaStyle& CWDocument::ParaStyleAt(int index) const
{
    if (index < 0 || index >= int(paraStyles.size()))
        index = 0;
    return paraStyles[size_t(index)].value;
}

const NamedStyleEntry& CWDocument::NamedStyleAt(int index) const
{
    if (index < 0 || index >= int(namedStyles.size()))
        index = 0;
    return namedStyles[size_t(index)];
}

// Text that used the style is first switched to the style's own font and paragraph entries as
// direct styles, so it keeps its formatting. Only then is the entry given up.
BOOL CWDocument::DeleteNamedStyle(int index)
{
    if (index < 0 || index >= int(namedStyles.size()))
        return FALSE;
    const NamedStyleEntry& named = namedStyles[size_t(index)];
    for (CTextBody* b : bodies) {
        for (int r = 0; r + 1 < b->charRuns.GetCount(); ++r)
            if (b->charRuns[r].named && b->charRuns[r].style == index)
                b->charRuns[r] = CharRun{b->charRuns[r].start, SHORT(named.font), 0};
        // A named style may have no paragraph style, para being -1; its paragraphs then get direct
        // style 0.
        for (int p = 0; p + 1 < b->paragraphs.GetCount(); ++p)
            if (b->paragraphs[p].named && b->paragraphs[p].style == index)
                b->paragraphs[p] = ParaRecord{b->paragraphs[p].firstLine, SHORT(std::max(named.para, 0)), 0};
    }
    // Without a name and without users the entry qualifies for removal. The reference taken above
    // must not be used after the compaction, which moves entries.
    namedStyles[size_t(index)].name[0] = 0;
    CompactStyleTables();
    SetModifiedFlag(TRUE);
    return TRUE;
}

// Indices up to 11, negative ones included, are refused with a message, so 12 is the first that
// can go. Unlike a named style, a list style still used by a field is refused too and not
// replaced.
BOOL CWDocument::DeleteListStyle(int index)
{
    if (index <= 11) {
        AfxMessageBox(14627);
        return FALSE;
    }
    if (index >= int(listStyles.size()))
        return FALSE;
    for (CTextBody* b : bodies)
        for (int i = 0; i < b->fields.GetCount(); ++i)
            if (b->fields[i]->m_nKind == GField::List && b->fields[i]->GetListStyle() == index) {
                AfxMessageBox(14628);
                return FALSE;
            }
    listStyles[size_t(index)].name[0] = 0;
    CompactStyleTables();
    SetModifiedFlag(TRUE);
    return TRUE;
}

// Runs in three steps: mark what is in use, close the gaps in each table, then renumber the
// references. Marking must be complete before the first table shrinks, since it works with the old
// indices.
void CWDocument::CompactStyleTables()
{
    std::vector<bool> usedFont(fontStyles.size()), usedPara(paraStyles.size()), usedNamed(namedStyles.size()),
        usedList(listStyles.size());
    // Indices outside the table, such as a para of -1, are ignored.
    auto mark = [](std::vector<bool>& used, int i) {
        if (i >= 0 && i < int(used.size()))
            used[size_t(i)] = true;
    };
    for (CTextBody* b : bodies) {
        for (int r = 0; r + 1 < b->charRuns.GetCount(); ++r)
            mark(b->charRuns[r].named ? usedNamed : usedFont, b->charRuns[r].style);
        for (int p = 0; p + 1 < b->paragraphs.GetCount(); ++p)
            mark(b->paragraphs[p].named ? usedNamed : usedPara, b->paragraphs[p].style);
        for (int i = 0; i < b->fields.GetCount(); ++i)
            if (b->fields[i]->m_nKind == GField::List)
                mark(usedList, b->fields[i]->GetListStyle());
    }
    // A style with a name stays even when no text uses it, so the font and paragraph entries it
    // points to must stay as well.
    for (const NamedStyleEntry& n : namedStyles)
        if (n.name[0]) {
            mark(usedFont, n.font);
            mark(usedPara, n.para);
        }
    // For each old index, how many entries before it were removed.
    auto compact = [](auto& table, const std::vector<bool>& used) {
        // If entries 1 and 3 of five are dropped, the counts are 0, 0, 1, 1, 2 and then 2 for the
        // end. Old index 4 becomes 4 - 2 = 2.
        std::vector<int> removedBefore(table.size() + 1, 0);
        int removed = 0;
        size_t to = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            removedBefore[i] = removed;
            // Only an entry that is both unused and unnamed goes; either a user or a name keeps
            // it.
            if (!used[i] && !table[i].name[0]) {
                ++removed;
                continue;
            }
            if (to != i)
                table[to] = table[i];
            ++to;
        }
        removedBefore[table.size()] = removed;
        table.erase(table.begin() + std::ptrdiff_t(to), table.end());
        return removedBefore;
    };
    const std::vector<int> named = compact(namedStyles, usedNamed);
    const std::vector<int> font = compact(fontStyles, usedFont);
    const std::vector<int> para = compact(paraStyles, usedPara);
    const std::vector<int> list = compact(listStyles, usedList);
    // The bodies get all four maps in one call, so each stored index is shifted once; a second
    // pass with the same maps would shift it again.
    for (CTextBody* b : bodies)
        b->RemapStyleIndices(font, para, named, list);
    auto shift = [](const std::vector<int>& map, INT& i) {
        if (i >= 0 && i < int(map.size()))
            i -= map[size_t(i)];
    };
    for (NamedStyleEntry& n : namedStyles) {
        shift(font, n.font);
        shift(para, n.para);
    }
}

// Matches on the two indices alone, so the result may be an entry that has a name. A new one is
// unnamed.
int CWDocument::FindOrAddNamedStyle(INT font, INT para)
{
    for (size_t i = 0; i < namedStyles.size(); ++i)
        if (namedStyles[i].font == font && namedStyles[i].para == para)
            return int(i);
    NamedStyleEntry e;
    e.font = font;
    e.para = para;
    namedStyles.push_back(e);
    return int(namedStyles.size() - 1);
}

// Unlike FindByName, this does not skip unnamed entries: an empty name gives the first of them.
int FindFontStyleByName(const std::u16string& name, const std::vector<FontStyleEntry>& table)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (lstrcmpiW(table[i].name, name.c_str()) == 0)
            return int(i);
    return -1;
}

int FindParaStyleByName(const std::u16string& name, const std::vector<ParaStyleEntry>& table)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (lstrcmpiW(table[i].name, name.c_str()) == 0)
            return int(i);
    return -1;
}
