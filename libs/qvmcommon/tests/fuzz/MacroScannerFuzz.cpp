// The macro text scanner over any text: headers, End Sub lines and the With expansion.
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/parser/QVParser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CString text;
    // Two bytes make one UTF-16 unit, low byte first, so 41 00 is "A". An odd last byte is
    // dropped, and at most 4096 units are built.
    for (size_t i = 0; i + 1 < size && i < 8192; i += 2)
        text += char16_t(data[i] | (data[i + 1] << 8));
    CQVParser parser;
    CQVArray positions(TRUE);
    parser.GetMacroPositions(text, positions);
    // ExpandWithStatements gets a copy to change, so the description scan below still sees the
    // input text.
    CString expanded = text;
    std::vector<int> breaks;
    parser.ExpandWithStatements(expanded, &breaks);
    CQVParser::MapExpandedLine(expanded, breaks, 3);
    CQVArray descriptions(TRUE);
    CString errorText;
    int found = 0, pos = 0;
    CMFMacroModule::GetArrMacroDesc(text, 0, descriptions, errorText, &found, &pos);
    return 0;
}
