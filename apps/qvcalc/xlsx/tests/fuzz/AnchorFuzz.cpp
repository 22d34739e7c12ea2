// Legacy drawing texts: an anchor's eight numbers or a refusal, and the note shapes of a whole
// legacy drawing, never a crash.
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int anchor[8];
    (void)ParseLegacyAnchor(text, anchor);
    (void)ReadLegacyNotes(text);
    return 0;
}
