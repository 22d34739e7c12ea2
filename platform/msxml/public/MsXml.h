// The MSXML interfaces and class ids for code that creates the classes through COM without
// linking the server (as a Windows program includes the SDK's msxml6.h).
#pragma once

#include "platform/msxml/MsXml.h"
