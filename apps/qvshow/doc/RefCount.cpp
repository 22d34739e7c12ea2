#include "apps/qvshow/doc/RefCount.h"

CPRefCount::~CPRefCount() = default;
