// Automatic updates: the download-job parameters in the detail page of an update message
// ("<dim_params" ... "</dim_params>") handed to the settings core's job system.
#pragma once

#include "platform/msxml/MsXmlDom.h"

#include <string>

class WMCXCoreBase;

namespace MRVMCX {

class CMsgAutoUpdate {
public:
    CMsgAutoUpdate();
    virtual ~CMsgAutoUpdate();

    void SetJobSystem(WMCXCoreBase* core) { m_jobSystem = core; }
    void SetStorageKey(const std::u16string& key) { m_storageKey = key; }
    void SetMessageFolder(const std::u16string& folder) { m_messageFolder = folder; }
    // A message with an id whose job the user has not cancelled.
    bool IsJobDue(IXMLDOMNode* message);
    // Finds the first parameter block of the page and starts its job; nothing for a page
    // outside the message folder, without a block, or without a job system.
    void ProcessUpdate(const std::u16string& relativePath, bool silent);

private:
    WMCXCoreBase* m_jobSystem = nullptr;
    std::u16string m_storageKey;
    std::u16string m_messageFolder;
};

// The first "<dim_params" ... "</dim_params>" of a page's text (carriage returns before line
// feeds dropped); empty when there is none.
std::string FindParameterBlock(const std::string& pageText);

} // namespace MRVMCX
