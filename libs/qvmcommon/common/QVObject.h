// CQVObject: the copyable object base of qvmcommon's containers.
#pragma once

#include "platform/mfc/Afx.h"

class CQVObject : public CObject {
    DECLARE_SERIAL(CQVObject)
public:
    CQVObject();
    ~CQVObject() override;
    void Serialize(CArchive& ar) override;
    void AssertValid() const override;
    void Dump(CDumpContext& dc) const override;
    // Copies the fields of its own class from the source; the base copies nothing.
    virtual void CopyClass(const CQVObject& source);
};

// A new object of the source's run-time class with the source's fields (CopyClass). The
// caller owns it; null when the class is not dynamically creatable.
CQVObject* CopyObject(const CQVObject& source);
