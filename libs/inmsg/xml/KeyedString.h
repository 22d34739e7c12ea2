// The result record of the message exchange and retrieval: a code and a detail text.
#pragma once

#include <string>

class KeyedString {
public:
    enum : int {
        kOk = 0,
        kUnknownError = 1,   // another exchange runs, or an unexpected failure
        kNoResponse = 2,     // "No response from server"
        kXmlComponent = 3,   // "Error using MSXML2"
        kInvalidXml = 4,     // "Response is invalid XML"
        kExtractFailed = 5,  // "Error extracting messages"
    };

    explicit KeyedString(int key = kOk, std::u16string detail = {}) : m_key(key), m_detail(std::move(detail)) {}
    virtual ~KeyedString();

    int GetKey() const { return m_key; }
    const std::u16string& GetDetail() const { return m_detail; }
    void Set(int key, std::u16string detail = {})
    {
        m_key = key;
        m_detail = std::move(detail);
    }
    bool IsOk() const { return m_key == kOk; }
    // The code's text, then " - " and the detail when there is one.
    std::u16string GetText() const;

private:
    int m_key;
    std::u16string m_detail;
};
