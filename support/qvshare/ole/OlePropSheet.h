// Property sheets over COM objects: the objects name their pages (ISpecifyPropertyPages), each
// page is a COM property page (IPropertyPage) that the sheet hosts in one of its own pages.
// OlePropSheetSH is the exported entry point that other libraries load by name.
//
// The OLE control interfaces used here (ISpecifyPropertyPages, IPropertyPage,
// IPropertyPageSite and their records) are declared with their documented ids.
#pragma once

#include "platform/com/Unknwn.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <vector>

typedef struct tagCAUUID {
    ULONG cElems;
    GUID* pElems;
} CAUUID, *LPCAUUID;

typedef struct tagPROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
} PROPPAGEINFO, *LPPROPPAGEINFO;

struct ISpecifyPropertyPages : IUnknown {
    STDMETHOD(GetPages)(CAUUID* pPages) PURE;
};
QV_DECLARE_INTERFACE_IID(ISpecifyPropertyPages, "B196B28B-BAB4-101A-B69C-00AA00341D07");

struct IPropertyPageSite : IUnknown {
    STDMETHOD(OnStatusChange)(DWORD dwFlags) PURE;
    STDMETHOD(GetLocaleID)(LCID* pLocaleID) PURE;
    STDMETHOD(GetPageContainer)(IUnknown** ppUnk) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) PURE;
};
QV_DECLARE_INTERFACE_IID(IPropertyPageSite, "B196B28C-BAB4-101A-B69C-00AA00341D07");

struct IPropertyPage : IUnknown {
    STDMETHOD(SetPageSite)(IPropertyPageSite* pPageSite) PURE;
    STDMETHOD(Activate)(HWND hWndParent, LPCRECT pRect, BOOL bModal) PURE;
    STDMETHOD(Deactivate)() PURE;
    STDMETHOD(GetPageInfo)(PROPPAGEINFO* pPageInfo) PURE;
    STDMETHOD(SetObjects)(ULONG cObjects, IUnknown** ppUnk) PURE;
    STDMETHOD(Show)(UINT nCmdShow) PURE;
    STDMETHOD(Move)(LPCRECT pRect) PURE;
    STDMETHOD(IsPageDirty)() PURE;
    STDMETHOD(Apply)() PURE;
    STDMETHOD(Help)(LPCOLESTR pszHelpDir) PURE;
    STDMETHOD(TranslateAccelerator)(MSG* pMsg) PURE;
};
QV_DECLARE_INTERFACE_IID(IPropertyPage, "B196B28D-BAB4-101A-B69C-00AA00341D07");

#define PROPPAGESTATUS_DIRTY 0x1
#define PROPPAGESTATUS_VALIDATE 0x2
#define PROPPAGESTATUS_CLEAN 0x4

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
