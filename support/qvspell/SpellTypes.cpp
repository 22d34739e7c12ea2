/*
 * Supplies the do-nothing defaults of the provider interfaces and passes each speller event on to
 * the registered user-interface providers. The callbacks of CSpellUIProviders go through one
 * template, each, which walks a copy of the list and checks every entry against the live one. The
 * list holds bare pointers and deletes none, so a provider must be removed before it goes away.
 */
#include "support/qvspell/SpellTypes.h"

#include <algorithm>

void CSpellUIProviderBase::onWrongWord(const SpellItem&, const SpellResult&) {}
void CSpellUIProviderBase::onIgnore(const SpellItem&) {}
void CSpellUIProviderBase::onIgnoreAll(const SpellItem&) {}
void CSpellUIProviderBase::onChange(const SpellItem&) {}
void CSpellUIProviderBase::onChangeAll(const SpellItem&) {}
void CSpellUIProviderBase::onDelete(const SpellItem&) {}
void CSpellUIProviderBase::onAddToUserDict(const SpellItem&) {}
void CSpellUIProviderBase::onDeleteFromUserDict(const SpellItem&) {}
void CSpellUIProviderBase::beginSpell() {}
void CSpellUIProviderBase::endSpell() {}
CSpellUIProviderBase::~CSpellUIProviderBase() = default;

HRESULT CSpellTextProviderBase::GetWordRange(DWORD* start, DWORD* end)
{
    // Either pointer may be null. The outputs are zeroed although the call fails, so a caller that
    // overlooks the result reads an empty range.
    if (start)
        *start = 0;
    if (end)
        *end = 0;
    return E_NOTIMPL;
}

int CSpellTextProviderBase::Reserved()
{
    return 0;
}

void CSpellTextProviderBase::Destroy()
{
    // Fits only a provider created with plain new; the caller must not touch the pointer
    // afterwards.
    delete this;
}

CSpellTextProviderBase::~CSpellTextProviderBase() = default;

void CSpellUIProviders::add(CSpellUIProviderBase* provider)
{
    // A provider added twice is kept once, so it gets each event once.
    if (provider && std::find(m_providers.begin(), m_providers.end(), provider) == m_providers.end())
        m_providers.push_back(provider);
}

void CSpellUIProviders::remove(CSpellUIProviderBase* provider)
{
    std::erase(m_providers, provider);
}

// A callback may add or remove providers: the ones registered when the call began are called,
// unless removed meanwhile.
template <class F>
void CSpellUIProviders::each(F f)
{
    // With A, B and C registered, if A's callback removes B and adds D, only C follows: B fails
    // the lookup and D is not in the copy. Walking m_providers itself would break when a callback
    // resizes it.
    const std::vector<CSpellUIProviderBase*> snapshot = m_providers;
    for (CSpellUIProviderBase* p : snapshot)
        if (std::find(m_providers.begin(), m_providers.end(), p) != m_providers.end())
            f(p);
}

void CSpellUIProviders::onWrongWord(const SpellItem& item, const SpellResult& result)
{
    each([&](CSpellUIProviderBase* p) { p->onWrongWord(item, result); });
}
void CSpellUIProviders::onIgnore(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onIgnore(item); });
}
void CSpellUIProviders::onIgnoreAll(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onIgnoreAll(item); });
}
void CSpellUIProviders::onChange(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onChange(item); });
}
void CSpellUIProviders::onChangeAll(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onChangeAll(item); });
}
void CSpellUIProviders::onDelete(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onDelete(item); });
}
void CSpellUIProviders::onAddToUserDict(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onAddToUserDict(item); });
}
void CSpellUIProviders::onDeleteFromUserDict(const SpellItem& item)
{
    each([&](CSpellUIProviderBase* p) { p->onDeleteFromUserDict(item); });
}
void CSpellUIProviders::setSpeller(CSpeller* speller)
{
    each([&](CSpellUIProviderBase* p) { p->setSpeller(speller); });
}
void CSpellUIProviders::beginSpell()
{
    each([](CSpellUIProviderBase* p) { p->beginSpell(); });
}
void CSpellUIProviders::endSpell()
{
    each([](CSpellUIProviderBase* p) { p->endSpell(); });
}
