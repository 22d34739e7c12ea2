/*
 * Holds a document's descriptive fields in memory and moves them to and from two OLE property-set
 * streams in its root storage. Saving turns the fields into typed properties by id, serializes the
 * sections to bytes and writes one stream per set; loading parses the bytes, finds the section by
 * its format id and copies out the properties that have the expected type. The user's own
 * properties are kept in a list and travel as a second section of the document summary stream.
 * Edit time is counted between calls, so StartEditTimeCount must run before AddCountToEditTime has
 * any effect. The statistics are a snapshot: InitStatistic fills the list that GetNextStat then
 * walks.
 */
#include "support/qvshare/summary/SummInfo.h"

#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Resource.h"
#include "support/qvshare/summary/PropertySet.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

constexpr char16_t kSummaryStream[] = u"\x0005" u"SummaryInformation";
// The literal is split after the escape because a hex escape takes every hex digit that follows:
// joined, \x0005D would swallow the D of "Document" and give the single character 0x5D.
constexpr char16_t kDocSummaryStream[] = u"\x0005" u"DocumentSummaryInformation";
// Checked against the size the storage reports before a buffer is allocated, so a damaged size
// cannot ask for a huge one; it also keeps the size within the ULONG that Read takes.
constexpr size_t kMaxStream = 16 * 1024 * 1024;
// FILETIME ticks are 100 ns, 10,000,000 to the second. The edit time is stored in a FILETIME
// property as a duration, not a date, so one minute is 600,000,000 ticks.
constexpr ULONGLONG kTicksPerMinute = 60ULL * 10000000ULL;
constexpr DWORD kCfEnhMetafile = 14;

// Summary information ids.
enum : DWORD {
    // These ids are part of the stored format: changing one would make existing documents lose
    // that field and give other programs the wrong one.
    PIDSI_TITLE = 2, PIDSI_SUBJECT = 3, PIDSI_AUTHOR = 4, PIDSI_KEYWORDS = 5, PIDSI_COMMENTS = 6,
    PIDSI_TEMPLATE = 7, PIDSI_LASTAUTHOR = 8, PIDSI_REVNUMBER = 9, PIDSI_EDITTIME = 10, PIDSI_LASTPRINTED = 11,
    PIDSI_CREATE_DTM = 12, PIDSI_LASTSAVE_DTM = 13, PIDSI_PAGECOUNT = 14, PIDSI_WORDCOUNT = 15, PIDSI_CHARCOUNT = 16,
    PIDSI_THUMBNAIL = 17, PIDSI_APPNAME = 18, PIDSI_DOC_SECURITY = 19,
};
// Document summary information ids.
enum : DWORD {
    PIDDSI_CATEGORY = 2, PIDDSI_PRESFORMAT = 3, PIDDSI_BYTECOUNT = 4, PIDDSI_LINECOUNT = 5, PIDDSI_PARCOUNT = 6,
    PIDDSI_SLIDECOUNT = 7, PIDDSI_NOTECOUNT = 8, PIDDSI_HIDDENCOUNT = 9, PIDDSI_MMCLIPCOUNT = 10, PIDDSI_MANAGER = 14,
    PIDDSI_COMPANY = 15,
};

// Milliseconds on the steady clock, which setting the system time does not move. The added 1 keeps
// the result from being 0, the value that means "not counting" in m_editStart.
ULONGLONG NowTicks()
{
    using namespace std::chrono;
    return ULONGLONG(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()) + 1;
}

FILETIME Now()
{
    FILETIME ft{};
    ::GetSystemTimeAsFileTime(&ft);
    return ft;
}

// OLE dates count days from 1899-12-30, FILETIME ticks from 1601-01-01 (109,205 days before).
constexpr double kOleEpochDays = 109205.0;
// 86,400 seconds of 10,000,000 ticks each.
constexpr double kTicksPerDay = 864000000000.0;

// Puts the two halves into one 64-bit count, so times can be divided and tested for 0, which here
// means "not set"; AsFileTime splits it again.
ULONGLONG AsNumber(const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }
FILETIME AsFileTime(ULONGLONG v) { return FILETIME{DWORD(v), DWORD(v >> 32)}; }

