/*
 * Tells the registered providers that a check begins and, as no rule can report anything, at once
 * that it ends. The providers are borrowed pointers and are not deleted here.
 */
#include "support/qvspell/Grammarer.h"

#include <algorithm>

GrammarItemBase::~GrammarItemBase() = default;

std::u16string GrammarItem::getText() const
{
    return m_text;
}

CGrammarUIProviderBase::~CGrammarUIProviderBase() = default;

void CGrammarer::addUIProvider(CGrammarUIProviderBase* provider)
{
    if (provider && std::find(m_providers.begin(), m_providers.end(), provider) == m_providers.end()) {
        m_providers.push_back(provider);
        provider->setGrammarer(this);
    }
}

void CGrammarer::doCheck()
{
    if (!m_inCheck) {
        m_inCheck = true;
        ++m_checks;
        // The callbacks run over a copy because a provider may call addUIProvider, which could
        // reallocate m_providers during the loop.
        const auto providers = m_providers;
        for (CGrammarUIProviderBase* p : providers)
            p->onBeginCheck();
    }
    // No rule finds an error: the check is over.
    end();
}

void CGrammarer::end()
{
    if (!m_inCheck)
        return;
    // Cleared before the callbacks, so an end() called from onEndCheck returns at once.
    m_inCheck = false;
    const auto providers = m_providers;
    for (CGrammarUIProviderBase* p : providers)
        p->onEndCheck();
}

void CGrammarer::replace(GrammarItemBase*, const GrammarError&, const std::u16string&) {}
