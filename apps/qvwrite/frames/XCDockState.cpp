/*
 * Records a frame's bar layout, keeps it in the profile or an archive, and applies it back to a
 * frame. GetState fills the list from live bars, SaveState or Serialize writes it, LoadState,
 * Serialize or ReadBytes rebuilds it, and SetState binds the records to bars and applies them. The
 * tool bar manager acts as factory: it supplies type IDs, per-type extensions and the bars that
 * have to be made again. The state's screen size must be set before records are loaded, because
 * their positions are scaled by it. The list owns its records, and a record owns its extension.
 */
#include "apps/qvwrite/frames/XCDockState.h"

#include "apps/qvwrite/frames/XCControlBar.h"
#include "apps/qvwrite/frames/XCCustomToolBar.h"
#include "apps/qvwrite/frames/XCDockBar.h"
#include "apps/qvwrite/frames/XCMDIFrameWnd.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/MiniDockFrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Registry.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
// The single-precision millionth both directions use.
constexpr double kMillionth = double(1e-6F);

// Names the profile section of one bar: "Main" and 3 give "Main-Bar3". Saving, loading and the
// removal of old sections share it and must agree on the name.
CString BarSection(LPCTSTR lpszProfileName, int nIndex)
{
    CString section;
    section.Format(u"%s-Bar%d", lpszProfileName, nIndex);
    return section;
}

