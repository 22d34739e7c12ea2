// CMap and the named maps of MFC: a hash table of chained buckets (17 unless InitHashTable says
// otherwise) that never rehashes. Iteration with GetStartPosition/GetNextAssoc visits the
// buckets in order and each bucket newest first, as MFC does; the order is otherwise not
// promised. Maps of object or plain pointers do not own what they point to.
#pragma once

#include "platform/mfc/Array.h"

#include <memory>

// The hash of a key; specialise it for other key types.
template <class ARG_KEY>
UINT AFXAPI HashKey(ARG_KEY key)
{
    using K = std::remove_cv_t<std::remove_reference_t<ARG_KEY>>;
    static_assert(std::is_integral_v<K> || std::is_pointer_v<K> || std::is_enum_v<K>,
                  "HashKey needs a specialisation for this key type");
    if constexpr (std::is_pointer_v<K>)
        return UINT(UINT_PTR(key) >> 4);
    else
        return UINT(ULONGLONG(key) >> 4);
}

namespace qvmfc {
template <class T>
UINT HashText(const T* key)
{
    UINT nHash = 0;
    if (key)
        for (; *key; ++key)
            nHash = (nHash << 5) + nHash + UINT(std::make_unsigned_t<T>(*key));
    return nHash;
}
} // namespace qvmfc

template <>
inline UINT AFXAPI HashKey<LPCWSTR>(LPCWSTR key)
{
    return qvmfc::HashText(key);
}
template <>
inline UINT AFXAPI HashKey<LPCSTR>(LPCSTR key)
{
    return qvmfc::HashText(key);
}
template <>
inline UINT AFXAPI HashKey<const CStringW&>(const CStringW& key)
{
    return qvmfc::HashText(key.GetString());
}
template <>
inline UINT AFXAPI HashKey<const CStringA&>(const CStringA& key)
{
    return qvmfc::HashText(key.GetString());
}
template <>
inline UINT AFXAPI HashKey<CStringW>(CStringW key)
{
    return qvmfc::HashText(key.GetString());
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
public:
    using BaseKey = KEY;
    using BaseArgKey = ARG_KEY;
    using BaseValue = VALUE;
    struct CPair {
        KEY key;
        VALUE value;
    };

protected:
    struct CAssoc : CPair {
        CAssoc* pNext;
        UINT nHashValue;
    };

public:
    explicit CMap(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CMap() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        const CAssoc* a = Find(key);
        if (!a)
            return FALSE;
        rValue = a->value;
        return TRUE;
    }
    const CPair* PLookup(ARG_KEY key) const { return Find(key); }
    CPair* PLookup(ARG_KEY key) { return const_cast<CAssoc*>(Find(key)); }

    // Adds the key with a value-initialised value when it is new.
    VALUE& operator[](ARG_KEY key)
    {
        if (CAssoc* a = const_cast<CAssoc*>(Find(key)))
            return a->value;
        if (!m_pHashTable)
            InitHashTable(m_nHashTableSize);
        UINT h = HashKey<ARG_KEY>(key);
        UINT bucket = h % m_nHashTableSize;
        CAssoc* a = new CAssoc{{KEY(key), VALUE{}}, m_pHashTable[bucket], h};
        m_pHashTable[bucket] = a;
        ++m_nCount;
        return a->value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }

    BOOL RemoveKey(ARG_KEY key)
    {
        if (!m_pHashTable)
            return FALSE;
        UINT h = HashKey<ARG_KEY>(key);
        KEY k(key);
        for (CAssoc** link = &m_pHashTable[h % m_nHashTableSize]; *link; link = &(*link)->pNext) {
            if ((*link)->nHashValue == h && CompareElements<KEY>(&(*link)->key, &k)) {
                CAssoc* a = *link;
                *link = a->pNext;
                delete a;
                --m_nCount;
                return TRUE;
            }
        }
        return FALSE;
    }
    void RemoveAll()
    {
        if (m_pHashTable) {
            for (UINT i = 0; i < m_nHashTableSize; ++i) {
                CAssoc* a = m_pHashTable[i];
                while (a) {
                    CAssoc* next = a->pNext;
                    delete a;
                    a = next;
                }
            }
        }
        m_pHashTable.reset();
        m_nCount = 0;
    }

    // Null when the map is empty.
    POSITION GetStartPosition() const { return reinterpret_cast<POSITION>(First()); }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
    {
        ENSURE(rNextPosition);
        const CAssoc* a = reinterpret_cast<const CAssoc*>(rNextPosition);
        rKey = a->key;
        rValue = a->value;
        rNextPosition = reinterpret_cast<POSITION>(Next(a));
    }
    const CPair* PGetFirstAssoc() const { return First(); }
    CPair* PGetFirstAssoc() { return First(); }
    const CPair* PGetNextAssoc(const CPair* pAssocRet) const
    {
        return pAssocRet ? Next(static_cast<const CAssoc*>(pAssocRet)) : nullptr;
    }
    CPair* PGetNextAssoc(const CPair* pAssocRet)
    {
        return pAssocRet ? Next(static_cast<const CAssoc*>(pAssocRet)) : nullptr;
    }

    UINT GetHashTableSize() const { return m_nHashTableSize; }
    // Sets the number of buckets; only while the map is empty.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE)
    {
        if (m_nCount != 0 || hashSize == 0)
            AfxThrowInvalidArgException();
        m_pHashTable.reset();
        m_nHashTableSize = hashSize;
        if (bAllocNow)
            m_pHashTable.reset(new CAssoc* [hashSize] {});
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nCount));
            for (const CAssoc* a = First(); a; a = Next(a)) {
                SerializeElements<KEY>(ar, const_cast<KEY*>(&a->key), 1);
                SerializeElements<VALUE>(ar, const_cast<VALUE*>(&a->value), 1);
            }
        } else {
            DWORD_PTR n = ar.ReadCount();
            for (DWORD_PTR i = 0; i < n; ++i) {
                KEY k{};
                VALUE v{};
                SerializeElements<KEY>(ar, &k, 1);
                SerializeElements<VALUE>(ar, &v, 1);
                SetAt(k, v);
            }
        }
    }

