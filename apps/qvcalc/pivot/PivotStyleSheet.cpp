/*
 * Keeps the process's named pivot style sheets in one map and carries them to and from an XML
 * document through the MSXML SAX interfaces. The lookup functions and the writer go through
 * Loaded(), which reads the user's file on first use; the readers add to the same map. Writing
 * walks the map and sends elements to an MXXMLWriter, whose text becomes UTF-16 bytes and then a
 * file swapped in by rename. Reading runs the other way: bytes become a string, a SAX handler
 * builds style sheets aside, and they join the map only after the whole parse succeeds.
 */
#include "apps/qvcalc/pivot/PivotStyleSheet.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/views/FontBoxes.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/msxml/public/MsXml.h"
#include "platform/win/File.h"
#include "platform/win/WinError.h"
#include "support/qvshare/shell/Shell.h"

#include <string>

namespace {

// Indexed by element number, so the order here is the meaning of 0 to 23. The numbers are also
// written to the file as names: element 0 is stored as "10634". Changing one makes files that hold
// the former number fail to load.
constexpr UINT kElementIds[kPivotStyleElements] = {10634, 10672, 10673, 10642, 10688, 10644, 10689, 10641,
                                                    10650, 10643, 10693, 10694, 10695, 10696, 10697, 10698,
                                                    10623, 10624, 10625, 10683, 10684, 10685, 10648, 10649};

// Stripe sizes read from the file stay within this range: a size below 1 would never end a
// stripe.
constexpr int kMaxStripeSize = 65536;

// Owns the style sheets. Entries are added with try_emplace and go away only when the map is
// cleared, so a pointer handed out stays good until then.
struct Collection {
    std::map<std::u16string, std::unique_ptr<CSPivotStyleSheet>> sheets;
    bool loaded = false;
};

// Gives the collection as it stands, without touching the file. The loading code uses this one;
// callers that need the file's contents use Loaded().
Collection& TheCollection()
{
    static Collection c;
    return c;
}

Collection& Loaded()
{
    Collection& c = TheCollection();
    if (!c.loaded) {
        // Set before the attempt, so a missing or damaged file is tried once and not again on each
        // lookup.
        c.loaded = true;
        const std::u16string path = PivotStyleSheetsPath();
        if (!path.empty())
            (void)LoadPivotStyleSheets(path);
    }
    return c;
}

// The digits and the minus sign are plain ASCII, so widening char by char gives the right UTF-16
// text.
std::u16string Decimal(long long v)
{
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// ---- writing: one small function an element, attributes in their fixed order ----

class Attributes {
public:
    // Borrows the list without adding a reference; whoever created it must keep it alive longer
    // than this object and release it.
    explicit Attributes(IMXAttributes* list) : m_list(list) {}
    void Clear() { m_list->clear(); }
    void Add(const char16_t* name, const char16_t* type, const std::u16string& value)
    {
        // The namespace is empty, and the same string serves as local name and qualified name in
        // the call below.
        BSTR empty = SysAllocString(u"");
        BSTR local = SysAllocString(name);
        BSTR kind = SysAllocString(type);
        // The length is passed explicitly, so the value's end does not depend on a terminator.
        BSTR text = SysAllocStringLen(value.data(), UINT(value.size()));
        m_list->addAttribute(empty, local, local, kind, text);
        SysFreeString(empty);
        SysFreeString(local);
        SysFreeString(kind);
        SysFreeString(text);
    }
    // The reader compares with exactly "true", so this spelling must stay in step with it.
    void Bool(const char16_t* name, bool v) { Add(name, u"boolean", v ? u"true" : u"false"); }
    void Byte(const char16_t* name, long long v) { Add(name, u"unsigned char", Decimal(v)); }
    IMXAttributes* list() const { return m_list; }

private:
    IMXAttributes* m_list;
};

// Sends an opening tag; null attributes mean a tag without any. Each call needs a matching End
// with the same name.
void Start(ISAXContentHandler* h, const char16_t* name, const Attributes* attributes)
{
    ISAXAttributes* list = nullptr;
    // The handler wants the read-only ISAXAttributes view of the list. The query adds a reference,
    // which is released after the call.
    if (attributes)
        attributes->list()->QueryInterface(IID_PPV_ARGS(&list));
    const int length = int(std::char_traits<char16_t>::length(name));
    h->startElement(u"", 0, name, length, name, length, list);
    if (list)
        list->Release();
}

void End(ISAXContentHandler* h, const char16_t* name)
{
    const int length = int(std::char_traits<char16_t>::length(name));
    h->endElement(u"", 0, name, length, name, length);
}

// Writes only the attributes whose flag is set, so one left out of the file comes back as unset
// rather than as a default value. The shared list is cleared first, so the caller must already
// have sent any element that used it.
void WriteCellFormat(ISAXContentHandler* h, Attributes& a, const CSCellFormat& f)
{
    a.Clear();
    if (f.IsSet(CSCF_BOLD))
        a.Bool(u"Bold", f.style & 0x1);
    if (f.IsSet(CSCF_ITALIC))
        a.Bool(u"Italic", f.style & 0x2);
    if (f.IsSet(CSCF_UNDERLINE))
        a.Bool(u"Underline", f.style & 0x4);
    if (f.IsSet(CSCF_STRIKEOUT))
        a.Bool(u"Strikeout", f.style & 0x8);
    // All six bits of the colour index: dropping the upper two would change the colour.
    if (f.IsSet(CSCF_TEXTCOLOR))
        a.Byte(u"FGColor", f.GetTextColor());
    // The colour goes out as red + 256 * green + 65536 * blue instead of as a palette index: red
    // 255, green 128, blue 0 gives 255 + 32768 = 33023. The reader maps that number back to the
    // nearest palette entry.
    if (f.IsSet(CSCF_BACKGROUND)) {
        const COLORREF c = PaletteIndexToRGB(f.background);
        a.Add(u"BGColor", u"unsigned char", Decimal(GetRValue(c) + 256LL * GetGValue(c) + 65536LL * GetBValue(c)));
    }
    if (f.IsSet(CSCF_HALIGN))
        a.Byte(u"HAlign", f.GetHAlign());
    if (f.IsSet(CSCF_VALIGN))
        a.Byte(u"VAlign", f.GetVAlign());
    if (f.IsSet(CSCF_WRAP))
        a.Bool(u"Wrap", f.alignment & 0x10);
    // Rows are in side order, 0 left, 1 top, 2 right, 3 bottom, because the loop passes the row
    // number as the side. The reader's list of sides has the same order.
    static const struct {
        const char16_t* style;
        const char16_t* colour;
        DWORD styleBit;
        DWORD colourBit;
    } sides[] = {{u"BorderLeftStyle", u"BorderLeftColor", CSCF_LEFTSTYLE, CSCF_LEFTCOLOR},
                 {u"BorderTopStyle", u"BorderTopColor", CSCF_TOPSTYLE, CSCF_TOPCOLOR},
                 {u"BorderRightStyle", u"BorderRightColor", CSCF_RIGHTSTYLE, CSCF_RIGHTCOLOR},
                 {u"BorderBottomStyle", u"BorderBottomColor", CSCF_BOTTOMSTYLE, CSCF_BOTTOMCOLOR}};
    for (int side = 0; side < 4; ++side) {
        if (f.IsSet(sides[side].styleBit))
            a.Byte(sides[side].style, f.GetBorderStyle(side));
        if (f.IsSet(sides[side].colourBit))
            a.Byte(sides[side].colour, f.GetBorderColor(side));
    }
    if (f.IsSet(CSCF_FONT))
        a.Add(u"FontName", u"string", GetFontNameByIndex(f.fontIndex));
    if (f.IsSet(CSCF_SIZE))
        a.Byte(u"FontSize", f.size);
    if (f.IsSet(CSCF_SPELLMARK))
        a.Bool(u"SpellError", f.alignment & 0x20);
    // Sent even when no attribute was set: the reader stores an element's format on CellFormat, so
    // without the tag an empty format would come back as an absent one.
    Start(h, u"CellFormat", &a);
    End(h, u"CellFormat");
}

void WriteStyleSheet(ISAXContentHandler* h, Attributes& a, const CSPivotStyleSheet& s)
{
    a.Clear();
    a.Add(u"name", u"string", s.name);
    const struct {
        const char16_t* name;
        int value;
    } stripes[] = {{u"FirstRowStripeSize", s.firstRowStripeSize},
                   {u"SecondRowStripeSize", s.secondRowStripeSize},
                   {u"FirstColStripeSize", s.firstColStripeSize},
                   {u"SecondColStripeSize", s.secondColStripeSize}};
    // A size of 1 is left out; the reader starts each style sheet with 1, so nothing is lost.
    for (const auto& stripe : stripes)
        if (stripe.value != 1)
            a.Add(stripe.name, u"int", Decimal(stripe.value));
    Start(h, u"PivotTableFormat", &a);
    for (int e = 0; e < kPivotStyleElements; ++e) {
        const CSCellFormat* f = s.GetElementFormat(e);
        if (!f)
            continue;
        // The list is reused for each element. The Style tag has to be sent before
        // WriteCellFormat, which clears the list again.
        a.Clear();
        a.Add(u"name", u"string", Decimal(kElementIds[e]));
        Start(h, u"Style", &a);
        WriteCellFormat(h, a, *f);
        End(h, u"Style");
    }
    End(h, u"PivotTableFormat");
}

// ---- reading: the style-sheet handler and the cell-format handler ----

std::u16string Attr(ISAXAttributes* list, int i, bool value)
{
    // One helper for both halves of an attribute: its value when the flag is true, its local name
    // when false. A failed call or a null text gives an empty string.
    const WCHAR* text = nullptr;
    int length = 0;
    if (FAILED(value ? list->getValue(i, &text, &length) : list->getLocalName(i, &text, &length)) || !text)
        return {};
    return std::u16string(text, size_t(std::max(length, 0)));
}

// A whole decimal number within limits; none otherwise.
std::optional<long long> Number(const std::u16string& s, long long low, long long high)
{
    // At most 12 characters keeps the sum below 10^12, so the multiplication further down cannot
    // overflow; the limits are checked only at the end.
    if (s.empty() || s.size() > 12)
        return std::nullopt;
    long long v = 0;
    size_t i = 0;
    const bool negative = s[0] == u'-';
    if (negative)
        i = 1;
    // A lone "-" has no digits and is not a number.
    if (i == s.size())
        return std::nullopt;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return std::nullopt;
        v = v * 10 + (s[i] - u'0');
    }
    v = negative ? -v : v;
    if (v < low || v > high)
        return std::nullopt;
    return v;
}

// Turns the attributes of one CellFormat tag into a cell format, the counterpart of
// WriteCellFormat. Attribute names it does not know are passed over.
class CSCellFormatHandler {
public:
    // Sets each attribute present; a value out of its range leaves that attribute unset.
    static void Read(ISAXAttributes* list, CSCellFormat& f)
    {
        int n = 0;
        list->getLength(&n);
        for (int i = 0; i < n; ++i) {
            const std::u16string name = Attr(list, i, false), value = Attr(list, i, true);
            // Any text other than "true" counts as off, and the switches below are then still
            // called with false.
            const bool on = value == u"true";
            if (name == u"Bold")
                f.SetBold(on);
            else if (name == u"Italic")
                f.SetItalic(on);
            else if (name == u"Underline")
                f.SetUnderline(on);
            else if (name == u"Strikeout")
                f.SetStrikeout(on);
            else if (name == u"FGColor") {
                if (auto v = Number(value, 0, 63))
                    f.SetTextColor(int(*v));
            } else if (name == u"BGColor") {
                // The number has the byte order of a COLORREF, red lowest, so it converts
                // directly. The palette search may land on a neighbouring colour when the exact
                // one is not in the palette.
                if (auto v = Number(value, 0, 0xFFFFFF))
                    f.SetBackground(NearestAppPaletteIndex(COLORREF(*v)));
            } else if (name == u"HAlign") {
                if (auto v = Number(value, 0, 3))
                    f.SetHAlign(int(*v));
            } else if (name == u"VAlign") {
                if (auto v = Number(value, 0, 3))
                    f.SetVAlign(int(*v));
            } else if (name == u"Wrap")
                f.SetWrap(on);
            else if (name == u"SpellError")
                f.SetSpellMark(on);
            else if (name == u"FontName") {
                const int index = CSFontNameComboBox::FindFontIndexByName(value);
                // A negative index leaves both the font index and its flag alone, so the format
                // then names no font.
                if (index >= 0) {
                    f.fontIndex = short(index);
                    f.flags |= CSCF_FONT;
                }
            } else if (name == u"FontSize") {
                // The size is held in a byte, hence the upper limit of 255. These fields are set
                // directly, so the flag has to be raised by hand.
                if (auto v = Number(value, 1, 255)) {
                    f.size = BYTE(*v);
                    f.flags |= CSCF_SIZE;
                }
            } else {
                static const char16_t* const sides[4] = {u"Left", u"Top", u"Right", u"Bottom"};
                for (int side = 0; side < 4; ++side) {
                    const std::u16string base = std::u16string(u"Border") + sides[side];
                    if (name == base + u"Style") {
                        if (auto v = Number(value, 0, 7)) {
                            // Each side has one byte of the borders value, with the style in its
                            // low three bits. Style 5 for side 2 clears bits 16 to 18 and puts in
                            // 5 << 16 = 0x50000; the other bits of that byte and the other sides
                            // stay as they were.
                            f.borders = (f.borders & ~(DWORD(7) << (8 * side))) | DWORD(*v) << (8 * side);
                            // Relies on the four style flags being neighbouring bits in the order
                            // left, top, right, bottom.
                            f.flags |= CSCF_LEFTSTYLE << side;
                        }
                    } else if (name == base + u"Color") {
                        if (auto v = Number(value, 0, 31))
                            f.SetBorderColor(side, int(*v));
                    }
                }
            }
        }
    }
};

// Follows the nesting PivotTableFormat, Style, CellFormat. The first appends a style sheet, the
// second selects an element of it, and the third fills a format that is stored when its tag
// closes.
class CSPivotStyleSheetHandler final : public ISAXContentHandler {
public:
    // Finished and half-built style sheets wait here, outside the collection, so a document that
    // fails later leaves the collection as it was.
    std::vector<std::unique_ptr<CSPivotStyleSheet>> sheets;
    bool failed = false;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ISAXContentHandler) {
            *ppv = static_cast<ISAXContentHandler*>(this);
            // No reference is counted here, since AddRef and Release return constants and never
            // delete the object.
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The handler lives on the loader's stack.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    // The document's other events carry nothing the format uses, so they are accepted and ignored;
    // returning a failure would stop the parse.
    STDMETHOD(putDocumentLocator)(ISAXLocator*) override { return S_OK; }
    STDMETHOD(startDocument)() override { return S_OK; }
    STDMETHOD(endDocument)() override { return S_OK; }
    STDMETHOD(startPrefixMapping)(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
    STDMETHOD(endPrefixMapping)(const WCHAR*, int) override { return S_OK; }
    STDMETHOD(characters)(const WCHAR*, int) override { return S_OK; }
    STDMETHOD(ignorableWhitespace)(const WCHAR*, int) override { return S_OK; }
    STDMETHOD(processingInstruction)(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
    STDMETHOD(skippedEntity)(const WCHAR*, int) override { return S_OK; }

    STDMETHOD(startElement)(const WCHAR*, int, const WCHAR* local, int length, const WCHAR*, int,
                            ISAXAttributes* list) override
    {
        // SAX passes names as pointer and length, so the length decides where the name ends.
        const std::u16string name(local ? local : u"", size_t(std::max(length, 0)));
        int n = 0;
        if (list)
            list->getLength(&n);
        if (name == u"PivotTableFormat") {
            sheets.push_back(std::make_unique<CSPivotStyleSheet>());
            CSPivotStyleSheet& s = *sheets.back();
            for (int i = 0; i < n; ++i) {
                const std::u16string a = Attr(list, i, false), v = Attr(list, i, true);
                // Picks the field that the attribute names, or null for other names. A size
                // outside 1 to 65536 or not a number becomes 1: "3" gives 3, while "0" and "x"
                // give 1.
                int* size = a == u"FirstRowStripeSize"    ? &s.firstRowStripeSize
                            : a == u"SecondRowStripeSize" ? &s.secondRowStripeSize
                            : a == u"FirstColStripeSize"  ? &s.firstColStripeSize
                            : a == u"SecondColStripeSize" ? &s.secondColStripeSize
                                                          : nullptr;
                if (a == u"name")
                    s.name = v;
                else if (size)
                    *size = int(Number(v, 1, kMaxStripeSize).value_or(1));
            }
        } else if (name == u"Style") {
            // Cleared first, so an id that matches no element cannot leave the previous element
            // selected.
            m_element = -1;
            std::u16string id;
            for (int i = 0; i < n; ++i)
                if (Attr(list, i, false) == u"name")
                    id = Attr(list, i, true);
            // Names are matched as the writer writes them: the element's string id.
            for (int e = 0; e < kPivotStyleElements; ++e)
                if (id == Decimal(kElementIds[e]))
                    m_element = e;
            // A Style needs a known id and a style sheet to belong to. Failing here rejects the
            // whole document, not just this element.
            if (m_element < 0 || sheets.empty())
                return Fail();
        } else if (name == u"CellFormat") {
            if (m_element < 0 || sheets.empty())
                return Fail();
            // Starts from a fresh format; otherwise attributes of the element read before would
            // carry over.
            m_format = CSCellFormat();
            if (list)
                CSCellFormatHandler::Read(list, m_format);
        }
        return S_OK;
    }
    STDMETHOD(endElement)(const WCHAR*, int, const WCHAR* local, int length, const WCHAR*, int) override
    {
        const std::u16string name(local ? local : u"", size_t(std::max(length, 0)));
        // The element stays selected until its Style closes, so a second CellFormat inside the
        // same Style replaces the first.
        if (name == u"CellFormat" && m_element >= 0 && !sheets.empty())
            sheets.back()->SetElementFormat(m_element, m_format);
        else if (name == u"Style")
            m_element = -1;
        return S_OK;
    }

private:
    HRESULT Fail()
    {
        // The returned failure stops the parse, and the flag records it as well; the loader checks
        // both.
        failed = true;
        return E_FAIL;
    }
    // The element of the Style now open, or -1 outside one.
    int m_element = -1;
    CSCellFormat m_format;
};

} // namespace

void CSPivotStyleSheet::SetElementFormat(int element, const CSCellFormat& format)
{
    if (element >= 0 && element < kPivotStyleElements)
        m_elements[size_t(element)] = format;
}

void CSPivotStyleSheet::ClearElementFormat(int element)
{
    if (element >= 0 && element < kPivotStyleElements)
        m_elements[size_t(element)].reset();
}

const CSCellFormat* CSPivotStyleSheet::GetElementFormat(int element) const
{
    if (element < 0 || element >= kPivotStyleElements || !m_elements[size_t(element)])
        return nullptr;
    // Points into the style sheet's own storage: setting the element again changes what the caller
    // sees, and clearing it or destroying the style sheet ends the pointer's life.
    return &*m_elements[size_t(element)];
}

UINT PivotStyleElementStringId(int element)
{
    return element >= 0 && element < kPivotStyleElements ? kElementIds[element] : 0;
}

// The collection keeps ownership of the result, which callers may edit in place but must not
// delete. It stays valid until the collection is emptied.
CSPivotStyleSheet* FindPivotStyleSheet(std::u16string_view name)
{
    auto& sheets = Loaded().sheets;
    const auto it = sheets.find(std::u16string(name));
    return it == sheets.end() ? nullptr : it->second.get();
}

std::vector<std::u16string> GetPivotStyleSheetNames()
{
    std::vector<std::u16string> names;
    // The map iterates in name order, so position i here is the name that
    // GetPivotStyleSheetName(i) returns while no style sheet is added.
    for (const auto& [name, sheet] : Loaded().sheets)
        names.push_back(name);
    return names;
}

std::u16string GetPivotStyleSheetName(UINT index)
{
    const auto& sheets = Loaded().sheets;
    if (index >= sheets.size())
        return {};
    auto it = sheets.begin();
    // Map iterators move one entry at a time, so the cost grows with the index.
    std::advance(it, index);
    return it->first;
}

void AddPivotStyleSheet(const std::u16string& name, std::unique_ptr<CSPivotStyleSheet> sheet)
{
    // The file is loaded before the insert, so its style sheets win over a new one of the same
    // name. The key is the name passed in, while the file stores the style sheet's own name field;
    // the two must agree for it to come back under the same key.
    if (sheet)
        Loaded().sheets.try_emplace(name, std::move(sheet));
}

// Drives an MXXMLWriter as if it were a SAX handler and takes its text at the end. An empty
// collection still gives a document with an empty root element, so an empty result means failure.
std::vector<BYTE> PivotStyleSheetsToBytes()
{
    IMXWriter* writer = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MXXMLWriter, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&writer))) || !writer)
        return {};
    writer->put_indent(VARIANT_TRUE);
    ISAXContentHandler* handler = nullptr;
    IMXAttributes* list = nullptr;
    std::vector<BYTE> bytes;
    VARIANT output;
    // Initialised before anything can fail, so the VariantClear at the end is valid on each path.
    VariantInit(&output);
    if (SUCCEEDED(writer->QueryInterface(IID_PPV_ARGS(&handler))) && handler
        && SUCCEEDED(CoCreateInstance(CLSID_SAXAttributes, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&list))) && list) {
        Attributes attributes(list);
        handler->startDocument();
        Start(handler, u"PivotStyles", nullptr);
        for (const auto& [name, sheet] : Loaded().sheets)
            WriteStyleSheet(handler, attributes, *sheet);
        End(handler, u"PivotStyles");
        handler->endDocument();
        // Read after endDocument, when the text is complete. With no other output set, the writer
        // delivers it as a BSTR.
        if (SUCCEEDED(writer->get_output(&output)) && output.vt == VT_BSTR) {
            const UINT units = SysStringLen(output.bstrVal);
            bytes.reserve(2 + size_t(units) * 2);
            // The byte-order mark, then each UTF-16 unit low byte first: "P" (0x0050) becomes 50
            // 00. The loader insists on this mark.
            bytes.push_back(0xFF);
            bytes.push_back(0xFE);
            for (UINT i = 0; i < units; ++i) {
                bytes.push_back(BYTE(output.bstrVal[i] & 0xFF));
                bytes.push_back(BYTE(output.bstrVal[i] >> 8));
            }
        }
    }
    VariantClear(&output);
    if (list)
        list->Release();
    if (handler)
        handler->Release();
    writer->Release();
    return bytes;
}

