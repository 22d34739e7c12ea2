/*
 * Keeps fonts in numbered slots, and text styles as formats per outline level that name those
 * fonts by index. The table pairs a map by name with a vector of slots; both grow together and
 * single slots are not removed, so an index holds until the table is cleared. A style is filled
 * from its text type and then changed level by level, and the merged getters lay the levels over
 * each other from 0 upwards. Of the level setters only the character merge writes an undo record,
 * which Undo and Redo must read in the order it was written.
 */
#include "apps/qvshow/text/TextStyle.h"
#include "apps/qvshow/ui/PresentationUtils.h"

#include "apps/qvshow/doc/PDoc.h"
#include "platform/richedit/public/RichEdit.h"

#include <algorithm>
#include <cstring>

// ---- font entries ----

bool CPFontEntry::Read(std::span<const BYTE> block, CPFontEntry& out, size_t& used)
{
    if (block.size() < 74)
        return false;
    const bool extra = block[68] != 0;
    const size_t n = size_t(block[70] | block[71] << 8);
    // With extra data the 16-bit count, low byte first, sets the length: a count of 10 gives 73 +
    // 10 = 83 bytes. Without it the count is ignored and the entry takes 74.
    const size_t length = extra ? 73 + n : 74;
    if (length < 72 || length > block.size())
        return false;
    CPFontEntry e;
    // The name ends at its first zero unit or after 31, so it fits szFaceName with room for the
    // terminator.
    for (size_t i = 0; i < 31; ++i) {
        char16_t c = char16_t(block[2 * i] | block[2 * i + 1] << 8);
        if (c == 0)
            break;
        e.face.push_back(c);
    }
    e.charset = block[64];
    e.pitchAndFamily = block[67];
    // The raw bytes are kept whole, extra data included, so that PackEntries returns the entry as
    // it was read.
    e.bytes.assign(block.begin(), block.begin() + std::ptrdiff_t(length));
    out = std::move(e);
    used = length;
    return true;
}

CPFontEntry CPFontEntry::Make(std::u16string_view face, BYTE charset, BYTE pitchAndFamily)
{
    CPFontEntry e;
    e.face.assign(face.substr(0, 31));
    e.charset = charset;
    e.pitchAndFamily = pitchAndFamily;
    // Same layout as Read expects: two bytes a unit, low byte first, so U+2022 is stored as 22 20.
    // Byte 68 stays 0, which marks an entry without extra data and makes Read take exactly these
    // 74 bytes.
    e.bytes.assign(74, 0);
    for (size_t i = 0; i < e.face.size(); ++i) {
        e.bytes[2 * i] = BYTE(e.face[i]);
        e.bytes[2 * i + 1] = BYTE(e.face[i] >> 8);
    }
    e.bytes[64] = charset;
    e.bytes[67] = pitchAndFamily;
    return e;
}

// ---- font table ----

CPFontTable::~CPFontTable() = default;

bool CPFontTable::NameLess::operator()(const std::u16string& a, const std::u16string& b) const
{
    return qvshow::util::WideStringLess(a, b);
}

int CPFontTable::FindOrAddFont(std::u16string_view face, BYTE charset, BYTE pitchAndFamily)
{
    CPFontEntry e = CPFontEntry::Make(face, charset, pitchAndFamily);
    // Only the name decides a match: a known face keeps the charset and pitch it was first added
    // with, whatever this call passes.
    auto it = m_index.find(e.face);
    int index;
    if (it != m_index.end()) {
        index = it->second;
    } else {
        // The index is taken before the push, while the size is still the new slot's position, and
        // the map copies the name before the entry is moved away.
        index = int(m_slots.size());
        m_index.emplace(e.face, index);
        m_slots.push_back({std::move(e), 0});
    }
    ++m_slots[size_t(index)].uses;
    return index;
}

int CPFontTable::FindOrAddFont(const CHARFORMAT2W& cf)
{
    std::u16string_view face(cf.szFaceName);
    // A face field without a terminator gives npos here, which the minimum cuts to 31 units.
    return FindOrAddFont(face.substr(0, std::min<size_t>(face.find(u'\0'), 31)), cf.bCharSet, cf.bPitchAndFamily);
}

