// The filter site's text and style exchange: text, character and paragraph formats and named
// styles in (import) and paragraphs with their runs and formats out (export).
#include "apps/qvwrite/drawing/ImpExSite.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/ImpExFactory.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/drawing/QVField.h"
#include "apps/qvwrite/drawing/QVImpExImage.h"
#include "apps/qvwrite/drawing/QVNumberingStyle.h"
#include "apps/qvwrite/drawing/QVParagraphStyle.h"
#include "apps/qvwrite/drawing/QVSection.h"
#include "apps/qvwrite/drawing/QVTextFontStyle.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/fields/DocTitle.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/TocDlg.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/CString.h"
#include "platform/win/File.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace {

using impex::ClassFactory;
using impex::CreateThrough;
using impex::ProgramSide;

// Builds the document-side name for an imported style: the prefix "(M) " and at most 27 characters
// of the filter's name, so 31 at most. ImportStyle and SetStyleToText must both come through here,
// or a style stored by one would not be found by the other. A null name gives the bare prefix.
std::u16string StyleKey(BSTR name)
{
    std::u16string n(name ? name : u"", name ? SysStringLen(name) : 0);
    if (n.size() > 27)
        n.resize(27);
    return u"(M) " + n;
}

// The body's shading words {colour1, colour2, density, pattern} and the exchange's record
// {other colour, colour, percentage, present}: the tinted colour is the group's first.
void ShadeToWords(const impex::ShadeRecord& r, INT (&w)[4])
{
    // GetParagraphStyle fills the record the other way round, with colour2 as the other colour and
    // the pattern as the present word, so both places must change together.
    w[0] = r.colour;
    w[1] = r.other;
    w[2] = r.percentage;
    w[3] = r.present;
}

} // namespace

HRESULT CQVWordImpExSite::GetTextFontStyleFactory(IClassFactory** pFactory)
{
    return ClassFactory<CQVTextFontStyle>(CLSID_QVTextFontStyle, pFactory);
}

HRESULT CQVWordImpExSite::GetParagraphStyleFactory(IClassFactory** pFactory)
{
    return ClassFactory<CQVParagraphStyle>(CLSID_QVParagraphStyle, pFactory);
}

// The paragraph table ends with one record past the last paragraph, so the last real one has index
// count - 2. With starts 0, 10 and 25 it is paragraph 1, from 10 to 24, where 24 is its last
// position. Without a body the result is FALSE and both outputs keep their values.
BOOL CQVWordImpExSite::LastParagraph(int& start, int& end) const
{
    if (!m_body)
        return FALSE;
    const int para = std::max(0, m_body->paragraphs.GetCount() - 2);
    start = m_body->ParagraphStart(para);
    end = std::max(start, m_body->ParagraphStart(para + 1) - 1);
    return TRUE;
}

HRESULT CQVWordImpExSite::AddText(BSTR szText)
{
    if (!m_document || !m_body || !szText || SysStringLen(szText) == 0)
        return S_OK;
    // Text goes in three positions before the end of the body, the same point that the style,
    // link, field and section code here take as the last one open to imported content. The
    // explicit length keeps any null characters inside the BSTR.
    m_body->InsertText(m_body->GetTextLength() - 3, std::u16string_view(szText, SysStringLen(szText)), nullptr,
                       TRUE);
    return S_OK;
}

// The pair -1, -1 is passed on to ApplyFontStyle as it stands instead of being turned into offsets
// in the last paragraph.
HRESULT CQVWordImpExSite::SetFontStyle(IQVTextFontStyle* pFS) { return SetFontStyleInLastPara(pFS, -1, -1); }

HRESULT CQVWordImpExSite::SetFontStyleInLastPara(IQVTextFontStyle* pFS, LONG nStartIdx, LONG nEndIdx)
{
    IWTextFontStyle* side = ProgramSide<IWTextFontStyle>(pFS);
    if (!side)
        return S_OK;
    void* record = nullptr;
    side->GetGFontStyle(&record);
    // The record is still read after this release, so it depends on the caller's own reference to
    // pFS keeping the object alive.
    side->Release();
    if (!record)
        return S_OK;
    // The format is remembered in m_font even when the call then fails for want of a body.
    m_font = *static_cast<const GFontStyle*>(record);
    m_font.DropFonts();
    if (!m_body)
        return E_UNEXPECTED;
    if (nStartIdx == -1 && nEndIdx == -1) {
        m_body->ApplyFontStyle(-1, -1, m_font);
        return S_OK;
    }
    int start = 0, end = 0;
    // The body was tested above, so LastParagraph cannot fail here and its result is not needed.
    LastParagraph(start, end);
    // Indices count from the paragraph's start: with a start of 100, indices 2 and 5 format the
    // range 102 to 105.
    const int from = start + int(nStartIdx);
    // Equal indices reach the start of the paragraph record after the last paragraph.
    const int to = nStartIdx == nEndIdx ? m_body->ParagraphStart(m_body->paragraphs.GetCount() - 1)
                                         : start + int(nEndIdx);
    m_body->ApplyFontStyle(std::max(0, from), std::max(0, to), m_font);
    return S_OK;
}

