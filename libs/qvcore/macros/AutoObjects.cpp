/*
 * Hands arrays of VARIANTs to automation clients, keeps the objects and interfaces that live until
 * the application ends, and answers script calls about one document window. An enumerator copies
 * elements out and moves its position; a clone shares the array by holding a reference on the
 * enumerator it came from. The delete manager clears or removes an entry before it deletes the
 * object, so a destructor may report back to it. Enumerators and window objects hold an
 * application lock as long as they live.
 */
#include "libs/qvcore/macros/AutoObjects.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/frame/QVChildWnd.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/OleApp.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <new>

// ---- CEnumVariant ----

IMPLEMENT_DYNCREATE(CEnumVariant, CCmdTarget)

BEGIN_INTERFACE_MAP(CEnumVariant, CCmdTarget)
    INTERFACE_PART(CEnumVariant, IID_IEnumVARIANT, EnumVARIANT)
END_INTERFACE_MAP()

QV_IMPLEMENT_PART_IUNKNOWN(CEnumVariant, EnumVARIANT)

CEnumVariant::CEnumVariant() { AfxOleLockApp(); }

// Only an enumerator without a source frees the array. A clone gives back the reference it took in
// Clone instead, so the elements outlive each enumerator that points at them, clones of clones
// included.
CEnumVariant::~CEnumVariant()
{
    if (m_pSource != nullptr) {
        m_pSource->ExternalRelease();
    } else if (m_pElements != nullptr) {
        for (int i = 0; i < m_nCount; ++i)
            VariantClear(&m_pElements[i]);
        delete[] m_pElements;
    }
    AfxOleUnlockApp();
}

// An array set earlier is not freed here, so an owning enumerator must be given its contents once.
void CEnumVariant::SetContents(VARIANT* pElements, int nCount, int nPosition)
{
    m_pElements = pElements;
    m_nCount = nCount;
    m_nPosition = nPosition;
}

