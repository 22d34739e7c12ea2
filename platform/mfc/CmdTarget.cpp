/*
 * Routes commands, control notifications and state updates to member functions found in static
 * message maps. CCmdTarget::OnCmdMsg splits the code it is given, walks the maps from the most
 * derived class to the root, and hands the first match to DispatchCmdMsg, which calls it by its
 * signature. CCmdUI::DoUpdate sends itself along the same path and reads back its own flags to
 * learn what the handler did. Window messages take a separate lookup through the same maps in
 * FindWindowMessageEntry.
 */
#include "platform/mfc/CmdTarget.h"

#include <atomic>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {
// Holds the caller's pointer, not a copy, so the table must outlive its use. Each CCmdUI method
// loads it once, so the null checks and the call see the same table.
std::atomic<const qvmfc::CmdUIWindowOps*> g_cmdUIOps{nullptr};

// nSig must describe the real type of pfn, since it alone decides which member-pointer type is
// restored for the call. Void handlers count as handled; BOOL handlers give their own answer, and
// FALSE means not handled.
BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig,
                    AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == static_cast<int>(CN_UPDATE_COMMAND_UI)) {
        auto* pCmdUI = static_cast<CCmdUI*>(pExtra);
        if (nSig != AfxSig_cmdui || pCmdUI == nullptr)
            return FALSE;
        // The handler may pass the update on to the next target of the route.
        pCmdUI->m_bContinueRouting = FALSE;
        (pTarget->*AfxMsgFnRestore<void (CCmdTarget::*)(CCmdUI*)>(pfn))(pCmdUI);
        BOOL bHandled = !pCmdUI->m_bContinueRouting;
        pCmdUI->m_bContinueRouting = FALSE;
        return bHandled;
    }
    // Query mode: the handler is reported but not run. DoUpdate relies on this to ask whether a
    // command has a handler without executing it.
    if (pHandlerInfo != nullptr) {
        pHandlerInfo->pTarget = pTarget;
        pHandlerInfo->pmf = pfn;
        return TRUE;
    }
    switch (nSig) {
    case AfxSig_vv:
        (pTarget->*pfn)();
        return TRUE;
    case AfxSig_bw:
        return (pTarget->*AfxMsgFnRestore<BOOL (CCmdTarget::*)(UINT)>(pfn))(nID);
    case AfxSig_vw:
        (pTarget->*AfxMsgFnRestore<void (CCmdTarget::*)(UINT)>(pfn))(nID);
        return TRUE;
    case AfxSig_bv:
        return (pTarget->*AfxMsgFnRestore<BOOL (CCmdTarget::*)()>(pfn))();
    case AfxSig_vNMHDRpl:
    case AfxSig_vwNMHDRpl:
    case AfxSig_bNMHDRpl:
    case AfxSig_bwNMHDRpl: {
        auto* pNotify = static_cast<AFX_NOTIFY*>(pExtra);
        if (pNotify == nullptr)
            return FALSE;
        if (nSig == AfxSig_vNMHDRpl) {
            (pTarget->*AfxMsgFnRestore<void (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR,
                                                                                        pNotify->pResult);
            return TRUE;
        }
        if (nSig == AfxSig_bNMHDRpl)
            return (pTarget->*AfxMsgFnRestore<BOOL (CCmdTarget::*)(tagNMHDR*, LRESULT*)>(pfn))(pNotify->pNMHDR,
                                                                                            pNotify->pResult);
        if (nSig == AfxSig_vwNMHDRpl) {
            (pTarget->*AfxMsgFnRestore<void (CCmdTarget::*)(UINT, tagNMHDR*, LRESULT*)>(pfn))(
                nID, pNotify->pNMHDR, pNotify->pResult);
            return TRUE;
        }
        return (pTarget->*AfxMsgFnRestore<BOOL (CCmdTarget::*)(UINT, tagNMHDR*, LRESULT*)>(pfn))(
            nID, pNotify->pNMHDR, pNotify->pResult);
    }
    default:
        return FALSE;
    }
}
} // namespace

const AFX_MSGMAP_ENTRY* AFXAPI AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID)
{
    if (lpEntry == nullptr)
        return nullptr;
    // The zero signature ends the table, so a map without END_MESSAGE_MAP's last entry would be
    // read past its end. Earlier entries win where id ranges overlap.
    for (; lpEntry->nSig != AfxSig_end; ++lpEntry) {
        if (lpEntry->nMessage == nMsg && lpEntry->nCode == nCode && nID >= lpEntry->nID && nID <= lpEntry->nLastID)
            return lpEntry;
    }
    return nullptr;
}


