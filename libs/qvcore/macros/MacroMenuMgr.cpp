/*
 * Keeps the shortcuts of global macros as records and translates between these records, command
 * ids and the accelerator tables of frames. A shortcut's command is 45301 plus its record's place
 * in m_accels, so dropping or reordering records changes what later commands run. m_all and m_data
 * are working data: filled from the macro manager, matched with the records, renumbered by a
 * conversion that also rebuilds m_accels in their order, then released. The quick-macro popup has
 * a list of its own, replaced when the next popup is built. Records are saved to an archive or to
 * a stream of a compound file.
 */
#include "libs/qvcore/macros/MacroMenuMgr.h"

#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/OleDoc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Menu.h"
#include "platform/user/UserResource.h"
#include "platform/win/WinError.h"

#include <algorithm>

namespace {

const char16_t kAccelStream[] = u"MacroAcceleratorsStream";
// Used for creating and for opening: compound files accept a stream inside a storage only with
// exclusive sharing.
constexpr DWORD kStreamMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;


std::vector<ACCEL> TableEntries(HACCEL table)
{
    std::vector<ACCEL> entries;
    if (table == nullptr)
        return entries;
    // With a null buffer the call returns the number of entries, which sizes the vector for the
    // second call.
    int count = CopyAcceleratorTable(table, nullptr, 0);
    if (count > 0) {
        entries.resize(size_t(count));
        CopyAcceleratorTable(table, entries.data(), count);
    }
    return entries;
}

// Makes entries the frame's table; false (table unchanged) when it cannot be made.
bool ReplaceTable(CFrameWnd* pFrame, std::vector<ACCEL>& entries)
{
    // The new table is made before the old one is destroyed, so a failure leaves the frame's
    // shortcuts working. An empty list is no failure: the frame then ends up with a null table.
    HACCEL table = entries.empty() ? nullptr : CreateAcceleratorTable(entries.data(), int(entries.size()));
    if (!entries.empty() && table == nullptr)
        return false;
    // The frame's old handle dies here, so a copy of it kept elsewhere becomes invalid.
    if (pFrame->m_hAccelTable != nullptr)
        DestroyAcceleratorTable(pFrame->m_hAccelTable);
    pFrame->m_hAccelTable = table;
    return true;
}

// Whether the address's module is still one the macro manager lists (checked by identity, so a
// module that is gone is never touched) and still has the macro.
bool IsLiveAddress(const CMFMacroAddress& address)
{
    CMFMacroMgr* manager = CMFMacroMgr::GetTheMFMacroMgr();
    for (int i = 0; i < manager->GetCollectionCount(); ++i) {
        CMFMacroModuleCollection* collection = manager->GetCollectionByIndex(i);
        // The module pointer is only compared until a collection claims it; the call through it
        // comes after that.
        if (collection && collection->IsOwnModule(address.GetModule()))
            return address.GetModule()->IsOwnMacro(address.GetMacro()) != 0;
    }
    return false;
}

} // namespace

bool CMacroMenuMgr::IsMacroCommand(UINT cmd)
{
    // Both ends count: 256 to 356 and 45301 to 45400. Items of the quick-macro popup (45201 to
    // 45300) give false.
    return (cmd >= kFirstButton && cmd <= kLastButton) || (cmd >= kFirstAccel && cmd <= kLastAccel);
}

CMacroMenuMgr& GetDefaultMacroMenuMgr()
{
    // Built on the first call and kept until the process ends, so its records can outlast the
    // modules they point to unless they are cleared in time.
    static CMacroMenuMgr manager;
    return manager;
}

CMacroMenuMgr::CMacroMenuMgr() = default;
CMacroMenuMgr::~CMacroMenuMgr() = default;

// ---- quick macros ----

