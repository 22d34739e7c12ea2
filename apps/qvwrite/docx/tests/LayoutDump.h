// A laid-out document as text, for tests that compare where the import's content ends up: the
// pages of the main text with their lines, then the text frames with theirs. Lengths are 0.1 mm;
// a line gives its top below its page's first line, its left and right edge on the page (and
// its pieces, where obstacles split it) and its text (objects as [kind] or their shown text, breaks as <page> and <section>).
#pragma once

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/GrowTable.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace docxtest {

inline std::string DumpChars(CTextBody* body, int from, int to)
{
    std::string out;
    // The body's own closing characters (13, 12, 0) are not text.
    to = std::min(to, body->GetTextLength() - 2);
    for (int pos = from; pos < to; ++pos) {
        const char16_t c = body->GetCharAt(pos);
        if (c == 13 || c == 0)
            continue;
        if (c == 12) {
            out += "<page>";
        } else if (c == 8) {
            out += "<section>";
        } else if (c == 9) {
            out += " -> ";
        } else if (c == 10) {
            out += " / ";
        } else if (c == 1) {
            GField* field = body->GetFieldAt(pos);
            if (!field) {
                out += "[?]";
            } else if (field->m_nKind == GField::Table) {
                out += "[table]";
            } else if (field->m_nKind == GField::FootNote) {
                out += "[note]";
            } else if (field->m_nKind == GField::Anchor) {
                out += "[anchor]";
            } else {
                const CString shown = field->GetString();
                const std::u16string text(shown.GetString(), size_t(shown.GetLength()));
                out += "[" + std::to_string(field->m_nKind) + ":";
                for (char16_t t : text)
                    out += t < 128 && t >= 32 ? char(t) : '?';
                out += "]";
            }
        } else if (c < 128 && c >= 32) {
            out += char(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "<U+%04X>", unsigned(c));
            out += code;
        }
    }
    return out;
}

// The lines of one chain frame of body, each "top left+width text".
inline std::string DumpFrameLines(CTextBody* body, int frame, const std::string& indent)
{
    std::string out;
    int first = 0, end = 0;
    if (!body->GetFrameLines(frame, first, end))
        return out;
    const int pageTop = body->lines[first].top;
    for (int l = first; l < end && l + 1 < body->lines.GetCount(); ++l) {
        const LineRecord& line = body->lines[l];
        RECT r{};
        body->GetLineRect(l, r);
        std::string pieces;
        if (line.segments && line.segments->GetCount() > 1)
            for (int s = 0; s < line.segments->GetCount(); ++s)
                pieces += " (" + std::to_string((*line.segments)[s].x) + "+" + std::to_string((*line.segments)[s].width) + ")";
        out += indent + std::to_string(line.top - pageTop) + " " + std::to_string(r.left) + "-" +
               std::to_string(r.right) + pieces + " " + DumpChars(body, line.start, body->lines[l + 1].start) + "\n";
    }
    return out;
}

// "page N" with its lines for the main text; then "frame" for each text frame anchored in a
// body: its page rectangle (left, top, right, bottom on its first page) and its lines.
inline std::string LayoutDump(CWDocument* doc)
{
    std::string out;
    CTextBody* main = doc->GetMainBody();
    for (int page = 0; page < main->GetChainFrameCount(); ++page)
        out += "page " + std::to_string(page + 1) + "\n" + DumpFrameLines(main, page, "  ");
    for (CFrame* frame : doc->frames) {
        if (!frame->anchorBody || !frame->contentBody || frame->contentBody->kind != CTextBody::FrameBody)
            continue;
        RECT r{};
        frame->GetPageRect(-1, r, FALSE);
        out += "frame " + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + (frame->wrapAround ? " wrapped" : "") + "\n" +
               DumpFrameLines(frame->contentBody, 0, "  ");
    }
    return out;
}

// The dump's lines that hold text (the page lines whose text contains it).
inline std::string DumpLinesWith(const std::string& dump, const std::string& text)
{
    std::string out;
    for (size_t at = 0; at < dump.size();) {
        const size_t end = std::min(dump.find('\n', at), dump.size());
        const std::string line = dump.substr(at, end - at);
        if (line.find(text) != std::string::npos)
            out += line + "\n";
        at = end + 1;
    }
    return out;
}

} // namespace docxtest