// Copies at most 32 characters to narrow text for strtoll. A character outside ASCII becomes '?'
// and so ends the number: "12x" gives 12, and text that starts with no number gives 0.
int ParseInt(const CString& text)
{
    std::string narrow;
    for (int i = 0; i < text.GetLength() && narrow.size() < 32; ++i)
        narrow += char(text[i] < 0x80 ? text[i] : '?');
    const long long v = std::strtoll(narrow.c_str(), nullptr, 10);
    // The long long can exceed an int, so it is clamped first: "9999999999" becomes 2147483647.
    return int(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Profile integers come back unsigned, so a stored -5 arrives as 4294967291; the cast brings the
// sign back and the result is 0.
int NonNegativeSize(UINT v) { return int(v) < 1 ? 0 : int(v); }
} // namespace

CXCBarInfoExtension::~CXCBarInfoExtension() = default;

// Divides by the constant that MillionthsToFraction multiplies by, so 0.25 is stored as 250000 and
// reads back as 0.25. The clamp has to come before the cast, since converting a double outside
// int's range is undefined.
int FractionToMillionths(float fraction)
{
    // The largest stored share reads back a little above what an int holds.
    return int(std::clamp(double(fraction) / kMillionth, double(INT32_MIN), double(INT32_MAX)));
}

float MillionthsToFraction(int millionths)
{
    const float f = float(double(millionths) * kMillionth);
    return f < 0.0F ? 0.0F : f;
}

CXCControlBarInfo::CXCControlBarInfo(CXCToolBarManager* pFactory) : m_pFactory(pFactory) {}

CXCControlBarInfo::~CXCControlBarInfo() { delete m_pExtension; }

BOOL CXCControlBarInfo::SaveState(LPCTSTR lpszProfileName, int nIndex)
{
    // The base class writes the platform's values first; if that fails, none of the added values
    // are written.
    if (!CControlBarInfo::SaveState(lpszProfileName, nIndex))
        return FALSE;
    CWinApp* app = AfxGetApp();
    const CString s = BarSection(lpszProfileName, nIndex);
    app->WriteProfileInt(s, u"Style", int(m_dwBarStyle));
    app->WriteProfileInt(s, u"ExStyle", int(m_dwExStyle));
    app->WriteProfileInt(s, u"PrevFloating", m_nPrevFloating);
    // The fraction goes out as decimal text, which LoadState reads back through ParseInt; the
    // value has to stay a string on both sides.
    CString pct;
    pct.Format(u"%d", FractionToMillionths(m_fWidthFraction));
    app->WriteProfileString(s, u"PctWidth", pct);
    app->WriteProfileInt(s, u"MRUFloatCX", m_sizeFloat.cx);
    app->WriteProfileInt(s, u"MRUFloatCY", m_sizeFloat.cy);
    app->WriteProfileInt(s, u"MRUHorzDockCX", m_sizeHorzDock.cx);
    app->WriteProfileInt(s, u"MRUHorzDockCY", m_sizeHorzDock.cy);
    app->WriteProfileInt(s, u"MRUVertDockCX", m_sizeVertDock.cx);
    app->WriteProfileInt(s, u"MRUVertDockCY", m_sizeVertDock.cy);
    app->WriteProfileInt(s, u"MRUDockingState", int(m_dwSavedDockStyle));
    app->WriteProfileInt(s, u"DockingStyle", int(m_dwDockingStyle));
    app->WriteProfileInt(s, u"TypeID", m_nTypeID);
    app->WriteProfileString(s, u"ClassName", m_strClassName);
    app->WriteProfileString(s, u"WindowName", m_strWindowName);
    app->WriteProfileInt(s, u"ResourceID", m_nResourceID);
    // The extension writes into the bar's own section, so deleting that section removes its values
    // too.
    if (m_pExtension != nullptr)
        m_pExtension->SaveToProfile(s);
    return TRUE;
}

// A failed base load does not stop the reading. The remaining fields are still filled, and the
// FALSE kept in m_bLoaded is what makes CXCDockState::LoadState drop the record.
BOOL CXCControlBarInfo::LoadState(LPCTSTR lpszProfileName, int nIndex, CDockState* pDockState)
{
    m_bLoaded = CControlBarInfo::LoadState(lpszProfileName, nIndex, pDockState);
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return m_bLoaded = FALSE;
    const CString s = BarSection(lpszProfileName, nIndex);
    m_dwBarStyle = app->GetProfileInt(s, u"Style", 0);
    m_dwExStyle = app->GetProfileInt(s, u"ExStyle", 0);
    m_nPrevFloating = int(app->GetProfileInt(s, u"PrevFloating", 0));
    m_fWidthFraction = MillionthsToFraction(ParseInt(app->GetProfileString(s, u"PctWidth", u"0")));
    m_sizeFloat = CSize(NonNegativeSize(app->GetProfileInt(s, u"MRUFloatCX", 0)),
                        NonNegativeSize(app->GetProfileInt(s, u"MRUFloatCY", 0)));
    m_sizeHorzDock = CSize(NonNegativeSize(app->GetProfileInt(s, u"MRUHorzDockCX", 0)),
                           NonNegativeSize(app->GetProfileInt(s, u"MRUHorzDockCY", 0)));
    m_sizeVertDock = CSize(NonNegativeSize(app->GetProfileInt(s, u"MRUVertDockCX", 0)),
                           NonNegativeSize(app->GetProfileInt(s, u"MRUVertDockCY", 0)));
    // The field's present value serves as the default here and for the next two, so a section
    // without the entry leaves the field as it was.
    m_dwSavedDockStyle = app->GetProfileInt(s, u"MRUDockingState", int(m_dwSavedDockStyle));
    m_dwDockingStyle = app->GetProfileInt(s, u"DockingStyle", int(m_dwDockingStyle));
    m_nResourceID = int(app->GetProfileInt(s, u"ResourceID", m_nResourceID));
    m_nTypeID = int(app->GetProfileInt(s, u"TypeID", 0));
    m_strClassName = app->GetProfileString(s, u"ClassName", u"");
    m_strWindowName = app->GetProfileString(s, u"WindowName", u"");
    // m_nTypeID must have been read by now, because it chooses the extension. A type without one
    // gives null, which does not count as a failure. The old extension is deleted first so that a
    // second load does not leak it.
    if (m_pFactory != nullptr) {
        delete m_pExtension;
        m_pExtension = m_pFactory->CreateBarInfoExtension(m_nTypeID);
        if (m_pExtension != nullptr && !m_pExtension->LoadFromProfile(s))
            m_bLoaded = FALSE;
    }
    return m_bLoaded;
}

// The archive holds bare values without names, so the loading half must read them in exactly the
// order and types that the storing half writes. A new field needs both halves changed together.
// The class name, window name and resource ID are kept only in the profile form.
void CXCControlBarInfo::Serialize(CArchive& ar, CDockState* pDockState)
{
    const bool scaled = pDockState != nullptr; // version above 1: the dock state scales
    if (ar.IsStoring()) {
        ar << m_nBarID << UINT(m_bVisible) << UINT(m_bFloating) << UINT(m_bHorz) << int(m_pointPos.x)
           << int(m_pointPos.y) << m_nMRUWidth << UINT(m_bDocking);
        // The last dock place is written only when m_bDocking is set. The flag goes out just
        // before it, so the reader knows whether the block follows.
        if (m_bDocking) {
            ar << m_uMRUDockID << int(m_rectMRUDockPos.left) << int(m_rectMRUDockPos.top)
               << int(m_rectMRUDockPos.right) << int(m_rectMRUDockPos.bottom) << UINT(m_dwMRUFloatStyle)
               << int(m_ptMRUFloatPos.x) << int(m_ptMRUFloatPos.y);
        }
        CString pct;
        pct.Format(u"%d", FractionToMillionths(m_fWidthFraction));
        ar << UINT(m_dwBarStyle) << UINT(m_dwExStyle) << m_nPrevFloating;
        ar << pct;
        ar << int(m_sizeFloat.cx) << int(m_sizeFloat.cy) << int(m_sizeHorzDock.cx) << int(m_sizeHorzDock.cy)
           << int(m_sizeVertDock.cx) << int(m_sizeVertDock.cy) << UINT(m_dwSavedDockStyle)
           << UINT(m_dwDockingStyle) << m_nTypeID;
        if (m_pExtension != nullptr)
            m_pExtension->SerializeInfo(ar);
        ar << WORD(m_arrBarID.GetSize());
        for (INT_PTR i = 0; i < m_arrBarID.GetSize(); ++i)
            ar << UINT(m_arrBarID[i]);
        return;
    }
    UINT u = 0;
    int x = 0, y = 0;
    ar >> m_nBarID >> u;
    m_bVisible = u != 0;
    ar >> u;
    m_bFloating = u != 0;
    ar >> u;
    m_bHorz = u != 0;
    ar >> x >> y;
    m_pointPos = CPoint(x, y);
    ar >> m_nMRUWidth >> u;
    m_bDocking = u != 0;
    if (m_bDocking) {
        int l = 0, t = 0, r = 0, b = 0;
        ar >> m_uMRUDockID >> l >> t >> r >> b >> u >> x >> y;
        m_rectMRUDockPos.SetRect(l, t, r, b);
        m_dwMRUFloatStyle = u;
        m_ptMRUFloatPos = CPoint(x, y);
    }
    // Scaling relies on the screen size that CXCDockState::Serialize hands to the state before it
    // reads the first record. With a null state the positions stay as stored.
    if (scaled) {
        pDockState->ScalePoint(m_pointPos);
        pDockState->ScaleRectPos(m_rectMRUDockPos);
        pDockState->ScalePoint(m_ptMRUFloatPos);
    }
    ar >> u;
    m_dwBarStyle = u;
    ar >> u;
    m_dwExStyle = u;
    ar >> m_nPrevFloating;
    CString pct;
    ar >> pct;
    m_fWidthFraction = MillionthsToFraction(ParseInt(pct));
    int w = 0, h = 0;
    ar >> w >> h;
    m_sizeFloat = CSize(std::max(w, 0), std::max(h, 0));
    ar >> w >> h;
    m_sizeHorzDock = CSize(std::max(w, 0), std::max(h, 0));
    ar >> w >> h;
    m_sizeVertDock = CSize(std::max(w, 0), std::max(h, 0));
    ar >> u;
    m_dwSavedDockStyle = u;
    ar >> u;
    m_dwDockingStyle = u;
    ar >> m_nTypeID;
    // Nothing in the archive marks an extension: the type ID just read decides whether one is
    // expected. The loading factory must therefore know the same types as the storing one, or the
    // count below would be read out of the extension's data.
    delete m_pExtension;
    m_pExtension = m_pFactory != nullptr ? m_pFactory->CreateBarInfoExtension(m_nTypeID) : nullptr;
    if (m_pExtension != nullptr)
        m_pExtension->SerializeInfo(ar);
    WORD count = 0;
    ar >> count;
    m_arrBarID.RemoveAll();
    for (WORD i = 0; i < count; ++i) {
        ar >> u;
        m_arrBarID.Add(u);
    }
    // Not stored itself: a record that lists bar IDs is taken for a dock bar's. SetState uses this
    // flag to choose how the record is bound.
    m_bDockBar = count != 0;
    // Reached only when no read has thrown, so the flag stands for a complete record. SetState
    // passes it on to the bar as m_bRestored.
    m_bLoaded = TRUE;
}

IMPLEMENT_SERIAL(CXCDockState, CDockState, 0)

CXCDockState::CXCDockState(CXCToolBarManager* pFactory) : m_pFactory(pFactory) {}

CXCDockState::~CXCDockState() = default;

// LoadState, Serialize and GetState make their records here, and the static_casts of the list's
// entries in this class rely on that. An override may return a derived record.
CXCControlBarInfo* CXCDockState::CreateBarInfo(CXCToolBarManager* pFactory) { return new CXCControlBarInfo(pFactory); }

// Deletes the sections of the previous save before the base class writes the new ones. Going from
// 9 bars to 6 would otherwise leave Bar6 to Bar8 behind, along with values in the reused sections
// that are no longer written. The old count must be read first, since saving replaces it.
void CXCDockState::SaveState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    CString summary;
    summary.Format(u"%s-Summary", lpszProfileName);
    const int old = int(app->GetProfileInt(summary, u"Bars", 0));
    if (HKEY hApp = app->GetAppRegistryKey()) {
        // The count comes from the registry and may be damaged, so kMaxDockBarIds limits the loop;
        // a negative count runs it zero times.
        for (int i = 0; i < old && i < kMaxDockBarIds; ++i)
            RegDeleteKeyW(hApp, BarSection(lpszProfileName, i));
        RegCloseKey(hApp);
    }
    CDockState::SaveState(lpszProfileName);
}

