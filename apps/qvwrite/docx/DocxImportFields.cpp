#include "apps/qvwrite/docx/DocxImporter.h"

#include "apps/qvwrite/docx/DocxImporterInternal.h"
#include "apps/qvwrite/docx/DocxCellFields.h"
#include "apps/qvwrite/docx/DocxChart.h"
#include "apps/qvwrite/docx/DocxOle.h"
#include "apps/qvwrite/docx/DocxPackageReader.h"
#include "apps/qvwrite/docx/DocxPropReaders.h"
#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxWps.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/ImpExSite.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Caption.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/ColumnBlockFlags.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/pagefx/background/PageBackground.h"
#include "apps/qvwrite/view/TextRtf.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/doc/LinkTargets.h"
#include "apps/qvwrite/docx/DocxLinks.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/layout/Iterators.h"
#include "libs/qvo/objects/Group.h"
#include "libs/qvo/core/Anchor.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Locale.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "shared/dgxio/props/PropsBase.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/ch_ct.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/math_ct.h"
#include "oxcomplex/wd_ct.h"
#include "oxcomplex/wml_ct.h"
#include "ooxml_type_ids.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace wml = msox::ooxml::wml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;
namespace wd = msox::ooxml::dml::_2006::wdraw;
namespace omath = msox::ooxml::odoc::_2006::math;
namespace ids = msox::ids::wml;
using xmlbind::impl::A_CT_base;
using docx::importer::OnOff;

bool DocxImporter::CreateField(const DocxFieldRequest& request)
{
    madeField = MadeField{};
    if (wordsOnly)
        return false;
    const int at = End();
    GField* field = nullptr;
    switch (request.kind) {
    case DocxFieldRequest::DateTime: {
        auto* date = new GDateTime(at, state.body);
        date->ParseFormatCode(CString(request.formatCode.c_str()));
        date->Update();
        field = date;
        break;
    }
    case DocxFieldRequest::Page:
        field = new GPageNum(state.body, at, BYTE(request.pageStyle));
        break;
    case DocxFieldRequest::FileName:
        field = new GDocTitle(state.body, at);
        break;
    case DocxFieldRequest::Toc: {
        auto* contents = new GFieldTOC(at, state.body);
        contents->m_nLevels = BYTE(request.tocLevels);
        if (request.tocCaptions)
            contents->m_nSource = GFieldTOC::Captions;
        state.body->InsertField(contents, FALSE);
        FormatRange(at, u"\x01", state.formats.run);
        // Its lines follow until the field's end, as hyperlinks to their headings or as plain
        // words and a page reference; the result's other words (a list's title, the "no
        // entries" line) print as the file holds them.
        // A simple field has no lines: it ends with its element.
        if (!fields.ShowResult())
            return true;
        toc.contents = contents;
        toc.depth = fields.Depth();
        toc.lineFrom = at + 1;
        return true;
    }
    case DocxFieldRequest::PageRef:
        return CreatePageEntry(request.text);
    case DocxFieldRequest::Seq:
        field = CreateCaption(request);
        break;
    case DocxFieldRequest::IndexEntry:
        field = new GFieldIndexEntry(at, state.body, CString(request.text.c_str()), request.hidden ? TRUE : FALSE);
        break;
    case DocxFieldRequest::Hyperlink: {
        // Inside a contents field (which makes its own lines) links to bookmarks add no cells.
        if (toc.contents && request.text.starts_with(u'#'))
            return false;
        // The link shows its result's words, as Word and LibreOffice print it (the target
        // shows only where the field has none): the cell is placed at the field's end.
        PlacePendingLink();
        pendingLink = PendingLink{state.body, fields.Depth(), at, request.text, {}, state.formats.run, false};
        return true;
    }
    case DocxFieldRequest::Formula: {
        GCell* cell = docx::InsertFormulaCell(*state.body, at, request.formula);
        if (!cell)
            return false;
        FormatRange(at, u"\x01", state.formats.run);
        return true;
    }
    }
    if (!field)
        return false;
    state.body->InsertField(field, FALSE);
    // The object shows in the format of the run that holds the field (a caption stands where
    // its typed label was); one that keeps its result's format takes that of the result's words.
    FormatRange(field->GetPos(), u"\x01", state.formats.run);
    if (request.mergeFormat)
        madeField = MadeField{state.body, field->GetPos(), fields.Depth()};
    return true;
}

