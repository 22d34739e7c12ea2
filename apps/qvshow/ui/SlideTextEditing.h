// The activation site through which slide views edit object text in place: typing on a
// selected object, a double-click on its body, or an edit request opens the view's editor over
// the object and hands it the message that started it.
#pragma once

class CPSlideView;
class CPSlideObject;
struct tagMSG;

namespace qvshow::ui {

// Registers the site with every slide view (the program does it once at start).
void InstallSlideTextEditing();
// The site itself: 0 when the object's text is now edited in `view`, -1 when the object is not
// one whose text this site edits (pictures, embedded objects, lines) or the editor refused it.
int ActivateSlideText(CPSlideView& view, CPSlideObject* object, const tagMSG* msg, int mode);

} // namespace qvshow::ui
