/*
 * Keeps one parse_limits object for the process, built on first call.
 */
#include "support/xmlbind/Limits.h"

namespace xmlbind {

parse_limits& default_parse_limits()
{
    static parse_limits limits;
    return limits;
}

} // namespace xmlbind
