// Formatting commands of the view over the formatting targets: the character toggles, the
// alignments, text colour and clear formatting, the quick styles and the custom style, line
// spacing, and the generated-list presets.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/StylesDlg.h"
#include "apps/qvwrite/dialogs/ShadingDlg.h"
#include "apps/qvwrite/dialogs/TextProp.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/dialogs/TocDlg.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/QvoCmd.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/FrameOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "apps/qvwrite/application/WApp.h"

#include "libs/qvcore/items/QVOleRectItem.h"

#include "platform/mfcui/CommonDialogs.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlColor.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr UINT IdsParaFormatGroup = 14909;
constexpr UINT IdsPromoteStep = 14851, IdsDemoteStep = 14715;
constexpr UINT CmdAlignCentre = 38548, CmdAlignRight = 38551;
constexpr UINT CmdQuickStyleFirst = 38703, CmdQuickStyleLast = 38710;
constexpr UINT CmdSpacingFirst = 38712, CmdSpacingLast = 38715;
constexpr UINT CmdTocPresetFirst = 38742, CmdTocPresetLast = 38746;
constexpr const char16_t* CustomStyleName = u"(M) Custom1";
constexpr int CharacterStyleKind = 109;

// The name strings of the quick styles 38703..38710.
constexpr UINT QuickStyleNames[] = {14787, 14788, 14784, 14785, 14786, 14783, 14790, 14789};
constexpr float LineSpacings[] = {1.0f, 1.5f, 2.0f, 2.5f};
// Sources of the presets 38742..38746: index entries, captions, headings, pictures, objects.
constexpr INT TocPresetSources[] = {1, 2, 0, 4, 5};

bool g_customStyleCreated = false;

struct Target {
    CTextBody* body;
    int start, end;
    // A cell taken whole keeps its own selection.
    bool whole;
};

// The selection, else (word) the word around the caret, else the caret.
void RangeOf(const CTextBody& body, BOOL word, int& start, int& end)
{
    start = std::min(body.selStart, body.selEnd);
    end = std::max(body.selStart, body.selEnd);
    if (start != end || !word)
        return;
    int s = start, e = start;
    body.GetWordBounds(start, s, e);
    if (s < e)
        start = s, end = e;
}

// The caret body's range for the update handlers: the selection, or the caret.
void CaretRange(const CTextBody& body, int& start, int& end) { RangeOf(body, FALSE, start, end); }

// The format a change gives [start, end): at a bare caret the caret's own format with the
// change, which typing takes whole (the change alone would type text of no face and no size);
// over a range the change itself, which every run merges into its own format.
GFontStyle WithChange(const CTextBody& body, int start, int end, const GFontStyle& change)
{
    if (start != end)
        return change;
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle format;
    body.GetRangeFontStyle(start, end, style, named, format);
    const BYTE charset = format.m_nCharSet;
    format.Merge(change);
    if (change.m_nCharSet == 255)
        format.m_nCharSet = charset;
    return format;
}

bool SameCharacters(const GFontStyle& a, const GFontStyle& b)
{
    return lstrcmpiW(a.GetFaceName(), b.GetFaceName()) == 0 && a.m_nSize == b.m_nSize && a.m_crColor == b.m_crColor &&
           a.m_wEffects == b.m_wEffects;
}

// Face, size and colour set, and bold, italic, underline and strike-out defined.
bool CompleteCharacters(const GFontStyle& f)
{
    constexpr WORD four = GFontStyle::Bold | GFontStyle::Italic | GFontStyle::Underline | GFontStyle::StrikeOut;
    return f.GetFaceName()[0] != 0 && f.m_nSize > 0 && f.m_crColor != GFontStyle::AutoColour &&
           (f.m_wEffectMask & four) == four;
}

CString LoadName(UINT id)
{
    CString name;
    name.LoadString(id);
    return name;
}

// Index of the named style of exactly that name; -1 when none (or the name is empty).
int FindStyleNamed(const CWDocument& doc, const char16_t* name)
{
    if (!name || !*name)
        return -1;
    for (size_t i = 0; i < doc.namedStyles.size(); ++i)
        if (std::u16string_view(doc.namedStyles[i].name) == name)
            return int(i);
    return -1;
}

// Gives each paragraph of [start, end) the values the format sets; each keeps its own tab stops
// (the text engine's format change would otherwise copy the format's table to every paragraph).
// A left indent set alone moves the whole paragraph: the first line keeps its offset from the
// left indent (the first-line indent is held apart, from the same edge).
void SetParagraphValues(CTextBody& body, int start, int end, const GParaStyle& format)
{
    int first = 0, last = 0;
    body.ParagraphsOf(start, end, first, last);
    const bool firstAlong = format.m_nLeftIndent.defined && !format.m_nFirstIndent.defined;
    for (int p = first; p <= last; ++p) {
        GParaStyle f = format;
        const GParaStyle& own = body.GetParaStyle(p);
        f.m_tabs = own.m_tabs;
        if (firstAlong) {
            const int moved = own.m_nFirstIndent.value + format.m_nLeftIndent.value - own.m_nLeftIndent.value;
            f.m_nFirstIndent = ParaValue{SHORT(std::clamp(moved, 0, 0x7FFF)), 1};
            if (own.m_nFirstIndent.value == f.m_nFirstIndent.value)
                f.m_nFirstIndent = own.m_nFirstIndent;
        }
        const int at = body.ParagraphStart(p);
        body.SetParaFormat(at, at, f);
    }
    body.MarkAllForLayout();
}

} // namespace

