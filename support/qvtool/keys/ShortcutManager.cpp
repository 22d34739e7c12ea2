#include "support/qvtool/keys/ShortcutManager.h"

#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/win/Resource.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/look/ResourceManager.h"

namespace {

constexpr DWORD kMagic = 0x43535651; // "QVSC"
constexpr WORD kVersion = 1;
constexpr BYTE kKnownFlags = FVIRTKEY | FNOINVERT | FSHIFT | FCONTROL | FALT;
constexpr char16_t kEntry[] = u"Shortcuts";

CString KeyName(const ACCEL& a)
{
    if (!(a.fVirt & FVIRTKEY))
        return CString(char16_t(a.key));
    WORD vk = a.key;
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return CString(char16_t(vk));
    if (vk >= VK_F1 && vk <= VK_F1 + 23) {
        CString s;
        s.Format(u"F%d", vk - VK_F1 + 1);
        return s;
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        CString s;
        s.Format(u"Num %d", vk - VK_NUMPAD0);
        return s;
    }
    struct Name {
        WORD vk;
        const char16_t* name;
    };
    static const Name names[] = {
        {VK_BACK, u"Backspace"}, {VK_TAB, u"Tab"},     {VK_RETURN, u"Enter"},    {VK_ESCAPE, u"Esc"},
        {VK_SPACE, u"Space"},    {VK_PRIOR, u"PgUp"},  {VK_NEXT, u"PgDn"},       {VK_END, u"End"},
        {VK_HOME, u"Home"},      {VK_LEFT, u"Left"},   {VK_UP, u"Up"},           {VK_RIGHT, u"Right"},
        {VK_DOWN, u"Down"},      {VK_INSERT, u"Ins"},  {VK_DELETE, u"Del"},      {VK_ADD, u"Num +"},
        {VK_SUBTRACT, u"Num -"}, {VK_MULTIPLY, u"Num *"}, {VK_DIVIDE, u"Num /"}, {VK_DECIMAL, u"Num Del"},
        {0xBB, u"="},            {0xBD, u"-"},         {0xBC, u","},             {0xBE, u"."},
    };
    for (const Name& n : names)
        if (n.vk == vk)
            return n.name;
    CString s;
    s.Format(u"0x%02X", vk);
    return s;
}

} // namespace

CXTPShortcutManager::CXTPShortcutManager(CXTPCommandBars* pCommandBars) : m_pCommandBars(pCommandBars) {}

CXTPShortcutManager::~CXTPShortcutManager()
{
    if (m_hAccel != nullptr)
        ::DestroyAcceleratorTable(m_hAccel);
}

void CXTPShortcutManager::Rebuild()
{
    if (m_hAccel != nullptr)
        ::DestroyAcceleratorTable(m_hAccel);
    m_hAccel = nullptr;
    // The frame's own table would run shortcuts the user removed: the manager replaces it.
    CFrameWnd* site = m_pCommandBars != nullptr ? m_pCommandBars->GetSite() : nullptr;
    if (site != nullptr && site->m_hAccelTable != nullptr) {
        ::DestroyAcceleratorTable(site->m_hAccelTable);
        site->m_hAccelTable = nullptr;
    }
}

BOOL CXTPShortcutManager::SetAccelerators(UINT nIDAccel)
{
    HMODULE h = XTPResourceManager()->FindResourceHandle(MAKEINTRESOURCEW(nIDAccel), RT_ACCELERATOR);
    HACCEL table = ::LoadAcceleratorsW(h, MAKEINTRESOURCEW(nIDAccel));
    if (table == nullptr)
        return FALSE;
    int count = ::CopyAcceleratorTableW(table, nullptr, 0);
    std::vector<ACCEL> accels(size_t(count > 0 ? count : 0));
    if (count > 0)
        ::CopyAcceleratorTableW(table, accels.data(), count);
    ::DestroyAcceleratorTable(table);
    m_default = accels;
    m_accels = std::move(accels);
    Rebuild();
    return TRUE;
}

void CXTPShortcutManager::UpdateAcellTable(LPACCEL lpAccel, int nSize)
{
    if (nSize < 0 || (nSize > 0 && lpAccel == nullptr))
        return;
    m_accels.assign(lpAccel, lpAccel + nSize);
    Rebuild();
}

void CXTPShortcutManager::UpdateAcellTable(CXTPShortcutManagerAccel* lpAccel, int nSize) { UpdateAcellTable(static_cast<LPACCEL>(lpAccel), nSize); }

void CXTPShortcutManager::Reset()
{
    m_accels = m_default;
    Rebuild();
}

HACCEL CXTPShortcutManager::GetDefaultAccelerator() const
{
    if (m_hAccel == nullptr && !m_accels.empty())
        m_hAccel = ::CreateAcceleratorTableW(const_cast<LPACCEL>(m_accels.data()), int(m_accels.size()));
    return m_hAccel;
}