bool CPFontTable::GetFontFace(int index, CHARFORMAT2W& cf)
{
    // The bits are added to the mask, so whatever else the caller has set in cf stays valid.
    cf.dwMask |= CFM_FACE | CFM_CHARSET;
    std::memset(cf.szFaceName, 0, sizeof cf.szFaceName);
    // An index of -1, as a style made without a font table holds, ends here too; the pitch in cf
    // is then left alone.
    if (index < 0 || index >= int(m_slots.size())) {
        const std::u16string_view arial = u"Arial";
        std::copy(arial.begin(), arial.end(), cf.szFaceName);
        cf.bCharSet = 0;
        return false;
    }
    Slot& s = m_slots[size_t(index)];
    std::copy(s.entry.face.begin(), s.entry.face.end(), cf.szFaceName);
    cf.bCharSet = s.entry.charset;
    cf.bPitchAndFamily = s.entry.pitchAndFamily;
    // Looking a font up counts as a use as well, which is why this getter is not const.
    ++s.uses;
    return true;
}

bool CPFontTable::GetFontFormat(int index, CHARFORMAT2W& cf)
{
    std::memset(static_cast<void*>(&cf), 0, sizeof cf);
    cf.cbSize = sizeof(CHARFORMAT2W);
    return GetFontFace(index, cf);
}

int CPFontTable::UseCount(int index) const
{
    return index >= 0 && index < int(m_slots.size()) ? m_slots[size_t(index)].uses : 0;
}

void CPFontTable::AddEntry(const CPFontEntry& entry)
{
    auto it = m_index.find(entry.face);
    if (it != m_index.end() && it->second != -1)
        return;
    m_index[entry.face] = int(m_slots.size());
    // Unlike FindOrAddFont this counts no use. A skipped duplicate takes no index either: of the
    // names A, A, B the last gets 1.
    m_slots.push_back({entry, 0});
}

void CPFontTable::Clear()
{
    m_index.clear();
    m_slots.clear();
}

std::vector<BYTE> CPFontTable::PackEntries() const
{
    std::vector<BYTE> out;
    for (const Slot& s : m_slots)
        out.insert(out.end(), s.entry.bytes.begin(), s.entry.bytes.end());
    return out;
}

bool CPFontTable::AddEntries(std::span<const BYTE> block, int count)
{
    if (count < 0)
        return false;
    // Everything is parsed before anything is added, so a bad entry late in the block leaves the
    // table unchanged.
    std::vector<CPFontEntry> entries;
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        CPFontEntry e;
        size_t used = 0;
        if (!CPFontEntry::Read(block.subspan(at), e, used))
            return false;
        entries.push_back(std::move(e));
        at += used;
    }
    for (const CPFontEntry& e : entries)
        AddEntry(e);
    return true;
}

// ---- text style ----

CPTextStyle* CPTextStyle::Create(CPDoc* doc, CCmdTarget* owner, int textType, CPFontTable* fonts)
{
    auto* style = new CPTextStyle;
    style->m_doc = doc;
    style->m_owner = owner;
    style->m_fonts = fonts;
    // On failure the release drops the only reference to the new object; on success that reference
    // passes to the caller.
    if (!style->Init(textType)) {
        style->ExternalRelease();
        return nullptr;
    }
    return style;
}

CPTextStyle::~CPTextStyle() = default;