HRESULT STDMETHODCALLTYPE CEnumVariant::XEnumVARIANT::Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched)
{
    METHOD_PROLOGUE(CEnumVariant, EnumVARIANT)
    if (pCeltFetched)
        *pCeltFetched = 0;
    // The difference is held at 0 before the cast, since a negative one would become a huge
    // unsigned count. With 5 elements and position 3, Next(4) finds 2 left, copies 2, moves to 5
    // and returns S_FALSE.
    const ULONG left = ULONG(std::max(pThis->m_nCount - pThis->m_nPosition, 0));
    const ULONG n = std::min(celt, left);
    if (celt > 0 && n == 0) {
        if (rgVar)
            VariantInit(&rgVar[0]);
        return S_FALSE;
    }
    if (n > 0 && rgVar == nullptr)
        return E_POINTER;
    // VariantCopy clears its destination first, so the caller's raw memory must be made empty
    // before the copying starts.
    for (ULONG i = 0; i < n; ++i)
        VariantInit(&rgVar[i]);
    for (ULONG i = 0; i < n; ++i)
        if (FAILED(VariantCopy(&rgVar[i], &pThis->m_pElements[pThis->m_nPosition + int(i)]))) {
            // A failed copy takes back the ones before it. The position has not moved and the
            // fetched count is still 0, so the same elements can be asked for again.
            for (ULONG j = 0; j < i; ++j)
                VariantClear(&rgVar[j]);
            return E_OUTOFMEMORY;
        }
    pThis->m_nPosition += int(n);
    if (pCeltFetched)
        *pCeltFetched = n;
    return n == celt ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumVariant::XEnumVARIANT::Skip(ULONG celt)
{
    METHOD_PROLOGUE(CEnumVariant, EnumVARIANT)
    const ULONG left = ULONG(std::max(pThis->m_nCount - pThis->m_nPosition, 0));
    const ULONG n = std::min(celt, left);
    pThis->m_nPosition += int(n);
    return n == celt ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE CEnumVariant::XEnumVARIANT::Reset()
{
    METHOD_PROLOGUE(CEnumVariant, EnumVARIANT)
    pThis->m_nPosition = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE CEnumVariant::XEnumVARIANT::Clone(IEnumVARIANT** ppEnum)
{
    METHOD_PROLOGUE(CEnumVariant, EnumVARIANT)
    if (ppEnum == nullptr)
        return E_POINTER;
    *ppEnum = nullptr;
    auto* clone = new (std::nothrow) CEnumVariant;
    if (clone == nullptr)
        return E_OUTOFMEMORY;
    // The clone starts at the current position and moves on its own from there.
    clone->SetContents(pThis->m_pElements, pThis->m_nCount, pThis->m_nPosition);
    clone->m_pSource = pThis; // keeps the array alive
    pThis->ExternalAddRef();
    *ppEnum = clone->GetEnumInterface(); // the new object's initial reference
    return S_OK;
}

// ---- CQVAutoDeleteManager ----

CQVAutoDeleteManager::CQVAutoDeleteManager() = default;

CQVAutoDeleteManager::~CQVAutoDeleteManager()
{
    // The slot is emptied before the delete, so a destructor that calls OnAutoDelete finds no
    // entry for itself and the list does not shift under the loop. The size is read again each
    // round, which also covers objects added meanwhile.
    for (size_t i = 0; i < m_objects.size(); ++i) {
        CObject* object = m_objects[i];
        m_objects[i] = nullptr;
        delete object;
    }
    for (size_t i = 0; i < m_interfaces.size(); ++i) {
        IUnknown* unknown = m_interfaces[i];
        m_interfaces[i] = nullptr;
        if (unknown)
            unknown->Release();
    }
}

void CQVAutoDeleteManager::AddObject(CObject* pObject)
{
    if (FindObject(pObject) < 0)
        m_objects.push_back(pObject);
}

void CQVAutoDeleteManager::OnAutoDelete(CObject* pObject)
{
    const int i = FindObject(pObject);
    if (i >= 0)
        m_objects.erase(m_objects.begin() + i);
}

// An object that is not listed is left alone, not deleted.
void CQVAutoDeleteManager::ForseDelete(CObject* pObject)
{
    const int i = FindObject(pObject);
    if (i < 0)
        return;
    m_objects.erase(m_objects.begin() + i);
    delete pObject;
}

int CQVAutoDeleteManager::FindObject(CObject* pObject) const
{
    auto it = std::find(m_objects.begin(), m_objects.end(), pObject);
    return it == m_objects.end() ? -1 : int(it - m_objects.begin());
}

// Unlike AddObject this does not look for duplicates: an interface added twice must bring two
// references, as it is released twice.
void CQVAutoDeleteManager::AddInterface(IUnknown* pUnknown) { m_interfaces.push_back(pUnknown); }

namespace {
// The object's identity: its IUnknown (no reference kept); null when it gives none.
IUnknown* Identity(IUnknown* p)
{
    if (p == nullptr)
        return nullptr;
    IUnknown* unknown = nullptr;
    if (FAILED(p->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown))) || unknown == nullptr)
        return nullptr;
    // The pointer serves for comparison only, and the caller's own reference keeps the object
    // alive.
    unknown->Release();
    return unknown;
}
} // namespace

int CQVAutoDeleteManager::FindInterface(IUnknown* pUnknown) const
{
    // COM gives one IUnknown pointer for each object, so two different interfaces of the same
    // object match. A null argument matches a null entry, not an entry that yields no identity.
    IUnknown* wanted = Identity(pUnknown);
    for (size_t i = 0; i < m_interfaces.size(); ++i)
        if (Identity(m_interfaces[i]) == wanted && (wanted != nullptr || m_interfaces[i] == nullptr))
            return int(i);
    return -1;
}

int CQVAutoDeleteManager::RemoveInterface(IUnknown* pUnknown)
{
    const int i = FindInterface(pUnknown);
    if (i < 0)
        return 0;
    // The entry goes without a Release, so the reference it held is not given up here.
    m_interfaces.erase(m_interfaces.begin() + i);
    return 1;
}

CQVAutoDeleteManager* GetAppAutoDeleteManager()
{
    CQVApp* app = QVGetApp();
    return app ? app->GetAutoDeleteManager() : nullptr;
}

// ---- CQVAutoWindow ----

IMPLEMENT_DYNCREATE(CQVAutoWindow, CCmdTarget)

BEGIN_DISPATCH_MAP(CQVAutoWindow, CCmdTarget)
    DISP_PROPERTY_EX_ID(CQVAutoWindow, "TestString", 1, GetTestString, SetTestString, VT_BSTR)
    DISP_FUNCTION_ID(CQVAutoWindow, "WindowTestMethod", 2, WindowTestMethod, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

CQVAutoWindow::CQVAutoWindow()
{
    EnableAutomation();
    AfxOleLockApp();
}

CQVAutoWindow::CQVAutoWindow(CQVChildWnd* pWindow) : m_strText(u"WindowTestString"), m_pWindow(pWindow)
{
    EnableAutomation();
    AfxOleLockApp();
}

CQVAutoWindow::~CQVAutoWindow() { AfxOleUnlockApp(); }

void CQVAutoWindow::OnFinalRelease() { delete this; }

// The stored text is only the prefix: with the caption "Sales" a new object returns
// "WindowTestString : Sales". Without a live window the result is a null BSTR.
BSTR CQVAutoWindow::GetTestString()
{
    if (m_pWindow == nullptr || m_pWindow->m_hWnd == nullptr)
        return nullptr;
    CString caption;
    m_pWindow->GetWindowText(caption);
    CString text;
    text.Format(u"%s : %s", m_strText.GetString(), caption.GetString());
    return text.AllocSysString();
}

void CQVAutoWindow::SetTestString(LPCTSTR lpszText) { m_strText = lpszText ? lpszText : u""; }

BSTR CQVAutoWindow::WindowTestMethod() { return CString(u"CQVAutoWindow::WindowTestMethod()").AllocSysString(); }
