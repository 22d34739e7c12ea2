#include "support/envkit/GlobalEnvironment.h"

#include "support/envkit/LocaleContext.h"
#include "support/envkit/LocaleNames.h"

#include <cstdlib>

namespace envkit::globals {

namespace {

LCID ReadUserLocale()
{
    // The same precedence as the C library gives the numeric category.
    for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(var);
        if (value && *value) {
            LCID lcid = multilang::LcidFromLocaleName(value);
            return lcid ? lcid : 0x0409;
        }
    }
    return 0x0409;
}

} // namespace

CLocalesCache::CLocalesCache() = default;
CLocalesCache::~CLocalesCache() = default;

LCID CLocalesCache::userLocale()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_user)
        m_user = ReadUserLocale();
    return m_user;
}

const multilang::CLegacyLocaleContext& CLocalesCache::Get(LCID lcid)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto& slot = m_contexts[lcid];
    if (!slot)
        slot = std::make_unique<multilang::CLegacyLocaleContext>(lcid);
    return *slot;
}

void CLocalesCache::Release()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_user = 0;
    for (auto& [lcid, context] : m_contexts)
        m_released.push_back(std::move(context));
    m_contexts.clear();
}

CGlobalEnvironment& global_environment()
{
    // Never destroyed: static objects (a program's application object among them) release or
    // read it while the process ends.
    static CGlobalEnvironment* const environment = new CGlobalEnvironment;
    return *environment;
}

void envkit_release()
{
    global_environment().locales_cache.Release();
}

} // namespace envkit::globals
