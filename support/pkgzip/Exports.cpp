/*
 * One macro body, expanded in each of the four package namespaces, gives the functions declared
 * there their definitions, so calls to them link and get null or no effect.
 */
#include "support/pkgzip/Exports.h"

// Parameter types must match the header's macro: a changed one would define an overload and leave
// the declared function without a body.
#define QV_PKGZIP_NULL_EXPORTS                                                                             \
    xmlbind::impl::A_ST_blind_factory* st_blind_factory(xmlbind::impl::STSCOPE*) { return nullptr; }        \
    xmlbind::impl::A_CT_blind_factory* ct_blind_factory() { return nullptr; }                               \
    xmlbind::impl::A_IO_blind_factory* io_blind_factory() { return nullptr; }                               \
    void fill(xmlbind::impl::A_catcher*) {}

namespace pkgzip::ooxml::package::_2006::content_types {
QV_PKGZIP_NULL_EXPORTS
}
namespace pkgzip::ooxml::package::_2006::metadata::core_properties {
QV_PKGZIP_NULL_EXPORTS
}
namespace pkgzip::ooxml::package::_2006::digital_signature {
QV_PKGZIP_NULL_EXPORTS
}
namespace pkgzip::ooxml::package::_2006::rel {
QV_PKGZIP_NULL_EXPORTS
}
