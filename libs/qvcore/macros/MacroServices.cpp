#include "libs/qvcore/macros/MacroServices.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVMultiDocTemplate.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/macros/GlobalMacros.h"
#include "libs/qvcore/macros/FormTree.h"
#include "libs/qvcore/macros/MacroForms.h"
#include "libs/qvcore/macros/MacroMenuMgr.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

#include <memory>

namespace qvcore::macros {
namespace {

struct State {
    std::unique_ptr<CQVGlobalMacros> global;
    std::unique_ptr<CQVMacroDoc> store;
    std::unique_ptr<CQVMacroFormCollection> forms;
};

State& TheState()
{
    // The macro manager first, so that it is destroyed after this state at exit: modules left
    // here (an application that never ended) still tell it they go.
    static CMFMacroMgr* manager = CMFMacroMgr::GetTheMFMacroMgr();
    (void)manager;
    static State state;
    return state;
}

void NewAppForms()
{
    TheState().forms = std::make_unique<CQVMacroFormCollection>(nullptr);
    TheState().forms->CreateDefautCollection();
}

// -1 when no module of the collection knows the name, else the macro's result.
int RunIn(CMFMacroModuleCollection* collection, const CString& name)
{
    CMFMacroAddress address;
    if (collection == nullptr || !collection->FindFirstMacro(name, address))
        return -1;
    return address.ExecuteOnce();
}

} // namespace

CQVGlobalMacros* GetGlobalMacros() { return TheState().global.get(); }
CQVMacroDoc* GetGlobalStore() { return TheState().store.get(); }
CQVMacroFormCollection* GetAppMacroForms() { return TheState().forms.get(); }

void InstallHooks(seams::Hooks& h)
{
    h.initGlobalMacros = [] {
        State& s = TheState();
        if (!s.global)
            s.global = std::make_unique<CQVGlobalMacros>();
        s.global->OnInitInstance();
        return TRUE;
    };
    // The macro editor's template: its id picks the editor's menu, toolbar and bar buttons, so
    // the editor keeps the id the program chose.
    h.setSyntaxEditTemplateId = [](UINT id) { SetMFSyntaxEditTemplateID(id); };
    h.getSyntaxEditTemplateId = [] { return GetMFSyntaxEditTemplateID(); };
    h.getSyntaxEditStatusBarId = [] { return GetMFSyntaxEditStatusBarID(); };
    h.createSyntaxEditTemplate = [](UINT id) -> CMultiDocTemplate* {
        return new CQVMultiDocTemplate(id, RUNTIME_CLASS(CMFSyntaxEditDoc), RUNTIME_CLASS(CMFSyntaxEditFrame),
                                       RUNTIME_CLASS(CMFSyntaxEditView));
    };
    // While the macro editor is the active window the program's own bars are hidden behind its
    // bar: the frame then keeps the bars it saved when the editor came up.
    h.isMacroEditorActive = [] { return CMFSyntaxEditFrame::IsMacroEditorActive(); };
    h.finishMacroSetup = [] {
        if (CQVGlobalMacros* global = GetGlobalMacros())
            global->InitMacroDll2();
    };
    h.readGlobalMacros = [](CArchive& ar) {
        State& s = TheState();
        s.store = std::make_unique<CQVMacroDoc>();
        auto* collection = new CMFMacroModuleCollection(s.store.get());
        s.store->SetMacroCollection(collection);
        CMFMacroMgr::GetTheMFMacroMgr()->OnAddMacroCollection2System(collection);
        collection->Read(ar, QVMACROMODULE_MULTIAPP);
        return TRUE;
    };
    h.writeGlobalMacros = [](CArchive& ar) {
        CQVMacroDoc* store = GetGlobalStore();
        if (store == nullptr || store->GetMacroModules() == nullptr)
            return FALSE;
        store->GetMacroModules()->Write(ar);
        return TRUE;
    };
    // The global settings file: global modules, macro shortcuts, global forms, in this order.
    h.readGlobalSettings = [](CArchive& ar) {
        State& s = TheState();
        if (!s.global)
            s.global = std::make_unique<CQVGlobalMacros>();
        GetDefaultMacroMenuMgr().ClearAccelerators();
        s.global->SetMacroModules(nullptr);
        s.forms = std::make_unique<CQVMacroFormCollection>(nullptr);
        s.global->ReadMacros(ar, QVMACROMODULE_GLOBAL);
        GetDefaultMacroMenuMgr().ReadAccelerators(ar);
        return s.forms->Read(ar) == S_OK ? TRUE : FALSE;
    };
    h.writeGlobalSettings = [](CArchive& ar) {
        State& s = TheState();
        if (!s.global || !s.forms)
            return FALSE;
        s.global->WriteMacros(ar);
        GetDefaultMacroMenuMgr().SaveAccelerators(ar);
        s.forms->Write(ar);
        return TRUE;
    };
    h.createDefaultSettings = [] {
        State& s = TheState();
        if (!s.global)
            s.global = std::make_unique<CQVGlobalMacros>();
        GetDefaultMacroMenuMgr().ClearAccelerators();
        s.global->CreateDefaultCollections(QVMACROMODULE_GLOBAL);
        NewAppForms();
    };
    h.haveGlobalMacros = [] {
        State& s = TheState();
        return s.global && s.global->GetMacroModules() && s.forms;
    };
    h.closeMacroForms = [] {
        if (CQVMacroFormCollection* forms = GetAppMacroForms())
            forms->OnCloseCollection();
    };
    h.exitGlobalMacros = [] {
        // The editor's template belongs to the application, which deletes it after this.
        CMFMacroMgr::GetTheMFMacroMgr()->SetMultiDocTemplateForSyntaxEdit(nullptr);
        State& s = TheState();
        s.forms.reset();
        GetDefaultMacroMenuMgr().ClearAccelerators();
        if (s.global)
            s.global->OnExitInstance();
        s.global.reset();
        s.store.reset();
    };
    h.runMacro = [](const CString& name, BOOL bUseDocument, CQVDoc* active) {
        int result = -1;
        if (bUseDocument && active)
            result = RunIn(active->GetMacroPart()->GetMacroModules(), name);
        if (result < 0 && GetGlobalMacros())
            result = RunIn(GetGlobalMacros()->GetMacroModules(), name);
        if (result < 0 && GetGlobalStore())
            result = RunIn(GetGlobalStore()->GetMacroModules(), name);
        return result;
    };
    h.runDocumentMacro = [](CQVDoc* doc, const CString& name) {
        return doc ? RunIn(doc->GetMacroPart()->GetMacroModules(), name) : -1;
    };
    h.showMacrosDialog = [](CQVDoc*) {
        CQVArray collections(FALSE);
        CObArray docs;
        if (CQVApp* app = QVGetApp())
            app->GetOpenDocuments(docs);
        for (INT_PTR i = 0; i < docs.GetSize(); ++i)
            if (auto* doc = dynamic_cast<CQVDoc*>(docs[i]))
                if (CMFMacroModuleCollection* modules = doc->GetMacroPart()->GetMacroModules())
                    collections.Add(modules);
        if (CQVMacroDoc* store = GetGlobalStore())
            if (CMFMacroModuleCollection* modules = store->GetMacroModules())
                collections.Add(modules);
        CMFMacroMgr::GetTheMFMacroMgr()->ShowMacrosDlg(collections);
    };
    h.editMacroText = [] { CMFMacroMgr::GetTheMFMacroMgr()->ProcessEditMacroText(nullptr); };
    h.startFormEditor = [] {
        CQVBaseFormTree* tree = CQVBaseFormTree::GetTheQVBaseFormTree();
        tree->StartFormEditor();
        tree->Release();
    };
    h.executeQuickMacro = [](UINT id) {
        int r = GetDefaultMacroMenuMgr().ExecuteMacro(id);
        return r > 0 ? r : -1;
    };
    h.onMacroAccelerator = [](UINT id) { GetDefaultMacroMenuMgr().OnAccelerator(id); };
    h.macrosOfToolbarButton = [](UINT id) {
        std::vector<CString> names;
        for (const CMFMacroAddress& address : GetDefaultMacroMenuMgr().MacrosOfCommand(id))
            names.push_back(address.GetMacro());
        return names;
    };
    h.addMacroAccels = [](CQVMDIFrame* frame) {
        CMacroMenuMgr& manager = GetDefaultMacroMenuMgr();
        manager.GetMacroAccelData();
        manager.ConvertToActualIDCOMMANDS();
        manager.AddMacroAccelsInTable(frame);
        manager.ReleaseMacroAccelData();
    };
}

} // namespace qvcore::macros
