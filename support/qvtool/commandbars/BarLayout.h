// The stored forms of command-bar layouts and controls in the profile, and their readers.
// Both are little-endian records: a magic, a version, then counted records. A reader that
// meets anything out of place refuses the whole value.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <optional>
#include <span>
#include <vector>

namespace qvtool {

struct StoredBar {
    UINT id = 0;
    CString title;
    BYTE position = 0; // XTPBarPosition
    BYTE visible = 1;
    BYTE kind = 0; // 0 tool bar, 1 menu bar, 2 ribbon, 3 tool bar the user added
    DWORD flags = 0;
};

struct StoredControl {
    BYTE type = 1; // XTPControlType
    int id = 0;
    DWORD flags = 0;
    DWORD hideFlags = 0;
    BYTE style = 0;
    BYTE beginGroup = 0;
    BYTE captionSet = 0;
    CString caption;
    int width = 0;
    int iconId = 0;
    CString parameter;
    bool hasPopup = false;
    std::vector<StoredControl> popup;
};

struct StoredBarControls {
    UINT barId = 0;
    std::vector<StoredControl> controls;
};

std::vector<BYTE> EncodeLayout(const std::vector<StoredBar>& bars);
[[nodiscard]] std::optional<std::vector<StoredBar>> DecodeLayout(std::span<const BYTE> data);
std::vector<BYTE> EncodeControls(const std::vector<StoredBarControls>& bars);
[[nodiscard]] std::optional<std::vector<StoredBarControls>> DecodeControls(std::span<const BYTE> data);

} // namespace qvtool
