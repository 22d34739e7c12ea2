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

namespace {

constexpr std::uint32_t kNoteSeparator = 2; // ST_FtnEdn: normal, separator, continuationSeparator, …
constexpr std::uint32_t kNoteContinuation = 3;

} // namespace

std::u16string DocxImporter::NoteMark(int number, std::uint32_t format)
{
    // Number formats by their literal positions: decimal 1, upperRoman 2, lowerRoman 3,
    // upperLetter 4, lowerLetter 5; others are decimal.
    if (number <= 0)
        return {};
    std::string out;
    if (format == 2 || format == 3) {
        static constexpr std::pair<int, const char*> kRoman[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                                 {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                                 {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                                 {1, "i"}};
        int n = std::min(number, 3999);
        for (const auto& [value, letters] : kRoman)
            for (; n >= value; n -= value)
                out += letters;
    } else if (format == 4 || format == 5) {
        // a .. z, then aa .. zz and so on, as Word counts.
        const int letter = (number - 1) % 26, times = std::min((number - 1) / 26 + 1, 10);
        out.assign(size_t(times), char('a' + letter));
    } else {
        out = std::to_string(number);
    }
    if (format == 2 || format == 4)
        for (char& c : out)
            c = char(c - 'a' + 'A');
    return std::u16string(out.begin(), out.end());
}

void DocxImporter::ImportEndnotes()
{
    // The notes follow the text, in the order of their references, each opening with its mark
    // (where its text holds endnoteRef), in the document's default formats.
    CTextBody* main = document->GetMainBody();
    // The notes' separator stands above the first of them, as the file's separator note draws it.
    auto* all = !endnotes.due.empty() && package->LoadEndnotes() ? package->LoadEndnotes()->as<wml::C_CT_Endnotes>() : nullptr;
    for (std::uint32_t i = 0; all && i < all->count(); ++i) {
        auto* n = all->endnote_at<wml::C_CT_FtnEdn>(i);
        if (!n || !n->get_type().has() || n->get_type().value != kNoteSeparator)
            continue;
        const auto& named = endnotes.separatorIds;
        if (!named.empty() && (!n->get_id().has() || std::find(named.begin(), named.end(), n->get_id().value) == named.end()))
            continue;
        state.body = main;
        state.table = nullptr;
        state.numRef.reset();
        SeedDefaultFormats();
        endnotes.separator = true;
        ImportChildren(n);
        endnotes.separator = false;
        break;
    }
    pkgzip::Part* const outer = std::exchange(state.part, package->EndnotesPart() ? package->EndnotesPart() : state.part);
    for (const auto& [number, note] : endnotes.due) {
        state.body = main;
        state.table = nullptr;
        state.numRef.reset();
        SeedDefaultFormats();
        endnotes.reading = number;
        ImportChildren(note);
        endnotes.reading = 0;
    }
    state.part = outer;
    endnotes.due.clear();
}

A_CT_base* DocxImporter::NoteById(bool endnote, std::int64_t id)
{
    auto& byId = endnote ? endnotesById : footnotesById;
    if (!std::exchange(endnote ? endnotesIndexed : footnotesIndexed, true)) {
        if (endnote) {
            auto* all = package->LoadEndnotes() ? package->LoadEndnotes()->as<wml::C_CT_Endnotes>() : nullptr;
            for (std::uint32_t i = 0; all && i < all->count(); ++i)
                if (auto* n = all->endnote_at<wml::C_CT_FtnEdn>(i); n && n->get_id().has())
                    byId.emplace(n->get_id().value, n);
        } else {
            auto* all = package->LoadFootnotes() ? package->LoadFootnotes()->as<wml::C_CT_Footnotes>() : nullptr;
            for (std::uint32_t i = 0; all && i < all->count(); ++i)
                if (auto* n = all->footnote_at<wml::C_CT_FtnEdn>(i); n && n->get_id().has())
                    byId.emplace(n->get_id().value, n);
        }
    }
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

int DocxImporter::ImportFootnote(A_CT_base* e, std::u16string_view local)
{
    auto* ref = e->as<wml::C_CT_FtnEdnRef>();
    // An endnote reference shows the note's number; the note's text follows the document's text
    // (the text model has footnotes only). A note read while another is read adds no note.
    if (ref && local == u"endnoteReference" && ref->get_id().has() && endnotes.reading == 0) {
        A_CT_base* note = NoteById(true, ref->get_id().value);
        if (!note || endnotes.due.size() >= 100000)
            return -1;
        const int number = int(endnotes.due.size()) + 1;
        const std::u16string mark = NoteMark(number, endnotes.format);
        const int at = End();
        InsertString(mark);
        FormatRange(at, mark, state.formats.run);
        endnotes.due.emplace_back(number, note);
        return 0;
    }
    // Footnotes in the main text and in the cells of its tables; elsewhere (headers, text boxes,
    // frames, notes) they are not imported.
    const bool inCell = state.table && state.body && state.body->kind == CTextBody::CellBody && cellsInMainText;
    if (!ref || local != u"footnoteReference" || !ref->get_id().has() || (state.body != document->GetMainBody() && !inCell))
        return -1;
    auto* notes = package->LoadFootnotes();
    auto* all = notes ? notes->as<wml::C_CT_Footnotes>() : nullptr;
    if (!all)
        return -1;
    A_CT_base* note = NoteById(false, ref->get_id().value);
    if (!note)
        return -1;
    // Notes that go on over a page stand below the file's continuation rule where it has one.
    for (std::uint32_t i = 0; !continuationRuleRead && i < all->count(); ++i)
        if (auto* n = all->footnote_at<wml::C_CT_FtnEdn>(i); n && n->get_type().has() && n->get_type().value == kNoteContinuation)
            document->noteContinuationRule = 1;
    continuationRuleRead = true;
    const int at = End();
    auto* field = new GFootNote(state.body, at, sectionNotes.style);
    field->m_bRestartEachPage = sectionNotes.restartEachPage;
    // Only a section's first note starts anew; the others count on from it.
    if (sectionNotes.start && startTakenSection != sectionIndex) {
        startTakenSection = sectionIndex;
        field->m_nFixedNumber = *sectionNotes.start;
    }
    state.body->InsertField(field, FALSE);
    FormatRange(at, u"\x01", state.formats.run);
    // The note comes last in its body: the numbers of the notes before it stay.
    field->Update();
    CTextBody* noteBody = field->GetNoteBody();
    if (!noteBody)
        return -1;
    // The note's text follows its inner mark, in the document's default formats.
    state.body = noteBody;
    state.table = nullptr;
    SeedDefaultFormats();
    if (!document->noteSeparatorRoom) {
        // The separator note's paragraph: a single line in the default paragraph's font.
        std::vector<std::u16string> faces;
        std::vector<int> starts;
        std::vector<bool> complex;
        const DocxRunProps& run = state.formats.run;
        if (!fonts.SplitRunFonts(run.fonts ? &*run.fonts : nullptr, u" ", faces, starts, &complex, false)) {
            faces.assign(1, std::u16string());
            complex.assign(1, false);
        }
        std::vector<GFontStyle> formats;
        docx::ConvertRunProps(formats, run, themeColours, faces, &complex);
        int ascent = 0, descent = 0;
        if (!formats.empty())
            wlayout::SelectRunFont(CTextBody::GetMeasureDC(FALSE), formats[0], &ascent, &descent);
        document->noteSeparatorRoom = std::max(0, ascent + descent);
    }
    // The note's links and pictures name relationships of the notes' own part.
    pkgzip::Part* const outer = std::exchange(state.part, package->FootnotesPart() ? package->FootnotesPart() : state.part);
    ImportChildren(note);
    state.part = outer;
    noteBody->RemoveTrailingParagraphMark();
    return 0;
}
