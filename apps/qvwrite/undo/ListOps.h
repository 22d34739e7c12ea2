// Undo operations of bullets and numbering: a list style applied to paragraphs, and a change of
// list levels.
#pragma once

#include "apps/qvwrite/document/StyleTables.h"
#include "apps/qvwrite/undo/OperationItem.h"

#include <array>
#include <memory>
#include <vector>

class GList;

class CWOpSetListStyle : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpSetListStyle)
public:
    CWOpSetListStyle(const std::array<INT, 9>& values, CTextBody* body, int start, int end, int style, int level,
                     BOOL usesStyleValues, BOOL updateExisting);
    ~CWOpSetListStyle() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    // The label a paragraph began with before the change, whole, with the style it named.
    struct Snapshot {
        std::unique_ptr<GList> label;
        ListStyleEntry style;
    };

    CTextBody* body;
    int start, end;
    ListStyleEntry listStyle;
    int level;
    std::array<INT, 9> numberingValues;
    BOOL usesStyleValues, updateExisting;
    int firstPara = 0, endPara = 0;
    std::vector<std::unique_ptr<Snapshot>> oldLists;
};

// Redo runs the change again; undo puts back each label's level as it was (the opposite change
// is no inverse at levels 1 and 9). The indents move through their own operations in the same
// group.
class CWOpPromoteDemote : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpPromoteDemote)
public:
    CWOpPromoteDemote(CTextBody* body, int start, int end, BOOL isPromote);
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int start, end;
    BOOL isPromote;
    int caret;
    std::vector<std::pair<int, int>> levels; // label position, level before
};

// A label deleted on its own (deleting text records no labels): undo puts the same label back
// with the style it named.
class CWOpDeleteListLabel : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpDeleteListLabel)
public:
    CWOpDeleteListLabel(CTextBody* body, const GList& label);
    ~CWOpDeleteListLabel() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int pos;
    std::unique_ptr<GList> label;
    ListStyleEntry style;
    // The deletion hands the label's continuation to the next item of its style, which
    // restarted its count before: undo gives that item its restart back.
    BOOL nextRestarted = FALSE;
};
