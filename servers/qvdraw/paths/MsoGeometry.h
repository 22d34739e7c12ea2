// MS-ODRAW geometry of free-form outlines: vertices (16- or 32-bit x, y pairs) and segment
// information, decoded into subpaths and encoded from them.
#pragma once

#include "servers/qvdraw/paths/PathRecords.h"

namespace qvdraw {

enum class MsoDecode { Done, Empty, Failed };

// Fills `out` (which must be empty) with the outline. Counts below 1 give Empty. An entry asking
// for a vertex at or beyond vxCount gives Failed and leaves `out` empty; the blocks must hold
// 4 * vxCount and 2 * sgCount bytes.
MsoDecode DecodeMsoGeometry(LONG vxCount, const BYTE* vertices, LONG sgCount, const BYTE* segmentInfo,
                            std::vector<SSubpath*>& out);

// The two blocks (task allocator; a 32-bit byte count, then the array header and elements), the
// vertices relative to (originX, originY) and truncated. Vertices need 32 bits (size code 8) when
// a value leaves the 16-bit range. False when the allocator fails (nothing allocated then).
bool EncodeMsoGeometry(const std::vector<SSubpath*>& paths, float originX, float originY, BYTE** vertices,
                       BYTE** segmentInfo);

} // namespace qvdraw