// Applies the object's parts to the last paragraph in turn: format with tab stops, shading,
// borders, page break and numbering. If the object has no program side, only the numbering is
// tried. The range s to e is taken once, at the top.
HRESULT CQVWordImpExSite::SetParagraphStyle(IQVParagraphStyle* pPS)
{
    int s = 0, e = 0;
    if (!LastParagraph(s, e))
        return E_UNEXPECTED;
    if (IWParagraphStyle* side = ProgramSide<IWParagraphStyle>(pPS)) {
        void* record = nullptr;
        side->GetGParaStyle(&record);
        if (record) {
            // The tab shift below works on the site's copy, so the filter's object keeps its
            // relative stops and can be applied again. A stop at 200 with a left indent of 100 is
            // stored at 300. The clamp keeps the sum within a SHORT.
            m_para = *static_cast<const GParaStyle*>(record);
            // The object's tab stops count from the left indent, the document's from the edge.
            for (int i = 0; i < TabStops::Count; ++i)
                if (m_para.m_tabs[i].pos != TabStops::Free)
                    m_para.m_tabs[i].pos =
                        SHORT(std::clamp(m_para.m_tabs[i].pos + m_para.m_nLeftIndent.value, -32767, 31999));
            // -1 stands for no spacing given. The interval then stays as an earlier paragraph left
            // it.
            LONG interval = -1;
            side->GetDefaultTabSpace(&interval);
            if (interval != -1)
                m_nTabInterval = INT(interval);
            // The defaults are added after the shift, so the left indent does not move them.
            m_para.m_tabs.AddDefaults(m_nTabInterval);
            m_body->SetParaFormat(s, e, m_para);
        }

        // The border and shading steps move the selection to the paragraph, so the old one is kept
        // here and put back once they are done.
        const int savedStart = m_body->selStart, savedEnd = m_body->selEnd;
        impex::BorderSpec spec{};
        // The list holds pointers into spec, so the 9 is written to spec itself, and a side that
        // GetGBorder does not fill keeps it.
        for (INT* sideRecord : {spec.top, spec.bottom, spec.left, spec.right})
            sideRecord[2] = 9;
        // A paragraph whose start and end coincide would give an empty range, so it is widened by
        // one: 40 to 40 becomes 40 to 41. Shading then runs to e2 - 1, which is 40 again.
        const int e2 = e == s ? e + 1 : e;
        side->GetGBorder(s, e2, &spec);
        m_body->SetSelection(s, e2);
        void* shade = nullptr;
        side->GetShadeStyle(&shade);
        // With no shade record, or one marked as not present, the paragraph's shading is left as
        // it is.
        if (shade && static_cast<const impex::ShadeRecord*>(shade)->present != 0) {
            INT words[4] = {};
            ShadeToWords(*static_cast<const impex::ShadeRecord*>(shade), words);
            m_body->SetParaShading(s, e2 - 1, words, FALSE);
            m_body->SortShadeGroups();
        }
        // The low four bits of sides stand for the four sides; with none set no border group is
        // made. The line words go in the order left, right, top, bottom, three for each side, and
        // GetParagraphStyle hands them out in the same order.
        if (spec.sides & 15) {
            const INT lines[12] = {spec.left[0],  spec.left[1],  spec.left[2],  spec.right[0],
                                   spec.right[1], spec.right[2], spec.top[0],   spec.top[1],
                                   spec.top[2],   spec.bottom[0], spec.bottom[1], spec.bottom[2]};
            // Exactly the given sides; a paragraph boxed like the one before joins its box.
            m_body->ApplyBorderSpec(CTextBody::InitBorderGroup(spec.distance, s, e2, 32 | (spec.sides & 15), lines));
        }
        m_body->SetSelection(savedStart, savedEnd);

        LONG pageBreak = 0;
        pPS->GetPageBreak(&pageBreak);
        side->Release();
        // The value 1 asks for a break before the paragraph. None is inserted when the paragraph
        // already starts its frame. If no frame is found the comparison is with 0, so a paragraph
        // at the very start of the body gets no break either.
        if (pageBreak == 1) {
            const int frame = m_body->FindFrameIndexAt(s);
            const bool known = frame >= 0 && frame < m_body->frameStarts.GetCount();
            if (s != (known ? m_body->GetFrameStartPos(frame) : 0))
                m_body->InsertChar(s, 12, FALSE);
        } else if (pageBreak != 0) {
            // Other non-zero values ask for a break after the paragraph, so the form feed goes one
            // past its last position.
            m_body->InsertChar(e + 1, 12, FALSE);
        }
    }
    // Numbering is read through the public interface, so it needs only pPS itself and not the
    // program side.
    if (pPS)
        ApplyNumbering(pPS, s, e);
    return S_OK;
}

// Adds the object's list format to the document as a list style and applies it to the range. The
// numbering object and its name are owned here and given back on both ways out. Without a list
// record nothing changes.
void CQVWordImpExSite::ApplyNumbering(IQVParagraphStyle* pPS, int s, int e)
{
    IQVNumberingStyle* numbering = nullptr;
    pPS->GetNumbering(&numbering);
    IWNumberingStyle* side = ProgramSide<IWNumberingStyle>(numbering);
    void* record = nullptr;
    if (side) {
        side->GetGListStyle(&record);
        // The list record is copied only further down, after both releases, so it relies on pPS
        // still holding its numbering object.
        side->Release();
    }
    BSTR name = nullptr;
    if (numbering) {
        numbering->GetName(&name);
        numbering->Release();
    }
    if (!record || !m_document || !m_body) {
        // The name may have been fetched although there is no record, so it is freed on this path
        // too. SysFreeString accepts null.
        SysFreeString(name);
        return;
    }
    ListStyleEntry entry;
    entry.SetName(std::u16string_view(name ? name : u"", name ? SysStringLen(name) : 0));
    SysFreeString(name);
    entry.code = 0;
    entry.value = *static_cast<const GListFormat*>(record);
    const int style = m_document->AddListStyle(entry, FALSE);
    LONG level = 1, start = 0;
    // Levels outside 0 to 8 are pulled in before the shift by one: 12 becomes document level 9 and
    // -1 becomes level 1. GetParagraphStyle reverses the pair with m_nLevel - 1 and !m_bContinue.
    pPS->GetNumberingLevel(&level, &start);
    // ApplyListStyle takes no range, so the paragraph is selected for it. The selection is not put
    // back afterwards.
    m_body->SetSelection(s, e);
    std::array<INT, 9> values;
    values.fill(1);
    // The exchange counts levels from 0, the document from 1; a start flag restarts the count.
    m_body->ApplyListStyle(style, int(std::clamp<LONG>(level, 0, 8)) + 1, values, start == 0, FALSE);
}