GField* DocxImporter::CreateCaption(const DocxFieldRequest& request)
{
    // The label typed before the field, and the space after it, become the caption's own.
    CString label(request.label.c_str());
    const std::u16string text = state.body->GetTextRange(0, End());
    int end = int(text.size());
    const bool space = end > 0 && (text[size_t(end) - 1] == u' ' || text[size_t(end) - 1] == u'\t');
    if (space)
        --end;
    const int labelLength = int(request.label.size());
    // The label as typed, in any case ("figure" before SEQ Figure, as LibreOffice writes it): the
    // caption shows the words the file shows.
    auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    const std::u16string_view before =
        end >= labelLength ? std::u16string_view(text).substr(size_t(end - labelLength), size_t(labelLength))
                           : std::u16string_view();
    const bool typed = labelLength > 0 && before.size() == request.label.size() &&
                       std::equal(before.begin(), before.end(), request.label.begin(),
                                  [&](char16_t a, char16_t b) { return fold(a) == fold(b); });
    if (typed)
        label = CString(std::u16string(before).c_str());
    if (typed || space)
        state.body->DeleteRange(typed ? end - labelLength : end, End(), FALSE);
    if (space)
        label += u' ';
    auto* caption = new GCaption(End(), nullptr, state.body, request.numberFormat);
    caption->m_strLabel = label;
    caption->m_nFixedNumber = request.restart;
    caption->Update();
    return caption;
}

bool DocxImporter::CreatePageEntry(const std::u16string& bookmark)
{
    if (!toc.line)
        return CreatePlainTocLine(bookmark);
    // Only the page number of a contents line has an object: elsewhere the result stays text.
    if (!toc.line->m_pBody)
        return false;
    CTextBody* body = toc.line->m_pBody;
    const int tab = body->GetTextLength() - 3;
    body->InsertText(tab, u"\t", nullptr, FALSE);
    auto* page = new GFieldTOCEntry(tab + 1, body, nullptr, CString(), 0, TRUE);
    body->InsertField(page, FALSE);
    toc.contents->AppendEntry(page);
    toc.page = page;
    toc.targets.emplace_back(page, bookmark);
    return true;
}

// A contents line without a link (a contents field without \\h): its words stand in the text
// from the line's start, followed by the tab and the page reference. They become the line's
// entry, then the tab and the page entry, as a linked line's do; words before a tab inside the
// line (a heading's number) stay text before the entry. A line holding anything but words and
// tabs keeps its words, and its page number stays text.
bool DocxImporter::CreatePlainTocLine(const std::u16string& bookmark)
{
    CTextBody* body = state.body;
    if (!toc.contents || !body || body != toc.contents->m_pBody || fields.Depth() != toc.depth + 1)
        return false;
    const int end = End();
    int from = end;
    while (from > toc.lineFrom && body->GetCharAt(from - 1) != u'\r')
        --from;
    std::u16string words = body->GetTextRange(from, end);
    if (std::any_of(words.begin(), words.end(), [](char16_t c) { return c < 0x20 && c != u'\t'; }))
        return false;
    size_t stop = words.size();
    while (stop > 0 && (words[stop - 1] == u'\t' || words[stop - 1] == u' '))
        --stop;
    const size_t inner = words.find_last_of(u'\t', stop == 0 ? 0 : stop - 1);
    const int start = from + (inner == std::u16string::npos || stop == 0 ? 0 : int(inner) + 1);
    const std::u16string text = words.substr(size_t(start - from), stop - size_t(start - from));
    if (text.empty())
        return false;
    const GFontStyle format = body->GetFontStyleAt(start);
    const GFontStyle tabFormat = body->GetFontStyleAt(std::max(start, end - 1));
    body->DeleteRange(start, end, FALSE);
    auto* entry = new GFieldTOCEntry(start, body, nullptr, CString(text.c_str()), 0, FALSE);
    body->InsertField(entry, FALSE);
    toc.contents->AppendEntry(entry);
    toc.targets.emplace_back(entry, bookmark);
    body->InsertText(start + 1, u"\t", nullptr, FALSE);
    auto* page = new GFieldTOCEntry(start + 2, body, nullptr, CString(), 0, TRUE);
    body->InsertField(page, FALSE);
    toc.contents->AppendEntry(page);
    toc.targets.emplace_back(page, bookmark);
    body->ApplyFontStyle(start, start + 1, format);
    body->ApplyFontStyle(start + 1, start + 2, tabFormat);
    FormatRange(start + 2, u"\x01", state.formats.run);
    toc.lineFrom = start + 3;
    return true;
}

