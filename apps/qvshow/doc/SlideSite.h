// What the document offers its slides (the slide site) and its observers (the subject).
#pragma once

#include "platform/win/WinDef.h"

class CPDoc;
class CPSelection;
class CPSlide;
struct IPSObserver;

struct IPDocSite {
    virtual CPDoc* GetDocument() = 0;
    virtual CPSelection* GetSelection() = 0;

protected:
    ~IPDocSite() = default;
};

struct IPSSlide : IPDocSite {
    // 1 when the site's collection became the current one.
    virtual int Activate() = 0;
    // The former index, or -1 (masters) .
    virtual int RemoveSlide(CPSlide* slide) = 0;
    virtual int InsertSlide(CPSlide* slide, int index) = 0;
    virtual int IndexOfSlide(CPSlide* slide) = 0;
    // The final index; -1 for masters (nothing moves).
    virtual int MoveSlide(CPSlide* slide, int delta) = 0;
    // The master with that number, else the first master; null without masters.
    virtual CPSlide* FindMaster(int number) = 0;
    // Applies queued update commands from `first` on; answers the index after the last.
    virtual int ApplyPendingUpdates(CPSlide* slide, int first) = 0;
    // A new normal slide of the document (not in any collection; the caller owns it).
    virtual CPSlide* CreateSlide() = 0;
    virtual bool CreateNotesSlide(CPSlide* slide, int importFlags, bool importing) = 0;

protected:
    ~IPSSlide() = default;
};

struct IPDocObserver {
    virtual void OnNotify(IPDocObserver* origin, UINT hint, LPARAM param) = 0;
    virtual void SetSubject(IPSObserver* subject) = 0;
    virtual int* GetCookie() = 0;

protected:
    ~IPDocObserver() = default;
};

struct IPSObserver : IPDocSite {
    virtual void RemoveObserver(IPDocObserver* observer) = 0;
    virtual void Broadcast(IPDocObserver* origin, UINT hint, LPARAM param) = 0;
    // Hint 256 first selects the slide numbered `param` in the current collection.
    virtual void Notify(IPDocObserver* origin, UINT hint, LPARAM param) = 0;

protected:
    ~IPSObserver() = default;
};
