// The property table (OPT) of a shape or of the document's defaults: 6-byte entries, bit 15 of
// an id marking complex data that follows the entry table, bit 14 a picture index.
#pragma once

#include "servers/pptconv/escher/EscherReader.h"

#include <vector>

namespace pptconv {
class RecordOutStream;
}

namespace pptconv::escher {

inline constexpr WORD kRecOPT = 0xF00B;

struct Property {
    WORD id = 0;
    DWORD value = 0;
    std::vector<BYTE> data; // the complex data block

    WORD Number() const { return id & 0x3FFF; }
    bool IsComplex() const { return (id & 0x8000) != 0; }
    bool IsPicture() const { return (id & 0x4000) != 0; }
};

// An array property's elements inside a block.
struct ArrayView {
    const BYTE* elements = nullptr;
    size_t count = 0;
    size_t allocated = 0;
    size_t elementSize = 2;
};

class PropertyTable {
public:
    PropertyTable() { Reset(); }

    void Reset();
    bool Empty() const { return m_entries.empty(); }
    const std::vector<Property>& Entries() const { return m_entries; }
    // The first entry with that property number; null when none.
    const Property* Find(WORD number) const;
    // The value of that property, or -1 (0xFFFFFFFF) when absent.
    DWORD FindValue(WORD number) const;
    // False for ids from 1000 up; value -1 changes nothing.
    bool SetSimple(WORD id, DWORD value);
    void SetWithFlags(WORD id, DWORD value, bool picture, bool complex);
    // block: {u32 length, bytes} in task-allocator memory, always freed here. False (block
    // freed, nothing stored) for a length below 6 or a null block.
    bool SetComplexFromHost(WORD id, BYTE* block);
    void SetComplex(WORD id, std::vector<BYTE> data);
    void Remove(WORD number);

    // The length an entry carries in the file (an array's 6-byte header left out in the
    // negative element-size form).
    static DWORD WrittenLength(const Property& p);
    static ArrayView View(std::span<const BYTE> block);
    static bool IsArrayProperty(WORD number);

    void ResetToDefaultsA();
    void ResetToDefaultsB();

    // Absent (false, nothing consumed) when the next record is no OPT; damage is left in the
    // reader's state.
    bool Read(EscherReader& r);
    void Write(RecordOutStream& out) const;

private:
    std::vector<Property> m_entries;
};

} // namespace pptconv::escher
