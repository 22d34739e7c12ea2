#include "apps/qvcalc/exchange/native/QVW15Exchange.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/com/StreamBytes.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreateMode = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr ULONGLONG kMaxStream = ULONGLONG(256) << 20;
// Counts a damaged stream could claim; the sheet holds no more than these.
constexpr int kMaxCount = 256 * 65536;

void PutI16(BYTE* p, int v)
{
    p[0] = BYTE(v), p[1] = BYTE(v >> 8);
}
void PutU32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}
short GetI16(const BYTE* p)
{
    return short(p[0] | (p[1] << 8));
}
DWORD GetU32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

void ReadExact(CArchive& ar, void* out, UINT n)
{
    if (ar.Read(out, n) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

int ReadCount(CArchive& ar)
{
    int n = 0;
    ar >> n;
    if (n < 0 || n > kMaxCount)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return n;
}

void WriteRecord(CArchive& ar, const CSQVW15FormatRecord& record)
{
    BYTE bytes[CSQVW15FormatRecord::kSize];
    record.Store(bytes);
    ar.Write(bytes, sizeof bytes);
}

CSQVW15FormatRecord ReadRecord(CArchive& ar)
{
    BYTE bytes[CSQVW15FormatRecord::kSize];
    ReadExact(ar, bytes, sizeof bytes);
    CSQVW15FormatRecord record;
    record.Load(bytes);
    return record;
}

void WriteLine(CArchive& ar, int index, const CSQVW15LineFormat& line)
{
    ar << index << line.size << line.hidden;
    if (line.record.flags == 0) {
        ar << 0;
        return;
    }
    ar << 1;
    WriteRecord(ar, line.record);
}

CSQVW15LineFormat ReadLine(CArchive& ar, int& index)
{
    CSQVW15LineFormat line;
    int has = 0;
    ar >> index >> line.size >> line.hidden >> has;
    if (has == 1)
        line.record = ReadRecord(ar);
    else if (has != 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    return line;
}

std::string ToAnsi(std::u16string_view text)
{
    if (text.empty())
        return {};
    const int need = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), nullptr,
                                         0, nullptr, nullptr);
    std::string out(size_t(std::max(need, 0)), '\0');
    if (need > 0)
        WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), out.data(), need,
                            nullptr, nullptr);
    return out;
}

std::u16string FromAnsi(std::string_view bytes)
{
    if (bytes.empty())
        return {};
    std::u16string out(bytes.size(), u'\0');
    const int got = MultiByteToWideChar(CP_ACP, 0, bytes.data(), int(bytes.size()),
                                        reinterpret_cast<LPWSTR>(out.data()), int(out.size()));
    out.resize(size_t(std::max(got, 0)));
    return out;
}

// Releases a COM pointer at the end of its scope.
template <class T>
struct Held {
    T* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
};

} // namespace

// ---- the format record ----

void CSQVW15FormatRecord::Store(BYTE* out) const
{
    std::memset(out, 0, kSize);
    PutU32(out, flags);
    PutI16(out + 4, height);
    PutI16(out + 12, weight);
    out[14] = italic, out[15] = underline, out[16] = strikeout, out[17] = charSet;
    std::memcpy(out + 22, face, sizeof face);
    out[22 + 31] = 0;
    PutI16(out + 54, hAlign);
    PutI16(out + 56, vAlign);
    PutI16(out + 58, wrap);
    for (int i = 0; i < 4; ++i) {
        out[60 + i] = borders[i];
        PutU32(out + 64 + 4 * i, borderColors[i]);
    }
    PutU32(out + 80, textColor);
    PutU32(out + 84, background);
    std::memcpy(out + 88, number.bytes, sizeof number.bytes);
    PutI16(out + 108, locked);
    PutI16(out + 110, hidden);
}

void CSQVW15FormatRecord::Load(const BYTE* in)
{
    flags = GetU32(in);
    height = GetI16(in + 4);
    weight = GetI16(in + 12);
    italic = in[14], underline = in[15], strikeout = in[16], charSet = in[17];
    std::memcpy(face, in + 22, sizeof face);
    face[31] = 0;
    hAlign = GetI16(in + 54);
    vAlign = GetI16(in + 56);
    wrap = GetI16(in + 58);
    for (int i = 0; i < 4; ++i) {
        borders[i] = in[60 + i];
        borderColors[i] = GetU32(in + 64 + 4 * i);
    }
    textColor = GetU32(in + 80);
    background = GetU32(in + 84);
    std::memcpy(number.bytes, in + 88, sizeof number.bytes);
    locked = WORD(GetI16(in + 108));
    hidden = WORD(GetI16(in + 110));
}

