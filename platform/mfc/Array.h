// CArray and the typed and named arrays of MFC. An index out of range throws
// CInvalidArgException. The arrays of object or plain pointers do not own what they point to.
#pragma once

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

// Elements as MFC serialises them: strings through the string operators, objects as object
// references, plain values as their bytes. Specialise it for other element types.
template <class TYPE>
void AFXAPI SerializeElements(CArchive& ar, TYPE* pElements, INT_PTR nCount)
{
    // Each string goes through its stream operator, which gives it its own length prefix; its
    // object bytes would only hold a pointer to the text.
    if constexpr (std::is_same_v<TYPE, CStringW> || std::is_same_v<TYPE, CStringA>) {
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar << pElements[i];
            else
                ar >> pElements[i];
        }
    } else if constexpr (std::is_pointer_v<TYPE> &&
                         std::is_base_of_v<CObject, std::remove_cv_t<std::remove_pointer_t<TYPE>>>) {
        // Elements pass as object references, so an object held at two places in the array is
        // stored once, then by index, and both places point to one object again after loading.
        for (INT_PTR i = 0; i < nCount; ++i) {
            if (ar.IsStoring())
                ar.WriteObject(pElements[i]);
            else
                pElements[i] = static_cast<TYPE>(ar.ReadObject(nullptr));
        }
    } else {
        // Raw bytes are a valid copy only of trivially copyable types, so a type that manages
        // storage stops the build here until it has a specialisation.
        static_assert(std::is_trivially_copyable_v<TYPE>, "SerializeElements needs a specialisation for this type");
        if (ar.IsStoring()) {
            ar.Write(pElements, UINT(size_t(nCount) * sizeof(TYPE)));
        } else {
            // Read may return fewer bytes without throwing; EnsureRead turns a short block into an
            // exception instead of leaving part of the elements unset.
            ar.EnsureRead(pElements, UINT(size_t(nCount) * sizeof(TYPE)));
        }
    }
}

template <class TYPE>
BOOL AFXAPI CompareElements(const TYPE* pElement1, const TYPE* pElement2)
{
    // Uses the type's own ==, so pointer elements compare by address; a type without that operator
    // needs a specialisation.
    return *pElement1 == *pElement2;
}

namespace qvmfc {
// Loads nCount elements in pieces, so that a damaged count fails at the end of the data
// instead of allocating for elements that are not there.
template <class Grow, class Load>
void LoadInPieces(DWORD_PTR nCount, Grow grow, Load load)
{
    // Counted in elements, not bytes.
    constexpr DWORD_PTR kPiece = 4096;
    // For nCount 10000 the pieces are 4096, 4096 and 1808, and grow sees the totals 4096, 8192 and
    // 10000. A count of 0 calls neither function.
    for (DWORD_PTR done = 0; done < nCount;) {
        DWORD_PTR n = std::min(kPiece, nCount - done);
        // Must come before load, which writes into the elements just added. If load throws, the
        // earlier pieces stay in the container.
        grow(done + n);
        load(done, n);
        done += n;
    }
}
} // namespace qvmfc