void CWView::ResetCustomStyleForTesting() { g_customStyleCreated = false; }

template <typename Apply>
void CWView::ForEachFormatTarget(BOOL word, Apply apply)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    std::vector<Target> targets;
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    std::vector<CTableCellContent*> cells;
    bool throughTables = false;
    if (FindCellOfBody(body, &cell, &part) && part && part->m_pTable) {
        part->m_pTable->GetSelectedCellBodies(cells);
        if (cells.size() < 2)
            cells.clear();
    } else {
        // A selection that runs over table objects takes the cells of their rows whole.
        const int from = std::min(body->selStart, body->selEnd), to = std::max(body->selStart, body->selEnd);
        for (int pos = from; pos < to; ++pos)
            if (body->text[pos] == 1)
                if (auto* table = dynamic_cast<GFieldTable*>(body->GetTableFieldAt(pos)); table && table->m_pTable)
                    table->m_pTable->GetCellsInRows(cells, table->m_nFirstRow, table->GetLastShownRow());
        throughTables = !cells.empty();
    }
    for (CTableCellContent* content : cells)
        if (CTextBody* cellBody = content ? content->GetBody() : nullptr)
            targets.push_back({cellBody, 0, cellBody->GetTextLength() - 2, true});
    if (cells.empty() || throughTables) {
        int start = 0, end = 0;
        RangeOf(*body, word, start, end);
        targets.push_back({body, start, end, false});
    }
    for (const Target& t : targets) {
        const int selStart = t.body->selStart, selEnd = t.body->selEnd, caret = t.body->caretPos;
        apply(*t.body, t.start, t.end);
        if (t.whole) {
            t.body->selStart = selStart;
            t.body->selEnd = selEnd;
            t.body->caretPos = caret;
        }
        if (t.body != body)
            t.body->MarkAllForLayout();
    }
}

template <typename Name, typename Apply>
void CWView::FormatTargetsAsOneStep(BOOL word, Name name, Apply apply)
{
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, name) : nullptr;
    ForEachFormatTarget(word, apply);
    if (group)
        group->Close();
    // The page refresh tells the drawing layer when the pages changed.
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
}

void CWView::ToggleEffect(WORD effect)
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    FormatTargetsAsOneStep(TRUE, CString(), [&](CTextBody& body, int start, int end) {
        SHORT style = 0;
        BYTE named = 0;
        GFontStyle common;
        // The state is read over the text a user sees: a cell taken whole also covers its final
        // paragraph mark, which no selection reaches and which would always read as mixed.
        body.GetRangeFontStyle(start, std::max(start, std::min(end, body.GetTextLength() - 3)), style, named, common);
        // Each target decides alone: off throughout turns it on, on or mixed turns it off.
        const int state = common.GetEffect(effect) == 0 ? 1 : 0;
        GFontStyle change;
        change.SetEffect(effect, state);
        if (effect == GFontStyle::Underline && state == 1 && common.m_nUnderlineKind < 0)
            change.m_nUnderlineKind = 0;
        body.ApplyFontStyle(start, end, WithChange(body, start, end, change));
    });
    UpdateCaret(TRUE);
}

void CWView::OnFormatBold() { ToggleEffect(GFontStyle::Bold); }
void CWView::OnFormatItalic() { ToggleEffect(GFontStyle::Italic); }
void CWView::OnFormatUnderline() { ToggleEffect(GFontStyle::Underline); }
void CWView::OnFormatStrikeOut() { ToggleEffect(GFontStyle::StrikeOut); }

void CWView::OnUpdateFormatEffect(CCmdUI* pCmdUI)
{
    WORD effect = 0;
    switch (pCmdUI->m_nID) {
    case 38535: effect = GFontStyle::Bold; break;
    case 38545: effect = GFontStyle::Italic; break;
    case 38559: effect = GFontStyle::Underline; break;
    case 38556: effect = GFontStyle::StrikeOut; break;
    default: return;
    }
    CTextBody* body = GetCaretBody();
    pCmdUI->Enable(body != nullptr);
    if (!body)
        return;
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle common;
    body->GetRangeFontStyle(start, end, style, named, common);
    pCmdUI->SetCheck(std::min(common.GetEffect(effect), 2));
}

