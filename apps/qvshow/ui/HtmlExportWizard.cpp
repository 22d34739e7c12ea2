#include "apps/qvshow/ui/HtmlExportWizard.h"

#include "apps/qvshow/doc/DocFilterHost.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/ui/MinuteEdit.h"
#include "apps/qvshow/ui/PresentationUtils.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "libs/qvctrls/html/HtmlPreviewWnd.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FolderBrowser.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/UserResource.h"
#include "platform/user/WinUser.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Process.h"
#include "platform/win/ShlObj.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvtool/misc/ColorDialog.h"

#include <algorithm>
#include <map>

namespace HtmlExportUI {

namespace {

constexpr UINT kIdsCaption = 17422;
// Output page and its advanced dialog.
constexpr int kEditOutput = 55114, kEditExtension = 55138, kCheckImageFolder = 55139, kEditImageFolder = 55140;
// Design page.
constexpr int kRadioDefaults = 55087, kRadioSaved = 55088, kListDesigns = 55089;
// Template page.
constexpr int kComboTemplate = 55116, kEditScanFolder = 55117;
// Type page.
constexpr int kRadioTypeFirst = 55090, kRadioTypeSecond = 55091, kComboVariant = 55092, kCheckAdvance = 55093,
              kCheckBit6 = 55094, kCheckBit3 = 55113, kEditTime = 55119;
// Title page.
constexpr int kEditTitleText = 55112, kCheckBit7 = 55111, kCheckTitleLines = 55095, kEditLine0 = 55096,
              kCheckBit8 = 55100, kCheckBit9 = 55134;
// Image page.
constexpr int kRadioGif = 55101, kRadioPng = 55103, kRadio640 = 55105, kRadio800 = 55106, kRadio1024 = 55107,
              kRadioOwnSize = 55108, kEditWidth = 55120, kEditHeight = 55121, kEditAuxWidth = 55147,
              kEditAuxHeight = 55148, kEditAuxOption = 55149;
// Colour page.
constexpr int kRadioColorFirst = 55136, kRadioColor1 = 55109, kRadioColor2 = 55110, kSwatchFirst = 55036;
// The save-design dialog's name.
constexpr int kEditDesignName = 55132;

std::u16string& DesignPathForTesting()
{
    static std::u16string path;
    return path;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string Str(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

void Set(BSTR& field, const std::u16string& value)
{
    SysFreeString(field);
    field = value.empty() ? nullptr : SysAllocStringLen(value.data(), UINT(value.size()));
}

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    return s;
}

// A decimal number of at most nine digits; 0 for anything else.
DWORD Number(std::u16string_view digits)
{
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of(u"0123456789") != std::u16string_view::npos)
        return 0;
    DWORD n = 0;
    for (char16_t c : digits)
        n = n * 10 + DWORD(c - u'0');
    return n;
}

// The sub-folders of a folder, in the order the search returns them.
std::vector<std::u16string> SubFolders(std::u16string folder)
{
    std::vector<std::u16string> out;
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += u'\\';
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + u"*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return out;
    do {
        const std::u16string name = data.cFileName;
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != u"." && name != u"..")
            out.push_back(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return out;
}

std::u16string ProgramFolder()
{
    char16_t path[4096] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 4096);
    std::u16string folder(path, n);
    const size_t cut = folder.find_last_of(u"\\/");
    return cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut);
}

std::u16string LanguageAbbreviation()
{
    if (auto* app = dynamic_cast<CQVApp*>(AfxGetApp()))
        return app->GetActiveLanguageLocalAbbr().GetString();
    return u"EN";
}

void ShowMessage(UINT id)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = id == CExportWizard::kMsgNothingSelected ? u"Select a design first."
               : id == CExportWizard::kMsgNoOutput      ? u"Enter the file to export to."
                                                        : u"Choose a template.";
    AfxMessageBox(text, MB_OK);
}

} // namespace

std::u16string MakeOutputPath(const std::u16string& lastSaveDir, const std::u16string& documents,
                              const std::u16string& documentName)
{
    std::u16string path;
    if (lastSaveDir.empty() || lastSaveDir == u".\\")
        path = documents + u"\\";
    else
        path = IsSeparator(lastSaveDir.back()) ? lastSaveDir : lastSaveDir + u"\\";
    if (!documentName.empty()) {
        const size_t cut = documentName.find_last_of(u"\\/");
        std::u16string title = cut == std::u16string::npos ? documentName : documentName.substr(cut + 1);
        const size_t dot = title.rfind(u'.');
        if (dot != std::u16string::npos)
            title.resize(dot);
        path += title + u"\\";
    }
    return path + u"index.html";
}

std::vector<TemplateEntry> ListTemplates(const std::u16string& builtInRoot, const std::u16string& scanFolder)
{
    std::vector<TemplateEntry> out;
    if (scanFolder.empty())
        return out;
    for (const std::u16string& name : SubFolders(builtInRoot))
        if (Lower(name) != u"common")
            out.push_back({name, 0});
    auto pattern = [](std::u16string folder) {
        return Lower(folder.empty() || !IsSeparator(folder.back()) ? folder + u"\\*.*" : folder + u"*.*");
    };
    if (pattern(scanFolder) != pattern(builtInRoot))
        for (const std::u16string& name : SubFolders(scanFolder))
            out.push_back({name, 1});
    return out;
}

void SplitTemplateFolder(const std::u16string& folder, std::u16string& scan, std::u16string& name)
{
    scan.clear();
    name.clear();
    if (folder.empty())
        return;
    const size_t cut = folder.size() > 1 ? folder.find_last_of(u"\\/", folder.size() - 2) : std::u16string::npos;
    if (cut == std::u16string::npos) {
        name = folder;
    } else {
        scan = folder.substr(0, cut + 1);
        name = folder.substr(cut + 1);
    }
    name.erase(std::remove_if(name.begin(), name.end(), IsSeparator), name.end());
}

std::u16string BrowsedOutputPath(const std::u16string& chosen)
{
    const size_t cut = chosen.find_last_of(u"\\/");
    const size_t name = cut == std::u16string::npos ? 0 : cut + 1;
    return chosen.substr(0, name) + Lower(chosen.substr(name));
}

int SizeRadioFor(DWORD width, DWORD height)
{
    if (width == 640 && height == 480)
        return kRadio640;
    if (width == 800 && height == 600)
        return kRadio800;
    if (width == 1024 && height == 764)
        return kRadio1024;
    return kRadioOwnSize;
}

