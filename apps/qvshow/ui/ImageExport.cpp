#include "apps/qvshow/ui/ImageExport.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Slide.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FolderBrowser.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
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

std::vector<PictureFormat> PictureFormats()
{
    static constexpr UINT kFormats[] = {5640, 5642, 5648, 5644, 5666, 5664, 5650, 5656, 5658, 5646, 5662, 5654, 5652};
    std::vector<PictureFormat> formats;
    for (UINT id : kFormats) {
        CString text;
        if (!text.LoadString(id) || text.IsEmpty())
            continue;
        const std::u16string_view all(text.GetString());
        const size_t bar = all.find(u'|');
        PictureFormat format;
        format.description = std::u16string(all.substr(0, bar));
        if (bar != std::u16string_view::npos) {
            std::u16string patterns;
            for (char16_t c : all.substr(bar + 1))
                if (c != u'*')
                    patterns += c;
            for (std::u16string_view extension : Split(patterns, u';'))
                format.extensions.emplace_back(extension);
        }
        formats.push_back(std::move(format));
    }
    return formats;
}

namespace {
constexpr UINT kIdsBrowseTitle = 17468;
constexpr int kBrowse = 55161, kFormatList = 55170, kLastExtension = 55174;
constexpr int kSizeSlide = 55085, kSize640 = 55079, kSize800 = 55080, kSize1024 = 55081, kSizeOwn = 55082;

CString LoadText(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

std::u16string ControlText(HWND page, int id)
{
    HWND control = ::GetDlgItem(page, id);
    const int length = control ? ::GetWindowTextLengthW(control) : 0;
    std::u16string text(size_t(length) + 1, u'\0');
    if (control)
        ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

bool IsChecked(HWND page, int id) { return ::SendMessageW(::GetDlgItem(page, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void SetNumber(HWND page, int id, int value)
{
    const std::string digits = std::to_string(value);
    ::SetWindowTextW(::GetDlgItem(page, id), std::u16string(digits.begin(), digits.end()).c_str());
}

// Digits only; anything else (or nothing) reads as 0 so that Finish refuses it.
int PixelsOf(const std::u16string& text)
{
    if (text.empty() || text.find_first_not_of(u"0123456789") != std::u16string::npos)
        return 0;
    return Number(text);
}
// The size radio the picture page starts with: the slide's own size for no remembered size (or
// the same), a preset for its size, else the custom radio (which still shows the slide's size).
int StartSizeRadio(int ownWidth, int ownHeight)
{
    const CPGlobalSettings& settings = CPGlobalSettings::Instance();
    const int w = settings.pictureWidth, h = settings.pictureHeight;
    if ((w == 0 && h == 0) || (w == ownWidth && h == ownHeight))
        return kSizeSlide;
    if (w == 640 && h == 480)
        return kSize640;
    if (w == 800 && h == 600)
        return kSize800;
    if (w == 1024 && h == 768)
        return kSize1024;
    return kSizeOwn;
}

// The browser opens on the folder the page shows.
int CALLBACK StartInFolder(HWND browser, UINT message, LPARAM, LPARAM folder)
{
    if (message == BFFM_INITIALIZED && std::char_traits<char16_t>::length(reinterpret_cast<LPCWSTR>(folder)) < MAX_PATH)
        ::PostMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder);
    return 0;
}
} // namespace

COutputPage::COutputPage(CWizard* wizard) : CXHelpPropertyPage(IDD), m_wizard(wizard) {}

COutputPage::~COutputPage() = default;

BOOL COutputPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    for (int id : {kEditFolder, kEditStem, kEditList})
        ::SendMessageW(::GetDlgItem(m_hWnd, id), EM_LIMITTEXT, 255, 0);
    SetDlgItemText(kEditFolder, m_wizard->folder.c_str());
    SetDlgItemText(kEditStem, m_wizard->stem.c_str());
    SetDlgItemText(kEditList, m_wizard->listText.c_str());
    const int radio = m_wizard->choice == CWizard::kCurrentSlide  ? kRadioCurrent
                      : m_wizard->choice == CWizard::kListedSlides ? kRadioList
                                                                   : kRadioAll;
    for (int id : {kRadioAll, kRadioCurrent, kRadioList})
        CheckDlgButton(id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    ::EnableWindow(::GetDlgItem(m_hWnd, kEditList), radio == kRadioList);
    return TRUE;
}

BOOL COutputPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) == BN_CLICKED && (id == kRadioAll || id == kRadioCurrent || id == kRadioList)) {
        ::EnableWindow(::GetDlgItem(m_hWnd, kEditList), id == kRadioList);
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && id == kBrowse) {
        Browse();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void COutputPage::Browse()
{
    const CString title = LoadText(kIdsBrowseTitle, u"Choose the folder for the pictures");
    std::u16string current = ControlText(m_hWnd, kEditFolder);
    while (current.size() > 3 && IsSeparator(current.back()))
        current.pop_back();
    WCHAR name[MAX_PATH] = {};
    BROWSEINFOW bi = {};
    bi.hwndOwner = m_hWnd;
    bi.pszDisplayName = name;
    bi.lpszTitle = title.GetString();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = current.empty() ? nullptr : &StartInFolder;
    bi.lParam = reinterpret_cast<LPARAM>(current.c_str());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
    WCHAR path[MAX_PATH] = {};
    if (chosen && SHGetPathFromIDListW(chosen, path))
        SetDlgItemText(kEditFolder, path);
    CoTaskMemFree(chosen);
}

void COutputPage::Save()
{
    m_wizard->folder = ControlText(m_hWnd, kEditFolder);
    m_wizard->stem = ControlText(m_hWnd, kEditStem);
    m_wizard->listText = ControlText(m_hWnd, kEditList);
    m_wizard->choice = IsChecked(m_hWnd, kRadioList)      ? CWizard::kListedSlides
                       : IsChecked(m_hWnd, kRadioCurrent) ? CWizard::kCurrentSlide
                                                          : CWizard::kAllSlides;
}

CImgPage::CImgPage(CWizard* wizard) : CXHelpPropertyPage(IDD), m_wizard(wizard) {}

CImgPage::~CImgPage() = default;

BOOL CImgPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    const int radio = StartSizeRadio(m_wizard->slideWidth, m_wizard->slideHeight);
    for (int id : {kSizeSlide, kSize640, kSize800, kSize1024, kSizeOwn})
        CheckDlgButton(id, id == radio ? BST_CHECKED : BST_UNCHECKED);
    ShowSize(m_wizard->width, m_wizard->height);
    m_formats = PictureFormats();
    const HWND list = ::GetDlgItem(m_hWnd, kFormatList);
    for (const PictureFormat& format : m_formats)
        ::SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(format.description.c_str()));
    ::SendMessageW(list, CB_SETCURSEL, m_formats.size() > 2 ? 2 : 0, 0);
    ShowExtensions();
    return TRUE;
}

void CImgPage::ShowSize(int width, int height)
{
    SetNumber(m_hWnd, kEditWidth, width);
    SetNumber(m_hWnd, kEditHeight, height);
}

void CImgPage::ShowExtensions()
{
    for (int id = kRadioExtension; id <= kLastExtension; ++id) {
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
        CheckDlgButton(id, BST_UNCHECKED);
    }
    const LRESULT index = ::SendMessageW(::GetDlgItem(m_hWnd, kFormatList), CB_GETCURSEL, 0, 0);
    if (index < 0 || size_t(index) >= m_formats.size())
        return;
    const std::vector<std::u16string>& extensions = m_formats[size_t(index)].extensions;
    for (size_t i = 0; i < extensions.size() && i < 4; ++i) {
        const int id = kRadioExtension + int(i);
        SetDlgItemText(id, extensions[i].c_str());
        ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_SHOW);
    }
    if (!extensions.empty()) {
        CheckDlgButton(kRadioExtension, BST_CHECKED);
        m_wizard->extension = extensions.front();
    }
}

