// CQVApp: PDF and XPS output through the PDF printer driver's interface library.
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/app/Settings.h"

#include "platform/mfc/CString.h"
#include "platform/win/Module.h"
#include "support/pdfdriver/public/CDIntf.h"
#include "support/qvshare/pdf/PrintToPdf.h"

#include <string>

namespace {

// The interface library, bound once for the process by full path from the program's folder.
struct PdfLibrary {
    HMODULE module = nullptr;
    PFN_PDFDriverInit PDFDriverInit = nullptr;
    PFN_DriverInit DriverInit = nullptr;
    PFN_DriverEnd DriverEnd = nullptr;
    PFN_EnablePrinter EnablePrinter = nullptr;
    PFN_SetFileNameOptions SetFileNameOptions = nullptr;
    PFN_GetHorizontalMargin GetHorizontalMargin = nullptr;
    PFN_GetVerticalMargin GetVerticalMargin = nullptr;
    PFN_SetWatermark SetWatermark = nullptr;
    PFN_CDICreateDC CDICreateDC = nullptr;
    PFN_EncryptPDFDocument EncryptPDFDocument = nullptr;
    PFN_EncryptPDFDocument EncryptPDFDocument128 = nullptr;
    PFN_PDF2XPS PDF2XPS = nullptr;
    PFN_SetPaperWidth SetPaperWidth = nullptr;
    PFN_SetPaperLength SetPaperLength = nullptr;
    PFN_SetOrientation SetOrientation = nullptr;
    PFN_SetPaperSize SetPaperSize = nullptr;
    ~PdfLibrary()
    {
        if (module)
            FreeLibrary(module);
    }
};

PdfLibrary& Library()
{
    static PdfLibrary lib;
    return lib;
}

template <class F>
bool Bind(HMODULE m, const char* name, F& slot)
{
    slot = reinterpret_cast<F>(GetProcAddress(m, name));
    return slot != nullptr;
}

// Every entry point must resolve, else the library is freed and binding fails.
bool BindLibrary(const CString& programFolder)
{
    PdfLibrary& lib = Library();
    if (lib.module)
        return true;
    HMODULE m = LoadLibraryW(programFolder + u"CDIntf450.dll");
    if (!m)
        return false;
    bool ok = Bind(m, "PDFDriverInit", lib.PDFDriverInit) && Bind(m, "DriverInit", lib.DriverInit) &&
              Bind(m, "DriverEnd", lib.DriverEnd) && Bind(m, "EnablePrinter", lib.EnablePrinter) &&
              Bind(m, "SetFileNameOptions", lib.SetFileNameOptions) &&
              Bind(m, "GetHorizontalMargin", lib.GetHorizontalMargin) &&
              Bind(m, "GetVerticalMargin", lib.GetVerticalMargin) && Bind(m, "SetWatermark", lib.SetWatermark) &&
              Bind(m, "CDICreateDC", lib.CDICreateDC) && Bind(m, "EncryptPDFDocument", lib.EncryptPDFDocument) &&
              Bind(m, "EncryptPDFDocument128", lib.EncryptPDFDocument128) && Bind(m, "PDF2XPS", lib.PDF2XPS) &&
              Bind(m, "SetPaperWidth", lib.SetPaperWidth) && Bind(m, "SetPaperLength", lib.SetPaperLength) &&
              Bind(m, "SetOrientation", lib.SetOrientation) && Bind(m, "SetPaperSize", lib.SetPaperSize);
    if (!ok) {
        FreeLibrary(m);
        lib = PdfLibrary();
        return false;
    }
    lib.module = m;
    return true;
}

// Strings go to the library in the ANSI code page, at most 4096 characters.
std::string Ansi(const CString& text)
{
    std::u16string w(text.GetString(), size_t(text.GetLength() < 4096 ? text.GetLength() : 4096));
    return qvmfc::WideToAnsi(w);
}

} // namespace

BOOL CQVApp::LoadPDFDriver()
{
    if (m_hPDFDriver)
        return 1;
    if (!BindLibrary(GetPath().GetProgramFolder()))
        return 0;
    m_hPDFDriver = Library().DriverInit("Morvo Driver");
    return m_hPDFDriver != nullptr;
}

