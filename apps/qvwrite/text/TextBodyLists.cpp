// Bullets and numbering on paragraphs: list labels made, removed, moved between levels and kept
// numbered, with the level's paragraph settings applied to their paragraphs.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/undo/ListOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace {

constexpr UINT IdsApplyList = 14868;
constexpr UINT IdsPromote = 14851, IdsDemote = 14715;

// The stack owns the operation once Push returns true. With no document, no stack or a refused
// push it is deleted here, so a caller hands over a fresh object and keeps no pointer to it.
void Record(CWDocument* doc, CWOperationItem* op)
{
    if (!doc || !doc->undoStack || !doc->undoStack->Push(op))
        delete op;
}

GList* LabelAt(const CTextBody& body, int pos) { return static_cast<GList*>(body.GetListFieldAt(pos)); }

void MarkLabelDirty(CTextBody& body, const GField* label)
{
    const int line = body.FindLineAt(label->m_nPos);
    body.AddRedrawLines(line + 1, line);
}

// The paragraphs [first, last] of [s, t) as promote and demote take them: the one holding s
// to the one holding t - 1; when that is empty and s is not at the end, s's paragraph alone.
bool LevelRange(const CTextBody& body, int s, int t, int& first, int& last)
{
    const int lastText = body.GetTextLength() - 3;
    s = std::clamp(s, 0, lastText);
    t = std::clamp(t, 0, lastText + 1);
    first = body.FindParagraphAt(s);
    last = t == 0 ? 0 : body.FindParagraphAt(t - 1);
    // The last entry of paragraphs is not taken as a paragraph: with 4 entries the highest index
    // let through is 2.
    last = std::min(last, body.paragraphs.GetCount() - 2);
    if (last < first) {
        if (s >= lastText + 1)
            return false;
        last = first;
    }
    return true;
}

} // namespace

GListFormat* CTextBody::ListFormatOf(int style) const
{
    // The sign is tested before the cast, since a negative style would turn into a huge index. The
    // pointer returned leads into listStyles itself, so don't hold it across a change to that
    // list.
    if (!document || style < 0 || size_t(style) >= document->listStyles.size())
        return nullptr;
    return &document->listStyles[size_t(style)].value;
}