namespace {

constexpr int kBrowseOutput = 55115, kAdvanced = 55137;
constexpr int kDeleteDesign = 55133, kViewDesign = 55135;
constexpr int kBrowseTemplates = 55118, kPreview = 55144, kLink = 55145;
constexpr int kLabelVariant = 55130, kSpinTime = 55131;
constexpr int kSwatchPlace = 55123, kColorPreview = 55124, kChangeColor = 55122;
constexpr int kEditShownPath = 55195, kDesignTree = 55146;
constexpr UINT kIdsNoPreview = 17481, kIdsAllFiles = 17480, kColorPicture = 17014;

CString LoadText(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    return text;
}

std::u16string ControlText(HWND parent, int id)
{
    HWND control = ::GetDlgItem(parent, id);
    const int length = control ? ::GetWindowTextLengthW(control) : 0;
    std::u16string text(size_t(length) + 1, u'\0');
    if (control)
        ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(length));
    return text;
}

bool IsChecked(HWND parent, int id) { return ::SendMessageW(::GetDlgItem(parent, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void Check(HWND parent, int id, bool on) { ::SendMessageW(::GetDlgItem(parent, id), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }

void Enable(HWND parent, int id, bool on) { ::EnableWindow(::GetDlgItem(parent, id), on); }

void SetText(HWND parent, int id, const std::u16string& text) { ::SetWindowTextW(::GetDlgItem(parent, id), text.c_str()); }

std::u16string Decimal(long long n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string ListText(HWND list, bool combo, LRESULT index)
{
    if (index < 0)
        return {};
    const LRESULT length = ::SendMessageW(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(index), 0);
    if (length < 0)
        return {};
    std::u16string text(size_t(length) + 1, u'\0');
    ::SendMessageW(list, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(size_t(length));
    return text;
}

std::u16string SelectedText(HWND parent, int id, bool combo)
{
    HWND list = ::GetDlgItem(parent, id);
    return ListText(list, combo, ::SendMessageW(list, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
}

// A control's state as one text: its text, its check state and its selection.
std::u16string StateOf(HWND control)
{
    char16_t cls[32] = {};
    ::GetClassNameW(control, cls, 32);
    const std::u16string kind = Lower(cls);
    const int length = ::GetWindowTextLengthW(control);
    std::u16string text(size_t(length) + 1, u'\0');
    ::GetWindowTextW(control, text.data(), length + 1);
    text.resize(size_t(length));
    if (kind == u"button")
        text += u"|" + Decimal(::SendMessageW(control, BM_GETCHECK, 0, 0));
    else if (kind == u"combobox")
        text += u"|" + Decimal(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    else if (kind == u"listbox")
        text += u"|" + Decimal(::SendMessageW(control, LB_GETCURSEL, 0, 0));
    return text;
}

// A page that loads its controls from the working record when it is shown and writes them back
// when it is left. It remembers what it showed, so that a page filled without being shown (the
// dialog script sets the controls of every page at once) writes back only what was changed on
// it: an earlier page's write-back (the design page's reset) is not undone by stale controls.
class CRecordPage : public CXHelpPropertyPage {
public:
    CRecordPage(UINT id, CExportWizard* wizard) : CXHelpPropertyPage(id), m_wizard(wizard) {}

    // Controls into the record: all of them, or only those changed since they were shown.
    void WriteBack(bool onlyChanged)
    {
        m_onlyChanged = onlyChanged;
        Save();
        m_onlyChanged = false;
        Snapshot();
    }

protected:
    BOOL OnInitDialog() override
    {
        CXHelpPropertyPage::OnInitDialog();
        Init();
        Load();
        Snapshot();
        return TRUE;
    }
    BOOL OnSetActive() override
    {
        Load();
        Snapshot();
        return CXHelpPropertyPage::OnSetActive();
    }
    BOOL OnKillActive() override
    {
        WriteBack(false);
        return CXHelpPropertyPage::OnKillActive();
    }
    virtual void Init() {}
    virtual void Load() = 0;
    virtual void Save() = 0;

    // Whether the controls' values are to be written: always, or when one of them changed.
    bool Take(std::initializer_list<int> ids) const
    {
        if (!m_onlyChanged)
            return true;
        for (int id : ids) {
            HWND control = ::GetDlgItem(m_hWnd, id);
            const auto it = m_shown.find(id);
            if (control && (it == m_shown.end() || it->second != StateOf(control)))
                return true;
        }
        return false;
    }
    // The checked radio of a group; one checked since the page was shown wins over one that
    // stayed checked (a script checks a radio without clearing the others). -1 for none.
    int CheckedRadio(std::initializer_list<int> ids) const
    {
        int first = -1;
        for (int id : ids) {
            if (!IsChecked(m_hWnd, id))
                continue;
            const auto it = m_shown.find(id);
            HWND control = ::GetDlgItem(m_hWnd, id);
            if (it != m_shown.end() && control && it->second != StateOf(control))
                return id;
            if (first < 0)
                first = id;
        }
        return first;
    }
    void CheckRadio(std::initializer_list<int> ids, int chosen)
    {
        for (int id : ids)
            Check(m_hWnd, id, id == chosen);
    }
    HtmlExportSettings& W() { return m_wizard->Working(); }
    void Flag(DWORD bit, bool on) { W().Flags = on ? (W().Flags | bit) : (W().Flags & ~bit); }
    bool Bit(DWORD bit) { return (W().Flags & bit) != 0; }

    CExportWizard* m_wizard;

private:
    void Snapshot()
    {
        m_shown.clear();
        for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
            m_shown[::GetDlgCtrlID(child)] = StateOf(child);
    }
    std::map<int, std::u16string> m_shown;
    bool m_onlyChanged = false;
};

// ---- the small dialogs ----

// The page extension (never empty) and the picture folder (empty: the pictures beside the pages).
class CAdvanceSetting : public CXHelpDialog {
public:
    enum : UINT { IDD = 17204 };
    CAdvanceSetting(std::u16string extension, std::u16string folder, CWnd* parent)
        : CXHelpDialog(IDD, parent), extension(std::move(extension)), folder(std::move(folder))
    {
    }
    std::u16string extension, folder;

protected:
    BOOL OnInitDialog() override
    {
        CXHelpDialog::OnInitDialog();
        ::SendMessageW(::GetDlgItem(m_hWnd, kEditExtension), EM_LIMITTEXT, 10, 0);
        SetText(m_hWnd, kEditExtension, extension);
        SetText(m_hWnd, kEditImageFolder, folder.empty() ? u"img" : folder);
        Check(m_hWnd, kCheckImageFolder, !folder.empty());
        Enable(m_hWnd, kEditImageFolder, !folder.empty());
        Enable(m_hWnd, IDOK, !extension.empty());
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kEditExtension && code == EN_CHANGE) {
            Enable(m_hWnd, IDOK, !ControlText(m_hWnd, kEditExtension).empty());
            return TRUE;
        }
        if (id == kCheckImageFolder && code == BN_CLICKED) {
            Enable(m_hWnd, kEditImageFolder, IsChecked(m_hWnd, kCheckImageFolder));
            return TRUE;
        }
        return CXHelpDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override
    {
        const std::u16string typed = ControlText(m_hWnd, kEditExtension);
        if (typed.empty())
            return; // OK is not available without an extension
        extension = typed.substr(0, 10);
        folder = IsChecked(m_hWnd, kCheckImageFolder) ? ControlText(m_hWnd, kEditImageFolder) : std::u16string();
        CXHelpDialog::OnOK();
    }
};

// The name to keep the choices under (OK only with a name).
class CSaveDesign : public CXHelpDialog {
public:
    enum : UINT { IDD = 17203 };
    CSaveDesign(std::u16string name, CWnd* parent) : CXHelpDialog(IDD, parent), name(std::move(name)) {}
    std::u16string name;

protected:
    BOOL OnInitDialog() override
    {
        CXHelpDialog::OnInitDialog();
        SetText(m_hWnd, kEditDesignName, name);
        Enable(m_hWnd, IDOK, !name.empty());
        return TRUE;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kEditDesignName && HIWORD(wParam) == EN_CHANGE) {
            Enable(m_hWnd, IDOK, !ControlText(m_hWnd, kEditDesignName).empty());
            return TRUE;
        }
        return CXHelpDialog::OnCommand(wParam, lParam);
    }
    void OnOK() override
    {
        const std::u16string typed = ControlText(m_hWnd, kEditDesignName);
        if (typed.empty())
            return;
        name = typed;
        CXHelpDialog::OnOK();
    }
};

// A saved design's choices as a tree, every item expanded, the first root selected.
class CViewDesign : public CXHelpDialog {
public:
    enum : UINT { IDD = 17206 };
    CViewDesign(std::vector<DesignLine> lines, CWnd* parent) : CXHelpDialog(IDD, parent), m_lines(std::move(lines)) {}

protected:
    BOOL OnInitDialog() override
    {
        CXHelpDialog::OnInitDialog();
        HWND tree = ::GetDlgItem(m_hWnd, kDesignTree);
        std::vector<HTREEITEM> parents;
        HTREEITEM firstRoot = nullptr;
        for (const DesignLine& line : m_lines) {
            parents.resize(size_t(std::max(0, line.level)));
            TVINSERTSTRUCTW insert{};
            insert.hParent = parents.empty() ? TVI_ROOT : parents.back();
            insert.hInsertAfter = TVI_LAST;
            insert.item.mask = TVIF_TEXT;
            insert.item.pszText = const_cast<LPWSTR>(line.text.c_str());
            HTREEITEM item = HTREEITEM(::SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
            if (!firstRoot && line.level == 0)
                firstRoot = item;
            parents.push_back(item);
            if (insert.hParent != TVI_ROOT)
                ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(insert.hParent));
        }
        if (firstRoot)
            ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(firstRoot));
        return TRUE;
    }

private:
    std::vector<DesignLine> m_lines;
};

// The written main page, offered to be opened.
class CShowHtmlDlg : public CXHelpDialog {
public:
    enum : UINT { IDD = 17216 };
    CShowHtmlDlg(std::u16string path, CWnd* parent) : CXHelpDialog(IDD, parent), m_path(std::move(path)) {}

protected:
    BOOL OnInitDialog() override
    {
        CXHelpDialog::OnInitDialog();
        SetText(m_hWnd, kEditShownPath, m_path);
        return TRUE;
    }

private:
    std::u16string m_path;
};

// ---- the pages ----

// Page 17201: the main page's path, Browse, and the advanced extension and picture folder.
class COutputOption : public CRecordPage {
public:
    enum : UINT { IDD = 17201 };
    explicit COutputOption(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}

protected:
    void Init() override { ::SendMessageW(::GetDlgItem(m_hWnd, kEditOutput), EM_LIMITTEXT, 255, 0); }
    void Load() override
    {
        m_wizard->ActivateOutputPage();
        SetText(m_hWnd, kEditOutput, Str(W().OutputPath));
        m_extension = Str(W().FileExtension);
        if (m_extension.empty())
            m_extension = u"html";
        m_imageFolder = Str(W().ImageFolder);
        m_advancedChanged = false;
    }
    void Save() override
    {
        if (Take({kEditOutput}))
            Set(W().OutputPath, ControlText(m_hWnd, kEditOutput));
        if (Take({}) || m_advancedChanged) {
            Set(W().FileExtension, m_extension);
            Set(W().ImageFolder, m_imageFolder);
        }
        m_advancedChanged = false;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) == BN_CLICKED && id == kBrowseOutput) {
            Browse();
            return TRUE;
        }
        if (HIWORD(wParam) == BN_CLICKED && id == kAdvanced) {
            CAdvanceSetting dialog(m_extension, m_imageFolder, this);
            if (dialog.DoModal() == IDOK) {
                m_extension = dialog.extension;
                m_imageFolder = dialog.folder;
                m_advancedChanged = true;
            }
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }

private:
    void Browse()
    {
        CString filter;
        for (const char16_t* piece : {u"*.html;*.htm", u"*.html;*.htm", u"Html(*.html)", u"*.html", u"htm(*.htm)", u"*.htm"})
            filter += CString(piece) + u"|";
        filter += LoadText(kIdsAllFiles, u"All files (*.*)") + u"|*.*||";
        const std::u16string current = ControlText(m_hWnd, kEditOutput);
        int index = 1;
        const CString chosen = CQVFileDlgManager::ShowDialog(FALSE, CString(), CString(), filter, index, u"index.html",
                                                             current == u".\\" ? CString() : CString(current.c_str()),
                                                             CString(), 0, 0x206);
        if (!chosen.IsEmpty())
            SetText(m_hWnd, kEditOutput, BrowsedOutputPath(chosen.GetString()));
    }
    std::u16string m_extension, m_imageFolder;
    bool m_advancedChanged = false;
};

// Page 17207: the defaults or a saved design, with Delete and View.
class CDesignPage : public CRecordPage {
public:
    enum : UINT { IDD = 17207 };
    explicit CDesignPage(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}

protected:
    void Load() override
    {
        HWND list = ::GetDlgItem(m_hWnd, kListDesigns);
        ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
        CDesignStore& store = m_wizard->Store();
        for (int i = 0; i < store.GetCount(); ++i)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(store.GetName(i).c_str()));
        const bool any = store.GetCount() > 0;
        Enable(m_hWnd, kRadioSaved, any);
        const bool saved = any && m_wizard->mode == CExportWizard::Mode::SavedDesign;
        CheckRadio({kRadioDefaults, kRadioSaved}, saved ? kRadioSaved : kRadioDefaults);
        Enable(m_hWnd, kDeleteDesign, saved);
        const LRESULT at = saved ? ::SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1),
                                                  reinterpret_cast<LPARAM>(m_wizard->selectedDesign.c_str()))
                                 : -1;
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(at), 0);
    }
    void Save() override
    {
        if (!Take({kRadioDefaults, kRadioSaved, kListDesigns}))
            return;
        m_wizard->mode = CheckedRadio({kRadioDefaults, kRadioSaved}) == kRadioSaved ? CExportWizard::Mode::SavedDesign
                                                                                     : CExportWizard::Mode::Defaults;
        m_wizard->selectedDesign = SelectedText(m_hWnd, kListDesigns, false);
        m_wizard->LeaveDesignPage();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kRadioDefaults && code == BN_CLICKED) {
            Enable(m_hWnd, kDeleteDesign, false);
            m_wizard->mode = CExportWizard::Mode::Defaults;
            return TRUE;
        }
        if (id == kRadioSaved && code == BN_CLICKED) {
            Enable(m_hWnd, kDeleteDesign, true);
            m_wizard->mode = CExportWizard::Mode::SavedDesign;
            return TRUE;
        }
        if (id == kListDesigns && code == LBN_SELCHANGE) {
            CheckRadio({kRadioDefaults, kRadioSaved}, kRadioSaved);
            Enable(m_hWnd, kDeleteDesign, true);
            m_wizard->mode = CExportWizard::Mode::SavedDesign;
            m_wizard->selectedDesign = SelectedText(m_hWnd, kListDesigns, false);
            return TRUE;
        }
        if (id == kDeleteDesign && code == BN_CLICKED) {
            m_wizard->selectedDesign = SelectedText(m_hWnd, kListDesigns, false);
            if (m_wizard->DeleteSelectedDesign() != 0)
                ShowMessage(CExportWizard::kMsgNothingSelected);
            else
                Load();
            return TRUE;
        }
        if (id == kViewDesign && code == BN_CLICKED) {
            const std::u16string name = SelectedText(m_hWnd, kListDesigns, false);
            const HtmlExportSettings* design = name.empty() ? nullptr : m_wizard->Store().Find(name);
            if (!design) {
                ShowMessage(CExportWizard::kMsgNothingSelected);
            } else {
                CViewDesign view(DesignViewLines(name, *design), this);
                view.DoModal();
            }
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }
};

// Page 17202: the template, from the built-in folder and a folder of the user's, with a preview
// of its slide page.
class CTemplatePage : public CRecordPage {
public:
    enum : UINT { IDD = 17202 };
    explicit CTemplatePage(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}

protected:
    void Init() override
    {
        if (m_preview.SubclassDlgItem(kPreview, this)) {
            m_preview.SetNoPreviewStr(LoadText(kIdsNoPreview, u"No preview"));
            m_preview.InitHtmlImage();
        }
    }
    void Load() override
    {
        m_wizard->ActivateTemplatePage();
        SetText(m_hWnd, kEditScanFolder, m_wizard->scanFolder);
        Fill();
    }
    void Save() override
    {
        if (!Take({kEditScanFolder, kComboTemplate}))
            return;
        m_wizard->scanFolder = ControlText(m_hWnd, kEditScanFolder);
        if (Take({kComboTemplate}))
            m_wizard->templateName = SelectedText(m_hWnd, kComboTemplate, true);
        m_wizard->LeaveTemplatePage();
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == kEditScanFolder && code == EN_KILLFOCUS) {
            m_wizard->scanFolder = ControlText(m_hWnd, kEditScanFolder);
            Fill();
            return TRUE;
        }
        if (id == kComboTemplate && code == CBN_SELCHANGE) {
            m_wizard->templateName = SelectedText(m_hWnd, kComboTemplate, true);
            ShowPreview();
            return TRUE;
        }
        if (id == kBrowseTemplates && code == BN_CLICKED) {
            BrowseFolder();
            return TRUE;
        }
        if (id == kLink && code == STN_CLICKED) {
            if (!m_link.empty())
                ShellExecuteW(m_hWnd, u"open", m_link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }

private:
    void Fill()
    {
        HWND combo = ::GetDlgItem(m_hWnd, kComboTemplate);
        ::SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        m_entries = ListTemplates(m_wizard->BuiltInRoot(), m_wizard->scanFolder);
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const LRESULT at = ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(m_entries[i].name.c_str()));
            ::SendMessageW(combo, CB_SETITEMDATA, WPARAM(at), LPARAM(m_entries[i].data));
        }
        LRESULT chosen = m_entries.empty() ? -1 : 0;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].name == m_wizard->templateName) {
                chosen = LRESULT(i);
                break;
            }
        ::SendMessageW(combo, CB_SETCURSEL, WPARAM(chosen), 0);
        ShowPreview();
    }
    void ShowPreview()
    {
        HWND combo = ::GetDlgItem(m_hWnd, kComboTemplate);
        const LRESULT at = ::SendMessageW(combo, CB_GETCURSEL, 0, 0);
        m_link.clear();
        if (at >= 0) {
            std::u16string folder = ::SendMessageW(combo, CB_GETITEMDATA, WPARAM(at), 0) == 0 ? m_wizard->BuiltInRoot()
                                                                                           : m_wizard->scanFolder;
            if (!folder.empty() && !IsSeparator(folder.back()))
                folder += u'\\';
            m_link = folder + ListText(combo, true, at) + u"\\slidetempl.html";
        }
        if (m_preview.m_hWnd) {
            if (!m_link.empty())
                m_preview.LoadHtmlFileName(m_link.c_str());
            m_preview.Invalidate();
        }
    }
    void BrowseFolder()
    {
        std::u16string current = ControlText(m_hWnd, kEditScanFolder);
        WCHAR name[MAX_PATH] = {};
        BROWSEINFOW bi = {};
        bi.hwndOwner = m_hWnd;
        bi.pszDisplayName = name;
        bi.ulFlags = BIF_RETURNONLYFSDIRS;
        bi.lpfn = current.empty() || current.size() >= MAX_PATH ? nullptr : &StartInFolder;
        bi.lParam = reinterpret_cast<LPARAM>(current.c_str());
        PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
        WCHAR path[MAX_PATH] = {};
        if (chosen && SHGetPathFromIDListW(chosen, path)) {
            SetText(m_hWnd, kEditScanFolder, path);
            m_wizard->scanFolder = path;
            Fill();
        }
        CoTaskMemFree(chosen);
    }
    static int CALLBACK StartInFolder(HWND browser, UINT message, LPARAM, LPARAM folder)
    {
        if (message == BFFM_INITIALIZED)
            ::PostMessageW(browser, BFFM_SETSELECTIONW, TRUE, folder);
        return 0;
    }
    CHtmlPreviewWnd m_preview;
    std::vector<TemplateEntry> m_entries;
    std::u16string m_link;
};

