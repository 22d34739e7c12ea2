#include "libs/inmsg/xml/MsgFilter.h"

#include "libs/inmsg/util/Clock.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/com/OleAuto.h"
#include "platform/win/Registry.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <vector>

namespace MRVMCX {

namespace {

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        c = qvwin::ToLower(c);
    return out;
}

bool StartsWithNoCase(const std::u16string& s, const char16_t* prefix)
{
    const size_t n = std::char_traits<char16_t>::length(prefix);
    return s.size() >= n && _wcsnicmp(s.c_str(), prefix, n) == 0;
}

// The first ten characters of a time as a 32-bit number; nothing for a shorter text.
std::optional<int64_t> TimeOf(const std::u16string& text)
{
    if (text.size() < 10)
        return std::nullopt;
    return int64_t(_wtol(text.substr(0, 10).c_str()));
}

std::u16string Blankless(std::u16string_view s)
{
    std::u16string out;
    for (char16_t c : s)
        if (c != u' ')
            out += c;
    return out;
}

} // namespace

CMsgFilter::CMsgFilter() = default;
CMsgFilter::~CMsgFilter() = default;

bool CMsgFilter::Load(DocumentPtr& doc, const std::u16string& text)
{
    if (!doc && !CreateDocument(doc).IsOk())
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(doc->loadXML(CComBSTR(text.c_str()), &ok)) || ok != VARIANT_TRUE)
        return false;
    doc->setProperty(CComBSTR(u"SelectionLanguage"), CComVariant(u"XPath"));
    return true;
}

bool CMsgFilter::LoadManifest(const std::u16string& text)
{
    return Load(m_manifest, text);
}

bool CMsgFilter::LoadSystemInfo(const std::u16string& text)
{
    return Load(m_systemInfo, text);
}

bool CMsgFilter::Evaluate(const std::u16string& expression)
{
    return EvaluateOr(expression, u" OR ", 0);
}

// One operator level: the operands in order; OR-like levels stop at the first true operand,
// the AND level at the first false one. Looping over the pieces gives the same result as
// cutting at the first operator and evaluating the rest again, without deep recursion.
bool CMsgFilter::EvaluateOr(std::u16string_view e, std::u16string_view op, int level)
{
    static constexpr std::u16string_view kOps[3] = {u" OR ", u" | ", u" AND "};
    const bool isAnd = level == 2;
    if (e.find(op) == std::u16string_view::npos) {
        if (level < 2)
            return EvaluateOr(e, kOps[level + 1], level + 1);
        if (e.empty())
            return true;
        return SelectNode(std::u16string(e)) != nullptr;
    }
    size_t start = 0;
    while (true) {
        const size_t at = e.find(op, start);
        const std::u16string_view operand = e.substr(start, at == std::u16string_view::npos ? std::u16string_view::npos : at - start);
        const bool value = level < 2 ? EvaluateOr(operand, kOps[level + 1], level + 1)
                                     : (operand.empty() || SelectNode(std::u16string(operand)) != nullptr);
        if (isAnd ? !value : value)
            return value;
        if (at == std::u16string_view::npos)
            return value;
        start = at + op.size();
    }
}

NodePtr CMsgFilter::SelectNode(const std::u16string& path)
{
    IXMLDOMDocument2* doc = m_manifest;
    if (!path.empty() && path[0] == u'/') {
        if (StartsWithNoCase(path, u"/ProductManifest"))
            doc = m_manifest;
        else if (StartsWithNoCase(path, u"/registry"))
            return SelectRegistryNode(path);
        else if (StartsWithNoCase(path, u"/systeminfo"))
            doc = m_systemInfo;
    }
    return doc ? SelectSingle(doc, path) : nullptr;
}

NodePtr CMsgFilter::SelectRegistryNode(const std::u16string& path)
{
    DocumentPtr view = BuildRegistryView(path);
    return view ? SelectSingle(view, Lower(path)) : nullptr;
}

