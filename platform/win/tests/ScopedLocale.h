// The user's locale variables (LC_ALL, LC_CTYPE, LANG) for one test, put back afterwards: null
// unsets one.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace qvtest {

class ScopedLocale {
public:
    explicit ScopedLocale(const char* lang, const char* ctype = nullptr, const char* all = nullptr)
    {
        for (int i = 0; i < 3; ++i)
            if (const char* now = std::getenv(kNames[i]))
                m_kept[i] = now;
        Set(0, all);
        Set(1, ctype);
        Set(2, lang);
    }
    ~ScopedLocale()
    {
        for (int i = 0; i < 3; ++i)
            Set(i, m_kept[i] ? m_kept[i]->c_str() : nullptr);
    }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    static void Set(int i, const char* value)
    {
        if (value)
            setenv(kNames[i], value, 1);
        else
            unsetenv(kNames[i]);
    }
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::optional<std::string> m_kept[3];
};

} // namespace qvtest
