// The seventeen HTML style classes bound to the document's own font and paragraph styles,
// found by name.
#pragma once

#include "platform/win/WinDef.h"

#include <array>

class CWDocument;

class CHtmlDefaultStyles {
public:
    static constexpr int Count = 17;
    struct Entry {
        INT font = -1;
        INT para = -1;
    };

    explicit CHtmlDefaultStyles(const CWDocument& document) : m_document(document) {}
    virtual ~CHtmlDefaultStyles();

    // Looks the names up without regard to case; a name not found leaves -1.
    void Fill();
    const Entry& operator[](int i) const { return m_entries[size_t(i)]; }
    // ".HTMLBody" ... ".HTMLVariable" in entry order.
    static const char* ClassName(int i);

private:
    const CWDocument& m_document;
    std::array<Entry, Count> m_entries{};
};
