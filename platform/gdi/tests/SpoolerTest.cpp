/*
 * Drives the spooler calls against a temporary configuration directory and checks both their
 * results and the error codes they leave. Each test declares its TempConfigDir before its first
 * spooler call. Printers are opened by name, read through a size query or a large enough buffer,
 * and changed through a handle whose access was fixed when it was opened. Ports are added and
 * deleted through a separate monitor handle, and a printer can then be moved to such a port.
 */
#include "platform/gdi/Winspool.h"

#include "platform/win/LastError.h"
#include "platform/win/WinError.h"
#include "platform/win/tests/RegistryTestDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A failed call comes back as an empty string, so the test that expects no default also reads
// GetLastError straight afterwards to learn why.
std::string DefaultPrinter()
{
    char name[64] = {};
    DWORD cch = sizeof name;
    return GetDefaultPrinterA(name, &cch) ? std::string(name) : std::string();
}

// Two results are kept apart here: XcvDataW itself must succeed even when the monitor refuses the
// command, and the refusal comes back in status. Starting status at 99 keeps an unwritten value
// from passing as ERROR_SUCCESS, which is 0.
DWORD Xcv(const char16_t* verb, const std::u16string& port, DWORD access)
{
    PRINTER_DEFAULTSA defaults = {nullptr, nullptr, access};
    char monitor[] = ",XcvMonitor Local Port";
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterA(monitor, &h, &defaults));
    std::vector<BYTE> data;
    // The port name travels as UTF-16 bytes, low byte first, with its terminating null: "AMYUNI
    // PDF 5" has 12 characters, so 13 units or 26 bytes are sent.
    for (char16_t c : port + u'\0')
        data.push_back(BYTE(c)), data.push_back(BYTE(c >> 8));
    DWORD needed = 99, status = 99;
    EXPECT_TRUE(XcvDataW(h, verb, data.data(), DWORD(data.size()), nullptr, 0, &needed, &status));
    ClosePrinter(h);
    return status;
}

} // namespace

