/*
 * Adapts a COM stream to the read, write, tell and seek calls that the record stream templates
 * make, and copies bounded text. Failures come back as false, 0 or null, and a null stream counts
 * as a failure.
 */
#include "apps/qvcalc/model/streams/RecordStreams.h"

#include "platform/com/ObjIdl.h"

#include <new>

namespace orvanta {

namespace {

DWORD Tell(IStream* stream)
{
    if (!stream)
        return 0;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER at{};
    // A zero move from the current position just reports it; a failure gives 0, the same as the
    // stream's start.
    if (FAILED(stream->Seek(zero, STREAM_SEEK_CUR, &at)))
        return 0;
    return at.u.LowPart;
}

bool SeekTo(IStream* stream, DWORD position)
{
    if (!stream)
        return false;
    LARGE_INTEGER to{};
    to.QuadPart = position;
    return SUCCEEDED(stream->Seek(to, STREAM_SEEK_SET, nullptr));
}

} // namespace

bool IStream_input::read(void* buffer, ULONG count)
{
    ULONG got = 0;
    // A stream may succeed with fewer bytes, so the count is compared too.
    return m_stream && SUCCEEDED(m_stream->Read(buffer, count, &got)) && got == count;
}

DWORD IStream_input::tell() const
{
    return Tell(m_stream);
}

bool IStream_input::seek(DWORD position)
{
    return SeekTo(m_stream, position);
}

bool IStream_output::write(const void* bytes, ULONG count)
{
    ULONG written = 0;
    return m_stream && SUCCEEDED(m_stream->Write(bytes, count, &written)) && written == count;
}

DWORD IStream_output::tell() const
{
    return Tell(m_stream);
}

bool IStream_output::seek(DWORD position)
{
    return SeekTo(m_stream, position);
}

std::unique_ptr<char16_t[]> CopyBoundedString(const char16_t* text, size_t count)
{
    if (!text)
        return nullptr;
    // The zeroed buffer supplies the terminator: "abcdef" with count 3 gives "abc" and a 0.
    std::unique_ptr<char16_t[]> copy(new (std::nothrow) char16_t[count + 1]());
    if (!copy)
        return nullptr;
    for (size_t i = 0; i < count && text[i]; ++i)
        copy[i] = text[i];
    return copy;
}

} // namespace orvanta
