#include "apps/qvwrite/docx/DocxExporter.h"

#include "libs/pagefx/background/PageBackground.h"

#include "apps/qvwrite/docx/DocxExporterInternal.h"
#include "apps/qvwrite/docx/DocxFormField.h"
#include "libs/qvcore/doc/LinkTargets.h"

using docx::exporter::kWordNs;
using docx::exporter::kAppNs;
using docx::exporter::kRel;
using docx::exporter::kType;
using docx::exporter::kFldBegin;
using docx::exporter::kFldSeparate;
using docx::exporter::kFldEnd;
using docx::exporter::kBrPage;
using docx::exporter::kNoteSeparator;
using docx::exporter::kNoteContinuation;
using docx::exporter::kParagraph;
using docx::exporter::kPage;
using docx::exporter::kSection;
using docx::exporter::kLine;
using docx::exporter::kTab;
using docx::exporter::kObject;

namespace {

// The table alignments of jc ("center", "end", "left", "right", "start" from 1).
constexpr std::uint32_t kJcTableCenter = 1, kJcTableRight = 4;

// The paragraph [start, end) holds a table and nothing else: its first part, then only the
// parts that continue it on later pages (pagination puts them beside it).
bool HoldsTableAlone(const CTextBody& body, int start, int end)
{
    auto* head = end > start ? dynamic_cast<GFieldTable*>(body.GetTableFieldAt(start)) : nullptr;
    if (!head || head->m_nFirstRow > 0)
        return false;
    const GFieldTable* part = head;
    for (int pos = start + 1; pos < end; ++pos) {
        auto* next = dynamic_cast<GFieldTable*>(body.GetTableFieldAt(pos));
        if (!next || next != part->m_pNextPart)
            return false;
        part = next;
    }
    return true;
}

// A link's relationship target: a local file's path ("/a b", "C:\\x", "\\\\host\\share") as
// the file URL readers follow ("file:///a%20b", "file:///C:/x", "file://host/share"); any other
// address as it stands.
std::u16string LinkTarget(const std::u16string& address)
{
    auto letter = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    std::u16string path;
    if (address.size() > 2 && address[0] == u'\\' && address[1] == u'\\')
        path = u"//" + address.substr(2); // a share: its host stands after the two slashes
    else if (!address.empty() && address[0] == u'/' && (address.size() < 2 || address[1] != u'/'))
        path = u"//" + address;
    else if (address.size() > 2 && letter(address[0]) && address[1] == u':' && (address[2] == u'\\' || address[2] == u'/'))
        path = u"///" + address;
    else
        return address;
    std::u16string out = u"file:";
    for (char16_t c : path) {
        if (c == u'\\')
            c = u'/';
        if (c == u' ' || c == u'%' || c == u'#' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c < 0x20) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += u'%';
            out += char16_t(kHex[(c >> 4) & 15]);
            out += char16_t(kHex[c & 15]);
        } else {
            out += c;
        }
    }
    return out;
}

xmlbind::hex_color HexOf(COLORREF c)
{
    xmlbind::hex_color colour;
    colour.rgb = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    return colour;
}

// 0.1 mm to whole points.
std::int64_t RoundPoints(std::int64_t mm10)
{
    return (mm10 * 72 + (mm10 >= 0 ? 127 : -127)) / 254;
}

std::u16string Decimal(std::int64_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// The shading value (1-based position: solid 3, pct5 16 .. pct95 38) of a tint percentage: each
// percentage goes to the step it lies closest to, above 97 is solid.
std::uint32_t PercentShading(INT percent)
{
    static constexpr INT kUpTo[] = {7,  10, 13, 17, 22, 27, 32, 35, 38, 42, 47, 52,
                                    57, 60, 63, 67, 72, 77, 82, 85, 88, 92, 97};
    for (size_t i = 0; i < std::size(kUpTo); ++i)
        if (percent <= kUpTo[i])
            return std::uint32_t(16 + i);
    return 3;
}

bool NeedsPreserve(std::u16string_view s)
{
    return !s.empty() && (s.front() == u' ' || s.back() == u' ' || s.find(u"  ") != std::u16string_view::npos);
}

} // namespace

// ---- text ----

wml::C_CT_R* DocxExportContext::NewRun(wml::C_CT_P* p, const GFontStyle& format, const GFontStyle& base,
                                       const CharRun& run)
{
    auto* r = link ? link->append_r() : p->append_r();
    auto* rPr = wml::C_CT_RPr::create(Ct());
    bool any = false;
    if (run.named && run.style >= 0 && size_t(run.style) < styleIds.size() && run.style != 0 &&
        document->namedStyles[size_t(run.style)].para < 0) {
        rPr->new_rStyle()->set_val(xmlbind::opt_string(styleIds[size_t(run.style)]));
        any = true;
    }
    any = docx::WriteRunProps(rPr, format, &base) || any;
    if (any)
        r->put_rPr(rPr);
    return r;
}

