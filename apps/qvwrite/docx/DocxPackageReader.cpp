#include "apps/qvwrite/docx/DocxPackageReader.h"

#include "apps/qvwrite/docx/DocxWps.h"
#include "platform/com/EncryptedPackage.h"
#include "platform/win/Utf.h"

#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "ooxml_type_ids.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>


namespace {

constexpr std::u16string_view kRelPath = u"/officeDocument/2006/relationships/";

// Transitional relationship types only: Strict packages name theirs apart and are refused.
bool HasTypeSuffix(const pkgzip::URI& type, std::u16string_view suffix)
{
    const std::u16string& t = type.str();
    const std::u16string tail = std::u16string(kRelPath) + std::u16string(suffix);
    return t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0;
}

pkgzip::Relationship* FirstOfSuffix(pkgzip::Relationships& rels, std::u16string_view suffix)
{
    for (std::size_t i = 0; i < rels.count(); ++i)
        if (auto* r = rels.at(i); r && r->mode() == pkgzip::target_mode::internal && HasTypeSuffix(r->type(), suffix))
            return r;
    return nullptr;
}

std::uint64_t g_partCap = DocxPackageReader::kPartCap;

} // namespace

void DocxPackageReader::SetPartCapForTesting(std::uint64_t bytes)
{
    g_partCap = bytes ? bytes : kPartCap;
}

DocxPackageReader::DocxPackageReader() : scope(msox::create_ioscope()) {}

DocxPackageReader::~DocxPackageReader()
{
    if (scope)
        scope->destroy();
}

