// Puts the framework's file services (file dialogs, open-and-save options, format choice,
// associations, mail, web open and save) in place of the framework core's defaults.
#pragma once

namespace qvcore::seams {
struct Hooks;
void InstallFileServices(Hooks& hooks);
} // namespace qvcore::seams
