#include "apps/qvwrite/automation/AApplication.h"

#include "apps/qvwrite/automation/AObject.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/automation/ASelection.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvcore/controls/VariantConversion.h"
#include "platform/com/Guid.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/OleApp.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/View.h"
#include "platform/win/GlobalMemory.h"
#include "support/qvspell/Speller.h"

#include <algorithm>
#include <cwctype>

const IID IID_IApplication = qvcom::ParseGuidLiteral("DDD8D821-8605-11D2-818E-0080AD4012CB");
const IID IID_IDocuments = qvcom::ParseGuidLiteral("07EAE8E3-E1ED-11D2-A5C1-0080AD40126B");
const IID IID_IWDocument = qvcom::ParseGuidLiteral("6491CFE1-DD52-11D2-A5C1-0080AD40126B");
const IID IID_IGDoc = qvcom::ParseGuidLiteral("AAA6347E-D8B8-4B15-8EA7-DBDF2A04D735");
const CLSID CLSID_WApplication = {0xCA5A41A3, 0xC5B9, 0x11D2, {0xA5, 0xC1, 0x00, 0x80, 0xAD, 0x40, 0x12, 0x6B}};

namespace {

// The cached object of macro scripts; cleared when its last client lets it go.
CApplication* g_cached = nullptr;

constexpr UINT CmdToolbars = 45035, CmdCustomize = 38604, CmdOptions = 38610;
constexpr size_t DeviceNameChars = 32, FolderChars = 259;

CWMainFrame* WordMainFrame()
{
    CWnd* main = AfxGetMainWnd();
    return main ? dynamic_cast<CWMainFrame*>(main) : nullptr;
}

CWDocument* ActiveDocument()
{
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    CFrameWnd* frame = main ? main->GetActiveFrame() : nullptr;
    if (!frame || frame == main)
        return nullptr;
    return dynamic_cast<CWDocument*>(frame->GetActiveDocument());
}


} // namespace

namespace qvwauto {

bool RunApplicationDialog(const CString& name)
{
    CWinApp* app = AfxGetApp();
    if (name == u"toolbars" || name == u"customize") {
        if (CWMainFrame* frame = WordMainFrame())
            frame->SendMessage(WM_COMMAND, name == u"toolbars" ? CmdToolbars : CmdCustomize, 0);
        return true;
    }
    if (name == u"options") {
        if (app)
            app->OnCmdMsg(CmdOptions, CN_COMMAND, nullptr, nullptr);
        return true;
    }
    auto* qvapp = dynamic_cast<CQVApp*>(app);
    if (name == u"macros") {
        if (qvapp)
            qvapp->OnMacrosDlg();
        return true;
    }
    if (name == u"macro editor") {
        if (qvapp)
            qvapp->OnMacrosEditor();
        return true;
    }
    return false;
}

CString NormaliseDialogName(LPCTSTR name)
{
    std::u16string text = name ? std::u16string(name) : std::u16string();
    for (char16_t& c : text)
        c = char16_t(std::towlower(wint_t(c)));
    size_t first = 0, last = text.size();
    while (first < last && text[first] < 33)
        ++first;
    while (last > first && text[last - 1] < 33)
        --last;
    return CString(text.substr(first, last - first).c_str());
}

IDispatch* DocumentDispatch(CWDocument* document)
{
    return document ? document->GetIDispatch(TRUE) : nullptr;
}

CView* FirstViewOf(CWDocument* document)
{
    if (!document)
        return nullptr;
    POSITION pos = document->GetFirstViewPosition();
    return pos ? document->GetNextView(pos) : nullptr;
}

CView* ActiveViewOf(CWDocument* document)
{
    if (!document)
        return nullptr;
    CWnd* focus = CWnd::GetFocus();
    CView* last = nullptr;
    for (POSITION pos = document->GetFirstViewPosition(); pos;) {
        CView* view = document->GetNextView(pos);
        if (focus && (focus == view || view->IsChild(focus)))
            return view;
        last = view;
    }
    return last;
}

UINT DocumentDialogCommand(const CString& name)
{
    // Names of the view's dialogs with the command that opens each; names whose dialog the view
    // does not offer stay out of the table and do nothing.
    static const struct {
        const char16_t* name;
        UINT command;
    } kTable[] = {
        {u"page setup", 57605},       {u"print setup", 57606},    {u"print", 57607},
        {u"find", 38516},             {u"replace", 38524},        {u"go to", 38519},
        {u"insert page number", 38579}, {u"insert symbol", 38581}, {u"insert mailmergefield", 38577},
        {u"thesaurus", 38612},        {u"zoom", 38622},           {u"word count", 38625},
        {u"styles", 38557},           {u"bullets and numbering", 38538},
    };
    if (name.IsEmpty())
        return 0;
    for (const auto& entry : kTable)
        if (entry.name[0] == name[0] && name == entry.name)
            return entry.command;
    return 0;
}

} // namespace qvwauto

