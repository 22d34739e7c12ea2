#include "apps/qvwrite/fields/RtfLists.h"

#include "apps/qvwrite/document/StyleTables.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/richedit/public/RichEdit.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

namespace {

// The list kinds of the paragraph format's number forms, and back.
constexpr std::pair<WORD, BYTE> kKinds[] = {
    {PFN_ARABIC, 1}, {PFN_LCLETTER, 2}, {PFN_UCLETTER, 3}, {PFN_LCROMAN, 4}, {PFN_UCROMAN, 5}};

// The texts around the number of each form.
struct Form {
    WORD style;
    std::u16string_view prefix, suffix;
};
constexpr Form kForms[] = {
    {PFNS_PERIOD, u"", u"."}, {PFNS_PAREN, u"", u")"}, {PFNS_PARENS, u"(", u")"}, {PFNS_PLAIN, u"", u""}};

WORD FormOf(WORD style) { return WORD(style & 0x7F00); }

GListFormat FormatOf(const wrtf::RtfNumbering& n)
{
    if (n.numbering == PFN_BULLET)
        return GListFormat(char16_t(0x00B7));
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.first == n.numbering; });
    std::array<int, GListFormat::Levels> kinds;
    kinds.fill(kind == std::end(kKinds) ? 1 : kind->second);
    GListFormat format(kinds);
    const auto form = std::find_if(std::begin(kForms), std::end(kForms), [&](const Form& f) { return f.style == FormOf(n.style); });
    for (GListLevel& level : format.m_levels) {
        // Each level shows its own number alone, as the paragraph format's numbering does.
        level.m_bShowPrevious = 0;
        level.SetPrefix(form == std::end(kForms) ? u"" : form->prefix);
        level.SetSuffix(form == std::end(kForms) ? u")" : form->suffix);
    }
    return format;
}

// The document's unnamed list style of that format whose count starts at `start`, added when
// there is none (the style tables' own find does not tell starts apart).
int ListStyleOf(CWDocument& document, const wrtf::RtfNumbering& n, int start)
{
    GListFormat format = FormatOf(n);
    for (GListLevel& level : format.m_levels)
        level.m_nStart = SHORT(std::clamp(start, 0, 32767));
    for (size_t i = 0; i < document.listStyles.size(); ++i) {
        const ListStyleEntry& e = document.listStyles[i];
        if (!e.name[0] && e.value.IsEqual(format) && e.value.Level(1).m_nStart == format.Level(1).m_nStart)
            return int(i);
    }
    ListStyleEntry entry;
    entry.value = format;
    document.listStyles.push_back(entry);
    document.SetModifiedFlag(TRUE);
    return int(document.listStyles.size() - 1);
}

// The key of a count: its kind and form.
std::pair<WORD, WORD> CountKey(const wrtf::RtfNumbering& n) { return {n.numbering, FormOf(n.style)}; }

} // namespace

