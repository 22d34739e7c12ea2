// Downloading and installing the converter pack when the converters are missing or too old.
//
// What Windows gives the module (the user's interface language, administrator rights, the
// system version, an internet session, code-signature trust) comes through `PackSystem`. The
// system's own answers: the language from the locale, no administrator rights, a current system
// version, the internet through WinINet, and no signature that verifies (nothing here can check
// the code signature of the pack's Windows installer, so a downloaded pack is never run). Tests
// install their own.
#pragma once

#include "ooxml/oxconvert/Oxconvert.h"

#include <memory>
#include <string>

namespace Morvo::Conversions::ooxml {

// An open download: the body of one URL.
class Transfer {
public:
    virtual ~Transfer() = default;
    virtual double available() = 0; // bytes the server has ready (0 when unknown)
    // Up to size bytes into buffer; false when reading failed. 0 bytes read: the end.
    virtual bool read(void* buffer, DWORD size, DWORD& read) = 0;
};

class PackSystem {
public:
    virtual ~PackSystem() = default;
    virtual LANGID interface_language();
    virtual bool administrator();
    virtual DWORD major_version();
    // The download server's host (the setting HKCU "Software\Orvanta 5.0\oxconvert" value
    // "DownloadServer"); empty when none is set.
    virtual std::u16string server();
    // The body of the URL through WinINet; null when it cannot be reached.
    virtual std::unique_ptr<Transfer> open(const std::u16string& agent, const std::u16string& url);
    virtual bool signature_verifies(const std::u16string& path);
};

// Replaces the system's answers (null restores them); returns the previous replacement.
PackSystem* install_pack_system(PackSystem* system);

class Progress {
public:
    explicit Progress(oxc_progress_callback callback) : callback_(callback) {}
    virtual ~Progress();
    void begin_step(double expected);
    bool report(double bytes); // the callback's answer: false stops
    void end_step();

private:
    oxc_progress_callback callback_;
    DWORD steps_ = 1;
    DWORD done_ = 0;
    double bytes_ = 0;
    double expected_ = 1.0;
};

class InternetFile {
public:
    virtual ~InternetFile();
    HRESULT download(const std::u16string& url, Progress& progress, double expected);
    HRESULT path(std::u16string& out) const;
    void remove();

private:
    bool downloaded_ = false;
    std::u16string path_;
};

class CompatibilityPack {
public:
    // The entry of the download table for a user interface language.
    static int index(LANGID language);
    // The web address of a table entry on the server; empty beyond the table.
    static std::u16string url(const std::u16string& server, int index);
    static double expected_size(int index);
    HRESULT install(oxc_progress_callback callback);

private:
    HRESULT run_installer(const std::u16string& pack);
};

} // namespace Morvo::Conversions::ooxml
