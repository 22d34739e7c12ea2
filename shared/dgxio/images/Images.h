// The image parts service: picture parts of a package become images of the shared image pool
// on import, and pool images become picture parts related to the part being written on export.
#pragma once

#include "shared/dgxio/Forward.h"

#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/core/RefCount.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct IImageSource;
struct IImageSource_SavePatternBits;

namespace dgxio {

class AImages : public qvo::I_ref_count {
public:
    // The pool's identifier of the picture part; empty for a part that is not a picture the
    // pool reads (or without a pool). One part imported twice gives the same identifier.
    virtual std::optional<std::uint32_t> import_image(std::u16string_view name, pkgzip::Part* part) = 0;
    // A relationship of the image type from `source` to the image's part, made on the first
    // export of the image; null when the pool gives no bytes.
    virtual pkgzip::Relationship* export_image(std::uint32_t id, pkgzip::Part* source) = 0;
    // The same for a pattern drawn in the two colours (red in the low byte); never shared.
    virtual pkgzip::Relationship* export_pattern(std::uint32_t id, std::uint32_t foreground,
                                                 std::uint32_t background, pkgzip::Part* source) = 0;
};

class CImages : public AImages {
public:
    explicit CImages(std::u16string prefix);
    ~CImages() override;
    std::optional<std::uint32_t> import_image(std::u16string_view name, pkgzip::Part* part) override;
    pkgzip::Relationship* export_image(std::uint32_t id, pkgzip::Part* source) override;
    pkgzip::Relationship* export_pattern(std::uint32_t id, std::uint32_t foreground, std::uint32_t background,
                                         pkgzip::Part* source) override;

    // The pool the service uses (tests hand in a double); null drops the pool.
    void set_pool_for_testing(IImageSource* pool);
    bool has_pool() const { return static_cast<bool>(pool_); }

private:
    pkgzip::Relationship* write_part(std::uint32_t id, std::int32_t type, const std::uint8_t* bytes,
                                     std::int32_t size, pkgzip::Part* source, bool remember);
    std::u16string private_folder();

    qvo::T_com_ptr_0<IImageSource> pool_;
    qvo::T_com_ptr_0<IImageSource_SavePatternBits> patterns_;
    std::map<const pkgzip::Part*, std::uint32_t> imported_;
    std::map<std::uint32_t, pkgzip::Part*> exported_;
    std::u16string prefix_;
    std::u16string folder_; // private folder of the temporary files, made on first use
};

using ImagesRef = qvo::smart_pointer<AImages>;

// A new service (one reference) whose parts are named prefix + identifier + extension.
ImagesRef create_images(std::u16string prefix);

inline constexpr std::u16string_view k_image_relationship =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

} // namespace dgxio
