// The outcome of reading outside bytes: success, or why and where reading stopped.
#pragma once

#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

#include <cstddef>
#include <string>

namespace pptconv {

struct [[nodiscard]] ReadResult {
    HRESULT hr = S_OK;
    std::string reason;   // empty on success
    std::string stream;   // the stream or record being read
    size_t offset = 0;    // byte offset of the damage within that stream
    // The damage lies inside a record whose own length fits its stream: the records before and
    // after it, and its children before the damage, are read.
    bool within = false;

    bool ok() const { return SUCCEEDED(hr); }
    static ReadResult Ok() { return {}; }
    static ReadResult Damaged(std::string why, std::string where, size_t at)
    {
        return {STG_E_DOCFILECORRUPT, std::move(why), std::move(where), at};
    }
    // "reason in stream at offset N", for logs and test messages.
    std::string Describe() const;
};

} // namespace pptconv
