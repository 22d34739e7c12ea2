/*
 * Ties the lifetime of drawing items to a reference-counted scope. An item's base constructor
 * registers it with the scope's collector, and the collector destroys what it holds when its last
 * reference goes. A derived scope starts an empty collector but shares the source's images, colour
 * manager and factory.
 */
#include "shared/dgxio/core/Scope.h"

#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"

#include <new>

namespace dgxio {

AAuto::~AAuto() = default;

CCollector::~CCollector()
{
    for (auto& [item, deleter] : entries_) {
        deleter->dispose();
        deleter->destroy();
    }
}

void CCollector::collect(AAuto* item)
{
    // The test comes before the allocation, so a repeated item gets no second deleter and is
    // destroyed once.
    if (!item || entries_.contains(item))
        return;
    auto* deleter = new qvo::deleter_impl<AAuto>(item);
    entries_.emplace(item, deleter);
}

namespace {
qvo::smart_pointer<CCollector> new_collector()
{
    // A failed allocation leaves the collector null, which both CScope::collect and the AItem
    // constructor check for.
    return qvo::smart_pointer<CCollector>(new (std::nothrow) qvo::FINAL_ref_count<CCollector>());
}
} // namespace

CScope::CScope(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io, ImagesRef images)
    : collector_(new_collector()), images_(std::move(images)), manager_(color::create_manager()),
      factory_(&program_factory()), io_(io), part_(part)
{
}

CScope::CScope(const AScope& source, pkgzip::Part* part, xmlbind::impl::IOSCOPE* io)
    : collector_(new_collector()), images_(source.images()), factory_(source.factory()),
      io_(io ? io : source.ioscope()), part_(part)
{
    source.color_manager(manager_);
}

// Members are destroyed in reverse order of declaration, so the collector goes last. Item
// destructors must not use the scope's manager or images.
CScope::~CScope() = default;

ACollector* CScope::collector() const
{
    return collector_.get();
}

AImages* CScope::images() const
{
    return images_.get();
}

void CScope::color_manager(color::ManagerRef& out) const
{
    out = manager_;
}

void CScope::collect(AAuto* item)
{
    if (collector_)
        collector_->collect(item);
}

BScope* CScope::clone(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io)
{
    return new (std::nothrow) qvo::FINAL_ref_count<CScope>(static_cast<const AScope&>(*this), part, io);
}

ScopeRef create_scope(pkgzip::Part* part, xmlbind::impl::IOSCOPE* io, ImagesRef images)
{
    return ScopeRef(new (std::nothrow) qvo::FINAL_ref_count<CScope>(part, io, std::move(images)));
}

ScopeRef clone_scope(const AScope& source, pkgzip::Part* part, xmlbind::impl::IOSCOPE* io)
{
    return ScopeRef(new (std::nothrow) qvo::FINAL_ref_count<CScope>(source, part, io));
}

AItem::AItem(AScope* scope) : scope_(scope)
{
    if (scope_)
        if (ACollector* c = scope_->collector())
            c->collect(this);
}

} // namespace dgxio
