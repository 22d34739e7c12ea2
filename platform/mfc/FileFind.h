// CFileFind: the files of a folder that match a pattern ("*.*" by default). After FindFile,
// each FindNextFile steps to the next file and answers FALSE when that file is the last one
// (which is still valid to read).
#pragma once

#include "platform/mfc/File.h"

#include <memory>

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind();
    ~CFileFind() override;

    // FALSE when nothing matches.
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    virtual BOOL FindNextFile();
    void Close();

    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFileURL() const;
    virtual CString GetRoot() const;

    BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
    BOOL GetCreationTime(FILETIME* pTimeStamp) const;
    BOOL GetLastWriteTime(CTime& refTime) const;
    BOOL GetLastAccessTime(CTime& refTime) const;
    BOOL GetCreationTime(CTime& refTime) const;

    virtual BOOL MatchesMask(DWORD dwMask) const;
    virtual BOOL IsDots() const;
    BOOL IsReadOnly() const { return MatchesMask(0x01); }
    BOOL IsDirectory() const { return MatchesMask(0x10); }
    BOOL IsCompressed() const { return MatchesMask(0x800); }
    BOOL IsSystem() const { return MatchesMask(0x04); }
    BOOL IsHidden() const { return MatchesMask(0x02); }
    BOOL IsTemporary() const { return MatchesMask(0x100); }
    BOOL IsNormal() const { return MatchesMask(0x80); }
    BOOL IsArchived() const { return MatchesMask(0x20); }

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};
