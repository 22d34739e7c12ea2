#include "apps/qvcalc/exchange/excel/tests/ExcelTesting.h"

using booktest::BookTest;
using booktest::Shown;
using namespace exceltest;

TEST_F(Excel, OpensTheCorpusAndRefusesItsDamagedFiles)
{
    const std::string dir = std::string(QV_CORPUS_DIR) + "/xls/";
    if (access(dir.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no corpus at " << dir;
    struct Case {
        const char* file;
        const char* dump; // the start of what opens; null: refused
    } cases[] = {
        {"any_sheets.xls", "Visible\n 0,0=1\n 1,0=2\n 0,1=3\n 1,1=4\n 0,2=5\n 1,2=6\n 0,4=This workbook contains 4 "
                           "sheets: Visible, Hidden, VeryHidden and Chart\nHidden hidden\nVeryHidden hidden\n"},
        {"biff5_write.xls", "SheetJS\n 0,0=1\n 1,0=2\n 2,0=3\n 0,1=TRUE\n 1,1=FALSE\n 3,1=sheetjs\n 0,2=foo\n 1,2=bar\n"},
        {"capitalized_wbook_stream.xls", "Sheet1\n"},
        {"date.xls", "Sheet1\n"},
        {"issue127.xls", "Sheet1\n"},
        // Their damage asks for allocations this reader never makes: what is intact opens.
        {"OOM_alloc.xls", "Weekly Report\n"},
        {"OOM_alloc2.xls", "Colsale (Aug\n"},
        // Its sectors break off in the fourth sheet (the active one): the three before open.
        {"OOM_alloc3.xls", "YTD Standings\n 0,0=TOTAL POINTS WON\n"},
        // A damaged record header (61300's XF gives 38932 bytes) is passed over, and so are
        // the damage of the fuzzers' files: what is intact opens.
        {"poi-spreadsheet_61300.xls", "Sheet1\n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-4657005060816896.xls",
         "NUEVA HOJA DE PEDIDO DOMICILIO\n 1,1=HOJA DE PEDIDO  TRAMITADO POR RRPP \n 1,3=Bodega \n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-6483562584932352.xls",
         "Report 1\n 1,468=10\n 1,469=10\n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-4819588401201152.xls", "Sheet0\n"},
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-5436547081830400.xls",
         "Sheet1\n 0,0=PADS FIGURE: (chn_8_via_sub_35v2_0.bmp)\n 0,1=FIGURE1: chn_8_via_sub_35v2_0.bmp\n"},
        // Excel 95's XOR obfuscation under the default password.
        {"poi-spreadsheet_60284.xls", "Pipad\n 1,2=PI PAD Attenuator (ver 3.2)\n 10,2=116.64{POWER(10,ATT/10)}\n"},
        // Its stream breaks off before any sheet: refused, saying so.
        {"poi-spreadsheet_clusterfuzz-testcase-minimized-POIHSSFFuzzer-6322470200934400.xls", nullptr},
    };
    for (const Case& c : cases) {
        Shown().clear();
        CSExcelExchange::ResetForTesting();
        CSWorkbook* wb = NewBook();
        const BOOL ok = wb->OnOpenDocument(booktest::Path16(dir + c.file));
        if (c.dump) {
            ASSERT_TRUE(ok) << c.file;
            const std::string dump = Dump(*wb);
            EXPECT_EQ(dump.substr(0, std::strlen(c.dump)), c.dump) << c.file << "\n" << dump;
        } else {
            EXPECT_FALSE(ok) << c.file << "\n" << Dump(*wb);
            EXPECT_EQ(Shown().size(), 1u) << c.file;
        }
        Close(wb);
    }
}

// An encrypted workbook is refused; one whose last sheet lacks its end opens what it holds and
// says why the rest is missing.
TEST_F(Excel, EncryptedWorkbooksAreRefusedAndCutOnesOpenWhatTheyHold)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.globals.emplace_back(0x002F, Body().U16(0).b);
    const std::string path = TempPath("locked.xls");
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    CSWorkbook* wb = NewBook();
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0], u"#10526");
    EXPECT_EQ(Dump(*wb), "Sheet1\n");

    Shown().clear();
    book.globals.clear();
    book.cut = true;
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    // The message says why: the cut sheet, not a format the program does not know.
    EXPECT_NE(Shown()[0].find(u"damaged; what is intact was opened. Passed over: the records of sheet One are damaged: "
                              u"the stream ends at byte " +
                              Digits(book.Build().size()) + u" before the sheet's EOF record; what comes before was read."),
              std::u16string::npos)
        << booktest::U8(Shown()[0]);
    EXPECT_EQ(Dump(*wb), "One\n 0,0=1\n");
    Close(wb);
}

