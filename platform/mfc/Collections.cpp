#include "platform/mfc/Array.h"
#include "platform/mfc/List.h"
#include "platform/mfc/Map.h"

IMPLEMENT_SERIAL(CObArray, CObject, 0)
CObArray::CObArray() = default;
CObArray::~CObArray() = default;
void CObArray::Serialize(CArchive& ar) { CArray<CObject*, CObject*>::Serialize(ar); }

IMPLEMENT_DYNAMIC(CPtrArray, CObject)
CPtrArray::CPtrArray() = default;
CPtrArray::~CPtrArray() = default;

IMPLEMENT_SERIAL(CByteArray, CObject, 0)
CByteArray::CByteArray() = default;
CByteArray::~CByteArray() = default;
void CByteArray::Serialize(CArchive& ar) { CArray<BYTE, BYTE>::Serialize(ar); }

IMPLEMENT_SERIAL(CWordArray, CObject, 0)
CWordArray::CWordArray() = default;
CWordArray::~CWordArray() = default;
void CWordArray::Serialize(CArchive& ar) { CArray<WORD, WORD>::Serialize(ar); }

IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
CDWordArray::CDWordArray() = default;
CDWordArray::~CDWordArray() = default;
void CDWordArray::Serialize(CArchive& ar) { CArray<DWORD, DWORD>::Serialize(ar); }

IMPLEMENT_DYNAMIC(CUIntArray, CObject)
CUIntArray::CUIntArray() = default;
CUIntArray::~CUIntArray() = default;

IMPLEMENT_SERIAL(CStringArray, CObject, 0)
CStringArray::CStringArray() = default;
CStringArray::~CStringArray() = default;
void CStringArray::Serialize(CArchive& ar) { CArray<CString, LPCTSTR>::Serialize(ar); }

IMPLEMENT_SERIAL(CObList, CObject, 0)
CObList::CObList(INT_PTR nBlockSize) : CList(nBlockSize) {}
CObList::~CObList() = default;
void CObList::Serialize(CArchive& ar) { CList<CObject*, CObject*>::Serialize(ar); }

IMPLEMENT_DYNAMIC(CPtrList, CObject)
CPtrList::CPtrList(INT_PTR nBlockSize) : CList(nBlockSize) {}
CPtrList::~CPtrList() = default;

IMPLEMENT_SERIAL(CStringList, CObject, 0)
CStringList::CStringList(INT_PTR nBlockSize) : CList(nBlockSize) {}
CStringList::~CStringList() = default;
void CStringList::Serialize(CArchive& ar) { CList<CString, LPCTSTR>::Serialize(ar); }

IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
CMapWordToPtr::CMapWordToPtr(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapWordToPtr::~CMapWordToPtr() = default;

IMPLEMENT_DYNAMIC(CMapPtrToWord, CObject)
CMapPtrToWord::CMapPtrToWord(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapPtrToWord::~CMapPtrToWord() = default;

IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
CMapPtrToPtr::CMapPtrToPtr(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapPtrToPtr::~CMapPtrToPtr() = default;

IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
CMapStringToPtr::CMapStringToPtr(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapStringToPtr::~CMapStringToPtr() = default;

IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)
CMapWordToOb::CMapWordToOb(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapWordToOb::~CMapWordToOb() = default;
void CMapWordToOb::Serialize(CArchive& ar) { CMap<WORD, WORD, CObject*, CObject*>::Serialize(ar); }

IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
CMapStringToOb::CMapStringToOb(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapStringToOb::~CMapStringToOb() = default;
void CMapStringToOb::Serialize(CArchive& ar) { CMap<CString, LPCTSTR, CObject*, CObject*>::Serialize(ar); }

IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
CMapStringToString::CMapStringToString(INT_PTR nBlockSize) : CMap(nBlockSize) {}
CMapStringToString::~CMapStringToString() = default;
void CMapStringToString::Serialize(CArchive& ar) { CMap<CString, LPCTSTR, CString, LPCTSTR>::Serialize(ar); }
