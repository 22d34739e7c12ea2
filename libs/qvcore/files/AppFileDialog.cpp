// The application's classic file dialog, kept while one dialog is shown.
#include "libs/qvcore/app/QVApp.h"

#include "libs/qvcore/app/XAppUI.h"
#include "libs/qvcore/files/QVFileDialog.h"

CQVFileDialog& CQVApp::GetFileDialog(int bOpen, LPCWSTR defExt, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                                     CWnd* parent)
{
    if (!m_pFileDialog)
        m_pFileDialog = m_pAppUI->CreateFileDialog(bOpen, defExt, fileName, flags, filter, parent);
    return *m_pFileDialog;
}

void CQVApp::DestroyFileDialog()
{
    delete m_pFileDialog;
    m_pFileDialog = nullptr;
}