bool DocxPackageReader::Open(std::u16string_view path)
{
    // An absent file opens as a new, empty package: no parts means no package to read. A
    // package encrypted under the password for files that have none to open is read decrypted,
    // as other programs read it; under any other password it stays unread.
    std::vector<BYTE> decrypted;
    const std::u16string name(path);
    pkgzip::PackagePtr opened = qvcom::DecryptPackageWithDefaultPassword(name.c_str(), decrypted)
                                    ? pkgzip::zip_package_from_bytes(std::move(decrypted))
                                    : pkgzip::zip_package(path);
    if (!opened || !opened->is_open() || opened->parts().empty()) {
        openError = !opened                    ? "the file cannot be read"
                    : !opened->is_open()       ? opened->error()
                                               : "the file is missing or holds no parts";
        return false;
    }
    package = std::move(opened);
    if (auto* rel = FirstOfSuffix(package->relationships(), u"officeDocument"))
        mainPart = rel->target_part();
    return true;
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadPart(pkgzip::Part* part, std::uint32_t typeId)
{
    if (!part || !scope)
        return nullptr;
    xmlbind::stream_ptr stream = part->stream(g_partCap);
    if (!stream) {
        const std::shared_ptr<pkgzip::Package> owner = part->package();
        Fail(part, owner && !owner->error().empty() ? owner->error() : "its bytes cannot be read");
        return nullptr;
    }
    stream->seek(0);
    // LibreOffice's pictures are read from their DrawingML choice (see TakePictureChoices).
    const std::span<const std::uint8_t> bytes = stream->content();
    constexpr std::string_view kBlock = ":AlternateContent";
    if (std::search(bytes.begin(), bytes.end(), kBlock.begin(), kBlock.end()) != bytes.end()) {
        // and text boxes' insets from their choice's body.
        const std::string taken =
            docx::CarryTextBoxInsets(docx::TakePictureChoices(std::string(bytes.begin(), bytes.end())));
        if (taken.size() != bytes.size())
            stream = std::make_shared<xmlbind::Stream>(std::vector<std::uint8_t>(taken.begin(), taken.end()));
    }
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::impl::A_CT_base* root = scope->ct_scope()->create_object(typeId);
    const bool loaded = root && xmlbind::sax::load_element_here(scope, &ctx, *stream, root);
    // The tree holds its own copy of everything read: the part's bytes (a large document's main
    // part is megabytes) need not stay in memory beside it and the document made from it.
    stream.reset();
    part->drop_read_bytes();
    if (!loaded) {
        std::string reason = root ? xmlbind::sax::last_error() : "no element type to read it into";
        // A part whose checksum is wrong too says so: the bytes that do not parse are damaged.
        if (const std::string damage = DamageOf(part->name().str()); !damage.empty())
            reason = "it " + damage + (reason.empty() ? std::string() : ", and " + reason);
        Fail(part, std::move(reason));
        return nullptr;
    }
    return root;
}

void DocxPackageReader::FailMissing(pkgzip::Part* source, const pkgzip::Relationship& rel)
{
    // The target as the package names its parts: relative targets lie beside their source.
    std::u16string name = rel.target_uri().str();
    if (name.empty() || name[0] != u'/') {
        std::u16string folder = source ? source->name().str() : std::u16string(u"/");
        folder.erase(folder.rfind(u'/') + 1);
        name = folder + name;
    }
    if (std::find(failed.begin(), failed.end(), name) != failed.end())
        return;
    failed.push_back(name);
    reasons.push_back("it is missing from the package");
}

void DocxPackageReader::Fail(pkgzip::Part* part, std::string reason)
{
    // A part read for every section that names it is reported once.
    if (std::find(failed.begin(), failed.end(), part->name().str()) != failed.end())
        return;
    failed.push_back(part->name().str());
    reasons.push_back(reason.empty() ? std::string("it cannot be read") : std::move(reason));
}

std::string DocxPackageReader::FailureOf(std::u16string_view part) const
{
    const auto it = std::find(failed.begin(), failed.end(), part);
    return it == failed.end() ? std::string() : reasons[static_cast<std::size_t>(it - failed.begin())];
}

std::string DocxPackageReader::DamageOf(std::u16string_view part) const
{
    if (!package)
        return {};
    const std::string prefix = qvwin::ToUtf8(std::u16string(part)) + " ";
    for (const std::string& why : package->damaged())
        if (why.compare(0, prefix.size(), prefix) == 0)
            return why.substr(prefix.size());
    return {};
}

std::vector<std::string> DocxPackageReader::DamagedParts() const
{
    std::vector<std::string> parts;
    if (!package)
        return parts;
    for (const std::string& why : package->damaged()) {
        // A part read again after its bytes were dropped is damaged once.
        if (std::find(parts.begin(), parts.end(), why) != parts.end())
            continue;
        const bool unread = std::any_of(failed.begin(), failed.end(), [&](const std::u16string& name) {
            const std::string prefix = qvwin::ToUtf8(name) + " ";
            return why.compare(0, prefix.size(), prefix) == 0;
        });
        if (!unread)
            parts.push_back(why);
    }
    return parts;
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadDocument()
{
    if (!mainPart)
        return nullptr;
    return LoadPart(mainPart, msox::ids::wml::CT_Document);
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadByType(std::u16string_view typeSuffix, std::uint32_t typeId,
                                                        pkgzip::Part** loaded)
{
    if (!mainPart)
        return nullptr;
    auto* rel = FirstOfSuffix(mainPart->relationships(), typeSuffix);
    if (rel && !rel->target_part())
        FailMissing(mainPart, *rel);
    if (loaded && rel)
        *loaded = rel->target_part();
    return rel ? LoadPart(rel->target_part(), typeId) : nullptr;
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadSettings()
{
    return LoadByType(u"settings", msox::ids::wml::CT_Settings);
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadTheme()
{
    return LoadByType(u"theme", msox::ids::dml::CT_OfficeStyleSheet);
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadStyles()
{
    return LoadByType(u"styles", msox::ids::wml::CT_Styles);
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadNumbering()
{
    return LoadByType(u"numbering", msox::ids::wml::CT_Numbering);
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadFootnotes()
{
    if (!footnotesTried) {
        footnotesTried = true;
        footnotes = LoadByType(u"footnotes", msox::ids::wml::CT_Footnotes, &footnotesPart);
    }
    return footnotes;
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadEndnotes()
{
    if (!endnotesTried) {
        endnotesTried = true;
        endnotes = LoadByType(u"endnotes", msox::ids::wml::CT_Endnotes, &endnotesPart);
    }
    return endnotes;
}

xmlbind::impl::A_CT_base* DocxPackageReader::LoadRelated(pkgzip::Part* source, std::u16string_view id,
                                                         std::uint32_t typeId, pkgzip::Part** target)
{
    if (target)
        *target = nullptr;
    if (!source || id.empty())
        return nullptr;
    auto* rel = source->relationships().by_id(id);
    if (!rel || rel->mode() != pkgzip::target_mode::internal)
        return nullptr;
    if (!rel->target_part()) {
        FailMissing(source, *rel);
        return nullptr;
    }
    if (target)
        *target = rel->target_part();
    return LoadPart(rel->target_part(), typeId);
}

std::u16string DocxPackageReader::ExternalTarget(pkgzip::Part* source, std::u16string_view id) const
{
    if (!source || id.empty())
        return {};
    auto* rel = source->relationships().by_id(id);
    return rel && rel->mode() == pkgzip::target_mode::external ? rel->target_uri().str() : std::u16string();
}
