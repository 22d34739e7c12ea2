// Printers, ports and the default printer over the registry store.
#include "platform/gdi/Winspool.h"

#include "platform/win/CodePage.h"
#include "platform/win/LastError.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Keeps printers, ports and the user's default printer in the registry and serves the print
// spooler calls from there. Opening a printer or the local port monitor allocates a handle object
// and records it in a shared set; later calls accept a handle only while it is in that set, and
// closing removes and frees it. A handle carries its name and granted access, while port, driver
// and attributes are read from the registry on each query. The exported calls take one shared
// lock, and the unnamed-namespace helpers other than the open routine expect it to be held
// already.
constexpr const char16_t* kPrinters = u"System\\CurrentControlSet\\Control\\Print\\Printers";
constexpr const char16_t* kPorts = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
constexpr const char16_t* kWindows = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";
constexpr const char16_t* kPdfPrinter = u"Morvo Driver";
// The device name the print dialogs give the PDF printer (their default printer): it opens too,
// so that its forms can be asked for.
constexpr std::u16string_view kPrintDialogDevice = u"PDF Printer";

struct PrinterHandle {
    // Separates the two kinds of handle: printer queries and changes refuse a handle with this
    // set, and XcvDataW refuses one without it.
    bool monitor = false;
    std::u16string name;
    // Access asked for at open time; SetPrinterA and XcvDataW test its bits later, so it is never
    // re-evaluated after opening.
    DWORD access = 0;
};

// Not recursive: an exported function that calls another one taking this lock would deadlock, so
// shared work belongs in the helpers.
std::mutex g_lock;
// Owns the handle objects from OpenNamed until ClosePrinter deletes them.
std::set<PrinterHandle*> g_open;

// Asks for the size first, then the data. A missing value and one that is not REG_SZ both come
// back as an empty string, so callers can't tell them apart from empty text.
std::u16string ReadString(HKEY key, const char16_t* name)
{
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    std::u16string value(size / sizeof(char16_t), u'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) != ERROR_SUCCESS)
        return {};
    // The registry size counts the stored terminator: "FILE:" is kept as 12 bytes, giving 6 units
    // here, and trimming brings it back to 5. Left in, the terminator would end up inside strings
    // built from the value.
    while (!value.empty() && value.back() == u'\0')
        value.pop_back();
    return value;
}

void WriteString(HKEY key, const char16_t* name, const std::u16string& value)
{
    // The size is in bytes and includes the terminator, hence the extra unit.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   DWORD((value.size() + 1) * sizeof(char16_t)));
}

// A port is a registry value whose name is the port name, which is why PortExists looks only for
// the name and reads no data.
void AddPort(const std::u16string& port)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPorts, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        WriteString(key, port.c_str(), u"");
        RegCloseKey(key);
    }
}

bool PortExists(const std::u16string& port)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPorts, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    bool found = RegQueryValueExW(key, port.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return found;
}

void WritePrinter(const std::u16string& name, const std::u16string& port, const std::u16string& driver, DWORD attributes)
{
    HKEY key = nullptr;
    std::u16string path = std::u16string(kPrinters) + u"\\" + name;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    WriteString(key, u"Port", port);
    WriteString(key, u"Printer Driver", driver);
    RegSetValueExW(key, u"Attributes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&attributes), sizeof attributes);
    RegCloseKey(key);
}

// The list is seeded once with the suite's PDF printer.
void EnsureList()
{
    HKEY key = nullptr;
    // The presence of the Printers key is the only mark that seeding is done, so a list that was
    // later emptied is not filled again.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrinters, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return;
    }
    AddPort(u"FILE:");
    // Creating the printer's subkey also creates the Printers key above it, which makes later
    // calls return early.
    WritePrinter(kPdfPrinter, u"FILE:", kPdfPrinter, PRINTER_ATTRIBUTE_LOCAL);
}

// Opens a printer's key; null when it is not in the list.
HKEY OpenPrinterKey(const std::u16string& name, REGSAM access)
{
    // A backslash separates key levels, so a name holding one could reach a key that is not a
    // direct child of the printer list.
    if (name.empty() || name.find(u'\\') != std::u16string::npos)
        return nullptr;
    EnsureList();
    HKEY key = nullptr;
    std::u16string path = std::u16string(kPrinters) + u"\\" + name;
    // The caller owns the returned key and must close it.
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key) == ERROR_SUCCESS ? key : nullptr;
}

