// Undo operations of inline objects and of sections made or removed by section breaks. An
// object taken out of the text stays with its operation as a copy; undo and redo put back fresh
// copies of it.
#pragma once

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/undo/OperationItem.h"

#include <memory>

class GField;

class CWOpInsertField : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpInsertField)
public:
    CWOpInsertField(GField* object, CTextBody* body, int position);
    ~CWOpInsertField() override;
    // 0 without a body or without an object at the position.
    int Undo() override;
    // 0 before the first undo.
    int Redo() override;
    CString GetDescription() override { return description; }
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int position;
    GField* copy = nullptr;
    CString description;
    GField* liveObject;
};

class CWOpDeleteField : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpDeleteField)
public:
    CWOpDeleteField(GField* object, CTextBody* body, int position);
    ~CWOpDeleteField() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int position;
    GField* copy = nullptr;
    CString cellName;
};

// A resized inline object: undo and redo are the same swap of the object's size with the one
// kept here, followed by a re-layout of the paragraph at reformatPosition.
class CWOpResize : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpResize)
public:
    // Keeps the current size of the object at objectIndex in the body's fields.
    CWOpResize(int objectIndex, CTextBody* body, int reformatPosition);
    // Under the document's layout lock.
    int Undo() override;
    int Redo() override;
    CString GetDescription() override;
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    int objectIndex;
    INT width = 0;
    INT height = 0;
    int reformatPosition;

private:
    // 0 when the object is gone.
    int Exchange();
};

class CWOpInsertSection : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpInsertSection)
public:
    CWOpInsertSection(CTextBody* body, int index);
    ~CWOpInsertSection() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override { return CString(u"Delete section"); }
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    SectionRecord record;
    int index;
    CTextBody* body;
    BYTE ownsBodies = 0;
};

class CWOpDeleteSection : public CWOperationItem {
    DECLARE_DYNAMIC(CWOpDeleteSection)
public:
    CWOpDeleteSection(CTextBody* body, int index);
    ~CWOpDeleteSection() override;
    int Undo() override;
    int Redo() override;
    CString GetDescription() override { return CString(u"Delete section"); }
    void ReplaceTextBody(CTextBody* o, CTextBody* n) override;

    CTextBody* body;
    SectionRecord record;
    int index;
    BYTE ownsBodies = 1;
    BYTE bodiesPrivate = 0;
};