void DocxExportContext::WriteObject(wml::C_CT_P* p, CTextBody* body, int pos, const GFontStyle& format,
                                    const GFontStyle& base, const CharRun& run)
{
    GField* field = body->GetFieldAt(pos);
    if (!field)
        return;
    // A note's own mark at its start.
    if (body->kind == CTextBody::FootnoteBody && pos == 0) {
        GFontStyle raised = format;
        raised.SetEffect(GFontStyle::Superscript, 1);
        raised.SetEffect(GFontStyle::Subscript, 0);
        NewRun(p, raised, base, run)->append_footnoteRef();
        return;
    }
    auto complexField = [&](const std::u16string& instruction, const std::u16string& result) {
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldBegin));
        auto* instr = NewRun(p, format, base, run)->append_instrText();
        instr->set_space(xmlbind::opt_string(u"preserve"));
        instr->set_text(xmlbind::opt_string(u" " + instruction + u" "));
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldSeparate));
        if (!result.empty()) {
            auto* t = NewRun(p, format, base, run)->append_t();
            if (NeedsPreserve(result))
                t->set_space(xmlbind::opt_string(u"preserve"));
            t->set_text(xmlbind::opt_string(result));
        }
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
    };
    if (dynamic_cast<docx::GFormMark*>(field)) {
        WriteFormMark(p, body, pos, format, base, run);
        return;
    }
    // Charts first (a chart is no picture), then pictures, related from the part being written
    // (headers, footers and notes are parts of their own).
    if (field->m_nKind == GField::Anchor && WriteChart(p, *static_cast<GFieldAnchor*>(field), format, base, run))
        return;
    if (field->m_nKind == GField::Anchor && WriteOle(p, *static_cast<GFieldAnchor*>(field), format, base, run))
        return;
    if (field->m_nKind == GField::Anchor &&
        docx::WriteDrawing(NewRun(p, format, base, run), field, Ct(), *package, current ? current : main, drawings))
        return;
    if (field->m_nKind == GField::Anchor && WriteShape(p, *static_cast<GFieldAnchor*>(field), format, base, run))
        return;
    switch (field->m_nKind) {
    case GField::DateTime: {
        auto* date = static_cast<GDateTime*>(field);
        // Date and time pictures in their order; TIME is written as DATE with a time picture.
        std::u16string picture = date->GetLocaleFormat().GetString();
        if (picture.empty())
            picture = u"M/d/yyyy";
        std::u16string quoted;
        for (char16_t c : picture)
            if (c != u'"')
                quoted.push_back(c);
        const char16_t* text = date->GetText(0);
        complexField(u"DATE \\@ \"" + quoted + u"\"", text ? text : u"");
        break;
    }
    case GField::PageNum: {
        auto* page = static_cast<GPageNum*>(field);
        const char16_t* text = page->GetText(0);
        complexField(page->m_nStyle == 1 ? u"PAGE \\* ArabicDash" : u"PAGE", text ? text : u"1");
        break;
    }
    case GField::TOC: {
        // The lines that follow are the field's result; its end comes after the last of them.
        auto* contents = static_cast<GFieldTOC*>(field);
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldBegin));
        auto* instr = NewRun(p, format, base, run)->append_instrText();
        instr->set_space(xmlbind::opt_string(u"preserve"));
        instr->set_text(xmlbind::opt_string(u" TOC \\o \"1-3\" \\h \\z \\u "));
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldSeparate));
        if (contents->m_pFirstEntry && body == document->GetMainBody())
            openToc = contents;
        else
            NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        break;
    }
    case GField::TOCEntry: {
        auto* entry = static_cast<GFieldTOCEntry*>(field);
        const std::u16string target = u"_Toc" + Decimal(entry->m_nTarget);
        if (entry->m_bPageNumber) {
            const char16_t* text = entry->GetText(0);
            complexField(u"PAGEREF " + target + u" \\h", text ? text : u"");
        } else {
            if (!link) {
                link = p->append_hyperlink();
                link->set_anchor(xmlbind::opt_string(target));
            }
            const std::u16string text(entry->m_strText.View());
            if (!text.empty()) {
                auto* t = NewRun(p, format, base, run)->append_t();
                if (NeedsPreserve(text))
                    t->set_space(xmlbind::opt_string(u"preserve"));
                t->set_text(xmlbind::opt_string(text));
            }
        }
        if (openToc && entry->m_pOwner == openToc && entry == openToc->LastEntry())
            closeToc = true;
        break;
    }
    case GField::Caption: {
        // The label stands as text before the number, as it is typed: a reader that updates the
        // field keeps it.
        auto* caption = static_cast<GCaption*>(field);
        const std::u16string label(caption->m_strLabel.View());
        if (!label.empty()) {
            auto* t = NewRun(p, format, base, run)->append_t();
            if (NeedsPreserve(label))
                t->set_space(xmlbind::opt_string(u"preserve"));
            t->set_text(xmlbind::opt_string(label));
        }
        static constexpr const char16_t* kWords[] = {u"Arabic", u"roman", u"ALPHABETIC", u"alphabetic"};
        std::u16string instruction = u"SEQ " + label;
        if (caption->m_nNumStyle >= 0 && caption->m_nNumStyle <= 3)
            instruction += u" \\* " + std::u16string(kWords[caption->m_nNumStyle]);
        // A fixed number would be lost without its switch.
        if (caption->m_nFixedNumber > 0)
            instruction += u" \\r " + Decimal(caption->m_nFixedNumber);
        complexField(instruction, fieldnum::NumberText(caption->m_nNumStyle, caption->m_nNumber));
        break;
    }
    case GField::IndexEntry: {
        auto* entry = static_cast<GFieldIndexEntry*>(field);
        std::u16string text;
        for (char16_t c : entry->m_strText.View())
            if (c != u'"')
                text.push_back(c);
        complexField(u"XE \"" + text + u"\"" + (entry->m_bHidden ? u"" : u" \\wv"), u"");
        break;
    }
    case GField::FootNote: {
        // Notes do not nest: a reference inside a note's own text is not written.
        CTextBody* note = field->GetNoteBody();
        if (!note || note == body || body->kind == CTextBody::FootnoteBody)
            break;
        if (!footnotes) {
            footnotes = wml::C_CT_Footnotes::create(Ct());
            // The separators every footnotes part begins with.
            for (auto [id, type] : {std::pair<std::int64_t, std::uint32_t>{-1, kNoteSeparator}, {0, kNoteContinuation}}) {
                auto* sep = footnotes->append_footnote();
                sep->set_type(xmlbind::opt_u32(type));
                sep->set_id(xmlbind::opt_i64(id));
                auto* r = sep->append_p()->append_r();
                if (type == kNoteSeparator)
                    r->append_separator();
                else
                    r->append_continuationSeparator();
            }
            footnotesPart = AddPart(u"/word/footnotes.xml", kType + u"footnotes+xml", footnotes, u"footnotes");
            Relate(main, footnotesPart, u"footnotes");
        }
        const std::int64_t id = nextNote++;
        NewRun(p, format, base, run)->append_footnoteReference()->set_id(xmlbind::opt_i64(id));
        auto* entry = footnotes->append_footnote();
        entry->set_id(xmlbind::opt_i64(id));
        pkgzip::Part* const outer = std::exchange(current, footnotesPart);
        WriteBody(entry, note, false);
        current = outer;
        break;
    }
    case GField::Cell: {
        auto* cell = static_cast<GCell*>(field);
        if (cell->IsHyperlink()) {
            WriteLinkCell(p, *cell, format, base, run);
            break;
        }
        const std::u16string formula = docx::FormulaOf(*cell);
        if (formula.empty()) {
            // A cell without formula (a merge field's value) keeps what it shows.
            const std::u16string shown(cell->GetString().View());
            if (shown.find_first_not_of(u' ') != std::u16string::npos) {
                auto* t = NewRun(p, format, base, run)->append_t();
                if (NeedsPreserve(shown))
                    t->set_space(xmlbind::opt_string(u"preserve"));
                t->set_text(xmlbind::opt_string(shown));
            }
            break;
        }
        complexField(docx::ReduceToFieldName(formula), std::u16string(cell->GetString().View()));
        break;
    }
    case GField::CellTail:
        // The head of the chain wrote the whole value.
        break;
    default: {
        // Kinds without a field form here keep what they show.
        const char16_t* text = field->GetText(0);
        if (text && *text) {
            auto* t = NewRun(p, format, base, run)->append_t();
            if (NeedsPreserve(text))
                t->set_space(xmlbind::opt_string(u"preserve"));
            t->set_text(xmlbind::opt_string(std::u16string(text)));
        }
        const std::string kind = std::to_string(int(field->m_nKind));
        leftOut.push_back(u"object of kind " + std::u16string(kind.begin(), kind.end()));
        break;
    }
    }
}

