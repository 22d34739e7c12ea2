// Word date codes and date/time switches from arbitrary UTF-16 text: the field's picture and
// text are rebuilt without a crash, and the text never passes its limit.
#include "apps/qvwrite/fields/DateTime.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    std::u16string text;
    for (size_t i = 1; i + 1 < size; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));
    GDateTime::SetClockForTesting(1768653000);
    GDateTime field;
    if (data[0] & 1)
        field.ParseFormatCode(CString(std::u16string_view(text)));
    else
        field.SetWordPicture(CString(std::u16string_view(text)));
    field.Update();
    if (std::u16string_view(field.GetText(0)).size() > size_t(GDateTime::MaxText))
        std::abort();
    return 0;
}