// Page 17197: the pages' kind, the automatic advance and two options.
class CTypePage : public CRecordPage {
public:
    enum : UINT { IDD = 17197 };
    explicit CTypePage(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}

protected:
    void Init() override
    {
        m_time.SubclassDlgItem(kEditTime, this);
        HWND combo = ::GetDlgItem(m_hWnd, kComboVariant);
        for (UINT id = 17429; id <= 17432; ++id)
            ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LoadText(id, u"").GetString()));
    }
    void Load() override
    {
        CheckRadio({kRadioTypeFirst, kRadioTypeSecond}, Bit(0x1) ? kRadioTypeSecond : kRadioTypeFirst);
        ::SendMessageW(::GetDlgItem(m_hWnd, kComboVariant), CB_SETCURSEL, WPARAM(std::min<DWORD>(W().TypeVariant, 3)), 0);
        EnableVariant(Bit(0x1));
        Check(m_hWnd, kCheckAdvance, Bit(0x2));
        m_time.SetSeconds(W().AdvanceSeconds);
        m_time.ShowDuration(Bit(0x2));
        Check(m_hWnd, kCheckBit6, Bit(0x40));
        Check(m_hWnd, kCheckBit3, Bit(0x8));
    }
    void Save() override
    {
        if (Take({kRadioTypeFirst, kRadioTypeSecond}))
            Flag(0x1, CheckedRadio({kRadioTypeFirst, kRadioTypeSecond}) == kRadioTypeSecond);
        if (Take({kComboVariant})) {
            const LRESULT at = ::SendMessageW(::GetDlgItem(m_hWnd, kComboVariant), CB_GETCURSEL, 0, 0);
            W().TypeVariant = at < 0 ? 0 : DWORD(at);
        }
        if (Take({kCheckAdvance}))
            Flag(0x2, IsChecked(m_hWnd, kCheckAdvance));
        if (Take({kEditTime, kCheckAdvance}) && IsChecked(m_hWnd, kCheckAdvance))
            W().AdvanceSeconds = TypedSeconds();

        if (Take({kCheckBit6}))
            Flag(0x40, IsChecked(m_hWnd, kCheckBit6));
        if (Take({kCheckBit3}))
            Flag(0x8, IsChecked(m_hWnd, kCheckBit3));
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if ((id == kRadioTypeFirst || id == kRadioTypeSecond) && code == BN_CLICKED) {
            EnableVariant(id == kRadioTypeSecond);
            return TRUE;
        }
        if (id == kCheckAdvance && code == BN_CLICKED) {
            TypedSeconds(); // what was typed is kept while the time is blank
            m_time.ShowDuration(IsChecked(m_hWnd, kCheckAdvance));
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && int(header->idFrom) == kSpinTime && header->code == UDN_DELTAPOS) {
            // The up arrow reports a negative change: it adds a second.
            const int delta = reinterpret_cast<const NMUPDOWN*>(lParam)->iDelta;
            TypedSeconds();
            if (delta < 0)
                m_time.StepUp();
            else if (delta > 0)
                m_time.StepDown();
            Check(m_hWnd, kCheckAdvance, true);
            m_time.ShowDuration(true);
            if (result)
                *result = 1; // the spin keeps no position of its own
            return TRUE;
        }
        return CRecordPage::OnNotify(wParam, lParam, result);
    }