// Compares the pointer value with the open set before anything dereferences it, so a null, closed
// or foreign handle yields null. The result stays valid only while g_lock is held, since
// ClosePrinter deletes the object.
PrinterHandle* Lookup(HANDLE h)
{
    auto* p = static_cast<PrinterHandle*>(h);
    return g_open.count(p) ? p : nullptr;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace

BOOL GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer)
{
    if (pcchBuffer == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard lock(g_lock);
    HKEY key = nullptr;
    std::u16string device;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kWindows, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        device = ReadString(key, u"Device");
        RegCloseKey(key);
    }
    // The stored form is name, driver and port joined by commas, and only the part before the
    // first comma is wanted. Without a comma the whole value is the name.
    std::string name = qvwin::ToAnsi(device.substr(0, device.find(u',')));
    if (name.empty())
        return Fail(ERROR_FILE_NOT_FOUND);
    // Counts the terminator: "Lab" needs 4. The same count is reported back on success and when
    // the buffer is missing or too small.
    DWORD need = DWORD(name.size() + 1);
    if (pszBuffer == nullptr || *pcchBuffer < need) {
        *pcchBuffer = need;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(pszBuffer, name.c_str(), need);
    *pcchBuffer = need;
    return TRUE;
}

BOOL SetDefaultPrinterA(LPCSTR pszPrinter)
{
    std::lock_guard lock(g_lock);
    std::u16string name = qvwin::FromAnsi(pszPrinter);
    HKEY printer = OpenPrinterKey(name, KEY_READ);
    if (printer == nullptr)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    std::u16string port = ReadString(printer, u"Port");
    RegCloseKey(printer);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kWindows, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return Fail(ERROR_ACCESS_DENIED);
    // For a printer "Lab" on FILE: this stores "Lab,winspool,FILE:", the form GetDefaultPrinterA
    // takes apart.
    WriteString(key, u"Device", name + u",winspool," + port);
    RegCloseKey(key);
    return TRUE;
}

namespace {

// Takes g_lock itself, so callers must not hold it. The output handle is cleared before any
// lookup, so a failed open leaves it null.
BOOL OpenNamed(std::u16string name, DWORD access, HANDLE* phPrinter)
{
    if (phPrinter == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    *phPrinter = nullptr;
    std::lock_guard lock(g_lock);
    auto handle = std::make_unique<PrinterHandle>();
    handle->name = std::move(name);
    handle->access = access;
    const std::u16string xcv = u",XcvMonitor ";
    // The name must start with this whole prefix; a shorter name simply compares unequal and is
    // treated as a printer name.
    if (handle->name.compare(0, xcv.size(), xcv) == 0) {
        if (handle->name.substr(xcv.size()) != u"Local Port")
            return Fail(ERROR_INVALID_PRINTER_NAME);
        handle->monitor = true;
    } else if (handle->name != kPrintDialogDevice) {
        // Opened just to prove that the printer is in the list; the handle keeps the name, and
        // each later call opens the key anew.
        HKEY key = OpenPrinterKey(handle->name, KEY_READ);
        if (key == nullptr)
            return Fail(ERROR_INVALID_PRINTER_NAME);
        RegCloseKey(key);
    }
    *phPrinter = handle.get();
    // Ownership passes from the unique_ptr to the open set here.
    g_open.insert(handle.release());
    return TRUE;
}

} // namespace

BOOL OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault)
{
    return OpenNamed(qvwin::FromAnsi(pPrinterName), pDefault ? pDefault->DesiredAccess : PRINTER_ACCESS_USE, phPrinter);
}

// A null name becomes an empty one, which OpenPrinterKey rejects, so the call fails with
// ERROR_INVALID_PRINTER_NAME.
BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    return OpenNamed(pPrinterName ? std::u16string(pPrinterName) : std::u16string(),
                     pDefault ? pDefault->DesiredAccess : PRINTER_ACCESS_USE, phPrinter);
}

bool qvgdi::IsPrinterHandle(HANDLE hPrinter)
{
    std::lock_guard lock(g_lock);
    const PrinterHandle* p = Lookup(hPrinter);
    return p != nullptr && !p->monitor;
}

