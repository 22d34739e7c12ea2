// Streams of framed records over a COM IStream: input and output adapters, the record output
// stream that frames nested records (an 8-byte header: version and instance, type, body length)
// and the record input stream that peeks at the next header.
#pragma once

#include "apps/qvcalc/model/streams/GrowBuffer.h"
#include "platform/win/WinDef.h"

#include <deque>
#include <memory>

struct IStream;

namespace orvanta {

// Reads from a stream it does not own.
class IStream_input {
public:
    explicit IStream_input(IStream* stream) : m_stream(stream) {}
    // False unless exactly count bytes were read.
    bool read(void* buffer, ULONG count);
    // The low 32 bits of the position; 0 when the stream cannot tell.
    DWORD tell() const;
    bool seek(DWORD position);

private:
    IStream* m_stream;
};

// Writes to a stream it does not own.
class IStream_output {
public:
    explicit IStream_output(IStream* stream) : m_stream(stream) {}
    // False unless every byte was written.
    bool write(const void* bytes, ULONG count);
    DWORD tell() const;
    bool seek(DWORD position);

private:
    IStream* m_stream;
};

template <class Input>
class qvistream {
public:
    explicit qvistream(IStream* stream) : m_in(stream) {}
    bool read(void* buffer, ULONG count) { return m_in.read(buffer, count); }
    bool read8(BYTE (&buffer)[8]) { return m_in.read(buffer, 8); }

protected:
    Input m_in;
};

template <class Output>
class qvostream {
public:
    explicit qvostream(IStream* stream) : m_out(stream) {}
    bool write(const void* bytes, ULONG count) { return m_out.write(bytes, count); }
    bool write_u16(WORD v)
    {
        const BYTE b[2] = {BYTE(v), BYTE(v >> 8)};
        return m_out.write(b, 2);
    }
    bool write_u32(DWORD v)
    {
        const BYTE b[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        return m_out.write(b, 4);
    }

protected:
    Output m_out;
};

// Records nest: the innermost open record ends first, and an outer length counts the inner
// records with their headers.
template <class Output>
class qveshostream : public qvostream<Output> {
public:
    explicit qveshostream(IStream* stream) : qvostream<Output>(stream) {}

    void begin_record(WORD type, int version, int instance)
    {
        this->write_u16(WORD((instance << 4) | (version & 0xF)));
        this->write_u16(type);
        m_open.push_back(this->m_out.tell());
        this->write_u32(0);
    }
    // The body length written into the innermost open record's header; 0 (nothing written)
    // when no record is open.
    DWORD end_record()
    {
        if (m_open.empty())
            return 0;
        const DWORD at = m_open.back();
        m_open.pop_back();
        const DWORD end = this->m_out.tell();
        const DWORD length = end - at - 4;
        this->m_out.seek(at);
        this->write_u32(length);
        this->m_out.seek(end);
        return length;
    }
    size_t open_records() const { return m_open.size(); }

private:
    std::deque<DWORD> m_open;
};

template <class Input>
class qveshistream : public qvistream<Input> {
public:
    explicit qveshistream(IStream* stream) : qvistream<Input>(stream) {}
    // The next 8 bytes, the position left where it was; false when fewer remain.
    bool peek_header(BYTE (&header)[8])
    {
        const DWORD at = this->m_in.tell();
        const bool ok = this->m_in.read(header, 8);
        this->m_in.seek(at);
        return ok;
    }
};

// Writes into a growable memory buffer (grow step 4096) it owns; a buffer that cannot grow
// raises the memory exception.
class Memory_output {
public:
    explicit Memory_output(IStream* = nullptr) {}
    bool write(const void* bytes, ULONG count)
    {
        m_buffer.Append(bytes, count);
        return true;
    }
    DWORD tell() const { return DWORD(m_buffer.Cursor()); }
    bool seek(DWORD position) { return m_buffer.SetCursor(position); }
    const CSGrowBuffer& buffer() const { return m_buffer; }

private:
    CSGrowBuffer m_buffer{4096};
};

using qvmemostream = qvostream<Memory_output>;

// The record output stream in memory: no buffer until the first write.
class qvmemeshostream : public qveshostream<Memory_output> {
public:
    qvmemeshostream() : qveshostream<Memory_output>(nullptr) {}
    const BYTE* data() const { return this->m_out.buffer().Data(); }
    size_t size() const { return this->m_out.buffer().Size(); }
    const CSGrowBuffer& buffer() const { return this->m_out.buffer(); }
};

// A new buffer of count + 1 units holding at most count units of the text, then 0; null for a
// null text.
std::unique_ptr<char16_t[]> CopyBoundedString(const char16_t* text, size_t count);

} // namespace orvanta