void CWView::ChangeListLevel(int step)
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    // Every target's paragraphs, cells of a cell selection too, as one step named for the command.
    FormatTargetsAsOneStep(FALSE, LoadName(step < 0 ? IdsPromoteStep : IdsDemoteStep),
                           [&](CTextBody& body, int start, int end) {
                               if (step < 0)
                                   body.PromoteParagraphs(start, end);
                               else
                                   body.DemoteParagraphs(start, end);
                           });
    UpdateCaret(FALSE);
}

void CWView::OnFormatAlign(UINT nID)
{
    // Centre, justify, left, right.
    static constexpr BYTE codes[] = {2, 4, 1, 3};
    if (nID < CmdAlignCentre || nID > CmdAlignRight || !GetCaretBody() || !m_pDoc)
        return;
    const BYTE code = codes[nID - CmdAlignCentre];
    FormatTargetsAsOneStep(FALSE, CString(), [&](CTextBody& body, int start, int end) {
        SHORT style = 0;
        BYTE named = 0;
        GParaStyle have(1);
        body.GetRangeParaFormat(start, end, style, named, have);
        // A second click goes back to left: a recorded format change cannot set "none" (0).
        GParaStyle change(1);
        change.m_nAlign = have.m_nAlign == code ? 1 : code;
        SetParagraphValues(body, start, end, change);
    });
    UpdateCaret(TRUE);
}

void CWView::OnUpdateFormatAlign(CCmdUI* pCmdUI)
{
    static constexpr BYTE codes[] = {2, 4, 1, 3};
    CTextBody* body = GetCaretBody();
    const UINT id = pCmdUI->m_nID;
    pCmdUI->Enable(body != nullptr);
    if (!body || id < CmdAlignCentre || id > CmdAlignRight)
        return;
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GParaStyle format(1);
    body->GetRangeParaFormat(start, end, style, named, format);
    pCmdUI->SetRadio(format.m_nAlign == codes[id - CmdAlignCentre]);
}

// ---- text colour ----

void CWView::ApplyTextColor(COLORREF colour)
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    ForEachFormatTarget(TRUE, [&](CTextBody& body, int start, int end) {
        GFontStyle change;
        change.SetColor(colour);
        body.ApplyFontStyle(start, end, WithChange(body, start, end, change));
    });
    if (group)
        group->Close();
}

COLORREF CWView::GetSelectionTextColor() const
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return GFontStyle::AutoColour;
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle common;
    body->GetRangeFontStyle(start, end, style, named, common);
    return common.m_crColor;
}

namespace {

COLORREF LastColour() { return CWOptions::Get().m_colorButtons[0]; }

// The options keep it (saved as the font button's colour); the drawing objects' text colour
// command applies the same one.
void RememberColour(COLORREF colour)
{
    CWOptions::Get().m_colorButtons[0] = colour;
    LastTextColor = colour;
}

CXTPControl* ControlOf(tagNMHDR* pNotify)
{
    return pNotify ? reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl : nullptr;
}

} // namespace

void CWView::OnTextColor()
{
    const int pages = m_nPageCount;
    ApplyTextColor(LastColour());
    AfterEdit(pages);
    UpdateCaret(TRUE);
}

void CWView::OnTextColorAuto()
{
    RememberColour(0);
    OnTextColor();
}

void CWView::OnTextColorMore()
{
    CColorDialog dlg(LastColour(), 0, this);
    if (dlg.DoModal() != IDOK)
        return;
    RememberColour(dlg.GetColor());
    OnTextColor();
}

void CWView::OnUpdateTextColorAuto(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(GetSelectionTextColor() == 0);
}

void CWView::OnTextColorGallery(tagNMHDR* pNotify, LRESULT* pResult)
{
    auto* control = ControlOf(pNotify);
    auto* gallery = control ? DYNAMIC_DOWNCAST(CXTPControlGallery, control) : nullptr;
    CXTPControlGalleryItem* item = gallery ? gallery->GetItem(gallery->GetSelectedItem()) : nullptr;
    if (pResult)
        *pResult = item ? 1 : 0;
    if (!item)
        return;
    RememberColour(GalleryItemColour(item));
    OnTextColor();
}

void CWView::OnTextColorPreview(tagNMHDR*, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
}

void CWView::OnTextColorSelector(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    auto* control = ControlOf(pNotify);
    auto* selector = control ? DYNAMIC_DOWNCAST(CXTPControlColorSelector, control) : nullptr;
    if (!selector)
        return;
    const COLORREF colour = selector->GetColor();
    const int pages = m_nPageCount;
    ApplyTextColor(colour);
    AfterEdit(pages);
    UpdateCaret(TRUE);
    if (m_pQvoCmd)
        m_pQvoCmd->SetTextColor(colour);
}

void CWView::OnUpdateTextColor(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    if (auto* popup = DYNAMIC_DOWNCAST(CXTPControlPopupColor, CXTPControl::FromUI(pCmdUI)))
        popup->SetColor(LastColour());
}