// Clears the list before anything else, so without an application the state ends up empty rather
// than stale. The screen size is set ahead of the loop because each record gets this state to
// scale its positions with.
void CXCDockState::LoadState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    Clear();
    if (app == nullptr)
        return;
    CString summary;
    summary.Format(u"%s-Summary", lpszProfileName);
    const int count = int(app->GetProfileInt(summary, u"Bars", 0));
    CSize size(int(app->GetProfileInt(summary, u"ScreenCX", 0)), int(app->GetProfileInt(summary, u"ScreenCY", 0)));
    SetScreenSize(size);
    for (int i = 0; i < count && i < kMaxDockBarIds; ++i) {
        CXCControlBarInfo* info = CreateBarInfo(m_pFactory);
        // A record that fails is dropped and the others are kept, whereas Serialize gives up the
        // whole list. Once added, the record belongs to the list.
        if (info->LoadState(lpszProfileName, i, this))
            m_arrBarInfo.Add(info);
        else
            delete info;
    }
}

// The archive form is a DWORD version, the screen size, a WORD count and then the records. Version
// 2 is written. When reading, versions 0 and 1 carry no screen size, so their records get a null
// state and are not scaled.
void CXCDockState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << DWORD(2);
        const CSize screen = GetScreenSize();
        ar << int(screen.cx) << int(screen.cy);
        ar << WORD(m_arrBarInfo.GetSize());
        for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i)
            static_cast<CXCControlBarInfo*>(m_arrBarInfo[i])->Serialize(ar, this);
        return;
    }
    Clear();
    try {
        DWORD version = 0;
        ar >> version;
        if (version > 1) {
            int cx = 0, cy = 0;
            ar >> cx >> cy;
            CSize size(cx, cy);
            SetScreenSize(size);
        }
        WORD count = 0;
        ar >> count;
        for (WORD i = 0; i < count; ++i) {
            CXCControlBarInfo* info = CreateBarInfo(m_pFactory);
            // Added before it is read, so that Clear in the handler below also frees a record
            // whose reading throws halfway.
            m_arrBarInfo.Add(info);
            info->Serialize(ar, version > 1 ? this : nullptr);
        }
    } catch (CException*) {
        Clear(); // a damaged state is refused whole
        // Rethrows the same exception object, so whoever catches it finally has to delete it, as
        // ReadBytes does.
        throw;
    }
}

