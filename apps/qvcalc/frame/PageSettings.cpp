// The page, header, footer and printer part of the application settings.
#include "apps/qvcalc/frame/AppSettings.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfcui/Print.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WinBase.h"
#include "platform/mfc/CString.h"
#include "platform/win/SysInfo.h"
#include "platform/win/WString.h"

#include <cstring>
#include <string>

namespace {

// The section and key names here are the storage format: renaming one makes values already in a
// user's profile invisible, and the defaults are read instead.
constexpr const char16_t* kPage = u"Page Settings";
constexpr const char16_t* kPrintOptions = u"Print options";
constexpr const char16_t* kViewOptions = u"View options";
constexpr const char16_t* kPrinters = u"Printers";
constexpr const char16_t* kNoPrinters = u"NOPRINTERS";
// The position is the part number used throughout: 0 left, 1 centre, 2 right, matching the text
// and font arrays of a header or footer record.
constexpr const char16_t* kParts[3] = {u"Left", u"Center", u"Right"};
// Runs parallel to kMarginDefaults and pageMargins: 0 left, 1 top, 2 right, 3 bottom. The four
// setters use these indexes as literals, so the order must not change.
constexpr const char16_t* kMarginNames[4] = {u"Page Left Margin", u"Page Top Margin", u"Page Right Margin",
                                             u"Page Bottom Margin"};
// In 1/96 inch: 96 is one inch at the left and right, 120 is 1.25 inches at the top and bottom.
constexpr int kMarginDefaults[4] = {96, 120, 96, 120};
constexpr int kDefaultOffset = 48;
constexpr UINT kIdsHeaderFooterCodes = 10142;
// Both bits are forced in a printer's own options before they are stored: this one is cleared from
// the values, the next one is set in the mask.
constexpr DWORD kPrinterValueBit27 = 0x08000000;
constexpr DWORD kPrinterMaskBit18 = 0x00040000;
// The face-name field of LOGFONTW holds 32 characters, one of them the terminator.
constexpr size_t kFaceChars = 31;

// No separator is added: prefix "Header" with part 1 gives "HeaderCenter". The offset is kept
// apart, in the plain "Header" or "Footer" section.
std::u16string Section(const char16_t* prefix, int part) { return std::u16string(prefix) + kParts[part]; }

// The code letters' first character followed by the one at `which` (1 header centre, 2 footer
// right, 3 footer left); empty when the string lacks them.
CString DefaultCode(int which)
{
    CString codes;
    // One length check covers both reads below, because `which` is at least 1. A string of 3
    // characters serves 1 and 2, but 3 gives an empty result.
    if (!codes.LoadString(kIdsHeaderFooterCodes) || codes.GetLength() <= which)
        return CString();
    CString code;
    code += codes[0];
    code += codes[which];
    return code;
}

CString ReadText(const qvmfc::AppProfile& profile, const std::u16string& section, const CString& def)
{
    return profile.GetProfileString(section.c_str(), u"String", def.GetString());
}

DWORD LocaleMeasure()
{
    WCHAR text[8]{};
    const int n = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8);
    // The returned count includes the terminator and is 0 on failure, so more than 1 means at
    // least one digit was read. "1" returns 2 and yields 1; a failure yields 0, the centimetre
    // setting.
    return n > 1 ? DWORD(_wtoi(text)) : 0;
}

void DeletePart(const qvmfc::AppProfile& profile, const std::u16string& section)
{
    // A null value removes the entry. The names must match those used by ReadHeaderFooter and
    // WriteHeaderFooter, or a leftover entry would survive a reset.
    for (const char16_t* name :
         {u"String", u"FontName", u"FontCharSet", u"FontSize", u"FontBold", u"FontItalic", u"Underline", u"Strikeout"})
        profile.WriteProfileString(section.c_str(), name, nullptr);
}

