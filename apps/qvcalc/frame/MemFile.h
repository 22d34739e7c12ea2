// CSMemFile: the memory file the document model runs archives on, with an upper bound on its
// length (none until one is set).
#pragma once

#include "platform/mfc/MemFile.h"

class CSMemFile : public CMemFile {
    DECLARE_DYNCREATE(CSMemFile)
public:
    static constexpr DWORD kNoBound = 0xFFFFFFFF;

    CSMemFile();
    ~CSMemFile() override;

    void SetMaximumLength(DWORD maximum) { m_maximum = maximum; }
    DWORD GetMaximumLength() const { return m_maximum; }
    // A null name throws CInvalidArgException.
    void SetFilePath(LPCTSTR lpszNewName) override;

protected:
    // Growing to the maximum length or past it throws CMemoryException (kNoBound included).
    void GrowFile(SIZE_T dwNewLen) override;

private:
    DWORD m_maximum = kNoBound;
};