// Wraps the caller's bytes in a memory file without copying them. The const_cast holds because the
// archive is opened for loading only, and the span must stay valid until the call returns.
BOOL CXCDockState::ReadBytes(std::span<const BYTE> bytes)
{
    CMemFile file(const_cast<BYTE*>(bytes.data()), UINT(bytes.size()));
    try {
        CArchive ar(&file, CArchive::load);
        Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        e->Delete();
        Clear();
        return FALSE;
    }
    return TRUE;
}

// The state's own factory wins over the frame's manager. The result is null for a frame of another
// class; GetState then leaves the type IDs alone, and SetState makes no missing bars.
CXCToolBarManager* CXCDockState::FactoryFor(CFrameWnd* pFrame) const
{
    if (m_pFactory != nullptr)
        return m_pFactory;
    auto* pXC = dynamic_cast<CXCMDIFrameWnd*>(pFrame);
    return pXC != nullptr ? pXC->GetToolBarManager() : nullptr;
}

// A null frame returns before Clear, so the old list survives it. Bars that are neither CXCDockBar
// nor CXCControlBar get no record.
BOOL CXCDockState::GetState(CFrameWnd* pFrame)
{
    if (pFrame == nullptr)
        return FALSE;
    Clear();
    CXCToolBarManager* pFactory = FactoryFor(pFrame);
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos != nullptr;) {
        auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
        if (auto* pDock = dynamic_cast<CXCDockBar*>(pBar)) {
            CXCControlBarInfo* info = CreateBarInfo(pFactory);
            pDock->GetBarInfo(info);
            // The dock bar's GetBarInfo comes from the platform, which does not know this added
            // field, so it is filled in here.
            info->m_dwBarStyle = pDock->GetBarStyle();
            m_arrBarInfo.Add(info);
        } else if (auto* pXC = dynamic_cast<CXCControlBar*>(pBar)) {
            CXCControlBarInfo* info = CreateBarInfo(pFactory);
            if (pFactory != nullptr)
                info->m_nTypeID = pFactory->GetBarTypeID(pXC);
            pXC->GetBarInfo(info);
            m_arrBarInfo.Add(info);
        }
    }
    // Floating dock bars live in their floating frames, outside the frame's list.
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        // The loop appends to the list it walks. It still ends, because an appended record belongs
        // to a dock bar, fails the cast to CXCControlBar and adds nothing more.
        auto* info = static_cast<CXCControlBarInfo*>(m_arrBarInfo[i]);
        auto* pXC = dynamic_cast<CXCControlBar*>(info->m_pBar);
        if (pXC == nullptr || pXC->m_pDockBar == nullptr || !pXC->m_pDockBar->m_bFloating)
            continue;
        CXCControlBarInfo* dock = CreateBarInfo(pFactory);
        pXC->m_pDockBar->GetBarInfo(dock);
        // Floating dock bars share this one ID, so SetState cannot look them up by it; it
        // recognises them by the floating and dock bar flags instead.
        dock->m_nBarID = AFX_IDW_DOCKBAR_FLOAT;
        dock->m_bHorz = (pXC->m_pDockBar->GetBarStyle() & CBRS_ORIENT_HORZ) != 0;
        dock->m_dwBarStyle = pXC->m_pDockBar->GetBarStyle();
        m_arrBarInfo.Add(dock);
    }
    return TRUE;
}

