// The reading half of CSExcelExchange: the stream image, the workbook globals, the sheets.
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/excel/ExcelReaderInternal.h"

#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/exchange/excel/ExcelConditions.h"
#include "apps/qvcalc/exchange/excel/ExcelDecryption.h"
#include "apps/qvcalc/exchange/excel/ExcelDrawingImport.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelObjects.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/exchange/excel/NumberFormatParser.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/com/StreamBytes.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WString.h"
#include "platform/win/WinBase.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/Sheet.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

using namespace excelread;

namespace {

std::atomic<int> g_renamed{0};

// The largest stream image the reader takes (Excel's own limit is far below).
constexpr ULONGLONG kMaxStream = 512ull * 1024 * 1024;

// Every character but a letter, a digit or "_" becomes "_"; a changed name gets "__" and the
// running number.
// A name already taken (force) gets the suffix too; the suffix always fits in 31 characters.
std::u16string MakeValidSheetName(std::u16string_view name, bool force)
{
    std::u16string out(name);
    bool changed = out.empty() || force;
    for (char16_t& c : out)
        if (!IsCharAlphaNumericW(c) && c != u'_') {
            c = u'_';
            changed = true;
        }
    if (changed) {
        const std::string n = std::to_string(g_renamed++);
        const std::u16string suffix = u"__" + std::u16string(n.begin(), n.end());
        out = out.substr(0, 31 - suffix.size()) + suffix;
    }
    return out.substr(0, 31);
}

} // namespace

namespace excelread {

// The record's name in a message: "record FONT (0x0031)", or its number alone.
std::u16string RecordName(WORD id)
{
    static const std::pair<WORD, const char16_t*> kNames[] = {
        {biff::kBof, u"BOF"},       {biff::kEof, u"EOF"},         {biff::kContinue, u"CONTINUE"},
        {kFormula, u"FORMULA"},     {kProtect, u"PROTECT"},       {kExternSheet, u"EXTERNSHEET"},
        {kName, u"NAME"},           {kDateMode, u"DATEMODE"},     {kExternName, u"EXTERNNAME"},
        {kFilePass, u"FILEPASS"},   {kFont, u"FONT"},             {kWindow1, u"WINDOW1"},
        {kBoundSheet, u"BOUNDSHEET"}, {kPalette, u"PALETTE"},     {kXf, u"XF"},
        {kSst, u"SST"},             {kSupBook, u"SUPBOOK"},       {kFormat, u"FORMAT"},
        {kDrawingGroup, u"MSODRAWINGGROUP"}, {kDrawing, u"MSODRAWING"}, {kNumber, u"NUMBER"},
        {kLabelSst, u"LABELSST"},   {kLabel, u"LABEL"},           {kRk, u"RK"},
        {kRString, u"RSTRING"},    {kHlink, u"HLINK"},
        {kMulRk, u"MULRK"},         {kMulBlank, u"MULBLANK"},     {kBlank, u"BLANK"},
        {kBoolErr, u"BOOLERR"},     {kString, u"STRING"},         {kRow, u"ROW"},
        {kWindow2, u"WINDOW2"},     {kColInfo, u"COLINFO"},       {kMergeCells, u"MERGECELLS"},
        {kCondFmt, u"CONDFMT"},     {kCf, u"CF"},
    };
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(id));
    const std::u16string number(hex, hex + std::strlen(hex));
    for (const auto& [known, name] : kNames)
        if (known == id)
            return std::u16string(u"record ") + name + u" (" + number + u")";
    return u"record " + number;
}

std::u16string Decimal(size_t n)
{
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Why a walk over the stream stopped at `at` before the EOF record that ends `part`.
std::u16string WalkStopped(std::span<const BYTE> stream, size_t at, const char16_t* part)
{
    if (at >= stream.size())
        return u"the stream ends at byte " + Decimal(stream.size()) + u" before " + part + u"'s EOF record";
    if (stream.size() - at < 4)
        return u"the stream ends at byte " + Decimal(stream.size()) + u" inside a record header at byte " + Decimal(at);
    const WORD id = WORD(stream[at] | (stream[at + 1] << 8));
    const size_t length = size_t(stream[at + 2] | (stream[at + 3] << 8));
    return RecordName(id) + u" at byte " + Decimal(at) + u" is cut short: it gives a length of " + Decimal(length) +
           u" where " + Decimal(stream.size() - at - 4) + u" bytes remain";
}

} // namespace excelread

void CSExcelExchange::ReadContext::Fault(const biff::Record& rec, const std::u16string& what)
{
    fault = RecordName(rec.id) + u" at byte " + Decimal(rec.offset) + u" " + what;
}

void CSExcelExchange::ReadContext::Pass(const biff::Record& rec, const std::u16string& what)
{
    Pass(RecordName(rec.id) + u" at byte " + Decimal(rec.offset) + u" " + what);
}

void CSExcelExchange::ReadContext::PassCell(const biff::Record& rec)
{
    Pass(rec, u"is cut short: its fields run past its " + Decimal(rec.data.size()) + u" bytes; its cell was passed over");
}

