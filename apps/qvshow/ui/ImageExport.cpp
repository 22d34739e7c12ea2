#include "apps/qvshow/ui/ImageExport.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WinError.h"

#include <algorithm>

namespace ImageExportUI {

namespace {

constexpr UINT kIdsCaption = 17423;
constexpr int kEditFolder = 55160, kEditList = 55166, kEditStem = 55167;
constexpr int kRadioAll = 55163, kRadioCurrent = 55165, kRadioList = 55164;
constexpr int kEditWidth = 55083, kEditHeight = 55084;
constexpr int kRadioExtension = 55171;
constexpr int kMaxPixels = 10000;

// The parts between runs of `sep` (empty parts dropped).
std::vector<std::u16string_view> Split(std::u16string_view text, char16_t sep)
{
    std::vector<std::u16string_view> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(sep, start);
        if (end == std::u16string_view::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// A decimal number; values past the slide range are clamped so that they fail the check.
int Number(std::u16string_view digits)
{
    long long n = 0;
    for (char16_t c : digits) {
        n = n * 10 + (c - u'0');
        if (n > 1000000000)
            return 1000000000;
    }
    return int(n);
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

} // namespace

bool ParseSlideList(std::u16string_view text, int count, std::vector<int>& out)
{
    out.clear();
    std::u16string compact;
    for (char16_t c : text)
        if (c != u' ')
            compact += c;
    std::vector<int> numbers;
    for (std::u16string_view part : Split(compact, u';')) {
        if (part.find_first_not_of(u"0123456789-") != std::u16string_view::npos)
            return false;
        if (part.find(u'-') != std::u16string_view::npos) {
            const std::vector<std::u16string_view> ends = Split(part, u'-');
            const int a = ends.size() > 0 ? Number(ends[0]) : 0;
            const int b = ends.size() > 1 ? Number(ends[1]) : 0;
            if (b < a || a < 1 || b > count)
                return false;
            for (int n = a; n <= b; ++n)
                numbers.push_back(n);
        } else {
            const int n = Number(part);
            if (n < 1 || n > count)
                return false;
            numbers.push_back(n);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    out = std::move(numbers);
    return true;
}

bool CreateFolderPath(const std::u16string& folder)
{
    bool first = true;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i < folder.size() && !IsSeparator(folder[i]))
            continue;
        const std::u16string level = folder.substr(0, i);
        if (first) {
            first = false; // the drive, or the root before a leading separator
            continue;
        }
        if (level.empty() || IsSeparator(level.back()))
            continue;
        if (!CreateDirectoryW(level.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
            const DWORD attributes = GetFileAttributesW(level.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
        }
    }
    return true;
}

CWizard::CWizard(int count, int slideWidth, int slideHeight)
    : width(slideWidth), height(slideHeight), slideCount(count)
{
    const CPGlobalSettings& settings = CPGlobalSettings::Instance();
    // A size confirmed before wins over the slide's own.
    if (settings.pictureWidth > 0 && settings.pictureHeight > 0) {
        width = settings.pictureWidth;
        height = settings.pictureHeight;
    }
    if (CWinApp* app = AfxGetApp())
        folder = app->GetProfileString(u"", u"DefaultSaveDir", u"").GetString();
    stem = u"slide";
}

UINT CWizard::Finish()
{
    if (folder.empty() || stem.empty())
        return kMsgNoFolder;
    if (choice == kListedSlides && (listText.empty() || !ParseSlideList(listText, slideCount, slides)))
        return kMsgBadList;
    if (width <= 0 || height <= 0 || width > kMaxPixels || height > kMaxPixels)
        return kMsgNoSize;
    if (!IsSeparator(folder.back()))
        folder += u'\\';
    CPGlobalSettings::Instance().pictureWidth = width;
    CPGlobalSettings::Instance().pictureHeight = height;
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(u"", u"DefaultSaveDir", folder.c_str());
    if (!CreateFolderPath(folder))
        return kMsgNoFolderMade;
    return 0;
}

INT_PTR CWizard::DoModal()
{
    CString caption;
    if (!caption.LoadString(kIdsCaption) || caption.IsEmpty())
        caption = u"Save as Pictures";
    for (;;) {
        HeadlessAnswer answer;
        if (!HeadlessScriptTake(caption.GetString(), u"", &answer)) {
            HeadlessLog(std::u16string(u"wizard \"") + caption.GetString() + u"\" cancelled: no one to answer it");
            return IDCANCEL;
        }
        for (const auto& [id, value] : answer.values) {
            const bool checked = value == u"1";
            switch (id) {
            case kEditFolder: folder = value; break;
            case kEditStem: stem = value; break;
            case kEditList: listText = value; break;
            case kRadioAll: if (checked) choice = kAllSlides; break;
            case kRadioCurrent: if (checked) choice = kCurrentSlide; break;
            case kRadioList: if (checked) choice = kListedSlides; break;
            case kEditWidth: width = value.empty() ? 0 : Number(value); break;
            case kEditHeight: height = value.empty() ? 0 : Number(value); break;
            case kRadioExtension: extension = value; break;
            default: break;
            }
        }
        if (answer.button != kFinish)
            return answer.button;
        const UINT message = Finish();
        if (message == 0)
            return kFinish;
        CString text;
        if (!text.LoadString(message) || text.IsEmpty())
            text = message == kMsgNoFolder   ? u"Enter a folder and a file name."
                   : message == kMsgBadList  ? u"Enter the slides as numbers and ranges, such as 1-3;5."
                   : message == kMsgNoSize   ? u"Enter a picture width and height."
                                             : u"The folder could not be created.";
        AfxMessageBox(text, MB_OK);
    }
}

} // namespace ImageExportUI

void RunImageExport(CPDoc* doc)
{
    CPSlide* current = doc ? doc->GetSelection()->GetCurrentSlide() : nullptr;
    if (!current)
        return;
    const auto& ps = doc->Settings().pageSetup;
    ImageExportUI::CWizard wizard(doc->Slides()->GetCount(), ps.width, ps.height);
    if (wizard.DoModal() != ImageExportUI::CWizard::kFinish)
        return;
    CPSaveToImageManager saver(wizard.width, wizard.height);
    const std::u16string base = wizard.folder + wizard.stem;
    std::vector<int> numbers;
    if (wizard.choice == ImageExportUI::CWizard::kAllSlides) {
        for (int n = 1; n <= doc->Slides()->GetCount(); ++n)
            numbers.push_back(n);
    } else if (wizard.choice == ImageExportUI::CWizard::kCurrentSlide) {
        numbers.push_back(current->GetIndex() + 1);
    } else {
        numbers = wizard.slides;
    }
    for (int n : numbers) {
        CPSmartPtr<CPSlide> slide = doc->Slides()->GetAt(n - 1);
        const std::string digits = std::to_string(n);
        const std::u16string path = base + std::u16string(digits.begin(), digits.end()) + wizard.extension;
        if (!slide || !saver.SaveSlideToFile(slide.get(), path)) {
            // Reported once: the rest would fail the same way.
            AfxMessageBox((CString(u"The picture ") + path.c_str() + u" could not be saved.").GetString(), MB_OK);
            return;
        }
    }
}