// Stores one filter style as three entries: a font style and a paragraph style under the plain
// name, and a named style under the StyleKey name that refers to both by index. Both formats must
// be readable, otherwise the document is not touched.
HRESULT CQVWordImpExSite::ImportStyle(BSTR szStyleName, IQVTextFontStyle* pFS, IQVParagraphStyle* pPS)
{
    if (!pFS || !pPS)
        return E_INVALIDARG;
    if (!m_document)
        return E_UNEXPECTED;
    IWTextFontStyle* fontSide = ProgramSide<IWTextFontStyle>(pFS);
    IWParagraphStyle* paraSide = ProgramSide<IWParagraphStyle>(pPS);
    void* font = nullptr;
    void* para = nullptr;
    if (fontSide)
        fontSide->GetGFontStyle(&font);
    if (paraSide)
        paraSide->GetGParaStyle(&para);
    // Both sides are released before the test of the records, so the early return leaves no
    // reference behind.
    if (fontSide)
        fontSide->Release();
    if (paraSide)
        paraSide->Release();
    if (!font || !para)
        return E_NOINTERFACE;

    const std::u16string_view name(szStyleName ? szStyleName : u"", szStyleName ? SysStringLen(szStyleName) : 0);
    FontStyleEntry fontEntry;
    fontEntry.SetName(name);
    fontEntry.value = *static_cast<const GFontStyle*>(font);
    ParaStyleEntry paraEntry;
    paraEntry.SetName(name);
    paraEntry.value = *static_cast<const GParaStyle*>(para);
    NamedStyleEntry named;
    const std::u16string key = StyleKey(szStyleName);
    named.SetName(key);
    // The two part styles go in first because the named style stores the indices these calls
    // return.
    named.font = m_document->AddFontStyle(fontEntry, FALSE);
    named.para = m_document->AddParaStyle(paraEntry, FALSE);
    // A name seen before, or one that matches it in the first 27 characters, points the existing
    // named style at the new parts instead of adding a second entry.
    const int found = FindNamedStyleIndex(m_document->namedStyles, key.c_str());
    if (found < 0)
        m_document->AddNamedStyle(named, FALSE);
    else
        m_document->UpdateNamedStyle(named, found);
    // This stays last: the entry's fonts must remain until AddFontStyle has read it.
    FreeStyleFonts(fontEntry);
    return S_OK;
}

// Applies an imported style at the insertion point at the end of the body, as an empty range. An
// unknown name, or a body with nothing before that point, is passed over and still returns S_OK.
HRESULT CQVWordImpExSite::SetStyleToText(BSTR strStyleName)
{
    if (!m_document || !m_body)
        return S_OK;
    const int index = FindNamedStyleIndex(m_document->namedStyles, StyleKey(strStyleName).c_str());
    const int end = m_body->GetTextLength() - 3;
    if (index >= 0 && end > 0)
        m_body->ApplyStyle(end, end, index);
    return S_OK;
}

// Puts caret and selection back to the start of the current body. It does not change which body is
// current; ActivateParentDocPart does that.
HRESULT CQVWordImpExSite::EndDocumentPart()
{
    if (!m_body)
        return S_OK;
    m_body->caretPos = 0;
    m_body->selStart = 0;
    m_body->selEnd = 0;
    return S_OK;
}

// ---- export ----

BOOL CQVWordImpExSite::IsExported(GField* field) const
{
    if (!field)
        return FALSE;
    switch (field->m_nKind) {
    case GField::Ole:
    case GField::DateTime:
    case GField::PageNum:
    case GField::List:
    case GField::DocTitle:
    case GField::Image:
    case GField::PageFX:
    case GField::Table:
    case GField::TOCEntry:
        return TRUE;
    // Of the formula cells only hyperlinks go out as fields; the others go out as their computed
    // text.
    case GField::Cell:
        if (auto* cell = dynamic_cast<GCell*>(field))
            return cell->IsHyperlink();
        return FALSE;
    // Footnotes count only in the main body. In other bodies StandInText gives them an empty
    // string, so they vanish from the text.
    case GField::FootNote:
        return m_document && m_body == m_document->GetMainBody();
    default:
        return FALSE;
    }
}

namespace {

// The text that stands for an object a filter does not see as a field.
std::u16string StandInText(GField* field, const CTextBody* body, const CWDocument* document)
{
    if (field->m_nKind == GField::FootNote && (!document || body != document->GetMainBody()))
        return {};
    if (field->m_nKind == GField::Cell)
        return std::u16string(field->GetString().GetString());
    const char16_t* text = field->GetText(0);
    return text ? std::u16string(text) : std::u16string();
}

// Removes only trailing characters with the codes 8, 12 and 13; those inside the run stay. "ab",
// 12, 13 becomes "ab", and a run of nothing but breaks becomes empty.
void TrimBreaks(std::u16string& run)
{
    while (!run.empty() && (run.back() == 8 || run.back() == 12 || run.back() == 13))
        run.pop_back();
}

} // namespace

int CQVWordImpExSite::ExportedOffset(int paraStart, int pos) const
{
    int shift = 0;
    for (int f = m_body->LowerBoundField(paraStart); f < m_body->fields.GetCount(); ++f) {
        GField* field = m_body->fields[f];
        // Stopping at the first field at or past pos relies on the field table being in order of
        // position.
        if (!field || field->GetPos() >= pos)
            break;
        shift += IsExported(field) ? 1 : 1 - int(StandInText(field, m_body, m_document).size());
    }
    return std::max(0, pos - shift - paraStart);
}

HRESULT CQVWordImpExSite::GetNumParagraphs(INT* pnValue) const
{
    if (!m_body)
        return S_FALSE;
    // The record past the last paragraph is not counted.
    if (pnValue)
        *pnValue = m_body->paragraphs.GetCount() - 1;
    return S_OK;
}

// Walks the paragraph's characters, gathering plain text in run and moving it to out whenever a
// field or the end is met. An index out of range returns S_OK with a field count of 0 and leaves
// the string pointer as it was.
HRESULT CQVWordImpExSite::GetParagraphText(INT nParagraph, BSTR* pstrValue, INT* pnFields) const
{
    if (!m_body)
        return S_FALSE;
    if (pnFields)
        *pnFields = 0;
    if (nParagraph < 0 || nParagraph > m_body->paragraphs.GetCount() - 2 || !pstrValue)
        return S_OK;
    const int start = m_body->ParagraphStart(nParagraph), next = m_body->ParagraphStart(nParagraph + 1);
    std::u16string out, run;
    int count = 0;
    for (int p = start; p < next && p < m_body->GetTextLength(); ++p) {
        const char16_t c = m_body->GetCharAt(p);
        // Code 1 marks the place of a field. If the field table has nothing there, the character
        // is kept as ordinary text.
        GField* field = c == 1 ? m_body->GetFieldAt(p) : nullptr;
        if (!field) {
            if (c == 0)
                break;
            run += c;
            continue;
        }
        // The run is trimmed before each field as well as at the end, so breaks directly in front
        // of a field are dropped too.
        TrimBreaks(run);
        out += run;
        run.clear();
        if (IsExported(field)) {
            ++count;
            // Hyperlinks and contents entries are counted and also leave their visible text. The
            // other exported kinds add to the count but put nothing in the string.
            if (field->m_nKind == GField::Cell) {
                if (auto* cell = dynamic_cast<GCell*>(field))
                    out += cell->GetDisplayValue().GetString();
            } else if (field->m_nKind == GField::TOCEntry) {
                if (const char16_t* text = field->GetText(0))
                    out += text;
            }
        } else {
            out += StandInText(field, m_body, m_document);
        }
    }
    TrimBreaks(run);
    out += run;
    *pstrValue = SysAllocStringLen(out.data(), UINT(out.size()));
    if (pnFields)
        *pnFields = count;
    return S_OK;
}

