/*
 * Keeps the accelerators of each command, turns them into display text and moves the user-defined
 * ones to and from the registry. On saving, the command map is flattened into an array of DWORDs,
 * archived into memory and written as one binary value; reading checks and unpacks those bytes and
 * adds the accelerators to the map. The manager owns its command objects and each command owns its
 * accelerators. The registry key must be set before reading, and before destruction if changes are
 * to be saved then.
 */
#include "apps/qvwrite/frames/AcceleratorManager.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/WinError.h"

#include <vector>

namespace {

struct KeyName {
    WORD key;
    const char16_t* name;
};

// Searched in order: the first record with the key wins.
constexpr KeyName kKeyNames[] = {
    {0x10, u"SHIFT"}, {0x11, u"CONTROL"}, {0x12, u"MENU"}, {0x03, u"Break"}, {0x13, u"Pause"}, {0x1B, u"Escape"},
    {0x08, u"BackSpace"}, {0x09, u"Tab"}, {0x0D, u"Enter"}, {0x20, u"Space"}, {0x25, u"Left"}, {0x27, u"Right"},
    {0x26, u"Up"}, {0x28, u"Down"}, {0x0C, u"5Num"}, {0x21, u"PageUp"}, {0x22, u"PageDown"}, {0x24, u"Home"},
    {0x23, u"End"}, {0x2D, u"Insert"}, {0x2E, u"Delete"}, {0x30, u"0"}, {0x31, u"1"}, {0x32, u"2"}, {0x33, u"3"},
    {0x34, u"4"}, {0x35, u"5"}, {0x36, u"6"}, {0x37, u"7"}, {0x38, u"8"}, {0x39, u"9"}, {0x41, u"A"}, {0x42, u"B"},
    {0x43, u"C"}, {0x44, u"D"}, {0x45, u"E"}, {0x46, u"F"}, {0x47, u"G"}, {0x48, u"H"}, {0x49, u"I"}, {0x4A, u"J"},
    {0x4B, u"K"}, {0x4C, u"L"}, {0x4D, u"M"}, {0x4E, u"N"}, {0x4F, u"O"}, {0x50, u"P"}, {0x51, u"Q"}, {0x52, u"R"},
    {0x53, u"S"}, {0x54, u"T"}, {0x55, u"U"}, {0x56, u"V"}, {0x57, u"W"}, {0x58, u"X"}, {0x59, u"Y"}, {0x5A, u"Z"},
    {0xBB, u"Equals"}, {0xBC, u"Comma"}, {0xBD, u"Hyphen"}, {0xBE, u"FullStop"}, {0xBF, u"Slash"}, {0xDE, u"Quote"},
    {0xC0, u"BackQuote"}, {0xDC, u"BackSlash"}, {0xBA, u"SemiColon"}, {0xDB, u"OpenBracket"},
    {0xDD, u"CloseBracket"}, {0x6B, u"Add"}, {0x6D, u"Subtract"}, {0x6A, u"Multiply"}, {0x6F, u"Divide"},
    {0x70, u"F1"}, {0x71, u"F2"}, {0x72, u"F3"}, {0x73, u"F4"}, {0x74, u"F5"}, {0x75, u"F6"}, {0x76, u"F7"},
    {0x77, u"F8"}, {0x78, u"F9"}, {0x79, u"F10"}, {0x7A, u"F11"}, {0x7B, u"F12"}, {0x7C, u"F13"}, {0x7D, u"F14"},
    {0x7E, u"F15"}, {0x7F, u"F16"}, {0x80, u"F17"}, {0x81, u"F18"}, {0x82, u"F19"}, {0x83, u"F20"}, {0x84, u"F21"},
    {0x85, u"F22"}, {0x86, u"F23"}, {0x87, u"F24"}, {0x6C, u"SEPARATOR"}, {0x6E, u"DECIMAL"}, {0x60, u"NUMPAD0"},
    {0x61, u"NUMPAD1"}, {0x62, u"NUMPAD2"}, {0x63, u"NUMPAD3"}, {0x64, u"NUMPAD4"}, {0x65, u"NUMPAD5"},
    {0x66, u"NUMPAD6"}, {0x67, u"NUMPAD7"}, {0x68, u"NUMPAD8"}, {0x69, u"NUMPAD9"}, {0x2A, u"PRINT"},
    {0x5B, u"VK_LWIN"}, {0x5C, u"VK_RWIN"}, {0x5D, u"VK_APPS"}, {0x29, u"VK_SELECT"}, {0x2B, u"EXECUTE"},
    {0x2C, u"SNAPSHOT"}, {0x2F, u"VK_HELP"}, {0xF6, u"VK_ATTN"}, {0xF7, u"VK_CRSEL"}, {0xF8, u"VK_EXSEL"},
    {0xF9, u"VK_EREOF"}, {0xFA, u"VK_PLAY"}, {0xFB, u"VK_ZOOM"}, {0xFC, u"VK_NONAME"}, {0xFD, u"VK_PA1"},
    {0xFE, u"VK_OEM_CLEAR"}, {0x14, u"CAPITAL"}, {0x90, u"NUMLOCK"}, {0x91, u"VK_SCROLL"}, {0x01, u"VK_LBUTTON"},
    {0x02, u"VK_RBUTTON"}, {0x04, u"VK_MBUTTON"},
};
// Stops the build if an entry is added or lost by accident; change the number along with the
// table.
static_assert(std::size(kKeyNames) == 131);

constexpr WORD kFShift = 0x04, kFControl = 0x08, kFAlt = 0x10;
// Lies above the three modifier bits, so it can share the high word with them.
constexpr DWORD kUserMark = 0x200;

// Puts the value together byte by byte, so the source needs no alignment; each byte is widened
// before its shift so that the top one cannot run into a sign bit.
uint32_t Le32(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

void DeleteAll(CXAcceleratorManager::CommandMap& map)
{
    POSITION pos = map.GetStartPosition();
    while (pos) {
        DWORD key = 0;
        CXAccelCmdOb* cmd = nullptr;
        // Moves pos on before the object is deleted. The map still holds the dead pointers until
        // RemoveAll, so nothing may look them up in between.
        map.GetNextAssoc(pos, key, cmd);
        delete cmd;
    }
    map.RemoveAll();
}

} // namespace

CString XAccelKeyName(WORD key)
{
    for (const KeyName& k : kKeyNames)
        if (k.key == key)
            return CString(k.name);
    return CString();
}

CXAccelCmdOb::~CXAccelCmdOb()
{
    for (CXAccelsOb* a : m_accels)
        delete a;
}

// ---- CXAccelRegistry ----

CXAccelRegistry::~CXAccelRegistry() { Close(); }

BOOL CXAccelRegistry::Open(HKEY parent, LPCWSTR path)
{
    Close();
    m_strPath = path;
    m_dwType = 0;
    m_dwSize = 0;
    m_lResult = RegCreateKeyExW(parent, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_hKey, nullptr);
    // A null handle is what makes WriteObject refuse and Close do nothing after a failed open.
    if (m_lResult != ERROR_SUCCESS)
        m_hKey = nullptr;
    return m_lResult == ERROR_SUCCESS;
}

BOOL CXAccelRegistry::WriteObject(LPCWSTR valueName, CObject& object)
{
    if (!m_hKey)
        return FALSE;
    CMemFile file(16);
    {
        CArchive ar(&file, CArchive::store, 4096);
        object.Serialize(ar);
        // Closing flushes the archive's buffer into the file; before that, GetLength could miss
        // the last bytes. The file position is then at the end, hence the seek before reading
        // back.
        ar.Close();
    }
    const UINT size = UINT(file.GetLength());
    std::vector<BYTE> bytes(size);
    file.SeekToBegin();
    file.Read(bytes.data(), size);
    m_dwType = REG_BINARY;
    m_dwSize = size;
    m_lResult = RegSetValueExW(m_hKey, valueName, 0, REG_BINARY, bytes.data(), size);
    return m_lResult == ERROR_SUCCESS;
}

void CXAccelRegistry::Close()
{
    if (m_hKey) {
        RegCloseKey(m_hKey);
        m_hKey = nullptr;
    }
}

// ---- CXAcceleratorManager ----

CXAcceleratorManager::CXAcceleratorManager() { Reset(); }

CXAcceleratorManager::~CXAcceleratorManager()
{
    // Saving must come before the maps are emptied, because Write builds its array from
    // m_mapAccelTable. The two maps must not share command objects, as each one deletes its own.
    if (m_bModified && !m_strRegKey.IsEmpty() && !Write())
        ::MessageBoxW(nullptr, u"CXAcceleratorManager::~CXAcceleratorManager\nError in CXAcceleratorManager::Write...",
                      nullptr, MB_OK);
    DeleteAll(m_mapAccelTable);
    DeleteAll(m_mapAccelTableSaved);
}

// Leaves the command maps alone. The empty key path also turns off Read and the save on
// destruction.
void CXAcceleratorManager::Reset()
{
    m_hRegRoot = HKEY_CURRENT_USER;
    m_strRegKey.Empty();
    m_bModified = 0;
}

void CXAcceleratorManager::SetRegistryKey(HKEY root, LPCWSTR path)
{
    m_hRegRoot = root;
    m_strRegKey = path ? path : u"";
}

void CXAcceleratorManager::SetDefaultRegistryKey(CWinApp* app)
{
    m_hRegRoot = HKEY_CURRENT_USER;
    CString key = app && app->m_pszRegistryKey ? app->m_pszRegistryKey : u"";
    CString profile = app && app->m_pszProfileName ? app->m_pszProfileName : u"";
    m_strRegKey = u"Software\\" + key + u"\\" + profile + u"\\Settings";
}

// An entry with no accelerators, or whose last one has key 0, gives TRUE with empty text; only a
// missing entry gives FALSE. Modifiers always appear in the order Ctrl, Alt, Shift: modifiers 0x0C
// with key 0x74 has bits 0x08 and 0x04 set and reads "Ctrl+Shift+F5".
BOOL CXAcceleratorManager::GetShortcutText(UINT command, CString& text) const
{
    text.Empty();
    CXAccelCmdOb* cmd = nullptr;
    if (!m_mapAccelTable.Lookup(DWORD(command), cmd) || !cmd)
        return FALSE;
    if (cmd->m_accels.GetSize() == 0)
        return TRUE;
    const CXAccelsOb* last = cmd->m_accels[cmd->m_accels.GetSize() - 1];
    if (last->m_wKey == 0)
        return TRUE;
    for (auto [flag, name] : {std::pair{kFControl, u"Ctrl"}, std::pair{kFAlt, u"Alt"}, std::pair{kFShift, u"Shift"}})
        if (last->m_wModifiers & flag) {
            text += name;
            text += u"+";
        }
    text += XAccelKeyName(last->m_wKey);
    return TRUE;
}

void CXAcceleratorManager::BuildKeyboardArray(CDWordArray& out) const
{
    out.RemoveAll();
    // Holds the header's place; the number of groups is known only after the loop, which skips
    // commands without user accelerators.
    out.Add(0xFFFF);
    DWORD groups = 0;
    POSITION pos = m_mapAccelTable.GetStartPosition();
    while (pos) {
        DWORD key = 0;
        CXAccelCmdOb* cmd = nullptr;
        m_mapAccelTable.GetNextAssoc(pos, key, cmd);
        if (!cmd)
            continue;
        std::vector<DWORD> user;
        for (const CXAccelsOb* a : cmd->m_accels)
            if (!a->m_bBuiltIn)
                user.push_back(((kUserMark | a->m_wModifiers) << 16) | a->m_wKey);
        if (user.empty())
            continue;
        // For example, command 0x8001 with Ctrl+F5 as its one user accelerator gives 0x00018001
        // and then 0x02080074, and the header becomes 0x0001FFFF.
        out.Add((DWORD(user.size()) << 16) | (cmd->m_wCommand & 0xFFFF));
        for (DWORD d : user)
            out.Add(d);
        ++groups;
    }
    out[0] = (groups << 16) | 0xFFFF;
}

BOOL CXAcceleratorManager::Write()
{
    CDWordArray array;
    BuildKeyboardArray(array);
    CXAccelRegistry reg;
    if (!reg.Open(m_hRegRoot, m_strRegKey))
        return FALSE;
    // With no user accelerators the array is just the header 0x0000FFFF. It is still written, so
    // that shortcuts stored earlier do not come back.
    const BOOL ok = reg.WriteObject(u"Keyboard", array);
    reg.Close();
    return ok;
}

BOOL CXAcceleratorManager::ReadKeyboard(std::span<const BYTE> value)
{
    // The archive's count: 16 bits, or 0xFFFF and 32 bits.
    size_t at = 0;
    if (value.size() < 2)
        return FALSE;
    uint64_t count = uint64_t(value[0]) | uint64_t(value[1]) << 8;
    at = 2;
    if (count == 0xFFFF) {
        if (value.size() < 6)
            return FALSE;
        count = Le32(value.data() + 2);
        at = 6;
    }
    // The count includes the header, so 0 is invalid. Dividing the bytes left avoids multiplying a
    // count taken from the data: 14 bytes with a 2-byte count leave room for 3 words.
    if (count == 0 || count > (value.size() - at) / 4)
        return FALSE;
    auto word = [&](size_t i) { return Le32(value.data() + at + 4 * i); };
    const DWORD header = word(0);
    if ((header & 0xFFFF) != 0xFFFF)
        return FALSE;
    // Everything is checked before anything is added.
    struct Group {
        WORD command;
        std::vector<std::pair<WORD, WORD>> accels;
    };
    std::vector<Group> groups;
    size_t i = 1;
    for (DWORD g = 0; g < (header >> 16); ++g) {
        if (i >= count)
            return FALSE;
        const DWORD head = word(i++);
        Group group{WORD(head & 0xFFFF), {}};
        const DWORD n = head >> 16;
        // i is at most count here, so the subtraction cannot wrap, and the loop below needs no
        // check of its own.
        if (n > count - i)
            return FALSE;
        for (DWORD k = 0; k < n; ++k) {
            const DWORD a = word(i++);
            const WORD high = WORD(a >> 16);
            if ((high & kUserMark) == 0)
                return FALSE; // only user accelerators are stored
            group.accels.emplace_back(WORD(high & (kFShift | kFControl | kFAlt)), WORD(a & 0xFFFF));
        }
        groups.push_back(std::move(group));
    }
    // Words left over after the last group mean that the header and the contents disagree.
    if (i != count)
        return FALSE;
    // New accelerators go after those a command already has, so GetShortcutText, which shows the
    // last, prefers the user's. They are marked as not built in, so the next Write stores them
    // again.
    for (const Group& g : groups) {
        CXAccelCmdOb* cmd = nullptr;
        if (!m_mapAccelTable.Lookup(g.command, cmd) || !cmd) {
            cmd = new CXAccelCmdOb(g.command);
            m_mapAccelTable.SetAt(g.command, cmd);
        }
        for (const auto& [mods, key] : g.accels)
            cmd->Add(new CXAccelsOb(mods, key, 0));
    }
    return TRUE;
}

BOOL CXAcceleratorManager::Read()
{
    HKEY key = nullptr;
    if (m_strRegKey.IsEmpty() || RegOpenKeyExW(m_hRegRoot, m_strRegKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, size = 0;
    BOOL ok = FALSE;
    // The first query gets only type and size, and anything over 1 MiB is refused before memory is
    // set aside. The second sets size to the bytes actually read, which is the length passed on.
    if (RegQueryValueExW(key, u"Keyboard", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY &&
        size <= 1u << 20) {
        std::vector<BYTE> bytes(size);
        if (RegQueryValueExW(key, u"Keyboard", nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS)
            ok = ReadKeyboard(std::span<const BYTE>(bytes.data(), size));
    }
    RegCloseKey(key);
    return ok;
}
