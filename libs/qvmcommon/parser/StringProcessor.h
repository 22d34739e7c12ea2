// CStringProcessor: character-level scanning over macro text. Positions are 0-based.
#pragma once

#include "platform/mfc/CString.h"

class CStringProcessor {
public:
    virtual ~CStringProcessor();
    // -1 at (or on reaching) the end, 1 on a non-space already, 0 after skipping spaces.
    static int SkipSpaces(const CString& text, int& pos);
    // 1 when not at an apostrophe; else to the next CR LF (0) or the end (-1).
    static int SkipComment(const CString& text, int& pos);
    // 1 when not at a double quote; 0 after the literal; 2 without a closing quote; -1 at the end.
    static int SkipStringLiteral(const CString& text, int& pos);
    // Line n of CR LF separated text: 0, or -1 (start -1, empty line) past the last line.
    static int GetLineRange(const CString& text, int line, CString& lineText, int& start, int& end);
    // To the first character of the set (0), or the end (-1).
    static int SkipToAnyOf(const CString& text, int& pos, LPCTSTR charSet);
    // 0 on the delimiter after an identifier, 1 when none starts here, -1 when the text ends first.
    static int SkipIdentifier(const CString& text, int& pos);
    static bool IsDelimiter(char16_t c);
};
