// CWOdfImport: converts an OpenDocument text into a DOCX through the outside converter
// "odf\OdfConverter.exe" in the program's folder, for the application to open. The target lies
// in a temporary folder of its own; a converter still running after the time-out is ended.
#pragma once

#include "platform/mfc/CString.h"

#include <string>

class CWOdfImport {
public:
    static constexpr DWORD DefaultTimeoutMs = 30000;
    enum class Outcome { Converted, StartFailed, TimedOut, WaitFailed, ConverterFailed };

    // Runs the converter on the file. On success m_target names the DOCX it wrote in this run;
    // otherwise the failure's message has been shown and no target is kept.
    Outcome Convert(const CString& source, DWORD timeoutMs = DefaultTimeoutMs);
    const CString& GetTarget() const { return m_target; }
    const CString& GetCommandLine() const { return m_commandLine; }

    // The converter: "odf\OdfConverter.exe" beside the running program.
    static CString ConverterPath();
    // Tests: another converter program; empty restores the one beside the program.
    static void SetConverterForTesting(const CString& path);
    // A new folder "<prefix>-<process>-<n>" under the temporary folder, made by this call, so
    // that no other user or process can have put a file there; empty when none can be made.
    static std::u16string MakePrivateFolder(const char16_t* prefix);

private:
    CString m_target;
    CString m_commandLine;
};