void CWView::OnUpdateTextColorGallery(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* gallery = DYNAMIC_DOWNCAST(CXTPControlGallery, CXTPControl::FromUI(pCmdUI));
    if (!gallery)
        return;
    int checked = -1;
    for (int i = 0; i < gallery->GetItemCount() && checked < 0; ++i)
        if (CXTPControlGalleryItem* item = gallery->GetItem(i); item && !item->IsLabel() && GalleryItemColour(item) == LastColour())
            checked = item->GetID();
    gallery->SetCheckedItem(checked);
}

void CWView::OnUpdateTextColorSelector(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    if (auto* selector = DYNAMIC_DOWNCAST(CXTPControlColorSelector, CXTPControl::FromUI(pCmdUI)))
        selector->SetColor(GetSelectionTextColor());
}

void CWView::OnUpdateFontColor(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* popup = DYNAMIC_DOWNCAST(CXTPControlPopupColor, CXTPControl::FromUI(pCmdUI));
    if (!popup)
        return;
    COLORREF colour = GetSelectionTextColor();
    // The text of selected drawing objects answers first.
    if (m_pQvoCmd)
        m_pQvoCmd->GetTextColor(colour);
    popup->SetColor(colour);
}

void CWView::OnClearFormatting()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    body->ResetScriptFonts();
    body->MarkAllForLayout();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

// ---- styles ----

int CWView::GetCurrentStyleIndex() const
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return -1;
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT charStyle = 0, paraStyle = 0;
    BYTE charNamed = 0, paraNamed = 0;
    GFontStyle font;
    GParaStyle para(1);
    body->GetRangeFontStyle(start, end, charStyle, charNamed, font);
    body->GetRangeParaFormat(start, end, paraStyle, paraNamed, para);
    const int count = int(m_pDoc->namedStyles.size());
    if (charNamed && charStyle >= 0 && charStyle < count)
        return charStyle;
    if (paraStyle < 0 || !CompleteCharacters(font))
        return -1;
    if (paraNamed && paraStyle < count && SameCharacters(m_pDoc->FontStyleAt(m_pDoc->namedStyles[size_t(paraStyle)].font), font))
        return paraStyle;
    int found = -1;
    for (int i = 0; i < count; ++i) {
        const NamedStyleEntry& e = m_pDoc->namedStyles[size_t(i)];
        if (!SameCharacters(m_pDoc->FontStyleAt(e.font), font))
            continue;
        if (e.name[1] == CharacterStyleKind || e.para < 1 || m_pDoc->ParaStyleAt(e.para).IsEqual(para))
            found = i;
    }
    return found;
}

BOOL CWView::IsCurrentStyle(UINT id) const
{
    if (!m_pDoc)
        return FALSE;
    const int index = FindStyleNamed(*m_pDoc, LoadName(id).GetString());
    return index >= 0 && index == GetCurrentStyleIndex();
}

void CWView::OnQuickStyle(UINT nID)
{
    CTextBody* body = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    if (!body || nID < CmdQuickStyleFirst || nID > CmdQuickStyleLast)
        return;
    const int index = FindStyleNamed(*m_pDoc, LoadName(QuickStyleNames[nID - CmdQuickStyleFirst]).GetString());
    if (index < 0)
        return;
    int start = 0, end = 0;
    body->GetCommandRange(start, end);
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    body->ApplyStyle(start, end, index);
    body->MarkAllForLayout();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnUpdateQuickStyle(CCmdUI* pCmdUI)
{
    const UINT id = pCmdUI->m_nID;
    pCmdUI->Enable(m_pDoc != nullptr);
    if (id >= CmdQuickStyleFirst && id <= CmdQuickStyleLast)
        pCmdUI->SetCheck(IsCurrentStyle(QuickStyleNames[id - CmdQuickStyleFirst]));
}

int CWView::ModifyStyle(int index)
{
    if (!m_pDoc)
        return 0;
    const int pages = m_nPageCount;
    const int done = ModifyNamedStyle(m_pDoc, nullptr, index);
    if (done) {
        AfterEdit(pages);
        UpdateCaret(TRUE);
    }
    return done;
}

void CWView::OnCustomStyle()
{
    if (!m_pDoc || !GetCaretBody())
        return;
    if (FindStyleNamed(*m_pDoc, CustomStyleName) >= 0) {
        g_customStyleCreated = true;
    } else if (!g_customStyleCreated) {
        NamedStyleEntry e;
        e.SetName(CustomStyleName);
        e.font = -1;
        e.para = -1;
        m_pDoc->AddNamedStyle(e, FALSE);
        g_customStyleCreated = true;
    }
    ModifyStyle(int(m_pDoc->namedStyles.size()) - 1);
}

void CWView::OnUpdateCustomStyle(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pDoc != nullptr);
    const int index = m_pDoc ? FindStyleNamed(*m_pDoc, CustomStyleName) : -1;
    pCmdUI->SetCheck(index >= 0 && index == GetCurrentStyleIndex());
}

// ---- line spacing ----

