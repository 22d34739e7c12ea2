// Entries of the document's four style tables: a head (name, type byte, code) and a value.
#pragma once

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/formats/GParaStyle.h"

#include <string>
#include <string_view>
#include <vector>

struct StyleHead {
    // NUL-terminated; empty for an unnamed entry.
    char16_t name[32] = {};
    BYTE type = 0;
    SHORT code = 0;

    // Cut to 31 units.
    void SetName(std::u16string_view s);
    std::u16string_view Name() const { return name; }
};

struct FontStyleEntry : StyleHead {
    GFontStyle value;
};

struct ParaStyleEntry : StyleHead {
    GParaStyle value;
};

struct NamedStyleEntry : StyleHead {
    INT font = 0;
    INT para = -1;
};

struct ListStyleEntry : StyleHead {
    GListFormat value;
};

// Index of the entry of that name (case ignored); -1 when none.
int FindFontStyleByName(const std::u16string& name, const std::vector<FontStyleEntry>& table);
int FindParaStyleByName(const std::u16string& name, const std::vector<ParaStyleEntry>& table);