private:
    void EnableVariant(bool on)
    {
        Enable(m_hWnd, kComboVariant, on);
        Enable(m_hWnd, kLabelVariant, on);
    }
    // The time typed (a blank box keeps the time it holds), as the box reads it.
    DWORD TypedSeconds()
    {
        if (!ControlText(m_hWnd, kEditTime).empty())
            m_time.Commit();
        return DWORD(std::clamp<long long>(m_time.GetSeconds(), 0, 0x7FFFFFFF));
    }
    CPMinuteEdit m_time;
};

// Page 17198: the title, whether it shows, and the lines under it.
class CTitlePage : public CRecordPage {
public:
    enum : UINT { IDD = 17198 };
    explicit CTitlePage(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}

protected:
    void Load() override
    {
        SetText(m_hWnd, kEditTitleText, Str(W().TitleText));
        Check(m_hWnd, kCheckBit7, Bit(0x80));
        Check(m_hWnd, kCheckTitleLines, Bit(0x4));
        for (int i = 0; i < 4; ++i)
            SetText(m_hWnd, kEditLine0 + i, Str(W().TitleLines[i]));
        Check(m_hWnd, kCheckBit8, Bit(0x100));
        Check(m_hWnd, kCheckBit9, Bit(0x200));
        EnableLines();
    }
    void Save() override
    {
        if (Take({kEditTitleText}))
            Set(W().TitleText, ControlText(m_hWnd, kEditTitleText));
        if (Take({kCheckBit7}))
            Flag(0x80, IsChecked(m_hWnd, kCheckBit7));
        if (Take({kCheckTitleLines}))
            Flag(0x4, IsChecked(m_hWnd, kCheckTitleLines));
        for (int i = 0; i < 4; ++i)
            if (Take({kEditLine0 + i}))
                Set(W().TitleLines[i], ControlText(m_hWnd, kEditLine0 + i));
        if (Take({kCheckBit8}))
            Flag(0x100, IsChecked(m_hWnd, kCheckBit8));
        if (Take({kCheckBit9}))
            Flag(0x200, IsChecked(m_hWnd, kCheckBit9));
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kCheckTitleLines && HIWORD(wParam) == BN_CLICKED) {
            EnableLines();
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }

private:
    // The lines keep their values while they are not available.
    void EnableLines()
    {
        const bool on = IsChecked(m_hWnd, kCheckTitleLines);
        for (int id : {55125, 55127, 55128, 55129, 55096, 55097, 55098, 55099, 55100, 55134})
            Enable(m_hWnd, id, on);
    }
};

