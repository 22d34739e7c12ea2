// CSSheetIterator: the sheets of a workbook in slot order, slots never filled skipped.
#pragma once

class CSDoc;
class CSWorkbook;

class CSSheetIterator {
public:
    // The first filled slot from 0; null when the workbook has none.
    CSDoc* First(CSWorkbook& workbook);
    // The next filled slot after the current one; null after the last (and before First).
    CSDoc* Next();
    // The sheet at the current index; null before First or past the end.
    CSDoc* Current() const;

private:
    CSDoc* ScanFrom(int index);
    CSWorkbook* m_workbook = nullptr;
    int m_index = -1;
};
