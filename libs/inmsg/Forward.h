// Forward declarations of the messaging library's classes.
#pragma once

class WStringEx;
class WTokenValueProvider;
class WTokenReplacer;
class KeyedString;
class WTracker;
class WFeatureTracker;

namespace MRVMCX {
class CMsgFilter;
class CMsgXMLHandler;
class WMsgTracker;
} // namespace MRVMCX
