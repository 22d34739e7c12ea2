// The spreadsheet as an automation server, in-process: registration by an ordinary start, a
// client that reaches the program through its ProgID and the running-object table and then drives
// it through IDispatch alone (names, Invoke, VARIANTs by value and by reference), and the
// object model's answers where they matter.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/automation/AutoApp.h"
#include "apps/qvcalc/automation/AutoInterfaces.h"
#include "apps/qvcalc/automation/AutoModule.h"
#include "apps/qvcalc/automation/AutoVariant.h"
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/AppMain.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A VARIANT that clears itself.
struct Var {
    VARIANT v;
    Var() { VariantInit(&v); }
    explicit Var(LONG n) : Var() { v.vt = VT_I4, v.lVal = n; }
    explicit Var(double d) : Var() { v.vt = VT_R8, v.dblVal = d; }
    explicit Var(const char16_t* s) : Var() { v.vt = VT_BSTR, v.bstrVal = SysAllocString(s); }
    static Var Bool(bool b)
    {
        Var x;
        x.v.vt = VT_BOOL;
        x.v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return x;
    }
    Var(Var&& o) noexcept : v(o.v) { VariantInit(&o.v); }
    Var(const Var&) = delete;
    Var& operator=(Var&& o) noexcept
    {
        if (this != &o) {
            VariantClear(&v);
            v = o.v;
            VariantInit(&o.v);
        }
        return *this;
    }
    ~Var() { VariantClear(&v); }
    std::u16string Text() const { return v.vt == VT_BSTR && v.bstrVal ? std::u16string(v.bstrVal) : std::u16string(); }
    IDispatch* Disp() const { return v.vt == VT_DISPATCH ? v.pdispVal : nullptr; }
};

// A late-bound call: the member by name, then Invoke with the arguments in their order.
HRESULT Call(IDispatch* object, const char16_t* name, WORD flags, std::vector<VARIANT*> args, Var* result = nullptr)
{
    if (!object)
        return E_POINTER;
    DISPID id = 0;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0x400, &id);
    if (FAILED(hr))
        return hr;
    std::vector<VARIANT> reversed;
    for (auto it = args.rbegin(); it != args.rend(); ++it)
        reversed.push_back(**it);
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, UINT(reversed.size()), 0};
    if (flags & DISPATCH_PROPERTYPUT) {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    Var out;
    EXCEPINFO excep{};
    hr = object->Invoke(id, IID_NULL, 0x400, flags, &params, &out.v, &excep, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        hr = excep.scode;
        SysFreeString(excep.bstrSource);
        SysFreeString(excep.bstrDescription);
        SysFreeString(excep.bstrHelpFile);
    }
    if (result)
        *result = std::move(out);
    return hr;
}

Var Get(IDispatch* object, const char16_t* name, std::vector<VARIANT*> args = {})
{
    Var out;
    EXPECT_EQ(Call(object, name, DISPATCH_PROPERTYGET | DISPATCH_METHOD, std::move(args), &out), S_OK)
        << qvwin::ToUtf8(name);
    return out;
}

HRESULT Put(IDispatch* object, const char16_t* name, VARIANT* value, std::vector<VARIANT*> args = {})
{
    args.push_back(value);
    return Call(object, name, DISPATCH_PROPERTYPUT, std::move(args));
}

std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

std::u16string ReadClassesRoot(const std::u16string& key, const char16_t* value = nullptr)
{
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return u"<missing>";
    char16_t buf[1024] = {};
    DWORD size = sizeof buf;
    DWORD type = 0;
    const LONG rc = RegQueryValueExW(h, value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(h);
    return rc == ERROR_SUCCESS ? std::u16string(buf) : u"<no value>";
}

class AutomationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Point("XDG_DATA_HOME", m_config.file("data"));
        Point("XDG_RUNTIME_DIR", m_config.file("run"));
        ::chmod(m_config.file("run").c_str(), 0700);
        m_oldDir = std::filesystem::current_path();
        std::filesystem::create_directories(m_config.file("out"));
        std::filesystem::current_path(m_config.file("out"));
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_oldDir);
        qvmfc::SetCommandLineArgs({});
        for (const auto& [name, old] : m_saved)
            old.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), old.c_str(), 1);
    }
    void Point(const char* name, const std::string& folder)
    {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? old : "");
        std::filesystem::create_directories(folder);
        ::setenv(name, folder.c_str(), 1);
    }
    std::unique_ptr<CSApp> Start(std::vector<std::u16string> args)
    {
        qvmfc::SetCommandLineArgs(std::move(args));
        auto app = std::make_unique<CSApp>();
        app->InitInstance();
        return app;
    }
    void Finish(CSApp& app)
    {
        app.CloseAllDocuments(TRUE);
        if (app.m_pMainWnd && app.m_pMainWnd->m_hWnd)
            app.m_pMainWnd->DestroyWindow();
        app.m_pMainWnd = nullptr;
        app.ExitInstance();
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // An ordinary start writes the registration, as it does on every start.
    void Register()
    {
        auto app = Start({});
        Finish(*app);
    }
    std::u16string Path(const std::string& name) const { return qvwin::FromUtf8(m_config.file(name)); }
    // A native workbook to serve as a template.
    std::u16string MakeTemplate(const std::string& name)
    {
        const std::u16string path = Path(name);
        auto* book = new CSWorkbook;
        EXPECT_TRUE(book->OnNewDocument());
        EXPECT_TRUE(book->OnSaveDocument(path.c_str()));
        book->OnCloseDocument();
        return path;
    }

    TempConfigDir m_config;
    std::vector<std::pair<std::string, std::string>> m_saved;
    std::filesystem::path m_oldDir;
};

