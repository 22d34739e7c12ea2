// Writes the main job's sample document: paragraphs enough for two pages (or the number given),
// saved as a native file through the document's own save.
// Usage: qvwrite_make_sample <file.qzw> <text file> [paragraphs]; the text file receives the
// document's text, one paragraph a line.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/win/Utf.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: %s <file.qzw> <text file> [paragraphs]\n", argv[0]);
        return 2;
    }
    const int paragraphs = argc == 4 ? std::atoi(argv[3]) : 70;
    if (paragraphs < 1 || paragraphs > 1000000) {
        std::fprintf(stderr, "paragraphs: 1 to 1000000\n");
        return 2;
    }
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    std::u16string text;
    std::string lines;
    for (int i = 1; i <= paragraphs; ++i) {
        const std::string line = "Paragraph " + std::to_string(i) + " of the sample document, printed by qvwrite.";
        lines += line + "\n";
        text += qvwin::FromUtf8(line) + (i < paragraphs ? u"\r" : u"");
    }
    doc->GetMainBody()->InsertText(0, text, nullptr, FALSE);
    const BOOL saved = doc->OnSaveDocument(CString(qvwin::FromUtf8(argv[1]).c_str()));
    doc->OnCloseDocument();
    if (!saved) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << lines;
    return 0;
}
