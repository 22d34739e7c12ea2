// Definition sources (module resources or a folder of texts) and the preset-shape factory.
#pragma once

#include "libs/qvo/commands/ArgBuff.h"
#include "servers/qvdraw/preset-engine/ShpIdeal.h"

#include <string>

namespace qvo::shp {

class I_rsrc_loc : public virtual I_entity {
public:
    // The entry's bytes in a buffer the caller owns; empty when the entry is absent.
    virtual ref<arg::I_buff> locate(const char16_t* name) = 0;
};

class I_factory : public virtual I_entity {
public:
    // A fresh copy of the number's definition; a number without one gets shape 1's. Empty
    // only when that cannot be loaded either.
    virtual TPtr<I_ideal> get(INT32 shape_type) = 0;
};

namespace imp {

// A counted buffer over bytes it owns or borrows; a clone of an empty buffer is null.
ref<arg::I_buff> create_owned_buff(const void* bytes, UINT32 length);

// Entries "S<name>" of type "SCRIPTS" in the module, deciphered with the entry "S000".
TPtr<I_rsrc_loc> create_rsrc_loc(void* module);
// Plain files "<folder><name>.txt"; the folder ends in a separator.
TPtr<I_rsrc_loc> create_file_rsrc_loc(const std::u16string& folder);

// Deciphers (and, being symmetric, enciphers) an entry with the key entry's bytes.
void apply_key(BYTE* bytes, size_t length, const BYTE* key, size_t key_length);

TPtr<I_factory> create_factory(TPtr<I_rsrc_loc> locator);

// The definition name of a shape number ("001"), or null when the table lacks the number.
const char* definition_name(INT32 shape_type);

} // namespace imp
} // namespace qvo::shp