// The name comes from stored data, so the class must be creatable and derived from CXCControlBar
// before an object is made; the static_cast below depends on that check.
CWnd* CXCDockState::CreateBarFromInfo(const CString& className, CFrameWnd* pParent, CXCControlBarInfo* pInfo)
{
    CRuntimeClass* pClass = FindRuntimeClass(className);
    if (pClass == nullptr || pClass->m_pfnCreateObject == nullptr || !pClass->IsDerivedFrom(RUNTIME_CLASS(CXCControlBar)))
        return nullptr;
    auto* pBar = static_cast<CXCControlBar*>(pClass->CreateObject());
    if (pBar == nullptr)
        return nullptr;
    // The bar deletes itself once its window is destroyed, so the caller must not delete the
    // pointer returned here.
    pBar->m_bAutoDelete = TRUE;
    if (!pBar->CreateBar(pParent, pInfo->m_strWindowName, pInfo->m_dwBarStyle, pInfo->m_dwExStyle, pInfo->m_nBarID)) {
        delete pBar;
        return nullptr;
    }
    if (m_pCreatedBars != nullptr)
        m_pCreatedBars->AddTail(pBar);
    pBar->SetWindowText(pInfo->m_strWindowName);
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    return pBar;
}

CRuntimeClass* CXCDockState::FindRuntimeClass(const CString& className)
{
    // The framework's own creatable bars, then the classes registered for archives.
    CRuntimeClass* const known[] = {RUNTIME_CLASS(CXCControlBar), RUNTIME_CLASS(CXCCustomToolBar)};
    for (CRuntimeClass* pClass : known)
        if (className == CString(pClass->m_lpszClassName))
            return pClass;
    return CRuntimeClass::FromName(className.GetString());
}

