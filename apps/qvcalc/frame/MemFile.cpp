/*
 * Caps how far an in-memory file can grow: a write that needs more room reaches GrowFile, which
 * tests the bound before the base class allocates.
 */
#include "apps/qvcalc/frame/MemFile.h"

#include "platform/mfc/Exceptions.h"

IMPLEMENT_DYNCREATE(CSMemFile, CMemFile)

CSMemFile::CSMemFile() : CMemFile(1024) {}

CSMemFile::~CSMemFile() = default;

void CSMemFile::SetFilePath(LPCTSTR lpszNewName)
{
    if (!lpszNewName)
        AfxThrowInvalidArgException();
    CMemFile::SetFilePath(lpszNewName);
}

void CSMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen >= m_maximum)
        AfxThrowMemoryException();
    CMemFile::GrowFile(dwNewLen);
}
