// Class descriptor: a shared, counted name of a class of entities.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

namespace qvo {

class D_cdesc {
public:
    // name must not be null.
    D_cdesc(const WCHAR* name);
    D_cdesc(const std::u16string& name);
    D_cdesc(const D_cdesc& other);
    D_cdesc& operator=(const D_cdesc& other);
    ~D_cdesc();

    bool is_equal(const D_cdesc& other) const;
    // UTF-16 units compared as unsigned numbers; a prefix orders first.
    bool is_less(const D_cdesc& other) const;
    bool operator==(const D_cdesc& other) const { return is_equal(other); }
    bool operator<(const D_cdesc& other) const { return is_less(other); }
    // A new NUL-terminated copy, freed by the caller with delete[].
    WCHAR* extract() const;
    const std::u16string& name() const;

private:
    struct Record;
    Record* m_record;
};

} // namespace qvo
