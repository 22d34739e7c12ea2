// The reading road of CSOOXMLContext: the package, the workbook part, styles, theme, shared
// strings, then each worksheet's view, columns, rows, cells, merges and page settings.
#include "apps/qvcalc/xlsx/OOXMLContext.h"

#include "apps/qvcalc/datadlg/ValidationRule.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/Cell.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/exchange/excel/ExcelHeaderFooter.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/xlsx/CommentRuns.h"
#include "apps/qvcalc/xlsx/FormulaText.h"
#include "apps/qvcalc/xlsx/HlsColor.h"
#include "apps/qvcalc/xlsx/SharedStrings.h"
#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "apps/qvcalc/model/objects/CntrItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/Anchor.h"
#include "libs/qvo/objects/OleItem.h"
#include "libs/qvow/zoo/TextItem.h"
#include "platform/com/ObjBase.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Utf.h"
#include "platform/win/WinBase.h"
#include "shared/dgxio/color/Color.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "shared/dgxio/props/Outline.h"
#include "shared/dgxio/props/Pictures.h"
#include "support/qvcells/DateTime.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "ooxml/oxscopes/Scopes.h"

#include "ooxml_type_ids.h"
#include "oxcomplex/dml_ct.h"
#include "oxcomplex/sml_ct.h"
#include "oxcomplex/vmlx/CT_ClientData.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string>

namespace sml = msox::ooxml::sml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;

namespace {

constexpr std::u16string_view kRelPath = u"/officeDocument/2006/relationships/";
constexpr std::uint32_t kCellBool = 1, kCellDate = 2, kCellError = 4, kCellShared = 5, kCellStr = 6, kCellInline = 7;
constexpr std::uint32_t kFormulaArray = 2, kFormulaShared = 4;
constexpr std::uint32_t kCfExpression = 1, kCfCellIs = 2;
constexpr std::uint32_t kPaneFrozen = 2, kPortrait = 2, kLandscape = 3, kOverThenDown = 2;
constexpr std::uint32_t kPatternNone = 1, kPatternSolid = 2, kUnderlineNone = 5, kBorderNone = 1, kBorderDouble = 7;
constexpr std::uint32_t kSchemeMajor = 2, kSchemeMinor = 3;

// Internal line styles of the SpreadsheetML border styles (1-based order of the schema).
constexpr int kLineStyles[15] = {0, 0, 1, 2, 6, 4, 3, 1, 4, 2, 7, 2, 7, 2, 2};

bool HasTypeSuffix(const pkgzip::URI& type, std::u16string_view suffix)
{
    const std::u16string& t = type.str();
    const std::u16string tail = std::u16string(kRelPath) + std::u16string(suffix);
    return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
}

pkgzip::Relationship* FirstOfSuffix(pkgzip::Relationships& rels, std::u16string_view suffix)
{
    for (std::size_t i = 0; i < rels.count(); ++i)
        if (auto* r = rels.at(i); r && r->mode() == pkgzip::target_mode::internal && HasTypeSuffix(r->type(), suffix))
            return r;
    return nullptr;
}

std::u16string Trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t' || s.front() == u'\n' || s.front() == u'\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t' || s.back() == u'\n' || s.back() == u'\r'))
        s.remove_suffix(1);
    return std::u16string(s);
}

std::string Narrow(std::u16string_view s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

bool ParseNumberText(std::u16string_view text, double& out)
{
    const std::string n = Narrow(Trim(text));
    if (n.empty())
        return false;
    char* end = nullptr;
    out = std::strtod(n.c_str(), &end);
    return end && *end == 0 && std::isfinite(out);
}

// "A1" (with or without "$") as a 0-based column and row inside the engine's limits.
bool ParseCellName(std::u16string_view text, int& col, int& row)
{
    size_t i = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    int c = 0, letters = 0;
    while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z'))) {
        c = c * 26 + ((text[i] | 0x20) - u'a' + 1);
        if (++letters > 3)
            return false;
        ++i;
    }
    if (i < text.size() && text[i] == u'$')
        ++i;
    long long r = 0;
    int digits = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        r = r * 10 + (text[i] - u'0');
        if (++digits > 7)
            return false;
        ++i;
    }
    if (i != text.size() || letters == 0 || digits == 0 || r < 1)
        return false;
    col = c - 1;
    row = int(r - 1);
    return true;
}

// "A1:B2" as its corner cells; "A1" alone is a range of that one cell.
bool ParseRangeName(std::u16string_view text, int& c1, int& r1, int& c2, int& r2)
{
    const size_t colon = text.find(u':');
    if (!ParseCellName(text.substr(0, colon), c1, r1))
        return false;
    if (colon == std::u16string_view::npos) {
        c2 = c1, r2 = r1;
        return true;
    }
    return ParseCellName(text.substr(colon + 1), c2, r2);
}

// An XML Schema date-time; false (no value) when it does not read.
// An ISO 8601 date, date and time, or time of day (a time alone is a fraction of a day, as
// openpyxl writes a time); timeOnly says which.
bool ParseDateText(std::u16string_view text, double& out, bool& timeOnly)
{
    const std::string s = Narrow(Trim(text));
    int y = 0, mo = 1, d = 1, h = 0, mi = 0;
    double sec = 0;
    size_t p = 0;
    auto digits = [&](int count, int& v) {
        if (p + size_t(count) > s.size())
            return false;
        v = 0;
        for (int i = 0; i < count; ++i, ++p) {
            if (s[p] < '0' || s[p] > '9')
                return false;
            v = v * 10 + (s[p] - '0');
        }
        return true;
    };
    auto clock = [&]() {
        if (!digits(2, h) || p >= s.size() || s[p++] != ':' || !digits(2, mi))
            return false;
        if (p < s.size() && s[p] == ':') {
            ++p;
            int whole = 0;
            if (!digits(2, whole))
                return false;
            sec = whole;
            if (p < s.size() && s[p] == '.') {
                size_t start = p;
                ++p;
                while (p < s.size() && s[p] >= '0' && s[p] <= '9')
                    ++p;
                sec += std::strtod(s.substr(start, p - start).c_str(), nullptr);
            }
        }
        return true;
    };
    timeOnly = s.size() > 2 && s[2] == ':';
    if (timeOnly) {
        if (!clock())
            return false;
    } else {
        if (!digits(4, y))
            return false;
        if (p < s.size() && s[p] == '-') {
            ++p;
            if (!digits(2, mo) || p >= s.size() || s[p++] != '-' || !digits(2, d))
                return false;
        }
        if (p < s.size() && s[p] == 'T') {
            ++p;
            if (!clock())
                return false;
        }
    }
    int offset = 0;
    if (p < s.size() && s[p] == 'Z') {
        ++p;
    } else if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
        const int sign = s[p++] == '-' ? -1 : 1;
        int oh = 0, om = 0;
        if (!digits(2, oh) || p >= s.size() || s[p++] != ':' || !digits(2, om))
            return false;
        offset = sign * (oh * 60 + om);
    }
    if (p != s.size() || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 24 || mi > 59 || sec >= 61)
        return false;
    if (d > cells::DaysInMonth(y, mo))
        return false;
    out = (timeOnly ? 0.0 : cells::DateSerial(y, mo, d)) + (h * 3600 + (mi - offset) * 60 + sec) / 86400.0;
    return true;
}

} // namespace

namespace {

bool StringToStorage(std::span<const std::uint8_t> bytes, ILockBytes*& lock, IStorage*& storage)
{
    lock = nullptr;
    storage = nullptr;
    if (bytes.size() >= (512u << 20) || FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock)))
        return false;
    ULONG written = 0;
    if (FAILED(lock->WriteAt(ULARGE_INTEGER{}, bytes.data(), ULONG(bytes.size()), &written)) ||
        written != bytes.size() ||
        FAILED(StgOpenStorageOnILockBytes(lock, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_TRANSACTED,
                                          nullptr, 0, &storage))) {
        if (storage)
            storage->Release();
        lock->Release();
        lock = nullptr;
        storage = nullptr;
        return false;
    }
    return true;
}

// The legacy drawing's shape "_x0000_s<id>" (its spid, else its id); null when the part has none.
const dgxio::DrawingBuddy* LegacyShape(const dgxio::DrawingPart* part, std::uint32_t shapeId)
{
    if (!part || !part->drawings || shapeId > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        return nullptr;
    const auto& keys = part->drawings->buddy_keys;
    const auto found = keys.find(dgxio::vml_shape_id(std::int32_t(shapeId)));
    return found != keys.end() ? found->second : nullptr;
}

// The Anchor text of the legacy shape's client data, empty when it has no anchor.
std::string LegacyAnchorText(const dgxio::DrawingPart* part, std::uint32_t shapeId)
{
    const dgxio::DrawingBuddy* buddy = LegacyShape(part, shapeId);
    const xmlbind::impl::A_CT_base* data = buddy ? buddy->client_data : nullptr;
    if (!data || data->type_id() != msox::office::excel::C_CT_ClientData::k_type_id)
        return {};
    const auto* client = static_cast<const msox::office::excel::C_CT_ClientData*>(data);
    for (std::uint32_t i = 0; i < client->count(); ++i)
        if (const xmlbind::impl::A_string_element* anchor = client->kind(i) == 2 ? client->Anchor_at(i) : nullptr)
            if (const xmlbind::opt_string text = anchor->get_value(); text.has())
                return qvwin::ToUtf8(text.value);
    return {};
}

// The relationship id of the picture a legacy shape shows (its imagedata's), empty when the
// shape or its picture is not there.
std::u16string LegacyImageRelId(const dgxio::DrawingPart* part, std::uint32_t shapeId)
{
    const dgxio::DrawingBuddy* buddy = LegacyShape(part, shapeId);
    return buddy && buddy->shape && buddy->shape->picture ? buddy->shape->picture->relationship : std::u16string();
}

// The line a legacy shape strokes its frame with (stroked, strokecolor, strokeweight; 0.75 pt
// when it gives no weight); false when the shape is not stroked or not there.
bool LegacyFrame(const dgxio::DrawingPart* part, std::uint32_t shapeId, COLORREF& colour, double& points)
{
    const dgxio::DrawingBuddy* buddy = LegacyShape(part, shapeId);
    const dgxio::ShapeOutline* line = buddy && buddy->shape ? buddy->shape->outline : nullptr;
    if (!line || line->kind.value_or(-1) != 1)
        return false;
    colour = RGB(0, 0, 0);
    if (line->colour) {
        const dgxio::color::RGBA c = line->colour->Resolve(dgxio::color::SchemeRef());
        colour = RGB(BYTE(std::lround(c.r * 255)), BYTE(std::lround(c.g * 255)), BYTE(std::lround(c.b * 255)));
    }
    points = line->width.value_or(0.75);
    return points > 0;
}

// An enhanced metafile from a picture part; null for another kind of picture or a damaged one.
HENHMETAFILE EnhMetaFileOfPart(pkgzip::Part* part)
{
    xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
    if (!stream || stream->size() < 88 || stream->size() > (std::size_t(64) << 20))
        return nullptr;
    const auto bytes = stream->content();
    // An EMF starts with its header record (type 1) and carries " EMF" at byte 40.
    if (bytes[0] != 1 || bytes[1] != 0 || bytes[2] != 0 || bytes[3] != 0 || bytes[40] != ' ' || bytes[41] != 'E' ||
        bytes[42] != 'M' || bytes[43] != 'F')
        return nullptr;
    return SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
}

} // namespace

bool ParseLegacyAnchor(std::string_view text, int (&out)[8])
{
    size_t p = 0;
    for (int i = 0; i < 8; ++i) {
        while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r' || text[p] == '\t'))
            ++p;
        long v = 0;
        int digits = 0;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9' && digits < 6) {
            v = v * 10 + (text[p++] - '0');
            ++digits;
        }
        if (digits == 0)
            return false;
        out[i] = int(v);
        while (p < text.size() && (text[p] == ' ' || text[p] == '\n' || text[p] == '\r' || text[p] == '\t'))
            ++p;
        if (i < 7 && (p >= text.size() || text[p++] != ','))
            return false;
    }
    // Columns and rows within the sheet, offsets within a cell.
    return p == text.size() && out[0] <= 255 && out[4] <= 255 && out[2] <= 65535 && out[6] <= 65535 &&
           out[1] <= 4000 && out[3] <= 4000 && out[5] <= 4000 && out[7] <= 4000;
}

COLORREF TintColor(COLORREF rgb, double t)
{
    if (t == 0 || !(t >= -1 && t <= 1))
        return rgb;
    WORD h = 0, l = 0, s = 0;
    RgbToHls(rgb, h, l, s);
    l = WORD(t < 0 ? int(l * (1 + t)) : int(l * (1 - t) + (255 - 255 * (1 - t))));
    return HlsToRgb(s, l, h);
}

namespace {

// A built-in number format by id: the engine's, else SpreadsheetML's code for the ids the
// engine's table leaves out (currency, accounting, minutes, text); general for unknown ids.
CCNumberFormat BuiltInFormat(std::uint32_t id)
{
    if (const std::u16string_view code = calcxls::BuiltInFormatCode(id); !code.empty()) {
        CCNumberFormat f;
        f.setCustomFormat(code);
        return f;
    }
    return getBuiltInNumberFormat(int(id));
}

struct Reader {
    CSOOXMLRun& r;
    sml::C_CT_Stylesheet* styles = nullptr;
    dml::C_CT_OfficeStyleSheet* theme = nullptr;
    // The shared strings, read into plain texts as the part streams by.
    // Each item once: the cells that show it share it.
    std::vector<cells::CCText> sharedTexts = {};
    // The items of runs whose text is mostly in a font a run states (CSSharedStrings::runFonts).
    std::vector<std::pair<std::uint32_t, CSRunFont>> sharedRunFonts = {};
    // Sheets whose protection is switched on once the whole workbook is read.
    std::vector<int> protectedSheets = {};
    // Sheets and their rows that grow to their wrapped text once the formulas are calculated.
    std::vector<std::pair<CSDoc*, std::vector<int>>> wrapFits = {};
    // The lock of each cellXfs entry.
    std::vector<bool> xfLocked = {};
    // Serials count from 1 January 1904 (workbookPr date1904).
    bool date1904 = false;
    // The workbook's names whose definitions have no engine form (a structured reference, an
    // outside book), in upper case: a formula that uses one keeps its cached value.
    std::vector<std::u16string> untakenNames = {};

