/*
 * Moves shape properties between the file's property table and the host's attribute set, in both
 * directions. ToAttributeSet copies entry by entry, changing units and turning picture indexes
 * into host image ids, then corrects linear shades and splits the packed boolean words last.
 * FromAttributes runs the other way: it joins the flags first, enumerates the set into an emptied
 * table and corrects the shades at the end. Custom geometry travels separately through
 * ICustomGeometry, and the document defaults pass through a temporary AutoShape. The drawing group
 * in ctx supplies picture store, id map and host; without it pictures are left out and id
 * references become 0.
 */
#include "servers/pptconv/escher/PropertyConversion.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace pptconv::escher {

namespace {

// The picture pool's kind of a Windows metafile, as it hands pictures over.
constexpr LONG kStoredWmf = 4;

// One packed word of the file: bit i holds the value of flags[i], and bit 16 + i says that the
// flag is given at all. In group 0x1BF the word 0x00100010 has bits 4 and 20, so attribute 0x1BB
// is given and is 1; 0x00100000 would give it as 0.
struct BooleanGroup {
    WORD id;
    WORD flags[16]; // by bit position; 0 = unused
};

const BooleanGroup kGroups[] = {
    {0x1BF, {0x1BF, 0x1BE, 0x1BD, 0x1BC, 0x1BB, 0x1BA, 0x1B9}},
    {0x1FF, {0x1FF, 0x1FE, 0x1FD, 0x1FC, 0x1FB, 0x1FA, 0x1F9, 0, 0, 0x1F6}},
    {0x23F, {0x23F, 0x23E}},
    {0x07F, {0x07F, 0x07E, 0x07D, 0x07C, 0x07B, 0x07A, 0x079, 0x078, 0x077, 0x076}},
    {0x0BF, {0, 0x0BE, 0, 0x0BC, 0x0BB}},
    {0x2BF, {0x2BF, 0x2BE, 0x2BD, 0x2BC}},
    {0x2FF, {0x2FF, 0x2FE, 0x2FD, 0x2FC, 0x2FB}},
};

// Geometry properties exchanged with the host's custom geometry, sorted by id.
constexpr WORD kGeometry[] = {0x140, 0x141, 0x142, 0x143, 0x144, 0x145, 0x146, 0x151, 0x152, 0x155, 0x156, 0x157};
// Holds for the ids of kGeometry alone: its first five are plain numbers, the rest from 0x145 on
// are byte blocks.
bool IsComplexGeometry(WORD id) { return id >= 0x145; }

// Attributes whose value the host and the export take as an address (texts, blocks): a file's
// plain number there would be followed as a pointer.
bool IsAddressAttribute(WORD n)
{
    // 0x0C0 and 0x0C5 still reach the host when their entry is complex: ToAttributeSet makes a
    // string of the data before it asks here.
    if (n == 0x0C0 || n == 0x0C5 || n == 0x145 || n == 0x146 || n == 0x187)
        return true;
    return std::find(std::begin(kDrawingAddressAttributes), std::end(kDrawingAddressAttributes), n) !=
           std::end(kDrawingAddressAttributes);
}

// Properties kept in whole EMU by the file and as a float of points by the host, 12700 EMU to the
// point: 9525 in the file is 0.75 in the set.
bool IsLength(WORD n)
{
    return (n >= 0x081 && n <= 0x084) || n == 0x189 || n == 0x18A || n == 0x1C8 || n == 0x1C9 || n == 0x1CB ||
           (n >= 0x205 && n <= 0x208);
}

// The attribute carries the float's bit pattern, not its number: a plain cast would turn 0.75 into
// 0. BitsFloat takes the pattern back out of the low 32 bits.
LONG_PTR FloatBits(float f)
{
    DWORD bits = 0;
    std::memcpy(&bits, &f, 4);
    return static_cast<LONG_PTR>(bits);
}

float BitsFloat(LONG_PTR v)
{
    DWORD bits = static_cast<DWORD>(v);
    float f = 0;
    std::memcpy(&f, &bits, 4);
    return f;
}

// Takes the data as 16-bit characters, drops an odd last byte and cuts the zeros at the end, since
// SysAllocStringLen adds a terminator of its own. Zeros inside the text stay. The caller frees the
// string.
BSTR BstrFromBytes(const std::vector<BYTE>& data)
{
    std::u16string s(data.size() / 2, u'\0');
    if (!s.empty())
        std::memcpy(s.data(), data.data(), s.size() * 2);
    while (!s.empty() && s.back() == u'\0')
        s.pop_back();
    return SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
}

// The buffer starts zeroed, so the terminator needs no write of its own: two characters give 6
// bytes with it and 4 without.
std::vector<BYTE> BytesOfText(const char16_t* text, size_t chars, bool terminator)
{
    std::vector<BYTE> out((chars + (terminator ? 1 : 0)) * 2, 0);
    if (chars)
        std::memcpy(out.data(), text, chars * 2);
    return out;
}

// Linear shades. The file's angle turns the shade counterclockwise from the vertical, and the
// sign of the angle decides which colour its focus places: at a negative angle the colours change
// places, so 90 and -90 at focus 100 both put the fill colour on the left. The drawing takes the
// angle clockwise and the focus always of the fill colour: file (L, F) becomes (-L, F) where L is
// not negative, else (-L, -F), focus 0 then 100. A negative focus is the opposite angle's positive.
bool IsLinearShade(LONG fillType) { return fillType == 4 || fillType == 7 || fillType == 8; }

constexpr WORD kFillType = 0x180, kFillAngle = 0x18B, kFillFocus = 0x18C;

// Works on both values together, because the sign of the angle decides what becomes of the focus.
// File (90, 100) gives (-90, 100), file (-90, 100) gives (90, -100), and file (90, -50) is first
// turned into (-90, 50) and then gives (90, -50).
void ShadeFromFile(LONG& angle, LONG& focus)
{
    double a = angle / 65536.0;
    LONG f = std::clamp<LONG>(focus, -100, 100);
    if (f < 0) {
        f = -f;
        a += 180;
        if (a > 180)
            a -= 360;
    }
    // Angles within a hundredth of a degree of zero count as zero, so a rounding remainder of the
    // fixed point number does not make the colours change places.
    const bool swapped = a <= -0.01;
    angle = static_cast<LONG>(std::lround(-a * 65536.0));
    focus = !swapped ? f : f == 0 ? 100 : -f;
}

// The inverse of ShadeFromFile for what it gives; a drawing's other shades are written alike.
void ShadeToFile(LONG& angle, LONG& focus)
{
    const double a = -angle / 65536.0;
    LONG f = std::clamp<LONG>(focus, -100, 100);
    // The drawing's (90, 100) came from the file's (-90, 0), so focus 100 goes back to 0 here, and
    // (90, -100) goes back to (-90, 100).
    if (a <= -0.01)
        f = f >= 100 ? 0 : -f;
    angle = static_cast<LONG>(std::lround(a * 65536.0));
    focus = f;
}

} // namespace

