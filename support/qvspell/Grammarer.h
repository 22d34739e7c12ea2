// Grammar checking: the items, errors and the checking session. The checker knows no grammar
// rules, so a check finds no errors.
#pragma once

#include "support/qvspell/SpellTypes.h"

#include <string>
#include <vector>

class GrammarItemBase {
public:
    virtual ~GrammarItemBase();
    virtual std::u16string getText() const = 0;
};

class GrammarItem : public GrammarItemBase {
public:
    explicit GrammarItem(std::u16string text) : m_text(std::move(text)) {}
    GrammarItem(const GrammarItem&) = default;
    std::u16string getText() const override;

private:
    std::u16string m_text;
};

struct GrammarError {
    int32_t offset = 0; // in the item's text
    int32_t length = 0;
    std::u16string text;
    std::vector<std::u16string> suggestions;
};

class GrammarErrors {
public:
    bool isCorrect() const { return m_errors.empty(); }
    void set(const GrammarErrors& other) { m_errors = other.m_errors; }
    const std::vector<GrammarError>& errors() const { return m_errors; }
    void add(GrammarError error) { m_errors.push_back(std::move(error)); }

private:
    std::vector<GrammarError> m_errors;
};

class CGrammarUIProviderBase {
public:
    virtual ~CGrammarUIProviderBase();
    virtual void onGrammarErrors(GrammarItemBase* item, const GrammarErrors& errors) = 0;
    virtual void setGrammarer(CGrammarer* grammarer) = 0;
    virtual bool onBeginCheck() = 0;
    virtual bool onEndCheck() = 0;
};

class CGrammarer {
public:
    CGrammarer() = default;
    CGrammarer(const CGrammarer& other) = default;
    CGrammarer& operator=(const CGrammarer& other) = default;

    void addUIProvider(CGrammarUIProviderBase* provider);
    void setInCheck(bool inCheck) { m_inCheck = inCheck; }
    bool isInCheck() const { return m_inCheck; }

    // Starts a check when none runs and continues it; with no error found it ends at once.
    void doCheck();
    void end();
    // Nothing to replace: no error is ever reported.
    void replace(GrammarItemBase* item, const GrammarError& error, const std::u16string& text);

private:
    int32_t m_checks = 0; // checks begun
    std::vector<CGrammarUIProviderBase*> m_providers;
    bool m_inCheck = false;
};
