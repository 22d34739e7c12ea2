// The property frame lives with COM (as OleCreatePropertyFrame does on Windows); this header
// keeps the MFC layer's callers as they are.
#pragma once

#include "platform/com/OlePropertyFrame.h"
