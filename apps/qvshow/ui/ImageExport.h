// Saving slides as picture files: the two-page wizard's data and checks (folder, file name stem,
// which slides; picture type by extension and pixel size), and the command that renders each
// chosen slide into folder + stem + number + extension.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <string_view>
#include <vector>

class CPDoc;

namespace ImageExportUI {

// The slide list ("3; 1-2;3") against `count` slides: the numbers ascending without repeats;
// false (and an empty list) for anything but digits, "-" and ";", a number outside 1..count
// or a range that runs backwards.
bool ParseSlideList(std::u16string_view text, int count, std::vector<int>& out);

// Creates the folder level by level (the first level, a drive or the root, is not created); an
// existing folder is fine. False when a level cannot be made.
bool CreateFolderPath(const std::u16string& folder);

class CWizard {
public:
    enum : int { kAllSlides = 0, kCurrentSlide = 1, kListedSlides = 2 };
    enum : INT_PTR { kFinish = 55141 };
    // Messages (string ids) of the failed checks.
    enum : UINT { kMsgNoFolder = 17469, kMsgBadList = 17470, kMsgNoSize = 17471, kMsgNoFolderMade = 17472 };

    CWizard(int slideCount, int slideWidth, int slideHeight);
    // Finish's checks and the folder's creation: 0 when the wizard may end, else the message.
    UINT Finish();
    // Headless: each answer of the script for the caption fills the controls and presses its
    // button; a Finish that fails its checks shows the message and takes the next answer.
    INT_PTR DoModal();

    std::u16string folder;
    std::u16string stem;
    std::u16string listText;
    int choice = kAllSlides;
    int width = 0, height = 0;
    std::u16string extension = u".jpg";
    std::vector<int> slides;
    int slideCount;
};

} // namespace ImageExportUI

// The save-as-pictures command: the wizard, then each chosen slide rendered and saved. Pictures
// that fail to save are reported once, naming the first file. Nothing without a current slide.
void RunImageExport(CPDoc* doc);