namespace {

std::uint32_t Le32(const std::vector<char>& b, size_t at)
{
    return std::uint32_t(BYTE(b[at])) | std::uint32_t(BYTE(b[at + 1])) << 8 | std::uint32_t(BYTE(b[at + 2])) << 16 |
           std::uint32_t(BYTE(b[at + 3])) << 24;
}

// Breaks the chain of the compound file's first stream (of 512-byte sectors, one FAT sector)
// after `keep` sectors: its next link leaves the file.
void BreakFirstStreamChain(const std::string& path, std::uint32_t keep)
{
    std::vector<char> b;
    {
        std::ifstream in(path, std::ios::binary);
        b.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(b.size(), 1024u);
    auto sector = [](std::uint32_t s) { return (size_t(s) + 1) * 512; };
    const std::uint32_t fat = Le32(b, 76), dir = Le32(b, 48);
    // The directory's second entry is the root's only child here.
    const std::uint32_t start = Le32(b, sector(dir) + 128 + 116);
    std::uint32_t at = start;
    for (std::uint32_t i = 1; i < keep; ++i)
        at = Le32(b, sector(fat) + 4 * at);
    const size_t link = sector(fat) + 4 * at;
    ASSERT_LT(link + 4, b.size());
    b[link] = char(0xF0), b[link + 1] = char(0xFF), b[link + 2] = char(0xFF), b[link + 3] = 0x00;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(b.data(), std::streamsize(b.size()));
}

} // namespace

// A workbook stream whose sectors break off opens with what comes before the break, as other
// programs open it, and says it was cut short: the first sheet whole, the second up to the
// break; a stream that breaks before its first sheet is refused, saying why.
TEST_F(Excel, AWorkbookStreamCutShortOpensUpToTheBreak)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    StreamBuilder::Sheet two{u"Two", 0, {}};
    for (int row = 0; row < 600; ++row)
        two.records.emplace_back(0x0203, Body().Raw(Cell(row, 0, 0)).F64(row + 1).b);
    book.sheets.push_back(two);
    const std::vector<BYTE> stream = book.Build();
    ASSERT_GT(stream.size(), 8192u) << "the stream is in regular sectors";
    const std::string path = TempPath("cut-chain.xls");
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    BreakFirstStreamChain(path, 8);
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"cut short"), std::u16string::npos) << booktest::U8(Shown()[0]);
    ASSERT_EQ(wb->GetSheetCount(), 2);
    EXPECT_EQ(Number(*wb->GetSheet(0), 0, 0), 1);
    // 8 sectors of 512 bytes hold the globals, the first sheet and some 200 of the second's cells.
    int cols = 0, rows = 0;
    wb->GetSheet(1)->GetLastCell(cols, rows);
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, 599);
    EXPECT_EQ(Number(*wb->GetSheet(1), 0, 50), 51);
    Close(wb);

    Shown().clear();
    book.globals.emplace_back(0x005C, std::vector<BYTE>(600, 0x20)); // the sheets' list past sector 1
    booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
    BreakFirstStreamChain(path, 1);
    wb = NewBook();
    EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"cannot be opened: its workbook stream is cut short"), std::u16string::npos)
        << booktest::U8(Shown()[0]);
    Close(wb);
}

// A workbook stream whose directory entry claims 500 MB in a file of some 10 KB: the stream is
// read as its bytes arrive, so the open takes the memory of what the file holds (it allocated
// the claim first), opens every cell and says the stream is cut short.
TEST_F(Excel, AWorkbookStreamClaimingMoreThanTheFileHoldsTakesOnlyWhatIsThere)
{
    StreamBuilder book;
    StreamBuilder::Sheet one{u"One", 0, {}};
    for (int row = 0; row < 600; ++row)
        one.records.emplace_back(0x0203, Body().Raw(Cell(row, 0, 0)).F64(row + 1).b);
    book.sheets.push_back(one);
    const std::vector<BYTE> stream = book.Build();
    ASSERT_GT(stream.size(), 8192u) << "the stream is in regular sectors";
    const std::string path = TempPath("claims.xls");
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    booktest::StateStreamSize(path, u"Workbook", 500u << 20);
    CSWorkbook* wb = NewBook();
    {
        qvtest::MemoryCeiling ceiling(size_t(320) << 20);
        bool opened = false;
        try {
            opened = wb->OnOpenDocument(booktest::Path16(path));
        } catch (...) {
            ADD_FAILURE() << "the open ran out of memory";
        }
        ASSERT_TRUE(opened) << booktest::U8(Shown().empty() ? u"" : Shown()[0]);
    }
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"cut short"), std::u16string::npos) << booktest::U8(Shown()[0]);
    EXPECT_EQ(Number(*wb->GetSheet(0), 0, 599), 600);
    Close(wb);
}

// RC4 encryption of a workbook stream as Excel writes it, done by the script: the FILEPASS
// placeholder gets a salt and the password's verifier, every record after it its body encrypted
// (BOF and BOUNDSHEET's stream offset in the clear), a fresh key each 1024 bytes of the stream.
const char kEncryptRc4[] = R"(
import hashlib, struct, sys
def rc4(key):
    s = list(range(256)); j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 255; s[i], s[j] = s[j], s[i]
    i = j = 0
    while True:
        i = (i + 1) & 255; j = (j + s[i]) & 255; s[i], s[j] = s[j], s[i]
        yield s[(s[i] + s[j]) & 255]
