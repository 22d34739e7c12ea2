#include "apps/qvwrite/filters/DosConvertor.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/filters/CellFormula.h"
#include "apps/qvwrite/filters/FilterProgress.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/CodePage.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/SysInfo.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>


namespace {

constexpr UINT IdsBadSettings = 14617, IdsPasswordPrompt = 14624, IdsWrongPassword = 14625, IdsNoCopy = 14626,
               IdsMissingFile = 14631, IdsImportFailed = 14636, IdsProgress = 14698, IdsPageStyle3 = 14822;

struct Key {
    std::string_view text;
    bool numeric;
};
constexpr Key kKeys[43] = {
    {"typeid=", true},    {"stattext=", false}, {"border=", true},     {"pgwidth=", true},   {"pgdepth=", true},
    {"fixtop=", true},    {"fixleft=", true},   {"page=", true},       {"curline=", true},   {"curpos=", true},
    {"windline=", true},  {"windcol=", true},   {"tabs=", false},      {"pghead0=", false},  {"pghead1=", false},
    {"pghead2=", false},  {"pghead3=", false},  {"pghead4=", false},   {"pghead5=", false},  {"justflag=", true},
    {"spacing=", true},   {"limittop=", true},  {"limitbot=", true},   {"limitleft=", true}, {"limitright=", true},
    {"pgoffset=", true},  {"firsthead=", true}, {"firstfoot=", true},  {"pghead6=", false},  {"pghead7=", false},
    {"pghead8=", false},  {"pghead9=", false},  {"pghead10=", false},  {"pghead11=", false}, {"dformat=", false},
    {"dtabs=", false},    {"pgtop=", true},     {"pgbottom=", true},   {"formp=", false},    {"prcpi=", true},
    {"prlpi=", true},     {"prfont=", false},   {"landscape=", true},
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal digits at i (at most 9 are taken, so the value fits); false without any.
bool ReadNumber(std::string_view s, size_t& i, int& value)
{
    const size_t start = i;
    value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        if (i - start < 9)
            value = value * 10 + (s[i] - '0');
        ++i;
    }
    return i > start;
}

// One line of the settings or format section.
struct SettingLine {
    enum Kind { Other, Setting, Cell } kind = Other;
    bool error = false;
    int key = -1;
    int row = 0;
    int ordinal = 0;
    std::string_view rest;
};

// After a reference: one tab or space, then any further spaces; false when neither follows.
bool SkipSeparator(std::string_view s, size_t& i)
{
    if (i >= s.size() || (s[i] != '\t' && s[i] != ' '))
        return false;
    ++i;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return true;
}

SettingLine ParseSettingLine(std::string_view line)
{
    SettingLine out;
    size_t i = 0;
    if (line.substr(0, 3) == "RaC") {
        i = 3;
        out.kind = SettingLine::Setting;
        int key = 0;
        if (!ReadNumber(line, i, key) || !SkipSeparator(line, i)) {
            out.error = true;
            return out;
        }
        if (key > 42) {
            out.kind = SettingLine::Other;
            return out;
        }
        out.key = key;
        const std::string_view text = kKeys[key].text;
        if (line.substr(i, text.size()) != text) {
            out.error = true;
            return out;
        }
        out.rest = line.substr(i + text.size());
        return out;
    }
    if (line.size() >= 2 && line[0] == 'R' && IsDigit(line[1])) {
        i = 1;
        int row = 0, ordinal = 0;
        ReadNumber(line, i, row);
        if (i >= line.size() || line[i] != 'C')
            return out;
        ++i;
        if (!ReadNumber(line, i, ordinal))
            return out;
        out.kind = SettingLine::Cell;
        out.row = row;
        out.ordinal = ordinal;
        if (!SkipSeparator(line, i)) {
            out.error = true;
            return out;
        }
        out.rest = line.substr(i);
    }
    return out;
}

int NumericValue(std::string_view value)
{
    size_t i = 0;
    while (i < value.size() && value[i] == ' ')
        ++i;
    int v = 0;
    ReadNumber(value, i, v);
    return v;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// OEM byte -> ANSI byte ('?' for what the ANSI code page lacks), once.
const std::array<char, 256>& OemToAnsi()
{
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char in = char(b);
            WCHAR wide = 0;
            char out = '?';
            if (MultiByteToWideChar(CP_OEMCP, 0, &in, 1, &wide, 1) == 1) {
                BOOL lost = FALSE;
                if (WideCharToMultiByte(CP_ACP, 0, &wide, 1, &out, 1, "?", &lost) != 1 || lost)
                    out = '?';
            }
            t[size_t(b)] = b < 128 ? char(b) : out;
        }
        return t;
    }();
    return table;
}