// Builds a new style object from the paragraph's format, shading, borders, list label and page
// break. On success the caller owns the reference. A bad index or missing body releases the object
// and returns S_OK without setting ppParaStyle, so callers should clear their pointer first.
HRESULT CQVWordImpExSite::GetParagraphStyle(INT nParagraph, IQVParagraphStyle** ppParaStyle)
{
    IClassFactory* factory = nullptr;
    GetParagraphStyleFactory(&factory);
    IQVParagraphStyle* style = CreateThrough<IQVParagraphStyle>(factory);
    if (factory)
        factory->Release();
    if (!style)
        return E_OUTOFMEMORY;
    if (!m_body || nParagraph < 0 || nParagraph > m_body->paragraphs.GetCount() - 2 || !ppParaStyle) {
        style->Release();
        return S_OK;
    }
    IWParagraphStyle* side = ProgramSide<IWParagraphStyle>(style);
    // A copy, so that making the tab stops relative does not alter the body's own format.
    GParaStyle format = m_body->GetParaStyle(nParagraph);
    // Handed out relative to the left indent, as the import takes them.
    for (int i = 0; i < TabStops::Count; ++i)
        if (format.m_tabs[i].pos != TabStops::Free)
            format.m_tabs[i].pos =
                SHORT(std::clamp(format.m_tabs[i].pos - format.m_nLeftIndent.value, -32767, 31999));
    side->SetGParaStyle(&format);
    const int start = m_body->ParagraphStart(nParagraph);
    for (int g = 0; g < m_body->shadeGroups.GetCount(); ++g) {
        const ShadeGroup& sg = m_body->shadeGroups[g];
        // Groups cover their start but not their end, and the first one that holds the paragraph's
        // start is used.
        if (sg.start <= start && start < sg.end) {
            impex::ShadeRecord r{INT(sg.colour2), INT(sg.colour1), sg.density, sg.pattern};
            side->SetCShade(&r);
            break;
        }
    }
    for (int g = 0; g < m_body->borderGroups.GetCount(); ++g) {
        const BorderGroup& bg = m_body->borderGroups[g];
        if (bg.start <= start && start < bg.end) {
            const INT words[12] = {bg.left[0], bg.left[1], bg.left[2], bg.right[0],  bg.right[1],  bg.right[2],
                                   bg.top[0],  bg.top[1],  bg.top[2],  bg.bottom[0], bg.bottom[1], bg.bottom[2]};
            side->SetCBorderStyle(const_cast<INT*>(words), bg.sides);
            break;
        }
    }
    // The numbering comes from the list label field at the start of the paragraph; without one the
    // style object gets no numbering.
    if (auto* label = dynamic_cast<GList*>(m_body->GetListFieldAt(start))) {
        if (const GListFormat* list = m_body->ListFormatOf(label->m_nListStyle)) {
            ATL::CComObject<CQVNumberingStyle>* numbering = nullptr;
            if (SUCCEEDED(ATL::CComObject<CQVNumberingStyle>::CreateInstance(&numbering))) {
                // CreateInstance returns an object with a count of zero. This reference keeps it
                // alive while it is filled and is given up after SetNumbering.
                numbering->AddRef();
                numbering->m_format = *list;
                // The name is looked up only when the index lies inside the document's style
                // table; otherwise the format goes out without one.
                if (m_document && label->m_nListStyle >= 0 &&
                    size_t(label->m_nListStyle) < m_document->listStyles.size())
                    numbering->m_strName = m_document->listStyles[size_t(label->m_nListStyle)].name;
                style->SetNumbering(numbering);
                style->SetNumberingLevel(label->m_nLevel - 1, !label->m_bContinue);
                numbering->Release();
            }
        }
    }
    // A form feed just before the paragraph is reported as a break before it. The export does not
    // use the value for a break after.
    if (start > 0 && m_body->GetCharAt(start - 1) == 12)
        style->SetPageBreak(1);
    side->Release();
    *ppParaStyle = style;
    return S_OK;
}

// Counts the character runs that touch the paragraph, leaving out its closing character. If the
// first character lies in run 4 and the last in run 6, the answer is 3.
HRESULT CQVWordImpExSite::GetParagraphNumDifferentFontStyles(INT nPara, LONG* pRet) const
{
    if (!pRet)
        return S_OK;
    *pRet = 0;
    if (!m_body || nPara < 0 || nPara > m_body->paragraphs.GetCount() - 2)
        return S_OK;
    const int start = m_body->ParagraphStart(nPara), next = m_body->ParagraphStart(nPara + 1);
    // A paragraph with only its closing character counts as one run. Without this case next - 2
    // would fall before the paragraph.
    if (next - start < 2) {
        *pRet = 1;
        return S_OK;
    }
    *pRet = m_body->FindCharRunAt(next - 2) - m_body->FindCharRunAt(start) + 1;
    return S_OK;
}

