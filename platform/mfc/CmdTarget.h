// CCmdTarget with message maps and command dispatch, and CCmdUI, the command-state updater.
// The window half (CWnd::OnWndMsg) reads the same maps for window messages.
#pragma once

#include "platform/mfc/Afx.h"

#include <cstring>
#include <memory>

class CCmdTarget;
class CCmdUI;
class CWnd;
class CMenu;
struct tagNMHDR;
struct IUnknown;
struct IDispatch;
struct ITypeInfo;
struct AFX_DISPMAP;
struct AFX_INTERFACEMAP;
struct AFX_CONNECTIONMAP;
namespace qvmfc {
class AutomationParts;
}

// Marks message handlers in class declarations.
#define afx_msg

// Command notification codes (the nCode of OnCmdMsg).
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

typedef void (CCmdTarget::*AFX_PMSG)();

// How a map entry's handler is called. The window half adds its own signatures after
// AfxSig_FirstWindow.
enum AfxSig : UINT_PTR {
    AfxSig_end = 0,
    AfxSig_vv,       // void ()                            ON_COMMAND, ON_CONTROL
    AfxSig_bw,       // BOOL (UINT nID)                    ON_COMMAND_EX
    AfxSig_vw,       // void (UINT nID)                    ON_COMMAND_RANGE, ON_CONTROL_RANGE
    AfxSig_cmdui,    // void (CCmdUI*)                     ON_UPDATE_COMMAND_UI(_RANGE)
    AfxSig_vNMHDRpl, // void (NMHDR*, LRESULT*)            ON_NOTIFY
    AfxSig_vwNMHDRpl, // void (UINT, NMHDR*, LRESULT*)     ON_NOTIFY_RANGE
    AfxSig_bwNMHDRpl, // BOOL (UINT, NMHDR*, LRESULT*)     ON_NOTIFY_EX(_RANGE)
    AfxSig_lwl,      // LRESULT (WPARAM, LPARAM)           ON_MESSAGE, ON_REGISTERED_MESSAGE
    AfxSig_bv,       // BOOL ()                            ON_CONTROL_REFLECT_EX
    AfxSig_bNMHDRpl, // BOOL (NMHDR*, LRESULT*)            ON_NOTIFY_REFLECT_EX
    AfxSig_FirstWindow = 64,
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;   // window message, WM_COMMAND or WM_NOTIFY
    UINT nCode;      // control or notification code
    UINT nID;        // first control id (0 for window messages)
    UINT nLastID;    // last control id of a range
    UINT_PTR nSig;   // an AfxSig; for ON_REGISTERED_MESSAGE the address of the message variable
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// What OnCmdMsg reports instead of calling the handler when asked to (pHandlerInfo non-null).
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

// The pExtra of a WM_NOTIFY routed through OnCmdMsg.
struct AFX_NOTIFY {
    LRESULT* pResult;
    tagNMHDR* pNMHDR;
};

// Handler pointers of any signature are kept as AFX_PMSG and restored with the entry's signature;
// copied bytewise because a cast between member-pointer types is what the compiler warns about.
template <class F>
inline AFX_PMSG AfxMsgFnCast(F f)
{
    static_assert(sizeof(F) == sizeof(AFX_PMSG), "handler must be a member of a single-base class");
    AFX_PMSG r;
    std::memcpy(static_cast<void*>(&r), static_cast<const void*>(&f), sizeof r);
    return r;
}
template <class F>
inline F AfxMsgFnRestore(AFX_PMSG pfn)
{
    static_assert(sizeof(F) == sizeof(AFX_PMSG));
    F r;
    std::memcpy(static_cast<void*>(&r), static_cast<const void*>(&pfn), sizeof r);
    return r;
}

// The entry of a map (without its base maps) for a message, code and id; null when none.
const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);

