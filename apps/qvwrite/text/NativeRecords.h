// The text body and frame records of the native document file (current form), read with
// every count checked against the bytes left and every index against its table: damage throws
// CArchiveException::badIndex (or endOfFile for a short read) and leaves the body unusable
// only for the caller that then drops it.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#include <string>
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
// Throws badIndex unless count * size fits in what is left and is there to read (and count is
// not negative).
void CheckCount(CArchive& ar, INT count, ULONGLONG size);
[[noreturn]] void Damaged(CArchive& ar);

void WriteBody(CArchive& ar, CTextBody& body);
// Replaces the body's tables; the anchored frames read are appended with their links.
void ReadBody(CArchive& ar, CTextBody& body, std::vector<std::pair<CFrame*, FrameLinks>>& anchored);
// The form of versions 281..287: one byte a character in the code page of its run's font, no
// kind word, the fields' older records. ansi: the body's AnsiTextByRuns, taken before the
// document's style tables are written (it may add font styles).
void WriteBody281(CArchive& ar, CTextBody& body, const std::string& ansi);
void ReadBody281(CArchive& ar, CTextBody& body, std::vector<std::pair<CFrame*, FrameLinks>>& anchored);
// The text as one byte a character by code-page runs, with the runs' character sets brought in
// line (a character no installed code page holds becomes "?").
std::string AnsiTextByRuns(CTextBody& body);
// text takes the bytes, each converted with the code page of its run's font character set.
void TextFromAnsiRuns(CTextBody& body, const std::string& bytes);

// A document read starts afresh: no link table for the frames that share one.
void ResetSharedLinkTable();

// list: the frame list the frame belongs to (its anchor body's or the document's page frames).
void WriteFrame(CArchive& ar, const CFrame& frame, const CWDocument& doc, const std::vector<CFrame*>& list);
FrameLinks ReadFrame(CArchive& ar, CFrame& frame);

} // namespace wnative