void DocxExportContext::WriteFormMark(wml::C_CT_P* p, CTextBody* body, int pos, const GFontStyle& format,
                                      const GFontStyle& base, const CharRun& run)
{
    auto* mark = static_cast<docx::GFormMark*>(body->GetFieldAt(pos));
    if (!mark->opening) {
        if (openForm)
            NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        openForm = false;
        return;
    }
    // A field goes out whole or not at all: a check box needs its box after the mark, a text or
    // drop-down field its end mark in the paragraph (fields do not nest here).
    if (openForm)
        return;
    const int length = body->GetTextLength();
    bool checked = false;
    if (mark->data.kind == docx::FormData::CheckBox) {
        const char16_t box = pos + 1 < length ? body->GetCharAt(pos + 1) : 0;
        if (box != u'\u2610' && box != u'\u2612')
            return;
        checked = box == u'\u2612';
    } else {
        bool closed = false;
        for (int at = pos + 1; at < length && !closed; ++at) {
            const char16_t c = body->GetCharAt(at);
            if (c == kParagraph || c == kPage || c == kSection)
                break;
            auto* other = c == kObject ? dynamic_cast<docx::GFormMark*>(body->GetFieldAt(at)) : nullptr;
            if (other && other->opening)
                break;
            closed = other != nullptr;
        }
        if (!closed)
            return;
    }
    auto* begin = NewRun(p, format, base, run)->append_fldChar();
    begin->set_fldCharType(xmlbind::opt_u32(kFldBegin));
    docx::WriteFormData(begin->new_ffData(), mark->data, checked);
    auto* instr = NewRun(p, format, base, run)->append_instrText();
    instr->set_space(xmlbind::opt_string(u"preserve"));
    instr->set_text(xmlbind::opt_string(mark->data.Instruction()));
    if (mark->data.kind == docx::FormData::CheckBox) {
        // The box is the field's state, not its text.
        NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        skipBox = pos + 1;
        return;
    }
    NewRun(p, format, base, run)->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldSeparate));
    openForm = true;
}

void DocxExportContext::WriteLinkCell(wml::C_CT_P* p, GCell& cell, const GFontStyle& format, const GFontStyle& base,
                                      const CharRun& run)
{
    const std::u16string address(cell.GetHyperlink().View());
    const std::u16string text(cell.GetDisplayValue().View());
    // "#name" links to a bookmark of this document: an anchor, no relationship.
    const bool bookmark = address.size() > 1 && address.front() == u'#';
    pkgzip::Part* from = current ? current : main;
    pkgzip::Relationship* r = !link && from && !bookmark && !address.empty()
                                  ? from->relationships().add_external(
                                        pkgzip::URI(docx::LinkTargetOut(*document, u"hyperlink", address, LinkTarget(address))),
                                        kRel + u"hyperlink")
                                  : nullptr;
    // Inside a contents line (hyperlinks do not nest) or without an address the words stay.
    wml::C_CT_Hyperlink* const outer = link;
    if (!link && bookmark) {
        link = p->append_hyperlink();
        link->set_anchor(xmlbind::opt_string(address.substr(1)));
        link->set_history(xmlbind::opt_bool(true));
    } else if (r) {
        link = p->append_hyperlink();
        link->set_id(xmlbind::opt_string(r->id()));
        // A place inside the target read beside it goes back beside it.
        if (const std::u16string* anchor = document->LinkTargets().AsRead(docx::kLinkAnchorKind, address))
            link->set_anchor(xmlbind::opt_string(*anchor));
        link->set_history(xmlbind::opt_bool(true));
    }
    if (!text.empty()) {
        auto* t = NewRun(p, format, base, run)->append_t();
        if (NeedsPreserve(text))
            t->set_space(xmlbind::opt_string(u"preserve"));
        t->set_text(xmlbind::opt_string(text));
    }
    link = outer;
}

