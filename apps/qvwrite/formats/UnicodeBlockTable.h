// Named Unicode blocks with their script group and font-signature range bit, ordered by range,
// for the block of a UTF-16 unit.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

struct UnicodeBlock {
    INT group;
    INT rangeBit;
    UINT first;
    UINT last; // inclusive
    std::u16string name;
};

class UnicodeBlockTable {
public:
    explicit UnicodeBlockTable(std::vector<UnicodeBlock>& blocks) : m_blocks(blocks) {}

    // Adds the 56 blocks, each before the first entry whose first code is not below its last.
    void Build();
    // -1 when the unit is in no block.
    int FindBlock(char16_t unit) const;
    // Empty when the unit is in no block.
    std::u16string GetBlockName(char16_t unit) const;

private:
    std::vector<UnicodeBlock>& m_blocks;
};
