/*
 * Converts one file at a time through the process-wide Word, PowerPoint and Excel converters,
 * which ooxmlInit prepares in that order and ooxmlShutdown releases. oxconvert checks its
 * arguments, reserves a temporary result file and lets dispatch choose the converter for the
 * format pair. The destination is touched only after a successful conversion that left content in
 * the temporary file, so a failed conversion leaves an existing destination as it was.
 */
#include "ooxml/oxconvert/Oxconvert.h"

#include "ooxml/oxconvert/Converters.h"
#include "platform/win/File.h"

#include <string>

using namespace Morvo::Conversions::ooxml;

namespace {

// The second character is read only when the first is not the terminator, so an empty path counts
// as relative.
bool is_absolute(const char16_t* path)
{
    // "\x", "/x" (a separator of either kind) and "X:..." name a place; anything else is relative.
    return path[0] == u'\\' || path[0] == u'/' || (path[0] != 0 && path[1] == u':');
}

bool is_file(const char16_t* path)
{
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool has_content(const char16_t* path)
{
    // Both halves of the size count: a file of exactly 4 GiB has a low half of 0 and a high half
    // of 1.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return GetFileAttributesExW(path, GetFileExInfoStandard, &data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           (data.nFileSizeLow != 0 || data.nFileSizeHigh != 0);
}

// The extension of the destination's file name, "tmp" when it has none.
std::u16string destination_extension(const std::u16string& destination)
{
    // A dot before the last separator belongs to a folder: in "C:\v1.2\out" the dot is at 5 and
    // the separator at 7, so the answer is "tmp".
    auto name = destination.find_last_of(u"\\/");
    auto dot = destination.rfind(u'.');
    if (dot == std::u16string::npos || (name != std::u16string::npos && dot < name) || dot + 1 == destination.size())
        return u"tmp";
    return destination.substr(dot + 1);
}

// Word conversions through RTF: to_rtf and from_rtf with an intermediate file when needed.
HRESULT word_convert(const std::u16string& source, const std::u16string& result, int from, int to)
{
    Word& w = word();
    auto through_rtf = [&](const char* cls) {
        std::u16string rtf = temporary_name(u"oox", u"tmp");
        if (rtf.empty())
            return OXC_E_FAIL;
        HRESULT hr = w.to_rtf(source, rtf);
        if (SUCCEEDED(hr))
            hr = w.from_rtf(rtf, result, cls);
        // temporary_name has already created the file, so it goes whether or not the conversion
        // succeeded.
        DeleteFileW(rtf.c_str());
        return hr;
    };
    if (from == oxc_rtf)
        return w.from_rtf(source, result, to == oxc_word_ooxml ? "Word12" : "Word97");
    if (to == oxc_rtf)
        return w.to_rtf(source, result);
    return through_rtf(to == oxc_word_97 ? "Word97" : "Word12");
}

HRESULT dispatch(const std::u16string& source, int from, const std::u16string& result, int to)
{
    // Targets stay below 8, so each pair has its own number: 3 to 4 gives 28, 4 to 3 gives 35.
    switch (from * 8 + to) {
    case oxc_word_ooxml * 8 + oxc_word_97:
    case oxc_word_ooxml * 8 + oxc_rtf:
    case oxc_word_97 * 8 + oxc_word_ooxml:
    case oxc_word_97 * 8 + oxc_rtf:
    case oxc_rtf * 8 + oxc_word_ooxml:
    case oxc_rtf * 8 + oxc_word_97:
        return word_convert(source, result, from, to);
    case oxc_powerpoint_ooxml * 8 + oxc_powerpoint_97:
        return powerpoint().convert(true, source, result);
    case oxc_powerpoint_97 * 8 + oxc_powerpoint_ooxml:
        return powerpoint().convert(false, source, result);
    case oxc_excel_ooxml * 8 + oxc_excel_97:
        return excel().convert(true, source, result);
    case oxc_excel_97 * 8 + oxc_excel_ooxml:
        return excel().convert(false, source, result);
    default:
        return OXC_E_UNSUPPORTED;
    }
}

} // namespace

extern "C" {

HRESULT ooxmlInit()
{
    HRESULT hr = word().init();
    if (SUCCEEDED(hr))
        hr = powerpoint().init();
    if (SUCCEEDED(hr))
        hr = excel().init();
    if (FAILED(hr))
        ooxmlShutdown();
    return hr;
}

HRESULT oxconvert(LPCWSTR source, int source_format, LPCWSTR destination, int destination_format, int)
{
    if (!source || !is_file(source))
        return OXC_E_NO_SOURCE;
    if (!destination || !is_absolute(destination))
        return OXC_E_DESTINATION;
    // dispatch relies on this range: a target of 10 with source 0 would otherwise pass for 1 to 2.
    if (source_format < oxc_word_ooxml || source_format > oxc_excel_97 || destination_format < oxc_word_ooxml ||
        destination_format > oxc_excel_97)
        return OXC_E_UNSUPPORTED;
    std::u16string target(destination);
    std::u16string result = temporary_name(u"ooxDest", destination_extension(target));
    if (result.empty())
        return OXC_E_FAIL;
    HRESULT hr = dispatch(source, source_format, result, destination_format);
    if (SUCCEEDED(hr)) {
        // The name was reserved by creating an empty file: a result still empty was never written.
        if (!has_content(result.c_str()))
            hr = OXC_E_FAIL;
        else if (!CopyFileW(result.c_str(), destination, FALSE))
            hr = OXC_E_DESTINATION;
    }
    DeleteFileW(result.c_str());
    return hr;
}

HRESULT ooxmlShutdown()
{
    // The |= keeps going after a failure, so all three converters are shut down whatever the first
    // ones answer.
    bool failed = FAILED(word().shutdown());
    failed |= FAILED(powerpoint().shutdown());
    failed |= FAILED(excel().shutdown());
    return failed ? OXC_E_FAIL : S_OK;
}

} // extern "C"
