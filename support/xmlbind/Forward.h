// Forward declarations of the binding's types.
#pragma once

#include <cstdint>

namespace xmlbind {
class Stream;
struct st_value;
struct parse_limits;
}

namespace xmlbind::impl {
class A_auto;
class A_auto_scope;
class IMP_scope_base;
class IOSCOPE;
class STSCOPE;
class CTSCOPE;
struct IOCONTEXT;
class A_node;
class A_attribute;
class A_attributes;
struct qname;
class A_ST_base;
class IMP_ST_base;
class A_ST_blind_factory;
class A_CT_base;
struct A_CT_info;
struct ct_desc;
class A_IO_handler;
class IMP_io_base;
class A_IO_blind_factory;
class A_CT_blind_factory;
class A_catcher;
}