// Root of every map chain: the null base function stops the walks, and the table holds only its
// terminator.
const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = 0;
    UINT code = static_cast<UINT>(nCode);
    // The update code is 0xFFFFFFFF and must stay whole to match its entries. Others are split:
    // 0x004EFFFE becomes message 0x004E (WM_NOTIFY) and code 0xFFFE, the 16-bit form the ON_NOTIFY
    // macros store for -2.
    if (code != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(code);
        code = LOWORD(code);
    }
    if (nMsg == 0)
        nMsg = QV_WM_COMMAND_;
    // Only the first match is tried: if its handler returns FALSE, the base maps are not searched
    // further.
    for (const AFX_MSGMAP* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        const AFX_MSGMAP_ENTRY* lpEntry = AfxFindMessageEntry(pMap->lpEntries, nMsg, code, nID);
        if (lpEntry != nullptr)
            return DispatchCmdMsg(this, nID, nCode, lpEntry->pfn, pExtra, lpEntry->nSig, pHandlerInfo);
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor() {}
void CCmdTarget::EndWaitCursor() {}
void CCmdTarget::RestoreWaitCursor() {}

// ---- CCmdUI ----
CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(nullptr)
{
}

CCmdUI::~CCmdUI() = default;

void CCmdUI::Enable(BOOL bOn)
{
    if (const auto* ops = g_cmdUIOps.load(); ops != nullptr && ops->enable != nullptr)
        ops->enable(this, bOn);
    // Set even when no window operations are installed, because DoUpdate takes it as the sign that
    // a handler chose the state. An override that leaves it unset gets its choice replaced by
    // DoUpdate's default.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (const auto* ops = g_cmdUIOps.load(); ops != nullptr && ops->setCheck != nullptr)
        ops->setCheck(this, nCheck);
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (const auto* ops = g_cmdUIOps.load(); ops != nullptr && ops->setRadio != nullptr)
        ops->setRadio(this, bOn);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (const auto* ops = g_cmdUIOps.load(); ops != nullptr && ops->setText != nullptr)
        ops->setText(this, lpszText);
}

// Matters only while an update handler runs: DispatchCmdMsg clears the flag before and after the
// call and returns FALSE if it was set.
void CCmdUI::ContinueRouting() { m_bContinueRouting = TRUE; }

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (pTarget == nullptr || m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE; // separators and invalid ids are never updated

    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, static_cast<int>(CN_UPDATE_COMMAND_UI), this, nullptr);
    // The test is whether Enable was called, not whether a handler ran. A handler that only calls
    // SetCheck still gets the default: enabled if the command has a handler, disabled otherwise.
    if (bDisableIfNoHndler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{nullptr, nullptr};
        BOOL bHandler = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
        Enable(bHandler);
        bResult = TRUE;
    }
    return bResult;
}

namespace qvmfc {
void SetCmdUIWindowOps(const CmdUIWindowOps* ops) { g_cmdUIOps.store(ops); }

const AFX_MSGMAP* MessageMapOf(const CCmdTarget* target) { return target ? target->GetMessageMap() : nullptr; }

const AFX_MSGMAP_ENTRY* FindWindowMessageEntry(const AFX_MSGMAP* pMap, UINT message)
{
    // Such entries can have code 0 and id 0, as a reflected control notification with code 0 does,
    // and would otherwise pass for window message entries below.
    if (message == QV_WM_COMMAND_ || message == QV_WM_NOTIFY_ || message == WM_REFLECT_BASE + QV_WM_COMMAND_ ||
        message == WM_REFLECT_BASE + QV_WM_NOTIFY_)
        return nullptr;
    for (; pMap != nullptr; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e != nullptr && e->nSig != AfxSig_end; ++e) {
            // 0xC000 is a marker here, not the number to match. A variable still holding 0 matches
            // nothing, because the message itself must lie in 0xC000 to 0xFFFF.
            if (e->nMessage == 0xC000) {
                // ON_REGISTERED_MESSAGE: nSig holds the address of the registered number.
                if (message >= 0xC000 && message <= 0xFFFF && *reinterpret_cast<const UINT*>(e->nSig) == message)
                    return e;
            } else if (e->nMessage == message && e->nCode == 0 && e->nID == 0) {
                return e;
            }
        }
    }
    return nullptr;
}

BOOL DispatchMessageEntry(CCmdTarget* target, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (target == nullptr)
        return FALSE;
    const AFX_MSGMAP_ENTRY* e = FindWindowMessageEntry(MessageMapOf(target), message);
    // A registered entry keeps an address in nSig, so its marker stands in for the signature
    // check. Other window entries have differently typed handlers and are refused, leaving
    // *pResult untouched.
    if (e == nullptr || (e->nMessage != 0xC000 && e->nSig != AfxSig_lwl))
        return FALSE;
    LRESULT r = (target->*AfxMsgFnRestore<LRESULT (CCmdTarget::*)(WPARAM, LPARAM)>(e->pfn))(wParam, lParam);
    if (pResult != nullptr)
        *pResult = r;
    return TRUE;
}
} // namespace qvmfc