int DocxImporter::ImportHyperlink(A_CT_base* e, std::u16string_view local)
{
    auto* link = e->as<wml::C_CT_Hyperlink>();
    const xmlbind::opt_string anchor = link ? link->get_anchor() : xmlbind::opt_string();
    const xmlbind::opt_string id = link ? link->get_id() : xmlbind::opt_string();
    if (wordsOnly)
        return WalkThrough(e, local);
    if (id.has() && !id.value.empty())
        return ImportExternalHyperlink(e, local, id.value, anchor.has() ? anchor.value : std::u16string());
    if (!anchor.has() || anchor.value.empty())
        return WalkThrough(e, local);
    // Links do not nest: one inside a contents line keeps its words.
    if (toc.line)
        return WalkThrough(e, local);
    if (!toc.contents || fields.Depth() < toc.depth)
        return ImportLinkCell(e, local, u"#" + anchor.value);
    // A contents line: the entry stands in the text, the line's words go to a body of their own
    // that gives the entry its text; a page reference inside adds the tab and the page entry.
    CTextBody* body = state.body;
    const int at = End();
    auto* entry = new GFieldTOCEntry(at, body, nullptr, CString(), 0, FALSE);
    body->InsertField(entry, FALSE);
    toc.contents->AppendEntry(entry);
    toc.targets.emplace_back(entry, anchor.value);
    toc.line = entry;
    toc.page = nullptr;
    CTextBody line(document, CTextBody::FrameBody);
    state.body = &line;
    fields.PushLine();
    ImportChildren(e);
    DropPendingLinkIn(&line);
    fields.PopLine();
    state.body = body;
    std::u16string text = line.GetTextRange(0, line.GetTextLength() - 3);
    std::erase_if(text, [](char16_t c) { return c == u'\r' || c == u'\f'; });
    // The entry holds the heading's words. Without a page reference the words after the last
    // tab are the page number as the file saved it (some writers save lines so): they stay text
    // after the entry. Words before a tab inside the rest (the heading's number) stay text
    // before it.
    std::u16string after;
    size_t stop = text.size();
    if (toc.page) {
        while (stop > 0 && (text[stop - 1] == u'\t' || text[stop - 1] == u' '))
            --stop;
    } else if (const size_t tab = text.rfind(u'\t'); tab != std::u16string::npos && tab >= 1) {
        after = text.substr(tab);
        stop = tab;
    }
    size_t begin = 0;
    if (const size_t inner = stop > 0 ? text.rfind(u'\t', stop - 1) : std::u16string::npos;
        inner != std::u16string::npos && inner >= 1 && inner + 1 < stop)
        begin = inner + 1;
    entry->m_strText = CString(text.substr(begin, stop - begin).c_str());
    const int from = entry->m_nPos;
    if (begin > 0)
        body->InsertText(from, std::u16string_view(text).substr(0, begin), nullptr, FALSE);
    int last = toc.page ? toc.page->m_nPos : entry->m_nPos;
    if (!after.empty()) {
        body->InsertText(last + 1, after, nullptr, FALSE);
        last += int(after.size());
    }
    body->ApplyFontStyle(from, last + 1, line.GetFontStyleAt(0));
    toc.line = nullptr;
    toc.page = nullptr;
    return 0;
}

int DocxImporter::ImportExternalHyperlink(A_CT_base* e, std::u16string_view local, const std::u16string& id,
                                           const std::u16string& anchor)
{
    // A link whose address cannot be had, or that the document cannot hold as a link cell,
    // keeps its text.
    const std::u16string target = package->ExternalTarget(state.part, id);
    if (target.empty())
        return WalkThrough(e, local);
    // A place inside the target is part of the address the link goes to.
    std::u16string address(target.size() > 1 && target.front() == u'/' ? std::u16string_view(target).substr(1)
                                                                      : std::u16string_view(target));
    if (!anchor.empty())
        address += u"#" + anchor;
    linkCellMade = false;
    const int walked = ImportLinkCell(e, local, address);
    // The link goes back with the target (and place) it came from while the document holds it as read.
    if (linkCellMade && document) {
        document->LinkTargets().Remember(u"hyperlink", address, target);
        document->LinkTargets().Remember(docx::kLinkAnchorKind, address, anchor);
    }
    return walked;
}