// Walks the paragraphs of the selection, or the caret's own. A label already there is kept and
// renumbered when its style matches or updateExisting is set; otherwise a new one is inserted.
// Labels after the last one handled are renumbered at the end. Returns 0 with nothing touched when
// the document or the style is missing, else 1.
int CTextBody::ApplyListStyle(int style, int level, const std::array<INT, 9>& values, BOOL usesStyleValues,
                              BOOL updateExisting)
{
    if (!document || !ListFormatOf(style))
        return 0;
    document->SetModifiedFlag(TRUE);
    const bool hadSelection = selStart != selEnd;
    int start = 0, end = 0;
    GetSelectionOrCaret(start, end);
    CWOpBigUndo* group = nullptr;
    // Recorded before the loop, with the range as it stands now, because inserted labels shift the
    // positions after them. If no group is opened, this record and the closing are both skipped.
    if (Recording()) {
        group = CWOpBigUndo::Open(document, IdsApplyList);
        if (group)
            Record(document, new CWOpSetListStyle(values, this, start, end, style, level, usesStyleValues,
                                                  updateExisting));
    }
    auto finish = [&] {
        if (group)
            group->Close();
    };
    document->LockLayout(0);
    int first = 0, last = 0;
    ParagraphsOf(start, end, first, last);
    int newStart = start, newEnd = end;
    GList* lastHandled = nullptr;
    // Only the first paragraph follows the caller's choice; flag turns TRUE after it, so the
    // others continue the list. With usesStyleValues FALSE and values[0] = 5, an updated first
    // label gets counter 5 and m_bContinue 0, the next one just m_bContinue 1.
    BOOL flag = usesStyleValues;
    for (int para = first; para <= last; ++para) {
        // Looked up on each pass, since a label inserted earlier has moved the later paragraphs on
        // by one character.
        const int p = ParagraphStart(para);
        GList* existing = LabelAt(*this, p);
        if (existing && (updateExisting || existing->m_nListStyle == style)) {
            const int oldStyle = existing->m_nListStyle;
            if (updateExisting) {
                existing->m_nListStyle = style;
                // A level outside 1 to GList::Levels leaves the label at its present level, as a
                // value below zero leaves its counter.
                if (level >= 1 && level <= GList::Levels && level != existing->m_nLevel)
                    existing->m_nLevel = level;
                existing->m_bContinue = flag ? 1 : 0;
                if (!flag)
                    for (int n = 0; n < GList::Levels; ++n)
                        if (values[size_t(n)] >= 0)
                            existing->m_anCounter[size_t(n)] = values[size_t(n)];
            }
            existing->Renumber();
            MarkLabelDirty(*this, existing);
            if (existing->m_nListStyle != oldStyle && para == first)
                RefreshListNumbers(FindFieldIndexAt(p), FALSE);
            ApplyListLevelToParagraph(para, existing->m_nListStyle, existing->m_nLevel, p);
            lastHandled = existing;
        } else {
            auto* label = new GList(p, this, style, values, flag, level);
            // Must come before InsertField: outside paragraph insertion, the level's indents are
            // added only while the paragraph has no label yet. With the label in first, they would
            // not be added.
            ApplyListLevelToParagraph(para, style, label->m_nLevel, p);
            InsertField(label, FALSE);
            // A bare caret at the paragraph start moves past the new label, while a selection
            // starting there stays and takes the label in. With p = 10, a caret at 10 goes to 11;
            // a selection 10 to 20 becomes 10 to 21.
            if (newStart > p || (!hadSelection && newStart == p))
                ++newStart;
            if (newEnd > p || (!hadSelection && newEnd == p))
                ++newEnd;
            lastHandled = label;
        }
        flag = TRUE;
    }
    if (lastHandled) {
        const int index = FindFieldIndexAt(lastHandled->m_nPos);
        // The index is checked first because RefreshListNumbers reads a negative one as the first
        // field and would go through the whole body.
        if (index >= 0)
            RefreshListNumbers(index, TRUE);
    }
    if (newStart != start || newEnd != end) {
        if (hadSelection)
            SetSelection(newStart, newEnd);
        else
            SetCaret(newStart);
    }
    MarkAllForLayout();
    document->LockLayout(1);
    document->InvalidateActiveView();
    finish();
    return 1;
}

// Lays the values the level gives over a copy of the paragraph's format, and sets the copy only if
// it differs. A negative pos stands for the paragraph's start. An unknown style, or a level or
// paragraph out of range, changes nothing.
void CTextBody::ApplyListLevelToParagraph(int para, int style, int level, int pos)
{
    const GListFormat* format = ListFormatOf(style);
    if (!format || level < 1 || level > GListFormat::Levels || para < 0 || para >= paragraphs.GetCount() - 1)
        return;
    const GParaStyle& L = format->Level(level).m_para;
    const GParaStyle& have = GetParaStyle(para);
    GParaStyle f = have;
    const bool labelled = LabelAt(*this, ParagraphStart(para)) != nullptr;
    // A level's values below zero are not given.
    auto indent = [&](ParaValue& v, const ParaValue& given) {
        if (given.value < 0)
            return;
        // During paragraph insertion the level's indent replaces the paragraph's own. Otherwise it
        // is added once: 200 with 300 given makes 500, and a later call finds the label and leaves
        // 500 alone. The clamp keeps the sum within SHORT, so 32000 + 1000 gives 32767.
        if (insertingParagraph)
            v.value = given.value;
        else if (!labelled)
            v.value = SHORT(std::clamp(int(v.value) + given.value, 0, 32767));
        v.defined = 1;
    };
    indent(f.m_nLeftIndent, L.m_nLeftIndent);
    indent(f.m_nFirstIndent, L.m_nFirstIndent);
    if (L.m_nRightIndent.value >= 0)
        f.m_nRightIndent = {L.m_nRightIndent.value, 1};
    if (L.m_fLineSpacing >= 1.0f) {
        f.m_fLineSpacing = L.m_fLineSpacing;
        f.m_bLineSpacingDefined = 1;
    }
    if (L.m_nLineHeight.value >= 0)
        f.m_nLineHeight = {L.m_nLineHeight.value, 1};
    if (L.m_nAlign)
        f.m_nAlign = L.m_nAlign;
    // Tabs are taken over as a whole set or not at all, decided by the kind of the first.
    if (L.m_tabs[0].kind)
        f.m_tabs = L.m_tabs;
    if (f.IsEqual(have)) {
        // The format stays, but the paragraph's lines are still redrawn. They end where the next
        // entry begins, which is why the last entry is refused above.
        const int line = paragraphs[para].firstLine;
        AddRedrawLines(paragraphs[para + 1].firstLine, line);
        return;
    }
    const int start = pos >= 0 ? pos : ParagraphStart(para);
    SetParaFormat(start, start, f);
}