// Returns the whole stream, or no bytes with a failure code in hr. The caller relies on hr to tell
// a stream that is absent (STG_E_FILENOTFOUND from OpenStream) from one that is there but cannot
// be read.
std::vector<BYTE> ReadStream(IStorage* storage, const char16_t* name, HRESULT& hr)
{
    IStream* stream = nullptr;
    hr = storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
    if (FAILED(hr) || stream == nullptr)
        return {};
    STATSTG st{};
    std::vector<BYTE> bytes;
    // STATFLAG_NONAME leaves out the stream's name, which would otherwise be allocated for the
    // caller to free.
    if (SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME)) && st.cbSize.QuadPart <= kMaxStream) {
        bytes.resize(size_t(st.cbSize.QuadPart));
        ULONG read = 0;
        // A short read counts as a failure too, since the parser would otherwise see zero bytes at
        // the end as if they were data.
        if (FAILED(stream->Read(bytes.data(), ULONG(bytes.size()), &read)) || read != bytes.size()) {
            hr = STG_E_READFAULT;
            bytes.clear();
        }
    } else {
        hr = STG_E_DOCFILECORRUPT;
    }
    stream->Release();
    return bytes;
}

BOOL WriteStream(IStorage* storage, const char16_t* name, const std::vector<BYTE>& bytes)
{
    IStream* stream = nullptr;
    // STGM_CREATE replaces a stream of the same name, so nothing of a longer earlier one remains
    // behind the new bytes.
    if (FAILED(storage->CreateStream(name, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream)) ||
        stream == nullptr)
        return FALSE;
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    stream->Release();
    return SUCCEEDED(hr) && written == bytes.size();
}

// Null when the id is absent or its value has another type, so a property of an unexpected type is
// treated as missing. The pointer is into s and lives no longer than it.
const qvshare::PropValue* Find(const qvshare::PropSection& s, DWORD id, WORD type)
{
    auto it = s.props.find(id);
    if (it == s.props.end())
        return nullptr;
    // Counts may come as VT_I2 or VT_I4.
    if (it->second.type == type || (type == QV_VT_I4 && it->second.type == QV_VT_I2))
        return &it->second;
    return nullptr;
}

// Like TakeCount and TakeTime, leaves the field as it was when the property is missing; loading
// therefore merges into the current values and does not reset them.
void TakeText(const qvshare::PropSection& s, DWORD id, CString& field)
{
    if (const qvshare::PropValue* v = Find(s, id, QV_VT_LPSTR))
        field = CString(v->text.c_str(), int(v->text.size()));
}

void TakeCount(const qvshare::PropSection& s, DWORD id, DWORD& field)
{
    if (const qvshare::PropValue* v = Find(s, id, QV_VT_I4))
        field = DWORD(v->number);
}

void TakeTime(const qvshare::PropSection& s, DWORD id, FILETIME& field)
{
    if (const qvshare::PropValue* v = Find(s, id, QV_VT_FILETIME))
        field = AsFileTime(v->filetime);
}

// The first section with that format id, or null. It points into r, so r must outlive its use.
const qvshare::PropSection* SectionOf(const qvshare::PropSetResult& r, const GUID& fmtid)
{
    for (const auto& s : r.sections)
        if (s.fmtid == fmtid)
            return &s;
    return nullptr;
}

// With a buffer size of 0, LoadStringW stores a pointer to the resource text itself and returns
// its length. That text need not end in a null, so the string is built with the length n. The
// fallback serves when the program's module has no such string.
CString StatName(UINT nID, const char16_t* fallback)
{
    const WCHAR* text = nullptr;
    int n = ::LoadStringW(nullptr, nID, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text != nullptr ? CString(text, n) : CString(fallback);
}

CString Decimal(ULONGLONG v)
{
    CString s;
    s.Format(u"%llu", v);
    return s;
}

} // namespace

CXSummInfo::CXSummInfo() = default;
CXSummInfo::~CXSummInfo() = default;

