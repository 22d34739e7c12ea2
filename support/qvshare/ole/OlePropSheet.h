// Property sheets over COM objects: the objects name their pages (ISpecifyPropertyPages), each
// page is a COM property page (IPropertyPage) that the sheet hosts in one of its own pages.
// OlePropSheetSH is the exported entry point that other libraries load by name.
#pragma once

#include "platform/com/OcIdl.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

#define XS_IDD_OLEPAGE 32350

// One COM property page shown as a page of the sheet: the page's own window is made inside it.
class COlePropPage : public CXHelpPropertyPage {
    DECLARE_DYNAMIC(COlePropPage)
public:
    // Creates the page of the class for the objects; IsValid FALSE when it cannot be made.
    COlePropPage(REFCLSID clsid, ULONG cObjects, IUnknown** ppObjects, UINT nFlags = 0);
    ~COlePropPage() override;
    BOOL IsValid() const { return m_pPage != nullptr; }
    IPropertyPage* GetPropertyPage() const { return m_pPage; }
    // Whether the COM page reported changes.
    BOOL IsDirty() const;

    BOOL OnInitDialog() override;
    // Applies the COM page when it is dirty; FALSE when it refuses.
    BOOL OnApply() override;
    BOOL OnKillActive() override;

    void MarkDirty(DWORD dwFlags);

private:
    struct Site;
    std::vector<IUnknown*> m_objects; // referenced
    IPropertyPage* m_pPage = nullptr;
    Site* m_pSite = nullptr;
    BOOL m_bActivated = FALSE;
};

class COlePropSheet : public CXHelpPropertySheet {
    DECLARE_DYNAMIC(COlePropSheet)
public:
    COlePropSheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    COlePropSheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~COlePropSheet() override;

    // The objects the pages edit (each referenced while the sheet lives).
    void SetObjects(ULONG cObjects, IUnknown** ppObjects);
    // One page per class id the objects name (each once, in order); pages that cannot be made
    // are left out. The number of pages.
    int CreatePages();

private:
    std::vector<IUnknown*> m_objects;
    std::vector<COlePropPage*> m_olePages; // owned
};

// Shows a modal sheet with the pages the objects name and answers 1 when the user confirmed it
// (0 otherwise, or without pages). hWndOwner: the owner window (may be null).
extern "C" int OlePropSheetSH(LPCWSTR pszCaption, int nReserved, LONG_PTR hWndOwner, int cObjects, IUnknown** ppObjects);