    static std::u16string Upper(std::u16string_view text)
    {
        std::u16string out(text);
        for (char16_t& ch : out)
            if (ch >= u'a' && ch <= u'z')
                ch = char16_t(ch - u'a' + u'A');
        return out;
    }

    // Whether the formula names one of the untaken names (outside texts and quoted sheet names).
    bool UsesUntakenName(std::u16string_view formula) const
    {
        if (untakenNames.empty())
            return false;
        auto nameChar = [](char16_t ch) {
            return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9') ||
                   ch == u'_' || ch == u'.' || ch == u'\\' || ch > 0x7F;
        };
        for (size_t i = 0; i < formula.size();) {
            const char16_t ch = formula[i];
            if (ch == u'"' || ch == u'\'') {
                const size_t close = formula.find(ch, i + 1);
                i = close == std::u16string_view::npos ? formula.size() : close + 1;
                continue;
            }
            if (!nameChar(ch)) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < formula.size() && nameChar(formula[end]))
                ++end;
            const std::u16string word = Upper(formula.substr(i, end - i));
            if (std::find(untakenNames.begin(), untakenNames.end(), word) != untakenNames.end())
                return true;
            i = end;
        }
        return false;
    }

    xmlbind::impl::A_CT_base* Load(pkgzip::Part* part, std::uint32_t typeId)
    {
        if (!part)
            return nullptr;
        xmlbind::stream_ptr stream = part->stream();
        if (!stream) {
            // A part past the package's limits refuses the workbook; it is not passed over.
            if (r.package && r.package->refused_too_large()) {
                r.error = r.package->error();
                r.tooLarge = true;
            } else {
                r.partsNotRead.push_back(qvwin::ToUtf8(part->name().str()) + ": " +
                                         (r.package && !r.package->error().empty() ? r.package->error()
                                                                                   : std::string("it cannot be read")));
            }
            return nullptr;
        }
        stream->seek(0);
        xmlbind::impl::IOCONTEXT ctx;
        xmlbind::impl::A_CT_base* root = r.io->ct_scope()->create_object(typeId);
        // A part that does not parse keeps what was read before the damage; the open says which
        // part and why.
        if (root && !xmlbind::sax::load_element_here(r.io, &ctx, *stream, root))
            r.partsNotRead.push_back(qvwin::ToUtf8(part->name().str()) + ": " + xmlbind::sax::last_error());
        return root;
    }

    // A table past the limits refuses the workbook; one whose XML fails keeps what was read of
    // it, as the other parts do. Its bytes go once it is read.
    bool ReadSharedTexts()
    {
        auto* rel = FirstOfSuffix(r.workbookPart->relationships(), u"sharedStrings");
        pkgzip::Part* part = rel ? rel->target_part() : nullptr;
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        if (!stream)
            return true;
        CSSharedStrings table = ReadSharedStrings(stream->content(), qvwin::ToUtf8(part->name().str()));
        (void)stream->take();
        if (table.tooLarge) {
            r.error = table.error;
            r.tooLarge = true;
            return false;
        }
        sharedTexts.clear();
        sharedRunFonts = std::move(table.runFonts);
        sharedTexts.reserve(table.texts.size());
        for (std::u16string& text : table.texts) {
            sharedTexts.emplace_back(text);
            std::u16string().swap(text);
        }
        return true;
    }

    xmlbind::impl::A_CT_base* LoadByType(std::u16string_view suffix, std::uint32_t typeId)
    {
        auto* rel = FirstOfSuffix(r.workbookPart->relationships(), suffix);
        return rel ? Load(rel->target_part(), typeId) : nullptr;
    }

    // ---- colours ----

    COLORREF IndexedColor(std::uint32_t index)
    {
        // 64 and 65 name the system's window text and window background, whatever palette the
        // workbook carries (its indexedColors hold the 64 entries before them).
        if (index == 64)
            return RGB(0, 0, 0);
        if (index == 65)
            return RGB(255, 255, 255);
        if (r.palette.empty()) {
            auto* colors = styles ? styles->get_colors() : nullptr;
            auto* indexed = colors ? colors->get_indexedColors() : nullptr;
            if (indexed && indexed->rgbColor_count())
                for (std::uint32_t i = 0; i < indexed->rgbColor_count() && i < 1024; ++i) {
                    const std::uint32_t argb = indexed->rgbColor_at(i)->get_rgb().value;
                    r.palette.push_back(RGB((argb >> 16) & 255, (argb >> 8) & 255, argb & 255));
                }
            else {
                static constexpr std::uint32_t kDefault[64] = {
                    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF,
                    0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000,
                    0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080,
                    0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
                    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC,
                    0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966, 0x003300, 0x333300,
                    0x993300, 0x993366, 0x333399, 0x333333};
                for (std::uint32_t v : kDefault)
                    r.palette.push_back(RGB((v >> 16) & 255, (v >> 8) & 255, v & 255));
            }
        }
        return index < r.palette.size() ? r.palette[index] : COLORREF(0xCCCCCC);
    }

    COLORREF ThemeColor(std::uint32_t index)
    {
        auto* elements = theme ? theme->get_themeElements() : nullptr;
        auto* scheme = elements ? elements->get_clrScheme() : nullptr;
        if (!scheme)
            return 0;
        dml::C_CT_Color* entry = nullptr;
        switch (index) {
        case 0: entry = scheme->get_lt1(); break;
        case 1: entry = scheme->get_dk1(); break;
        case 2: entry = scheme->get_lt2(); break;
        case 3: entry = scheme->get_dk2(); break;
        case 4: entry = scheme->get_accent1(); break;
        case 5: entry = scheme->get_accent2(); break;
        case 6: entry = scheme->get_accent3(); break;
        case 7: entry = scheme->get_accent4(); break;
        case 8: entry = scheme->get_accent5(); break;
        case 9: entry = scheme->get_accent6(); break;
        case 10: entry = scheme->get_hlink(); break;
        case 11: entry = scheme->get_folHlink(); break;
        default: return 0;
        }
        if (!entry)
            return 0;
        std::uint32_t v = 0;
        if (auto* srgb = entry->get_srgbClr())
            v = srgb->get_val().value;
        else if (auto* sys = entry->get_sysClr())
            v = sys->get_lastClr().has() ? sys->get_lastClr().value : (sys->get_val().value == 6 ? 0xFFFFFF : 0);
        return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }

    COLORREF ResolveColor(const sml::C_CT_Color* c)
    {
        if (!c)
            return 0;
        COLORREF rgb = 0;
        if (c->get_indexed().has()) {
            rgb = IndexedColor(c->get_indexed().value);
        } else if (c->get_theme().has()) {
            if (!theme)
                return 0;
            rgb = ThemeColor(c->get_theme().value);
        } else if (c->get_rgb().has()) {
            const std::uint32_t v = c->get_rgb().value;
            rgb = RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
        }
        return TintColor(rgb, c->get_tint().has() ? c->get_tint().value : 0);
    }

    COLORREF ResolveColor(const CSRunFont& f)
    {
        COLORREF rgb = 0;
        switch (f.colour) {
        case CSRunFont::Colour::Indexed: rgb = IndexedColor(f.colourValue); break;
        case CSRunFont::Colour::Theme:
            if (!theme)
                return 0;
            rgb = ThemeColor(f.colourValue);
            break;
        case CSRunFont::Colour::Rgb:
            rgb = RGB((f.colourValue >> 16) & 255, (f.colourValue >> 8) & 255, f.colourValue & 255);
            break;
        case CSRunFont::Colour::Automatic: break;
        }
        return TintColor(rgb, f.tint);
    }

    // ---- rich text ----

    // The font a run's properties state (CSRunFont).
    static CSRunFont RunFontOf(const sml::C_CT_RPrElt& p)
    {
        CSRunFont font;
        for (std::uint32_t k = 0; k < p.count(); ++k) {
            auto on = [](xmlbind::opt_bool b) { return !b.has() || b.value; };
            switch (p.kind(k)) {
            case 0: font.face = p.rFont_at(k)->get_val().value; break;
            case 3: font.bold = on(p.b_at(k)->get_val()); break;
            case 4: font.italic = on(p.i_at(k)->get_val()); break;
            case 5: font.strike = on(p.strike_at(k)->get_val()); break;
            case 10: {
                const sml::C_CT_Color* c = p.color_at(k);
                font.colour = CSRunFont::Colour::Automatic;
                font.tint = c->get_tint().has() ? c->get_tint().value : 0;
                if (c->get_indexed().has()) {
                    font.colour = CSRunFont::Colour::Indexed;
                    font.colourValue = c->get_indexed().value;
                } else if (c->get_theme().has()) {
                    font.colour = CSRunFont::Colour::Theme;
                    font.colourValue = c->get_theme().value;
                } else if (c->get_rgb().has()) {
                    font.colour = CSRunFont::Colour::Rgb;
                    font.colourValue = c->get_rgb().value;
                }
                break;
            }
            case 11: font.points = p.sz_at(k)->get_val().value; break;
            case 12: {
                const auto v = p.u_at(k)->get_val();
                font.underline = !(v.has() && v.value == kUnderlineNone);
                break;
            }
            default: break;
            }
        }
        return font;
    }

    static std::optional<CSRunFont> DominantRunFont(const sml::C_CT_Rst& rst)
    {
        if (rst.get_t() || !rst.r_count())
            return std::nullopt;
        CSRunTally tally;
        for (std::uint32_t i = 0; i < rst.r_count(); ++i) {
            const sml::C_CT_RElt* run = rst.r_at(i);
            const std::optional<CSRunFont> font =
                run->get_rPr() ? std::optional<CSRunFont>(RunFontOf(*run->get_rPr())) : std::nullopt;
            const std::u16string text = run->get_t() ? run->get_t()->get_value().value : std::u16string();
            tally.Add(font ? &*font : nullptr, text);
        }
        return tally.Dominant();
    }

    const CSRunFont* SharedRunFont(std::size_t index) const
    {
        auto at = std::lower_bound(sharedRunFonts.begin(), sharedRunFonts.end(), index,
                                   [](const auto& entry, std::size_t i) { return entry.first < i; });
        return at != sharedRunFonts.end() && at->first == index ? &at->second : nullptr;
    }

    // The cell's font becomes the one most of its text has (CSRunTally), over its style's.
    void ApplyRunFont(CSFormat& format, const CSRunFont& f)
    {
        CSCellFormat& rec = format.Record();
        if (!f.face.empty()) {
            rec.flags |= CSCF_FONT;
            // A LOGFONTW holds 31 units of a face name.
            rec.fontIndex = FindOrAddFontIndex(std::u16string(f.face.substr(0, 31)));
        }
        if (f.points >= 1) {
            rec.flags |= CSCF_SIZE;
            rec.size = BYTE(std::min(int(f.points), 255));
        }
        rec.SetBold(f.bold);
        rec.SetItalic(f.italic);
        rec.SetUnderline(f.underline);
        rec.SetStrikeout(f.strike);
        if (f.colour == CSRunFont::Colour::Automatic)
            rec.flags &= ~CSCF_TEXTCOLOR;
        else
            rec.SetTextColor(ExactAppPaletteIndex(ResolveColor(f)) & 63);
    }

    // ---- styles ----

    // The face a font of the theme's major or minor scheme shows in: its own name when the
    // scheme's fonts hold it (the face a writer took from the scheme for its script: an East
    // Asian face), else the scheme's Latin typeface (a localised name of the body font, a face
    // the theme replaced). Empty without a theme or a Latin face: the name stands.
    std::u16string SchemeFace(std::uint32_t scheme, const std::u16string& name) const
    {
        auto* elements = theme ? theme->get_themeElements() : nullptr;
        auto* fontScheme = elements ? elements->get_fontScheme() : nullptr;
        auto* collection = !fontScheme              ? nullptr
                           : scheme == kSchemeMajor ? fontScheme->get_majorFont()
                           : scheme == kSchemeMinor ? fontScheme->get_minorFont()
                                                    : nullptr;
        auto* latin = collection ? collection->get_latin() : nullptr;
        if (!latin || !latin->get_typeface().has() || latin->get_typeface().value.empty())
            return {};
        auto holds = [&](xmlbind::opt_string face) { return face.has() && face.value == name; };
        if (name.empty() || holds(latin->get_typeface()) || (collection->get_ea() && holds(collection->get_ea()->get_typeface())) ||
            (collection->get_cs() && holds(collection->get_cs()->get_typeface())))
            return name;
        for (std::uint32_t i = 0; i < collection->font_count(); ++i)
            if (holds(collection->font_at(i)->get_typeface()))
                return name;
        return latin->get_typeface().value;
    }

    void ReadFonts()
    {
        auto* fonts = styles ? styles->get_fonts() : nullptr;
        for (std::uint32_t i = 0; fonts && i < fonts->font_count(); ++i) {
            auto* f = fonts->font_at(i);
            CSOOXMLRun::Font font;
            std::optional<std::uint32_t> scheme;
            for (std::uint32_t k = 0; k < f->count(); ++k) {
                switch (f->kind(k)) {
                case 0:
                    font.face = f->name_at(k)->get_val().value;
                    // A LOGFONTW holds 31 units of a face name.
                    if (font.face.size() > 31)
                        font.face.resize(31);
                    break;
                case 1: font.charset = f->charset_at(k)->get_val().value; break;
                case 3: font.bold = !f->b_at(k)->get_val().has() || f->b_at(k)->get_val().value; break;
                case 4: font.italic = !f->i_at(k)->get_val().has() || f->i_at(k)->get_val().value; break;
                case 5: font.strike = !f->strike_at(k)->get_val().has() || f->strike_at(k)->get_val().value; break;
                case 10:
                    font.hasColor = true;
                    font.color = ResolveColor(f->color_at(k));
                    break;
                case 11: font.points = int(f->sz_at(k)->get_val().value); break;
                case 12: font.underline = f->u_at(k)->get_val().value != kUnderlineNone; break;
                case 14:
                    if (f->scheme_at(k)->get_val().has())
                        scheme = f->scheme_at(k)->get_val().value;
                    break;
                default: break;
                }
            }
            // Read whole first: the name may come after the scheme. The face shown is kept
            // as the name, so a save writes what shows.
            if (scheme) {
                const std::u16string face = SchemeFace(*scheme, font.face);
                if (!face.empty())
                    font.face = face.substr(0, 31);
            }
            r.fontList.push_back(font);
        }
    }

