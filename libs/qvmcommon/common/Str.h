// CStr: the string helpers of the macro framework.
#pragma once

#include "platform/mfc/CString.h"

class CStr {
public:
    virtual ~CStr();
    // The text upper-cased by the string class; the key of the case-insensitive name maps.
    static CString ToUpper(const CString& text);
    // The first line of text (up to, not with, the first line feed; a carriage return before
    // it stays) and the characters to step over, the line feed counted. FALSE for an empty
    // or null text.
    static BOOL GetLine(LPCTSTR text, CString& line, int& length);
};
