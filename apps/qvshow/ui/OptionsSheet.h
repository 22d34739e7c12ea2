// The program's options: the view page (new-slide dialog, black slide at the end of a show,
// the show's pop-up menu, the status bar) and the spelling page (language, main dictionary only,
// user dictionary), read from and written to the program's settings.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <utility>
#include <vector>

class CWnd;

class CPOptionsPropertySheet {
public:
    enum : UINT { kCaption = 17312, kReset = 1233 };
    enum : int { kPageView = 0, kPageRecentFiles = 1, kPageSpelling = 2 };

    explicit CPOptionsPropertySheet(int startPage);
    // Every page loaded again from the stored settings.
    void Load();
    // The script's values by control id: 55072, 55074, 55073, 55205 (view page), 55201, 55204,
    // 55202 (spelling page).
    void SetValues(const std::vector<std::pair<int, std::u16string>>& values);
    // Headless: answers for the caption set the pages; 1233 reloads and waits for the next
    // answer; IDOK ends with OK, anything else cancels.
    INT_PTR DoModal();
    // The view page's four settings, the status bar of the main frame (shown or hidden), the
    // spelling settings; then the main window hears of the spelling change (2038, kind 5).
    void Apply(CWnd* mainFrame);

    int startPage;
    int newSlideDialog = 1, blackSlide = 1, popupMenu = 1, statusBar = 1;
    int language = 0, onlyMainDictionary = 0;
    std::u16string userDictionary;
};

// The options commands (42187, 40476, 43200): the sheet at the page, applied on OK.
void RunOptions(CWnd* mainFrame, int startPage);
