// The conversion module's binding: what the module's initialisation answers decides whether it
// stays bound and whether the user hears of it; a module missing from the program's folder, or
// one without the module's entries, binds nothing silently; the codes pick their boxes' buttons.
#include "apps/qvcalc/frame/ConversionModule.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

namespace {

class ConversionModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        ShutdownConversionModule();
        SetConversionModuleNameForTesting(nullptr);
        HeadlessScriptSetForTesting({});
    }
};

struct Shown {
    int count = 0;
    UINT type = 0;
};
Shown g_shown;

int Record(LPCWSTR, UINT type, UINT)
{
    ++g_shown.count;
    g_shown.type = type;
    return 4; // the answer goes back to the caller
}

} // namespace

TEST_F(ConversionModule, TheInitialisationsAnswerDecidesTheBinding)
{
    // The test's own handle keeps the double loaded, so that its answer can be set.
    HMODULE own = ::LoadLibraryW(u"qvcalc_oxconvert_double");
    ASSERT_NE(own, nullptr);
    auto setResult = reinterpret_cast<void (*)(HRESULT)>(::GetProcAddress(own, "SetInitResultForTesting"));
    auto shutdowns = reinterpret_cast<int (*)()>(::GetProcAddress(own, "ShutdownCountForTesting"));
    ASSERT_TRUE(setResult && shutdowns);
    SetConversionModuleNameForTesting(u"qvcalc_oxconvert_double.dll");
    qvmfc::SetMessageBoxHook(&Record);
    struct Case {
        DWORD init;
        HRESULT result;
        bool bound, missing;
        int messages;
    } cases[] = {
        {0, S_OK, true, false, 0},
        {0x80040064, S_OK, true, true, 0},
        {0x80040065, S_OK, true, true, 0},
        {0x80040067, HRESULT(0x80040067), false, false, 0}, // unbinds silently
        {0x80040068, HRESULT(0x80040068), false, false, 1},
        {0x80004005, E_FAIL, false, false, 0},
    };
    for (const Case& c : cases) {
        setResult(HRESULT(c.init));
        g_shown = {};
        EXPECT_EQ(BindConversionModule(), c.result) << std::hex << c.init;
        EXPECT_EQ(IsConversionModuleBound(), c.bound) << std::hex << c.init;
        if (c.bound) {
            EXPECT_EQ(AreConvertersMissing(), c.missing) << std::hex << c.init;
        }
        EXPECT_EQ(g_shown.count, c.messages) << std::hex << c.init;
        ClearConversionModule();
    }
    setResult(S_OK);
    ASSERT_EQ(BindConversionModule(), S_OK);
    const int before = shutdowns();
    ShutdownConversionModule();
    EXPECT_EQ(shutdowns(), before + 1);
    EXPECT_FALSE(IsConversionModuleBound());
    ShutdownConversionModule();
    EXPECT_EQ(shutdowns(), before + 1) << "nothing bound: no second shut-down";
    qvmfc::SetMessageBoxHook(nullptr);
    ::FreeLibrary(own);
}

TEST_F(ConversionModule, AMissingModuleOrEntryBindsNothingSilently)
{
    // "image" is one of the suite's modules beside the tests, without the conversion entries.
    for (const char16_t* name : {u"no-such-module.dll", u"image.dll"}) {
        SetConversionModuleNameForTesting(name);
        EXPECT_EQ(BindConversionModule(), E_FAIL);
        EXPECT_FALSE(IsConversionModuleBound());
    }
    EXPECT_TRUE(HeadlessLogTakeForTesting().empty()) << "no message";
}


TEST_F(ConversionModule, EachCodeHasItsButtonsAndTheRestShowNothing)
{
    struct Case {
        DWORD code;
        int buttons; // -1: no message
    } cases[] = {
        {0x80040064, MB_OKCANCEL}, {0x80040065, MB_OKCANCEL}, {0x80040066, MB_RETRYCANCEL}, {0x80040069, MB_RETRYCANCEL},
        {0x8004006A, MB_RETRYCANCEL}, {0x80040067, -1}, {0x80040068, MB_OK}, {0x8004006B, MB_OK},
        {0x80040063, -1}, {0x8004006C, -1}, {0x80004005, -1},
    };
    qvmfc::SetMessageBoxHook(&Record);
    for (const Case& c : cases) {
        g_shown = {};
        const int answer = ReportConversionModuleError(HRESULT(c.code));
        EXPECT_EQ(g_shown.count, c.buttons < 0 ? 0 : 1) << std::hex << c.code;
        EXPECT_EQ(answer, c.buttons < 0 ? IDCANCEL : 4) << std::hex << c.code;
        if (c.buttons >= 0) {
            EXPECT_EQ(g_shown.type & 0x0F, UINT(c.buttons)) << std::hex << c.code;
        }
    }
    qvmfc::SetMessageBoxHook(nullptr);
}