// ---- Application ----

IMPLEMENT_DYNCREATE(CApplication, CCmdTarget)

BEGIN_DISPATCH_MAP(CApplication, CCmdTarget)
    DISP_PROPERTY_EX(CApplication, "Documents", GetDocuments, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CApplication, "ActiveDocument", GetActiveDocument, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CApplication, "ActivePrinter", GetActivePrinter, SetActivePrinter, VT_BSTR)
    DISP_PROPERTY_EX(CApplication, "Selection", GetSelection, SetNotSupported, VT_DISPATCH)
    DISP_FUNCTION(CApplication, "Activate", Activate, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CApplication, "CentimetersToPoints", CentimetersToPoints, VT_R4, VTS_R4)
    DISP_FUNCTION(CApplication, "ChangeFileOpenDirectory", ChangeFileOpenDirectory, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CApplication, "Help", Help, VT_EMPTY, VTS_VARIANT)
    DISP_FUNCTION(CApplication, "CheckSpelling", CheckSpelling, VT_BOOL, VTS_BSTR)
    DISP_FUNCTION(CApplication, "ShowDialog", ShowDialog, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CApplication, "Quit", Quit, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

CApplication::CApplication()
{
    EnableAutomation();
    AfxOleLockApp();
}

CApplication::~CApplication() { AfxOleUnlockApp(); }

COleObjectFactory& CApplication::Factory()
{
    // Made with the program, before start-up registers every factory.
    static COleObjectFactory factory(CLSID_WApplication, RUNTIME_CLASS(CApplication), FALSE, u"OrvantaWrite.Application");
    return factory;
}

namespace {
const COleObjectFactory& g_applicationFactory = CApplication::Factory();
}

IDispatch* CApplication::GetCachedInstance()
{
    if (g_cached)
        return g_cached->GetIDispatch(TRUE);
    g_cached = new CApplication;
    g_cached->isCachedInstance = TRUE;
    return g_cached->GetIDispatch(FALSE);
}

void CApplication::OnFinalRelease()
{
    if (isCachedInstance && g_cached == this)
        g_cached = nullptr;
    CCmdTarget::OnFinalRelease();
}

IUnknown* CApplication::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IApplication); }

IDispatch* CApplication::GetDocuments() { return CDocuments::Create(); }

IDispatch* CApplication::GetActiveDocument() { return qvwauto::DocumentDispatch(ActiveDocument()); }

BSTR CApplication::GetActivePrinter()
{
    CWinApp* app = AfxGetApp();
    PRINTDLGW pd{};
    if (!app || !app->GetPrinterDeviceDefaults(&pd) || !pd.hDevMode)
        return SysAllocString(u"");
    auto* mode = static_cast<const DEVMODEW*>(GlobalLock(pd.hDevMode));
    BSTR name = SysAllocString(mode ? reinterpret_cast<const OLECHAR*>(mode->dmDeviceName) : u"");
    GlobalUnlock(pd.hDevMode);
    return name;
}

