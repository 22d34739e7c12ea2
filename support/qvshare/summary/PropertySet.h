// OLE property-set streams ("\005SummaryInformation", "\005DocumentSummaryInformation"): a
// header, then sections of typed properties by id, a section's names in its dictionary
// (property 0). Strings and names are written in UTF-8 (code page 65001); the reader takes
// them in the section's code page (UTF-16 for 1200), and VT_LPWSTR, VT_I2, VT_I4, VT_R8,
// VT_BOOL, VT_FILETIME and clipboard data (VT_CF); other types are skipped. Everything read is
// checked against the stream's length.
#pragma once

#include "platform/com/Guid.h"
#include "platform/win/WinDef.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qvshare {

#define QV_VT_I2 2
#define QV_VT_I4 3
#define QV_VT_R8 5
#define QV_VT_BOOL 11
#define QV_VT_LPSTR 30
#define QV_VT_LPWSTR 31
#define QV_VT_FILETIME 64
#define QV_VT_CF 71

struct PropValue {
    WORD type = 0; // one of the QV_VT_* above
    int32_t number = 0;
    double real = 0;
    ULONGLONG filetime = 0;
    std::u16string text;
    int32_t clipFormatTag = -1; // VT_CF: -1 a Windows clipboard format
    DWORD clipFormat = 0;
    std::vector<BYTE> data;

    static PropValue Int(int32_t v)
    {
        PropValue p;
        p.type = QV_VT_I4;
        p.number = v;
        return p;
    }
    static PropValue Text(std::u16string v)
    {
        PropValue p;
        p.type = QV_VT_LPSTR;
        p.text = std::move(v);
        return p;
    }
    static PropValue Time(ULONGLONG v)
    {
        PropValue p;
        p.type = QV_VT_FILETIME;
        p.filetime = v;
        return p;
    }
};

struct PropSection {
    GUID fmtid{};
    int codepage = 0; // as read (0 when the section has none)
    std::map<DWORD, PropValue> props;
    std::map<DWORD, std::u16string> names; // the dictionary: names of the properties by id
};

struct PropSetResult {
    std::vector<PropSection> sections;
    std::string error; // empty on success: what was wrong and where
};

// The sections of a stream; error set (and no sections) when the stream is damaged.
[[nodiscard]] PropSetResult ReadPropertySetStream(std::span<const BYTE> stream);
// A stream of the sections (each written with code page 65001 as property 1).
std::vector<BYTE> WritePropertySetStream(const std::vector<PropSection>& sections);

extern const GUID FMTID_SummaryInformation;
extern const GUID FMTID_DocSummaryInformation;
extern const GUID FMTID_UserDefinedProperties;

} // namespace qvshare