bool CSQVW15FormatRecord::operator==(const CSQVW15FormatRecord& other) const
{
    BYTE a[kSize], b[kSize];
    Store(a);
    other.Store(b);
    return std::memcmp(a, b, kSize) == 0;
}

// ---- the exchange ----

CSQVW15Exchange::CSQVW15Exchange() = default;
CSQVW15Exchange::~CSQVW15Exchange() = default;

void CSQVW15Exchange::MakeFont16(BYTE (&out)[50], int height, int weight, bool italic, bool underline,
                                 bool strikeout, int charSet, std::string_view face)
{
    std::memset(out, 0, sizeof out);
    PutI16(out, height);
    PutI16(out + 8, weight);
    out[10] = italic, out[11] = underline, out[12] = strikeout, out[13] = BYTE(charSet);
    std::memcpy(out + 18, face.data(), std::min<size_t>(face.size(), 31));
}

void CSQVW15Exchange::GetHeaderFooter(CSQVW15PageBlock& block)
{
    block = {};
    block.texts[1] = "&F";
    block.texts[4] = "Page &P";
    for (auto& font : block.fonts)
        MakeFont16(font, -12, 400, false, false, false, 1, "Arial");
}

void CSQVW15Exchange::AddFormatRecord(const CSQVW15FormatRecord& record)
{
    if (FindFormatRecord(&record) < 0)
        m_table.push_back(record);
}

int CSQVW15Exchange::FindFormatRecord(const CSQVW15FormatRecord* record) const
{
    if (!record)
        return -1;
    for (size_t i = 0; i < m_table.size(); ++i)
        if (m_table[i] == *record)
            return int(i);
    return -1;
}

std::vector<BYTE> CSQVW15Exchange::SaveStream()
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        BeginProgress(1, 100);
        ar << BC4StreamVersionIndicator << BC4StreamVersion;
        ar.Write(kSignature, UINT(kSignatureSize));
        int col = 1, row = 1;
        GetActiveCell(col, row);
        ar << row << col;
        int left = 1, top = 1, right = 1, bottom = 1;
        GetSelection(left, top, right, bottom);
        ar << top << left << bottom << right;
        ar << (IsProtected() ? 1 : 0);
        std::string password;
        const bool hasPassword = GetPassword(password);
        WriteString16(ar, hasPassword ? password.c_str() : nullptr);
        ar << GetViewGrid() << GetZoom();
        CSQVW15PageBlock block;
        GetHeaderFooter(block);
        for (const std::string& text : block.texts)
            WriteString16(ar, text.c_str());
        for (const auto& font : block.fonts)
            ar.Write(font, sizeof font);

        const int recalc = std::max(0, GetRecalcCellCount());
        ar << recalc;
        for (int i = 0; i < recalc; ++i)
            GetRecalcCell(i).WriteCoords(ar);
        const int regions = std::max(0, GetRegionCount());
        ar << regions;
        for (int i = 0; i < regions; ++i) {
            const CSQVW15Region region = GetRegion(i);
            ar << region.kind;
            if (region.kind == 2)
                WriteString16(ar, region.name.c_str());
            ar << region.top << region.left << region.bottom << region.right;
            WriteRefList(ar, nullptr);
            StepProgress(10LL * (i + 1) / regions);
        }

        CSQVW15FormatRecord defaults;
        GetDefaultFormat(defaults);
        WriteRecord(ar, defaults);
        const int rows = std::max(0, GetRowCount());
        const int cols = std::max(0, GetColumnCount());
        for (const bool isRow : {true, false}) {
            const int n = isRow ? rows : cols;
            int count = 0;
            for (int i = 1; i <= n; ++i)
                count += (isRow ? HasRowFormat(i) : HasColumnFormat(i)) ? 1 : 0;
            ar << count;
            for (int i = 1; i <= n; ++i) {
                if (!(isRow ? HasRowFormat(i) : HasColumnFormat(i)))
                    continue;
                CSQVW15LineFormat line;
                if (isRow)
                    GetRowFormat(i, line);
                else
                    GetColumnFormat(i, line);
                WriteLine(ar, i, line);
            }
        }
        StepProgress(20);

        // The cells twice in the same order: their formats into the table, then the cells.
        m_table.clear();
        const long long steps = std::max<long long>(1, (long long)cols * rows);
        auto visit = [&](auto&& each, int base) {
            long long done = 0;
            for (int c = 1; c <= cols; ++c) {
                if (!HasColumn(c)) {
                    done += rows;
                    continue;
                }
                for (int r = 1; r <= rows; ++r, ++done) {
                    if (!HasRow(r))
                        continue;
                    CSQVW15CellEntry cell;
                    if (GetCell(c, r, cell))
                        each(cell);
                }
                StepProgress(base + 40 * done / steps);
            }
        };
        visit([&](const CSQVW15CellEntry& cell) { AddFormatRecord(cell.format); }, 20);
        ar << int(m_table.size());
        for (const CSQVW15FormatRecord& record : m_table)
            WriteRecord(ar, record);
        visit(
            [&](const CSQVW15CellEntry& cell) {
                ar << BYTE(1);
                cell.body.Write(ar);
                ar << cell.valueFlag << -1;
                const int index = FindFormatRecord(&cell.format);
                ar << index;
                if (index < 0)
                    WriteRecord(ar, cell.format);
            },
            60);
        ar << BYTE(0);
        StepProgress(100);
        EndProgress();
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

