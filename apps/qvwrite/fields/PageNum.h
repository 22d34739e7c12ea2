// GPageNum: the number of the page the field is drawn on, the number of the last page, or
// both, in one of ten string styles.
#pragma once

#include "apps/qvwrite/fields/Field.h"

class GPageNum : public GField {
public:
    GPageNum(CTextBody* body = nullptr, int pos = 0, BYTE style = 0);
    GPageNum(const GPageNum& source);
    ~GPageNum() override;

    // page: 1-based page index, 0 outside drawing (then the last page's number). A style
    // outside 0..9 keeps the previous text.
    const char16_t* GetText(int page) override;
    GField* Clone() override;
    GField* Duplicate() const override;
    void Load(CArchive& ar) override;
    void Store(CArchive& ar) override;

    // The text of a style for a page, given the document's page count value (page-table
    // length); false for a style outside 0..9.
    static bool FormatNumber(BYTE style, int start, int page, int pageCountValue, CString& out);

    BYTE m_nStyle = 0;
    INT m_nStart = 1;
    CString m_strText;
};
