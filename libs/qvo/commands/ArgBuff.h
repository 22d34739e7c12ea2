// Reference-counted memory blocks passed as arguments: owned or borrowed.
#pragma once

#include "libs/qvo/core/TPtr.h"

namespace qvo::arg {

class I_buff : public I_ref_count {
public:
    virtual UINT32 size() const = 0;
    // Null only for an empty buffer.
    virtual const void* data() const = 0;
    virtual void* data() = 0;
    // A new buffer owning a copy; its count is 0 (the caller takes the first reference).
    virtual I_buff* clone() const = 0;
};

class I_out_buff : public I_buff {
public:
    // Replaces the block by a new owned block of n bytes (none for 0).
    virtual void allocate(UINT32 n) = 0;
    // A null buffer changes nothing.
    virtual void assign(const I_buff* other) = 0;
    // A null source or a length of 0 changes nothing.
    virtual void assign(const void* src, UINT32 n) = 0;
};

// Each answers a new object with count 0.
// block null: a new owned block of size bytes (1 byte for 0); else the block as given,
// freed by the buffer only when owns is true.
I_buff* create_buff(void* block, UINT32 size, bool owns);
I_buff* create_zeroed_buff(UINT32 size);
I_out_buff* create_out_buff();

} // namespace qvo::arg
