// Forward declarations of the presentation model.
#pragma once

// Names the presentation model's types, so headers holding only pointers or references to them
// need not include their definitions.
class CPDoc;
class CPSlide;
class CPNormalSlide;
class CPMasterSlide;
class CPNotesSlide;
class CPSelection;
class CPUndoCommand;
class CPUndoCommandData;
class CPUndoRedoContext;
class CPUpdateCommand;
class CPUpdateCommandBlock;
struct IPUndoCommandProvider;
struct IPDocObserver;
struct IPSObserver;
struct IPSSlide;
