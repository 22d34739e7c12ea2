// The order in which the message centre steps through the messages: newest first (by their
// "modified-timestamp", equal stamps in document order), wrapping round.
#pragma once

#include "libs/inmsg/xml/MsgXml.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MRVMCX {
class IMessageData;
}

class IIterativeXMLMessageSequencer {
public:
    virtual bool SetMessages(IXMLDOMDocument2* document) = 0;
    virtual void Release() = 0;
    virtual void ResetSequence() = 0;
    // The message to show next (null when there is none).
    virtual MRVMCX::NodePtr GetNextMessage() = 0;
    virtual void GetSequence(std::vector<std::u16string>& ids) = 0;
    virtual std::u16string GetNextMessageID() = 0;
    virtual void SetCurrentMessageID(const std::u16string& id) = 0;
    virtual ~IIterativeXMLMessageSequencer();
};

class WMsgCenterIterativeSequencer : public IIterativeXMLMessageSequencer {
public:
    explicit WMsgCenterIterativeSequencer(MRVMCX::IMessageData* data);
    ~WMsgCenterIterativeSequencer() override;

    bool SetMessages(IXMLDOMDocument2* document) override;
    void Release() override;
    void ResetSequence() override { m_sequence.clear(); }
    MRVMCX::NodePtr GetNextMessage() override;
    void GetSequence(std::vector<std::u16string>& ids) override;
    std::u16string GetNextMessageID() override;
    void SetCurrentMessageID(const std::u16string& id) override { m_currentId = id; }

private:
    struct Entry {
        std::u16string id;
        int64_t stamp;
    };
    void BuildSequence();

    MRVMCX::DocumentPtr m_messages;
    MRVMCX::IMessageData* m_data;
    std::u16string m_currentId;
    std::vector<Entry> m_sequence;
    bool m_started = false;
};