bool CPTextStyle::Init(int textType)
{
    // Old levels go first, so a second Init does not mix two types. A type without a case leaves
    // no levels at all, and the getters then return false.
    m_levels.clear();
    const int arial = m_fonts ? m_fonts->FindOrAddFont(u"Arial") : -1;
    // Level 0 of types 0, 1 and 4 uses these full formats as the base that deeper levels are
    // merged over; a deeper level masks in only what it changes.
    auto fullChar = [&](int size) {
        CPCharFormat f;
        f.mask = 0xEF00;
        f.styleMask = kStyleShown;
        f.font = SHORT(arial);
        f.ansiFont = SHORT(arial);
        f.eastAsianFont = -1;
        f.symbolFont = -1;
        f.color = 0x01000000;
        f.size = WORD(size);
        return f;
    };
    auto fullPara = [&] {
        CPParaFormat f;
        f.mask = 0x7FFFF;
        f.bulletChar = 0x2022;
        f.bulletFont = SHORT(arial);
        f.bulletSize = 100;
        f.bulletColor = 0xFF000000;
        f.lineSpacing = 100;
        f.defaultTab = 576;
        f.wordWrap = 1;
        return f;
    };
    auto sizeOnly = [](int size) {
        CPCharFormat f;
        f.mask = kCharSize;
        f.size = WORD(size);
        return f;
    };
    switch (textType) {
    case 0: {
        CPParaFormat p = fullPara();
        p.alignment = 1;
        m_levels[0] = {fullChar(44), p};
        break;
    }
    case 1: {
        CPParaFormat p = fullPara();
        p.bulletFlags = 1;
        // A share of the line in percent, not a distance: 20 at 32 points gives 0.2 * 32 * 1.2 *
        // 20, about 154 twips.
        p.spaceBefore = 20;
        p.leftMargin = 216;
        m_levels[0] = {fullChar(32), p};
        const int sizes[4] = {28, 24, 20, 0};
        const SHORT margins[4][2] = {{468, 288}, {720, 576}, {1008, 864}, {1296, 1152}};
        for (int l = 1; l <= 4; ++l) {
            Level lv;
            // Level 4 has size 0 in the table and so sets none of its own; merged, it shows level
            // 3's 20 points.
            if (sizes[l - 1])
                lv.cf = sizeOnly(sizes[l - 1]);
            lv.pf.mask = 0x0C05;
            lv.pf.depth = SHORT(l);
            lv.pf.bulletChar = 0x2022;
            lv.pf.leftMargin = margins[l - 1][0];
            lv.pf.indent = margins[l - 1][1];
            m_levels[l] = lv;
        }
        break;
    }
    case 4: {
        CPParaFormat p = fullPara();
        p.charWrap = 1;
        p.overflow = 1;
        m_levels[0] = {fullChar(18), p};
        for (int l = 1; l <= 4; ++l) {
            Level lv;
            lv.pf.mask = 0x0C00;
            // Each level steps in by 288, so level 3 stands at 864.
            lv.pf.leftMargin = lv.pf.indent = SHORT(288 * l);
            m_levels[l] = lv;
        }
        break;
    }
    case 5:
        for (int l = 0; l <= 4; ++l) {
            Level lv;
            lv.pf.mask = 0x0442;
            lv.pf.alignment = 1;
            lv.pf.leftMargin = SHORT(288 * l);
            m_levels[l] = lv;
        }
        break;
    case 6:
        m_levels[0] = Level{};
        break;
    case 7:
    case 8: {
        const int sizes7[5] = {28, 24, 20, 18, 18};
        const int sizes8[5] = {24, 20, 18, 16, 16};
        for (int l = 0; l <= 4; ++l) {
            Level lv;
            lv.cf = sizeOnly(textType == 7 ? sizes7[l] : sizes8[l]);
            if (textType == 8) {
                lv.pf.mask = 0x40;
                lv.pf.alignment = 1;
            }
            m_levels[l] = lv;
        }
        break;
    }
    default:
        break;
    }
    m_textType = textType;
    return true;
}

bool CPTextStyle::SetLevelCharFormat(int level, const CPCharFormat& f)
{
    // Replaces the format whole and creates the level when it is absent, with its paragraph half
    // at the defaults.
    m_levels[level].cf = f;
    return true;
}

bool CPTextStyle::SetLevelParaFormat(int level, const CPParaFormat& f)
{
    m_levels[level].pf.Copy(f);
    return true;
}