// Page 17199: the pictures' format and size and the second picture's numbers.
class CImagePage : public CRecordPage {
public:
    enum : UINT { IDD = 17199 };
    explicit CImagePage(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}

protected:
    void Load() override
    {
        m_format = std::min<DWORD>(W().ImageFormat, 2);
        m_width = W().ImageWidth;
        m_height = W().ImageHeight;
        CheckRadio({kRadioGif, kRadioGif + 1, kRadioPng}, kRadioGif + int(m_format));
        const int size = SizeRadioFor(m_width, m_height);
        CheckRadio({kRadio640, kRadio800, kRadio1024, kRadioOwnSize}, size);
        ShowSize(size == kRadioOwnSize);
        SetText(m_hWnd, kEditAuxWidth, Decimal(W().AuxImageWidth));
        SetText(m_hWnd, kEditAuxHeight, Decimal(W().AuxImageHeight));
        SetText(m_hWnd, kEditAuxOption, Decimal(W().AuxImageOption));
    }
    void Save() override
    {
        if (Take({kRadioGif, kRadioGif + 1, kRadioPng})) {
            const int radio = CheckedRadio({kRadioGif, kRadioGif + 1, kRadioPng});
            if (radio >= 0)
                W().ImageFormat = DWORD(radio - kRadioGif);
        }
        if (Take({kRadio640, kRadio800, kRadio1024, kRadioOwnSize, kEditWidth, kEditHeight})) {
            static constexpr DWORD sizes[3][2] = {{640, 480}, {800, 600}, {1024, 764}};
            const int radio = CheckedRadio({kRadio640, kRadio800, kRadio1024, kRadioOwnSize});
            if (radio >= kRadio640 && radio <= kRadio1024) {
                W().ImageWidth = sizes[radio - kRadio640][0];
                W().ImageHeight = sizes[radio - kRadio640][1];
            } else {
                W().ImageWidth = Number(ControlText(m_hWnd, kEditWidth));
                W().ImageHeight = Number(ControlText(m_hWnd, kEditHeight));
            }
        }
        if (Take({kEditAuxWidth}))
            W().AuxImageWidth = Number(ControlText(m_hWnd, kEditAuxWidth));
        if (Take({kEditAuxHeight}))
            W().AuxImageHeight = Number(ControlText(m_hWnd, kEditAuxHeight));
        if (Take({kEditAuxOption}))
            W().AuxImageOption = Number(ControlText(m_hWnd, kEditAuxOption));
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (code == BN_CLICKED && id >= kRadio640 && id <= kRadio1024) {
            static constexpr DWORD sizes[3][2] = {{640, 480}, {800, 600}, {1024, 764}};
            m_width = sizes[id - kRadio640][0];
            m_height = sizes[id - kRadio640][1];
            ShowSize(false);
            return TRUE;
        }
        if (code == BN_CLICKED && id == kRadioOwnSize) {
            ShowSize(true);
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }

private:
    void ShowSize(bool own)
    {
        SetText(m_hWnd, kEditWidth, Decimal(m_width));
        SetText(m_hWnd, kEditHeight, Decimal(m_height));
        Enable(m_hWnd, kEditWidth, own);
        Enable(m_hWnd, kEditHeight, own);
    }
    DWORD m_format = 1, m_width = 800, m_height = 600;
};

// Page 17200: the five colours as swatches beside a preview, and whose colours the pages use.
class CColorSchemePage : public CRecordPage {
public:
    enum : UINT { IDD = 17200 };
    explicit CColorSchemePage(CExportWizard* wizard) : CRecordPage(IDD, wizard) {}
    ~CColorSchemePage() override
    {
        if (m_bitmap)
            ::DeleteObject(m_bitmap);
    }

protected:
    void Init() override
    {
        CRect place;
        if (HWND holder = ::GetDlgItem(m_hWnd, kSwatchPlace)) {
            ::GetWindowRect(holder, &place);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
            ::ShowWindow(holder, SW_HIDE);
        }
        for (int i = 0; i < 5; ++i) {
            m_swatches[i].Create(nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, place, this,
                                 UINT(kSwatchFirst + i));
            place.OffsetRect(0, place.Height());
        }
        m_bitmap = HBITMAP(::LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kColorPicture), IMAGE_BITMAP, 0, 0,
                                        LR_CREATEDIBSECTION));
        if (m_preview.SubclassDlgItem(kColorPreview, this))
            m_preview.SetBitmap(m_bitmap);
    }
    void Load() override
    {
        for (int i = 0; i < 5; ++i)
            if (m_swatches[i].m_hWnd)
                m_swatches[i].SetColor(W().Colors[i]);
        CheckRadio({kRadioColorFirst, kRadioColor1, kRadioColor2}, ChoiceRadio());
        for (UINT i = 0; i < 5; ++i)
            qvshow::util::SetDibColor(nullptr, i, W().Colors[i], m_bitmap);
        if (m_preview.m_hWnd)
            m_preview.Invalidate();
    }
    void Save() override
    {
        if (!Take({kRadioColorFirst, kRadioColor1, kRadioColor2}))
            return;
        const int radio = CheckedRadio({kRadioColorFirst, kRadioColor1, kRadioColor2});
        if (radio >= 0)
            W().ColorChoice = radio == kRadioColorFirst ? 0 : radio == kRadioColor1 ? 1 : 2;
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        const int id = LOWORD(wParam), code = HIWORD(wParam);
        if (id >= kSwatchFirst && id < kSwatchFirst + 5) {
            m_current = id - kSwatchFirst;
            return TRUE;
        }
        if (id == kChangeColor && code == BN_CLICKED) {
            const COLORREF now = W().Colors[m_current];
            CXTPColorDialog dialog(now, now, 0, this);
            if (dialog.DoModal() == IDOK)
                TakeColor(m_current, dialog.GetColor());
            return TRUE;
        }
        if (code == BN_CLICKED && (id == kRadioColorFirst || id == kRadioColor1 || id == kRadioColor2)) {
            W().ColorChoice = id == kRadioColorFirst ? 0 : id == kRadioColor1 ? 1 : 2;
            return TRUE;
        }
        return CRecordPage::OnCommand(wParam, lParam);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A swatch's own pick names its new colour.
        if (message == CPColorButton::kColorChanged) {
            for (int i = 0; i < 5; ++i)
                if (m_swatches[i].m_hWnd && m_swatches[i].m_hWnd == CPColorButton::SelectedSwatch())
                    m_current = i;
            TakeColor(m_current, COLORREF(wParam));
            return 0;
        }
        return CRecordPage::WindowProc(message, wParam, lParam);
    }

