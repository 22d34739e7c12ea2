// Workflow files and page assets: "WorkflowMessages.xml" lists the downloaded static assets of
// the messaging windows (pages, style sheets, scripts, "workflowdef.xml") by name under
// "wm:workflowmessages/downloads/download". The provider answers the local file of a named
// asset; the locator maps names to files and tells whether a folder holds the required ones.
#pragma once

#include "libs/inmsg/xml/MsgXml.h"

#include "platform/win/Sync.h"

#include <map>
#include <string>

namespace MRVMCX {

class IWorkflowProvider {
public:
    virtual void Release() = 0;
    virtual std::u16string GetFolder() = 0;
    virtual void SetFolder(const std::u16string& folder) = 0;
    // The full path of a listed asset (names without regard to case); empty when not listed.
    virtual std::u16string GetAssetPath(const std::u16string& name) = 0;
    virtual ~IWorkflowProvider();
};

class CStaticAssetLocator {
public:
    CStaticAssetLocator();
    virtual ~CStaticAssetLocator();
    // False when the file cannot be loaded as XML.
    bool Load(const std::u16string& file);
    void Fill(IXMLDOMNode* document);
    bool IsLoaded() const { return !m_assets.empty(); }
    std::u16string FindAsset(const std::u16string& name) const;
    std::u16string GetAssetPath(const std::u16string& folder, const std::u16string& name) const;
    // "container", "kvr_css", "kvr_js" and "workflowdef" all listed and readable in the folder.
    bool AreAssetsPresent(const std::u16string& folder) const;
    // The workflow definition validated against its schema (when validation is switched on).
    bool ValidateDefinition(const std::u16string& folder, const std::u16string& keyPath) const;

private:
    std::map<std::u16string, std::u16string> m_assets; // lower-case name -> relative path
};

class WMessageWorkflow : public IWorkflowProvider {
public:
    WMessageWorkflow();
    ~WMessageWorkflow() override;
    void Release() override;
    std::u16string GetFolder() override;
    void SetFolder(const std::u16string& folder) override;
    std::u16string GetAssetPath(const std::u16string& name) override;

private:
    CRITICAL_SECTION m_lock;
    std::u16string m_folder;
    DocumentPtr m_document;
    CStaticAssetLocator m_locator;
};

// Null when memory is exhausted.
IWorkflowProvider* CreateWorkflowProvider();

} // namespace MRVMCX
