// Turns a loaded answer of the message server into the local message files: checks its version
// and status, follows redirects (fetching them itself, at most 10 per exchange, never from https
// to http), merges the messages and workflow messages of every answer into "Messages.xml" and
// "WorkflowMessages.xml" of the cache being written, writes bodies and downloads below the cache
// folder (paths that would leave it are skipped and logged), and removes messages the server no
// longer lists.
#pragma once

#include "libs/inmsg/xml/KeyedString.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include <string>
#include <vector>

class CMessageStorageInfo;
class WMCXCoreBase;

namespace MRVMCX {

class CMsgExtractor {
public:
    CMsgExtractor();
    virtual ~CMsgExtractor();
    CMsgExtractor(const CMsgExtractor&) = delete;
    CMsgExtractor& operator=(const CMsgExtractor&) = delete;

    void SetXMLHandler(CMsgXMLHandler* handler) { m_handler = handler; }
    void SetCore(WMCXCoreBase* core) { m_core = core; }
    void SetAutoUpdate(bool on) { m_autoUpdate = on; }
    void SetFilterType(int type) { m_filterType = type; }
    // At least one storage; the first is the main one.
    void SetStorageList(const std::vector<CMessageStorageInfo*>& storages) { m_storages = storages; }
    // Redirects over http are refused when the exchange itself ran over https.
    void SetSecureOnly(bool secure) { m_secureOnly = secure; }

    KeyedString Extract(IXMLDOMDocument2* document, bool preload, bool current, bool applyUpdates);

    // Steps of the extraction and the store update (public for their tests).
    KeyedString StoreResponse(CMessageStorageInfo& storage, IXMLDOMDocument2* document, bool preload, bool current,
                              bool applyUpdates);
    KeyedString HandleRedirectsV2(CMessageStorageInfo& storage, IXMLDOMDocument2* document, bool preload, bool current,
                                  bool applyUpdates);
    KeyedString HandleRedirectsV3(CMessageStorageInfo& storage, IXMLDOMDocument2* document, bool preload, bool current,
                                  bool applyUpdates);
    KeyedString SelectResponseNodes(IXMLDOMDocument2* document, bool preload, NodePtr& messages, NodePtr& workflow);
    KeyedString GetResponseStatus(IXMLDOMDocument2* document, bool preload, std::u16string& status);
    std::u16string GetMessageListIds(IXMLDOMDocument2* document);
    std::u16string GetWorkflowMessageListIds(IXMLDOMDocument2* document);
    KeyedString FetchRedirect(CMessageStorageInfo& storage, const std::u16string& url, int index, DocumentPtr& document);
    void ReplaceAttributeTokens(IXMLDOMDocument2* document, CMessageStorageInfo& storage);
    KeyedString PruneStoredMessages(CMessageStorageInfo& storage, const std::vector<std::u16string>& ids, bool preload,
                                    bool current, bool workflow);
    KeyedString RemoveUnlistedMessages(IXMLDOMNode* root, const NodeList& messages,
                                       const std::vector<std::u16string>& ids, bool preload);

    KeyedString StoreMessages(IXMLDOMNode* answer, bool preload, bool current, bool applyUpdates);
    KeyedString StoreWorkflowMessages(CMessageStorageInfo& storage, IXMLDOMNode* answer, bool preload, bool current);
    bool PrepareTargetFolder(CMessageStorageInfo& storage, bool current, const std::u16string& kind);
    bool CopyFolderContents(const std::u16string& target, const std::u16string& source);
    bool DownloadFiles(const std::u16string& folder, IXMLDOMNode* answer);
    KeyedString ReplaceDownloadsList(IXMLDOMDocument2* stored, IXMLDOMNode* answer, bool workflow);
    KeyedString MergeIntoStoredDocument(const std::u16string& folder, const std::u16string& file, IXMLDOMNode* answer,
                                        IXMLDOMDocument2* stored, bool preload, bool workflow);
    std::vector<std::u16string> CollectChangedIds(IXMLDOMDocument2* stored, IXMLDOMNode* answer, bool workflow);
    bool WriteMessageContents(const std::u16string& folder, IXMLDOMNode* answer,
                              const std::vector<std::u16string>* ids, bool workflow);
    bool WriteContentFile(const std::u16string& folder, IXMLDOMNode* content);
    bool MergeMessages(IXMLDOMDocument2* stored, IXMLDOMNode* answer, bool preload, bool workflow);
    void ApplyAutoUpdates(IXMLDOMDocument2* stored);
    KeyedString CheckStaticAssets(const std::u16string& folder, const std::u16string& file, const std::u16string& keyPath);

    const std::vector<std::u16string>& MessageIds() const { return m_messageIds; }

private:
    CMessageStorageInfo& MainStorage() { return *m_storages.front(); }
    KeyedString StoreFile(const std::u16string& folder, const std::u16string& fileName, IXMLDOMNode* answer,
                          bool preload, bool workflow, DocumentPtr* storedOut);
    void Log(const std::u16string& text);

    bool m_firstMessagesStore = true;
    CMsgXMLHandler* m_handler = nullptr;
    WMCXCoreBase* m_core = nullptr;
    bool m_autoUpdate = false;
    int m_filterType = 0;
    std::vector<CMessageStorageInfo*> m_storages;
    std::vector<std::u16string> m_messageIds;
    bool m_secureOnly = false;
    int m_redirects = 0;
};

// A local path joined to its folder (one backslash, "/" made "\"); empty when it would leave
// the folder or exceed MAX_PATH.
std::u16string JoinLocalPath(const std::u16string& folder, const std::u16string& localPath);

} // namespace MRVMCX