std::u16string AnsiToWide(std::string_view s)
{
    if (s.empty())
        return {};
    std::u16string out(s.size(), u'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), out.data(), int(out.size()));
    out.resize(size_t(std::max(n, 0)));
    return out;
}

void DispatchWaiting()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

void ShowAndDispatch(UINT id)
{
    AfxMessageBox(id);
    DispatchWaiting();
}

std::string ReadTextMode(std::FILE* file, bool& tooLarge)
{
    std::string out;
    if (!file)
        return out;
    int c;
    bool cr = false;
    while ((c = std::fgetc(file)) != EOF) {
        if (out.size() >= GDosConvertor::MaxFileSize) {
            tooLarge = true;
            break;
        }
        if (cr && c != '\n')
            out.push_back('\r');
        cr = c == '\r';
        if (cr)
            continue;
        if (c == 26)
            break;
        out.push_back(char(c));
    }
    if (cr)
        out.push_back('\r');
    return out;
}

std::u16string Extension(const CString& path)
{
    const std::u16string_view p = path.View();
    const size_t slash = p.find_last_of(u"\\/");
    const size_t dot = p.rfind(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    return std::u16string(p.substr(dot));
}

bool IsXtx(const CString& path)
{
    std::u16string ext = Extension(path);
    for (char16_t& c : ext)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return ext == u".XTX";
}

} // namespace

XtxScrambling& XtxScramblingSetting()
{
    static XtxScrambling setting;
    return setting;
}

std::string ScrambleXtxPassword(std::string_view typed, const XtxScrambling& scrambling)
{
    std::string out;
    for (size_t i = 0; i < typed.size() && i < 8; ++i) {
        // The byte widened as a signed value, upper-cased.
        int c = static_cast<signed char>(typed[i]);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        int sum = (c & 0xFFFF) + scrambling.mixing[i];
        if (sum > 255)
            sum -= 255;
        if (sum < 32)
            sum += 32;
        out.push_back(char(sum & 0xFF));
    }
    return out;
}

// ---- password dialog ----

CWPasswordDialog::CWPasswordDialog(const CString& path, CWnd* pParent) : CWInputDlg(pParent)
{
    m_strCaption = path;
    m_strPrompt.LoadString(IdsPasswordPrompt);
}

CWPasswordDialog::~CWPasswordDialog() = default;

BOOL CWPasswordDialog::OnInitDialog()
{
    // The entry hides what is typed: the input box's plain edit gives way to a password one.
    if (HWND plain = ::GetDlgItem(GetSafeHwnd(), 55198))
        ::DestroyWindow(plain);
    RECT r{7, 15, 214, 29};
    ::CreateWindowExW(WS_EX_CLIENTEDGE, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_PASSWORD | ES_AUTOHSCROLL,
                      r.left, r.top, r.right - r.left, r.bottom - r.top, GetSafeHwnd(),
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(55198)), nullptr, nullptr);
    return CWInputDlg::OnInitDialog();
}

int AskDocumentPassword(const CString& path, std::string& out, const CString& prompt)
{
    CWPasswordDialog dlg(path);
    dlg.m_strPrompt = prompt;
    if (dlg.DoModal() != IDOK)
        return 0;
    std::u16string typed(dlg.m_strValue.View());
    typed.resize(std::min<size_t>(typed.size(), 8));
    out.assign(8, '\0');
    BOOL lost = FALSE;
    const int n = typed.empty() ? 0
                                : WideCharToMultiByte(CP_ACP, 0, typed.data(), int(typed.size()), out.data(), 8, "?", &lost);
    out.resize(size_t(std::max(n, 0)));
    return 1;
}

// ---- unlocking ----

int UnlockProtectedText(const CString& path, CString& copy)
{
    copy.Empty();
    if (!IsXtx(path))
        return 4;
    const std::string file = qvwin::ToLinuxPath(path.View());
    std::FILE* in = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
    if (!in) {
        ShowAndDispatch(IdsMissingFile);
        return 0;
    }
    char head[7] = {};
    if (std::fread(head, 1, 7, in) != 7 || std::string_view(head, 7) != "--PWD--") {
        std::fclose(in);
        return 2;
    }
    std::string stored;
    for (int c; (c = std::fgetc(in)) != EOF && c != ';';)
        if (stored.size() < 256)
            stored.push_back(char(c));
    CString prompt;
    prompt.LoadString(IdsPasswordPrompt);
    std::string typed;
    if (!AskDocumentPassword(path, typed, prompt)) {
        std::fclose(in);
        return 0;
    }
    const XtxScrambling& scrambling = XtxScramblingSetting();
    if (ScrambleXtxPassword(typed, scrambling) != stored) {
        ShowAndDispatch(IdsWrongPassword);
        std::fclose(in);
        return 0;
    }
    // The copy goes into a private folder of its own, not the working folder.
    std::error_code ec;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    std::string folder;
    std::random_device random;
    for (int i = 0; i < 100 && folder.empty() && !ec; ++i) {
        // Created, not found: a folder that exists already is someone else's.
        const std::filesystem::path p = temp / ("qvxtx-" + std::to_string(random()) + "-" + std::to_string(i));
        std::error_code made;
        if (std::filesystem::create_directory(p, made)) {
            std::filesystem::permissions(p, std::filesystem::perms::owner_all, made);
            folder = p.string();
        }
    }
    std::FILE* out = nullptr;
    std::string target;
    if (!folder.empty()) {
        target = folder + "/~TEMP$$$" + qvwin::ToUtf8(Extension(path));
        out = std::fopen(target.c_str(), "wbx");
        if (!out)
            std::filesystem::remove_all(folder, ec);
    }
    if (!out) {
        ShowAndDispatch(IdsNoCopy);
        std::fclose(in);
        return 0;
    }
    std::fgetc(in);
    bool written = true;
    for (int c; (c = std::fgetc(in)) != EOF;) {
        const int plain = (c ^ scrambling.mask) & 0xFF;
        if (plain == 13)
            continue;
        written = std::fputc(plain, out) != EOF && written;
        if (plain == 26)
            break;
    }
    std::fclose(in);
    written = std::fclose(out) == 0 && written;
    copy = CString(qvwin::FromLinuxPath(target).c_str());
    if (!written) {
        RemoveUnlockedCopy(copy);
        copy.Empty();
        ShowAndDispatch(IdsNoCopy);
        return 0;
    }
    return 1;
}

