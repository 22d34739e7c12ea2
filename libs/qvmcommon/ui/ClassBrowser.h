// The class browser: a modeless, resizable dialog over the browse-information files of the
// programs; Enter or a double click on a member hands its text to the listeners.
#pragma once

#include "libs/qvmcommon/ui/BrowserData.h"
#include "libs/qvmcommon/ui/ClassBrowserNotify.h"
#include "libs/qvmcommon/ui/ResizingDialog.h"
#include "platform/mfcui/AfxCmn.h"

#include <vector>

class CMFClassBrowserShink {
public:
    CMFClassBrowserShink();
    CMFClassBrowserShink(const CMFClassBrowserShink& other) = default;
    CMFClassBrowserShink& operator=(const CMFClassBrowserShink& other) = default;
    // E_FAIL when registered already.
    HRESULT Advise(IMFClassBrowserNotify* pListener);
    // E_FAIL when not registered.
    HRESULT UnAdvise(IMFClassBrowserNotify* pListener);
    HRESULT FireOnEnter(const CString& className, const CString& memberText, ELEMENT_TYPE type);

private:
    std::vector<IMFClassBrowserNotify*> m_listeners;
};

CMFClassBrowserShink& GetTheMFClassBrowserShink();

class CMFClassBrowser : public CMFResizingDialog {
public:
    enum ENM_LIBS { LIB_CLASSES = 0, LIB_WRITE = 1, LIB_SPREAD = 2, LIB_PAINT = 3, LIB_DRAW = 4, LIB_DATA = 5 };

    explicit CMFClassBrowser(CWnd* pParent);
    ~CMFClassBrowser() override;

    static LPCTSTR GetLibFileName(int lib);
    static int ExeName2ENM_LIBS(const CString& name);
    static void InitPath();
    static int GetCurrentApplication();
    static LPCTSTR GetAppPath();
    static int GetAppPathLength();
    // Tests set the program's folder and identity.
    static void SetAppPathForTesting(const CString& path, int thisExe);
    int GetLibState(int lib);

    BOOL OnInitDialog() override;
    void Empty();
    void SetDefaultButtonState();
    void FullByButtonState();
    void OnChangeLib();
    void OnSelchangeMfListClasses();
    void OnSelectMember(int index);
    void OnEnter(int index);
    CMFBrwserData& GetData() { return m_data; }
    CListCtrl& GetClassList() { return m_classes; }
    CListCtrl& GetMemberList() { return m_members; }

protected:
    afx_msg void OnLibClicked(UINT nID);
    afx_msg void OnMemberClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMemberDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMemberReturn(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnMemberKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClassClick(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnClassKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg LRESULT OnQVRegMsgSelChange(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDestroy();
    void PostNcDestroy() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    DECLARE_MESSAGE_MAP()

private:
    int SelectedClass() const;
    int FirstSelectedMember() const;

    CMFBrwserData m_data;
    CImageList m_memberImages;
    CImageList m_classImages;
    CListCtrl m_classes;
    CListCtrl m_members;
};

// Opens the browser (one at a time) and shows it; 0 when it cannot be made.
int ShowClassBrowser(CWnd* pParent);
// The browser open now, or null.
CMFClassBrowser* GetOpenClassBrowser();