protected:
    const CAssoc* Find(ARG_KEY key) const
    {
        if (!m_pHashTable)
            return nullptr;
        UINT h = HashKey<ARG_KEY>(key);
        KEY k(key);
        for (CAssoc* a = m_pHashTable[h % m_nHashTableSize]; a; a = a->pNext)
            if (a->nHashValue == h && CompareElements<KEY>(&a->key, &k))
                return a;
        return nullptr;
    }
    CAssoc* First() const
    {
        if (!m_pHashTable)
            return nullptr;
        for (UINT i = 0; i < m_nHashTableSize; ++i)
            if (m_pHashTable[i])
                return m_pHashTable[i];
        return nullptr;
    }
    CAssoc* Next(const CAssoc* a) const
    {
        if (a->pNext)
            return a->pNext;
        for (UINT i = a->nHashValue % m_nHashTableSize + 1; i < m_nHashTableSize; ++i)
            if (m_pHashTable[i])
                return m_pHashTable[i];
        return nullptr;
    }

    std::unique_ptr<CAssoc*[]> m_pHashTable;
    UINT m_nHashTableSize = 17;
    INT_PTR m_nCount = 0;
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
public:
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10);
    ~CMapWordToPtr() override;
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
    DECLARE_DYNAMIC(CMapPtrToWord)
public:
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10);
    ~CMapPtrToWord() override;
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
public:
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10);
    ~CMapPtrToPtr() override;
};

class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
public:
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10);
    ~CMapStringToPtr() override;
};

class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {
    DECLARE_SERIAL(CMapWordToOb)
public:
    explicit CMapWordToOb(INT_PTR nBlockSize = 10);
    ~CMapWordToOb() override;
    void Serialize(CArchive& ar) override;
};

class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
public:
    explicit CMapStringToOb(INT_PTR nBlockSize = 10);
    ~CMapStringToOb() override;
    void Serialize(CArchive& ar) override;
};

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_SERIAL(CMapStringToString)
public:
    explicit CMapStringToString(INT_PTR nBlockSize = 10);
    ~CMapStringToString() override;
    void Serialize(CArchive& ar) override;
};

// A map with typed pointer values (and keys) over one of the named maps.
template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
public:
    using Base = BASE_CLASS;
    using ArgKey = typename Base::BaseArgKey;
    explicit CTypedPtrMap(INT_PTR nBlockSize = 10) : Base(nBlockSize) {}

    BOOL Lookup(ArgKey key, VALUE& rValue) const
    {
        typename Base::BaseValue v{};
        if (!Base::Lookup(key, v))
            return FALSE;
        rValue = static_cast<VALUE>(v);
        return TRUE;
    }
    VALUE& operator[](ArgKey key) { return reinterpret_cast<VALUE&>(Base::operator[](key)); }
    void SetAt(ArgKey key, VALUE newValue) { Base::SetAt(key, newValue); }
    BOOL RemoveKey(ArgKey key) { return Base::RemoveKey(key); }
    void GetNextAssoc(POSITION& rPosition, KEY& rKey, VALUE& rValue) const
    {
        typename Base::BaseKey k{};
        typename Base::BaseValue v{};
        Base::GetNextAssoc(rPosition, k, v);
        rKey = static_cast<KEY>(k);
        rValue = static_cast<VALUE>(v);
    }
};