void RemoveUnlockedCopy(const CString& copy)
{
    if (copy.IsEmpty())
        return;
    const std::filesystem::path file = qvwin::ToLinuxPath(copy.View());
    std::error_code ec;
    std::filesystem::remove(file, ec);
    // Only the folder UnlockProtectedText made for it.
    const std::filesystem::path folder = file.parent_path();
    if (folder.filename().string().rfind("qvxtx-", 0) == 0)
        std::filesystem::remove(folder, ec);
}

// ---- the reader ----

GDosConvertor::GDosConvertor(std::FILE* file, CWDocument* document) : m_doc(document)
{
    m_data = ReadTextMode(file, m_tooLarge);
    m_pending.reserve(PendingSize);
    SetDefaults();
}

GDosConvertor::GDosConvertor(std::string_view data, CWDocument* document)
    : m_doc(document), m_data(data.substr(0, std::min(data.size(), MaxFileSize)))
{
    m_tooLarge = data.size() > MaxFileSize;
    if (const size_t end = m_data.find('\x1A'); end != std::string::npos)
        m_data.resize(end);
    m_pending.reserve(PendingSize);
    SetDefaults();
}

GDosConvertor::~GDosConvertor() = default;

void GDosConvertor::SetDefaults()
{
    m_longDate = 2;
    m_shortDate = 2;
}

int GDosConvertor::ReadLibrary()
{
    // Only the program's own folder: a library in the working folder is not ours to trust.
    WCHAR program[1024] = {};
    const DWORD n = GetModuleFileNameW(nullptr, program, 1024);
    std::u16string folder(program, n);
    const size_t slash = folder.find_last_of(u"\\/");
    folder = slash == std::u16string::npos ? std::u16string() : folder.substr(0, slash);
    return ReadLibraryFrom(folder);
}

int GDosConvertor::ReadLibraryFrom(const std::u16string& folder)
{
    const std::string path = qvwin::ToLinuxPath(folder + u"\\LIBRARY2.XQV");
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    SetDefaults();
    if (!f)
        return 1;
    bool tooLarge = false;
    const std::string text = ReadTextMode(f, tooLarge);
    std::fclose(f);
    static constexpr std::string_view kSignature = "--HDR2.0-- 18 HI;\n";
    if (text.compare(0, kSignature.size(), kSignature) != 0)
        return 1;
    for (size_t at = kSignature.size(); at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line = std::string_view(text).substr(at, end - at);
        at = end + 1;
        if (line.substr(0, 5) == "R14C0")
            break;
        auto sample = [&](char letter, std::string_view key) -> std::string_view {
            const size_t l = line.find(letter);
            if (l == std::string_view::npos || line.substr(l, key.size()) != key)
                return {};
            const size_t quote = line.find('\'');
            return quote == std::string_view::npos ? std::string_view() : line.substr(quote + 1);
        };
        if (line.substr(0, 5) == "R10C1") {
            const std::string_view v = sample('l', "longdate='");
            if (v.substr(0, 17) == "December 20, 1987")
                m_longDate = 1;
            else if (v.substr(0, 16) == "20 December 1987")
                m_longDate = 2;
            else if (v.substr(0, 17) == "20. December 1987")
                m_longDate = 4;
        } else if (line.substr(0, 5) == "R11C1") {
            const std::string_view v = sample('s', "shortdate='");
            auto at3 = [&](std::string_view a, std::string_view b, std::string_view c) {
                return v.size() >= 8 && v.substr(0, 2) == a && v.substr(3, 2) == b && v.substr(6, c.size()) == c;
            };
            if (at3("mm", "dd", "yy"))
                m_shortDate = 1;
            if (at3("dd", "mm", "yy"))
                m_shortDate = 2;
            if (at3("dd", "mm", "yyyy"))
                m_shortDate = 4;
            if (at3("yy", "mm", "dd"))
                m_shortDate = 8;
        }
    }
    return 1;
}

std::vector<GDosConvertor::Line> GDosConvertor::SettingsLines() const
{
    std::vector<Line> lines;
    const size_t ff = m_data.find('\f');
    if (ff == std::string::npos)
        return lines;
    for (size_t at = ff + 1; at < m_data.size();) {
        size_t end = m_data.find('\n', at);
        if (end == std::string::npos)
            end = m_data.size();
        if (m_data[at] == '\f')
            break;
        lines.push_back({at, end});
        at = end + 1;
    }
    return lines;
}

std::vector<GDosConvertor::Line> GDosConvertor::FormatLines() const
{
    std::vector<Line> lines;
    const size_t ff = m_data.find('\f');
    if (ff == std::string::npos)
        return lines;
    // The second form feed opens a line of its own.
    size_t at = ff + 1;
    while (at < m_data.size() && m_data[at] != '\f') {
        const size_t end = m_data.find('\n', at);
        if (end == std::string::npos)
            return lines;
        at = end + 1;
    }
    for (++at; at < m_data.size();) {
        size_t end = m_data.find('\n', at);
        if (end == std::string::npos)
            end = m_data.size();
        lines.push_back({at, end});
        at = end + 1;
    }
    return lines;
}

void GDosConvertor::Progress(int pass, size_t at)
{
    // Six passes share the range evenly.
    if (m_progress && !m_data.empty())
        m_progress->Set(int((pass * 100 + int(at * 100 / m_data.size())) / 6));
}

