// Forward declarations of the environment library.
#pragma once

namespace envkit {
class CCTXBase;
class CCTXProviderBase;
namespace multilang {
class CLocaleContext;
class CLegacyLocaleContext;
} // namespace multilang
namespace globals {
class CLocalesCache;
class CGlobalEnvironment;
} // namespace globals
} // namespace envkit
