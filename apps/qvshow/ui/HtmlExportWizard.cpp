#include "apps/qvshow/ui/HtmlExportWizard.h"

#include "apps/qvshow/doc/DocFilterHost.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/ui/MinuteEdit.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Process.h"
#include "platform/win/ShlObj.h"
#include "support/qvshare/shell/Shell.h"

#include <algorithm>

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

// A colour as "0x00BBGGRR" or decimal; 0 for anything else.
COLORREF ParseColour(std::u16string_view text)
{
    const bool hex = text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X');
    if (hex)
        text.remove_prefix(2);
    if (text.empty() || text.size() > (hex ? 8u : 10u))
        return 0;
    unsigned long long value = 0;
    for (char16_t c : text) {
        const int d = c >= u'0' && c <= u'9' ? c - u'0'
                      : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10
                      : hex && c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                      : -1;
        if (d < 0)
            return 0;
        value = value * (hex ? 16 : 10) + unsigned(d);
    }
    return COLORREF(value & 0xFFFFFF);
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
    return u"ENU";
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

CExportWizard::CExportWizard(HtmlExportSettings& working, const CPColorScheme& scheme,
                             const std::u16string& documentName, const std::u16string& designPath)
    : m_working(working), m_designPath(designPath), m_documentName(documentName)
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

void CExportWizard::ApplyAnswer(const std::vector<std::pair<int, std::u16string>>& values)
{
    auto flag = [&](DWORD bit, bool on) { m_working.Flags = on ? (m_working.Flags | bit) : (m_working.Flags & ~bit); };
    // The design page comes before the pages whose values leaving it resets.
    bool designTouched = false;
    for (const auto& [id, value] : values) {
        const bool checked = value == u"1";
        if (id == kRadioDefaults && checked) {
            mode = Mode::Defaults;
            designTouched = true;
        } else if (id == kRadioSaved && checked) {
            mode = Mode::SavedDesign;
            designTouched = true;
        } else if (id == kListDesigns) {
            selectedDesign = value;
            mode = Mode::SavedDesign;
            designTouched = true;
        }
    }
    for (const auto& [id, value] : values)
        if (id == kEditOutput)
            Set(m_working.OutputPath, value);
    if (designTouched)
        LeaveDesignPage();
    bool templateTouched = false;
    bool imageFolderChecked = !Str(m_working.ImageFolder).empty();
    std::u16string imageFolder = Str(m_working.ImageFolder);
    ActivateTemplatePage();
    for (const auto& [id, value] : values) {
        const bool checked = value == u"1";
        if (id == kEditExtension) {
            if (!value.empty())
                Set(m_working.FileExtension, value.substr(0, 10));
        } else if (id == kCheckImageFolder) {
            imageFolderChecked = checked;
        } else if (id == kEditImageFolder) {
            imageFolder = value;
        } else if (id == kComboTemplate) {
            templateName = value;
            templateTouched = true;
        } else if (id == kEditScanFolder) {
            scanFolder = value;
            templateTouched = true;
        } else if (id == kRadioTypeFirst && checked) {
            flag(0x1, false);
        } else if (id == kRadioTypeSecond && checked) {
            flag(0x1, true);
        } else if (id == kComboVariant) {
            m_working.TypeVariant = std::min<DWORD>(Number(value), 3);
        } else if (id == kCheckAdvance) {
            flag(0x2, checked);
        } else if (id == kEditTime) {
            m_working.AdvanceSeconds = DWORD(std::clamp<long long>(CPMinuteEdit::Parse(value), 0, 0x7FFFFFFF));
        } else if (id == kCheckBit6) {
            flag(0x40, checked);
        } else if (id == kCheckBit3) {
            flag(0x8, checked);
        } else if (id == kEditTitleText) {
            Set(m_working.TitleText, value);
        } else if (id == kCheckBit7) {
            flag(0x80, checked);
        } else if (id == kCheckTitleLines) {
            flag(0x4, checked);
        } else if (id >= kEditLine0 && id < kEditLine0 + 4) {
            Set(m_working.TitleLines[id - kEditLine0], value);
        } else if (id == kCheckBit8) {
            flag(0x100, checked);
        } else if (id == kCheckBit9) {
            flag(0x200, checked);
        } else if (id >= kRadioGif && id <= kRadioPng && checked) {
            m_working.ImageFormat = DWORD(id - kRadioGif);
        } else if (id >= kRadio640 && id <= kRadio1024 && checked) {
            static constexpr DWORD sizes[3][2] = {{640, 480}, {800, 600}, {1024, 764}};
            m_working.ImageWidth = sizes[id - kRadio640][0];
            m_working.ImageHeight = sizes[id - kRadio640][1];
        } else if (id == kEditWidth) {
            m_working.ImageWidth = Number(value);
        } else if (id == kEditHeight) {
            m_working.ImageHeight = Number(value);
        } else if (id == kEditAuxWidth) {
            m_working.AuxImageWidth = Number(value);
        } else if (id == kEditAuxHeight) {
            m_working.AuxImageHeight = Number(value);
        } else if (id == kEditAuxOption) {
            m_working.AuxImageOption = Number(value);
        } else if (id == kRadioColorFirst && checked) {
            m_working.ColorChoice = 0;
        } else if (id == kRadioColor1 && checked) {
            m_working.ColorChoice = 1;
        } else if (id == kRadioColor2 && checked) {
            m_working.ColorChoice = 2;
        } else if (id >= kSwatchFirst && id < kSwatchFirst + 5) {
            // A swatch's colour as 0x00BBGGRR; a changed colour makes the colours the user's own.
            m_working.Colors[id - kSwatchFirst] = ParseColour(value);
            m_working.ColorChoice = 2;
        }
    }
    Set(m_working.ImageFolder, imageFolderChecked ? imageFolder : u"");
    if (templateTouched)
        LeaveTemplatePage();
}

INT_PTR CExportWizard::DoModal()
{
    CString caption;
    if (!caption.LoadString(kIdsCaption) || caption.IsEmpty())
        caption = u"Save as Web Page";
    ActivateOutputPage();
    for (;;) {
        HeadlessAnswer answer;
        if (!HeadlessScriptTake(caption.GetString(), u"", &answer)) {
            HeadlessLog(std::u16string(u"wizard \"") + caption.GetString() + u"\" cancelled: no one to answer it");
            return IDCANCEL;
        }
        ApplyAnswer(answer.values);
        if (answer.button != kFinish)
            return answer.button;
        const UINT message = Finish(
            [&](std::u16string& name) {
                // The save-design dialog: its name edit, answered by the script.
                HeadlessAnswer save;
                if (!HeadlessScriptTake(u"Save Design", u"", &save) || save.button != IDOK)
                    return false;
                for (const auto& [id, value] : save.values)
                    if (id == kEditDesignName)
                        name = value;
                return true;
            },
            [&](const std::u16string& folder) {
                CString text;
                if (!text.LoadString(kMsgNoFolder) || text.IsEmpty())
                    text = u"The folder %s does not exist. Export anyway?";
                CString formatted;
                formatted.Format(text, folder.c_str());
                return AfxMessageBox(formatted, MB_YESNO) == IDYES;
            });
        if (message == 0)
            return kFinish;
        if (message != kMsgNoFolder)
            ShowMessage(message);
    }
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
    HeadlessAnswer open;
    if (HeadlessScriptTake(u"Web Page Saved", u"", &open) && open.button == IDOK)
        ShellExecuteW(nullptr, u"open", HtmlExportUI::Str(settings.OutputPath).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
