// The converters' COM interfaces, as far as the module calls them. Their other operations are
// the converters' own business.
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/Unknwn.h"

#include <cstddef>

namespace Morvo::Conversions::ooxml {

constexpr GUID k_powerpoint_class = qvcom::ParseGuidLiteral("60505FA3-3FAA-4EC5-AE2B-C002F2E4271B");
constexpr GUID k_powerpoint_iid = qvcom::ParseGuidLiteral("A5CAD08D-88EC-433C-BAB7-461B17B1B7E8");
constexpr GUID k_excel_class = qvcom::ParseGuidLiteral("82780E93-DEDB-4666-8CEF-E83D451CC53E");
constexpr GUID k_excel_iid = qvcom::ParseGuidLiteral("603CA966-E676-4C06-9C53-E7E6AA0D58C6");
constexpr GUID k_callback_iid = qvcom::ParseGuidLiteral("7B9E4668-A1AE-4E6B-A536-04894267852D");

struct ppt_request {
    const WCHAR* path;
    DWORD zero1;
    DWORD zero2;
    IUnknown* callback;
};
struct ppt_request2 {
    const WCHAR* path;
    IUnknown* callback;
    DWORD eight;
    IUnknown* callback2;
    DWORD flags;
    DWORD zero;
};
struct ppt_request3 {
    DWORD zero[3];
    IUnknown* callback;
};

struct IPPTConverted : IUnknown {
    STDMETHOD(Path)(WCHAR* path) = 0; // MAX_PATH units
    STDMETHOD(Reserved)() = 0;
    STDMETHOD(Write)(const ppt_request3* request) = 0;
};

struct IPPTConverter : IUnknown {
    STDMETHOD(First)(const ppt_request* request, void* output, IPPTConverted** converted) = 0;
    STDMETHOD(Second)(const ppt_request2* request, void* output, IPPTConverted** converted) = 0;
};

struct IExcelConverter : IUnknown {
    STDMETHOD(Start)(INT mode) = 0;
    // The request holds the source path; output (MAX_PATH units) receives the converted file's.
    STDMETHOD(To97)(const BYTE* request, WCHAR* output) = 0;
    STDMETHOD(ToOoxml)(const BYTE* request, WCHAR* output) = 0;
    STDMETHOD(Finish)() = 0;
};

// The Excel converter's request: a leading 32-bit field, then the source path.
constexpr std::size_t k_excel_request_bytes = 1556;
constexpr std::size_t k_excel_request_path = 4;

} // namespace Morvo::Conversions::ooxml