    void ReadBorder(const sml::C_CT_Border* border, CSCellFormat& rec)
    {
        const sml::C_CT_BorderPr* sides[4] = {border->get_left(), border->get_top(), border->get_right(),
                                              border->get_bottom()};
        for (int side = 0; side < 4; ++side) {
            const sml::C_CT_BorderPr* pr = sides[side];
            if (!pr || !pr->get_style().has() || pr->get_style().value == kBorderNone || pr->get_style().value > 14)
                continue;
            const std::uint32_t style = pr->get_style().value;
            const int line = kLineStyles[style];
            switch (side) {
            case 0: rec.SetLeftBorder(line); break;
            case 1: rec.SetTopBorder(line); break;
            case 2: rec.SetRightBorder(line); break;
            default: rec.SetBottomBorder(line); break;
            }
            if (style == kBorderDouble)
                rec.extra = BYTE(rec.extra | (1 << side));
            if (pr->get_color())
                rec.SetBorderColor(side, ExactAppBorderColourIndex(ResolveColor(pr->get_color())));
        }
    }

    // The cell style an entry names (null for none or a bad index).
    const sml::C_CT_Xf* StyleXf(const sml::C_CT_Xf* xf) const
    {
        auto* list = styles ? styles->get_cellStyleXfs() : nullptr;
        const std::uint32_t id = xf->get_xfId().has() ? xf->get_xfId().value : 0;
        return list && id < list->xf_count() ? list->xf_at(id) : nullptr;
    }

    // The alignment of the cell style an entry names, for an entry that gives none of its own
    // (a workbook whose Normal style centres vertically centres its cells so).
    const sml::C_CT_CellAlignment* StyleAlignment(const sml::C_CT_Xf* xf) const
    {
        const sml::C_CT_Xf* style = StyleXf(xf);
        return style ? style->get_alignment() : nullptr;
    }

    void ReadCellFormats()
    {
        auto* xfs = styles ? styles->get_cellXfs() : nullptr;
        for (std::uint32_t i = 0; xfs && i < xfs->xf_count(); ++i) {
            const sml::C_CT_Xf* xf = xfs->xf_at(i);
            CSFormat format;
            CSCellFormat& rec = format.Record();
            auto applies = [](xmlbind::opt_bool b) { return !b.has() || b.value; };
            // A part the entry does not apply (applyFont="0" and the like) is its cell style's:
            // a workbook whose cells leave the font to the Normal style shows them in that
            // style's font, not in the program's default.
            const sml::C_CT_Xf* style = StyleXf(xf);
            const sml::C_CT_Xf* fontXf = applies(xf->get_applyFont()) ? xf : style;
            const sml::C_CT_Xf* fillXf = applies(xf->get_applyFill()) ? xf : style;
            const sml::C_CT_Xf* borderXf = applies(xf->get_applyBorder()) ? xf : style;
            if (fontXf && fontXf->get_fontId().has() && fontXf->get_fontId().value < r.fontList.size()) {
                const CSOOXMLRun::Font& f = r.fontList[fontXf->get_fontId().value];
                if (!f.face.empty()) {
                    rec.flags |= CSCF_FONT;
                    rec.fontIndex = FindOrAddFontIndex(f.face);
                }
                if (f.points > 0) {
                    rec.flags |= CSCF_SIZE;
                    rec.size = BYTE(std::min(f.points, 255));
                }
                rec.SetBold(f.bold);
                rec.SetItalic(f.italic);
                rec.SetUnderline(f.underline);
                rec.SetStrikeout(f.strike);
                if (f.hasColor)
                    rec.SetTextColor(ExactAppPaletteIndex(f.color) & 63);
            }
            auto* fills = styles->get_fills();
            if (fillXf && fillXf->get_fillId().has() && fills && fillXf->get_fillId().value < fills->fill_count())
                if (auto* pattern = fills->fill_at(fillXf->get_fillId().value)->get_patternFill();
                    pattern && !(pattern->get_patternType().has() && pattern->get_patternType().value == kPatternNone)) {
                    // A fill of no pattern paints nothing, whatever colours it names.
                    if (pattern->get_fgColor())
                        rec.SetBackground(ExactAppPaletteIndex(ResolveColor(pattern->get_fgColor())));
                    if (pattern->get_patternType().has() && pattern->get_patternType().value != kPatternSolid &&
                        pattern->get_bgColor())
                        rec.SetBackground(ExactAppPaletteIndex(ResolveColor(pattern->get_bgColor())));
                }
            // An entry that applies an alignment has its own, the defaults when it gives no
            // alignment element; one without an alignment of its own that does not say it
            // applies one, or one it does not apply, has its style's.
            const xmlbind::opt_bool applyAlignment = xf->get_applyAlignment();
            const bool ownAlignment = applyAlignment.has() ? applyAlignment.value : xf->get_alignment() != nullptr;
            const sml::C_CT_CellAlignment* a = ownAlignment ? xf->get_alignment() : StyleAlignment(xf);
            if (a) {
                if (a->get_wrapText().has())
                    rec.SetWrap(a->get_wrapText().value);
                // "left", "center", "right" and "fill" (the alignment after right).
                if (a->get_horizontal().has() && a->get_horizontal().value >= 2 && a->get_horizontal().value <= 5)
                    rec.SetHAlign(int(a->get_horizontal().value) - 2);
                if (a->get_vertical().has() && a->get_vertical().value >= 1 && a->get_vertical().value <= 3)
                    rec.SetVAlign(int(a->get_vertical().value) - 1);
            }
            if (xf->get_numFmtId().has()) {
                const std::uint32_t id = xf->get_numFmtId().value;
                CCNumberFormat nf = format.Engine().GetNumberFormatW();
                bool set = false, own = false;
                // The file's own code for an id holds over the built-in one it names (a
                // generated workbook gives 1 and 2 as "#" and "#0.#").
                if (auto* list = styles->get_numFmts()) {
                    for (std::uint32_t k = 0; k < list->numFmt_count() && !own; ++k) {
                        auto* entry = list->numFmt_at(k);
                        if (entry->get_numFmtId().value == id && entry->get_formatCode().has()) {
                            own = true;
                            if (entry->get_formatCode().value != u"General") {
                                nf.setCustomFormat(entry->get_formatCode().value);
                                set = true;
                            }
                        }
                    }
                }
                if (!own && id <= 49 && id != 0) {
                    nf = BuiltInFormat(id);
                    set = true;
                }
                if (set)
                    format.Engine().SetNumberFormat(nf);
            }
            auto* borders = styles->get_borders();
            if (borderXf && borderXf->get_borderId().has() && borders &&
                borderXf->get_borderId().value < borders->border_count())
                ReadBorder(borders->border_at(borderXf->get_borderId().value), rec);
            ReadProtection(xf, format);
            r.cellFormats.push_back(format);
        }
    }

    // An entry's formula hiding, set in its format where it differs from the program's
    // default; its lock (SpreadsheetML's default: locked) kept beside it, as what a place
    // inherits decides whether it needs one of its own. The child is read whatever
    // applyProtection says: writers put the entry's own values there.
    void ReadProtection(const sml::C_CT_Xf* xf, CSFormat& format)
    {
        const auto* p = xf->get_protection();
        xfLocked.push_back(!p || !p->get_locked().has() || p->get_locked().value);
        const bool hidden = p && p->get_hidden().value;
        CSFormat defaults;
        defaults.SetDefaults();
        if (hidden != defaults.Engine().IsHidden())
            format.Engine().SetHide(hidden);
    }

    // The lock of a style (xf 0's for none or a bad index).
    bool LockedAt(xmlbind::opt_u32 s) const
    {
        if (s.has() && s.value < xfLocked.size())
            return xfLocked[s.value];
        return xfLocked.empty() || xfLocked[0];
    }

    // A place takes the style's lock where what it inherits differs.
    static void SetLockWhereInherited(CCCellFormat& format, bool locked, bool inherited)
    {
        if (locked != inherited)
            format.SetLock(locked);
    }

    static bool SheetLock(CSDoc& sheet)
    {
        const CCCellFormat& own = sheet.GetDefaultRecord().Engine();
        if (own.IsLock())
            return own.IsLocked();
        CSFormat defaults;
        defaults.SetDefaults();
        return defaults.Engine().IsLocked();
    }

    // A style on a row or column: a line record's hiding is the line's own, so the formula
    // hiding of the style stays out.
    static CSFormat LineFormat(const CSFormat& style)
    {
        CSFormat out(style);
        out.Engine().ClearHide();
        return out;
    }

    // The sheet's empty places take xf 0 (where no line style covers them): its lock becomes
    // the sheet's default.
    void ReadSheetDefaults(CSDoc& sheet) const
    {
        if (!xfLocked.empty())
            SetLockWhereInherited(sheet.GetDefaultRecord().Engine(), xfLocked[0], SheetLock(sheet));
        // So do its font and size: a cell without a style shows in xf 0's font (the one the
        // column widths count digits of), not in the program's default.
        if (!r.cellFormats.empty()) {
            const CSCellFormat& first = r.cellFormats[0].Record();
            CSCellFormat& own = sheet.GetDefaultRecord().Record();
            if (first.IsSet(CSCF_FONT))
                own.flags |= CSCF_FONT, own.fontIndex = first.fontIndex;
            if (first.IsSet(CSCF_SIZE))
                own.flags |= CSCF_SIZE, own.size = first.size;
        }
    }

    // Whether the sheet is protected; a password's hash cannot give the password back, so the
    // sheet is protected without one.
    static bool IsProtected(const sml::C_CT_Worksheet* ws)
    {
        const auto* p = ws->get_sheetProtection();
        return p && p->get_sheet().value;
    }

    // A cell's style gives its whole number format: General where the style names none, not the
    // number format of the column or row the cell stands in (a percent column's General cell
    // shows 28, not 2800%).
    static void KeepGeneralOverLine(CSDoc& sheet, CSFormat& format, int col, int row)
    {
        if (format.Engine().IsNumberFormat())
            return;
        CSFormat inherited;
        sheet.MergeInheritedFormat(inherited, col, row);
        if (!inherited.Engine().IsNumberFormat())
            return;
        CSFormat defaults;
        defaults.SetDefaults();
        const CCNumberFormat& general = defaults.Engine().GetNumberFormatW();
        if (!(inherited.Engine().GetNumberFormatW() == general))
            format.Engine().SetNumberFormat(general);
    }

    // A formula's cell shows the number format its style gives, General where the style names
    // none, not the one its result would take when typed (=50% in a General cell shows 0.5, as
    // the workbook's program shows it: typing stored the format that program gave it).
    static void KeepGeneralOverResult(CSFormat& format)
    {
        if (format.Engine().IsNumberFormat())
            return;
        CSFormat defaults;
        defaults.SetDefaults();
        format.Engine().SetNumberFormat(defaults.Engine().GetNumberFormatW());
    }

    // A cell's style gives its whole alignment: where it states none (general, bottom), the
    // alignment of the column or row it stands in does not reach it (a left text of a centred
    // column printed centred, its start cut off at the page's edge). General is stated as the
    // grid aligns the value's kind; an empty cell's stays to its value.
    static void KeepOwnAlignmentOverLine(const CSDoc& sheet, CSFormat& format, int col, int row, const CCCellValue& value)
    {
        CSCellFormat& own = format.Record();
        const CSRCFormat* rowRec = sheet.GetRowRecord(row);
        const CSRCFormat* colRec = sheet.GetColumnRecord(col);
        auto lineSets = [&](DWORD bit) {
            return (rowRec && rowRec->Record().IsSet(bit)) || (colRec && colRec->Record().IsSet(bit)) ||
                   sheet.GetDefaultRecord().Record().IsSet(bit);
        };
        if (!own.IsSet(CSCF_HALIGN) && !value.IsEmpty() && lineSets(CSCF_HALIGN))
            own.SetHAlign(value.IsNumber() ? 2 : value.IsError() ? 1 : 0);
        if (!own.IsSet(CSCF_VALIGN) && lineSets(CSCF_VALIGN))
            own.SetVAlign(2);
    }

    const CSFormat* FormatAt(xmlbind::opt_u32 s) const
    {
        return s.has() && s.value < r.cellFormats.size() ? &r.cellFormats[s.value] : nullptr;
    }

    // A cell without a style has xf 0, the attribute's default (its alignment and number format
    // too, not only the font the sheet's empty places take).
    const CSFormat* CellFormatAt(const sml::C_CT_Cell* c) const
    {
        return FormatAt(c->get_s().has() ? c->get_s() : xmlbind::opt_u32(0));
    }

    // ---- a sheet ----

    void ReadView(sml::C_CT_Worksheet* ws, CSDoc& sheet, int n)
    {
        auto* views = ws->get_sheetViews();
        if (!views || views->sheetView_count() == 0)
            return;
        auto* view = views->sheetView_at(0);
        if (view->get_tabSelected().value && sheet.IsShown())
            r.workbook->SetActiveSheet(n);
        if (view->get_showFormulas().has())
            sheet.SetShowFormulasFlag(view->get_showFormulas().value);
        if (view->get_showGridLines().has() && !view->get_showGridLines().value) {
            sheet.SetShowGrid(FALSE);
            sheet.ViewOptions().Set(SSOPT_GRID, 0);
        }
        if (view->get_showRowColHeaders().has() && !view->get_showRowColHeaders().value) {
            sheet.ViewOptions().Set(SSOPT_ROW_HEADINGS, 0);
            sheet.ViewOptions().Set(SSOPT_COLUMN_HEADINGS, 0);
        }
        // Below 11 % a zoom is taken as unset.
        if (view->get_zoomScaleNormal().has() && view->get_zoomScaleNormal().value > 10)
            sheet.SetZoom(int(std::min<std::uint32_t>(view->get_zoomScaleNormal().value, 400)));
        if (auto* pane = view->get_pane()) {
            const std::uint32_t state = pane->get_state().value;
            if (pane->get_state().has() && state == kPaneFrozen) {
                const int cols = int(std::clamp(pane->get_xSplit().value, 0.0, 255.0));
                const int rows = int(std::clamp(pane->get_ySplit().value, 0.0, 65535.0));
                // The view's frozen panes are the screen's: only Print_Titles repeat on paper.
                if (cols || rows) {
                    sheet.SetFrozenPanes(cols, rows);
                    sheet.SetPanesArePrintTitles(false);
                }
            }
        }
    }

