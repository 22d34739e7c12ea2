// Drawing records read from and written to an IStream: a whole record is taken into memory
// (its length checked against what the stream still holds) and read from there.
#pragma once

#include "servers/pptconv/record/ReadResult.h"

#include "platform/com/ObjIdl.h"

#include <span>
#include <vector>

namespace pptconv::escher {

// The next record when it has this type (header and body); absent (false, stream unmoved)
// otherwise. A length past the stream's end is damage: false, result set.
bool ReadStreamRecord(IStream* stream, WORD type, std::vector<BYTE>& record, ReadResult& result);
HRESULT WriteStreamBytes(IStream* stream, std::span<const BYTE> bytes);

} // namespace pptconv::escher
