// The package side of the DOCX import: the zip package, the parsing scope, and the parts reached
// through the main document's relationships, each loaded into an element tree.
#pragma once

#include "support/pkgzip/Package.h"
#include "support/xmlbind/Forward.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DocxPackageReader {
public:
    DocxPackageReader();
    ~DocxPackageReader();
    DocxPackageReader(const DocxPackageReader&) = delete;
    DocxPackageReader& operator=(const DocxPackageReader&) = delete;

    // False when the file is missing or no zip package; OpenError() then says why.
    bool Open(std::u16string_view path);
    const std::string& OpenError() const { return openError; }
    bool IsOpen() const { return package != nullptr; }
    pkgzip::Part* GetMainDocumentPart() const { return mainPart; }

    // The main document as a CT_Document root; null without a main relationship or when the part
    // does not parse.
    xmlbind::impl::A_CT_base* LoadDocument();
    // The parts reached from the main part by a relationship type (the last path segments of its
    // URI); null when there is none. A part that is there but does not parse is named in
    // FailedParts().
    xmlbind::impl::A_CT_base* LoadSettings();
    xmlbind::impl::A_CT_base* LoadTheme();
    xmlbind::impl::A_CT_base* LoadStyles();
    xmlbind::impl::A_CT_base* LoadNumbering();
    xmlbind::impl::A_CT_base* LoadFootnotes();
    xmlbind::impl::A_CT_base* LoadEndnotes();
    // The parts those two were loaded from, whose relationships their notes' links and pictures
    // name; null before a load or without the part.
    pkgzip::Part* FootnotesPart() const { return footnotesPart; }
    pkgzip::Part* EndnotesPart() const { return endnotesPart; }
    // The target of relationship id of source, loaded as typeId; null when it is missing, external
    // or does not parse. target receives the part.
    xmlbind::impl::A_CT_base* LoadRelated(pkgzip::Part* source, std::u16string_view id, std::uint32_t typeId,
                                          pkgzip::Part** target);
    // The external target of relationship id of source (a hyperlink's address); empty when none.
    std::u16string ExternalTarget(pkgzip::Part* source, std::u16string_view id) const;

    const std::vector<std::u16string>& FailedParts() const { return failed; }
    // Why a part named in FailedParts() could not be read (damaged or cut short in the package,
    // past a size limit, XML refused and why); empty for another part.
    std::string FailureOf(std::u16string_view part) const;
    // Parts read whole although their stored checksum is wrong, other than those of FailedParts():
    // each as the reason naming it. What they hold was read, but the file is damaged.
    std::vector<std::string> DamagedParts() const;
    xmlbind::impl::IOSCOPE* Scope() const { return scope; }

    // The most bytes a part read into an element tree may inflate to (the tree takes some twenty
    // times its part's size); a larger part is refused, named in FailedParts() with the cap.
    static constexpr std::uint64_t kPartCap = std::uint64_t(64) << 20;
    // Another cap for the tests; 0 restores kPartCap.
    static void SetPartCapForTesting(std::uint64_t bytes);

private:
    xmlbind::impl::A_CT_base* LoadPart(pkgzip::Part* part, std::uint32_t typeId);
    xmlbind::impl::A_CT_base* LoadByType(std::u16string_view typeSuffix, std::uint32_t typeId,
                                         pkgzip::Part** loaded = nullptr);

    pkgzip::PackagePtr package;
    pkgzip::Part* mainPart = nullptr;
    xmlbind::impl::IOSCOPE* scope = nullptr;
    xmlbind::impl::A_CT_base* footnotes = nullptr;
    bool footnotesTried = false;
    xmlbind::impl::A_CT_base* endnotes = nullptr;
    bool endnotesTried = false;
    pkgzip::Part* footnotesPart = nullptr;
    pkgzip::Part* endnotesPart = nullptr;
    std::vector<std::u16string> failed;
    std::vector<std::string> reasons; // one for each of failed
    std::string openError;
    void Fail(pkgzip::Part* part, std::string reason);
    // A relationship of source whose target is not in the package.
    void FailMissing(pkgzip::Part* source, const pkgzip::Relationship& rel);
    // The package's reason for a part read despite a wrong checksum; empty for a sound part.
    std::string DamageOf(std::u16string_view part) const;
};