// Replaces the packed words in the set by one attribute for each flag that is given. A flag whose
// upper bit is clear is removed and not set again, so it counts as not given rather than as false.
void SplitBooleans(IAttributeSet* set)
{
    if (!set)
        return;
    for (const BooleanGroup& g : kGroups) {
        LONG_PTR packed = 0;
        if (set->GetAttribute(g.id, FALSE, &packed) != S_OK)
            continue;
        // The word is held in v before the loop starts, because in most groups the flag of bit 0
        // has the group's own id and removing it takes the packed word out of the set.
        DWORD v = static_cast<DWORD>(packed);
        for (int i = 0; i < 16; ++i) {
            if (!g.flags[i])
                continue;
            set->RemoveAttribute(g.flags[i]);
            if (v & (1u << (16 + i)))
                set->SetAttribute(g.flags[i], (v & (1u << i)) ? 1 : 0);
        }
    }
}

// Gathers the single flags into packed words and takes the flags out of the set, so that the
// enumeration in FromAttributes meets the words instead. A flag with value 1 at position 4 adds
// 0x00100010, one with value 0 adds 0x00100000.
void JoinBooleans(IAttributeSet* set)
{
    if (!set)
        return;
    for (const BooleanGroup& g : kGroups) {
        set->RemoveAttribute(g.id);
        DWORD packed = 0;
        for (int i = 0; i < 16; ++i) {
            if (!g.flags[i])
                continue;
            LONG_PTR value = 0;
            // A flag of -1 is treated like a missing one: neither of its two bits is set.
            if (set->GetAttribute(g.flags[i], FALSE, &value) == S_OK && static_cast<LONG>(value) != -1) {
                packed |= 1u << (16 + i);
                if (value != 0)
                    packed |= 1u << i;
            }
            set->RemoveAttribute(g.flags[i]);
        }
        // Without a single given flag the group gets no word at all, rather than a word of zero.
        if (packed & 0xFFFF0000u)
            set->SetAttribute(g.id, static_cast<LONG_PTR>(packed));
    }
}

