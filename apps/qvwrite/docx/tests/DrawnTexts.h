// The texts a page of a document draws, read from the records of a metafile the page is drawn
// into: for tests that check what a page shows where pixels are not the point.
#pragma once

#include "apps/qvwrite/document/WDocument.h"

#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace docxtest {

struct DrawnText {
    std::string text;    // the characters below 128; others as '?'
    int x = 0, y = 0;    // the reference point, in the record's logical units
    int fontHeight = 0;  // the selected font's height as created (its absolute value), 0 unknown
    int orgX = 0, orgY = 0; // the window origin in force (saved and restored with the DC)
};

// The text records of a metafile's bytes, in drawing order.
inline std::vector<DrawnText> TextRecords(const std::vector<BYTE>& bytes)
{
    auto u32 = [&](size_t at) {
        return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
    };
    std::vector<DrawnText> out;
    std::map<DWORD, int> fonts; // object index -> height
    int selected = 0;
    std::vector<std::pair<int, int>> origins{{0, 0}}; // the DC's saved states' origins, the current last
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const DWORD type = u32(at), size = u32(at + 4);
        if (size < 8 || size > bytes.size() - at)
            break;
        if (type == EMR_EXTCREATEFONTINDIRECTW && size >= 16)
            fonts[u32(at + 8)] = std::abs(int(u32(at + 12)));
        else if (type == EMR_SETWINDOWORGEX && size >= 16)
            origins.back() = {int(u32(at + 8)), int(u32(at + 12))};
        else if (type == EMR_SAVEDC)
            origins.push_back(origins.back());
        else if (type == EMR_RESTOREDC && size >= 12) {
            // Relative (negative) levels count back from the current state.
            const int level = int(u32(at + 8));
            const int keep = level < 0 ? int(origins.size()) + level : level;
            if (keep >= 1 && keep < int(origins.size()))
                origins.resize(size_t(keep));
        } else if (type == EMR_SELECTOBJECT && size >= 12) {
            if (auto it = fonts.find(u32(at + 8)); it != fonts.end())
                selected = it->second;
        } else if (type == EMR_EXTTEXTOUTW && size >= 76) {
            const DWORD chars = u32(at + 44), offset = u32(at + 48);
            DrawnText t;
            for (DWORD i = 0; i < chars && offset + 2 * i + 1 < size; ++i) {
                const unsigned c = bytes[at + offset + 2 * i] | unsigned(bytes[at + offset + 2 * i + 1]) << 8;
                t.text += c < 128 ? char(c) : '?';
            }
            t.x = int(u32(at + 36));
            t.y = int(u32(at + 40));
            t.fontHeight = selected;
            t.orgX = origins.back().first;
            t.orgY = origins.back().second;
            out.push_back(t);
        }
        at += size;
    }
    return out;
}

// The colours (0x00BBGGRR) of the drawn pens a metafile's bytes create, in creation order; null
// pens are left out.
inline std::vector<DWORD> PenRecords(const std::vector<BYTE>& bytes)
{
    auto u32 = [&](size_t at) {
        return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 | DWORD(bytes[at + 3]) << 24;
    };
    std::vector<DWORD> out;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const DWORD type = u32(at), size = u32(at + 4);
        if (size < 8 || size > bytes.size() - at)
            break;
        if (type == EMR_CREATEPEN && size >= 28 && (u32(at + 12) & PS_STYLE_MASK) != PS_NULL)
            out.push_back(u32(at + 24));
        else if (type == EMR_EXTCREATEPEN && size >= 44 && (u32(at + 28) & PS_STYLE_MASK) != PS_NULL &&
                 u32(at + 36) != BS_NULL)
            out.push_back(u32(at + 40));
        at += size;
    }
    return out;
}

// The metafile bytes of page (from 0) of the document, its layout brought up to date first.
inline std::vector<BYTE> PageRecords(CWDocument& doc, int page)
{
    doc.LayoutAllBodies();
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (!dc)
        return {};
    doc.DrawPage(dc, page);
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    std::vector<BYTE> bytes(picture ? GetEnhMetaFileBits(picture, 0, nullptr) : 0);
    if (picture) {
        GetEnhMetaFileBits(picture, UINT(bytes.size()), bytes.data());
        DeleteEnhMetaFile(picture);
    }
    return bytes;
}

// The texts page (from 0) of the document draws, its layout brought up to date first.
inline std::vector<DrawnText> PageTexts(CWDocument& doc, int page)
{
    doc.LayoutAllBodies();
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    if (!dc)
        return {};
    doc.DrawPage(dc, page);
    HENHMETAFILE picture = CloseEnhMetaFile(dc);
    std::vector<BYTE> bytes(picture ? GetEnhMetaFileBits(picture, 0, nullptr) : 0);
    if (picture) {
        GetEnhMetaFileBits(picture, UINT(bytes.size()), bytes.data());
        DeleteEnhMetaFile(picture);
    }
    return TextRecords(bytes);
}

// The texts alone, each followed by a space.
inline std::string JoinedTexts(const std::vector<DrawnText>& texts)
{
    std::string out;
    for (const DrawnText& t : texts)
        out += t.text + " ";
    return out;
}

} // namespace docxtest