BOOL ClosePrinter(HANDLE hPrinter)
{
    std::lock_guard lock(g_lock);
    PrinterHandle* p = Lookup(hPrinter);
    if (p == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    g_open.erase(p);
    delete p;
    return TRUE;
}

BOOL GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    std::lock_guard lock(g_lock);
    PrinterHandle* p = Lookup(hPrinter);
    if (p == nullptr || p->monitor)
        return Fail(ERROR_INVALID_HANDLE);
    if (Level != 2)
        return Fail(ERROR_INVALID_LEVEL);
    if (pcbNeeded == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    HKEY key = OpenPrinterKey(p->name, KEY_READ);
    if (key == nullptr)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    const std::string name = qvwin::ToAnsi(p->name), port = qvwin::ToAnsi(ReadString(key, u"Port")),
                      driver = qvwin::ToAnsi(ReadString(key, u"Printer Driver"));
    // Attributes start at 0 and stay so when the printer has no such value.
    DWORD attributes = 0, size = sizeof attributes;
    RegQueryValueExW(key, u"Attributes", nullptr, nullptr, reinterpret_cast<LPBYTE>(&attributes), &size);
    RegCloseKey(key);

    // The strings are packed right behind the structure, and the 4 covers one terminator for each
    // put call below. Name "Lab", port "FILE:" and driver "Lab" take 3 + 5 + 3 + 4 = 15 bytes
    // after it. Adding another string means raising this sum too.
    const DWORD need = DWORD(sizeof(PRINTER_INFO_2A) + name.size() + port.size() + driver.size() + 4);
    *pcbNeeded = need;
    if (pPrinter == nullptr || cbBuf < need)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    auto* info = reinterpret_cast<PRINTER_INFO_2A*>(pPrinter);
    *info = {};
    char* text = reinterpret_cast<char*>(pPrinter + sizeof(PRINTER_INFO_2A));
    // Copies a string with its terminator to the next free place and returns where it starts, so
    // the structure's pointers lead into the caller's own buffer and last as long as it does.
    auto put = [&](const std::string& s) {
        char* at = text;
        std::memcpy(at, s.c_str(), s.size() + 1);
        text += s.size() + 1;
        return at;
    };
    info->pPrinterName = put(name);
    info->pPortName = put(port);
    info->pDriverName = put(driver);
    info->pDatatype = put("");
    info->Attributes = attributes;
    info->Priority = info->DefaultPriority = 1;
    return TRUE;
}

BOOL SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD)
{
    std::lock_guard lock(g_lock);
    PrinterHandle* p = Lookup(hPrinter);
    if (p == nullptr || p->monitor)
        return Fail(ERROR_INVALID_HANDLE);
    if (Level != 2)
        return Fail(ERROR_INVALID_LEVEL);
    // A handle opened without defaults has only PRINTER_ACCESS_USE and is turned away here.
    if ((p->access & PRINTER_ACCESS_ADMINISTER) == 0)
        return Fail(ERROR_ACCESS_DENIED);
    const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(pPrinter);
    if (info == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string port = qvwin::FromAnsi(info->pPortName);
    // Checked before the first write, so an unknown port leaves the printer's settings untouched.
    // An empty port name means keep the present one.
    if (!port.empty() && !PortExists(port))
        return Fail(ERROR_UNKNOWN_PORT);
    HKEY key = OpenPrinterKey(p->name, KEY_ALL_ACCESS);
    if (key == nullptr)
        return Fail(ERROR_INVALID_PRINTER_NAME);
    if (!port.empty())
        WriteString(key, u"Port", port);
    // Unlike the port, the attributes are written every time, so a caller changing just the port
    // must pass the current ones along.
    DWORD attributes = info->Attributes;
    RegSetValueExW(key, u"Attributes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&attributes), sizeof attributes);
    RegCloseKey(key);
    return TRUE;
}

// Reports on two levels: a bad handle, argument or verb makes the call return FALSE, while the
// outcome of the port operation goes to pdwStatus with a TRUE return.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, const BYTE* pInputData, DWORD cbInputData, BYTE*, DWORD,
              LPDWORD pcbOutputNeeded, LPDWORD pdwStatus)
{
    std::lock_guard lock(g_lock);
    PrinterHandle* p = Lookup(hXcv);
    if (p == nullptr || !p->monitor)
        return Fail(ERROR_INVALID_HANDLE);
    if (pszDataName == nullptr || pdwStatus == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    if (pcbOutputNeeded)
        *pcbOutputNeeded = 0;
    const std::u16string verb = pszDataName;
    if (verb != u"AddPort" && verb != u"DeletePort")
        return Fail(ERROR_INVALID_PARAMETER);
    // The port name, wide, its terminator within the data.
    std::u16string port;
    // Units are put together from byte pairs, low byte first, so the input needs no alignment. An
    // odd last byte is ignored: 5 bytes give at most 2 units. Reading stops at the terminator or
    // at the end of the data, whichever comes first.
    for (DWORD i = 0; pInputData && i + 1 < cbInputData; i += 2) {
        char16_t c = char16_t(pInputData[i] | (pInputData[i + 1] << 8));
        if (c == 0)
            break;
        port += c;
    }
    if (port.empty()) {
        *pdwStatus = ERROR_INVALID_PARAMETER;
        return TRUE;
    }
    if ((p->access & SERVER_ACCESS_ADMINISTER) == 0) {
        *pdwStatus = ERROR_ACCESS_DENIED;
        return TRUE;
    }
    EnsureList();
    if (verb == u"AddPort") {
        *pdwStatus = PortExists(port) ? ERROR_ALREADY_EXISTS : (AddPort(port), DWORD(ERROR_SUCCESS));
        return TRUE;
    }
    HKEY key = nullptr;
    *pdwStatus = ERROR_FILE_NOT_FOUND;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPorts, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        if (RegDeleteValueW(key, port.c_str()) == ERROR_SUCCESS)
            *pdwStatus = ERROR_SUCCESS;
        RegCloseKey(key);
    }
    return TRUE;
}

namespace qvgdi {

void AddPrinterForTesting(const char16_t* name, const char16_t* port, DWORD attributes)
{
    std::lock_guard lock(g_lock);
    // Must come before WritePrinter, which creates the Printers key; seeding would then take the
    // list as already made and skip the PDF printer.
    EnsureList();
    AddPort(port);
    WritePrinter(name, port, name, attributes);
}

} // namespace qvgdi
