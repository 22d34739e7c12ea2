// Shared set-up of the word processor's tests: string ids read as "#id", fresh options and
// process-wide counters.
#pragma once

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/mfc/CString.h"

#include <gtest/gtest.h>

#include <string>

namespace qvwtest {

inline BOOL IdStrings(HINSTANCE, UINT id, std::u16string& out)
{
    const std::string digits = std::to_string(id);
    out = u"#" + std::u16string(digits.begin(), digits.end());
    return TRUE;
}

class WriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qvmfc::SetStringLoader(IdStrings);
        CWOptions::ResetForTesting();
        CWDocument::ResetCounterForTesting();
        ResetUndoStateForTesting();
    }
    void TearDown() override
    {
        qvmfc::SetStringLoader(nullptr);
        CWOptions::ResetForTesting();
    }
};

} // namespace qvwtest
