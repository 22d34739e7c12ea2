#!/usr/bin/python3
"""Peer pictures for the image library's tests, written by ImageMagick and python3-pil.

  peer_images.py make <dir>     writes the pictures and, beside each, <name>.rgb: width and
                                height (u32 little-endian) and the RGB pixels PIL reads, top row
                                first (alpha composited over the file's background or black)
  peer_images.py check <file> <rgb> <tolerance> [<mean tolerance>]
                                exit 0 when PIL reads <file> with the size and pixels of <rgb>
                                (no channel off by more than tolerance, nor on average by more
                                than mean tolerance)
"""
import os
import struct
import subprocess
import sys

from PIL import Image

W, H = 23, 11


def source():
    im = Image.new("RGB", (W, H))
    im.putdata([((x * 11) % 256, (y * 23) % 256, ((x + y) * 7) % 256) for y in range(H) for x in range(W)])
    return im


def rgba_source():
    im = source().convert("RGBA")
    im.putdata([p[:3] + ((i * 37) % 256,) for i, p in enumerate(im.getdata())])
    return im


def expected(path, composite=False, background=None):
    im = Image.open(path)
    im.seek(0)
    if composite and ("A" in im.mode or "transparency" in im.info):
        im = im.convert("RGBA")
        bg = im.info.get("background")
        colour = (0, 0, 0, 255)
        if background:
            colour = background + (255,)
        elif isinstance(bg, tuple):
            colour = tuple(b >> 8 if max(bg) > 255 else b for b in bg[:3]) + (255,)
        elif isinstance(bg, int) and bg:
            colour = (bg, bg, bg, 255)
        base = Image.new("RGBA", im.size, colour)
        im = Image.alpha_composite(base, im)
    if im.mode in ("I;16", "I;16B", "I"):
        im = im.point(lambda v: v / 256).convert("L")
    return im.convert("RGB")


def dump(path, im):
    with open(path, "wb") as f:
        f.write(struct.pack("<II", im.size[0], im.size[1]))
        f.write(im.tobytes())


def convert(out, *args, src="src.png"):
    subprocess.run(["/usr/bin/convert", src, *args, out], check=True)


def top_down_bmp(path, im):
    """A 24-bit BMP with a negative height (rows top first), from PIL's bottom-up one."""
    im.save(path + ".tmp.bmp")
    data = bytearray(open(path + ".tmp.bmp", "rb").read())
    os.remove(path + ".tmp.bmp")
    off = struct.unpack_from("<I", data, 10)[0]
    stride = (W * 3 + 3) // 4 * 4
    rows = [data[off + i * stride: off + (i + 1) * stride] for i in range(H)]
    data[off:off + stride * H] = b"".join(reversed(rows))
    struct.pack_into("<i", data, 22, -H)
    open(path, "wb").write(bytes(data))


