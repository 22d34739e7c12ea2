// The fixture of the tests that read and write a sheet's drawings through .xlsx: a book of one
// sheet with the drawing servers registered and the package route installed; skipped where the
// servers are not built beside the tests.
#pragma once

#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/xlsx/XlsxFiles.h"

#include <gtest/gtest.h>

namespace xlsxtest {

class SheetWithServers : public drawtest::SheetTest {
protected:
    static void SetUpTestSuite() { s_ready = drawtest::RegisterServers(); }
    static void TearDownTestSuite() { drawtest::UnregisterServers(); }
    void SetUp() override
    {
        CSAppSettings::Get().worksheetCount = 1;
        SheetTest::SetUp();
        InstallXlsxRoute();
        if (!s_ready)
            GTEST_SKIP() << "the servers are not built beside the tests";
    }

    static inline bool s_ready = false;
};

} // namespace xlsxtest
