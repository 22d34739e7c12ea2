// Reads arbitrary bytes as every stored form of the command bars: the bar layout, the bars'
// controls, the shortcuts and a docking-pane layout. Each reader refuses or accepts; none may
// crash, hang or read outside the input.
#include "support/qvtool/commandbars/BarLayout.h"
#include "support/qvtool/docking/DockingPaneManager.h"
#include "support/qvtool/keys/ShortcutManager.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const BYTE> bytes(data, size);
    if (auto layout = qvtool::DecodeLayout(bytes))
        qvtool::EncodeLayout(*layout);
    if (auto controls = qvtool::DecodeControls(bytes))
        qvtool::EncodeControls(*controls);
    CXTPShortcutManager shortcuts;
    shortcuts.LoadBytes(data, size);
    CXTPDockingPaneLayout panes;
    panes.LoadBytes(data, size);
    return 0;
}
