// The package namespaces' exports that the scopes call: their types are not served here (the
// package library reads and writes its own parts), so the factories give nothing and fill registers
// nothing.
#pragma once

#include "support/xmlbind/Forward.h"

#define QV_PKGZIP_NAMESPACE_EXPORTS                                                                        \
    xmlbind::impl::A_ST_blind_factory* st_blind_factory(xmlbind::impl::STSCOPE* scope);                     \
    xmlbind::impl::A_CT_blind_factory* ct_blind_factory();                                                 \
    xmlbind::impl::A_IO_blind_factory* io_blind_factory();                                                 \
    void fill(xmlbind::impl::A_catcher* catcher);

namespace pkgzip::ooxml::package::_2006::content_types {
QV_PKGZIP_NAMESPACE_EXPORTS
}
namespace pkgzip::ooxml::package::_2006::metadata::core_properties {
QV_PKGZIP_NAMESPACE_EXPORTS
}
namespace pkgzip::ooxml::package::_2006::digital_signature {
QV_PKGZIP_NAMESPACE_EXPORTS
}
namespace pkgzip::ooxml::package::_2006::rel {
QV_PKGZIP_NAMESPACE_EXPORTS
}

#undef QV_PKGZIP_NAMESPACE_EXPORTS
