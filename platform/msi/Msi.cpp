/*
 * Holds sessions and records in one process-wide table and carries out the installer calls as
 * reads and writes of that table. A call takes g_lock, resolves its handle through sessionOf or
 * recordOf, checks its arguments and then touches the entry it found. The narrow forms other than
 * MsiGetPropertyA convert their strings and hand over to the wide form, which does the locking. A
 * test creates a session, lets the code under test change it, then takes out the log and the
 * actions that were gathered.
 */
#include "platform/msi/Msi.h"

#include "platform/win/CodePage.h"
#include "platform/win/WinError.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>

namespace {

struct Feature {
    INSTALLSTATE installed = INSTALLSTATE_ABSENT;
    // UNKNOWN stands for no request made yet; MsiSetFeatureStateW replaces it and leaves the
    // installed state alone.
    INSTALLSTATE action = INSTALLSTATE_UNKNOWN;
};

struct Session {
    std::map<std::u16string, std::u16string> properties;
    std::map<std::u16string, Feature> features;
    std::vector<MsiLogLine> log;
    std::vector<std::u16string> actions;
    // Stays in force for every later action until it is set again; it is not used up by one call.
    UINT actionResult = ERROR_SUCCESS;
};

struct Record {
    std::vector<std::u16string> fields; // 0 .. cParams
};

// Not recursive: a function that holds it must not call another Msi function, or it would block on
// itself.
std::mutex g_lock;
// Sessions and records share one numbering, so a handle names one or the other and MsiCloseHandle
// can take either. Pointers into the table are good only while g_lock is held, since another
// thread may close the handle after that.
std::map<MSIHANDLE, std::variant<Session, Record>> g_handles;
// Starts at 1 because 0 is the answer for no handle. Closing does not step it back, so a closed
// handle stays invalid instead of naming a newer object.
MSIHANDLE g_next = 1;

Session* sessionOf(MSIHANDLE h)
{
    auto it = g_handles.find(h);
    // get_if gives null when the entry is a record, so a handle of the wrong kind is refused like
    // an unknown one.
    return it == g_handles.end() ? nullptr : std::get_if<Session>(&it->second);
}

Record* recordOf(MSIHANDLE h)
{
    auto it = g_handles.find(h);
    return it == g_handles.end() ? nullptr : std::get_if<Record>(&it->second);
}

// The installer's buffer rule, for either character width.
template <typename Ch, typename Str>
UINT copyOut(const Str& value, Ch* buf, DWORD* pcch)
{
    if (pcch == nullptr)
        return buf == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    // Read before *pcch is overwritten with the length. A null buffer counts as no room, whatever
    // size the caller gave.
    DWORD room = buf == nullptr ? 0 : *pcch;
    DWORD length = DWORD(value.size());
    *pcch = length;
    // Strictly greater, to leave a place for the terminator. For "abc", room 4 takes it whole;
    // room 3 gets "ab" and a terminator with ERROR_MORE_DATA; room 0 writes no characters. *pcch
    // becomes 3 in each case.
    if (room > length) {
        std::copy(value.begin(), value.end(), buf);
        buf[length] = 0;
        return ERROR_SUCCESS;
    }
    if (room > 0) {
        std::copy(value.begin(), value.begin() + (room - 1), buf);
        buf[room - 1] = 0;
    }
    return ERROR_MORE_DATA;
}

bool requestable(INSTALLSTATE s)
{
    // INSTALLSTATE_REMOVED has the same value as ADVERTISED, 1, so it passes too.
    return s == INSTALLSTATE_ABSENT || s == INSTALLSTATE_LOCAL || s == INSTALLSTATE_SOURCE ||
           s == INSTALLSTATE_ADVERTISED;
}

} // namespace

UINT MsiGetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPWSTR szValueBuf, DWORD* pcchValueBuf)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return ERROR_INVALID_HANDLE;
    if (szName == nullptr)
        return ERROR_INVALID_PARAMETER;
    auto it = s->properties.find(szName);
    return copyOut(it == s->properties.end() ? std::u16string() : it->second, szValueBuf, pcchValueBuf);
}

