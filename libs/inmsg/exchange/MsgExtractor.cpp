#include "libs/inmsg/exchange/MsgExtractor.h"

#include "libs/inmsg/exchange/AutoUpdate.h"
#include "libs/inmsg/exchange/MsgUtil.h"
#include "libs/inmsg/exchange/SchemaValidation.h"
#include "libs/inmsg/net/HttpTransfer.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/XmlText.h"
#include "libs/inmsg/workflow/MessageWorkflow.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "platform/com/OleAuto.h"
#include "platform/win/File.h"
#include "platform/win/Utf.h"
#include "platform/win/WFormat.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace MRVMCX {

namespace {

constexpr int kMaxRedirects = 10;

const char16_t* Kind(bool preload)
{
    return preload ? u"preload_messages" : u"messages";
}

std::u16string ResponsePath(bool preload)
{
    return std::u16string(u"/multipart/response[@type=\"") + Kind(preload) + u"\"]";
}

struct Paths {
    const char16_t* messages;
    const char16_t* root;
    const char16_t* one; // the message path of an identifier lookup
    const char16_t* downloads;
};

const Paths kWorkflowPaths = {u"//wm:workflowmessages/wm:workflowmessage", u"//wm:workflowmessages",
                              u"//wm:workflowmessage", u"//wm:workflowmessages/downloads"};
const Paths kMessagePaths = {u"//messages/message", u"//messages", u"//message", u"//messages/downloads"};

const Paths& PathsOf(bool workflow)
{
    return workflow ? kWorkflowPaths : kMessagePaths;
}

// The decimal number at the start of a text, unsigned; 0 without leading digits.
uint64_t LeadingNumber(const std::u16string& text)
{
    uint64_t value = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + uint64_t(c - u'0');
    }
    return value;
}

uint64_t Stamp(IXMLDOMNode* message)
{
    return LeadingNumber(SelectNodeText(message, u"@modified-timestamp"));
}

// The stored messages of one document by identifier, each list in document order: the first
// entry is what an identifier lookup over the document finds.
class MessageIndex {
public:
    MessageIndex(IXMLDOMNode* stored, const Paths& paths)
    {
        for (const NodePtr& message : SelectAll(stored, paths.one))
            m_byId[SelectNodeText(message, u"@id")].push_back(message);
    }
    NodePtr Find(const std::u16string& id) const
    {
        auto it = m_byId.find(id);
        return it == m_byId.end() || it->second.empty() ? nullptr : it->second.front();
    }
    void Remove(const std::u16string& id, IXMLDOMNode* message)
    {
        auto it = m_byId.find(id);
        if (it == m_byId.end())
            return;
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const NodePtr& n) { return n.IsEqualObject(message); }),
                   list.end());
    }
    void Append(const std::u16string& id, const NodePtr& message) { m_byId[id].push_back(message); }

private:
    std::unordered_map<std::u16string, std::vector<NodePtr>> m_byId;
};

bool IsHttps(const std::u16string& url)
{
    return _wcsnicmp(url.c_str(), u"https:", 6) == 0;
}

