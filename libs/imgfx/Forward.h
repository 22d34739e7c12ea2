// Forward declarations of the image filter library's types.
#pragma once

struct _filter_data;
struct USER_FILTER_VALS;
struct expr_node;
struct filter_env;
