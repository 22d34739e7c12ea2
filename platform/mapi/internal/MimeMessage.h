// A mail message as MIME text (RFC 5322 with RFC 2045-2047 and 2231). Internal to platform_mapi.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace qvmapi {

struct MailRecipient {
    int kind = 1;          // MAPI_TO, MAPI_CC, MAPI_BCC
    std::string name;      // UTF-8
    std::string address;   // UTF-8, without "SMTP:"
};

struct MailAttachment {
    std::string fileName;  // UTF-8, the name it travels under
    std::string bytes;
};

struct MailMessage {
    std::string subject;   // UTF-8
    std::string body;      // UTF-8
    std::vector<MailRecipient> recipients;
    std::vector<MailAttachment> attachments;
};

// The whole .eml file; `boundary` must not occur in the parts (base64 and encoded headers
// guarantee it for a boundary with characters base64 does not use).
std::string ComposeMime(const MailMessage& message, std::time_t date, const std::string& messageId,
                        const std::string& boundary);

} // namespace qvmapi
