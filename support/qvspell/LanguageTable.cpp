/*
 * Maps the speller's language numbers to locale tags, Windows language ids and data files, and
 * converts text between UTF-16 and the dictionaries' encodings. A lookup starts with FindLanguage;
 * the row it returns goes to one of the file finders, which share Search. The dictionary folder
 * and the primary language are process-wide settings guarded by one mutex. GetDefaultLang works
 * the other way, from the user interface's language id or the locale to a language number.
 */
#include "support/qvspell/internal/LanguageTable.h"

#include "support/qvspell/Languages.h"

#include "platform/win/Utf.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iconv.h>
#include <mutex>

namespace qvspell {

namespace {

// The second tag is tried only after the first found no file, as fr_FR for Canadian French.
// GetDefaultLang needs a row for each number from 1 to kSpellLanguageCount, as it uses
// FindLanguage's result without a null test.
const LanguageInfo kLanguages[] = {
    {langEnglishUS, "en_US", nullptr, u"English (US)", 0x0409, 1252},
    {langEnglishUK, "en_GB", nullptr, u"English (UK)", 0x0809, 1252},
    {langFrenchCanada, "fr_CA", "fr_FR", u"French (Canada)", 0x0C0C, 1252},
    {langDanish, "da_DK", nullptr, u"Danish", 0x0406, 1252},
    {langDutch, "nl_NL", "nl", u"Dutch", 0x0413, 1252},
    {langFrench, "fr_FR", "fr", u"French", 0x040C, 1252},
    {langGerman, "de_DE", nullptr, u"German", 0x0407, 1252},
    {langItalian, "it_IT", nullptr, u"Italian", 0x0410, 1252},
    {langNorwegian, "nb_NO", "no_NO", u"Norwegian", 0x0414, 1252},
    {langSpanish, "es_ES", "es", u"Spanish", 0x0C0A, 1252},
    {langSwedish, "sv_SE", nullptr, u"Swedish", 0x041D, 1252},
    {langPortugueseBrazil, "pt_BR", nullptr, u"Portuguese (Brazil)", 0x0416, 1252},
    {langRussian, "ru_RU", nullptr, u"Russian", 0x0419, 1251},
};

struct Settings {
    std::mutex mutex;
    std::string folder;
    bool folderSet = false;
    ELanguage primary = langEnglishUS;
};

Settings& Global()
{
    // Allocated once and not destroyed, so the settings stay usable while other static objects are
    // being destroyed at exit.
    static auto* s = new Settings;
    return *s;
}

std::string ProgramFolder()
{
    // An unreadable link gives an empty folder, which Search skips.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool IsFile(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The dictionary folder, then Debian's folders for the kind of data.
template <class F>
std::string Search(const LanguageInfo& info, std::initializer_list<const char*> system, F name)
{
    // Both places are tried for the exact tag before the fallback: a system fr_CA file wins over
    // an fr_FR file in the dictionary folder.
    for (const char* tag : {info.tag, info.fallback}) {
        if (!tag)
            continue;
        std::string folder = DictionaryFolder();
        if (!folder.empty() && IsFile(folder + "/" + name(tag)))
            return folder + "/" + name(tag);
        for (const char* s : system)
            if (IsFile(std::string(s) + "/" + name(tag)))
                return std::string(s) + "/" + name(tag);
    }
    return {};
}

// Folds case first, so the comparisons here and the UTF-8 tests in the callers need just one
// spelling. An empty name means ISO8859-1.
std::string IconvName(std::string encoding)
{
    for (char& c : encoding)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (encoding == "MICROSOFT-CP1251")
        return "CP1251";
    if (encoding == "ISCII-DEVANAGARI")
        return "ISCII-DEV";
    return encoding.empty() ? std::string("ISO8859-1") : encoding;
}

bool Convert(const std::string& in, const std::string& from, const std::string& to, std::string& out)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes per input byte plus four: 3 bytes in give 16 of room, and if 3 are written
    // dstLeft is 13 and out shrinks to 3. When iconv reports an error the whole call fails and out
    // holds no usable result.
    out.assign(in.size() * 4 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return false;
    out.resize(out.size() - dstLeft);
    return true;
}

} // namespace

const LanguageInfo* FindLanguage(int language)
{
    for (const LanguageInfo& info : kLanguages)
        if (info.language == language)
            return &info;
    return nullptr;
}

// Takes the mutex itself, and std::mutex is not recursive, so it must not be called with the lock
// held.
std::string DictionaryFolder()
{
    Settings& s = Global();
    std::lock_guard g(s.mutex);
    return s.folderSet ? s.folder : ProgramFolder();
}

void SetDictionaryFolder(std::string folder)
{
    Settings& s = Global();
    std::lock_guard g(s.mutex);
    // Read before the move below takes the argument's text. An empty folder brings back the
    // program's own.
    s.folderSet = !folder.empty();
    s.folder = std::move(folder);
}

ELanguage ProcessPrimaryLanguage()
{
    Settings& s = Global();
    std::lock_guard g(s.mutex);
    return s.primary;
}

void SetProcessPrimaryLanguage(ELanguage language)
{
    Settings& s = Global();
    std::lock_guard g(s.mutex);
    s.primary = language;
}

bool FindSpellFiles(const LanguageInfo& info, std::string& aff, std::string& dic)
{
    dic = Search(info, {"/usr/share/hunspell", "/usr/share/myspell/dicts"},
                 [](const char* tag) { return std::string(tag) + ".dic"; });
    if (dic.empty())
        return false;
    // The .aff is expected beside the .dic found: en_US.dic gives en_US.aff in the same folder.
    aff = dic.substr(0, dic.size() - 4) + ".aff";
    return IsFile(aff);
}

std::string FindHyphenFile(const LanguageInfo& info)
{
    return Search(info, {"/usr/share/hyphen"}, [](const char* tag) { return "hyph_" + std::string(tag) + ".dic"; });
}

std::string FindThesaurusFile(const LanguageInfo& info)
{
    // With no system folders listed, only the dictionary folder is searched.
    return Search(info, {}, [](const char* tag) { return "qvthes_" + std::string(tag) + ".dat"; });
}

bool ToEncoding(const std::u16string& text, const std::string& encoding, std::string& out)
{
    const std::string utf8 = qvwin::ToUtf8(text);
    const std::string name = IconvName(encoding);
    if (name == "UTF-8" || name == "UTF8") {
        out = utf8;
        return true;
    }
    return Convert(utf8, "UTF-8", name, out);
}

std::u16string FromEncoding(const std::string& bytes, const std::string& encoding)
{
    const std::string name = IconvName(encoding);
    if (name == "UTF-8" || name == "UTF8")
        return qvwin::FromUtf8(bytes);
    std::string utf8;
    return Convert(bytes, name, "UTF-8", utf8) ? qvwin::FromUtf8(utf8) : std::u16string();
}

} // namespace qvspell

// ---- availability ----

CSpellCurrentLanguage* spell_langid = nullptr;

CSpellCurrentLanguage::~CSpellCurrentLanguage() = default;

int IsSpelDictAvailable(int16_t language)
{
    if (language == langPrimary)
        language = qvspell::ProcessPrimaryLanguage();
    const qvspell::LanguageInfo* info = qvspell::FindLanguage(language);
    std::string aff, dic;
    return info && qvspell::FindSpellFiles(*info, aff, dic) ? 1 : 0;
}

int16_t GetDefaultLang()
{
    UINT langId = spell_langid ? spell_langid->GetCurrentLanguage() : 0;
    if (langId == 0) {
        // "de_DE.UTF-8" and the like.
        const char* env = std::getenv("LC_ALL");
        // An empty variable counts as unset.
        if (!env || !*env)
            env = std::getenv("LC_MESSAGES");
        if (!env || !*env)
            env = std::getenv("LANG");
        const std::string locale = env ? env : "";
        for (int n = 1; n <= kSpellLanguageCount; ++n) {
            const qvspell::LanguageInfo* info = qvspell::FindLanguage(n);
            // Five characters cover language and country, so "de_DE.UTF-8" matches de_DE while "C"
            // matches nothing.
            if (locale.compare(0, 5, info->tag) == 0)
                return info->language;
        }
        return 0;
    }
    // The exact language first, then the first with the same primary language.
    for (int n = 1; n <= kSpellLanguageCount; ++n)
        if (qvspell::FindLanguage(n)->langId == langId)
            return static_cast<int16_t>(n);
    // The low ten bits are the primary language: 0x0C07 and German's 0x0407 both give 0x07. If
    // several rows share it, the lowest language number wins.
    for (int n = 1; n <= kSpellLanguageCount; ++n)
        if ((qvspell::FindLanguage(n)->langId & 0x3FF) == (langId & 0x3FF))
            return static_cast<int16_t>(n);
    return 0;
}