// A std::vector behind the MFC array interface. ARG_TYPE is how an element is passed in: a const
// reference by default, a plain value in the pointer and number arrays below.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    CArray() = default;
    ~CArray() override = default;

    INT_PTR GetSize() const { return INT_PTR(m_data.size()); }
    INT_PTR GetCount() const { return INT_PTR(m_data.size()); }
    BOOL IsEmpty() const { return m_data.empty(); }
    // An empty array answers -1, so a loop that runs while i <= GetUpperBound() does no pass.
    INT_PTR GetUpperBound() const { return INT_PTR(m_data.size()) - 1; }
    // New elements are value-initialised (zero for plain types).
    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1)
    {
        if (nNewSize < 0)
            AfxThrowInvalidArgException();
        if (nGrowBy >= 0)
            m_nGrowBy = nGrowBy;
        // Shrinking destroys the tail elements, and growth may move the storage, so pointers and
        // references taken earlier must not be kept across this call.
        m_data.resize(size_t(nNewSize));
    }
    void FreeExtra() { m_data.shrink_to_fit(); }
    // Keeps the capacity for reuse; FreeExtra afterwards asks the vector to give it back.
    void RemoveAll() { m_data.clear(); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_data[Check(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_data[Check(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_data[Check(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_data[Check(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_data[Check(nIndex)]; }
    // Null for an empty array, so a caller can test the pointer instead of the size.
    const TYPE* GetData() const { return m_data.empty() ? nullptr : m_data.data(); }
    TYPE* GetData() { return m_data.empty() ? nullptr : m_data.data(); }

    // With 2 elements, SetAtGrow(5, x) makes the size 6: elements 2 to 4 are value-initialised and
    // 5 is x. SetAt throws for the same index.
    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
    {
        if (nIndex < 0)
            AfxThrowInvalidArgException();
        if (size_t(nIndex) >= m_data.size()) {
            TYPE copy(newElement); // newElement may live in this array
            m_data.resize(size_t(nIndex) + 1);
            m_data[size_t(nIndex)] = std::move(copy);
        } else {
            m_data[size_t(nIndex)] = newElement;
        }
    }
    INT_PTR Add(ARG_TYPE newElement)
    {
        // Taken before the vector can reallocate, as newElement may refer into this array. It also
        // converts ARG_TYPE to TYPE, such as LPCTSTR to CString.
        TYPE copy(newElement);
        m_data.push_back(std::move(copy));
        return INT_PTR(m_data.size()) - 1;
    }
    INT_PTR Append(const CArray& src)
    {
        // The old size is also the index of the first appended element, which is what the caller
        // gets.
        INT_PTR old = GetSize();
        // src may be this array, and a vector must not insert a range of its own elements.
        std::vector<TYPE> copy(src.m_data);
        m_data.insert(m_data.end(), copy.begin(), copy.end());
        return old;
    }
    void Copy(const CArray& src)
    {
        if (&src != this)
            m_data = src.m_data;
    }

    const TYPE& operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }

    // An index past the end grows the array first.
    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1)
    {
        // A count of 0 throws here, while RemoveAt accepts it and removes nothing.
        if (nIndex < 0 || nCount <= 0)
            AfxThrowInvalidArgException();
        // newElement may refer into this array, and the resize below could leave that reference
        // dangling.
        TYPE copy(newElement);
        // Inserting one element at 5 into an array of 2 first pads it to 5, then puts the new one
        // at index 5, for a size of 6.
        if (size_t(nIndex) >= m_data.size())
            m_data.resize(size_t(nIndex));
        m_data.insert(m_data.begin() + nIndex, size_t(nCount), copy);
    }
    void InsertAt(INT_PTR nStartIndex, const CArray* pNewArray)
    {
        if (!pNewArray || nStartIndex < 0)
            AfxThrowInvalidArgException();
        // Returns before the padding, so an empty source never changes the size, even with an
        // index past the end.
        if (pNewArray->IsEmpty())
            return;
        // Lets an array be inserted into itself.
        std::vector<TYPE> copy(pNewArray->m_data);
        if (size_t(nStartIndex) >= m_data.size())
            m_data.resize(size_t(nStartIndex));
        m_data.insert(m_data.begin() + nStartIndex, copy.begin(), copy.end());
    }
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1)
    {
        // The range may end exactly at the size: with 5 elements, RemoveAt(3, 2) is accepted and
        // RemoveAt(3, 3) throws.
        if (nIndex < 0 || nCount < 0 || size_t(nIndex) + size_t(nCount) > m_data.size())
            AfxThrowInvalidArgException();
        m_data.erase(m_data.begin() + nIndex, m_data.begin() + nIndex + nCount);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_data.size()));
            SerializeElements<TYPE>(ar, GetData(), GetSize());
        } else {
            DWORD_PTR n = ar.ReadCount();
            // Loading replaces the old contents. They are gone even when a later read throws.
            m_data.clear();
            qvmfc::LoadInPieces(
                n, [&](DWORD_PTR size) { m_data.resize(size_t(size)); },
                [&](DWORD_PTR from, DWORD_PTR count) {
                    // data() is asked for again for each piece, because the resize before it may
                    // have moved the storage.
                    SerializeElements<TYPE>(ar, m_data.data() + from, INT_PTR(count));
                });
        }
    }

    // Range-for over the elements.
    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

protected:
    // The bounds test behind GetAt, SetAt, ElementAt and both index operators. The valid range is
    // 0 to size - 1, so an empty array has no valid index.
    size_t Check(INT_PTR nIndex) const
    {
        if (nIndex < 0 || size_t(nIndex) >= m_data.size())
            AfxThrowInvalidArgException();
        return size_t(nIndex);
    }

    std::vector<TYPE> m_data;
    INT_PTR m_nGrowBy = -1;
};

class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
public:
    CObArray();
    ~CObArray() override;
    void Serialize(CArchive& ar) override;
};