    // Characters to pixels as a column prints: each character the font's digit advance with its
    // fraction, in whole twips. The screen's whole-pixel digit (7 for Calibri 11) made every
    // column narrower on paper than the programs that write the format print it, so a page held
    // more columns and cut texts and numbers shorter.
    double DigitWidth() const { return r.digitWidth > 0 ? r.digitWidth : MeasureExactDigitWidth(r.dpi); }
    int Pixels(double characters) const
    {
        return int(std::clamp(DigitWidth() * std::clamp(characters, 0.0, 255.0) + 0.5, 0.0, 4000.0));
    }

    void ReadColumns(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        // A sheet without sheetFormatPr has the format's base width of 8 digits, not the
        // program's own default (generated workbooks often leave the element out).
        if (!ws->get_sheetFormatPr())
            sheet.GetDefaultRecord().columnWidth = short(Pixels(8.0) + 5);
        if (auto* fmt = ws->get_sheetFormatPr()) {
            const bool explicitWidth = fmt->get_defaultColWidth().has();
            const double w = explicitWidth                     ? fmt->get_defaultColWidth().value
                             : fmt->get_baseColWidth().has() ? double(fmt->get_baseColWidth().value)
                                                              : 8.0;
            // A base width counts the characters alone: the cell's margins and grid line add 5
            // pixels (8 characters of Calibri 11 make a default column of 64).
            sheet.GetDefaultRecord().columnWidth = short(Pixels(w) + (explicitWidth ? 0 : 5));
            // Rows without a height of their own are as tall as the file says, whether or not
            // the writer marks that height as set by hand.
            if (fmt->get_defaultRowHeight().has() && std::isfinite(fmt->get_defaultRowHeight().value))
                sheet.GetDefaultRecord().rowHeight =
                    short(std::lround(std::clamp(fmt->get_defaultRowHeight().value, 0.0, 400.0) * 96 / 72));
        }
        for (std::uint32_t k = 0; k < ws->cols_count(); ++k) {
            auto* cols = ws->cols_at(k);
            for (std::uint32_t i = 0; i < cols->col_count(); ++i) {
                auto* col = cols->col_at(i);
                if (!col->get_min().has())
                    continue;
                // Columns beyond the engine's 256 are cut off.
                const int first = int(std::clamp<std::uint32_t>(col->get_min().value, 1, 16384)) - 1;
                const int last = int(std::clamp<std::uint32_t>(col->get_max().has() ? col->get_max().value : col->get_min().value, 1, 16384)) - 1;
                if (first > 255)
                    continue;
                const int to = std::min(last, 255);
                for (int c = first; c <= to; ++c) {
                    // The width holds with or without customWidth, which says only that it was
                    // set by hand (generated workbooks give widths without it).
                    if (col->get_width().has())
                        sheet.SetColumnWidth(c, Pixels(col->get_width().value));
                    if (const CSFormat* f = FormatAt(col->get_style()); f && col->get_style().value != 0) {
                        CSRCFormat* rec = sheet.GetOrCreateColumnRecord(c);
                        rec->Merge(LineFormat(*f));
                        SetLockWhereInherited(rec->Engine(), LockedAt(col->get_style()), SheetLock(sheet));
                    }
                }
                if (col->get_hidden().value)
                    sheet.HideColumnRange(first, to);
            }
        }
    }

    // The sheet being read: its rows come a batch at a time while its part is parsed, after the
    // elements before them (views, columns) are read into the sheet.
    struct SheetRead {
        CSDoc* sheet = nullptr;
        bool begun = false;
        bool inSession = false;
        BOOL autoCalc = FALSE;
        // A row or cell without its r follows the one before it (the first one starts at 1 or
        // A), as the format allows.
        std::int64_t previousRow = -1;
        // Rows past the sheet's last one at the end of what was read so far (rows come in
        // ascending order: those past the last row are at the end).
        long long past = 0;
        // Rows without a stored height that hold wrapping cells, ascending: they grow to their
        // wrapped text once the values are in (their writer did not fit them).
        std::vector<int> wrapRows;
        bool rowHeightFree = true;
    };

    // What the rows need first; the formulas are calculated once, when every sheet and name is
    // read (ImportWorkbook), not also at the end of each sheet's batch.
    void BeginSheet(sml::C_CT_Worksheet* head, SheetRead& read, int n)
    {
        if (read.begun)
            return;
        read.begun = true;
        CSDoc& sheet = *read.sheet;
        ReadView(head, sheet, n);
        ReadSheetDefaults(sheet);
        // A package's tab colour is not read: the program keeps a tab's colour as the sheet's
        // default background, which would fill every cell of the sheet with it.
        ReadColumns(head, sheet);
        read.autoCalc = sheet.CCCellManager::IsAutoCalc();
        sheet.CCCellManager::SetAutoCalc(FALSE);
        sheet.BeginSession();
        read.inSession = true;
    }

    static void EndSheetSession(SheetRead& read)
    {
        if (!read.inSession)
            return;
        read.inSession = false;
        read.sheet->EndSession();
        read.sheet->CCCellManager::SetAutoCalc(read.autoCalc);
    }

    void ReadRows(const sml::C_CT_SheetData* data, SheetRead& read)
    {
        if (!data)
            return;
        CSDoc& sheet = *read.sheet;
        cells::CTX& ctx = *sheet.ctx();
        for (std::uint32_t i = 0; i < data->row_count(); ++i) {
            auto* row = data->row_at(i);
            const std::int64_t rowIndex = row->get_r().has() ? std::int64_t(row->get_r().value) - 1 : read.previousRow + 1;
            read.previousRow = rowIndex;
            // A row past the last one that holds no cells and only the height its writer fitted
            // loses nothing (some writers end every sheet with such a row at 1048576).
            const bool carries = row->c_count() > 0 || row->get_customHeight().value || row->get_hidden().value ||
                                 row->get_customFormat().value;
            if (!(row->get_r().has() && row->get_r().value > 65536))
                read.past = 0;
            else if (carries)
                ++read.past;
            if (rowIndex < 0 || rowIndex > 65535)
                continue;
            auto rec = std::make_unique<CSRCFormat>();
            if (row->get_customFormat().value)
                if (const CSFormat* f = FormatAt(row->get_s())) {
                    rec->Merge(LineFormat(*f));
                    SetLockWhereInherited(rec->Engine(), LockedAt(row->get_s()), SheetLock(sheet));
                }
            // The stored height is the row's, set by hand or fitted by the program that wrote it
            // (wrapped text): the rows print as tall as they were written.
            if (row->get_ht().has()) {
                const WORD size = WORD(std::lround(std::clamp(row->get_ht().value, 0.0, 409.0) * 96 / 72));
                if (row->get_customHeight().value || size != WORD(sheet.GetDefaultRowHeight())) {
                    rec->size = size;
                    rec->Record().flags |= CSCF_CUSTOMSIZE;
                }
            }
            if (row->get_hidden().value) {
                // Size 0 counts only as a size of the row's own (a row without one has the
                // sheet's height): a hidden row without a stored height is hidden too.
                rec->restoreSize = rec->size ? rec->size : sheet.GetDefaultRowHeight();
                rec->size = 0;
                rec->Record().flags |= CSCF_CUSTOMSIZE;
                rec->Engine().SetHide(TRUE);
            }
            // A stored height is the writer's own fit and holds; a row without one was not
            // fitted by its writer and fits its wrapped text here.
            read.rowHeightFree = !row->get_ht().has() && !row->get_customHeight().value && !row->get_hidden().value;
            if (rec->Record().HasAttributes() || rec->IsHidden() || rec->Engine().IsLock())
                sheet.SetRowFormat(int(rowIndex), std::move(rec));
            int previousCol = -1;
            for (std::uint32_t k = 0; k < row->c_count(); ++k) {
                const sml::C_CT_Cell* c = row->c_at(k);
                previousCol = ReadCell(c, sheet, ctx, int(rowIndex), previousCol);
                if (read.rowHeightFree && (read.wrapRows.empty() || read.wrapRows.back() != int(rowIndex)))
                    if (const CSFormat* f = CellFormatAt(c);
                        f && f->Record().IsSet(CSCF_WRAP) && (f->Record().alignment & 0x10) && (c->get_v() || c->get_is()))
                        read.wrapRows.push_back(int(rowIndex));
            }
        }
        // Every cell read is queued as changed (an entry of about 130 bytes each); the
        // workbook's formulas are all calculated once every sheet is read (ImportWorkbook), with
        // each sheet's values in place, so the queue would only repeat that work.
        (void)sheet.GetIdleList().Take();
    }