TEST_F(AutomationTest, AnOrdinaryStartRegistersTheScriptsAndTheTypeLibrary)
{
    Register();
    const struct {
        std::u16string key;
        const char16_t* value;
        std::u16string expected;
    } cases[] = {
        {u"OrvantaSpreadsheet.Application\\CLSID", nullptr, u"{EA0116F9-8FA3-4e43-BDE7-CE60CFDFC1CE}"},
        {u"OrvantaSpreadsheet.Application\\CurVer", nullptr, u"OrvantaSpreadsheet.Application.5"},
        {u"OrvantaSpreadsheet.Workbook.5\\CLSID", nullptr, u"{ECBA5729-CBF9-45a7-9351-5D70870B6E5D}"},
        {u"CLSID\\{EA0116F9-8FA3-4e43-BDE7-CE60CFDFC1CE}", u"AppID", u"{9DD9C3A4-C2E9-40b1-BDF7-61478E2AFE2D}"},
        {u"AppID\\{9DD9C3A4-C2E9-40b1-BDF7-61478E2AFE2D}", nullptr, u"OrvantaSpreadsheet"},
        {u"AppID\\QVSpread.EXE", u"AppID", u"{9DD9C3A4-C2E9-40b1-BDF7-61478E2AFE2D}"},
        {u"QVSpread.DataSource\\CurVer", nullptr, u"QVSpread.DataSource.5"},
        {u"CLSID\\{C2AFA400-DD74-4213-9BD9-342753ED69AD}\\LocalServer32", u"ThreadingModel", u"Apartment"},
        {u"TypeLib\\{5FD2196B-CBFB-11D2-B36D-0080AD4012B8}\\5.0", nullptr, u"Orvanta Spreadsheet Type Library"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qvwin::ToUtf8(ReadClassesRoot(c.key, c.value)), qvwin::ToUtf8(c.expected)) << qvwin::ToUtf8(c.key);
    const std::u16string server = ReadClassesRoot(u"CLSID\\{EA0116F9-8FA3-4e43-BDE7-CE60CFDFC1CE}\\LocalServer32");
    ASSERT_GE(server.size(), 12u);
    EXPECT_EQ(qvwin::ToUtf8(server.substr(server.size() - 12)), " /Automation");
    const std::u16string workbookServer = ReadClassesRoot(u"CLSID\\{ECBA5729-CBF9-45a7-9351-5D70870B6E5D}\\LocalServer32");
    EXPECT_EQ(workbookServer.find(u"/Automation"), std::u16string::npos);
}

TEST_F(AutomationTest, OnlyAnAutomationStartServesTheApplicationClassAndNeverTheWorkbook)
{
    Register();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"OrvantaSpreadsheet.Application", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QVSApplication);
    {
        // An ordinary start keeps no class object: the class is not served.
        auto app = Start({});
        IDispatch* d = nullptr;
        EXPECT_NE(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&d)), S_OK);
        Finish(*app);
    }
    auto app = Start({u"/Automation"});
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(clsid, CLSCTX_LOCAL_SERVER, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
    IUnknown* outer = reinterpret_cast<IUnknown*>(factory);
    IUnknown* got = nullptr;
    EXPECT_EQ(factory->CreateInstance(outer, IID_IUnknown, reinterpret_cast<void**>(&got)), CLASS_E_NOAGGREGATION);
    IUnknown* first = nullptr;
    IUnknown* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(first, second) << "one application object";
    factory->Release();
    IUnknown* none = nullptr;
    EXPECT_NE(CoCreateInstance(CLSID_QVSWorkbook, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&none)), S_OK);
    second->Release();
    first->Release();
    Finish(*app);
}

TEST_F(AutomationTest, AScriptDrivesTheProgramThroughIDispatchAlone)
{
    Register();
    const std::u16string templ = MakeTemplate("base.qzs");
    auto program = Start({u"/Automation"});
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"OrvantaSpreadsheet.Application", &clsid), S_OK);
    IDispatch* app = nullptr;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, reinterpret_cast<void**>(&app)), S_OK);
    IUnknown* running = nullptr;
    ASSERT_EQ(GetActiveObject(clsid, nullptr, &running), S_OK);
    IUnknown* appUnknown = nullptr;
    app->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&appUnknown));
    EXPECT_EQ(running, appUnknown) << "the running instance";
    running->Release();
    appUnknown->Release();

    Var books = Get(app, u"Workbooks");
    ASSERT_NE(books.Disp(), nullptr);
    Var none;
    EXPECT_EQ(Call(books.Disp(), u"Add", DISPATCH_METHOD, {}, &none), E_FAIL) << "no Normal.qxt in the template folder";
    EXPECT_EQ(Get(books.Disp(), u"Count").v.lVal, 0) << "and no window was left";
    Var templArg(templ.c_str());
    Var book;
    ASSERT_EQ(Call(books.Disp(), u"Add", DISPATCH_METHOD, {&templArg.v}, &book), S_OK);
    ASSERT_NE(book.Disp(), nullptr);

    Var sheets = Get(book.Disp(), u"Worksheets");
    Var zero(LONG(0));
    Var sheet = Get(sheets.Disp(), u"Item", {&zero.v});
    ASSERT_NE(sheet.Disp(), nullptr);
    const struct {
        const char16_t* cell;
        const char16_t* member;
        Var value;
    } entries[] = {
        {u"A1", u"Value", Var(u"Name")}, {u"B1", u"Value", Var(u"Total")}, {u"A2", u"Value", Var(u"Apples")},
        {u"B2", u"Value", Var(2.5)},     {u"A3", u"Value", Var(u"Pears")}, {u"B3", u"Value", Var(LONG(4))},
        {u"C3", u"Formula", Var(u"=B2*4+B3")},
    };
    for (const auto& e : entries) {
        Var where(e.cell);
        Var range = Get(sheet.Disp(), u"Range", {&where.v});
        ASSERT_NE(range.Disp(), nullptr);
        Var value;
        VariantCopy(&value.v, &e.value.v);
        EXPECT_EQ(Put(range.Disp(), e.member, &value.v), S_OK) << qvwin::ToUtf8(e.cell);
    }
    // A by-reference argument: the text of C2 through a pointer.
    {
        Var where(u"C2");
        Var range = Get(sheet.Disp(), u"Range", {&where.v});
        BSTR text = SysAllocString(u"by reference");
        VARIANT ref;
        VariantInit(&ref);
        ref.vt = VT_BYREF | VT_BSTR;
        ref.pbstrVal = &text;
        EXPECT_EQ(Put(range.Disp(), u"Value", &ref), S_OK);
        SysFreeString(text);
    }
    Var block(u"A1:C3");
    Var all = Get(sheet.Disp(), u"Range", {&block.v});
    EXPECT_EQ(Get(all.Disp(), u"Value").v.vt, VT_NULL) << "several cells have no one value";
    Var formulaCell(u"C3");
    Var c3 = Get(sheet.Disp(), u"Range", {&formulaCell.v});
    EXPECT_EQ(qvwin::ToUtf8(Get(c3.Disp(), u"Formula").Text()), "=B2*4+B3");
    Var c3Value = Get(c3.Disp(), u"Value");
    ASSERT_EQ(c3Value.v.vt, VT_R8);
    EXPECT_DOUBLE_EQ(c3Value.v.dblVal, 14.0);

    // Formats: bold headings, a currency number, an outline.
    Var headings(u"A1:B1");
    Var head = Get(sheet.Disp(), u"Range", {&headings.v});
    Var font = Get(head.Disp(), u"Font");
    Var one(LONG(1));
    EXPECT_EQ(Put(font.Disp(), u"Bold", &one.v), S_OK);
    EXPECT_EQ(Get(Get(head.Disp(), u"Font").Disp(), u"Bold").v.lVal, 1);
    Var number(u"B2");
    Var b2 = Get(sheet.Disp(), u"Range", {&number.v});
    Var currency(LONG(2));
    EXPECT_EQ(Put(Get(b2.Disp(), u"NumberFormat").Disp(), u"Type", &currency.v), S_OK);
    EXPECT_EQ(Get(Get(b2.Disp(), u"NumberFormat").Disp(), u"Type").v.lVal, 2);
    Var borders = Get(Get(sheet.Disp(), u"Range", {&formulaCell.v}).Disp(), u"Borders");
    Var thin(LONG(1));
    EXPECT_EQ(Put(borders.Disp(), u"LineStyle", &thin.v), S_OK);
    EXPECT_EQ(Get(borders.Disp(), u"LineStyle").v.lVal, 1);

    // The range printed to PDF: its values in the text.
    if (access("/usr/bin/pdftotext", X_OK) == 0) {
        Var printed;
        EXPECT_EQ(Call(all.Disp(), u"PrintOut", DISPATCH_METHOD, {}, &printed), S_OK);
        std::string pdf;
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
            if (entry.path().extension() == ".pdf")
                pdf = entry.path().string();
        ASSERT_FALSE(pdf.empty()) << "the range printed to a PDF";
        const std::string text = Output("/usr/bin/pdftotext -layout '" + pdf + "' -");
        for (const char* word : {"Name", "Total", "Apples", "Pears", "14", "by reference"})
            EXPECT_NE(text.find(word), std::string::npos) << word << "\n" << text;
    }

    // Saved elsewhere, closed without saving, opened again: the values come back.
    const std::u16string saved = Path("script.qzs");
    Var savedPath(saved.c_str());
    EXPECT_EQ(Call(book.Disp(), u"SaveAs", DISPATCH_METHOD, {&savedPath.v}), S_OK);
    Var no = Var::Bool(false);
    EXPECT_EQ(Call(book.Disp(), u"Close", DISPATCH_METHOD, {&no.v}), S_OK);
    EXPECT_EQ(Get(books.Disp(), u"Count").v.lVal, 0);
    Var reopened;
    ASSERT_EQ(Call(books.Disp(), u"Open", DISPATCH_METHOD, {&savedPath.v}, &reopened), S_OK);
    Var again = Get(Get(Get(reopened.Disp(), u"Worksheets").Disp(), u"Item", {&zero.v}).Disp(), u"Range", {&number.v});
    Var b2Again = Get(again.Disp(), u"Value");
    ASSERT_EQ(b2Again.v.vt, VT_R8);
    EXPECT_DOUBLE_EQ(b2Again.v.dblVal, 2.5);
    Var byName(u"script.qzs");
    Var found = Get(books.Disp(), u"Item", {&byName.v});
    EXPECT_EQ(found.Disp(), reopened.Disp()) << "found by its bare name";
    EXPECT_EQ(Call(reopened.Disp(), u"Close", DISPATCH_METHOD, {&no.v}), S_OK);

    reopened = Var();
    found = Var();
    again = Var();
    b2Again = Var();
    book = Var();
    sheets = Var();
    sheet = Var();
    all = Var();
    head = Var();
    font = Var();
    b2 = Var();
    borders = Var();
    c3 = Var();
    books = Var();
    // The last release of a program no user took over closes it.
    app->Release();
    MSG msg;
    bool closing = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        closing = closing || (msg.message == WM_CLOSE && msg.hwnd == program->m_pMainWnd->m_hWnd);
    EXPECT_TRUE(closing);
    EXPECT_EQ(calcauto::CSModule::Get().GetApplication(), nullptr);
    Finish(*program);
}

} // namespace

