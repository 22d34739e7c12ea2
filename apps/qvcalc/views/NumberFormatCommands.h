// The number-format commands of the selection: currency, percent, separators, one decimal more
// or less, the default formats by kind and the number-format gallery's items.
#pragma once

#include "platform/win/WinDef.h"

class CSSpreadView;

enum : UINT {
    ID_S_NF_CURRENCY = 37079,
    ID_S_NF_CURRENCY2 = 37439,
    ID_S_NF_PERCENT = 37080,
    ID_S_NF_COMMAS = 37081,
    ID_S_NF_INCR_PRECISION = 37082,
    ID_S_NF_DECR_PRECISION = 37083,
    ID_S_NF_DEFAULT_CURRENCY = 37089,
    ID_S_NF_DEFAULT_PERCENT = 37090,
    ID_S_NF_DEFAULT_SCIENTIFIC = 37091,
    ID_S_NF_DEFAULT_DATE = 37092,
    ID_S_NF_DEFAULT_TIME = 37093,
    // The number-format gallery's items, which run as commands of their own ids.
    ID_S_NF_GALLERY_FIRST = 37437,
    ID_S_NF_GALLERY_LAST = 37445,
    // The ribbon's box that drops the gallery: always enabled, its picks come as the items.
    ID_NUMBER_FORMAT_COMBO = 37280,
};

class CSNumberFormatCommands {
public:
    // Whether the id is one of this group's commands (Run takes it).
    static bool Handles(UINT id);
    static BOOL Run(CSSpreadView& view, UINT id);
    static BOOL IsEnabled(const CSSpreadView& view, UINT id);
    // The string id of the gallery item that names the active cell's number format (General for
    // a format no item names), which the box shows.
    static UINT BoxTextId(const CSSpreadView& view);
    // The gallery's item (0 to 8) applied to the selection; other indexes do nothing.
    static void ApplyGalleryItem(CSSpreadView& view, int index);
};
