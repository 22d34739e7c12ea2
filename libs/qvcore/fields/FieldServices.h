// The field services behind the framework's seams: field cells and the mail-merge dialogs.
#pragma once

namespace qvcore::seams {
struct Hooks;
void InstallFieldServices(Hooks& hooks);
} // namespace qvcore::seams
