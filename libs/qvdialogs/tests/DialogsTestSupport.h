// Helpers of the dialogs' tests: the English language library loaded, and a scoped locale.
#pragma once

#include "libs/qvctrls/setup/LangMan.h"
#include "libs/qvdialogs/setup/QvDialogsDll.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dlgtest {

// Sets an environment variable for a scope (the locale stand-in reads LC_ALL on each call).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (m_had)
            ::setenv(m_name.c_str(), m_old.c_str(), 1);
        else
            ::unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name, m_old;
    bool m_had = false;
};

// English texts, under an English (U.S.) locale.
class EnglishTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLang(0x0409);
        ASSERT_NE(GetLangMan().resourceLibrary, nullptr) << "QVEnu.dll beside the libraries";
    }
    ScopedEnv m_locale{"LC_ALL", "en_US.UTF-8"};
};

} // namespace dlgtest