def make(d):
    os.chdir(d)
    src = source()
    src.save("src.png")
    rgba_source().save("rgba_src.png")
    p256 = src.quantize(200)
    p16 = src.quantize(16)
    grey = src.convert("L")
    one = src.convert("1")
    # BMP
    one.save("pil_1.bmp")
    p16.save("pil_p.bmp")
    src.save("pil_24.bmp")
    convert("BMP3:im_4.bmp", "-colors", "16")
    convert("BMP3:im_8.bmp", "-colors", "200")
    convert("BMP3:im_rle8.bmp", "-colors", "200", "-compress", "RLE")
    convert("BMP:im_32.bmp", "-alpha", "set")
    convert("BMP:im_24v5.bmp")
    top_down_bmp("topdown_24.bmp", src)
    # PCX
    one.save("pil_1.pcx")
    p256.save("pil_8.pcx")
    src.save("pil_24.pcx")
    convert("PCX:im_16.pcx", "-colors", "16")
    convert("PCX:im_24.pcx")
    # TGA
    src.save("pil_24.tga")
    src.save("pil_24rle.tga", compression="tga_rle")
    p256.save("pil_p.tga")
    grey.save("pil_l.tga")
    grey.save("pil_lrle.tga", compression="tga_rle")
    convert("TGA:im_24.tga")
    convert("TGA:im_24rle.tga", "-compress", "RLE")
    convert("TGA:im_32.tga", "-alpha", "set", src="rgba_src.png")
    # TIFF
    one.save("pil_1.tif")
    one.save("pil_1pb.tif", compression="packbits")
    grey.save("pil_8.tif")
    grey.save("pil_8pb.tif", compression="packbits")
    p256.save("pil_p.tif")
    src.save("pil_24.tif")
    src.save("pil_24pb.tif", compression="packbits")
    convert("TIFF:im_24strips.tif", "-compress", "None", "-define", "tiff:rows-per-strip=2")
    convert("TIFF:im_24planar.tif", "-compress", "None", "-interlace", "Plane")
    convert("TIFF:im_8pb.tif", "-colorspace", "gray", "-compress", "RLE")
    convert("TIFF:im_4grey.tif", "-colorspace", "gray", "-depth", "4", "-compress", "None")
    convert("TIFF:im_8miniswhite.tif", "-monochrome", "-define", "quantum:polarity=min-is-white",
            "-compress", "None")
    # GIF
    p256.save("pil.gif")
    convert("GIF:im_interlaced.gif", "-colors", "64", "-interlace", "Line")
    p16.save("pil_transparent.gif", transparency=3)
    frames = [p256, src.transpose(Image.FLIP_LEFT_RIGHT).quantize(100)]
    frames[0].save("pil_anim.gif", save_all=True, append_images=frames[1:], duration=100, loop=0)
    convert("GIF:im_local.gif", "-colors", "16")
    # JPEG
    src.save("pil.jpg", quality=90)
    grey.save("pil_grey.jpg", quality=90)
    src.save("pil_progressive.jpg", quality=90, progressive=True)
    convert("JPEG:im.jpeg", "-quality", "92")
    src.save("pil_dpi300.jpg", quality=90, dpi=(300, 300))
    src.convert("CMYK").save("pil_cmyk.jpg", quality=95)
    # PNG
    p16.save("pil_p.png")
    grey.save("pil_l.png")
    src.save("pil_rgb.png")
    rgba_source().save("pil_rgba.png")
    grey16 = Image.new("I;16", (W, H))
    grey16.putdata([v * 257 for v in grey.getdata()])
    grey16.save("pil_16grey.png")
    convert("PNG48:im_16.png", "-depth", "16")
    convert("PNG:im_interlaced.png", "-interlace", "PNG")
    convert("PNG:im_grey2.png", "-colorspace", "gray", "-depth", "2")
    convert("PNG:im_rgba_bkgd.png", "-background", "#204060", src="rgba_src.png")
    for name in sorted(os.listdir(".")):
        if name.endswith(".rgb") or name in ("src.png", "rgba_src.png"):
            continue
        # PIL does not report the background chunk of a palette PNG: it is the one asked for.
        bkgd = (0x20, 0x40, 0x60) if "bkgd" in name else None
        dump(name + ".rgb", expected(name, composite=name.endswith(".png"), background=bkgd))


def check(path, rgb, tolerance, mean_tolerance):
    data = open(rgb, "rb").read()
    w, h = struct.unpack_from("<II", data)
    im = Image.open(path).convert("RGB")
    if im.size != (w, h):
        print(f"size {im.size} != {(w, h)}")
        return 1
    got = im.tobytes()
    want = data[8:]
    diffs = [abs(a - b) for a, b in zip(got, want)]
    worst = max(diffs, default=0)
    mean = sum(diffs) / max(len(diffs), 1)
    if len(got) != len(want) or worst > tolerance or mean > mean_tolerance:
        print(f"pixels differ by up to {worst}, {mean:.2f} on average")
        return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        mean = float(sys.argv[5]) if len(sys.argv) > 5 else 255.0
        sys.exit(check(sys.argv[2], sys.argv[3], int(sys.argv[4]), mean))
