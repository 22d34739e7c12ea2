#include "apps/qvcalc/model/clipboard/OleDataSource.h"

#include "apps/qvcalc/model/sheet/Table.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/GlobalMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// The sources alive in the process (user-interface thread only), so that a sheet going away
// can hand each of its sources the texts it would have made later.
std::vector<CSOleDataSource*>& LiveSources()
{
    static std::vector<CSOleDataSource*> sources;
    return sources;
}

// The bytes into the given block when it is large enough, else into a new one of their size.
bool PutGlobal(const std::vector<BYTE>& bytes, HGLOBAL* phGlobal)
{
    HGLOBAL target = *phGlobal;
    if (target) {
        if (GlobalSize(target) < bytes.size())
            return false;
    } else {
        target = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE, bytes.size());
        if (!target)
            return false;
    }
    if (void* p = GlobalLock(target)) {
        if (!bytes.empty())
            std::memcpy(p, bytes.data(), bytes.size());
        GlobalUnlock(target);
    }
    *phGlobal = target;
    return true;
}

} // namespace

CSOleDataSource::CSOleDataSource(CSTable* sheet, std::vector<BYTE> native) : m_sheet(sheet), m_native(std::move(native))
{
    LiveSources().push_back(this);
}

CSOleDataSource::~CSOleDataSource()
{
    std::erase(LiveSources(), this);
}

std::vector<BYTE> CSOleDataSource::MakeText(CSTable& sheet, const std::vector<BYTE>& native, bool tab)
{
    CMemFile out(4096);
    try {
        CMemFile in(const_cast<BYTE*>(native.data()), UINT(native.size()));
        CArchive source(&in, CArchive::load);
        CArchive target(&out, CArchive::store);
        CSCellTransfer t;
        t.clipboardFormat = tab ? 13 : CSTable::CommaClipboardFormat();
        tab ? sheet.ExportTabText(source, target, t) : sheet.ExportCommaText(source, target, t);
        target.Close();
    } catch (CException* e) {
        e->Delete();
        return std::vector<BYTE>(tab ? 2 : 1, 0);
    }
    std::vector<BYTE> bytes(size_t(out.GetLength()));
    out.SeekToBegin();
    if (!bytes.empty())
        out.Read(bytes.data(), UINT(bytes.size()));
    // Nothing written leaves no terminator; the consumer still gets an empty text.
    if (bytes.empty())
        bytes.assign(tab ? 2 : 1, 0);
    return bytes;
}

void CSOleDataSource::ReleaseSheet(const CSTable* sheet)
{
    if (!sheet)
        return;
    for (CSOleDataSource* source : LiveSources()) {
        if (source->m_sheet != sheet)
            continue;
        CSTable& kept = *source->m_sheet;
        source->m_sheet = nullptr;
        for (const bool tab : {true, false}) {
            const std::vector<BYTE> text = MakeText(kept, source->m_native, tab);
            HGLOBAL h = nullptr;
            if (PutGlobal(text, &h))
                source->CacheGlobalData(CLIPFORMAT(tab ? 13 : CSTable::CommaClipboardFormat()), h);
        }
    }
}

BOOL CSOleDataSource::OnRenderGlobalData(LPFORMATETC lpFormatEtc, HGLOBAL* phGlobal)
{
    if (!lpFormatEtc || !phGlobal)
        return FALSE;
    const UINT format = lpFormatEtc->cfFormat;
    if (format == CSTable::NativeClipboardFormat())
        return PutGlobal(m_native, phGlobal);
    if (!m_sheet || (format != 13 && format != CSTable::CommaClipboardFormat()))
        return FALSE;
    return PutGlobal(MakeText(*m_sheet, m_native, format == 13), phGlobal);
}