namespace {

// The object model through its dual interfaces, on a program the user started.
class ObjectModelTest : public AutomationTest {
protected:
    void SetUp() override
    {
        AutomationTest::SetUp();
        program = Start({});
        ASSERT_NE(program->m_pMainWnd, nullptr);
        app = calcauto::CSModule::Get().GetApplication();
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(app->QueryInterface(IID_IQVSApplication, reinterpret_cast<void**>(&application)), S_OK);
        ASSERT_EQ(application->get_Workbooks(&books), S_OK);
        ASSERT_EQ(application->get_ActiveWorkbook(&book), S_OK) << "the start's new workbook";
        ASSERT_EQ(book->get_ActiveSheet(&sheet), S_OK);
    }
    void TearDown() override
    {
        for (IUnknown* p : {static_cast<IUnknown*>(sheet), static_cast<IUnknown*>(book), static_cast<IUnknown*>(books),
                            static_cast<IUnknown*>(application)})
            if (p)
                p->Release();
        CSWorkbook::SetSaveAsPrompt({});
        if (program)
            Finish(*program);
        AutomationTest::TearDown();
    }
    IQVSRange* At(const char16_t* text)
    {
        Var where(text);
        IQVSRange* r = nullptr;
        EXPECT_EQ(sheet->get_Range(where.v, &r), S_OK) << qvwin::ToUtf8(text);
        return r;
    }

