// The environment that the built-in filters' native evaluators reach: one per thread, its cells
// kept from call to call of user_filter.
#pragma once

struct filter_env;

namespace imgfx {

filter_env& native_environment();

} // namespace imgfx