// "41" becomes "42". Empty text, text with any character that is not a digit, and text of more
// than ten digits count as 0 and so become "1".
void CXSummInfo::IncrRevNum()
{
    std::string digits;
    for (int i = 0; i < m_revNum.GetLength(); ++i) {
        if (m_revNum[i] < u'0' || m_revNum[i] > u'9' || digits.size() > 9) {
            digits.clear();
            break;
        }
        digits += char(m_revNum[i]);
    }
    unsigned long value = digits.empty() ? 0 : std::strtoul(digits.c_str(), nullptr, 10);
    m_revNum = Decimal(value + 1);
}

CString CXSummInfo::GetEditTime() const { return Decimal(m_editMinutes); }

void CXSummInfo::StartEditTimeCount() { m_editStart = NowTicks(); }

// Does nothing until StartEditTimeCount has run. Example: 150,000 ms after the start adds 2
// minutes, and the new start is set 30,000 ms before now, so frequent calls lose no time to
// rounding.
void CXSummInfo::AddCountToEditTime()
{
    if (m_editStart == 0)
        return;
    ULONGLONG now = NowTicks();
    m_editMinutes += (now - m_editStart) / 60000;
    // The part of a minute not counted yet stays in the new count.
    m_editStart = now - (now - m_editStart) % 60000;
}

void CXSummInfo::RecordCreateDate() { m_created = Now(); }
void CXSummInfo::RecordSaveDate() { m_saved = Now(); }
void CXSummInfo::RecordPrintDate() { m_printed = Now(); }

// Empty for a time of 0, which would otherwise show as a date in 1601. If the conversion to local
// time fails, the UTC time is shown.
CString CXSummInfo::FormatDate(const FILETIME& ft)
{
    if (AsNumber(ft) == 0)
        return CString();
    FILETIME local{};
    if (!::FileTimeToLocalFileTime(&ft, &local))
        local = ft;
    return COleDateTime(local).Format();
}

void CXSummInfo::SetThumbnail(HENHMETAFILE hEmf)
{
    m_thumbnail.clear();
    m_thumbnailFormat = 0;
    if (hEmf == nullptr)
        return;
    // The first call, with no buffer, returns the size needed; the second copies the bits. The
    // handle stays the caller's, as only its bytes are kept.
    UINT size = ::GetEnhMetaFileBits(hEmf, 0, nullptr);
    if (size == 0)
        return;
    m_thumbnail.resize(size);
    ::GetEnhMetaFileBits(hEmf, size, m_thumbnail.data());
    m_thumbnailFormat = kCfEnhMetafile;
}

// Copies the counts as they are now; later changes to them do not show until this is called again.
// The first six rows appear even at 0, the other four only when their count is not 0, so a text
// document shows no slide rows.
void CXSummInfo::InitStatistic()
{
    m_stats.clear();
    m_nextStat = 0;
    struct Count {
        UINT nID;
        const char16_t* name;
        DWORD value;
        bool always;
    } counts[] = {
        {32230, u"Pages:", m_pages, true},          {32231, u"Paragraphs:", m_paragraphs, true},
        {32232, u"Lines:", m_lines, true},          {32233, u"Words:", m_words, true},
        {32234, u"Characters:", m_chars, true},     {32235, u"Bytes:", m_bytes, true},
        {32236, u"Slides:", m_slides, false},       {32237, u"Notes:", m_notes, false},
        {32238, u"Hidden slides:", m_hidden, false}, {32239, u"Multimedia clips:", m_mmclips, false},
    };
    for (const Count& c : counts)
        if (c.always || c.value != 0)
            m_stats.emplace_back(StatName(c.nID, c.name), Decimal(c.value));
}

// At the end both strings are left untouched.
BOOL CXSummInfo::GetNextStat(CString& strName, CString& strValue)
{
    if (m_nextStat >= m_stats.size())
        return FALSE;
    strName = m_stats[m_nextStat].first;
    strValue = m_stats[m_nextStat].second;
    ++m_nextStat;
    return TRUE;
}

// Also TRUE before InitStatistic has run, as the list is then empty.
BOOL CXSummInfo::StatDone() const { return m_nextStat >= m_stats.size(); }

