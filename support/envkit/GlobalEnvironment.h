// The process-wide environment: the user's locale and a cache of locale contexts.
#pragma once

#include "platform/win/WinDef.h"

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace envkit::multilang {
class CLegacyLocaleContext;
}

namespace envkit::globals {

class CLocalesCache {
public:
    CLocalesCache();
    ~CLocalesCache();
    CLocalesCache(const CLocalesCache&) = delete;
    CLocalesCache& operator=(const CLocalesCache&) = delete;

    // The user's locale from LC_ALL, then LC_NUMERIC, then LANG, as a Windows locale id;
    // English (United States) 0x0409 when none is set or the name is unknown. Read once
    // until envkit_release.
    LCID userLocale();
    // The context of a locale id, made on first use and kept until envkit_release.
    const multilang::CLegacyLocaleContext& Get(LCID lcid);
    // The user's locale's context.
    const multilang::CLegacyLocaleContext& User() { return Get(userLocale()); }

    // Forgets the user locale and every context: later look-ups read the environment and the
    // locale definitions afresh. Contexts handed out before stay valid until the process ends,
    // since cell contexts and number formats made earlier keep pointing at them.
    void Release();

private:
    std::mutex m_lock;
    LCID m_user = 0;
    std::map<LCID, std::unique_ptr<multilang::CLegacyLocaleContext>> m_contexts;
    std::vector<std::unique_ptr<multilang::CLegacyLocaleContext>> m_released;
};

class CGlobalEnvironment {
public:
    CLocalesCache locales_cache;
};

// The one environment of the process; it lives until the process ends, past static
// destruction.
CGlobalEnvironment& global_environment();

// Releases what the environment holds (cached contexts, the user locale read from the
// environment); it is rebuilt on next use.
void envkit_release();

} // namespace envkit::globals
