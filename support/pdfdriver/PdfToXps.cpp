// PDF to XPS: no Debian library writes XPS, so each page is rendered by poppler and stored as
// a picture on a fixed page of an XPS package written with libzip.
#include "support/pdfdriver/internal/Session.h"

#include <cairo.h>
#include <glib.h>
#include <poppler.h>
#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qvpdf {

namespace {

constexpr const char* kNs = "http://schemas.microsoft.com/xps/2005/06";

struct PagePicture {
    std::string png;
    double width = 0;  // 1/96 inch
    double height = 0;
    int pixelsWide = 0;
    int pixelsHigh = 0;
};

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool RenderPages(const std::string& pdfPath, const std::string& password, int dpi,
                 std::vector<PagePicture>& pages)
{
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(pdfPath.c_str(), nullptr, &error);
    if (!uri) {
        g_clear_error(&error);
        return false;
    }
    PopplerDocument* doc = poppler_document_new_from_file(uri, password.empty() ? nullptr : password.c_str(), &error);
    g_free(uri);
    if (!doc) {
        g_clear_error(&error);
        return false;
    }
    bool ok = true;
    const int count = poppler_document_get_n_pages(doc);
    for (int i = 0; i < count && ok; ++i) {
        PopplerPage* page = poppler_document_get_page(doc, i);
        if (!page) {
            ok = false;
            break;
        }
        double w = 0, h = 0;
        poppler_page_get_size(page, &w, &h);
        PagePicture pic;
        pic.width = w * 96.0 / 72.0;
        pic.height = h * 96.0 / 72.0;
        pic.pixelsWide = std::max(1, static_cast<int>(std::lround(w * dpi / 72.0)));
        pic.pixelsHigh = std::max(1, static_cast<int>(std::lround(h * dpi / 72.0)));
        // A hostile page size must not ask for gigabytes.
        if (int64_t(pic.pixelsWide) * pic.pixelsHigh > 100'000'000) {
            g_object_unref(page);
            ok = false;
            break;
        }
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pic.pixelsWide, pic.pixelsHigh);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_scale(cr, dpi / 72.0, dpi / 72.0);
        poppler_page_render_for_printing(page, cr);
        cairo_destroy(cr);
        ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
             cairo_surface_write_to_png_stream(surface, AppendBytes, &pic.png) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        g_object_unref(page);
        pages.push_back(std::move(pic));
    }
    g_object_unref(doc);
    return ok && !pages.empty();
}

std::string Number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// Adds one part; libzip takes a copy of the bytes.
bool AddPart(zip_t* zip, const std::string& name, const std::string& bytes)
{
    void* copy = std::malloc(bytes.empty() ? 1 : bytes.size());
    if (!copy)
        return false;
    std::memcpy(copy, bytes.data(), bytes.size());
    zip_source_t* source = zip_source_buffer(zip, copy, bytes.size(), 1);
    if (!source) {
        std::free(copy);
        return false;
    }
    if (zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(source);
        return false;
    }
    return true;
}

bool WritePackage(const std::string& path, const std::vector<PagePicture>& pages)
{
    int err = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!zip)
        return false;
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    bool ok = AddPart(zip, "[Content_Types].xml",
                      head + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"fdseq\" ContentType=\"application/vnd.ms-package.xps-fixeddocumentsequence+xml\"/>"
                             "<Default Extension=\"fdoc\" ContentType=\"application/vnd.ms-package.xps-fixeddocument+xml\"/>"
                             "<Default Extension=\"fpage\" ContentType=\"application/vnd.ms-package.xps-fixedpage+xml\"/>"
                             "<Default Extension=\"png\" ContentType=\"image/png\"/></Types>") &&
              AddPart(zip, "_rels/.rels",
                      head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"R0\" Type=\"http://schemas.microsoft.com/xps/2005/06/fixedrepresentation\" "
                             "Target=\"/FixedDocSeq.fdseq\"/></Relationships>") &&
              AddPart(zip, "FixedDocSeq.fdseq",
                      head + "<FixedDocumentSequence xmlns=\"" + kNs +
                          "\"><DocumentReference Source=\"/Documents/1/FixedDoc.fdoc\"/></FixedDocumentSequence>");
    std::string fdoc = head + "<FixedDocument xmlns=\"" + kNs + "\">";
    for (size_t i = 0; ok && i < pages.size(); ++i) {
        const PagePicture& p = pages[i];
        const std::string n = std::to_string(i + 1);
        const std::string image = "/Documents/1/Resources/Images/" + n + ".png";
        const std::string w = Number(p.width), h = Number(p.height);
        fdoc += "<PageContent Source=\"Pages/" + n + ".fpage\" Width=\"" + w + "\" Height=\"" + h + "\"/>";
        const std::string page =
            head + "<FixedPage xmlns=\"" + kNs + "\" Width=\"" + w + "\" Height=\"" + h +
            "\" xml:lang=\"und\"><Path Data=\"M 0,0 L " + w + ",0 " + w + "," + h + " 0," + h +
            " Z\"><Path.Fill><ImageBrush ImageSource=\"" + image + "\" Viewbox=\"0,0," +
            std::to_string(p.pixelsWide) + "," + std::to_string(p.pixelsHigh) +
            "\" ViewboxUnits=\"Absolute\" Viewport=\"0,0," + w + "," + h +
            "\" ViewportUnits=\"Absolute\"/></Path.Fill></Path></FixedPage>";
        const std::string rels =
            head + "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"R1\" Type=\"http://schemas.microsoft.com/xps/2005/06/required-resource\" "
                   "Target=\"" + image + "\"/></Relationships>";
        ok = AddPart(zip, "Documents/1/Pages/" + n + ".fpage", page) &&
             AddPart(zip, "Documents/1/Pages/_rels/" + n + ".fpage.rels", rels) &&
             AddPart(zip, image.substr(1), p.png);
    }
    fdoc += "</FixedDocument>";
    ok = ok && AddPart(zip, "Documents/1/FixedDoc.fdoc", fdoc);
    if (!ok) {
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

} // namespace

bool ConvertPdfToXps(const std::string& pdfPath, const std::string& password,
                     const std::string& xpsPath, int dpi)
{
    std::vector<PagePicture> pages;
    if (!RenderPages(pdfPath, password, dpi, pages))
        return false;
    const std::string tmp = xpsPath + ".qvtmp";
    std::remove(tmp.c_str());
    if (!WritePackage(tmp, pages)) {
        std::remove(tmp.c_str());
        return false;
    }
    if (std::rename(tmp.c_str(), xpsPath.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace qvpdf
