// One import's view of a presentation file: its three streams in memory and the top-level
// record objects of the document and picture streams.
#pragma once

#include "servers/pptconv/record/PptRecord.h"

#include "platform/com/ObjIdl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pptconv {

class CPPTReader {
public:
    // Holds a reference to storage until Read ends.
    explicit CPPTReader(IStorage* storage);
    explicit CPPTReader(std::u16string fileName);
    ~CPPTReader();
    CPPTReader(const CPPTReader&) = delete;
    CPPTReader& operator=(const CPPTReader&) = delete;

    // S_OK (also for a file that is no compound file: nothing is read); 0x8007000B for a
    // PowerPoint 95 storage; 0x80071770 for a presentation encrypted under a password; the storage's error when the document stream cannot be opened;
    // STG_E_INSUFFICIENTMEMORY when a buffer cannot be had; STG_E_DOCFILECORRUPT when the
    // document stream's records are damaged (the records before the damage stay).
    HRESULT Read();
    // Why the last Read failed or found damage.
    const ReadResult& Diagnostics() const { return m_diag; }

    std::span<const BYTE> Document() const { return m_document; }
    std::span<const BYTE> Pictures() const { return m_pictures; }
    std::span<const BYTE> CurrentUser() const { return m_currentUser; }
    const std::vector<std::unique_ptr<CPPTBaseObj>>& DocumentRecords() const { return m_docRecords; }
    const std::vector<std::unique_ptr<CPPTBaseObj>>& PictureRecords() const { return m_picRecords; }
    // The top-level document record at exactly that offset; null when none. Beyond the records
    // the walk reached (it ends at a record of type 0), the record at the offset is read on
    // request.
    const CPPTBaseObj* RecordAt(DWORD offset) const;

    // Makes the next buffer allocation fail.
    void FailAllocationForTesting() { m_failAlloc = true; }
    // The memory the three stream buffers hold.
    size_t BufferBytesForTesting() const
    {
        return m_document.capacity() + m_pictures.capacity() + m_currentUser.capacity();
    }

private:
    HRESULT ReadStream(IStorage* stg, const char16_t* name, std::vector<BYTE>& out);

    IStorage* m_storage = nullptr;
    std::u16string m_fileName;
    std::vector<BYTE> m_document, m_pictures, m_currentUser;
    std::vector<std::unique_ptr<CPPTBaseObj>> m_docRecords, m_picRecords;
    // Records read on request are kept for the reader's life (callers hold views into them).
    mutable std::map<DWORD, const CPPTBaseObj*> m_byOffset;
    mutable std::vector<std::unique_ptr<CPPTBaseObj>> m_lateRecords;
    size_t m_walkEnd = 0;
    ReadResult m_diag;
    bool m_failAlloc = false;
};

} // namespace pptconv
