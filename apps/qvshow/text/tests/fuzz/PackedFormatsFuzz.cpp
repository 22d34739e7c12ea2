// The filter's packed character, paragraph and language arrays, the ruler, font entries and
// picture recolouring records: any bytes and any count give runs inside the block or a
// refusal, and what is read writes back readable.
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/TextFormats.h"
#include "apps/qvshow/text/TextStyle.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const int count = int(int8_t(data[0])) * (data[1] & 0x0F);
    std::span<const BYTE> block(data + 2, size - 2);
    std::vector<ParaRun> paras;
    if (qvshow::packed::ReadParaFormats(block, count, paras)) {
        std::vector<BYTE> again = qvshow::packed::WriteParaFormats(paras);
        std::vector<ParaRun> back;
        if (!qvshow::packed::ReadParaFormats(again, int(paras.size()), back))
            __builtin_trap();
    }
    std::vector<CharRun> chars;
    if (qvshow::packed::ReadCharFormats(block, count, chars))
        (void)qvshow::packed::WriteCharFormats(chars);
    std::vector<LanguageRun> langs;
    (void)qvshow::packed::ReadSpecInfo(block, count, langs);
    CPRulerInfo ruler;
    if (CPRulerInfo::Read(block, ruler))
        for (int i = -1; i < 34; ++i)
            (void)ruler.GetTab(i);
    std::vector<std::pair<DWORD, DWORD>> pairs;
    const DWORD scheme[8] = {};
    if (CPSlideObject::ParseRecolor(block, scheme, pairs) && pairs.size() > 128)
        __builtin_trap();
    CPFontTable* fonts = new CPFontTable;
    if (fonts->AddEntries(block, count) && std::vector<BYTE>(fonts->PackEntries()).size() > block.size())
        __builtin_trap();
    fonts->ExternalRelease();
    return 0;
}
