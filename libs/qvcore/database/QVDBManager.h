// The database manager: the cell engine's transport for data references (mail-merge fields
// and database formulas), keeping the open references in its running table.
#pragma once

#include "libs/qvcore/database/QVRunningDBTable.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Transport.h"

class CQVDoc;
class CBCommonQueryInfo;

class CQVDBManager : public CCTransportInterface {
public:
    CQVDBManager();
    ~CQVDBManager() override;

    cells::CTX* ctx() override { return &m_ctx; }
    using CCTransportInterface::ctx;
    // The document whose stored sort list and filter text the reserved words stand for.
    CQVDoc* GetDocument() const { return m_pDoc; }
    void SetDocument(CQVDoc* pDoc) { m_pDoc = pDoc; }
    CQVRunningDBTable& GetRunningTable() { return m_table; }

    BOOL IsValidRemoteRef(const CCRef* ref, DWORD flags = 0) override;
    BOOL IsFunctionAvailable(DWORD) override { return TRUE; }
    BOOL OnRemoteIsValidRef(const CCRef* ref) override;
    BOOL OnRemoteGetValue(const CCRef* ref, CCCellValue& value, int index) override;
    BOOL OnRemoteGetDataSources(const CCRef* ref, CStringArray& out, int kinds) override;
    BOOL OnRemoteGetItems(const CCRef* ref, CStringArray& items) override;
    WORD OnRemoteOpenRef(const CCRef* ref) override;
    BOOL OnRemoteGetFirstRecord(const CCRef* ref, WORD handle, CPtrArray& values) override;
    BOOL OnRemoteGetNextRecord(const CCRef* ref, WORD handle, CPtrArray& values) override;
    BOOL OnRemoteGetPreviousRecord(const CCRef* ref, WORD handle, CPtrArray& values) override;
    BOOL OnRemoteGetLastRecord(const CCRef* ref, WORD handle, CPtrArray& values) override;
    BOOL OnRemoteGetRecord(const CCRef* ref, WORD handle, DWORD record, CPtrArray& values) override;
    BOOL OnRemoteRefSize(const CCRef* ref, WORD handle, SIZE& size) override;
    BOOL OnRemoteNextValue(const CCRef* ref, WORD handle, CCCellValue& value) override;
    BOOL OnRemoteCloseRef(const CCRef*, WORD) override { return TRUE; }
    BOOL OnRemoteRegisterDependent(const CCRef*, const CCRef*) override { return TRUE; }
    BOOL OnRemoteUnRegisterDependent(const CCRef*, const CCRef*) override { return TRUE; }
    BOOL OnRemoteInvalidateRef(const CCRef*) override { return TRUE; }
    BOOL OnRemoteMoveFormula(const CCRef*, const CCRef*) override { return TRUE; }
    BOOL OnRemoteMoveDependent(const CCRef*, const CCRef*) override { return TRUE; }
    BOOL OnRemoteIsSingleValue(const CCRef* ref) override;
    BOOL OnRemoteInitRecalc(const CCRef*) override { return TRUE; }
    BOOL OnRemoteSetSourceValue(const CCRef* ref, const CCCellValue& value) override;
    BOOL OnRemoteSetValueInCompound(const CCRef* ref, LPCWSTR field, DWORD record, const CCCellValue& value) override;

    // The query record of a handle's entry, null for a handle that names none.
    CBCommonQueryInfo* GetQueryInfo(WORD handle);
    // Both close every running entry.
    void BeginDBSession() { m_table.CloseAll(); }
    void EndDBSession() { m_table.CloseAll(); }

private:
    cells::CTX m_ctx;
    CQVDoc* m_pDoc = nullptr;
    CQVRunningDBTable m_table{this};
};

// The process's database manager (made on first use; the module state refers to it).
CQVDBManager* QVGetDBManager();