namespace qvmfc {
// The map of a target, for the window half.
const AFX_MSGMAP* MessageMapOf(const CCmdTarget* target);
} // namespace qvmfc

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Finds the first entry for the command in this class's map chain and calls it. nCode is
    // CN_COMMAND, CN_UPDATE_COMMAND_UI (pExtra: the CCmdUI), a control notification, or
    // MAKELONG(code, WM_NOTIFY) (pExtra: AFX_NOTIFY). FALSE when no entry handled it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Shows the wait cursor (headless: counts nesting only).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // ---- OLE: reference counting, interface maps, automation and connection points ----
    // (the maps and their macros are in platform/mfc/Dispatch.h)
    // The object answers IDispatch from its dispatch map from now on.
    void EnableAutomation();
    // The object answers IConnectionPointContainer from its connection map from now on.
    void EnableConnections();
    // The object's IDispatch, null when automation is not enabled.
    IDispatch* GetIDispatch(BOOL bAddRef);
    // The object behind an IDispatch that GetIDispatch gave out; null for any other.
    static CCmdTarget* PASCAL FromIDispatch(IDispatch* lpDispatch);
    IUnknown* GetControllingUnknown();
    // Counting and interface lookup of the object's own parts; the count starts at 1 and
    // OnFinalRelease runs when it reaches 0. E_NOINTERFACE (as a DWORD) for an unknown interface.
    DWORD InternalAddRef();
    DWORD InternalRelease();
    DWORD InternalQueryInterface(const void* iid, void** ppvObj);
    DWORD ExternalAddRef();
    DWORD ExternalRelease();
    DWORD ExternalQueryInterface(const void* iid, void** ppvObj);
    // The part of the object for an interface, without a reference; null when none.
    IUnknown* GetInterface(const void* iid);
    // Deletes the object.
    virtual void OnFinalRelease();
    // Consulted before the interface map; null to go on.
    virtual IUnknown* GetInterfaceHook(const void* iid);
    // Setters and getters of properties that cannot be set or read: throw COleException.
    void SetNotSupported();
    void GetNotSupported();
    // The type information IDispatch offers: none unless a class says otherwise.
    virtual UINT GetDispatchTypeInfoCount();
    virtual HRESULT GetDispatchTypeInfo(LCID lcid, ITypeInfo** ppTypeInfo);

    LONG m_dwRef = 1;
    IUnknown* m_pOuterUnknown = nullptr;

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_DISPMAP* PASCAL GetThisDispatchMap();
    virtual const AFX_DISPMAP* GetDispatchMap() const;
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;
    static const AFX_CONNECTIONMAP* PASCAL GetThisConnectionMap();
    virtual const AFX_CONNECTIONMAP* GetConnectionMap() const;

private:
    std::unique_ptr<qvmfc::AutomationParts> m_automation;
    friend class qvmfc::AutomationParts;

    friend class CCmdUI;
    friend const AFX_MSGMAP* qvmfc::MessageMapOf(const CCmdTarget* target);
};

// Updates the state of one user-interface item (menu item, toolbar button, status pane or
// other window) for a command id; the owner sets the item fields and calls DoUpdate.
class CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI();

    UINT m_nID;
    UINT m_nIndex;
    CMenu* m_pMenu;
    CMenu* m_pSubMenu;
    CWnd* m_pOther;
    BOOL m_bEnableChanged;
    BOOL m_bContinueRouting;
    UINT m_nIndexMax;
    CMenu* m_pParentMenu;

    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1); // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);

    // Lets the next target on the route handle the update too.
    void ContinueRouting();

    // Asks pTarget's route for the state; without an update handler the item is enabled exactly
    // when some target handles the command (bDisableIfNoHndler). Ids 0 and 0xFFFF are skipped.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};

namespace qvmfc {
// How CCmdUI reaches menus and windows; the window half installs these. Without them the
// base CCmdUI only records that the state changed.
struct CmdUIWindowOps {
    void (*enable)(CCmdUI* ui, BOOL bOn);
    void (*setCheck)(CCmdUI* ui, int nCheck);
    void (*setRadio)(CCmdUI* ui, BOOL bOn);
    void (*setText)(CCmdUI* ui, LPCTSTR lpszText);
};
void SetCmdUIWindowOps(const CmdUIWindowOps* ops);
} // namespace qvmfc

// ---- message map macros ----
#define DECLARE_MESSAGE_MAP()                              \
protected:                                                 \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();   \
    const AFX_MSGMAP* GetMessageMap() const override;      \
                                                           \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                           \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }  \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap()                             \
    {                                                                                  \
        typedef theClass ThisClass [[maybe_unused]];                                   \
        typedef baseClass TheBaseClass;                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                   \
        {0, 0, 0, 0, AfxSig_end, nullptr}};                                                 \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                                 \
    }

// Message numbers the command entries need, with their Windows values.
#define QV_WM_NOTIFY_ 0x004E
#define QV_WM_COMMAND_ 0x0111