void CSExcelExchange::ReadContext::PassGaps(size_t from, const std::u16string& where)
{
    for (size_t i = from; i < gaps.size(); ++i) {
        const biff::WalkGap& g = gaps[i];
        Pass(where + RecordName(g.id) + u" at byte " + Decimal(g.from) + u" gives a length of " + Decimal(g.length) +
             u" where " + Decimal(image.size() - g.from - 4) + u" bytes remain: bytes " + Decimal(g.from) +
             u" to " + Decimal(g.to - 1) + u" were passed over");
    }
    gaps.resize(std::min(from, gaps.size()));
}

CSExcelExchange::CSExcelExchange(std::u16string_view path, CSWorkbook& workbook) : m_path(path), m_workbook(workbook)
{
}

CSExcelExchange::~CSExcelExchange() = default;

void CSExcelExchange::ResetForTesting()
{
    g_renamed = 0;
}

int CSExcelExchange::Read()
{
    std::vector<BYTE> image;
    bool biff8 = true;
    {
        IStorage* stg = nullptr;
        const HRESULT opened = StgOpenStorage(m_path.c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &stg);
        if (FAILED(opened) || !stg) {
            // A compound file's header whose structure does not read is a damaged file, not one
            // of another kind.
            if (opened != STG_E_FILEALREADYEXISTS && StgIsStorageFile(m_path.c_str()) == S_OK)
                m_workbook.SetOpenFailureReason(u"its compound file is damaged");
            return 0;
        }
        IStream* stream = nullptr;
        HRESULT found = stg->OpenStream(u"Workbook", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (SUCCEEDED(found) && stream) {
            biff8 = true;
        } else if (const HRESULT book = stg->OpenStream(u"Book", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
                   SUCCEEDED(book) && stream) {
            biff8 = false;
        } else {
            // A stream that is there but does not read (its sectors run off the file).
            if ((found != STG_E_FILENOTFOUND && found != STG_E_PATHNOTFOUND) ||
                (book != STG_E_FILENOTFOUND && book != STG_E_PATHNOTFOUND))
                m_workbook.SetOpenFailureReason(found != STG_E_FILENOTFOUND && found != STG_E_PATHNOTFOUND
                                                    ? u"its Workbook stream is damaged: its sectors do not read"
                                                    : u"its Book stream is damaged: its sectors do not read");
            stg->Release();
            return 0;
        }
        STATSTG st{};
        const bool stated = SUCCEEDED(stream->Stat(&st, STATFLAG_NONAME));
        const bool sized = stated && st.cbSize.QuadPart <= kMaxStream;
        if (sized) {
            // The size is the directory entry's word: the bytes are taken as they arrive.
            const HRESULT read = qvcom::ReadStreamBytes(stream, st.cbSize.QuadPart, image);
            // A stream whose sectors break off is read up to the break, as other programs do.
            if (read == STG_E_DOCFILECORRUPT && !image.empty())
                m_cutShort = true;
            else if (FAILED(read) || image.size() != st.cbSize.QuadPart)
                image.clear();
        }
        stream->Release();
        stg->Release();
        if (!sized || (image.empty() && st.cbSize.QuadPart != 0)) {
            const std::u16string name = biff8 ? u"its Workbook stream" : u"its Book stream";
            const std::u16string size = Decimal(size_t(st.cbSize.QuadPart));
            m_workbook.SetOpenFailureReason(!stated  ? name + u" is damaged: its size does not read"
                                            : !sized ? name + u" is too large to read (" + size + u" bytes)"
                                                     : name + u" is damaged: its " + size + u" bytes do not read");
            return 0;
        }
    }
    const int read = ReadImage(std::move(image), biff8);
    // Of a stream cut short, too little came before the break to be a workbook.
    if (read == 0 && m_cutShort)
        m_workbook.SetOpenFailureReason(u"its workbook stream is cut short");
    return read;
}

int CSExcelExchange::ReadImage(std::vector<BYTE> image, bool biff8)
{
    m_workbook.MakeFormatTablesCurrent();
    BuildAppPalettes();
    ReadContext c;
    c.image = std::move(image);
    c.biff8 = biff8;
    // Messages name the stream as the file does (BIFF8 records may come in a "Book" stream).
    const std::u16string stream = biff8 ? u"its Workbook stream" : u"its Book stream";
    // The first record is a BOF, or at least a BOF's 16 bytes under another id.
    if (c.image.size() < 4) {
        m_workbook.SetOpenFailureReason(stream + u" is cut short: " + Decimal(c.image.size()) +
                                        u" bytes, fewer than a record header");
        return 0;
    }
    const bool bof = c.image[0] == 0x09 && c.image[1] == 0x08;
    // A first record that is not a BOF (nor a BOF's 16 bytes under another id) is passed over
    // when the globals after it read; when they do not, it is what the message names.
    std::u16string noBof;
    if (!bof && (c.image[2] | (c.image[3] << 8)) != 16)
        noBof = u"it starts with " + RecordName(WORD(c.image[0] | (c.image[1] << 8))) + u", not a BOF";
    // The BOF's version decides the layouts; some writers put BIFF8 records in a "Book" stream.
    if (bof && c.image.size() >= 6)
        c.biff8 = (c.image[4] | (c.image[5] << 8)) == 0x0600;
    c.tables.biff8 = c.biff8;

    // FILEPASS is found before anything reaches the model; a stream encrypted under the default
    // password is decrypted in place and reads as any other.
    {
        biff::RecordWalker w(c.image, 0);
        biff::Record rec;
        w.Next(rec);
        while (w.Next(rec) && rec.id != biff::kEof)
            if (rec.id == kFilePass) {
                if (c.biff8 && biff::DecryptWithDefaultPassword(c.image, rec.offset))
                    break;
                if (biff::DeobfuscateWithDefaultPassword(c.image, rec.offset, c.biff8))
                    break;
                CString text;
                if (!text.LoadString(CSMSG_EXCEL_ENCRYPTED) || text.IsEmpty())
                    text = u"This workbook is protected by a password and cannot be opened.";
                AfxMessageBox(text, MB_OK);
                return -1;
            }
    }
    // Globals whose records stop before their EOF (a stream cut short, a record past its end)
    // still open the sheets they name that the stream reaches.
    const bool globals = c.ReadGlobals();
    if (!noBof.empty())
        c.Pass(noBof + u"; the records after it were read");
    c.PassGaps();
    if (!globals) {
        const bool reached = std::any_of(c.sheets.begin(), c.sheets.end(), [&c](const SheetEntry& e) {
            return (e.type == 0 || e.type == 2) && e.offset < c.image.size();
        });
        if (!reached) {
            m_workbook.SetOpenFailureReason(stream + u" is damaged: " + (noBof.empty() ? c.fault : noBof));
            return 0;
        }
        if (!m_cutShort)
            c.Pass(u"the workbook's records stop: " + c.fault + u"; the sheets they name were read");
        c.globalsEnd = c.image.size();
    }
    // Column widths count the first font's digits with their fraction, as a column prints (Arial
    // 10: 7.41 px at 96 dpi; the screen's whole 7 made every column narrower on paper), at the
    // font's own size (a 9.5 pt font measured at 10 made every column 5 % wide).
    if (!c.fonts.empty() && !c.fonts[0].name.empty() && c.fonts[0].height >= 20) {
        HDC dc = GetDC(nullptr);
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc)
            ReleaseDC(nullptr, dc);
        c.digitWidth = MeasureExactDigitWidth(dpi, c.fonts[0].name, c.fonts[0].height / 20.0);
        // The screen's advance is the digit rounded to whole pixels (Arial 12's 8.87 px is 9).
        c.wholeDigitWidth = std::max(1, int(std::lround(c.digitWidth)));
        c.screenDpi = dpi > 0 ? dpi : 96;
    }

    // Serials stay as stored: the workbook counts them in the file's date system.
    m_workbook.SetDate1904(c.date1904);

    // The worksheets and chart sheets become the program's sheets; names the workbook cannot
    // take are made valid, and a name taken twice gets the renaming too.
    std::vector<SheetEntry*> worksheets, unreached;
    for (SheetEntry& e : c.sheets)
        if ((e.type == 0 || e.type == 2) && e.offset < c.image.size())
            worksheets.push_back(&e);
        else if ((e.type == 0 || e.type == 2) && !m_cutShort)
            unreached.push_back(&e);
    if (worksheets.empty()) {
        m_workbook.SetOpenFailureReason(u"it holds no worksheet or chart sheet that " + stream + u" reaches");
        return 0;
    }
    if (worksheets.size() > size_t(CSWorkbook::kMaxSheets)) {
        m_workbook.SetOpenFailureReason(u"it holds " + Decimal(worksheets.size()) + u" sheets, more than the " +
                                        Decimal(size_t(CSWorkbook::kMaxSheets)) + u" a workbook takes");
        return 0;
    }
    m_workbook.InitSheets(int(worksheets.size()));
    std::vector<std::u16string> used;
    for (size_t k = 0; k < worksheets.size(); ++k) {
        SheetEntry& e = *worksheets[k];
        e.program = int(k);
        std::u16string name = e.name;
        auto taken = [&](const std::u16string& n) {
            for (const auto& u : used)
                if (lstrcmpiW(u.c_str(), n.c_str()) == 0)
                    return true;
            return false;
        };
        // Blanks and a leading digit stay (formulas quote such a name); a name the workbook
        // refuses is mended.
        if (!CCSheet::IsValidSheetName(name))
            name = MakeValidSheetName(name, false);
        // Each round adds a new number, so a free name comes.
        while (taken(name))
            name = MakeValidSheetName(name, true);
        used.push_back(name);
        e.name = name;
    }
    for (size_t k = 0; k < worksheets.size(); ++k) {
        const int n = int(k);
        m_workbook.GetSheet(n);
        m_workbook.RenameSheet(n, u"\x01tmp" + std::u16string(1, char16_t(u'A' + k % 26)) +
                                      std::u16string(size_t(k / 26), u'z'));
    }
    for (size_t k = 0; k < worksheets.size(); ++k) {
        m_workbook.RenameSheet(int(k), worksheets[k]->name);
        m_workbook.GetSheet(int(k))->SetShown(worksheets[k]->state == 0);
    }
    // The sheets that calculate automatically queue nothing while they fill: their formulas are
    // calculated once when every sheet is read, those using later cells and other sheets too.
    CCLoad loading;
    for (size_t k = 0; k < worksheets.size(); ++k)
        if (CSDoc* s = m_workbook.GetSheet(int(k)); s && s->IsAutoCalc())
            loading.Add(*s);
    c.BuildFormulaTables();
    c.BuildFormats();
    c.DefineNames(m_workbook);
    for (SheetEntry* e : worksheets) {
        c.sheet = m_workbook.GetSheet(e->program);
        // A sheet whose records stop (at the break of a stream cut short, or damaged) keeps what
        // comes before.
        const bool read = c.ReadSheet(*e);
        c.PassGaps();
        if (!read && !m_cutShort)
            c.Pass(u"the records of sheet " + e->name + u" are damaged: " + c.fault +
                   u"; what comes before was read");
    }
    c.ApplyPrintNames(m_workbook);
    for (const SheetEntry* e : unreached)
        c.Pass(u"sheet " + e->name + u": its BOUNDSHEET record points at byte " + Decimal(e->offset) +
               u", past the stream's end");
    loading.Finish();
    // So do the charts, before the drawings whose frames they fill.
    chartimport::PlaceCharts(c.charts);
    // The drawings go into their sheets once every cell (and comment) is there.
    c.drawings.Load(m_workbook, c.fonts, [&c](int index) { return c.ColourOf(index); });
    if (c.drawings.Damaged())
        c.Pass(u"the drawing records are damaged: the shapes from the damage on were passed over");
    // The active tab counts every sheet of the file; map it onto the worksheets.
    int active = 0;
    // A file's active sheet beyond the break of a stream cut short, or one whose records do not
    // begin where they should, gives way to the first sheet.
    if (c.activeTab < c.sheets.size() && c.sheets[c.activeTab].offset < c.image.size() &&
        c.sheets[c.activeTab].begun) {
        for (size_t i = c.activeTab + 1; i-- > 0;)
            if (c.sheets[i].program >= 0) {
                active = c.sheets[i].program;
                break;
            }
    }
    if (!m_workbook.GetSheet(active)->IsShown())
        for (int i = 0; i < m_workbook.GetSheetCount(); ++i)
            if (m_workbook.GetSheet(i)->IsShown()) {
                active = i;
                break;
            }
    m_workbook.SetActiveSheet(active);
    for (const SheetEntry* e : worksheets)
        if (CSDoc* sheet = e->program >= 0 ? m_workbook.PeekSheet(e->program) : nullptr)
            c.leftOut.AddRenamedSheet(*sheet, e->fileName);
    // What the cells could not take, and objects nothing here draws, print without it: the user
    // is told once.
    if (!c.leftOut.Empty() || !c.objectsLeftOut.empty()) {
        std::u16string text;
        for (const std::u16string& line : c.leftOut.Lines())
            text += (text.empty() ? u"" : u"\n") + line + u".";
        for (const std::u16string& line : c.objectsLeftOut)
            text += (text.empty() ? u"" : u"\n") + line + u".";
        qvmfc::ReportContentLeftOut(text);
    }
    c.PassGaps();
    if (m_cutShort || c.passedCount > 0) {
        std::u16string text = m_cutShort ? u"The workbook stream of the file is cut short (its sectors break off); "
                                           u"what comes before the break was opened."
                                         : u"The workbook stream of the file is damaged; what is intact was opened.";
        if (c.passedCount > 0) {
            text += u" Passed over: ";
            for (size_t i = 0; i < c.passed.size(); ++i)
                text += (i ? u"; " : u"") + c.passed[i];
            if (c.passedCount > c.passed.size())
                text += u"; and " + Decimal(c.passedCount - c.passed.size()) + u" more";
            text += u".";
        }
        // What was passed over is not in what is shown or printed.
        qvmfc::ReportContentLeftOut(text);
    }
    c.namesLeftOut.Report(m_path);
    return 1;
}

bool CSExcelExchange::ReadContext::ReadGlobals()
{
    biff::RecordWalker w(image, 0);
    biff::Record rec;
    if (!w.Next(rec)) {
        fault = WalkStopped(image, 0, u"the workbook");
        return false;
    }
    w.PassDamageInto(&gaps);
    bool ended = false;
    while (w.Next(rec)) {
        biff::Cursor in(rec.data);
        if (collectingBook && (rec.id == kExternName || rec.id == kXct || rec.id == kCrn || rec.id == biff::kContinue))
            outsideBooks.back().push_back({rec.id, std::vector<BYTE>(rec.data.begin(), rec.data.end())});
        else
            collectingBook = false;
        switch (rec.id) {
        case biff::kEof:
            ended = true;
            break;
        case kDateMode:
            date1904 = in.U16() == 1;
            break;
        case kDrawingGroup:
            if (biff8)
                drawings.Gather(rec.data, w);
            break;
        case kDrawingSelection:
            if (biff8)
                drawings.GatherSelection(rec.data, w);
            break;
        case kWindow1:
            // Each WINDOW1 is a window of the workbook; the first one's tab is the active sheet
            // (the sheets' selected flags name it too), as other programs open the file.
            if (!window1Read) {
                in.Skip(10);
                activeTab = in.U16();
                window1Read = true;
            }
            break;
        case kFont: {
            FontEntry f;
            f.height = in.U16();
            f.options = in.U16();
            f.colour = in.U16();
            f.weight = in.U16();
            f.escapement = in.U16();
            f.underline = in.U8();
            f.family = in.U8();
            f.charset = in.U8();
            in.U8();
            f.name = in.String8(biff8);
            // Font index 4 does not exist.
            if (fonts.size() == 4)
                fonts.emplace_back();
            fonts.push_back(std::move(f));
            break;
        }
        case kFormat: {
            const int index = in.U16();
            std::u16string code = biff8 ? in.String16(true) : in.String8(false);
            if (!in.Failed())
                formats[index] = std::move(code);
            break;
        }
        case kXf:
            // A short XF keeps its place (cells count the XFs) with the default format.
            if (rec.data.size() < (biff8 ? 20u : 16u)) {
                static constexpr BYTE kDefaultXf[20] = {};
                Pass(rec, u"holds " + Decimal(rec.data.size()) + u" bytes, fewer than an XF's " +
                              Decimal(biff8 ? 20u : 16u) + u"; its cells have the default format");
                xfRecords.push_back(std::span<const BYTE>(kDefaultXf, biff8 ? 20u : 16u));
                break;
            }
            xfRecords.push_back(rec.data);
            break;
        case kPalette: {
            size_t n = in.U16();
            if (n > in.Remaining() / 4) {
                Pass(rec, u"counts " + Decimal(n) + u" colours and holds " + Decimal(in.Remaining() / 4) +
                              u"; those it holds were read");
                n = in.Remaining() / 4;
            }
            palette.clear();
            for (size_t i = 0; i < n; ++i) {
                const BYTE r = in.U8(), g = in.U8(), b = in.U8();
                in.U8();
                palette.push_back(RGB(r, g, b));
            }
            break;
        }
        case kBoundSheet: {
            SheetEntry e;
            e.offset = in.U32();
            e.state = in.U8();
            e.type = in.U8();
            e.name = in.String8(biff8);
            e.fileName = e.name;
            // A sheet whose name is cut short keeps what was read of it.
            if (rec.data.size() >= 6)
                sheets.push_back(std::move(e));
            break;
        }
        case kSst: {
            const biff::Record table = rec;
            std::vector<std::span<const BYTE>> segs{rec.data};
            while (w.PeekId() == biff::kContinue && w.Next(rec))
                segs.push_back(rec.data);
            sst.Read(segs);
            if (sst.CountedWhenCut())
                Pass(table, u"counts " + Decimal(sst.CountedWhenCut()) + u" strings and its data end inside string " +
                                Decimal(sst.ReadCount() + 1) + u"; the cells that name it or a later one were left empty");
            break;
        }
        case kName: {
            NameEntry n;
            n.options = in.U16();
            in.U8();
            const size_t length = in.U8();
            const size_t cce = in.U16();
            in.U16();
            n.sheet = in.U16();
            in.Skip(4);
            if (biff8) {
                n.name = in.UnicodeBody(length);
            } else {
                for (BYTE b : in.Take(length))
                    n.name += biff::FromCp1252(b);
            }
            n.tokens = in.Take(cce);
            n.trailing = in.Take(in.Remaining());
            names.push_back(std::move(n));
            break;
        }
        case kSupBook: {
            SupBook s;
            const size_t count = in.U16();
            if (rec.data.size() == 4) {
                // The workbook's own (0x0401) or the add-ins' (0x3A01), which holds no sheets.
                s.self = rec.data[2] == 0x01 && rec.data[3] == 0x04;
            } else {
                in.String16(true);
                for (size_t i = 0; i < count && !in.Failed(); ++i)
                    s.sheetNames.push_back(in.String16(true));
            }
            supbooks.push_back(std::move(s));
            // Another workbook's (the workbook's own and the add-ins' are 4 bytes long).
            bookKept.push_back(-1);
            if (biff8 && rec.data.size() > 4) {
                bookKept.back() = int(outsideBooks.size());
                outsideBooks.push_back({{rec.id, std::vector<BYTE>(rec.data.begin(), rec.data.end())}});
                collectingBook = true;
            }
            break;
        }
        case kExternSheet:
            if (biff8) {
                size_t count = in.U16();
                if (count > in.Remaining() / 6) {
                    Pass(rec, u"counts " + Decimal(count) + u" references and holds " + Decimal(in.Remaining() / 6) +
                                  u"; those it holds were read");
                    count = in.Remaining() / 6;
                }
                for (size_t i = 0; i < count; ++i) {
                    Xti x;
                    x.book = in.U16();
                    x.first = short(in.U16());
                    x.last = short(in.U16());
                    xtis.push_back(x);
                }
            } else {
                const size_t n = in.U8();
                std::u16string text;
                for (BYTE b : in.Take(std::min(n, in.Remaining())))
                    text += biff::FromCp1252(b);
                biff5ExternSheets.push_back(text);
            }
            break;
        case kExternName: {
            const WORD options = in.U16();
            in.Skip(4);
            std::u16string name;
            if (!(options & 0x18))
                name = biff8 ? in.String8(true) : in.String8(false);
            if (biff8) {
                if (!supbooks.empty())
                    supbooks.back().externNames.push_back(name);
            } else {
                tables.externNames.push_back(name);
            }
            break;
        }
        default:
            break;
        }
        // A record that does not hold its own fields keeps what was read of it (a FORMAT none:
        // its cells show General).
        if (in.Failed())
            Pass(rec, u"is cut short: its fields run past its " + Decimal(rec.data.size()) + u" bytes" +
                          (rec.id == kFormat                                 ? u"; its cells show General"
                           : rec.id == kBoundSheet && rec.data.size() < 6 ? u"; it was passed over"
                                                                           : u"; what it holds was read"));
        if (ended) {
            globalsEnd = w.Position();
            return true;
        }
    }
    fault = WalkStopped(image, w.Position(), u"the workbook");
    return false;
}

size_t CSExcelExchange::ReadContext::SubstreamAt(size_t index)
{
    if (!substreamsFound) {
        substreamsFound = true;
        std::vector<biff::WalkGap> passedAgain;
        biff::RecordWalker w(image, globalsEnd);
        w.PassDamageInto(&passedAgain);
        biff::Record rec;
        size_t depth = 0;
        while (w.Next(rec)) {
            if (rec.id == biff::kBof) {
                if (depth++ == 0)
                    substreams.push_back(rec.offset);
            } else if (rec.id == biff::kEof && depth > 0) {
                --depth;
            }
        }
    }
    return index < substreams.size() ? substreams[index] : image.size();
}

void CSExcelExchange::ReadContext::BuildFormulaTables()
{
    std::vector<std::u16string> byIndex;
    for (const SheetEntry& e : sheets)
        byIndex.push_back(e.program >= 0 ? e.name : std::u16string());
    tables.biff5Sheets = byIndex;
    for (const SupBook& b : supbooks) {
        if (b.self && tables.selfBook < 0)
            tables.selfBook = int(tables.bookNames.size());
        tables.bookNames.push_back(b.externNames);
    }
    for (const Xti& x : xtis) {
        xtiKept.push_back(-1);
        if (size_t(x.book) < bookKept.size() && bookKept[size_t(x.book)] >= 0) {
            xtiKept.back() = int(outsideReferences.size());
            outsideReferences.push_back({bookKept[size_t(x.book)], x.first, x.last, {}, {}});
        } else if (!outsideBooks.empty() && size_t(x.book) < supbooks.size() && supbooks[size_t(x.book)].self && x.first >= 0 &&
                   x.last >= x.first && size_t(x.last) < byIndex.size() && !byIndex[size_t(x.first)].empty() &&
                   !byIndex[size_t(x.last)].empty()) {
            // This workbook's sheets, named: a formula reading another workbook as well keeps them.
            xtiKept.back() = int(outsideReferences.size());
            outsideReferences.push_back({-1, x.first, x.last, byIndex[size_t(x.first)], byIndex[size_t(x.last)]});
        }
        tables.xtiBook.push_back(size_t(x.book) < supbooks.size() ? x.book : -1);
        std::u16string name;
        if (size_t(x.book) < supbooks.size() && supbooks[size_t(x.book)].self && x.first == x.last && x.first >= 0 &&
            size_t(x.first) < byIndex.size())
            name = byIndex[size_t(x.first)];
        tables.sheetNames.push_back(name);
    }
    for (const NameEntry& n : names)
        tables.definedNames.push_back((n.options & 0x20) ? std::u16string() : n.name);
    // A name the workbook will not define (a macro's, a hidden one, one whose formula does not
    // translate, one naming such a name) is no operand: the engine would show #NAME? for a formula
    // naming it, which keeps its cached value instead.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < names.size(); ++i) {
            // A later function's hidden name stays: the formulas call the function by it.
            if (tables.definedNames[i].empty() || IsLaterFunctionName(names[i].name))
                continue;
            CSExcelFormulaDecoder decoder(0, 0, tables);
            std::u16string text;
            if (names[i].options == 0 && decoder.Decode(names[i].tokens, names[i].trailing, text) == 0)
                continue;
            tables.definedNames[i].clear();
            changed = true;
        }
    }
}