// Empty texts and unset dates are left out, while the edit time and the counts are written even
// when 0. On loading, a left-out property keeps the reader's current field.
std::vector<BYTE> CXSummInfo::SummaryStreamBytes() const
{
    qvshare::PropSection s;
    s.fmtid = qvshare::FMTID_SummaryInformation;
    auto text = [&](DWORD id, const CString& v) {
        if (!v.IsEmpty())
            s.props[id] = qvshare::PropValue::Text(std::u16string(v.GetString(), size_t(v.GetLength())));
    };
    auto time = [&](DWORD id, const FILETIME& ft) {
        if (AsNumber(ft) != 0)
            s.props[id] = qvshare::PropValue::Time(AsNumber(ft));
    };
    text(PIDSI_TITLE, m_title);
    text(PIDSI_SUBJECT, m_subject);
    text(PIDSI_AUTHOR, m_author);
    text(PIDSI_KEYWORDS, m_keywords);
    text(PIDSI_COMMENTS, m_comments);
    text(PIDSI_TEMPLATE, m_template);
    text(PIDSI_LASTAUTHOR, m_lastAuthor);
    text(PIDSI_REVNUMBER, m_revNum);
    text(PIDSI_APPNAME, m_appName);
    s.props[PIDSI_EDITTIME] = qvshare::PropValue::Time(m_editMinutes * kTicksPerMinute);
    time(PIDSI_LASTPRINTED, m_printed);
    time(PIDSI_CREATE_DTM, m_created);
    time(PIDSI_LASTSAVE_DTM, m_saved);
    // A count above 2,147,483,647 turns negative here, and the cast back to DWORD in TakeCount
    // restores it: 4,000,000,000 is stored as -294,967,296.
    s.props[PIDSI_PAGECOUNT] = qvshare::PropValue::Int(int32_t(m_pages));
    s.props[PIDSI_WORDCOUNT] = qvshare::PropValue::Int(int32_t(m_words));
    s.props[PIDSI_CHARCOUNT] = qvshare::PropValue::Int(int32_t(m_chars));
    s.props[PIDSI_DOC_SECURITY] = qvshare::PropValue::Int(int32_t(m_security));
    if (!m_thumbnail.empty()) {
        qvshare::PropValue thumb;
        thumb.type = QV_VT_CF;
        // Tag -1 says that clipFormat is a Windows clipboard format number, here the one
        // SetThumbnail or the last load recorded.
        thumb.clipFormatTag = -1;
        thumb.clipFormat = m_thumbnailFormat;
        thumb.data = m_thumbnail;
        s.props[PIDSI_THUMBNAIL] = thumb;
    }
    return qvshare::WritePropertySetStream({s});
}

std::vector<BYTE> CXSummInfo::DocSummaryStreamBytes() const
{
    qvshare::PropSection s;
    s.fmtid = qvshare::FMTID_DocSummaryInformation;
    auto text = [&](DWORD id, const CString& v) {
        if (!v.IsEmpty())
            s.props[id] = qvshare::PropValue::Text(std::u16string(v.GetString(), size_t(v.GetLength())));
    };
    std::vector<qvshare::PropSection> sections;
    text(PIDDSI_CATEGORY, m_category);
    text(PIDDSI_PRESFORMAT, m_presFormat);
    text(PIDDSI_MANAGER, m_manager);
    text(PIDDSI_COMPANY, m_company);
    s.props[PIDDSI_BYTECOUNT] = qvshare::PropValue::Int(int32_t(m_bytes));
    s.props[PIDDSI_LINECOUNT] = qvshare::PropValue::Int(int32_t(m_lines));
    s.props[PIDDSI_PARCOUNT] = qvshare::PropValue::Int(int32_t(m_paragraphs));
    s.props[PIDDSI_SLIDECOUNT] = qvshare::PropValue::Int(int32_t(m_slides));
    s.props[PIDDSI_NOTECOUNT] = qvshare::PropValue::Int(int32_t(m_notes));
    s.props[PIDDSI_HIDDENCOUNT] = qvshare::PropValue::Int(int32_t(m_hidden));
    s.props[PIDDSI_MMCLIPCOUNT] = qvshare::PropValue::Int(int32_t(m_mmclips));
    // The document summary section goes first and the user's properties second, the order the
    // format expects. s is moved from here and must not be used below.
    sections.push_back(std::move(s));
    if (!m_custom.empty()) {
        qvshare::PropSection custom;
        custom.fmtid = qvshare::FMTID_UserDefinedProperties;
        // Ids are given afresh in list order on each write. Since props is a map sorted by id,
        // reading it back yields the same order.
        DWORD id = 2; // 0 and 1 are the dictionary and the code page
        for (const CustomProperty& p : m_custom) {
            custom.names[id] = std::u16string(p.name.GetString(), size_t(p.name.GetLength()));
            custom.props[id] = p.value;
            ++id;
        }
        sections.push_back(std::move(custom));
    }
    return qvshare::WritePropertySetStream(sections);
}

