// The OLE paste-special dialog: the formats offered, and the one the user picks. On an X
// display (the parent, else the main window, shows there) the user picks in the dialog. Headless, the
// test script answers it under the name "Paste Special" (value 1: the index of the pick; value
// 2: "1" to paste a link, granted only for an entry that allows linking).
#pragma once

#include "platform/com/OleIdl.h"

#include <string>
#include <vector>

class CWnd;
class COleDataObject;

// The text fields are pointer-sized (the record is 36 bytes only on 32-bit Windows).
typedef struct tagOLEUIPASTEENTRYW {
    FORMATETC fmtetc;
    LPCWSTR lpstrFormatName;
    LPCWSTR lpstrResultText;
    DWORD dwFlags;
    DWORD dwScratchSpace;
} OLEUIPASTEENTRYW, *LPOLEUIPASTEENTRYW;
typedef OLEUIPASTEENTRYW OLEUIPASTEENTRY;

#define PSF_SHOWHELP 0x00000001
#define PSF_SELECTPASTE 0x00000002
#define PSF_SELECTPASTELINK 0x00000004

// Entry flags: how the entry may be pasted.
#define OLEUIPASTE_PASTEONLY 0x0000
#define OLEUIPASTE_LINKTYPE1 0x0001
#define OLEUIPASTE_LINKANYTYPE 0x0400
#define OLEUIPASTE_PASTE 0x0200
#define OLEUIPASTE_ENABLEICON 0x0800

class COlePasteSpecialDialog {
public:
    explicit COlePasteSpecialDialog(DWORD dwFlags = PSF_SELECTPASTE, COleDataObject* pDataObject = nullptr,
                                    CWnd* pParentWnd = nullptr);
    virtual ~COlePasteSpecialDialog();
    COlePasteSpecialDialog(const COlePasteSpecialDialog&) = delete;
    COlePasteSpecialDialog& operator=(const COlePasteSpecialDialog&) = delete;

    // The dialog keeps copies of the two texts.
    void AddFormat(const FORMATETC& formatEtc, LPCWSTR lpszFormat, LPCWSTR lpszResult, DWORD flags);
    // The object, link and picture formats, after those added so far; the link entry only
    // with bEnableLink.
    void AddStandardFormats(BOOL bEnableLink = TRUE);
    enum Selection { pasteLink = 1, pasteNormal = 2, pasteStatic = 3, pasteOther = 4 };
    // How the confirmed pick pastes: pasteLink, pasteStatic for a picture format, else
    // pasteNormal (also before a pick).
    UINT GetSelectionType() const;
    // IDOK with a pick, IDCANCEL when cancelled or when nothing answers it.
    virtual INT_PTR DoModal();
    // The picked entry's index; -1 before a confirmed pick.
    int GetPasteIndex() const { return m_nSelectedIndex; }
    int GetEntryCount() const { return static_cast<int>(m_entries.size()); }
    // Null for an index out of range.
    const OLEUIPASTEENTRYW* GetEntry(int index) const;

private:
    std::vector<OLEUIPASTEENTRYW> m_entries;
    std::vector<std::u16string> m_texts;
    int m_nSelectedIndex = -1;
    bool m_bLink = false;
    DWORD m_dwFlags;
    CWnd* m_pParentWnd;
};
