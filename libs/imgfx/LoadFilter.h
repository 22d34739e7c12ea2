// The filter file readers behind load_filter, over bytes already read.
#pragma once

#include <cstdint>
#include <span>

struct _filter_data;

namespace imgfx {

// As load_filter, for the whole file's bytes; name is used in messages only.
int32_t load_filter_bytes(std::span<const uint8_t> bytes, const char* name, _filter_data& data);

} // namespace imgfx
