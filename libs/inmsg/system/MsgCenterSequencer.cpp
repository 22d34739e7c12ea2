#include "libs/inmsg/system/MsgCenterSequencer.h"

#include "libs/inmsg/exchange/MessageData.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include <algorithm>

using namespace MRVMCX;

IIterativeXMLMessageSequencer::~IIterativeXMLMessageSequencer() = default;

WMsgCenterIterativeSequencer::WMsgCenterIterativeSequencer(IMessageData* data) : m_data(data)
{
}

WMsgCenterIterativeSequencer::~WMsgCenterIterativeSequencer() = default;

bool WMsgCenterIterativeSequencer::SetMessages(IXMLDOMDocument2* document)
{
    m_messages = document;
    return true;
}

void WMsgCenterIterativeSequencer::Release()
{
    delete this;
}

void WMsgCenterIterativeSequencer::BuildSequence()
{
    if (!m_sequence.empty() || !m_started || !m_data || !m_messages)
        return;
    // The messages the message data object chooses for the application context.
    for (const NodePtr& message : m_data->GetMessages(u"", true, m_data->GetAppContext()))
        m_sequence.push_back(Entry{GetMessageId(message), GetModifiedTimestamp(message)});
    std::stable_sort(m_sequence.begin(), m_sequence.end(),
                     [](const Entry& a, const Entry& b) { return a.stamp > b.stamp; });
}

std::u16string WMsgCenterIterativeSequencer::GetNextMessageID()
{
    auto it = std::find_if(m_sequence.begin(), m_sequence.end(), [&](const Entry& e) { return e.id == m_currentId; });
    if (it != m_sequence.end()) {
        ++it;
        m_currentId = it == m_sequence.end() ? m_sequence.front().id : it->id;
    } else if (!m_sequence.empty()) {
        m_currentId = m_sequence.front().id;
    }
    return m_currentId;
}

NodePtr WMsgCenterIterativeSequencer::GetNextMessage()
{
    NodePtr found;
    try {
        if (!m_sequence.empty() || m_started) {
            BuildSequence();
            GetNextMessageID();
            return FindMessageById(m_messages, m_currentId);
        }
        m_started = true;
        if (!m_currentId.empty())
            found = FindMessageById(m_messages, m_currentId);
        if (!found) {
            BuildSequence();
            if (!m_sequence.empty()) {
                m_currentId = m_sequence.front().id;
                found = FindMessageById(m_messages, m_currentId);
            }
        }
    } catch (...) {
    }
    return found;
}

void WMsgCenterIterativeSequencer::GetSequence(std::vector<std::u16string>& ids)
{
    BuildSequence();
    for (const Entry& entry : m_sequence)
        ids.push_back(entry.id);
}
