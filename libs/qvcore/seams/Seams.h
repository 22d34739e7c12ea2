// Where the framework core calls code that other parts of the suite supply later: the macro
// framework (qvmcommon), in-product messaging (inmsg), the framework user interface (the DDE
// window, autocorrect list, ribbon and bar builders, task panes, cloud-folder binding) and the
// framework services of subsystem 41 (macro forms, file dialogs, mail, web transfer, format
// choice, field dialogs). Each hook has a default that does the least the calling code
// needs; the library that implements the service replaces the default in Seams.cpp, and tests
// may replace a hook for their duration.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"
#include "platform/com/OleAuto.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class CArchive;
class CCmdTarget;
class CDocument;
class CFrameWnd;
class CMultiDocTemplate;
class CQVApp;
class CQVChildWnd;
class CQVDoc;
class CQVCell;
class CQVOleItem;
class CQVOleRectItem;
class CQVFieldSheetPage;
class CStringArray;
class CQVMDIFrame;
class CWnd;
struct IDispatch;
struct IUnknown;
struct AFX_CMDHANDLERINFO;

namespace qvcore::seams {

// The DDE window of the application (framework UI, CDDEHandlerWnd).
class DdeHandler {
public:
    virtual ~DdeHandler();
    // Makes the hidden "DDEProcessor" window; FALSE when it cannot be made.
    virtual BOOL Init() = 0;
    // Runs the queued commands in arrival order through CQVApp::OnDDECommand.
    virtual void RunQueue() = 0;
    // Ends the conversation; with bFinal the window goes and TRUE is answered.
    virtual BOOL Exit(BOOL bFinal) = 0;
};

// The ribbon or classic-bar builder of a main frame (framework UI, NSCommandHandler).
class UiBuilder {
public:
    virtual ~UiBuilder();
    virtual BOOL CreateBars() = 0;
    virtual void FinishBars1() = 0;
    virtual void FinishBars2() = 0;
    virtual int CreateCloudTab() = 0;
    virtual int CreatePDFViewerTab() = 0;
    virtual int CreateDrawingFormat() = 0;
    virtual LRESULT OnCreateControl(WPARAM wParam, LPARAM lParam) = 0;
    virtual LRESULT OnCreateCommandBar(WPARAM wParam, LPARAM lParam) = 0;
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) = 0;
    virtual void SetShapesTypeToCreate(const BYTE flags[9]) = 0;
    virtual BOOL CreateFieldBars() = 0;
    virtual BOOL CreateLaunchBar() = 0;
    virtual BOOL CreateImageBar() = 0;
    virtual void InitPopup(void* popupBar) = 0;
    virtual void* GetRibbonBar() = 0;
    virtual void* GetShapesGalleryItems() = 0;
};

// The task-pane manager of a main frame (framework UI, COrvantaPanesManager).
class PanesManager {
public:
    virtual ~PanesManager();
    virtual bool Init(CQVMDIFrame* frame) = 0;
    virtual LRESULT OnDockingPaneNotify(WPARAM wParam, LPARAM lParam, CQVMDIFrame* frame) = 0;
    virtual void OnSetPreviewMode(BOOL preview) = 0;
    virtual BOOL IsPaneClosed() = 0;
    virtual void ShowPanes(BOOL show) = 0;
    // wParam 1 notifies the active pane only, 0 all panes.
    virtual void Notify(CQVMDIFrame* frame, WPARAM wParam, LPARAM notification) = 0;
};

// The cloud-folder library binding (framework UI): loads qvcloud by name.
class CloudBinding {
public:
    virtual ~CloudBinding();
    virtual bool IsAvailable() = 0;
    virtual HRESULT Init() = 0;
    // The sync client's folder; false when the library's call fails.
    virtual bool GetDropBoxFolder(CString& folder) = 0;
};

struct Hooks {
    // ---- macro framework (qvmcommon) ----
    std::function<bool(const CString& name)> macroIsValidName;
    // Runs the named macro: the active document's modules first when bUseDocument, then the
    // global ones. -1 when no module knows it, else the macro's result (0 or 1).
    std::function<int(const CString& name, BOOL bUseDocument, CQVDoc* activeDoc)> runMacro;
    // Runs a macro of one document's modules; -1 unknown.
    std::function<int(CQVDoc* doc, const CString& name)> runDocumentMacro;
    std::function<void(UINT id)> setSyntaxEditTemplateId;
    std::function<UINT()> getSyntaxEditTemplateId;
    std::function<UINT()> getSyntaxEditStatusBarId;
    std::function<CMultiDocTemplate*(UINT id)> createSyntaxEditTemplate;
    std::function<void(CQVDoc* doc)> showMacrosDialog;
    std::function<void()> editMacroText;
    std::function<bool()> isMacroEditorActive;
    // The global macros and settings of the application (macro library and forms).
    std::function<BOOL()> initGlobalMacros;
    std::function<void()> finishMacroSetup;
    std::function<BOOL(CArchive& ar)> readGlobalSettings;  // macro modules, accelerators, forms
    std::function<BOOL(CArchive& ar)> writeGlobalSettings;
    std::function<void()> createDefaultSettings;
    std::function<BOOL(CArchive& ar)> readGlobalMacros;
    std::function<BOOL(CArchive& ar)> writeGlobalMacros;
    std::function<bool()> haveGlobalMacros;
    std::function<void()> closeMacroForms;
    // Global macros, store and forms end with the application (after the settings are written).
    std::function<void()> exitGlobalMacros;
    // Macro menu manager: the macro of quick-macro command id; -1 when none.
    std::function<int(UINT id)> executeQuickMacro;
    std::function<void(UINT id)> onMacroAccelerator;
    // Macro toolbar button id → the macro addresses assigned to it.
    std::function<std::vector<CString>(UINT id)> macrosOfToolbarButton;
    std::function<void(CQVMDIFrame* frame)> addMacroAccels;
    std::function<void()> startFormEditor;
    // The current macro form (IQVReturnVal::SaveData and LoadData): its name and, for every
    // control with a scripting object, the control's name and value; false when no form is
    // current.
    std::function<bool(CString& formName, std::vector<std::pair<CString, VARIANT>>& controls)> currentFormValues;
    // Gives a control of the current macro form its value back.
    std::function<void(const CString& control, const VARIANT& value)> setCurrentFormValue;
    // The macro library's index conversion (Variant2Index); false when the value is no number.
    std::function<bool(const VARIANT& value, long& index)> variantToIndex;

