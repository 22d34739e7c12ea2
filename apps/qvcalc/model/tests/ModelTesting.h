// Helpers of the model's tests: a holder of the three format tables made current for a test,
// archives over bytes, and the cause of a thrown framework exception.
#pragma once

#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/formats/FormatContextScope.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/CellFormat.h"

#include <functional>
#include <string>
#include <vector>

namespace calctest {

// A workbook's three format tables, current while the holder lives.
struct FormatTables {
    CSCellFormatTable records{CSCellFormatTable::Default()};
    CCCellFormatTable cellFormats;
    CCNumberFormatTable numberFormats;
    CSFormatContextScope scope{records, cellFormats, numberFormats};
};

inline std::vector<BYTE> Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

inline void Load(std::vector<BYTE> bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.data(), UINT(bytes.size()));
    CArchive ar(&file, CArchive::load);
    read(ar);
}

inline std::string Hex(const std::vector<BYTE>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (BYTE b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

inline std::vector<BYTE> Unhex(std::string_view text)
{
    std::vector<BYTE> out;
    auto nib = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(BYTE(nib(text[i]) * 16 + nib(text[i + 1])));
    return out;
}

// The archive exception's cause, or -1 when fn threw none.
inline int ArchiveCause(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace calctest
