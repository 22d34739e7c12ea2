// The worksheet's steps on embedded objects on the sheet's undo and redo lists: an object
// inserted (10161), moved or resized (10165) or deleted (10166). A step keeps a copy of the
// object, to make it again, or the object's handle, to find it and delete it or put it back in its
// place; replaying one records its opposite on the other list.
#include "apps/qvcalc/model/sheet/Doc.h"

#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr LPARAM kHintItemChanged = 11;
// Undo and redo label prefixes: an object's handle kept (flag 0), its copy kept (flag 1).
constexpr UINT kTextHandleKept = 10127, kTextCopyKept = 10128;

bool g_failStepsForTesting = false;

// A record's block; with the testing switch on it has no memory to grow into.
class StepFile : public CMemFile {
public:
    StepFile() : CMemFile(1024) {}

protected:
    BYTE* Alloc(SIZE_T bytes) override { return g_failStepsForTesting ? nullptr : CMemFile::Alloc(bytes); }
    BYTE* Realloc(BYTE* block, SIZE_T bytes) override
    {
        return g_failStepsForTesting ? nullptr : CMemFile::Realloc(block, bytes);
    }
};

// While an object is copied into a record the workbook's file storage is out of reach, so the
// object's storage goes inside the record: a copy in the file would be the next save's to
// replace, and the record would then name storage that no longer holds the object.
class FileStorageAside {
public:
    explicit FileStorageAside(COleDocument* doc) : m_doc(doc), m_root(doc ? doc->m_lpRootStg : nullptr)
    {
        if (m_doc)
            m_doc->m_lpRootStg = nullptr;
    }
    ~FileStorageAside()
    {
        if (m_doc)
            m_doc->m_lpRootStg = m_root;
    }
    FileStorageAside(const FileStorageAside&) = delete;
    FileStorageAside& operator=(const FileStorageAside&) = delete;

private:
    COleDocument* m_doc;
    IStorage* m_root;
};

// Whether the record with this operation keeps the object itself rather than its handle.
bool KeepsCopy(int operation, int flag)
{
    return operation == CSOBJ_INSERTED ? flag != 0 : flag == 0;
}

} // namespace

void CSDoc::FailObjectStepsForTesting(bool on)
{
    g_failStepsForTesting = on;
}

bool CSDoc::IsObjectStep(const SSUndoRedoBuff* step)
{
    if (!step || step->data.size() < 8 || step->Label())
        return false;
    int id = 0;
    for (int i = 3; i >= 0; --i)
        id = int(unsigned(id) << 8 | step->data[size_t(i)]);
    return id == CSOBJ_INSERTED || id == CSOBJ_MOVED || id == CSOBJ_DELETED;
}

bool CSDoc::WriteObjectStep(bool undo, CQVOleRectItem* item, int operation, int flag, bool clearRedo)
{
    if (!IsUndoEnabled())
        return true;
    CSWorkbook* book = GetWorkbookDocument();
    auto* container = item ? dynamic_cast<CSCntrItem*>(item->GetOleItem()) : nullptr;
    if (!container || !book || (operation != CSOBJ_INSERTED && operation != CSOBJ_MOVED && operation != CSOBJ_DELETED))
        return true;
    auto step = std::make_unique<SSUndoRedoBuff>();
    bool failed = false;
    try {
        StepFile file;
        {
            CArchive ar(&file, CArchive::store, 4096);
            ar.m_pDocument = book;
            ar << operation << flag;
            if (operation == CSOBJ_MOVED) {
                ar << item->GetHandle();
                container->Serialize(ar);
            } else if (KeepsCopy(operation, flag)) {
                FileStorageAside aside(book);
                ar << static_cast<CObject*>(item);
            } else {
                ar << item->GetHandle();
            }
            ar.Close();
        }
        step->data.resize(size_t(file.GetLength()));
        file.SeekToBegin();
        if (!step->data.empty())
            file.Read(step->data.data(), UINT(step->data.size()));
    } catch (CException* e) {
        e->Delete();
        failed = true;
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) {
        // Without the record the edit cannot be undone: the user decides whether it goes on.
        ResetUndoState();
        return AfxMessageBox(CSMSG_UNDO_MEMORY, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    const CString label = ActionText(flag ? kTextCopyKept : kTextHandleKept, operation);
    if (undo) {
        PushDrawingUndo(std::move(step), operation, label, clearRedo);
    } else {
        PushDrawingRedo(std::move(step), label);
        SetCurrentAction(operation);
    }
    return true;
}

bool CSDoc::RecordObjectUndo(CQVOleRectItem* item, int operation, int flag)
{
    return WriteObjectStep(true, item, operation, flag, true);
}

bool CSDoc::RecordObjectRedo(int operation, CQVOleRectItem* item, int flag)
{
    return WriteObjectStep(false, item, operation, flag, false);
}

void CSDoc::ReplayObjectStep(bool undo)
{
    SSUndoRedoBuff* top = undo ? UndoTop() : RedoTop();
    CSWorkbook* book = GetWorkbookDocument();
    if (!top || !book)
        return;
    // Recording the opposite pushes onto the other list; this block stays as it is meanwhile.
    std::vector<BYTE> block = top->data;
    auto recordOpposite = [&](CQVOleRectItem* item, int operation, int flag) {
        return undo ? WriteObjectStep(false, item, operation, flag, false)
                    : WriteObjectStep(true, item, operation, flag, false);
    };
    book->BeginWaitCursor();
    try {
        CMemFile file(block.data(), UINT(block.size()));
        CArchive ar(&file, CArchive::load);
        ar.m_pDocument = book;
        int operation = 0, flag = 0;
        ar >> operation >> flag;
        if (operation == CSOBJ_MOVED) {
            DWORD handle = 0;
            ar >> handle;
            CQVOleRectItem* item = book->GetItem(handle);
            auto* container = item ? dynamic_cast<CSCntrItem*>(item->GetOleItem()) : nullptr;
            if (container && recordOpposite(item, operation, 0)) {
                // A place that does not read is reported; the object shows where it is left.
                try {
                    container->Serialize(ar);
                } catch (CException* e) {
                    ReportException(e);
                    e->Delete();
                }
                book->SetModifiedFlag();
                RepaintAll();
            }
        } else if (KeepsCopy(operation, flag)) {
            CObject* o = ar.ReadObject(RUNTIME_CLASS(CQVOleRectItem));
            auto* item = dynamic_cast<CQVOleRectItem*>(o);
            auto* container = item ? dynamic_cast<CSCntrItem*>(item->GetOleItem()) : nullptr;
            if (!container) {
                delete o;
                AfxThrowArchiveException(CArchiveException::badClass);
            }
            // The object comes back onto this sheet, the one whose list held it; a handle another
            // object took meanwhile goes to neither.
            const int index = GetSheetIndex();
            if (index >= 0)
                container->m_sheetIndex = BYTE(index);
            if (book->GetItem(item->m_dwHandle))
                item->m_dwHandle = book->GetNewItemHandle();
            book->AddItem(item);
            container->UpdatePosition(this);
            recordOpposite(item, operation, flag ? 0 : 1);
            book->SetModifiedFlag();
            book->UpdateAllViews(nullptr, kHintItemChanged, item);
        } else {
            DWORD handle = 0;
            ar >> handle;
            // An object that left the workbook some other way leaves nothing to do.
            if (CQVOleRectItem* item = book->GetItem(handle); item && recordOpposite(item, operation, flag ? 0 : 1))
                book->DeleteItem(item);
        }
    } catch (CException* e) {
        ReportException(e);
        e->Delete();
    }
    book->EndWaitCursor();
}
