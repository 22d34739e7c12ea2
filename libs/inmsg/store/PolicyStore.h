// The named policy values of one product ("communication_option", "auto_update", the report
// switches) in three "Message.policy" files: the installation's defaults, the values the
// message server sent (shared by the machine's users) and the user's own choices. A read takes
// the newer of the server's and the user's entry, then the installation's, each only when its
// "when" condition selects a node of the context document (the product manifest).
#pragma once

#include "libs/inmsg/xml/MsgXml.h"

#include <string>

class WMCXPolicyStore {
public:
    WMCXPolicyStore();
    virtual ~WMCXPolicyStore();
    WMCXPolicyStore(const WMCXPolicyStore&) = delete;
    WMCXPolicyStore& operator=(const WMCXPolicyStore&) = delete;

    // Missing or unreadable files, and files of another user, count as empty. False only when
    // the XML component cannot be created.
    bool Open(const std::u16string& installationPath, const std::u16string& sharedPath,
              const std::u16string& userPath);
    // A text that does not load closes the store (reads empty, writes fail).
    void SetContext(const std::u16string& xml);
    // capacity: in, the value's length out. A null buffer: true. True when the value fits.
    bool GetValue(const std::u16string& name, WCHAR* buffer, int& capacity);
    std::u16string GetValueText(const std::u16string& name);
    // To the shared file (fromServer) or the user's; false when closed, the name is empty or
    // the save fails.
    bool SetValue(const std::u16string& name, const std::u16string& value, bool fromServer);
    bool IsOpen() const { return m_isOpen; }

private:
    bool LoadPolicyFile(MRVMCX::DocumentPtr& doc, const std::u16string& path);

    std::u16string m_installationPath, m_sharedPath, m_userPath;
    MRVMCX::DocumentPtr m_contextDocument, m_installationDocument, m_sharedDocument, m_userDocument;
    bool m_isOpen = false;
    bool m_firstWrite = false;
};