bool GDosConvertor::HeaderPass()
{
    bool error = false;
    for (const Line& l : SettingsLines()) {
        const SettingLine s = ParseSettingLine(std::string_view(m_data).substr(l.start, l.end - l.start));
        error = error || s.error;
        if (s.kind == SettingLine::Setting && !s.error && (s.key == 26 || s.key == 27)) {
            const bool on = NumericValue(s.rest) == 2;
            if (on && m_doc->GetSectionCount() > 0)
                m_doc->GetSection(0).Effective().FirstPageDiffers() = 1;
            bool& flag = s.key == 26 ? m_firstHeader : m_firstFooter;
            flag = flag || on;
        }
        Progress(0, l.end);
    }
    return !error;
}

bool GDosConvertor::SettingsPass()
{
    bool error = false;
    CTextBody* header = m_doc->GetHeaderFooterBody(0, m_firstHeader ? 1 : 2);
    CTextBody* footer = m_doc->GetHeaderFooterBody(0, m_firstFooter ? 4 : 5);
    // Header lines 1 to 3 and the footer: which parts were inserted and whether the line has
    // begun its paragraph.
    bool centre[4] = {};
    bool begun[4] = {true, false, false, true};
    for (const Line& l : SettingsLines()) {
        const SettingLine s = ParseSettingLine(std::string_view(m_data).substr(l.start, l.end - l.start));
        Progress(1, l.end);
        if (s.error) {
            error = true;
            continue;
        }
        if (s.kind == SettingLine::Cell) {
            const size_t eq = s.rest.find('=');
            const std::string_view name = s.rest.substr(0, eq);
            const std::string_view whole = std::string_view(m_data).substr(l.start, l.end - l.start);
            const size_t dot = whole.find('.');
            if (name.empty() && dot != std::string_view::npos && whole.substr(dot + 1, 3) == "XGR")
                m_pictures.push_back(s.row);
            continue;
        }
        if (s.kind != SettingLine::Setting)
            continue;
        const int k = s.key;
        if (k == 12 || k == 35) {
            // As many values as blanks; each runs from here to the next blank.
            std::vector<BYTE>& list = k == 12 ? m_tabs : m_decimalTabs;
            (k == 12 ? m_tabsKey : m_decimalTabsKey) = true;
            const std::string_view v = s.rest;
            size_t at = 0;
            const size_t count = size_t(std::count(v.begin(), v.end(), ' '));
            for (size_t n = 0; n < count && at < v.size(); ++n) {
                size_t end = v.find(' ', at);
                if (end == std::string_view::npos)
                    end = v.size();
                list.push_back(BYTE(NumericValue(v.substr(at, end - at)) & 0xFF));
                at = end + 1;
            }
            continue;
        }
        if (k == 19) {
            if (CTextBody* main = m_doc->GetMainBody())
                main->SetParaAlignment(0, 0, 4);
            continue;
        }
        int line = -1, place = 0;
        if (k >= 13 && k <= 15)
            line = 0, place = k - 13;
        else if (k >= 28 && k <= 30)
            line = 1, place = k - 28;
        else if (k >= 31 && k <= 33)
            line = 2, place = k - 31;
        else if (k >= 16 && k <= 18)
            line = 3, place = k - 16;
        if (line < 0)
            continue;
        CTextBody* body = line == 3 ? footer : header;
        if (!body)
            continue;
        if (!begun[line]) {
            if (line == 2 && !begun[1]) {
                AppendChar(body, 13);
                begun[1] = true;
            }
            AppendChar(body, 13);
            begun[line] = true;
        }
        if (place == 1) {
            AppendChar(body, 9);
            centre[line] = true;
        } else if (place == 2) {
            if (!centre[line])
                AppendChar(body, 9);
            AppendChar(body, 9);
        }
        InsertHeaderFooterPart(body, s.rest);
    }
    // Header and footer stops: a centre stop in the middle, right stops at the text's end.
    const int width = m_doc->GetSection(0).Effective().PrintableWidth();
    for (int kind : {1, 2, 4, 5}) {
        CTextBody* body = m_doc->GetHeaderFooterBody(0, kind);
        if (!body)
            continue;
        FlushText(body);
        const int end = std::max(0, body->GetTextLength() - 3);
        // The sixteen stops are the line's own: none of the paragraph style's default stops stay
        // between them (the ordering moves would put the centre stop among those and lose it).
        GParaStyle cleared(1);
        cleared.m_tabs.Clear();
        body->SetParaFormat(0, end, cleared);
        body->SetParaTabStop(TabStop{1, SHORT(width / 2), 1}, 0, end, 0, 1);
        for (int i = 1; i < TabStops::Count; ++i)
            body->SetParaTabStop(TabStop{2, SHORT(width), 1}, 0, end, i, 1);
    }
    if (m_tabsKey || m_decimalTabsKey)
        SetBodyTabs();
    return !error;
}

void GDosConvertor::SetBodyTabs()
{
    if (m_tabs.empty() && m_decimalTabs.empty() && m_tabsKey && m_decimalTabsKey)
        return;
    // Column -> decimal; an equal value in both lists is one decimal stop.
    std::map<int, bool> merged;
    for (BYTE c : m_tabs)
        merged.emplace(c, false);
    for (BYTE c : m_decimalTabs)
        merged[c] = true;
    std::vector<std::pair<int, bool>> entries(merged.begin(), merged.end());
    if (!entries.empty() && entries.front().first == 0)
        entries.front().second = false;
    CTextBody* main = m_doc->GetMainBody();
    if (!main)
        return;
    int column = 0;
    for (int i = 0; i < TabStops::Count; ++i) {
        const bool listed = size_t(i) < entries.size();
        int c = listed ? entries[size_t(i)].first : 0;
        if (c == 0 && i > 0)
            c = column + 8;
        column = c;
        const float exact = float(c) * 25.4f + 0.5f;
        const int pos = std::min(int(std::ceil(exact)), int(TabStops::MaxPos));
        const BYTE kind = listed && entries[size_t(i)].second ? 3 : 0;
        main->SetParaTabStop(TabStop{kind, SHORT(pos), 1}, 0, 0, i, 2);
    }
}

