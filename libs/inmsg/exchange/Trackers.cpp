#include "libs/inmsg/exchange/Trackers.h"

#include "libs/inmsg/util/Clock.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/util/XmlText.h"

#include "platform/win/Registry.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <cstring>

namespace {

std::u16string Decimal(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::vector<std::u16string> SubKeys(const std::u16string& path)
{
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        WCHAR name[260];
        DWORD length = 260;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    RegCloseKey(key);
    return names;
}

DWORD ReadDword(const std::u16string& path, const char16_t* name)
{
    DWORD value = 0;
    return ReadRegistryValue(HKEY_CURRENT_USER, path.c_str(), name, value) ? value : 0;
}

void AddToDword(const std::u16string& path, const char16_t* name, int64_t delta)
{
    WriteRegistryDword(HKEY_CURRENT_USER, path.c_str(), name, DWORD(int64_t(ReadDword(path, name)) + delta));
}

// CDATA text; "]]>" inside is split so that the section stays one.
std::u16string CData(const std::u16string& text)
{
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 3, u"]]>") == 0) {
            out += u"]]]]><![CDATA[>";
            i += 2;
        } else {
            out += text[i];
        }
    }
    return u"<![CDATA[" + out + u"]]>";
}

} // namespace

// ---- WTracker ----

WTracker::WTracker() = default;
WTracker::~WTracker() = default;

void WTracker::Initialize(const std::u16string& keyPath)
{
    m_keyPath = keyPath;
}

void WTracker::Delete()
{
    delete this;
}

bool WTracker::OnResponseStatus(const std::u16string& status)
{
    if (_wcsicmp(status.c_str(), u"ok") == 0)
        Commit();
    return true;
}

// ---- WFeatureTracker ----

WFeatureTracker::~WFeatureTracker() = default;

void WFeatureTracker::IncrementUsage(const std::u16string& featureId)
{
    const std::u16string key = m_keyPath + u"\\featureusg";
    AddToDword(key, featureId.c_str(), 1);
    AddToDword(key + u"\\Totals", featureId.c_str(), 1);
}

std::u16string WFeatureTracker::BuildRequest()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, (m_keyPath + u"\\featureusg").c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::u16string list;
    for (DWORD index = 0;; ++index) {
        WCHAR name[2048];
        DWORD nameLength = 2048;
        BYTE data[10] = {};
        DWORD size = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        if (type != REG_DWORD || size != 4)
            continue;
        DWORD count = 0;
        std::memcpy(&count, data, 4);
        if (count == 0)
            continue;
        list += u"<feature_usage id=\"" + MRVMCX::EscapeXml(std::u16string(name, nameLength)) + u"\" usagecount=\"" +
                Decimal(int32_t(count)) + u"\" />\n";
    }
    RegCloseKey(key);
    if (list.empty())
        return {};
    return u"<request version=\"1\" type=\"feature_usage_track\">\n<feature_usage_list>\n" + list +
           u"</feature_usage_list>\n</request>\n";
}

void WFeatureTracker::Commit()
{
    const std::u16string path = m_keyPath + u"\\featureusg";
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        WCHAR name[2048];
        DWORD nameLength = 2048;
        if (RegEnumValueW(key, index, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, nameLength);
    }
    RegCloseKey(key);
    for (const std::u16string& name : names)
        WriteRegistryDword(HKEY_CURRENT_USER, path.c_str(), name.c_str(), 0);
}

namespace MRVMCX {

// ---- WMsgTracker ----

WMsgTracker::~WMsgTracker() = default;

void WMsgTracker::Initialize(const std::u16string& trackingKey)
{
    WTracker::Initialize(trackingKey);
    DWORD version = 1;
    ReadRegistryValue(HKEY_CURRENT_USER, TrackingRoot().c_str(), u"Version", version);
    if (version <= 1) {
        HKEY key = nullptr;
        const bool exists = RegOpenKeyExW(HKEY_CURRENT_USER, TrackingRoot().c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key)
            RegCloseKey(key);
        if (exists && LoadSnapshot())
            Commit();
        m_snapshot.clear();
        WriteRegistryDword(HKEY_CURRENT_USER, TrackingRoot().c_str(), u"Version", 2);
    }
}

void WMsgTracker::TrackEvent(const std::u16string& messageId, const std::u16string& source, const std::u16string& type)
{
    const std::u16string key = MessageKey(messageId);
    if (ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), u"firsttimestamp").IsEmpty())
        WriteRegistryString(HKEY_CURRENT_USER, key.c_str(), u"firsttimestamp", Decimal(Now()).c_str());
    const std::u16string eventKey = key + u"\\" + source + u"\\" + type;
    AddToDword(eventKey, u"Count", 1);
    AddToDword(eventKey, u"Totals", 1);
    AddToDword(key, u"Totals", 1);
}

bool WMsgTracker::HasEvent(const std::u16string& messageId, const std::u16string& source, const std::u16string& type)
{
    const std::u16string key = MessageKey(messageId);
    if (!source.empty())
        return ReadDword(key + u"\\" + source + u"\\" + type, u"Totals") != 0;
    uint64_t sum = 0;
    for (const std::u16string& s : SubKeys(key))
        if (_wcsicmp(s.c_str(), u"CustomData") != 0)
            sum += ReadDword(key + u"\\" + s + u"\\" + type, u"Totals");
    return sum != 0;
}

