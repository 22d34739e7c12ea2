// The GDI font a cell format describes at a zoom (defined with the grid's painting).
#pragma once

#include "platform/gdi/GdiTypes.h"

class CSFormat;

HFONT CSCreateCellFont(HDC dc, const CSFormat& format, int zoom);