def key(password, salt, block):
    h0 = hashlib.md5(password.encode('utf-16le')).digest()[:5]
    h1 = hashlib.md5((h0 + salt) * 16).digest()[:5]
    return hashlib.md5(h1 + struct.pack('<I', block)).digest()
data = bytearray(open(sys.argv[1], 'rb').read())
password = sys.argv[3]
salt = bytes(range(3, 19))
verifier = bytes(range(40, 56))
pos = 0
while True:
    rid, size = struct.unpack_from('<HH', data, pos)
    if rid == 0x2F:
        break
    pos += 4 + size
ks = rc4(key(password, salt, 0))
sealed = bytes(b ^ next(ks) for b in verifier + hashlib.md5(verifier).digest())
data[pos + 4:pos + 4 + 54] = struct.pack('<HHH', 1, 1, 1) + salt + sealed
pos += 4 + size
stream = bytearray()
for block in range(len(data) // 1024 + 1):
    ks = rc4(key(password, salt, block))
    stream += bytes(next(ks) for _ in range(1024))
while pos + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, pos)
    start = pos + 4 + (4 if rid == 0x85 else 0)
    if rid != 0x809:
        for i in range(start, pos + 4 + size):
            data[i] ^= stream[i]
    pos += 4 + size
open(sys.argv[2], 'wb').write(data)
)";

// A workbook encrypted under the password Excel gives a workbook with none to open it opens
// without asking, as in other programs; under any other password it stays refused.
TEST_F(Excel, AWorkbookEncryptedUnderTheDefaultPasswordOpens)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    StreamBuilder book;
    std::vector<std::pair<WORD, std::vector<BYTE>>> cells;
    // Enough cells that the stream runs over several key blocks.
    for (int row = 0; row < 300; ++row)
        cells.push_back({0x0203, Body().Raw(Cell(row, 0, 0)).F64(row * 1.5).b});
    book.sheets.push_back({u"Sums", 0, cells});
    book.globals.emplace_back(0x002F, std::vector<BYTE>(54, 0));
    const std::vector<BYTE> bytes = book.Build();
    ASSERT_GT(bytes.size(), 3000u);
    const struct {
        const char* password;
        bool opens;
    } cases[] = {{"VelvetSweatshop", true}, {"secret", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const std::string path = Sealed(kEncryptRc4, bytes, c.password);
        ASSERT_FALSE(path.empty());
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_EQ(wb->OnOpenDocument(booktest::Path16(path)) != FALSE, c.opens);
        if (c.opens) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(booktest::U8(wb->GetSheet(0)->GetSheetName()), "Sums");
            EXPECT_EQ(Text8(*wb->GetSheet(0), 0, 1), "1.5");
            EXPECT_EQ(Text8(*wb->GetSheet(0), 0, 299), "448.5");
        } else {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], u"#10526");
        }
        Close(wb);
    }
}

// XOR obfuscation of a workbook stream as Excel writes it, done by the script: the FILEPASS
// placeholder (type 0) gets a key and the password's verifier, every byte of the records after
// it rotated left by five bits and xored with the byte of the password's mask that its stream
// position plus its record's length picks (BOF and BOUNDSHEET's stream offset in the clear).
const char kObfuscateXor[] = R"(
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
password = sys.argv[3].encode('latin-1')
key = 0x5A3C
def step(v):
    return ((v >> 14) & 1) | ((v << 1) & 0x7FFF)
verifier = 0
for b in reversed(password):
    verifier = step(verifier) ^ b
verifier = step(verifier) ^ len(password) ^ 0xCE4B
def xor_ror(a, b):
    v = (a ^ b) & 255
    return ((v >> 1) | (v << 7)) & 255
pad = [0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80, 0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00]
mask = [0] * 16
i = len(password)
if i % 2:
    mask[i] = xor_ror(pad[0], key >> 8); i -= 1
    mask[i] = xor_ror(password[-1], key & 255)
while i > 0:
    i -= 1; mask[i] = xor_ror(password[i], key >> 8)
    i -= 1; mask[i] = xor_ror(password[i], key & 255)
i, p = 15, 15 - len(password)
while p > 0:
    mask[i] = xor_ror(pad[p], key >> 8); i -= 1; p -= 1
    mask[i] = xor_ror(pad[p], key & 255); i -= 1; p -= 1
pos = 0
while True:
    rid, size = struct.unpack_from('<HH', data, pos)
    if rid == 0x2F:
        break
    pos += 4 + size
data[pos + 4:pos + 10] = struct.pack('<HHH', 0, key, verifier)
pos += 4 + size
while pos + 4 <= len(data):
    rid, size = struct.unpack_from('<HH', data, pos)
    start = pos + 4 + (4 if rid == 0x85 else 0)
    if rid != 0x809:
        for i in range(start, pos + 4 + size):
            v = ((data[i] << 5) | (data[i] >> 3)) & 255
            data[i] = v ^ mask[(i + size) % 16]
    pos += 4 + size
open(sys.argv[2], 'wb').write(data)
)";

