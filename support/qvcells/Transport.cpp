#include "support/qvcells/Transport.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/CellValue.h"
#include "support/qvcells/Ref.h"

namespace {

// Requests between documents: u16 code, the remote reference's document and item texts, the
// i32 index (the kind for data sources); the answer: u16 code | 0x8000, u8 1, and for a value
// the value's stored form, for data sources a u32 count and the names.
constexpr WORD kGetValue = 1;
constexpr WORD kIsValidRef = 2;
constexpr WORD kGetDataSources = 3;
// More names than any document offers: an answer that claims more is damaged.
constexpr UINT kMaxDataSources = 65536;
constexpr WORD kAnswer = 0x8000;

const CCRemoteRef* DocumentItem(const CCRef* ref)
{
    if (!ref || ref->GetType() != RK_REMOTE)
        return nullptr;
    auto r = static_cast<const CCRemoteRef*>(ref);
    return r->IsSheetLink() ? nullptr : r;
}

} // namespace

CCTransportInterface::CCTransportInterface() = default;
CCTransportInterface::~CCTransportInterface() = default;

int CCTransportInterface::BeginSession()
{
    return m_sessions++;
}

void CCTransportInterface::EndSession()
{
    if (m_sessions <= 0)
        return;
    if (--m_sessions == 0)
        OnSessionEnd();
}

void CCTransportInterface::EndSession(int count)
{
    if (count < 0)
        count = 0;
    while (m_sessions > count)
        EndSession();
}

void CCTransportInterface::OnSessionEnd() {}

BOOL CCTransportInterface::DoTransport(const CCRef*, CFile*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnTransport(CFile* file)
{
    if (!file || m_serving)
        return FALSE;
    WORD code = 0;
    CString name, item;
    int index = 0;
    try {
        file->SeekToBegin();
        CArchive ar(file, CArchive::load);
        ar >> code >> name >> item >> index;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
    if (code != kGetValue && code != kIsValidRef && code != kGetDataSources)
        return FALSE;
    std::u16string_view itemText(item.GetString(), size_t(item.GetLength()));
    CCCellValue value;
    CStringArray list;
    BOOL ok = code == kGetDataSources ? GetDataSources(list, index) : GetTransportValue(itemText, index, value);
    if (!ok) {
        CCRemoteRef ref(std::u16string_view(name.GetString(), size_t(name.GetLength())), itemText);
        m_serving = TRUE;
        try {
            if (code == kGetDataSources) {
                list.RemoveAll();
                ok = OnRemoteGetDataSources(&ref, list, index);
            } else {
                ok = code == kGetValue ? OnRemoteGetValue(&ref, value, index) : OnRemoteIsValidRef(&ref);
            }
        } catch (...) {
            m_serving = FALSE;
            throw;
        }
        m_serving = FALSE;
    }
    // A value that names a reference of this document means nothing to the asker.
    if (!ok || value.IsRef() || UINT(list.GetSize()) > kMaxDataSources)
        return FALSE;
    file->SetLength(0);
    file->SeekToBegin();
    CArchive ar(file, CArchive::store);
    ar << WORD(code | kAnswer) << BYTE(1);
    if (code == kGetValue)
        value.Write(ar);
    if (code == kGetDataSources) {
        ar << UINT(list.GetSize());
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            ar << list.GetAt(i);
    }
    ar.Close();
    return TRUE;
}

BOOL CCTransportInterface::GetDataSources(CStringArray&, int)
{
    return FALSE;
}

BOOL CCTransportInterface::GetTransportValue(std::u16string_view, int, CCCellValue&)
{
    return FALSE;
}

BOOL CCTransportInterface::TransportRequest(WORD code, const CCRef* ref, int index, CCCellValue* value, CStringArray* list)
{
    // Data sources are asked of a document by its file name alone.
    const CCRemoteRef* remote = DocumentItem(ref);
    if (!remote || m_serving)
        return FALSE;
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar << code << CString(remote->GetName().c_str()) << CString(remote->GetItem().c_str()) << index;
        ar.Close();
    }
    if (!DoTransport(ref, &file))
        return FALSE;
    // The answer comes from another program: every part of it is checked.
    try {
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        WORD answer = 0;
        BYTE ok = 0;
        ar >> answer >> ok;
        if (answer != (code | kAnswer) || ok != 1)
            return FALSE;
        if (value) {
            CCCellValue v;
            v.Read(ar);
            if (v.IsRef())
                return FALSE;
            *value = v;
        }
        if (list) {
            UINT n = 0;
            ar >> n;
            if (n > kMaxDataSources)
                return FALSE;
            CStringArray names;
            for (UINT i = 0; i < n; ++i) {
                CString s;
                ar >> s;
                names.Add(s);
            }
            list->RemoveAll();
            for (INT_PTR i = 0; i < names.GetSize(); ++i)
                list->Add(names.GetAt(i));
        }
        return TRUE;
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    }
}
BOOL CCTransportInterface::IsRemoteDocumentOpen(const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::IsValidRemoteRef(const CCRef* ref, DWORD)
{
    return OnRemoteIsValidRef(ref);
}
BOOL CCTransportInterface::IsFunctionAvailable(DWORD)
{
    return TRUE;
}
BOOL CCTransportInterface::OnRemoteIsValidRef(const CCRef* ref)
{
    return TransportRequest(kIsValidRef, ref, 0, nullptr);
}
BOOL CCTransportInterface::OnRemoteGetValue(const CCRef* ref, CCCellValue& value, int index)
{
    return TransportRequest(kGetValue, ref, index, &value);
}
BOOL CCTransportInterface::OnRemoteGetDataSources(const CCRef* ref, CStringArray& out, int kinds)
{
    return TransportRequest(kGetDataSources, ref, kinds, nullptr, &out);
}
BOOL CCTransportInterface::OnRemoteGetItems(const CCRef*, CStringArray&)
{
    return FALSE;
}
WORD CCTransportInterface::OnRemoteOpenRef(const CCRef*)
{
    return 0;
}
BOOL CCTransportInterface::OnRemoteGetFirstRecord(const CCRef*, WORD, CPtrArray&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteGetNextRecord(const CCRef*, WORD, CPtrArray&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteGetPreviousRecord(const CCRef*, WORD, CPtrArray&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteGetLastRecord(const CCRef*, WORD, CPtrArray&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteGetRecord(const CCRef*, WORD, DWORD, CPtrArray&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteRefSize(const CCRef*, WORD, SIZE&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteNextValue(const CCRef*, WORD, CCCellValue&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteCloseRef(const CCRef*, WORD)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteRegisterDependent(const CCRef*, const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteUnRegisterDependent(const CCRef*, const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteInvalidateRef(const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteMoveFormula(const CCRef*, const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteMoveDependent(const CCRef*, const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteIsSingleValue(const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteInitRecalc(const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteSetSourceValue(const CCRef*, const CCCellValue&)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteSetValueInCompound(const CCRef*, LPCWSTR, DWORD, const CCCellValue&)
{
    return FALSE;
}
void CCTransportInterface::SetDirty() {}
void CCTransportInterface::OnUpdateIdleRecalc() {}
void CCTransportInterface::DoRemoteInitRecalc() {}
void CCTransportInterface::UpdateOnRename(std::u16string_view, std::u16string_view) {}
