// The drawing io scope of one package part and the collector that owns every item made in it.
// Items are never deleted one by one: they die together with their scope's collector, so they
// point at each other with plain pointers.
#pragma once

#include "shared/dgxio/Forward.h"

#include "libs/qvo/core/Deleter.h"
#include "libs/qvo/core/RefCount.h"
#include "libs/qvo/core/TPtr.h"

#include <map>

namespace dgxio {

namespace color {
using ManagerRef = qvo::smart_pointer<Manager>;
}

// The base of every collected item.
class AAuto {
public:
    virtual ~AAuto();
};

class ACollector {
public:
    // Registers an item; a second registration of the same item is ignored.
    virtual void collect(AAuto* item) = 0;

protected:
    ~ACollector() = default;
};

class BCollector : public qvo::I_ref_count, public ACollector {};

// Destroys its items in ascending order of address, each through its own destructor.
class CCollector : public BCollector {
public:
    CCollector() = default;
    CCollector(const CCollector&) = delete;
    CCollector& operator=(const CCollector&) = delete;
    ~CCollector() override;
    void collect(AAuto* item) override;
    std::size_t size() const { return entries_.size(); }

private:
    std::map<AAuto*, qvo::deleter_base*> entries_;
};

class AScope {
public:
    virtual ACollector* collector() const = 0;      // null when the scope has none
    virtual AImages* images() const = 0;            // no reference added
    virtual xmlbind::impl::IOSCOPE* ioscope() const = 0;
    virtual pkgzip::Part* part() const = 0;         // may be null
    virtual void color_manager(color::ManagerRef& out) const = 0;
    virtual AFactory* factory() const = 0;
    virtual qvo::I_ref_count* collector_object() const = 0; // no reference added

protected:
    ~AScope() = default;
};

class BScope : public qvo::I_ref_count, public AScope {
public:
    virtual void set_part(pkgzip::Part* part) = 0;
    virtual void collect(AAuto* item) = 0;
    // A scope derived from this one, with no reference yet.
    virtual BScope* clone(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io) = 0;
};

using ScopeRef = qvo::smart_pointer<BScope>;
using ImagesRef = qvo::smart_pointer<AImages>;

class CScope : public BScope {
public:
    CScope(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io, ImagesRef images);
    // Derived: own collector, the source's images, colour manager and factory; the io scope of
    // the source when `io` is null; never the source's part.
    CScope(const AScope& source, pkgzip::Part* part, xmlbind::impl::IOSCOPE* io);
    CScope(const CScope&) = delete;
    CScope& operator=(const CScope&) = delete;
    ~CScope() override;

    ACollector* collector() const override;
    AImages* images() const override;
    xmlbind::impl::IOSCOPE* ioscope() const override { return io_; }
    pkgzip::Part* part() const override { return part_; }
    void color_manager(color::ManagerRef& out) const override;
    AFactory* factory() const override { return factory_; }
    qvo::I_ref_count* collector_object() const override { return collector_.get(); }

    void set_part(pkgzip::Part* part) override { part_ = part; }
    void collect(AAuto* item) override;
    BScope* clone(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io) override;

private:
    qvo::smart_pointer<CCollector> collector_;
    ImagesRef images_;
    color::ManagerRef manager_;
    AFactory* factory_ = nullptr;
    xmlbind::impl::IOSCOPE* io_ = nullptr;
    pkgzip::Part* part_ = nullptr;
};

// A new scope with its own collector and colour manager, the program's factory and the given
// images (the scope keeps its own reference); returned with one reference.
ScopeRef create_scope(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io, ImagesRef images);
// A scope derived from `source` (see CScope), returned with one reference.
ScopeRef clone_scope(const AScope& source, pkgzip::Part* part, xmlbind::impl::IOSCOPE* io);

// An item made in a scope: it registers with the scope's collector before the derived
// constructor runs.
class AItem : public AAuto {
public:
    explicit AItem(AScope* scope);
    AScope* scope() const { return scope_; }

private:
    AScope* scope_;
};

} // namespace dgxio
