// Shared set-up of the word processor's tests: string ids read as "#id", fresh options and
// process-wide counters.
#pragma once

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "libs/pagefx/background/PageBackground.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/Print.h"

#include <gtest/gtest.h>

#include <string>

namespace qvwtest {

// The bytes an empty page background takes at the end of the "PageFX" stream.
inline size_t PageBackgroundRecordSize()
{
    CMemFile memory;
    CPageBackground none;
    CArchive ar(&memory, CArchive::store);
    none.Serialize(ar);
    ar.Close();
    return size_t(memory.GetLength());
}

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
        // New documents take the printer's paper: the tests lay out on A4 whatever the locale.
        qvmfc::SetDefaultPrinterPaperForTesting(DMPAPER_A4, DMORIENT_PORTRAIT);
        PageFormat::AskPrinterAgainForTesting();
        CWOptions::ResetForTesting();
        CWDocument::ResetCounterForTesting();
        ResetUndoStateForTesting();
    }
    void TearDown() override
    {
        qvmfc::SetStringLoader(nullptr);
        CWOptions::ResetForTesting();
        qvmfc::SetDefaultPrinterPaperForTesting(0, DMORIENT_PORTRAIT);
        PageFormat::AskPrinterAgainForTesting();
    }
};

} // namespace qvwtest
