// What a page's objects ask of the browser that shows them.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

namespace qvhtml {

class Browser {
public:
    // A link, a form, a script's location change or navigate call: raises BeforeNavigate2 and
    // loads unless the host cancels.
    virtual void NavigateFromPage(const std::u16string& url) = 0;
    // The page changed and must be laid out and painted again.
    virtual void ContentChanged() = 0;
    // Paints the page as laid out for the browser's window into a DC, from its origin.
    virtual void DrawPage(HDC dc) = 0;

protected:
    ~Browser() = default;
};

} // namespace qvhtml
