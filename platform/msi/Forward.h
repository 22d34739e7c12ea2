#pragma once

typedef unsigned int MSIHANDLE; // 32 bits, as on Windows
