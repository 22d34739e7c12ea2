// The message data object: the one access point to the received messages and the server
// exchange. It owns the message utility object (with the document handler and its filter) and
// the settings core it creates, decides when a retrieval runs and runs it on a worker thread.
#pragma once

#include "libs/inmsg/xml/KeyedString.h"
#include "libs/inmsg/xml/MsgXMLHandler.h"

#include <cstdint>
#include <optional>
#include <string>

class CMCXPrivilegeCore;
class WMCXCoreBase;
struct McxStartArgs;

namespace MRVMCX {

class CMsgUtil;

class IMessageData {
public:
    virtual DocumentPtr GetMessagesDocument() = 0;
    virtual DocumentPtr GetLoadedDocument() = 0;
    virtual void Unused(int) = 0;
    virtual bool Initialize() = 0;
    virtual void Retrieve(bool forced, int filterType) = 0;
    virtual CMCXPrivilegeCore* CreateSettingsCore(const McxStartArgs& args) = 0;
    virtual void Release() = 0;
    virtual bool GetPolicyValue(const std::u16string& name, WCHAR* buffer, int& length) = 0;
    virtual bool SetPolicyValue(const std::u16string& name, const std::u16string& value, int flag) = 0;
    virtual void NotifyMessageTracking(const std::u16string& id, const std::u16string& source, const std::u16string& type) = 0;
    virtual bool HasMessageBeenTracked(const std::u16string& id, const std::u16string& source, const std::u16string& type) = 0;
    virtual void AddTrackingData(const std::u16string& id, const std::u16string& name, const std::u16string& value) = 0;
    virtual bool IsExchangeRunning() = 0;
    virtual WMCXCoreBase* GetCore() = 0;
    virtual bool IsMessageValid(IXMLDOMNode* message, int64_t time) = 0;
    virtual bool IsMessageVisible(IXMLDOMNode* message) = 0;
    virtual int SelectCaches(bool current) = 0;
    virtual void IncrementLaunchCount() = 0;
    virtual std::u16string MakePath(const std::u16string& relativePath) = 0;
    virtual bool GetMessageFolder(WCHAR* buffer, int& length) = 0;
    virtual NodeList SelectByAttribute(const NodeList& messages, const std::u16string& name, const std::u16string& value) = 0;
    virtual NodeList GetMessages(const std::u16string& type, bool filter, const std::u16string& context) = 0;
    virtual NodeList GetPushMessages(int displayType, bool onlyDue) = 0;
    virtual void SetDoNotDisplay(const std::u16string& id) = 0;
    virtual bool IsDoNotDisplay(const std::u16string& id) = 0;
    virtual bool GetContentAttribute(IXMLDOMNode* message, const std::u16string& contentType,
                                     const std::u16string& attribute, WCHAR* buffer, int& length) = 0;
    virtual bool GetMainContentAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer,
                                         int& length) = 0;
    virtual NodeList FilterByContext(const NodeList& messages, const std::u16string& context) = 0;
    virtual int CountMessages(const std::u16string& type, bool unfiltered) = 0;
    virtual void SetRetrievalEnabled(bool enabled) = 0;
    virtual KeyedString ExchangeMessages(bool preload, bool useCurrentCache, bool commitCaches, bool fullRefresh,
                                         bool applyUpdates) = 0;
    virtual std::u16string GetMessageFolderPath() = 0;
    virtual std::u16string GetMessageCacheFolder(bool current) = 0;
    virtual void RunAutoUpdate(IXMLDOMNode* message, bool run, bool current) = 0;
    virtual void SetOnline(bool online) = 0;
    virtual bool IsOnline() = 0;
    virtual void RefreshFilterManifest() = 0;
    virtual void SetAppContext(const std::u16string& name) = 0;
    virtual std::u16string GetAppContext() = 0;
    virtual ~IMessageData();
    // Beyond the interface's slots: waits until no retrieval started here runs (what the progress
    // dialog of the check for updates waits for); false when one still runs after the time.
    virtual bool WaitForRetrieval(unsigned milliseconds) = 0;
};

// Creates the object and runs its Initialize; null (the object released) when that fails.
IMessageData* CreateMessageData();

// Waits at release: a retrieval thread gets this long, then as long again after it was told to stop.
inline constexpr unsigned kRetrievalStopMs = 500;

} // namespace MRVMCX
