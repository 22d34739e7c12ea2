/*
 * Stores character formats with the text ranges they apply to and moves them to and from an
 * archive. The array owns each run through a unique_ptr, so copying an array makes new runs and
 * the two arrays share nothing. Its Serialize writes a count and then calls each run's own
 * Serialize directly, so no class tags stand between the runs.
 */
#include "libs/qvcore/autocorrect/RangeFormats.h"

#include "platform/mfc/Archive.h"

#include <cstring>

IMPLEMENT_SERIAL(RANGEFORMAT, CObject, 1)
IMPLEMENT_SERIAL(CRRngFrmtArr, CObject, 1)

RANGEFORMAT::RANGEFORMAT() : m_range{-1, 0}
{
    std::memset(&m_format, 0, sizeof m_format);
    m_format.dwMask = 0xFFFFFFFF;
}

RANGEFORMAT::RANGEFORMAT(const CHARRANGE& range, const CHARFORMATW& format) : m_range(range), m_format(format) {}

// CObject does not allow copying, so the base is built fresh and just the two members are copied.
RANGEFORMAT::RANGEFORMAT(const RANGEFORMAT& other) : CObject(), m_range(other.m_range), m_format(other.m_format) {}

RANGEFORMAT& RANGEFORMAT::operator=(const RANGEFORMAT& other)
{
    m_range = other.m_range;
    m_format = other.m_format;
    return *this;
}

void RANGEFORMAT::Serialize(CArchive& ar)
{
    // The fields are written one by one and must add up to this size: six 4-byte values make 24,
    // two bytes make 26, 32 face name units make 90, and the padding word makes 92. With the range
    // before it, a run takes 100 bytes.
    static_assert(sizeof(CHARFORMATW) == 92);
    CHARFORMATW& f = m_format;
    if (ar.IsStoring()) {
        ar << int(m_range.cpMin) << int(m_range.cpMax);
        ar << UINT(f.cbSize) << UINT(f.dwMask) << UINT(f.dwEffects) << int(f.yHeight) << int(f.yOffset)
           << UINT(f.crTextColor) << BYTE(f.bCharSet) << BYTE(f.bPitchAndFamily);
        for (WCHAR c : f.szFaceName)
            ar << char16_t(c);
        ar << WORD(0); // the record's padding to a multiple of four
    } else {
        int cpMin = 0, cpMax = 0, height = 0, offset = 0;
        UINT size = 0, mask = 0, effects = 0, color = 0;
        BYTE charSet = 0, pitch = 0;
        ar >> cpMin >> cpMax >> size >> mask >> effects >> height >> offset >> color >> charSet >> pitch;
        // Everything is read into locals first, so an archive exception midway leaves this run as
        // it was.
        CHARFORMATW read{};
        for (WCHAR& c : read.szFaceName) {
            char16_t unit = 0;
            ar >> unit;
            c = unit;
        }
        WORD padding = 0;
        ar >> padding;
        read.cbSize = size;
        read.dwMask = mask;
        read.dwEffects = effects;
        read.yHeight = height;
        read.yOffset = offset;
        read.crTextColor = color;
        read.bCharSet = charSet;
        read.bPitchAndFamily = pitch;
        m_range = CHARRANGE{cpMin, cpMax};
        f = read;
    }
}

CRRngFrmtArr::CRRngFrmtArr(const CRRngFrmtArr& other) : CObject()
{
    for (const auto& run : other.m_runs)
        AddRngFormat(*run);
}

CRRngFrmtArr& CRRngFrmtArr::operator=(const CRRngFrmtArr& other)
{
    // Without this check, assigning an array to itself would delete the runs before they are
    // copied.
    if (this != &other) {
        DeleteAll();
        for (const auto& run : other.m_runs)
            AddRngFormat(*run);
    }
    return *this;
}

int CRRngFrmtArr::AddRngFormat(const CHARRANGE& range, const CHARFORMATW& format)
{
    m_runs.push_back(std::make_unique<RANGEFORMAT>(range, format));
    return GetCount() - 1;
}

int CRRngFrmtArr::AddRngFormat(const RANGEFORMAT& format) { return AddRngFormat(format.m_range, format.m_format); }

RANGEFORMAT CRRngFrmtArr::GetFormat(int i) const
{
    const RANGEFORMAT* run = GetFormatConstRef(i);
    return run ? *run : RANGEFORMAT();
}

RANGEFORMAT* CRRngFrmtArr::GetFormatRef(int i) { return i >= 0 && i < GetCount() ? m_runs[size_t(i)].get() : nullptr; }

const RANGEFORMAT* CRRngFrmtArr::GetFormatConstRef(int i) const
{
    return i >= 0 && i < GetCount() ? m_runs[size_t(i)].get() : nullptr;
}

void CRRngFrmtArr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << UINT(GetCount());
        for (const auto& run : m_runs)
            run->Serialize(ar);
        return;
    }
    UINT count = 0;
    ar >> count;
    // One run at a time: a count larger than the data ends with the archive's end-of-file
    // exception instead of a large allocation.
    for (UINT i = 0; i < count; ++i) {
        // The run joins the list after it is read in full, so a read that fails partway leaves
        // only whole runs behind.
        RANGEFORMAT run;
        run.Serialize(ar);
        AddRngFormat(run);
    }
}