void WritePrinterValue(const qvmfc::AppProfile& profile, const std::u16string& name, const SSPrintViewOptions& set)
{
    // Eight bytes, lowest first: the mask in 0 to 3, the values in 4 to 7. A mask of 0x00040000 is
    // stored as 00 00 04 00. GetPrinterPrintOptions relies on this layout.
    BYTE bytes[8];
    for (int i = 0; i < 4; ++i) {
        bytes[i] = BYTE(set.mask >> (8 * i));
        bytes[4 + i] = BYTE(set.values >> (8 * i));
    }
    profile.WriteProfileBinary(kPrinters, name.c_str(), bytes, sizeof bytes);
}

} // namespace

// The measure system falls back to the user's locale. defaultPrinterName is not set here, so it
// must be filled in beforehand for that printer to enter the list.
void CSAppSettings::LoadPageSettings(const qvmfc::AppProfile& profile)
{
    metric = profile.GetProfileInt(kPage, u"Metric", int(LocaleMeasure()));
    // Paper and orientation are not read from the profile; each load starts them at these values.
    // Paper 9 is 794 by 1123 pixels in GetPaperSizeInPixels.
    newSheetPaperSize = 9;
    newSheetOrientation = 1;
    for (int i = 0; i < 4; ++i)
        previousPageMargins[i] = pageMargins[i] = int(profile.GetProfileInt(kPage, kMarginNames[i], kMarginDefaults[i]));
    // Mask and values fall back separately, so a profile holding just one of the two entries
    // combines it with the default of the other.
    viewOptions.mask = profile.GetProfileInt(kViewOptions, u"SetFlag", int(SSPrintViewOptions::ViewDefaults().mask));
    viewOptions.values =
        profile.GetProfileInt(kViewOptions, u"Options", int(SSPrintViewOptions::ViewDefaults().values));
    printOptions.mask =
        profile.GetProfileInt(kPrintOptions, u"SetFlag", int(SSPrintViewOptions::PrintDefaults().mask));
    printOptions.values =
        profile.GetProfileInt(kPrintOptions, u"Options", int(SSPrintViewOptions::PrintDefaults().values));
    // Must follow the reading of printOptions, which is copied into each printer's record.
    BuildPrinterList(profile);

    // The header's snapshot is taken before its centre default and offset apply; the footer's
    // after everything.
    ReadHeaderFooter(profile, header, u"Header");
    previousHeader = header;
    // Reads the centre text a second time: ReadHeaderFooter falls back to an empty text, whereas
    // here a missing entry gets the code letters. A stored text still wins.
    header.text[1] = ReadText(profile, Section(u"Header", 1), DefaultCode(1));
    header.offset = int(profile.GetProfileInt(u"Header", u"Offset", kDefaultOffset));
    ReadHeaderFooter(profile, footer, u"Footer");
    // The footer has two coded defaults, right and left; its centre stays empty unless one is
    // stored.
    footer.text[2] = ReadText(profile, Section(u"Footer", 2), DefaultCode(2));
    footer.text[0] = ReadText(profile, Section(u"Footer", 0), DefaultCode(3));
    footer.offset = int(profile.GetProfileInt(u"Footer", u"Offset", kDefaultOffset));
    previousFooter = footer;
}

void CSAppSettings::SetLeftMargin(const qvmfc::AppProfile& profile, int value)
{
    // The old value must be saved before it is overwritten. There is one step of history: going
    // from 96 to 120 keeps 96, and setting 120 again makes both 120.
    previousPageMargins[0] = pageMargins[0];
    pageMargins[0] = value;
    profile.WriteProfileInt(kPage, kMarginNames[0], value);
}

void CSAppSettings::SetTopMargin(const qvmfc::AppProfile& profile, int value)
{
    previousPageMargins[1] = pageMargins[1];
    pageMargins[1] = value;
    profile.WriteProfileInt(kPage, kMarginNames[1], value);
}

void CSAppSettings::SetRightMargin(const qvmfc::AppProfile& profile, int value)
{
    previousPageMargins[2] = pageMargins[2];
    pageMargins[2] = value;
    profile.WriteProfileInt(kPage, kMarginNames[2], value);
}