std::vector<BYTE> CXTPShortcutManager::SaveBytes() const
{
    std::vector<BYTE> out;
    auto u16 = [&](WORD v) {
        out.push_back(BYTE(v));
        out.push_back(BYTE(v >> 8));
    };
    u16(WORD(kMagic));
    u16(WORD(kMagic >> 16));
    u16(kVersion);
    u16(WORD(m_accels.size()));
    for (const ACCEL& a : m_accels) {
        out.push_back(a.fVirt);
        u16(a.key);
        u16(a.cmd);
    }
    return out;
}

BOOL CXTPShortcutManager::LoadBytes(const BYTE* data, size_t size)
{
    if (data == nullptr || size < 8)
        return FALSE;
    auto u16 = [&](size_t at) { return WORD(data[at] | (data[at + 1] << 8)); };
    DWORD magic = u16(0) | (DWORD(u16(2)) << 16);
    WORD count = u16(6);
    if (magic != kMagic || u16(4) != kVersion || size - 8 != size_t(count) * 5)
        return FALSE;
    std::vector<ACCEL> accels(count);
    for (WORD i = 0; i < count; ++i) {
        size_t at = 8 + size_t(i) * 5;
        accels[i].fVirt = data[at];
        accels[i].key = u16(at + 1);
        accels[i].cmd = u16(at + 3);
        if ((accels[i].fVirt & ~kKnownFlags) != 0 || accels[i].key == 0)
            return FALSE;
    }
    m_accels = std::move(accels);
    Rebuild();
    return TRUE;
}

void CXTPShortcutManager::SaveShortcuts(LPCTSTR lpszProfileName) const
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || lpszProfileName == nullptr || lpszProfileName[0] == 0)
        return;
    std::vector<BYTE> bytes = SaveBytes();
    profile->WriteProfileBinary(lpszProfileName, kEntry, bytes.data(), UINT(bytes.size()));
}

BOOL CXTPShortcutManager::LoadShortcuts(LPCTSTR lpszProfileName)
{
    qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (profile == nullptr || lpszProfileName == nullptr || lpszProfileName[0] == 0)
        return FALSE;
    BYTE* data = nullptr;
    UINT size = 0;
    if (!profile->GetProfileBinary(lpszProfileName, kEntry, &data, &size))
        return FALSE;
    BOOL ok = LoadBytes(data, size);
    delete[] data;
    return ok;
}

BOOL CXTPShortcutManager::TranslateAccelerator(MSG* pMsg)
{
    CFrameWnd* site = m_pCommandBars != nullptr ? m_pCommandBars->GetSite() : nullptr;
    HACCEL table = GetDefaultAccelerator();
    if (pMsg == nullptr || site == nullptr || site->m_hWnd == nullptr || table == nullptr)
        return FALSE;
    return ::TranslateAcceleratorW(site->m_hWnd, table, pMsg) != 0;
}

BOOL CXTPShortcutManager::FindDefaultAccelerator(UINT nCmd, CString& strShortcut) const
{
    for (const ACCEL& a : m_accels) {
        if (a.cmd == nCmd) {
            strShortcut = Format(a);
            return TRUE;
        }
    }
    strShortcut.Empty();
    return FALSE;
}

CString CXTPShortcutManager::Format(const ACCEL& accel)
{
    CString s;
    if (accel.fVirt & FCONTROL)
        s += u"Ctrl+";
    if (accel.fVirt & FSHIFT)
        s += u"Shift+";
    if (accel.fVirt & FALT)
        s += u"Alt+";
    return s + KeyName(accel);
}

CXTPShortcutManager::CKeyAssign::CKeyAssign() = default;

void CXTPShortcutManager::CKeyAssign::ResetKey()
{
    m_accel = ACCEL{};
    m_bDefined = FALSE;
    if (m_hWnd != nullptr)
        SetWindowText(u"");
}

void CXTPShortcutManager::CKeyAssign::SetKey(UINT vk)
{
    m_accel.fVirt = BYTE(FVIRTKEY | (::GetKeyState(VK_CONTROL) < 0 ? FCONTROL : 0) |
                         (::GetKeyState(VK_SHIFT) < 0 ? FSHIFT : 0) | (::GetKeyState(VK_MENU) < 0 ? FALT : 0));
    m_accel.key = WORD(vk);
    m_bDefined = TRUE;
    if (m_hWnd != nullptr)
        SetWindowText(Format(m_accel).GetString());
}

BOOL CXTPShortcutManager::CKeyAssign::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->hwnd == m_hWnd && (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)) {
        UINT vk = UINT(pMsg->wParam);
        if (vk != VK_CONTROL && vk != VK_SHIFT && vk != VK_MENU)
            SetKey(vk);
        return TRUE;
    }
    return CEdit::PreTranslateMessage(pMsg);
}