private:
    int ChoiceRadio() const
    {
        return W_const().ColorChoice == 0 ? kRadioColorFirst : W_const().ColorChoice == 1 ? kRadioColor1 : kRadioColor2;
    }
    const HtmlExportSettings& W_const() const { return m_wizard->Working(); }
    // A changed colour is the user's own at once: the choice becomes 2 and the record has it.
    void TakeColor(int swatch, COLORREF colour)
    {
        W().Colors[swatch] = colour & 0xFFFFFF;
        W().ColorChoice = 2;
        if (m_swatches[swatch].m_hWnd)
            m_swatches[swatch].SetColor(W().Colors[swatch]);
        CheckRadio({kRadioColorFirst, kRadioColor1, kRadioColor2}, kRadioColor2);
        qvshow::util::SetDibColor(nullptr, UINT(swatch), W().Colors[swatch], m_bitmap);
        if (m_preview.m_hWnd)
            m_preview.Invalidate();
    }
    CPColorButton m_swatches[5];
    CPColorSchemePreview m_preview;
    HBITMAP m_bitmap = nullptr;
    int m_current = 0;
};

} // namespace

std::vector<DesignLine> DesignViewLines(const std::u16string& name, const HtmlExportSettings& d)
{
    auto t = [](UINT id) { return std::u16string(LoadText(id, u"").GetString()); };
    auto yesNo = [&](bool on) { return t(on ? 17437 : 17438); };
    auto bit = [&](DWORD b) { return (d.Flags & b) != 0; };
    auto pair = [](DWORD a, DWORD b) { return Decimal(a) + u" x " + Decimal(b); };
    std::vector<DesignLine> out;
    out.push_back({0, t(17433) + name});
    out.push_back({0, t(17465)});
    out.push_back({1, t(17434) + Str(d.FileExtension)});
    out.push_back({1, t(17435) + yesNo(!Str(d.ImageFolder).empty())});
    out.push_back({2, t(17436) + Str(d.ImageFolder)});
    out.push_back({0, t(17439) + Str(d.TemplateFolder)});
    out.push_back({0, t(17466)});
    out.push_back({1, t(17440) + (bit(0x1) ? t(17441) + t(17429 + std::min<DWORD>(d.TypeVariant, 3)) : t(17343))});
    out.push_back({1, t(17444) + yesNo(bit(0x2))});
    out.push_back({2, t(17445) + yesNo(bit(0x40))});
    CString after;
    after.Format(LoadText(17446, u"%d"), int(d.AdvanceSeconds));
    out.push_back({2, after.GetString()});
    out.push_back({1, t(17443) + yesNo(bit(0x8))});
    out.push_back({0, t(17447) + yesNo(bit(0x4))});
    const UINT lineLabels[4] = {17448, 17450, 17451, 17449};
    for (int i = 0; i < 4; ++i)
        out.push_back({1, t(lineLabels[i]) + Str(d.TitleLines[i])});
    out.push_back({1, t(17452) + yesNo(bit(0x100))});
    out.push_back({1, t(17453) + yesNo(bit(0x200))});
    out.push_back({0, t(17454)});
    out.push_back({1, t(17455) + Str(d.TitleText)});
    out.push_back({1, t(17456) + yesNo(bit(0x80))});
    out.push_back({0, t(17457)});
    static constexpr const char16_t* formats[3] = {u"GIF", u"JPG", u"PNG"};
    out.push_back({1, t(17458) + (d.ImageFormat < 3 ? std::u16string(formats[d.ImageFormat]) : std::u16string())});
    out.push_back({1, t(17459) + pair(d.ImageWidth, d.ImageHeight)});
    out.push_back({1, t(17460)});
    out.push_back({2, t(17461) + pair(d.AuxImageWidth, d.AuxImageHeight)});
    out.push_back({2, t(17467) + Decimal(d.AuxImageOption)});
    out.push_back({0, t(17381) + u": " + (d.ColorChoice < 3 ? t(17462 + d.ColorChoice) : std::u16string())});
    return out;
}