void CSAppSettings::SetBottomMargin(const qvmfc::AppProfile& profile, int value)
{
    previousPageMargins[3] = pageMargins[3];
    pageMargins[3] = value;
    profile.WriteProfileInt(kPage, kMarginNames[3], value);
}

void CSAppSettings::ResetPageMargins(const qvmfc::AppProfile& profile)
{
    for (int i = 0; i < 4; ++i) {
        previousPageMargins[i] = pageMargins[i];
        pageMargins[i] = kMarginDefaults[i];
        // Removes the entry instead of storing the default, so the next load falls back to
        // kMarginDefaults, the same values just put in memory.
        profile.WriteProfileString(kPage, kMarginNames[i], nullptr);
    }
}

void CSAppSettings::SetMetric(const qvmfc::AppProfile& profile, DWORD value)
{
    // Changes the unit alone. The margins are held in 1/96 inch whatever the unit, so none needs
    // converting.
    metric = value;
    profile.WriteProfileInt(kPage, u"Metric", int(value));
}

void CSAppSettings::ResetMetric(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kPage, u"Metric", nullptr);
    metric = 0;
}

// Fills the texts and fonts of the three parts but leaves record.offset alone; callers set it
// themselves. With no stored entries a part becomes an empty text in Arial, size 8, weight 400.
void CSAppSettings::ReadHeaderFooter(const qvmfc::AppProfile& profile, CSHeaderFooterData& record,
                                     const char16_t* prefix)
{
    for (int part = 0; part < 3; ++part) {
        const std::u16string section = Section(prefix, part);
        const char16_t* s = section.c_str();
        record.text[part] = profile.GetProfileString(s, u"String", u"");
        // Zeroed for each part, which terminates the face name copied below without its terminator
        // and clears the LOGFONTW fields that are not stored.
        LOGFONTW font{};
        CString face = profile.GetProfileString(s, u"FontName", u"Arial");
        if (size_t(face.GetLength()) > kFaceChars)
            face = u"Arial"; // does not fit the face-name field
        std::memcpy(font.lfFaceName, face.GetString(), size_t(face.GetLength()) * sizeof(char16_t));
        // 1 is DEFAULT_CHARSET.
        font.lfCharSet = BYTE(profile.GetProfileInt(s, u"FontCharSet", 1));
        // The number arrives unsigned; passing it through int restores a negative height, so
        // 4294967285 becomes -11. It is kept as stored, with no conversion between points and
        // pixels.
        font.lfHeight = LONG(int(profile.GetProfileInt(s, u"FontSize", 8)));
        font.lfWeight = profile.GetProfileInt(s, u"FontBold", 0) != 0 ? 700 : 400;
        font.lfItalic = profile.GetProfileInt(s, u"FontItalic", 0) != 0;
        font.lfUnderline = profile.GetProfileInt(s, u"Underline", 0) != 0;
        font.lfStrikeOut = profile.GetProfileInt(s, u"Strikeout", 0) != 0;
        record.font[part] = font;
    }
}

// Mirrors ReadHeaderFooter key for key, so a change to one needs the same change in the other. The
// offset is not written here; both callers store it.
void CSAppSettings::WriteHeaderFooter(const qvmfc::AppProfile& profile, const CSHeaderFooterData& record,
                                      const char16_t* prefix)
{
    for (int part = 0; part < 3; ++part) {
        const std::u16string section = Section(prefix, part);
        const char16_t* s = section.c_str();
        const LOGFONTW& font = record.font[part];
        profile.WriteProfileString(s, u"String", record.text[part].GetString());
        profile.WriteProfileString(s, u"FontName", font.lfFaceName);
        profile.WriteProfileInt(s, u"FontCharSet", font.lfCharSet);
        profile.WriteProfileInt(s, u"FontSize", int(font.lfHeight));
        // Bold is stored as a flag and tests for exactly 700, the weight ReadHeaderFooter produces
        // for a set flag.
        profile.WriteProfileInt(s, u"FontBold", font.lfWeight == 700 ? 1 : 0);
        profile.WriteProfileInt(s, u"FontItalic", font.lfItalic ? 1 : 0);
        profile.WriteProfileInt(s, u"Underline", font.lfUnderline ? 1 : 0);
        profile.WriteProfileInt(s, u"Strikeout", font.lfStrikeOut ? 1 : 0);
    }
}

