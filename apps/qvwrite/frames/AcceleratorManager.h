// The keyboard shortcuts of a toolbar-framework frame: per command its accelerators, built in
// or defined by the user. Gives the display text of a command's shortcut and keeps the
// user-defined ones in the registry as the binary value "Keyboard" (an archived array of DWORDs:
// a header (groups << 16 | 0xFFFF), per command (count << 16 | command), per accelerator
// ((0x200 | modifiers) << 16 | key)).
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/Map.h"
#include "platform/win/Registry.h"

#include <span>

class CWinApp;

class CXAccelsOb : public CObject {
public:
    CXAccelsOb(WORD modifiers, WORD key, int builtIn) : m_wModifiers(modifiers), m_wKey(key), m_bBuiltIn(builtIn) {}
    WORD m_wModifiers; // FSHIFT 0x04, FCONTROL 0x08, FALT 0x10
    WORD m_wKey;       // a virtual-key code
    int m_bBuiltIn;    // 1: from the program's tables
};

class CXAccelCmdOb {
public:
    explicit CXAccelCmdOb(WORD command) : m_wCommand(command) {}
    ~CXAccelCmdOb();
    CXAccelCmdOb(const CXAccelCmdOb&) = delete;
    CXAccelCmdOb& operator=(const CXAccelCmdOb&) = delete;
    // Takes the accelerator.
    void Add(CXAccelsOb* accel) { m_accels.Add(accel); }

    WORD m_wCommand;
    CArray<CXAccelsOb*, CXAccelsOb*> m_accels;
};

// One registry key opened for writing; it is created when missing, so that shortcuts are not
// lost for want of it.
class CXAccelRegistry : public CObject {
public:
    CXAccelRegistry() = default;
    ~CXAccelRegistry() override;
    BOOL Open(HKEY parent, LPCWSTR path);
    // The object archived into memory (first block 4096 bytes, growing by 16) as a binary value.
    BOOL WriteObject(LPCWSTR valueName, CObject& object);
    void Close();

    HKEY m_hKey = nullptr;
    LONG m_lResult = 0;
    DWORD m_dwType = 0;
    DWORD m_dwSize = 0;
    CString m_strPath;
};

class CXAcceleratorManager : public CObject {
public:
    using CommandMap = CMap<DWORD, DWORD, CXAccelCmdOb*, CXAccelCmdOb*>;

    CXAcceleratorManager();
    ~CXAcceleratorManager() override;
    CXAcceleratorManager(const CXAcceleratorManager&) = delete;
    CXAcceleratorManager& operator=(const CXAcceleratorManager&) = delete;

    void Reset();
    void SetRegistryKey(HKEY root, LPCWSTR path);
    // "Software\<registry key>\<profile name>\Settings" under HKEY_CURRENT_USER.
    void SetDefaultRegistryKey(CWinApp* app);
    // The last accelerator of the command as text ("Ctrl+Shift+F5"); FALSE for a command
    // without an entry.
    BOOL GetShortcutText(UINT command, CString& text) const;
    // The user-defined accelerators as "Keyboard"; TRUE when the value was set.
    BOOL Write();
    // The user-defined accelerators of a "Keyboard" value, added to the command map. FALSE for
    // a damaged value, which changes nothing.
    BOOL ReadKeyboard(std::span<const BYTE> value);
    // The same from the registry; FALSE when there is no value or it is damaged.
    BOOL Read();
    // The array Write stores (without its archive count).
    void BuildKeyboardArray(CDWordArray& out) const;

    CommandMap m_mapAccelTable;
    CommandMap m_mapAccelTableSaved;
    HKEY m_hRegRoot = HKEY_CURRENT_USER;
    CString m_strRegKey;
    int m_bModified = 0;
};

// The display name of a virtual key, empty for a key without one.
CString XAccelKeyName(WORD key);