    std::unique_ptr<CSApp> program;
    calcauto::CSAutoApp* app = nullptr;
    IQVSApplication* application = nullptr;
    IQVSWorkbooks* books = nullptr;
    IQVSWorkbook* book = nullptr;
    IQVSWorksheet* sheet = nullptr;
};

// Releases an interface at the end of a scope.
template <class I>
struct Held {
    I* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
    I** operator&() { return &p; }
    I* operator->() const { return p; }
};

TEST_F(ObjectModelTest, VisibleKeepsTheWindowStateAndWindowStateReadsTheWindow)
{
    HWND frame = program->m_pMainWnd->m_hWnd;
    for (int state : {SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED}) {
        ::ShowWindow(frame, state);
        EXPECT_EQ(application->put_Visible(FALSE), S_OK);
        EXPECT_FALSE(::IsWindowVisible(frame));
        EXPECT_EQ(application->put_Visible(TRUE), S_OK);
        EXPECT_EQ(bool(::IsIconic(frame)), state == SW_SHOWMINIMIZED);
        EXPECT_EQ(bool(::IsZoomed(frame)), state == SW_SHOWMAXIMIZED);
        LONG read = 0;
        application->get_WindowState(&read);
        EXPECT_EQ(read, state == SW_SHOWMINIMIZED ? qvMinimized : qvMaximized);
    }
    ::ShowWindow(frame, SW_SHOWNORMAL);
    EXPECT_EQ(application->put_WindowState(12345), S_OK);
    EXPECT_FALSE(::IsZoomed(frame) || ::IsIconic(frame)) << "an unknown state changes nothing";
    LONG user = 0;
    application->get_UserControl(&user);
    EXPECT_EQ(user, TRUE) << "a program the user started";
}

TEST_F(ObjectModelTest, WorkbooksAreFoundByNamePathAndTitle)
{
    BSTR title = nullptr;
    ASSERT_EQ(book->get_Name(&title), S_OK);
    const std::u16string untitled = calcauto::FromBstr(title) + u".qzs";
    SysFreeString(title);
    const struct {
        std::u16string index;
        HRESULT expected;
    } unsaved[] = {{untitled, S_OK}, {u"C:\\x\\" + untitled, E_FAIL}, {u"nothing.qzs", E_FAIL}, {u"", E_FAIL}};
    for (const auto& c : unsaved) {
        Var index(c.index.c_str());
        Held<IQVSWorkbook> found;
        EXPECT_EQ(books->get_Item(index.v, &found), c.expected) << qvwin::ToUtf8(c.index);
    }
    const std::u16string path = Path("Ledger.qzs");
    Var target(path.c_str());
    ASSERT_EQ(book->SaveAs(target.v.bstrVal), S_OK);
    Held<IQVSWorkbook> opened;
    ASSERT_EQ(books->Open(target.v.bstrVal, &opened), S_OK);
    const std::u16string folder = path.substr(0, path.rfind(u'/') + 1);
    const struct {
        std::u16string index;
        HRESULT expected;
    } saved[] = {{u"ledger.QZS", S_OK}, {u"Ledger", S_OK}, {path, S_OK}, {folder + u"other/Ledger.qzs", E_FAIL}};
    for (const auto& c : saved) {
        Var index(c.index.c_str());
        Held<IQVSWorkbook> found;
        EXPECT_EQ(books->get_Item(index.v, &found), c.expected) << qvwin::ToUtf8(c.index);
        if (c.expected == S_OK) {
            EXPECT_EQ(found.p, opened.p);
        }
    }
    for (LONG n : {0L, -1L, 3L}) {
        Var index(n);
        Held<IQVSWorkbook> found;
        EXPECT_EQ(books->get_Item(index.v, &found), E_FAIL) << n;
    }
    Var first(LONG(1));
    Held<IQVSWorkbook> one;
    EXPECT_EQ(books->get_Item(first.v, &one), S_OK);
    EXPECT_EQ(one.p, book);
}

TEST_F(ObjectModelTest, SavedProtectionAndDefinedNames)
{
    Held<IQVSRange> a1;
    a1.p = At(u"A1");
    Var text(u"x");
    a1->put_Value(text.v);
    LONG modified = 0;
    book->get_Saved(&modified);
    EXPECT_NE(modified, 0) << "the flag itself: nonzero while changed";
    EXPECT_EQ(book->put_Saved(0), S_OK);
    book->get_Saved(&modified);
    EXPECT_EQ(modified, 0);

    Var secret(u"Secret");
    Var other(u"secret");
    EXPECT_EQ(book->Protect(secret.v.bstrVal), S_OK);
    EXPECT_EQ(book->Protect(other.v.bstrVal), S_FALSE) << "protected with a password already";
    EXPECT_EQ(book->Unprotect(other.v.bstrVal), S_FALSE) << "letter case counts";
    LONG on = 0;
    book->get_Protected(&on);
    EXPECT_NE(on, 0);
    EXPECT_EQ(book->Unprotect(secret.v.bstrVal), S_OK);
    book->get_Protected(&on);
    EXPECT_EQ(on, 0);

    Var name(u"Totals");
    Var definition(u"B2:C4");
    Held<IQVSRange> defined;
    ASSERT_EQ(book->DefineRange(name.v.bstrVal, definition.v.bstrVal, &defined), S_OK);
    BSTR address = nullptr;
    defined->get_Address(&address);
    EXPECT_EQ(qvwin::ToUtf8(calcauto::FromBstr(address)), "B2..C4") << "the engine's region form";
    SysFreeString(address);
    Var unknown(u"Nowhere");
    Held<IQVSRange> missing;
    EXPECT_EQ(book->GetRange(unknown.v.bstrVal, &missing), E_FAIL);
    EXPECT_EQ(book->GetRange(name.v.bstrVal, nullptr), E_POINTER);
}

TEST_F(ObjectModelTest, CloseKeepsAWorkbookWhoseSaveWasCancelled)
{
    CSWorkbook::SetSaveAsPrompt([](CString&, int&, BOOL) { return FALSE; });
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_EQ(book->Close(missing, missing), E_FAIL);
    LONG count = 0;
    books->get_Count(&count);
    EXPECT_EQ(count, 1) << "still open";
}

// A client's event sink: counts its references and the events it is sent.
class EventSink final : public IDispatch {
public:
    explicit EventSink(bool dispatch) : m_dispatch(dispatch) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        if (riid == IID_IUnknown || (m_dispatch && (riid == IID_IDispatch || riid == IID_IQVSWorkbookEvents))) {
            *ppv = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override { return --refs; }
    STDMETHODIMP GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        ++events;
        return S_OK;
    }
    ULONG refs = 1; // the test's own
    int events = 0;

private:
    bool m_dispatch;
};

TEST_F(ObjectModelTest, WorkbookEventSinksConnectAndAreReleasedButNoEventIsSent)
{
    const std::u16string path = Path("Events.qzs");
    Var target(path.c_str());
    ASSERT_EQ(book->SaveAs(target.v.bstrVal), S_OK);
    Held<IQVSWorkbook> opened;
    ASSERT_EQ(books->Open(target.v.bstrVal, &opened), S_OK);
    Held<IConnectionPointContainer> container;
    ASSERT_EQ(opened->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)), S_OK);
    Held<IConnectionPoint> wrong;
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, &wrong), CONNECT_E_NOCONNECTION);
    Held<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IQVSWorkbookEvents, &point), S_OK);
    IID events{};
    ASSERT_EQ(point->GetConnectionInterface(&events), S_OK);
    EXPECT_TRUE(events == IID_IQVSWorkbookEvents);

    EventSink first(true), second(true), plain(false);
    DWORD cookie1 = 0, cookie2 = 0, cookie3 = 7;
    ASSERT_EQ(point->Advise(&first, &cookie1), S_OK);
    ASSERT_EQ(point->Advise(&second, &cookie2), S_OK);
    EXPECT_EQ(point->Advise(&plain, &cookie3), CONNECT_E_CANNOTCONNECT) << "no event interface";
    EXPECT_EQ(cookie3, 0u);
    EXPECT_EQ(plain.refs, 1u);
    EXPECT_NE(cookie1, 0u);
    EXPECT_NE(cookie1, cookie2);
    EXPECT_EQ(first.refs, 2u) << "the point holds each sink";

    // Saved, reopened and changed: the workbook's events are declared only, never sent.
    Held<IQVSWorkbook> again;
    ASSERT_EQ(books->Open(target.v.bstrVal, &again), S_OK);
    ASSERT_EQ(opened->Save(), S_OK);
    EXPECT_EQ(first.events + second.events, 0);

    EXPECT_EQ(point->Unadvise(cookie1), S_OK);
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(point->Unadvise(cookie1), CONNECT_E_NOCONNECTION) << "already gone";
    EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);

    // The workbook closed and its last reference gone: a sink still connected is let go.
    Var no = Var::Bool(false);
    VARIANT missing;
    VariantInit(&missing);
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    EXPECT_EQ(opened->Close(no.v, missing), S_OK);
    point->Release();
    point.p = nullptr;
    container->Release();
    container.p = nullptr;
    if (again.p == opened.p)
        again.p->Release(), again.p = nullptr;
    opened->Release();
    opened.p = nullptr;
    EXPECT_EQ(second.refs, 1u) << "released with the workbook object";
    EXPECT_EQ(second.events, 0);
}