void CSAppSettings::SetHeaderDefaults(const qvmfc::AppProfile& profile, const CSHeaderFooterData& record)
{
    WriteHeaderFooter(profile, record, u"Header");
    header.offset = record.offset;
    // The offset belongs to the header as a whole, so it goes into the plain section and not into
    // one of the three part sections.
    profile.WriteProfileInt(u"Header", u"Offset", record.offset);
    previousHeader = header;
    header = record;
}

void CSAppSettings::SetFooterDefaults(const qvmfc::AppProfile& profile, const CSHeaderFooterData& record)
{
    WriteHeaderFooter(profile, record, u"Footer");
    footer.offset = record.offset;
    profile.WriteProfileInt(u"Footer", u"Offset", record.offset);
    previousFooter = footer;
    // Replaces texts, fonts and offset together, so the record passed in must be complete, not
    // just the parts that changed.
    footer = record;
}

void CSAppSettings::ResetHeaderDefaults(const qvmfc::AppProfile& profile)
{
    // Entries are deleted before the reread below, which then finds nothing stored and fills in
    // the built-in defaults. In the other order the old texts and fonts would come back into
    // memory.
    for (int part = 0; part < 3; ++part)
        DeletePart(profile, Section(u"Header", part));
    profile.WriteProfileString(u"Header", u"Offset", nullptr);
    ReadHeaderFooter(profile, header, u"Header");
    header.text[1] = ReadText(profile, Section(u"Header", 1), DefaultCode(1));
    // Set directly because ReadHeaderFooter does not touch the offset; it equals what the next
    // load will use for the deleted entry.
    header.offset = kDefaultOffset;
}

void CSAppSettings::ResetFooterDefaults(const qvmfc::AppProfile& profile)
{
    for (int part = 0; part < 3; ++part)
        DeletePart(profile, Section(u"Footer", part));
    profile.WriteProfileString(u"Footer", u"Offset", nullptr);
    ReadHeaderFooter(profile, footer, u"Footer");
    // As in LoadPageSettings, the right and left codes must be put in after the reread, which has
    // just emptied them.
    footer.text[2] = ReadText(profile, Section(u"Footer", 2), DefaultCode(2));
    footer.text[0] = ReadText(profile, Section(u"Footer", 0), DefaultCode(3));
    footer.offset = kDefaultOffset;
}

void CSAppSettings::SetViewOptions(const qvmfc::AppProfile& profile, const SSPrintViewOptions& options)
{
    // Mask and values are one unit and are replaced together, in memory and in the profile.
    viewOptions = options;
    profile.WriteProfileInt(kViewOptions, u"SetFlag", int(options.mask));
    profile.WriteProfileInt(kViewOptions, u"Options", int(options.values));
}

void CSAppSettings::ResetViewOptions(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileInt(kViewOptions, u"SetFlag", int(SSPrintViewOptions::ViewDefaults().mask));
    profile.WriteProfileInt(kViewOptions, u"Options", int(SSPrintViewOptions::ViewDefaults().values));
}

void CSAppSettings::SetPrintOptions(const qvmfc::AppProfile& profile, const SSPrintViewOptions& options)
{
    printOptions = options;
    profile.WriteProfileInt(kPrintOptions, u"SetFlag", int(options.mask));
    profile.WriteProfileInt(kPrintOptions, u"Options", int(options.values));
    // Each printer's record is built on top of printOptions, so the records are stale until
    // rebuilt, and this must come after the assignment above.
    RefreshPrinterOptions(profile);
}

