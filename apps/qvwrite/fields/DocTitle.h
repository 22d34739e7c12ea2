// GDocTitle: the title of the document that holds the field.
#pragma once

#include "apps/qvwrite/fields/Field.h"

class GDocTitle : public GField {
public:
    GDocTitle(CTextBody* body = nullptr, int pos = 0);
    GDocTitle(const GDocTitle& source);
    ~GDocTitle() override;

    // The document's current title (empty without a document).
    const char16_t* GetText(int page) override;
    GField* Clone() override;
    GField* Duplicate() const override;
    // The title as a UTF-16 archive string; the 281 form as 8-bit text in the system code page.
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;
    void LoadOld(CArchive& ar) override;
    void StoreOld(CArchive& ar) override;

    BYTE m_nStyle = 0;
    CString m_strText;
};