void CSQVW15Exchange::ReadSections(CArchive& ar, size_t total)
{
    BeginProgress(0, int(std::min<size_t>(total, 0x7FFFFFFF)));
    struct End {
        CSQVW15Exchange* x;
        ~End() { x->EndProgress(); }
    } end{this};
    size_t position = 0;
    auto step = [&](size_t bytes) {
        position += bytes;
        StepProgress((long long)std::min(position, total));
    };
    int row = 0, col = 0;
    ar >> row >> col;
    SetActiveCell(col, row);
    int top = 0, left = 0, bottom = 0, right = 0;
    ar >> top >> left >> bottom >> right;
    SetSelection(left, top, right, bottom);
    int flag = 0;
    ar >> flag;
    std::string password;
    const bool hasPassword = ReadString16(ar, password);
    SetProtection(flag, hasPassword ? &password : nullptr);
    int grid = 0, zoom = 0;
    ar >> grid >> zoom;
    SetViewGrid(grid);
    SetZoom(zoom);
    CSQVW15PageBlock block;
    for (std::string& text : block.texts) {
        ReadString16(ar, text);
        if (text.size() > 1023)
            text.resize(1023);
    }
    for (auto& font : block.fonts) {
        ReadExact(ar, font, sizeof font);
        font[49] = 0;
    }
    SetHeaderFooter(block);
    step(0);

    const int recalc = ReadCount(ar);
    BeginRecalcList(recalc == 0 ? 1 : 0);
    for (int i = 0; i < recalc; ++i) {
        CCQVW15_Coords coords;
        coords.ReadCoords(ar);
        AddRecalcCell(coords);
    }
    const int regions = ReadCount(ar);
    for (int i = 0; i < regions; ++i) {
        CSQVW15Region region;
        ar >> region.kind;
        // A record of another kind has no length to skip it by: the stream is damaged.
        if (region.kind != 1 && region.kind != 2)
            AfxThrowArchiveException(CArchiveException::badClass);
        if (region.kind == 2)
            ReadString16(ar, region.name);
        ar >> region.top >> region.left >> region.bottom >> region.right;
        FreeRefList(ReadRefList(ar));
        AddRegion(region);
    }
    SetDefaultFormat(ReadRecord(ar));
    for (const bool isRow : {true, false}) {
        const int n = ReadCount(ar);
        for (int i = 0; i < n; ++i) {
            int index = 0;
            const CSQVW15LineFormat line = ReadLine(ar, index);
            if (isRow)
                SetRowFormat(index, line);
            else
                SetColumnFormat(index, line);
        }
    }
    const int formats = ReadCount(ar);
    m_table.clear();
    for (int i = 0; i < formats; ++i)
        m_table.push_back(ReadRecord(ar));
    step(0);
    while (true) {
        BYTE more = 0;
        ar >> more;
        if (more != 1)
            break;
        CSQVW15CellEntry cell;
        cell.body.Read(ar);
        int reserved = 0, index = 0;
        ar >> cell.valueFlag >> reserved >> index;
        if (index == -1) {
            cell.format = ReadRecord(ar);
            cell.hasFormat = true;
        } else if (index >= 0 && size_t(index) < m_table.size()) {
            cell.format = m_table[size_t(index)];
            cell.hasFormat = true;
        }
        AddCell(cell);
        step(16);
    }
}

int CSQVW15Exchange::LoadStream(std::span<const BYTE> bytes)
{
    std::vector<BYTE> copy(bytes.begin(), bytes.end());
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        BYTE indicator = 0;
        DWORD version = 0;
        char signature[kSignatureSize];
        ar >> indicator >> version;
        ReadExact(ar, signature, UINT(kSignatureSize));
        if (indicator != BC4StreamVersionIndicator || version != BC4StreamVersion ||
            std::memcmp(signature, kSignature, kSignatureSize) != 0) {
            ar.Abort();
            return 0;
        }
        ReadSections(ar, copy.size());
        ar.Close();
        return 1;
    } catch (CException* e) {
        e->Delete();
        ar.Abort();
        return 0;
    }
}

