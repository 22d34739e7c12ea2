// The messaging library's user-interface service: the resource library (dialog templates,
// strings, pictures), the connection test with its log line, and the messaging log
// "MCXLog<n>.txt" (n 0 to 3, one file a run in rotation) in the user's private temporary folder,
// into which every part of the library writes its diagnostic lines.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <string>

class WMCXCoreMap;
class IMessageCallback;
namespace MRVMCX {
class IMessageData;
}

// A moment of the wall clock as seconds and milliseconds, for elapsed-time lines.
struct McxTimeStamp {
    int64_t seconds = 0;
    int milliseconds = 0;
};
McxTimeStamp McxTimeNow();

class IMCX_UIBase {
public:
    virtual ~IMCX_UIBase();
    // Joins folder and fileName into the resource library's path and loads it (no file name: none).
    virtual void Initialize(const std::u16string& folder, const std::u16string& fileName,
                            const std::u16string& programFolder, WMCXCoreMap* coreMap) = 0;
    virtual int Release() = 0;
    virtual int AddRef() = 0;
    virtual bool IsInternetConnected(const std::u16string& url) = 0;
    virtual void WriteLog(const std::u16string& text) = 0;
    // format holds one %f conversion, filled with the seconds since start.
    virtual void LogElapsedTime(const McxTimeStamp& start, const std::u16string& format) = 0;
    virtual HINSTANCE GetResourceModule() = 0;
    virtual void SetMessageData(MRVMCX::IMessageData* data) = 0;
    virtual MRVMCX::IMessageData* GetMessageData() = 0;
    virtual void SetCallback(IMessageCallback* callback) = 0;
    virtual std::u16string GetResourceModulePath() = 0;
};

class WMCXMFCUI : public IMCX_UIBase {
public:
    // Chooses the log file and writes its header (nothing when "DisableLog" is 1 under
    // HKEY_LOCAL_MACHINE "Software\Morvo\MCX"). The reference count starts at 1.
    WMCXMFCUI();
    ~WMCXMFCUI() override;
    WMCXMFCUI(const WMCXMFCUI&) = delete;
    WMCXMFCUI& operator=(const WMCXMFCUI&) = delete;

    void Initialize(const std::u16string& folder, const std::u16string& fileName, const std::u16string& programFolder,
                    WMCXCoreMap* coreMap) override;
    int Release() override;
    int AddRef() override;
    bool IsInternetConnected(const std::u16string& url) override;
    void WriteLog(const std::u16string& text) override;
    void LogElapsedTime(const McxTimeStamp& start, const std::u16string& format) override;
    HINSTANCE GetResourceModule() override { return m_resourceModule; }
    void SetMessageData(MRVMCX::IMessageData* data) override { m_messageData = data; }
    MRVMCX::IMessageData* GetMessageData() override { return m_messageData; }
    void SetCallback(IMessageCallback* callback) override { m_callback = callback; }
    IMessageCallback* GetCallback() const { return m_callback; }
    std::u16string GetResourceModulePath() override { return m_resourceModulePath; }
    WMCXCoreMap* GetCoreMap() const { return m_coreMap; }
    // The file lines go to; empty with logging off.
    const std::u16string& GetLogPath() const { return m_logPath; }
    // A string of the resource library; empty without it.
    std::u16string GetString(UINT id);

private:
    void WriteRaw(const std::string& utf8);

    std::u16string m_resourceModulePath;
    WMCXCoreMap* m_coreMap = nullptr;
    bool m_logging = true;
    std::u16string m_logPath;
    MRVMCX::IMessageData* m_messageData = nullptr;
    IMessageCallback* m_callback = nullptr;
    LONG m_referenceCount = 1;
    HINSTANCE m_resourceModule = nullptr;
};
