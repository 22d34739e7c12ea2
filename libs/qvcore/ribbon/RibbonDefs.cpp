#include "libs/qvcore/ribbon/RibbonDefs.h"

#include "libs/qvcore/ribbon/SAXContentHandler.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/File.h"
#include "platform/win/Resource.h"
#include "platform/win/WinError.h"

#include <algorithm>

namespace {

constexpr const char16_t* kXmlType = u"XML";

// The UTF-16 text of an XML resource, a leading U+FEFF dropped; false when it cannot be found
// or locked.
bool LoadXmlResource(UINT resourceId, std::u16string& text)
{
    LPCWSTR name = MAKEINTRESOURCEW(resourceId);
    HINSTANCE module = AfxFindResourceHandle(name, kXmlType);
    HRSRC resource = FindResourceW(module, name, kXmlType);
    if (resource == nullptr)
        return false;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return false;
    DWORD size = SizeofResource(module, resource);
    const auto* units = static_cast<const char16_t*>(bytes);
    size_t count = size / sizeof(char16_t);
    if (count > 0 && units[0] == 0xFEFF) {
        ++units;
        --count;
    }
    text.assign(units, count);
    return true;
}

ISAXXMLReader* CreateReader(ISAXContentHandler* handler)
{
    ISAXXMLReader* reader = nullptr;
    if (FAILED(CoCreateInstance(CLSID_SAXXMLReader, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&reader))) || !reader)
        return nullptr;
    reader->putContentHandler(handler);
    return reader;
}

// Parses the text with the handler; the parse's own result does not matter (what was read
// before an error stays). False when no reader could be made.
bool ParseText(const std::u16string& text, ISAXContentHandler* handler)
{
    ISAXXMLReader* reader = CreateReader(handler);
    if (!reader)
        return false;
    VARIANT input;
    VariantInit(&input);
    input.vt = VT_BSTR;
    input.bstrVal = SysAllocStringLen(text.data(), UINT(text.size()));
    (void)reader->parse(input);
    VariantClear(&input);
    reader->putContentHandler(nullptr);
    reader->Release();
    return true;
}

bool ParseFile(const std::u16string& path, ISAXContentHandler* handler)
{
    ISAXXMLReader* reader = CreateReader(handler);
    if (!reader)
        return false;
    (void)reader->parseURL(path.c_str());
    reader->putContentHandler(nullptr);
    reader->Release();
    return true;
}

// The attribute list's entries of one element, written through one helper so the names, the
// empty namespace and the types are passed the same way everywhere.
class AttributeWriter {
public:
    explicit AttributeWriter(IMXAttributes* attributes) : m_attributes(attributes) {}
    void Clear() { m_attributes->clear(); }
    void Text(bool present, const char16_t* name, const std::u16string& value, const char16_t* type = u"string")
    {
        if (!present)
            return;
        std::u16string written = value;
        std::replace(written.begin(), written.end(), u'\n', u'#');
        Add(name, type, written);
    }
    void Number(bool present, const char16_t* name, int value, const char16_t* type = u"unsignedInt")
    {
        if (present)
            Add(name, type, std::u16string(Decimal(value)));
    }
    void Boolean(bool present, const char16_t* name, bool value)
    {
        if (present)
            Add(name, u"boolean", value ? u"true" : u"false");
    }

private:
    static std::u16string Decimal(int value)
    {
        std::string digits = std::to_string(value);
        return std::u16string(digits.begin(), digits.end());
    }
    void Add(const char16_t* name, const char16_t* type, const std::u16string& value)
    {
        BSTR empty = SysAllocString(u"");
        BSTR local = SysAllocString(name);
        BSTR kind = SysAllocString(type);
        BSTR text = SysAllocStringLen(value.data(), UINT(value.size()));
        m_attributes->addAttribute(empty, local, local, kind, text);
        SysFreeString(empty);
        SysFreeString(local);
        SysFreeString(kind);
        SysFreeString(text);
    }
    IMXAttributes* m_attributes;
};

void Start(ISAXContentHandler* handler, const char16_t* name, IMXAttributes* attributes)
{
    ISAXAttributes* list = nullptr;
    if (attributes)
        attributes->QueryInterface(IID_PPV_ARGS(&list));
    int length = int(std::char_traits<char16_t>::length(name));
    handler->startElement(u"", 0, name, length, name, length, list);
    if (list)
        list->Release();
}

void End(ISAXContentHandler* handler, const char16_t* name)
{
    int length = int(std::char_traits<char16_t>::length(name));
    handler->endElement(u"", 0, name, length, name, length);
}

// Writes the whole file beside the target, then moves it into place.
bool WriteFileWhole(const std::u16string& path, const std::vector<BYTE>& bytes)
{
    std::u16string temp = path + u".tmp";
    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
              FlushFileBuffers(file);
    CloseHandle(file);
    if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

} // namespace

namespace qvcore::ribbon {

bool ParseRibbonText(const std::u16string& text, Ribbons& model)
{
    CSAXContentHandlerBase handler(model);
    return ParseText(text, &handler);
}

bool ParseIconText(const std::u16string& text, Icons& model)
{
    CSAXIconContentHandler handler(model);
    return ParseText(text, &handler);
}

} // namespace qvcore::ribbon