void CApplication::SetActivePrinter(LPCTSTR name)
{
    CWinApp* app = AfxGetApp();
    PRINTDLGW pd{};
    if (!app || !app->GetPrinterDeviceDefaults(&pd) || !pd.hDevMode)
        return;
    auto* mode = static_cast<DEVMODEW*>(GlobalLock(pd.hDevMode));
    if (!mode)
        return;
    // The field holds 31 characters and its terminator; a longer name is cut.
    const std::u16string text = name ? std::u16string(name) : std::u16string();
    const size_t n = std::min(text.size(), DeviceNameChars - 1);
    std::fill(std::begin(mode->dmDeviceName), std::end(mode->dmDeviceName), WCHAR(0));
    std::copy_n(text.begin(), n, mode->dmDeviceName);
    GlobalUnlock(pd.hDevMode);
}

IDispatch* CApplication::GetSelection()
{
    CWDocument* document = ActiveDocument();
    CTextBody* body = document ? document->GetBodyByKind(-1) : nullptr;
    return body ? CASelection::Create(body) : nullptr;
}

void CApplication::Activate()
{
    if (CWnd* main = AfxGetMainWnd())
        main->ShowWindow(SW_SHOW);
}

float CApplication::CentimetersToPoints(float cm) { return cm * 28.35f; }

void CApplication::ChangeFileOpenDirectory(LPCTSTR folder)
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    if (!app)
        return;
    std::u16string text = folder ? std::u16string(folder) : std::u16string();
    if (text.size() > FolderChars)
        text.resize(FolderChars);
    app->SetOpenFolder(CString(text.c_str()));
}

void CApplication::Help(const VARIANT&)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    const MSG* current = CWnd::GetCurrentMessage();
    if (current && current->message == WM_COMMAND)
        app->OnHelp();
    else
        app->WinHelpW(0, HELP_FINDER);
}

BOOL CApplication::CheckSpelling(LPCTSTR text)
{
    // The speller works on the global spelling options; a text is right when every word is.
    const CWOptions& options = CWOptions::Get();
    CSpeller speller;
    if (options.m_nSpellLanguage > 0)
        speller.setPrimarySpellLanguage(options.m_nSpellLanguage);
    speller.setUseUserDictionary(options.m_bUseUserDictionary);
    if (!options.m_strUserDictionary.empty())
        speller.setUserDictionaryName(reinterpret_cast<const WCHAR*>(options.m_strUserDictionary.c_str()));
    const std::u16string all = text ? std::u16string(text) : std::u16string();
    size_t i = 0;
    while (i < all.size()) {
        while (i < all.size() && !std::iswalnum(wint_t(all[i])))
            ++i;
        size_t end = i;
        while (end < all.size() && (std::iswalnum(wint_t(all[end])) || all[end] == u'\''))
            ++end;
        if (end > i) {
            const std::u16string word = all.substr(i, end - i);
            if (speller.spellWord(SpellItem{reinterpret_cast<const WCHAR*>(word.c_str())}).kind != 0)
                return FALSE;
        }
        i = end;
    }
    return TRUE;
}

void CApplication::ShowDialog(LPCTSTR name) { qvwauto::RunApplicationDialog(qvwauto::NormaliseDialogName(name)); }

void CApplication::Quit()
{
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_CLOSE, 0, 0);
}

// ---- Documents ----

IMPLEMENT_DYNCREATE(CDocuments, CCmdTarget)

BEGIN_DISPATCH_MAP(CDocuments, CCmdTarget)
    DISP_PROPERTY_EX(CDocuments, "Count", GetCount, SetNotSupported, VT_I4)
    DISP_FUNCTION(CDocuments, "Item", Item, VT_DISPATCH, VTS_VARIANT)
    DISP_FUNCTION(CDocuments, "Open", Open, VT_DISPATCH, VTS_BSTR)
    DISP_FUNCTION(CDocuments, "Add", Add, VT_DISPATCH, VTS_BSTR)
    DISP_FUNCTION_ID(CDocuments, "_NewEnum", DISPID_NEWENUM, NewEnum, VT_UNKNOWN, VTS_NONE)
    DISP_DEFVALUE(CDocuments, "Item")
