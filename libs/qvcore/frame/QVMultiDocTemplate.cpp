/*
 * Keeps the template's menu in a member CMenu that loading fills and ReCreateMenu refills, so the
 * handle changes while the object's address stays the same.
 */
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "platform/user/UserResource.h"

#include "platform/mfc/AfxResource.h"
#include "platform/user/Menu.h"
#include "platform/user/WinUser.h"

IMPLEMENT_DYNAMIC(CQVMultiDocTemplate, CMultiDocTemplate)

CQVMultiDocTemplate::CQVMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                         CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CQVMultiDocTemplate::~CQVMultiDocTemplate() { m_menu.DestroyMenu(); }

void CQVMultiDocTemplate::LoadTemplate()
{
    CMultiDocTemplate::LoadTemplate();
    if (m_nIDResource != 0 && m_menu.m_hMenu == nullptr) {
        LPCWSTR name = MAKEINTRESOURCEW(m_nIDResource);
        if (HMENU h = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name))
            m_menu.Attach(h);
        if (HACCEL a = ::LoadAcceleratorsW(AfxFindResourceHandle(name, RT_ACCELERATOR), name)) {
            // An accelerator table that is already there is destroyed only once its replacement
            // has loaded, so a failed load keeps the old one.
            if (m_hAccelTable)
                ::DestroyAcceleratorTable(m_hAccelTable);
            m_hAccelTable = a;
        }
    }
}

void CQVMultiDocTemplate::ReCreateMenu()
{
    // The old handle has to go before Attach gives the object another. If the load then fails, the
    // menu object stays empty.
    m_menu.DestroyMenu();
    if (m_nIDResource == 0)
        return;
    LPCWSTR name = MAKEINTRESOURCEW(m_nIDResource);
    if (HMENU h = ::LoadMenuW(AfxFindResourceHandle(name, RT_MENU), name))
        m_menu.Attach(h);
}
