/*
 * Packs print and display options into one word of bit fields and keeps such a record for each
 * printer. A table gives every option its bits, and a second word marks the options a record
 * supplies, which are the ones merging copies. All printers share one map; a lookup uses the name
 * set for testing, else the application's selected printer, and falls back to "NOPRINTERS".
 */
#include "apps/qvcalc/model/print/PrintViewOptions.h"

#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/GlobalMemory.h"

#include <cstring>

namespace {

// First value bit and width of options 0..18.
struct Field {
    int shift;
    int width;
};
constexpr Field kFields[] = {{0, 1},  {1, 1},  {2, 1},  {3, 2},  {5, 2},  {7, 2},  {9, 2},
                             {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}, {16, 1}, {17, 1},
                             {18, 1}, {19, 6}, {25, 1}, {26, 1}, {27, 1}};
constexpr int kOptions = int(sizeof kFields / sizeof kFields[0]);

// The device name of the application's printer selection; empty without one.
std::u16string SelectedPrinterName()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return {};
    app->UpdatePrinterSelection(FALSE);
    HGLOBAL block = app->m_hDevNames;
    const SIZE_T chars = block ? GlobalSize(block) / sizeof(char16_t) : 0;
    // The block is locked only if it can hold the whole DEVNAMES header read below.
    const auto* names = chars * sizeof(char16_t) >= sizeof(DEVNAMES) ? static_cast<const DEVNAMES*>(GlobalLock(block))
                                                                      : nullptr;
    if (!names)
        return {};
    std::u16string name;
    const auto* text = reinterpret_cast<const char16_t*>(names);
    // The offset counts characters from the block's start, so a value below 4 would point into the
    // header itself. The loop also ends at the block's end when no terminator comes.
    if (names->wDeviceOffset >= sizeof(DEVNAMES) / sizeof(char16_t))
        for (SIZE_T i = names->wDeviceOffset; i < chars && text[i]; ++i)
            name += text[i];
    GlobalUnlock(block);
    return name;
}

} // namespace

DWORD SSPrintViewOptions::FieldMask(int option)
{
    if (option < 0 || option >= kOptions)
        return 0;
    // Option 15 has shift 19 and width 6: 63 << 19 = 0x1F80000.
    return ((DWORD(1) << kFields[option].width) - 1) << kFields[option].shift;
}

DWORD SSPrintViewOptions::Get(int option) const
{
    if (option < 0 || option >= kOptions)
        return 0;
    return (values & FieldMask(option)) >> kFields[option].shift;
}

void SSPrintViewOptions::Set(int option, DWORD value)
{
    if (option < 0 || option >= kOptions)
        return;
    // Masking the shifted value keeps an oversized one out of the neighbouring options: 64 in the
    // 6-bit option 15 stores 0.
    values = (values & ~FieldMask(option)) | ((value << kFields[option].shift) & FieldMask(option));
    mask |= DWORD(1) << option;
}

void SSPrintViewOptions::Merge(const SSPrintViewOptions& other)
{
    for (int k = 0; k < kOptions; ++k)
        if (other.mask & (DWORD(1) << k)) {
            values = (values & ~FieldMask(k)) | (other.values & FieldMask(k));
            mask |= DWORD(1) << k;
        }
}

CSHeaderFooterData::CSHeaderFooterData()
{
    for (LOGFONTW& f : font) {
        f.lfHeight = 8;
        f.lfWeight = 400;
        f.lfCharSet = 1;
        // Six characters include the terminator.
        std::memcpy(f.lfFaceName, u"Arial", 6 * sizeof(char16_t));
    }
}

CSHeaderFooterData::~CSHeaderFooterData() = default;

int CSHeaderFooterData::DeviceHeight(int points, int dpi)
{
    const long long p = (long long)points * dpi;
    // Adding half of 72 rounds to the nearest pixel: 8 points at 96 dpi give (768 + 36) / 72 = 11,
    // answered as -11.
    return -int((p + 36) / 72);
}

CSPrinterOptions& CSPrinterOptions::Get()
{
    static CSPrinterOptions options;
    return options;
}

void CSPrinterOptions::Reset()
{
    m_printers.clear();
    // For() reads this entry with at(), which throws when it is missing, so every clear must put
    // it back.
    m_printers[u"NOPRINTERS"] = SSPrintViewOptions::PrintDefaults();
    m_current.clear();
}

void CSPrinterOptions::AddPrinter(const std::u16string& name)
{
    // Options already held for this name stay as they are; SetOptions replaces them.
    m_printers.emplace(name, SSPrintViewOptions::PrintDefaults());
}

void CSPrinterOptions::SetOptions(const std::u16string& name, const SSPrintViewOptions& options)
{
    m_printers[name] = options;
}

const SSPrintViewOptions& CSPrinterOptions::For(const std::u16string& name) const
{
    auto it = m_printers.find(name);
    // The reference points into the map, so it must not be kept across a Reset.
    return it != m_printers.end() ? it->second : m_printers.at(u"NOPRINTERS");
}

const SSPrintViewOptions& CSPrinterOptions::Current() const
{
    return For(m_current.empty() ? SelectedPrinterName() : m_current);
}

std::vector<std::u16string> CSPrinterOptions::Names() const
{
    std::vector<std::u16string> names;
    for (const auto& entry : m_printers)
        names.push_back(entry.first);
    return names;
}
