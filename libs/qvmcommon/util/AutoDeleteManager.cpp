/*
 * Keeps objects and COM references in two arrays until the static manager is destroyed and
 * disposes of them. An entry can leave earlier: OnAutoDelete and RemoveInterface give up
 * responsibility for it, while ForseDelete destroys the object at once.
 */
#include "libs/qvmcommon/util/AutoDeleteManager.h"

#include "platform/com/Unknwn.h"

namespace {
// Constructed when the library loads, destroyed when it unloads.
CMFAutoDeleteManager g_manager;
} // namespace

CMFAutoDeleteManager::CMFAutoDeleteManager() = default;

CMFAutoDeleteManager::~CMFAutoDeleteManager()
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
        delete m_objects.GetAt(i);
    m_objects.RemoveAll();
    for (INT_PTR i = 0; i < m_interfaces.GetSize(); ++i)
        static_cast<IUnknown*>(m_interfaces.GetAt(i))->Release();
    m_interfaces.RemoveAll();
}

CMFAutoDeleteManager& CMFAutoDeleteManager::GetTheMFAutoDeleteManager() { return g_manager; }

INT_PTR CMFAutoDeleteManager::FindObject(CObject* pObject) const
{
    for (INT_PTR i = 0; i < m_objects.GetSize(); ++i)
        if (m_objects.GetAt(i) == pObject)
            return i;
    return -1;
}

void CMFAutoDeleteManager::AddObject(CObject* pObject)
{
    if (pObject && FindObject(pObject) < 0)
        m_objects.Add(pObject);
}

// An object destroyed elsewhere has to be taken out here, or the manager's destructor would delete
// it a second time.
void CMFAutoDeleteManager::OnAutoDelete(CObject* pObject)
{
    INT_PTR i = FindObject(pObject);
    if (i >= 0)
        m_objects.RemoveAt(i);
}

void CMFAutoDeleteManager::ForseDelete(CObject* pObject)
{
    INT_PTR i = FindObject(pObject);
    if (i < 0)
        return;
    // Taken out before the delete, so a call to OnAutoDelete from the object's destructor finds no
    // entry left.
    m_objects.RemoveAt(i);
    delete pObject;
}

void CMFAutoDeleteManager::AddInterface(IUnknown* pUnknown)
{
    if (pUnknown)
        m_interfaces.Add(pUnknown);
}

// One COM object may hand out different pointers for its interfaces, so both sides are compared by
// their IID_IUnknown pointer, which COM keeps constant per object.
INT_PTR CMFAutoDeleteManager::FindInterface(IUnknown* pUnknown) const
{
    if (!pUnknown)
        return -1;
    IUnknown* identity = nullptr;
    if (FAILED(pUnknown->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
        return -1;
    INT_PTR found = -1;
    for (INT_PTR i = 0; i < m_interfaces.GetSize() && found < 0; ++i) {
        auto* held = static_cast<IUnknown*>(m_interfaces.GetAt(i));
        IUnknown* other = nullptr;
        if (SUCCEEDED(held->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&other)))) {
            if (other == identity)
                found = i;
            other->Release();
        }
    }
    identity->Release();
    return found;
}

BOOL CMFAutoDeleteManager::RemoveInterface(IUnknown* pUnknown)
{
    INT_PTR i = FindInterface(pUnknown);
    if (i < 0)
        return FALSE;
    // The reference the array held is now the caller's to release; an object added twice keeps its
    // second entry.
    m_interfaces.RemoveAt(i);
    return TRUE;
}
