// Content an open could not read and left out of the document (a damaged part, a slide, rows
// past a sheet's last row). The user is told at once; the program's print from the command line
// then ends with status 1, since its PDF is not the whole document.
#pragma once

#include <string_view>

namespace qvmfc {

// Tells the user what was left out (a message box; headless, its lines on standard error) and
// counts it.
void ReportContentLeftOut(std::u16string_view text);

// How many such reports this process made.
unsigned ContentLeftOutCount();

// The exit status of a print from the command line of `file`: 0 when it was printed and no
// report was made since there were `reportsBefore`; 1 when it was not printed, or printed
// without what was left out, which one line on standard error then says.
int CommandLinePrintStatus(bool printed, unsigned reportsBefore, std::u16string_view file);

} // namespace qvmfc