void CWView::OnLineSpacing(UINT nID)
{
    CTextBody* body = GetCaretBody();
    if (!body || nID < CmdSpacingFirst || nID > CmdSpacingLast)
        return;
    const float spacing = LineSpacings[nID - CmdSpacingFirst];
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GParaStyle format(1);
    body->GetRangeParaFormat(start, end, style, named, format);
    if (format.m_bLineSpacingDefined && format.m_fLineSpacing == spacing)
        return;
    GParaStyle change(1);
    change.m_fLineSpacing = spacing;
    change.m_bLineSpacingDefined = 1;
    ApplyParaFormatToTargets(change);
}

void CWView::OnUpdateLineSpacing(CCmdUI* pCmdUI)
{
    CTextBody* body = GetCaretBody();
    const UINT id = pCmdUI->m_nID;
    pCmdUI->Enable(body != nullptr);
    if (!body || id < CmdSpacingFirst || id > CmdSpacingLast)
        return;
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GParaStyle format(1);
    body->GetRangeParaFormat(start, end, style, named, format);
    pCmdUI->SetCheck(format.m_bLineSpacingDefined && format.m_fLineSpacing == LineSpacings[id - CmdSpacingFirst]);
}

void CWView::ApplyParaFormatToTargets(const GParaStyle& format)
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    FormatTargetsAsOneStep(FALSE, IdsParaFormatGroup,
                           [&](CTextBody& body, int start, int end) { SetParagraphValues(body, start, end, format); });
    UpdateCaret(TRUE);
}

// ---- generated lists ----

void CWView::OnInsertTocPreset(UINT nID)
{
    if (nID < CmdTocPresetFirst || nID > CmdTocPresetLast)
        return;
    CTextBody* body = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    if (!body)
        return;
    const int pages = m_nPageCount;
    auto* toc = new GFieldTOC(body->caretPos, body);
    toc->m_nSource = TocPresetSources[nID - CmdTocPresetFirst];
    body->InsertField(toc, TRUE);
    body->SetCaret(toc->m_nPos + 1);
    toc->Rebuild();
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

void CWView::OnInsertTocDefault()
{
    CTextBody* body = m_pDoc ? m_pDoc->GetActiveBody() : nullptr;
    if (!body)
        return;
    const int pages = m_nPageCount;
    auto* toc = new GFieldTOC(body->caretPos, body);
    toc->m_nSource = 0;
    toc->m_nLevels = 3;
    toc->m_nLeader = 0;
    // The default map of heading styles to levels, as the contents dialog starts with it.
    toc->m_levelMap = CWInsertTOCDlg(m_pDoc).m_levels;
    body->InsertField(toc, TRUE);
    body->SetCaret(toc->m_nPos + 1);
    toc->Rebuild();
    AfterEdit(pages);
    UpdateCaret(FALSE);
}

// ---- font-name and font-size boxes ----

namespace {

// Half points to 0.1 mm and back.
int TenthsOfHalfPoints(int halfPoints) { return int(std::floor(halfPoints * 3.5277777777777777 * 0.5 + 0.5)); }
int HalfPointsOfTenths(int size) { return std::abs(int(std::floor(size * 0.28346456692913385 * 2 + 0.5))); }

GFontStyle RangeFormat(const CTextBody& body)
{
    int start = 0, end = 0;
    CaretRange(body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle common;
    body.GetRangeFontStyle(start, end, style, named, common);
    return common;
}

CXTPControlComboBox* ComboOf(tagNMHDR* pNotify)
{
    auto* control = pNotify ? reinterpret_cast<NMXTPCONTROL*>(pNotify)->pControl : nullptr;
    return control ? DYNAMIC_DOWNCAST(CXTPControlComboBox, control) : nullptr;
}

} // namespace

void CWView::ApplyFontName(const char16_t* face)
{
    if (!face || !*face || !GetCaretBody() || !m_pDoc)
        return;
    FormatTargetsAsOneStep(TRUE, CString(), [&](CTextBody& body, int start, int end) {
        // The character set stays unset: the text engine picks the face's own.
        GFontStyle change;
        change.SetFaceName(face);
        body.ApplyFontStyle(start, end, WithChange(body, start, end, change));
    });
    if (m_hWnd)
        SetFocus();
    UpdateCaret(FALSE);
}

void CWView::ApplyFontSize(int halfPoints)
{
    const int size = TenthsOfHalfPoints(halfPoints);
    if (size < 1 || !GetCaretBody() || !m_pDoc)
        return;
    FormatTargetsAsOneStep(TRUE, CString(), [&](CTextBody& body, int start, int end) {
        GFontStyle change;
        change.SetSize(size);
        body.ApplyFontStyle(start, end, WithChange(body, start, end, change));
    });
    if (m_hWnd)
        SetFocus();
    UpdateCaret(FALSE);
}

int CWView::GetSelectionFontSize() const
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return -1;
    // Small capitals typed in lower case show the size they were reduced from, the size the
    // user gave the word (a word of small capitals showed two sizes, or the reduced one).
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    int size = RangeFormat(*body).SmallCapsCase(false).m_nSize;
    if (start != end) {
        size = -2;
        for (int r = body->FindCharRunAt(start); r < body->charRuns.GetCount() - 1 && body->charRuns[r].start < end; ++r) {
            const int own = body->GetRunFontStyle(r).SmallCapsCase(false).m_nSize;
            size = size == -2 || size == own ? own : -1;
        }
    }
    return size < 0 ? -1 : HalfPointsOfTenths(size);
}

int CWView::GetSelectionFontIndex() const
{
    CTextBody* body = GetCaretBody();
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    if (!body || !app)
        return 0xFFFF;
    // Above 255: any character set.
    return app->FindFont(RangeFormat(*body).GetFaceName(), 256);
}

int CWView::GetStyleCount() const { return m_pDoc ? int(m_pDoc->namedStyles.size()) : 0; }

void CWView::GetStyleName(int index, CString& name) const
{
    name.Empty();
    if (!m_pDoc || index < 0 || index >= GetStyleCount())
        return;
    const std::u16string_view stored = m_pDoc->namedStyles[size_t(index)].Name();
    if (stored.size() > 4)
        name = CString(std::u16string(stored.substr(4)).c_str());
}

void CWView::ApplyStyleByName(const CString& name)
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    const CString key = CString(u"(M) ") + name;
    int index = -1;
    for (size_t i = 0; i < m_pDoc->namedStyles.size() && index < 0; ++i)
        if (lstrcmpiW(m_pDoc->namedStyles[i].name, key.GetString()) == 0)
            index = int(i);
    if (index < 0)
        return;
    FormatTargetsAsOneStep(TRUE, CString(), [&](CTextBody& body, int start, int end) {
        body.ApplyStyle(start, end, index);
        body.MarkAllForLayout();
    });
    if (m_hWnd)
        SetFocus();
    UpdateCaret(TRUE);
}

