// CSExcelExchange: opening an Excel 97-2003 (BIFF8, stream "Workbook") or Excel 5.0/95 (BIFF5,
// stream "Book") workbook into a CSWorkbook, and saving a CSWorkbook as BIFF8.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CSWorkbook;

// Messages of the exchange.
enum : unsigned { CSMSG_EXCEL_ENCRYPTED = 10526 };

class CSExcelExchange {
public:
    CSExcelExchange(std::u16string_view path, CSWorkbook& workbook);
    ~CSExcelExchange();
    CSExcelExchange(const CSExcelExchange&) = delete;
    CSExcelExchange& operator=(const CSExcelExchange&) = delete;

    // 1 read; 0 not a workbook of this kind, or one too damaged to read (nothing reached the
    // model that the caller does not reset); -1 refused after a message (encrypted).
    int Read();
    // Read over a stream image already in memory (the "Workbook" or "Book" stream's bytes).
    int ReadImage(std::vector<unsigned char> image, bool biff8);
    // 1 written; 0 when the file could not be written (a file already at the path is kept).
    int SaveExcelWorkbook();
    // The process-wide counter of renamed sheets back to 0.
    static void ResetForTesting();

private:
    struct ReadContext;
    std::u16string m_path;
    CSWorkbook& m_workbook;
    // The stream's sectors broke off: what came before the break is read, and the open says so.
    bool m_cutShort = false;
};