namespace wrtf {

void ShownRtfNumbers(std::vector<std::optional<RtfNumbering>>& paragraphs)
{
    WORD kind = 0;
    int ordinal = 0;
    for (std::optional<RtfNumbering>& p : paragraphs) {
        const WORD now = p ? p->numbering : 0;
        ordinal = now && now == kind && !(p->style & PFNS_NEWNUMBER) ? ordinal + 1 : 0;
        kind = now;
        if (p && p->numbering != PFN_BULLET)
            p->start = WORD(std::min(int(p->start) + ordinal, 0xFFFF));
    }
}

void CountRtfNumbering(std::vector<std::optional<RtfNumbering>>& paragraphs)
{
    WORD kind = 0, form = 0;
    int start = 0, ordinal = 0;
    for (std::optional<RtfNumbering>& p : paragraphs) {
        if (!p || p->numbering == PFN_BULLET) {
            kind = p ? p->numbering : 0;
            continue;
        }
        const int number = p->start;
        if (p->numbering == kind && FormOf(p->style) == form && number == start + ordinal + 1) {
            ++ordinal;
        } else {
            if (p->numbering == kind)
                p->style |= PFNS_NEWNUMBER;
            kind = p->numbering;
            form = FormOf(p->style);
            start = number;
            ordinal = 0;
        }
        p->start = WORD(start);
    }
}

int ImportRtfNumbering(CTextBody& body, const std::vector<RtfNumberedParagraph>& paragraphs,
                       const std::vector<int>& added)
{
    if (!body.document || paragraphs.empty())
        return 0;
    CWDocument& document = *body.document;
    // The number the last label of each count showed, and its style.
    std::map<std::pair<WORD, WORD>, std::pair<int, int>> last;
    int labels = 0;
    size_t moved = 0;
    document.LockLayout(0);
    for (const RtfNumberedParagraph& p : paragraphs) {
        while (moved < added.size() && added[moved] <= p.pos)
            ++moved;
        const int pos = p.pos + int(moved) + labels;
        if (!p.numbering.numbering || pos < 0 || pos >= body.GetTextLength() - 2)
            continue;
        const int para = body.FindParagraphAt(pos);
        const int start = body.ParagraphStart(para);
        if (body.GetListFieldAt(start))
            continue;
        const bool bullet = p.numbering.numbering == PFN_BULLET;
        const auto key = CountKey(p.numbering);
        const auto before = last.find(key);
        const int number = bullet ? 1 : p.numbering.start;
        const bool goesOn = before != last.end() && (bullet || number == before->second.first + 1);
        // A label that goes on from the one before takes that one's style; one that starts a
        // count of its own, a style that starts where it does.
        const int style = goesOn ? before->second.second : ListStyleOf(document, p.numbering, number);
        last[key] = {number, style};
        auto* label = new GList(start, &body, style, goesOn ? TRUE : FALSE, 1);
        body.ApplyListLevelToParagraph(para, style, 1, start);
        body.InsertField(label, FALSE);
        ++labels;
    }
    body.MarkAllForLayout();
    document.LockLayout(1);
    return labels;
}

std::optional<RtfNumbering> LabelNumbering(const CTextBody& body, int pos)
{
    const auto* label = static_cast<const GList*>(body.GetListFieldAt(pos));
    const GListFormat* format = label ? body.ListFormatOf(label->m_nListStyle) : nullptr;
    if (!format || label->m_nLevel < 1 || label->m_nLevel > GListFormat::Levels)
        return std::nullopt;
    const GListLevel& level = format->Level(label->m_nLevel);
    RtfNumbering n;
    if (level.m_nKind == GListLevel::BulletKind)
        return RtfNumbering{PFN_BULLET, 0, 1};
    // Kinds 1 to 5 and their character forms (49 '1', 97 'a', 65 'A', 105 'i', 73 'I').
    static constexpr std::pair<BYTE, BYTE> kSame[] = {{49, 1}, {97, 2}, {65, 3}, {105, 4}, {73, 5}};
    BYTE kindNumber = level.m_nKind;
    for (const auto& [alias, k] : kSame)
        if (kindNumber == alias)
            kindNumber = k;
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds), [&](const auto& k) { return k.second == kindNumber; });
    if (kind == std::end(kKinds) || (label->m_nLevel > 1 && level.m_bShowPrevious))
        return std::nullopt;
    const std::u16string_view prefix(level.m_szPrefix), suffix(level.m_szSuffix);
    const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                   [&](const Form& f) { return f.prefix == prefix && f.suffix == suffix; });
    if (form == std::end(kForms))
        return std::nullopt;
    const INT counter = label->m_anCounter[size_t(label->m_nLevel - 1)];
    if (counter < 1 || counter > 0xFFFF)
        return std::nullopt;
    n.numbering = kind->first;
    n.style = form->style;
    n.start = WORD(counter);
    return n;
}

} // namespace wrtf