// Entries are applied in table order, so of two entries with the same number the later one wins.
// What the host cannot take as a plain number is passed over, and a set that already holds
// attributes keeps those the table does not name.
void ToAttributeSet(const PropertyTable& table, IAttributeSet* set, IOContext& ctx)
{
    if (!set)
        return;
    for (const Property& p : table.Entries()) {
        WORD n = p.Number();
        if (p.IsComplex()) {
            if (n == 0xC0 || n == 0xC5) {
                // The host keeps its own copy of the text.
                BSTR b = BstrFromBytes(p.data);
                set->SetAttribute(n, reinterpret_cast<LONG_PTR>(b));
                SysFreeString(b);
            }
            continue;
        }
        LONG v = static_cast<LONG>(p.value);
        if (IsAddressAttribute(n))
            continue;
        if (n == 0x004) {
            // The host counts this property with the opposite sign. The value is widened before it
            // is negated, so that with a 64-bit LONG_PTR the lowest LONG does not overflow.
            set->SetAttribute(n, -static_cast<LONG_PTR>(v));
        } else if (n == 0x080) {
            continue;
        } else if (IsLength(n)) {
            set->SetAttribute(n, FloatBits(static_cast<float>(v) / 12700.0f));
        } else if (n == 0x104 || n == 0x186) {
            // The entry holds an index into the picture store while the attribute wants the host's
            // image id. With no drawing group or no such picture the id is -1 and the attribute
            // stays unset.
            LONG id = ctx.container ? ctx.container->blips.GetImageId(v, ctx) : -1;
            if (id != -1)
                set->SetAttribute(n, id);
        } else {
            set->SetAttribute(n, v);
        }
    }
    // The loop has already stored angle and focus as the file gives them; here both are replaced
    // by the converted pair, a missing one counting as 0. FindValue gives -1 for a table without a
    // fill type, which is no linear shade.
    if (IsLinearShade(static_cast<LONG>(table.FindValue(kFillType))) && (table.Find(kFillAngle) || table.Find(kFillFocus))) {
        const Property* a = table.Find(kFillAngle);
        const Property* f = table.Find(kFillFocus);
        LONG angle = a ? static_cast<LONG>(a->value) : 0, focus = f ? static_cast<LONG>(f->value) : 0;
        ShadeFromFile(angle, focus);
        set->SetAttribute(kFillAngle, angle);
        set->SetAttribute(kFillFocus, focus);
    }
    // Has to come after the loop, which is what puts the packed words into the set.
    SplitBooleans(set);
}