HRESULT CQVWordImpExSite::GetParagraphFontStyle(INT nPara, LONG nNo, LONG* nPos1, LONG* nPos2,
                                                IQVTextFontStyle** ppFS)
{
    if (!m_body || nPara < 0 || nPara > m_body->paragraphs.GetCount() - 2)
        return S_OK;
    const int start = m_body->ParagraphStart(nPara), next = m_body->ParagraphStart(nPara + 1);
    // nNo counts from the run that holds the paragraph's start. The sum is made in 64 bits so that
    // a large nNo cannot overflow. The test below is against the run table of the whole body, so
    // the limit for one paragraph is the count from GetParagraphNumDifferentFontStyles.
    const LONGLONG run = LONGLONG(m_body->FindCharRunAt(start)) + nNo;
    // The last run record is the table's sentinel.
    if (nNo < 0 || run >= m_body->charRuns.GetCount() - 1)
        return S_FALSE;
    const int r = int(run);
    // The run is cut to the paragraph, without its closing character. A run from 90 to 130 in a
    // paragraph from 100 to 120 gives 100 to 119, and ExportedOffset then turns both ends into
    // offsets in the exported text.
    const int from = std::max(m_body->charRuns[r].start, start);
    const int to = std::min(m_body->charRuns[r + 1].start, next - 1);
    if (nPos1)
        *nPos1 = ExportedOffset(start, from);
    if (nPos2)
        *nPos2 = ExportedOffset(start, to);
    if (!ppFS)
        return S_OK;
    IClassFactory* factory = nullptr;
    GetTextFontStyleFactory(&factory);
    IQVTextFontStyle* style = CreateThrough<IQVTextFontStyle>(factory);
    if (factory)
        factory->Release();
    if (!style)
        return E_OUTOFMEMORY;
    IWTextFontStyle* side = ProgramSide<IWTextFontStyle>(style);
    GFontStyle format = m_body->GetRunFontStyle(r);
    side->SetGFontStyle(&format);
    side->Release();
    *ppFS = style;
    return S_OK;
}

// ---- sections ----

HRESULT CQVWordImpExSite::BeginSection(IQVSection* pSection)
{
    if (!m_document || !m_body)
        return E_UNEXPECTED;
    IWSection* side = ProgramSide<IWSection>(pSection);
    if (!side)
        return E_INVALIDARG;
    // Count - 2 is the index of the last paragraph, so the section opens with a new paragraph only
    // once the body holds at least two.
    if (m_body->paragraphs.GetCount() - 2 > 0)
        m_body->InsertText(m_body->GetTextLength() - 3, u"\r", nullptr, TRUE);
    INT count = 0;
    side->GetNumColumns(&count);
    // No columns means that the section is just the paragraph break, and the column layout stays
    // as it is.
    if (count != 0) {
        int s = 0, e = 0;
        LastParagraph(s, e);
        // Sections are looked up by position only in the main body; other bodies take their width
        // from section 0, as does a position that belongs to no section.
        const int section = std::max(0, m_body == m_document->GetMainBody() ? m_document->FindSectionAt(s) : 0);
        PageFormat& f = m_document->GetSection(section).Effective();
        // RightEdge is a position measured from the left of the page, so taking off the left
        // margin gives the width of the text.
        const int printable = f.RightEdge() - f.LeftMargin();
        INT pairs[12] = {};
        INT lineWidth = 0, equal = 0;
        // pairs holds two numbers for each column, so count must not pass six. A negative count
        // from the filter becomes 1.
        count = std::clamp(count, 1, CQVSection::MaxColumns);
        side->GetWColumns(printable, &lineWidth, &equal, pairs, count);
        m_body->FormatColumns(count, s, m_body->GetTextLength() - 1, pairs, equal, lineWidth > 0);
    }
    side->Release();
    return S_OK;
}

// The first paragraph always opens a section. A later one does so only if a column block starts
// exactly at it and its layout differs from the block before, so neighbouring blocks with equal
// columns count as one section.
HRESULT CQVWordImpExSite::IsParagraphBeginningOfSection(INT nParagraph, LONG* pbSection) const
{
    if (!m_body)
        return S_FALSE;
    if (!pbSection || nParagraph < 0 || nParagraph > m_body->paragraphs.GetCount() - 2)
        return S_OK;
    if (nParagraph == 0) {
        *pbSection = 1;
        return S_OK;
    }
    const int start = m_body->ParagraphStart(nParagraph);
    const int block = m_body->FindColumnBlockAt(start);
    *pbSection = block > 0 && block < m_body->columnBlocks.GetCount() &&
                         m_body->columnBlocks[block].start == start &&
                         !m_body->columnBlocks[block].SameLayout(m_body->columnBlocks[block - 1])
                     ? 1
                     : 0;
    return S_OK;
}

HRESULT CQVWordImpExSite::GetParagraphSection(INT nParagraph, IQVSection** ppSection)
{
    if (!ppSection)
        return S_OK;
    if (!m_body || nParagraph < 0 || nParagraph > m_body->paragraphs.GetCount() - 2)
        return S_FALSE;
    const int block = m_body->FindColumnBlockAt(m_body->ParagraphStart(nParagraph));
    if (block < 0 || block >= m_body->columnBlocks.GetCount())
        return S_FALSE;
    const ColumnBlock& b = m_body->columnBlocks[block];
    ATL::CComObject<CQVSection>* section = nullptr;
    if (FAILED(ATL::CComObject<CQVSection>::CreateInstance(&section)))
        return E_OUTOFMEMORY;
    section->AddRef();
    // Clamped so that the loop below stays inside pairs and the section object's column limit.
    const int count = std::clamp(b.Columns(), 0, CQVSection::MaxColumns);
    INT pairs[12] = {};
    for (int i = 0; i < count; ++i) {
        pairs[2 * i] = b.columns[i][0];
        pairs[2 * i + 1] = b.columns[i][1];
    }
    section->SetWColumns(b.separator, b.equalWidths, pairs, count);
    *ppSection = section;
    return S_OK;
}

// ---- pictures and fields ----

HRESULT CQVWordImpExSite::GetImageFactory(IClassFactory** pFactory)
{
    return ClassFactory<CQVImpExImage>(CLSID_QVImpExImage, pFactory);
}

HRESULT CQVWordImpExSite::GetFieldFactory(IClassFactory** pFactory)
{
    return ClassFactory<CQVField>(CLSID_QVField, pFactory);
}

