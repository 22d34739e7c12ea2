// Where one product's messages live: two alternating per-user caches and one machine-wide
// folder, "<app data>\Morvo\Messages\<License>_<SourceID>\<LangCode>\MessageCache<n>", each with
// "Messages" and "Workflow" sub-folders, and the registry value "CacheNumber" that says which
// per-user cache is current. Without an installation id or language there are no folders:
// every path then stays empty.
#pragma once

#include "libs/inmsg/text/TokenReplacer.h"

#include <string>

class CMessageStorageInfo : public WTokenValueProvider {
public:
    CMessageStorageInfo();
    CMessageStorageInfo(const CMessageStorageInfo& other);
    CMessageStorageInfo& operator=(const CMessageStorageInfo& other) { Assign(other); return *this; }
    ~CMessageStorageInfo() override;

    // "License", "SourceID" (when not empty) and "LangCode"; other names go to the next provider.
    bool GetTokenValue(const WCHAR* name, WStringEx& value) override;
    virtual void Assign(const CMessageStorageInfo& other);
    virtual std::u16string ReplaceTokens(const std::u16string& text);

    // Takes the identifiers through the token source, loads the cache number and computes the folders.
    bool Init(const std::u16string& keyPath, WTokenReplacer* tokenSource);

    int GetCacheNumber(bool current) const;
    void SwitchCacheNumber(bool current);
    void SaveCacheNumber(bool current);
    // Empty without folders (so no file operation ever works on an empty or relative path).
    std::u16string GetCacheFolder(bool current) const;
    std::u16string GetCacheFilePath(bool current, const std::u16string& name) const;
    std::u16string GetCommonFilePath(const std::u16string& name) const;
    std::u16string GetFilePath(bool common, bool current, const std::u16string& name) const;
    std::u16string GetMessagesFolder(bool current) const { return GetCacheFilePath(current, u"Messages"); }
    std::u16string GetWorkflowFolder(bool current) const { return GetCacheFilePath(current, u"Workflow"); }
    std::u16string GetCommonMessagesFolder() const { return GetCommonFilePath(u"Messages"); }
    std::u16string GetCommonWorkflowFolder() const { return GetCommonFilePath(u"Workflow"); }
    std::u16string GetActiveWorkflowFolder() const;

    std::u16string installId;
    std::u16string sourceId;
    std::u16string langCode;
    std::u16string cacheKeyPath;
    std::u16string userCacheFolder1;
    std::u16string userCacheFolder2;
    std::u16string commonCacheFolder;
    int cacheNumber = 2;

private:
    WTokenReplacer m_replacer;
};
