#include "libs/qvcore/oleitems/QVControlEventList.h"

#include "platform/com/OcIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/com/TypeLib.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/WinUser.h"

#undef GetClassInfo

namespace {

// The signature lines and ids of every readable function of a type.
template <class Add>
void ReadFunctions(ITypeInfo* ti, Add add)
{
    TYPEATTR* attr = nullptr;
    if (FAILED(ti->GetTypeAttr(&attr)) || !attr)
        return;
    const UINT count = attr->cFuncs;
    ti->ReleaseTypeAttr(attr);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* fd = nullptr;
        if (FAILED(ti->GetFuncDesc(i, &fd)) || !fd)
            continue;
        std::vector<BSTR> names(size_t(fd->cParams) + 1, nullptr);
        UINT got = 0;
        if (FAILED(ti->GetNames(fd->memid, names.data(), UINT(names.size()), &got)))
            got = 0;
        add(fd->memid, CQVControlEventList::SignatureLine(names.data(), got));
        for (UINT n = 0; n < got; ++n)
            SysFreeString(names[n]);
        ti->ReleaseFuncDesc(fd);
    }
}

} // namespace

CQVControlEventList::~CQVControlEventList()
{
    if (m_pEventTypeInfo)
        m_pEventTypeInfo->Release();
}

CString CQVControlEventList::SignatureLine(const BSTR* names, UINT count)
{
    if (count == 0)
        return CString();
    CString line = names[0];
    line += u" (";
    for (UINT i = 1; i < count; ++i) {
        line += names[i];
        line += u", ";
    }
    if (count > 1)
        line = line.Left(line.GetLength() - 2);
    line += u")";
    return line;
}

BOOL CQVControlEventList::Build()
{
    if (!m_pControl)
        return FALSE;
    IProvideClassInfo* pci = nullptr;
    if (FAILED(m_pControl->QueryInterface(IID_IProvideClassInfo, reinterpret_cast<void**>(&pci))) || !pci)
        return FALSE;
    ITypeInfo* cls = nullptr;
    HRESULT hr = pci->GetClassInfo(&cls);
    pci->Release();
    if (FAILED(hr) || !cls)
        return FALSE;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(cls->GetTypeAttr(&attr)) && attr) {
        for (UINT i = 0; i < attr->cImplTypes && !m_pEventTypeInfo; ++i) {
            INT flags = 0;
            if (FAILED(cls->GetImplTypeFlags(i, &flags)))
                continue;
            if ((flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
                continue;
            HREFTYPE ref = 0;
            if (SUCCEEDED(cls->GetRefTypeOfImplType(i, &ref)))
                cls->GetRefTypeInfo(ref, &m_pEventTypeInfo);
            break;
        }
        cls->ReleaseTypeAttr(attr);
    }
    cls->Release();
    if (!m_pEventTypeInfo)
        return FALSE;
    TYPEATTR* eattr = nullptr;
    if (FAILED(m_pEventTypeInfo->GetTypeAttr(&eattr)) || !eattr) {
        m_pEventTypeInfo->Release();
        m_pEventTypeInfo = nullptr;
        return FALSE;
    }
    m_iidEvents = eattr->guid;
    m_pEventTypeInfo->ReleaseTypeAttr(eattr);
    ReadFunctions(m_pEventTypeInfo, [this](MEMBERID id, const CString& line) {
        if (line.IsEmpty())
            return;
        m_eventSignatures.push_back(line);
        m_eventIds.push_back(WORD(id));
    });
    m_pEventTypeInfo->Release();
    m_pEventTypeInfo = nullptr;

    IDispatch* disp = nullptr;
    if (SUCCEEDED(m_pControl->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&disp))) && disp) {
        ITypeInfo* ti = nullptr;
        if (SUCCEEDED(disp->GetTypeInfo(0, 2048, &ti)) && ti) {
            ReadFunctions(ti, [this](MEMBERID id, const CString& line) {
                m_methodIds.push_back(id);
                if (!line.IsEmpty())
                    m_methodSignatures.push_back(line);
            });
            ti->Release();
        }
        disp->Release();
    }
    return TRUE;
}

void CQVControlEventList::OnEvent(DISPID dispid, const DISPPARAMS* pParams, LCID)
{
    if (!m_hLogList || !::IsWindow(m_hLogList))
        return;
    const size_t n = std::min(m_eventIds.size(), m_eventSwitches.size());
    size_t pos = n;
    for (size_t i = 0; i < n; ++i) {
        if (m_eventIds[i] == WORD(dispid)) {
            if (m_eventSwitches[i] != 0)
                pos = i;
            break;
        }
    }
    if (pos >= n || pos >= m_eventSignatures.size())
        return;
    CString args;
    const UINT count = pParams ? pParams->cArgs : 0;
    for (UINT p = 0; p < count; ++p) {
        // Arguments arrive last parameter first.
        VARIANT v;
        VariantInit(&v);
        if (FAILED(VariantChangeType(&v, &pParams->rgvarg[count - 1 - p], 0, VT_BSTR)))
            continue;
        if (p > 0)
            args += u", ";
        args += v.bstrVal ? v.bstrVal : u"";
        VariantClear(&v);
    }
    args += u")";
    const CString& sig = m_eventSignatures[pos];
    const int open = sig.Find(u'(');
    CString line = (open >= 0 ? sig.Left(open + 1) : sig) + args;
    ::SendMessageW(m_hLogList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.GetString()));
}
