// Forward declarations of the word processor's main types.
#pragma once

class GFontStyle;
class GParaStyle;
class TabStops;
class GListLevel;
class GListFormat;
class ScriptFont;
class ScriptFontSwitcher;
class CWOptions;