void Ribbons::xmlimport(UINT resourceId)
{
    std::u16string text;
    if (LoadXmlResource(resourceId, text))
        qvcore::ribbon::ParseRibbonText(text, *this);
}

void Ribbons::xmlimport(const std::u16string& path)
{
    CSAXContentHandlerBase handler(*this);
    ParseFile(path, &handler);
}

bool Icons::xmlimport(UINT resourceId)
{
    std::u16string text;
    return LoadXmlResource(resourceId, text) && qvcore::ribbon::ParseIconText(text, *this);
}

bool Icons::xmlimport(const std::u16string& path)
{
    CSAXIconContentHandler handler(*this);
    return ParseFile(path, &handler);
}

LONG Ribbons::toXML(ISAXContentHandler* handler, IMXAttributes* attributes) const
{
    if (handler == nullptr || attributes == nullptr)
        return 0;
    AttributeWriter w(attributes);
    w.Clear();
    Start(handler, u"XTPRibbonBar", nullptr);
    for (const RibbonTabDef& tab : tabs) {
        using T = RibbonTabDef;
        w.Clear();
        w.Text(tab.Has(T::aCaption), u"caption", tab.caption);
        w.Number(tab.Has(T::aCmdId), u"cmdid", tab.cmdId, u"unsigned short");
        w.Text(tab.Has(T::aCmdIds), u"cmdids", tab.cmdIds);
        w.Text(tab.Has(T::aContextCaption), u"contextcaption", tab.contextCaption);
        w.Number(tab.Has(T::aContextColor), u"contextcolor", tab.contextColor);
        w.Text(tab.Has(T::aContextCaptionIds), u"contextcaptionids", tab.contextCaptionIds);
        w.Number(tab.Has(T::aContextCaptionId), u"contextcaptionid", tab.contextCaptionId, u"string");
        Start(handler, u"XTPRibbonTab", attributes);
        for (const RibbonGroupDef& group : tab.groups) {
            w.Clear();
            Start(handler, u"XTPRibbonGroup", attributes);
            for (const RibbonControlDef& c : group.controls) {
                using C = RibbonControlDef;
                w.Clear();
                w.Text(c.Has(C::aCaption), u"caption", c.caption);
                w.Text(c.Has(C::aTooltipCaption), u"tooltipcaption", c.tooltipCaption);
                w.Text(c.Has(C::aDescription), u"description", c.description);
                w.Number(c.Has(C::aType), u"type", c.type);
                w.Number(c.Has(C::aIconSize), u"iconsize", c.iconSize);
                w.Number(c.Has(C::aCmdId), u"cmdid", c.cmdId);
                w.Number(c.Has(C::aMenu), u"menu", c.menu);
                w.Number(c.Has(C::aWidth), u"width", c.width);
                w.Number(c.Has(C::aDdWidth), u"ddwidth", c.ddWidth);
                w.Number(c.Has(C::aFlags), u"flags", c.flags);
                w.Boolean(c.Has(C::aGroup), u"group", c.group);
                w.Text(c.Has(C::aMenus), u"menus", c.menus);
                w.Text(c.Has(C::aCmdIds), u"cmdids", c.cmdIds);
                w.Text(c.Has(C::aIcon16s), u"icon16s", c.icon16s);
                w.Text(c.Has(C::aIcon32s), u"icon32s", c.icon32s);
                w.Number(c.Has(C::aIcon16), u"icon16", c.icon16);
                w.Number(c.Has(C::aIcon32), u"icon32", c.icon32);
                Start(handler, u"XTPRibbonControl", attributes);
                End(handler, u"XTPRibbonControl");
            }
            End(handler, u"XTPRibbonGroup");
        }
        End(handler, u"XTPRibbonTab");
    }
    End(handler, u"XTPRibbonBar");
    return 0;
}

bool Ribbons::xmlexport(const std::u16string& path) const
{
    IMXWriter* writer = nullptr;
    if (FAILED(CoCreateInstance(CLSID_MXXMLWriter, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&writer))) || !writer)
        return false;
    writer->put_indent(VARIANT_TRUE);
    ISAXContentHandler* handler = nullptr;
    IMXAttributes* attributes = nullptr;
    bool ok = SUCCEEDED(writer->QueryInterface(IID_PPV_ARGS(&handler))) && handler &&
              SUCCEEDED(CoCreateInstance(CLSID_SAXAttributes, nullptr, CLSCTX_ALL, IID_PPV_ARGS(&attributes))) &&
              attributes;
    VARIANT output;
    VariantInit(&output);
    if (ok) {
        handler->startDocument();
        toXML(handler, attributes);
        handler->endDocument();
        ok = SUCCEEDED(writer->get_output(&output)) && output.vt == VT_BSTR;
    }
    if (ok) {
        UINT units = SysStringLen(output.bstrVal);
        std::vector<BYTE> bytes;
        bytes.reserve(2 + size_t(units) * 2);
        bytes.push_back(0xFF);
        bytes.push_back(0xFE);
        for (UINT i = 0; i < units; ++i) {
            char16_t unit = output.bstrVal[i];
            bytes.push_back(BYTE(unit & 0xFF));
            bytes.push_back(BYTE(unit >> 8));
        }
        ok = WriteFileWhole(path, bytes);
    }
    VariantClear(&output);
    if (attributes)
        attributes->Release();
    if (handler)
        handler->Release();
    writer->Release();
    return ok;
}
