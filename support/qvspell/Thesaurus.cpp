// The thesaurus engine is reached as the programs' outside speller reached it: the module
// "thesaurus" loaded by name, its exports looked up by name, its data file per language.
#include "support/qvspell/internal/Thesaurus.h"

#include "support/qvspell/Languages.h"
#include "support/qvspell/internal/LanguageTable.h"

#include "platform/win/CodePage.h"
#include "platform/win/Module.h"

#include <mutex>

namespace qvspell {

namespace {

// GetProcAddress returns an untyped address, so these signatures and the calling convention must
// match the module's exports exactly.
typedef int(WINAPI* ThessInitFn)(int32_t);
typedef int(WINAPI* ThessSwitchLanguageFn)(int16_t, const char*);
typedef int(WINAPI* ThessSynonymsFn)(const char*, char*, unsigned char*);

// One state for the whole process, used under EngineMutex. `language` and `path` record the last
// switch that succeeded.
struct Engine {
    bool looked = false;
    HMODULE module = nullptr;
    ThessInitFn init = nullptr;
    ThessSwitchLanguageFn switchLanguage = nullptr;
    ThessSynonymsFn synonyms = nullptr;
    int language = -1;
    std::string path;
};

std::u16string& ModuleName()
{
    // Allocated and never freed, so it remains usable while other static objects are destroyed at
    // exit.
    static auto* name = new std::u16string(u"thesaurus.dll");
    return *name;
}

std::mutex& EngineMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

Engine& EngineState()
{
    static Engine engine;
    return engine;
}

// Bound once; the module stays loaded for the process.
Engine* Bound()
{
    // The caller must hold EngineMutex; nothing is locked here.
    Engine& engine = EngineState();
    if (!engine.looked) {
        // Set before loading, so a failed load is remembered and not tried again on every lookup.
        engine.looked = true;
        engine.module = LoadLibraryW(ModuleName().c_str());
        if (engine.module) {
            engine.init = reinterpret_cast<ThessInitFn>(GetProcAddress(engine.module, "XThessInit"));
            engine.switchLanguage =
                reinterpret_cast<ThessSwitchLanguageFn>(GetProcAddress(engine.module, "XThessSwitchLanguage"));
            engine.synonyms = reinterpret_cast<ThessSynonymsFn>(GetProcAddress(engine.module, "XThessSynonyms"));
            // Runs once per binding, and only when all three exports were found; a partial set
            // counts as no engine.
            if (engine.init && engine.switchLanguage && engine.synonyms)
                engine.init(0);
        }
    }
    return engine.init && engine.switchLanguage && engine.synonyms ? &engine : nullptr;
}

std::string Narrow(const std::u16string& text, UINT codePage)
{
    // The first call only measures, the second fills. The length is passed explicitly, so no
    // terminator is counted; empty text gives 0 and an empty result.
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string Wide(const std::string& text, UINT codePage)
{
    int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

} // namespace

bool ThesaurusAvailable(int language)
{
    const LanguageInfo* info = FindLanguage(language);
    // The data file is checked first, so the module is not loaded for a language without one.
    if (!info || FindThesaurusFile(*info).empty())
        return false;
    std::lock_guard g(EngineMutex());
    return Bound() != nullptr;
}

// False means the lookup could not be made: no data file, empty word, no engine or a refused
// switch. True with an empty `out` means it was made and gave nothing.
bool LookUpSynonyms(int language, const std::u16string& word, std::vector<std::u16string>& out)
{
    out.clear();
    const LanguageInfo* info = FindLanguage(language);
    const std::string path = info ? FindThesaurusFile(*info) : std::string();
    if (path.empty() || word.empty())
        return false;
    std::lock_guard g(EngineMutex());
    Engine* engine = Bound();
    if (!engine)
        return false;
    // The path is compared too, so another file for the same language also causes a switch. The
    // record changes only after success, so a refused switch is tried again next time.
    if (engine->language != language || engine->path != path) {
        if (engine->switchLanguage(static_cast<int16_t>(language), path.c_str()) != language)
            return false;
        engine->language = language;
        engine->path = path;
    }
    // The engine writes without a limit of its own: at most 999 strings of its fixed length.
    std::vector<char> results(128 * 1024, '\0');
    unsigned char groups[18 * 4] = {};
    const std::string query = Narrow(word, info->thesaurusCodePage);
    const int n = engine->synonyms(query.c_str(), results.data(), groups);
    // A count may come with 1000 added: 1005 means 5 strings, and 1000 means none. 2000 would
    // leave 1000 and is turned down by the limit below.
    const int count = n >= 1000 ? n - 1000 : n;
    if (count <= 0 || count > 999)
        return true;
    size_t pos = 0;
    // The strings lie end to end, each closed by a zero: with "big" at 0, "large" starts at 4 and
    // the next at 10.
    for (int i = 0; i < count && pos < results.size(); ++i) {
        std::string s(results.data() + pos);
        pos += s.size() + 1;
        // A skipped entry still uses up one of `count`, so `out` can hold fewer strings than the
        // engine reported.
        if (s != "CCKEY" && !s.empty())
            out.push_back(Wide(s, info->thesaurusCodePage));
    }
    return true;
}

void SetThesaurusModuleForTesting(std::u16string name)
{
    std::lock_guard g(EngineMutex());
    ModuleName() = std::move(name);
    // The next use binds the module now named.
    Engine& engine = EngineState();
    // Freed before the reset, which drops the handle. The fresh Engine also forgets language and
    // path, so the next lookup switches the new module before querying it.
    if (engine.module)
        FreeLibrary(engine.module);
    engine = Engine{};
}

} // namespace qvspell

int IsThesDictAvailable(int16_t language)
{
    // ThesaurusAvailable does no such substitution itself, so the process's primary language is
    // put in here, as ThessCheckWord does before its lookup.
    if (language == langPrimary)
        language = qvspell::ProcessPrimaryLanguage();
    return qvspell::ThesaurusAvailable(language) ? 1 : 0;
}
