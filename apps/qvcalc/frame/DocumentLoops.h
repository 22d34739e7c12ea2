// The application's loops over its open workbooks: each workbook's format tables are made the
// cell engine's current ones while it is worked on, and the previous tables come back after.
#pragma once

#include <functional>

class CSWorkbook;

// Calls `visit` for every open workbook of every template, in template and document order;
// nothing without an application object.
void ForEachOpenWorkbook(const std::function<void(CSWorkbook&)>& visit);
// Every sheet of every open workbook takes the application settings (after the options change).
void ApplySettingsToDocuments();
// Under a wait cursor, every open workbook's active sheet re-checks its cells' spelling marks.
void RefreshActiveSheets();
// The application's spelling settings pushed to the speller and the misspelt-text colour, by the
// hook the application installs (the application object is a library above this one); nothing
// without a hook.
void ApplyAppSpellingSettings();
void SetAppSpellingSettingsHook(void (*hook)());
