// A thesaurus engine with the exports of the real one and a fixed answer for "big".
#include <cstdint>
#include <cstring>

extern "C" {

int XThessInit(int32_t)
{
    return 1;
}

int XThessSwitchLanguage(int16_t language, const char*)
{
    return language == -1 ? 0 : language;
}

int XThessSynonyms(const char* query, char* results, unsigned char* info)
{
    info[0] = 0;
    if (std::strcmp(query, "big") != 0)
        return 1000;
    static const char answer[] = "large\0great\0CCKEY\0bigger";
    std::memcpy(results, answer, sizeof answer);
    info[0] = 2;
    info[4 + 1] = 'A';
    info[4 + 2] = 2;
    info[8 + 1] = 'C';
    info[8 + 2] = 2;
    return 4;
}

} // extern "C"
