#include "libs/qvcore/app/Formats.h"

IMPLEMENT_DYNAMIC(CQVDocFmtItm, CObject)

CQVDocFmtItm::CQVDocFmtItm() : m_strExt(kPlaceholderExt), m_strName(u"CQVDocFmtItm has not been initialized! (*.|:>)")
{
}

void CQVDocFmtItm::Set(const CString& ext, const CString& name, DWORD flags, LPARAM lParam)
{
    m_strExt = ext;
    m_strName = name;
    m_dwFlags = flags;
    m_lParam = lParam;
}

CQVDocFmtItm::CQVDocFmtItm(const CString& ext, const CString& name, DWORD flags, LPARAM lParam)
    : m_strExt(ext), m_strName(name), m_dwFlags(flags), m_lParam(lParam)
{
}

CQVDocFmtItm::CQVDocFmtItm(const CQVDocFmtItm& other)
    : CObject(), m_strExt(other.m_strExt), m_strName(other.m_strName), m_dwFlags(other.m_dwFlags),
      m_lParam(other.m_lParam)
{
}

CQVDocFmtItm& CQVDocFmtItm::operator=(const CQVDocFmtItm& other)
{
    m_strExt = other.m_strExt;
    m_strName = other.m_strName;
    m_dwFlags = other.m_dwFlags;
    m_lParam = other.m_lParam;
    return *this;
}

CQVDocFmtItm::~CQVDocFmtItm() = default;

CQVDocFmtArr::CQVDocFmtArr() = default;

CQVDocFmtArr::CQVDocFmtArr(const CQVDocFmtArr& other) { *this = other; }

CQVDocFmtArr& CQVDocFmtArr::operator=(const CQVDocFmtArr& other)
{
    if (this != &other) {
        RemoveAll();
        for (int i = 0; i < other.GetSize(); ++i)
            Add(other.GetAt(i));
    }
    return *this;
}

CQVDocFmtArr::~CQVDocFmtArr() { RemoveAll(); }

int CQVDocFmtArr::Add(const CObject* pItem)
{
    auto* item = dynamic_cast<const CQVDocFmtItm*>(pItem);
    if (!item)
        return -1;
    return int(m_items.Add(new CQVDocFmtItm(*item)));
}

CQVDocFmtItm CQVDocFmtArr::GetAt(int index) const
{
    CQVDocFmtItm* p = GetPtrAt(index);
    return p ? *p : CQVDocFmtItm();
}

CQVDocFmtItm* CQVDocFmtArr::GetPtrAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return dynamic_cast<CQVDocFmtItm*>(m_items.GetAt(index));
}

int CQVDocFmtArr::Set(int index, const CObject* pItem)
{
    auto* item = dynamic_cast<const CQVDocFmtItm*>(pItem);
    if (!item || index < 0 || index >= GetSize())
        return 0;
    if (auto* stored = dynamic_cast<CQVDocFmtItm*>(m_items.GetAt(index))) {
        *stored = *item;
    } else {
        delete m_items.GetAt(index);
        m_items.SetAt(index, new CQVDocFmtItm(*item));
    }
    return 1;
}

int CQVDocFmtArr::SetPtr(int index, CObject* pItem)
{
    if (!dynamic_cast<CQVDocFmtItm*>(pItem) || index < 0 || index >= GetSize())
        return 0;
    CObject* old = m_items.GetAt(index);
    if (old == pItem)
        return 1;
    m_items.SetAt(index, pItem);
    delete old;
    return 1;
}

void CQVDocFmtArr::RemoveAt(int index, BOOL bDestroy)
{
    if (index < 0 || index >= GetSize())
        return;
    CObject* o = m_items.GetAt(index);
    m_items.RemoveAt(index);
    if (bDestroy)
        delete o;
}

void CQVDocFmtArr::RemoveAll()
{
    for (int i = 0; i < GetSize(); ++i)
        delete m_items.GetAt(i);
    m_items.RemoveAll();
}

CString CQVDocFmtArr::BuildFilter() const
{
    CString filter;
    for (int i = 0; i < GetSize(); ++i) {
        CQVDocFmtItm item = GetAt(i);
        CString ext = item.m_strExt;
        ext.TrimLeft();
        if (ext.IsEmpty() || ext[0] != u'*')
            ext = u"*" + ext;
        filter += item.m_strName + u"|" + ext + u"|";
    }
    filter += u"|";
    return filter;
}

int CQVDocFmtArr::Find(const CString& name, const CString& ext) const
{
    for (int i = 0; i < GetSize(); ++i) {
        CQVDocFmtItm* p = GetPtrAt(i);
        if (p && p->m_strName == name && p->m_strExt == ext)
            return i;
    }
    return -1;
}