UINT MsiGetPropertyA(MSIHANDLE hInstall, LPCSTR szName, LPSTR szValueBuf, DWORD* pcchValueBuf)
{
    // Does not go through the wide form: the length reported and the place of the cut must count
    // narrow characters, so the value is converted first and measured after.
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return ERROR_INVALID_HANDLE;
    if (szName == nullptr)
        return ERROR_INVALID_PARAMETER;
    auto it = s->properties.find(qvwin::FromAnsi(szName));
    return copyOut(it == s->properties.end() ? std::string() : qvwin::ToAnsi(it->second), szValueBuf, pcchValueBuf);
}

UINT MsiSetPropertyW(MSIHANDLE hInstall, LPCWSTR szName, LPCWSTR szValue)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return ERROR_INVALID_HANDLE;
    if (szName == nullptr || *szName == 0)
        return ERROR_INVALID_PARAMETER;
    if (szValue == nullptr || *szValue == 0)
        s->properties.erase(szName);
    else
        s->properties[szName] = szValue;
    return ERROR_SUCCESS;
}

UINT MsiSetPropertyA(MSIHANDLE hInstall, LPCSTR szName, LPCSTR szValue)
{
    std::u16string name = qvwin::FromAnsi(szName), value = qvwin::FromAnsi(szValue);
    return MsiSetPropertyW(hInstall, szName ? name.c_str() : nullptr, value.c_str());
}

UINT MsiGetFeatureStateW(MSIHANDLE hInstall, LPCWSTR szFeature, INSTALLSTATE* piInstalled, INSTALLSTATE* piAction)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return ERROR_INVALID_HANDLE;
    if (szFeature == nullptr)
        return ERROR_INVALID_PARAMETER;
    auto it = s->features.find(szFeature);
    if (it == s->features.end())
        return ERROR_UNKNOWN_FEATURE;
    if (piInstalled)
        *piInstalled = it->second.installed;
    if (piAction)
        *piAction = it->second.action;
    return ERROR_SUCCESS;
}

UINT MsiGetFeatureStateA(MSIHANDLE hInstall, LPCSTR szFeature, INSTALLSTATE* piInstalled, INSTALLSTATE* piAction)
{
    std::u16string name = qvwin::FromAnsi(szFeature);
    // A null name is passed on as null, so it gives ERROR_INVALID_PARAMETER; turned into an empty
    // string it would give ERROR_UNKNOWN_FEATURE instead.
    return MsiGetFeatureStateW(hInstall, szFeature ? name.c_str() : nullptr, piInstalled, piAction);
}

UINT MsiSetFeatureStateW(MSIHANDLE hInstall, LPCWSTR szFeature, INSTALLSTATE iState)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return ERROR_INVALID_HANDLE;
    // Checked before the lookup, so a state that cannot be requested is reported as such even for
    // an unknown feature.
    if (szFeature == nullptr || !requestable(iState))
        return ERROR_INVALID_PARAMETER;
    auto it = s->features.find(szFeature);
    if (it == s->features.end())
        return ERROR_UNKNOWN_FEATURE;
    it->second.action = iState;
    return ERROR_SUCCESS;
}

UINT MsiSetFeatureStateA(MSIHANDLE hInstall, LPCSTR szFeature, INSTALLSTATE iState)
{
    std::u16string name = qvwin::FromAnsi(szFeature);
    return MsiSetFeatureStateW(hInstall, szFeature ? name.c_str() : nullptr, iState);
}

UINT MsiDoActionW(MSIHANDLE hInstall, LPCWSTR szAction)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return ERROR_INVALID_HANDLE;
    if (szAction == nullptr || *szAction == 0)
        return ERROR_INVALID_PARAMETER;
    // Recorded before the answer is given, so an action set to fail is listed as well.
    s->actions.emplace_back(szAction);
    return s->actionResult;
}

