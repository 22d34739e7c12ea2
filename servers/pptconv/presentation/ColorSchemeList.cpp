/*
 * Keeps colour schemes in the order their atoms were added and writes them back in that order. The
 * instance tells two kinds apart: WriteAll and WriteAllButLast use 6, WriteLast uses 1.
 * WriteAllButLast followed by WriteLast therefore writes each scheme once, with the last one added
 * marked differently.
 */
#include "servers/pptconv/presentation/ColorSchemeList.h"

#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

namespace pptconv {

namespace {

DWORD WriteScheme(RecordOutStream& out, const ColorSchemeColors& scheme, WORD instance)
{
    out.BeginRecord(kRecColorSchemeAtom, instance, 0, 0);
    for (DWORD c : scheme)
        out.WriteU32(c);
    return out.EndRecord();
}

} // namespace

CPPTColorScheme::~CPPTColorScheme() = default;

bool CPPTColorScheme::AddFromRecord(const CPPTBaseObj& atom)
{
    if (atom.Body().size() < 32)
        return false;
    ByteCursor c(atom.Body());
    ColorSchemeColors scheme{};
    for (DWORD& v : scheme)
        v = c.U32();
    schemes.push_back(scheme);
    return true;
}

DWORD CPPTColorScheme::WriteAll(RecordOutStream& out) const
{
    DWORD total = 0;
    for (const auto& s : schemes)
        total += WriteScheme(out, s, 6);
    return total;
}

DWORD CPPTColorScheme::WriteAllButLast(RecordOutStream& out) const
{
    DWORD total = 0;
    // Comparing i + 1 avoids size() - 1, which would wrap on an empty list. Three schemes write
    // indices 0 and 1.
    for (size_t i = 0; i + 1 < schemes.size(); ++i)
        total += WriteScheme(out, schemes[i], 6);
    return total;
}

DWORD CPPTColorScheme::WriteLast(RecordOutStream& out) const
{
    return schemes.empty() ? 0 : WriteScheme(out, schemes.back(), 1);
}

} // namespace pptconv
