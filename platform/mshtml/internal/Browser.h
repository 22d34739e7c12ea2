// What a page's objects ask of the browser that shows them.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

namespace qvhtml {

class DocumentObject;

class Browser {
public:
    // A link, a form, a script's location change or navigate call: raises BeforeNavigate2 and
    // loads unless the host cancels.
    virtual void NavigateFromPage(const std::u16string& url) = 0;
    // The page changed and must be laid out and painted again.
    virtual void ContentChanged() = 0;
    // Paints the page as laid out for the browser's window into a DC, from its origin.
    virtual void DrawPage(HDC dc) = 0;
    // The page of a frame of `parent`: its bytes and resolved address; false when the address is
    // not one the parent may load (a web page's frames come only from the web).
    virtual bool LoadFrame(const DocumentObject& parent, const std::u16string& url, std::string& bytes,
                           std::u16string& location) = 0;
    // A page timer on the browser's window: the document's OnTimer(id) runs at each tick until
    // stopped. 0 when no timer could be started.
    virtual UINT StartTimer(DocumentObject* document, UINT ms) = 0;
    virtual void StopTimer(UINT id) = 0;

protected:
    ~Browser() = default;
};

} // namespace qvhtml