void CSAppSettings::ResetPrintOptions(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileInt(kPrintOptions, u"SetFlag", 0);
    profile.WriteProfileInt(kPrintOptions, u"Options", 0);
}

// Returns the printer's own options alone, not merged with the common ones. A missing entry, or
// one shorter than eight bytes, gives the default-constructed set.
SSPrintViewOptions CSAppSettings::GetPrinterPrintOptions(const qvmfc::AppProfile& profile, const std::u16string& name)
{
    SSPrintViewOptions set;
    BYTE* data = nullptr;
    UINT size = 0;
    if (!profile.GetProfileBinary(kPrinters, name.c_str(), &data, &size))
        return set;
    if (data && size >= 8) {
        for (int i = 0; i < 4; ++i) {
            // The cast comes before the shift: a byte of 0x80 or more moved up 24 places would not
            // fit a signed int.
            set.mask |= DWORD(data[i]) << (8 * i);
            set.values |= DWORD(data[4 + i]) << (8 * i);
        }
    }
    // The profile hands over a new[] buffer that the caller must free; this also covers an entry
    // too short to use.
    delete[] data;
    return set;
}

// Changes `stored` in place, so the caller sees the forced bits: values 0x08000001 become
// 0x00000001, and a mask of 0 becomes 0x00040000.
void CSAppSettings::SetPrinterPrintOptions(const qvmfc::AppProfile& profile, const std::u16string& name,
                                           SSPrintViewOptions& stored)
{
    stored.values &= ~kPrinterValueBit27;
    stored.mask |= kPrinterMaskBit18;
    SSPrintViewOptions record = printOptions;
    record.Merge(stored);
    CSPrinterOptions::Get().SetOptions(name, record);
    // Writes the printer's own options, not the merged record. That keeps the common options out
    // of the entry, so a later change to them still reaches this printer through
    // RefreshPrinterOptions.
    WritePrinterValue(profile, name, stored);
}

void CSAppSettings::ResetAllPrinterPrintOptions(const qvmfc::AppProfile& profile)
{
    // Starts out fresh, so nothing a printer had stored is carried over. The two forced bits come
    // out the same on each pass, and all printers end up with equal entries.
    SSPrintViewOptions working;
    for (const std::u16string& name : CSPrinterOptions::Get().Names()) {
        // The placeholder is no real printer and gets no profile entry of its own here.
        if (name == kNoPrinters)
            continue;
        working.values &= ~kPrinterValueBit27;
        working.mask |= kPrinterMaskBit18;
        SSPrintViewOptions record = printOptions;
        record.Merge(working);
        CSPrinterOptions::Get().SetOptions(name, record);
        WritePrinterValue(profile, name, working);
    }
}

void CSAppSettings::BuildPrinterList(const qvmfc::AppProfile& profile)
{
    CSPrinterOptions& printers = CSPrinterOptions::Get();
    // Added unconditionally, so the list has an entry even when there is no default printer.
    printers.SetOptions(kNoPrinters, printOptions);
    // The platform's one printer is the default one; there is nothing more to enumerate.
    if (!defaultPrinterName.empty())
        printers.SetOptions(defaultPrinterName, printOptions);
    // The records set above hold the common options alone; this step merges in what each printer
    // has stored.
    RefreshPrinterOptions(profile);
}

void CSAppSettings::RefreshPrinterOptions(const qvmfc::AppProfile& profile)
{
    CSPrinterOptions& printers = CSPrinterOptions::Get();
    for (const std::u16string& name : printers.Names()) {
        // Starts from printOptions, not from the printer's current record, so running this
        // repeatedly does not pile up bits from earlier settings.
        SSPrintViewOptions record = printOptions;
        record.Merge(GetPrinterPrintOptions(profile, name));
        printers.SetOptions(name, record);
    }
}

