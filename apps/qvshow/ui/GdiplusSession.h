// GDI+ started once for the process on first use (the slide view starts it) and shut down by the
// application at exit.
#pragma once

namespace qvshow {

// Starts GDI+ unless it runs; the token is kept for StopGdiplus.
void StartGdiplus();
// Shuts GDI+ down when it was started here; nothing otherwise.
void StopGdiplus();
bool GdiplusStarted();

} // namespace qvshow
