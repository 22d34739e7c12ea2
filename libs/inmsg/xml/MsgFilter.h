// Whether a message applies: its "validity" and "visibility" conditions over the product
// manifest, the system information and a view of the registry, and its "valid-from" and
// "valid-to" times. A condition is XPath paths joined by " OR ", " | " and " AND " (AND binding
// tighter); a path is true when it selects a node. No error is reported: what cannot be
// evaluated is false.
#pragma once

#include "libs/inmsg/xml/MsgXml.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MRVMCX {

class CMsgFilter {
public:
    CMsgFilter();
    virtual ~CMsgFilter();
    CMsgFilter(const CMsgFilter&) = delete;
    CMsgFilter& operator=(const CMsgFilter&) = delete;

    // Validity: the condition, and not past "valid-to" (at `time`, else now).
    virtual bool IsValid(IXMLDOMNode* message, std::optional<int64_t> time = std::nullopt);
    // Visibility: the condition, and inside ("valid-from", "valid-to"] now.
    virtual bool IsVisible(IXMLDOMNode* message);

    // True when the text was parsed (a second load replaces the first).
    bool LoadManifest(const std::u16string& text);
    bool LoadSystemInfo(const std::u16string& text);
    void SetServerAddress(const std::u16string& address) { m_serverAddress = address; }
    const std::u16string& GetServerAddress() const { return m_serverAddress; }
    bool Evaluate(const std::u16string& expression);
    NodePtr SelectNode(const std::u16string& path);
    bool SetOnline(bool online);
    bool IsOnline();

private:
    bool Load(DocumentPtr& doc, const std::u16string& text);
    bool EvaluateOr(std::u16string_view e, std::u16string_view op, int level);
    NodePtr SelectRegistryNode(const std::u16string& path);
    // The registry view of a path; null when it cannot be built.
    DocumentPtr BuildRegistryView(const std::u16string& path);

    std::u16string m_serverAddress;
    DocumentPtr m_manifest;
    DocumentPtr m_systemInfo;
};

} // namespace MRVMCX
