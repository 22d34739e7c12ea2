// Writes a tree of storages and streams as a complete compound file, front to back.
#pragma once

#include "platform/com/ObjIdl.h"

#include <cstddef>

namespace qvcom::storage {

struct Node;

// Where the bytes of a written image go, in order.
class ImageSink {
public:
    virtual ~ImageSink();
    virtual HRESULT Write(const BYTE* data, size_t size) = 0;
};

// majorVersion 3 writes 512-byte sectors, 4 writes 4096-byte sectors. Fails with the error of a
// stream that cannot be read or of the sink.
HRESULT WriteCompoundImage(const Node& root, WORD majorVersion, ImageSink& sink);

} // namespace qvcom::storage
