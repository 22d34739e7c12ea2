/*
 * Runs VBScript and JScript text through real engines and compares the value computed, or the
 * error that reaches the site, with fixed expectations. The fixture prepares COM, class
 * registration and a private configuration directory, and tears them down after the engine. Tests
 * of values go through Eval, which parses, connects, calls a function and turns any recorded
 * script error into a test failure. Tests that expect an error make those calls themselves and
 * read m_site.errors. The last test calls the VBScript parser directly, without an engine.
 */
#include "ScriptTestSupport.h"

#include "platform/activescript/vbs/Ast.h"
#include "platform/com/ObjBase.h"
#include "platform/user/TestInput.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

STDAPI DllRegisterServer();

namespace {

using namespace scripttest;

class Engines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id separates test programs running at once, and the counter separates the
        // tests within one.
        m_dir = std::filesystem::temp_directory_path() /
                ("qvscript-" + std::to_string(::getpid()) + "-" + std::to_string(++s_counter));
        std::filesystem::create_directories(m_dir);
        ::setenv("QV_CONFIG_DIR", m_dir.c_str(), 1);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(DllRegisterServer(), S_OK);
    }
    void TearDown() override
    {
        if (m_engine) {
            // Close makes the engine let go of the site and its named items before the last
            // reference goes, and both calls must come before CoUninitialize.
            m_engine->Close();
            m_engine->Release();
        }
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Overwrites m_engine without releasing it, as Js does, so a test that wants a second engine
    // must first close, release and null the old one.
    IActiveScript* Vbs()
    {
        m_engine = CreateEngine(CLSID_VBScript, &m_site);
        return m_engine;
    }
    IActiveScript* Js()
    {
        m_engine = CreateEngine(CLSID_JScript, &m_site);
        return m_engine;
    }
    // Runs the text as started code, then calls the function and answers its value.
    Var Eval(const std::u16string& text, const std::u16string& fn = u"F", std::vector<Var> args = {})
    {
        // An engine the test has already made is used as it is, which is how JScript or an engine
        // with named items gets here.
        IActiveScript* e = m_engine ? m_engine : Vbs();
        EXPECT_EQ(Parse(e, text), S_OK);
        // Global code waits until the engine is started, so this step runs it before the function
        // is called.
        EXPECT_EQ(e->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
        Var r;
        EXPECT_EQ(CallGlobal(e, fn, std::move(args), &r), S_OK);
        // The list is not cleared between calls, so an error from an earlier engine in the same
        // test is reported again.
        for (const auto& err : m_site.errors)
            ADD_FAILURE() << "script error on line " << err.line << ": "
                          << std::string(err.description.begin(), err.description.end());
        return r;
    }
    std::u16string EvalStr(const std::u16string& text)
    {
        Var r = Eval(text);
        Var s;
        VariantChangeType(s.p(), r.p(), 0, VT_BSTR);
        return std::u16string(s.StrView());
    }

    static inline int s_counter = 0;
    std::filesystem::path m_dir;
    TestSite m_site;
    IActiveScript* m_engine = nullptr;
};

TEST_F(Engines, ProceduresLoopsAndArrays)
{
    // The squares 0, 1, 4, 9 and 16 add up to 30. Growing the array to bound 6 with Preserve must
    // leave a(4) at 16.
    EXPECT_EQ(EvalStr(u"Function F()\r\n"
                      u"  Dim a(), i, s\r\n  ReDim a(4)\r\n"
                      u"  For i = 0 To 4: a(i) = i * i: Next\r\n"
                      u"  For Each x In a\r\n    s = s + x\r\n  Next\r\n"
                      u"  ReDim Preserve a(6)\r\n  a(6) = 100\r\n"
                      u"  F = s & \"/\" & UBound(a) & \"/\" & a(6) & \"/\" & a(4)\r\n"
                      u"End Function"),
              u"30/6/100/16");
    m_engine->Close();
    m_engine->Release();
    m_engine = nullptr;
    // n runs 3, 6, 9 and leaves the loop at 9, which selects "nine". The While loop then takes it
    // through 5 and 1 to -3, so the minus sign belongs to the number.
    EXPECT_EQ(EvalStr(u"Function F()\r\n"
                      u"  Dim n : n = 0\r\n"
                      u"  Do While n < 10\r\n    n = n + 3\r\n    If n = 9 Then Exit Do\r\n  Loop\r\n"
                      u"  Select Case n\r\n  Case 1, 2: F = \"small\"\r\n  Case 9: F = \"nine\"\r\n"
                      u"  Case Else: F = \"other\"\r\n  End Select\r\n"
                      u"  While n > 0\r\n n = n - 4\r\n Wend\r\n"
                      u"  F = F & n\r\n"
                      u"End Function"),
              u"nine-3");
    m_engine->Close();
    m_engine->Release();
    m_engine = nullptr;
    // A function calls itself by its name with arguments; a loop's counter ends past the end.
    EXPECT_EQ(EvalStr(u"Function G(n)\r\n If n <= 1 Then\r\n  G = 1\r\n Else\r\n  G = n * G(n - 1)\r\n End If\r\n"
                      u"End Function\r\n"
                      u"Function F()\r\n For i = 10 To 1 Step -3\r\n Next\r\n For j = 5 To 1\r\n Next\r\n"
                      u" F = G(10) & \",\" & i & \",\" & j\r\nEnd Function"),
              u"3628800,-2,5");
}

TEST_F(Engines, ByReferenceAndByValueParameters)
{
    // The first call doubles a to 6. In the second, the parentheses around a pass a copy, so a
    // stays 6, and the third makes it 12. b is 5 throughout because y is ByVal.
    EXPECT_EQ(EvalStr(u"Sub Twice(ByRef x, ByVal y)\r\n x = x * 2\r\n y = y * 2\r\nEnd Sub\r\n"
                      u"Function F()\r\n a = 3 : b = 5\r\n Twice a, b\r\n Twice (a), b\r\n"
                      u" Call Twice(a, (b))\r\n F = a & \",\" & b\r\nEnd Function"),
              u"12,5");
}

TEST_F(Engines, BuiltInsAndConversions)
{
    // CInt rounds halves to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Month 14 of 2024
    // rolls over to February 2025, hence "20252".
    EXPECT_EQ(EvalStr(u"Function F()\r\n"
                      u" F = Left(\"Hello\", 2) & Mid(\"Hello\", 2, 3) & UCase(\"x\") & Len(\"abc\") & "
                      u"InStr(\"abcabc\", \"ca\") & Replace(\"aXbX\", \"X\", \"-\") & Trim(\"  t  \") & "
                      u"CInt(2.5) & CInt(3.5) & Hex(255) & Join(Split(\"a,b,c\", \",\"), \"+\") & "
                      u"Year(DateSerial(2024, 14, 1)) & Month(DateSerial(2024, 14, 1)) & Abs(-3) & "
                      u"(7 \\ 2) & (7 Mod 3) & (2 ^ 10) & TypeName(1.5) & TypeName(\"s\") & VarType(Empty)\r\n"
                      u"End Function"),
              u"HeellX33a-b-t24FFa+b+c202523311024DoubleString0");
    m_engine->Close();
    m_engine->Release();
    m_engine = nullptr;
    // Hexadecimal and octal strings convert as Automation reads them.
    EXPECT_EQ(EvalStr(u"Function F()\r\n F = CLng(\"&HFF\") & \",\" & (\"&O17\" + 1) & \",\" & CLng(\"&HFFFFFFFF\")\r\nEnd Function"),
              u"255,16,-1");
    m_engine->Close();
    m_engine->Release();
    m_engine = nullptr;
    // RGB limits 300 to 255, so the value is 1 + 2 * 256 + 255 * 65536 = 16712193. A Filter
    // without matches has UBound -1. In FormatNumber, 0 drops the leading zero, -1 as fourth
    // argument puts negatives in parentheses, and -0.001 rounds to 0.00 without a sign.
    EXPECT_EQ(EvalStr(u"Function F()\r\n F = FormatPercent(0.256, 1) & \"|\" & RGB(1, 2, 300) & \"|\" & "
                      u"Join(Filter(Array(\"ab\", \"cd\", \"AE\"), \"a\", True, 1), \"+\") & \"|\" & "
                      u"Join(Filter(Array(\"ab\", \"cd\"), \"a\", False)) & UBound(Filter(Array(\"x\"), \"y\")) & \"|\" & "
                      u"FormatNumber(0.5, 2, 0) & FormatNumber(-1234.5, 1, -2, -1) & FormatNumber(-0.001, 2) & "
                      u"FormatNumber(1234, 0, -1, 0, 0)\r\n"
                      u"End Function"),
              u"25.6%|16712193|ab+AE|cd-1|.50(1,234.5)0.001234");
}

TEST_F(Engines, IntegerArithmeticWidens)
{
    // A result that no longer fits moves to the next wider type: 32768 is too large for Integer
    // and becomes Long, and 2147483648 is too large for Long and becomes Double.
    EXPECT_EQ(EvalStr(u"Function F()\r\n x = 32767 + 1\r\n y = 2147483647 + 1\r\n"
                      u" F = TypeName(32767 + 0) & TypeName(x) & TypeName(y) & (x = 32768) & (\"10\" = 10)\r\n"
                      u"End Function"),
              u"IntegerLongDoubleTrueTrue");
}

TEST_F(Engines, OnErrorResumeNextAndErr)
{
    // n and d save the division error before Err.Clear wipes it, so the result can show both
    // errors.
    EXPECT_EQ(EvalStr(u"Function F()\r\n On Error Resume Next\r\n x = 1 / 0\r\n"
                      u" n = Err.Number : d = Err.Description\r\n Err.Clear\r\n"
                      u" Err.Raise 1234, \"src\", \"custom\"\r\n"
                      u" F = n & \":\" & d & \":\" & Err.Number & \":\" & Err.Description\r\nEnd Function"),
              u"11:Division by zero:1234:custom");
}

TEST_F(Engines, SyntaxErrorHasItsPosition)
{
    IActiveScript* e = Vbs();
    EXPECT_EQ(Parse(e, u"Sub A()\r\n  x = 1\r\n  If x Then\r\nEnd Sub", 10), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_site.errors.size(), 1u);
    // Lines count from startLine: the fourth line of the text is 10 + 3 = 13. Columns count from
    // 0, so 4 is the "Sub" after "End ".
    EXPECT_EQ(m_site.errors[0].line, 13u); // "End Sub" where "End If" belongs
    EXPECT_EQ(m_site.errors[0].column, 4);
    EXPECT_EQ(m_site.errors[0].lineText, u"End Sub");
    EXPECT_EQ(ULONG(m_site.errors[0].scode), 0x800A0000u + 1012u);
}

TEST_F(Engines, RuntimeErrorNamesTheLineInTheProcedure)
{
    IActiveScript* e = Vbs();
    ASSERT_EQ(Parse(e, u"Sub Outer()\r\n  Inner\r\nEnd Sub\r\nSub Inner()\r\n  Dim a(2)\r\n  a(5) = 1\r\nEnd Sub"), S_OK);
    ASSERT_EQ(e->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    EXPECT_EQ(CallGlobal(e, u"Outer", {}, nullptr), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_site.errors.size(), 1u);
    EXPECT_EQ(m_site.errors[0].line, 5u);
    EXPECT_EQ(m_site.errors[0].lineText, u"  a(5) = 1");
    EXPECT_EQ(m_site.errors[0].description, u"Subscript out of range");
}

TEST_F(Engines, ErrorInGlobalCodeStillStarts)
{
    IActiveScript* e = Vbs();
    // Parsing succeeds because the division only runs on connecting. The failure there stops
    // neither the state change nor later calls to Go.
    ASSERT_EQ(Parse(e, u"x = 1\r\ny = x / 0\r\nSub Go()\r\nEnd Sub"), S_OK);
    EXPECT_EQ(e->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    ASSERT_EQ(m_site.errors.size(), 1u);
    EXPECT_EQ(m_site.errors[0].line, 1u);
    SCRIPTSTATE ss{};
    e->GetScriptState(&ss);
    EXPECT_EQ(ss, SCRIPTSTATE_CONNECTED);
    EXPECT_EQ(CallGlobal(e, u"Go", {}, nullptr), S_OK);
}

TEST_F(Engines, NamedItemsGlobalMembersAndByRefIntoObjects)
{
    auto* app = new TestObject();
    app->AddProperty(u"Name", Var::Str(u"Orvanta"));
    app->Add(u"Inc", [](WORD, std::vector<VARIANT*>& args, VARIANT*) -> HRESULT {
        // Only a variable passed by reference is accepted, so the test fails if the engine hands
        // over a copy.
        if (args.size() != 1 || args[0]->vt != (VT_BYREF | VT_VARIANT))
            return DISP_E_TYPEMISMATCH;
        VARIANT* target = args[0]->pvarVal;
        Var n;
        VariantChangeType(n.p(), target, 0, VT_I4);
        VariantClear(target);
        target->vt = VT_I4;
        target->lVal = n.v().lVal + 1;
        return S_OK;
    });
    m_site.SetItem(u"Application", app);
    IActiveScript* e = Vbs();
    ASSERT_EQ(e->AddNamedItem(u"Application", SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS), S_OK);
    // n goes from 5 to 8 through three routes to Inc: the named item, the bare name that
    // SCRIPTITEM_GLOBALMEMBERS allows, and the With object. The mixed spellings of Application
    // also check that case does not matter.
    EXPECT_EQ(EvalStr(u"Function F()\r\n n = 5\r\n Application.Inc n\r\n Inc n\r\n"
                      u" aPPLICATION.Name = \"Q\" & Name\r\n"
                      u" With application\r\n  .Inc n\r\n  F = .Name & n\r\n End With\r\nEnd Function"),
              u"QOrvanta8");
    EXPECT_EQ(std::u16string(app->Property(u"Name").StrView()), u"QOrvanta");
    // Gives up the reference from new; the site still holds its own.
    app->Release();
}

TEST_F(Engines, ScriptProcedureChangesTheCallersVariable)
{
    IActiveScript* e = Vbs();
    ASSERT_EQ(Parse(e, u"Sub Bump(v)\r\n v = v & \"!\"\r\nEnd Sub"), S_OK);
    ASSERT_EQ(e->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    Var target = Var::Str(u"hi");
    // ref owns nothing and points at target, so the assignment to v inside Bump must land there.
    // The call is made by hand because CallGlobal takes its arguments by value and would hide the
    // change.
    VARIANT ref;
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = target.p();
    IDispatch* disp = nullptr;
    ASSERT_EQ(e->GetScriptDispatch(nullptr, &disp), S_OK);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(u"bump")};
    DISPID id = 0;
    ASSERT_EQ(disp->GetIDsOfNames(IID_NULL, names, 1, 0x800, &id), S_OK);
    DISPPARAMS dp{&ref, nullptr, 1, 0};
    EXPECT_EQ(disp->Invoke(id, IID_NULL, 0x800, DISPATCH_METHOD, &dp, nullptr, nullptr, nullptr), S_OK);
    disp->Release();
    EXPECT_EQ(std::u16string(target.StrView()), u"hi!");
}

TEST_F(Engines, MsgBoxAndInputBoxAnswerFromTheHeadlessScript)
{
    // The entries carry the MsgBox title and the InputBox prompt. IDYES is 6, so the joined
    // answers read "6Ada".
    HeadlessScriptSetForTesting({{u"Question", IDYES, {}}, {u"Your name", IDOK, {{0, u"Ada"}}}});
    EXPECT_EQ(EvalStr(u"Function F()\r\n F = MsgBox(\"Go on?\", vbYesNo, \"Question\") & "
                      u"InputBox(\"Your name\", \"Ask\", \"nobody\")\r\nEnd Function"),
              u"6Ada");
    // Empties the list so that these answers do not carry over into later tests.
    HeadlessScriptSetForTesting({});
}

TEST_F(Engines, CreateObjectOnlyMakesRegisteredClasses)
{
    IActiveScript* e = Vbs();
    ASSERT_EQ(Parse(e, u"Sub G()\r\n Set o = CreateObject(\"Shell.Application\")\r\nEnd Sub"), S_OK);
    ASSERT_EQ(e->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    EXPECT_EQ(CallGlobal(e, u"G", {}, nullptr), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_site.errors.size(), 1u);
    EXPECT_EQ(ULONG(m_site.errors[0].scode), 0x800A0000u + 429u);
}

TEST_F(Engines, UnsupportedTextIsAnErrorNotACrash)
{
    const char16_t* texts[] = {
        u"Class C\r\nEnd Class",
        u"x = ((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1",
        u"Sub A(\r\nEnd Sub",
        u"x = \"unterminated",
        u"Function R(n)\r\n R = R(n + 1)\r\nEnd Function\r\nR 1",
    };
    std::u16string chain = u"x = 1";
    // Addition groups to the left, so each term nests the tree one level deeper. The member chain
    // below does the same through its object.
    for (int i = 0; i < 20000; ++i)
        chain += u" + 1";
    std::u16string members = u"x = a";
    for (int i = 0; i < 20000; ++i)
        members += u".b";
    std::vector<std::u16string> all(std::begin(texts), std::end(texts));
    all.push_back(chain);
    all.push_back(members);
    for (const std::u16string& t : all) {
        TestSite site;
        IActiveScript* e = CreateEngine(CLSID_VBScript, &site);
        ASSERT_NE(e, nullptr);
        HRESULT hr = Parse(e, t);
        e->SetScriptState(SCRIPTSTATE_CONNECTED);
        // Either outcome counts, because the endless recursion in R parses well and can only fail
        // once it runs.
        EXPECT_TRUE(FAILED(hr) || !site.errors.empty()) << t.size();
        e->Close();
        e->Release();
    }
}

TEST_F(Engines, JScriptRunsWithNamedItems)
{
    auto* app = new TestObject();
    app->AddProperty(u"Name", Var::Str(u"Orvanta"));
    app->Add(u"Twice", [](WORD, std::vector<VARIANT*>& args, VARIANT* result) -> HRESULT {
        if (args.size() != 1)
            return DISP_E_BADPARAMCOUNT;
        Var v;
        VariantChangeType(v.p(), args[0], 0, VT_I4);
        if (result) {
            result->vt = VT_I4;
            result->lVal = v.v().lVal * 2;
        }
        return S_OK;
    });
    m_site.SetItem(u"Application", app);
    IActiveScript* e = Js();
    ASSERT_EQ(e->AddNamedItem(u"Application", SCRIPTITEM_ISVISIBLE), S_OK);
    // Eval picks up the JScript engine stored by Js. The name changes before Twice(21) gives 42,
    // so the result shows both the put and the call.
    Var r = Eval(u"function F(x) { Application.Name = Application.Name + '!'; return Application.Twice(x) + ':' + "
                 u"Application.Name; }",
                 u"F", {Var::I4(21)});
    EXPECT_EQ(std::u16string(r.StrView()), u"42:Orvanta!");
    app->Release();
}

TEST_F(Engines, JScriptErrorsHaveTheirLine)
{
    IActiveScript* e = Js();
    EXPECT_EQ(Parse(e, u"var a = 1;\nvar b = ;\n", 3), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_site.errors.size(), 1u);
    // The bad line is the second one, and 3 + 1 = 4.
    EXPECT_EQ(m_site.errors[0].line, 4u);
    EXPECT_EQ(m_site.errors[0].lineText, u"var b = ;");
    ASSERT_EQ(Parse(e, u"function G() {\n  return undefinedThing.x;\n}\n"), S_OK);
    ASSERT_EQ(e->SetScriptState(SCRIPTSTATE_CONNECTED), S_OK);
    EXPECT_EQ(CallGlobal(e, u"G", {}, nullptr), SCRIPT_E_REPORTED);
    ASSERT_EQ(m_site.errors.size(), 2u);
    // This text was parsed with the default startLine 0, so its second line is 1. The error is the
    // second in the list because the first one stays there.
    EXPECT_EQ(m_site.errors[1].line, 1u);
}

TEST(VbsParser, TableOfStatementsParses)
{
    // Nothing here is run, so undefined names such as a or obj do not matter. Among the cases are
    // an omitted argument, a keyword as a member name after a dot, and a parenthesised first
    // argument in a call without Call.
    const char16_t* good[] = {
        u"If a Then b = 1 Else b = 2",
        u"If a Then\r\nElseIf b Then\r\nElse\r\nEnd If",
        u"Dim x(1, 2), y()\r\nReDim y(3)",
        u"Const A = 1, B = \"s\"",
        u"x = &HFF + &O17 + 1.5E+3 + #1/2/2020#",
        u"Call Foo(1, , 3)",
        u"obj.Method (1), 2",
        u"x = a.b(1).c",
        u"With .Sub\r\nEnd With",
        u"On Error Resume Next\r\nOn Error GoTo 0",
        u"x = 1 _\r\n + 2",
        u"Rem comment\r\n' another",
        u"Option Explicit\r\nPublic Sub A()\r\nEnd Sub\r\nPrivate Function B(ByVal x, ByRef y())\r\nEnd Function",
    };
    for (const char16_t* t : good) {
        qvscript::vbs::SyntaxError err;
        EXPECT_NE(qvscript::vbs::Parse(t, false, err), nullptr) << err.number << " line " << err.line;
    }
}

} // namespace
