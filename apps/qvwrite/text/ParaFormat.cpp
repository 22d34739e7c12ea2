#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/undo/FormatOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

void Record(CWDocument* doc, CWOperationItem* op)
{
    if (!doc || !doc->undoStack || !doc->undoStack->Push(op))
        delete op;
}

// Every value the pattern sets is set in the candidate with the same value.
bool Matches(const GParaStyle& pattern, const GParaStyle& c)
{
    auto same = [](const ParaValue& p, const ParaValue& v) { return !p.defined || (v.defined && v.value == p.value); };
    if (!same(pattern.m_nLeftIndent, c.m_nLeftIndent) || !same(pattern.m_nRightIndent, c.m_nRightIndent) ||
        !same(pattern.m_nFirstIndent, c.m_nFirstIndent) || !same(pattern.m_nLineHeight, c.m_nLineHeight) ||
        !same(pattern.m_nSpaceBefore, c.m_nSpaceBefore) || !same(pattern.m_nSpaceAfter, c.m_nSpaceAfter))
        return false;
    if (pattern.m_bLineSpacingDefined && (!c.m_bLineSpacingDefined || c.m_fLineSpacing != pattern.m_fLineSpacing))
        return false;
    if (pattern.m_nAlign && pattern.m_nAlign != c.m_nAlign)
        return false;
    if (pattern.m_nDirection && pattern.m_nDirection != c.m_nDirection)
        return false;
    if (pattern.m_nLineRule && pattern.m_nLineRule != c.m_nLineRule)
        return false;
    if (pattern.m_nWidowControl && pattern.m_nWidowControl != c.m_nWidowControl)
        return false;
    for (int i = 0; i < TabStops::Count; ++i)
        if (pattern.m_tabs[i].defined &&
            (!c.m_tabs[i].defined || c.m_tabs[i].kind != pattern.m_tabs[i].kind || c.m_tabs[i].pos != pattern.m_tabs[i].pos))
            return false;
    return true;
}

int ClampPos(const CTextBody&, int pos, int last)
{
    return pos < 0 || pos > last ? last : pos;
}

} // namespace

void CTextBody::ParagraphsOf(int start, int end, int& first, int& last) const
{
    first = FindParagraphAt(start);
    last = end > start ? FindParagraphAt(end - 1) : first;
    last = std::min(last, paragraphs.GetCount() - 2);
    first = std::min(first, last);
}

int CTextBody::ParagraphStart(int para) const
{
    para = std::clamp(para, 0, paragraphs.GetCount() - 1);
    return lines[std::clamp(paragraphs[para].firstLine, 0, lines.GetCount() - 1)].start;
}

namespace {

// Points each paragraph of the range at its changed format; then the common ending.
template <class Change>
void Rewrite(CTextBody& b, int start, int end, Change change, bool relayout = true)
{
    int first = 0, last = 0;
    b.ParagraphsOf(start, end, first, last);
    for (int p = first; p <= last; ++p) {
        GParaStyle f = b.GetParaStyle(p);
        change(f, p);
        b.paragraphs[p].style = SHORT(b.document->FindOrAddParaStyle(f));
        b.paragraphs[p].named = 0;
    }
    const int l0 = b.paragraphs[first].firstLine;
    const int l1 = b.paragraphs[last + 1].firstLine;
    b.AddRedrawLines(l1 > l0 ? l1 : l0 + 1, l0);
    if (relayout)
        b.MarkAllForLayout();
    b.UpdateLayout(TRUE);
    b.document->SetModifiedFlag(TRUE);
}

} // namespace

void CTextBody::SetParaFormat(int start, int end, GParaStyle& format)
{
    const int last = GetTextLength() - 3;
    start = ClampPos(*this, start, last);
    end = ClampPos(*this, end, last);
    SHORT style = 0;
    BYTE named = 0;
    GParaStyle have(1);
    GetRangeParaFormat(start, end, style, named, have);
    if (Matches(format, have))
        return;
    if (Recording())
        Record(document, new CWOpSetParaStyle(this, start, end, &format));
    if (format.m_bLineSpacingDefined)
        format.m_fLineSpacing = std::clamp(format.m_fLineSpacing, 1.0f, 10.0f);
    if (format.m_nLineHeight.value > 500)
        format.m_nLineHeight.value = 500;
    Rewrite(*this, start, end, [&](GParaStyle& f, int) { f.Merge(format); });
}