void GDosConvertor::MarkerPass()
{
    m_markers.clear();
    const size_t first = m_data.find('\n');
    if (first == std::string::npos)
        return;
    int line = 0, ordinal = 0;
    bool inRun = false;
    for (size_t i = first + 1; i < m_data.size() && m_data[i] != '\f'; ++i) {
        const char c = m_data[i];
        if (c == 3 || c == 5) {
            if (!inRun)
                m_markers.push_back(Marker{line, ordinal++, {}, {}, {}, false, nullptr});
            inRun = true;
            continue;
        }
        inRun = false;
        if (c == '\n') {
            ++line;
            ordinal = 0;
        }
        if ((i & 0xFFF) == 0)
            Progress(2, i);
    }
}

void GDosConvertor::DefinitionPass()
{
    std::map<std::pair<int, int>, size_t> byPlace;
    for (size_t i = 0; i < m_markers.size(); ++i)
        byPlace.emplace(std::pair{m_markers[i].line, m_markers[i].ordinal}, i);
    for (const Line& l : SettingsLines()) {
        const SettingLine s = ParseSettingLine(std::string_view(m_data).substr(l.start, l.end - l.start));
        if (s.kind != SettingLine::Cell || s.error)
            continue;
        auto it = byPlace.find({s.row, s.ordinal});
        if (it == byPlace.end())
            continue;
        Marker& m = m_markers[it->second];
        const size_t eq = s.rest.find('=');
        m.name = Upper(s.rest.substr(0, std::min(eq, MaxCellText)));
        std::string formula(eq == std::string_view::npos ? std::string_view() : s.rest.substr(eq + 1));
        formula.resize(std::min(formula.size(), MaxCellText));
        if (formula.size() >= 2 && formula[0] == '\'' && (formula[1] == '<' || formula[1] == 29))
            std::fill(formula.begin() + 1, formula.end(), ' ');
        else if (formula.empty() || formula[0] != '\'')
            formula = Upper(formula);
        m.formula = formula;
        Progress(3, l.end);
    }
    std::string last;
    for (const Line& l : FormatLines()) {
        const SettingLine s = ParseSettingLine(std::string_view(m_data).substr(l.start, l.end - l.start));
        if (s.kind != SettingLine::Cell || s.error)
            continue;
        auto it = byPlace.find({s.row, s.ordinal});
        if (it == byPlace.end())
            continue;
        std::string format(s.rest.substr(0, MaxCellText));
        if (!format.empty() && format[0] == '!')
            format = last;
        else
            last = format;
        m_markers[it->second].format = format;
        m_markers[it->second].hasFormat = true;
        Progress(4, l.end);
    }
}

void GDosConvertor::FlushText(CTextBody* body)
{
    if (m_pending.empty() || !body)
        return;
    body->InsertText(body->GetTextLength() - 3, AnsiToWide(m_pending), nullptr, FALSE);
    m_pending.clear();
}

void GDosConvertor::AppendChar(CTextBody* body, BYTE c)
{
    if (!body)
        return;
    if (c == 9 || c == 10 || c == 13) {
        FlushText(body);
        const int at = body->GetTextLength() - 3;
        body->InsertChar(at, char16_t(c), FALSE);
        body->ApplyNamedParaStyle(body->GetTextLength() - 3, body->GetTextLength() - 3, 0, 1);
        return;
    }
    char out = ' ';
    if (c >= 32 && !(c >= 179 && c <= 218))
        out = OemToAnsi()[c];
    if (m_pending.size() >= PendingSize)
        FlushText(body);
    m_pending.push_back(out);
}

void GDosConvertor::InsertHeaderFooterPart(CTextBody* body, std::string_view part)
{
    if (part.empty() || part[0] != '\'')
        return;
    FlushText(body);
    const int last = std::max(0, body->GetTextLength() - 3);
    body->SetParaFirstLineIndent(0, last, 0);
    body->SetParaLeftIndent(0, last, 0);
    auto insert = [&](GField* field) { body->InsertField(field, FALSE); };
    const int at = body->GetTextLength() - 3;
    CString pageStyle3;
    pageStyle3.LoadString(IdsPageStyle3);
    const std::string style3 = qvwin::ToUtf8(pageStyle3.View());
    if (part == "'#pp") {
        insert(new GPageNum(body, at, 0));
        return;
    }
    if (part == "'- #pp -") {
        insert(new GPageNum(body, at, 1));
        return;
    }
    if (part.size() >= 9 && style3.size() >= 9 && part.substr(0, 9) == std::string_view(style3).substr(0, 9)) {
        insert(new GPageNum(body, at, 3));
        return;
    }
    auto date = [&](const char16_t* picture) {
        auto* field = new GDateTime(at, body);
        field->m_strPicture = CString(picture);
        field->Update();
        insert(field);
    };
    if (part == "'#mmmm #dd, #yyyy" || part == "'#dd #mmmm #yyyy" || part == "'#dd. #mmmm #yyyy") {
        switch (m_longDate) {
        case 1: date(u"LM DD, LY"); break;
        case 2: date(u"DD LM, LY"); break;
        case 4: date(u"DD. LM, LY"); break;
        default: break;
        }
        return;
    }
    auto at5 = [&](std::string_view s) { return part.size() >= 8 && part.substr(5, 3) == s; };
    auto at9 = [&](std::string_view s) { return part.size() >= 12 && part.substr(9, 3) == s; };
    const bool shortDate = (part.substr(0, 4) == "'#mm" && at5("#dd") && at9("#yy")) ||
                           (part.substr(0, 4) == "'#dd" && at5("#mm") && at9("#yy")) ||
                           (part.substr(0, 4) == "'#yy" && at5("#mm") && at9("#dd"));
    if (shortDate) {
        switch (m_shortDate) {
        case 1: date(u"MM/DD/SY"); break;
        case 2: date(u"DD/MM/SY"); break;
        case 4: date(u"DD/MM/LY"); break;
        case 8: date(u"SY/MM/DD"); break;
        default: break;
        }
        return;
    }
    for (size_t i = 1; i < part.size(); ++i)
        AppendChar(body, BYTE(part[i]));
    FlushText(body);
}

