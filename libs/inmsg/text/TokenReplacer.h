// Tokens: names between "<" and ">" in texts, replaced by values that a chain of providers gives.
#pragma once

#include "libs/inmsg/text/WStringEx.h"

class WTokenValueProvider {
public:
    virtual ~WTokenValueProvider();
    // True when the provider knows the name and has put its value into `value`.
    virtual bool GetTokenValue(const WCHAR* name, WStringEx& value) = 0;

    void SetNextProvider(WTokenValueProvider* next) { m_next = next; }
    WTokenValueProvider* GetNextProvider() const { return m_next; }
    // False when there is no next provider.
    bool AskNextProvider(const WCHAR* name, WStringEx& value);
    // Equal without regard to case.
    static bool IsToken(const WCHAR* name, const WCHAR* expected);

private:
    WTokenValueProvider* m_next = nullptr;
};

class WTokenReplacer {
public:
    WTokenReplacer();
    virtual ~WTokenReplacer();

    void SetProvider(WTokenValueProvider* provider) { m_provider = provider; } // not owned
    WTokenValueProvider* GetProvider() const { return m_provider; }

    // Replaces in place; names no provider answers stay.
    void ReplaceTokens(WStringEx& text, WCHAR open = u'<', WCHAR close = u'>');
    // A null buffer: length := replaced length, true. Otherwise true and the text copied when it
    // is shorter than length; else length := replaced length, false, buffer unchanged.
    bool ReplaceInto(WCHAR* buffer, int& length);
    // The text with its tokens replaced.
    std::u16string Replace(std::u16string_view text);

private:
    WTokenValueProvider* m_provider;
};
