// The macro menu manager (CMacroMenuMgr): the quick-macro popup, the keyboard shortcuts of global
// macros and the command ids of macro toolbar buttons. One per process.
//
// Command ids: 256 + position for a toolbar button of a global macro without shortcut,
// 45201 + position for an item of the quick-macro popup, 45301 + n for the n-th global macro
// that has a shortcut.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "platform/com/ObjIdl.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"
#include "platform/user/UserResource.h"

#include <vector>

class CArchive;
class CFrameWnd;
class CMenu;

// One global macro with its (temporary or actual) command and its shortcut, if any.
struct CMacroAccelData {
    CString name;      // unique name among all global macros
    UINT command = 0;  // 256 + position until converted, then 45301 + n for macros with a key
    int fVirt = 0;     // FVIRTKEY, FSHIFT, FCONTROL, FALT; 0 without shortcut
    int key = 0;       // 0 without shortcut
};

class CMacroMenuMgr {
public:
    static constexpr UINT kFirstButton = 256, kLastButton = 356;
    static constexpr UINT kFirstQuick = 45201, kLastQuick = 45300;
    static constexpr UINT kFirstAccel = 45301, kLastAccel = 45400;
    static constexpr int kMaxQuickItems = 100;
    // The quick-macro popup's "more" item: outside the macro ranges, so it runs no macro.
    static constexpr UINT kMoreQuickMacros = 45401;

    // One persistent macro shortcut.
    struct CAccelerator {
        int fVirt = 0;
        int key = 0;
        CMFMacroAddress address;
    };

    CMacroMenuMgr();
    ~CMacroMenuMgr();
    CMacroMenuMgr(const CMacroMenuMgr&) = delete;
    CMacroMenuMgr& operator=(const CMacroMenuMgr&) = delete;

    // Inserts the popup of the active document's and the global quick macros at position; a
    // menu without quick macros is left alone. 1.
    int AddQuickMacroPopupMenu(CMenu& menu, int position);
    // Runs the quick macro of command id once; 0 when the id is beyond the last popup's list.
    int ExecuteMacro(UINT id);

    // Fills the data of every global macro (stale shortcuts dropped first).
    const std::vector<CMacroAccelData>& GetMacroAccelData();
    int GetMacroAccelData(CMacroAccelData*& data, int& count);
    int ReleaseMacroAccelData();
    // Gives every macro with a key its actual command; call once after each GetMacroAccelData.
    int ConvertToActualIDCOMMANDS();
    // 0 for an entry without key, else its actual command; a position outside the data throws.
    UINT GetActualID(int position) const;

    int SaveAccelerators(CArchive& ar);
    int ReadAccelerators(CArchive& ar);
    HRESULT WriteAccelerators(IStorage* pStorage);
    HRESULT ReadAccelerators(IStorage* pStorage);

    int AddMacroAccelsInTable(CFrameWnd* pFrame);
    int RemoveMacroAccelsFromTable(CFrameWnd* pFrame);

    // The shortcut of command id: runs its macro once when still valid (1); 0 otherwise.
    int OnAccelerator(UINT id);
    int ExecuteAccelerator(DWORD fVirt, int key);

    // The position of the data entry with this command (-1 when none); the data stays filled
    // unless bRelease.
    int IndexInArrAllMacrosFromCommandID(UINT id, int bRelease);
    int GetMacroAccelDataFromCommandID(UINT id, CMacroAccelData& out);
    int GetMacroNameFromCommandID(UINT id, CString& name);
    // 0 when no entry has the command or it has no key; else text in " (" ")" when bDecorate. 1.
    int GetMacroShortcutFromCommandID(UINT id, CString& text, int bDecorate);

    // What toolbar button id runs now: the names of the data entries with that command.
    std::vector<CMFMacroAddress> MacrosOfCommand(UINT id);

    const std::vector<CAccelerator>& GetAccelerators() const { return m_accels; }
    // Before the global modules go: the records would point at them.
    void ClearAccelerators() { m_accels.clear(); }
    // For the customize page: sets or clears (key 0) the shortcut of a global macro.
    void SetAccelerator(const CMFMacroAddress& address, int fVirt, int key);
    // The same for the data entry at position (while the data is filled); false outside it.
    bool SetEntryAccelerator(int position, int fVirt, int key);
    // The shortcuts of all global macros that have one, with their actual commands.
    std::vector<ACCEL> MacroShortcutEntries();
    // Whether the command is one of the macro ranges (buttons or shortcuts).
    static bool IsMacroCommand(UINT cmd);
    int GetQuickCount() const { return int(m_quick.GetSize()); }

private:
    void Empty_TemporaryArrays();
    void Fill_m_arrAllMacros();
    void From_m_arrAllMacros_To_m_arrAccelerators();
    void Empty_m_arrAccelerators() { m_accels.clear(); }
    int IsMacroAccelerated(const CMFMacroAddress* pAddress, CAccelerator& out) const;
    int IsMacroAccelerated(DWORD fVirt, int key, CAccelerator& out) const;
    int DeleteOldMacroAddres();
    void RebuildMainFrameTable();

    CQVArray m_quick{TRUE};
    CStringArray m_quickNames;
    std::vector<CAccelerator> m_accels;
    std::vector<CMacroAccelData> m_data;
    CQVArray m_all{TRUE};
    CStringArray m_allNames;
    bool m_bRebuilding = false;
};

// The process-wide manager.
CMacroMenuMgr& GetDefaultMacroMenuMgr();
