/*
 * Moves pictures between a package and the shared image pool, using the part's own bytes in both
 * directions. An import copies the part into a temporary file, lets the pool read it and remembers
 * the identifier by part; an export fetches the bytes from the pool, writes them into a new part
 * and remembers that part by identifier. The two maps hold plain part pointers, so the parts must
 * stay alive while the service is used. Without a pool, only remembered answers are still given.
 */
#include "shared/dgxio/images/Images.h"

#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/pkgzip/Package.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Security.h"
#include "platform/win/Time.h"

#include <array>
#include <new>

namespace dgxio {

namespace {

// Extensions of the pictures the pool reads; a part named otherwise gives no picture.
constexpr std::array<std::u16string_view, 12> k_picture_extensions = {
    u"png", u"jpg", u"jpeg", u"jpe", u"gif", u"bmp", u"dib", u"tif", u"tiff", u"emf", u"wmf", u"wdp"};

// The extension in lower case, or empty when it is not in the list: "/word/media/image1.PNG" gives
// "png".
std::u16string picture_extension(std::u16string_view name)
{
    auto slash = name.find_last_of(u'/');
    auto dot = name.find_last_of(u'.');
    // A dot before the last slash belongs to a folder: in "/a.b/c" the dot is at 2 and the slash
    // at 4, so there is no extension.
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    std::u16string ext(name.substr(dot + 1));
    for (char16_t& c : ext)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    for (std::u16string_view known : k_picture_extensions)
        if (ext == known)
            return ext;
    return {};
}

std::u16string hex(std::uint32_t v)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string out;
    // The body runs once even for 0, which gives "0" and not an empty string; 0x1A gives "1a".
    do {
        out.insert(out.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v);
    return out;
}

// Writes the bytes into a new file; false when the name exists or the write fails (then no
// file is left).
bool write_new_file(const std::u16string& path, std::span<const std::uint8_t> bytes)
{
    // CREATE_NEW fails on an existing name, so a file of someone else is never overwritten.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        // WriteFile counts in 32 bits, so longer content goes out in pieces of at most 1 GiB.
        // Empty content skips the loop and leaves an empty file.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(h, bytes.data() + done, chunk, &written, nullptr) && written == chunk;
        done += chunk;
    }
    // The handle is closed first, whatever the writes gave: it was opened without sharing, and the
    // deletion below would fail while it is open.
    ok = CloseHandle(h) && ok;
    if (!ok)
        DeleteFileW(path.c_str());
    return ok;
}

// Frees the bytes the pool allocated on every way out of an export; null is allowed.
struct Bits {
    BYTE* p = nullptr;
    ~Bits() { CoTaskMemFree(p); }
};

} // namespace

CImages::CImages(std::u16string prefix) : prefix_(std::move(prefix))
{
    IImageSource* pool = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_QVImageSource, nullptr, CLSCTX_ALL, IID_IImageSource,
                                   reinterpret_cast<void**>(&pool))) &&
        pool) {
        // The pointer already carries the reference from CoCreateInstance, so it is attached here,
        // while a test's pool is queried for a reference of its own.
        pool_.attach(pool);
        (void)patterns_.query_from(pool);
    }
}

CImages::~CImages()
{
    patterns_.reset();
    pool_.reset();
    // RemoveDirectoryW removes only an empty folder, which relies on each import deleting its
    // file.
    if (!folder_.empty())
        RemoveDirectoryW(folder_.c_str());
}

// Both interfaces change together, but the remembered parts and identifiers stay.
void CImages::set_pool_for_testing(IImageSource* pool)
{
    patterns_.reset();
    pool_.reset();
    if (pool) {
        (void)pool_.query_from(pool);
        (void)patterns_.query_from(pool);
    }
}

std::u16string CImages::private_folder()
{
    if (!folder_.empty())
        return folder_;
    WCHAR temp[260] = {};
    DWORD n = GetTempPathW(260, temp);
    // A result of 260 or more is the length needed, not a path written to the buffer.
    if (n == 0 || n >= 260)
        return {};
    // The folder gets a protected access list, which inherits nothing from the temporary folder
    // and gives full access to the owner alone.
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:P(A;;FA;;;OW)", SDDL_REVISION_1, &sd, nullptr))
        return {};
    SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), sd, FALSE};
    std::uint32_t counter = GetTickCount();
    // CreateDirectoryW fails on an existing folder, so one made by others is not adopted; the next
    // number is tried, 1a2b and then 1a2c, up to 64 times. If none works, folder_ stays empty and
    // the next import tries again.
    for (int attempt = 0; attempt < 64 && folder_.empty(); ++attempt, ++counter) {
        std::u16string path = std::u16string(temp) + u"qvp" + hex(counter);
        if (CreateDirectoryW(path.c_str(), &sa))
            folder_ = path + u"\\";
    }
    LocalFree(sd);
    return folder_;
}