namespace {

// A built-in name as the file's writer shows it; its one-character code in the record.
std::u16string BuiltInName(const excelread::NameEntry& n)
{
    static constexpr const char16_t* kNames[] = {u"Consolidate_Area", u"Auto_Open", u"Auto_Close", u"Extract",
                                                 u"Database", u"Criteria", u"Print_Area", u"Print_Titles",
                                                 u"Recorder", u"Data_Form", u"Auto_Activate", u"Auto_Deactivate",
                                                 u"Sheet_Title", u"_FilterDatabase"};
    if (n.name.size() == 1 && n.name[0] < std::size(kNames))
        return kNames[n.name[0]];
    return u"a built-in name";
}

bool IsPrintName(const excelread::NameEntry& n)
{
    return (n.options & 0x20) && n.name.size() == 1 && (n.name[0] == 0x06 || n.name[0] == 0x07);
}

} // namespace

void CSExcelExchange::ReadContext::DefineNames(CSWorkbook& wb)
{
    CSFileLinks& links = wb.FileLinks();
    links.xlsBooks = std::move(outsideBooks);
    links.xlsReferences = std::move(outsideReferences);
    for (size_t i = 0; i < names.size(); ++i) {
        const NameEntry& n = names[i];
        if (n.options != 0 || n.name.empty()) {
            // The print area and titles are taken by their sheets later; a later function's
            // hidden name (_xlfn.) only spells a function the formulas read as theirs.
            const bool later = IsLaterFunctionName(n.name);
            // The save calls those functions by the same names again.
            if (later)
                wb.FileLinks().LaterFunction(n.name);
            else if (!IsPrintName(n))
                namesLeftOut.Add((n.options & 0x20) ? BuiltInName(n) : n.name);
            continue;
        }
        CSExcelFormulaDecoder decoder(0, 0, tables);
        std::u16string text;
        bool defined = decoder.Decode(n.tokens, n.trailing, text) == 0;
        if (defined) {
            CSDoc* first = wb.GetSheet(0);
            cells::CLCTXSwitch sw(*first->ctx(), cells::invariant_LCTX);
            defined = wb.AddNameForReference(n.name, text);
        }
        // A name the workbook drops (its formula is no area, as OFFSET(...) or one naming a name
        // dropped before) is no operand either: a formula naming it keeps its cached value.
        if (!defined && i < tables.definedNames.size())
            tables.definedNames[i].clear();
        if (!defined)
            namesLeftOut.Add(n.name);
        else if (n.sheet > 0 && n.sheet <= sheets.size() && sheets[n.sheet - 1].program >= 0)
            wb.FileLinks().ScopeName(n.name, wb.GetSheetName(sheets[n.sheet - 1].program).GetString());
    }
}