#define ON_COMMAND(id, memberFxn)                                                              \
    {QV_WM_COMMAND_, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_vv,                             \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)()>(memberFxn))},
#define ON_COMMAND_EX(id, memberFxn)                                                           \
    {QV_WM_COMMAND_, CN_COMMAND, (UINT)(id), (UINT)(id), AfxSig_bw,                             \
     AfxMsgFnCast(static_cast<BOOL (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                \
    {QV_WM_COMMAND_, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_vw,                         \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn)                                             \
    {QV_WM_COMMAND_, CN_COMMAND, (UINT)(id), (UINT)(idLast), AfxSig_bw,                         \
     AfxMsgFnCast(static_cast<BOOL (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                    \
    {QV_WM_COMMAND_, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), AfxSig_cmdui,                \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(CCmdUI*)>(memberFxn))},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn)                                      \
    {QV_WM_COMMAND_, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(idLast), AfxSig_cmdui,            \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(CCmdUI*)>(memberFxn))},
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                 \
    {QV_WM_COMMAND_, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vv,              \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)()>(memberFxn))},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                   \
    {QV_WM_COMMAND_, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vw,          \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(UINT)>(memberFxn))},
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                  \
    {QV_WM_NOTIFY_, (UINT)(WORD)(int)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_vNMHDRpl,               \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                    \
    {QV_WM_NOTIFY_, (UINT)(WORD)(int)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_vwNMHDRpl,          \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(UINT, tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                               \
    {QV_WM_NOTIFY_, (UINT)(WORD)(int)(wNotifyCode), (UINT)(id), (UINT)(id), AfxSig_bwNMHDRpl,              \
     AfxMsgFnCast(static_cast<BOOL (CCmdTarget::*)(UINT, tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn)                                 \
    {QV_WM_NOTIFY_, (UINT)(WORD)(int)(wNotifyCode), (UINT)(id), (UINT)(idLast), AfxSig_bwNMHDRpl,          \
     AfxMsgFnCast(static_cast<BOOL (CCmdTarget::*)(UINT, tagNMHDR*, LRESULT*)>(memberFxn))},
// Notifications a parent reflects back to the control that sent them (nID 0). The _EX forms
// answer FALSE to let the parent handle the notification as well.
#define WM_REFLECT_BASE 0xBC00
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                              \
    {WM_REFLECT_BASE + QV_WM_NOTIFY_, (UINT)(WORD)(int)(wNotifyCode), 0, 0, AfxSig_vNMHDRpl,    \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                           \
    {WM_REFLECT_BASE + QV_WM_NOTIFY_, (UINT)(WORD)(int)(wNotifyCode), 0, 0, AfxSig_bNMHDRpl,    \
     AfxMsgFnCast(static_cast<BOOL (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(memberFxn))},
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                             \
    {WM_REFLECT_BASE + QV_WM_COMMAND_, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_vv,              \
     AfxMsgFnCast(static_cast<void (CCmdTarget::*)()>(memberFxn))},
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                          \
    {WM_REFLECT_BASE + QV_WM_COMMAND_, (UINT)(WORD)(wNotifyCode), 0, 0, AfxSig_bv,              \
     AfxMsgFnCast(static_cast<BOOL (CCmdTarget::*)()>(memberFxn))},
#define ON_MESSAGE(message, memberFxn)                                                         \
    {(UINT)(message), 0, 0, 0, AfxSig_lwl,                                                      \
     AfxMsgFnCast(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(memberFxn))},
// The message number is read from the variable when the message arrives (it is registered at
// run time).
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                     \
    {0xC000, 0, 0, 0, (UINT_PTR)(const UINT*)(&nMessageVariable),                               \
     AfxMsgFnCast(static_cast<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(memberFxn))},

namespace qvmfc {
// The handler of a window message in a target's map chain: entries of ON_MESSAGE and
// ON_REGISTERED_MESSAGE (AfxSig_lwl) and the window half's ON_WM_* entries. WM_COMMAND and
// WM_NOTIFY entries (reflected ones too) are commands, not window messages, and are never
// returned. Null when none.
const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(const AFX_MSGMAP* pMap, UINT message);
// Calls an ON_MESSAGE/ON_REGISTERED_MESSAGE handler of target's map; FALSE when none.
BOOL DispatchMessageEntry(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
} // namespace qvmfc