    // A text of runs gives the font most of it has in runFont, when a run states that font.
    bool ReadValue(const sml::C_CT_Cell* c, CCCellValue& value, std::optional<CSRunFont>* runFont = nullptr)
    {
        const std::u16string v = c->get_v() ? c->get_v()->get_value().value : std::u16string();
        const bool hasV = c->get_v() != nullptr;
        switch (c->get_t().has() ? c->get_t().value : 3) {
        case kCellBool: {
            const std::u16string t = Trim(v);
            if (t == u"1" || t == u"true" || t == u"TRUE")
                value.SetLogical(true);
            else if (t == u"0" || t == u"false" || t == u"FALSE")
                value.SetLogical(false);
            else
                return false;
            return true;
        }
        case kCellDate: {
            double serial = 0;
            bool timeOnly = false;
            if (!ParseDateText(v, serial, timeOnly))
                return false;
            // A written date counts in the workbook's date system; a time of day is the same.
            value.Set(timeOnly ? serial : cells::SystemFrom1900(serial, date1904), getBuiltInNumberFormat(timeOnly ? 21 : 14));
            return true;
        }
        case kCellError: {
            const int kind = ErrorKindOfLiteral(Trim(v));
            if (!kind)
                return false;
            value.SetError(BYTE(kind));
            return true;
        }
        case kCellShared: {
            const std::string n = Narrow(Trim(v));
            char* end = nullptr;
            const long index = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end || index < 0 || std::size_t(index) >= sharedTexts.size())
                return false;
            value.SetText(sharedTexts[std::size_t(index)]);
            if (runFont)
                if (const CSRunFont* f = SharedRunFont(std::size_t(index)))
                    *runFont = *f;
            return true;
        }
        case kCellStr:
            // A formula's text result with neither a formula nor a text holds nothing (a
            // generated workbook's empty cells): the text to its left runs on across it.
            if (!hasV || (v.empty() && !c->get_f()))
                return false;
            value.SetText(v);
            return true;
        case kCellInline:
            // Writers that give an inline string as a plain value (a formula's result among
            // them) are read as the text they give.
            if (!c->get_is()) {
                if (!hasV)
                    return false;
                value.SetText(v);
                return true;
            }
            value.SetText(RichText(c->get_is()));
            if (runFont)
                *runFont = DominantRunFont(*c->get_is());
            return true;
        default: {
            double number = 0;
            if (!hasV || !ParseNumberText(v, number))
                return false;
            value.Set(number);
            return true;
        }
        }
    }

    static std::u16string RichText(const sml::C_CT_Rst* rst)
    {
        if (rst->get_t())
            return rst->get_t()->get_value().value;
        std::u16string text;
        for (std::uint32_t i = 0; i < rst->r_count(); ++i)
            if (auto* t = rst->r_at(i)->get_t())
                text += t->get_value().value;
        return text;
    }

    // Reads one cell of the row; the column it took (the one after the previous cell's when it
    // has no reference), or the previous column when its reference does not read.
    int ReadCell(const sml::C_CT_Cell* c, CSDoc& sheet, cells::CTX& ctx, int rowIndex, int previousCol)
    {
        int col = previousCol + 1, row = rowIndex;
        if (c->get_r().has() && !ParseCellName(c->get_r().value, col, row))
            return previousCol;
        if (col > 255 && row <= 65535 && (c->get_v() || c->get_f() || c->get_is()))
            ++r.cellsPastLastColumn;
        if (col > 255 || row > 65535)
            return col;
        ReadCellAt(c, sheet, ctx, col, row);
        return col;
    }

    void ReadCellAt(const sml::C_CT_Cell* c, CSDoc& sheet, cells::CTX& ctx, int col, int row)
    {
        CSFormat format;
        if (const CSFormat* f = CellFormatAt(c))
            format = *f;
        CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
        if (!cell)
            return;
        if (!xfLocked.empty())
            SetLockWhereInherited(format.Engine(), LockedAt(c->get_s()), cell->IsLocked() != 0);
        KeepGeneralOverLine(sheet, format, col, row);
        if (auto* f = c->get_f()) {
            CCFormula* formula = nullptr;
            const bool isShared = f->get_t().has() && f->get_t().value == kFormulaShared;
            if (isShared && f->get_si().has() && !f->get_ref().has()) {
                auto found = r.shared.find(f->get_si().value);
                if (found != r.shared.end()) {
                    formula = found->second.formula->Copy();
                    if (!formula->UpdateInPaste(col - found->second.col, row - found->second.row)) {
                        delete formula;
                        formula = nullptr;
                    }
                }
            } else if (f->get_text().has() && !IsArrayOverCells(f)) {
                const std::u16string text = TranslateFormula(f->get_text().value, false);
                if (!text.empty() && !UsesUntakenName(f->get_text().value)) {
                    cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
                    formula = ParseFormula(ctx, text.c_str());
                }
                if (formula && isShared && f->get_si().has() && !r.shared.count(f->get_si().value))
                    r.shared[f->get_si().value] = {std::shared_ptr<CCFormula>(formula->Copy()), row, col};
            }
            if (formula) {
                KeepGeneralOverResult(format);
                // The cached result stands until the formula is calculated: a formula in a
                // cycle, calculated once, then reads its neighbours' results as the writer's
                // iterations left them (from empty cells it read 0s and printed other numbers).
                CCCellValue cached;
                const bool hasCached = ReadValue(c, cached) && !cached.IsEmpty();
                KeepOwnAlignmentOverLine(sheet, format, col, row, cached);
                if (hasCached)
                    cell->SetValueAndApplyFormat(ctx, cached, format);
                else
                    cell->ApplyFormat(ctx, format);
                cell->SetFormula(ctx, formula);
                return;
            }
        }
        // No formula, or one the engine cannot take: the cached value stays; without one, a
        // formula the engine cannot take shows #NAME?, as a program that lacks a function does.
        CCCellValue value;
        const bool untaken = c->get_f() && c->get_f()->get_text().has() && !Trim(c->get_f()->get_text().value).empty();
        std::optional<CSRunFont> runFont;
        if (!ReadValue(c, value, &runFont) && untaken)
            value.SetError(BYTE(ErrorKindOfLiteral(u"#NAME?")));
        if (runFont)
            ApplyRunFont(format, *runFont);
        KeepOwnAlignmentOverLine(sheet, format, col, row, value);
        if (!value.IsEmpty()) {
            cell->SetValueAndApplyFormat(ctx, value, format);
        } else {
            cell->ApplyFormat(ctx, format);
        }
    }

    // An array formula over several cells gives each of them its part of one array, which the
    // engine does not calculate (a formula gives its cell one value): its cells keep their
    // cached results, as the cells after the first hold only those.
    static bool IsArrayOverCells(const sml::C_CT_CellFormula* f)
    {
        if (!f->get_t().has() || f->get_t().value != kFormulaArray || !f->get_ref().has())
            return false;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        return ParseRangeName(f->get_ref().value, c1, r1, c2, r2) && (c1 != c2 || r1 != r2);
    }

    // Links to outside targets: the program's link is a HYPERLINK formula, so a text or empty
    // cell becomes one showing its text (an empty one its address). Links within the workbook,
    // and cells with a formula or another value, keep what they hold.
    void ReadHyperlinks(sml::C_CT_Worksheet* ws, CSDoc& sheet, pkgzip::Part* sheetPart)
    {
        auto* links = ws->get_hyperlinks();
        if (!links || !sheetPart)
            return;
        cells::CTX& ctx = *sheet.ctx();
        auto quoted = [](std::u16string_view text) {
            std::u16string out = u"\"";
            for (char16_t c : text)
                out += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
            return out + u"\"";
        };
        for (std::uint32_t i = 0; i < links->hyperlink_count(); ++i) {
            auto* link = links->hyperlink_at(i);
            int col = 0, row = 0;
            if (!link->get_ref().has() || !link->get_id().has() ||
                !ParseCellName(link->get_ref().value.substr(0, link->get_ref().value.find(u':')), col, row) ||
                col > 255 || row > 65535)
                continue;
            auto* rel = sheetPart->relationships().by_id(link->get_id().value);
            if (!rel || rel->mode() != pkgzip::target_mode::external || rel->target_uri().str().empty())
                continue;
            std::u16string target = rel->target_uri().str();
            if (link->get_location().has() && !link->get_location().value.empty())
                target += u"#" + link->get_location().value;
            CSCell* cell = sheet.FindCell(WORD(row), BYTE(col));
            std::u16string shown = target;
            if (cell) {
                const CCCellValue& v = cell->GetValue();
                if (cell->GetFormula() || !(v.IsText() || v.IsEmpty()))
                    continue;
                if (v.IsText())
                    shown = v.GetText().str();
            }
            const std::u16string text = TranslateFormula(u"HYPERLINK(" + quoted(target) + u"," + quoted(shown) + u")", false);
            CCFormula* formula = nullptr;
            if (!text.empty()) {
                cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
                formula = ParseFormula(ctx, text.c_str());
            }
            if (!formula)
                continue;
            if (!cell)
                cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
            if (cell)
                cell->SetFormula(ctx, formula);
            else
                delete formula;
        }
    }

    // The auto-filter's range; its criteria are not read (the rows they hid arrive hidden).
    static void ReadAutoFilter(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        auto* filter = ws->get_autoFilter();
        if (!filter || !filter->get_ref().has())
            return;
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        if (!ParseRangeName(filter->get_ref().value, c1, r1, c2, r2))
            return;
        const CSRange range{std::min(c1, c2), std::min(r1, r2), std::min(std::max(c1, c2), 255), std::min(std::max(r1, r2), 65535)};
        if (range.left <= 255 && range.top <= 65535)
            sheet.SetAutoFilter(range);
    }

    void ReadMerges(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        auto* merges = ws->get_mergeCells();
        for (std::uint32_t i = 0; merges && i < merges->mergeCell_count(); ++i) {
            auto* m = merges->mergeCell_at(i);
            if (!m->get_ref().has())
                continue;
            // A one-cell reference is a merge of nothing, left out below.
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (!ParseRangeName(m->get_ref().value, c1, r1, c2, r2))
                continue;
            CSRange range{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
            if (range.right > 255 || range.bottom > 65535 || (range.left == range.right && range.top == range.bottom))
                continue;
            if (!sheet.IsInMergedRegion(range.left, range.top))
                sheet.MergeCells(range, nullptr);
        }
    }

    // ---- conditional formats ----

    // A difference format: the font's effects and colour, the number format, the fill and the
    // borders it names.
    CSFormat DifferenceFormat(const sml::C_CT_Dxf* dxf)
    {
        CSFormat format;
        CSCellFormat& rec = format.Record();
        if (!dxf)
            return format;
        if (auto* f = dxf->get_font())
            for (std::uint32_t k = 0; k < f->count(); ++k) {
                auto on = [](xmlbind::opt_bool v) { return !v.has() || v.value; };
                switch (f->kind(k)) {
                case 3: rec.SetBold(on(f->b_at(k)->get_val())); break;
                case 4: rec.SetItalic(on(f->i_at(k)->get_val())); break;
                case 5: rec.SetStrikeout(on(f->strike_at(k)->get_val())); break;
                case 10: rec.SetTextColor(ExactAppPaletteIndex(ResolveColor(f->color_at(k))) & 63); break;
                case 12: rec.SetUnderline(f->u_at(k)->get_val().value != kUnderlineNone); break;
                default: break;
                }
            }
        if (auto* nf = dxf->get_numFmt(); nf && nf->get_formatCode().has()) {
            // A difference format spells its code out, which holds over the id (files give
            // built-in ids with codes of their own).
            CCNumberFormat code = format.Engine().GetNumberFormatW();
            const std::uint32_t id = nf->get_numFmtId().value;
            if (nf->get_formatCode().value.empty() && id != 0 && id <= 49)
                code = BuiltInFormat(id);
            else
                code.setCustomFormat(nf->get_formatCode().value);
            format.Engine().SetNumberFormat(code);
        }
        if (auto* fill = dxf->get_fill())
            if (auto* pattern = fill->get_patternFill()) {
                // A difference fill's cell colour is its bgColor; fgColor where only that is given.
                if (auto* c = pattern->get_bgColor() ? pattern->get_bgColor() : pattern->get_fgColor())
                    rec.SetBackground(ExactAppPaletteIndex(ResolveColor(c)));
            }
        if (auto* border = dxf->get_border())
            ReadBorder(border, rec);
        return format;
    }

    // The areas of a sqref, cut to the sheet; empty when none reads.
    static std::unique_ptr<CSRangeNode> ReadSqref(std::u16string_view text, CSDoc& sheet)
    {
        std::unique_ptr<CSRangeNode> list;
        size_t at = 0;
        while (at < text.size()) {
            const size_t end = std::min(text.find(u' ', at), text.size());
            const std::u16string_view item = text.substr(at, end - at);
            at = end + 1;
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (!ParseRangeName(item, c1, r1, c2, r2))
                continue;
            const CSRange range{std::min(c1, c2), std::min(r1, r2), std::min(std::max(c1, c2), sheet.GetLastColumn()),
                                std::min(std::max(r1, r2), sheet.GetLastRow())};
            if (range.left > range.right || range.top > range.bottom)
                continue;
            if (list)
                list->Append(&sheet, range);
            else
                list = std::make_unique<CSRangeNode>(&sheet, range);
        }
        return list;
    }

    // Each conditionalFormatting's rules, in priority order, become one conditional format on
    // its areas, its formulas relative to the first area's top left cell. Rules the program
    // cannot express without a formula (scales, bars, icons, rankings) are passed over. The
    // blocks go on in falling priority, so that where they overlap the first one stays.
    void ReadConditionalFormats(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        // Operators by SpreadsheetML operator (less than … not between).
        static constexpr BYTE kOperators[9] = {CSCOND_UNSET, CSCOND_LESS, CSCOND_LESSEQUAL, CSCOND_EQUAL, CSCOND_NOTEQUAL,
                                               CSCOND_GREATEREQUAL, CSCOND_GREATER, CSCOND_BETWEEN, CSCOND_NOTBETWEEN};
        // The text, blank, error and date rules carry the formula they stand for.
        constexpr std::uint32_t kContainsText = 9, kTimePeriod = 17;
        const std::uint32_t count = std::min<std::uint32_t>(ws->conditionalFormatting_count(), 65536);
        if (count == 0)
            return;
        auto* dxfs = styles ? styles->get_dxfs() : nullptr;
        cells::CTX& ctx = *sheet.ctx();
        // Bounds against files that would make millions of copies or walk the cells again and
        // again: cells a block and a sheet, whole-line areas a sheet.
        constexpr int kMaxCells = 1 << 14, kMaxSheetCells = 1 << 16, kMaxLines = 1024;
        int sheetBudget = kMaxSheetCells, lineBudget = kMaxLines;
        int lastCol = 0, lastRow = 0;
        sheet.GetLastCell(lastCol, lastRow);
        const int rowLimit = std::min(sheet.GetLastRow(), lastRow + 1000);
        auto priorityOf = [](const sml::C_CT_CfRule* rule) {
            return rule->get_priority().has() ? rule->get_priority().value : std::numeric_limits<std::int32_t>::max();
        };
        std::vector<std::pair<std::int32_t, std::uint32_t>> blocks;
        for (std::uint32_t i = 0; i < count; ++i) {
            auto* block = ws->conditionalFormatting_at(i);
            std::int32_t first = std::numeric_limits<std::int32_t>::max();
            for (std::uint32_t k = 0; k < block->cfRule_count(); ++k)
                first = std::min(first, priorityOf(block->cfRule_at(k)));
            blocks.emplace_back(first, i);
        }
        std::stable_sort(blocks.begin(), blocks.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        auto parse = [&](const xmlbind::impl::A_string_element* e) -> CCFormula* {
            const std::u16string text = e ? TranslateFormula(e->get_value().value, true) : std::u16string();
            if (text.empty())
                return nullptr;
            cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
            return ParseFormula(ctx, text.c_str());
        };
        for (const auto& [first, index] : blocks) {
            auto* block = ws->conditionalFormatting_at(index);
            const std::unique_ptr<CSRangeNode> areas =
                block->get_sqref().has() ? ReadSqref(block->get_sqref().value, sheet) : nullptr;
            if (!areas)
                continue;
            std::vector<const sml::C_CT_CfRule*> rules;
            for (std::uint32_t k = 0; k < block->cfRule_count(); ++k)
                rules.push_back(block->cfRule_at(k));
            std::stable_sort(rules.begin(), rules.end(),
                             [&](const auto* a, const auto* b) { return priorityOf(a) < priorityOf(b); });
            auto cf = std::make_unique<CSConditionalFormat>();
            for (const sml::C_CT_CfRule* rule : rules) {
                const std::uint32_t type = rule->get_type().value;
                auto condition = CSConditionalFormat::NewCondition();
                if (type == kCfCellIs) {
                    const std::uint32_t op = rule->get_operator_().value;
                    if (op < 1 || op > 8)
                        continue;
                    condition->op = kOperators[op];
                } else if ((type == kCfExpression || (type >= kContainsText && type <= kTimePeriod)) &&
                           rule->formula_count() > 0) {
                    condition->op = CSCOND_FORMULA;
                } else {
                    continue;
                }
                const bool two = condition->op == CSCOND_BETWEEN || condition->op == CSCOND_NOTBETWEEN;
                condition->first.reset(parse(rule->formula_count() > 0 ? rule->formula_at(0) : nullptr));
                if (two)
                    condition->second.reset(parse(rule->formula_count() > 1 ? rule->formula_at(1) : nullptr));
                if (!condition->first || (two && !condition->second))
                    continue;
                const sml::C_CT_Dxf* dxf = dxfs && rule->get_dxfId().has() && rule->get_dxfId().value < dxfs->dxf_count()
                                               ? dxfs->dxf_at(rule->get_dxfId().value)
                                               : nullptr;
                condition->format = std::make_unique<CSFormat>(DifferenceFormat(dxf));
                cf->AddCondition(std::move(condition));
            }
            if (cf->GetConditionCount() == 0)
                continue;
            // Whole lines keep the format as written; other areas get a copy per cell, moved
            // from the top left cell of all the areas (the rule's formulas are written for it,
            // whatever area the list names first), reaching a little past the last used row as
            // for validation.
            int anchorCol = areas->left, anchorRow = areas->top;
            for (const CSRangeNode* n = areas.get(); n; n = n->next.get()) {
                anchorCol = std::min(anchorCol, n->Range().left);
                anchorRow = std::min(anchorRow, n->Range().top);
            }
            int budget = std::min(kMaxCells, sheetBudget);
            for (const CSRangeNode* n = areas.get(); n; n = n->next.get()) {
                const CSRange area = n->Range();
                if (sheet.IsWholeColumns(area) || sheet.IsWholeRows(area)) {
                    if (lineBudget-- > 0)
                        sheet.ApplyConditionalFormats(CSRangeNode(&sheet, area), cf.get());
                    continue;
                }
                for (int row = area.top; row <= std::min(area.bottom, rowLimit) && budget > 0; ++row)
                    for (int col = area.left; col <= area.right && budget > 0; ++col, --budget, --sheetBudget) {
                        CSConditionalFormat moved(*cf);
                        MoveConditions(moved, col - anchorCol, row - anchorRow);
                        moved.SetWord(DWORD(row) * 256 + DWORD(col));
                        if (CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col))) {
                            // A condition's format stands for the cell's whole format while it
                            // holds: the rule's differences go over the cell's own (its borders
                            // and font stay under a rule that only fills).
                            CSFormat own;
                            cell->GetFormat(own);
                            for (int i = 0; i < moved.GetConditionCount(); ++i)
                                if (CSCondition* c = moved.GetCondition(i); c && c->format) {
                                    CSFormat merged = own;
                                    merged.Merge(*c->format);
                                    *c->format = merged;
                                }
                            cell->SetConditionalFormat(ctx, &moved);
                        }
                    }
            }
        }
    }

    // ---- data validation ----

    // A SpreadsheetML criterion as a rule's text in the sheet's own forms: a quoted list's items
    // joined by the list separator, a constant as it is entered, a formula after "="; empty when
    // the text does not read.
    static std::u16string RuleText(std::u16string_view text, bool list, cells::CTX& ctx)
    {
        const std::u16string trimmed = Trim(text);
        if (list && trimmed.size() >= 2 && trimmed.front() == u'"' && trimmed.back() == u'"') {
            const char16_t separator = GetListSeparartor(ctx);
            std::u16string items;
            for (size_t i = 1; i + 1 < trimmed.size(); ++i) {
                if (trimmed[i] == u'"' && i + 2 < trimmed.size() && trimmed[i + 1] == u'"')
                    ++i;
                items += trimmed[i] == u',' ? separator : trimmed[i];
            }
            return items;
        }
        const std::u16string engine = TranslateFormula(trimmed, true);
        if (engine.empty())
            return {};
        std::unique_ptr<CCFormula> formula;
        {
            cells::CLCTXSwitch invariant(ctx, cells::invariant_LCTX);
            formula.reset(ParseFormula(ctx, engine.c_str()));
        }
        if (!formula)
            return {};
        if (formula->GetType() == FK_CONST) {
            const CCCellValue& value = static_cast<const CCConstFormula*>(formula.get())->GetValue();
            return value.IsText() ? value.GetText().str() : formula->PrintText(ctx);
        }
        return u"=" + formula->PrintText(ctx);
    }

    // Each dataValidation becomes the rule of every cell of its areas, its criteria moved from the
    // first area's top left cell. Like the .xls import, whole lines reach a little past the last
    // used row and one rule covers at most 16384 cells (a sheet's rules 65536). A rule whose
    // criteria the engine cannot read is left out.
    void ReadDataValidations(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        auto* list = ws->get_dataValidations();
        if (!list)
            return;
        // Rule operators by SpreadsheetML operator (between … greater or equal).
        static constexpr BYTE kOperators[9] = {0,           CSVO_BETWEEN, CSVO_NOTBETWEEN, CSVO_EQUAL,       CSVO_NOTEQUAL,
                                               CSVO_LESS,   CSVO_LESSEQUAL, CSVO_GREATER,  CSVO_GREATEREQUAL};
        constexpr int kMaxCells = 1 << 14, kMaxSheetCells = 1 << 16;
        int sheetBudget = kMaxSheetCells;
        cells::CTX& ctx = *sheet.ctx();
        int lastCol = 0, lastRow = 0;
        sheet.GetLastCell(lastCol, lastRow);
        const int rowLimit = std::min(sheet.GetLastRow(), lastRow + 1000);
        for (std::uint32_t i = 0; i < list->dataValidation_count(); ++i) {
            const sml::C_CT_DataValidation* dv = list->dataValidation_at(i);
            const std::unique_ptr<CSRangeNode> areas = dv->get_sqref().has() ? ReadSqref(dv->get_sqref().value, sheet) : nullptr;
            const std::uint32_t type = dv->get_type().has() ? dv->get_type().value : 1;
            const std::uint32_t op = dv->get_operator_().has() ? dv->get_operator_().value : 1;
            if (!areas || type < 1 || type > 8 || op < 1 || op > 8)
                continue;
            auto flag = [](xmlbind::opt_bool b) { return BYTE(b.has() && b.value); };
            CSValidationRule rule;
            rule.type = BYTE(type - 1);
            rule.op = kOperators[op];
            rule.ignoreBlank = flag(dv->get_allowBlank());
            rule.inCellList = BYTE(rule.type == CSVT_LIST && !flag(dv->get_showDropDown()));
            rule.showInput = flag(dv->get_showInputMessage());
            rule.showError = flag(dv->get_showErrorMessage());
            rule.inputTitle = dv->get_promptTitle().value;
            rule.inputMessage = dv->get_prompt().value;
            rule.errorTitle = dv->get_errorTitle().value;
            rule.errorMessage = dv->get_error().value;
            const std::uint32_t style = dv->get_errorStyle().has() ? dv->get_errorStyle().value : 1;
            rule.errorStyle = style >= 1 && style <= 3 ? int(style) - 1 : CSVS_STOP;
            if (rule.type != CSVT_ANY) {
                rule.formula1 = dv->get_formula1() ? RuleText(dv->get_formula1()->get_value().value, rule.type == CSVT_LIST, ctx)
                                                   : std::u16string();
                if (rule.formula1.empty())
                    continue;
                if ((rule.op == CSVO_BETWEEN || rule.op == CSVO_NOTBETWEEN) && rule.type != CSVT_LIST &&
                    rule.type != CSVT_CUSTOM) {
                    rule.formula2 = dv->get_formula2() ? RuleText(dv->get_formula2()->get_value().value, false, ctx)
                                                       : std::u16string();
                    if (rule.formula2.empty())
                        continue;
                }
            }
            const int anchorCol = areas->left, anchorRow = areas->top;
            int budget = std::min(kMaxCells, sheetBudget);
            for (const CSRangeNode* n = areas.get(); n; n = n->next.get())
                for (int row = n->top; row <= std::min(n->bottom, rowLimit) && budget > 0; ++row)
                    for (int col = n->left; col <= n->right && budget > 0; ++col, --budget, --sheetBudget) {
                        CSValidationRule moved(rule);
                        moved.OffsetFormulaTexts(col, row, anchorCol, anchorRow, ctx);
                        sheet.SetValidationRule(col, row, moved);
                    }
        }
    }

    // Manual page breaks before a line (SpreadsheetML) mark the line above (the sheet).
    void ReadPageBreaks(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        for (const bool rows : {true, false}) {
            auto* list = rows ? ws->get_rowBreaks() : ws->get_colBreaks();
            const int last = rows ? sheet.GetLastRow() : sheet.GetLastColumn();
            for (std::uint32_t i = 0; list && i < list->brk_count(); ++i) {
                auto* brk = list->brk_at(i);
                if (!brk->get_id().has() || brk->get_id().value == 0 || brk->get_id().value > std::uint32_t(last))
                    continue;
                const int line = int(brk->get_id().value) - 1;
                if (rows)
                    sheet.SetRowPageBreak(line, true);
                else
                    sheet.SetColumnPageBreak(line, true);
            }
        }
    }

    // What the file asks of the printed page: gridlines and headings only where printOptions
    // gives them (printing shows neither unless asked, whatever the screen shows), error values
    // as shown unless pageSetup says blank, the cells centred across or down the page if asked.
    static void ReadPrintOptions(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        constexpr std::uint32_t kErrorsBlank = 2;
        const auto* po = ws->get_printOptions();
        const auto* setup = ws->get_pageSetup();
        SSPrintViewOptions& own = sheet.OwnPrintOptions();
        own.Set(SSOPT_GRID, po && po->get_gridLines().value ? 1 : 0);
        const DWORD headings = po && po->get_headings().value ? 1 : 0;
        own.Set(SSOPT_COLUMN_HEADINGS, headings);
        own.Set(SSOPT_ROW_HEADINGS, headings);
        own.Set(SSOPT_ERRORS, setup && setup->get_errors().has() && setup->get_errors().value == kErrorsBlank ? 0 : 1);
        // The format has no way to ask for pages that print nothing: they are left out.
        own.Set(SSOPT_SKIP_BLANK_PAGES, 1);
        sheet.SetPageCentred(po && po->get_horizontalCentered().value, po && po->get_verticalCentered().value);
    }

    void ReadPage(sml::C_CT_Worksheet* ws, CSDoc& sheet)
    {
        ReadPrintOptions(ws, sheet);
        if (auto* pm = ws->get_pageMargins()) {
            auto margins = sheet.GetMargins();
            // To the nearest pixel, as the rows' heights: 0.79 inch is 75.84 px, 76.
            auto px = [](xmlbind::opt_double inches, int& out) {
                if (inches.has() && std::isfinite(inches.value))
                    out = int(std::lround(std::clamp(inches.value, 0.0, 50.0) * 96));
            };
            px(pm->get_left(), margins[0]);
            px(pm->get_top(), margins[1]);
            px(pm->get_right(), margins[2]);
            px(pm->get_bottom(), margins[3]);
            sheet.SetMargins(margins);
            // The bands' distances from the page's edge, where the header and footer print.
            CSHeaderFooterData header = sheet.GetHeader(), footer = sheet.GetFooter();
            px(pm->get_header(), header.offset);
            px(pm->get_footer(), footer.offset);
            sheet.SetHeader(header);
            sheet.SetFooter(footer);
        } else {
            // Without pageMargins the sheet has the workbook formats' margins (3/4 inch at the
            // sides, 1 inch above and below), as the binary format's sheets without records.
            sheet.SetMargins({72, 96, 72, 96});
        }
        // Pages run down, then across unless the page set-up says over, then down.
        sheet.SetPagesDownFirst(!(ws->get_pageSetup() && ws->get_pageSetup()->get_pageOrder().has() &&
                                  ws->get_pageSetup()->get_pageOrder().value == kOverThenDown));
        if (auto* setup = ws->get_pageSetup()) {
            if (setup->get_orientation().has() && setup->get_orientation().value >= kPortrait)
                sheet.SetOrientation(setup->get_orientation().value == kLandscape ? 2 : 1);
            // A page set-up that names no paper prints on Letter, the attribute's default; paper
            // 0 names none (writers leave the printer's), so the sheet keeps the workbook's paper,
            // as an .xls SETUP's 0 does.
            constexpr std::uint32_t kLetter = 1;
            const bool noPaper = setup->get_paperSize().has() && setup->get_paperSize().value == 0;
            if ((!setup->get_paperHeight().has() || !setup->get_paperWidth().has()) && !noPaper)
                sheet.SetPaperSize(int(std::min<std::uint32_t>(
                    setup->get_paperSize().has() ? setup->get_paperSize().value : kLetter, 255)));
            if (setup->get_firstPageNumber().has() && setup->get_useFirstPageNumber().value)
                sheet.SetFirstPageNumber(int(std::min<std::uint32_t>(setup->get_firstPageNumber().value, 32767)));
            // The scale or the page counts: the sheet's fitToPage prints by the counts (1 each
            // unless given), without it the counts are kept but the scale prints (writers give
            // fitToWidth and fitToHeight beside a scale that is in force); neither leaves the
            // sheet's way.
            auto scaling = sheet.GetScaling();
            auto* pr = ws->get_sheetPr() ? ws->get_sheetPr()->get_pageSetUpPr() : nullptr;
            const bool fit = pr && pr->get_fitToPage().has() && pr->get_fitToPage().value;
            if (fit || setup->get_fitToWidth().has() || setup->get_fitToHeight().has()) {
                const std::uint32_t absent = fit ? 1 : 0;
                scaling[3] = int(std::min<std::uint32_t>(setup->get_fitToWidth().has() ? setup->get_fitToWidth().value : absent, 32767));
                scaling[4] = int(std::min<std::uint32_t>(setup->get_fitToHeight().has() ? setup->get_fitToHeight().value : absent, 32767));
            }
            scaling[2] = setup->get_scale().has() ? int(std::clamp<std::uint32_t>(setup->get_scale().value, 10, 400)) : 100;
            if (fit)
                scaling[1] = 2;
            else if (setup->get_scale().has())
                scaling[1] = 1;
            sheet.SetScaling(scaling);
        }
        // The file's margins are the printed page's; the sheet keeps them as for a portrait page
        // and turns them with a landscape one (its top is the portrait page's left).
        if (sheet.GetOrientation() == 2) {
            const auto m = sheet.GetMargins();
            sheet.SetMargins({m[1], m[0], m[3], m[2]});
        }
        if (auto* hf = ws->get_headerFooter()) {
            // A band without font codes prints in the workbook's first font, as its writers
            // print it.
            const CSOOXMLRun::Font* first = r.fontList.empty() ? nullptr : &r.fontList.front();
            const LOGFONTW base = calcxls::HeaderFooterBaseFont(first ? std::u16string_view(first->face) : u"",
                                                                first ? first->points : 0);
            auto sections = [&base](const xmlbind::impl::A_string_element* e, CSHeaderFooterData data) {
                if (e)
                    calcxls::ParseHeaderFooter(e->get_value().value, data, base);
                return data;
            };
            CSHeaderFooterData header = sections(hf->get_oddHeader(), sheet.GetHeader());
            CSHeaderFooterData footer = sections(hf->get_oddFooter(), sheet.GetFooter());
            // scaleWithDoc="0": the bands print at their own size on a sheet printed scaled.
            const bool scales = !hf->get_scaleWithDoc().has() || hf->get_scaleWithDoc().value;
            header.scaleWithSheet = footer.scaleWithSheet = scales;
            sheet.SetHeader(header);
            sheet.SetFooter(footer);
        }
    }

    // Comments by cell with their runs; each note shape of the legacy drawing whose cell has a
    // comment (its ref text exactly) becomes the comment's note at the shape's anchor.
    void ReadComments(pkgzip::Part* sheetPart, CSDoc& sheet)
    {
        auto* rel = sheetPart ? FirstOfSuffix(sheetPart->relationships(), u"comments") : nullptr;
        auto* comments = rel ? static_cast<sml::C_CT_Comments*>(Load(rel->target_part(), msox::ids::sml::CT_Comments))
                             : nullptr;
        auto* list = comments ? comments->get_commentList() : nullptr;
        std::map<std::u16string, std::pair<CSCell*, std::vector<TextRun>>> byRef;
        for (std::uint32_t i = 0; list && i < list->comment_count(); ++i) {
            auto* comment = list->comment_at(i);
            int col = 0, row = 0;
            if (!comment->get_ref().has() || !ParseCellName(comment->get_ref().value, col, row) || col > 255 ||
                row > 65535)
                continue;
            CSCell* cell = sheet.GetOrCreateCell(WORD(row), BYTE(col));
            if (!cell)
                continue;
            std::vector<TextRun> runs = comment->get_text() ? ReadRichTextRuns(*comment->get_text()) : std::vector<TextRun>();
            std::u16string text;
            for (const TextRun& run : runs)
                text += run.text;
            auto data = std::make_unique<CSCommentData>(cell);
            data->SetText(text);
            cell->SetComment(std::move(data));
            byRef.emplace(comment->get_ref().value, std::make_pair(cell, std::move(runs)));
        }
        auto* vmlRel = byRef.empty() ? nullptr : FirstOfSuffix(sheetPart->relationships(), u"vmlDrawing");
        xmlbind::stream_ptr stream = vmlRel && vmlRel->target_part() ? vmlRel->target_part()->stream() : nullptr;
        STUB_sheet* stub = stream ? calcdraw::GetSheetStub(sheet) : nullptr;
        if (!stub)
            return;
        const auto bytes = stream->content();
        const qvo::ctx::c_ctx c = stub->Context();
        // A note without an anchor (as openpyxl writes them) gets the place the program gives a
        // new note, beside its cell, and is placed again when its cell's note is shown.
        auto besideCell = [&](int col, int row) {
            const double x = double(sheet.ColumnSpanWidth(std::min(col + 1, 255), 0, false)) + 20;
            const double y = std::max(0.0, double(sheet.RowSpanHeight(row, 0, false)) - 20);
            return qvo::DRect{x, y, x + 100, y + 100};
        };
        for (const LegacyNote& note : ReadLegacyNotes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()))) {
            if (note.row < 0 || note.col < 0 || note.col > 255 || note.row > 65535)
                continue;
            std::u16string ref;
            for (int n = note.col + 1; n > 0; n = (n - 1) / 26)
                ref.insert(ref.begin(), char16_t(u'A' + (n - 1) % 26));
            for (char ch : std::to_string(note.row + 1))
                ref += char16_t(ch);
            auto found = byRef.find(ref);
            if (found == byRef.end())
                continue;
            CSCell* cell = found->second.first;
            qvo::DRect rect = besideCell(note.col, note.row);
            if (note.anchored)
                rect = {double(sheet.ColumnSpanWidth(note.anchor[0], 0, false) + note.anchor[1]),
                        double(sheet.RowSpanHeight(note.anchor[2], 0, false) + note.anchor[3]),
                        double(sheet.ColumnSpanWidth(note.anchor[4], 0, false) + note.anchor[5]),
                        double(sheet.RowSpanHeight(note.anchor[6], 0, false) + note.anchor[7])};
            const std::u16string text = cell->GetComment()->GetText();
            qvo::TPtr<qvo::I_the_object> made = calcdraw::CreateCommentNote(*stub, c, rect, text.c_str());
            if (!made)
                continue;
            if (qvo::TPtr<qvo::zoo::text::I_text_item> item =
                    qvo::query<qvo::zoo::text::I_text_item>(made->find_decorator(c, u"text")))
                if (qvo::smart_pointer<qvo::arg::I_buff> rtf = RichTextOfRuns(c, found->second.second))
                    item->set_rich_text(c, rtf);
            cell->GetComment()->SetNote(calcdraw::CommentKeyOf(qvo::query<qvo::I_base_object>(made)));
            cell->GetComment()->SetReposition(!note.anchored);
            if (qvo::TPtr<qvo::I_properties> p = qvo::query<qvo::I_properties>(made))
                p->set_property(c, calcdraw::prop_cell_comment, qvo::c_variant::make<void*>(cell->GetComment()));
            byRef.erase(found);
        }
    }

    // An object of a class of this suite's registry, loaded from its storage (which the item
    // copies) and started as an object of the sheet's drawing layer. The ProgID must name a
    // registered class and the storage must be of that class: nothing else is started.
    static bool StartEmbeddedObject(CSDoc& sheet, const std::u16string& progId, IStorage* storage, const CRect& rect)
    {
        CLSID clsid{}, stored{};
        if (progId.empty() || FAILED(CLSIDFromProgID(progId.c_str(), &clsid)) ||
            FAILED(ReadClassStg(storage, &stored)) || stored != clsid)
            return false;
        STUB_sheet* stub = calcdraw::GetSheetStub(sheet);
        if (!stub)
            return false;
        const qvo::ctx::c_ctx c = stub->Context();
        qvo::zoo::ole::I_client_item* item = calcdraw::CreateWorkbookClientItem(c);
        if (!item->create_stored_item_link(clsid, storage) || !item->com_object()) {
            calcdraw::DiscardWorkbookClientItem(c, item);
            return false;
        }
        item->init(c);
        const qvo::DRect at{double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
        if (!calcdraw::CreateItemObject(*stub, at, item)) {
            calcdraw::DiscardWorkbookClientItem(c, item);
            return false;
        }
        return true;
    }

    // The embedded objects, where their legacy shapes' anchors put them: one of this suite's
    // classes starts; any other keeps its storage as it came (no foreign server runs here, so
    // the object shows its frame).
    void ReadEmbeddedObjects(sml::C_CT_Worksheet* ws, CSDoc& sheet, int n, pkgzip::Part* sheetPart)
    {
        auto* objects = ws->get_oleObjects();
        if (!objects || !sheetPart)
            return;
        // The legacy drawing's shapes, whose client data anchor the objects, in a scope of
        // their own that frees them when the objects are placed.
        dgxio::ScopeRef vmlScope;
        dgxio::DrawingPart* vml = nullptr;
        // Its part too, whose relationships name the shapes' pictures.
        pkgzip::Part* vmlPart = nullptr;
        if (auto* legacy = ws->get_legacyDrawing(); legacy && legacy->get_id().has())
            if (auto* rel = sheetPart->relationships().by_id(legacy->get_id().value);
                rel && rel->mode() == pkgzip::target_mode::internal && rel->target_part()) {
                vmlPart = rel->target_part();
                vmlScope = dgxio::create_scope(nullptr, r.io, dgxio::ImagesRef());
                vml = vmlScope ? vmlScope->factory()->create_drawing_part(vmlScope.get(), rel->target_part()) : nullptr;
                if (vml)
                    dgxio::read_vml_part(*vml);
            }
        for (std::uint32_t i = 0; i < objects->oleObject_count(); ++i) {
            auto* entry = objects->oleObject_at(i);
            if (!entry->get_id().has())
                continue;
            auto* rel = sheetPart->relationships().by_id(entry->get_id().value);
            if (!rel || rel->mode() != pkgzip::target_mode::internal || !rel->target_part())
                continue;
            xmlbind::stream_ptr stream = rel->target_part()->stream();
            if (!stream || stream->size() == 0)
                continue;
            IStorage* storage = nullptr;
            ILockBytes* lock = nullptr;
            if (!StringToStorage(stream->content(), lock, storage))
                continue;
            CRect rect(0, 0, 96, 96);
            int anchor[8];
            if (entry->get_shapeId().has() &&
                ParseLegacyAnchor(LegacyAnchorText(vml, entry->get_shapeId().value), anchor))
                rect = CRect(int(sheet.ColumnSpanWidth(anchor[0], 0, false)) + anchor[1],
                             int(sheet.RowSpanHeight(anchor[2], 0, false)) + anchor[3],
                             int(sheet.ColumnSpanWidth(anchor[4], 0, false)) + anchor[5],
                             int(sheet.RowSpanHeight(anchor[6], 0, false)) + anchor[7]);
            if (StartEmbeddedObject(sheet, entry->get_progId().has() ? entry->get_progId().value : std::u16string(),
                                    storage, rect)) {
                storage->Release();
                lock->Release();
                continue;
            }
            auto* item = new CSCntrItem(BYTE(n));
            item->PlaceAtRect(&sheet, rect);
            // No server draws it here: it shows the picture its file keeps of it (the object's
            // own, else its legacy shape's).
            auto picturePart = [](pkgzip::Part* from, const std::u16string& id) -> pkgzip::Part* {
                pkgzip::Relationship* link = from && !id.empty() ? from->relationships().by_id(id) : nullptr;
                return link && link->mode() == pkgzip::target_mode::internal ? link->target_part() : nullptr;
            };
            HENHMETAFILE preview = nullptr;
            if (auto* properties = entry->get_objectPr(); properties && properties->get_id().has())
                preview = EnhMetaFileOfPart(picturePart(sheetPart, properties->get_id().value));
            if (!preview && entry->get_shapeId().has())
                preview = EnhMetaFileOfPart(
                    picturePart(vmlPart, LegacyImageRelId(vml, entry->get_shapeId().value)));
            item->SetPreview(preview);
            COLORREF frame = 0;
            double frameWidth = 0;
            if (entry->get_shapeId().has() && LegacyFrame(vml, entry->get_shapeId().value, frame, frameWidth))
                item->SetFrame(frame, frameWidth);
            auto* holder = new CQVOleRectItem(r.workbook, item);
            holder->m_lpLockBytes = lock;
            holder->m_lpStorage = storage;
        }
    }

    // A print area ("Sheet1!$A$1:$D$50", areas apart by commas; whole columns "$A:$D" or rows
    // "$1:$50" too) becomes the sheet's print ranges, which the pages come from.
    void ReadPrintArea(std::u16string_view text, int n)
    {
        CSDoc* sheet = r.workbook->PeekSheet(n);
        if (!sheet)
            return;
        auto corner = [](std::u16string_view s, bool end, int& col, int& row) {
            if (ParseCellName(s, col, row))
                return col <= 255 && row <= 65535;
            std::u16string plain;
            for (char16_t c : s)
                if (c != u'$')
                    plain += c;
            if (plain.empty() || plain.size() > 7)
                return false;
            int v = 0;
            const bool letters = plain[0] > u'9';
            for (char16_t c : plain) {
                const int digit = letters ? ((c | 0x20) >= u'a' && (c | 0x20) <= u'z' ? (c | 0x20) - u'a' + 1 : -1)
                                          : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
                if (digit < 0)
                    return false;
                v = v * (letters ? 26 : 10) + digit;
            }
            if (v < 1 || v > (letters ? 256 : 65536))
                return false;
            col = letters ? v - 1 : (end ? 255 : 0);
            row = letters ? (end ? 65535 : 0) : v - 1;
            return true;
        };
        CSRangeNode list;
        bool any = false;
        size_t start = 0;
        bool quoted = false;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] == u'\'')
                quoted = !quoted;
            if (i < text.size() && (quoted || text[i] != u','))
                continue;
            std::u16string_view piece = text.substr(start, i - start);
            start = i + 1;
            if (const size_t bang = piece.rfind(u'!'); bang != std::u16string_view::npos)
                piece.remove_prefix(bang + 1);
            const size_t colon = piece.find(u':');
            int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
            if (colon == std::u16string_view::npos ? !corner(piece, false, c1, r1) || !ParseCellName(piece, c2, r2)
                                                   : !corner(piece.substr(0, colon), false, c1, r1) ||
                                                         !corner(piece.substr(colon + 1), true, c2, r2))
                continue;
            const CSRange area{std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
            if (any)
                list.Append(sheet, area);
            else
                list = CSRangeNode(sheet, area);
            any = true;
        }
        if (any)
            sheet->SetPrintRangesFromList(list);
    }

    // The worksheet part, its rows read into the sheet a batch at a time as the part is parsed
    // (so that their parsed nodes and data objects never all exist at once); null when there is
    // no part to read. The sheet's session stays open for ImportSheet.
    sml::C_CT_Worksheet* LoadSheet(pkgzip::Part* part, SheetRead& read, int n)
    {
        if (!read.sheet) {
            xmlbind::stream_ptr stream = part->stream();
            if (!stream && r.package && r.package->refused_too_large()) {
                r.error = r.package->error();
                r.tooLarge = true;
            }
            return stream ? static_cast<sml::C_CT_Worksheet*>(Load(part, msox::ids::sml::CT_Worksheet)) : nullptr;
        }
        // Inflated as it is parsed: the part's text never exists whole.
        std::unique_ptr<xmlbind::Source> source = part->source();
        if (!source) {
            if (r.package && r.package->refused_too_large()) {
                r.error = r.package->error();
                r.tooLarge = true;
            }
            return nullptr;
        }
        auto* ws = static_cast<sml::C_CT_Worksheet*>(r.io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet));
        if (!ws)
            return nullptr;
        xmlbind::sax::batches rows;
        rows.local = u"sheetData";
        rows.type_id = msox::ids::sml::CT_SheetData;
        rows.size = CSOOXMLContext::kRowsABatch;
        rows.begin = [&](xmlbind::impl::A_CT_base* head) {
            BeginSheet(static_cast<sml::C_CT_Worksheet*>(head), read, n);
            return true;
        };
        rows.scope = [this] { return msox::create_ioscope_like(r.io); };
        rows.take = [&](xmlbind::impl::A_CT_base* batch) {
            ReadRows(static_cast<sml::C_CT_SheetData*>(batch), read);
            return true;
        };
        xmlbind::impl::IOCONTEXT ctx;
        // A part that does not parse keeps the rows read before the damage; the open says which
        // part and why.
        if (!xmlbind::sax::load_element_here(r.io, &ctx, *source, ws, rows)) {
            // A part found too large while it was inflated fails the open as one refused at once.
            if (source->failed() && r.package && r.package->refused_too_large()) {
                r.error = r.package->error();
                r.tooLarge = true;
                return ws;
            }
            // The package's reason names the part itself.
            r.partsNotRead.push_back(source->failed() ? source->why()
                                                      : qvwin::ToUtf8(part->name().str()) + ": " + xmlbind::sax::last_error());
        }
        return ws;
    }

    void ImportSheet(sml::C_CT_Worksheet* ws, int n, pkgzip::Part* sheetPart, SheetRead& read)
    {
        CSDoc* sheet = read.sheet;
        if (!sheet)
            return;
        BeginSheet(ws, read, n);
        ReadRows(ws->get_sheetData(), read);
        r.rowsLeftOut += read.past;
        ReadHyperlinks(ws, *sheet, sheetPart);
        EndSheetSession(read);
        ReadMerges(ws, *sheet);
        ReadAutoFilter(ws, *sheet);
        ReadConditionalFormats(ws, *sheet);
        ReadDataValidations(ws, *sheet);
        ReadPage(ws, *sheet);
        ReadPageBreaks(ws, *sheet);
        objectsLater.push_back({ws, sheet, n, sheetPart});
        if (IsProtected(ws))
            protectedSheets.push_back(n);
    }

    // A sheet's drawings, comments and embedded objects, read once every sheet's cells are and
    // their formulas calculated: a chart binds its series to cells, often of a later (hidden)
    // sheet, and read before them it showed those cells empty.
    struct SheetObjects {
        sml::C_CT_Worksheet* ws;
        CSDoc* sheet;
        int n;
        pkgzip::Part* part;
    };
    std::vector<SheetObjects> objectsLater = {};
    void ReadSheetObjects()
    {
        for (const SheetObjects& o : objectsLater) {
            if (o.part)
                ReadSheetDrawing(r, *o.ws, *o.sheet, *o.part);
            ReadComments(o.part, *o.sheet);
            ReadEmbeddedObjects(o.ws, *o.sheet, o.n, o.part);
        }
        objectsLater.clear();
    }

    // A chart sheet's part is no worksheet: its drawing (the chart) is read with the sheets'
    // objects, through a worksheet that names only that drawing.
    std::vector<CSDoc*> chartSheets = {};
    void ReadChartSheet(pkgzip::Part* part, int n)
    {
        CSDoc* sheet = r.workbook->GetSheet(n);
        auto* cs = sheet ? static_cast<sml::C_CT_Chartsheet*>(Load(part, msox::ids::sml::CT_Chartsheet)) : nullptr;
        if (auto* views = cs ? cs->get_sheetViews() : nullptr; views && views->sheetView_count() > 0)
            if (views->sheetView_at(0)->get_tabSelected().value && sheet->IsShown())
                r.workbook->SetActiveSheet(n);
        auto* drawing = cs ? cs->get_drawing() : nullptr;
        if (!drawing || !drawing->get_id().has())
            return;
        auto* ws = static_cast<sml::C_CT_Worksheet*>(r.io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet));
        if (!ws)
            return;
        ws->new_drawing()->set_id(drawing->get_id());
        // Its page is printed within its own margins, as a worksheet's.
        if (const auto* pm = cs->get_pageMargins()) {
            auto* own = ws->new_pageMargins();
            own->set_left(pm->get_left());
            own->set_right(pm->get_right());
            own->set_top(pm->get_top());
            own->set_bottom(pm->get_bottom());
            own->set_header(pm->get_header());
            own->set_footer(pm->get_footer());
        }
        ReadPage(ws, *sheet);
        objectsLater.push_back({ws, sheet, n, part});
        chartSheets.push_back(sheet);
    }

    // A sheet's print titles ("$A:$B,$3:$4", each sheet-qualified): the rows and columns every
    // page repeats, wherever they start; a frozen pane already read stays the screen's.
    void ReadPrintTitles(std::u16string_view text, int n)
    {
        CSDoc* sheet = r.workbook->PeekSheet(n);
        if (!sheet)
            return;
        std::optional<std::pair<int, int>> columns, rows;
        auto number = [](std::u16string_view s, bool letters, int& out) {
            out = 0;
            if (s.empty() || s.size() > (letters ? 3u : 7u))
                return false;
            for (char16_t c : s) {
                const int digit = letters ? (c >= u'A' && c <= u'Z' ? c - u'A' + 1 : c >= u'a' && c <= u'z' ? c - u'a' + 1 : -1)
                                          : (c >= u'0' && c <= u'9' ? c - u'0' : -1);
                if (digit < 0)
                    return false;
                out = out * (letters ? 26 : 10) + digit;
            }
            return out > 0;
        };
        size_t start = 0;
        bool quoted = false;
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text[i] == u'\'')
                quoted = !quoted;
            if (i < text.size() && (quoted || text[i] != u','))
                continue;
            std::u16string_view piece = text.substr(start, i - start);
            start = i + 1;
            if (const size_t bang = piece.rfind(u'!'); bang != std::u16string_view::npos)
                piece.remove_prefix(bang + 1);
            std::u16string plain;
            for (char16_t c : piece)
                if (c != u'$')
                    plain += c;
            const size_t colon = plain.find(u':');
            if (colon == std::u16string::npos)
                continue;
            const std::u16string_view a = std::u16string_view(plain).substr(0, colon), b = std::u16string_view(plain).substr(colon + 1);
            int first = 0, last = 0;
            if (number(a, false, first) && number(b, false, last) && first <= 65536 && last <= 65536)
                rows = std::pair(first - 1, last - 1);
            else if (number(a, true, first) && number(b, true, last) && first <= 256 && last <= 256)
                columns = std::pair(first - 1, last - 1);
        }
        if (columns || rows)
            sheet->SetPrintTitles(columns, rows);
    }

    HRESULT Run(std::u16string_view path)
    {
        r.package = pkgzip::zip_package(path);
        if (!r.package || !r.package->is_open() || r.package->parts().empty()) {
            r.error = r.package ? r.package->error() : "no package";
            if (r.error.empty())
                r.error = "the file is no package";
            return E_FAIL;
        }
        // The Strict form's names arrive as the transitional ones (the package and the XML
        // reader map them).
        auto* rel = FirstOfSuffix(r.package->relationships(), u"officeDocument");
        if (!rel || !rel->target_part()) {
            r.error = "the package holds no workbook";
            return E_FAIL;
        }
        r.workbookPart = rel->target_part();
        if (HDC dc = GetDC(nullptr)) {
            r.dpi = GetDeviceCaps(dc, LOGPIXELSY);
            ReleaseDC(nullptr, dc);
        }
        if (r.dpi <= 0)
            r.dpi = 96;
        r.digitWidth = MeasureExactDigitWidth(r.dpi);
        auto* book = static_cast<sml::C_CT_Workbook*>(Load(r.workbookPart, msox::ids::sml::CT_Workbook));
        if (r.tooLarge)
            return E_FAIL;
        auto* sheets = book ? book->get_sheets() : nullptr;
        if (!sheets || sheets->sheet_count() == 0)
            return S_OK;
        date1904 = book->get_workbookPr() && book->get_workbookPr()->get_date1904().value;
        // Serials stay as stored: the workbook counts them in the file's date system.
        r.workbook->SetDate1904(date1904);
        // A workbook holds 255 sheets: the first ones are read and the caller says so.
        const int count = int(std::min<std::uint32_t>(sheets->sheet_count(), CSWorkbook::kMaxSheets));
        r.sheetsLeftOut = sheets->sheet_count() > std::uint32_t(count);
        r.workbook->InitSheets(count);
        for (int i = 0; i < count; ++i) {
            auto* entry = sheets->sheet_at(std::uint32_t(i));
            if (!r.workbook->PeekSheet(i))
                r.workbook->CreateSheetAt(i);
            if (entry->get_name().has()) {
                const std::u16string name = NormalizeSheetName(entry->get_name().value);
                // A name the workbook refuses (taken, too long) leaves the default name.
                if (CCSheet::IsValidSheetName(name) && r.workbook->FindSheetByName(name) < 0)
                    r.workbook->RenameSheet(i, name);
            }
            r.workbook->GetSheet(i)->SetShown(!(entry->get_state().has() && entry->get_state().value >= 2));
        }
        if (auto* names = book->get_definedNames()) {
            // The definition that holds for each name, as the names are defined after the
            // cells: the workbook's own, else the first sheet's. The sheets are named first, for
            // the references to find them.
            std::map<std::u16string, bool> taken;
            for (int pass = 0; pass < 2; ++pass)
                for (std::uint32_t i = 0; i < names->definedName_count(); ++i) {
                    auto* name = names->definedName_at(i);
                    if (!name->get_name().has() || name->get_localSheetId().has() != (pass == 1))
                        continue;
                    // A name the workbook takes names cell areas (an OFFSET(...) or a constant
                    // is dropped as the names are defined).
                    const std::u16string text = TranslateFormula(name->get_text().value, true);
                    taken.emplace(Upper(name->get_name().value),
                                  name->get_function().value || name->get_vbProcedure().value ||
                                      (!text.empty() && r.workbook->IsNameReference(text)));
                }
            for (const auto& [name, isTaken] : taken)
                if (!isTaken)
                    untakenNames.push_back(name);
        }
        styles = static_cast<sml::C_CT_Stylesheet*>(LoadByType(u"styles", msox::ids::sml::CT_Stylesheet));
        theme = static_cast<dml::C_CT_OfficeStyleSheet*>(LoadByType(u"theme", msox::ids::dml::CT_OfficeStyleSheet));
        if (r.tooLarge || !ReadSharedTexts())
            return E_FAIL;
        ReadFonts();
        // Column widths count the widest digit of the styles' first font.
        if (!r.fontList.empty() && !r.fontList[0].face.empty())
            r.digitWidth = MeasureExactDigitWidth(r.dpi, r.fontList[0].face, r.fontList[0].points > 0 ? r.fontList[0].points : 11);
        ReadCellFormats();
        // The sheets queue nothing while they fill: every formula is calculated once when all
        // the sheets and names are in, in dependency order across the sheets.
        CCLoad load;
        for (int i = 0; i < count; ++i)
            if (CSDoc* sheet = r.workbook->PeekSheet(i))
                load.Add(*sheet);
        for (int i = 0; i < count; ++i) {
            auto* entry = sheets->sheet_at(std::uint32_t(i));
            if (!entry->get_id().has())
                continue;
            auto* sheetRel = r.workbookPart->relationships().by_id(entry->get_id().value);
            if (!sheetRel || sheetRel->mode() != pkgzip::target_mode::internal || !sheetRel->target_part())
                continue;
            if (HasTypeSuffix(sheetRel->type(), u"chartsheet")) {
                ReadChartSheet(sheetRel->target_part(), i);
                continue;
            }
            SheetRead read;
            read.sheet = r.workbook->GetSheet(i);
            try {
                auto* ws = LoadSheet(sheetRel->target_part(), read, i);
                if (r.tooLarge) {
                    EndSheetSession(read);
                    return E_FAIL;
                }
                if (ws)
                    ImportSheet(ws, i, sheetRel->target_part(), read);
                EndSheetSession(read);
                if (!read.wrapRows.empty())
                    wrapFits.emplace_back(read.sheet, std::move(read.wrapRows));
            } catch (...) {
                EndSheetSession(read);
                throw;
            }
            r.ResetSheetState();
            // The sheet's XML is read: its bytes need not wait for the other sheets' (parts of
            // several hundred MB each added up).
            sheetRel->target_part()->drop_read_bytes();
        }
        // Names after the sheets, so that their references find the sheets they name.
        if (auto* names = book->get_definedNames()) {
            std::vector<const sml::C_CT_DefinedName*> local;
            std::set<std::u16string> global;
            for (std::uint32_t i = 0; i < names->definedName_count(); ++i) {
                auto* name = names->definedName_at(i);
                if (name->get_function().value || name->get_vbProcedure().value || !name->get_name().has())
                    continue;
                if (name->get_name().value == u"_xlnm.Print_Area") {
                    if (name->get_localSheetId().has() && name->get_localSheetId().value < std::uint32_t(count))
                        ReadPrintArea(name->get_text().value, int(name->get_localSheetId().value));
                    continue;
                }
                if (name->get_name().value == u"_xlnm.Print_Titles") {
                    if (name->get_localSheetId().has() && name->get_localSheetId().value < std::uint32_t(count))
                        ReadPrintTitles(name->get_text().value, int(name->get_localSheetId().value));
                    continue;
                }
                // The workbook's names have one scope: a name of the workbook goes before a
                // sheet's own name of the same spelling, which fills in only where the workbook
                // has none.
                if (name->get_localSheetId().has()) {
                    local.push_back(name);
                    continue;
                }
                global.insert(name->get_name().value);
                const std::u16string text = TranslateFormula(name->get_text().value, true);
                if (!text.empty())
                    r.workbook->AddNameForReference(name->get_name().value, text);
            }
            for (auto* name : local) {
                if (!global.insert(name->get_name().value).second)
                    continue;
                const std::u16string text = TranslateFormula(name->get_text().value, true);
                if (!text.empty())
                    r.workbook->AddNameForReference(name->get_name().value, text);
            }
        }
        load.Finish();
        // Objects once the formulas are calculated: a chart bound to cells of formulas takes
        // their values as it is read (read before, such a series showed empty).
        ReadSheetObjects();
        // A chart sheet shows its first object, the chart its drawing gave; a drawing without
        // one leaves a worksheet of what it holds.
        for (CSDoc* sheet : chartSheets)
            if (STUB_sheet* stub = calcdraw::GetSheetStub(*sheet);
                stub && stub->count() > 0 &&
                calcdraw::GetObjectKind(stub->Objects().at(0), stub->Context()) == calcdraw::kind_chart) {
                sheet->SetChartSheet(true);
                // The drawing's extent is the chart's size, which it prints in.
                if (const qvo::TPtr<qvo::I_anchor> anchor = qvo::query<qvo::I_anchor>(stub->Objects().at(0))) {
                    const qvo::DRect r = anchor->get_rect(stub->Context());
                    sheet->SetChartPageSize(r.x1 - r.x0, r.y1 - r.y0);
                }
            }
        for (auto& [sheet, rows] : wrapFits)
            sheet->GrowRowsToWrappedText(rows);
        // Protection last: everything above writes into the sheets.
        for (int i : protectedSheets)
            if (CSDoc* sheet = r.workbook->PeekSheet(i))
                sheet->Protect(u"");
        if (r.workbook->GetActiveSheet() && !r.workbook->GetActiveSheet()->IsShown())
            for (int i = 0; i < count; ++i)
                if (r.workbook->GetSheet(i)->IsShown()) {
                    r.workbook->SetActiveSheet(i);
                    break;
                }
        return S_OK;
    }
};

} // namespace

HRESULT CSOOXMLContext::ImportWorkbook(std::u16string_view path)
{
    m->error.clear();
    Reader reader{*m};
    HRESULT hr = E_FAIL;
    try {
        hr = reader.Run(path);
        // Parts read whole despite a wrong checksum are damaged too, though nothing of them was
        // left out: a sheet read as it streams, whose checksum fails at its end, kept every row.
        if (SUCCEEDED(hr) && m->package)
            for (const std::string& why : m->package->damaged()) {
                std::erase(m->partsNotRead, why);
                if (std::find(m->damaged.begin(), m->damaged.end(), why) == m->damaged.end())
                    m->damaged.push_back(why);
            }
    } catch (CException* e) {
        e->Delete();
        m->error = "the workbook could not be read";
        hr = E_FAIL;
    } catch (const std::exception&) {
        m->error = "the workbook could not be read";
        hr = E_FAIL;
    }
    m->digitWidth = 0;
    return hr;
}
