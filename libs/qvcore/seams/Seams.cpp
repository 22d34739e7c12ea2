#include "libs/qvcore/seams/Seams.h"

#include "libs/qvcore/app/CloudOpsBinding.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/autocorrect/AutoCorrect.h"
#include "libs/qvcore/dde/DDEHandlerWnd.h"
#include "libs/qvcore/fields/FieldServices.h"
#include "libs/qvcore/files/FileServices.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/MacroServices.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvcore/ribbon/UiBuilder.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"

namespace qvcore::seams {

DdeHandler::~DdeHandler() = default;
UiBuilder::~UiBuilder() = default;
PanesManager::~PanesManager() = default;
CloudBinding::~CloudBinding() = default;

namespace {

bool ValidMacroName(const CString& name)
{
    if (name.IsEmpty())
        return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        char16_t c = name[i];
        bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

Hooks MakeDefaults()
{
    Hooks h;
    static UINT syntaxEditTemplateId = 1431;
    h.macroIsValidName = ValidMacroName;
    h.runMacro = [](const CString&, BOOL, CQVDoc*) { return -1; };
    h.runDocumentMacro = [](CQVDoc*, const CString&) { return -1; };
    h.setSyntaxEditTemplateId = [](UINT id) { syntaxEditTemplateId = id; };
    h.getSyntaxEditTemplateId = [] { return syntaxEditTemplateId; };
    h.getSyntaxEditStatusBarId = [] { return UINT(1501); };
    h.createSyntaxEditTemplate = [](UINT) -> CMultiDocTemplate* { return nullptr; };
    h.showMacrosDialog = [](CQVDoc*) {};
    h.editMacroText = [] {};
    h.isMacroEditorActive = [] { return false; };
    h.initGlobalMacros = [] { return TRUE; };
    h.finishMacroSetup = [] {};
    h.readGlobalSettings = [](CArchive&) { return TRUE; };
    h.writeGlobalSettings = [](CArchive&) { return TRUE; };
    h.createDefaultSettings = [] {};
    h.readGlobalMacros = [](CArchive&) { return TRUE; };
    h.writeGlobalMacros = [](CArchive&) { return TRUE; };
    h.haveGlobalMacros = [] { return false; };
    h.closeMacroForms = [] {};
    h.executeQuickMacro = [](UINT) { return -1; };
    h.onMacroAccelerator = [](UINT) {};
    h.macrosOfToolbarButton = [](UINT) { return std::vector<CString>(); };
    h.addMacroAccels = [](CQVMDIFrame*) {};
    h.startFormEditor = [] {};
    h.exitGlobalMacros = [] {};
    qvcore::macros::InstallHooks(h);

    h.ipmInit = [](BOOL) { return TRUE; };
    h.createFieldPage = [](int, CQVOleRectItem*) -> CQVFieldSheetPage* { return nullptr; };
    h.ipmRelease = [] {};
    h.ipmShowBubblePushMsg = [] {};
    h.ipmCheckForUpdates = [] {};
    h.ipmShowMessageArchiveDlg = [] {};

    h.createDdeHandler = [](CQVApp* app) { return std::unique_ptr<DdeHandler>(new CDDEHandlerWnd(app)); };
    h.createUiBuilder = [](CQVMDIFrame* frame, bool ribbon) {
        return std::unique_ptr<UiBuilder>(new CQVUiBuilder(frame, ribbon));
    };
    h.createShapesFormatHandler = [](CQVMDIFrame* frame) {
        return std::unique_ptr<CCmdTarget>(new NSCommandHandler::IMP_shapes_format(frame));
    };
    h.createPanesManager = [] { return std::unique_ptr<PanesManager>(new COrvantaPanesManager()); };
    h.createCloudBinding = [] {
        // One use of the cloud-folder library: bound on demand, released with the object.
        class Binding : public CloudBinding {
        public:
            bool IsAvailable() override { return m_binding.Bind(); }
            HRESULT Init() override { return m_binding.Init(); }
            bool GetDropBoxFolder(CString& folder) override
            {
                WCHAR buffer[260] = {};
                if (!m_binding.IsBound() || !m_binding.GetFolder(buffer))
                    return false;
                buffer[259] = 0;
                folder = buffer;
                return true;
            }

        private:
            CCloudOpsBinding m_binding;
        };
        return std::unique_ptr<CloudBinding>(new Binding());
    };
    h.currentFormValues = [](CString&, std::vector<std::pair<CString, VARIANT>>&) { return false; };
    h.setCurrentFormValue = [](const CString&, const VARIANT&) {};
    h.variantToIndex = [](const VARIANT& value, long& index) {
        VARIANT v;
        VariantInit(&v);
        if (FAILED(VariantChangeType(&v, &value, 0, VT_I4)))
            return false;
        index = v.lVal;
        return true;
    };
    h.serializeAutoCorrect = [](CArchive& ar) {
        CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp());
        if (app == nullptr)
            return FALSE;
        CQVAutoCorrArr* list = app->GetAutoCorrArr();
        if (ar.IsLoading())
            list->DeleteAll();
        list->Serialize(ar);
        return TRUE;
    };
    h.clearAutoCorrect = [] {
        if (CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp()))
            app->GetAutoCorrArr()->DeleteAll();
    };

    h.createAutoWindow = [](CQVChildWnd*) -> IDispatch* { return nullptr; };
    h.showFileDialog = [](BOOL open, const CString&, const CString& fileName, const CString&, const CString&,
                          const CString&, int&, DWORD) {
        CString name = fileName;
        return qvmfc::PromptFileNameHeadless(name, open) ? name : CString();
    };
    h.sendMail = [](const CString&, const CString&, BOOL) { return FALSE; };
    h.startUpload = [](const CString&, CWnd*) { return 0; };
    h.startDownload = [](CWnd*) {};
    h.chooseFormat = [](const std::vector<CString>&, BOOL&) { return -1; };
    h.readAutosaveSettings = [](BOOL& enabled, int& minutes) {
        enabled = FALSE;
        minutes = 15;
        if (CWinApp* app = AfxGetApp()) {
            enabled = BOOL(app->GetProfileInt(u"AutoSave", u"AutoSave", 0));
            minutes = int(app->GetProfileInt(u"AutoSave", u"AutoSaveMinutes", 15));
        }
    };
    h.checkDefaultAssociations = [] { return FALSE; };
    h.chooseMergeSource = [](CQVDoc*, CString&, CString&) { return false; };
    h.insertMergeField = [](CString&, CString&, CString&) { return false; };
    h.queryInfo = [](WORD, CStringArray&, CString&, CStringArray&, CString&, CString&, CStringArray&) { return false; };
    h.queryFormatSheet = [](WORD, int, CString&, CString&, CString&, CStringArray&) { return false; };
    h.createCell = [](CQVDoc*, CQVOleItem*, const CString& name) -> CQVCell* {
        auto* cell = new CQVCell;
        cell->m_strName = name;
        return cell;
    };
    h.fieldWizard = [](CQVCell*, CQVDoc*) { return true; };
    InstallFileServices(h);
    InstallFieldServices(h);
    return h;
}

} // namespace

Hooks& Get()
{
    static Hooks hooks = MakeDefaults();
    return hooks;
}

} // namespace qvcore::seams