// With all FALSE, renumbers just the first list label at or after index; with TRUE, goes on to the
// last field. A negative index starts at the first field.
void CTextBody::RefreshListNumbers(int index, BOOL all)
{
    int previousStyle = -1;
    // Lets the first label through even if its style equals the -1 that previousStyle starts with.
    // Styles 2, 2, 5, 2 give three Renumber calls: at the first, third and fourth label.
    bool restarted = false;
    for (int i = std::max(index, 0); i < fields.GetCount(); ++i) {
        GField* f = fields[i];
        if (f->m_nKind != GField::List)
            continue;
        auto* label = static_cast<GList*>(f);
        if (!all) {
            label->Renumber();
            MarkLabelDirty(*this, label);
            break;
        }
        // Each label renumbers the rest of its style, so one call per change of style will do.
        if (!restarted || label->m_nListStyle != previousStyle)
            label->Renumber();
        restarted = true;
        previousStyle = label->m_nListStyle;
        MarkLabelDirty(*this, label);
    }
    if (document)
        document->InvalidateActiveView();
}

// The first label inside the range decides, and its m_bContinue goes out in usesStyleValues.
// Failing that, the nearest label before the range gives the style, with TRUE only when it stands
// directly before: for a range starting at paragraph 7, a label on 6 gives TRUE, one on 4 gives
// FALSE. Returns -1 when neither search finds one.
int CTextBody::FindListAround(int start, int end, BOOL& usesStyleValues) const
{
    usesStyleValues = FALSE;
    int first = 0, last = 0;
    ParagraphsOf(start, end, first, last);
    for (int para = first; para <= last; ++para)
        if (const GList* label = LabelAt(*this, ParagraphStart(para))) {
            usesStyleValues = label->m_bContinue ? TRUE : FALSE;
            return label->m_nListStyle;
        }
    for (int para = first - 1; para >= 0; --para)
        if (const GList* label = LabelAt(*this, ParagraphStart(para))) {
            usesStyleValues = para == first - 1 ? TRUE : FALSE;
            return label->m_nListStyle;
        }
    return -1;
}

void CTextBody::PromoteParagraphs(int start, int end) { ChangeListLevels(start, end, true); }
void CTextBody::DemoteParagraphs(int start, int end) { ChangeListLevels(start, end, false); }

