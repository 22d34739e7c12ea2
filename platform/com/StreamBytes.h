// Reading a stream whole when its size is the file's word: a compound file's directory entry
// states the size, and a damaged entry claims gigabytes in a file of kilobytes.
#pragma once

#include "platform/com/ObjIdl.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qvcom {

// Reads up to `want` bytes from the stream's current place into `out`, a slice at a time, so
// that the buffer grows with the bytes that arrive rather than with the size claimed. `out`
// holds what arrived (a short read ends it); the result is the failure of the read that failed,
// with the bytes before it kept (a chain that breaks off), else S_OK.
inline HRESULT ReadStreamBytes(IStream* stream, ULONGLONG want, std::vector<BYTE>& out)
{
    constexpr size_t kSlice = size_t(1) << 20;
    out.clear();
    while (out.size() < want) {
        const size_t at = out.size();
        const size_t n = size_t(std::min<ULONGLONG>(kSlice, want - at));
        out.resize(at + n);
        ULONG got = 0;
        const HRESULT hr = stream->Read(out.data() + at, ULONG(n), &got);
        out.resize(at + std::min<size_t>(got, n));
        if (FAILED(hr))
            return hr;
        if (got < n)
            break;
    }
    return S_OK;
}

} // namespace qvcom
