#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/model/objects/CntrItem.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/LaterFunctions.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "apps/qvcalc/xlsx/OOXMLContext.h"
#include "apps/qvcalc/xlsx/PageTextBlock.h"
#include "apps/qvcalc/xlsx/SheetPassword.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "platform/gdi/Gdi.h"
#include "support/pkgzip/tests/WrongChecksum.h"
#include "support/qvcells/Functions.h"

#include "ooxml_type_ids.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <tuple>

using booktest::Path16;
using xlsxtest::Xlsx;

namespace {

// What the protected sheet answers at a place: "L" locked, "H" formula hidden, "-" neither.
std::string Guard(CSDoc& sheet, int col, int row)
{
    int kind = 0;
    (void)sheet.GetCellEditText(col, row, kind);
    return kind == 14 ? "LH" : kind == 13 ? "L" : kind == 12 ? "H" : "-";
}

// Sheet 1 protected: A1 unlocked as the program's cells are, B1 locked, C1 a hidden formula,
// D1 locked and hidden; sheet 2 open with a locked cell.
CSWorkbook* ProtectedBook()
{
    CSAppSettings::Get().worksheetCount = 2;
    CSWorkbook* wb = new CSWorkbook;
    CSDoc* s = wb->GetSheet(0);
    s->SetCellText(0, 0, u"1");
    s->SetCellText(1, 0, u"2");
    s->SetCellText(2, 0, u"=A1+B1");
    s->SetCellText(3, 0, u"=A1*B1");
    CSFormat locked, hidden, both;
    locked.Engine().SetLock(TRUE);
    hidden.Engine().SetHide(TRUE);
    both.Engine().SetLock(TRUE);
    both.Engine().SetHide(TRUE);
    s->ApplyFormatToRange({1, 0, 1, 0}, locked, nullptr);
    s->ApplyFormatToRange({2, 0, 2, 0}, hidden, nullptr);
    s->ApplyFormatToRange({3, 0, 3, 0}, both, nullptr);
    CSDoc* open = wb->GetSheet(1);
    open->SetCellText(0, 0, u"5");
    open->ApplyFormatToRange({0, 0, 0, 0}, locked, nullptr);
    EXPECT_TRUE(s->Protect(u""));
    return wb;
}

TEST_F(Xlsx, ProtectionAndLocksTravelBothWays)
{
    CSWorkbook* wb = ProtectedBook();
    const std::string path = TempPath("protected.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string styles = PartText(path, u"/xl/styles.xml");
    // xf 0, for every cell without a style, is as unlocked as the program's empty cells.
    EXPECT_NE(styles.find("<cellXfs count=\"5\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
                          "applyProtection=\"1\"><protection locked=\"0\"/></xf>"),
              std::string::npos)
        << styles;
    EXPECT_NE(styles.find("<protection locked=\"0\" hidden=\"1\"/>"), std::string::npos) << styles;
    EXPECT_NE(styles.find("applyProtection=\"1\"><protection hidden=\"1\"/>"), std::string::npos) << styles;
    EXPECT_TRUE(ValidSml(styles));
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet1.find("<sheetProtection sheet=\"1\" objects=\"1\" scenarios=\"1\"/>"), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    EXPECT_EQ(PartText(path, u"/xl/worksheets/sheet2.xml").find("sheetProtection"), std::string::npos);

    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    CSDoc* s = back->GetSheet(0);
    ASSERT_TRUE(s->IsProtected());
    EXPECT_EQ(Guard(*s, 0, 0) + Guard(*s, 1, 0) + Guard(*s, 2, 0) + Guard(*s, 3, 0) + Guard(*s, 7, 20), "-LHLH-");
    // A locked cell keeps its contents; an unlocked one takes the entry.
    s->SetCellText(1, 0, u"9");
    s->SetCellText(0, 0, u"4");
    EXPECT_EQ(Text(*s, 1, 0), u"2");
    EXPECT_EQ(Text(*s, 0, 0), u"4");
    CSDoc* open = back->GetSheet(1);
    EXPECT_FALSE(open->IsProtected());
    EXPECT_TRUE(open->FindCell(0, 0)->IsLocked());
    Close(back);

    if (!HasOpenpyxl())
        return;
    const std::string out = Python("import openpyxl\n"
                                   "wb = openpyxl.load_workbook('" + path + "')\n"
                                   "s, t = wb.worksheets\n"
                                   "print(s.protection.sheet, t.protection.sheet)\n"
                                   "for a in ('A1', 'B1', 'C1', 'D1'):\n"
                                   "    p = s[a].protection\n"
                                   "    print(a, p.locked, p.hidden)\n"
                                   "print(t['A1'].protection.locked)\n");
    EXPECT_EQ(out, "True False\nA1 False False\nB1 True False\nC1 False True\nD1 True True\nTrue\n");
}

TEST_F(Xlsx, WeReadProtectionOfOpenpyxlAndLibreOffice)
{
    if (!HasOpenpyxl())
        GTEST_SKIP() << "python3-openpyxl is not installed";
    // Peers' cells are locked unless they say otherwise, the empty ones too.
    const std::string path = TempPath("protected-openpyxl.xlsx");
    int status = 0;
    const std::string out = Python("import openpyxl\n"
                                   "from openpyxl.styles import Protection\n"
                                   "wb = openpyxl.Workbook()\n"
                                   "s = wb.active\n"
                                   "s['A1'] = 1\n"
                                   "s['B1'] = 2\n"
                                   "s['C1'] = '=A1+B1'\n"
                                   "s['B1'].protection = Protection(locked=False)\n"
                                   "s['C1'].protection = Protection(locked=True, hidden=True)\n"
                                   "s.protection.sheet = True\n"
                                   "s.protection.password = 'pw'\n"
                                   "wb.create_sheet('Open')['A1'] = 3\n"
                                   "wb.save('" + path + "')\n",
                                   &status);
    ASSERT_EQ(status, 0) << out;
    CSWorkbook* wb = NewBook();
    ASSERT_TRUE(wb->OnOpenDocument(Path16(path)));
    CSDoc* s = wb->GetSheet(0);
    ASSERT_TRUE(s->IsProtected());
    EXPECT_FALSE(wb->GetSheet(1)->IsProtected());
    EXPECT_EQ(Guard(*s, 0, 0) + Guard(*s, 1, 0) + Guard(*s, 2, 0) + Guard(*s, 9, 30), "L-LHL");
    EXPECT_EQ(Text(*s, 2, 0), u"3");
    // Saved again, peers find the same locks, the empty cells' through the column styles; the
    // password's hash is not kept (the sheet engine could never check it).
    const std::string again = TempPath("protected-again.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(again)));
    Close(wb);
    const std::string check = Python("import openpyxl\n"
                                     "wb = openpyxl.load_workbook('" + again + "')\n"
                                     "s = wb.worksheets[0]\n"
                                     "print(s.protection.sheet, wb.worksheets[1].protection.sheet)\n"
                                     "print([(s[a].protection.locked, s[a].protection.hidden) for a in ('A1', 'B1', 'C1')])\n");
    EXPECT_NE(check.find("True False\n[(True, False), (False, False), (True, True)]\n"), std::string::npos) << check;
    // Both sheets lock their cells by default, as the peer's xf 0 says: read back, they default
    // to that again, with no column styles of their own (written with the program's unlocked
    // xf 0, every column took a style and the screen marked every cell as locked apart from
    // its sheet).
    CSWorkbook* re = NewBook();
    ASSERT_TRUE(re->OnOpenDocument(Path16(again)));
    for (int i = 0; i < 2; ++i) {
        CSDoc* d = re->GetSheet(i);
        EXPECT_TRUE(d->GetDefaultRecord().Engine().IsLocked()) << i;
        EXPECT_EQ(d->GetColumnRecord(9), nullptr) << i;
    }
    Close(re);

    if (!Has("/usr/bin/soffice"))
        return;
    // LibreOffice keeps what we write: its own save of our package reads back the same.
    const std::string dir = TempPath("lo-protect.d"), profile = TempPath("lo-protect.profile");
    const std::string command = "cd /tmp && /usr/bin/timeout 120 /usr/bin/soffice -env:UserInstallation=file://" + profile +
                                " --headless --convert-to xlsx --outdir " + dir + " " + again + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    CSWorkbook* lo = NewBook();
    ASSERT_TRUE(lo->OnOpenDocument(Path16(dir + again.substr(again.rfind('/')))));
    CSDoc* l = lo->GetSheet(0);
    EXPECT_TRUE(l->IsProtected());
    EXPECT_FALSE(lo->GetSheet(1)->IsProtected());
    EXPECT_EQ(Guard(*l, 0, 0) + Guard(*l, 1, 0) + Guard(*l, 2, 0) + Guard(*l, 9, 30), "L-LHL");
    Close(lo);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(profile);
}

TEST(XlsxPassword, Sha512DigestsAcrossBlockEnds)
{
    auto hex = [](const std::vector<BYTE>& in) {
        const auto digest = Sha512(in);
        std::string out;
        char b[3];
        for (size_t i = 0; i < 16; ++i)
            snprintf(b, sizeof b, "%02x", digest[i]), out += b;
        return out;
    };
    auto bytes = [](size_t n) {
        std::vector<BYTE> v(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = BYTE(i);
        return v;
    };
    const struct {
        std::vector<BYTE> in;
        const char* digest;
    } cases[] = {
        {{}, "cf83e1357eefb8bdf1542850d66d8007"},
        {{'a', 'b', 'c'}, "ddaf35a193617abacc417349ae204131"},
        {bytes(111), "a1a111449b198d9b1f538bad7f3fc102"}, // the length still fits the block
        {bytes(112), "c5fbd731d19d2ae1180f001be72c2c1a"}, // it does not
        {bytes(300), "f1dca2eb677b303265b0b9baff0e0612"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.in), c.digest) << c.in.size();
}

TEST(XlsxPassword, TheHashIsTheOnePeersWrite)
{
    // A sheet protected in Excel with "password".
    const BYTE salt[16] = {0x16, 0xea, 0xee, 0xaf, 0xa8, 0xe7, 0x0c, 0x81, 0x5a, 0x40, 0x18, 0x47, 0x40, 0x15, 0xf3, 0x14};
    const SheetPasswordHash h = HashSheetPassword(u"password", salt, 100000);
    EXPECT_EQ(h.salt, u"Furur6jnDIFaQBhHQBXzFA==");
    EXPECT_EQ(h.hash, u"Ua4h+FTPQI0+aCSbQ1Ya9fDYsddMzCfAypD1u1TBGmNONIy6sRfJBLDoMhOfbCv0i5Q2t1JOm4okjSvC1CsJYw==");
    // Fresh salts differ.
    EXPECT_NE(HashSheetPassword(u"x").salt, HashSheetPassword(u"x").salt);
}

TEST_F(Xlsx, APasswordIsWrittenAsItsHashOnly)
{
    CSWorkbook* wb = NewBook();
    CSDoc* s = wb->GetSheet(0);
    Enter(*s, 0, 0, u"1");
    ASSERT_TRUE(s->Protect(u"Gehe\u00efm"));
    const std::string path = TempPath("password.xlsx");
    ASSERT_TRUE(wb->OnSaveDocument(Path16(path)));
    Close(wb);
    const std::string sheet1 = PartText(path, u"/xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet1.find("Gehe"), std::string::npos);
    EXPECT_NE(sheet1.find("algorithmName=\"SHA-512\""), std::string::npos) << sheet1;
    EXPECT_NE(sheet1.find("spinCount=\"100000\" sheet=\"1\""), std::string::npos) << sheet1;
    EXPECT_TRUE(ValidSml(sheet1));
    // The hash cannot give the password back: the sheet reads back protected without one.
    CSWorkbook* back = NewBook();
    ASSERT_TRUE(back->OnOpenDocument(Path16(path)));
    EXPECT_TRUE(back->GetSheet(0)->IsProtected());
    EXPECT_TRUE(back->GetSheet(0)->UnProtect(u""));
    Close(back);
    if (!HasOpenpyxl())
        return;
    // Python's own SHA-512 over the file's salt finds the same hash for the password.
    const std::string out = Python("import openpyxl, hashlib, base64, struct\n"
                                   "p = openpyxl.load_workbook('" + path + "').active.protection\n"
                                   "h = hashlib.sha512(base64.b64decode(p.saltValue) + 'Gehe\\u00efm'.encode('utf-16-le')).digest()\n"
                                   "for i in range(p.spinCount):\n"
                                   "    h = hashlib.sha512(h + struct.pack('<I', i)).digest()\n"
                                   "print(p.sheet, p.algorithmName, base64.b64encode(h).decode() == p.hashValue)\n");
    EXPECT_EQ(out, "True SHA-512 True\n");
}

} // namespace
