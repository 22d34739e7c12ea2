/*
 * Shows and counts reports of content left out of a document. A caller takes the count before an
 * open and hands it back after the print, so reports made earlier in the process don't fail that
 * print.
 */
#include "platform/mfcui/LeftOut.h"

#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"

#include <atomic>
#include <string>

namespace qvmfc {

namespace {
std::atomic<unsigned> g_reports{0};
} // namespace

void ReportContentLeftOut(std::u16string_view text)
{
    // Counted first, so the count is already up while the box waits.
    ++g_reports;
    AfxMessageBox(std::u16string(text).c_str(), MB_ICONEXCLAMATION);
}

unsigned ContentLeftOutCount() { return g_reports.load(); }

int CommandLinePrintStatus(bool printed, unsigned reportsBefore, std::u16string_view file)
{
    if (!printed)
        return 1;
    if (ContentLeftOutCount() == reportsBefore)
        return 0;
    HeadlessLog(u"The print of \"" + std::u16string(file) +
                u"\" is incomplete: what could not be read or shown of the file was left out of it.");
    return 1;
}

} // namespace qvmfc
