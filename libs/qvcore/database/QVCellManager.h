// The framework's cell manager: the cell engine's view of the field cells of the current
// document (the module state's, set by CQVDoc::CCalcEngine), its document information and
// sessions, and the route of data references to the database manager.
#pragma once

#include "support/qvcells/CellManager.h"

class CQVCell;
class CQVDoc;
struct CQV_MODULE_STATE;

class CQVCellManager : public CCCellManager {
public:
    CQVCellManager();
    ~CQVCellManager() override;

    CQVDoc* GetCurrentDocument() const;
    // The field cell of that name in the current document, else the document's own; null
    // without a current document.
    virtual CQVCell* GetQVCell(LPCWSTR name);
    virtual CQVCell* GetQVCell(const CCRef* ref);
    // FALSE when another field cell of the current document answers to the name.
    BOOL IsUniqueCellName(const CQVCell* cell, LPCWSTR name);

    CCItem* GetItem(const CCRef* ref) override;
    BOOL IsRemoteDocumentOpen(const CCRef* ref) override;
    BOOL IsFunctionAvailable(DWORD functionId) override { return functionId != 3; }
    int BeginSession() override;
    void EndSession() override;
    void EndSession(int count) override;
    BOOL DoTransport(const CCRef* ref, CFile* arg) override;
    void SetDirty() override;
    BOOL GetDataSources(CStringArray& out, int kind) override;
    int RecalcCell(const CCRef* ref, CCCell* cell = nullptr) override;

    BOOL GetDocumentCreateDate(CCCellValue& out) override;
    BOOL GetDocumentEditTime(CCCellValue& out) override;
    BOOL GetDocumentPrintDate(CCCellValue& out) override;
    BOOL GetDocumentSaveDate(CCCellValue& out) override;
    BOOL GetDocumentAuthor(CCCellValue& out) override;
    BOOL GetDocumentComments(CCCellValue& out) override;
    BOOL GetDocumentFileName(CCCellValue& out) override;
    BOOL GetDocumentFileSize(CCCellValue& out) override;
    BOOL GetDocumentKeywords(CCCellValue& out) override;
    BOOL GetDocumentNumChars(CCCellValue& out) override;
    BOOL GetDocumentNumPages(CCCellValue& out) override;
    BOOL GetDocumentNumWords(CCCellValue& out) override;
    BOOL GetDocumentSubject(CCCellValue& out) override;
    BOOL GetDocumentTitle(CCCellValue& out) override;
    BOOL GetDocumentRevNum(CCCellValue& out) override;
    BOOL GetDocumentMergeRec(CCCellValue& out) override;
    BOOL GetDocumentMergeCount(CCCellValue& out) override;
    BOOL GetDocumentPage(CCCellValue& out, const CCRef* ref) override;
    BOOL GetDocumentColumn(CCCellValue& out, const CCRef* ref) override;
    BOOL GetDocumentRow(CCCellValue& out, const CCRef* ref) override;
    BOOL GetDocumentName(CCCellValue& out) override;

    // Data references go to the database manager, with the current document as the one whose
    // stored sort list and filter text the reserved words stand for.
    BOOL IsValidRemoteRef(const CCRef* ref, DWORD flags = 0) override;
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
    BOOL OnRemoteCloseRef(const CCRef* ref, WORD handle) override;
    BOOL OnRemoteIsSingleValue(const CCRef* ref) override;
    BOOL OnRemoteSetSourceValue(const CCRef* ref, const CCCellValue& value) override;
    BOOL OnRemoteSetValueInCompound(const CCRef* ref, LPCWSTR field, DWORD record, const CCCellValue& value) override;
};

namespace qvcore::services {
// Puts the framework services into the module state: the cell manager, the database manager
// and the closing of running databases. Called once when the module state is made.
void InstallInto(CQV_MODULE_STATE& state);
} // namespace qvcore::services
