// The driver of the outside conversion filters: which filter library converts a format, what
// format a file is in (the recognition library's "autorec"), and the run of a filter's entry
// ("w4wf" from a foreign file into a token file, "w4wt" back) with its retry, messages and
// progress. Libraries are loaded from the suite's filter folder only, never by a search.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CWDocument;

namespace w4w {

// The filter chosen for a format: its library name, sub-type and option, each NUL-terminated.
struct FilterSpec {
    char library[30] = {};
    char subType[3] = {};
    char option[3] = {};
};

// The entries of the outside libraries.
using AutoRecEntry = int(WINAPI*)(const char* path, int kind, int* subType);
using ProgressEntry = int(WINAPI*)(int percent);
using FilterEntry = int(WINAPI*)(const char* source, const char* destination, const char* subType, const char* option,
                                 ProgressEntry progress);

// The folder the filter and recognition libraries are loaded from (a setting: by default the
// "filters" folder beside the program).
std::u16string FilterFolder();
void SetFilterFolder(const std::u16string& folder);
// Whether filter errors show their message (on by default; the clipboard's paste turns it off
// while it has a second format to fall back on).
void SetFilterErrorReports(bool on);

// "W%03d%c32W.DLL" of a format and a direction ('F' import, 'T' export).
std::string FilterLibraryName(INT format, char direction);

// The format number autorec gives for the file (-1, or below 1, when not recognised); shows
// 14602 when the recognition library is missing and 14601 when its entry is.
INT CallAutoRec(const std::u16string& path, INT& subType);
// The file's format for opening: autorec's answer, 210 to 212 for the sub-types of format 5;
// 0 when the import filter of the format is not installed; below 1 when unknown.
INT RecognizeFilterFormat(const std::u16string& path);
// The export table for 'T'; else autorec on the path (49 falling back to 19). 1 when spec was
// filled in.
INT SelectFilter(FilterSpec& spec, char direction, INT format, const std::u16string& path);
// The export filter library of a format (from the export table) when it can be loaded from the
// filter folder; empty when the format has none or its library is not installed (library then
// names the missing one, or is empty for a format without a row).
std::string InstalledExportFilter(INT format, std::string* library = nullptr);
// Loads the library, calls its entry (once more on a temporary copy when it answers 1) and
// frees it. 1 for the answers 0 and 16; 0 after the message of the failure.
INT RunFilter(const FilterSpec& spec, const std::u16string& tokenFile, const std::u16string& documentPath);
// The message of a filter's error code; paths: the foreign file and the token file for an
// import, the token file and the foreign file for an export.
std::u16string FilterErrorText(INT code, char direction, const std::u16string& first, const std::u16string& second);
// A new file of the conversion's own in a private folder of the process (prefix "NIC").
std::u16string NewTokenFile();
// The whole conversion of the document's file ('F': the filter, then the token import) or into
// it ('T': the token export, then the filter), by the document's format number (typeCode).
// 0 on success; 2 when no filter was found or the import failed; 1 when the export failed.
INT ConvertWithFilter(CWDocument& document, char direction);

} // namespace w4w
