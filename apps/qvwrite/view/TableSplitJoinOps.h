// Undo of splitting a table and of joining two: each step replays the view's own opposite
// command on the table object at its stored position.
#pragma once

#include "apps/qvwrite/undo/OperationItem.h"

#include "platform/win/WinDef.h"

class CWView;
class GField;

class CWOpSplitTable : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSplitTable)
public:
    // position: the table object's; row, cell: the caret cell's place in the whole table.
    CWOpSplitTable(CWView* view, CTextBody* body, int position, int row, int cell);
    ~CWOpSplitTable() override;
    // 0 when no table object stands at the position any more.
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;

    // The view that made the step; replays use it only while the document still shows it.
    CWView* view;
    CTextBody* body;
    int position, row, cell;
};

class CWOpJoinTable : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpJoinTable)
public:
    // lastRow: the last row of the table before the other's rows joined it.
    CWOpJoinTable(CWView* view, CTextBody* body, int position, int otherPosition, int row, int cell, int lastRow);
    ~CWOpJoinTable() override;
    // 0 when no table object stands at the position any more.
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;

    CWView* view;
    CTextBody* body;
    int position, otherPosition, row, cell, lastRow;
    // The table object that was joined (compared, never used): the steps that inserted it
    // follow it to the object each undo splits off again.
    GField* otherTable = nullptr;
};