bool SavePivotStyleSheets(const std::u16string& path)
{
    // The bytes are made before any file is opened, so a failure in the XML writer leaves the disk
    // alone.
    const std::vector<BYTE> bytes = PivotStyleSheetsToBytes();
    if (bytes.empty() || path.empty())
        return false;
    // In the same folder as the target, which lets the move below be a rename. CREATE_ALWAYS
    // overwrites a temporary file left from an earlier run.
    const std::u16string temp = path + u".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write counts as failure. The flush comes before the rename, so the data is sent to
    // the disk before the new file takes the old one's place.
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size()
                    && FlushFileBuffers(file);
    // Closed before the move: the file was opened without sharing, and renaming it while the
    // handle is open would fail.
    CloseHandle(file);
    if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

bool LoadPivotStyleSheetsFromBytes(const std::vector<BYTE>& bytes)
{
    // UTF-16 little-endian after its byte-order mark, as the writer stores it.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE || bytes.size() % 2 != 0)
        return false;
    // Counts units after the two-byte mark: 10 bytes give (10 - 2) / 2 = 4 units.
    std::u16string text((bytes.size() - 2) / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = char16_t(bytes[2 + 2 * i] | bytes[3 + 2 * i] << 8);
    ISAXXMLReader* reader = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SAXXMLReader, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&reader))) || !reader)
        return false;
    CSPivotStyleSheetHandler handler;
    reader->putContentHandler(&handler);
    VARIANT input;
    VariantInit(&input);
    input.vt = VT_BSTR;
    input.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    const HRESULT hr = reader->parse(input);
    // Frees the string allocated for the input along with the variant.
    VariantClear(&input);
    // Detached before the reader is released, because the handler is a local object that ends with
    // this function.
    reader->putContentHandler(nullptr);
    reader->Release();
    if (FAILED(hr) || handler.failed)
        return false;
    // Taken without Loaded(), so reading given bytes does not pull in the user's file, and loading
    // that file does not call back into itself.
    auto& sheets = TheCollection().sheets;
    // try_emplace leaves its argument alone when the name exists, so the collection's entry stays
    // and the new one is destroyed with the handler. Two of the same name in one document keep the
    // first.
    for (auto& s : handler.sheets)
        sheets.try_emplace(s->name, std::move(s));
    return true;
}