void CWView::OnFontSizeQuery(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pNotify)
        *reinterpret_cast<int*>(pNotify) = GetSelectionFontSize();
    if (pResult)
        *pResult = 1;
}

void CWView::OnFontSizeSet(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pNotify)
        ApplyFontSize(*reinterpret_cast<const int*>(pNotify));
    if (pResult)
        *pResult = 1;
}

void CWView::OnFontNameSet(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pNotify)
        ApplyFontName(reinterpret_cast<const char16_t*>(pNotify));
    if (pResult)
        *pResult = 1;
}

void CWView::OnFontNameExecute(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    if (CXTPControlComboBox* combo = ComboOf(pNotify)) {
        const CString text = combo->GetEditText();
        if (!text.IsEmpty())
            ApplyFontName(text.GetString());
    }
}

void CWView::OnFontSizeExecute(tagNMHDR* pNotify, LRESULT* pResult)
{
    if (pResult)
        *pResult = 1;
    // The framework's size boxes are plain combo boxes: their text is read as the toolkit's size
    // box reads its own.
    if (CXTPControlComboBox* combo = ComboOf(pNotify)) {
        const int twips = CXTPControlSizeComboBox::TwipSizeOf(combo->GetEditText());
        if (twips > 0)
            ApplyFontSize(twips / 10);
    }
}

void CWView::OnUpdateFontName(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* combo = DYNAMIC_DOWNCAST(CXTPControlComboBox, CXTPControl::FromUI(pCmdUI));
    CTextBody* body = GetCaretBody();
    if (!combo || combo->HasFocus() || !body)
        return;
    std::u16string face(RangeFormat(*body).GetFaceName());
    // Two names joined by ";" show as the first.
    face = face.substr(0, face.find(u';'));
    combo->SetEditText(CString(face.c_str()));
}

void CWView::OnUpdateFontSize(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    auto* combo = DYNAMIC_DOWNCAST(CXTPControlComboBox, CXTPControl::FromUI(pCmdUI));
    if (!combo || combo->HasFocus())
        return;
    CString text;
    text.Format(u"%i", GetSelectionFontSize() / 2);
    combo->SetEditText(text);
}

// ---- the text properties sheet ----

namespace {

// The sheet's pages in order; a page is there only when its input is.
enum SheetPage { FontPage, ParagraphPage, TabsPage, BordersPage, ShadingPage, ColumnsPage };

// The paragraphs of the paragraph-format run at pos: from its first paragraph to the next run.
void ParagraphRunAt(const CTextBody& body, int pos, int& start, int& end)
{
    const int count = body.paragraphs.GetCount() - 1;
    const int p = std::clamp(body.FindParagraphAt(pos), 0, std::max(count - 1, 0));
    auto same = [&](int q) {
        return body.paragraphs[q].style == body.paragraphs[p].style && body.paragraphs[q].named == body.paragraphs[p].named;
    };
    int first = p, last = p;
    while (first > 0 && same(first - 1))
        --first;
    while (last + 1 < count && same(last + 1))
        ++last;
    start = body.ParagraphStart(first);
    end = last + 1 < count ? body.ParagraphStart(last + 1) : body.GetTextLength() - 3;
}

// The cell's visible sides as a mask (1 left, 2 right, 4 top, 8 bottom) and their lines.
void CellBorderRecord(CTableItemCell& cell, BorderGroup& record)
{
    record.sides = 0;
    INT* lines[4] = {record.left, record.right, record.top, record.bottom};
    for (int i = 0; i < 4; ++i) {
        TableBorderLine line;
        cell.GetBorderLine(line, i);
        if (line.visible)
            record.sides |= 1 << i;
        lines[i][0] = INT(line.colour);
        lines[i][1] = 0;
        lines[i][2] = 0;
    }
}

} // namespace

