/*
 * Answers named policy lookups from three XML documents (installation, shared and user) and writes
 * changes back to the shared or the user file. Open loads the three and creates an empty context
 * document; SetContext then fills that one, and the conditions of entries are run against it as
 * XPath. Reads go through GetValueText, which ranks the matching entries and takes the first whose
 * condition holds, while SetValue changes one document and saves it at once. All of this hangs on
 * m_isOpen, so Open has to succeed first, and SetContext has to follow it because Open creates the
 * context document anew.
 */
#include "libs/inmsg/store/PolicyStore.h"

#include "libs/inmsg/util/Clock.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/XmlText.h"

#include "platform/com/OleAuto.h"
#include "platform/win/WString.h"

#include <cstring>

using namespace MRVMCX;

namespace {

const char16_t* const kEmptyPolicy = u"<?xml version=\"1.0\" encoding=\"utf-8\"?><policylist version=\"1\"></policylist>";

std::u16string PolicyPath(const std::u16string& name)
{
    // No quotes are added around the name here; the result of XPathLiteral has to bring them.
    return u"/policylist/policy[@type=" + XPathLiteral(name) + u"]";
}

bool IsOptOut(const std::u16string& value)
{
    // Case is ignored, so "Opt-Out" counts too.
    return _wcsicmp(value.c_str(), u"opt-out") == 0 || _wcsicmp(value.c_str(), u"disable") == 0;
}

// The user's own opt-out of these is never undone by a value the server sent.
bool IsUserChoice(const std::u16string& name)
{
    return name == u"communication_option" || name == u"auto_update";
}

std::u16string Folder(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    // "C:\data\Message.policy" gives "C:\data"; a path without a separator gives an empty folder.
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

} // namespace

WMCXPolicyStore::WMCXPolicyStore() = default;
WMCXPolicyStore::~WMCXPolicyStore() = default;

bool WMCXPolicyStore::LoadPolicyFile(DocumentPtr& doc, const std::u16string& path)
{
    if (!CreateDocument(doc).IsOk())
        return false;
    // Any test that fails falls through to the empty list below, so SetValue has a root to append
    // to even before the file exists.
    if (!path.empty() && IsOwnFile(path.c_str()) && LoadXMLFileInto(doc, path).IsOk())
        return true;
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->loadXML(CComBSTR(kEmptyPolicy), &ok);
    SetSelectionNamespaces(doc);
    return true;
}

bool WMCXPolicyStore::Open(const std::u16string& installationPath, const std::u16string& sharedPath,
                           const std::u16string& userPath)
{
    m_installationPath = installationPath;
    m_sharedPath = sharedPath;
    m_userPath = userPath;
    // Stays false until every document is ready, so a failed second Open leaves the store closed
    // instead of mixing old and new documents.
    m_isOpen = false;
    if (!CreateDocument(m_contextDocument).IsOk())
        return false;
    if (!LoadPolicyFile(m_installationDocument, installationPath) || !LoadPolicyFile(m_sharedDocument, sharedPath) ||
        !LoadPolicyFile(m_userDocument, userPath))
        return false;
    m_isOpen = true;
    m_firstWrite = true;
    return true;
}

void WMCXPolicyStore::SetContext(const std::u16string& xml)
{
    if (!m_isOpen)
        return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    // loadXML reports unparsable text through ok without having to return a failure code, so both
    // are checked. Only another Open makes the store usable again.
    if (FAILED(m_contextDocument->loadXML(CComBSTR(xml.c_str()), &ok)) || ok != VARIANT_TRUE)
        m_isOpen = false;
}

std::u16string WMCXPolicyStore::GetValueText(const std::u16string& name)
{
    if (!m_isOpen || name.empty())
        return {};
    NodePtr user = SelectSingle(m_userDocument, PolicyPath(name));
    NodePtr shared = SelectSingle(m_sharedDocument, PolicyPath(name));
    NodePtr installation = SelectSingle(m_installationDocument, PolicyPath(name));
    std::vector<NodePtr> candidates;
    if (user && shared) {
        // A missing or blank timestamp reads as 0, and a tie goes to the user. With user 100 and
        // shared 200 the shared entry comes first, unless the name is a user choice and the user's
        // value is an opt-out.
        const int64_t userTime = _wtoi64(AttributeText(user, u"timestamp").c_str());
        const int64_t sharedTime = _wtoi64(AttributeText(shared, u"timestamp").c_str());
        const bool userWins = userTime >= sharedTime ||
                              (IsUserChoice(name) && IsOptOut(AttributeText(user, u"value")));
        candidates = userWins ? std::vector<NodePtr>{user, shared} : std::vector<NodePtr>{shared, user};
    } else if (user) {
        candidates.push_back(user);
    } else if (shared) {
        candidates.push_back(shared);
    }
    if (installation)
        candidates.push_back(installation);
    for (const NodePtr& candidate : candidates) {
        const std::u16string condition = AttributeText(candidate, u"when");
        // The entry that lost on time is still in the list and answers when the winner's condition
        // fails. The first entry that passes ends the search, even if its value is empty.
        if (condition.empty() || SelectSingle(m_contextDocument, condition))
            return AttributeText(candidate, u"value");
    }
    return {};
}

bool WMCXPolicyStore::GetValue(const std::u16string& name, WCHAR* buffer, int& capacity)
{
    const std::u16string value = GetValueText(name);
    const int length = int(value.size());
    bool ok = true;
    if (buffer) {
        // Strictly less, because the terminator needs room too: five characters need a capacity of
        // 6. If the value does not fit, the buffer stays untouched and capacity still receives the
        // length.
        ok = length < capacity;
        if (ok)
            std::memcpy(buffer, value.c_str(), (value.size() + 1) * sizeof(WCHAR));
    }
    capacity = length;
    return ok;
}

bool WMCXPolicyStore::SetValue(const std::u16string& name, const std::u16string& value, bool fromServer)
{
    if (!m_isOpen || name.empty())
        return false;
    IXMLDOMDocument2* doc = fromServer ? m_sharedDocument : m_userDocument;
    const std::u16string& path = fromServer ? m_sharedPath : m_userPath;
    if (path.empty() || !IsAbsoluteFolder(path))
        return false;
    if (m_firstWrite) {
        // The folder is attempted once per Open, and its result is not looked at; the save at the
        // end decides what is returned.
        m_firstWrite = false;
        CreateFolderPath(Folder(path).c_str());
    }
    NodePtr policy = SelectSingle(doc, PolicyPath(name));
    if (!policy) {
        NodePtr list = SelectSingle(doc, u"/policylist");
        if (!list) {
            CComPtr<IXMLDOMElement> created;
            if (FAILED(doc->createElement(CComBSTR(u"policylist"), &created)))
                return false;
            SetAttribute(created, u"version", u"1");
            list = AppendChild(doc, created);
            if (!list)
                return false;
        }
        CComPtr<IXMLDOMElement> element;
        if (FAILED(doc->createElement(CComBSTR(u"policy"), &element)))
            return false;
        SetAttribute(element, u"type", name);
        SetAttribute(element, u"value", u"");
        SetAttribute(element, u"when", u"");
        SetAttribute(element, u"timestamp", u"");
        policy = AppendChild(list, element);
        if (!policy)
            return false;
    }
    bool changed = false;
    // A value set here applies unconditionally, so an old condition must go or it could hide the
    // new value from reads.
    if (!AttributeText(policy, u"when").empty()) {
        SetAttribute(policy, u"when", u"");
        changed = true;
    }
    if (AttributeText(policy, u"value") != value) {
        SetAttribute(policy, u"value", value);
        changed = true;
    }
    // A user write is stamped even when nothing changed, which renews the choice. A server write
    // is stamped only on a change; otherwise resending the same value would make it newer than a
    // choice the user made in between.
    if (!fromServer || changed) {
        const std::string stamp = std::to_string(uint32_t(Now()));
        SetAttribute(policy, u"timestamp", std::u16string(stamp.begin(), stamp.end()));
    }
    return SaveXMLFile(doc, path).IsOk();
}
