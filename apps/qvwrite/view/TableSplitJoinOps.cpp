#include "apps/qvwrite/view/TableSplitJoinOps.h"

#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CWOpSplitTable, CWOperationItem)
IMPLEMENT_DYNAMIC(CWOpJoinTable, CWOperationItem)

namespace {

// The replayed command records nothing of its own.
class Replaying {
public:
    explicit Replaying(CTextBody* body) : doc(body ? body->document : nullptr)
    {
        if (doc) {
            saved = doc->recordUndo;
            doc->recordUndo = 0;
        }
    }
    ~Replaying()
    {
        if (doc)
            doc->recordUndo = saved;
    }
    Replaying(const Replaying&) = delete;
    Replaying& operator=(const Replaying&) = delete;

private:
    CWDocument* doc;
    INT saved = 0;
};

CTable* TableAt(CTextBody* body, int pos)
{
    if (!body || pos < 0 || pos >= body->GetTextLength() - 2 || body->text[pos] != 1)
        return nullptr;
    GField* f = body->GetFieldAt(pos);
    return f && f->m_nKind == GField::Table ? static_cast<GFieldTable*>(f)->m_pTable : nullptr;
}

// The view that made the step when it is still open, else another view of the document: a
// closed view is never touched.
CWView* LiveView(CTextBody* body, CWView* preferred)
{
    CWDocument* doc = body ? body->document : nullptr;
    if (!doc)
        return nullptr;
    CWView* any = nullptr;
    POSITION pos = doc->GetFirstViewPosition();
    while (pos) {
        auto* v = dynamic_cast<CWView*>(doc->GetNextView(pos));
        if (v == preferred && v)
            return v;
        if (!any)
            any = v;
    }
    return any;
}

CString Label(UINT id)
{
    CString s;
    s.LoadString(id);
    return s;
}

} // namespace

CWOpSplitTable::CWOpSplitTable(CWView* v, CTextBody* b, int p, int r, int c) : view(v), body(b), position(p), row(r), cell(c) {}
CWOpSplitTable::~CWOpSplitTable() = default;
CString CWOpSplitTable::GetDescription() { return Label(14965); }

int CWOpSplitTable::Undo()
{
    CWView* view = LiveView(body, this->view);
    if (!view || !TableAt(body, position))
        return 0;
    Replaying quiet(body);
    if (!view->SelectTableCellAt(body, position, row > 0 ? row - 1 : 0, 0) || !view->JoinNextTable())
        return 0;
    view->SelectTableCellAt(body, position, row, cell);
    return 1;
}

int CWOpSplitTable::Redo()
{
    CWView* view = LiveView(body, this->view);
    if (!view || !TableAt(body, position))
        return 0;
    Replaying quiet(body);
    if (!view->SelectTableCellAt(body, position, row, cell))
        return 0;
    return view->SplitTableAt(-1) ? 1 : 0;
}

CWOpJoinTable::CWOpJoinTable(CWView* v, CTextBody* b, int p, int other, int r, int c, int last)
    : view(v), body(b), position(p), otherPosition(other), row(r), cell(c), lastRow(last)
{
    // Made just before the join: the other table still stands at its position.
    if (TableAt(body, otherPosition))
        otherTable = body->GetFieldAt(otherPosition);
}
CWOpJoinTable::~CWOpJoinTable() = default;
CString CWOpJoinTable::GetDescription() { return Label(14964); }

int CWOpJoinTable::Undo()
{
    CWView* view = LiveView(body, this->view);
    CTable* table = view ? TableAt(body, position) : nullptr;
    if (!table || table->GetRowCount() == 0)
        return 0;
    Replaying quiet(body);
    const int first = std::min(lastRow + 1, table->GetRowCount() - 1);
    if (!view->SelectTableCellAt(body, position, first, 0) || !view->SplitTableAt(otherPosition))
        return 0;
    // The split-off part is a new table object: the steps that inserted the joined one now
    // refer to it. It may stand at the freed object's address, so equal addresses still
    // retarget: those steps must drop the copies they kept of the joined table.
    GFieldTable* part = nullptr;
    view->FindCellOfBody(view->GetCaretBody(), nullptr, &part);
    if (part && otherTable) {
        if (CWUndoRedoStack* stack = body->document ? body->document->undoStack : nullptr)
            stack->ReplaceFieldReference(otherTable, part);
    }
    if (part)
        otherTable = part;
    view->SelectTableCellAt(body, position, row, cell);
    return 1;
}

int CWOpJoinTable::Redo()
{
    CWView* view = LiveView(body, this->view);
    if (!view || !TableAt(body, position))
        return 0;
    Replaying quiet(body);
    if (!view->SelectTableCellAt(body, position, row, cell))
        return 0;
    GFieldTable* part = nullptr;
    if (CTextBody* outer = view->FindCellOfBody(view->GetCaretBody(), nullptr, &part); outer && part)
        if (GFieldTable* next = view->FindNextTable(*outer, *part))
            otherTable = next;
    return view->JoinNextTable() ? 1 : 0;
}