int CMacroMenuMgr::AddQuickMacroPopupMenu(CMenu& menu, int position)
{
    // The old list goes even when no popup follows, so ids of an earlier popup are from now on
    // looked up in the new list.
    m_quick.DeleteAll();
    m_quickNames.RemoveAll();
    CMFBaseDocForMacros* active = nullptr;
    if (CQVDoc* doc = GetCurDoc())
        active = doc->GetMacroPart();
    CMFMacroMgr::GetTheMFMacroMgr()->GetMacros(m_quick, active, 1, 1);
    // The names run parallel to the addresses: m_quickNames[i] belongs to m_quick[i].
    CMFMacroAddress::AddressToUniqueName(m_quick, m_quickNames);
    if (m_quick.GetSize() == 0)
        return 1;
    CMenu popup;
    popup.CreatePopupMenu();
    // A hundred items use up 45201 to 45300; the next id, 45301, is already the first shortcut.
    // m_quick itself still holds the macros beyond the hundredth.
    const int items = std::min<int>(int(m_quick.GetSize()), kMaxQuickItems);
    for (int i = 0; i < items; ++i)
        popup.AppendMenu(MF_STRING | MF_ENABLED, kFirstQuick + UINT(i), m_quickNames[i] + u"\t");
    if (m_quick.GetSize() > kMaxQuickItems) {
        // A command of its own: sharing the first shortcut's id would run that macro.
        CString more;
        more.LoadString(23478);
        popup.AppendMenu(MF_STRING | MF_ENABLED, kMoreQuickMacros, more);
    }
    // Detach gives the popup's handle to the menu; otherwise the local CMenu would destroy it on
    // return.
    CString title;
    title.LoadString(23463);
    ::InsertMenuW(menu.GetSafeHmenu(), UINT(position), MF_BYPOSITION | MF_POPUP, UINT_PTR(popup.Detach()), title);
    return 1;
}

int CMacroMenuMgr::ExecuteMacro(UINT id)
{
    // Tested before the subtraction, which is unsigned: 45200 - 45201 would wrap to a huge
    // position.
    if (id < kFirstQuick)
        return 0;
    const UINT position = id - kFirstQuick;
    // The list can be longer than the popup. With 120 quick macros, id 45301 gives position 100
    // and is refused although the list has such an element.
    if (position > 99 || position >= UINT(m_quick.GetSize()))
        return 0;
    // The popup may be older than a document or macro that has gone since.
    const auto* address = static_cast<CMFMacroAddress*>(m_quick[INT_PTR(position)]);
    return IsLiveAddress(*address) ? address->ExecuteOnce() : 0;
}

// ---- the data of all global macros ----

void CMacroMenuMgr::Empty_TemporaryArrays()
{
    m_data.clear();
    m_all.DeleteAll();
    m_allNames.RemoveAll();
}

void CMacroMenuMgr::Fill_m_arrAllMacros()
{
    // m_all, m_allNames and m_data share their positions. The shortcuts come from m_accels, so
    // this has to run before the conversion empties that list.
    m_all.DeleteAll();
    CMFMacroMgr::GetTheMFMacroMgr()->GetMacros(m_all, nullptr, 0, 1);
    CMFMacroAddress::AddressToUniqueName(m_all, m_allNames);
    m_data.clear();
    for (INT_PTR i = 0; i < m_all.GetSize(); ++i) {
        CMacroAccelData entry;
        entry.name = m_allNames[i];
        // A temporary command from which the conversion gets the position back: entry 3 has 259,
        // and 259 - 256 is 3 again.
        entry.command = kFirstButton + UINT(i);
        CAccelerator record;
        if (IsMacroAccelerated(static_cast<CMFMacroAddress*>(m_all[i]), record)) {
            entry.fVirt = record.fVirt;
            entry.key = record.key;
        }
        m_data.push_back(entry);
    }
}

void CMacroMenuMgr::From_m_arrAllMacros_To_m_arrAccelerators()
{
    // From here until the loop ends the shortcuts exist only in m_data. Calling this with empty
    // data would therefore erase them all, and a record whose macro is not in m_all is dropped.
    // Changes made to the keys in m_data take effect here.
    Empty_m_arrAccelerators();
    // With keys on the first and third of three macros, the commands become 45301, 257 and 45302,
    // and m_accels holds two records in that same order.
    UINT next = kFirstAccel;
    for (auto& entry : m_data) {
        if (entry.key == 0)
            continue;
        // An entry converted before has at least 45301, which gives position 45045 or more,
        // normally far past the end of m_all. A second conversion of the same data would skip it
        // after its record was cleared, so fill again before converting again.
        const INT_PTR position = INT_PTR(entry.command - kFirstButton);
        if (entry.command < kFirstButton || position >= m_all.GetSize())
            continue; // already converted
        m_accels.push_back({entry.fVirt, entry.key, *static_cast<CMFMacroAddress*>(m_all[position])});
        entry.command = next++;
    }
}

const std::vector<CMacroAccelData>& CMacroMenuMgr::GetMacroAccelData()
{
    // Comes first because it may rebuild the main frame's table, which converts the data; the fill
    // after it puts the temporary commands back.
    DeleteOldMacroAddres();
    Fill_m_arrAllMacros();
    return m_data;
}