int CSQVW15Exchange::Load(std::u16string_view path)
{
    const std::u16string name(path);
    Held<IStorage> root, sub;
    Held<IStream> stream;
    if (FAILED(StgOpenStorage(reinterpret_cast<const WCHAR*>(name.c_str()), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE,
                              nullptr, 0, &root.p)) ||
        FAILED(root.p->OpenStorage(u"UserStorage", nullptr, kReadMode, nullptr, 0, &sub.p)) ||
        FAILED(sub.p->OpenStream(u"stream", nullptr, kReadMode, 0, &stream.p)))
        return 0;
    STATSTG stat{};
    if (FAILED(stream.p->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > kMaxStream)
        return 0;
    // The size is the directory entry's word: the bytes are taken as they arrive.
    std::vector<BYTE> bytes;
    if (FAILED(qvcom::ReadStreamBytes(stream.p, stat.cbSize.QuadPart, bytes)) || bytes.size() != stat.cbSize.QuadPart)
        return 0;
    return LoadStream(bytes);
}

int CSQVW15Exchange::Save(std::u16string_view path)
{
    if (path.empty())
        return 0;
    const std::vector<BYTE> bytes = SaveStream();
    const std::u16string name(path);
    const std::u16string temp = name + u".qvtmp~";
    bool ok = false;
    {
        Held<IStorage> root, sub;
        Held<IStream> stream;
        ULONG wrote = 0;
        ok = SUCCEEDED(StgCreateDocfile(reinterpret_cast<const WCHAR*>(temp.c_str()), kCreateMode, 0, &root.p)) &&
             SUCCEEDED(root.p->CreateStorage(u"UserStorage", kCreateMode, 0, 0, &sub.p)) &&
             SUCCEEDED(sub.p->CreateStream(u"stream", kCreateMode, 0, 0, &stream.p)) &&
             (bytes.empty() ||
              (SUCCEEDED(stream.p->Write(bytes.data(), ULONG(bytes.size()), &wrote)) && wrote == bytes.size())) &&
             SUCCEEDED(sub.p->Commit(STGC_DEFAULT)) && SUCCEEDED(root.p->Commit(STGC_DEFAULT));
    }
    if (ok)
        ok = MoveFileExW(temp.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok ? 1 : 0;
}

// ---- the sheet's binding ----

namespace {

// The sheet's line styles (1 thin, 2 medium, 3 thick, 4 dotted, 5, 6 dashed, 7 dash-dot) as the
// file's codes (1 thin, 2 thick, 3 dashed, 4 style 5, 5 dotted, 6 medium), and back.
constexpr BYTE kStyleToCode[8] = {0, 1, 6, 2, 5, 4, 3, 1};
constexpr BYTE kCodeToStyle[8] = {0, 1, 3, 6, 5, 4, 2, 1};
// The record's sides (left, right, top, bottom) as the sheet's (left 0, top 1, right 2, bottom 3).
constexpr int kSheetSide[4] = {0, 2, 1, 3};
constexpr int kScreenDpi = 96;

} // namespace

void CSQVW15Exchange95::FormatToRecord(const CSFormat& format, CSQVW15FormatRecord& out)
{
    out = {};
    const CSCellFormat& r = format.Record();
    if (r.IsSet(CSCF_SIZE)) {
        out.flags |= CSQVW15FormatRecord::kHeight;
        out.height = short(-((long long)r.size * kScreenDpi + 36) / 72);
    }
    if (r.IsSet(CSCF_BOLD))
        out.flags |= CSQVW15FormatRecord::kWeight, out.weight = (r.style & 1) ? 700 : 400;
    if (r.IsSet(CSCF_ITALIC))
        out.flags |= CSQVW15FormatRecord::kItalic, out.italic = r.style & 2;
    if (r.IsSet(CSCF_UNDERLINE))
        out.flags |= CSQVW15FormatRecord::kUnderline, out.underline = r.style & 4;
    if (r.IsSet(CSCF_STRIKEOUT))
        out.flags |= CSQVW15FormatRecord::kStrikeout, out.strikeout = r.style & 8;
    if (r.IsSet(CSCF_CHARSET))
        out.flags |= CSQVW15FormatRecord::kCharSet, out.charSet = r.charSet;
    if (r.IsSet(CSCF_FONT)) {
        const std::string face = ToAnsi(GetFontNameByIndex(r.fontIndex));
        out.flags |= CSQVW15FormatRecord::kFace;
        std::memcpy(out.face, face.data(), std::min<size_t>(face.size(), 31));
    }
    // The file knows alignments 0 to 2; a fourth is stored as 0.
    if (r.IsSet(CSCF_HALIGN))
        out.flags |= CSQVW15FormatRecord::kHAlign, out.hAlign = short(r.GetHAlign() <= 2 ? r.GetHAlign() : 0);
    if (r.IsSet(CSCF_VALIGN))
        out.flags |= CSQVW15FormatRecord::kVAlign, out.vAlign = short(r.GetVAlign() <= 2 ? r.GetVAlign() : 0);
    if (r.IsSet(CSCF_WRAP))
        out.flags |= CSQVW15FormatRecord::kWrap, out.wrap = r.alignment & 0x10;
    static constexpr DWORD kStyleBits[4] = {CSCF_LEFTSTYLE, CSCF_RIGHTSTYLE, CSCF_TOPSTYLE, CSCF_BOTTOMSTYLE};
    static constexpr DWORD kColorBits[4] = {CSCF_LEFTCOLOR, CSCF_RIGHTCOLOR, CSCF_TOPCOLOR, CSCF_BOTTOMCOLOR};
    for (int i = 0; i < 4; ++i) {
        const int side = kSheetSide[i];
        if (r.IsSet(kStyleBits[i])) {
            out.flags |= CSQVW15FormatRecord::kBorderStyles << i;
            out.borders[i] = kStyleToCode[r.GetBorderStyle(side) & 7];
        }
        if (r.IsSet(kColorBits[i])) {
            out.flags |= CSQVW15FormatRecord::kBorderColors << i;
            out.borderColors[i] = PaletteIndexToRGB(r.GetBorderColor(side));
        }
    }
    if (r.IsSet(CSCF_TEXTCOLOR))
        out.flags |= CSQVW15FormatRecord::kTextColor, out.textColor = PaletteIndexToRGB(r.GetTextColor());
    if (r.IsSet(CSCF_BACKGROUND))
        out.flags |= CSQVW15FormatRecord::kBackground, out.background = PaletteIndexToRGB(r.background);
    const CCCellFormat& e = format.Engine();
    if (e.IsNumberFormat()) {
        out.flags |= CSQVW15FormatRecord::kNumberFormat;
        CCQVW15Convert::ConvertTo15(e.GetNumberFormat(), out.number);
    }
    if (e.IsLock())
        out.flags |= CSQVW15FormatRecord::kLocked, out.locked = e.IsLocked() ? 1 : 0;
    if (e.IsHide())
        out.flags |= CSQVW15FormatRecord::kHidden, out.hidden = e.IsHidden() ? 2 : 0;
}

void CSQVW15Exchange95::RecordToFormat(const CSQVW15FormatRecord& in, CSFormat& format)
{
    CSCellFormat& r = format.Record();
    r.ClearFlags(CSCF_VALUES);
    const DWORD f = in.flags;
    if (f & CSQVW15FormatRecord::kHeight) {
        r.flags |= CSCF_SIZE;
        const long long points = (-(long long)in.height * 72 + kScreenDpi / 2) / kScreenDpi;
        r.size = BYTE(std::clamp<long long>(points < 0 ? -points : points, 1, 255));
    }
    if (f & CSQVW15FormatRecord::kWeight)
        r.SetBold(in.weight >= 600);
    if (f & CSQVW15FormatRecord::kItalic)
        r.SetItalic(in.italic != 0);
    if (f & CSQVW15FormatRecord::kUnderline)
        r.SetUnderline(in.underline != 0);
    if (f & CSQVW15FormatRecord::kStrikeout)
        r.SetStrikeout(in.strikeout != 0);
    if (f & CSQVW15FormatRecord::kCharSet)
        r.flags |= CSCF_CHARSET, r.charSet = in.charSet;
    if ((f & CSQVW15FormatRecord::kFace) && in.face[0]) {
        r.flags |= CSCF_FONT;
        r.fontIndex = FindOrAddFontIndex(FromAnsi(std::string_view(in.face, strnlen(in.face, sizeof in.face))));
    }
    // An alignment the file does not know sets none.
    if ((f & CSQVW15FormatRecord::kHAlign) && in.hAlign >= 0 && in.hAlign <= 2)
        r.SetHAlign(in.hAlign);
    if ((f & CSQVW15FormatRecord::kVAlign) && in.vAlign >= 0 && in.vAlign <= 2)
        r.SetVAlign(in.vAlign);
    if (f & CSQVW15FormatRecord::kWrap)
        r.SetWrap(in.wrap != 0);
    for (int i = 0; i < 4; ++i) {
        const int side = kSheetSide[i];
        if (f & (CSQVW15FormatRecord::kBorderStyles << i)) {
            const int style = kCodeToStyle[std::min<int>(in.borders[i], 7)];
            if (side == 0)
                r.SetLeftBorder(style);
            else if (side == 1)
                r.SetTopBorder(style);
            else if (side == 2)
                r.SetRightBorder(style);
            else
                r.SetBottomBorder(style);
        }
        if (f & (CSQVW15FormatRecord::kBorderColors << i))
            r.SetBorderColor(side, NearestAppPaletteIndex(in.borderColors[i]));
    }
    if (f & CSQVW15FormatRecord::kTextColor)
        r.SetTextColor(NearestAppPaletteIndex(in.textColor));
    if (f & CSQVW15FormatRecord::kBackground)
        r.SetBackground(NearestAppPaletteIndex(in.background));
    CCCellFormat& e = format.Engine();
    if (f & CSQVW15FormatRecord::kNumberFormat) {
        CCNumberFormat nf;
        CCQVW15Convert::ConvertTo95(in.number, nf);
        e.SetNumberFormat(nf);
    }
    if (f & CSQVW15FormatRecord::kLocked)
        e.SetLock(in.locked != 0);
    if (f & CSQVW15FormatRecord::kHidden)
        e.SetHide(in.hidden != 0);
}

CSQVW15Exchange95::CSQVW15Exchange95(CSDoc& sheet) : m_sheet(sheet), m_convert(&sheet) {}

CSQVW15Exchange95::~CSQVW15Exchange95() = default;

int CSQVW15Exchange95::Load(std::u16string_view path)
{
    m_pastTheSheet = {};
    const int result = CSQVW15Exchange::Load(path);
    // A file opened is not an edit: no undo step of the load remains.
    m_sheet.ClearUndoAndRedo();
    if (result == 1)
        m_pastTheSheet.Report(path);
    return result;
}

void CSQVW15Exchange95::SetProtection(int flag, const std::string* password)
{
    if (flag) {
        const std::u16string text = password ? FromAnsi(*password) : std::u16string();
        m_sheet.Protect(reinterpret_cast<LPCWSTR>(text.c_str()));
    } else if (m_sheet.IsProtected()) {
        const std::u16string current = m_sheet.GetPassword();
        m_sheet.UnProtect(reinterpret_cast<LPCWSTR>(current.c_str()));
    }
}

void CSQVW15Exchange95::SetViewGrid(int value)
{
    m_sheet.SetShowGrid(value != 0);
}

void CSQVW15Exchange95::SetZoom(int percent)
{
    m_sheet.SetZoom(std::clamp(percent, 10, 400));
}

void CSQVW15Exchange95::SetHeaderFooter(const CSQVW15PageBlock& block)
{
    for (int part = 0; part < 2; ++part) {
        CSHeaderFooterData data = part == 0 ? m_sheet.GetHeader() : m_sheet.GetFooter();
        for (int i = 0; i < 3; ++i) {
            const int at = part * 3 + i;
            data.text[i] = CString(FromAnsi(block.texts[at]).c_str());
            const BYTE* f = block.fonts[at];
            LOGFONTW& font = data.font[i];
            font = LOGFONTW{};
            const int height = GetI16(f);
            font.lfHeight = height < 0 ? (-height * 72 + kScreenDpi / 2) / kScreenDpi : height;
            font.lfWeight = GetI16(f + 8);
            font.lfItalic = f[10], font.lfUnderline = f[11], font.lfStrikeOut = f[12], font.lfCharSet = f[13];
            const std::u16string face = FromAnsi(std::string_view(reinterpret_cast<const char*>(f + 18),
                                                                  strnlen(reinterpret_cast<const char*>(f + 18), 32)));
            std::copy_n(face.begin(), std::min<size_t>(face.size(), LF_FACESIZE - 1), font.lfFaceName);
        }
        if (part == 0)
            m_sheet.SetHeader(data);
        else
            m_sheet.SetFooter(data);
    }
}

void CSQVW15Exchange95::BeginRecalcList(int empty)
{
    m_sheet.SetAutoCalc(empty != 0, false);
}

void CSQVW15Exchange95::AddRecalcCell(const CCQVW15_Coords& coords)
{
    if (!m_sheet.IsInBounds(coords.col - 1, coords.row - 1))
        return;
    CSCell* cell = m_sheet.GetOrCreateCell(WORD(coords.row - 1), BYTE(coords.col - 1));
    m_sheet.InitIdleRecalc(cell, 1);
    if (cell->IsEmpty())
        m_sheet.DeleteCell(BYTE(coords.col - 1), WORD(coords.row - 1));
}

void CSQVW15Exchange95::AddRegion(const CSQVW15Region& region)
{
    if (region.kind != 2 || region.name.empty() || !m_sheet.IsInBounds(region.left - 1, region.top - 1) ||
        !m_sheet.IsInBounds(region.right - 1, region.bottom - 1) || !m_sheet.GetWorkbookDocument())
        return;
    auto cell = [](int col, int row) {
        std::u16string out = u"$";
        if (col >= 26)
            out += char16_t(u'A' + col / 26 - 1);
        out += char16_t(u'A' + col % 26);
        const std::string digits = std::to_string(row + 1);
        return out + u"$" + std::u16string(digits.begin(), digits.end());
    };
    std::u16string reference = cell(region.left - 1, region.top - 1);
    if (region.left != region.right || region.top != region.bottom)
        reference += u":" + cell(region.right - 1, region.bottom - 1);
    cells::CLCTXSwitch sw(*m_sheet.ctx(), cells::invariant_LCTX);
    m_sheet.GetWorkbookDocument()->AddNameForReference(FromAnsi(region.name), reference);
}

void CSQVW15Exchange95::SetDefaultFormat(const CSQVW15FormatRecord& record)
{
    CSTableFormat& target = m_sheet.GetDefaultRecord();
    RecordToFormat(record, target);
}

void CSQVW15Exchange95::LineFormat(bool row, int index, const CSQVW15LineFormat& line)
{
    // Checked before the step down: an index from the file may be the least int.
    if (index < 1 || (row ? index > 65536 : index > 256))
        return;
    const int at = index - 1;
    auto record = std::make_unique<CSRCFormat>();
    RecordToFormat(line.record, *record);
    const int standard = row ? 20 : 60;
    if (line.size != standard && line.size > 0) {
        record->Record().flags |= CSCF_CUSTOMSIZE;
        const WORD size = WORD(std::min(line.size, 0xFFFF));
        if (record->IsHidden() || line.hidden)
            record->restoreSize = size;
        else
            record->size = size;
    }
    if (line.hidden)
        record->Engine().SetHide(TRUE);
    if (row)
        m_sheet.SetRowFormat(at, std::move(record));
    else
        m_sheet.SetColumnFormat(at, std::move(record));
}

void CSQVW15Exchange95::SetRowFormat(int row, const CSQVW15LineFormat& line)
{
    LineFormat(true, row, line);
}

void CSQVW15Exchange95::SetColumnFormat(int col, const CSQVW15LineFormat& line)
{
    LineFormat(false, col, line);
}

void CSQVW15Exchange95::AddCell(const CSQVW15CellEntry& entry)
{
    const int col = entry.body.col - 1, row = entry.body.row - 1;
    if (!m_sheet.IsInBounds(col, row)) {
        m_pastTheSheet.Count();
        return;
    }
    CSCell* cell = m_sheet.GetOrCreateCell(WORD(row), BYTE(col));
    CCRef* ref = nullptr;
    m_convert.ConvertTo95(*cell, &ref, entry.body);
    delete ref;
    cells::CTX& ctx = *m_sheet.ctx();
    if (entry.hasFormat) {
        CSFormat format;
        RecordToFormat(entry.format, format);
        cell->ApplyFormat(ctx, format);
    }
    // An empty value would take a formula away: a formula cell keeps its formula and result.
    if (entry.valueFlag == 0 && !cell->GetFormula())
        cell->SetValue(ctx, CCCellValue());
    if (cell->IsEmpty())
        m_sheet.DeleteCell(BYTE(col), WORD(row));
}

int CSQVW15Exchange95::IsProtected()
{
    return m_sheet.IsProtected() ? 1 : 0;
}

bool CSQVW15Exchange95::GetPassword(std::string& password)
{
    if (m_sheet.GetPassword().empty())
        return false;
    password = ToAnsi(m_sheet.GetPassword());
    return true;
}

int CSQVW15Exchange95::GetViewGrid()
{
    return m_sheet.GetShowGrid() ? 1 : 0;
}

int CSQVW15Exchange95::GetZoom()
{
    return m_sheet.GetZoom();
}

void CSQVW15Exchange95::GetHeaderFooter(CSQVW15PageBlock& block)
{
    block = {};
    for (int part = 0; part < 2; ++part) {
        const CSHeaderFooterData data = part == 0 ? m_sheet.GetHeader() : m_sheet.GetFooter();
        for (int i = 0; i < 3; ++i) {
            const int at = part * 3 + i;
            std::u16string text(data.text[i].GetString(), size_t(data.text[i].GetLength()));
            if (text.size() > 1023)
                text.resize(1023);
            block.texts[at] = ToAnsi(text);
            const LOGFONTW& font = data.font[i];
            const std::u16string face(reinterpret_cast<const char16_t*>(font.lfFaceName));
            // The height goes as the sheet keeps it, in points.
            MakeFont16(block.fonts[at], int(font.lfHeight), font.lfWeight, font.lfItalic, font.lfUnderline, font.lfStrikeOut,
                       font.lfCharSet, ToAnsi(face));
        }
    }
}

int CSQVW15Exchange95::GetColumnCount()
{
    int col = 0, row = 0;
    m_sheet.GetLastCell(col, row);
    // Column records past the last cell are written too.
    return std::clamp(std::max(col, m_sheet.GetLastColumnRecord()), 0, 255) + 1;
}

int CSQVW15Exchange95::GetRowCount()
{
    int col = 0, row = 0;
    m_sheet.GetLastCell(col, row);
    return std::clamp(std::max(row, m_sheet.GetLastRowRecord()), 0, 65535) + 1;
}

bool CSQVW15Exchange95::HasColumn(int col)
{
    return col >= 1 && col - 1 < m_sheet.GetColumnCounterSize() && m_sheet.GetColumnCount(col - 1) != 0;
}

bool CSQVW15Exchange95::HasRow(int row)
{
    return row >= 1 && row - 1 < m_sheet.GetRowCounterSize() && m_sheet.HasCellsInRow(row - 1);
}

void CSQVW15Exchange95::GetDefaultFormat(CSQVW15FormatRecord& record)
{
    FormatToRecord(m_sheet.GetDefaultRecord(), record);
}

bool CSQVW15Exchange95::HasColumnFormat(int col)
{
    return col >= 1 && m_sheet.GetColumnRecord(col - 1) != nullptr;
}

bool CSQVW15Exchange95::HasRowFormat(int row)
{
    return row >= 1 && m_sheet.GetRowRecord(row - 1) != nullptr;
}

void CSQVW15Exchange95::GetLineFormat(bool row, int index, CSQVW15LineFormat& line)
{
    const CSRCFormat* record = row ? m_sheet.GetRowRecord(index - 1) : m_sheet.GetColumnRecord(index - 1);
    line = {{}, row ? 20 : 60, 0};
    if (!record)
        return;
    FormatToRecord(*record, line.record);
    if (record->IsCustomSize())
        line.size = record->IsHidden() ? record->restoreSize : record->size;
    line.hidden = record->IsHidden() ? 1 : 0;
}

void CSQVW15Exchange95::GetColumnFormat(int col, CSQVW15LineFormat& line)
{
    GetLineFormat(false, col, line);
}

void CSQVW15Exchange95::GetRowFormat(int row, CSQVW15LineFormat& line)
{
    GetLineFormat(true, row, line);
}

bool CSQVW15Exchange95::GetCell(int col, int row, CSQVW15CellEntry& entry)
{
    CSCell* cell = m_sheet.FindCell(WORD(row - 1), BYTE(col - 1));
    if (!cell)
        return false;
    m_convert.ConvertTo15(entry.body, *cell);
    CSFormat format;
    cell->GetFormat(format);
    FormatToRecord(format, entry.format);
    entry.hasFormat = true;
    entry.valueFlag = cell->GetValue().IsEmpty() ? 0 : 1;
    return true;
}

void CSQVW15Exchange95::BeginProgress(int, int range)
{
    m_sheet.BeginProgress(100);
    m_sheet.SetProgressRange(0, range);
}

void CSQVW15Exchange95::StepProgress(long long value)
{
    m_sheet.StepProgress(int(value & 0x7FFFFFFF));
}

void CSQVW15Exchange95::EndProgress()
{
    m_sheet.EndProgress();
}

// ---- the workbook's entry points ----

bool OpenQVW15File(CSWorkbook& workbook, std::u16string_view path)
{
    CSDoc* sheet = workbook.GetSheet(0);
    if (!sheet)
        return false;
    CSQVW15Exchange95 exchange(*sheet);
    return exchange.Load(path) == 1;
}

bool SaveQVW15File(CSWorkbook& workbook, std::u16string_view path)
{
    CSDoc* sheet = workbook.GetActiveSheet();
    if (!sheet)
        return false;
    CSQVW15Exchange95 exchange(*sheet);
    return exchange.Save(path) == 1;
}
