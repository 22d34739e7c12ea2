// The custom actions the installation package calls by name. Each takes the installer session
// and returns 0: a failure shows only as a missing effect and, where said, a log line.
#pragma once

#include "platform/msi/Forward.h"
#include "platform/win/WinDef.h"

#define SETUPACTS_EXPORT extern "C" __attribute__((visibility("default")))

// Removes the template features of languages whose locale is missing, saying why.
SETUPACTS_EXPORT UINT CA_CheckLanguageSupported(MSIHANDLE hInstall);
// Installs or removes the template features by the language properties.
SETUPACTS_EXPORT UINT CA_SetTemplateFeatureStates(MSIHANDLE hInstall);
// Runs the installer's costing again.
SETUPACTS_EXPORT UINT CA_CostRefinalize(MSIHANDLE hInstall);
// Copies "Setup.xml" beside an installed "Setup.exe", or removes a stale one.
SETUPACTS_EXPORT UINT CA_HandleSetupXml(MSIHANDLE hInstall);
// Makes the XPS document printer the default of user profiles created later.
SETUPACTS_EXPORT UINT CA_UpdateDefault_Printer(MSIHANDLE hInstall);