int CMacroMenuMgr::GetMacroAccelData(CMacroAccelData*& data, int& count)
{
    GetMacroAccelData();
    // The caller gets a writable pointer into m_data itself, good until the next fill or release.
    data = m_data.empty() ? nullptr : m_data.data();
    count = int(m_data.size());
    return 1;
}

int CMacroMenuMgr::ReleaseMacroAccelData()
{
    Empty_TemporaryArrays();
    return 1;
}

int CMacroMenuMgr::ConvertToActualIDCOMMANDS()
{
    From_m_arrAllMacros_To_m_arrAccelerators();
    return 1;
}

UINT CMacroMenuMgr::GetActualID(int position) const
{
    if (position < 0 || size_t(position) >= m_data.size())
        AfxThrowInvalidArgException();
    if (m_data[size_t(position)].key == 0)
        return 0;
    // Counts the keyed entries in front, which gives the number the conversion would assign
    // without changing anything. With keys at positions 0 and 2, position 2 has one before it and
    // gets 45302.
    UINT keyed = 0;
    for (int i = 0; i < position; ++i)
        if (m_data[size_t(i)].key != 0)
            ++keyed;
    return kFirstAccel + keyed;
}

int CMacroMenuMgr::IsMacroAccelerated(const CMFMacroAddress* pAddress, CAccelerator& out) const
{
    // A null address matches nothing. Without a match the output is reset, so no earlier shortcut
    // stays in it.
    for (const auto& record : m_accels)
        if (pAddress && record.address == *pAddress) {
            out = record;
            return 1;
        }
    out = CAccelerator();
    return 0;
}

int CMacroMenuMgr::IsMacroAccelerated(DWORD fVirt, int key, CAccelerator& out) const
{
    // The flags must be equal as a whole, and when two records share a shortcut the first one
    // wins.
    for (const auto& record : m_accels)
        if (DWORD(record.fVirt) == fVirt && record.key == key) {
            out = record;
            return 1;
        }
    out = CAccelerator();
    return 0;
}

int CMacroMenuMgr::DeleteOldMacroAddres()
{
    const size_t before = m_accels.size();
    // The order of the remaining records is kept but their places move up: when the second of
    // three goes, the third changes from 45303 to 45302.
    m_accels.erase(std::remove_if(m_accels.begin(), m_accels.end(),
                                  [](const CAccelerator& r) { return !r.address.IsValidGlobalMacroAddress(); }),
                   m_accels.end());
    if (m_accels.size() != before)
        RebuildMainFrameTable();
    return 1;
}

// The records behind a dropped one answer to lower commands from now on, so the main frame's
// table is made again at once; a table built before would run the wrong macros.
void CMacroMenuMgr::RebuildMainFrameTable()
{
    // A nested call returns at once, since the outer one is still working on the shared arrays.
    if (m_bRebuilding)
        return;
    auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    if (frame == nullptr || frame->m_hAccelTable == nullptr)
        return;
    m_bRebuilding = true;
    std::vector<ACCEL> kept;
    for (const ACCEL& a : TableEntries(frame->m_hAccelTable))
        if (!IsMacroCommand(a.cmd))
            kept.push_back(a);
    // Data that a caller had filled is refilled and stays; data that was empty is emptied again at
    // the end.
    const bool hadData = !m_data.empty();
    // The two steps are called directly because GetMacroAccelData would enter DeleteOldMacroAddres
    // again.
    Fill_m_arrAllMacros();
    From_m_arrAllMacros_To_m_arrAccelerators();
    for (const auto& entry : m_data)
        kept.push_back(ACCEL{BYTE(entry.fVirt), WORD(entry.key), WORD(entry.command)});
    ReplaceTable(frame, kept);
    if (!hadData)
        Empty_TemporaryArrays();
    m_bRebuilding = false;
}

// ---- frame tables ----

int CMacroMenuMgr::AddMacroAccelsInTable(CFrameWnd* pFrame)
{
    if (pFrame == nullptr)
        return 0;
    // Appends m_data as it stands, so it must be filled and converted first, or the table gets
    // temporary commands. Entries already present stay and duplicates are not looked for.
    std::vector<ACCEL> entries = TableEntries(pFrame->m_hAccelTable);
    for (const auto& entry : m_data)
        entries.push_back(ACCEL{BYTE(entry.fVirt), WORD(entry.key), WORD(entry.command)});
    return ReplaceTable(pFrame, entries) ? 1 : 0;
}