void CTextBody::ApplyNamedParaStyle(int start, int end, SHORT style, BYTE named)
{
    const int lastIndex = GetTextLength() - 1;
    start = ClampPos(*this, start, lastIndex);
    end = ClampPos(*this, end, lastIndex);
    const GParaStyle& format = ResolveParaStyle(style, named);
    SHORT hs = 0;
    BYTE hn = 0;
    GParaStyle have(1);
    GetRangeParaFormat(start, end, hs, hn, have);
    const bool matches = format.IsEqual(have);
    if (!matches && Recording())
        Record(document, new CWOpSetParaStyle(this, start, end, &format, style, named));
    int first = 0, last = 0;
    ParagraphsOf(start, end, first, last);
    for (int p = first; p <= last; ++p) {
        paragraphs[p].style = style;
        paragraphs[p].named = named;
    }
    if (!matches) {
        AddRedrawLines(paragraphs[last + 1].firstLine, paragraphs[first].firstLine);
        MarkAllForLayout();
        UpdateLayout(TRUE);
    }
    document->SetModifiedFlag(TRUE);
}

void CTextBody::ApplyParaStyleByName(const std::u16string& name, int start, int end)
{
    if (const int i = FindParaStyleByName(name, document->paraStyles); i >= 0)
        ApplyNamedParaStyle(start, end, SHORT(i), 0);
    for (size_t i = 0; i < document->namedStyles.size(); ++i)
        if (lstrcmpiW(document->namedStyles[i].name, name.c_str()) == 0) {
            ApplyNamedParaStyle(start, end, SHORT(i), 1);
            break;
        }
}

namespace {

enum Indent { Left, Right, First };

// The width the paragraph's list label takes on its first line; 0 without a label.
int ListLabelWidth(const CTextBody& b, int para)
{
    GField* label = b.GetListFieldAt(b.ParagraphStart(para));
    if (!label)
        return 0;
    SIZE size{};
    int ascent = 0;
    label->Measure(size, nullptr, ascent, 0);
    return std::max(int(size.cx), 0);
}

void SetIndent(CTextBody& b, int start, int end, int value, Indent which)
{
    const int last = b.GetTextLength() - 3;
    start = ClampPos(b, start, last);
    end = ClampPos(b, end, last);
    SHORT hs = 0;
    BYTE hn = 0;
    GParaStyle have(1);
    b.GetRangeParaFormat(start, end, hs, hn, have);
    const ParaValue& current = which == Left ? have.m_nLeftIndent : which == Right ? have.m_nRightIndent : have.m_nFirstIndent;
    if (current.defined && current.value == value)
        return;
    if (b.document->recordUndo == 1 && b.document->undoStack) {
        CWOperationItem* op = which == Left    ? static_cast<CWOperationItem*>(new CWOpSetParaLM(&b, start, end, value))
                              : which == Right ? static_cast<CWOperationItem*>(new CWOpSetParaRM(&b, start, end, value))
                                               : static_cast<CWOperationItem*>(new CWOpSetParaIM(&b, start, end, value));
        Record(b.document, op);
    }
    value = std::max(value, 0);
    int first = 0, lastPara = 0;
    b.ParagraphsOf(start, end, first, lastPara);
    for (int p = first; p <= lastPara; ++p) {
        const GParaStyle& f = b.GetParaStyle(p);
        const ColumnBlock& block = b.columnBlocks[b.FindColumnBlockAt(b.ParagraphStart(p))];
        int width = 0;
        for (int c = 0; c < std::clamp(block.Columns(), 1, 6); ++c)
            width += block.columns[c][0];
        if (which == Left)
            value = std::min(value, width - f.m_nRightIndent.value - 100);
        else if (which == Right)
            value = std::min({value, width - f.m_nFirstIndent.value - 100, width - f.m_nLeftIndent.value - 100});
        else
            value = std::min(value, width - f.m_nRightIndent.value - ListLabelWidth(b, p) - 100);
    }
    value = std::max(value, 0);
    const int sectionWidth = b.document->GetSection(b.FindSectionAt(start)).Effective().PrintableWidth();
    Rewrite(b, start, end, [&](GParaStyle& f, int) {
        ParaValue& v = which == Left ? f.m_nLeftIndent : which == Right ? f.m_nRightIndent : f.m_nFirstIndent;
        v = {SHORT(value), 1};
        const int lo = std::min(f.m_nLeftIndent.value, f.m_nFirstIndent.value);
        const int hi = std::max(f.m_nLeftIndent.value, f.m_nFirstIndent.value);
        f.m_tabs.Limit(lo, hi, sectionWidth - f.m_nRightIndent.value);
    });
}

} // namespace

