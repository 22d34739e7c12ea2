// The HTML parser: reads a file into a tree of CQVHTMLNode. The page is decoded from the
// encoding its byte order mark or its META charset names, else Windows-1252; nothing is loaded
// from the network or from outside entities, and size and nesting depth are capped.
#pragma once

#include "support/qvhtmlparse/QVHTMLNode.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

inline namespace qvhtmlparse {

class CQVParser {
public:
    static constexpr uint64_t DefaultMaxBytes = 64u << 20;
    static constexpr int DefaultMaxDepth = 256;
    // An element keeps this many of its attributes, the first in the page.
    static constexpr size_t MaxAttributes = 1024;

    CQVParser();
    ~CQVParser();
    CQVParser(const CQVParser&) = delete;
    CQVParser& operator=(const CQVParser&) = delete;

    // Parses the file; a missing or unreadable file, a file past the size cap or a page nested
    // deeper than the depth cap throws CFileException (the reason is kept in GetError) and leaves
    // no tree.
    void ReadFile(LPCTSTR path);
    // The same from bytes in memory; `name` stands for the file name.
    void ReadBytes(std::span<const uint8_t> bytes, LPCTSTR name);

    // The root element; null before a successful read or for a page without elements.
    CQVHTMLNode* GetTree() const { return m_root.get(); }
    // The BASE element's address; empty when the page has none.
    const CString& GetURL() const { return m_url; }
    const CString& GetFileName() const { return m_fileName; }
    // The encoding the page was read in ("UTF-8", "UTF-16LE", "WINDOWS-1252", ...).
    const std::string& GetEncoding() const { return m_encoding; }
    // Why the last read failed; empty after a success.
    const std::string& GetError() const { return m_error; }

    // Caps for tests; 0 keeps the default.
    void SetLimitsForTesting(uint64_t maxBytes, int maxDepth);

private:
    std::unique_ptr<CQVHTMLNode> m_root;
    CString m_url;
    CString m_fileName;
    std::string m_encoding;
    std::string m_error;
    uint64_t m_maxBytes = DefaultMaxBytes;
    int m_maxDepth = DefaultMaxDepth;
};

} // namespace qvhtmlparse