BOOL CImgPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == kFormatList && code == CBN_SELCHANGE) {
        ShowExtensions();
        return TRUE;
    }
    if (code == BN_CLICKED && id >= kRadioExtension && id <= kLastExtension) {
        m_wizard->extension = ControlText(m_hWnd, id);
        return TRUE;
    }
    if (code == BN_CLICKED) {
        switch (id) {
        case kSizeSlide: ShowSize(m_wizard->slideWidth, m_wizard->slideHeight); return TRUE;
        case kSize640: ShowSize(640, 480); return TRUE;
        case kSize800: ShowSize(800, 600); return TRUE;
        case kSize1024: ShowSize(1024, 768); return TRUE;
        default: break;
        }
    }
    if ((id == kEditWidth || id == kEditHeight) && code == EN_SETFOCUS) {
        for (int radio : {kSizeSlide, kSize640, kSize800, kSize1024, kSizeOwn})
            CheckDlgButton(radio, radio == kSizeOwn ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CImgPage::Save()
{
    m_wizard->width = PixelsOf(ControlText(m_hWnd, kEditWidth));
    m_wizard->height = PixelsOf(ControlText(m_hWnd, kEditHeight));
    // A radio checked without its click (the script) wins over the one the format chose.
    for (int id = kLastExtension; id >= kRadioExtension; --id)
        if (::IsWindowVisible(::GetDlgItem(m_hWnd, id)) && IsChecked(m_hWnd, id)) {
            m_wizard->extension = ControlText(m_hWnd, id);
            break;
        }
}

CWizard::CWizard(int count, int ownWidth, int ownHeight)
    : CPWizardBase(LoadText(kIdsCaption, u"Save as Pictures").GetString()), width(ownWidth), height(ownHeight),
      slideCount(count), slideWidth(ownWidth), slideHeight(ownHeight), m_output(this), m_picture(this)
{
    if (CWinApp* app = AfxGetApp())
        folder = app->GetProfileString(u"", u"DefaultSaveDir", u"").GetString();
    stem = u"slide";
    const int radio = StartSizeRadio(ownWidth, ownHeight);
    if (radio != kSizeSlide && radio != kSizeOwn) {
        width = CPGlobalSettings::Instance().pictureWidth;
        height = CPGlobalSettings::Instance().pictureHeight;
    }
    AddPage(&m_output);
    AddPage(&m_picture);
}

CWizard::~CWizard() = default;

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

BOOL CWizard::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kFinish && HIWORD(wParam) == BN_CLICKED) {
        OnFinish();
        return TRUE;
    }
    return CPWizardBase::OnCommand(wParam, lParam);
}

void CWizard::OnFinish()
{
    if (m_output.m_hWnd)
        m_output.Save();
    if (m_picture.m_hWnd)
        m_picture.Save();
    const UINT message = Finish();
    if (message == 0) {
        EndDialog(int(kFinish));
        return;
    }
    SetActivePage(message == kMsgNoSize ? kPicturePage : kOutputPage);
    static constexpr const char16_t* kFallbacks[] = {
        u"Enter a folder and a file name.", u"Enter the slides as numbers and ranges, such as 1-3;5.",
        u"Enter a picture width and height.", u"The folder could not be created."};
    AfxMessageBox(LoadText(message, kFallbacks[message - CWizard::kMsgNoFolder]), MB_OK);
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