namespace {

// A cell's format text: "#" lock, "$" currency, "%" percent, "(" negatives in brackets, ","
// thousands, "." and digits the precision, "D" a date, "E" scientific, "Z" hidden.
void ParseCellFormat(std::string_view text, CCCellFormat& cell, CCNumberFormat& number, bool& hasNumber)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '#': cell.SetLock(TRUE); break;
        case '$': number.setType(2), hasNumber = true; break;
        case '%': number.setType(3), hasNumber = true; break;
        case '(': number.setNegBr(TRUE), hasNumber = true; break;
        case ',': number.setCommas(TRUE), hasNumber = true; break;
        case '.': number.setPrecision(0), hasNumber = true; break;
        case 'E': number.setType(5), hasNumber = true; break;
        case 'Z': cell.SetHide(TRUE); break;
        case 'D': {
            number.setType(7);
            number.setMDOrder(FALSE);
            number.setMonthType(1);
            hasNumber = true;
            const char next = i + 1 < text.size() ? text[i + 1] : '\0';
            if (next == 'd') {
                number.setMDOrder(TRUE);
                i += 1 + 3;
            } else if (next == 'l') {
                number.setMonthType(0);
                number.setYearType(0);
                i += 1 + 4;
            } else if (next == 'm' || next == 'y') {
                i += 1 + 3;
            }
            break;
        }
        default:
            if (IsDigit(c)) {
                int v = 0;
                while (i < text.size() && IsDigit(text[i])) {
                    v = std::min(v * 10 + (text[i] - '0'), 99);
                    ++i;
                }
                --i;
                number.setPrecision(BYTE(std::min(v, 15)));
                hasNumber = true;
            }
            break;
        }
    }
}

} // namespace

void GDosConvertor::InsertCell(Marker& marker)
{
    CTextBody* body = m_doc->GetMainBody();
    FlushText(body);
    CQVCell* item = m_doc->CreateFieldItem(nullptr, 0);
    if (!item)
        return;
    auto* cell = new GCell(body->GetTextLength() - 3, item, body);
    body->InsertField(cell, FALSE);
    marker.cell = cell;
    if (!marker.formula.empty() && marker.formula[0] == '+')
        marker.formula[0] = '=';
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    cells::CTX* ctx = manager ? manager->ctx() : nullptr;
    if (marker.hasFormat && ctx && item->GetCCCell()) {
        CCCellFormat format;
        CCNumberFormat number;
        bool hasNumber = false;
        ParseCellFormat(marker.format, format, number, hasNumber);
        if (hasNumber)
            format.SetNumberFormat(number);
        item->GetCCCell()->SetFormat(*ctx, format);
    }
    const CString name(AnsiToWide(marker.name).c_str());
    // A name the engine would refuse, or one another cell has, keeps the item's own.
    if (!name.IsEmpty() && item->IsValidName(name))
        item->SetName(name);
    item->SetBackColor(LONG(CWOptions::Get().m_colours[4]));
}

