#include "apps/qvwrite/view/TextRtf.h"

#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

void AppendEscaped(std::string& out, char16_t c)
{
    if (c == u'\\' || c == u'{' || c == u'}') {
        out += '\\';
        out += char(c);
    } else if (c >= 32 && c < 128) {
        out += char(c);
    } else {
        // Signed 16-bit value, then the fallback character for readers without Unicode.
        out += "\\u" + std::to_string(int(static_cast<short>(c))) + "?";
    }
}

std::string FaceOf(const GFontStyle& f)
{
    std::string face;
    for (const char16_t* p = f.GetFaceName(); p && *p; ++p)
        AppendEscaped(face, *p);
    return face.empty() ? std::string("Arial") : face;
}

} // namespace

std::string TextBodyToRtf(CTextBody& body, int start, int end)
{
    const int last = body.GetTextLength() - 3;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last + 1);
    if (start >= end)
        return {};
    std::vector<std::string> faces;
    std::vector<COLORREF> colours;
    std::string text;
    int run = -1;
    for (int p = start; p < end; ++p) {
        const int r = body.FindCharRunAt(p);
        if (r != run) {
            run = r;
            const GFontStyle& f = body.GetRunFontStyle(r);
            const std::string face = FaceOf(f);
            auto fi = std::find(faces.begin(), faces.end(), face);
            if (fi == faces.end())
                fi = faces.insert(faces.end(), face);
            const COLORREF ink = f.m_crColor == GFontStyle::AutoColour || f.m_crColor == COLORREF(-1) ? 0 : f.m_crColor;
            auto ci = std::find(colours.begin(), colours.end(), ink);
            if (ci == colours.end())
                ci = colours.insert(colours.end(), ink);
            // Sizes are 0.1 mm; RTF counts half points.
            const int halfPoints = f.m_nSize > 0 ? std::max(1, int(f.m_nSize * 144L / 254)) : 24;
            const WORD e = f.m_wEffects;
            text += "\\plain\\f" + std::to_string(fi - faces.begin()) + "\\fs" + std::to_string(halfPoints) + "\\cf" +
                    std::to_string(ci - colours.begin() + 1);
            if (e & GFontStyle::Bold)
                text += "\\b";
            if (e & GFontStyle::Italic)
                text += "\\i";
            if (e & GFontStyle::Underline)
                text += "\\ul";
            if (e & GFontStyle::StrikeOut)
                text += "\\strike";
            if (e & GFontStyle::Superscript)
                text += "\\super";
            if (e & GFontStyle::Subscript)
                text += "\\sub";
            text += ' ';
        }
        switch (const char16_t c = body.text[p]) {
        case 13:
            text += "\\par\n";
            break;
        case 10:
            text += "\\line ";
            break;
        case 9:
            text += "\\tab ";
            break;
        case 12:
            text += "\\page ";
            break;
        case 8:
            text += "\\sect ";
            break;
        case 1:
        case 0:
            break;
        default:
            AppendEscaped(text, c);
            break;
        }
    }
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (size_t i = 0; i < faces.size(); ++i)
        out += "{\\f" + std::to_string(i) + "\\fnil " + faces[i] + ";}";
    out += "}\n{\\colortbl;";
    for (COLORREF c : colours)
        out += "\\red" + std::to_string(c & 0xFF) + "\\green" + std::to_string((c >> 8) & 0xFF) + "\\blue" +
               std::to_string((c >> 16) & 0xFF) + ";";
    out += "}\n\\pard " + text + "}";
    return out;
}
