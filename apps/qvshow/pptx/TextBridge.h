// Slide text between DrawingML text bodies and the document's text: paragraphs, line breaks,
// character runs (face, size, bold, italic, underline, colour) and paragraph depth.
#pragma once

#include <string>

class CPDoc;
class CPText;
namespace msox::ooxml::dml::_2006::main {
class C_CT_TextBody;
}

namespace msoxie {

// Paragraphs end with '\r' (none after the last), a line break is character 11.
std::u16string PlainText(const msox::ooxml::dml::_2006::main::C_CT_TextBody* body);
// Replaces the text's content with the body's; a null body leaves it alone.
void ReadTextBody(CPDoc* doc, const msox::ooxml::dml::_2006::main::C_CT_TextBody* body, CPText& text);
// Fills an empty body (bodyPr, lstStyle, at least one paragraph) from the text.
void WriteTextBody(CPDoc* doc, const CPText& text, msox::ooxml::dml::_2006::main::C_CT_TextBody* body);

} // namespace msoxie
