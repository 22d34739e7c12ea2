// The conversion module's binding: a module missing from the program's folder, or one without
// the module's entries, leaves nothing bound and shows nothing; the codes the module reports
// pick their message boxes' buttons.
#include "apps/qvcalc/frame/ConversionModule.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"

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

} // namespace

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

namespace {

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