int CMacroMenuMgr::RemoveMacroAccelsFromTable(CFrameWnd* pFrame)
{
    DeleteOldMacroAddres();
    if (pFrame == nullptr || m_data.empty())
        return 0;
    std::vector<ACCEL> kept;
    for (const ACCEL& a : TableEntries(pFrame->m_hAccelTable)) {
        // Entries are recognised by command alone, so m_data must still hold the commands they
        // were added with. After a release there is nothing to compare and the method returns 0.
        const bool ours =
            std::any_of(m_data.begin(), m_data.end(), [&](const CMacroAccelData& d) { return d.command == a.cmd; });
        if (!ours)
            kept.push_back(a);
    }
    return ReplaceTable(pFrame, kept) ? 1 : 0;
}

// ---- running ----

int CMacroMenuMgr::OnAccelerator(UINT id)
{
    if (id < kFirstAccel || id > kLastAccel)
        return 0;
    // The command is the place in m_accels: 45303 means the third record.
    const size_t position = id - kFirstAccel;
    if (position >= m_accels.size())
        return 0;
    if (m_accels[position].address.IsValidGlobalMacroAddress()) {
        CMFMacroAddress address = m_accels[position].address; // running may change the list
        address.ExecuteOnce();
        return 1;
    }
    // The macro is gone: its record is dropped and the key press runs nothing.
    DeleteOldMacroAddres();
    return 0;
}

int CMacroMenuMgr::ExecuteAccelerator(DWORD fVirt, int key)
{
    // A copy of the record, so the macro may change the list while it runs.
    CAccelerator record;
    if (!IsMacroAccelerated(fVirt, key, record))
        return 0;
    if (record.address.IsValidGlobalMacroAddress()) {
        record.address.ExecuteOnce();
        return 1;
    }
    DeleteOldMacroAddres();
    return 0;
}

int CMacroMenuMgr::IndexInArrAllMacrosFromCommandID(UINT id, int bRelease)
{
    // The data is filled and converted afresh, so m_accels is rebuilt as well. A macro with a key
    // is then found under its 45301 + n and no longer under 256 + position.
    GetMacroAccelData();
    ConvertToActualIDCOMMANDS();
    int found = -1;
    for (size_t i = 0; i < m_data.size(); ++i)
        if (m_data[i].command == id) {
            found = int(i);
            break;
        }
    if (bRelease)
        ReleaseMacroAccelData();
    return found;
}

int CMacroMenuMgr::GetMacroAccelDataFromCommandID(UINT id, CMacroAccelData& out)
{
    // The data stays filled so that the entry can be copied, and is released afterwards in either
    // case, even if a caller had filled it before.
    int index = IndexInArrAllMacrosFromCommandID(id, 0);
    if (index >= 0)
        out = m_data[size_t(index)];
    ReleaseMacroAccelData();
    return index >= 0 ? 1 : 0;
}

int CMacroMenuMgr::GetMacroNameFromCommandID(UINT id, CString& name)
{
    CMacroAccelData entry;
    if (!GetMacroAccelDataFromCommandID(id, entry))
        return 0;
    name = entry.name;
    return 1;
}

int CMacroMenuMgr::GetMacroShortcutFromCommandID(UINT id, CString& text, int bDecorate)
{
    CMacroAccelData entry;
    // Key 1 counts as no shortcut here, just like key 0.
    if (!GetMacroAccelDataFromCommandID(id, entry) || entry.key == 0 || entry.key == 1)
        return 0;
    if (bDecorate)
        text = u" (" + text + u")";
    return 1;
}

std::vector<CMFMacroAddress> CMacroMenuMgr::MacrosOfCommand(UINT id)
{
    // Holds copies of the addresses, which remain usable after m_all is emptied below.
    std::vector<CMFMacroAddress> macros;
    GetMacroAccelData();
    ConvertToActualIDCOMMANDS();
    for (size_t i = 0; i < m_data.size(); ++i)
        if (m_data[i].command == id)
            macros.push_back(*static_cast<CMFMacroAddress*>(m_all[INT_PTR(i)]));
    ReleaseMacroAccelData();
    return macros;
}