// A workbook obfuscated under the default password opens without asking, as in other programs;
// under any other password it stays refused.
TEST_F(Excel, AWorkbookObfuscatedUnderTheDefaultPasswordOpens)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    StreamBuilder book;
    book.sheets.push_back({u"Sums",
                           0,
                           {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1.5).b},
                            {0x0204, Body().Raw(Cell(1, 0, 0)).U16(5).U8(0).Raw(Body().U8('H').U8('e').U8('l').U8('l').U8('o').b).b}}});
    book.globals.emplace_back(0x002F, std::vector<BYTE>(6, 0));
    const std::vector<BYTE> bytes = book.Build();
    const struct {
        const char* password;
        bool opens;
    } cases[] = {{"VelvetSweatshop", true}, {"secret", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        const std::string path = Sealed(kObfuscateXor, bytes, c.password);
        ASSERT_FALSE(path.empty());
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_EQ(wb->OnOpenDocument(booktest::Path16(path)) != FALSE, c.opens);
        if (c.opens) {
            EXPECT_TRUE(Shown().empty());
            EXPECT_EQ(Dump(*wb), "Sums\n 0,0=1.5\n 0,1=Hello\n");
        } else {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_EQ(Shown()[0], u"#10526");
        }
        Close(wb);
    }
}

