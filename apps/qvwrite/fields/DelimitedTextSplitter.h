// Cuts a range of a text body into pieces at delimiter characters or a delimiter string, for
// converting text to a table (rows first, then the cells of each row).
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <utility>
#include <vector>

class CTextBody;

class DelimitedTextSplitter {
public:
    // (start, end) with end exclusive; (-2, -2) is an empty piece.
    using Piece = std::pair<int, int>;
    static constexpr Piece Empty{-2, -2};

    DelimitedTextSplitter(CTextBody* body, int start, int end) : m_pBody(body), m_nStart(start), m_nEnd(end) {}

    // Without delimiters the whole range is one piece. Merging turns runs of delimiters into one
    // boundary and drops the empty pieces.
    void Split(std::vector<Piece>& out) const;

    CTextBody* m_pBody;
    int m_nStart;
    int m_nEnd;
    std::vector<char16_t> m_delimiters;
    std::u16string m_delimiter;
    BYTE m_bMergeDelimiters = 0;
};

// A line break between every two paragraph ends of [start, end); end grows with each.
void SeparateEmptyParagraphs(CTextBody* body, int start, int& end);
