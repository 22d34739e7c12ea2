#pragma once

class CQVParser;
class CQVHTMLNode;
class CQVHTMLStyle;
class CQVHTMLHelper;