TEST(Spooler, AFreshStoreHasThePdfPrinterAndNoDefault)
{
    TempConfigDir dir;
    EXPECT_EQ(DefaultPrinter(), "");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    char name[] = "Morvo Driver";
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(name, &h, nullptr));
    DWORD need = 0;
    // With no buffer the call must fail yet still store the required byte count in need, which
    // sizes the buffer for the second call.
    EXPECT_FALSE(GetPrinterA(h, 2, nullptr, 0, &need));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(need);
    ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), need, &need));
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
    EXPECT_STREQ(info->pPrinterName, "Morvo Driver");
    EXPECT_STREQ(info->pPortName, "FILE:");
    EXPECT_FALSE(GetPrinterA(h, 1, buf.data(), need, &need));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    ClosePrinter(h);
    EXPECT_FALSE(ClosePrinter(h));

    char missing[] = "Nobody";
    EXPECT_FALSE(OpenPrinterA(missing, &h, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
    char otherMonitor[] = ",XcvMonitor Standard TCP/IP Port";
    EXPECT_FALSE(OpenPrinterA(otherMonitor, &h, nullptr));
}

TEST(Spooler, DefaultPrinterPortsAndAttributes)
{
    TempConfigDir dir;
    qvgdi::AddPrinterForTesting(u"Office Laser", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_TRUE(SetDefaultPrinterA("Office Laser"));
    EXPECT_EQ(DefaultPrinter(), "Office Laser");
    char small[4];
    DWORD cch = sizeof small;
    EXPECT_FALSE(GetDefaultPrinterA(small, &cch));
    // The 12 characters of "Office Laser" and the terminating null make 13; cch went in as 4 and
    // comes back as the size needed.
    EXPECT_EQ(cch, 13u);
    EXPECT_FALSE(SetDefaultPrinterA("Nobody"));
    EXPECT_EQ(DefaultPrinter(), "Office Laser");

    // Ports: added once, deleted once; the monitor needs administer access.
    EXPECT_EQ(Xcv(u"AddPort", u"AMYUNI PDF 5", SERVER_ACCESS_ADMINISTER), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(Xcv(u"AddPort", u"AMYUNI PDF 5", SERVER_ACCESS_ADMINISTER), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Xcv(u"DeletePort", u"AMYUNI PDF 5", SERVER_ACCESS_ENUMERATE), DWORD(ERROR_ACCESS_DENIED));

    // A printer takes an existing port and new attributes with administer access only.
    char name[] = "Office Laser";
    PRINTER_DEFAULTSA all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterA(name, &h, &all));
    std::vector<BYTE> buf(512);
    DWORD need = 0;
    ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), DWORD(buf.size()), &need));
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(buf.data());
    char port[] = "AMYUNI PDF 5";
    // This points the record at a local array, which must stay alive until SetPrinterA returns.
    info->pPortName = port;
    info->Attributes |= PRINTER_ATTRIBUTE_DIRECT;
    ASSERT_TRUE(SetPrinterA(h, 2, buf.data(), 0));
    // Reading back into the same buffer overwrites the pointer set above, so the checks below see
    // the stored port and not the local array.
    ASSERT_TRUE(GetPrinterA(h, 2, buf.data(), DWORD(buf.size()), &need));
    EXPECT_STREQ(info->pPortName, "AMYUNI PDF 5");
    EXPECT_EQ(info->Attributes, DWORD(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DIRECT));
    char nowhere[] = "COM9:";
    info->pPortName = nowhere;
    EXPECT_FALSE(SetPrinterA(h, 2, buf.data(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_UNKNOWN_PORT));
    ClosePrinter(h);
    HANDLE user = nullptr;
    // Null defaults ask for no administer access. The buffer still names the unknown port, so the
    // expected error also shows that access is checked before the port.
    ASSERT_TRUE(OpenPrinterA(name, &user, nullptr));
    EXPECT_FALSE(SetPrinterA(user, 2, buf.data(), 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    ClosePrinter(user);

    // Office Laser was last moved to this port, and deleting it is still expected to succeed.
    EXPECT_EQ(Xcv(u"DeletePort", u"AMYUNI PDF 5", SERVER_ACCESS_ADMINISTER), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(Xcv(u"DeletePort", u"AMYUNI PDF 5", SERVER_ACCESS_ADMINISTER), DWORD(ERROR_FILE_NOT_FOUND));
}

TEST(Spooler, FormsHoldEachPaperCodeAtItsPosition)
{
    TempConfigDir dir;
    HANDLE h = nullptr;
    std::u16string name = u"PDF Printer"; // the print dialogs' name of the PDF printer
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DWORD needed = 0, count = 99;
    EXPECT_FALSE(EnumFormsW(h, 1, nullptr, 0, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(count, 0u);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumFormsW(h, 1, buf.data(), needed, &needed, &count));
    ASSERT_GE(count, 9u);
    const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buf.data());
    // Code 9 (A4) at position 8, 210 by 297 mm in thousandths; code 1 is Letter.
    EXPECT_EQ(std::u16string(forms[8].pName), u"A4");
    EXPECT_EQ(forms[8].Size.cx, 210000);
    EXPECT_EQ(forms[8].Size.cy, 297000);
    EXPECT_EQ(std::u16string(forms[0].pName), u"Letter");
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* text = reinterpret_cast<const BYTE*>(forms[i].pName);
        // Each name must start after the whole array of records and before the end of the bytes
        // reported, so the buffer holds its own strings.
        EXPECT_TRUE(text >= buf.data() + count * sizeof(FORM_INFO_1W) && text < buf.data() + needed) << i;
    }
    EXPECT_FALSE(EnumFormsW(h, 2, buf.data(), needed, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
    ClosePrinter(h);
    EXPECT_FALSE(EnumFormsW(h, 1, buf.data(), needed, &needed, &count));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}
