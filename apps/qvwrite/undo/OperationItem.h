// CWOperationItem: one recorded change that can be taken back and applied again.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/CString.h"

class CTextBody;

class CWOperationItem : public CObject {
    DECLARE_DYNAMIC(CWOperationItem)
public:
    ~CWOperationItem() override;
    // 1 when done, 0 when there was nothing to do.
    virtual int Undo() = 0;
    virtual int Redo() = 0;
    virtual int IsTableOptionsChange(int) { return 0; }
    virtual CString GetDescription() = 0;
    virtual void ReplaceTextBody(CTextBody* oldBody, CTextBody* newBody);
    // The body of a text insertion (deleting: of a text deletion) that merges with its
    // neighbours into one undo step; null for every other operation.
    virtual CTextBody* MergeBody(bool deleting) const;
};
