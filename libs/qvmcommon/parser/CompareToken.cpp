/*
 * Matches small pieces of grammar against a text at a moving position. A token tries its
 * alternatives round by round, and a sequence runs its own copies of tokens one after another on
 * the same position. The caller hands in the position by reference and goes on from where a match
 * left it. A sequence stops at its first failing token.
 */
#include "libs/qvmcommon/parser/CompareToken.h"

#include <cstdarg>

IMPLEMENT_DYNCREATE(CQVCompareToken, CQVObject)
IMPLEMENT_DYNCREATE(CQVParseSequence, CQVObject)

CQVCompareToken::CQVCompareToken() = default;

CQVCompareToken::CQVCompareToken(int nMin, int nMax, BOOL bIdentifier)
    : m_nMin(nMin), m_nMax(nMax), m_bIdentifier(bIdentifier)
{
}

CQVCompareToken::CQVCompareToken(int nMin, int nMax, LPCTSTR first, ...) : m_nMin(nMin), m_nMax(nMax)
{
    va_list ap;
    va_start(ap, first);
    for (LPCTSTR s = first; s; s = va_arg(ap, LPCTSTR))
        m_alternatives.Add(s);
    va_end(ap);
}

CQVCompareToken::CQVCompareToken(const CQVCompareToken& other)
    : CQVObject(), CStringProcessor(), m_nMin(other.m_nMin), m_nMax(other.m_nMax), m_bIdentifier(other.m_bIdentifier)
{
    m_alternatives.Copy(other.m_alternatives);
}

CQVCompareToken::~CQVCompareToken() = default;

// The cast is unchecked, so source must be a CQVCompareToken.
void CQVCompareToken::CopyClass(const CQVObject& source)
{
    const auto& o = static_cast<const CQVCompareToken&>(source);
    m_alternatives.Copy(o.m_alternatives);
    m_nMin = o.m_nMin;
    m_nMax = o.m_nMax;
    m_bIdentifier = o.m_bIdentifier;
}

int CQVCompareToken::Compare(const CString& text, int& pos) const
{
    int n = text.GetLength();
    // At the end of the text even a token with a minimum of 0 fails.
    if (pos >= n)
        return 0;
    if (m_bIdentifier) {
        // Works on a copy of the position, so a failed identifier leaves pos where it was, before
        // any leading blanks.
        int p = pos;
        if (SkipSpaces(text, p) < 0)
            return 0;
        if (SkipIdentifier(text, p) != 0)
            return 0;
        pos = p;
        return 1;
    }
    if (m_nMax <= 0)
        return 1;
    int rounds = 0;
    for (; rounds < m_nMax; ++rounds) {
        bool hit = false;
        // The first fitting alternative wins the round, and case counts. For 1 to 1023 blanks on
        // "Sub  X" from offset 3, two rounds hit, the third misses, pos ends at 5 and the result
        // is 1.
        for (INT_PTR i = 0; i < m_alternatives.GetSize(); ++i) {
            const CString& alt = m_alternatives.GetAt(i);
            int len = alt.GetLength();
            if (len > 0 && pos + len <= n && text.Mid(pos, len) == alt) {
                pos += len;
                hit = true;
                break;
            }
        }
        if (!hit)
            break;
    }
    return rounds >= m_nMin ? 1 : 0;
}

CQVParseSequence::CQVParseSequence() = default;

CQVParseSequence::CQVParseSequence(const CQVCompareToken* first, ...)
{
    va_list ap;
    va_start(ap, first);
    // Copying frees the sequence from the lifetime of the caller's tokens.
    for (const CQVCompareToken* t = first; t; t = va_arg(ap, const CQVCompareToken*))
        m_tokens.Add(new CQVCompareToken(*t));
    va_end(ap);
}

CQVParseSequence::~CQVParseSequence() = default;

void CQVParseSequence::CopyClass(const CQVObject& source) { m_tokens.Copy(static_cast<const CQVParseSequence&>(source).m_tokens); }

int CQVParseSequence::Compare(const CString& text, int& pos) const
{
    // An empty sequence matches without moving pos.
    for (INT_PTR i = 0; i < m_tokens.GetSize(); ++i)
        if (!static_cast<const CQVCompareToken*>(m_tokens.GetAt(i))->Compare(text, pos))
            return 0;
    return 1;
}