void CSAppSettings::GetPaperSizeInPixels(int paper, int& width, int& height)
{
    // Each row is paper number, width, height, in pixels at 96 to the inch: paper 1, 8.5 by 11
    // inches, is 816 by 1056. The rows are not in numerical order, so the search has to be linear.
    // Papers 48 and 49 give 0 by 0, which a caller must not divide by.
    static constexpr int kPapers[][3] = {
        {1, 816, 1056},   {5, 816, 1344},   {9, 794, 1123},   {24, 1632, 2112}, {25, 2112, 3264}, {26, 3264, 4224},
        {2, 816, 1056},   {3, 1056, 1632},  {4, 1632, 1056},  {6, 528, 816},    {7, 696, 1008},   {8, 1123, 1587},
        {10, 794, 1123},  {11, 559, 794},   {12, 945, 1338},  {13, 688, 971},   {14, 816, 1248},  {15, 813, 1039},
        {16, 960, 1344},  {17, 1056, 1632}, {18, 816, 1056},  {19, 372, 852},   {20, 396, 912},   {21, 432, 996},
        {22, 456, 1056},  {23, 480, 1104},  {27, 416, 831},   {28, 612, 866},   {29, 1225, 1731}, {30, 866, 1225},
        {31, 431, 612},   {32, 431, 866},   {33, 945, 1334},  {34, 665, 945},   {35, 665, 472},   {36, 416, 869},
        {37, 372, 720},   {38, 348, 624},   {39, 1428, 1056}, {40, 816, 1152},  {41, 816, 1248},  {42, 945, 1334},
        {43, 378, 559},   {44, 864, 1056},  {45, 960, 1056},  {46, 1440, 1056}, {47, 831, 831},   {48, 0, 0},
        {49, 0, 0},       {50, 864, 1152},  {51, 864, 1440},  {52, 1122, 1728}, {53, 890, 1218},  {54, 768, 1056},
        {55, 794, 1123},  {56, 864, 1152},  {57, 858, 1346},  {58, 1153, 1841}, {59, 816, 1218},  {60, 794, 1247},
        {61, 559, 794},   {62, 688, 971},   {63, 1217, 1682}, {64, 658, 888},   {65, 760, 1043},  {66, 1587, 2245},
        {67, 1123, 1587}, {68, 1217, 1682},
    };
    for (const auto& row : kPapers)
        if (row[0] == paper) {
            width = row[1];
            height = row[2];
            return;
        }
    // A number not in the table gets the size of paper 9, so both outputs are set on every path.
    width = 794;
    height = 1123;
}

POINT CSAppSettings::GetDefaultPrinterOffset()
{
    CPrintDialog dialog(FALSE);
    // Asks for a device context along with the defaults; GetDefaults fills m_pd without showing a
    // dialog.
    dialog.m_pd.Flags |= PD_RETURNDC;
    POINT offset{0, 0};
    if (dialog.GetDefaults() && dialog.m_pd.hDC) {
        HDC dc = dialog.m_pd.hDC;
        const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
        // Converts from printer dots to 1/96 inch: 150 dots at 600 dpi become 150 * 96 / 600 = 24.
        // A resolution of 0 cannot be divided by and leaves the offset at 0, 0.
        if (dpiX > 0 && dpiY > 0)
            offset = POINT{MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETX), 96, dpiX),
                           MulDiv(GetDeviceCaps(dc, PHYSICALOFFSETY), 96, dpiY)};
    }
    // The context and both memory blocks belong to the caller. Each is tested separately and
    // outside the success branch, so whatever was handed out is released even when GetDefaults
    // fails.
    if (dialog.m_pd.hDC)
        DeleteDC(dialog.m_pd.hDC);
    if (dialog.m_pd.hDevMode)
        GlobalFree(dialog.m_pd.hDevMode);
    if (dialog.m_pd.hDevNames)
        GlobalFree(dialog.m_pd.hDevNames);
    // Cleared so that the dialog object does not go on holding handles that have just been
    // released.
    dialog.m_pd.hDC = nullptr;
    dialog.m_pd.hDevMode = dialog.m_pd.hDevNames = nullptr;
    return offset;
}
