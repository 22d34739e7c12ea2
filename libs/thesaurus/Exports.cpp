// The exports: a thin shell over the engine; the message box of a failed opening shows the
// error number alone (the library has no texts of its own).
#include "libs/thesaurus/Thesaurus.h"

#include "libs/thesaurus/internal/Engine.h"

#include "platform/user/WinUser.h"

#include <cstring>
#include <string>

namespace {

void ShowOpenError(int error)
{
    std::u16string text;
    for (char c : std::to_string(error))
        text += static_cast<char16_t>(c);
    MessageBoxW(nullptr, text.c_str(), text.c_str(), MB_OK);
}

} // namespace

extern "C" {

void WEP(int32_t) {}

int XThessInit(int32_t)
{
    thes::Engine().bound = true;
    return 1;
}

int XThessSwitchLanguage(int16_t language, const char* path)
{
    thes::State& s = thes::Engine();
    thes::Close();
    if (language == -1)
        return 0;
    const int rc = thes::Open(path);
    if (rc != 0) {
        ShowOpenError(rc);
        return language;
    }
    s.language = language;
    return language;
}

int XThesGetChars(const char* path, unsigned char* out)
{
    thes::State& s = thes::Engine();
    s.bound = true;
    thes::Close();
    if (!out || thes::Open(path) != 0)
        return 0;
    std::memcpy(out, s.lang + thes::kChars, 1800);
    std::memcpy(out + 1800, s.lang + thes::kCharCount, 2);
    std::memcpy(out + 1802, s.lang + thes::kAccents, 81);
    return 1;
}

int XThessSynonyms(const char* query, char* results, unsigned char* groupInfo)
{
    return thes::Synonyms(query, results, groupInfo);
}

} // extern "C"
