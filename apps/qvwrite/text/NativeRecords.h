// The text body and frame records of the native document file (current form), read with
// every count checked against the bytes left and every index against its table: damage throws
// CArchiveException::badIndex (or endOfFile for a short read) and leaves the body unusable
// only for the caller that then drops it.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#include <vector>

class CTextBody;
class CFrame;
class CWDocument;

namespace wnative {

// References of a frame record, resolved once every body and frame exists.
struct FrameLinks {
    INT anchor = INT(0x80000000);
    INT content = INT(0x80000000);
    INT next = INT(0x80000000);
    INT hRef = 0;
    INT vRef = 0;
};
constexpr INT NoIndex = INT(0x80000000);

// Bytes a loading archive still holds.
ULONGLONG BytesLeft(CArchive& ar);
// Throws badIndex unless count * size fits in what is left (and count is not negative).
void CheckCount(CArchive& ar, INT count, ULONGLONG size);
[[noreturn]] void Damaged(CArchive& ar);

void WriteBody(CArchive& ar, CTextBody& body);
// Replaces the body's tables; the anchored frames read are appended with their links.
void ReadBody(CArchive& ar, CTextBody& body, std::vector<std::pair<CFrame*, FrameLinks>>& anchored);

// list: the frame list the frame belongs to (its anchor body's or the document's page frames).
void WriteFrame(CArchive& ar, const CFrame& frame, const CWDocument& doc, const std::vector<CFrame*>& list);
FrameLinks ReadFrame(CArchive& ar, CFrame& frame);

} // namespace wnative
