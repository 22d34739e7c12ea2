// CWOleDataSource: the clipboard's data source of a copied selection. It keeps the selection in
// a private hidden document of its own, so the copy stays what it was when copied however the
// document it came from changes, and renders the rich formats from that document only when a
// reader asks, once each.
#pragma once

#include "apps/qvwrite/view/ClipboardDocument.h"

#include "platform/mfcui/OleDataSource.h"

#include <map>
#include <optional>
#include <string>

class CTextBody;
class CWDocument;

class CWOleDataSource : public COleDataSource {
    DECLARE_DYNAMIC(CWOleDataSource)
public:
    // The selection of body copied into the private document (empty when nothing is selected).
    explicit CWOleDataSource(const CTextBody& body);
    // Closes the private document.
    ~CWOleDataSource() override;

    CWDocument* GetClipboardDocument() const { return m_pDocument.get(); }
    // Offers "Rich Text Format" (global memory), the native format (global memory or a
    // storage) and, when the HTML route is installed, "HTML Format", all rendered on request.
    void DelayRichFormats();
    // How many renderings ran so far (each format at most once).
    int RenderCountForTesting() const { return m_nRendered; }

protected:
    // The native format into a storage the caller gives, or as global memory; the rich text
    // and HTML as global memory only. FALSE (nothing offered in the medium) when the document
    // cannot be written in that format; other formats go to the default rendering.
    BOOL OnRenderData(LPFORMATETC lpFormatEtc, LPSTGMEDIUM lpStgMedium) override;

private:
    // The format's bytes, written on the first call; empty when writing failed.
    const std::string& Rendered(UINT format);

    ClipboardDocumentPtr m_pDocument;
    std::map<UINT, std::optional<std::string>> m_rendered;
    int m_nRendered = 0;
};