// Loads the picture named by the filter's object and inserts it as a field in the last paragraph,
// at the object's node position. S_FALSE means that the file could not be loaded and the body is
// unchanged.
HRESULT CQVWordImpExSite::AddImage(IQVImpExImage* pImage)
{
    if (!pImage)
        return E_INVALIDARG;
    if (!m_body)
        return E_UNEXPECTED;
    WCHAR name[CQVImpExImage::NameBuffer] = {};
    // The object writes into this local array. It is not a real BSTR: it has no length prefix and
    // must not go to SysFreeString.
    BSTR buffer = name;
    pImage->GetFileName(&buffer);
    USHORT node = 0;
    pImage->GetNodePosition(&node);
    LONG width = 0, height = 0;
    pImage->GetSize(&width, &height);
    int s = 0, e = 0;
    LastParagraph(s, e);
    auto* field = new GImage(std::max(0, s + int(node)), m_body);
    const CString file(name);
    HRESULT result = S_OK;
    if (field->LoadPicture(file)) {
        // Sizes arrive in twips and are stored in tenths of a millimetre: 1440 twips, one inch,
        // become 254.
        field->SetSize(impex::TwipsToTenthMm(width), impex::TwipsToTenthMm(height));
        m_body->InsertField(field, TRUE);
    } else {
        // A field that was never inserted belongs to no body, so it is released here.
        field->Release();
        result = S_FALSE;
    }
    // Only the site's own picture files are its to delete.
    const std::u16string path(name);
    // This comes after LoadPicture, which needs the file, and runs whether or not the loading
    // worked. The path must be longer than m_folder, begin with it regardless of case and contain
    // no "..", which could lead out of the folder.
    if (!m_folder.empty() && path.size() > m_folder.size() &&
        lstrcmpiW(path.substr(0, m_folder.size()).c_str(), m_folder.c_str()) == 0 &&
        path.find(u"..") == std::u16string::npos)
        DeleteFileW(name);
    return result;
}

// Replaces a stretch of the last paragraph with a hyperlink. With the paragraph at 50 and indices
// 5 and 12, the link goes in at 62 and the text from 55 to 62 is then deleted. Inserting at the
// far end first leaves those positions valid, and a failed insert leaves the old text in place.
HRESULT CQVWordImpExSite::MakeHyperlinkInLastPara(BSTR strUrl, BSTR strFriendly, LONG nStartIdx, LONG nEndIdx)
{
    int s = 0, e = 0;
    if (!LastParagraph(s, e))
        return E_UNEXPECTED;
    const int last = m_body->GetTextLength() - 3;
    // The sums are made in 64 bits and clamped, so wild indices neither overflow nor leave the
    // body, and end cannot come before from.
    const int from = std::clamp(int(std::clamp<LONGLONG>(LONGLONG(s) + nStartIdx, 0, last)), 0, last);
    const int end = std::clamp(int(std::clamp<LONGLONG>(LONGLONG(s) + nEndIdx, 0, last)), from, last);
    const std::u16string_view url(strUrl ? strUrl : u"", strUrl ? SysStringLen(strUrl) : 0);
    const std::u16string_view text(strFriendly ? strFriendly : u"", strFriendly ? SysStringLen(strFriendly) : 0);
    // The quotes of address and text are doubled inside the link formula.
    if (!hyperlinkcell::Insert(*m_body, end, url, text))
        return HRESULT(-1);
    if (from < end)
        m_body->DeleteRange(from, end, FALSE);
    return S_OK;
}

// Inserts a field of the given type at an offset in the last paragraph, where -1 means its start.
// What pFieldData points to depends on the type: null-ended text for 0 and 2, a record for 3,
// unused for 8 and 10. Other types are ignored and still return S_OK.
HRESULT CQVWordImpExSite::InsertFieldInLastPara(LONG nPosInPara, LONG nFieldType, const void* pFieldData)
{
    int s = 0, e = 0;
    if (!m_document || !LastParagraph(s, e))
        return S_OK;
    const int last = m_body->GetTextLength() - 3;
    const int pos = int(std::clamp<LONGLONG>(LONGLONG(s) + (nPosInPara == -1 ? 0 : nPosInPara), s, last));
    const auto* text = static_cast<const char16_t*>(pFieldData);
    switch (nFieldType) {
    case 0:
        if (CQVCell* item = m_document->CreateFieldItem(nullptr, 0)) {
            if (text)
                item->SetFormulaText(text);
            m_body->InsertField(new GCell(pos, item, m_body), TRUE);
        }
        break;
    case 2: {
        auto* field = new GDateTime(pos, m_body);
        if (text)
            field->SetWordPicture(CString(text));
        m_body->InsertField(field, TRUE);
        break;
    }
    case 3: {
        INT roman = 0;
        // The number is copied from byte 8 of the caller's record, which must therefore be at
        // least 12 bytes long. memcpy makes no demand on its alignment.
        if (pFieldData)
            std::memcpy(&roman, static_cast<const BYTE*>(pFieldData) + 8, sizeof roman);
        m_body->InsertField(new GPageNum(m_body, pos, BYTE(roman ? 8 : 0)), TRUE);
        break;
    }
    case 8: m_body->InsertField(new GDocTitle(m_body, pos), TRUE); break;
    case 10: {
        // The load depth is set to 0 while the footnote is inserted, laid out and updated, and
        // then restored to the caller's value. An early return added between the two would leave
        // the document with the wrong depth.
        const INT loading = m_document->loadDepth;
        m_document->loadDepth = 0;
        m_body->InsertField(new GFootNote(m_body, pos, 0), TRUE);
        m_document->LayoutHeadersFooters(0);
        // All footnotes of the body are updated, not just the new one, since it may stand ahead of
        // existing notes.
        for (int f = 0; f < m_body->fields.GetCount(); ++f)
            if (GField* field = m_body->fields[f]; field && field->m_nKind == GField::FootNote)
                field->Update();
        m_document->loadDepth = loading;
        break;
    }
    default: break;
    }
    return S_OK;
}

HRESULT CQVWordImpExSite::WriteImageToFile(IQVImpExImage* pImage, BSTR szFileName)
{
    if (!pImage)
        return E_INVALIDARG;
    return pImage->WriteImageToFile(szFileName);
}

// ---- document parts ----

namespace {

// Header and footer kinds for the filter's types: 1 even pages, 2 first page, else default.
int PartKind(LONG nType, bool footer)
{
    // Adding 3 relies on CTextBody listing its footer kinds in the same order as the header kinds,
    // three places further on.
    const int kind = nType == 1 ? CTextBody::EvenHeader : nType == 2 ? CTextBody::FirstHeader : CTextBody::Header;
    return footer ? kind + 3 : kind;
}

} // namespace

