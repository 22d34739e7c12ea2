// Forward declarations of the dialogs library's classes.
#pragma once

struct IQVAttrSupport2;
class CAttributeSupport;
class CLocaleInfo;
class CColorBase;
class CColorWnd;
class CColorLum;
class CStandardColorPage;
class CCustomColorPage;
