// CheckTextSpelling: whether every word of a text passes the spelling check, for the cells'
// spelling marks.
#pragma once

#include <string>

class CSpeller;

// 1 when every word passes (*wrong emptied), or when no check is made: automatic spelling off or
// no dictionary for the spelling language (*wrong left as it is); 0 when a word is rejected,
// that word going to *wrong when given. A null text forgets the last word checked, empties
// *wrong and answers 1.
int CheckTextSpelling(const char16_t* text, std::u16string* wrong);
// The speller of the check: the application's; without an application one of the process's own.
CSpeller* GetTextSpeller();
