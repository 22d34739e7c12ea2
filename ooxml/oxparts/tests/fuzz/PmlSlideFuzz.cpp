// Fuzz target: a PresentationML slide part read through the handlers, written and read again.
#include "ooxml/oxparts/tests/fuzz/PartFuzz.h"

#include "ooxml_type_ids.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    oxparts_fuzz::read_write_read(data, size, msox::ids::pml::CT_Slide);
    return 0;
}
