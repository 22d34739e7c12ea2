// Record objects over a buffer that holds a whole stream: views, never copies. They must not
// outlive the buffer.
#pragma once

#include "servers/pptconv/record/ReadResult.h"
#include "servers/pptconv/record/RecordHeader.h"

#include <memory>
#include <span>
#include <vector>

namespace pptconv {

class CPPTBaseObj {
public:
    // record: the header and the whole body, already checked to lie in the buffer.
    explicit CPPTBaseObj(std::span<const BYTE> record);
    virtual ~CPPTBaseObj();

    virtual bool IsContainer() const { return false; }
    // Builds the children of a container; an atom has nothing to do. Damage (a child running
    // past its container, nesting too deep) stops the walk; the children before it stay.
    virtual ReadResult Parse(int depth, size_t streamOffset);
    WORD Type() const { return m_header.type; }
    DWORD Length() const { return m_header.length; }
    std::span<const BYTE> Body() const { return m_record.subspan(kRecordHeaderSize); }
    WORD Instance() const { return m_header.Instance(); }
    const RecordHeader& Header() const { return m_header; }

private:
    RecordHeader m_header;
    std::span<const BYTE> m_record;
};

class CPPTAtom : public CPPTBaseObj {
public:
    using CPPTBaseObj::CPPTBaseObj;
    ~CPPTAtom() override;
};

class CPPTContainer : public CPPTBaseObj {
public:
    using CPPTBaseObj::CPPTBaseObj;
    ~CPPTContainer() override;

    bool IsContainer() const override { return true; }
    ReadResult Parse(int depth, size_t streamOffset) override;
    const std::vector<std::unique_ptr<CPPTBaseObj>>& Children() const { return m_children; }

private:
    std::vector<std::unique_ptr<CPPTBaseObj>> m_children;
};

// The record at the start of bytes: a container for version 0xF, else an atom (the round-trip
// records of later versions are atoms whatever their version). None when the header or its body
// does not fit in bytes.
std::unique_ptr<CPPTBaseObj> MakeRecord(std::span<const BYTE> bytes);

// Walks a sequence of top-level records from offset 0, stopping at a record of type 0 or at
// the end. Each record is parsed; onRecord gets its stream offset and takes it over.
template <class OnRecord>
ReadResult WalkRecords(std::span<const BYTE> stream, const char* name, OnRecord&& onRecord);

} // namespace pptconv

#include "servers/pptconv/record/PptRecordWalk.inl"