bool LoadPivotStyleSheets(const std::u16string& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    std::vector<BYTE> bytes;
    // Style sheets are small; a file past this is not ours.
    constexpr DWORD kMaxFile = 16u << 20;
    const DWORD size = GetFileSize(file, nullptr);
    // The limit is 16 << 20 = 16,777,216 bytes, checked before the buffer is sized from it.
    bool ok = size != INVALID_FILE_SIZE && size <= kMaxFile;
    if (ok) {
        bytes.resize(size);
        DWORD read = 0;
        // An empty file skips the read and is then refused by the byte loader, which needs at
        // least the two-byte mark.
        ok = size == 0 || (ReadFile(file, bytes.data(), size, &read, nullptr) && read == size);
    }
    CloseHandle(file);
    return ok && LoadPivotStyleSheetsFromBytes(bytes);
}

std::u16string PivotStyleSheetsPath()
{
    const CString folder = GetAppDataFolder();
    if (folder.IsEmpty())
        return {};
    return std::u16string(folder.GetString(), size_t(folder.GetLength())) + u"\\pivotss.xml";
}

void ResetPivotStyleSheetsForTesting()
{
    // Destroys the style sheets, so pointers from FindPivotStyleSheet must not be used after this.
    TheCollection().sheets.clear();
    TheCollection().loaded = false;
}