void CWView::OnFormatFont() { OnFormatTextProperties(FontPage); }
void CWView::OnFormatParagraph() { OnFormatTextProperties(ParagraphPage); }
void CWView::OnFormatTabs() { OnFormatTextProperties(TabsPage); }
void CWView::OnFormatBorder() { OnFormatTextProperties(BordersPage); }
void CWView::OnFormatShading() { OnFormatTextProperties(ShadingPage); }
void CWView::OnFormatColumns() { OnFormatTextProperties(ColumnsPage); }

void CWView::OnFormatTextProperties(int page)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    m_pDoc->LockLayout(0);
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    SHORT style = 0;
    BYTE named = 0;
    GFontStyle font;
    body->GetRangeFontStyle(start, end, style, named, font);
    font.DropFonts();
    GParaStyle para(1);
    body->GetRangeParaFormat(start, end, style, named, para);
    // Spacing a paragraph leaves unset is none: the page shows 0 where every paragraph of the
    // selection has the same spacing, set or not, and a blank only where they differ.
    {
        int first = 0, last = 0;
        body->ParagraphsOf(start, end, first, last);
        for (ParaValue GParaStyle::*spacing : {&GParaStyle::m_nSpaceBefore, &GParaStyle::m_nSpaceAfter}) {
            const auto spaceOf = [&](int p) {
                const ParaValue& v = body->GetParaStyle(p).*spacing;
                return v.defined ? v.value : SHORT(0);
            };
            bool same = true;
            for (int p = first + 1; p <= last && same; ++p)
                same = spaceOf(p) == spaceOf(first);
            if (same) {
                (para.*spacing).value = spaceOf(first);
                (para.*spacing).defined = 1;
            }
        }
    }

    // The borders the page starts from: the selection's group, else the view's current line
    // on no side.
    BorderGroup borders{};
    // A new border keeps half a millimetre from the text.
    borders.distance = 5;
    for (INT* side : {borders.top, borders.bottom, borders.left, borders.right}) {
        side[0] = INT(m_crBorder);
        side[1] = m_nBorderPenStyle;
        side[2] = std::clamp(m_nBorderStyle, 0, 9);
    }
    if (const int g = body->FindBorderGroupAtSelection(); g >= 0)
        borders = body->borderGroups[g];
    // The shading the page starts from: the selection's group, else the first preset.
    ShadeGroup shading{};
    {
        const WShading& first = ShadingPresets()[0];
        shading = ShadeGroup{0, 0, first.background, first.foreground, first.percent, first.kind};
    }
    if (const int g = body->FindShadeGroupAtSelection(); g >= 0)
        shading = body->shadeGroups[g];
    CTableItemCell* cell = nullptr;
    GFieldTable* part = nullptr;
    const bool inCell = FindCellOfBody(body, &cell, &part) && cell && part && part->m_pTable;
    if (inCell)
        CellBorderRecord(*cell, borders);

    // Cells have no column layout of their own.
    const bool withColumns = !inCell && body->columnBlocks.GetCount() > 1;
    ColumnBlock columns{};
    if (withColumns)
        columns = body->columnBlocks[std::max(body->FindColumnBlockAt(body->caretPos), 0)];
    int textWidth = 0;
    if (m_pDoc->GetSectionCount() > 0) {
        const int section = std::clamp(body->FindSectionAt(body->caretPos), 0, m_pDoc->GetSectionCount() - 1);
        PageFormat f = m_pDoc->GetSection(section).Effective();
        textWidth = f.RightEdge() - f.LeftMargin();
    }

    CWTextProp::Inputs in;
    in.font = &font;
    in.para = &para;
    in.tabs = &para.m_tabs;
    in.borders = &borders;
    in.shading = &shading;
    in.columns = withColumns ? &columns : nullptr;
    in.textWidth = textWidth;
    in.body = body;
    in.document = m_pDoc;
    // The requested page's index among the pages present.
    in.firstPage = std::clamp(page, int(FontPage), withColumns ? int(ColumnsPage) : int(ShadingPage));
    CWTextProp sheet(in);
    if (sheet.DoModal() != 1) {
        m_pDoc->LockLayout(1);
        UpdateCaret(TRUE);
        return;
    }
    const CWTextProp::Inputs& changed = sheet.m_in;
    if (inCell && sheet.m_shading && sheet.m_shading->m_bAppliedToCells) {
        m_pDoc->SetModifiedFlag(TRUE);
        Invalidate(FALSE);
    }

    if (inCell && changed.borders) {
        // In a cell the borders page speaks for the selected cells, and nothing else applies.
        m_crBorder = COLORREF(borders.top[0]);
        m_nBorderPenStyle = borders.top[1];
        CTable* table = part->m_pTable;
        if (table->m_selection.empty())
            table->m_selection.push_back(cell);
        const INT* lines[4] = {borders.left, borders.right, borders.top, borders.bottom};
        for (int i = 0; i < 4; ++i) {
            TableBorderLine line(0, 0);
            line.SetFromFrameStyle(COLORREF(lines[i][0]), std::clamp(m_nBorderStyle, 0, 8));
            line.visible = (borders.sides >> i) & 1;
            table->ApplyBorder(1 << i, line, TRUE, FALSE);
        }
        m_pDoc->SetModifiedFlag(TRUE);
        Invalidate(FALSE);
        m_pDoc->LockLayout(1);
        UpdateCaret(TRUE);
        return;
    }

    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    FormatTargetsAsOneStep(FALSE, IdsParaFormatGroup, [&](CTextBody& target, int from, int to) {
        if (changed.font) {
            // What is typed next takes the sheet's format, in its character set. An unchanged
            // format is forgotten by the sheet (and may be mixed): it is never taken over.
            target.SetPendingFontStyle(font, FALSE);
            target.pendingFormat.DropFonts();
            if (app)
                app->m_nInputCharset = font.m_nCharSet;
            if (from == to) {
                // At a bare caret the format waits for the next characters typed.
                target.ApplyFontStyle(from, to, WithChange(target, from, to, font));
            } else {
                // Inline objects keep their own formats: the pieces between them get the format.
                int piece = from;
                for (int pos = from; pos < to; ++pos)
                    if (target.text[pos] == 1) {
                        if (pos > piece)
                            target.ApplyFontStyle(piece, pos, font);
                        piece = pos + 1;
                        // A form, merge or link field shows its value in the new font and colour.
                        if (auto* cell = dynamic_cast<GCell*>(target.GetFieldAt(pos)))
                            if (auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem())) {
                                item->SetCFont(font.GetDisplayFont(), TRUE);
                                if (font.m_crColor != GFontStyle::AutoColour)
                                    item->SetForeColor(LONG(font.m_crColor & 0xFFFFFF));
                            }
                    }
                if (to > piece)
                    target.ApplyFontStyle(piece, to, font);
            }
        }
        if (changed.tabs) {
            GParaStyle whole = para;
            target.SetParaFormat(from, to, whole);
            target.MarkAllForLayout();
        } else if (changed.para) {
            SetParagraphValues(target, from, to, para);
        }
        if (changed.borders) {
            INT lines[12];
            const INT* sides[4] = {borders.left, borders.right, borders.top, borders.bottom};
            for (int i = 0; i < 4; ++i)
                std::copy_n(sides[i], 3, lines + i * 3);
            m_crBorder = COLORREF(borders.top[0]);
            m_nBorderPenStyle = borders.top[1];
            m_nBorderStyle = std::clamp<int>(borders.top[2], 0, 9);
            target.SetParaBorder(from, 32 + (borders.sides & 15), lines, borders.distance, to, TRUE);
            target.MarkAllForLayout();
        }
        if (changed.shading) {
            // The shading commands apply the last shading chosen, and the presets show its
            // colours.
            m_aShade = WShading{shading.colour1, shading.colour2, shading.density, shading.pattern};
            ApplyShadeToPresets();
            if (auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd()))
                frame->m_shading = m_aShade;
            const INT words[4] = {INT(shading.colour1), INT(shading.colour2), shading.density, shading.pattern};
            target.SetParaShading(from, to, words, TRUE);
            target.MarkAllForLayout();
        }
        if (changed.columns && &target == body) {
            int cs = from, ce = to;
            if (cs == ce)
                ParagraphRunAt(target, cs, cs, ce);
            if (m_pDoc->recordUndo == 1 && m_pDoc->undoStack) {
                auto* op = new CWOpFormatColumns(ce, &target, cs);
                // The stack owns the step once it takes it.
                if (!m_pDoc->undoStack->Push(op))
                    delete op;
            }
            INT pairs[6][2] = {};
            for (int c = 0; c < 6; ++c) {
                pairs[c][0] = columns.columns[c][0];
                pairs[c][1] = columns.columns[c][1];
            }
            target.FormatColumns(std::clamp(columns.Columns(), 1, 6), cs, ce, &pairs[0][0], columns.equalWidths,
                                 columns.separator);
        }
    });
    m_pDoc->LockLayout(1);
    if (changed.columns)
        UpdateScrollSizes();
    UpdateCaret(TRUE);
}

void CWView::OnReformatSelection()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    int start = 0, end = 0;
    CaretRange(*body, start, end);
    body->ReformatRange(start, end, TRUE, FALSE, TRUE);
    m_pDoc->SetModifiedFlag(TRUE);
    body->UpdateLayout(TRUE);
    UpdateCaret(TRUE);
}