namespace {

// The areas a built-in name's tokens list (references and areas, alone or joined by unions);
// empty when the tokens hold anything else. A 3-D one whose sheet is not of this workbook
// (`ownSheet` says, from its EXTERNSHEET index) is left out: another workbook's area is no page
// of this one.
std::vector<CSRange> NamedAreas(std::span<const BYTE> tokens, bool biff8, const std::function<bool(int)>& ownSheet)
{
    std::vector<CSRange> areas;
    biff::Cursor in(tokens);
    auto row = [&] { return int(biff8 ? in.U16() : in.U16() & 0x3FFF); };
    auto col = [&] { return int(biff8 ? in.U16() & 0x00FF : in.U8()); };
    auto area = [&] {
        const int r1 = row(), r2 = row(), c1 = col(), c2 = col();
        areas.push_back(CSRange{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)});
    };
    auto ref = [&] {
        const int r = row(), c = col();
        areas.push_back(CSRange{c, r, c, r});
    };
    while (in.Remaining() > 0 && !in.Failed()) {
        const BYTE ptg = in.U8();
        const BYTE base = (ptg & 0x60) ? BYTE((ptg & 0x1F) | 0x20) : ptg;
        switch (base) {
        case 0x10: // union
        case 0x15: // parentheses
            break;
        case 0x29: // a reference expression: its tokens follow
            in.U16();
            break;
        case 0x26: // the same, with its areas cached after the formula
            in.Skip(4);
            in.U16();
            break;
        case 0x24:
            ref();
            break;
        case 0x25:
            area();
            break;
        case 0x3A:
        case 0x3B: {
            int xti = -1;
            if (biff8)
                xti = in.U16();
            else
                in.Skip(14);
            const size_t before = areas.size();
            if (base == 0x3A)
                ref();
            else
                area();
            if (biff8 && !ownSheet(xti))
                areas.resize(before);
            break;
        }
        default:
            return {};
        }
    }
    if (in.Failed())
        return {};
    return areas;
}

} // namespace

