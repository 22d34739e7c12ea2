/*
 * Upper-cases text and splits off its first line.
 */
#include "libs/qvmcommon/common/Str.h"

#include "platform/win/WString.h"

CStr::~CStr() = default;

CString CStr::ToUpper(const CString& text)
{
    CString upper(text);
    upper.MakeUpper();
    return upper;
}

BOOL CStr::GetLine(LPCTSTR text, CString& line, int& length)
{
    if (!text || !*text)
        return FALSE;
    const char16_t* lf = wcschr(text, u'\n');
    if (lf) {
        line = CString(text, int(lf - text));
        // The step includes the line feed: "ab\ncd" gives the line "ab" and length 3, so text + 3
        // is "cd".
        length = int(lf - text) + 1;
    } else {
        line = text;
        length = line.GetLength();
    }
    return TRUE;
}
