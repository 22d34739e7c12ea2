#include "apps/qvcalc/exchange/excel/ExcelHyperlinks.h"

#include "apps/qvcalc/exchange/excel/BiffRecords.h"

#include <array>

namespace {

using Guid = std::array<BYTE, 16>;

// The monikers' class ids as stored (first three fields little-endian).
constexpr Guid kUrlMoniker = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                              0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr Guid kFileMoniker = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

enum : DWORD {
    kHasMoniker = 0x01,
    kHasLocation = 0x08,
    kHasDisplayName = 0x10,
    kHasGuid = 0x20,
    kHasFrameName = 0x80,
    kMonikerSavedAsString = 0x100,
};

// count UTF-16 units, or count bytes of code page 1252; past the end fails the cursor.
std::u16string Utf16(biff::Cursor& in, size_t count)
{
    if (count > in.Remaining() / 2) {
        in.Fail();
        return {};
    }
    std::u16string s;
    s.reserve(count);
    for (size_t i = 0; i < count; ++i)
        s += char16_t(in.U16());
    return s;
}

std::u16string Ansi(biff::Cursor& in, size_t count)
{
    std::u16string s;
    for (BYTE b : in.Take(count))
        s += biff::FromCp1252(b);
    return s;
}

// A counted string: its character count (the terminating NUL included) and the characters.
std::u16string CountedString(biff::Cursor& in)
{
    const size_t count = in.U32();
    if (in.Failed() || count > in.Remaining() / 2) {
        in.Fail();
        return {};
    }
    std::u16string s = Utf16(in, count);
    while (!s.empty() && s.back() == 0)
        s.pop_back();
    return s;
}

Guid TakeGuid(biff::Cursor& in)
{
    Guid g{};
    const std::span<const BYTE> bytes = in.Take(16);
    for (size_t i = 0; i < bytes.size() && i < 16; ++i)
        g[i] = bytes[i];
    return g;
}

// A URL or file moniker's target; fails the cursor for another kind.
std::u16string Moniker(biff::Cursor& in)
{
    const Guid kind = TakeGuid(in);
    if (in.Failed())
        return {};
    if (kind == kUrlMoniker) {
        const size_t bytes = in.U32();
        if (in.Failed() || bytes > in.Remaining()) {
            in.Fail();
            return {};
        }
        biff::Cursor url(in.Take(bytes));
        std::u16string s = Utf16(url, bytes / 2);
        // The URL ends at its NUL; a serial and a GUID may follow inside the length.
        if (const size_t end = s.find(u'\0'); end != std::u16string::npos)
            s.resize(end);
        return s;
    }
    if (kind == kFileMoniker) {
        const size_t up = in.U16();
        const size_t ansiLength = in.U32();
        if (in.Failed() || ansiLength > in.Remaining()) {
            in.Fail();
            return {};
        }
        std::u16string path = Ansi(in, ansiLength);
        while (!path.empty() && path.back() == 0)
            path.pop_back();
        in.Skip(2 + 2 + 20); // end server, version, reserved
        const size_t unicodeSize = in.U32();
        if (unicodeSize > 0) {
            const size_t bytes = in.U32();
            in.U16(); // key value
            if (in.Failed() || bytes > in.Remaining()) {
                in.Fail();
                return {};
            }
            path = Utf16(in, bytes / 2);
        }
        std::u16string out;
        for (size_t i = 0; i < up; ++i)
            out += u"..\\";
        return out + path;
    }
    in.Fail();
    return {};
}

} // namespace

std::optional<ExcelHyperlink> ReadExcelHyperlink(std::span<const BYTE> body)
{
    biff::Cursor in(body);
    ExcelHyperlink link;
    link.firstRow = in.U16();
    link.lastRow = in.U16();
    link.firstCol = in.U16();
    link.lastCol = in.U16();
    in.Skip(16); // the standard link's class id
    in.U32();    // stream version 2
    const DWORD flags = in.U32();
    if (in.Failed())
        return std::nullopt;
    if (flags & kHasDisplayName)
        CountedString(in);
    if (flags & kHasFrameName)
        CountedString(in);
    if (flags & kHasMoniker)
        link.target = (flags & kMonikerSavedAsString) ? CountedString(in) : Moniker(in);
    if (flags & kHasLocation)
        link.location = CountedString(in);
    if (flags & kHasGuid)
        in.Skip(16);
    if (in.Failed() || (link.target.empty() && link.location.empty()))
        return std::nullopt;
    return link;
}
