// Forward declarations of the multimedia stand-in.
#pragma once

struct HDRAWDIB__;
typedef HDRAWDIB__* HDRAWDIB;
