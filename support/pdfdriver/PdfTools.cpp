// Encryption and appending of finished PDF files with libqpdf. Every result is written to a
// temporary file beside the target and renamed over it, so a failure changes nothing.
#include "support/pdfdriver/internal/PdfFiles.h"

// Only the current API of qpdf is used.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <exception>
#include <filesystem>

namespace qvpdf {

namespace {

std::string TemporaryBeside(const std::string& path)
{
    return path + ".qvtmp";
}

// Writes with `setup` applied to the writer, then puts the result in place.
template <class Setup>
bool WriteOver(QPDF& pdf, const std::string& target, Setup setup)
{
    const std::string tmp = TemporaryBeside(target);
    try {
        QPDFWriter writer(pdf, tmp.c_str());
        setup(writer);
        writer.write();
    } catch (const std::exception&) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

void Open(QPDF& pdf, const std::string& path, const std::string& password)
{
    pdf.setSuppressWarnings(true);
    pdf.processFile(path.c_str(), password.empty() ? nullptr : password.c_str());
}

} // namespace

bool EncryptPdf(const std::string& path, const std::string& owner, const std::string& user,
                uint32_t permissions, bool aes128)
{
    QPDF pdf;
    try {
        try {
            Open(pdf, path, "");
        } catch (const std::exception&) {
            Open(pdf, path, owner); // already protected by the same owner
        }
    } catch (const std::exception&) {
        return false;
    }
    const bool print = permissions & 0x04;
    const bool modify = permissions & 0x08;
    const bool extract = permissions & 0x10;
    const bool annotate = permissions & 0x20;
    return WriteOver(pdf, path, [&](QPDFWriter& w) {
        if (aes128) {
            const qpdf_r3_print_e printing =
                !print ? qpdf_r3p_none : (permissions & 0x800) ? qpdf_r3p_full : qpdf_r3p_low;
            w.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), permissions & 0x200, extract,
                                                permissions & 0x400, annotate, permissions & 0x100,
                                                modify, printing, true, true);
        } else {
            w.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), print, modify, extract, annotate);
        }
    });
}

bool AppendPdf(const std::string& existing, const std::string& added, const std::string& out)
{
    QPDF first;
    QPDF second;
    try {
        Open(first, existing, "");
        Open(second, added, "");
        QPDFPageDocumentHelper target(first);
        for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(second).getAllPages())
            target.addPage(page, false);
    } catch (const std::exception&) {
        return false;
    }
    return WriteOver(first, out, [](QPDFWriter&) {});
}

} // namespace qvpdf
