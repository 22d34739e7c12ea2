/*
 * Translates between the letters of a find text and special codes, a letter's index being its
 * code. The single instance is built on first use from the language resource, or from the built-in
 * letters when that does not fit. Both directions of the lookup read the same string, so its order
 * must agree with CharacterSpecial.
 */
#include "libs/qvcore/textfind/SpecialCharDictionary.h"

#include "libs/qvcore/textfind/TextInterfaces.h"

namespace textFRG {

namespace {

constexpr UINT kDictionaryString = 23586;
constexpr char16_t kBuiltIn[] = u"pt?#$^+=dfglwxai";

// A resource that does not name all sixteen codes would leave codes without letters (or name
// codes the finder does not have): the built-in letters are used instead.
CString LoadDictionary()
{
    CString text;
    if (text.LoadString(kDictionaryString) && text.GetLength() == kCharacterSpecialCount)
        return text;
    return CString(kBuiltIn);
}

} // namespace

CSpecialCharDictionarySingleton* CSpecialCharDictionarySingleton::m_charSpecDict = nullptr;

CSpecialCharDictionarySingleton::CSpecialCharDictionarySingleton(const CString& dictionary)
    : m_dictionary(dictionary)
{
}

CSpecialCharDictionarySingleton* CSpecialCharDictionarySingleton::getInstance()
{
    if (m_charSpecDict == nullptr)
        m_charSpecDict = new CSpecialCharDictionarySingleton(LoadDictionary());
    return m_charSpecDict;
}

void CSpecialCharDictionarySingleton::ResetForTesting(const CString& dictionary)
{
    // Deleting the instance makes pointers obtained earlier from getInstance invalid; callers must
    // fetch it again after a reset.
    delete m_charSpecDict;
    m_charSpecDict = dictionary.IsEmpty() ? nullptr : new CSpecialCharDictionarySingleton(dictionary);
}

int CSpecialCharDictionarySingleton::IndexOf(WCHAR ch) const
{
    int n = m_dictionary.GetLength();
    // A longer dictionary can come in through ResetForTesting; letters past the sixteenth would
    // give codes that have no checker.
    if (n > kCharacterSpecialCount)
        n = kCharacterSpecialCount;
    // The comparison is exact, so case counts, and the first of two equal letters wins. With the
    // built-in letters, t gives 1, w gives 12 and i gives 15.
    for (int i = 0; i < n; ++i) {
        if (m_dictionary[i] == ch)
            return i;
    }
    return -1;
}

int CSpecialCharDictionarySingleton::IsCharSpecialCharacter(WCHAR ch) const
{
    return IndexOf(ch) >= 0 ? 1 : 0;
}

int CSpecialCharDictionarySingleton::GetCharSpecial(WCHAR ch) const
{
    int index = IndexOf(ch);
    // 0 is also the code of the first letter, so only IsCharSpecialCharacter can tell an unknown
    // character from that letter.
    return index >= 0 ? index : 0;
}

WCHAR CSpecialCharDictionarySingleton::GetSpecialCharSymbol(int code) const
{
    if (m_dictionary.IsEmpty())
        return 0;
    if (code < 0 || code >= m_dictionary.GetLength())
        code = 0;
    return m_dictionary[code];
}

} // namespace textFRG
