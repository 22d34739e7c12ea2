#include "platform/mfcui/OlePasteSpecialDialog.h"

#include "platform/user/TestInput.h"

#include <cstdlib>
#include <string>

namespace {
constexpr INT_PTR id_ok = 1;
constexpr INT_PTR id_cancel = 2;
}

COlePasteSpecialDialog::COlePasteSpecialDialog(DWORD, COleDataObject*, CWnd*) {}

COlePasteSpecialDialog::~COlePasteSpecialDialog() = default;

void COlePasteSpecialDialog::AddFormat(const FORMATETC& formatEtc, LPCWSTR lpszFormat, LPCWSTR lpszResult,
                                       DWORD flags)
{
    m_texts.emplace_back(lpszFormat ? lpszFormat : u"");
    m_texts.emplace_back(lpszResult ? lpszResult : u"");
    m_entries.push_back(OLEUIPASTEENTRYW{formatEtc, nullptr, nullptr, flags, 0});
    // The texts move with the vector: point every entry at its pair again.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        m_entries[i].lpstrFormatName = m_texts[2 * i].c_str();
        m_entries[i].lpstrResultText = m_texts[2 * i + 1].c_str();
    }
}

INT_PTR COlePasteSpecialDialog::DoModal()
{
    m_nSelectedIndex = -1;
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Paste Special", u"", &answer)) {
        HeadlessLog(u"paste special dialog cancelled: no one to answer it");
        return id_cancel;
    }
    if (answer.button != id_ok)
        return answer.button;
    int index = 0;
    for (const auto& [id, text] : answer.values)
        if (id == 1)
            index = std::atoi(std::string(text.begin(), text.end()).c_str());
    if (index < 0 || index >= GetEntryCount())
        return id_cancel;
    m_nSelectedIndex = index;
    return id_ok;
}

const OLEUIPASTEENTRYW* COlePasteSpecialDialog::GetEntry(int index) const
{
    return index >= 0 && index < GetEntryCount() ? &m_entries[static_cast<size_t>(index)] : nullptr;
}