// Makes a header body current, so that the text and style calls that follow write into it. Types 1
// and 2 first switch on the matching flag in section 0; a later call for another type does not
// switch it off. If no body is returned, the current one stays.
HRESULT CQVWordImpExSite::BeginHeader(LONG nType)
{
    if (!m_document || !m_document->GetMainBody() || m_document->GetSectionCount() == 0)
        return E_UNEXPECTED;
    PageFormat& first = m_document->GetSection(0).Effective();
    if (nType == 1 && first.OddEvenDiffers() != 1)
        first.OddEvenDiffers() = 1;
    else if (nType == 2 && first.FirstPageDiffers() != 1)
        first.FirstPageDiffers() = 1;
    if (CTextBody* body = m_document->GetHeaderFooterBody(-1, PartKind(nType, false)))
        m_body = body;
    return S_OK;
}

HRESULT CQVWordImpExSite::BeginFooter(LONG nType)
{
    if (!m_document || !m_document->GetMainBody() || m_document->GetSectionCount() == 0)
        return E_UNEXPECTED;
    // The flags are shared with headers: asking for an even or first page footer makes the headers
    // differ as well.
    PageFormat& first = m_document->GetSection(0).Effective();
    if (nType == 1 && first.OddEvenDiffers() != 1)
        first.OddEvenDiffers() = 1;
    else if (nType == 2 && first.FirstPageDiffers() != 1)
        first.FirstPageDiffers() = 1;
    if (CTextBody* body = m_document->GetHeaderFooterBody(-1, PartKind(nType, true)))
        m_body = body;
    return S_OK;
}

// Steps from a frame, header or footer body to the body its first frame is anchored in, one level
// for each call. A body without such an anchor stays current.
HRESULT CQVWordImpExSite::ActivateParentDocPart()
{
    if (m_body && m_body->firstFrame && m_body->firstFrame->anchorBody && m_body->firstFrame->anchorBody != m_body)
        m_body = m_body->firstFrame->anchorBody;
    return S_OK;
}

HRESULT CQVWordImpExSite::GetFrameCount(INT* pnFrameCount) const
{
    // Frames are counted in the main body, whichever body is current. BeginFrame uses the same
    // table, so its valid indices are 0 to this count - 1.
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (!main)
        return E_UNEXPECTED;
    if (pnFrameCount)
        *pnFrameCount = main->anchoredFrames.GetCount();
    return S_OK;
}

HRESULT CQVWordImpExSite::BeginFrame(INT nFrameIndex)
{
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (!main)
        return E_UNEXPECTED;
    if (nFrameIndex < 0 || nFrameIndex >= main->anchoredFrames.GetCount())
        return E_INVALIDARG;
    CFrame* frame = main->anchoredFrames[nFrameIndex];
    // A frame without a body of its own gives S_FALSE, and the current body does not change.
    if (!frame || !frame->contentBody)
        return S_FALSE;
    m_body = frame->contentBody;
    return S_OK;
}

// The table of page starts has one entry more than there are pages; an empty table gives 0.
HRESULT CQVWordImpExSite::GetNumberOfPages(INT* pnPages) const
{
    if (!pnPages)
        return S_FALSE;
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (!main)
        return E_UNEXPECTED;
    *pnPages = std::max(0, main->frameStarts.GetCount() - 1);
    return S_OK;
}

HRESULT CQVWordImpExSite::AddTOCBeginningPos()
{
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (!main)
        return E_UNEXPECTED;
    // Only the first call sets the position. EndImport sets it back to -1 once the contents are
    // built.
    if (m_nTocPos < 0)
        m_nTocPos = std::max(0, main->GetTextLength() - 3);
    return S_OK;
}

HRESULT CQVWordImpExSite::GetHyperLinkStyle(LONG* lColor, INT* nUnderline) const
{
    if (lColor)
        *lColor = LONG(CWOptions::Get().m_colours[9]);
    if (nUnderline)
        *nUnderline = 1;
    return S_OK;
}

// Names a bookmark for a paragraph in one of the first three heading styles: paragraph 12 in the
// second heading style gives "_toc12h2". Other paragraphs return S_FALSE and get no name.
HRESULT CQVWordImpExSite::GetParaBookmarkName(INT nParagraph, BSTR* pstrValue) const
{
    if (!m_document || !m_body || !pstrValue || nParagraph < 0 || nParagraph > m_body->paragraphs.GetCount() - 2)
        return S_FALSE;
    const ParaRecord& para = m_body->paragraphs[nParagraph];
    // Only when this flag is set is para.style looked up among the named styles.
    if (!para.named)
        return S_FALSE;
    const std::u16string name(m_document->NamedStyleAt(para.style).Name());
    int level = 0;
    // The heading names come from the string resources, so the comparison follows the language of
    // the program. It ignores case, and a missing or empty string is passed over.
    for (UINT id = 14784; id <= 14786; ++id) {
        CString heading;
        if (heading.LoadString(id) && !heading.IsEmpty() && lstrcmpiW(name.c_str(), heading.GetString()) == 0) {
            level = int(id - 14783); // the first, second or third heading style
            break;
        }
    }
    if (level == 0)
        return S_FALSE;
    const std::string text = "_toc" + std::to_string(nParagraph) + "h" + std::to_string(level);
    const std::u16string wide(text.begin(), text.end());
    *pstrValue = SysAllocStringLen(wide.data(), UINT(wide.size()));
    return S_OK;
}

// ---- page set-up ----

