/*
 * Implements the run-time class records behind CObject: type tests walk the chain of base classes,
 * while lookup by name walks a separate list of registered classes guarded by one mutex. Archives
 * store a class as schema, name length and name, and loading leads back through that list, so a
 * class must be registered before it can be read. The assertion and trace helpers at the end
 * report on standard error and let the program go on.
 */
#include "platform/mfc/Afx.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/Utf.h"
#include "platform/win/WFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

// The root of every base chain: its null base class ends the walk in IsDerivedFrom.
CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, nullptr, nullptr, nullptr, nullptr};

namespace {

// The classes registered by AfxClassInit, newest first.
std::mutex g_classLock;
// The records are linked through their own m_pNextClass, so registering allocates nothing. Both
// the lock and this pointer are initialised before any constructor of a static object runs, which
// lets AFX_CLASSINIT objects in other source files register at load time.
CRuntimeClass* g_firstClass = nullptr;

// Counts the terminating null, so the longest name that can be stored is 63 bytes.
constexpr size_t kMaxClassName = 64;

} // namespace

void AFXAPI AfxClassInit(CRuntimeClass* pNewClass)
{
    if (!pNewClass)
        return;
    std::lock_guard<std::mutex> lock(g_classLock);
    // Linking a record a second time would corrupt the list: if it were the newest, it would point
    // to itself and the searches would not end.
    for (CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
        if (c == pNewClass)
            return;
    pNewClass->m_pNextClass = g_firstClass;
    g_firstClass = pNewClass;
}

void AFXAPI AfxClassTerm(CRuntimeClass* pClass)
{
    std::lock_guard<std::mutex> lock(g_classLock);
    // Walks the links rather than the records, so the first entry is removed in the same way as a
    // later one. A class that is not listed changes nothing.
    for (CRuntimeClass** link = &g_firstClass; *link; link = &(*link)->m_pNextClass)
        if (*link == pClass) {
            *link = pClass->m_pNextClass;
            pClass->m_pNextClass = nullptr;
            return;
        }
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    // Running out of memory becomes null whether it is reported as bad_alloc or as an MFC
    // exception, which is thrown by pointer and has to be deleted. Other exceptions pass through
    // to the caller.
    try {
        return m_pfnCreateObject();
    } catch (std::bad_alloc&) {
        return nullptr;
    } catch (CMemoryException* e) {
        e->Delete();
        return nullptr;
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // The walk starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == pBaseClass)
            return TRUE;
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_classLock);
    // Newest first: of two classes with the same name, the one registered last is found.
    for (CRuntimeClass* c = g_firstClass; c; c = c->m_pNextClass)
        if (std::strcmp(c->m_lpszClassName, lpszClassName) == 0)
            return c;
    return nullptr;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR lpszClassName)
{
    if (!lpszClassName)
        return nullptr;
    return FromName(qvwin::ToUtf8(lpszClassName).c_str());
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName)
{
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR lpszClassName)
{
    CRuntimeClass* c = FromName(lpszClassName);
    return c ? c->CreateObject() : nullptr;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    size_t len = std::strlen(m_lpszClassName);
    // Checked before anything is written, with the same limit Load applies, so a name that could
    // not be read back is never stored.
    if (len >= kMaxClassName)
        AfxThrowArchiveException(CArchiveException::badClass, ar.m_strFileName);
    // The schema is cut to 16 bits, which drops the VERSIONABLE_SCHEMA flag: 0x80000003 is stored
    // as 3. The name follows without a terminating null.
    ar << WORD(m_wSchema) << WORD(len);
    ar.Write(m_lpszClassName, UINT(len));
}

CRuntimeClass* PASCAL CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD schema = 0, len = 0;
    ar >> schema >> len;
    if (pwSchemaNum)
        *pwSchemaNum = schema;
    // Keeps room for the null: a length of 63 fills name[0] to name[62]. On a longer one the
    // archive is left just after the length.
    if (len >= kMaxClassName)
        return nullptr;
    char name[kMaxClassName] = {};
    ar.EnsureRead(name, len);
    name[len] = 0;
    if (std::strlen(name) != len) // an embedded null is not a class name
        return nullptr;
    return FromName(name);
}

// ---- CObject ----

CObject::~CObject() = default;

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

// GetRuntimeClass is virtual, so the object's actual class decides. A class without a DECLARE_
// macro counts as its nearest base that has one.
BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CObject* AFXAPI AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    // A wrong class is only reported, and only in debug builds; the pointer is returned either
    // way. DYNAMIC_DOWNCAST is the one that gives null.
    ASSERT(!pObject || pObject->IsKindOf(pClass));
    (void)pClass;
    return pObject;
}

CObject* AFXAPI AfxReadObjectOfClass(CArchive& ar, const CRuntimeClass* pClass) { return ar.ReadObject(pClass); }

// ---- debug aids ----

BOOL AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine)
{
    std::fprintf(stderr, "Assertion failed: %s(%d)\n", lpszFileName ? lpszFileName : "?", nLine);
    return FALSE;
}

void AFXAPI AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine)
{
    // A null object is reported and goes no further, since AssertValid is a virtual call.
    if (!pOb) {
        AfxAssertFailedLine(lpszFileName, nLine);
        return;
    }
    pOb->AssertValid();
}

void AFX_CDECL AfxTrace(LPCWSTR lpszFormat, ...)
{
    if (!std::getenv("QV_TRACE"))
        return;
    va_list args;
    va_start(args, lpszFormat);
    std::u16string text = qvwin::FormatV(lpszFormat, args);
    va_end(args);
    // The finished text is written with fputs, so a percent sign in it is not taken for a format
    // again.
    std::fputs(qvwin::ToUtf8(text).c_str(), stderr);
}

void AFX_CDECL AfxTrace(LPCSTR lpszFormat, ...)
{
    if (!std::getenv("QV_TRACE"))
        return;
    va_list args;
    va_start(args, lpszFormat);
    std::string text = qvwin::FormatVA(lpszFormat, args);
    va_end(args);
    std::fputs(text.c_str(), stderr);
}