TEST_F(ObjectModelTest, WorksheetsCountFromZeroAndRefuseWhatTheyDoNotHave)
{
    Held<IQVSWorksheets> sheets;
    ASSERT_EQ(book->get_Worksheets(&sheets), S_OK);
    LONG count = 0;
    sheets->get_Count(&count);
    ASSERT_GE(count, 1);
    const struct {
        VARIANT index;
        HRESULT expected;
    } cases[] = {
        {Var(LONG(0)).v, S_OK}, {Var(LONG(256)).v, E_FAIL}, {Var(LONG(-1)).v, E_FAIL}, {Var(2.7).v, count > 2 ? S_OK : E_FAIL},
    };
    for (const auto& c : cases) {
        Held<IQVSWorksheet> found;
        EXPECT_EQ(sheets->get_Item(c.index, &found), c.expected) << c.index.lVal;
    }
    Var added(u"Extra");
    Held<IQVSWorksheet> extra;
    ASSERT_EQ(sheets->Add(added.v.bstrVal, &extra), S_OK);
    Held<IQVSWorksheet> again;
    EXPECT_EQ(sheets->Add(added.v.bstrVal, &again), S_FALSE) << "a taken name";
    Var byName(u"EXTRA");
    Held<IQVSWorksheet> same;
    ASSERT_EQ(sheets->get_Item(byName.v, &same), S_OK);
    EXPECT_EQ(same.p, extra.p) << "one object per sheet";
    Var where(u"A1");
    Held<IQVSRange> onExtra;
    ASSERT_EQ(extra->get_Range(where.v, &onExtra), S_OK);
    EXPECT_EQ(extra->Delete(), S_OK);
    Var value(u"gone");
    EXPECT_EQ(onExtra->put_Value(value.v), E_FAIL) << "a range whose sheet was deleted";
    // The last sheet stays.
    sheets->get_Count(&count);
    for (LONG i = count - 1; i > 0; --i) {
        Var index(i);
        Held<IQVSWorksheet> s;
        ASSERT_EQ(sheets->get_Item(index.v, &s), S_OK);
        EXPECT_EQ(s->Delete(), S_OK);
    }
    EXPECT_EQ(sheet->Delete(), E_FAIL) << "the only sheet";
}