void CTextBody::SetParaLeftIndent(int start, int end, int value) { SetIndent(*this, start, end, value, Left); }
void CTextBody::SetParaRightIndent(int start, int end, int value) { SetIndent(*this, start, end, value, Right); }
void CTextBody::SetParaFirstLineIndent(int start, int end, int value) { SetIndent(*this, start, end, value, First); }

void CTextBody::SetParaSpacing(int start, int end, float factor, int minHeight)
{
    factor = std::clamp(factor, 1.0f, 10.0f);
    minHeight = std::clamp(minHeight, 0, 500);
    SHORT hs = 0;
    BYTE hn = 0;
    GParaStyle have(1);
    GetRangeParaFormat(start, end, hs, hn, have);
    if (have.m_bLineSpacingDefined && have.m_fLineSpacing == factor && have.m_nLineHeight.defined &&
        have.m_nLineHeight.value == minHeight)
        return;
    Rewrite(*this, start, end, [&](GParaStyle& f, int) {
        f.m_fLineSpacing = factor;
        f.m_bLineSpacingDefined = 1;
        f.m_nLineHeight = {SHORT(minHeight), 1};
    });
}

void CTextBody::SetParaAlignment(int start, int end, BYTE code)
{
    SHORT hs = 0;
    BYTE hn = 0;
    GParaStyle have(1);
    GetRangeParaFormat(start, end, hs, hn, have);
    if (have.m_nAlign == code)
        return;
    Rewrite(
        *this, start, end, [&](GParaStyle& f, int) { f.m_nAlign = code; }, false);
}

void CTextBody::SetParaTabStop(const TabStop& stop, int start, int end, int index, int mode)
{
    if (index < 0 || index >= TabStops::Count)
        return;
    SHORT hs = 0;
    BYTE hn = 0;
    GParaStyle have(1);
    GetRangeParaFormat(start, end, hs, hn, have);
    const TabStop& t = have.m_tabs[index];
    if (t.kind == stop.kind && t.defined == stop.defined && (!stop.defined || (t.pos == stop.pos && t.leader == stop.leader)))
        return;
    Rewrite(*this, start, end, [&](GParaStyle& f, int) { f.m_tabs.SetAt(index, stop, mode); });
}

void CTextBody::ApplyStyle(int start, int end, int index)
{
    CWOpBigUndo* group = Recording() ? CWOpBigUndo::Open(document, 14871u) : nullptr;
    if (index < 0 || index >= int(document->namedStyles.size())) {
        if (group)
            group->Close();
        return;
    }
    const int last = GetTextLength() - 3;
    start = ClampPos(*this, start, last);
    end = ClampPos(*this, end, last);
    int first = 0, lastPara = 0;
    ParagraphsOf(start, end, first, lastPara);
    const int p0 = ParagraphStart(first);
    const int p1 = ParagraphStart(lastPara + 1);
    document->LockLayout(0);
    if (document->namedStyles[size_t(index)].name[1] == 109) {
        SetCharStyleRef(start, end, SHORT(index), 1);
    } else {
        SetCharStyleRef(p0, p1, SHORT(index), 1);
        ApplyNamedParaStyle(p0, p1, SHORT(index), 1);
    }
    document->LockLayout(1);
    if (group)
        group->Close();
}
