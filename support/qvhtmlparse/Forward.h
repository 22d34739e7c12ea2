#pragma once

// The macro framework has a CQVParser of its own; this library's classes live in an inline
// namespace so that the two never meet in the dynamic linker, while the code names them plainly.
inline namespace qvhtmlparse {
class CQVParser;
class CQVHTMLNode;
class CQVHTMLStyle;
class CQVHTMLHelper;
struct QVParserContext;
} // namespace qvhtmlparse
