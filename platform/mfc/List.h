// CList and the typed and named lists of MFC: doubly linked, walked with POSITION values
// (null at either end). Head or tail of an empty list throws CInvalidArgException; a POSITION
// must come from the same list.
#pragma once

#include "platform/mfc/Array.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
protected:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };

public:
    explicit CList(INT_PTR nBlockSize = 10) { (void)nBlockSize; }
    ~CList() override { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    TYPE& GetHead()
    {
        ENSURE(m_pNodeHead);
        return m_pNodeHead->data;
    }
    const TYPE& GetHead() const
    {
        ENSURE(m_pNodeHead);
        return m_pNodeHead->data;
    }
    TYPE& GetTail()
    {
        ENSURE(m_pNodeTail);
        return m_pNodeTail->data;
    }
    const TYPE& GetTail() const
    {
        ENSURE(m_pNodeTail);
        return m_pNodeTail->data;
    }

    TYPE RemoveHead()
    {
        ENSURE(m_pNodeHead);
        CNode* node = m_pNodeHead;
        TYPE value = std::move(node->data);
        Unlink(node);
        return value;
    }
    TYPE RemoveTail()
    {
        ENSURE(m_pNodeTail);
        CNode* node = m_pNodeTail;
        TYPE value = std::move(node->data);
        Unlink(node);
        return value;
    }

    POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(GetHeadPosition(), newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(GetTailPosition(), newElement); }
    void AddHead(CList* pNewList)
    {
        ENSURE(pNewList);
        std::vector<TYPE> copy;
        for (CNode* n = pNewList->m_pNodeHead; n; n = n->pNext)
            copy.push_back(n->data);
        for (auto it = copy.rbegin(); it != copy.rend(); ++it)
            AddHead(*it);
    }
    void AddTail(CList* pNewList)
    {
        ENSURE(pNewList);
        std::vector<TYPE> copy;
        for (CNode* n = pNewList->m_pNodeHead; n; n = n->pNext)
            copy.push_back(n->data);
        for (const TYPE& v : copy)
            AddTail(v);
    }

    void RemoveAll()
    {
        CNode* n = m_pNodeHead;
        while (n) {
            CNode* next = n->pNext;
            delete n;
            n = next;
        }
        m_pNodeHead = m_pNodeTail = nullptr;
        m_nCount = 0;
    }

    POSITION GetHeadPosition() const { return Pos(m_pNodeHead); }
    POSITION GetTailPosition() const { return Pos(m_pNodeTail); }
    TYPE& GetNext(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pNext);
        return n->data;
    }
    const TYPE& GetNext(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pNext);
        return n->data;
    }
    TYPE& GetPrev(POSITION& rPosition)
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }
    const TYPE& GetPrev(POSITION& rPosition) const
    {
        CNode* n = Node(rPosition);
        rPosition = Pos(n->pPrev);
        return n->data;
    }

    TYPE& GetAt(POSITION position) { return Node(position)->data; }
    const TYPE& GetAt(POSITION position) const { return Node(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { Node(pos)->data = newElement; }
    void RemoveAt(POSITION position) { Unlink(Node(position)); }

    // A null position inserts at the head (InsertBefore) or the tail (InsertAfter).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement)
    {
        CNode* next = position ? Node(position) : m_pNodeHead;
        CNode* node = new CNode{next, next ? next->pPrev : nullptr, TYPE(newElement)};
        if (node->pPrev)
            node->pPrev->pNext = node;
        else
            m_pNodeHead = node;
        if (next)
            next->pPrev = node;
        else
            m_pNodeTail = node;
        ++m_nCount;
        return Pos(node);
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement)
    {
        CNode* prev = position ? Node(position) : m_pNodeTail;
        CNode* node = new CNode{prev ? prev->pNext : nullptr, prev, TYPE(newElement)};
        if (node->pNext)
            node->pNext->pPrev = node;
        else
            m_pNodeTail = node;
        if (prev)
            prev->pNext = node;
        else
            m_pNodeHead = node;
        ++m_nCount;
        return Pos(node);
    }

    // The first element equal to searchValue after startAfter (from the head when null).
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const
    {
        CNode* n = startAfter ? Node(startAfter)->pNext : m_pNodeHead;
        for (; n; n = n->pNext) {
            TYPE v(searchValue);
            if (CompareElements<TYPE>(&n->data, &v))
                return Pos(n);
        }
        return nullptr;
    }
    // The nIndex-th position from the head; null when out of range.
    POSITION FindIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nCount)
            return nullptr;
        CNode* n = m_pNodeHead;
        while (nIndex--)
            n = n->pNext;
        return Pos(n);
    }

    void Serialize(CArchive& ar) override
    {
        CObject::Serialize(ar);
        if (ar.IsStoring()) {
            ar.WriteCount(DWORD_PTR(m_nCount));
            for (CNode* n = m_pNodeHead; n; n = n->pNext)
                SerializeElements<TYPE>(ar, &n->data, 1);
        } else {
            DWORD_PTR count = ar.ReadCount();
            for (DWORD_PTR i = 0; i < count; ++i) {
                TYPE v{};
                SerializeElements<TYPE>(ar, &v, 1);
                AddTail(v);
            }
        }
    }

