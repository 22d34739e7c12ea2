// The field-instruction parser and the field requests from arbitrary instruction bytes (UTF-16LE).
#include "apps/qvwrite/docx/DocxFields.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::u16string text;
    // Bytes below 0x80 stand for themselves, so that seeds stay readable; pairs make the rest.
    for (std::size_t i = 0; i < size; ++i)
        if (data[i] < 0x80 || i + 1 >= size)
            text.push_back(char16_t(data[i]));
        else {
            text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
            ++i;
        }
    const FieldInstruction f = FieldInstruction::Parse(text);
    DocxFieldRequest r;
    (void)docx::DescribeField(f, 1033, u',', r);
    DocxFieldManager m([](const DocxFieldRequest&) { return true; });
    for (char16_t c : text) {
        if (c == u'{')
            m.OnFieldChar(1);
        else if (c == u'|')
            m.OnFieldChar(2);
        else if (c == u'}')
            m.OnFieldChar(3);
        else
            m.OnInstrText(std::u16string(1, c));
    }
    (void)m.OnSimpleField(text);
    return 0;
}