template <class Container>
wml::C_CT_P* DocxExportContext::WriteParagraph(Container* out, CTextBody* body, int start, int end, const CFrame* frame)
{
    auto* p = out->append_p();
    const int paraStart = start;
    const int index = body->FindParagraphAt(start);
    ParaRecord record{0, 0, 0};
    if (body->paragraphs.GetCount() > 0)
        record = body->paragraphs[std::clamp(index, 0, body->paragraphs.GetCount() - 1)];
    const GParaStyle& format = body->GetParaFormatAt(start);
    const GParaStyle* paraBase = &normalPara;
    const GFontStyle* fontBase = &normalFont;
    auto* pPr = wml::C_CT_PPr::create(Ct());
    bool any = false;
    if (record.named && record.style > 0 && size_t(record.style) < styleIds.size()) {
        const NamedStyleEntry& style = document->namedStyles[size_t(record.style)];
        if (style.para >= 0) {
            pPr->new_pStyle()->set_val(xmlbind::opt_string(styleIds[size_t(record.style)]));
            paraBase = &document->ParaStyleAt(style.para);
            fontBase = &document->FontStyleAt(style.font);
            any = true;
        }
    }
    // Default stops and the right-edge stop come back by themselves when the file is read.
    GParaStyle own = format;
    docx::KeepExplicitTabs(own, TabStops::DefaultInterval);
    GParaStyle ownBase = *paraBase;
    docx::KeepExplicitTabs(ownBase, TabStops::DefaultInterval);
    any = docx::WriteParaProps(pPr, own, &ownBase) || any;
    if (frame) {
        WriteFrameProps(pPr, *frame);
        any = true;
    }
    any = WriteBordersAndShading(pPr, body, start) || any;
    // A list label that opens the paragraph is the paragraph's numbering.
    if (start < end && body->GetCharAt(start) == kObject)
        if (GField* field = body->GetFieldAt(start); field && field->m_nKind == GField::List) {
            auto* label = static_cast<GList*>(field);
            auto* numPr = pPr->new_numPr();
            const int level = std::clamp(label->m_nLevel, 1, GList::Levels);
            numPr->new_ilvl()->set_val(xmlbind::opt_i64(level - 1));
            // A label that starts its count anew at another number than counting on would give
            // (or a first one past its level's start) opens an instance of the definition that
            // overrides the level's start.
            const int style = label->m_nListStyle;
            const bool known = style >= 0 && size_t(style) < document->listStyles.size();
            const INT shown = label->m_anCounter[size_t(level - 1)];
            INT counted = known ? document->listStyles[size_t(style)].value.Level(level).m_nStart : shown;
            // Lists that count together go on from each other's last label.
            const int counter = document->ListCounterOf(style);
            if (auto last = lastLabels.find(counter); last != lastLabels.end() && last->second.first >= level)
                counted = last->second.second[size_t(level - 1)] + 1;
            const bool restart = !label->m_bContinue && known && shown != counted;
            lastLabels[counter] = {level, label->m_anCounter};
            numPr->new_numId()->set_val(xmlbind::opt_i64(restart ? RestartList(style, level, shown) : ListId(style)));
            // The label shows in its paragraph mark's format when the file is read again.
            docx::WriteRunProps(pPr->new_rPr(), body->GetFontStyleAt(start), fontBase);
            any = true;
            ++start;
        }
    // An empty paragraph stands as tall as its mark's format: the mark goes out with it (it took
    // the saved default style's instead, which grew a form's empty lines).
    if (start >= end && end < body->GetTextLength() && !pPr->get_rPr())
        if (auto* rPr = wml::C_CT_ParaRPr::create(Ct()); rPr && docx::WriteRunProps(rPr, body->GetFontStyleAt(end), fontBase)) {
            pPr->put_rPr(rPr);
            any = true;
        }
    if (any)
        p->put_pPr(pPr);
    // The first contents target inside the paragraph gets its bookmark (one a paragraph).
    if (body == document->GetMainBody())
        for (INT target : tocTargets)
            if (target >= paraStart && target <= end) {
                const std::u16string name = u"_Toc" + Decimal(target);
                auto* mark = p->append_bookmarkStart();
                mark->set_name(xmlbind::opt_string(name));
                mark->set_id(xmlbind::opt_i64(target));
                p->append_bookmarkEnd()->set_id(xmlbind::opt_i64(target));
                break;
            }
    link = nullptr;

    // Copies: an object's own text (a shape's text box) adds formats to the document's tables,
    // which may move the ones the walk reads.
    const GFontStyle baseFont = *fontBase;
    fontBase = &baseFont;
    GFontStyle pendingFont = normalFont;
    const GFontStyle* pendingFormat = &pendingFont;
    std::u16string pending;
    CharRun pendingRun{};
    auto flush = [&] {
        if (pending.empty())
            return;
        auto* t = NewRun(p, *pendingFormat, *fontBase, pendingRun)->append_t();
        if (NeedsPreserve(pending))
            t->set_space(xmlbind::opt_string(u"preserve"));
        t->set_text(xmlbind::opt_string(pending));
        pending.clear();
    };
    int runIndex = -1;
    for (int pos = start; pos < end; ++pos) {
        if (pos == skipBox) {
            skipBox = -1;
            continue;
        }
        const char16_t c = body->GetCharAt(pos);
        const int r = body->FindCharRunAt(pos);
        if (r != runIndex) {
            flush();
            runIndex = r;
            pendingRun = body->charRuns.GetCount() > 0 ? body->charRuns[std::clamp(r, 0, body->charRuns.GetCount() - 1)]
                                                       : CharRun{0, 0, 0};
            pendingFont = body->charRuns.GetCount() > 0 ? body->GetRunFontStyle(r) : normalFont;
        }
        if (c == kTab || c == kLine) {
            flush();
            auto* run = NewRun(p, *pendingFormat, *fontBase, pendingRun);
            if (c == kTab)
                run->append_tab();
            else
                run->append_br();
        } else if (c == kObject) {
            flush();
            WriteObject(p, body, pos, *pendingFormat, *fontBase, pendingRun);
        } else if (c >= 0x20 && c != 0xFFFE && c != 0xFFFF) {
            // A surrogate that is not half of a pair has no place in XML.
            const bool high = c >= 0xD800 && c <= 0xDBFF, low = c >= 0xDC00 && c <= 0xDFFF;
            const char16_t next = pos + 1 < end ? body->GetCharAt(pos + 1) : 0;
            const char16_t prev = pos > start ? body->GetCharAt(pos - 1) : 0;
            if ((high && !(next >= 0xDC00 && next <= 0xDFFF)) || (low && !(prev >= 0xD800 && prev <= 0xDBFF)))
                continue;
            pending.push_back(c);
        }
    }
    flush();
    link = nullptr;
    if (openForm) {
        p->append_r()->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        openForm = false;
    }
    skipBox = -1;
    if (closeToc) {
        p->append_r()->append_fldChar()->set_fldCharType(xmlbind::opt_u32(kFldEnd));
        closeToc = false;
        openToc = nullptr;
    }
    return p;
}

void DocxExportContext::WriteFrameProps(wml::C_CT_PPr* pPr, const CFrame& frame)
{
    // Enumeration values: text 1, margin 2, page 3; exact 2, at least 3; wrap none 6.
    auto* f = pPr->new_framePr();
    f->set_w(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.width))));
    if (frame.heightMode == 2 || frame.heightMode == 1) {
        f->set_h(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.height))));
        f->set_hRule(xmlbind::opt_u32(frame.heightMode == 2 ? 2 : 3));
    }
    f->set_hSpace(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.hPadding))));
    f->set_vSpace(xmlbind::opt_i32(std::max(0, docx::Mm10ToTwips(frame.vPadding))));
    if (!frame.wrapAround)
        f->set_wrap(xmlbind::opt_u32(6));
    f->set_hAnchor(xmlbind::opt_u32(frame.hAnchor == 0 ? 2 : 3));
    f->set_x(xmlbind::opt_i32(docx::Mm10ToTwips(frame.x)));
    // A frame placed on its page measures from the page's top edge, one by its paragraph from
    // that paragraph.
    f->set_vAnchor(xmlbind::opt_u32(frame.vAnchor == 2 ? 1 : 3));
    f->set_y(xmlbind::opt_i32(docx::Mm10ToTwips(frame.y)));
}

