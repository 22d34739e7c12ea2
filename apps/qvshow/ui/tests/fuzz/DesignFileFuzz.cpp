// The design file's reader over arbitrary bytes: no crash, no hang, and what it keeps writes
// back and reads again to the same designs.
#include "apps/qvshow/ui/HtmlExportSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HtmlExportUI::CDesignStore store;
    if (!store.Parse(std::span<const BYTE>(data, size)))
        return 0;
    HtmlExportUI::CDesignStore again;
    if (!again.Parse(store.Serialize()) || again.GetCount() != store.GetCount())
        std::abort();
    for (int i = 0; i < store.GetCount(); ++i) {
        const HtmlExportSettings* a = store.Find(store.GetName(i));
        const HtmlExportSettings* b = again.Find(store.GetName(i));
        if (!a || !b || !SettingsEqual(*a, *b))
            std::abort();
    }
    return 0;
}
