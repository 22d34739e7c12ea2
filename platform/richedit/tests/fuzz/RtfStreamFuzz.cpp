// Arbitrary bytes streamed into the text services as RTF, whole and into a selection, then the
// text written out again: a clean error or a text, never a crash.
#include "platform/richedit/tests/TestHost.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TestHost host;
    Services s(host);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    StreamIn(s, bytes, SF_RTF);
    std::string out = StreamOut(s, SF_RTF);
    // What we wrote reads back.
    TestHost host2;
    Services again(host2);
    HRESULT hr = S_OK;
    StreamIn(again, out, SF_RTF, &hr);
    if (FAILED(hr))
        __builtin_trap();
    s.Select(1, 3);
    StreamIn(s, bytes, SF_RTF | SFF_SELECTION);
    s.Send(EM_UNDO);
    StreamOut(s, SF_TEXT | SF_UNICODE);
    return 0;
}
