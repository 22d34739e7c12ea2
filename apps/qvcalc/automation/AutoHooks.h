// What the workbook model tells the automation layer.
#pragma once

class CSWorkbook;

namespace calcauto {

// The workbook is going: its automation object (and its sheets' objects) let go of it.
void ForgetWorkbook(const CSWorkbook* workbook);
// Every workbook's object lets go (the module's end).
void ForgetAllWorkbooks();

} // namespace calcauto
