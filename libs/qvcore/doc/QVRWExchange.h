// The framework's records of the native document stream, on the cell engine's command
// exchange: the document block with the cell manager, form-field cells, rectangle items and
// plain OLE items. Version 1 is the older (version-4) stream, whose texts are ANSI.
#pragma once

#include "platform/mfc/CString.h"
#include "support/qvcells/Exchange.h"

#include <memory>

class CQVDoc;
class CQVCell;
class CQVOleRectItem;
class CQVOleItem;


enum : WORD {
    QVCMD_DOC_BEGIN = 0x1000,
    QVCMD_DOC_END = 0x1001,
    QVCMD_CELL_NAME_A = 0x1004,
    QVCMD_CELL_END = 0x1005,
    QVCMD_CELL_BROWSE = 0x1006,
    QVCMD_DS_NAME_A = 0x1007,
    QVCMD_DS_TYPE_A = 0x1008,
    QVCMD_DS_ITEM_A = 0x1009,
    QVCMD_LOOKUP_NAME_A = 0x100A,
    QVCMD_LOOKUP_TYPE_A = 0x100B,
    QVCMD_LOOKUP_ITEM1_A = 0x100C,
    QVCMD_LOOKUP_ITEM2_A = 0x100D,
    QVCMD_LOOKUP_VALUES_A = 0x100E,
    QVCMD_CELL_FIELDTYPE = 0x100F,
    QVCMD_RECT_BEGIN = 0x1010,
    QVCMD_RECT_END = 0x1011,
    QVCMD_RECT_POS = 0x1012,
    QVCMD_RECT_ACTIVESIZE = 0x1013,
    QVCMD_RECT_ACTIVEBASE = 0x1014,
    QVCMD_RECT_SIZE = 0x1015,
    QVCMD_RECT_BASE = 0x1016,
    QVCMD_RECT_HANDLE = 0x1017,
    QVCMD_OLE_BEGIN = 0x1018,
    QVCMD_OLE_END = 0x1019,
    QVCMD_CELL_NAME = 0x1026,
    QVCMD_DS_NAME = 0x1027,
    QVCMD_DS_TYPE = 0x1028,
    QVCMD_DS_ITEM = 0x1029,
    QVCMD_LOOKUP_NAME = 0x102A,
    QVCMD_LOOKUP_TYPE = 0x102B,
    QVCMD_LOOKUP_ITEM1 = 0x102C,
    QVCMD_LOOKUP_ITEM2 = 0x102D,
    QVCMD_LOOKUP_VALUES = 0x102E,
};

class CQVRWExchange : public CCRWExchange {
public:
    explicit CQVRWExchange(int fileVersion = 0);
    ~CQVRWExchange() override;

    // The document exchanged; it stays the module state's current document while the
    // exchange lives.
    void SetQVDoc(CQVDoc* pDoc);
    CQVDoc* GetQVDoc() const { return m_pDoc; }
    CCCellManager* GetQVCellManager() const;
    CQVCell* GetCurQVCell() const { return m_pCurCell; }
    void SetCurQVCell(CQVCell* cell);
    CQVOleRectItem* GetCurOleRectItem() const { return m_pCurRect; }
    void SetCurOleRectItem(CQVOleRectItem* item) { m_pCurRect = item; }
    CQVOleItem* GetCurOleItem() const { return m_pCurOle; }
    void SetCurOleItem(CQVOleItem* item) { m_pCurOle = item; }

    void WriteQVDoc(CQVDoc* pDoc);
    void WriteOleRectItem(CQVOleRectItem* item);
    void WriteOleItem(CQVOleItem* item);
    void WriteQVCell(CQVCell* cell);
    // ANSI with its terminating zero; UTF-16 with its terminating zero.
    void WriteStringCommand(int code, const CString& text);
    void WriteStringCommandW(int code, const CString& text);

    // Reads the whole stream inside a transport session of the document; the session count
    // is put back afterwards, also when the stream is damaged.
    void Read() override;
    void OnCommand(WORD code, void* data, WORD length) override;
    CCCell* GetCurCell() override;
    CCCellManager* GetCellManager() override;

private:
    struct Guard;
    CQVDoc* m_pDoc = nullptr;
    std::unique_ptr<Guard> m_pGuard;
    CQVCell* m_pCurCell = nullptr;
    CQVOleRectItem* m_pCurRect = nullptr;
    CQVOleItem* m_pCurOle = nullptr;
};