DocumentPtr CMsgFilter::BuildRegistryView(const std::u16string& path)
{
    DocumentPtr view;
    if (!CreateDocument(view).IsOk())
        return nullptr;
    view->setProperty(CComBSTR(u"SelectionLanguage"), CComVariant(u"XPath"));
    CComPtr<IXMLDOMElement> registry;
    if (FAILED(view->createElement(CComBSTR(u"registry"), &registry)) || FAILED(view->appendChild(registry, nullptr)))
        return nullptr;
    std::u16string l = Lower(path);
    while (true) {
        const size_t step = l.find(u"regkey");
        if (step == std::u16string::npos)
            break;
        const size_t bracket = l.find(u'[', step);
        const size_t at = bracket == std::u16string::npos ? bracket : l.find(u'@', bracket);
        if (at == std::u16string::npos)
            break;
        bool notExist = false;
        size_t eq = std::u16string::npos;
        const size_t name = l.find(u"name", at);
        if (name != std::u16string::npos) {
            eq = l.find(u'=', name);
            if (eq == std::u16string::npos || Blankless(std::u16string_view(l).substr(step, eq - step + 1)).find(u"regkey[@name=") == std::u16string::npos)
                break;
        } else {
            const size_t ne = l.find(u"notexist", at);
            eq = ne == std::u16string::npos ? ne : l.find(u'=', ne);
            if (eq == std::u16string::npos ||
                Blankless(std::u16string_view(l).substr(step, eq - step + 1)).find(u"regkey[@notexist=") == std::u16string::npos)
                break;
            notExist = true;
        }
        l = l.substr(step);
        eq -= step;
        // The key text: after "=" and one quote, up to the character before the next "]".
        std::u16string key;
        const size_t close = l.find(u']', eq);
        if (close != std::u16string::npos && close >= eq + 2)
            key = l.substr(eq + 2, close - (eq + 2) - (close > eq + 2 ? 1 : 0));
        HKEY root = nullptr;
        size_t rootAt = key.find(u"hklm");
        if (rootAt != std::u16string::npos) {
            root = HKEY_LOCAL_MACHINE;
        } else if ((rootAt = key.find(u"hkcu")) != std::u16string::npos) {
            root = HKEY_CURRENT_USER;
        } else {
            return nullptr;
        }
        std::u16string slashed = key;
        for (char16_t& c : slashed)
            if (c == u'/')
                c = u'\\';
        const std::u16string subKey = rootAt + 5 <= slashed.size() ? slashed.substr(rootAt + 5) : std::u16string();
        HKEY opened = nullptr;
        const bool exists = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS;
        if (exists != notExist) {
            CComPtr<IXMLDOMElement> regkey;
            if (FAILED(view->createElement(CComBSTR(u"regkey"), &regkey)) ||
                FAILED(regkey->setAttribute(CComBSTR(notExist ? u"notexist" : u"name"), CComVariant(key.c_str()))) ||
                FAILED(registry->appendChild(regkey, nullptr))) {
                if (opened)
                    RegCloseKey(opened);
                return nullptr;
            }
            if (exists && l.find(u"regval") != std::u16string::npos) {
                for (DWORD index = 0;; ++index) {
                    std::vector<WCHAR> valueName(4096);
                    DWORD nameLength = 4096;
                    std::vector<BYTE> data(4096 + 2, 0);
                    DWORD size = 4096;
                    DWORD type = 0;
                    if (RegEnumValueW(opened, index, valueName.data(), &nameLength, nullptr, &type, data.data(), &size) !=
                        ERROR_SUCCESS)
                        break;
                    std::u16string value;
                    if (type == REG_SZ) {
                        value.assign(reinterpret_cast<const WCHAR*>(data.data()), size / sizeof(WCHAR));
                        value = value.substr(0, value.find(u'\0'));
                    } else if (type == REG_DWORD && size == 4) {
                        int32_t v = 0;
                        std::memcpy(&v, data.data(), 4);
                        std::string digits = std::to_string(v);
                        value.assign(digits.begin(), digits.end());
                    } else {
                        continue;
                    }
                    CComPtr<IXMLDOMElement> regval;
                    if (FAILED(view->createElement(CComBSTR(u"regval"), &regval)) ||
                        FAILED(regval->setAttribute(CComBSTR(u"name"),
                                                    CComVariant(Lower(std::u16string(valueName.data(), nameLength)).c_str()))) ||
                        FAILED(regval->setAttribute(CComBSTR(u"value"), CComVariant(Lower(value).c_str()))) ||
                        FAILED(regkey->appendChild(regval, nullptr))) {
                        RegCloseKey(opened);
                        return nullptr;
                    }
                }
            }
        }
        if (opened)
            RegCloseKey(opened);
        l = l.substr(std::min<size_t>(l.size(), 7)); // "regkey" and one more character
    }
    return view;
}

bool CMsgFilter::IsValid(IXMLDOMNode* message, std::optional<int64_t> time)
{
    if (!message)
        return false;
    const bool condition = Evaluate(SelectNodeText(message, u"@validity"));
    const std::optional<int64_t> validTo = TimeOf(SelectNodeText(message, u"@valid-to"));
    if (condition && validTo)
        return time.value_or(Now()) <= *validTo;
    return condition;
}

bool CMsgFilter::IsVisible(IXMLDOMNode* message)
{
    if (!message)
        return false;
    const bool condition = Evaluate(SelectNodeText(message, u"@visibility"));
    const std::optional<int64_t> from = TimeOf(SelectNodeText(message, u"@valid-from"));
    const std::optional<int64_t> to = TimeOf(SelectNodeText(message, u"@valid-to"));
    if (condition && from && to) {
        const int64_t now = Now();
        return now > *from && now <= *to;
    }
    return condition;
}

bool CMsgFilter::SetOnline(bool online)
{
    if (!m_systemInfo)
        return false;
    bool set = false;
    for (const NodePtr& attribute : SelectAll(m_systemInfo, u"/systeminfo/@online"))
        set = SUCCEEDED(attribute->put_text(CComBSTR(online ? u"true" : u"false"))) || set;
    return set;
}

bool CMsgFilter::IsOnline()
{
    return m_systemInfo && SelectNodeText(m_systemInfo, u"/systeminfo/@online") == u"true";
}

} // namespace MRVMCX
