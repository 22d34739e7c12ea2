// The SAX content handlers that fill a Ribbons or an Icons model during one import. They live
// on the import's stack: Release never frees them.
#pragma once

#include "libs/qvcore/ribbon/RibbonDefs.h"
#include "platform/msxml/public/MsXml.h"

#include <atomic>
#include <map>
#include <string>

class CSAXContentHandlerBase : public MSXML2::ISAXContentHandler {
public:
    explicit CSAXContentHandlerBase(Ribbons& model);
    virtual ~CSAXContentHandlerBase();
    CSAXContentHandlerBase(const CSAXContentHandlerBase&) = delete;
    CSAXContentHandlerBase& operator=(const CSAXContentHandlerBase&) = delete;

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override;
    STDMETHOD_(ULONG, Release)() override;
    STDMETHOD(putDocumentLocator)(ISAXLocator* pLocator) override;
    STDMETHOD(startDocument)() override;
    STDMETHOD(endDocument)() override;
    STDMETHOD(startPrefixMapping)(const WCHAR* pwchPrefix, int cchPrefix, const WCHAR* pwchUri, int cchUri) override;
    STDMETHOD(endPrefixMapping)(const WCHAR* pwchPrefix, int cchPrefix) override;
    STDMETHOD(startElement)(const WCHAR* pwchNamespaceUri, int cchNamespaceUri, const WCHAR* pwchLocalName,
                            int cchLocalName, const WCHAR* pwchQName, int cchQName,
                            ISAXAttributes* pAttributes) override;
    STDMETHOD(endElement)(const WCHAR* pwchNamespaceUri, int cchNamespaceUri, const WCHAR* pwchLocalName,
                          int cchLocalName, const WCHAR* pwchQName, int cchQName) override;
    STDMETHOD(characters)(const WCHAR* pwchChars, int cchChars) override;
    STDMETHOD(ignorableWhitespace)(const WCHAR* pwchChars, int cchChars) override;
    STDMETHOD(processingInstruction)(const WCHAR* pwchTarget, int cchTarget, const WCHAR* pwchData,
                                     int cchData) override;
    STDMETHOD(skippedEntity)(const WCHAR* pwchName, int cchName) override;

protected:
    // A handler without a ribbon model (the icon handler).
    CSAXContentHandlerBase();
    // The element's handler by its local name; unknown elements are ignored with their attributes.
    virtual void OnElement(const std::u16string& localName, ISAXAttributes* attributes);

private:
    using ElementHandler = void (CSAXContentHandlerBase::*)(ISAXAttributes*);
    void OnTab(ISAXAttributes* attributes);
    void OnGroup(ISAXAttributes* attributes);
    void OnControl(ISAXAttributes* attributes);

    Ribbons* m_model;
    int m_currentTab;
    int m_currentGroup = -1;
    std::map<std::u16string, ElementHandler> m_handlers;
    std::atomic<ULONG> m_refs{1};
    ISAXLocator* m_locator = nullptr;
};

class CSAXIconContentHandler : public CSAXContentHandlerBase {
public:
    explicit CSAXIconContentHandler(Icons& icons);
    ~CSAXIconContentHandler() override;

protected:
    void OnElement(const std::u16string& localName, ISAXAttributes* attributes) override;

private:
    Icons& m_icons;
};

namespace qvcore::ribbon {
// Reads an element's attributes into a record ("#" in a value becomes a line feed).
void ReadAttributes(ISAXAttributes* attributes, RibbonTabDef& tab);
void ReadAttributes(ISAXAttributes* attributes, RibbonGroupDef& group);
void ReadAttributes(ISAXAttributes* attributes, RibbonControlDef& control);
void ReadAttributes(ISAXAttributes* attributes, IconDef& icon);
// Parses definition text into a model as a resource import does; false when no SAX reader
// could be made.
bool ParseRibbonText(const std::u16string& text, Ribbons& model);
bool ParseIconText(const std::u16string& text, Icons& model);
} // namespace qvcore::ribbon