// A sheet renamed through its object is found by the new name; activating a sheet makes it the
// workbook's active one; the collection enumerates the sheets in their order.
TEST_F(ObjectModelTest, SheetsRenameActivateAndEnumerateInOrder)
{
    Held<IQVSWorksheets> sheets;
    ASSERT_EQ(book->get_Worksheets(&sheets), S_OK);
    Var second(u"Second");
    Held<IQVSWorksheet> added;
    ASSERT_EQ(sheets->Add(second.v.bstrVal, &added), S_OK);
    Var renamed(u"Totals");
    ASSERT_EQ(added->put_Name(renamed.v.bstrVal), S_OK);
    BSTR name = nullptr;
    added->get_Name(&name);
    EXPECT_EQ(calcauto::FromBstr(name), u"Totals");
    SysFreeString(name);
    Held<IQVSWorksheet> found;
    ASSERT_EQ(sheets->get_Item(renamed.v, &found), S_OK);
    EXPECT_EQ(found.p, added.p);

    ASSERT_EQ(added->Activate(), S_OK);
    Held<IQVSWorksheet> active;
    ASSERT_EQ(book->get_ActiveSheet(&active), S_OK);
    EXPECT_EQ(active.p, added.p);
    ASSERT_EQ(sheet->Activate(), S_OK);
    Held<IQVSWorksheet> back;
    ASSERT_EQ(book->get_ActiveSheet(&back), S_OK);
    EXPECT_EQ(back.p, sheet);

    LONG count = 0;
    sheets->get_Count(&count);
    Held<IUnknown> enumUnknown;
    ASSERT_EQ(sheets->get__NewEnum(&enumUnknown), S_OK);
    Held<IEnumVARIANT> items;
    ASSERT_EQ(enumUnknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    for (LONG i = 0; i < count; ++i) {
        Var item;
        ULONG fetched = 0;
        ASSERT_EQ(items->Next(1, &item.v, &fetched), S_OK) << i;
        Var index(i);
        Held<IQVSWorksheet> byIndex;
        ASSERT_EQ(sheets->get_Item(index.v, &byIndex), S_OK);
        Held<IQVSWorksheet> enumerated;
        ASSERT_EQ(item.v.vt, VT_DISPATCH);
        item.v.pdispVal->QueryInterface(IID_IQVSWorksheet, reinterpret_cast<void**>(&enumerated));
        EXPECT_EQ(enumerated.p, byIndex.p) << "sheet order, at " << i;
    }
    Var past;
    ULONG fetched = 0;
    EXPECT_EQ(items->Next(1, &past.v, &fetched), S_FALSE);
}

TEST_F(ObjectModelTest, RangeValuesFormulasAndItems)
{
    Held<IQVSRange> a1, b1, c1, block;
    a1.p = At(u"A1");
    b1.p = At(u"B1");
    c1.p = At(u"C1");
    block.p = At(u"A1:B1");
    Var text(u"Text");
    Var third(1.0 / 3.0);
    ASSERT_EQ(a1->put_Value(text.v), S_OK);
    ASSERT_EQ(b1->put_Formula(third.v), S_OK);
    Var formula;
    b1->get_Formula(&formula.v);
    EXPECT_EQ(qvwin::ToUtf8(formula.Text()), "0.333333333333333") << "15 significant digits";
    Var flag = Var::Bool(true);
    EXPECT_EQ(c1->put_Formula(flag.v), E_FAIL) << "a boolean has no text";
    const std::u16string tooLong(4096, u'x');
    Var longText(tooLong.c_str());
    EXPECT_EQ(c1->put_Value(longText.v), E_INVALIDARG) << "refused, never cut";
    const std::u16string longest(4095, u'y');
    Var longestText(longest.c_str());
    EXPECT_EQ(c1->put_Value(longestText.v), S_OK);
    struct Case {
        IQVSRange* range;
        VARTYPE type;
    } cases[] = {{a1.p, VT_BSTR}, {b1.p, VT_R8}, {block.p, VT_NULL}};
    for (const Case& c : cases) {
        Var v;
        EXPECT_EQ(c.range->get_Value(&v.v), S_OK);
        EXPECT_EQ(v.v.vt, c.type);
    }
    Held<IQVSRange> empty;
    empty.p = At(u"D9");
    Var nothing;
    empty->get_Value(&nothing.v);
    EXPECT_EQ(nothing.v.vt, VT_EMPTY);
    Var blockFormula;
    EXPECT_EQ(block->get_Formula(&blockFormula.v), S_FALSE);

    // Item counts across rows from 1; Range is relative to the range's first corner.
    Held<IQVSRange> grid;
    grid.p = At(u"B3:D4");
    const struct {
        VARIANT row, col;
        const char* address;
    } items[] = {
        {Var(LONG(5)).v, Var().v, "C4"},
        {Var(LONG(1)).v, Var(LONG(1)).v, "B3"},
        {Var(LONG(7)).v, Var().v, "B5"},
    };
    for (const auto& c : items) {
        Held<IQVSRange> item;
        ASSERT_EQ(grid->get_Item(c.row, c.col, &item), S_OK) << c.address;
        BSTR address = nullptr;
        item->get_Address(&address);
        EXPECT_EQ(qvwin::ToUtf8(calcauto::FromBstr(address)), c.address);
        SysFreeString(address);
    }
    Var farCol(LONG(300));
    Held<IQVSRange> outside;
    EXPECT_EQ(grid->get_Item(Var(LONG(1)).v, farCol.v, &outside), E_FAIL) << "outside the sheet";
    Var relative(u"A1");
    Held<IQVSRange> moved;
    ASSERT_EQ(grid->get_Range(relative.v, &moved), S_OK);
    BSTR address = nullptr;
    moved->get_Address(&address);
    EXPECT_EQ(qvwin::ToUtf8(calcauto::FromBstr(address)), "B3");
    SysFreeString(address);
    Held<IQVSRange> notText;
    EXPECT_EQ(grid->get_Range(Var(LONG(1)).v, &notText), E_NOTIMPL);
    LONG count = 0;
    grid->get_Count(&count);
    EXPECT_EQ(count, 6);
    Var destination;
    EXPECT_EQ(a1->Copy(destination.v), S_FALSE) << "copied to the clipboard only";
}

// The application's shortcuts follow the active window's sheet and grid; the collection
// enumerates, calculates and closes what the template holds.
TEST_F(ObjectModelTest, ShortcutsFollowTheActiveGridAndTheCollectionClosesAll)
{
    auto addressOf = [](IQVSRange* r) {
        BSTR address = nullptr;
        EXPECT_EQ(r->get_Address(&address), S_OK);
        const std::string text = qvwin::ToUtf8(calcauto::FromBstr(address));
        SysFreeString(address);
        return text;
    };
    auto same = [](IUnknown* a, IUnknown* b) {
        Held<IUnknown> x, y;
        a->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&x));
        b->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&y));
        return x.p && x.p == y.p;
    };
    Held<IQVSWorksheet> active;
    ASSERT_EQ(application->get_ActiveSheet(&active), S_OK);
    EXPECT_TRUE(same(active.p, sheet));

    Held<IQVSRange> c4, block;
    c4.p = At(u"C4");
    Var here(u"here");
    ASSERT_EQ(c4->put_Value(here.v), S_OK);
    block.p = At(u"C4:D5");
    ASSERT_EQ(block->Select(), S_OK);
    Held<IQVSRange> cell, selection, byName, cells;
    ASSERT_EQ(application->get_ActiveCell(&cell), S_OK);
    EXPECT_EQ(addressOf(cell.p), "C4");
    ASSERT_EQ(application->get_Selection(&selection), S_OK);
    EXPECT_EQ(addressOf(selection.p), "C4..D5");
    Var where(u"C4");
    ASSERT_EQ(application->get_Range(where.v, &byName), S_OK);
    Var got;
    byName->get_Value(&got.v);
    EXPECT_EQ(got.Text(), u"here");
    ASSERT_EQ(application->get_Cells(&cells), S_OK);
    Held<IQVSRange> viaCells;
    ASSERT_EQ(cells->get_Range(where.v, &viaCells), S_OK);
    EXPECT_EQ(addressOf(viaCells.p), "C4");

    BSTR caption = nullptr;
    ASSERT_EQ(application->get_Caption(&caption), S_OK);
    CString frameText;
    program->m_pMainWnd->GetWindowText(frameText);
    EXPECT_EQ(calcauto::FromBstr(caption), std::u16string(frameText.GetString()));
    EXPECT_FALSE(frameText.IsEmpty());
    SysFreeString(caption);

    // A formula reads its precedent's new value after a calculation of the application or
    // the workbook.
    Held<IQVSRange> b1, b2;
    b1.p = At(u"B1");
    b2.p = At(u"B2");
    Var three(3.0), twice(u"=B1*2");
    ASSERT_EQ(b1->put_Value(three.v), S_OK);
    ASSERT_EQ(b2->put_Formula(twice.v), S_OK);
    EXPECT_EQ(application->Calculate(), S_OK);
    EXPECT_EQ(book->Calculate(), S_OK);
    Var six;
    b2->get_Value(&six.v);
    ASSERT_EQ(six.v.vt, VT_R8);
    EXPECT_EQ(six.v.dblVal, 6.0);

    Held<IUnknown> enumUnknown;
    ASSERT_EQ(books->get__NewEnum(&enumUnknown), S_OK);
    Held<IEnumVARIANT> items;
    ASSERT_EQ(enumUnknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    Var first, second;
    ULONG fetched = 0;
    ASSERT_EQ(items->Next(1, &first.v, &fetched), S_OK);
    ASSERT_EQ(first.v.vt, VT_DISPATCH);
    EXPECT_TRUE(same(first.v.pdispVal, book));
    EXPECT_EQ(items->Next(1, &second.v, &fetched), S_FALSE) << "one workbook open";

    // Closing all asks nothing, even for the changes just made.
    LONG count = 0;
    EXPECT_EQ(books->Close(), S_OK);
    books->get_Count(&count);
    EXPECT_EQ(count, 0);
    Held<IQVSWorkbook> none;
    EXPECT_EQ(application->get_ActiveWorkbook(&none), E_FAIL);
    Held<IQVSRange> noCell;
    EXPECT_EQ(application->get_ActiveCell(&noCell), E_FAIL);
    EXPECT_EQ(application->Calculate(), S_OK) << "nothing to calculate";
}

