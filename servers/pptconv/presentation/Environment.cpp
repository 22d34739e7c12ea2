/*
 * Loads, writes and swaps with the host the fonts and default formats a presentation rests on.
 * Records reach Load, which fills the members, and Write emits them again inside one environment
 * container. HandOver copies the same members into CoTaskMem blocks for the host, while
 * TakeFromHost goes the other way but covers only the fonts and the master text style. Font order
 * matters throughout, because an entry is known by its position in the collection. The constructor
 * sets the default styles but no font, so SetDefaults or a load has to supply the fonts.
 */
#include "servers/pptconv/presentation/Environment.h"

#include "platform/com/ObjBase.h"
#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <cstdint>
#include <cstring>

namespace pptconv {

namespace {

constexpr WORD kRecKinsoku = 4040;
constexpr WORD kRecKinsokuAtom = 4050;
constexpr WORD kRecDefaultCharStyle = 4004;
constexpr WORD kRecDefaultParaStyle = 4005;
constexpr WORD kRecDefaultSpecInfo = 4009;

// Shared by the record atom and the host block, which both start with 64 bytes of little-endian
// UTF-16 name. The name stops at the first zero unit, so "Arial" takes five units and the rest is
// ignored. The 32nd unit is never read, so a name without a terminator is cut at 31.
FontEntry EntryFromName(const BYTE* name64, const BYTE* four)
{
    FontEntry e;
    for (size_t i = 0; i < 31; ++i) {
        char16_t ch = static_cast<char16_t>(name64[2 * i] | name64[2 * i + 1] << 8);
        if (!ch)
            break;
        e.faceName.push_back(ch);
    }
    e.charset = four[0];
    e.flags = four[1];
    e.fontType = four[2];
    e.pitchAndFamily = four[3];
    return e;
}

} // namespace

void CPPTFontCollection::Load(const CPPTBaseObj& container)
{
    if (!container.IsContainer())
        return;
    for (const auto& child : static_cast<const CPPTContainer&>(container).Children()) {
        // 68 is the 64 name bytes plus the four single-byte fields that EntryFromName reads. A
        // shorter atom is passed over and gets no place in fonts.
        if (child->Type() != kRecFontEntityAtom || child->Body().size() < 68)
            continue;
        const BYTE* b = child->Body().data();
        fonts.push_back(EntryFromName(b, b + 64));
    }
}

void CPPTFontCollection::Write(RecordOutStream& out) const
{
    out.BeginRecord(kRecFontCollection, 0, 0xF, 0);
    for (const FontEntry& f : fonts) {
        out.BeginRecord(kRecFontEntityAtom, 0, 0, 68);
        // The limit of 31 units leaves at least one zero unit in the fixed 64-byte field. "Arial"
        // gives 10 name bytes, 54 zero bytes and the four fields, which makes the declared 68.
        size_t units = std::min<size_t>(f.faceName.size(), 31);
        for (size_t i = 0; i < units; ++i)
            out.WriteU16(static_cast<WORD>(f.faceName[i]));
        for (size_t i = units * 2; i < 64; ++i)
            out.WriteU8(0);
        out.WriteU8(f.charset);
        out.WriteU8(f.flags);
        out.WriteU8(f.fontType);
        out.WriteU8(f.pitchAndFamily);
        out.EndRecord();
    }
    out.EndRecord();
}

// Returns the count after appending, so the first entry yields 1 and not 0.
size_t CPPTFontCollection::Add(FontEntry entry)
{
    fonts.push_back(std::move(entry));
    return fonts.size();
}

std::vector<FontEntry> CPPTFontCollection::FromHostBlock(const BYTE* block, size_t count, size_t blockSize)
{
    std::vector<FontEntry> out;
    size_t at = 0;
    // The subtraction cannot wrap, because at only moves on by a size already checked against the
    // bytes left. It starts at 0 and so stays within blockSize.
    for (size_t i = 0; i < count && blockSize - at >= kFontEntitySize; ++i) {
        const BYTE* e = block + at;
        out.push_back(EntryFromName(e, e + 64));
        WORD embedded = static_cast<WORD>(e[68] | e[69] << 8);
        // The top byte is widened before the shift, since moving a byte of 0x80 or more up by 24
        // would not fit a signed int. With the flag set and a length of 100 the next entry starts
        // 173 bytes on; without the flag it starts 74 bytes on.
        DWORD length = static_cast<DWORD>(e[70] | e[71] << 8 | e[72] << 16 | static_cast<DWORD>(e[73]) << 24);
        // An embedded font's data follows its entry: the next entry starts after it.
        size_t size = embedded ? 73 + static_cast<size_t>(length) : kFontEntitySize;
        if (size > blockSize - at)
            break;
        at += size;
    }
    return out;
}

CPPTEnvironment::CPPTEnvironment() : charStyle(DefaultCharStyle()), paraStyle(DefaultParaStyle()) {}

CharFormat CPPTEnvironment::DefaultCharStyle()
{
    CharFormat cf;
    cf.dwMask = 0x1520;
    cf.cfFontRef = 1;
    cf.cfAnsiFontRef = -1;
    return cf;
}

ParaFormat CPPTEnvironment::DefaultParaStyle()
{
    ParaFormat pf;
    pf.dwMask = 0x78040;
    pf.pfCharWrap = 1;
    pf.pfWordWrap = 1;
    pf.pfOverflow = 1;
    pf.pfTextDirection = 1;
    return pf;
}

void CPPTEnvironment::SetDefaults()
{
    // Add appends, so the old entries have to go first for Arial to become the first and only
    // font.
    fonts.Clear();
    fonts.Add({u"Arial", 0, 0, 4, 0});
    charStyle = DefaultCharStyle();
    paraStyle = DefaultParaStyle();
    textStyle.SetDefaults(4);
}

void CPPTEnvironment::Load(const CPPTBaseObj& container)
{
    if (!container.IsContainer())
        return;
    for (const auto& child : static_cast<const CPPTContainer&>(container).Children()) {
        switch (child->Type()) {
        case kRecFontCollection:
            fonts.Load(*child);
            break;
        case kRecTextMasterStyleAtom: {
            CPPTTextStyleSheet sheet;
            sheet.Load(*child);
            // Levels of several master style atoms pile up in file order, while type keeps the
            // instance of the last atom.
            textStyle.levels.insert(textStyle.levels.end(), sheet.levels.begin(), sheet.levels.end());
            textStyle.type = child->Instance();
            break;
        }
        case kRecDefaultCharStyle: {
            ByteCursor c(child->Body());
            // Read into a local first, so a record that ends too early leaves the current style as
            // it was. The paragraph style below follows the same rule.
            CharFormat cf = ReadCharException(c);
            if (!c.Failed())
                charStyle = cf;
            break;
        }
        case kRecDefaultParaStyle: {
            ByteCursor c(child->Body());
            // The two bytes ahead of the paragraph exception carry nothing that is kept. Write
            // puts a zero WORD in the same place, and the two must stay in step.
            c.Skip(2);
            ParaFormat pf = ReadParaException(c);
            if (!c.Failed())
                paraStyle = pf;
            break;
        }
        default:
            break;
        }
    }
}

void CPPTEnvironment::Write(RecordOutStream& out) const
{
    out.BeginRecord(kRecEnvironment, 0, 0xF, 0);
    out.BeginRecord(kRecKinsoku, 2, 0xF, 0);
    out.BeginRecord(kRecKinsokuAtom, 3, 0, 4);
    out.WriteU32(1);
    out.EndRecord();
    out.EndRecord();
    fonts.Write(out);
    out.BeginRecord(kRecDefaultCharStyle, 0, 0, 0);
    WriteCharException(out, charStyle, 0);
    out.EndRecord();
    out.BeginRecord(kRecDefaultParaStyle, 0, 0, 0);
    out.WriteU16(0);
    WriteParaException(out, paraStyle);
    out.EndRecord();
    // The declared length of 10 is the sum of the fields below, 4 + 2 + 2 + 2, and must change
    // with them.
    out.BeginRecord(kRecDefaultSpecInfo, 0, 0, 10);
    out.WriteU32(7);
    out.WriteU16(2);
    out.WriteU16(0x0402);
    out.WriteU16(0);
    out.EndRecord();
    textStyle.Save(out);
    out.EndRecord();
}

bool CPPTEnvironment::HandOver(IQVPPTImpExDocument* doc) const
{
    if (!doc)
        return false;
    // A failure is noted and the remaining parts are still tried, so the host gets as much as
    // possible even when the result is false.
    bool ok = true;
    Ref<IQVPPTFonts> hostFonts;
    if (SUCCEEDED(doc->GetFonts(hostFonts.Out())) && hostFonts) {
        for (const FontEntry& f : fonts.fonts) {
            auto* e = static_cast<BYTE*>(CoTaskMemAlloc(kFontEntitySize));
            if (!e) {
                ok = false;
                break;
            }
            // Clearing the whole entry also ends the name, as at most bytes 0 to 61 are filled,
            // and leaves bytes 68 to 73 zero, which FromHostBlock reads as no embedded font.
            std::memset(e, 0, kFontEntitySize);
            for (size_t i = 0; i < f.faceName.size() && i < 31; ++i) {
                e[2 * i] = static_cast<BYTE>(f.faceName[i]);
                e[2 * i + 1] = static_cast<BYTE>(f.faceName[i] >> 8);
            }
            e[64] = f.charset;
            e[65] = f.flags;
            e[66] = f.fontType;
            e[67] = f.pitchAndFamily;
            // The host frees the entry.
            hostFonts->AddFont(reinterpret_cast<FontEntityInfo*>(e));
        }
    } else {
        ok = false;
    }
    auto cfBytes = CharFormatToInterface(charStyle);
    auto* cf = static_cast<BYTE*>(CoTaskMemAlloc(cfBytes.size()));
    if (cf) {
        std::memcpy(cf, cfBytes.data(), cfBytes.size());
        if (FAILED(doc->SetDefaultCharFormat(reinterpret_cast<PptCharFormat*>(cf))))
            ok = false;
        CoTaskMemFree(cf); // the host converts and does not keep the block
    } else {
        ok = false;
    }
    auto pfBytes = ParaFormatToInterface(paraStyle);
    auto* pf = static_cast<BYTE*>(CoTaskMemAlloc(pfBytes.size()));
    if (pf) {
        std::memcpy(pf, pfBytes.data(), pfBytes.size());
        if (FAILED(doc->SetDefaultParaFormat(reinterpret_cast<PptParaFormat*>(pf))))
            ok = false;
        CoTaskMemFree(pf);
    } else {
        ok = false;
    }
    Ref<IQVPPTTextStyle> style;
    // The master text style does not count towards the result.
    if (SUCCEEDED(doc->GetTextStyle(style.Out())) && style)
        textStyle.HandOver(style.Get());
    return ok;
}

// The fonts are replaced here, unlike in Load, which appends. If the host gives no block the old
// fonts stay. charStyle and paraStyle are not touched.
void CPPTEnvironment::TakeFromHost(IQVPPTImpExDocument* doc)
{
    if (!doc)
        return;
    Ref<IQVPPTFonts> hostFonts;
    if (SUCCEEDED(doc->GetFonts(hostFonts.Out())) && hostFonts) {
        LONG count = 0;
        hostFonts->GetCount(&count);
        LONG got = count;
        unsigned char* block = nullptr;
        // The block belongs to this method once returned and is freed after its entries are copied
        // out. A negative count is treated as 0, since the cast to size_t would turn it into a
        // huge number.
        if (SUCCEEDED(hostFonts->GetFonts(count, &got, &block)) && block) {
            // The host's block carries no size of its own: the entries' stated lengths walk it.
            fonts.fonts = CPPTFontCollection::FromHostBlock(block, got > 0 ? static_cast<size_t>(got) : 0, SIZE_MAX);
            CoTaskMemFree(block);
        }
    }
    Ref<IQVPPTTextStyle> style;
    if (SUCCEEDED(doc->GetTextStyle(style.Out())) && style) {
        textStyle.FillFromHost(style.Get());
        // Set after the fill, so the type is 4 whatever the fill left there.
        textStyle.type = 4;
    }
}

} // namespace pptconv
