// Helpers of the effects library's tests: an off-screen 32-bit surface and record bytes.
#pragma once

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfcui/Dc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace pagefx_test {

// A memory DC over a top-down 32-bit DIB section; the CDC wraps it.
struct Surface {
    int w, h;
    HDC hdc = nullptr;
    HBITMAP bmp = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
    CDC dc;

    Surface(int width, int height, COLORREF fill = 0x00FFFFFF) : w(width), h(height)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        hdc = CreateCompatibleDC(nullptr);
        bmp = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
        bits = static_cast<BYTE*>(p);
        old = SelectObject(hdc, bmp);
        for (int k = 0; k < w * h; ++k) {
            bits[k * 4] = BYTE(fill >> 16);
            bits[k * 4 + 1] = BYTE(fill >> 8);
            bits[k * 4 + 2] = BYTE(fill);
        }
        dc.Attach(hdc);
    }
    ~Surface()
    {
        dc.Detach();
        SelectObject(hdc, old);
        DeleteObject(bmp);
        DeleteDC(hdc);
    }
    // As COLORREF 0x00BBGGRR.
    COLORREF at(int x, int y)
    {
        GdiFlush();
        const BYTE* p = bits + (size_t(y) * w + x) * 4;
        return RGB(p[2], p[1], p[0]);
    }
    void save(const std::string& path) { GdiSaveDCPng(hdc, path.c_str()); }
};

inline std::filesystem::path TempDir(const std::string& tag)
{
    auto dir = std::filesystem::temp_directory_path() / ("qv_pagefx_" + tag + "_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Little-endian record bytes.
struct Bytes {
    std::vector<BYTE> b;
    Bytes& i32(int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b.push_back(BYTE(uint32_t(v) >> (8 * k)));
        return *this;
    }
    Bytes& u16(uint16_t v)
    {
        b.push_back(BYTE(v));
        b.push_back(BYTE(v >> 8));
        return *this;
    }
    Bytes& raw(const void* p, size_t n)
    {
        b.insert(b.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
    int32_t at32(size_t off) const
    {
        return int32_t(uint32_t(b[off]) | uint32_t(b[off + 1]) << 8 | uint32_t(b[off + 2]) << 16 |
                       uint32_t(b[off + 3]) << 24);
    }
};

} // namespace pagefx_test