int DocxImporter::ImportLinkCell(A_CT_base* e, std::u16string_view local, std::u16string_view address)
{
    CWDocument* doc = state.body ? state.body->document : nullptr;
    if (!doc)
        return WalkThrough(e, local);
    CQVCell* item = doc->CreateFieldItem(nullptr, 0);
    if (!item)
        return WalkThrough(e, local);
    // The link's words, read into a body of their own, give the cell its text and format.
    CTextBody words(document, CTextBody::FrameBody);
    CTextBody* body = state.body;
    state.body = &words;
    ImportChildren(e);
    DropPendingLinkIn(&words);
    state.body = body;
    std::u16string text = words.GetTextRange(0, std::max(0, words.GetTextLength() - 3));
    std::erase_if(text, [](char16_t c) { return c < 0x20 && c != u'\t'; });
    if (!hyperlinkcell::SetLink(*item, address, text)) {
        item->Delete();
        const int from = End();
        InsertString(text);
        if (!text.empty())
            body->ApplyFontStyle(from, End(), words.GetFontStyleAt(0));
        return 0;
    }
    const int at = End();
    auto* cell = new GCell(at, item, body);
    body->InsertField(cell, FALSE);
    item->SetModified(FALSE);
    linkCellMade = true;
    body->ApplyFontStyle(at, at + 1, words.GetFontStyleAt(0));
    return 0;
}

void DocxImporter::PlacePendingLink()
{
    PendingLink link = std::move(pendingLink);
    pendingLink = PendingLink{};
    if (!link.body)
        return;
    const std::u16string_view words = link.words.empty() ? std::u16string_view(link.address) : link.words;
    // Where the field began: its end unless the file left it open across paragraphs.
    const int at = std::clamp(link.at, 0, std::max(0, link.body->GetTextLength() - 3));
    CTextBody* body = state.body;
    state.body = link.body;
    if (hyperlinkcell::Insert(*link.body, at, link.address, words)) {
        FormatRange(at, u"\x01", link.format);
    } else {
        // No cell can be made: the words stay as text.
        link.body->InsertText(at, words, nullptr, FALSE);
        FormatRange(at, words, link.format);
    }
    state.body = body;
}

void DocxImporter::DropPendingLinkIn(const CTextBody* scratch)
{
    // A link field left open in a body about to go keeps nothing of it there.
    if (pendingLink.body == scratch)
        pendingLink = PendingLink{};
}

void DocxImporter::AddListLabel(CTextBody* body, int pos, const DocxNumRef& ref)
{
    const int style = numbering.ListStyleFor(ref.numId);
    if (style < 0 || !body)
        return;
    // The paragraphs of a definition count on, across instances too; an instance that overrides
    // a level's start begins that count again at its first paragraph of the level.
    const int level = std::clamp(int(ref.ilvl) + 1, 1, GList::Levels);
    std::array<INT, GList::Levels> counters;
    counters.fill(-1);
    BOOL continuing = TRUE;
    const DocxNumInstance* instance = numbering.Instance(ref.numId);
    // The number the label shows as the file's readers count: on from the last label of the
    // style at its level, across bodies, the levels below starting again.
    ListRun& run = listRuns[style];
    const size_t at = size_t(level - 1);
    auto& styles = document->listStyles;
    if (size_t(style) >= styles.size())
        return;
    INT shown = run.shown[at] ? std::min<INT>(*run.shown[at] + 1, 32767) : styles[size_t(style)].value.m_levels[at].m_nStart;
    int used = style;
    if (instance && instance->startOverride[at] && startedLevels.insert({ref.numId, level}).second) {
        continuing = FALSE;
        shown = *instance->startOverride[at];
        counters[at] = shown;
        run.carried = -1;
    } else if (run.body && run.body != body && run.shown[at]) {
        // The count went on in another body (a table's cells): the model, counting per body and
        // style, would start again or go on from this body's last label. A copy of the style
        // starting the level at the number due carries the count on in this body.
        ListStyleEntry copy = styles[size_t(style)];
        copy.value.m_levels[at].m_nStart = SHORT(shown);
        run.carried = int(styles.size());
        styles.push_back(std::move(copy));
        used = run.carried;
        continuing = FALSE;
    } else if (run.body != body) {
        run.carried = -1;
    } else if (run.carried >= 0) {
        used = run.carried;
    }
    run.body = body;
    run.shown[at] = shown;
    for (size_t k = at + 1; k < run.shown.size(); ++k)
        run.shown[k].reset();
    body->InsertField(new GList(pos, body, used, counters, continuing, level), FALSE);
}

void DocxImporter::ResolveTocTargets()
{
    const auto& marks = fields.Bookmarks();
    for (const auto& [entry, name] : toc.targets)
        if (auto it = marks.find(name); it != marks.end())
            entry->m_nTarget = it->second;
}