bool DocxExportContext::WriteBordersAndShading(wml::C_CT_PPr* pPr, CTextBody* body, int start)
{
    auto rgb = [](COLORREF c) {
        xmlbind::hex_color h;
        h.rgb = (std::uint32_t(GetRValue(c)) << 16) | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        return xmlbind::opt_hexcolor(h);
    };
    bool wrote = false;
    for (int i = 0; i < body->borderGroups.GetCount(); ++i) {
        const BorderGroup& g = body->borderGroups[i];
        if (start < g.start || start >= g.end || !(g.sides & 15))
            continue;
        auto* borders = pPr->new_pBdr();
        // Line styles 0..5 are single lines of growing width, 6 dashed, 7 dotted, 8 dot-dash; the
        // border values are positions: single 3, dotted 6, dashed 7, dotDash 8.
        auto side = [&](int bit, const INT* line, auto make) {
            if (!(g.sides & bit) || line[2] < 0 || line[2] > 8)
                return;
            static constexpr std::uint32_t kVal[] = {3, 3, 3, 3, 3, 3, 7, 6, 8};
            static constexpr std::uint64_t kSize[] = {4, 6, 10, 14, 18, 24, 4, 4, 4};
            auto* b = make();
            b->set_val(xmlbind::opt_u32(kVal[line[2]]));
            b->set_sz(xmlbind::opt_u64(kSize[line[2]]));
            b->set_space(xmlbind::opt_u64(std::uint64_t(std::max<std::int64_t>(0, RoundPoints(g.distance)))));
            b->set_color(rgb(COLORREF(line[0])));
        };
        side(4, g.top, [&] { return borders->new_top(); });
        side(1, g.left, [&] { return borders->new_left(); });
        side(8, g.bottom, [&] { return borders->new_bottom(); });
        side(2, g.right, [&] { return borders->new_right(); });
        wrote = true;
        break;
    }
    for (int i = 0; i < body->shadeGroups.GetCount(); ++i) {
        const ShadeGroup& g = body->shadeGroups[i];
        if (start < g.start || start >= g.end)
            continue;
        auto* shd = pPr->new_shd();
        // Shading values are positions: clear 2, the six hatches from 4, pct5 from 16.
        if (g.pattern >= 0 && g.pattern <= 5) {
            shd->set_val(xmlbind::opt_u32(std::uint32_t(4 + g.pattern)));
            shd->set_color(rgb(g.colour1));
            shd->set_fill(rgb(g.colour2));
        } else if (g.density <= 0) {
            // No tint paints nothing here, so it goes out as a clear shading without a fill
            // rather than as the lightest step.
            shd->set_val(xmlbind::opt_u32(2));
            shd->set_color(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
            shd->set_fill(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
        } else if (g.density >= 100) {
            shd->set_val(xmlbind::opt_u32(2));
            shd->set_color(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
            shd->set_fill(rgb(g.colour1));
        } else {
            shd->set_val(xmlbind::opt_u32(PercentShading(g.density)));
            shd->set_color(rgb(g.colour1));
            shd->set_fill(rgb(g.colour2));
        }
        wrote = true;
        break;
    }
    return wrote;
}

template <class Container>
void DocxExportContext::WriteFramesBefore(Container* out, CTextBody* body, int start, std::vector<CFrame*>& left,
                                          std::vector<const CFrame*>& boxes)
{
    for (auto it = left.begin(); it != left.end();) {
        CFrame* frame = *it;
        bool due = start < 0;
        if (!due && frame->vAnchor == 2)
            due = body->FindParagraphAt(start) >= int(frame->vRef);
        else if (!due)
            due = body->FindFrameIndexAt(start) >= int(frame->vRef);
        if (!due) {
            ++it;
            continue;
        }
        it = left.erase(it);
        // Frames after one that goes out as a text box go out as text boxes too: the import
        // makes the frames in the order it meets them.
        // A box's own line or fill has no form in framed paragraphs, nor has text that runs
        // under the frame or keeps to one side of it: it goes out as a text box.
        if (!boxes.empty() || frame->boxLine != COLORREF(-1) || frame->boxFill != COLORREF(-1) || frame->wrapExcluded ||
            (frame->wrapAround && frame->wrapSide)) {
            boxes.push_back(frame);
            continue;
        }
        // A frame holding a table alone is a floating table.
        if constexpr (!std::is_same_v<Container, wml::C_CT_P>) {
            CTextBody* content = frame->contentBody;
            const bool tableAlone = content->GetTextLength() - 3 == 2 && content->GetCharAt(1) == kParagraph;
            if (GField* f = tableAlone ? content->GetTableFieldAt(0) : nullptr) {
                WriteTable(out, *static_cast<GFieldTable*>(f), frame);
                continue;
            }
            bool table = false;
            for (int pos = 0; !table && pos < content->GetTextLength() - 3; ++pos)
                table = content->GetTableFieldAt(pos) != nullptr;
            if (table) {
                boxes.push_back(frame);
                continue;
            }
        }
        WriteBody(out, frame->contentBody, false, frame);
    }
}

template <class Container>
void DocxExportContext::WriteBody(Container* out, CTextBody* body, bool mainText, const CFrame* frame)
{
    const int length = std::max(0, body->GetTextLength() - 3);
    int section = 0;
    // Within a section, a change of the column count closes a part of it that the next part
    // continues on the same page.
    bool continuous = false, referencesWritten = false;
    auto columnsAt = [&](int pos) {
        const int block = body->FindColumnBlockAt(pos);
        return block >= 0 && block < body->columnBlocks.GetCount() ? body->columnBlocks[block].Columns() : 1;
    };
    // A block that a continuous break started, columns alike or not.
    auto keptStartAt = [&](int pos) {
        const int block = body->FindColumnBlockAt(pos);
        return block >= 0 && block < body->columnBlocks.GetCount() - 1 && body->columnBlocks[block].start == pos &&
               (body->columnBlocks[block].count & kColumnBlockKeptStart) != 0;
    };
    wml::C_CT_P* last = nullptr;
    int start = 0;
    // Frames of framed paragraphs go where their top lies, as paragraphs of their own.
    std::vector<CFrame*> frames;
    if (!frame)
        for (int i = 0; i < body->anchoredFrames.GetCount(); ++i)
            if (CFrame* f = body->anchoredFrames[i]; f && f->contentBody && f->contentBody != body)
                frames.push_back(f);
    // Frames written as text boxes stand in the next paragraph written, as the import reads them.
    std::vector<const CFrame*> boxes;
    auto placeBoxes = [&](wml::C_CT_P* p) {
        if (p)
            for (const CFrame* box : std::exchange(boxes, {}))
                WriteTextBoxFrame(p, *box);
    };
    for (int pos = 0; pos <= length; ++pos) {
        const char16_t c = pos < length ? body->GetCharAt(pos) : kParagraph;
        if (c != kParagraph && c != kPage && c != kSection)
            continue;
        if (!frames.empty())
            WriteFramesBefore(out, body, start, frames, boxes);
        if (c == kSection) {
            // The break closes its section in the paragraph before it (a new one when none).
            if (pos > start || !last)
                last = WriteParagraph(out, body, start, pos, frame);
            if (mainText && section + 1 < document->GetSectionCount()) {
                WriteSection(last->new_pPr()->new_sectPr(), section++, std::max(0, pos - 1), continuous,
                             !referencesWritten);
                continuous = referencesWritten = false;
            }
            placeBoxes(last);
        } else if (c == kPage) {
            if (pos > start)
                placeBoxes(WriteParagraph(out, body, start, pos, frame));
            last = out->append_p();
            last->append_r()->append_br()->set_type(xmlbind::opt_u32(kBrPage));
        } else if (GField* f = HoldsTableAlone(*body, start, pos) ? body->GetTableFieldAt(start) : nullptr) {
            // A paragraph that holds a table alone (with the parts that show it on later pages)
            // is the table.
            if constexpr (!std::is_same_v<Container, wml::C_CT_P>)
                WriteTable(out, *static_cast<GFieldTable*>(f));
        } else {
            // The body's own end closes its last paragraph, empty or not.
            last = WriteParagraph(out, body, start, pos, frame);
            placeBoxes(last);
            if constexpr (std::is_same_v<Container, wml::C_CT_Body>)
                if (mainText && last && pos + 1 < length && body->GetCharAt(pos + 1) != kSection &&
                    (columnsAt(start) != columnsAt(pos + 1) || keptStartAt(pos + 1))) {
                    WriteSection(last->new_pPr()->new_sectPr(), section, start, continuous, !referencesWritten);
                    continuous = referencesWritten = true;
                }
        }
        start = pos + 1;
    }
    if (!frames.empty())
        WriteFramesBefore(out, body, -1, frames, boxes);
    if (!boxes.empty())
        placeBoxes(last ? last : out->append_p());
    if constexpr (std::is_same_v<Container, wml::C_CT_Body>)
        if (mainText)
            WriteSection(out->new_sectPr(), std::max(0, document->GetSectionCount() - 1), std::max(0, length - 1),
                         continuous, !referencesWritten);
}

template <class Container>
void DocxExportContext::WriteTable(Container* out, const GFieldTable& field, const CFrame* floating)
{
    CTable* table = field.m_pTable;
    if (!table || field.m_nFirstRow > 0 || table->GetRowCount() == 0)
        return;
    auto* tbl = out->append_tbl();
    auto* tblPr = tbl->new_tblPr();
    if (floating) {
        // The frame's place, as its framed paragraphs would give it (anchors: text 1, margin 2,
        // page 3); the distances apply on both sides.
        auto* f = tblPr->new_tblpPr();
        const std::int32_t h = std::max(0, docx::Mm10ToTwips(floating->hPadding));
        const std::int32_t v = std::max(0, docx::Mm10ToTwips(floating->vPadding));
        f->set_leftFromText(xmlbind::opt_i32(h));
        f->set_rightFromText(xmlbind::opt_i32(h));
        f->set_topFromText(xmlbind::opt_i32(v));
        f->set_bottomFromText(xmlbind::opt_i32(v));
        f->set_horzAnchor(xmlbind::opt_u32(floating->hAnchor == 0 ? 2 : 3));
        f->set_vertAnchor(xmlbind::opt_u32(floating->vAnchor == 2 ? 1 : 3));
        // The place is the table's, which stands the frame's padding (at least 0.4 mm) inside
        // the frame's edges, as the import reads it.
        f->set_tblpX(xmlbind::opt_i32(docx::Mm10ToTwips(floating->x + std::max<INT>(floating->hPadding, 4))));
        f->set_tblpY(xmlbind::opt_i32(docx::Mm10ToTwips(floating->y + std::max<INT>(floating->vPadding, 4))));
    }
    // A right-to-left table keeps its columns from the right edge (they came back mirrored).
    if (table->m_bRightToLeft)
        tblPr->new_bidiVisual();
    // Lengths in twips from 0.1 mm.
    auto twips = [](int tenths) { return std::int32_t((std::int64_t(tenths) * 1440 + 127) / 254); };
    // An indented table (one that arrived with tblInd) gives the indent of its first cell's text,
    // as the import reads it; a table at its paragraph's start writes none, as before.
    if (!floating && field.m_pBody) {
        const GParaStyle& format = field.m_pBody->GetParaFormatAt(field.GetPos());
        const int inset = DocxTableBuilder::FirstTextInset(table);
        const int text = format.m_nLeftIndent.value + inset;
        if (format.m_nLeftIndent.defined && format.m_nLeftIndent.value != 0 && inset >= 0 && text != 0) {
            docx::WriteTblWidth(docx::TwipsWidth(twips(text)), tblPr->new_tblInd());
        }
        // A centred or right-aligned table stands so by its paragraph's alignment, as the import
        // placed it: without jc it came back at the left margin.
        if (format.m_nAlign == 2 || format.m_nAlign == 3)
            tblPr->new_jc()->set_val(xmlbind::opt_u32(format.m_nAlign == 2 ? kJcTableCenter : kJcTableRight));
    }
    // The grid holds every row's cell edges (rows need not line up), edges closer than this
    // merged; each cell spans the grid columns between its own edges.
    constexpr std::int64_t kSameEdge = 2;
    std::vector<std::int64_t> edges{0};
    for (TableRow* row : table->m_rows) {
        std::int64_t at = 0;
        for (CTableItem* item : row->m_items)
            edges.push_back(at += std::max(item->GetWidth(), 0));
    }
    std::sort(edges.begin(), edges.end());
    std::vector<std::int64_t> kept;
    for (std::int64_t e : edges)
        if (kept.empty() || e - kept.back() > kSameEdge)
            kept.push_back(e);
    if (kept.size() < 2)
        kept.push_back(kept.front() + 1);
    auto edgeIndex = [&](std::int64_t at) {
        const auto near = std::min_element(kept.begin(), kept.end(), [&](std::int64_t l, std::int64_t r) {
            return std::llabs(l - at) < std::llabs(r - at);
        });
        return std::size_t(near - kept.begin());
    };
    auto* grid = tbl->new_tblGrid();
    for (std::size_t i = 1; i < kept.size(); ++i)
        grid->append_gridCol()->set_w(xmlbind::opt_i32(std::max(1, twips(int(kept[i])) - twips(int(kept[i - 1])))));
    for (TableRow* row : table->m_rows) {
        std::int64_t rowAt = 0;
        auto* tr = tbl->append_tr();
        // Exact and at-least rows keep their height (hRule 2 exact, 3 at least).
        if (row->m_nRule == TableRow::Exact || row->m_nRule == TableRow::AtLeast) {
            auto* height = tr->new_trPr()->append_trHeight();
            const bool exact = row->m_nRule == TableRow::Exact;
            const INT value = exact ? row->m_nHeight : row->m_nMinHeight;
            // The file's twips while the height is the one they gave.
            const bool kept = row->m_nFileTwips >= 0 && value == row->m_nFileTwipsOf;
            height->set_val(xmlbind::opt_i32(kept ? row->m_nFileTwips : twips(value)));
            height->set_hRule(xmlbind::opt_u32(exact ? 2 : 3));
        }
        if (row->m_nPageSplit == TableRow::SplitNever)
            tr->new_trPr()->append_cantSplit();
        if (row->m_bRepeatHeader)
            tr->new_trPr()->append_tblHeader();
        for (CTableItem* item : row->m_items) {
            auto* tc = tr->append_tc();
            auto* tcPr = tc->new_tcPr();
            docx::WriteTblWidth(docx::TwipsWidth(twips(item->GetWidth())), tcPr->new_tcW());
            const std::size_t from = edgeIndex(rowAt);
            rowAt += std::max(item->GetWidth(), 0);
            if (const std::size_t to = edgeIndex(rowAt); to > from + 1)
                tcPr->new_gridSpan()->set_val(xmlbind::opt_i64(std::int64_t(to - from)));
            if (item->m_nKind != CTableItem::RealCell) {
                tcPr->new_vMerge();
                tc->append_p();
                continue;
            }
            auto* cell = static_cast<CTableItemCell*>(item);
            if (cell->GetRowSpan() > 1)
                tcPr->new_vMerge()->set_val(xmlbind::opt_u32(2));
            WriteCellBorders(tcPr, *cell);
            // A solid shading as a clear fill of its colour, a tint as the percentage step of
            // its foreground over the background (none at all: a clear background); a hatch as
            // its pattern in the foreground colour over the background.
            int cls = -1;
            if (void* data = cell->m_pBackground ? cell->m_pBackground->GetData(cls) : nullptr; data && cls == 0) {
                const auto& v = *static_cast<const CWTableCellBackgroundShadeStyle::Values*>(data);
                const COLORREF fill = v.shading == -1               ? v.foreColour
                                      : v.shading == 1 && v.percent <= 0 ? v.backColour
                                                                     : COLORREF(-1);
                if (v.shading == 1 && v.percent > 0) {
                    auto* shd = tcPr->new_shd();
                    shd->set_val(xmlbind::opt_u32(PercentShading(std::min(v.percent, 100))));
                    shd->set_color(xmlbind::opt_hexcolor(HexOf(v.foreColour)));
                    shd->set_fill(xmlbind::opt_hexcolor(HexOf(v.backColour)));
                } else if (fill != COLORREF(-1)) {
                    auto* shd = tcPr->new_shd();
                    shd->set_val(xmlbind::opt_u32(2));
                    shd->set_color(xmlbind::opt_hexcolor(xmlbind::hex_color{true, 0}));
                    shd->set_fill(xmlbind::opt_hexcolor(HexOf(fill)));
                } else if (v.shading >= 2 && v.shading <= 7) {
                    // horzStripe .. diagCross follow "solid" (positions 4 to 9).
                    auto* shd = tcPr->new_shd();
                    shd->set_val(xmlbind::opt_u32(std::uint32_t(v.shading - 2 + 4)));
                    shd->set_color(xmlbind::opt_hexcolor(HexOf(v.foreColour)));
                    shd->set_fill(xmlbind::opt_hexcolor(HexOf(v.backColour)));
                }
            }
            const CWTableCellContentOption& margins = cell->GetContentOption();
            if (margins.top || margins.left || margins.right || margins.bottom) {
                auto* mar = tcPr->new_tcMar();
                auto put = [&](auto* side, INT tenths) {
                    docx::WriteTblWidth(docx::TwipsWidth(twips(std::max<INT>(tenths, 0))), side);
                };
                // The model's own space around the text counts as margin in the file.
                // The room the import gave a thin line is the line's own in the file.
                const bool lastRow = row == table->m_rows.back();
                put(mar->new_top(), margins.top + DocxTableBuilder::OwnVerticalSpace -
                                        DocxTableBuilder::ThinLineRoom(cell, 1, lastRow));
                put(mar->new_left(), margins.left + DocxTableBuilder::OwnLeftSpace);
                put(mar->new_bottom(), margins.bottom + DocxTableBuilder::OwnVerticalSpace +
                                           DocxTableBuilder::SharedBottomLine(cell, lastRow) -
                                           DocxTableBuilder::ThinLineRoom(cell, 3, lastRow) -
                                           DocxTableBuilder::HeavierBottomRoom(table, cell));
                put(mar->new_right(), margins.right + DocxTableBuilder::OwnRightSpace);
            }
            // Literals top 1, center 2, both 3, bottom 4.
            if (cell->m_vAlign == 1 || cell->m_vAlign == 2)
                tcPr->new_vAlign()->set_val(xmlbind::opt_u32(cell->m_vAlign == 1 ? 2 : 4));
            CTableCellContent* content = cell->GetContent();
            if (content && content->GetBody())
                WriteBody(tc, content->GetBody(), false);
            else
                tc->append_p();
        }
    }
}

void DocxExportContext::WriteCellBorders(wml::C_CT_TcPr* tcPr, CTableItemCell& cell)
{
    wml::C_CT_TcBorders* borders = nullptr;
    // Slots: left, right, top, bottom.
    for (int slot = 0; slot < 4; ++slot) {
        const TableBorderLine* line = cell.GetBorderLinePtr(slot);
        if (!line || !line->visible || !line->strip || line->colour == COLORREF(-1))
            continue;
        // The border style the import turns into this line type; plain lines and art are single.
        std::int32_t style = 1;
        for (std::int32_t s = 1; s < 24; ++s)
            if (line->type != 0 && DocxTableBuilder::LineTypeOf(s) == line->type) {
                style = s;
                break;
            }
        // A banded line keeps the width of its thickest single line: the one whose whole width is
        // the line's (the inverse rounds up).
        int single = line->width;
        if (line->type > 4) {
            single = line->strip->GetSingleLineWidth(line->width, *line);
            for (int s = single; s >= std::max(1, single - 3); --s)
                if (line->strip->GetTotalWidth(s, *line) == line->width)
                    single = s;
        }
        // 0.1 mm to eighths of a point, the fewest the import reads back as the same width; a
        // hairline is half a point.
        const std::uint64_t eighths =
            single <= 0 ? 4
                        : std::clamp<std::uint64_t>(std::uint64_t(std::ceil((double(single) * 8 - 0.5) * 72 / 254)), 2, 96);
        if (!borders)
            borders = tcPr->new_tcBorders();
        wml::C_CT_Border* b = slot == 0 ? borders->new_left()
                              : slot == 1 ? borders->new_right()
                              : slot == 2 ? borders->new_top()
                                          : borders->new_bottom();
        b->set_val(xmlbind::opt_u32(std::uint32_t(style + 2)));
        b->set_sz(xmlbind::opt_u64(eighths));
        b->set_space(xmlbind::opt_u64(0));
        // A picture line (types 20 to 31) is drawn from its art, not its colour: a single line
        // of the art's main colour stands for it.
        static constexpr std::uint32_t kPictureColours[12] = {0x645559, 0x6C482C, 0xA5D6DE, 0xDEDEDE,
                                                              0xC0C0C0, 0xFCE043, 0xE7E7E7, 0xF0C8B1,
                                                              0xB5947B, 0xBDBDFE, 0x944221, 0xEFD6AD};
        if (line->type >= 20 && line->type <= 31) {
            xmlbind::hex_color c;
            c.rgb = kPictureColours[line->type - 20];
            b->set_color(xmlbind::opt_hexcolor(c));
        } else {
            b->set_color(xmlbind::opt_hexcolor(HexOf(line->colour)));
        }
    }
}

// The bodies the other writers start: headers and footers, and the text of text boxes.
template void DocxExportContext::WriteBody(wml::C_CT_HdrFtr*, CTextBody*, bool, const CFrame*);
template void DocxExportContext::WriteBody(wml::C_CT_TxbxContent*, CTextBody*, bool, const CFrame*);

// ---- the package ----

bool DocxExportContext::SaveParts()
{
    for (const PendingPart& p : pending) {
        xmlbind::impl::IOCONTEXT ctx;
        const xmlbind::impl::qname name{!p.ns.empty() ? p.ns : p.element == u"Properties" ? kAppNs : kWordNs,
                                        !p.ns.empty() ? p.prefix : p.element == u"Properties" ? u"" : u"w", p.element};
        xmlbind::stream_ptr stream = p.part->stream();
        auto choices = wpsChoices.find(p.part);
        bool saved = false;
        if (choices == wpsChoices.end()) {
            saved = stream && xmlbind::sax::save_element(io, &ctx, &name, p.root, *stream);
        } else if (stream) {
            // Written through text: the compatibility blocks go round the VML shapes there.
            xmlbind::Stream out;
            saved = xmlbind::sax::save_element(io, &ctx, &name, p.root, out);
            if (saved)
                stream->write(docx::AddWpsChoices(std::string(out.content().begin(), out.content().end()), choices->second));
        }
        if (!saved || ctx.failures) {
            const std::u16string& part = p.part->name().str();
            error = "the part " + std::string(part.begin(), part.end()) + " could not be written: " +
                    xmlbind::sax::last_error();
            return false;
        }
    }
    return true;
}

DocxExporter::DocxExporter(CWDocument* document, std::u16string path) : context(std::make_unique<DocxExportContext>())
{
    context->document = document;
    context->path = std::move(path);
}

DocxExporter::~DocxExporter() = default;

const std::string& DocxExporter::Error() const
{
    return context->error;
}

const std::vector<std::u16string>& DocxExporter::LeftOut() const
{
    return context->leftOut;
}

bool DocxExporter::Export()
{
    DocxExportContext& c = *context;
    if (!c.document || !c.document->GetMainBody() || c.path.empty()) {
        c.error = "no document";
        return false;
    }
    // The package is built beside the target under a name of its own and renamed over the
    // target last, so a failure anywhere leaves the old file as it was.
    static std::atomic<unsigned> serial{0};
    const std::string suffix = ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    const std::u16string temp = c.path + std::u16string(suffix.begin(), suffix.end());
    DeleteFileW(temp.c_str());
    c.io = msox::create_ioscope();
    c.package = pkgzip::zip_package(temp);
    if (!c.io || !c.package || !c.package->is_open() || !c.package->parts().empty()) {
        c.error = "cannot make the package";
        return false;
    }
    c.package->content_types().add_default(u"png", u"image/png");
    c.package->content_types().add_default(u"jpg", u"image/jpeg");
    c.package->content_types().add_default(u"xml", u"application/xml");
    c.main = c.package->create_part(u"/word/document.xml", kType + u"document.main+xml");
    c.current = c.main;
    c.package->relationships().add(c.main, kRel + u"officeDocument");
    c.Prepare();
    c.WriteStyles();
    c.WriteSettings();
    c.WriteApp();
    auto* root = wml::C_CT_Document::create(c.Ct());
    // The pages' colour, which the settings ask to be shown.
    if (const CPageBackground& background = c.document->GetPageBackground(); background.IsColorBackgroundSet())
        root->new_background()->set_color(xmlbind::opt_hexcolor(HexOf(background.m_color)));
    c.WriteBody(root->new_body(), c.document->GetMainBody(), true);
    c.pending.push_back({c.main, root, u"document"});
    bool ok = c.error.empty() && c.SaveParts();
    if (ok && !(c.package->commit() & 1)) {
        c.error = "the package could not be written (" + std::to_string(c.package->status()) + ")";
        ok = false;
    }
    c.package.reset();
    if (ok && !MoveFileExW(temp.c_str(), c.path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        c.error = "the package could not replace the file";
        ok = false;
    }
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}