protected:
    static POSITION Pos(CNode* n) { return reinterpret_cast<POSITION>(n); }
    static CNode* Node(POSITION p)
    {
        ENSURE(p);
        return reinterpret_cast<CNode*>(p);
    }
    void Unlink(CNode* node)
    {
        if (node->pPrev)
            node->pPrev->pNext = node->pNext;
        else
            m_pNodeHead = node->pNext;
        if (node->pNext)
            node->pNext->pPrev = node->pPrev;
        else
            m_pNodeTail = node->pPrev;
        delete node;
        --m_nCount;
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    INT_PTR m_nCount = 0;
};

class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(INT_PTR nBlockSize = 10);
    ~CObList() override;
    void Serialize(CArchive& ar) override;
};

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR nBlockSize = 10);
    ~CPtrList() override;
};

class CStringList : public CList<CString, LPCTSTR> {
    DECLARE_SERIAL(CStringList)
public:
    explicit CStringList(INT_PTR nBlockSize = 10);
    ~CStringList() override;
    void Serialize(CArchive& ar) override;
    POSITION AddHead(LPCTSTR newElement) { return CList::AddHead(newElement); }
    POSITION AddTail(LPCTSTR newElement) { return CList::AddTail(newElement); }
    void AddHead(CStringList* pNewList) { CList::AddHead(pNewList); }
    void AddTail(CStringList* pNewList) { CList::AddTail(pNewList); }
};

// A list of TYPE pointers over CObList or CPtrList.
template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
public:
    using Base = BASE_CLASS;
    explicit CTypedPtrList(INT_PTR nBlockSize = 10) : Base(nBlockSize) {}

    TYPE& GetHead() { return reinterpret_cast<TYPE&>(Base::GetHead()); }
    TYPE GetHead() const { return static_cast<TYPE>(Base::GetHead()); }
    TYPE& GetTail() { return reinterpret_cast<TYPE&>(Base::GetTail()); }
    TYPE GetTail() const { return static_cast<TYPE>(Base::GetTail()); }
    TYPE RemoveHead() { return static_cast<TYPE>(Base::RemoveHead()); }
    TYPE RemoveTail() { return static_cast<TYPE>(Base::RemoveTail()); }
    POSITION AddHead(TYPE newElement) { return Base::AddHead(newElement); }
    POSITION AddTail(TYPE newElement) { return Base::AddTail(newElement); }
    void AddHead(CTypedPtrList* pNewList) { Base::AddHead(pNewList); }
    void AddTail(CTypedPtrList* pNewList) { Base::AddTail(pNewList); }
    TYPE& GetNext(POSITION& rPosition) { return reinterpret_cast<TYPE&>(Base::GetNext(rPosition)); }
    TYPE GetNext(POSITION& rPosition) const { return static_cast<TYPE>(Base::GetNext(rPosition)); }
    TYPE& GetPrev(POSITION& rPosition) { return reinterpret_cast<TYPE&>(Base::GetPrev(rPosition)); }
    TYPE GetPrev(POSITION& rPosition) const { return static_cast<TYPE>(Base::GetPrev(rPosition)); }
    TYPE& GetAt(POSITION position) { return reinterpret_cast<TYPE&>(Base::GetAt(position)); }
    TYPE GetAt(POSITION position) const { return static_cast<TYPE>(Base::GetAt(position)); }
    void SetAt(POSITION pos, TYPE newElement) { Base::SetAt(pos, newElement); }
    POSITION InsertBefore(POSITION position, TYPE newElement) { return Base::InsertBefore(position, newElement); }
    POSITION InsertAfter(POSITION position, TYPE newElement) { return Base::InsertAfter(position, newElement); }
    POSITION Find(TYPE searchValue, POSITION startAfter = nullptr) const { return Base::Find(searchValue, startAfter); }
};