// A sheet's built-in Print_Area and Print_Titles names: what its pages print and the rows and
// columns each page repeats.
void CSExcelExchange::ReadContext::ApplyPrintNames(CSWorkbook& wb)
{
    for (const NameEntry& n : names) {
        if (!(n.options & 0x20) || n.name.size() != 1 || (n.name[0] != 0x06 && n.name[0] != 0x07) || n.sheet == 0 ||
            n.sheet > sheets.size() || sheets[n.sheet - 1].program < 0)
            continue;
        CSDoc* target = wb.PeekSheet(sheets[n.sheet - 1].program);
        // An index without its EXTERNSHEET entry, or one naming no SUPBOOK, is taken for this
        // workbook's: a writer that leaves those tables out means its own sheets.
        const std::vector<CSRange> areas = NamedAreas(n.tokens, biff8, [this](int xti) {
            if (xti < 0 || size_t(xti) >= xtis.size())
                return true;
            const size_t book = size_t(xtis[size_t(xti)].book);
            return book >= supbooks.size() || supbooks[book].self;
        });
        if (!target || areas.empty()) {
            namesLeftOut.Add(BuiltInName(n));
            continue;
        }
        if (n.name[0] == 0x06) {
            CSRangeNode list(target, areas[0]);
            for (size_t i = 1; i < areas.size(); ++i)
                list.Append(target, areas[i]);
            target->SetPrintRangesFromList(list);
            continue;
        }
        // Whole rows and whole columns, wherever they start: a window's frozen panes beside
        // them stay the screen's.
        std::optional<std::pair<int, int>> columns, rows;
        for (const CSRange& a : areas) {
            if (a.left == 0 && a.right >= 255)
                rows = std::pair(a.top, a.bottom);
            else if (a.top == 0 && a.bottom >= 65535)
                columns = std::pair(a.left, a.right);
        }
        if (columns || rows)
            target->SetPrintTitles(columns, rows);
    }
}

