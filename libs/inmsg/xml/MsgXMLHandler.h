// The query object over the local message file "Messages.xml" of one folder: messages by type,
// context and attribute, push messages in priority order, and the attributes of a message's
// contents. Queries that filter answer copies in a new document; the queried one is unchanged.
// Nothing throws: a missing document gives empty lists and false.
#pragma once

#include "libs/inmsg/xml/MsgFilter.h"
#include "libs/inmsg/xml/MsgXml.h"

#include <string>
#include <vector>

namespace MRVMCX {

using NodeList = std::vector<NodePtr>;

class CMsgXMLHandler {
public:
    CMsgXMLHandler();
    virtual ~CMsgXMLHandler();
    CMsgXMLHandler(const CMsgXMLHandler&) = delete;
    CMsgXMLHandler& operator=(const CMsgXMLHandler&) = delete;

    virtual bool IsReady() { return true; }
    // Copies the folder when it is shorter than length; length := its length. A null buffer:
    // only the length, true.
    virtual bool GetFolder(WCHAR* buffer, int& length);
    // Folder + "\" + relative path, "/" made "\".
    virtual std::u16string MakePath(const std::u16string& relativePath);
    // Loads "Messages.xml" of the folder into the handler's document when it can be read; the
    // document (null when never loaded).
    virtual DocumentPtr LoadDocument();
    virtual DocumentPtr GetDocument() { return m_document; }
    virtual NodeList SelectByAttribute(const NodeList& messages, const std::u16string& name, const std::u16string& value);
    // Type empty: all messages; with filters the valid, visible ones of the context.
    virtual NodeList GetMessages(const std::u16string& type, bool applyFilters, IXMLDOMDocument2* document,
                                 const std::u16string& context);
    // Display type 0 "None", 1 "Bubble", 2 "Popup", 3 "Custom"; onlyDue: valid, visible, never
    // clicked, not marked do-not-display, highest priority first (equal: last in the file first).
    virtual NodeList GetPushMessages(int displayType, bool onlyDue, const std::u16string& trackingKey);
    // length 0: a size query. length := value length + 1 when the attribute exists.
    virtual bool GetContentAttribute(IXMLDOMNode* message, const std::u16string& contentType,
                                     const std::u16string& attribute, WCHAR* buffer, int& length);
    virtual bool GetMainContentAttribute(IXMLDOMNode* message, const std::u16string& attribute, WCHAR* buffer,
                                         int& length);
    virtual NodeList FilterByContext(const NodeList& messages, const std::u16string& context);
    virtual bool MessagesFileExists();
    virtual std::u16string GetMessagesFilePath();

    void SetFolder(const std::u16string& folder) { m_folder = folder; }
    const std::u16string& Folder() const { return m_folder; }
    CMsgFilter& GetFilter() { return m_filter; }
    // "body" or "detail" (the first with a local path), else empty.
    std::u16string GetMainContentType(IXMLDOMNode* message);
    bool SetFilterManifest(const std::u16string& text) { return m_filter.LoadManifest(text); }
    bool SetFilterSystemInfo(const std::u16string& text) { return m_filter.LoadSystemInfo(text); }
    void SetFilterServerAddress(const std::u16string& address) { m_filter.SetServerAddress(address); }
    bool SetOnline(bool online) { return m_filter.SetOnline(online); }

    // The text of one attribute of a message's content ("" when missing).
    std::u16string ContentAttribute(IXMLDOMNode* message, const std::u16string& contentType,
                                    const std::u16string& attribute);

private:
    DocumentPtr m_document;
    std::u16string m_folder;
    CMsgFilter m_filter;
};

// A new document with a `messages` root holding deep copies of the nodes, in order; its
// message elements.
NodeList CopyMessages(const NodeList& messages);
// Attribute and element names safe to place into an XPath expression.
bool IsXmlName(const std::u16string& name);

} // namespace MRVMCX
