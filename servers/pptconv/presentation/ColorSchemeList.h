// The colour schemes of a slide or master, read from and written as colour scheme atoms.
#pragma once

#include "platform/win/WinDef.h"

#include <array>
#include <vector>

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;

inline constexpr WORD kRecColorSchemeAtom = 2032;

using ColorSchemeColors = std::array<DWORD, 8>;

class CPPTColorScheme {
public:
    virtual ~CPPTColorScheme();
    // Appends the atom's first 32 bytes as a scheme; false (nothing added) when it is shorter.
    virtual bool AddFromRecord(const CPPTBaseObj& atom);
    // Each returns the sum of the lengths of the atoms written (32 each); 0 for none.
    virtual DWORD WriteAll(RecordOutStream& out) const;
    virtual DWORD WriteAllButLast(RecordOutStream& out) const;
    virtual DWORD WriteLast(RecordOutStream& out) const;

    std::vector<ColorSchemeColors> schemes;
};

} // namespace pptconv
