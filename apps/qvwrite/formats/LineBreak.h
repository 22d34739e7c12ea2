// Line-break rules of East Asian text.
#pragma once

class CTextBody;

// The break for a line from lineStart whose candidate break is candidate (-1: none) and whose
// text must end by limit: away from characters that may not end or begin a line, before a
// number; limit when no break after the line start is acceptable.
int AdjustLineBreak(const CTextBody& body, int lineStart, int candidate, int limit);
// A script run starts at pos inside a word (neither neighbour is white space or punctuation).
bool IsScriptBoundaryInWord(int pos, const CTextBody& body);
