// COlePropertyPage: a property page of a control module (IPropertyPage over a dialog template
// of the module), and the DDP_ functions that bind its dialog items to the dispatch
// properties of the objects the property frame selected.
#pragma once

#include "platform/com/OcIdl.h"
#include "platform/mfcui/Dialog.h"

#include <memory>
#include <vector>

class COlePropertyPage : public CDialog {
    DECLARE_DYNAMIC(COlePropertyPage)
public:
    COlePropertyPage(UINT idDlg, UINT idCaption);
    ~COlePropertyPage() override;

    // The selected objects' dispatch interfaces (not referenced for the caller).
    LPDISPATCH* GetObjectArray(ULONG* pnObjects);
    void SetModifiedFlag(BOOL bModified = TRUE);
    BOOL IsModified() const { return m_bDirty; }
    // The module whose factory made the page (its templates and strings).
    HINSTANCE GetModuleInstance() const { return m_hModule; }
    IPropertyPageSite* GetPageSite() const { return m_pSite; }
    virtual void OnObjectsChanged();
    // The page's caption (its string resource).
    CString GetCaption();

    // One binding of the data exchange: written to every object after the dialog's values are
    // read (DDP_PostProcessing).
    struct Binding {
        CString name;
        VARTYPE vt;
        void* member;
    };
    void AddBinding(const CString& name, VARTYPE vt, void* member) { m_bindings.push_back({name, vt, member}); }
    // Reads a property of the objects (the last one that has it wins); FALSE when none has it.
    BOOL GetPropertyByName(LPCTSTR name, VARTYPE vt, void* value);
    void SetPropertyByName(LPCTSTR name, VARTYPE vt, const void* value);
    void FlushBindings();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnFinalRelease() override;
    void PostNcDestroy() override;
    IUnknown* GetInterfaceHook(const void* iid) override;

    class PagePart;
    std::unique_ptr<PagePart> m_pPart;

protected:
    UINT m_idDlg;
    UINT m_idCaption;
    HINSTANCE m_hModule = nullptr;
    IPropertyPageSite* m_pSite = nullptr; // held
    std::vector<LPDISPATCH> m_objects;    // held
    std::vector<Binding> m_bindings;
    BOOL m_bDirty = FALSE;
    BOOL m_bLoading = FALSE;
    friend class PagePart;
};

// Each binds a dialog item's value to a property by name: when the page opens the member takes
// the property's value before the item is filled; on apply the member goes to every object.
void AFXAPI DDP_Text(CDataExchange* pDX, int id, CString& member, LPCTSTR pszPropName);
void AFXAPI DDP_Check(CDataExchange* pDX, int id, int& member, LPCTSTR pszPropName);
void AFXAPI DDP_Radio(CDataExchange* pDX, int id, int& member, LPCTSTR pszPropName);
void AFXAPI DDP_CBIndex(CDataExchange* pDX, int id, int& member, LPCTSTR pszPropName);
void AFXAPI DDP_PostProcessing(CDataExchange* pDX);
