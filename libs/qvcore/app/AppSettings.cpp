// CQVApp: per-user files (global settings, global macros, labels database, autocorrect lists),
// the pending save folder and the recent lists.
#include "libs/qvcore/app/QVApp.h"

#include "libs/qvcore/app/QVRecentFileList.h"
#include "libs/qvcore/app/Settings.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/Menu.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/Thread.h"
#include "platform/win/WinError.h"
#include "support/qvshare/shell/Shell.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace qvcore;

namespace {

// Copies the file from the program's folder when the data folder lacks it; failures are silent.
void Seed(const CString& programFolder, const CString& name, const CString& target)
{
    if (GetFileAttributesW(target) != INVALID_FILE_ATTRIBUTES)
        return;
    CopyFileW(programFolder + name, target, TRUE);
}

constexpr const char16_t* kAutocorrCodes[] = {u"AR", u"US", u"UK", u"CA", u"DA", u"DU", u"FR", u"GE", u"IT", u"NO", u"SP",
                                              u"SW", u"FI", u"CAE", u"PT", u"CZ", u"SK", u"CFR", u"RU", u"BR", u"HU"};

// A settings copy waits this often, 1000 ms apart, for a program that holds the file.
constexpr int kCopyRetries = 30;

// A file of the user's profile folder; empty, said once, when there is no folder to write (no
// home, or one that cannot be written): never a name at the file system's root.
CString ProfileFile(const CString& name)
{
    const CString folder = GetAppDataFolder();
    if (folder.IsEmpty()) {
        const char* data = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        qvreg::SaySettingsNotKept(data && data[0] == '/' ? std::string(data) + "/orvanta"
                                  : home && home[0] == '/' ? std::string(home) + "/.local/share/orvanta"
                                                           : std::string());
        return CString();
    }
    return folder + u"\\" + name;
}

// What a writer puts in an archive, in memory; false when the writer refuses (a writer's
// exception passes through).
bool ArchiveBytes(const std::function<BOOL(CArchive&)>& write, std::vector<BYTE>& bytes)
{
    CMemFile memory(4096);
    CArchive ar(&memory, CArchive::store, 4096);
    const BOOL ok = write(ar);
    ar.Close();
    bytes.resize(size_t(memory.GetLength()));
    memory.SeekToBegin();
    if (!bytes.empty())
        memory.Read(bytes.data(), UINT(bytes.size()));
    return ok != FALSE;
}

// Whether the file holds exactly these bytes: a file with the same content is not written again
// (its time and its place on the disk stay), so an exit that changed nothing writes nothing.
bool HoldsBytes(const CString& path, const std::vector<BYTE>& bytes)
{
    CFile file;
    CFileException fe;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe))
        return false;
    try {
        if (file.GetLength() != ULONGLONG(bytes.size()))
            return false;
        std::vector<BYTE> held(bytes.size());
        size_t got = 0;
        while (got < held.size()) {
            const UINT n = file.Read(held.data() + got, UINT(held.size() - got));
            if (n == 0)
                return false;
            got += n;
        }
        return held == bytes;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace

CString CQVApp::GetGlobalSettingsFileName()
{
    if (!m_pPath || m_pPath->GetFileName().IsEmpty())
        return CString();
    CString name = m_pPath->GetFileName() + u".qzd";
    CString target = ProfileFile(name);
    if (!target.IsEmpty())
        Seed(m_pPath->GetProgramFolder(), name, target);
    return target;
}

BOOL CQVApp::ReadSettings()
{
    auto& hooks = seams::Get();
    CString path = GetGlobalSettingsFileName();
    CFile file;
    CFileException fe;
    if (path.IsEmpty() || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite, &fe)) {
        hooks.createDefaultSettings();
        return 1; // no file: the defaults
    }
    BOOL ok = TRUE;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ok = hooks.readGlobalSettings(ar);
        ar.Close();
    } catch (CException* e) {
        if (auto* ae = dynamic_cast<CArchiveException*>(e))
            ae->m_strFileName = path;
        e->Delete();
        ok = FALSE;
    }
    if (!ok)
        hooks.createDefaultSettings();
    return ok;
}