HRESULT CQVWordImpExSite::GetPageInfo(LONG* pnWidth, LONG* pnHeight, LONG* pbLandscape, LONG* plMarginLeft,
                                      LONG* plMarginRight, LONG* plMarginTop, LONG* plMarginBottom,
                                      LONG* pnHeaderFromEdge, LONG* pnFooterFromEdge, LONG* pbDiffFirstPageHF,
                                      LONG* pbDiffOddEvenHF) const
{
    if (!m_document || m_document->GetSectionCount() == 0)
        return E_UNEXPECTED;
    SectionRecord& section = m_document->GetSection(0);
    // Sizes, margins and orientation are read from the section's own format, but the two header
    // and footer flags from the effective one.
    PageFormat& f = section.format;
    PageFormat& active = section.Effective();
    const auto out = [](LONG* p, LONG tenths) {
        if (p)
            *p = impex::TenthMmToTwips(tenths);
    };
    out(pnWidth, f.Width());
    out(pnHeight, f.Height());
    out(plMarginLeft, f.LeftMargin());
    // The format keeps the right and bottom edges as positions, so the margins are differences: a
    // width of 2100 and a right edge of 1900 give 200 tenths of a millimetre.
    out(plMarginRight, f.Width() - f.RightEdge());
    out(plMarginTop, f.TopMargin());
    out(plMarginBottom, f.Height() - f.BottomEdge());
    if (pbLandscape)
        *pbLandscape = f.Orientation() == 0 ? 1 : 0;
    if (pbDiffFirstPageHF)
        *pbDiffFirstPageHF = active.FirstPageDiffers();
    if (pbDiffOddEvenHF)
        *pbDiffOddEvenHF = active.OddEvenDiffers();
    CTextBody* main = m_document->GetMainBody();
    // Header and footer distances are taken from the page that holds the main body's caret. Where
    // that page has no header or footer, the output is not written.
    const int page = main ? std::max(0, main->FindFrameIndexAt(main->caretPos)) : 0;
    const auto distance = [&](CTextBody* body, LONG* p) {
        if (p && body && body->firstFrame)
            *p = impex::TenthMmToTwips(body->firstFrame->y);
    };
    distance(m_document->GetPageHeaderBody(page), pnHeaderFromEdge);
    distance(m_document->GetPageFooterBody(page), pnFooterFromEdge);
    return S_OK;
}

// Works in two stages: orientation and the header and footer distances are always set, then size
// and margins together or not at all.
HRESULT CQVWordImpExSite::SetPageInfo(LONG nWidth, LONG nHeight, LONG bLandscape, LONG lMarginLeft,
                                      LONG lMarginRight, LONG lMarginTop, LONG lMarginBottom, LONG nHeaderFromEdge,
                                      LONG nFooterFromEdge)
{
    if (!m_document || m_document->GetSectionCount() == 0)
        return E_UNEXPECTED;
    PageFormat& f = m_document->GetSection(0).Effective();
    f.Orientation() = bLandscape ? 0 : 1;
    // A negative distance clears the switch for that part, 2 for the header and 4 for the footer,
    // and is itself treated as 0 further down.
    f.Switches() = nHeaderFromEdge >= 0 ? (f.Switches() | 2) : (f.Switches() & ~2);
    f.Switches() = nFooterFromEdge >= 0 ? (f.Switches() | 4) : (f.Switches() & ~4);
    // The header and footer frames move to their distances from the page edge.
    auto distance = [](LONG twips) { return int(std::clamp<LONG>(impex::TwipsToTenthMm(std::max<LONG>(0, twips)), 0, 60000)); };
    m_document->SetHeaderFooterMargins(distance(nHeaderFromEdge), distance(nFooterFromEdge), 0, FALSE, FALSE);
    constexpr LONG NotGiven = 0x7FFFFFFF;
    // One value that is not given is enough to leave the whole page size and all margins as they
    // were.
    for (LONG v : {nWidth, nHeight, lMarginLeft, lMarginRight, lMarginTop, lMarginBottom})
        if (v == NotGiven)
            return S_OK;
    // A filter's values never leave less than 10 mm of text on a page of sane size.
    const int width = std::clamp<LONG>(impex::TwipsToTenthMm(nWidth), 100, 60000);
    const int height = std::clamp<LONG>(impex::TwipsToTenthMm(nHeight), 100, 60000);
    // The order matters: the left margin is limited first and the right one gets what remains.
    // With a width of 1000, a left margin of 950 becomes 900 and the right one 0, which leaves 100
    // tenths, or 10 mm. As width and height are at least 100, no upper bound falls below 0.
    const int left = std::clamp<LONG>(impex::TwipsToTenthMm(lMarginLeft), 0, width - 100);
    const int right = std::clamp<LONG>(impex::TwipsToTenthMm(lMarginRight), 0, width - left - 100);
    const int top = std::clamp<LONG>(impex::TwipsToTenthMm(lMarginTop), 0, height - 100);
    const int bottom = std::clamp<LONG>(impex::TwipsToTenthMm(lMarginBottom), 0, height - top - 100);
    f.Width() = width;
    f.Height() = height;
    f.LeftMargin() = left;
    f.TopMargin() = top;
    f.RightEdge() = width - right;
    f.BottomEdge() = height - bottom;
    // Called after width and height are stored, because it works from them.
    f.SetPaperIndexFromSize();
    return S_OK;
}

// ---- progress ----

HRESULT CQVWordImpExSite::StartImport()
{
    if (CWCustomFrameData* frame = GetCustomFrameData(); frame && !frame->IsProgressShown())
        frame->BeginProgressRes(14740, 100);
    return S_OK;
}

HRESULT CQVWordImpExSite::SetOperationProgress(float fCompleted)
{
    if (CWCustomFrameData* frame = GetCustomFrameData(); frame && frame->IsProgressShown())
        frame->SetProgress(fCompleted >= 0.0f ? int(std::min(fCompleted, 1.0f) * 100.0f) : 0); // NaN reads 0
    return S_OK;
}

// Closes the progress display and then builds the table of contents, if the filter asked for one.
// Doing it here lets Rebuild see the whole imported text.
HRESULT CQVWordImpExSite::EndImport()
{
    if (CWCustomFrameData* frame = GetCustomFrameData(); frame && frame->IsProgressShown()) {
        frame->SetProgress(100);
        frame->EndProgress();
    }
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (m_nTocPos >= 0 && main) {
        // The contents go where the filter met them, with the default heading levels.
        auto* contents = new GFieldTOC(std::min(m_nTocPos, std::max(0, main->GetTextLength() - 3)), main);
        // The dialog object is created only to read its initial heading levels; it is not shown.
        contents->m_levelMap = CWInsertTOCDlg(m_document).m_levels;
        main->InsertField(contents, FALSE);
        contents->Rebuild();
        // Cleared so that another EndImport does not insert a second table.
        m_nTocPos = -1;
    }
    return S_OK;
}