// The sheet's calculation switch reads back and calculates when turned on; clears remove what
// they name; a copy lands at a destination given as text.
TEST_F(ObjectModelTest, CalculationClearsCopyAndTheSheetsLastCell)
{
    Held<IQVSRange> b1, b2, c7, wrap;
    b1.p = At(u"B1");
    b2.p = At(u"B2");
    Var three(3.0), four(4.0), twice(u"=B1*2");
    ASSERT_EQ(b1->put_Value(three.v), S_OK);
    ASSERT_EQ(b2->put_Formula(twice.v), S_OK);
    auto number = [](IQVSRange* r) {
        Var v;
        r->get_Value(&v.v);
        return v.v.vt == VT_R8 ? v.v.dblVal : -1.0;
    };
    LONG automatic = 0;
    ASSERT_EQ(sheet->get_AutoCalculate(&automatic), S_OK);
    EXPECT_NE(automatic, 0);
    ASSERT_EQ(sheet->put_AutoCalculate(0), S_OK);
    LONG manual = 1;
    sheet->get_AutoCalculate(&manual);
    EXPECT_EQ(manual, 0);
    ASSERT_EQ(b1->put_Value(four.v), S_OK);
    ASSERT_EQ(sheet->Calculate(), S_OK);
    EXPECT_EQ(number(b2.p), 8.0);
    ASSERT_EQ(b1->put_Value(three.v), S_OK);
    ASSERT_EQ(sheet->put_AutoCalculate(1), S_OK);
    EXPECT_EQ(number(b2.p), 6.0) << "turning it on calculates";

    Held<IQVSRange> last;
    c7.p = At(u"C7");
    Var word(u"word");
    ASSERT_EQ(c7->put_Value(word.v), S_OK);
    ASSERT_EQ(sheet->get_LastCell(&last), S_OK);
    BSTR address = nullptr;
    last->get_Address(&address);
    EXPECT_EQ(qvwin::ToUtf8(calcauto::FromBstr(address)), "C7");
    SysFreeString(address);
    LONG index = -1;
    EXPECT_EQ(sheet->get_Index(&index), S_OK);
    EXPECT_EQ(index, 0);

    // Copy to "E1" puts B1's value there.
    Var destination(u"E1");
    EXPECT_EQ(b1->Copy(destination.v), S_OK);
    Held<IQVSRange> e1;
    e1.p = At(u"E1");
    EXPECT_EQ(number(e1.p), 3.0);

    // ClearFormats keeps the value, ClearContents keeps the format, Clear removes both.
    struct Case {
        const char16_t* name;
        HRESULT (STDMETHODCALLTYPE IQVSRange::*clear)();
        bool valueStays, wrapStays;
    } cases[] = {{u"ClearFormats", &IQVSRange::ClearFormats, true, false},
                 {u"ClearContents", &IQVSRange::ClearContents, false, true},
                 {u"Clear", &IQVSRange::Clear, false, false}};
    for (const Case& c : cases) {
        Held<IQVSRange> cell;
        cell.p = At(u"F2");
        ASSERT_EQ(cell->put_Value(word.v), S_OK);
        ASSERT_EQ(cell->put_WrapText(1), S_OK);
        ASSERT_EQ((cell.p->*c.clear)(), S_OK) << qvwin::ToUtf8(c.name);
        Var v;
        cell->get_Value(&v.v);
        EXPECT_EQ(v.v.vt == VT_BSTR, c.valueStays) << qvwin::ToUtf8(c.name);
        LONG wrapped = 0;
        cell->get_WrapText(&wrapped);
        EXPECT_EQ(wrapped != 0, c.wrapStays) << qvwin::ToUtf8(c.name);
    }
}

// A range takes another range's font and number format whole, and its background colour
// reads back as the colour put.
TEST_F(ObjectModelTest, FontsAndNumberFormatsCopyBetweenRangesAndColoursReadBack)
{
    Held<IQVSRange> from, to;
    from.p = At(u"A1");
    to.p = At(u"B2:C3");
    Held<IQVSFont> source;
    ASSERT_EQ(from->get_Font(&source), S_OK);
    ASSERT_EQ(source->put_Bold(1), S_OK);
    ASSERT_EQ(source->put_Italic(1), S_OK);
    ASSERT_EQ(source->put_Size(14), S_OK);
    ASSERT_EQ(source->put_Color(255), S_OK);
    Held<IQVSNumberFormat> sourceNumber;
    ASSERT_EQ(from->get_NumberFormat(&sourceNumber), S_OK);
    ASSERT_EQ(sourceNumber->put_Type(1), S_OK);
    ASSERT_EQ(sourceNumber->put_Precision(3), S_OK);
    ASSERT_EQ(sourceNumber->put_Commas(1), S_OK);

    ASSERT_EQ(to->put_Font(source.p), S_OK);
    ASSERT_EQ(to->put_NumberFormat(sourceNumber.p), S_OK);
    Held<IQVSFont> font;
    ASSERT_EQ(to->get_Font(&font), S_OK);
    LONG bold = 0, italic = 0, size = 0, colour = -1;
    font->get_Bold(&bold);
    font->get_Italic(&italic);
    font->get_Size(&size);
    font->get_Color(&colour);
    EXPECT_EQ(bold, 1);
    EXPECT_EQ(italic, 2);
    EXPECT_EQ(size, 14);
    EXPECT_EQ(colour, 255) << "red";
    Held<IQVSNumberFormat> number;
    ASSERT_EQ(to->get_NumberFormat(&number), S_OK);
    LONG type = -1, precision = -1, commas = 0;
    number->get_Type(&type);
    number->get_Precision(&precision);
    number->get_Commas(&commas);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(precision, 3);
    EXPECT_NE(commas, 0);

    const LONG yellow = 0x00FFFF;
    ASSERT_EQ(to->put_Color(yellow), S_OK);
    LONG background = 0;
    ASSERT_EQ(to->get_Color(&background), S_OK);
    EXPECT_EQ(background, yellow);
    from->get_Color(&background);
    EXPECT_NE(background, yellow) << "only the range's own cells";
}

TEST_F(ObjectModelTest, InsertDeleteHiddenAndSizes)
{
    Held<IQVSRange> b2;
    b2.p = At(u"B2");
    Var value(u"moving");
    b2->put_Value(value.v);
    const struct {
        bool insert;
        LONG shift;
        HRESULT expected;
        const char16_t* now;
    } cases[] = {
        {true, -4161, S_OK, u"C2"},  // right
        {false, -4159, S_OK, u"B2"}, // back left
        {true, 0, S_OK, u"B3"},      // left out: down
        {false, 0, S_OK, u"B2"},     // up
        {true, 7, S_FALSE, u"B2"},   // unknown shift
    };
    for (const auto& c : cases) {
        Var shift = c.shift ? Var(c.shift) : Var();
        EXPECT_EQ(c.insert ? b2->Insert(shift.v) : b2->Delete(shift.v), c.expected) << c.shift;
        Held<IQVSRange> where;
        where.p = At(c.now);
        Var v;
        where->get_Value(&v.v);
        EXPECT_EQ(qvwin::ToUtf8(v.Text()), "moving") << qvwin::ToUtf8(c.now);
    }

    Held<IQVSRange> rows;
    rows.p = At(u"A3:IV4");
    Var yes = Var::Bool(true);
    ASSERT_EQ(rows->put_Hidden(yes.v), S_OK);
    Var hidden;
    rows->get_Hidden(&hidden.v);
    EXPECT_EQ(hidden.v.vt, VT_BOOL);
    EXPECT_EQ(hidden.v.boolVal, 1);
    Held<IQVSRange> moreRows;
    moreRows.p = At(u"A3:IV5");
    Var partly;
    moreRows->get_Hidden(&partly.v);
    EXPECT_EQ(partly.v.boolVal, 0) << "one row of them shows";
    Var plain;
    EXPECT_EQ(b2->get_Hidden(&plain.v), E_FAIL) << "neither whole rows nor whole columns";

    Held<IQVSRange> tall;
    tall.p = At(u"A7:A8");
    Var twips(LONG(450));
    ASSERT_EQ(tall->put_RowHeight(twips.v), S_OK);
    Var height;
    tall->get_RowHeight(&height.v);
    EXPECT_EQ(height.v.vt, VT_I4);
    EXPECT_EQ(height.v.lVal, 450) << "30 pixels";
    Held<IQVSRange> twenty;
    twenty.p = At(u"A12");
    Var pixels(LONG(300));
    ASSERT_EQ(twenty->put_RowHeight(pixels.v), S_OK);
    Var twentyHeight;
    twenty->get_RowHeight(&twentyHeight.v);
    EXPECT_EQ(twentyHeight.v.lVal, 300) << "a 20-pixel row";
    Held<IQVSRange> mixed;
    mixed.p = At(u"A8:A9");
    Var differ;
    mixed->get_RowHeight(&differ.v);
    EXPECT_EQ(differ.v.vt, VT_NULL);
    Var word(u"tall");
    EXPECT_EQ(tall->put_RowHeight(word.v), E_NOTIMPL);
}

