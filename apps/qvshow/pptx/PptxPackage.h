// Opening and saving PresentationML packages (.pptx and its five siblings) into and out of the
// presentation document. The document's open and save reach these through its package route.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPDoc;

namespace msoxie {

// Outcome of one run: ok, or the reason and the part it concerns.
struct [[nodiscard]] Result {
    bool ok = false;
    std::string reason;
    std::u16string part;
    std::uint32_t status = 0; // the package's status code after a save, E_FAIL for our own failures
    std::vector<std::string> leftOut; // after an open: the slides not read, each with where and why
    // After an open: the objects of the slides read whose parts could not be read (a chart, a
    // diagram), each with where and why.
    std::vector<std::string> partsLeftOut;
    // After an open: the parts read although their stored checksum is wrong, each as the reason
    // naming it (a slide of leftOut is named there instead).
    std::vector<std::string> damaged;
    explicit operator bool() const { return ok; }
};

// Fills a document that holds no slides yet from the package at path. A file that is no
// package, has no presentation part or whose presentation part does not parse fails, and the
// document keeps no slide of it.
Result load_presentation(CPDoc* doc, std::u16string_view path);

// Writes the document as a package at path; only .pptx, .ppsx and .potx (any case). The package
// is built beside the target and renamed over it, so a failure leaves the previous file.
Result save_presentation(CPDoc* doc, std::u16string_view path);

// Installs both as the document's package route.
void InstallPackageRoute();

} // namespace msoxie
