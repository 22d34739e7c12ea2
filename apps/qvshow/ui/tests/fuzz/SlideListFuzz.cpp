// The picture export's slide list over arbitrary text: no crash, and an accepted list is
// ascending, without repeats and within the slide count.
#include "apps/qvshow/ui/ImageExport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int count = data[0];
    std::u16string text;
    for (std::size_t i = 1; i < size; ++i)
        text.push_back(char16_t(data[i]));
    std::vector<int> slides;
    if (!ImageExportUI::ParseSlideList(text, count, slides)) {
        if (!slides.empty())
            std::abort();
        return 0;
    }
    for (std::size_t i = 0; i < slides.size(); ++i)
        if (slides[i] < 1 || slides[i] > count || (i > 0 && slides[i] <= slides[i - 1]))
            std::abort();
    return 0;
}
