// Turns the download-and-run fragment of a message page ("<dim_params ...</dim_params>") into
// the job's "dim_params.xml" below the all-users job folder
// "<common app data>\Morvo\Downloads\<License>_<SourceID>\<job name>", completed with the
// values only the library knows, and gives the download manager's command line for it.
#pragma once

#include "platform/msxml/MsXmlDom.h"

#include <string>

class IMCX_UIBase;
class WTokenReplacer;

namespace MRVMCX {

class IWorkflowProvider;

class CDimParamHandler {
public:
    CDimParamHandler();
    virtual ~CDimParamHandler();

    // True when the job folder is ready (made, its old parameters file gone).
    bool Process(const std::u16string& baseKey, IMCX_UIBase* log, WTokenReplacer* replacer,
                 IWorkflowProvider* pageProvider, const char* fragment, int byteCount, const std::u16string& sourcePath,
                 bool silent);
    // True when "dim_params.xml" was saved; false when the fragment is not well-formed XML.
    bool WriteParamsFile();
    // "-file="<path>" -launch=2 ", empty when the parameters file does not exist.
    std::u16string GetCommandLine();

    void DeriveJobName();
    bool PrepareJobFolder(WTokenReplacer* replacer);
    void EscapeText();
    void LogText(IMCX_UIBase* log);
    void SetDownloadsPage(IXMLDOMNode* downloads, const std::u16string& attribute, const std::u16string& asset);

    const std::u16string& GetJobName() const { return m_jobName; }
    const std::u16string& GetJobFolder() const { return m_jobFolder; }
    const std::u16string& GetParamsPath() const { return m_paramsPath; }
    const std::u16string& GetParamsText() const { return m_paramsText; }

private:
    IWorkflowProvider* m_pageProvider = nullptr;
    std::u16string m_baseKey;
    std::u16string m_paramsText;
    std::u16string m_jobFolder;
    std::u16string m_paramsPath;
    std::u16string m_sourcePath;
    bool m_silent = false;
    std::u16string m_jobName;
};

} // namespace MRVMCX
