// Encryption and appending of finished PDF files with libqpdf. Internal to support_pdfdriver;
// kept free of the suite's headers, because qpdf's own headers build only as C++17 with clang.
#pragma once

#include <cstdint>
#include <string>

namespace qvpdf {

// A failure leaves every file as it was.
bool EncryptPdf(const std::string& path, const std::string& owner, const std::string& user,
                uint32_t permissions, bool aes128);
bool AppendPdf(const std::string& existing, const std::string& added, const std::string& out);

} // namespace qvpdf