void GDosConvertor::ReadBody()
{
    CTextBody* body = m_doc->GetMainBody();
    if (!body)
        return;
    CQVDoc::CCalcEngine current(m_doc);
    const size_t firstLine = m_data.find('\n');
    body->SetParaFirstLineIndent(0, 0, 0);
    body->SetParaLeftIndent(0, 0, 0);
    const GParaStyle& firstStyle = body->GetParaStyle(0);
    const float defaultLine = firstStyle.m_fLineSpacing;
    const int defaultPara = firstStyle.m_nLineHeight.value;

    // The four properties: current and pending values, open run and close request.
    struct Spacing {
        float line = 1.0f;
        int para = 0;
    };
    BYTE curAlign = 1, pendAlign = 1;
    WORD curFx = 0, pendFx = 0;
    Spacing curSp, pendSp;
    std::optional<int> F, I;
    bool hang = false;
    std::optional<int> runAlign, runFx, runInd, runSp;
    bool closeAlign = false, closeFx = false, closeInd = false, closeSp = false;
    std::optional<int> E;
    bool lineStart = true, softSpace = false, after141 = false;
    int line = 0, column = 0;
    size_t picture = 0;
    bool skipping = false;
    BYTE previous = 0;
    size_t nextMarker = 0;
    bool inCellRun = false;

    auto end = [&] { return body->GetTextLength() - 3 + int(m_pending.size()); };
    auto applyIndent = [&](int from, int to) {
        if (hang) {
            body->SetParaFirstLineIndent(from, to, 0);
            body->SetParaLeftIndent(from, to, 254);
        } else if (F) {
            body->SetParaFirstLineIndent(from, to, *F);
            body->SetParaLeftIndent(from, to, I ? *I : *F);
        } else {
            body->SetParaFirstLineIndent(from, to, 0);
            body->SetParaLeftIndent(from, to, 0);
        }
    };
    // Alignment 1 is every paragraph's start value; applying it would undo a justified first
    // paragraph, so only other values are applied.
    auto applyAlign = [&](int from, int to, BYTE value) {
        if (value != 1)
            body->SetParaAlignment(from, to, value);
    };
    auto closeRuns = [&](bool all) {
        if (!E || !((runAlign && (all || closeAlign)) || (runFx && (all || closeFx)) || (runInd && (all || closeInd)) ||
                    (runSp && (all || closeSp))))
            return;
        FlushText(body);
        if (runAlign && (all || closeAlign)) {
            applyAlign(*runAlign, *E, pendAlign);
            pendAlign = curAlign, runAlign.reset(), closeAlign = false;
        }
        if (runFx && (all || closeFx)) {
            body->SetFontEffects(*runFx, *E, pendFx);
            pendFx = curFx, runFx.reset(), closeFx = false;
        }
        if (runInd && (all || closeInd)) {
            applyIndent(*runInd, *E);
            runInd.reset(), closeInd = false;
        }
        if (runSp && (all || closeSp)) {
            body->SetParaSpacing(*runSp, *E, pendSp.line, pendSp.para);
            pendSp = curSp, runSp.reset(), closeSp = false;
        }
    };
    auto openRuns = [&](int p) {
        for (std::optional<int>* run : {&runAlign, &runFx, &runInd, &runSp})
            if (!*run)
                *run = p;
        if (!E) {
            pendAlign = curAlign, pendFx = curFx, pendSp = curSp;
        }
        E = p + 1;
    };
    auto formatCode = [&](auto change, std::optional<int>& run, bool& close, auto syncPending) {
        change();
        if (!run)
            syncPending();
        close = true;
    };

    size_t i = firstLine == std::string::npos ? m_data.size() : firstLine + 1;
    for (; i < m_data.size() && m_data[i] != '\f'; ++i) {
        const BYTE c = BYTE(m_data[i]);
        if ((i & 0x3FF) == 0)
            Progress(5, i);
        if (c != 3 && c != 5)
            inCellRun = false;
        if (c >= 32 || c == 10)
            closeRuns(c == 10);
        switch (c) {
        case 1:
        case 13:
            break;
        case 2:
            formatCode([&] { curFx ^= 0x01; }, runFx, closeFx, [&] { pendFx = curFx; });
            break;
        case 23:
            formatCode([&] { curFx ^= 0x02; }, runFx, closeFx, [&] { pendFx = curFx; });
            break;
        case 19:
        case 21:
            formatCode([&] { curFx ^= 0x04; }, runFx, closeFx, [&] { pendFx = curFx; });
            break;
        case 20:
            formatCode([&] { curFx = WORD((curFx ^ 0x10) & ~0x20); }, runFx, closeFx, [&] { pendFx = curFx; });
            break;
        case 22:
            formatCode([&] { curFx = WORD((curFx ^ 0x20) & ~0x10); }, runFx, closeFx, [&] { pendFx = curFx; });
            break;
        case 6:
            formatCode([&] { curAlign = 2; }, runAlign, closeAlign, [&] { pendAlign = curAlign; });
            break;
        case 7:
            formatCode([&] { curAlign = 3; }, runAlign, closeAlign, [&] { pendAlign = curAlign; });
            break;
        case 3:
        case 5:
            if (!inCellRun) {
                inCellRun = true;
                if (nextMarker < m_markers.size()) {
                    const int p = end();
                    InsertCell(m_markers[nextMarker]);
                    if (m_markers[nextMarker].cell) {
                        openRuns(p);
                        ++column;
                    }
                    ++nextMarker;
                }
            }
            break;
        case 10: {
            if (!m_pictures.empty() && skipping) {
                // A picture whose row lies behind already ends here, not never.
                if (picture < m_pictures.size() && line >= m_pictures[picture] + 19) {
                    skipping = false;
                    ++picture;
                }
            } else if (picture < m_pictures.size() && line >= m_pictures[picture]) {
                skipping = true;
            } else if (after141) {
                after141 = false;
            } else {
                F.reset(), I.reset(), hang = false;
                if (E) {
                    closeAlign = closeFx = closeInd = closeSp = true;
                    lineStart = true;
                    pendSp = curSp;
                    curSp = Spacing{0.0f, 0};
                    // The next paragraph starts at alignment 1 and no effects: taking the
                    // ended paragraph's values as pending would carry its alignment over.
                    curAlign = 1, curFx = 0;
                    pendAlign = curAlign, pendFx = curFx;
                    FlushText(body);
                    if (previous != 10) {
                        curSp = Spacing{defaultLine, defaultPara};
                        closeSp = true;
                        if (!runSp)
                            pendSp = curSp;
                    }
                }
                AppendChar(body, 13);
            }
            ++line;
            column = 0;
            break;
        }
        case 14: {
            FlushText(body);
            int p = (column + 1) * 254 / 10;
            if (E && runInd) {
                const std::u16string from = body->GetTextRange(*runInd, *E);
                std::u16string first = from.substr(0, 5);
                for (char16_t& ch : first)
                    if (ch >= u'a' && ch <= u'z')
                        ch = char16_t(ch - u'a' + u'A');
                if (first == u"HANG.")
                    hang = true;
                // A blank run is dropped, but not one holding a cell or another object: the body
                // would free it while a marker still points at it.
                const bool holdsObject = body->LowerBoundField(*runInd) != body->LowerBoundField(*E);
                if (!holdsObject && std::all_of(from.begin(), from.end(), [](char16_t ch) { return ch <= 32; }))
                    body->DeleteRange(*runInd, *E, FALSE);
                else
                    p = 0;
            }
            if (!F)
                F = p;
            else if (!I)
                I = p;
            runInd.reset();
            E = body->GetTextLength() - 3;
            for (std::optional<int>* run : {&runAlign, &runFx, &runSp})
                if (*run && **run >= *E)
                    *run = std::max(0, *E - 1);
            break;
        }
        case 18:
            if (i + 1 < m_data.size() && m_data[i + 1] != '\f')
                ++i;
            break;
        case 141:
            lineStart = true;
            softSpace = true;
            after141 = true;
            if (!F)
                F = 0;
            else if (!I)
                I = F;
            break;
        case 32:
            if (lineStart && (curAlign == 2 || curAlign == 3))
                break;
            {
                const int p = end();
                AppendChar(body, 32);
                ++column;
                openRuns(p);
            }
            break;
        default: {
            if (softSpace) {
                const int p = end();
                AppendChar(body, 32);
                openRuns(p);
                softSpace = false;
            }
            lineStart = false;
            const int p = end();
            AppendChar(body, c);
            openRuns(p);
            ++column;
            break;
        }
        }
        previous = c;
    }
    FlushText(body);
    if (E) {
        if (runAlign)
            applyAlign(*runAlign, *E, curAlign);
        if (runFx)
            body->SetFontEffects(*runFx, *E, curFx);
        if (runInd)
            applyIndent(*runInd, *E);
        if (runSp)
            body->SetParaSpacing(*runSp, *E, pendSp.line, pendSp.para);
    }

    // Cells: formulas in the user's separators, set once the text stands.
    WCHAR buf[8] = {};
    const char16_t list = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLIST, buf, 8) > 1 ? buf[0] : u',';
    const char16_t decimal = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buf, 8) > 1 ? buf[0] : u'.';
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    cells::CTX* ctx = manager ? manager->ctx() : nullptr;
    for (Marker& m : m_markers) {
        if (!m.cell)
            continue;
        auto* item = dynamic_cast<CQVCell*>(m.cell->GetItem());
        if (!item)
            continue;
        std::u16string formula = AnsiToWide(m.formula);
        if (list != u',' || decimal != u'.')
            for (char16_t& ch : formula)
                ch = ch == u',' ? list : ch == u'.' ? decimal : ch;
        if (!formula.empty() && (formula[0] == u'=' || formula[0] == u'+' || formula[0] == u'@'))
            cellformula::Set(*item, formula);
        else if (!formula.empty() && ctx && item->GetCCCell()) {
            item->SetFormulaText(formula.c_str());
            item->GetCCCell()->SetText(*ctx, formula.c_str(), 0);
        }
        CCCell* cell = item->GetCCCell();
        if (!m.hasFormat && ctx && cell && cell->IsValueNumber()) {
            CCCellFormat format = cell->GetFormat();
            CCNumberFormat number;
            number.setType(1);
            number.setPrecision(2);
            format.SetNumberFormat(number);
            cell->SetFormat(*ctx, format);
        }
        item->SetModified(FALSE);
    }
    if (manager)
        manager->DoNonIdleCalc();
    body->UpdateLayout(FALSE);
}