// Returns FALSE before any field is changed, so a failed call leaves the object as it was.
BOOL CXSummInfo::LoadSummaryStream(const BYTE* data, size_t size)
{
    if (data == nullptr)
        return FALSE;
    qvshare::PropSetResult r = qvshare::ReadPropertySetStream(std::span<const BYTE>(data, size));
    const qvshare::PropSection* s = SectionOf(r, qvshare::FMTID_SummaryInformation);
    if (!r.error.empty() || s == nullptr)
        return FALSE;
    TakeText(*s, PIDSI_TITLE, m_title);
    TakeText(*s, PIDSI_SUBJECT, m_subject);
    TakeText(*s, PIDSI_AUTHOR, m_author);
    TakeText(*s, PIDSI_KEYWORDS, m_keywords);
    TakeText(*s, PIDSI_COMMENTS, m_comments);
    TakeText(*s, PIDSI_TEMPLATE, m_template);
    TakeText(*s, PIDSI_LASTAUTHOR, m_lastAuthor);
    TakeText(*s, PIDSI_REVNUMBER, m_revNum);
    TakeText(*s, PIDSI_APPNAME, m_appName);
    // Part of a minute is dropped: 900,000,000 ticks, or 90 seconds, load as 1 minute.
    if (const qvshare::PropValue* v = Find(*s, PIDSI_EDITTIME, QV_VT_FILETIME))
        m_editMinutes = v->filetime / kTicksPerMinute;
    TakeTime(*s, PIDSI_LASTPRINTED, m_printed);
    TakeTime(*s, PIDSI_CREATE_DTM, m_created);
    TakeTime(*s, PIDSI_LASTSAVE_DTM, m_saved);
    TakeCount(*s, PIDSI_PAGECOUNT, m_pages);
    TakeCount(*s, PIDSI_WORDCOUNT, m_words);
    TakeCount(*s, PIDSI_CHARCOUNT, m_chars);
    TakeCount(*s, PIDSI_DOC_SECURITY, m_security);
    if (const qvshare::PropValue* v = Find(*s, PIDSI_THUMBNAIL, QV_VT_CF)) {
        m_thumbnail = v->data;
        m_thumbnailFormat = v->clipFormat;
    }
    return TRUE;
}

