// The DOCX export driver: writes a word-processor document as a WordprocessingML package. The
// parts are built as element trees in one scope and serialised into a new package; the target
// file is replaced only when every part was written and the package committed.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CWDocument;
struct DocxExportContext;

class DocxExporter {
public:
    DocxExporter(CWDocument* document, std::u16string path);
    ~DocxExporter();
    DocxExporter(const DocxExporter&) = delete;
    DocxExporter& operator=(const DocxExporter&) = delete;

    // The whole document into the package at path. False, with Error() saying why and the file
    // at path as it was, when any part could not be written or the package not committed.
    [[nodiscard]] bool Export();
    const std::string& Error() const;
    // Objects of the text that have no form in the package and were left out, one line each.
    const std::vector<std::u16string>& LeftOut() const;

private:
    std::unique_ptr<DocxExportContext> context;
};

namespace docx {
// A drawn group's coordsize ("w, h") from its bounds in 0.1 mm: each edge rounded to whole
// points, 127 units a point.
std::u16string GroupCoordSize(double left, double top, double right, double bottom);
} // namespace docx
