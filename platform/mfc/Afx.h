// CObject and its run-time class information: dynamic creation, serialisation by class name
// and schema, and the debug aids (ASSERT, VERIFY, TRACE, ASSERT_VALID).
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#ifndef _T
#define _T(x) u##x
#endif
#ifndef _TEXT
#define _TEXT(x) u##x
#endif

#define AFXAPI
#define AFX_CDECL
#define PASCAL
#define AFX_INLINE inline
#define AFX_EXT_CLASS
#define AFX_EXT_API
#define AFX_EXT_DATA
#define AFX_DATA
#define AFX_CORE_DATA
#define AFX_NOVTABLE
#define DEBUG_NEW new

// Schema flag: the class reads every stored version itself (CArchive::GetObjectSchema).
#define VERSIONABLE_SCHEMA (0x80000000)

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;                     // 0xFFFF: not serialisable
    CObject* (*m_pfnCreateObject)();    // null: not dynamically creatable
    CRuntimeClass* m_pBaseClass;
    CRuntimeClass* m_pNextClass;        // the list of registered classes (AfxClassInit)
    const void* m_pClassInit;

    // Null when the class is not dynamically creatable or out of memory.
    CObject* CreateObject();
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    CRuntimeClass* GetBaseClass() const { return m_pBaseClass; }

    // A registered class by exact (case-sensitive) name; null when none is registered.
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    // A new object of a registered class by name; null when unknown or not creatable.
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);

    // The class reference as an archive stores it: schema and name.
    void Store(CArchive& ar) const;
    // Reads a stored reference and finds the class; null (and *pwSchemaNum set) when unknown.
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
};

// Adds a class to the list searched by FromName (IMPLEMENT_SERIAL does it at load time).
void AFXAPI AfxClassInit(CRuntimeClass* pNewClass);
// Takes a class off that list again (a module being unloaded).
void AFXAPI AfxClassTerm(CRuntimeClass* pClass);

struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) { AfxClassInit(pNewClass); }
    ~AFX_CLASSINIT() { AfxClassTerm(m_pClass); }
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
    CRuntimeClass* m_pClass;
};

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = 0;

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;

    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    static CRuntimeClass classCObject;

protected:
    CObject() = default;

public:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)                      \
public:                                                  \
    static CRuntimeClass class##class_name;              \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* PASCAL CreateObject();

#define DECLARE_SERIAL(class_name)   \
    DECLARE_DYNCREATE(class_name)    \
    friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew, class_init)          \
    CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), wSchema, \
                                                   pfnNew, RUNTIME_CLASS(base_class_name), nullptr,   \
                                                   class_init};                                   \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                 \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject, nullptr)

CObject* AFXAPI AfxReadObjectOfClass(CArchive& ar, const CRuntimeClass* pClass);

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                       \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }                             \
    extern AFX_CLASSINIT _init_##class_name;                                                          \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject,            \
                           &_init_##class_name)                                                       \
    AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                                      \
    CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb)                                       \
    {                                                                                                 \
        pOb = static_cast<class_name*>(AfxReadObjectOfClass(ar, RUNTIME_CLASS(class_name)));         \
        return ar;                                                                                    \
    }

#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(AfxStaticDownCast(RUNTIME_CLASS(class_name), object)))
#define DYNAMIC_DOWNCAST(class_name, object) (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))
// Null when the object is null or not of the class.
CObject* AFXAPI AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);
CObject* AFXAPI AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject);

// ---- debug aids ----
// A failed assertion is reported on standard error with file and line; the program goes on,
// as after "Ignore" in MFC's assertion box.
BOOL AFXAPI AfxAssertFailedLine(LPCSTR lpszFileName, int nLine);
void AFXAPI AfxAssertValidObject(const CObject* pOb, LPCSTR lpszFileName, int nLine);
// Debug output on standard error when the environment variable QV_TRACE is set.
void AFX_CDECL AfxTrace(LPCWSTR lpszFormat, ...);
void AFX_CDECL AfxTrace(LPCSTR lpszFormat, ...);

#ifdef NDEBUG
#define ASSERT(f) ((void)0)
#define VERIFY(f) ((void)(f))
#define ASSERT_VALID(pOb) ((void)0)
#define TRACE(...) ((void)0)
#define DEBUG_ONLY(f) ((void)0)
#else
#define ASSERT(f) ((void)((f) || AfxAssertFailedLine(__FILE__, __LINE__)))
#define VERIFY(f) ASSERT(f)
#define ASSERT_VALID(pOb) (AfxAssertValidObject((pOb), __FILE__, __LINE__))
#define TRACE(...) AfxTrace(__VA_ARGS__)
#define DEBUG_ONLY(f) (f)
#endif
#define ASSERT_KINDOF(class_name, object) ASSERT((object)->IsKindOf(RUNTIME_CLASS(class_name)))
#define TRACE0(sz) TRACE(sz)
#define TRACE1(sz, p1) TRACE(sz, p1)
#define TRACE2(sz, p1, p2) TRACE(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) TRACE(sz, p1, p2, p3)
#define UNUSED(x) (void)(x)
#define UNUSED_ALWAYS(x) (void)(x)