BOOL CXSummInfo::LoadDocSummaryStream(const BYTE* data, size_t size)
{
    if (data == nullptr)
        return FALSE;
    qvshare::PropSetResult r = qvshare::ReadPropertySetStream(std::span<const BYTE>(data, size));
    const qvshare::PropSection* s = SectionOf(r, qvshare::FMTID_DocSummaryInformation);
    if (!r.error.empty() || s == nullptr)
        return FALSE;
    TakeText(*s, PIDDSI_CATEGORY, m_category);
    TakeText(*s, PIDDSI_PRESFORMAT, m_presFormat);
    TakeText(*s, PIDDSI_MANAGER, m_manager);
    TakeText(*s, PIDDSI_COMPANY, m_company);
    TakeCount(*s, PIDDSI_BYTECOUNT, m_bytes);
    TakeCount(*s, PIDDSI_LINECOUNT, m_lines);
    TakeCount(*s, PIDDSI_PARCOUNT, m_paragraphs);
    TakeCount(*s, PIDDSI_SLIDECOUNT, m_slides);
    TakeCount(*s, PIDDSI_NOTECOUNT, m_notes);
    TakeCount(*s, PIDDSI_HIDDENCOUNT, m_hidden);
    TakeCount(*s, PIDDSI_MMCLIPCOUNT, m_mmclips);
    // The user's properties are those the stream holds, none when it has no such section.
    m_custom.clear();
    if (const qvshare::PropSection* custom = SectionOf(r, qvshare::FMTID_UserDefinedProperties))
        for (const auto& [id, value] : custom->props) {
            auto name = custom->names.find(id);
            if (name == custom->names.end() || name->second.empty())
                continue; // a value without a name cannot be shown or asked for
            CString key(name->second.c_str(), int(name->second.size()));
            CustomProperty p{key, value};
            // Whole numbers are kept as VT_I4 alone, the one integer type GetCustomProperty
            // handles.
            if (p.value.type == QV_VT_I2)
                p.value.type = QV_VT_I4;
            // Names that differ only in case count as one property: the later id replaces the
            // value and spelling but keeps the earlier place in the list.
            int at = FindCustom(key);
            if (at >= 0)
                m_custom[size_t(at)] = std::move(p);
            else
                m_custom.push_back(std::move(p));
        }
    return TRUE;
}

// Index of the entry, or -1 for a null or unknown name. Setting and loading both look here before
// adding, which keeps names unique without regard to case.
int CXSummInfo::FindCustom(LPCTSTR lpszName) const
{
    if (lpszName == nullptr)
        return -1;
    for (size_t i = 0; i < m_custom.size(); ++i)
        if (m_custom[i].name.CompareNoCase(lpszName) == 0)
            return int(i);
    return -1;
}

CString CXSummInfo::GetCustomName(int i) const
{
    return i >= 0 && size_t(i) < m_custom.size() ? m_custom[size_t(i)].name : CString();
}

// VariantInit does not free what pValue held, so the caller must clear an old value first. On
// success the caller owns the result and must clear it, as text comes in a newly allocated BSTR.
BOOL CXSummInfo::GetCustomProperty(LPCTSTR lpszName, VARIANT* pValue) const
{
    if (pValue == nullptr)
        return FALSE;
    ::VariantInit(pValue);
    int at = FindCustom(lpszName);
    if (at < 0)
        return FALSE;
    const qvshare::PropValue& v = m_custom[size_t(at)].value;
    switch (v.type) {
    case QV_VT_LPSTR:
        pValue->vt = VT_BSTR;
        pValue->bstrVal = ::SysAllocStringLen(v.text.c_str(), UINT(v.text.size()));
        break;
    case QV_VT_R8:
        pValue->vt = VT_R8;
        pValue->dblVal = v.real;
        break;
    case QV_VT_BOOL:
        pValue->vt = VT_BOOL;
        pValue->boolVal = v.number ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case QV_VT_FILETIME:
        pValue->vt = VT_DATE;
        // Example: 1970-01-01 is 116,444,736,000,000,000 ticks, or 134,774 days from 1601; less
        // 109,205 this gives the OLE date 25569.
        pValue->date = double(v.filetime) / kTicksPerDay - kOleEpochDays;
        break;
    case QV_VT_I4:
        pValue->vt = VT_I4;
        pValue->lVal = v.number;
        break;
    default: return FALSE; // clipboard data is not a user's property
    }
    return TRUE;
}