// Works in three passes: bind the records, apply them, then place the floating frames. All the
// binding comes first because a dock bar's record names its bars by ID, and bars made again must
// exist by then.
BOOL CXCDockState::SetState(CFrameWnd* pFrame)
{
    if (pFrame == nullptr)
        return FALSE;
    CXCToolBarManager* pFactory = FactoryFor(pFrame);
    // Bind each record to its bar; a floating dock bar's record gets a new floating frame.
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        auto* info = static_cast<CXCControlBarInfo*>(m_arrBarInfo[i]);
        info->m_pBar = nullptr;
        if (info->m_bFloating && info->m_bDockBar) {
            CMiniDockFrameWnd* pMini = pFrame->CreateFloatingFrame(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
            if (pMini != nullptr) {
                info->m_pBar = pMini->m_pDockBar;
                // Only the two sizing bits are taken from the record; the new dock bar keeps the
                // rest of the style it was created with.
                pMini->m_pDockBar->SetBarStyle(pMini->m_pDockBar->GetBarStyle() |
                                               (info->m_dwBarStyle & (CBRS_SIZE_DYNAMIC | CBRS_SIZE_FIXED)));
            }
        } else {
            info->m_pBar = pFrame->GetControlBar(info->m_nBarID);
            if (info->m_pBar == nullptr && pFactory != nullptr)
                info->m_pBar = pFactory->CreateBarFromInfo(this, pFrame, info);
        }
        if (info->m_pBar == nullptr) {
            // The next record slides into the freed slot, so the index steps back before the loop
            // raises it: removing at 2 gives 1, then 2 again. The later passes can then count on a
            // non-null m_pBar.
            m_arrBarInfo.RemoveAt(i--);
            delete info;
        }
    }
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        auto* info = static_cast<CXCControlBarInfo*>(m_arrBarInfo[i]);
        // m_bRestored becomes TRUE only if the bar accepted the record and the record itself had
        // loaded completely.
        if (auto* pXC = dynamic_cast<CXCControlBar*>(info->m_pBar))
            pXC->m_bRestored = pXC->SetBarInfo(info, pFrame) ? info->m_bLoaded : FALSE;
        else if (auto* pDock = dynamic_cast<CDockBar*>(info->m_pBar))
            pDock->SetBarInfo(info, pFrame);
    }
    for (INT_PTR i = 0; i < m_arrBarInfo.GetSize(); ++i) {
        auto* info = static_cast<CXCControlBarInfo*>(m_arrBarInfo[i]);
        if (auto* pXC = dynamic_cast<CXCControlBar*>(info->m_pBar))
            pXC->SetExStyle(info->m_dwExStyle, FALSE);
        auto* pDock = dynamic_cast<CDockBar*>(info->m_pBar);
        if (pDock != nullptr && pDock->m_bFloating) {
            CWnd* pMini = pDock->GetParent();
            // The saved point is the client corner, and CalcWindowRect turns it into the window
            // corner. The 10 by 10 size has no effect, as only left and top are used under
            // SWP_NOSIZE.
            CRect rect(info->m_pointPos, CSize(10, 10));
            pMini->CalcWindowRect(&rect);
            pMini->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // The previous pass has put the bars in place, so the counts are final. A frame with a
            // visible bar is laid out and then shown, one with only hidden bars stays unshown, and
            // one with no bars is destroyed.
            if (pDock->GetDockedVisibleCount() > 0) {
                static_cast<CFrameWnd*>(pMini)->RecalcLayout();
                pMini->ShowWindow(SW_SHOWNA);
            } else if (pDock->GetDockedCount() == 0) {
                pMini->DestroyWindow();
            }
        }
    }
    pFrame->RecalcLayout();
    return TRUE;
}
