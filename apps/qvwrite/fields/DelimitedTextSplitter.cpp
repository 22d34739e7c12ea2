/*
 * Walks the range once, opening a piece at the first ordinary character and closing it at the next
 * delimiter. A separate helper puts line breaks between adjoining paragraph ends and moves the
 * caller's end along with the text.
 */
#include "apps/qvwrite/fields/DelimitedTextSplitter.h"

#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

// With ',' as the delimiter and no merging, "a,,b" from 0 gives (0, 1), Empty and (3, 4). A
// trailing delimiter adds a last Empty.
void DelimitedTextSplitter::Split(std::vector<Piece>& out) const
{
    out.clear();
    const int start = std::max(m_nStart, 0);
    const int end = std::min(m_nEnd, m_pBody->GetTextLength());
    if (m_delimiters.empty() && m_delimiter.empty()) {
        out.emplace_back(m_nStart, m_nEnd);
        return;
    }
    const int n = int(m_delimiter.size());
    int open = -1;
    bool previousDelimiter = false;
    for (int p = start; p < end;) {
        const char16_t c = m_pBody->GetCharAt(p);
        int width = 0;
        if (std::find(m_delimiters.begin(), m_delimiters.end(), c) != m_delimiters.end())
            width = 1;
        else if (n > 0 && p + n <= end && m_pBody->GetTextRange(p, p + n) == m_delimiter)
            width = n;
        if (width == 0) {
            if (open < 0)
                open = p;
            previousDelimiter = false;
            ++p;
            continue;
        }
        if (open >= 0) {
            out.emplace_back(open, p);
            open = -1;
        } else if (previousDelimiter && !m_bMergeDelimiters) {
            out.push_back(Empty);
        }
        previousDelimiter = true;
        p += width;
    }
    if (open >= 0)
        out.emplace_back(open, end);
    else if (previousDelimiter && !m_bMergeDelimiters)
        out.push_back(Empty);
}

void SeparateEmptyParagraphs(CTextBody* body, int start, int& end)
{
    // Three paragraph ends in [0, 3) become 13 10 13 10 13 and end grows to 5, so the pair pushed
    // back by the first insertion is still reached.
    for (int i = start + 1; i < end; ++i)
        if (body->GetCharAt(i - 1) == 13 && body->GetCharAt(i) == 13) {
            body->InsertChar(i, 10, FALSE);
            ++end;
        }
}
