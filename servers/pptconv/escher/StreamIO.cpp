/*
 * Moves whole records between an IStream and memory, working from the stream's current position.
 * The reader measures what the stream still holds before it uses a record's length, so a false
 * length is caught before anything is allocated for it. The writer turns a partial write into a
 * failure.
 */
#include "servers/pptconv/escher/StreamIO.h"

#include "servers/pptconv/record/RecordHeader.h"

#include <new>

namespace pptconv::escher {

bool ReadStreamRecord(IStream* stream, WORD type, std::vector<BYTE>& record, ReadResult& result)
{
    ULARGE_INTEGER pos{}, end{};
    LARGE_INTEGER zero{};
    // A zero seek from the current position only reports the offset; the second one moves to the
    // end, hence the seek back before the header is read.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &pos)) || FAILED(stream->Seek(zero, STREAM_SEEK_END, &end)))
        return false;
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(pos.QuadPart);
    stream->Seek(back, STREAM_SEEK_SET, nullptr);
    BYTE head[kRecordHeaderSize];
    ULONG got = 0;
    if (end.QuadPart - pos.QuadPart < kRecordHeaderSize || FAILED(stream->Read(head, kRecordHeaderSize, &got)) ||
        got != kRecordHeaderSize) {
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
        return false;
    }
    auto header = ParseRecordHeader(head);
    if (header->type != type) {
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
        return false;
    }
    // With pos 100, end 150 and an 8-byte header, 42 bytes are left: a length of 42 passes, 43 is
    // damage.
    ULONGLONG left = end.QuadPart - pos.QuadPart - kRecordHeaderSize;
    if (header->length > left) {
        result = ReadResult::Damaged("record length runs past the end of the stream", "drawing stream",
                                     static_cast<size_t>(pos.QuadPart));
        stream->Seek(back, STREAM_SEEK_SET, nullptr);
        return false;
    }
    try {
        // The header stays in front of the body, so bodies start at kRecordHeaderSize in the
        // buffer.
        record.assign(head, head + kRecordHeaderSize);
        record.resize(kRecordHeaderSize + header->length);
    } catch (const std::bad_alloc&) {
        result = {E_OUTOFMEMORY, "out of memory", "drawing stream", static_cast<size_t>(pos.QuadPart)};
        return false;
    }
    if (header->length &&
        (FAILED(stream->Read(record.data() + kRecordHeaderSize, header->length, &got)) || got != header->length)) {
        result = ReadResult::Damaged("short read", "drawing stream", static_cast<size_t>(pos.QuadPart));
        return false;
    }
    return true;
}

HRESULT WriteStreamBytes(IStream* stream, std::span<const BYTE> bytes)
{
    ULONG written = 0;
    HRESULT hr = bytes.empty() ? S_OK : stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // A write may succeed with fewer bytes taken; that counts as a full medium.
    if (SUCCEEDED(hr) && written != bytes.size())
        hr = STG_E_MEDIUMFULL;
    return hr;
}

} // namespace pptconv::escher
