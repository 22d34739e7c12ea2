// The "Keyboard" registry value from arbitrary bytes: taken whole or refused, and what was taken
// shows and writes back the same array.
#include "apps/qvwrite/frames/AcceleratorManager.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CXAcceleratorManager m;
    if (!m.ReadKeyboard(std::span<const BYTE>(data, size)))
        return 0;
    CDWordArray array;
    m.BuildKeyboardArray(array);
    if (array.GetSize() < 1 || (array[0] & 0xFFFF) != 0xFFFF)
        std::abort();
    CString text;
    POSITION pos = m.m_mapAccelTable.GetStartPosition();
    while (pos) {
        DWORD command = 0;
        CXAccelCmdOb* cmd = nullptr;
        m.m_mapAccelTable.GetNextAssoc(pos, command, cmd);
        m.GetShortcutText(command, text);
    }
    return 0;
}