bool CPTextStyle::MergeLevelCharFormat(int level, const CPCharFormat& f)
{
    auto it = m_levels.find(level);
    CPCharFormat old;
    CPCharFormat now = f;
    // For a new level old stays a default format, and that is what the undo record holds as the
    // earlier state.
    if (it != m_levels.end()) {
        old = it->second.cf;
        now = MergeCharFormat(old, f);
    }
    m_levels[level].cf = now;
    // Without a document, or when it hands out no record, the change still stands but cannot be
    // undone. The record is level, old format, level, new format.
    if (CPUndoCommandData* r = m_doc ? m_doc->AddUndoCommand(this, 0, kUndoLevel, 1) : nullptr) {
        std::vector<BYTE> bytes;
        r->WriteInt(level);
        qvshow::records::Write(bytes, old);
        r->Write(bytes.data(), int(bytes.size()));
        r->WriteInt(level);
        bytes.clear();
        qvshow::records::Write(bytes, now);
        r->Write(bytes.data(), int(bytes.size()));
        r->End();
    }
    return true;
}

bool CPTextStyle::MergeLevelParaFormat(int level, const CPParaFormat& f)
{
    auto it = m_levels.find(level);
    if (it == m_levels.end())
        m_levels[level].pf.Copy(f);
    else
        it->second.pf = MergeParaFormat(it->second.pf, f);
    return true;
}

bool CPTextStyle::GetLevelCharFormat(int level, CPCharFormat& out) const
{
    auto it = m_levels.find(level);
    if (it == m_levels.end()) {
        out.mask = 0;
        return false;
    }
    out = it->second.cf;
    return true;
}

bool CPTextStyle::GetLevelParaFormat(int level, CPParaFormat& out) const
{
    auto it = m_levels.find(level);
    if (it == m_levels.end()) {
        out.mask = 0;
        return false;
    }
    out = it->second.pf;
    return true;
}

bool CPTextStyle::GetMergedCharFormat(int level, CPCharFormat& out) const
{
    out = CPCharFormat{};
    // Deeper levels go on last, so theirs win where they set a field. A gap anywhere up to level
    // fails the call, and out may then hold a partial merge under its zero mask. A negative level
    // skips the loop and returns true with the default format.
    for (int i = 0; i <= level; ++i) {
        auto it = m_levels.find(i);
        if (it == m_levels.end()) {
            out.mask = 0;
            return false;
        }
        out = MergeCharFormat(out, it->second.cf);
    }
    return true;
}

bool CPTextStyle::GetMergedParaFormat(int level, CPParaFormat& out) const
{
    out = CPParaFormat{};
    for (int i = 0; i <= level; ++i) {
        auto it = m_levels.find(i);
        if (it == m_levels.end()) {
            out.mask = 0;
            return false;
        }
        out = MergeParaFormat(out, it->second.pf);
    }
    return true;
}

int CPTextStyle::FindLevelByIndent(int indent) const
{
    // The map runs in ascending order, so the lowest level wins when several share an indent.
    // Levels that do not set an indent are passed over; in type 1, an indent of 576 finds level 2.
    for (const auto& [level, lv] : m_levels)
        if ((lv.pf.mask & kParaIndent) && lv.pf.indent == indent)
            return level;
    return -1;
}

bool CPTextStyle::Undo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    // Records with another id are not this class's to apply and count as done.
    if (record->GetCommandId() != kUndoLevel)
        return true;
    BYTE bytes[qvshow::records::kChar];
    int level = record->ReadInt();
    // The first level and format in the record are the earlier state, so the second pair can stay
    // unread.
    record->Read(bytes, int(sizeof bytes));
    m_levels[level].cf = qvshow::records::ReadChar(bytes);
    return true;
}

bool CPTextStyle::Redo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    if (record->GetCommandId() != kUndoLevel)
        return true;
    BYTE bytes[qvshow::records::kChar];
    // The earlier state has to be read past to reach the new one, as the record is read in
    // sequence.
    record->ReadInt();
    record->Read(bytes, int(sizeof bytes));
    int level = record->ReadInt();
    record->Read(bytes, int(sizeof bytes));
    m_levels[level].cf = qvshow::records::ReadChar(bytes);
    return true;
}