// True means that there was a set to write into; the results of the single SetAttribute calls are
// not looked at.
bool ToAttributes(const PropertyTable& table, IDrawing* drawing, IOContext& ctx)
{
    if (!drawing)
        return false;
    Ref<IAttributeSet> set;
    if (FAILED(drawing->GetAttributes(set.Out())) || !set)
        return false;
    ToAttributeSet(table, set.Get(), ctx);
    return true;
}

// The set is changed as well: JoinBooleans removes its single flags and leaves the packed words in
// their place. An attribute that cannot be read or converted is left out, and the result is still
// true.
bool FromAttributes(PropertyTable& table, IAttributeSet* set, IOContext& ctx)
{
    table.Reset();
    if (!set)
        return false;
    // Comes before the enumerator is made, since the enumeration has to give the ids of the packed
    // words.
    JoinBooleans(set);
    Ref<IUnknown> enumUnk;
    if (FAILED(set->_NewEnum(enumUnk.Out())) || !enumUnk)
        return false;
    auto ids = QueryRef<IEnumAttributes>(enumUnk.Get());
    if (!ids)
        return false;
    LONG id = 0;
    ULONG fetched = 0;
    while (ids->Next(1, &id, &fetched) == S_OK && fetched == 1) {
        LONG_PTR value = 0;
        if (set->GetAttribute1(id, &value) != S_OK)
            continue;
        WORD n = static_cast<WORD>(id);
        // Ids outside 0 to 0x3FFF would lose bits in the WORD or run into the two flag bits of a
        // property id.
        if (id < 0 || id >= 0x4000)
            continue;
        // A shaded fill's own stops have no property of the format (its two colours stay).
        if (id >= DRAWATTR_GRADIENT_STOP_COUNT && id <= DRAWATTR_GRADIENT_STOP_LAST)
            continue;
        if (n == 0x004)
            continue;
        if (n == 0x301) {
            // The attribute is a key of the drawing group's id map, and the file gets the id found
            // under it, or 0 when there is none.
            auto mapped = ctx.container ? ctx.container->LookupId(value) : std::nullopt;
            table.SetSimple(n, mapped ? static_cast<DWORD>(*mapped) : 0);
        } else if (IsLength(n)) {
            // Rounded: truncating the float would take an EMU off most lengths on every load and save.
            table.SetSimple(n, static_cast<DWORD>(static_cast<INT>(std::lround(static_cast<double>(BitsFloat(value)) * 12700.0))));
        } else if (n == 0x0C0 || n == 0x0C5 || n == 0x187) {
            // If the call fails, textValue stays null and the attribute is handled as one without
            // text: 0x0C0 becomes a plain 0, the others get no entry.
            LONG_PTR textValue = 0;
            set->GetAttribute(n, FALSE, &textValue);
            auto* text = reinterpret_cast<const char16_t*>(textValue);
            if (!text) {
                if (n == 0x0C0)
                    table.SetSimple(n, 0);
                continue;
            }
            size_t chars = std::char_traits<char16_t>::length(text);
            // 0x187 goes out without a terminating zero, the two texts with one.
            table.SetComplex(n, BytesOfText(text, chars, n != 0x187));
            if (n == 0x0C0)
                table.SetWithFlags(0x0FF, 0xFFFF5700, false, false);
        } else if (n == 0x104 || n == 0x186) {
            LONG_PTR fillType = 0;
            // The second request below asks for kind 0 when the fill type is 1 and for kind 1
            // otherwise; the first one asks for kind 0 in either case, to find out whether the
            // picture is a metafile.
            LONG wanted = (set->GetAttribute(0x180, TRUE, &fillType) == S_OK && fillType == 1) ? 0 : 1;
            IQVImpExDrawingGroupContainer* host = ctx.container ? ctx.container->Host() : nullptr;
            LONG gotType = 0, size = 0;
            unsigned char* bits = nullptr;
            DWORD index = 0;
            // A Windows metafile goes out as the metafile it is: as a bitmap its lines blurred and
            // its words were no longer text. Any other kind as asked.
            if (host && SUCCEEDED(host->GetImageData(static_cast<LONG>(value), 0, &gotType, &size, &bits)) && bits &&
                size > 0 && gotType == kStoredWmf)
                index = ctx.container->blips.AddStoredMetafile(std::span<const BYTE>(bits, static_cast<size_t>(size)));
            if (bits)
                CoTaskMemFree(bits);
            // The block has just been freed. Were the pointer kept, a second request that is not
            // made or fails would lead to freeing it again below.
            bits = nullptr;
            if (!index && host && SUCCEEDED(host->GetImageData(static_cast<LONG>(value), wanted, &gotType, &size, &bits)) &&
                bits && size > 0) {
                index = ctx.container->blips.AddPicture(gotType, std::span<const BYTE>(bits, static_cast<size_t>(size)));
            }
            if (bits)
                CoTaskMemFree(bits);
            // Index 0 means that no picture was stored, so no picture entry is written; for 0x186
            // the fill type is set to 0 along with it.
            if (index)
                table.SetWithFlags(n, index, true, false);
            else if (n == 0x186)
                table.SetWithFlags(0x180, 0, false, false);
        } else if (n == 0x145 || n == 0x146) {
            // The set owns its block: copy it, never free it.
            if (const auto* block = reinterpret_cast<const BYTE*>(value)) {
                // The block starts with its length as four bytes, lowest first, not counting those
                // four. Below 6 there is no room for an array header, and the property is left
                // out.
                DWORD length = static_cast<DWORD>(block[0]) | static_cast<DWORD>(block[1]) << 8 |
                               static_cast<DWORD>(block[2]) << 16 | static_cast<DWORD>(block[3]) << 24;
                if (length >= 6)
                    table.SetComplex(static_cast<WORD>(n | 0x4000), std::vector<BYTE>(block + 4, block + 4 + length));
            }
        } else {
            table.SetSimple(n, static_cast<DWORD>(value));
        }
    }
    // Waits for the end of the enumeration because angle and focus may come in either order and
    // can only be converted as a pair.
    LONG_PTR fillType = 0;
    if (set->GetAttribute(kFillType, TRUE, &fillType) == S_OK && IsLinearShade(static_cast<LONG>(fillType)) &&
        (table.Find(kFillAngle) || table.Find(kFillFocus))) {
        const Property* a = table.Find(kFillAngle);
        const Property* f = table.Find(kFillFocus);
        LONG angle = a ? static_cast<LONG>(a->value) : 0, focus = f ? static_cast<LONG>(f->value) : 0;
        ShadeToFile(angle, focus);
        // SetWithFlags also stores 0xFFFFFFFF, which SetSimple passes over: a drawing's focus of 1
        // at angle 90 becomes -1 here.
        table.SetWithFlags(kFillAngle, static_cast<DWORD>(angle), false, false);
        table.SetWithFlags(kFillFocus, static_cast<DWORD>(focus), false, false);
    }
    return true;
}