BOOL CXSummInfo::SetCustomProperty(LPCTSTR lpszName, const VARIANT& value)
{
    if (lpszName == nullptr || *lpszName == 0)
        return FALSE;
    qvshare::PropValue v;
    switch (value.vt) {
    // A null BSTR is a valid empty string; SysStringLen gives 0 for it. Taking the length from the
    // BSTR keeps any null characters inside the text.
    case VT_BSTR: v = qvshare::PropValue::Text(std::u16string(value.bstrVal ? value.bstrVal : u"", ::SysStringLen(value.bstrVal))); break;
    case VT_I2: v = qvshare::PropValue::Int(value.iVal); break;
    case VT_I4: v = qvshare::PropValue::Int(value.lVal); break;
    case VT_INT: v = qvshare::PropValue::Int(value.intVal); break;
    case VT_R4:
    case VT_R8:
        v.type = QV_VT_R8;
        v.real = value.vt == VT_R4 ? double(value.fltVal) : value.dblVal;
        break;
    case VT_BOOL:
        v.type = QV_VT_BOOL;
        v.number = value.boolVal != VARIANT_FALSE;
        break;
    case VT_DATE: {
        // A FILETIME cannot hold a date before 1601 or a value that is not a number.
        double ticks = (value.date + kOleEpochDays) * kTicksPerDay;
        // The limit rounds to 2^64 as a double, so what passes fits in 64 bits. The test must come
        // before the cast, which is undefined for a value out of range.
        if (!std::isfinite(ticks) || ticks < 0 || ticks >= 18446744073709551615.0)
            return FALSE;
        // Rounded to whole milliseconds (10,000 ticks) because a double of about 150,000 days has
        // steps of some 25 ticks, which would leave noise in the stored time.
        v = qvshare::PropValue::Time(ULONGLONG(std::llround(ticks / 10000.0)) * 10000ULL);
        break;
    }
    default: return FALSE;
    }
    int at = FindCustom(lpszName);
    // Replacing keeps the property's place in the list and takes the new spelling of its name.
    if (at >= 0)
        m_custom[size_t(at)] = CustomProperty{CString(lpszName), std::move(v)};
    else
        m_custom.push_back(CustomProperty{CString(lpszName), std::move(v)});
    return TRUE;
}

BOOL CXSummInfo::RemoveCustomProperty(LPCTSTR lpszName)
{
    int at = FindCustom(lpszName);
    if (at < 0)
        return FALSE;
    // Later properties move down by one, so an index used with GetCustomName must be taken again
    // after a removal.
    m_custom.erase(m_custom.begin() + at);
    return TRUE;
}

// The second stream is written only if the first succeeded; when the second fails, the first has
// already been replaced.
BOOL CXSummInfo::WriteToStorage(IStorage* pStorage) const
{
    if (pStorage == nullptr)
        return FALSE;
    return WriteStream(pStorage, kSummaryStream, SummaryStreamBytes()) &&
           WriteStream(pStorage, kDocSummaryStream, DocSummaryStreamBytes());
}

BOOL CXSummInfo::ReadFromStorage(IStorage* pStorage)
{
    if (pStorage == nullptr)
        return FALSE;
    HRESULT hrSummary = S_OK, hrDoc = S_OK;
    std::vector<BYTE> summary = ReadStream(pStorage, kSummaryStream, hrSummary);
    std::vector<BYTE> doc = ReadStream(pStorage, kDocSummaryStream, hrDoc);
    bool haveSummary = SUCCEEDED(hrSummary), haveDoc = SUCCEEDED(hrDoc);
    // A missing stream is allowed, as a document may have either set, both or none; any other
    // failure stops the read before a field is touched.
    if ((hrSummary != STG_E_FILENOTFOUND && !haveSummary) || (hrDoc != STG_E_FILENOTFOUND && !haveDoc))
        return FALSE;
    // Both sets are checked on a copy first, so that a damaged one changes nothing.
    CXSummInfo copy;
    // The scratch object starts with default fields, which is enough: whether a load succeeds
    // depends on the bytes, not on the fields already there.
    if ((haveSummary && !copy.LoadSummaryStream(summary.data(), summary.size())) ||
        (haveDoc && !copy.LoadDocSummaryStream(doc.data(), doc.size())))
        return FALSE;
    // The same bytes have just loaded into the scratch object, so the results need no second
    // check. The load runs on this object so that fields the stream lacks keep their values.
    if (haveSummary)
        LoadSummaryStream(summary.data(), summary.size());
    if (haveDoc)
        LoadDocSummaryStream(doc.data(), doc.size());
    return TRUE;
}
