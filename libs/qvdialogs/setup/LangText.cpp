/*
 * Fetches a language string by id and frees its buffer once copied into a CString.
 */
#include "libs/qvdialogs/setup/LangText.h"

#include "libs/qvctrls/setup/LangMan.h"

#include <memory>

namespace qvdialogs {

CString LoadLangText(UINT id)
{
    std::unique_ptr<WCHAR[]> text(GetLangMan().LoadLangString(id));
    return text ? CString(text.get()) : CString();
}

} // namespace qvdialogs
