// Shared set-up of the presentation model's tests: the drawing server's classes registered in
// process from its module, fresh global options, and a recording observer.
#pragma once

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/SlideSite.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "apps/qvshow/doc/DrawingServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace qvshowtest {

class ShowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        CoInitialize(nullptr);
        // The drawing server reads its preset shapes through the XML reader's class, registered
        // as the installation registers it; without it every preset draws as a rectangle.
        if (HMODULE reader = LoadLibraryW(u"msxml6"))
            if (auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(reader, "DllRegisterServer")))
                reg();
        s_module = LoadLibraryW(u"qvdraw");
        ASSERT_TRUE(s_module);
        auto get = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(GetProcAddress(s_module, "DllGetClassObject"));
        ASSERT_TRUE(get);
        for (const CLSID& clsid : {CLSID_DrawingDocument, CLSID_AttributeSet, CLSID_AutoShape, CLSID_Curve,
                                    CLSID_Connector, CLSID_TextArt, CLSID_Group}) {
            IUnknown* factory = nullptr;
            ASSERT_EQ(get(clsid, IID_IUnknown, reinterpret_cast<void**>(&factory)), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(CoRegisterClassObject(clsid, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
            factory->Release();
            s_cookies.push_back(cookie);
        }
    }
    static void TearDownTestSuite()
    {
        for (DWORD cookie : s_cookies)
            CoRevokeClassObject(cookie);
        s_cookies.clear();
        CoUninitialize();
    }
    void SetUp() override { CPGlobalSettings::Instance().ResetForTesting(); }
    void TearDown() override { CPGlobalSettings::Instance().ResetForTesting(); }

    // Documents close through the framework, which deletes them.
    struct Closer {
        void operator()(CPDoc* d) const { d->OnCloseDocument(); }
    };
    using Doc = std::unique_ptr<CPDoc, Closer>;
    static Doc NewDoc()
    {
        Doc doc(new CPDoc);
        EXPECT_TRUE(doc->OnNewDocument());
        return doc;
    }

    static inline HMODULE s_module = nullptr;
    static inline std::vector<DWORD> s_cookies;
};

// Records every hint it receives.
class HintRecorder final : public IPDocObserver {
public:
    void OnNotify(IPDocObserver*, UINT hint, LPARAM param) override { hints.emplace_back(hint, param); }
    void SetSubject(IPSObserver* s) override { subject = s; }
    int* GetCookie() override { return &cookie; }
    bool Saw(UINT hint) const
    {
        for (const auto& h : hints)
            if (h.first == hint)
                return true;
        return false;
    }
    std::vector<std::pair<UINT, LPARAM>> hints;
    IPSObserver* subject = nullptr;
    int cookie = 0;
};

} // namespace qvshowtest