void WMsgTracker::SetCustomData(const std::u16string& messageId, const std::u16string& name, const std::u16string& value)
{
    WriteRegistryString(HKEY_CURRENT_USER, (MessageKey(messageId) + u"\\CustomData").c_str(), name.c_str(),
                        value.c_str());
}

void WMsgTracker::SetDoNotDisplay(const std::u16string& messageId)
{
    WriteRegistryString(HKEY_CURRENT_USER, (m_keyPath + u"\\msg\\" + messageId).c_str(), u"DNDFlag", u"1");
}

bool WMsgTracker::IsDoNotDisplay(const std::u16string& messageId)
{
    return ReadRegistryString(HKEY_CURRENT_USER, (m_keyPath + u"\\msg\\" + messageId).c_str(), u"DNDFlag").Str() ==
           u"1";
}

bool WMsgTracker::LoadSnapshot()
{
    m_snapshot.clear();
    HKEY root = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TrackingRoot().c_str(), 0, KEY_READ, &root) != ERROR_SUCCESS)
        return false;
    RegCloseKey(root);
    for (const std::u16string& id : SubKeys(TrackingRoot())) {
        auto info = std::make_unique<CMsgTrackingInfo>();
        const std::u16string key = MessageKey(id);
        info->firstTime = ReadRegistryString(HKEY_CURRENT_USER, key.c_str(), u"firsttimestamp").Str();
        HKEY custom = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, (key + u"\\CustomData").c_str(), 0, KEY_READ, &custom) == ERROR_SUCCESS) {
            for (DWORD index = 0;; ++index) {
                WCHAR name[260];
                DWORD nameLength = 260;
                BYTE data[260] = {};
                DWORD size = sizeof data;
                DWORD type = 0;
                if (RegEnumValueW(custom, index, name, &nameLength, nullptr, &type, data, &size) != ERROR_SUCCESS)
                    break;
                if (type != REG_SZ)
                    continue;
                std::u16string value(reinterpret_cast<const WCHAR*>(data), size / sizeof(WCHAR));
                info->customData[std::u16string(name, nameLength)] = value.substr(0, value.find(u'\0'));
            }
            RegCloseKey(custom);
        }
        for (const std::u16string& sourceName : SubKeys(key)) {
            if (_wcsicmp(sourceName.c_str(), u"CustomData") == 0)
                continue;
            auto source = std::make_unique<CMsgTrackingSource>();
            source->name = sourceName;
            for (const std::u16string& type : SubKeys(key + u"\\" + sourceName)) {
                DWORD count = 0;
                if (ReadRegistryValue(HKEY_CURRENT_USER, (key + u"\\" + sourceName + u"\\" + type).c_str(), u"Count", count))
                    source->counts[type] = int32_t(count);
            }
            info->sources.push_back(std::move(source));
        }
        m_snapshot[id] = std::move(info);
    }
    return true;
}

std::u16string WMsgTracker::BuildRequest()
{
    std::u16string body;
    if (LoadSnapshot()) {
        std::u16string data;
        for (const auto& [id, info] : m_snapshot) {
            if (info->customData.empty() && info->firstTime.empty())
                continue;
            data += u"<trackingdata id=\"" + EscapeXml(id) + u"\" timestamp=\"" + EscapeXml(info->firstTime) + u"\">";
            for (const auto& [name, value] : info->customData)
                data += u"<item name=\"" + EscapeXml(name) + u"\" value=\"" + EscapeXml(value) + u"\"/>";
            data += u"</trackingdata>";
        }
        struct Activity {
            std::u16string source, type;
            std::map<std::u16string, int64_t> counts;
        };
        std::vector<Activity> activities;
        for (const auto& [id, info] : m_snapshot) {
            for (const auto& source : info->sources) {
                for (const auto& [type, count] : source->counts) {
                    Activity* found = nullptr;
                    for (Activity& a : activities)
                        if (a.source == source->name && a.type == type)
                            found = &a;
                    if (!found) {
                        activities.push_back(Activity{source->name, type, {}});
                        found = &activities.back();
                    }
                    found->counts[id] += count;
                }
            }
        }
        std::u16string list;
        for (const Activity& a : activities) {
            std::u16string text;
            for (const auto& [id, count] : a.counts)
                if (count > 0)
                    text += id + u"-" + Decimal(int32_t(count)) + u";";
            if (text.empty())
                continue;
            list += u"<trackingactivity source=\"" + EscapeXml(a.source) + u"\" type=\"" + EscapeXml(a.type) + u"\">" +
                    CData(u" " + text + u" ") + u"</trackingactivity>";
        }
        if (!data.empty())
            body += u"<trackingdatalist>" + data + u"</trackingdatalist>";
        if (!list.empty())
            body += u"<trackingactivitylist>" + list + u"</trackingactivitylist>";
    }
    return u"<request version=\"2\" type=\"message_tracking\">\n<messagetracking>" + body +
           u"</messagetracking>\n</request>\n";
}

void WMsgTracker::Commit()
{
    for (const auto& [id, info] : m_snapshot) {
        const std::u16string key = MessageKey(id);
        DeleteRegistryValue(HKEY_CURRENT_USER, key.c_str(), u"firsttimestamp");
        RegDeleteTreeW(HKEY_CURRENT_USER, (key + u"\\CustomData").c_str());
        for (const auto& source : info->sources)
            for (const auto& [type, count] : source->counts) {
                const std::u16string eventKey = key + u"\\" + source->name + u"\\" + type;
                AddToDword(eventKey, u"Count", -int64_t(count));
            }
    }
    m_snapshot.clear();
}

} // namespace MRVMCX
