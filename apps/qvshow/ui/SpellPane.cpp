/*
 * Extends the framework's spell pane so that a wrong word is also shown in the presentation and
 * the end of a check is announced, both by way of the speller's text provider.
 */
#include "apps/qvshow/ui/SpellPane.h"

#include "apps/qvshow/doc/SpellTextProvider.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfcui/WinApp.h"

namespace {
constexpr UINT kIdsSpellDone = 1634;
} // namespace

CPSpellPane::CPSpellPane() : CQVSpellPane(nullptr, true) {}

CPSpellPane::CPSpellPane(CSpeller* speller) : CQVSpellPane(speller, false), m_speller(speller) {}

CPSpellPane::~CPSpellPane() = default;

int CPSpellPane::Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID)
{
    return CQVSpellPane::Create(dwStyle, rect, pParent, nID);
}

CSpeller* CPSpellPane::Speller() const
{
    if (m_speller)
        return m_speller;
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app ? app->GetSpeller() : nullptr;
}

void CPSpellPane::onWrongWord(const SpellItem& item, const SpellResult& result)
{
    CQVSpellPane::onWrongWord(item, result);
    CSpeller* speller = Speller();
    // With another kind of provider, or none, the cast gives null and the presentation stays as it
    // is.
    if (auto* words = speller ? dynamic_cast<CPSpellTextProvider*>(speller->getTextProvider()) : nullptr)
        words->ShowCurrentWord();
}

void CPSpellPane::endSpell()
{
    // The base ends the check first, so the message box appears only once that is done.
    CQVSpellPane::endSpell();
    CSpeller* speller = Speller();
    if (speller && speller->getTextProvider())
        AfxMessageBox(kIdsSpellDone, MB_OK);
}