void CSExcelExchange::ReadContext::BuildFormats()
{
    xfs.clear();
    for (auto xf : xfRecords)
        xfs.push_back(XfToFormat(xf));
    unlockedXfs = xfs;
    for (CSFormat& f : unlockedXfs)
        f.Engine().ClearLock();
}

CSFormat CSExcelExchange::ReadContext::XfToFormat(std::span<const BYTE> xf)
{
    biff::Cursor in(xf);
    CSFormat f;
    CSCellFormat& r = f.Record();
    const WORD fontIndex = in.U16();
    const WORD formatIndex = in.U16();
    const WORD type = in.U16();
    const BYTE align = in.U8();

    // Number format: the FORMAT text read into the engine's structured form (a colour it names
    // becomes the text colour); the text itself stays with it where the structured form would
    // print differently, so no literal or section is lost. Else the engine's built-in ones.
    CCNumberFormat nf;
    const auto found = formats.find(formatIndex);
    const std::u16string text = found != formats.end() ? found->second : std::u16string(calcxls::BuiltInFormatCode(formatIndex));
    if (!text.empty()) {
        CSNumberFormatParser parser(text);
        parser.SetTarget(&f);
        parser.ParseNumberFormat();
        nf = parser.GetResult();
        if (nf.convertToFormatString(&cells::invariant_LCTX) != text)
            nf.setCustomFormat(text);
    } else {
        nf = getBuiltInNumberFormat(formatIndex);
    }
    if (formatIndex != 0)
        f.Engine().SetNumberFormat(nf);

    // A style XF gives its font as a cell XF does: cells that point at one directly (some
    // writers give every cell XF 0) show in it, not in the program's default font.
    if (fontIndex < fonts.size() && fontIndex != 4)
        ApplyFont(r, fonts[fontIndex]);
    if (type & 0x1)
        f.Engine().SetLock(TRUE);
    if (type & 0x2)
        f.Engine().SetHide(TRUE);

    const int h = align & 7;
    if (h != 0)
        r.SetHAlign((h - 1) % 4);
    const int v = (align >> 4) & 7;
    if (v <= 3)
        r.SetVAlign(v);
    r.SetWrap(align & 0x8);

    int styles[4], colours[4], pattern, patternColour, backColour;
    if (biff8) {
        in.Seek(10);
        const WORD b = in.U16();
        const WORD lr = in.U16();
        const DWORD tb = in.U32();
        const WORD fill = in.U16();
        styles[0] = b & 0xF, styles[2] = (b >> 4) & 0xF, styles[1] = (b >> 8) & 0xF, styles[3] = (b >> 12) & 0xF;
        colours[0] = lr & 0x7F, colours[2] = (lr >> 7) & 0x7F, colours[1] = tb & 0x7F, colours[3] = (tb >> 7) & 0x7F;
        pattern = int(tb >> 26);
        patternColour = fill & 0x7F;
        backColour = (fill >> 7) & 0x7F;
    } else {
        in.Seek(8);
        const WORD fill = in.U16();
        const WORD bottom = in.U16();
        const WORD tlr = in.U16();
        const WORD lrc = in.U16();
        patternColour = fill & 0x7F;
        backColour = (fill >> 7) & 0x3F;
        pattern = bottom & 0x3F;
        styles[3] = (bottom >> 6) & 7, colours[3] = (bottom >> 9) & 0x7F;
        styles[1] = tlr & 7, styles[0] = (tlr >> 3) & 7, styles[2] = (tlr >> 6) & 7, colours[1] = (tlr >> 9) & 0x7F;
        colours[0] = lrc & 0x7F, colours[2] = (lrc >> 7) & 0x7F;
    }
    const int fillColour = pattern == 1 ? patternColour : backColour;
    if (pattern != 0 && IsPaletteIndex(fillColour))
        r.SetBackground(ExactAppPaletteIndex(ColourOf(fillColour)));
    for (int side = 0; side < 4; ++side) {
        if (styles[side] == 0 || styles[side] > 13)
            continue;
        const int s = calcxls::ProgramLineStyle(styles[side]);
        switch (side) {
        case 0: r.SetLeftBorder(s); break;
        case 1: r.SetTopBorder(s); break;
        case 2: r.SetRightBorder(s); break;
        default: r.SetBottomBorder(s); break;
        }
        if (IsPaletteIndex(colours[side])) {
            r.SetBorderColor(side, ExactAppBorderColourIndex(ColourOf(colours[side])));
        }
    }
    return f;
}

void CSExcelExchange::ReadContext::ApplyFont(CSCellFormat& r, const FontEntry& font) const
{
    if (!font.name.empty()) {
        r.fontIndex = FindOrAddFontIndex(font.name);
        r.flags |= CSCF_FONT;
    }
    r.SetSizeTwips(font.height);
    r.charSet = font.charset;
    r.flags |= CSCF_CHARSET;
    r.SetBold(font.weight >= 700);
    r.SetItalic(font.options & 0x2);
    r.SetUnderline(font.underline != 0);
    r.SetStrikeout(font.options & 0x8);
    if (IsPaletteIndex(font.colour))
        r.SetTextColor(ExactAppPaletteIndex(ColourOf(font.colour)));
}
