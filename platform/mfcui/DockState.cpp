#include "platform/mfcui/DockState.h"

#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Registry.h"

#include <algorithm>
#include <cstdint>

namespace {
CString BarSection(LPCTSTR lpszProfileName, int nIndex)
{
    CString section;
    section.Format(u"%s-Bar%d", lpszProfileName, nIndex);
    return section;
}

CString SummarySection(LPCTSTR lpszProfileName)
{
    CString section;
    section.Format(u"%s-Summary", lpszProfileName);
    return section;
}
} // namespace

CControlBarInfo::CControlBarInfo() = default;

CControlBarInfo::~CControlBarInfo() = default;

BOOL CControlBarInfo::SaveState(LPCTSTR lpszProfileName, int nIndex)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || m_nBarID == 0)
        return FALSE;
    const CString s = BarSection(lpszProfileName, nIndex);
    app->WriteProfileInt(s, u"BarID", int(m_nBarID));
    app->WriteProfileInt(s, u"Visible", m_bVisible);
    app->WriteProfileInt(s, u"Floating", m_bFloating);
    app->WriteProfileInt(s, u"Horz", m_bHorz);
    app->WriteProfileInt(s, u"IsDockBar", m_bDockBar);
    app->WriteProfileInt(s, u"XPos", m_pointPos.x);
    app->WriteProfileInt(s, u"YPos", m_pointPos.y);
    app->WriteProfileInt(s, u"MRUWidth", int(m_nMRUWidth));
    app->WriteProfileInt(s, u"Docking", m_bDocking);
    if (m_bDocking) {
        app->WriteProfileInt(s, u"MRUDockID", int(m_uMRUDockID));
        app->WriteProfileInt(s, u"MRUDockLeft", m_rectMRUDockPos.left);
        app->WriteProfileInt(s, u"MRUDockTop", m_rectMRUDockPos.top);
        app->WriteProfileInt(s, u"MRUDockRight", m_rectMRUDockPos.right);
        app->WriteProfileInt(s, u"MRUDockBottom", m_rectMRUDockPos.bottom);
        app->WriteProfileInt(s, u"MRUFloatStyle", int(m_dwMRUFloatStyle));
        app->WriteProfileInt(s, u"MRUFloatX", m_ptMRUFloatPos.x);
        app->WriteProfileInt(s, u"MRUFloatY", m_ptMRUFloatPos.y);
    }
    app->WriteProfileInt(s, u"Bars", int(m_arrBarID.GetSize()));
    for (INT_PTR i = 0; i < m_arrBarID.GetSize(); ++i) {
        CString name;
        name.Format(u"Bar#%d", int(i));
        app->WriteProfileInt(s, name, int(m_arrBarID[i]));
    }
    return TRUE;
}

BOOL CControlBarInfo::LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return FALSE;
    const CString s = BarSection(lpszProfileName, nIndex);
    m_nBarID = app->GetProfileInt(s, u"BarID", 0);
    m_bVisible = app->GetProfileInt(s, u"Visible", TRUE) != 0;
    m_bFloating = app->GetProfileInt(s, u"Floating", FALSE) != 0;
    m_bHorz = app->GetProfileInt(s, u"Horz", TRUE) != 0;
    m_bDockBar = app->GetProfileInt(s, u"IsDockBar", FALSE) != 0;
    m_pointPos.x = int(app->GetProfileInt(s, u"XPos", -1));
    m_pointPos.y = int(app->GetProfileInt(s, u"YPos", -1));
    if (pDockState != nullptr && m_pointPos.x >= 0 && m_pointPos.y >= 0)
        pDockState->ScalePoint(m_pointPos);
    m_nMRUWidth = app->GetProfileInt(s, u"MRUWidth", 32767);
    m_bDocking = app->GetProfileInt(s, u"Docking", FALSE) != 0;
    if (m_bDocking) {
        m_uMRUDockID = app->GetProfileInt(s, u"MRUDockID", 0);
        m_rectMRUDockPos.SetRect(int(app->GetProfileInt(s, u"MRUDockLeft", 0)),
                                 int(app->GetProfileInt(s, u"MRUDockTop", 0)),
                                 int(app->GetProfileInt(s, u"MRUDockRight", 0)),
                                 int(app->GetProfileInt(s, u"MRUDockBottom", 0)));
        m_dwMRUFloatStyle = app->GetProfileInt(s, u"MRUFloatStyle", 0);
        m_ptMRUFloatPos.x = int(app->GetProfileInt(s, u"MRUFloatX", 0));
        m_ptMRUFloatPos.y = int(app->GetProfileInt(s, u"MRUFloatY", 0));
        if (pDockState != nullptr) {
            pDockState->ScaleRectPos(m_rectMRUDockPos);
            pDockState->ScalePoint(m_ptMRUFloatPos);
        }
    }
    const UINT count = app->GetProfileInt(s, u"Bars", 0);
    if (count > UINT(kMaxDockBarIds))
        return FALSE;
    m_arrBarID.RemoveAll();
    for (UINT i = 0; i < count; ++i) {
        CString name;
        name.Format(u"Bar#%d", int(i));
        const UINT id = app->GetProfileInt(s, name, -1);
        if (id == UINT(-1))
            return FALSE;
        m_arrBarID.Add(id);
    }
    return m_nBarID != 0;
}

