#include "servers/pptconv/record/PptRecord.h"

namespace pptconv {

CPPTBaseObj::CPPTBaseObj(std::span<const BYTE> record) : m_header(*ParseRecordHeader(record)), m_record(record) {}
CPPTBaseObj::~CPPTBaseObj() = default;
CPPTAtom::~CPPTAtom() = default;
CPPTContainer::~CPPTContainer() = default;

ReadResult CPPTBaseObj::Parse(int, size_t) { return ReadResult::Ok(); }

namespace {

// The round-trip records PowerPoint 2007 and later keep for themselves (themes, colour mappings,
// layouts, table styles as package bytes) are atoms; some writers give them version 0xF, and
// walking their bytes as records would find damage where there is none.
bool IsRoundTripAtom(WORD type)
{
    return type == 0x040E || type == 0x040F || (type >= 0x041E && type <= 0x0428);
}

} // namespace

std::unique_ptr<CPPTBaseObj> MakeRecord(std::span<const BYTE> bytes)
{
    auto header = ParseRecordHeader(bytes);
    if (!header || header->length > bytes.size() - kRecordHeaderSize)
        return nullptr;
    auto record = bytes.first(kRecordHeaderSize + header->length);
    if (header->IsContainer() && !IsRoundTripAtom(header->type))
        return std::make_unique<CPPTContainer>(record);
    return std::make_unique<CPPTAtom>(record);
}

ReadResult CPPTContainer::Parse(int depth, size_t streamOffset)
{
    if (depth >= kMaxRecordDepth)
        return ReadResult::Damaged("records nested too deep", "", streamOffset);
    auto body = Body();
    size_t at = 0;
    while (at < body.size()) {
        size_t childOffset = streamOffset + kRecordHeaderSize + at;
        auto child = MakeRecord(body.subspan(at));
        if (!child)
            return ReadResult::Damaged("child record runs past its container", "", childOffset);
        ReadResult r = child->Parse(depth + 1, childOffset);
        at += kRecordHeaderSize + child->Length();
        m_children.push_back(std::move(child));
        if (!r.ok())
            return r;
    }
    return ReadResult::Ok();
}

} // namespace pptconv
