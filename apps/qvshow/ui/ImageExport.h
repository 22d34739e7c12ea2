// Saving slides as picture files: the two-page wizard's data and checks (folder, file name stem,
// which slides; picture type by extension and pixel size), and the command that renders each
// chosen slide into folder + stem + number + extension.
#pragma once

#include "apps/qvshow/ui/WizardBase.h"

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

// The format list's entries, in its order, from the language library's strings: each a
// description and the format's extensions with their dots; strings without text are left out.
struct PictureFormat {
    std::u16string description;
    std::vector<std::u16string> extensions;
};
std::vector<PictureFormat> PictureFormats();

class CWizard;

// Page 17208: the folder, the file name stem and which slides.
class COutputPage : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 17208 };
    explicit COutputPage(CWizard* wizard);
    ~COutputPage() override;
    // The controls into the wizard's fields.
    void Save();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The folder browser, opened on the folder shown; its choice goes into the folder box.
    void Browse();
    CWizard* m_wizard;
};

// Page 17209: the format (its extensions offered as up to four radios) and the pixel size.
class CImgPage : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 17209 };
    explicit CImgPage(CWizard* wizard);
    ~CImgPage() override;
    void Save();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The selected format's extensions on the radios, the first one chosen.
    void ShowExtensions();
    void ShowSize(int width, int height);
    CWizard* m_wizard;
    std::vector<PictureFormat> m_formats;
};

class CWizard : public CPWizardBase {
public:
    enum : int { kAllSlides = 0, kCurrentSlide = 1, kListedSlides = 2 };
    enum : INT_PTR { kFinish = 55141 };
    // Messages (string ids) of the failed checks.
    enum : UINT { kMsgNoFolder = 17469, kMsgBadList = 17470, kMsgNoSize = 17471, kMsgNoFolderMade = 17472 };

    enum : int { kOutputPage = 0, kPicturePage = 1 };

    CWizard(int slideCount, int slideWidth, int slideHeight);
    ~CWizard() override;
    // Finish's checks and the folder's creation: 0 when the wizard may end, else the message.
    UINT Finish();

    std::u16string folder;
    std::u16string stem;
    std::u16string listText;
    int choice = kAllSlides;
    int width = 0, height = 0;
    std::u16string extension = u".jpg";
    std::vector<int> slides;
    int slideCount;
    // The slide's own size in pixels.
    int slideWidth, slideHeight;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The pages' controls taken, Finish's checks: a failed one shows its page and message.
    void OnFinish();
    COutputPage m_output;
    CImgPage m_picture;
};

} // namespace ImageExportUI

// The save-as-pictures command: the wizard, then each chosen slide rendered and saved. Pictures
// that fail to save are reported once, naming the first file. Nothing without a current slide.
void RunImageExport(CPDoc* doc);
