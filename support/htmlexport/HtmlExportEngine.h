// The HTML export engine's class: pages and pictures of a presentation read through the
// PowerPoint filter's document interface.
#pragma once

#include "platform/com/ComImpl.h"
#include "support/htmlexport/public/HtmlExport.h"

#include <string>
#include <string_view>

struct IQVPPTImpExDocument;

namespace htmlexport {

// Text escaped for HTML element content and attribute values (UTF-8 out).
std::string EscapeHtml(std::u16string_view text);
// The skeleton with each "{{name}}" replaced by its value; unknown names are left out.
std::string FillTemplate(std::string_view skeleton, std::string_view title, std::string_view body,
                         std::string_view head);
// The skeleton used when the template folder holds no readable "slidetempl.html".
std::string_view BuiltInTemplate();

class CHtmlExportEngine final : public qvcom::ComImpl<IHtmlExport> {
public:
    static HRESULT Create(REFIID riid, void** ppv);

    STDMETHODIMP Export(HtmlExportSettings* settings) override;
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP SetPresentation(IUnknown* presentation) override;

private:
    CHtmlExportEngine() = default;
    ~CHtmlExportEngine() override;

    IQVPPTImpExDocument* m_document = nullptr;
};

} // namespace htmlexport
