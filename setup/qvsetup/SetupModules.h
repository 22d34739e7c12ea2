// The custom actions the installation package calls by name. Every action returns 0 except the
// three that need the installation folder and cannot find it.
#pragma once

#include "platform/msi/Forward.h"
#include "platform/win/WinDef.h"

#define QVSETUP_EXPORT extern "C" __attribute__((visibility("default")))

QVSETUP_EXPORT UINT EnablePermanentFeatures(MSIHANDLE hInstall);
QVSETUP_EXPORT UINT SetFeatureStates(MSIHANDLE hInstall);
QVSETUP_EXPORT UINT SetDesktopShortcutPropertiies(MSIHANDLE hInstall);
QVSETUP_EXPORT UINT SetDefautlPrinterProperty(MSIHANDLE hInstall);
QVSETUP_EXPORT UINT ReSetDefaultPrinter(MSIHANDLE hInstall);
QVSETUP_EXPORT UINT SetPDFDriver();
QVSETUP_EXPORT UINT RegisterModules(MSIHANDLE hInstall);
QVSETUP_EXPORT UINT RegisterModules_Intel();
QVSETUP_EXPORT UINT UninstallPDFDriver();
QVSETUP_EXPORT UINT SetMSExtensions(MSIHANDLE hInstall);
