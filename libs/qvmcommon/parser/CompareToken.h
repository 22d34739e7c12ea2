// CQVCompareToken matches one of several literal texts (or an identifier) a bounded number of
// times; CQVParseSequence matches a series of tokens.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/parser/StringProcessor.h"
#include "platform/mfc/Array.h"

class CQVCompareToken : public CQVObject, public CStringProcessor {
    DECLARE_DYNCREATE(CQVCompareToken)
public:
    CQVCompareToken();
    CQVCompareToken(int nMin, int nMax, BOOL bIdentifier);
    // The alternatives follow as text pointers, ended by a null pointer.
    CQVCompareToken(int nMin, int nMax, LPCTSTR first, ...);
    CQVCompareToken(const CQVCompareToken& other);
    ~CQVCompareToken() override;
    void CopyClass(const CQVObject& source) override;
    // 1 when matched; the position stays after what was consumed even on 0.
    virtual int Compare(const CString& text, int& pos) const;

private:
    CStringArray m_alternatives;
    int m_nMin = 1;
    int m_nMax = 1;
    BOOL m_bIdentifier = FALSE;
};

class CQVParseSequence : public CQVObject {
    DECLARE_DYNCREATE(CQVParseSequence)
public:
    CQVParseSequence();
    // The tokens follow as pointers (each copied), ended by a null pointer.
    explicit CQVParseSequence(const CQVCompareToken* first, ...);
    ~CQVParseSequence() override;
    void CopyClass(const CQVObject& source) override;
    virtual int Compare(const CString& text, int& pos) const;

private:
    CQVArray m_tokens{TRUE};
};