// The first record is a BOF, or a BOF's sixteen bytes under another id; a first record of
// another length is passed over with a word when the globals after it read.
TEST_F(Excel, TheFirstRecordIsABofOrABofsSixteenBytes)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(7).b}}});
    const std::string path = TempPath("first.xls");
    const struct {
        const char* what;
        WORD id, length;
        const char16_t* said;
    } cases[] = {
        {"a BOF", 0x0809, 16, nullptr},
        {"sixteen bytes under another id", 0x1234, 16, nullptr},
        {"another id and length", 0x1234, 8, u"Passed over: it starts with record 0x1234, not a BOF; the records after it were read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = book.Build();
        bytes[0] = BYTE(c.id), bytes[1] = BYTE(c.id >> 8), bytes[2] = BYTE(c.length), bytes[3] = BYTE(c.length >> 8);
        booktest::WriteStreams(path, {{u"Workbook", bytes}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
        EXPECT_EQ(Text(*wb->GetSheet(0), 0, 0), u"7");
        if (c.said) {
            ASSERT_EQ(Shown().size(), 1u);
            EXPECT_NE(Shown()[0].find(c.said), std::u16string::npos) << booktest::U8(Shown()[0]);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
        Close(wb);
    }
}

// A globals record that does not hold its own fields is passed over (what it holds is kept
// where later records count on its place): the workbook opens with its cells, and one message
// names the record, its offset (the first record after the BOF's 20 bytes) and what was kept.
TEST_F(Excel, DamagedGlobalsRecordsArePassedOverWithAWord)
{
    const struct {
        const char* what;
        WORD id;
        std::vector<BYTE> body;
        const char16_t* why;
    } cases[] = {
        {"BOUNDSHEET without its name", 0x0085, Body().U32(0).U8(0).b,
         u"record BOUNDSHEET (0x0085) at byte 20 is cut short: its fields run past its 5 bytes; it was passed over"},
        {"FONT cut in its fields", 0x0031, Body().U16(200).U16(0).U16(0x7FFF).b,
         u"record FONT (0x0031) at byte 20 is cut short: its fields run past its 6 bytes; what it holds was read"},
        {"FONT name past the record", 0x0031, Body().U16(200).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(0).U8(0).U8(30).U8(0).U8('A').b,
         u"record FONT (0x0031) at byte 20 is cut short: its fields run past its 17 bytes; what it holds was read"},
        {"XF shorter than its layout", 0x00E0, Body().U16(0).U16(0).U16(1).U16(0).b,
         u"record XF (0x00E0) at byte 20 holds 8 bytes, fewer than an XF's 20; its cells have the default format"},
        {"PALETTE counting past its colours", 0x0092, Body().U16(56).U32(0).U32(0).b,
         u"record PALETTE (0x0092) at byte 20 counts 56 colours and holds 2; those it holds were read"},
        {"FORMAT without its text", 0x041E, Body().U16(164).U16(10).U8(0).U8('0').b,
         u"record FORMAT (0x041E) at byte 20 is cut short: its fields run past its 6 bytes; its cells show General"},
        {"NAME cut in its header", 0x0018, Body().U16(0).U8(0).b,
         u"record NAME (0x0018) at byte 20 is cut short: its fields run past its 3 bytes; what it holds was read"},
        {"EXTERNSHEET counting past its references", 0x0017, Body().U16(9).U16(0).U16(0).U16(0).b,
         u"record EXTERNSHEET (0x0017) at byte 20 counts 9 references and holds 1; those it holds were read"},
        // A string whose length runs on past the table (a byte of it damaged) swallowed the rest
        // without a word.
        {"SST with a string longer than its data", 0x00FC,
         Body().U32(2).U32(2).U16(3).U8(0).U8('a').U8('b').U8('c').U16(0x403).U8(0).U8('d').U8('e').U8('f').b,
         u"record SST (0x00FC) at byte 20 counts 2 strings and its data end inside string 2; the cells that name it or "
         u"a later one were left empty"},
    };
    for (const auto& c : cases) {
        StreamBuilder book;
        book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
        book.globals.emplace_back(c.id, c.body);
        const std::string path = TempPath("globals.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_EQ(Shown()[0], std::u16string(u"The workbook stream of the file is damaged; what is intact was opened. "
                                             u"Passed over: ") +
                                  c.why + u".")
            << c.what << ": " << booktest::U8(Shown()[0]);
        EXPECT_EQ(Dump(*wb), "One\n 0,0=1\n") << c.what;
        Close(wb);
    }
}

// A stream whose records do not frame before any sheet can be reached (cut short, a length past
// its end, no EOF) is refused, saying where: the stream, the record and the byte offset.
TEST_F(Excel, AStreamThatDoesNotFrameSaysWhere)
{
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    const std::vector<BYTE> whole = book.Build();
    // The globals' EOF and the sheet's BOF, found by walking the records.
    size_t globalsEnd = 0, sheetAt = 0;
    {
        biff::RecordWalker w(whole, 0);
        biff::Record rec;
        while (w.Next(rec) && !sheetAt) {
            if (rec.id == biff::kEof && !globalsEnd)
                globalsEnd = rec.offset;
            else if (rec.id == biff::kBof && rec.offset > 0)
                sheetAt = rec.offset;
        }
    }
    ASSERT_TRUE(globalsEnd && sheetAt);
    auto cut = [&](size_t n) { return std::vector<BYTE>(whole.begin(), whole.begin() + ptrdiff_t(n)); };
    auto at = Digits;
    const struct {
        const char* what;
        std::vector<BYTE> stream;
        std::u16string why;
    } cases[] = {
        {"shorter than a header", cut(3), u"its Workbook stream is cut short: 3 bytes, fewer than a record header"},
        {"no BOF first", Body().U16(0x0031).U16(2).U16(0).b,
         u"its Workbook stream is damaged: it starts with record FONT (0x0031), not a BOF"},
        {"cut inside a header", cut(22),
         u"its Workbook stream is damaged: the stream ends at byte 22 inside a record header at byte 20"},
        {"a length past the end", cut(27),
         u"its Workbook stream is damaged: record FONT (0x0031) at byte 20 is cut short: it gives a length of 26 "
         u"where 3 bytes remain"},
        {"no EOF to the globals", cut(globalsEnd),
         u"its Workbook stream is damaged: the stream ends at byte " + at(globalsEnd) + u" before the workbook's EOF record"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("framing.xls");
        booktest::WriteStreams(path, {{u"Workbook", c.stream}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_NE(Shown()[0].find(u"framing.xls cannot be opened: " + c.why + u"."), std::u16string::npos)
            << c.what << ": " << booktest::U8(Shown()[0]);
        Close(wb);
    }
}

// A stream damaged after its sheets can be reached opens what is intact, as other programs open
// it, and one message names each place passed over: a record header whose length runs past the
// stream's end (the walk takes up again where records follow in good order), a cell record cut
// in its fields, a sheet's records that stop before its EOF, a BOUNDSHEET offset that misses its
// sheet (the sheet is then read from its place in the stream's order).
TEST_F(Excel, ADamagedStreamOpensWhatIsIntactAndSaysWhatItPassedOver)
{
    StreamBuilder book;
    book.xfs.push_back(Xf(0));
    book.sheets.push_back({u"One",
                           0,
                           {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b},
                            {0x0203, Body().Raw(Cell(1, 0, 0)).F64(2).b},
                            {0x0203, Body().Raw(Cell(2, 0, 0)).F64(3).b},
                            {0x0203, Body().Raw(Cell(3, 0, 0)).F64(4).b}}});
    book.sheets.push_back({u"Two", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(5).b}}});
    const std::vector<BYTE> whole = book.Build();
    // Where the records stand, found by walking them.
    std::vector<size_t> xfs, numbers, sheets;
    size_t boundsheet = 0;
    {
        biff::RecordWalker w(whole, 0);
        biff::Record rec;
        while (w.Next(rec)) {
            if (rec.id == 0x00E0)
                xfs.push_back(rec.offset);
            else if (rec.id == 0x0203)
                numbers.push_back(rec.offset);
            else if (rec.id == biff::kBof && rec.offset > 0)
                sheets.push_back(rec.offset);
            else if (rec.id == 0x0085 && !boundsheet)
                boundsheet = rec.offset;
        }
    }
    ASSERT_EQ(xfs.size(), 3u);
    ASSERT_EQ(numbers.size(), 5u);
    ASSERT_EQ(sheets.size(), 2u);
    auto length = [&](size_t record, unsigned value) {
        std::vector<BYTE> b = whole;
        b[record + 2] = BYTE(value & 0xFF);
        b[record + 3] = BYTE(value >> 8);
        return b;
    };
    auto at = Digits;
    // The second sheet's NUMBER holds only its row and column.
    StreamBuilder shortened = book;
    shortened.sheets[1].records[0].second = Body().U16(0).U16(0).b;
    const std::vector<BYTE> shortCell = shortened.Build();
    std::vector<BYTE> misplaced = whole;
    misplaced[boundsheet + 4] = 20; // the first sheet's offset to the first FONT
    misplaced[boundsheet + 5] = misplaced[boundsheet + 6] = misplaced[boundsheet + 7] = 0;
    // A record of no length in place of the BOF: every offset after it is 16 bytes early, and
    // where the sheets' offsets point, the sheets' BOFs hold zeros.
    std::vector<BYTE> noBof{0x06, 0x01, 0x00, 0x00};
    noBof.insert(noBof.end(), whole.begin() + 20, whole.end());
    const struct {
        const char* what;
        std::vector<BYTE> stream;
        std::u16string why;
        const char* cells;
    } cases[] = {
        {"an XF whose length runs past the end", length(xfs[1], 0x9814),
         u"record XF (0x00E0) at byte " + at(xfs[1]) + u" gives a length of 38932 where " +
             at(whole.size() - xfs[1] - 4) + u" bytes remain: bytes " + at(xfs[1]) + u" to " + at(xfs[1] + 23) +
             u" were passed over",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
        {"a cell whose length runs past the end", length(numbers[1], 0xFF00),
         u"record NUMBER (0x0203) at byte " + at(numbers[1]) + u" gives a length of 65280 where " +
             at(whole.size() - numbers[1] - 4) + u" bytes remain: bytes " + at(numbers[1]) + u" to " +
             at(numbers[1] + 17) + u" were passed over",
         "One\n 0,0=1\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
        {"a cell cut in its fields", shortCell,
         u"record NUMBER (0x0203) at byte " + at(numbers[4]) +
             u" is cut short: its fields run past its 4 bytes; its cell was passed over",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n"},
        {"a sheet that stops before its EOF", std::vector<BYTE>(whole.begin(), whole.begin() + ptrdiff_t(numbers[3] + 10)),
         u"the records of sheet One are damaged: record NUMBER (0x0203) at byte " + at(numbers[3]) +
             u" is cut short: it gives a length of 14 where 6 bytes remain; what comes before was read; sheet Two: "
             u"its BOUNDSHEET record points at byte " + at(sheets[1]) + u", past the stream's end",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n"},
        {"a sheet where none starts", misplaced,
         u"sheet One: its BOUNDSHEET record points at byte 20, where record FONT (0x0031) stands, not the sheet's "
         u"BOF; its records were read from byte " +
             at(sheets[0]) + u", where its place in the stream's order is",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
        {"no BOF first", noBof,
         u"it starts with record 0x0106, not a BOF; the records after it were read; sheet One: its BOUNDSHEET record "
         u"points at byte " +
             at(sheets[0]) + u", where record 0x0000 stands, not the sheet's BOF; its records were read from byte " +
             at(sheets[0] - 16) + u", where its place in the stream's order is; sheet Two: its BOUNDSHEET record "
             u"points at byte " + at(sheets[1]) +
             u", where record 0x0000 stands, not the sheet's BOF; its records were read from byte " +
             at(sheets[1] - 16) + u", where its place in the stream's order is",
         "One\n 0,0=1\n 0,1=2\n 0,2=3\n 0,3=4\nTwo\n 0,0=5\n"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("damaged.xls");
        booktest::WriteStreams(path, {{u"Workbook", c.stream}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        ASSERT_EQ(Shown().size(), 1u) << c.what;
        EXPECT_EQ(Shown()[0],
                  u"The workbook stream of the file is damaged; what is intact was opened. Passed over: " + c.why + u".")
            << c.what << ": " << booktest::U8(Shown()[0]);
        EXPECT_EQ(Dump(*wb), c.cells) << c.what;
        Close(wb);
    }
}

// The file's active sheet whose records are nowhere to be found (its offset and its place in the
// stream's order hold no BOF) gives way to the first sheet, which holds what was read.
TEST_F(Excel, AnActiveSheetWithoutItsRecordsGivesWayToTheFirst)
{
    StreamBuilder book;
    book.globals.emplace_back(0x003D, Body().U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x38).U16(1).U16(0).U16(1).U16(500).b);
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    book.sheets.push_back({u"Two", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(2).b}}});
    std::vector<BYTE> stream = book.Build();
    size_t second = 0, secondSheet = 0;
    {
        biff::RecordWalker w(stream, 0);
        biff::Record rec;
        std::vector<size_t> boundsheets;
        while (w.Next(rec))
            if (rec.id == 0x0085)
                boundsheets.push_back(rec.offset);
            else if (rec.id == biff::kBof && rec.offset > 0)
                secondSheet = rec.offset;
        ASSERT_EQ(boundsheets.size(), 2u);
        second = boundsheets[1];
    }
    // The second sheet's offset to the first FONT, and the stream without the second sheet.
    stream[second + 4] = 20;
    stream[second + 5] = stream[second + 6] = stream[second + 7] = 0;
    stream.resize(secondSheet);
    const std::string path = TempPath("active.xls");
    booktest::WriteStreams(path, {{u"Workbook", stream}});
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path)));
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_NE(Shown()[0].find(u"the records of sheet Two are damaged: its BOUNDSHEET record points at byte 20, where "
                              u"record WINDOW1 (0x003D) stands, not the sheet's BOF"),
              std::u16string::npos)
        << booktest::U8(Shown()[0]);
    EXPECT_EQ(booktest::U8(wb->GetActiveSheet()->GetSheetName()), "One");
    EXPECT_EQ(Dump(*wb), "One\n 0,0=1\nTwo\n");
    Close(wb);
}

// WINDOW1's tab counts every sheet of the file, macro and module sheets too, which the
// workbook does not read: the tab is mapped onto the sheets read.
TEST_F(Excel, TheActiveTabCountsTheSheetsTheWorkbookDoesNotRead)
{
    const struct {
        WORD tab;
        BYTE secondState;
        const char* active;
    } cases[] = {
        {0, 0, "A"},
        {2, 0, "B"},  // past the macro sheet
        {3, 0, "B"},  // the module sheet: the worksheet before it
        {1, 0, "A"},  // the macro sheet itself
        {4, 0, "C"},
        {9, 0, "A"},  // past the file's sheets
        {2, 1, "A"},  // a hidden sheet gives way to the first shown
    };
    for (const auto& c : cases) {
        StreamBuilder book;
        book.globals.emplace_back(0x003D, Body().U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x38).U16(c.tab).U16(0).U16(1).U16(500).b);
        book.sheets.push_back({u"A", 0, {}});
        StreamBuilder::Sheet macro{u"M", 0, {}};
        macro.type = 1;
        book.sheets.push_back(macro);
        book.sheets.push_back({u"B", c.secondState, {}});
        StreamBuilder::Sheet module{u"Module1", 0, {}};
        module.type = 6;
        book.sheets.push_back(module);
        book.sheets.push_back({u"C", 0, {}});
        const std::string path = TempPath("tabs.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.tab;
        ASSERT_EQ(wb->GetSheetCount(), 3) << c.tab;
        EXPECT_EQ(booktest::U8(wb->GetActiveSheet()->GetSheetName()), c.active) << c.tab << " " << int(c.secondState);
        Close(wb);
    }
}

// A workbook saved with two windows open has a WINDOW1 for each; the first is the workbook's
// own window, and its tab (which the sheets' selected flags also name) is the active sheet.
TEST_F(Excel, TheFirstWindowNamesTheActiveSheet)
{
    const struct {
        std::vector<WORD> tabs; // one WINDOW1 a tab, in the file's order
        const char* active;
    } cases[] = {
        {{1}, "B"},
        {{1, 2}, "B"},
        {{2, 0}, "C"},
        {{0, 2, 1}, "A"},
        {{}, "A"}, // no window: the first sheet
    };
    for (const auto& c : cases) {
        StreamBuilder book;
        for (WORD tab : c.tabs)
            book.globals.emplace_back(0x003D, Body().U16(0).U16(0).U16(0x3000).U16(0x2000).U16(0x38).U16(tab).U16(0).U16(1).U16(500).b);
        for (const char16_t* name : {u"A", u"B", u"C"}) {
            // WINDOW2 with its selected and shown flags on the sheet the first window names.
            const bool named = !c.tabs.empty() && std::u16string(1, char16_t(u'A' + c.tabs[0])) == name;
            book.sheets.push_back({name, 0, {{0x023E, Body().U16(named ? 0x06B6 : 0x00B6).U16(0).U16(0).U16(64).U16(0).U16(0).U16(0).U32(0).b}}});
        }
        const std::string path = TempPath("windows.xls");
        booktest::WriteStreams(path, {{u"Workbook", book.Build()}});
        CSWorkbook* wb = NewBook();
        ASSERT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.active;
        EXPECT_EQ(booktest::U8(wb->GetActiveSheet()->GetSheetName()), c.active) << c.tabs.size();
        Close(wb);
    }
}

// A file no reader takes says why: an empty file, a worksheet of an Excel version before 5.0, a
// compound file whose structure does not read.
TEST_F(Excel, RefusedFilesSayWhy)
{
    const std::string good = TempPath("good.xls");
    StreamBuilder book;
    book.sheets.push_back({u"One", 0, {{0x0203, Body().Raw(Cell(0, 0, 0)).F64(1).b}}});
    booktest::WriteStreams(good, {{u"Workbook", book.Build()}});
    std::vector<BYTE> damaged = booktest::ReadFile(good);
    ASSERT_GT(damaged.size(), 0x50u);
    // The first sector of the allocation table named as a sector id no file has.
    for (size_t i = 0x4C; i < 0x50; ++i)
        damaged[i] = i == 0x4C ? 0xF8 : 0xFF;
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        const char16_t* says;
    } cases[] = {
        {"empty.xls", {}, u"is empty"},
        {"biff2.xls", Body().U16(0x0009).U16(4).U16(0).U16(0x0010).U16(0x000A).U16(0).b, u"of Excel 2.1 (BIFF2);"},
        {"biff3.xls", Body().U16(0x0209).U16(6).U16(0).U16(0x0010).U16(0).U16(0x000A).U16(0).b, u"of Excel 3.0 (BIFF3);"},
        {"biff4.xls", Body().U16(0x0409).U16(6).U16(0).U16(0x0010).U16(0).U16(0x000A).U16(0).b, u"of Excel 4.0 (BIFF4);"},
        {"damaged.xls", damaged, u"cannot be opened: its compound file is damaged"},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath(c.name);
        booktest::WriteFile(path, c.bytes);
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_FALSE(wb->OnOpenDocument(booktest::Path16(path))) << c.name;
        ASSERT_EQ(Shown().size(), 1u) << c.name;
        EXPECT_NE(Shown()[0].find(c.says), std::u16string::npos) << c.name << ": " << booktest::U8(Shown()[0]);
        Close(wb);
    }
}

// A cell record whose header states more than its fixed body (a LABELSST of 2,012 bytes) covered
// the records after it, and their cells vanished with no word. The walk takes up after the
// record's own bytes where records follow, and the open names the record; where nothing follows
// in order, the bytes past it are named as passed over.
TEST_F(Excel, ACellRecordLongerThanItsBodyIsNamedAndWhatItCoveredIsRead)
{
    StreamBuilder book;
    // Three shared strings, one byte a character.
    book.globals.emplace_back(0x00FC, Body().U32(3).U32(3).U16(3).U8(0).U8('o').U8('n').U8('e').U16(3).U8(0).U8('t').U8('w')
                                          .U8('o').U16(5).U8(0).U8('t').U8('h').U8('r').U8('e').U8('e').b);
    book.sheets.push_back({u"One",
                           0,
                           {{0x00FD, Body().Raw(Cell(0, 0, 0)).U32(0).b},
                            {0x00FD, Body().Raw(Cell(1, 0, 0)).U32(1).b},
                            {0x0203, Body().Raw(Cell(2, 0, 0)).F64(7).b},
                            {0x00FD, Body().Raw(Cell(3, 0, 0)).U32(2).b},
                            {0x0203, Body().Raw(Cell(4, 0, 0)).F64(8).b}}});
    const std::vector<BYTE> whole = book.Build();
    std::vector<size_t> labels, numbers;
    {
        biff::RecordWalker w(whole, 0);
        biff::Record rec;
        while (w.Next(rec))
            if (rec.id == 0x00FD)
                labels.push_back(rec.offset);
            else if (rec.id == 0x0203)
                numbers.push_back(rec.offset);
    }
    ASSERT_EQ(labels.size(), 3u);
    ASSERT_EQ(numbers.size(), 2u);
    auto length = [&](std::vector<BYTE> b, size_t record, unsigned value) {
        b[record + 2] = BYTE(value & 0xFF);
        b[record + 3] = BYTE(value >> 8);
        return b;
    };
    // The last cell's record followed by bytes that are no records.
    std::vector<BYTE> trailing = whole;
    const size_t eof = numbers[1] + 4 + 14;
    trailing.insert(trailing.begin() + ptrdiff_t(eof), {0xEE, 0xEE, 0xEE});
    trailing = length(trailing, numbers[1], 17);
    auto at = Digits;
    const std::string all = "One\n 0,0=one\n 0,1=two\n 0,2=7\n 0,3=three\n 0,4=8\n";
    const struct {
        const char* what;
        std::vector<BYTE> stream;
        std::u16string why; // empty: no message
        std::string cells;
    } cases[] = {
        {"whole", whole, u"", all},
        {"a LABELSST reaching into the records after it", length(whole, labels[0], 10 + 14 + 18 + 14),
         u"sheet One: record LABELSST (0x00FD) at byte " + at(labels[0]) +
             u" gives a length of 56 where its record has 10: the records it covered were read",
         all},
        {"a NUMBER reaching into the records after it", length(whole, numbers[0], 14 + 14),
         u"sheet One: record NUMBER (0x0203) at byte " + at(numbers[0]) +
             u" gives a length of 28 where its record has 14: the records it covered were read",
         all},
        {"a NUMBER followed by bytes that are no records", trailing,
         u"sheet One: record NUMBER (0x0203) at byte " + at(numbers[1]) +
             u" gives a length of 17 where its record has 14: the 3 bytes past them were passed over",
         all},
    };
    for (const auto& c : cases) {
        const std::string path = TempPath("long-cell.xls");
        booktest::WriteStreams(path, {{u"Workbook", c.stream}});
        Shown().clear();
        CSWorkbook* wb = NewBook();
        EXPECT_TRUE(wb->OnOpenDocument(booktest::Path16(path))) << c.what;
        if (c.why.empty()) {
            EXPECT_TRUE(Shown().empty()) << c.what;
        } else {
            ASSERT_EQ(Shown().size(), 1u) << c.what;
            EXPECT_EQ(Shown()[0],
                      u"The workbook stream of the file is damaged; what is intact was opened. Passed over: " + c.why + u".")
                << c.what << ": " << booktest::U8(Shown()[0]);
        }
        EXPECT_EQ(Dump(*wb), c.cells) << c.what;
        Close(wb);
    }
}
