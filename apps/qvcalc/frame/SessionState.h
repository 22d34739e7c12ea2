// What the spreadsheet keeps between sessions beside its settings: the main window's placement
// (section "Window Placement") and the find and replace histories ("Last Find", "Last
// Replace"; most recent first, no duplicates, no length limit).
#pragma once

#include "platform/mfc/CString.h"

#include <string>
#include <vector>

namespace qvmfc {
class AppProfile;
}
struct tagWINDOWPLACEMENT;

void SaveWindowPlacement(const qvmfc::AppProfile& profile, const tagWINDOWPLACEMENT& placement);
// FALSE, the record untouched, when none is stored ("Init" 0 or missing); a missing value keeps
// the record's field.
BOOL RestoreWindowPlacement(const qvmfc::AppProfile& profile, tagWINDOWPLACEMENT& placement);

// A stored count reads no further than the entries stored (the first missing one ends it).
void LoadFindHistory(const qvmfc::AppProfile& profile);
void LoadReplaceHistory(const qvmfc::AppProfile& profile);
void SaveFindHistory(const qvmfc::AppProfile& profile);
void SaveReplaceHistory(const qvmfc::AppProfile& profile);
// The text moves (or goes) to the front; an equal earlier entry (case counts) is dropped.
void AddFindText(const std::u16string& text);
void AddFindReplaceTexts(const std::u16string& find, const std::u16string& replacement);
// Entry 0, or empty.
std::u16string GetLastFindText();
std::u16string GetLastReplaceText();
const std::vector<std::u16string>& GetFindHistory();
const std::vector<std::u16string>& GetReplaceHistory();
void ClearHistoriesForTesting();

// The installed templates of the active language: the program's folder, "Templates\", the
// language's abbreviation and "\" (the program folder ends at its last separator).
std::u16string GetInstalledTemplatesFolder();
std::u16string ComposeTemplatesFolder(const std::u16string& modulePath, const std::u16string& abbreviation);