void CMacroMenuMgr::SetAccelerator(const CMFMacroAddress& address, int fVirt, int key)
{
    auto it = std::find_if(m_accels.begin(), m_accels.end(),
                           [&](const CAccelerator& r) { return r.address == address; });
    // Neither clearing nor setting touches a frame's table; one built earlier keeps its old
    // commands until it is made again.
    if (key == 0) {
        if (it != m_accels.end())
            m_accels.erase(it);
        return;
    }
    if (it != m_accels.end()) {
        it->fVirt = fVirt;
        it->key = key;
    } else {
        // A new record goes to the end, so its command is provisional: the next conversion puts
        // the records in the order of m_all.
        m_accels.push_back({fVirt, key, address});
    }
}

bool CMacroMenuMgr::SetEntryAccelerator(int position, int fVirt, int key)
{
    if (position < 0 || position >= m_all.GetSize())
        return false;
    SetAccelerator(*static_cast<CMFMacroAddress*>(m_all[position]), fVirt, key);
    // m_data must change too, because a later conversion rebuilds m_accels from it and would bring
    // the old shortcut back.
    if (size_t(position) < m_data.size()) {
        m_data[size_t(position)].fVirt = fVirt;
        m_data[size_t(position)].key = key;
    }
    return true;
}

std::vector<ACCEL> CMacroMenuMgr::MacroShortcutEntries()
{
    std::vector<ACCEL> entries;
    GetMacroAccelData();
    // Converting also puts m_accels in the same order, so OnAccelerator finds the right macro for
    // the commands returned here.
    ConvertToActualIDCOMMANDS();
    for (const auto& entry : m_data)
        if (entry.key != 0)
            entries.push_back(ACCEL{BYTE(entry.fVirt), WORD(entry.key), WORD(entry.command)});
    ReleaseMacroAccelData();
    return entries;
}

// ---- records ----

int CMacroMenuMgr::SaveAccelerators(CArchive& ar)
{
    if (!ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // The count, then flags, key and address per record; ReadAccelerators relies on this same
    // order.
    ar << UINT(m_accels.size());
    for (const auto& record : m_accels) {
        ar << UINT(record.fVirt) << UINT(record.key);
        record.address.Write(ar);
    }
    return 1;
}

int CMacroMenuMgr::ReadAccelerators(CArchive& ar)
{
    if (!ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    UINT count = 0;
    ar >> count;
    // Cleared once the count has been read, so a failure there keeps the old records. A failure
    // later leaves those read so far.
    m_accels.clear();
    // Each record costs at least its three numbers: a count beyond what is left fails at the
    // end of the data instead of growing the list first.
    for (UINT i = 0; i < count; ++i) {
        UINT fVirt = 0, key = 0;
        ar >> fVirt >> key;
        CAccelerator record;
        record.fVirt = int(fVirt);
        record.key = int(key);
        // A record whose address is refused is left out and reading goes on, so the list may be
        // shorter than the count.
        if (record.address.Read(ar))
            m_accels.push_back(record);
    }
    return 1;
}

HRESULT CMacroMenuMgr::WriteAccelerators(IStorage* pStorage)
{
    if (pStorage == nullptr)
        return E_POINTER;
    // The result is ignored, since at a first save there is no such stream.
    pStorage->DestroyElement(kAccelStream);
    IStream* stream = nullptr;
    HRESULT hr = pStorage->CreateStream(kAccelStream, kStreamMode | STGM_CREATE, 0, 0, &stream);
    if (FAILED(hr))
        return hr;
    COleStreamFile file(stream);
    try {
        CArchive ar(&file, CArchive::store, 4096);
        SaveAccelerators(ar);
        // Closing flushes the archive's buffer into the stream; a commit before that could miss
        // the last records.
        ar.Close();
        stream->Commit(STGC_OVERWRITE);
        return S_OK;
    } catch (CException* e) {
        e->Delete();
    }
    return STG_E_UNKNOWN;
}

HRESULT CMacroMenuMgr::ReadAccelerators(IStorage* pStorage)
{
    if (pStorage == nullptr)
        return E_POINTER;
    IStream* stream = nullptr;
    HRESULT hr = pStorage->OpenStream(kAccelStream, nullptr, kStreamMode, 0, &stream);
    // A storage without the stream is no error: the current records stay, and S_FALSE also passes
    // a SUCCEEDED test.
    if (hr == STG_E_FILENOTFOUND)
        return S_FALSE;
    if (FAILED(hr))
        return hr;
    COleStreamFile file(stream);
    try {
        CArchive ar(&file, CArchive::load, 4096);
        ReadAccelerators(ar);
        return S_OK;
    } catch (CException* e) {
        // The exception becomes an error code, but records read before it remain in m_accels.
        e->Delete();
    }
    return STG_E_UNKNOWN;
}
