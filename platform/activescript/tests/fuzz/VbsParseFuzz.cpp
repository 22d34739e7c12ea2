// The VBScript parser over arbitrary text: it answers a unit or a syntax error, never more.
#include "platform/activescript/vbs/Ast.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2)
        text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    qvscript::vbs::SyntaxError err;
    auto unit = qvscript::vbs::Parse(text, false, err);
    auto expr = qvscript::vbs::Parse(text, true, err);
    (void)unit;
    (void)expr;
    return 0;
}