int GDosConvertor::Import()
{
    if (!m_doc || !m_doc->GetMainBody())
        return Failure;
    CWFilterProgress progress(IdsProgress, 100);
    m_progress = &progress;
    m_doc->LockLayout(0);
    int result = Success;
    if (m_tooLarge || !HeaderPass() || !SettingsPass()) {
        ShowAndDispatch(IdsBadSettings);
        result = Failure;
    } else {
        MarkerPass();
        DefinitionPass();
        ReadBody();
    }
    m_progress = nullptr;
    m_doc->LockLayout(1);
    return result;
}

BOOL OpenLegacyTextDocument(CWDocument& document, const CString& path)
{
    CString copy;
    const int unlocked = UnlockProtectedText(path, copy);
    if (unlocked == 0)
        return FALSE;
    if (unlocked == 4)
        return TRUE;
    document.recordUndo = 0;
    struct Restore {
        CWDocument& document;
        ~Restore() { document.recordUndo = 1; }
    } restore{document};
    if (!document.OnNewDocument()) {
        RemoveUnlockedCopy(copy);
        return FALSE;
    }
    const std::string file = qvwin::ToLinuxPath((unlocked == 1 ? copy : path).View());
    std::FILE* f = file.empty() ? nullptr : std::fopen(file.c_str(), "rb");
    int result = GDosConvertor::Failure;
    if (f) {
        GDosConvertor reader(f, &document);
        std::fclose(f);
        reader.ReadLibrary();
        result = reader.Import();
    }
    RemoveUnlockedCopy(copy);
    if (result != GDosConvertor::Success)
        AfxMessageBox(IdsImportFailed);
    for (CTextBody* body : document.bodies) {
        body->SetCaret(0);
        body->ClearSelection();
    }
    if (result != GDosConvertor::Success)
        return FALSE;
    document.sourcePath = path;
    document.SetModifiedFlag(FALSE);
    return TRUE;
}