TEST_F(ObjectModelTest, FontNumberFormatAndBorders)
{
    Held<IQVSRange> a1;
    a1.p = At(u"A1");
    Var value(LONG(5));
    a1->put_Value(value.v);
    Held<IQVSFont> font;
    ASSERT_EQ(a1->get_Font(&font), S_OK);
    const struct {
        HRESULT (IQVSFont::*put)(LONG);
        HRESULT (IQVSFont::*get)(LONG*);
        LONG expected;
    } styles[] = {{&IQVSFont::put_Italic, &IQVSFont::get_Italic, 2},
                  {&IQVSFont::put_Underline, &IQVSFont::get_Underline, 4},
                  {&IQVSFont::put_Strikeout, &IQVSFont::get_Strikeout, 8},
                  {&IQVSFont::put_Bold, &IQVSFont::get_Bold, 1}};
    for (const auto& s : styles) {
        EXPECT_EQ((font.p->*s.put)(1), S_OK);
        LONG got = 0;
        (font.p->*s.get)(&got);
        EXPECT_EQ(got, s.expected);
    }
    LONG size = 0;
    font->get_Size(&size);
    EXPECT_EQ(font->put_Size(300), E_INVALIDARG) << "refused, not cut to 44";
    LONG after = 0;
    font->get_Size(&after);
    EXPECT_EQ(after, size);
    BSTR face = nullptr;
    ASSERT_EQ(font->get_Name(&face), S_OK);
    std::u16string upper = calcauto::FromBstr(face);
    SysFreeString(face);
    for (char16_t& ch : upper)
        if (ch >= u'a' && ch <= u'z')
            ch = char16_t(ch - 32);
    Var upperName(upper.c_str());
    EXPECT_EQ(font->put_Name(upperName.v.bstrVal), S_OK) << "any letter case";
    Var noFace(u"No Such Face 123");
    EXPECT_EQ(font->put_Name(noFace.v.bstrVal), S_FALSE);

    Held<IQVSNumberFormat> number;
    ASSERT_EQ(a1->get_NumberFormat(&number), S_OK);
    ASSERT_EQ(number->put_Type(4), S_OK);
    LONG type = 0, precision = 0, year = 0;
    number->get_Type(&type);
    number->get_Precision(&precision);
    number->get_DateYear(&year);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(precision, 0) << "not a property of fractions";
    EXPECT_EQ(year, 1) << "a date property's default";
    ASSERT_EQ(number->put_Type(6), S_OK);
    ASSERT_EQ(number->put_TimeAM(0), S_OK);
    LONG am = 1;
    number->get_TimeAM(&am);
    EXPECT_EQ(am, 0) << "24-hour time";

    Held<IQVSBorders> borders;
    ASSERT_EQ(a1->get_Borders(&borders), S_OK);
    ASSERT_EQ(borders->put_LineStyle(qvDot), S_OK);
    LONG style = 0;
    EXPECT_EQ(borders->get_LineStyle(&style), S_OK);
    EXPECT_EQ(style, 4) << "dotted";
    Held<IQVSBorder> top;
    ASSERT_EQ(borders->get_Item(qvBorderTop, &top), S_OK);
    ASSERT_EQ(top->put_LineStyle(2), S_OK);
    EXPECT_EQ(borders->get_LineStyle(&style), S_FALSE);
    EXPECT_EQ(style, qvLineStyleNone);
    EXPECT_EQ(top->put_LineStyle(99), E_INVALIDARG);
    EXPECT_EQ(top->put_Color(0x0000FF), S_OK);
    LONG colour = -1;
    top->get_Color(&colour);
    EXPECT_GT(colour, 0) << "a palette index";
    Held<IUnknown> enumerator;
    ASSERT_EQ(borders->get__NewEnum(&enumerator), S_OK);
    Held<IEnumVARIANT> items;
    ASSERT_EQ(enumerator->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items)), S_OK);
    Var firstItem;
    ASSERT_EQ(items->Next(1, &firstItem.v, nullptr), S_OK);
    Held<IQVSBorder> firstBorder;
    ASSERT_EQ(firstItem.v.pdispVal->QueryInterface(IID_IQVSBorder, reinterpret_cast<void**>(&firstBorder)), S_OK);
    LONG firstStyle = 0;
    firstBorder->get_LineStyle(&firstStyle);
    EXPECT_EQ(firstStyle, 2) << "the top side first";
    ASSERT_EQ(a1->ClearOutline(), S_OK);
    EXPECT_EQ(borders->get_LineStyle(&style), S_OK);
    EXPECT_EQ(style, qvLineStyleNone) << "the outline removed";
    LONG wrap = 0;
    ASSERT_EQ(a1->put_WrapText(1), S_OK);
    a1->get_WrapText(&wrap);
    EXPECT_EQ(wrap, 16);
    LONG formulaHidden = 0;
    ASSERT_EQ(a1->put_FormulaHidden(1), S_OK);
    a1->get_FormulaHidden(&formulaHidden);
    EXPECT_EQ(formulaHidden, 2);
}

} // namespace

namespace {

TEST_F(AutomationTest, UserControlKeepsTheProgramAndExitRevokesTheRunningEntry)
{
    Register();
    auto program = Start({u"/Automation"});
    IQVSApplication* app = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_QVSApplication, nullptr, CLSCTX_LOCAL_SERVER, IID_IQVSApplication,
                               reinterpret_cast<void**>(&app)),
              S_OK);
    LONG user = -1;
    app->get_UserControl(&user);
    EXPECT_EQ(user, 0) << "an automation start";
    ASSERT_EQ(app->put_UserControl(TRUE), S_OK);
    app->Release();
    MSG msg;
    bool closing = false;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        closing = closing || msg.message == WM_CLOSE;
    EXPECT_FALSE(closing) << "the user owns the program now";
    EXPECT_NE(calcauto::CSModule::Get().GetApplication(), nullptr);
    IUnknown* running = nullptr;
    ASSERT_EQ(GetActiveObject(CLSID_QVSApplication, nullptr, &running), S_OK);
    running->Release();
    Finish(*program);
    EXPECT_EQ(GetActiveObject(CLSID_QVSApplication, nullptr, &running), MK_E_UNAVAILABLE) << "revoked at exit";
    EXPECT_EQ(calcauto::CSModule::Get().GetApplication(), nullptr);
}

} // namespace
