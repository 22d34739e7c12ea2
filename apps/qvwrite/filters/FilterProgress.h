// The status-bar progress display of a conversion (HTML open and save, the conversion filters):
// pane 0 of the main frame's status bar shows the caption and a progress of 0 to the range;
// the pane's previous text comes back when the display ends. Without a main frame with a
// status bar (headless conversions) nothing is shown.
#pragma once

#include "platform/win/WinDef.h"

class CXProgressStatusBar;

class CWFilterProgress {
public:
    // The caption is the text of a string resource.
    CWFilterProgress(UINT captionId, int range);
    ~CWFilterProgress();
    CWFilterProgress(const CWFilterProgress&) = delete;
    CWFilterProgress& operator=(const CWFilterProgress&) = delete;

    void Set(int position);
    bool Shown() const { return m_bar != nullptr; }

private:
    CXProgressStatusBar* m_bar = nullptr;
};