BOOL CQVApp::SaveSettings()
{
    auto& hooks = seams::Get();
    if (!hooks.haveGlobalMacros())
        return 0;
    CString path = GetGlobalSettingsFileName();
    if (path.IsEmpty())
        return 0;
    std::vector<BYTE> bytes;
    try {
        if (!ArchiveBytes(hooks.writeGlobalSettings, bytes))
            AfxThrowFileException(CFileException::genericException, -1, path);
    } catch (CFileException* e) {
        e->ReportError();
        e->Delete();
        return 0;
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (HoldsBytes(path, bytes))
        return 1;
    // A unique temporary file in the same folder, renamed over the settings once complete.
    CQVPath parts(path);
    CString folder = parts.GetDrive() + parts.GetFolder();
    CString temp;
    std::random_device rd;
    std::mt19937 rng(rd());
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temp.Format(u"%sTemp_%u%s", CString(folder + parts.GetFileName().Left(4)).GetString(), unsigned(rng() % 100000000u),
                    parts.GetExtension().GetString());
        h = CreateFileW(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    }
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    CloseHandle(h);
    try {
        CFile file(temp, CFile::modeWrite | CFile::shareExclusive);
        if (!bytes.empty())
            file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
        int tries = 0;
        while (!MoveFileExW(temp, path, MOVEFILE_REPLACE_EXISTING)) {
            if (GetLastError() != ERROR_SHARING_VIOLATION || ++tries > kCopyRetries)
                AfxThrowFileException(CFileException::OsErrorToException(LONG(GetLastError())), LONG(GetLastError()), path);
            Sleep(1000);
        }
    } catch (CFileException* e) {
        DeleteFileW(temp);
        e->ReportError();
        e->Delete();
        return 0;
    } catch (CException* e) {
        DeleteFileW(temp);
        e->Delete();
        return 0;
    }
    return 1;
}

BOOL CQVApp::ReadGlobalMacros()
{
    CString target = ProfileFile(u"GMACROS.QZD");
    if (target.IsEmpty())
        return 1;
    Seed(GetPath().GetProgramFolder(), u"GMACROS.QZD", target);
    try {
        CFile file(target, CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&file, CArchive::load);
        seams::Get().readGlobalMacros(ar);
    } catch (CException* e) {
        e->Delete(); // errors are ignored
    }
    return 1;
}

BOOL CQVApp::SaveGlobalMacros()
{
    CString target = ProfileFile(u"GMACROS.QZD");
    if (target.IsEmpty())
        return 1;
    try {
        // What the writer made, whether or not it had macros to write, as the file would have.
        std::vector<BYTE> bytes;
        ArchiveBytes(seams::Get().writeGlobalMacros, bytes);
        if (HoldsBytes(target, bytes))
            return 1;
        CFile file(target, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive);
        if (!bytes.empty())
            file.Write(bytes.data(), UINT(bytes.size()));
        file.Close();
    } catch (CException* e) {
        e->ReportError();
        e->Delete();
    }
    return 1;
}

void CQVApp::CopyLabelsSystemDB()
{
    CString target = ProfileFile(u"LABELS.SDB");
    if (target.IsEmpty())
        return;
    Seed(GetPath().GetProgramFolder(), u"LABELS.SDB", target);
    DWORD a = GetFileAttributesW(target);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(target, a & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

CString CQVApp::GetAutocorrFilename(int language)
{
    if (language == 0)
        language = GetCurSpelling();
    const char16_t* code = language >= 1 && language <= 20 ? kAutocorrCodes[language] : kAutocorrCodes[0];
    return CString(u"AUTOCORR.") + code;
}

CString CQVApp::GetAutocorrPathname(int language) { return ProfileFile(GetAutocorrFilename(language)); }

BOOL CQVApp::SerializeAutoCorrectArr(BOOL bLoad, int language)
{
    const CString name = GetAutocorrFilename(language);
    const CString path = GetAutocorrPathname(language);
    if (path.IsEmpty())
        return FALSE; // no profile folder: the list is neither read nor kept
    Seed(GetPath().GetProgramFolder(), name, path);
    // A store goes to a temporary file that replaces the old one only once it is complete, so
    // a failed store keeps the list that was there.
    const CString target = bLoad ? path : path + u".tmp";
    try {
        BOOL ok = FALSE;
        {
            CFile file(target, bLoad ? (CFile::modeRead | CFile::shareDenyWrite)
                                     : (CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive));
            CArchive ar(&file, bLoad ? CArchive::load : CArchive::store);
            ok = seams::Get().serializeAutoCorrect(ar);
            ar.Close();
            file.Close();
        }
        if (!bLoad && (!ok || !MoveFileExW(target, path, MOVEFILE_REPLACE_EXISTING))) {
            DeleteFileW(target);
            return 0;
        }
        return ok;
    } catch (CException* e) {
        e->Delete();
        if (!bLoad)
            DeleteFileW(target);
        return 0;
    }
}

BOOL CQVApp::LoadAutoCorrArr()
{
    if (!m_bAutoCorrLoaded) {
        SerializeAutoCorrectArr(TRUE, 0);
        m_bAutoCorrLoaded = TRUE;
    }
    return TRUE;
}

BOOL CQVApp::OnSpellingChange(int, int newLanguage)
{
    seams::Get().clearAutoCorrect();
    return SerializeAutoCorrectArr(TRUE, newLanguage);
}

CString CQVApp::GetPendingSaveDir()
{
    CString folder = m_strPendingSaveDir;
    m_strPendingSaveDir.Empty();
    return folder;
}

// ---- recent lists ----

void CQVApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    CWinApp::AddToRecentFileList(lpszPathName);
    if (!lpszPathName || !*lpszPathName)
        return;
    m_pRecentFiles->Add(lpszPathName);
    CString path = lpszPathName;
    int slash = path.ReverseFind(u'\\');
    int other = path.ReverseFind(u'/');
    if (other > slash)
        slash = other;
    if (slash >= 0)
        m_pRecentFolders->Add(path.Left(slash + 1));
}

namespace {

CQVRecentFileList* Resized(CQVRecentFileList* old, int count)
{
    auto* list = new CQVRecentFileList(old->m_nStart, old->m_strSectionName, old->m_strEntryFormat, count,
                                       old->m_nMaxDisplayLength);
    list->m_strPopupCaption = old->m_strPopupCaption;
    int n = 0;
    for (int i = 0; i < old->m_nSize && n < count && !old->m_arrNames[i].IsEmpty(); ++i)
        list->m_arrNames[n++] = old->m_arrNames[i];
    delete old;
    return list;
}

} // namespace

void CQVApp::SetNumRecentFilesAndDirs(int count)
{
    const int clamped = count < 0 ? 0 : (count > 15 ? 15 : count);
    m_pRecentFiles = Resized(m_pRecentFiles, clamped);
    m_pRecentFolders = Resized(m_pRecentFolders, clamped);
    if (m_pRecentFileList) {
        // MFC's own list takes the same size.
        auto* own = new CRecentFileList(m_pRecentFileList->m_nStart, m_pRecentFileList->m_strSectionName,
                                        m_pRecentFileList->m_strEntryFormat, clamped,
                                        m_pRecentFileList->m_nMaxDisplayLength);
        int n = 0;
        for (int i = 0; i < m_pRecentFileList->m_nSize && n < clamped && !m_pRecentFileList->m_arrNames[i].IsEmpty(); ++i)
            own->m_arrNames[n++] = m_pRecentFileList->m_arrNames[i];
        delete m_pRecentFileList;
        m_pRecentFileList = own;
    }
    WriteProfileInt(u"", u"NumRecentFilesAndDirs", count);
}

BOOL CQVApp::OnOpenRecentFile(UINT nID)
{
    int index = int(nID) - 45167;
    if (index < 0 || index >= m_pRecentFiles->GetSize())
        AfxThrowInvalidArgException();
    CString path = (*m_pRecentFiles)[index];
    // A document-macro entry is tested by its document.
    CString file = path;
    CString macro;
    ParseDocMacroStr(file, macro);
    if (GetFileAttributesW(file) == INVALID_FILE_ATTRIBUTES) {
        CString text;
        text.LoadString(23488);
        AfxMessageBox(path + u"\n" + text, MB_OK);
        m_pRecentFiles->Remove(index);
        return 1;
    }
    OpenDocumentFile(path);
    return 1;
}

BOOL CQVApp::OnOpenRecentFolder(UINT nID)
{
    int index = int(nID) - 45053;
    if (index < 0 || index >= m_pRecentFolders->GetSize())
        AfxThrowInvalidArgException();
    CString folder = (*m_pRecentFolders)[index];
    if (SetCurrentDirectoryW(folder)) {
        OpenFolder(folder);
        return 1;
    }
    CString text;
    text.LoadString(23489);
    AfxMessageBox(folder + u"\n" + text, MB_OK);
    m_pRecentFolders->Remove(index);
    return 1;
}

void CQVApp::ResetRecentList(CQVRecentFileList* list)
{
    if (!list)
        return;
    for (int i = list->GetSize() - 1; i >= 0; --i)
        list->m_arrNames[i].Empty();
    list->WriteList();
    OnRecentListChanged(list);
}

void CQVApp::ResetRecentFileList()
{
    ResetRecentList(m_pRecentFiles);
    if (m_pRecentFileList) {
        for (int i = m_pRecentFileList->GetSize() - 1; i >= 0; --i)
            m_pRecentFileList->Remove(i);
        m_pRecentFileList->WriteList();
    }
}

void CQVApp::ResetRecentFolderList() { ResetRecentList(m_pRecentFolders); }

void CQVApp::OnRecentListChanged(CQVRecentFileList* list)
{
    if (!m_pMainWnd || !m_pMainWnd->m_hWnd)
        return;
    QVRecentListNotice notice{list == m_pRecentFiles ? 1 : (list == m_pRecentFolders ? 2 : 0), list};
    if (notice.kind)
        m_pMainWnd->SendMessage(WM_QV_RECENTLISTCHANGED, 0, LPARAM(&notice));
}

void CQVApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (pCmdUI && pCmdUI->m_pMenu)
        m_pRecentFiles->UpdateMenu(pCmdUI->m_pMenu, 45167, int(GetProfileInt(u"", u"NumRecentFilesAndDirs", 10)));
}

void CQVApp::OnUpdateRecentDirMenu(CCmdUI* pCmdUI)
{
    if (pCmdUI && pCmdUI->m_pMenu)
        m_pRecentFolders->UpdateMenu(pCmdUI->m_pMenu, 45053, int(GetProfileInt(u"", u"NumRecentFilesAndDirs", 10)));
}

void CQVApp::OnUpdateRecentDirMenuItems(CCmdUI* pCmdUI)
{
    if (pCmdUI)
        pCmdUI->Enable(int(pCmdUI->m_nID) - 45053 < m_pRecentFolders->GetFilledCount());
}

void CQVApp::EnableMenuItem(CCmdUI* pCmdUI, BOOL bEnable)
{
    if (pCmdUI && pCmdUI->m_pMenu)
        ::EnableMenuItem(pCmdUI->m_pMenu->m_hMenu, pCmdUI->m_nIndex, MF_BYPOSITION | (bEnable ? MF_ENABLED : MF_GRAYED));
    else if (pCmdUI)
        pCmdUI->Enable(bEnable);
}
