// The MD5 digest that identifies a picture in the picture store.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <span>

namespace pptconv::escher {

std::array<BYTE, 16> Md5(std::span<const BYTE> bytes);

} // namespace pptconv::escher
