/*
 * Carries the choices of the border and cell pages, and the shading commands, to the table that
 * holds a given cell text. Each route finds the cell from its text body, then the table from the
 * cell, and stops there if either is absent. The change itself runs inside OnSelection, so the
 * table's methods find a selection even when the user made none. Undo, layout and the modified
 * flag are handled here only for shading; the cell page reformats the caret's cell alone.
 */
#include "apps/qvwrite/tables/TableBorderSettings.h"

#include "apps/qvwrite/dialogs/TablePropSheet.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableBorderLine.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/TableOps.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>

CWTableTop::~CWTableTop() = default;
CWTableLeft::~CWTableLeft() = default;
CWTableRight::~CWTableRight() = default;
CWTableBottom::~CWTableBottom() = default;
CWTableBorderSettings::~CWTableBorderSettings() = default;

namespace {

// The cell whose text is body, searched in the document's other bodies; null for any other body.
CTableItemCell* CellOfBody(CTextBody* body)
{
    if (!body || body->kind != CTextBody::CellBody || !body->document)
        return nullptr;
    CWDocument* doc = body->document;
    for (int i = 0; i < doc->GetBodyCount(); ++i) {
        CTextBody* outer = doc->GetBody(i);
        if (outer && outer != body)
            if (CTableItemCell* cell = outer->FindTableCellByBody(body))
                return cell;
    }
    return nullptr;
}

CTable* TableOf(CTableItemCell* cell) { return cell && cell->m_pRow ? cell->m_pRow->m_pTable : nullptr; }

// The table's selection for one call: the caret's cell when nothing is selected.
template <class Apply>
void OnSelection(CTable& table, CTableItemCell* cell, Apply&& apply)
{
    // Read before the push, because afterwards the selection is never empty. Clearing at the end
    // is right only for a selection that started empty; one the user made stays untouched.
    const bool lone = table.m_selection.empty();
    if (lone)
        table.m_selection.push_back(cell);
    apply();
    if (lone)
        table.m_selection.clear();
}

} // namespace

void TableBorderLine::SetFromBorderPage(CWTableBorderOption& page)
{
    int type = 0, width = 0;
    if (!page.GetLineValues(type, width))
        return;
    // The page's line brings a side of its own, so ours is put back after the assignment. type and
    // width above serve only to learn whether the page's values are valid.
    const INT keep = side;
    *this = page.MakeLine();
    side = keep;
}

CWTableCellContentOption CWTableCellContentOption::FromCellPage(const CWTableCellsOption& page)
{
    const int* m = page.m_margins;
    // The first two margins swap places on the way: a page holding 10, 20, 30, 40 passes 20, 10,
    // 30, 40.
    return CWTableCellContentOption(m[1], m[0], m[2], m[3]);
}

CWTableBorderNormalSettings::CWTableBorderNormalSettings(const CWTableBorderOption& page, CTextBody* body)
    : body(body)
{
    // The page keeps its sides as left, right, top, bottom.
    const auto& sides = page.Sides();
    left = sides[0] ? 1 : 0;
    right = sides[1] ? 1 : 0;
    top = sides[2] ? 1 : 0;
    bottom = sides[3] ? 1 : 0;
}

CWTableBorderNormalSettings::~CWTableBorderNormalSettings() = default;

template <class Side>
void CWTableBorderNormalSettings::ApplySide(CWTableBorderOption& page)
{
    TableBorderLine line(0, 0);
    // Code and Bit number the sides differently: top is code 1 but bit 4, right is 2 in both. Code
    // goes into the line, Bit into the mask for ApplyBorder.
    line.side = Side::Code;
    line.SetFromBorderPage(page);
    CTableItemCell* cell = CellOfBody(body);
    CTable* table = TableOf(cell);
    if (!table)
        return;
    OnSelection(*table, cell, [&] { table->ApplyBorder(Side::Bit, line, TRUE, page.m_wholeTable ? TRUE : FALSE); });
}

void CWTableBorderNormalSettings::Apply(CWTableBorderOption& page)
{
    // The flags were copied when the object was built, so ticks changed on the page since then
    // have no effect. Each ticked side makes its own ApplyBorder call.
    if (top)
        ApplySide<CWTableTop>(page);
    if (left)
        ApplySide<CWTableLeft>(page);
    if (right)
        ApplySide<CWTableRight>(page);
    if (bottom)
        ApplySide<CWTableBottom>(page);
}

int ApplyCellPage(CWTableCellsOption& page, CTextBody* body)
{
    const CWTableCellContentOption margins = CWTableCellContentOption::FromCellPage(page);
    CTableItemCell* cell = CellOfBody(body);
    CTable* table = TableOf(cell);
    if (!table)
        return 0;
    const BOOL all = page.m_wholeTable ? TRUE : FALSE;
    OnSelection(*table, cell, [&] {
        table->ApplyContentOption(margins, all);
        if (CWTableCellBackground* background = page.GetSelectedBackground())
            table->ApplyBackground(background, all);
    });
    auto* content = dynamic_cast<CWTableCellContent*>(cell->GetContent());
    if (content && content->GetFrame())
        content->GetFrame()->UpdateRect(FALSE);
    CTextBody* text = content ? content->GetBody() : nullptr;
    // The line table ends in a sentinel.
    const int count = text ? text->lines.GetCount() - 1 : 0;
    // The margins and background are already applied here, so a result of 0 does not mean that
    // nothing changed.
    if (count < 2)
        return 0;
    const int from = text->lines[0].start;
    // Reaches one past the start of the last real line, and is never an empty range: line starts 0
    // and 12 give 0 to 13.
    const int to = std::max(text->lines[count - 1].start + 1, from + 1);
    text->ReformatRange(from, to, TRUE, FALSE, TRUE);
    return 1;
}

BOOL ShadeSelectedCells(CTextBody* body, const INT* words)
{
    CTableItemCell* cell = CellOfBody(body);
    CTable* table = TableOf(cell);
    // A non-null table implies a non-null cell, so body and its document can be used below. words
    // must hold four values.
    if (!table || !words)
        return FALSE;
    CWDocument* doc = body->document;
    OnSelection(*table, cell, [&] {
        // The step keeps what each selected cell had; the cells then share one new background.
        CWTableOptionsModify* op = nullptr;
        if (doc->recordUndo == 1 && doc->undoStack) {
            // Built before the shading is set, while the cells still have their old backgrounds.
            op = new CWTableOptionsModify(table, TableBorderLine(0, 0), CWTableCellContentOption(), nullptr, 0);
            op->applyOption = FALSE;
        }
        table->SetShadeBackground(COLORREF(words[0]), COLORREF(words[1]), words[2], words[3]);
        if (!op)
            return;
        // The new background exists only after SetShadeBackground, and must be read inside this
        // call: a selection made of the caret's cell alone is emptied afterwards. The step takes a
        // reference of its own.
        op->newBackground = *table->m_selection.front()->GetBackgroundPtr();
        if (op->newBackground)
            op->newBackground->AddRef();
        // A step the stack refuses is deleted here; the shading stays.
        if (!doc->undoStack->Push(op))
            delete op;
    });
    doc->SetModifiedFlag(TRUE);
    body->MarkAllForLayout();
    return TRUE;
}