// DECLARE_DYNAMIC gives run-time class information without creation from an archive; plain
// addresses mean nothing to another process.
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray();
    ~CPtrArray() override;
};

class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
public:
    CByteArray();
    ~CByteArray() override;
    void Serialize(CArchive& ar) override;
};

class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
public:
    CWordArray();
    ~CWordArray() override;
    void Serialize(CArchive& ar) override;
};

class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
public:
    CDWordArray();
    ~CDWordArray() override;
    void Serialize(CArchive& ar) override;
};

class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
public:
    CUIntArray();
    ~CUIntArray() override;
};

// Elements are passed as LPCTSTR, and a null pointer is stored as an empty string.
class CStringArray : public CArray<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringArray)
public:
    CStringArray();
    ~CStringArray() override;
    void Serialize(CArchive& ar) override;
    INT_PTR Add(LPCTSTR newElement) { return CArray::Add(newElement); }
    INT_PTR Add(const CString& newElement) { return CArray::Add(newElement.GetString()); }
};

// An array of TYPE pointers over CObArray or CPtrArray.
template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
public:
    using Base = BASE_CLASS;

    TYPE GetAt(INT_PTR nIndex) const { return static_cast<TYPE>(Base::GetAt(nIndex)); }
    // Gives the slot itself under the derived pointer type, so an assignment through it changes
    // the array. TYPE must have the same pointer value as the base element: with CObArray, CObject
    // has to sit at the start of the class.
    TYPE& ElementAt(INT_PTR nIndex) { return reinterpret_cast<TYPE&>(Base::ElementAt(nIndex)); }
    void SetAt(INT_PTR nIndex, TYPE ptr) { Base::SetAt(nIndex, ptr); }
    void SetAtGrow(INT_PTR nIndex, TYPE newElement) { Base::SetAtGrow(nIndex, newElement); }
    INT_PTR Add(TYPE newElement) { return Base::Add(newElement); }
    INT_PTR Append(const CTypedPtrArray& src) { return Base::Append(src); }
    void Copy(const CTypedPtrArray& src) { Base::Copy(src); }
    void InsertAt(INT_PTR nIndex, TYPE newElement, INT_PTR nCount = 1) { Base::InsertAt(nIndex, newElement, nCount); }
    void InsertAt(INT_PTR nStartIndex, CTypedPtrArray* pNewArray) { Base::InsertAt(nStartIndex, pNewArray); }
    // The const form returns a copy of the pointer; the other form returns the slot, which can be
    // assigned to.
    TYPE operator[](INT_PTR nIndex) const { return GetAt(nIndex); }
    TYPE& operator[](INT_PTR nIndex) { return ElementAt(nIndex); }
    TYPE* GetData() { return reinterpret_cast<TYPE*>(Base::GetData()); }
    const TYPE* GetData() const { return reinterpret_cast<const TYPE*>(Base::GetData()); }
};
