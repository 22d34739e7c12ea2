// The spreadsheet as an automation server, in-process: registration by an ordinary start, a
// client that reaches the program through its ProgID and the running-object table and then drives
// it through IDispatch alone (names, Invoke, VARIANTs by value and by reference), and the
// object model's answers where they matter.
#include "apps/qvcalc/application/SApp.h"
#include "apps/qvcalc/automation/AutoInterfaces.h"
#include "apps/qvcalc/automation/AutoModule.h"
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
