// The object factories of a slide: make holders with a new drawing of the drawing server and
// the implementation their shape type calls for, and attach text, placeholders and pictures.
// The normal factory gives objects the document's default look; the import factory takes what
// a file gives and repairs each object once the file is read.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <memory>

struct IAttributeSet;
struct IDrawing;
class CPCntrItem;
class CPOleObject;
class CPSlide;
class CPSlideObject;

class CPObjectFactory {
public:
    explicit CPObjectFactory(bool importing);
    CPObjectFactory(const CPObjectFactory&) = delete;
    CPObjectFactory& operator=(const CPObjectFactory&) = delete;
    virtual ~CPObjectFactory();

    bool IsImport() const { return m_importing; }
    // (slide << 16) | (slide & bit 31) | counter. Past 65,535 the lowest counter no object of
    // the slide uses; 0 when every counter is taken.
    int NextDrawingId(int slideId, const std::function<bool(int)>& inUse);
    void SetIdCounter(int counter) { m_counter = counter; }
    int GetIdCounter() const { return m_counter; }

    // A holder with one reference for the caller; null when the drawing cannot be made.
    // placeholderKind -1: none.
    CPSlideObject* CreateSlideObject(CPSlide* slide, int shapeType, int flag, int placeholderKind);
    bool MakeTextObject(CPSlideObject* object);
    bool MakePlaceholder(CPSlideObject* object, int kind);
    bool MakePictureObject(CPSlideObject* object, LONG pictureId);
    // An embedded object on a picture frame, taking the item (null for charts and page effects:
    // a new object is made). False, with the item deleted, when the object cannot be set up.
    bool MakeOleObject(CPSlideObject* object, CPCntrItem* item);
    bool MakeChartObject(CPSlideObject* object, CPCntrItem* item);
    bool MakePageFXObject(CPSlideObject* object, CPCntrItem* item);
    // After an import: picks the implementation to show.
    bool FinishImportedObject(CPSlideObject* object);
    // A copy of `source` (drawing cloned, new id) for `target`; null on failure.
    CPSlideObject* CloneSlideObject(CPSlide* target, CPSlideObject* source);

    // The class and set-up of a drawing for a shape type; null when it cannot be made.
    IDrawing* CreateDrawing(int shapeType, int flag, IAttributeSet* parent, int id) const;

private:
    bool MakeEmbeddedObject(CPSlideObject* object, std::unique_ptr<CPOleObject> ole);

    bool m_importing;
    int m_counter = 0;
    IAttributeSet* m_shapeDefaults = nullptr;
    IAttributeSet* m_textDefaults = nullptr;
};
