#include "support/qvcells/Transport.h"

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
BOOL CCTransportInterface::OnTransport(CFile*)
{
    return FALSE;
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
BOOL CCTransportInterface::OnRemoteIsValidRef(const CCRef*)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteGetValue(const CCRef*, CCCellValue&, int)
{
    return FALSE;
}
BOOL CCTransportInterface::OnRemoteGetDataSources(const CCRef*, CStringArray&, int)
{
    return FALSE;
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