bool DeleteFolderContents(const std::u16string& folder)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + u"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return true;
    bool ok = true;
    do {
        const std::u16string name = data.cFileName;
        if (name == u"." || name == u"..")
            continue;
        const std::u16string path = folder + u"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = DeleteFolderContents(path) && ok;
            ok = RemoveDirectoryW(path.c_str()) && ok;
        } else {
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            ok = DeleteFileW(path.c_str()) && ok;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

bool CopyFolderTree(const std::u16string& target, const std::u16string& source)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((source + u"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return true; // nothing to copy
    bool ok = true;
    do {
        const std::u16string name = data.cFileName;
        if (name == u"." || name == u"..")
            continue;
        const std::u16string from = source + u"\\" + name;
        const std::u16string to = target + u"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = CreateFolderPath(to.c_str()) && ok;
            ok = CopyFolderTree(to, from) && ok;
        } else {
            ok = CopyFileW(from.c_str(), to.c_str(), FALSE) && ok;
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return ok;
}

std::u16string TrimBlanks(const std::u16string& text)
{
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

} // namespace

std::u16string JoinLocalPath(const std::u16string& folder, const std::u16string& localPath)
{
    if (folder.empty() || !IsContainedRelativePath(localPath))
        return {};
    std::u16string path = folder;
    if (path.back() != u'\\' && path.back() != u'/')
        path += u'\\';
    path += localPath;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path.size() < MAX_PATH ? path : std::u16string();
}

CMsgExtractor::CMsgExtractor() = default;
CMsgExtractor::~CMsgExtractor() = default;

void CMsgExtractor::Log(const std::u16string& text)
{
    if (m_core)
        m_core->WriteLog(text);
}

KeyedString CMsgExtractor::Extract(IXMLDOMDocument2* document, bool preload, bool current, bool applyUpdates)
{
    m_firstMessagesStore = true;
    m_messageIds.clear();
    m_redirects = 0;
    if (m_storages.empty() || !m_storages.front() || !document)
        return KeyedString(KeyedString::kExtractFailed, u"Unknown Error");
    ReplaceAttributeTokens(document, MainStorage());
    KeyedString result;
    int version = 1;
    if (NodePtr attribute = SelectSingle(document, ResponsePath(preload) + u"/@version"))
        version = _wtoi(NodeText(attribute).c_str());
    switch (version) {
    case 1:
        result = StoreResponse(MainStorage(), document, preload, current, applyUpdates);
        break;
    case 2:
        result = HandleRedirectsV2(MainStorage(), document, preload, current, applyUpdates);
        break;
    case 3:
        result = HandleRedirectsV3(MainStorage(), document, preload, current, applyUpdates);
        break;
    default:
        return KeyedString(KeyedString::kInvalidXml, qvwin::Format(u"response version: %d", version));
    }
    if (result.IsOk())
        result = PruneStoredMessages(MainStorage(), m_messageIds, preload, current, false);
    return result;
}

KeyedString CMsgExtractor::GetResponseStatus(IXMLDOMDocument2* document, bool preload, std::u16string& status)
{
    NodePtr attribute = SelectSingle(document, ResponsePath(preload) + u"/@status");
    if (!attribute)
        return KeyedString(KeyedString::kExtractFailed, u"Status attribute not present in the message response");
    status = NodeText(attribute);
    return KeyedString();
}

std::u16string CMsgExtractor::GetMessageListIds(IXMLDOMDocument2* document)
{
    return SelectNodeText(document, u"/multipart/response[@type=\"messages\"]/messagelist/@ids");
}

std::u16string CMsgExtractor::GetWorkflowMessageListIds(IXMLDOMDocument2* document)
{
    return SelectNodeText(document, u"/multipart/response[@type=\"messages\"]/workflowmessagelist/@ids");
}

KeyedString CMsgExtractor::SelectResponseNodes(IXMLDOMDocument2* document, bool preload, NodePtr& messages,
                                               NodePtr& workflow)
{
    std::u16string status;
    KeyedString result = GetResponseStatus(document, preload, status);
    if (!result.IsOk())
        return result;
    if (_wcsicmp(status.c_str(), u"ok") != 0) {
        std::u16string detail;
        if (NodePtr response = SelectSingle(document, u"/multipart/response")) {
            NodePtr child;
            if (SUCCEEDED(response->get_firstChild(&child)) && child)
                detail = TrimBlanks(NodeText(child));
        }
        return KeyedString(KeyedString::kExtractFailed, detail);
    }
    ResetLaunchCount(MainStorage().cacheKeyPath);
    messages = SelectSingle(document, ResponsePath(preload) + u"/messages");
    workflow = SelectSingle(document, ResponsePath(preload) + u"/wm:workflowmessages");
    if (!messages)
        return KeyedString(KeyedString::kExtractFailed, u"No Messages in the response");
    return KeyedString();
}

KeyedString CMsgExtractor::StoreResponse(CMessageStorageInfo& storage, IXMLDOMDocument2* document, bool preload,
                                         bool current, bool applyUpdates)
{
    NodePtr messages, workflow;
    KeyedString result = SelectResponseNodes(document, preload, messages, workflow);
    if (!result.IsOk())
        return result;
    SplitList(GetMessageListIds(document), u",", m_messageIds);
    // Messages always go to the main storage, whatever product the answer is for.
    result = StoreMessages(messages, preload, current, applyUpdates);
    if (!result.IsOk())
        return result;
    std::vector<std::u16string> workflowIds;
    SplitList(GetWorkflowMessageListIds(document), u",", workflowIds);
    result = StoreWorkflowMessages(storage, workflow, preload, current);
    if (!result.IsOk())
        return result;
    return PruneStoredMessages(storage, workflowIds, preload, current, true);
}

KeyedString CMsgExtractor::FetchRedirect(CMessageStorageInfo& storage, const std::u16string& url, int index,
                                         DocumentPtr& document)
{
    if (++m_redirects > kMaxRedirects)
        return KeyedString(KeyedString::kNoResponse, u"too many redirects");
    if (m_secureOnly && !IsHttps(url))
        return KeyedString(KeyedString::kNoResponse, u"redirect from https to http refused");
    const std::u16string file = MakeResponseTempFile();
    if (!DownloadFile(url, file, true)) {
        DeleteFileW(file.c_str());
        return KeyedString(KeyedString::kNoResponse);
    }
    std::u16string dumpFolder;
    if (GetCommunicationDumpFolder(MainStorage().cacheKeyPath, dumpFolder))
        CopyFileW(file.c_str(), (dumpFolder + qvwin::Format(u"ServerDump2-%d.txt", index)).c_str(), FALSE);
    ValidateServerResponse(file, MainStorage().cacheKeyPath);
    KeyedString result = LoadXMLFile(file, document);
    // An answer that is not XML goes on as an empty document, which fails at its status.
    if (result.GetKey() == KeyedString::kInvalidXml)
        result = KeyedString();
    if (document)
        ReplaceAttributeTokens(document, storage);
    DeleteFileW(file.c_str());
    return result;
}

KeyedString CMsgExtractor::HandleRedirectsV2(CMessageStorageInfo& storage, IXMLDOMDocument2* document, bool preload,
                                             bool current, bool applyUpdates)
{
    std::u16string status;
    KeyedString result = GetResponseStatus(document, preload, status);
    if (!result.IsOk())
        return result;
    if (_wcsicmp(status.c_str(), u"redirect") != 0)
        return StoreResponse(storage, document, preload, current, applyUpdates);
    CComPtr<IXMLDOMNodeList> list;
    if (FAILED(document->selectNodes(CComBSTR((ResponsePath(preload) + u"/redirects/redirect/@url").c_str()), &list)) ||
        !list)
        return KeyedString(KeyedString::kExtractFailed, u"URL redirect was not found");
    const NodeList urls = SelectAll(document, ResponsePath(preload) + u"/redirects/redirect/@url");
    KeyedString running;
    for (size_t i = 0; i < urls.size(); ++i) {
        DocumentPtr fetched;
        KeyedString fetch = FetchRedirect(storage, NodeText(urls[i]), int(i), fetched);
        // A failed fetch ends the walk; of the extractions only the first redirect's counts.
        if (!fetch.IsOk())
            return fetch;
        KeyedString step = HandleRedirectsV2(storage, fetched, preload, current, applyUpdates);
        if (i == 0)
            running = step;
        if (!running.IsOk())
            return running;
    }
    return running;
}

KeyedString CMsgExtractor::HandleRedirectsV3(CMessageStorageInfo& storage, IXMLDOMDocument2* document, bool preload,
                                             bool current, bool applyUpdates)
{
    std::u16string status;
    KeyedString result = GetResponseStatus(document, preload, status);
    if (!result.IsOk())
        return result;
    if (_wcsicmp(status.c_str(), u"redirect") != 0)
        return StoreResponse(storage, document, preload, current, applyUpdates);
    CComPtr<IXMLDOMNodeList> list;
    if (FAILED(document->selectNodes(CComBSTR((ResponsePath(preload) + u"/redirects/redirect").c_str()), &list)) ||
        !list)
        return KeyedString(KeyedString::kExtractFailed, u"URL redirect was not found");
    const NodeList redirects = SelectAll(document, ResponsePath(preload) + u"/redirects/redirect");
    KeyedString running;
    for (size_t i = 0; i < redirects.size(); ++i) {
        const std::u16string url = SelectNodeText(redirects[i], u"@url");
        const std::u16string license = SelectNodeText(redirects[i], u"@licenseid");
        const std::u16string source = SelectNodeText(redirects[i], u"@sourceid");
        if (url.empty() || license.empty() || source.empty())
            continue;
        CMessageStorageInfo* target = nullptr;
        for (CMessageStorageInfo* candidate : m_storages)
            if (candidate && candidate->installId == license && candidate->sourceId == source) {
                target = candidate;
                break;
            }
        if (!target)
            continue;
        DocumentPtr fetched;
        KeyedString fetch = FetchRedirect(*target, url, int(i), fetched);
        if (!fetch.IsOk())
            return fetch;
        KeyedString step = HandleRedirectsV3(*target, fetched, preload, current, applyUpdates);
        if (i == 0)
            running = step;
        if (!running.IsOk())
            return running;
    }
    return running;
}

void CMsgExtractor::ReplaceAttributeTokens(IXMLDOMDocument2* document, CMessageStorageInfo& storage)
{
    for (const char16_t* path :
         {u"//messages/message/@validity", u"//wm:workflowmessages/wm:workflowmessage/@validity",
          u"//messages/message/@visibility", u"//wm:workflowmessages/wm:workflowmessage/@visibility"})
        for (const NodePtr& attribute : SelectAll(document, path))
            attribute->put_text(CComBSTR(storage.ReplaceTokens(NodeText(attribute)).c_str()));
}

KeyedString CMsgExtractor::PruneStoredMessages(CMessageStorageInfo& storage, const std::vector<std::u16string>& ids,
                                               bool preload, bool current, bool workflow)
{
    const std::u16string folder = storage.GetFilePath(preload, current, workflow ? u"Workflow" : u"Messages");
    const std::u16string file = JoinLocalPath(folder, workflow ? u"WorkflowMessages.xml" : u"Messages.xml");
    if (file.empty() || !FileExists(file.c_str()))
        return KeyedString();
    DocumentPtr doc;
    KeyedString result = LoadXMLFile(file, doc);
    if (!result.IsOk())
        return result;
    const Paths& paths = PathsOf(workflow);
    NodePtr root = SelectSingle(doc, paths.root);
    RemoveUnlistedMessages(root, SelectAll(doc, paths.messages), ids, preload);
    return SaveXMLFile(doc, file);
}

KeyedString CMsgExtractor::RemoveUnlistedMessages(IXMLDOMNode* root, const NodeList& messages,
                                                  const std::vector<std::u16string>& ids, bool preload)
{
    const std::set<std::u16string> listed(ids.begin(), ids.end());
    std::unordered_map<std::u16string, size_t> last;
    std::vector<std::u16string> messageIds;
    for (size_t i = 0; i < messages.size(); ++i) {
        messageIds.push_back(SelectNodeText(messages[i], u"@id"));
        last[messageIds.back()] = i;
    }
    for (size_t i = 0; i < messages.size(); ++i) {
        if (!preload && !listed.count(messageIds[i])) {
            RemoveChild(root, messages[i]);
            continue;
        }
        // Of several messages with one identifier only the last stays.
        if (last[messageIds[i]] != i)
            RemoveChild(root, messages[i]);
    }
    return KeyedString();
}

// ---- the store update ----

KeyedString CMsgExtractor::StoreMessages(IXMLDOMNode* answer, bool preload, bool current, bool applyUpdates)
{
    if (!preload && m_firstMessagesStore) {
        PrepareTargetFolder(MainStorage(), current, u"Messages");
        m_firstMessagesStore = false;
    }
    const std::u16string folder = MainStorage().GetFilePath(preload, current, u"Messages");
    if (!answer)
        return KeyedString();
    DocumentPtr stored;
    KeyedString result = StoreFile(folder, u"Messages.xml", answer, preload, false, std::addressof(stored));
    if (result.IsOk() && !preload && applyUpdates)
        ApplyAutoUpdates(stored);
    return result;
}

KeyedString CMsgExtractor::StoreWorkflowMessages(CMessageStorageInfo& storage, IXMLDOMNode* answer, bool preload,
                                                 bool current)
{
    if (!preload)
        PrepareTargetFolder(storage, current, u"Workflow");
    const std::u16string folder = storage.GetFilePath(preload, current, u"Workflow");
    if (!answer)
        return KeyedString();
    KeyedString result = StoreFile(folder, u"WorkflowMessages.xml", answer, preload, true, nullptr);
    if (result.IsOk())
        result = CheckStaticAssets(folder, JoinLocalPath(folder, u"WorkflowMessages.xml"), storage.cacheKeyPath);
    return result;
}

KeyedString CMsgExtractor::StoreFile(const std::u16string& folder, const std::u16string& fileName, IXMLDOMNode* answer,
                                     bool preload, bool workflow, DocumentPtr* storedOut)
{
    // Without a folder of the product's caches there is nothing to write to.
    if (!IsAbsoluteFolder(folder))
        return KeyedString(KeyedString::kExtractFailed, u"no message folder");
    CreateFolderPath(folder.c_str());
    DownloadFiles(folder, answer);
    const std::u16string file = JoinLocalPath(folder, fileName);
    if (FileExists(file.c_str())) {
        DocumentPtr stored;
        KeyedString result = LoadXMLFile(file, stored);
        if (!result.IsOk())
            return result;
        ReplaceDownloadsList(stored, answer, workflow);
        result = MergeIntoStoredDocument(folder, file, answer, stored, preload, workflow);
        if (storedOut)
            *storedOut = stored;
        return result;
    }
    if (!WriteMessageContents(folder, answer, nullptr, workflow))
        return KeyedString(KeyedString::kExtractFailed);
    return CreateXMLFile(file, answer);
}

bool CMsgExtractor::PrepareTargetFolder(CMessageStorageInfo& storage, bool current, const std::u16string& kind)
{
    const std::u16string target = storage.GetCacheFilePath(current, kind);
    std::u16string source = storage.GetCacheFilePath(!current, kind);
    if (!DirectoryExists(source.c_str()))
        source = storage.GetCommonFilePath(kind);
    return CopyFolderContents(target, source);
}

bool CMsgExtractor::CopyFolderContents(const std::u16string& target, const std::u16string& source)
{
    // Only folders of the caches: an empty or relative name would reach the working folder.
    if (!IsAbsoluteFolder(target))
        return false;
    DeleteFolderContents(target);
    CreateFolderPath(target.c_str());
    if (!IsAbsoluteFolder(source))
        return false;
    return CopyFolderTree(target, source);
}

bool CMsgExtractor::DownloadFiles(const std::u16string& folder, IXMLDOMNode* answer)
{
    for (const NodePtr& download : SelectAll(answer, u".//downloads/download")) {
        const std::u16string url = SelectNodeText(download, u"@url");
        const std::u16string localPath = SelectNodeText(download, u"@localpath");
        const std::u16string target = JoinLocalPath(folder, localPath);
        if (target.empty()) {
            if (!localPath.empty())
                Log(u"Download skipped: its local path leaves the message folder: " + localPath);
            continue;
        }
        const size_t slash = target.find_last_of(u'\\');
        if (slash != std::u16string::npos)
            CreateFolderPath(target.substr(0, slash).c_str());
        if (!url.empty() && (!m_secureOnly || IsHttps(url)))
            DownloadFile(url, target, false);
    }
    return true;
}

KeyedString CMsgExtractor::ReplaceDownloadsList(IXMLDOMDocument2* stored, IXMLDOMNode* answer, bool workflow)
{
    const Paths& paths = PathsOf(workflow);
    NodePtr root = SelectSingle(stored, paths.root);
    NodePtr storedDownloads = SelectSingle(stored, paths.downloads);
    NodePtr answerDownloads = SelectSingle(answer, u"downloads");
    if (!root || !answerDownloads)
        return KeyedString();
    // The answer's list replaces the stored one; without a stored one it is added.
    if (storedDownloads)
        RemoveChild(root, storedDownloads);
    AppendChild(root, answerDownloads);
    return KeyedString();
}

KeyedString CMsgExtractor::MergeIntoStoredDocument(const std::u16string& folder, const std::u16string& file,
                                                   IXMLDOMNode* answer, IXMLDOMDocument2* stored, bool preload,
                                                   bool workflow)
{
    bool written;
    if (preload) {
        written = WriteMessageContents(folder, answer, nullptr, workflow);
    } else {
        const std::vector<std::u16string> changed = CollectChangedIds(stored, answer, workflow);
        written = WriteMessageContents(folder, answer, &changed, workflow);
    }
    if (!written)
        return KeyedString(KeyedString::kExtractFailed);
    if (!MergeMessages(stored, answer, preload, workflow))
        return KeyedString(KeyedString::kExtractFailed);
    return SaveXMLFile(stored, file);
}

std::vector<std::u16string> CMsgExtractor::CollectChangedIds(IXMLDOMDocument2* stored, IXMLDOMNode* answer,
                                                            bool workflow)
{
    std::vector<std::u16string> changed;
    const Paths& paths = PathsOf(workflow);
    try {
        const MessageIndex index(stored, paths);
        for (const NodePtr& message : SelectAll(answer, paths.messages)) {
            const std::u16string id = SelectNodeText(message, u"@id");
            NodePtr existing = index.Find(id);
            if (!existing || Stamp(message) > Stamp(existing))
                changed.push_back(id);
        }
        if (m_handler) {
            // A stored message the filter refuses keeps its page (its first changed entry goes);
            // counted by id, so the cost follows the messages, not their product.
            std::unordered_map<std::u16string, int> refused;
            for (const NodePtr& message : SelectAll(stored, paths.messages))
                if (!m_handler->GetFilter().IsValid(message))
                    ++refused[SelectNodeText(message, u"@id")];
            if (!refused.empty())
                std::erase_if(changed, [&](const std::u16string& id) {
                    const auto it = refused.find(id);
                    if (it == refused.end() || it->second == 0)
                        return false;
                    --it->second;
                    return true;
                });
        }
    } catch (...) {
    }
    return changed;
}

bool CMsgExtractor::WriteMessageContents(const std::u16string& folder, IXMLDOMNode* answer,
                                         const std::vector<std::u16string>* ids, bool workflow)
{
    bool ok = true;
    // Looked up by hash: a scan of the list for every message made a large merge quadratic.
    std::unordered_set<std::u16string> wanted;
    if (ids)
        wanted.insert(ids->begin(), ids->end());
    for (const NodePtr& message : SelectAll(answer, PathsOf(workflow).messages)) {
        if (ids && !wanted.contains(SelectNodeText(message, u"@id")))
            continue;
        for (const NodePtr& content : SelectAll(message, u".//contents/content"))
            ok = WriteContentFile(folder, content) && ok;
    }
    return ok;
}

bool CMsgExtractor::WriteContentFile(const std::u16string& folder, IXMLDOMNode* content)
{
    const std::u16string localPath = SelectNodeText(content, u"@localpath");
    if (localPath.empty())
        return true;
    const std::u16string target = JoinLocalPath(folder, localPath);
    if (target.empty()) {
        Log(u"Content skipped: its local path leaves the message folder: " + localPath);
        return true;
    }
    const size_t slash = target.find_last_of(u'\\');
    if (slash != std::u16string::npos)
        CreateFolderPath(target.substr(0, slash).c_str());
    const std::string bytes = qvwin::ToUtf8(NodeText(content));
    if (bytes.empty())
        return true;
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES)
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    HANDLE file = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    if (!CloseHandle(file) || !ok)
        return false;
    return SUCCEEDED(content->put_text(CComBSTR(u"")));
}

bool CMsgExtractor::MergeMessages(IXMLDOMDocument2* stored, IXMLDOMNode* answer, bool preload, bool workflow)
{
    try {
        const Paths& paths = PathsOf(workflow);
        const bool updatesOnly = !workflow && !preload && m_filterType == 1;
        const std::u16string messagePath = updatesOnly ? u"//messages/message[@type='Update']" : paths.messages;
        NodePtr root = SelectSingle(stored, paths.root);
        if (!root)
            return false;
        MessageIndex index(stored, paths);
        auto mark = [&](IXMLDOMNode* message) {
            if (updatesOnly && HasAttribute(message, u"modified-timestamp"))
                SetNodeText(message, u"@modified-timestamp", u"0");
        };
        for (const NodePtr& message : SelectAll(answer, messagePath)) {
            const std::u16string id = SelectNodeText(message, u"@id");
            NodePtr existing = index.Find(id);
            if (existing && Stamp(message) <= Stamp(existing))
                continue;
            if (existing) {
                RemoveChild(root, existing);
                index.Remove(id, existing);
            }
            mark(message);
            if (NodePtr appended = AppendChild(root, message))
                index.Append(id, appended);
        }
        for (const NodePtr& message : SelectAll(stored, messagePath))
            if (m_handler && !m_handler->GetFilter().IsValid(message))
                RemoveChild(root, message);
        return true;
    } catch (...) {
        return false;
    }
}

void CMsgExtractor::ApplyAutoUpdates(IXMLDOMDocument2* stored)
{
    if (!m_autoUpdate || !m_handler)
        return;
    CMsgAutoUpdate update;
    update.SetStorageKey(MainStorage().cacheKeyPath);
    update.SetMessageFolder(MainStorage().GetMessagesFolder(false));
    update.SetJobSystem(m_core);
    for (const NodePtr& message : m_handler->GetMessages(u"Update", true, stored, u"")) {
        if (!update.IsJobDue(message))
            continue;
        WCHAR path[260] = {};
        int length = 260;
        if (m_handler->GetContentAttribute(message, u"detail", u"localpath", path, length))
            update.ProcessUpdate(path, true);
    }
}

KeyedString CMsgExtractor::CheckStaticAssets(const std::u16string& folder, const std::u16string& file,
                                             const std::u16string& keyPath)
{
    if (file.empty() || !FileExists(file.c_str()))
        return KeyedString();
    CStaticAssetLocator locator;
    if (!locator.Load(file))
        return KeyedString();
    if (!locator.AreAssetsPresent(folder))
        return KeyedString(KeyedString::kExtractFailed);
    locator.ValidateDefinition(folder, keyPath);
    return KeyedString();
}

} // namespace MRVMCX