int DocxImporter::ImportFieldChar(A_CT_base* e, std::u16string_view)
{
    auto* f = e->as<wml::C_CT_FldChar>();
    if (!f || !f->get_fldCharType().has())
        return -1;
    const std::uint32_t type = f->get_fldCharType().value;
    const size_t depth = fields.Depth();
    const bool shown = !fields.SuppressText();
    const int done = fields.OnFieldChar(type);
    if (type == 1 && done == 0) {
        NoteCheckBox(f->get_ffData());
        NoteFormField(f->get_ffData(), shown);
    }
    // A check box that made no field shows its box as its result, unless an outer field's
    // result is hidden; the form mark before the box keeps the field.
    if (type == 3 && done == 0 && pendingCheckBox.depth == depth) {
        pendingCheckBox.depth = 0;
        if (!fields.LastClosedMade() && !fields.SuppressText()) {
            if (pendingCheckBox.data && !wordsOnly)
                InsertFormMark(true, *pendingCheckBox.data, &pendingCheckBox.format);
            const std::u16string box(1, pendingCheckBox.checked ? u'\u2612' : u'\u2610');
            const int pos = End();
            InsertString(box);
            FormatRange(pos, box, pendingCheckBox.format);
        }
    }
    // A text or drop-down field's result stands between its marks (an empty one when the field
    // has no result).
    if (done == 0 && (type == 2 || type == 3) && pendingForm.depth == depth) {
        if (!pendingForm.opened && pendingForm.shown) {
            InsertFormMark(true, pendingForm.data);
            pendingForm.opened = true;
        }
        if (type == 3) {
            InsertFormMark(false, pendingForm.data);
            pendingForm = PendingForm{};
        }
    }
    if (pendingLink.body && fields.Depth() < pendingLink.depth)
        PlacePendingLink();
    // The contents field's end closes its lines.
    if (toc.contents && fields.Depth() < toc.depth)
        toc.contents = nullptr;
    return done;
}

void DocxImporter::NoteFormField(A_CT_base* formData, bool shown)
{
    auto* data = formData ? formData->as<wml::C_CT_FFData>() : nullptr;
    std::optional<docx::FormData> form = docx::ReadFormData(data);
    if (!form || form->kind == docx::FormData::CheckBox || wordsOnly)
        return;
    pendingForm = PendingForm{fields.Depth(), shown, false, std::move(*form)};
}

void DocxImporter::InsertFormMark(bool opening, const docx::FormData& data, const DocxRunProps* format)
{
    const int at = End();
    state.body->InsertField(new docx::GFormMark(state.body, at, opening, data), FALSE);
    FormatRange(at, u"\x01", format ? *format : state.formats.run);
}

void DocxImporter::NoteCheckBox(A_CT_base* formData)
{
    auto* data = formData ? formData->as<wml::C_CT_FFData>() : nullptr;
    const wml::C_CT_FFCheckBox* box = nullptr;
    for (std::uint32_t i = 0; data && !box && i < data->count(); ++i)
        box = data->checkBox_at(i);
    if (!box)
        return;
    pendingCheckBox.depth = fields.Depth();
    // The state shown is the one last set; a box never set shows its default.
    pendingCheckBox.checked = box->get_checked() ? OnOff(box->get_checked()) : OnOff(box->get_default_());
    pendingCheckBox.format = state.formats.run;
    pendingCheckBox.data = docx::ReadFormData(data);
    // An exact size (half points) replaces the run's; an automatic one follows the run.
    if (const wml::C_CT_HpsMeasure* size = box->get_size(); size && size->get_val().has() && size->get_val().value > 0)
        pendingCheckBox.format.sz = std::clamp<std::int32_t>(size->get_val().value, 2, 3276);
}

int DocxImporter::ImportSimpleField(A_CT_base* e, std::u16string_view local)
{
    auto* f = e->as<wml::C_CT_SimpleField>();
    if (!f)
        return -1;
    // A field that was made shows itself; otherwise its runs hold the last result. A link to a
    // bookmark shows its runs' words.
    if (f->get_instr().has() && fields.OnSimpleField(f->get_instr().value)) {
        if (pendingLink.body && pendingLink.depth == fields.Depth()) {
            const std::u16string address = pendingLink.address;
            pendingLink = PendingLink{};
            return ImportLinkCell(e, local, address);
        }
        return 0;
    }
    ImportChildren(e);
    return 0;
}

int DocxImporter::ImportBookmark(A_CT_base* e, std::u16string_view local)
{
    auto* b = e->as<wml::C_CT_Bookmark>();
    if (!b || local != u"bookmarkStart" || !b->get_name().has())
        return -1;
    fields.OnBookmarkStart(b->get_name().value, End());
    return 0;
}