void CTextBody::ChangeListLevels(int start, int end, bool promote)
{
    int first = 0, last = 0;
    if (!document || !LevelRange(*this, start, end, first, last))
        return;
    // Promoting what is at level 1 with no indent left changes nothing and records nothing.
    bool changes = !promote;
    for (int para = first; para <= last && !changes; ++para) {
        const GList* label = LabelAt(*this, ParagraphStart(para));
        const GParaStyle& f = GetParaStyle(para);
        changes = (label && label->m_nLevel > 1) || std::min(f.m_nFirstIndent.value, f.m_nLeftIndent.value) > 0;
    }
    if (!changes)
        return;
    CWOpBigUndo* group = nullptr;
    if (Recording()) {
        group = CWOpBigUndo::Open(document, promote ? IdsPromote : IdsDemote);
        if (group)
            Record(document, new CWOpPromoteDemote(this, start, end, promote));
    }
    document->LockLayout(0);
    const int step = CWOptions::Get().m_nUnits == 0 ? 127 : 100;
    for (int para = first; para <= last; ++para) {
        const int p = ParagraphStart(para);
        if (GList* label = LabelAt(*this, p)) {
            int level = label->m_nLevel;
            if (promote && level > 1) {
                --level;
            } else if (!promote && level < GList::Levels) {
                // Only into a level the style shows something at.
                const GListFormat* format = ListFormatOf(label->m_nListStyle);
                if (format && format->m_bDefined && format->Level(level + 1).m_nKind != 0)
                    ++level;
            }
            // The level can stand still while the indents below still move, as when a label at the
            // deepest level is demoted.
            if (level != label->m_nLevel) {
                label->m_nLevel = level;
                label->Renumber();
                MarkLabelDirty(*this, label);
            }
        }
        const GParaStyle& f = GetParaStyle(para);
        // Both values are copied out before the setters run, because f is a reference to a format
        // that the first setter replaces for this paragraph.
        const int firstIndent = f.m_nFirstIndent.value, leftIndent = f.m_nLeftIndent.value;
        if (promote) {
            // Both indents drop by the same amount, so the distance between them holds and neither
            // passes below zero. With step 100, a first indent of 50 and a left indent of 300 give
            // d = 50, leaving 0 and 250.
            const int d = std::clamp(std::min(firstIndent, leftIndent), 0, step);
            if (d > 0) {
                SetParaFirstLineIndent(p, p, firstIndent - d);
                SetParaLeftIndent(p, p, leftIndent - d);
            }
        } else {
            SetParaFirstLineIndent(p, p, firstIndent + step);
            SetParaLeftIndent(p, p, leftIndent + step);
        }
    }
    MarkAllForLayout();
    document->LockLayout(1);
    document->InvalidateActiveView();
    if (group)
        group->Close();
}

// Puts labelled paragraphs back to the plain style and deletes their labels. Paragraphs with text
// but no label are left as they are. Returns 0 only without a document, even if no label was
// found.
int CTextBody::RemoveListFormatting()
{
    if (!document)
        return 0;
    const bool hadSelection = selStart != selEnd;
    int start = 0, end = 0;
    GetSelectionOrCaret(start, end);
    int caret = caretPos;
    CWOpBigUndo* group = Recording() ? CWOpBigUndo::Open(document, CString()) : nullptr;
    document->LockLayout(0);
    // Index 0 serves when no style is called "Paragraph"; the comparison ignores case.
    SHORT plain = 0;
    for (size_t i = 0; i < document->paraStyles.size(); ++i)
        if (lstrcmpiW(document->paraStyles[i].name, u"Paragraph") == 0) {
            plain = SHORT(i);
            break;
        }
    int first = 0, last = 0;
    ParagraphsOf(start, end, first, last);
    for (int para = first; para <= last; ++para) {
        const int p = ParagraphStart(para);
        // A paragraph that begins with its own mark is empty: it gets the plain style and has no
        // label to delete.
        if (GetCharAt(p) == 13) {
            ApplyNamedParaStyle(p, p, plain, 0);
            continue;
        }
        if (!LabelAt(*this, p))
            continue;
        ApplyNamedParaStyle(p, p, plain, 0);
        // Deleting a label renumbers what follows of its list.
        DeleteListLabel(p);
        // One character has gone at p, so only positions beyond it move back: with p = 10, a caret
        // at 14 goes to 13 and a start at 10 stays.
        if (start > p)
            --start;
        if (end > p)
            --end;
        if (caret > p)
            --caret;
    }
    SetCaret(hadSelection ? start : caret);
    if (hadSelection)
        SetSelection(start, end);
    MarkAllForLayout();
    document->LockLayout(1);
    document->InvalidateActiveView();
    if (group)
        group->Close();
    return 1;
}

void CTextBody::DeleteListLabel(int pos)
{
    GList* label = LabelAt(*this, pos);
    if (!label)
        return;
    // The deletion records the label.
    const int style = label->m_nListStyle;
    // The style was read beforehand because the label must not be used after its character is
    // deleted. The text behind closes up, so the search for the next label of that style begins at
    // pos itself.
    DeleteRange(pos, pos + 1, FALSE);
    for (int i = LowerBoundField(pos); i < fields.GetCount(); ++i)
        if (fields[i]->m_nKind == GField::List && fields[i]->GetListStyle() == style) {
            static_cast<GList*>(fields[i])->Renumber();
            break;
        }
}