    // ---- in-product messaging (inmsg) ----
    std::function<BOOL(BOOL startedForDde)> ipmInit; // succeeds without a message server
    std::function<void()> ipmRelease;
    std::function<void()> ipmShowBubblePushMsg;
    std::function<void()> ipmCheckForUpdates;
    std::function<void()> ipmShowMessageArchiveDlg;

    // ---- framework user interface ----
    std::function<std::unique_ptr<DdeHandler>(CQVApp* app)> createDdeHandler;
    std::function<std::unique_ptr<UiBuilder>(CQVMDIFrame* frame, bool ribbon)> createUiBuilder;
    std::function<std::unique_ptr<CCmdTarget>(CQVMDIFrame* frame)> createShapesFormatHandler;
    std::function<std::unique_ptr<PanesManager>()> createPanesManager;
    std::function<std::unique_ptr<CloudBinding>()> createCloudBinding;
    // The autocorrect list of one language in its file (load or store); FALSE on failure.
    std::function<BOOL(CArchive& ar)> serializeAutoCorrect;
    std::function<void()> clearAutoCorrect;

    // ---- framework services (subsystem 41) ----
    // The automation object of a document window (CQVAutoWindow), with a reference.
    std::function<IDispatch*(CQVChildWnd* frame)> createAutoWindow;
    // A save dialog: the chosen path, empty on cancel; the filter index chosen (1-based).
    std::function<CString(BOOL open, const CString& defExt, const CString& fileName, const CString& filter,
                          const CString& initialFolder, const CString& templateFolder, int& filterIndex, DWORD flags)>
        showFileDialog;
    // Sends a file by Simple MAPI (QVSendMail); FALSE on failure.
    std::function<BOOL(const CString& path, const CString& name, BOOL asBody)> sendMail;
    std::function<int(const CString& path, CWnd* parent)> startUpload;
    std::function<void(CWnd* owner)> startDownload;
    // The format-choice dialog over a list of filter names: the chosen index (-1 cancelled)
    // and the as-body box.
    std::function<int(const std::vector<CString>& names, BOOL& asBody)> chooseFormat;
    // Reads the autosave settings ("AutoSave", "AutoSaveMinutes").
    std::function<void(BOOL& enabled, int& minutes)> readAutosaveSettings;
    std::function<BOOL()> checkDefaultAssociations;
    // The mail-merge data source dialog: the chosen source's name and type; false on cancel.
    std::function<bool(CQVDoc* doc, CString& name, CString& type)> chooseMergeSource;
    // The insert-merge-field dialog, starting at a source: the chosen source and field; false
    // on cancel.
    std::function<bool(CString& name, CString& type, CString& field)> insertMergeField;
    // The query of an open source (database manager): sort and filter lists and texts; false
    // when the source has no query.
    std::function<bool(WORD handle, CStringArray& sorts, CString& sortText, CStringArray& filters,
                       CString& filterText, CString& customFilter, CStringArray& sortFields)>
        queryInfo;
    // The query-format sheet (page 1 sort, 2 filter); false on cancel.
    std::function<bool(WORD handle, int page, CString& sortText, CString& filterText, CString& customFilter,
                       CStringArray& sortFields)>
        queryFormatSheet;
    // A new field cell made for an item (name made valid); null when it cannot be made.
    std::function<CQVCell*(CQVDoc* doc, CQVOleItem* item, const CString& name)> createCell;
    // A page of a field's property sheet (CQVPropSheet::PageRole), owned by the sheet; null
    // when the services have none.
    std::function<CQVFieldSheetPage*(int role, CQVOleRectItem* item)> createFieldPage;
    // The field wizard of a new cell; false when cancelled.
    std::function<bool(CQVCell* cell, CQVDoc* doc)> fieldWizard;
};

// The hooks in force (defaults until replaced).
Hooks& Get();

// Replaces one hook for a scope (tests).
template <class F>
class Override {
public:
    Override(F& slot, F value) : m_slot(slot), m_old(std::move(slot)) { m_slot = std::move(value); }
    ~Override() { m_slot = std::move(m_old); }
    Override(const Override&) = delete;
    Override& operator=(const Override&) = delete;

private:
    F& m_slot;
    F m_old;
};

} // namespace qvcore::seams