BOOL CQVApp::UnloadPDFDriver()
{
    if (!m_hPDFDriver)
        return 1;
    Library().SetFileNameOptions(m_hPDFDriver, 0);
    Library().DriverEnd(m_hPDFDriver);
    m_hPDFDriver = nullptr;
    return 1;
}

BOOL CQVApp::ExistsPDFDLL()
{
    if (m_hPDFDriver)
        return 1;
    // The library the binding loads, not a file name it never loads.
    if (Library().module)
        return 1;
    HMODULE probe = LoadLibraryExW(GetPath().GetProgramFolder() + u"CDIntf450.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!probe)
        return 0;
    FreeLibrary(probe);
    return 1;
}

BOOL CQVApp::EnablePDFPrinter()
{
    if (!m_hPDFDriver)
        return 0;
    return Library().EnablePrinter(m_hPDFDriver, "Orvanta", "") ? 1 : 0;
}

HDC CQVApp::CreatePDFDC(int orientation, int paperWidth, int paperLength, int paperCode)
{
    if (!m_hPDFDriver)
        return nullptr;
    PdfLibrary& lib = Library();
    HDC dc = lib.CDICreateDC(m_hPDFDriver);
    if (!dc)
        return nullptr;
    lib.SetOrientation(m_hPDFDriver, orientation);
    if (paperCode != 0) {
        lib.SetPaperSize(m_hPDFDriver, paperCode);
    } else {
        lib.SetPaperWidth(m_hPDFDriver, paperWidth);
        lib.SetPaperLength(m_hPDFDriver, paperLength);
    }
    return dc;
}

int CQVApp::ApplyPDFPrintOptions(const PDFOptions& options)
{
    if (!m_hPDFDriver)
        return 0;
    PdfLibrary& lib = Library();
    int result = 0;
    if (options.dwFlags & 0x40) {
        LONG vertical = lib.GetVerticalMargin(m_hPDFDriver, options.nOrientation == 1);
        LONG horizontal = lib.GetHorizontalMargin(m_hPDFDriver, vertical / 10 - options.nVertOffset);
        LONG position = horizontal / 10 + options.nHorzOffset;
        result = lib.SetWatermark(m_hPDFDriver, Ansi(options.strWatermark).c_str(), Ansi(options.strWatermarkFont).c_str(),
                                  SHORT(options.nWatermarkSize * 10), SHORT(options.nWatermarkAngle),
                                  LONG(options.clrWatermark), position, vertical / 10 + options.nVertOffset, TRUE);
    }
    lib.SetFileNameOptions(m_hPDFDriver, LONG(options.dwFlags));
    return result;
}

int CQVApp::SetEncryption(const CString& pdfPath, const PDFOptions& options)
{
    if (!BindLibrary(GetPath().GetProgramFolder()))
        return 0;
    DWORD permissions = 0xFFFFFFC0;
    if (options.bAllowPrint)
        permissions |= 0x04;
    if (options.bAllowModify)
        permissions |= 0x08;
    if (options.bAllowCopy)
        permissions |= 0x10;
    if (options.bAllowAnnotate)
        permissions |= 0x20;
    PdfLibrary& lib = Library();
    auto encrypt = options.nEncryptionLevel == 1 ? lib.EncryptPDFDocument : lib.EncryptPDFDocument128;
    encrypt(Ansi(pdfPath).c_str(), Ansi(options.strOwnerPassword).c_str(), Ansi(options.strUserPassword).c_str(),
            permissions);
    return 0;
}

BOOL CQVApp::CreateXpsBasedOnPdf(const CString& pdf, const CString& password, const CString& xps, int n1, int n2)
{
    if (!BindLibrary(GetPath().GetProgramFolder())) {
        AfxMessageBox(u"XPS file was not created", MB_OK);
        return FALSE;
    }
    LONG ok = Library().PDF2XPS(Ansi(pdf).c_str(), Ansi(password).c_str(), Ansi(xps).c_str(), n1, n2);
    if (!ok)
        AfxMessageBox(u"XPS file was not created", MB_OK);
    return ok != 0;
}

void CQVApp::DiscardMultilanguageOption(PDFOptions& options) { options.dwFlags &= ~DWORD(0x80); }

void CQVApp::SetPDFConcatOptions(PDFOptions& options) { options.dwFlags |= 0x01 | 0x04; }
