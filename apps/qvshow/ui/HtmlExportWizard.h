// The HTML export: the wizard whose pages fill the engine's settings record (output, design,
// template, type, title, pictures, colours), its checks at Finish with the design file, and the
// command that hands the record and the presentation to the export engine.
#pragma once

#include "apps/qvshow/ui/HtmlExportSettings.h"
#include "apps/qvshow/ui/WizardBase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPColorScheme;
class CPDoc;

namespace HtmlExportUI {

struct TemplateEntry {
    std::u16string name;
    int data = 0; // 0 a built-in template, 1 one of the scan folder
};

// The output path made up for an empty one: the last save folder (or, when empty or ".\", the
// Documents folder), the document's file title as a folder when it has a name, "index.html".
std::u16string MakeOutputPath(const std::u16string& lastSaveDir, const std::u16string& documents,
                              const std::u16string& documentName);
// Sub-folders of the built-in root (without "common") and then, when the scan folder is another
// folder, of the scan folder; nothing for an empty scan folder.
std::vector<TemplateEntry> ListTemplates(const std::u16string& builtInRoot, const std::u16string& scanFolder);
// A template folder split at its last inner separator into scan folder and template name.
void SplitTemplateFolder(const std::u16string& folder, std::u16string& scan, std::u16string& name);
// The output path the save dialog's choice becomes: its file name in lower case, its folder as
// the file system spells it (names differing by case are different folders here).
std::u16string BrowsedOutputPath(const std::u16string& chosen);
// The image page's size radio for a size: 55105-55107 for a preset, else 55108.
int SizeRadioFor(DWORD width, DWORD height);

// The design view's tree: each line's depth (0 a root) and text, in order.
struct DesignLine {
    int level;
    std::u16string text;
};
std::vector<DesignLine> DesignViewLines(const std::u16string& name, const HtmlExportSettings& design);

class CExportWizard : public CPWizardBase {
public:
    enum : INT_PTR { kFinish = 55141 };
    enum : UINT { kMsgNothingSelected = 17425, kMsgNoFolder = 17426, kMsgNoOutput = 17427, kMsgNoTemplate = 17428 };
    enum class Mode { Defaults, SavedDesign };

    // The working record gets the defaults (colours from the scheme's entries 0, 1, 5, 6, 7); the
    // design file is loaded from `designPath` (the application-data folder's when empty).
    CExportWizard(HtmlExportSettings& working, const CPColorScheme& scheme, const std::u16string& documentName,
                  const std::u16string& designPath = {});
    ~CExportWizard() override;
    CExportWizard(const CExportWizard&) = delete;
    CExportWizard& operator=(const CExportWizard&) = delete;

    // Output page: fills an empty output path and extension.
    void ActivateOutputPage();
    // Design page: leaving it resets the record to the defaults or to the selected design,
    // keeping the output path (and, for the defaults, the extension and picture folder).
    void LeaveDesignPage();
    // Removes the selected design from the store (not yet from the file); kMsgNothingSelected
    // without a selection, else 0.
    UINT DeleteSelectedDesign();
    // Template page.
    void ActivateTemplatePage();
    void LeaveTemplatePage();
    // Finish's checks; 0 when the wizard ends. `askName` stands for the save-design dialog
    // (preset name in, the chosen name out; false when cancelled); `confirmFolder` for the
    // missing-folder question.
    UINT Finish(const std::function<bool(std::u16string&)>& askName,
                const std::function<bool(const std::u16string&)>& confirmFolder);
    // The pages in their order (output, design, template, type, title, pictures, colours).
    enum : int { kOutputPage = 0, kDesignPage, kTemplatePage, kTypePage, kTitlePage, kImagePage, kColorPage };

    // Tests: the design file every later wizard uses (empty: the application-data folder's).
    static void SetDesignPathForTesting(std::u16string path);

    HtmlExportSettings& Working() { return m_working; }
    const HtmlExportSettings& Defaults() const { return m_defaults; }
    CDesignStore& Store() { return m_store; }
    const std::u16string& DesignPath() const { return m_designPath; }
    const std::u16string& BuiltInRoot() const { return m_builtInRoot; }

    Mode mode = Mode::Defaults;
    std::u16string selectedDesign;
    std::u16string scanFolder;
    std::u16string templateName;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Finish pressed: the pages write back, then the checks; a failed one shows its page and
    // message and keeps the wizard open.
    void OnFinish();

    HtmlExportSettings& m_working;
    HtmlExportSettings m_defaults{};
    CDesignStore m_store;
    std::u16string m_designPath;
    std::u16string m_builtInRoot;
    std::u16string m_documentName;
    std::vector<std::unique_ptr<CPropertyPage>> m_pages;
};

} // namespace HtmlExportUI

// The HTML export command (40255): the wizard, then the export engine with the presentation; on
// success the pages can be opened. Ends quietly when the wizard is cancelled, the engine cannot
// be made or the export fails (the engine's failures are its own to report).
void RunHtmlExport(CPDoc* doc);