// Passes on the properties listed in kGeometry and ignores the rest. The binary search relies on
// that list staying sorted.
void GeometryToHost(const PropertyTable& table, ICustomGeometry* geometry)
{
    if (!geometry)
        return;
    for (const Property& p : table.Entries()) {
        if (!std::binary_search(std::begin(kGeometry), std::end(kGeometry), p.Number()))
            continue;
        if (p.IsComplex()) {
            // One byte more than the data, so that an empty block also asks for real memory. The
            // block goes over to the geometry with SetComplexProperty and is not freed here; when
            // there is no memory the property is skipped.
            auto* block = static_cast<BYTE*>(CoTaskMemAlloc(p.data.size() + 1));
            if (!block)
                continue;
            if (!p.data.empty())
                std::memcpy(block, p.data.data(), p.data.size());
            geometry->SetComplexProperty(p.Number(), static_cast<LONG>(p.data.size()), block);
        } else {
            geometry->SetProperty(p.Number(), static_cast<LONG>(p.value));
        }
    }
    // The shape is built once, after the whole table has been handed over.
    geometry->BuildShape(0);
}

// Adds to the table without emptying it: a property the geometry gives replaces the entry of that
// number, one it does not give leaves the old entry alone.
void GeometryFromHost(PropertyTable& table, ICustomGeometry* geometry)
{
    if (!geometry)
        return;
    for (WORD id : kGeometry) {
        if (IsComplexGeometry(id)) {
            LONG cb = 0;
            BYTE* data = nullptr;
            if (SUCCEEDED(geometry->GetComplexProperty(id, &cb, &data)) && data && cb >= 0)
                table.SetComplex(id, std::vector<BYTE>(data, data + cb));
            // The data is freed whenever there is a pointer, also when the call failed or gave a
            // negative length.
            if (data)
                CoTaskMemFree(data);
        } else {
            LONG v = 0;
            if (SUCCEEDED(geometry->GetProperty(id, &v)))
                table.SetWithFlags(id, static_cast<DWORD>(v), false, false);
        }
    }
}