IMPLEMENT_SERIAL(CDockState, CObject, 0)

CDockState::CDockState() = default;

CDockState::~CDockState() { Clear(); }

void CDockState::Clear()
{
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
        delete static_cast<CControlBarInfo*>(m_arrBarInfo[i]);
    m_arrBarInfo.RemoveAll();
}

void CDockState::SetScreenSize(CSize& size)
{
    m_sizeSaved = size;
    m_sizeDevice = CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
    m_bScaling = size.cx > 0 && size.cy > 0 && m_sizeDevice.cx > 0 && m_sizeDevice.cy > 0 && size != m_sizeDevice;
}

CSize CDockState::GetScreenSize() const
{
    if (m_sizeSaved.cx > 0 && m_sizeSaved.cy > 0)
        return m_sizeSaved;
    return CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
}

namespace {
// Stored positions are outside input: arithmetic on them saturates at the int range.
int Saturate(LONGLONG v) { return int(std::clamp<LONGLONG>(v, INT32_MIN, INT32_MAX)); }
} // namespace

void CDockState::ScalePoint(CPoint& point) const
{
    if (!m_bScaling)
        return;
    point.x = Saturate(LONGLONG(point.x) * m_sizeDevice.cx / m_sizeSaved.cx);
    point.y = Saturate(LONGLONG(point.y) * m_sizeDevice.cy / m_sizeSaved.cy);
}

void CDockState::ScaleRectPos(CRect& rect) const
{
    CPoint pt = rect.TopLeft();
    ScalePoint(pt);
    const LONGLONG width = LONGLONG(rect.right) - rect.left, height = LONGLONG(rect.bottom) - rect.top;
    rect.SetRect(pt.x, pt.y, Saturate(pt.x + width), Saturate(pt.y + height));
}

void CDockState::SaveState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    int saved = 0;
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
        if (static_cast<CControlBarInfo*>(m_arrBarInfo[i])->SaveState(lpszProfileName, saved))
            ++saved;
    const CString summary = SummarySection(lpszProfileName);
    const CSize screen = GetScreenSize();
    app->WriteProfileInt(summary, u"Bars", saved);
    app->WriteProfileInt(summary, u"ScreenCX", screen.cx);
    app->WriteProfileInt(summary, u"ScreenCY", screen.cy);
}

void CDockState::LoadState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    Clear();
    const CString summary = SummarySection(lpszProfileName);
    const int count = int(app->GetProfileInt(summary, u"Bars", 0));
    CSize size(int(app->GetProfileInt(summary, u"ScreenCX", 0)), int(app->GetProfileInt(summary, u"ScreenCY", 0)));
    SetScreenSize(size);
    for (int i = 0; i < count && i < kMaxDockBarIds; ++i) {
        auto* info = new CControlBarInfo;
        if (info->LoadState(lpszProfileName, i, this))
            m_arrBarInfo.Add(info);
        else
            delete info;
    }
}