CExportWizard::CExportWizard(HtmlExportSettings& working, const CPColorScheme& scheme,
                             const std::u16string& documentName, const std::u16string& designPath)
    : CPWizardBase(LoadText(kIdsCaption, u"Save as Web Page").GetString()), m_working(working), m_designPath(designPath),
      m_documentName(documentName)
{
    const std::u16string root = u"\\HTMLTemplate\\" + LanguageAbbreviation() + u"\\";
    m_builtInRoot = ProgramFolder() + root;
    const COLORREF colours[5] = {scheme.GetColor(0), scheme.GetColor(1), scheme.GetColor(5), scheme.GetColor(6),
                                 scheme.GetColor(7)};
    DefaultSettings(m_defaults, m_builtInRoot, colours);
    CopySettings(m_working, m_defaults);
    if (m_designPath.empty())
        m_designPath = DesignPathForTesting();
    if (m_designPath.empty()) {
        const CString folder = GetAppDataFolder();
        if (!folder.IsEmpty())
            m_designPath = std::u16string(folder.GetString()) + u"\\qvdesign.dat";
    }
    if (!m_designPath.empty())
        m_store.Load(m_designPath);
    m_pages.push_back(std::make_unique<COutputOption>(this));
    m_pages.push_back(std::make_unique<CDesignPage>(this));
    m_pages.push_back(std::make_unique<CTemplatePage>(this));
    m_pages.push_back(std::make_unique<CTypePage>(this));
    m_pages.push_back(std::make_unique<CTitlePage>(this));
    m_pages.push_back(std::make_unique<CImagePage>(this));
    m_pages.push_back(std::make_unique<CColorSchemePage>(this));
    for (auto& page : m_pages)
        AddPage(page.get());
}

CExportWizard::~CExportWizard() { FreeSettings(m_defaults); }

void CExportWizard::SetDesignPathForTesting(std::u16string path) { DesignPathForTesting() = std::move(path); }

void CExportWizard::ActivateOutputPage()
{
    if (!Str(m_working.FileExtension).size())
        Set(m_working.FileExtension, u"html");
    if (Str(m_working.OutputPath).empty()) {
        std::u16string last;
        if (CWinApp* app = AfxGetApp())
            last = app->GetProfileString(u"", u"LastSaveDir", u"").GetString();
        char16_t documents[4096] = {};
        SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, documents);
        Set(m_working.OutputPath, MakeOutputPath(last, documents, m_documentName));
    }
}

void CExportWizard::LeaveDesignPage()
{
    const std::u16string output = Str(m_working.OutputPath);
    const std::u16string extension = Str(m_working.FileExtension);
    const std::u16string images = Str(m_working.ImageFolder);
    if (mode == Mode::Defaults) {
        CopySettings(m_working, m_defaults);
        Set(m_working.FileExtension, extension);
        Set(m_working.ImageFolder, images);
    } else if (const HtmlExportSettings* design = m_store.Find(selectedDesign)) {
        CopySettings(m_working, *design);
        // A loaded design has no template root: the record keeps the installed one.
        Set(m_working.TemplateRoot, Str(m_defaults.TemplateRoot));
    }
    Set(m_working.OutputPath, output);
}

