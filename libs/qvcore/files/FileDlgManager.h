// The one call through which the framework and the programs show an open or save dialog:
// the shell's item dialogs on the Vista-and-later workstations (version codes 10, 12, 14), the
// framework's classic dialog otherwise.
#pragma once

#include "libs/qvcore/files/OpenSaveOptions.h"

class CWnd;

class CQVFileDlgManager {
public:
    // The chosen path, or empty. filterIndex is in-out (1-based): the type to preselect, then the
    // type selected when the dialog closed. The template path and index reach the classic
    // dialog only; flags are OPENFILENAME option bits.
    static CString ShowDialog(int bOpen, const CString& title, const CString& defExt, const CString& filter,
                              int& filterIndex, const CString& initialFile, const CString& initialDir,
                              const CString& templatePath, int templateFilterIndex, DWORD flags);
};

// The shell's item dialogs with the framework's folders.
class CQVSHFileDialog {
public:
    CQVSHFileDialog();
    CQVSHFileDialog(const CQVSHFileDialog& other) = default;
    CQVSHFileDialog& operator=(const CQVSHFileDialog& other) = default;

    // Empty when cancelled, when the dialog cannot be made or when the result has no file path.
    CString ShowSHFileOpenDlg(LPCWSTR title, LPCWSTR okLabel, LPCWSTR fileNameLabel, LPCWSTR defExt,
                              LPCWSTR initialFile, LPCWSTR initialDir, LPCWSTR filter, CWnd* parent, DWORD flags);
    CString ShowSHFileSaveDlg(LPCWSTR title, LPCWSTR okLabel, LPCWSTR fileNameLabel, LPCWSTR defExt,
                              LPCWSTR initialFile, LPCWSTR initialDir, LPCWSTR filter, CWnd* parent, DWORD flags);
    unsigned GetSelectedFileTypeIndex() const { return m_nTypeIndex; }
    void SetDefFilterIndex(int index) { m_nDefFilterIndex = index; }
    // The open mode chosen in the open drop-down (1 to 4).
    DWORD GetDBOpenMode() const { return m_dwDBOpenMode; }

    unsigned m_nTypeIndex = 0;
    DWORD m_dwDBOpenMode = 1;
    int m_nDefFilterIndex = -1;
    OptionsOpenAndSave m_options;
};