std::optional<std::uint32_t> CImages::import_image(std::u16string_view name, pkgzip::Part* part)
{
    if (!part)
        return std::nullopt;
    // Looked up before the pool is checked, so a part imported earlier keeps its identifier after
    // the pool is dropped.
    if (auto it = imported_.find(part); it != imported_.end())
        return it->second;
    if (!pool_)
        return std::nullopt;
    std::u16string ext = picture_extension(name);
    xmlbind::stream_ptr content = part->stream();
    // The folder is asked for last, so a part that is refused anyway does not create it.
    std::u16string folder = ext.empty() || !content ? std::u16string() : private_folder();
    if (folder.empty())
        return std::nullopt;
    std::u16string path;
    bool written = false;
    for (std::uint32_t counter = GetTickCount(), attempt = 0; !written && attempt < 256; ++counter, ++attempt) {
        path = folder + u"qvp" + hex(counter) + u"." + ext;
        written = write_new_file(path, content->content());
        if (!written && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return std::nullopt; // not a name clash: the write itself failed
    }
    if (!written)
        return std::nullopt;
    LONG id = 0;
    BSTR file = SysAllocString(path.c_str());
    HRESULT hr = pool_->AddFileImage(file, 0, &id);
    SysFreeString(file);
    // The pool reads the whole file at once: it is not needed afterwards.
    DeleteFileW(path.c_str());
    // An identifier of 0 counts as a refusal. Refusals are not remembered, so the same part can be
    // tried again.
    if (FAILED(hr) || id == 0)
        return std::nullopt;
    imported_[part] = static_cast<std::uint32_t>(id);
    return static_cast<std::uint32_t>(id);
}

pkgzip::Relationship* CImages::write_part(std::uint32_t id, std::int32_t type, const std::uint8_t* bytes,
                                          std::int32_t size, pkgzip::Part* source, bool remember)
{
    std::shared_ptr<pkgzip::Package> package = source->package();
    if (!package || size < 0)
        return nullptr;
    // Pictures of other kinds (GIF, BMP, TIFF) come back from the pool as PNG.
    std::u16string_view ext = type == 2 ? u"jpg" : type == 3 ? u"emf" : u"png";
    std::u16string_view content_type = type == 2 ? u"image/jpeg" : type == 3 ? u"image/x-emf" : u"image/png";
    std::u16string digits;
    std::uint32_t v = id;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + v % 10));
        v /= 10;
    } while (v);
    // With the prefix "/word/media/img", identifier 7 and type 2 the name becomes
    // "/word/media/img7.jpg".
    std::u16string name = prefix_ + digits;
    name += u".";
    name += ext;
    pkgzip::Part* part = package->create_raw_part(pkgzip::URI(name), pkgzip::URI(content_type));
    if (!part)
        return nullptr;
    xmlbind::stream_ptr out = part->stream();
    if (!out)
        return nullptr;
    out->write(bytes, static_cast<std::size_t>(size));
    // The map knows the identifier but neither colours nor package: patterns stay out of it, and
    // one service should serve one package.
    if (remember)
        exported_[id] = part;
    return source->relationships().add(part, pkgzip::URI(k_image_relationship));
}

pkgzip::Relationship* CImages::export_image(std::uint32_t id, pkgzip::Part* source)
{
    if (!source)
        return nullptr;
    // A known image needs only a new relationship from this source; the pool is not asked again.
    if (auto it = exported_.find(id); it != exported_.end())
        return source->relationships().add(it->second, pkgzip::URI(k_image_relationship));
    if (!pool_)
        return nullptr;
    LONG actual = 0, size = 0;
    Bits bits;
    if (FAILED(pool_->SaveImageBits(static_cast<LONG>(id), 1, &actual, &size, &bits.p)) || !bits.p)
        return nullptr;
    return write_part(id, actual, bits.p, size, source, true);
}

pkgzip::Relationship* CImages::export_pattern(std::uint32_t id, std::uint32_t foreground, std::uint32_t background,
                                              pkgzip::Part* source)
{
    if (!source)
        return nullptr;
    // Without the pattern interface the colours are dropped, and the part is remembered like any
    // other image.
    if (!patterns_)
        return export_image(id, source);
    LONG actual = 0, size = 0;
    Bits bits;
    // Only the low 24 bits are passed on as colour: 0x01FF0000 becomes 0x00FF0000.
    if (FAILED(patterns_->SavePatternBits(static_cast<LONG>(id), 1, foreground & 0xFFFFFF, background & 0xFFFFFF,
                                          &actual, &size, &bits.p)) ||
        !bits.p)
        return nullptr;
    return write_part(id, actual, bits.p, size, source, false);
}

ImagesRef create_images(std::u16string prefix)
{
    // Without memory the reference returned is empty.
    return ImagesRef(new (std::nothrow) qvo::FINAL_ref_count<CImages>(std::move(prefix)));
}

} // namespace dgxio