UINT CExportWizard::DeleteSelectedDesign()
{
    if (selectedDesign.empty() || !m_store.Find(selectedDesign))
        return kMsgNothingSelected;
    int position = 0;
    while (position < m_store.GetCount() && m_store.GetName(position) != selectedDesign)
        ++position;
    m_store.Remove(selectedDesign);
    selectedDesign.clear();
    if (m_store.GetCount() > 0) {
        selectedDesign = m_store.GetName(std::min(position, m_store.GetCount() - 1));
    } else {
        mode = Mode::Defaults;
    }
    return 0;
}

void CExportWizard::ActivateTemplatePage() { SplitTemplateFolder(Str(m_working.TemplateFolder), scanFolder, templateName); }

void CExportWizard::LeaveTemplatePage()
{
    const std::vector<TemplateEntry> entries = ListTemplates(m_builtInRoot, scanFolder);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const TemplateEntry& e) { return e.name == templateName; });
    if (it == entries.end() && !entries.empty())
        it = entries.begin();
    if (it == entries.end()) {
        Set(m_working.TemplateFolder, u"");
        return;
    }
    std::u16string folder = it->data == 0 ? m_builtInRoot : scanFolder;
    if (it->data == 1 && !folder.empty() && !IsSeparator(folder.back()))
        folder += u'\\';
    Set(m_working.TemplateFolder, folder + it->name + u"\\");
}

UINT CExportWizard::Finish(const std::function<bool(std::u16string&)>& askName,
                           const std::function<bool(const std::u16string&)>& confirmFolder)
{
    const std::u16string output = Str(m_working.OutputPath);
    if (output.empty())
        return kMsgNoOutput;
    if (Str(m_working.TemplateFolder).empty())
        return kMsgNoTemplate;
    const size_t cut = output.find_last_of(u"\\/");
    const std::u16string folder = cut == std::u16string::npos ? std::u16string() : output.substr(0, cut);
    const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
    if ((attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) &&
        !(confirmFolder && confirmFolder(folder)))
        return kMsgNoFolder;
    if (!SettingsEqual(m_working, m_defaults)) {
        const HtmlExportSettings* design = mode == Mode::SavedDesign ? m_store.Find(selectedDesign) : nullptr;
        if (!design || !SettingsEqual(m_working, *design)) {
            std::u16string name = mode == Mode::SavedDesign ? selectedDesign : std::u16string();
            if (askName && askName(name) && !name.empty())
                m_store.Add(name, m_working);
        }
    }
    // Not reported when it cannot be written: the designs of this run are then lost.
    if (!m_designPath.empty())
        (void)m_store.Save(m_designPath);
    return 0;
}

BOOL CExportWizard::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kFinish && HIWORD(wParam) == BN_CLICKED) {
        OnFinish();
        return TRUE;
    }
    return CPWizardBase::OnCommand(wParam, lParam);
}

void CExportWizard::OnFinish()
{
    // The active page writes back whole; pages filled without being shown write what was changed
    // on them, in the pages' order.
    const int active = GetActiveIndex();
    for (int i = 0; i < int(m_pages.size()); ++i)
        if (auto* page = static_cast<CRecordPage*>(m_pages[size_t(i)].get()); page->m_hWnd)
            page->WriteBack(i != active);
    const UINT message = Finish(
        [this](std::u16string& name) {
            CSaveDesign dialog(name, this);
            if (dialog.DoModal() != IDOK)
                return false;
            name = dialog.name;
            return true;
        },
        [this](const std::u16string& folder) {
            CString formatted;
            formatted.Format(LoadText(kMsgNoFolder, u"The folder %s does not exist. Export anyway?"), folder.c_str());
            return AfxMessageBox(formatted, MB_YESNO) == IDYES;
        });
    if (message == 0) {
        EndDialog(int(kFinish));
        return;
    }
    if (message == kMsgNoFolder)
        return; // the user said no: the wizard stays
    SetActivePage(message == kMsgNoTemplate ? kTemplatePage : kOutputPage);
    ShowMessage(message);
}
} // namespace HtmlExportUI

void RunHtmlExport(CPDoc* doc)
{
    if (!doc || !doc->Masters() || doc->Masters()->GetCount() == 0)
        return;
    const CPColorScheme scheme = doc->Masters()->GetAt(0)->EffectiveColorScheme();
    std::u16string name = doc->DocumentName().GetString();
    if (name.empty())
        name = doc->GetPathName().GetString();
    if (name.empty())
        name = doc->GetTitle().GetString();
    HtmlExportSettings settings{};
    struct Freer {
        HtmlExportSettings& s;
        ~Freer() { FreeSettings(s); }
    } freer{settings};
    {
        HtmlExportUI::CExportWizard wizard(settings, scheme, name);
        if (wizard.DoModal() != HtmlExportUI::CExportWizard::kFinish)
            return;
        SysFreeString(settings.TemplateRoot);
        settings.TemplateRoot = SysAllocString(wizard.BuiltInRoot().c_str());
    }
    settings.ExportKind = 5;
    // Layouts chosen but not yet applied are applied now, as when a view shows the slide.
    for (int i = 0; i < doc->Slides()->GetCount(); ++i)
        if (CPSlide* slide = doc->Slides()->GetAt(i).get())
            slide->RefreshLayout();
    const std::u16string path = doc->GetPathName().GetString();
    SysFreeString(settings.DocumentPath);
    settings.DocumentPath = path.empty() ? nullptr : SysAllocString(path.c_str());

    IHtmlExport* engine = nullptr;
    if (FAILED(CoCreateInstance(CLSID_HtmlExport, nullptr, CLSCTX_ALL, IID_IHtmlExport, reinterpret_cast<void**>(&engine))) ||
        !engine)
        return;
    IUnknown* presentation = qvshow::filterhost::DocumentUnknown(doc);
    HRESULT result = E_FAIL;
    if (presentation) {
        if (SUCCEEDED(engine->SetPresentation(presentation)))
            result = engine->Export(&settings);
        engine->SetPresentation(nullptr);
        presentation->Release();
    }
    engine->Release();
    if (result != 0)
        return;
    // The pages are written: the user may open them.
    HtmlExportUI::CShowHtmlDlg shown(HtmlExportUI::Str(settings.OutputPath), nullptr);
    if (shown.DoModal() == IDOK)
        ShellExecuteW(nullptr, u"open", HtmlExportUI::Str(settings.OutputPath).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
