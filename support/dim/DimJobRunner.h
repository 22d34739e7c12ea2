// The download manager's work for one job: reads the job's "dim_params.xml", keeps its record in
// the registry (state, transfer identifiers), downloads the listed files into the job's own
// folder and runs the job's commands once every downloaded file carries a valid Ed25519
// signature of a key the installation trusts. No key is trusted by default, so by default no
// command runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvdim {

// HKEY_LOCAL_MACHINE key whose REG_SZ values are the trusted public keys (64 hexadecimal digits).
inline constexpr const char16_t* kTrustedKeysKey = u"Software\\Orvanta 5.0\\Morvo\\DIM\\TrustedKeys";

// Job states of the record.
enum State : int { kPending = 0, kDownloading = 1, kInterrupted = 2, kInstalled = 3 };

struct Download {
    std::u16string url;
    std::u16string saveAs;
    int64_t size = 0;
};

struct Command {
    std::u16string name;
    std::u16string param;
};

struct Job {
    std::u16string baseKey;
    std::u16string id;
    std::u16string title;
    std::u16string downloadDir;
    std::vector<Download> downloads;
    std::vector<Command> commands;
};

// Reads a parameters file (UTF-8 XML, safely); false with a reason when it is not a complete job.
bool ReadJob(const std::u16string& path, Job& job, std::string& reason);

// The outcome of one run, for the log and the exit code.
enum class Outcome { Installed, Cancelled, Refused, DownloadFailed, SignatureFailed, CommandFailed };

// Carries out the job of the parameters file. launch: the occasion code of the command line.
Outcome RunJob(const std::u16string& paramsPath, int launch);

// "-file=<path>" and "-launch=<n>" of the command line; false when the file is missing.
bool ParseArguments(const std::vector<std::u16string>& args, std::u16string& file, int& launch);

// Verifies a detached Ed25519 signature (128 hexadecimal digits) of the bytes with any trusted key.
bool VerifyWithTrustedKeys(const std::string& bytes, const std::string& signatureHex);

} // namespace qvdim
