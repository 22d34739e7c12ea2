/*
 * Collects the formats a paste can offer and lets one be chosen, on a display or by the test
 * script. AddFormat and AddStandardFormats fill m_entries and must run before DoModal, which
 * cancels when the chosen index is outside that list. DoModal leaves the result in
 * m_nSelectedIndex and m_bLink, from which GetSelectionType derives the kind of paste.
 */
#include "platform/mfcui/OlePasteSpecialDialog.h"

#include "platform/mfcui/OleClientItem.h"
#include "platform/mfcui/Wnd.h"
#include "platform/mfcui/internal/ChoiceDialogBoxes.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"

#include <cstdlib>
#include <string>

namespace {
constexpr INT_PTR id_ok = 1;
constexpr INT_PTR id_cancel = 2;
}

COlePasteSpecialDialog::COlePasteSpecialDialog(DWORD dwFlags, COleDataObject*, CWnd* pParentWnd)
    : m_dwFlags(dwFlags), m_pParentWnd(pParentWnd)
{
}

COlePasteSpecialDialog::~COlePasteSpecialDialog() = default;

// Entry i owns the texts 2i and 2i+1, so entry 1 uses m_texts[2] and m_texts[3]. Each call
// therefore adds exactly two texts, with an empty one for null.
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

void COlePasteSpecialDialog::AddStandardFormats(BOOL bEnableLink)
{
    struct Standard {
        CLIPFORMAT format;
        DWORD tymed;
        LPCWSTR name;
        DWORD flags;
    };
    const Standard standard[] = {
        {AfxGetEmbedSourceFormat(), TYMED_ISTORAGE, u"Object", OLEUIPASTE_PASTE | OLEUIPASTE_ENABLEICON},
        {CLIPFORMAT(::RegisterClipboardFormatW(u"Link Source")), TYMED_ISTREAM, u"Linked object",
         OLEUIPASTE_LINKTYPE1 | OLEUIPASTE_ENABLEICON},
        {CLIPFORMAT(CF_METAFILEPICT), TYMED_MFPICT, u"Picture (Metafile)", OLEUIPASTE_PASTE},
        {CLIPFORMAT(CF_DIB), TYMED_HGLOBAL, u"Device Independent Bitmap", OLEUIPASTE_PASTE},
        {CLIPFORMAT(CF_BITMAP), TYMED_GDI, u"Bitmap", OLEUIPASTE_PASTE},
    };
    for (const Standard& entry : standard) {
        // Leaving the link out shifts the later indexes: in an otherwise empty list Bitmap is
        // entry 4 with links and entry 3 without.
        if (!bEnableLink && (entry.flags & OLEUIPASTE_LINKTYPE1))
            continue;
        FORMATETC etc{entry.format, nullptr, DVASPECT_CONTENT, -1, entry.tymed};
        AddFormat(etc, entry.name, entry.name, entry.flags);
    }
}

// A link wins over the format. Without a selection the format is 0, which gives pasteNormal.
UINT COlePasteSpecialDialog::GetSelectionType() const
{
    const OLEUIPASTEENTRYW* entry = GetEntry(m_nSelectedIndex);
    if (entry && m_bLink)
        return pasteLink;
    const CLIPFORMAT format = entry ? entry->fmtetc.cfFormat : 0;
    return format == CF_METAFILEPICT || format == CF_DIB || format == CF_BITMAP ? pasteStatic : pasteNormal;
}

INT_PTR COlePasteSpecialDialog::DoModal()
{
    // Reset first, so every way out that is not OK leaves nothing selected.
    m_nSelectedIndex = -1;
    m_bLink = false;
    const DWORD linkFlags = OLEUIPASTE_LINKANYTYPE | 0xFF; // any link type
    HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (qvmfc::CommonDialogOnDisplay(owner)) {
        std::vector<qvmfc::PasteChoice> choices;
        for (const OLEUIPASTEENTRYW& e : m_entries)
            choices.push_back({e.lpstrFormatName, e.lpstrResultText, (e.dwFlags & OLEUIPASTE_PASTE) != 0 ||
                                                                         (e.dwFlags & linkFlags) == 0,
                               (e.dwFlags & linkFlags) != 0, (e.dwFlags & OLEUIPASTE_ENABLEICON) != 0});
        int index = -1;
        bool link = false;
        if (!qvmfc::ChoosePasteOnDisplay(owner, choices, (m_dwFlags & PSF_SELECTPASTELINK) != 0, index, link) ||
            index < 0 || index >= GetEntryCount())
            return id_cancel;
        m_nSelectedIndex = index;
        // A wish to link counts only when the chosen entry allows it; otherwise it is a plain
        // paste.
        m_bLink = link && (m_entries[static_cast<size_t>(index)].dwFlags & linkFlags) != 0;
        return id_ok;
    }
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Paste Special", u"", &answer)) {
        HeadlessLog(u"paste special dialog cancelled: no one to answer it");
        return id_cancel;
    }
    if (answer.button != id_ok)
        return answer.button;
    // A script that gives no index, or text that is not a number (atoi gives 0), gets the first
    // entry. Only the exact text "1" asks for a link.
    int index = 0;
    bool link = false;
    for (const auto& [id, text] : answer.values) {
        if (id == 1)
            index = std::atoi(std::string(text.begin(), text.end()).c_str());
        else if (id == 2)
            link = text == u"1";
    }
    // With no entries even index 0 is out of range, so an OK from the script ends as a cancel.
    if (index < 0 || index >= GetEntryCount())
        return id_cancel;
    m_nSelectedIndex = index;
    m_bLink = link && (m_entries[static_cast<size_t>(index)].dwFlags & linkFlags) != 0;
    return id_ok;
}

const OLEUIPASTEENTRYW* COlePasteSpecialDialog::GetEntry(int index) const
{
    // Null for -1, the state before a choice. The pointer leads into m_entries, so a later
    // AddFormat can invalidate it.
    return index >= 0 && index < GetEntryCount() ? &m_entries[static_cast<size_t>(index)] : nullptr;
}
