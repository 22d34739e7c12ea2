// Inline part of PptRecord.h: the top-level walk.
#pragma once

namespace pptconv {

template <class OnRecord>
ReadResult WalkRecords(std::span<const BYTE> stream, const char* name, OnRecord&& onRecord)
{
    size_t at = 0;
    ReadResult first = ReadResult::Ok();
    while (stream.size() - at >= kRecordHeaderSize) {
        auto header = ParseRecordHeader(stream.subspan(at));
        if (header->type == 0)
            break;
        auto record = MakeRecord(stream.subspan(at));
        if (!record)
            return ReadResult::Damaged("record length runs past the end", name, at);
        ReadResult r = record->Parse(0, at);
        size_t next = at + kRecordHeaderSize + record->Length();
        onRecord(at, std::move(record));
        // Damage inside a record of sound length ends only that record's children: the walk
        // goes on to the next record and reports the first such damage.
        if (!r.ok() && first.ok()) {
            first = std::move(r);
            first.stream = name;
            first.within = true;
        }
        at = next;
    }
    // Fewer than 8 trailing bytes cannot hold a record: padding, not damage.
    return first;
}

} // namespace pptconv
