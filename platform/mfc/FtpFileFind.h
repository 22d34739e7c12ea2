// CFtpFileFind: the entries of a folder of an FTP connection, as CFileFind gives local ones.
#pragma once

#include "platform/mfc/FileFind.h"
#include "platform/mfc/InternetConnection.h"

#include <vector>

class CFtpFileFind : public CFileFind {
    DECLARE_DYNAMIC(CFtpFileFind)
public:
    explicit CFtpFileFind(CFtpConnection* pConnection, DWORD_PTR dwContext = 1);
    ~CFtpFileFind() override;

    // A remote path or a folder with a pattern ("*.*" when null); FALSE when nothing matches.
    BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwFlags = INTERNET_FLAG_RELOAD) override;
    BOOL FindNextFile() override;
    void Close();

    CString GetFileName() const override;
    CString GetFilePath() const override;
    CString GetFileTitle() const override;
    // "ftp://server/path".
    CString GetFileURL() const override;
    CString GetRoot() const override;
    // Against the entry's attribute word (FILE_ATTRIBUTE_DIRECTORY for folders).
    BOOL MatchesMask(DWORD dwMask) const override;
    BOOL IsDots() const override;
    ULONGLONG GetLength() const;

private:
    CFtpConnection* m_pConnection;
    DWORD_PTR m_dwContext;
    std::vector<WIN32_FIND_DATAW> m_entries;
    size_t m_next = 0;   // the entry FindNextFile moves to
    bool m_found = false;
    CString m_root;
};