UINT MsiDoActionA(MSIHANDLE hInstall, LPCSTR szAction)
{
    std::u16string name = qvwin::FromAnsi(szAction);
    return MsiDoActionW(hInstall, szAction ? name.c_str() : nullptr);
}

MSIHANDLE MsiCreateRecord(UINT cParams)
{
    if (cParams > 65535)
        return 0;
    std::lock_guard lock(g_lock);
    MSIHANDLE h = g_next++;
    // One more than asked for, so field 0 exists even when cParams is 0; MsiProcessMessage reads
    // it without a check.
    g_handles.emplace(h, Record{std::vector<std::u16string>(size_t(cParams) + 1)});
    return h;
}

UINT MsiRecordSetStringW(MSIHANDLE hRecord, UINT iField, LPCWSTR szValue)
{
    std::lock_guard lock(g_lock);
    Record* r = recordOf(hRecord);
    if (r == nullptr)
        return ERROR_INVALID_HANDLE;
    if (iField >= r->fields.size())
        return ERROR_INVALID_PARAMETER;
    r->fields[iField] = szValue ? szValue : u"";
    return ERROR_SUCCESS;
}

UINT MsiRecordSetStringA(MSIHANDLE hRecord, UINT iField, LPCSTR szValue)
{
    std::u16string value = qvwin::FromAnsi(szValue);
    return MsiRecordSetStringW(hRecord, iField, value.c_str());
}

int MsiProcessMessage(MSIHANDLE hInstall, INSTALLMESSAGE eMessageType, MSIHANDLE hRecord)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    Record* r = recordOf(hRecord);
    if (s == nullptr || r == nullptr)
        return -1;
    // Field 0 wins when it has text or is the only field. Fields {"a", "x"} log "a", {"", "x"} log
    // "x", and a lone empty field logs an empty line. The text goes in as it stands; a template in
    // field 0 is not filled in.
    const std::u16string& text = !r->fields[0].empty() || r->fields.size() < 2 ? r->fields[0] : r->fields[1];
    s->log.push_back({eMessageType, text});
    return 1; // IDOK
}

UINT MsiCloseHandle(MSIHANDLE hAny)
{
    std::lock_guard lock(g_lock);
    if (hAny == 0)
        return ERROR_SUCCESS;
    return g_handles.erase(hAny) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

MSIHANDLE MsiCreateSessionForTesting()
{
    std::lock_guard lock(g_lock);
    MSIHANDLE h = g_next++;
    g_handles.emplace(h, Session{});
    return h;
}

void MsiSetFeatureForTesting(MSIHANDLE hInstall, const std::u16string& feature, INSTALLSTATE installed,
                             INSTALLSTATE action)
{
    std::lock_guard lock(g_lock);
    if (Session* s = sessionOf(hInstall))
        s->features[feature] = Feature{installed, action};
}

std::u16string MsiPropertyForTesting(MSIHANDLE hInstall, const std::u16string& name)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    if (s == nullptr)
        return {};
    auto it = s->properties.find(name);
    return it == s->properties.end() ? std::u16string() : it->second;
}

std::vector<MsiLogLine> MsiLogTakeForTesting(MSIHANDLE hInstall)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    // Moves the log out and leaves an empty one, so a second take returns just what was logged in
    // between.
    return s ? std::exchange(s->log, {}) : std::vector<MsiLogLine>();
}

std::vector<std::u16string> MsiActionsTakeForTesting(MSIHANDLE hInstall)
{
    std::lock_guard lock(g_lock);
    Session* s = sessionOf(hInstall);
    return s ? std::exchange(s->actions, {}) : std::vector<std::u16string>();
}

void MsiSetActionResultForTesting(MSIHANDLE hInstall, UINT result)
{
    std::lock_guard lock(g_lock);
    if (Session* s = sessionOf(hInstall))
        s->actionResult = result;
}
