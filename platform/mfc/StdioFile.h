// CStdioFile: a text file read and written by lines. Without typeUnicode the bytes are in the
// ANSI code page (Windows-1252); with it they are UTF-16LE after a byte-order mark (written on
// creation, skipped on reading). In text mode (the default) "\n" is written as "\r\n" and
// "\r\n" reads as "\n"; typeBinary keeps the bytes as they are.
#pragma once

#include "platform/mfc/File.h"

#include <string>

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    // Throws CFileException when the file cannot be opened.
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    // Without the line end; FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);
    // Up to nMax - 1 units, keeping the '\n'; null at the end of the file.
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    virtual void WriteString(LPCTSTR lpsz);

    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    void Flush() override;
    void Close() override;
    void Abort() override;
    CFile* Duplicate() const override;

private:
    // One text unit (a byte or a UTF-16 unit); false at the end of the file.
    bool NextUnit(char16_t& unit);
    bool NextByte(BYTE& b);
    void DropReadAhead();

    bool m_bUnicode = false;
    bool m_bText = true;
    std::string m_readAhead; // bytes read from the file but not yet used
    size_t m_readPos = 0;
};