// A new AutoShape serves only to provide an attribute set: the default table is converted into it
// and the set is handed to the host. Needs a bound host that offers the second container
// interface, else E_FAIL.
HRESULT DefaultsToHost(DrawingGroupContainer& dgg, IOContext& ctx)
{
    auto host2 = QueryRef<IQVImpExDrawingGroupContainer2>(dgg.Host());
    if (!host2)
        return E_FAIL;
    Ref<IDrawing> shape;
    if (FAILED(CoCreateInstance(CLSID_AutoShape, nullptr, CLSCTX_INPROC_SERVER, IID_IDrawing, shape.OutVoid())) ||
        !shape)
        return E_FAIL;
    if (!ToAttributes(dgg.opt, shape.Get(), ctx))
        return E_FAIL;
    Ref<IAttributeSet> set;
    if (FAILED(shape->GetAttributes(set.Out())) || !set)
        return E_FAIL;
    return host2->SetDefaultAttributes(set.Get(), 0);
}

namespace {

// The host's default attributes as a shape carries them over (null when the host gives none).
Ref<IAttributeSet> HostDefaults(DrawingGroupContainer& dgg)
{
    auto host2 = QueryRef<IQVImpExDrawingGroupContainer2>(dgg.Host());
    if (!host2)
        return {};
    Ref<IAttributeSet> set;
    if (FAILED(host2->GetDefaultAttributes(set.Out(), 0)) || !set)
        return {};
    Ref<IDrawing> shape;
    if (FAILED(CoCreateInstance(CLSID_AutoShape, nullptr, CLSCTX_INPROC_SERVER, IID_IDrawing, shape.OutVoid())) ||
        !shape)
        return {};
    shape->SetAttributes(set.Get());
    Ref<IAttributeSet> carried;
    if (FAILED(shape->GetAttributes(carried.Out())))
        return {};
    return carried;
}

} // namespace

void DefaultsFromHost(DrawingGroupContainer& dgg, IOContext& ctx)
{
    // These defaults last only when the host gives none, since FromAttributes empties the table
    // before it fills it.
    dgg.opt.ResetToDefaultsB();
    if (Ref<IAttributeSet> carried = HostDefaults(dgg))
        FromAttributes(dgg.opt, carried.Get(), ctx);
}

void DefaultsOverFromHost(DrawingGroupContainer& dgg, IOContext& ctx)
{
    Ref<IAttributeSet> carried = HostDefaults(dgg);
    if (!carried)
        return;
    // Read into a table of its own, because FromAttributes would empty dgg.opt and lose the
    // defaults the host does not name.
    PropertyTable host;
    if (!FromAttributes(host, carried.Get(), ctx))
        return;
    for (const Property& p : host.Entries())
        if (p.IsComplex())
            dgg.opt.SetComplex(p.id, p.data);
        else
            dgg.opt.SetWithFlags(p.Number(), p.value, p.IsPicture(), false);
}

} // namespace pptconv::escher