END_DISPATCH_MAP()

CDocuments::CDocuments()
{
    EnableAutomation();
    AfxOleLockApp();
}

CDocuments::~CDocuments() { AfxOleUnlockApp(); }

IDispatch* CDocuments::Create()
{
    auto* documents = new CDocuments;
    documents->Fill();
    return documents->GetIDispatch(FALSE);
}

IUnknown* CDocuments::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IDocuments); }

void CDocuments::Fill()
{
    m_bFilled = FALSE;
    m_documents.clear();
    if (CWinApp* app = AfxGetApp())
        for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
            CDocTemplate* docTemplate = app->GetNextDocTemplate(t);
            for (POSITION d = docTemplate->GetFirstDocPosition(); d;)
                if (auto* document = dynamic_cast<CWDocument*>(docTemplate->GetNextDoc(d)))
                    m_documents.push_back(document);
        }
    m_bFilled = TRUE;
}

LONG CDocuments::GetCount() { return LONG(m_documents.size()); }

IDispatch* CDocuments::Item(const VARIANT& index)
{
    int isIndex = 0;
    CString name;
    LONG number = 0;
    Variant2Index(index, isIndex, name, number);
    if (isIndex) {
        if (number < 0)
            AfxThrowInvalidArgException();
        return size_t(number) < m_documents.size() ? qvwauto::DocumentDispatch(m_documents[size_t(number)]) : nullptr;
    }
    for (CWDocument* document : m_documents)
        if (document->GetTitle() == name)
            return qvwauto::DocumentDispatch(document);
    return nullptr;
}

IDispatch* CDocuments::Open(LPCTSTR fileName)
{
    CWinApp* app = AfxGetApp();
    CDocument* opened = app && fileName ? app->OpenDocumentFile(fileName) : nullptr;
    return qvwauto::DocumentDispatch(dynamic_cast<CWDocument*>(opened));
}

IDispatch* CDocuments::Add(LPCTSTR templateName)
{
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    if (!app)
        return nullptr;
    std::u16string path = templateName ? std::u16string(templateName) : std::u16string();
    // A bare name is a template of the templates folder; anything naming a drive or a network
    // share is a path as given.
    if (!path.empty() && path.find(u':') == std::u16string::npos && path.find(u"\\\\") == std::u16string::npos) {
        if (path.find(u'.') == std::u16string::npos)
            path += u".qzp";
        path = CWOptions::Get().m_strTemplatePath + path;
    }
    CDocument* made = app->NewFromTemplate(CString(path.c_str()), FALSE);
    return qvwauto::DocumentDispatch(dynamic_cast<CWDocument*>(made));
}

IUnknown* CDocuments::NewEnum()
{
    return qvwauto::Enumerate(LONG(m_documents.size()), [&](LONG i) { return qvwauto::DocumentDispatch(m_documents[size_t(i)]); });
}

// ---- header/footer ----

IMPLEMENT_DYNCREATE(CAGDoc, CCmdTarget)

BEGIN_DISPATCH_MAP(CAGDoc, CCmdTarget)
    DISP_PROPERTY_EX(CAGDoc, "Selection", GetSelection, SetNotSupported, VT_DISPATCH)
    DISP_PROPERTY_EX(CAGDoc, "Text", GetText, SetNotSupported, VT_DISPATCH)
END_DISPATCH_MAP()

CAGDoc::CAGDoc() { EnableAutomation(); }
CAGDoc::~CAGDoc() = default;

IDispatch* CAGDoc::Create(CTextBody* body)
{
    if (!body)
        return nullptr;
    auto* object = new CAGDoc;
    object->m_pBody = body;
    return object->GetIDispatch(FALSE);
}

IUnknown* CAGDoc::GetInterfaceHook(const void* iid) { return qvwauto::AnswerOwn(this, iid, IID_IGDoc); }

IDispatch* CAGDoc::GetSelection() { return CASelection::Create(m_pBody); }
IDispatch* CAGDoc::GetText() { return CAText::Create(m_pBody); }
