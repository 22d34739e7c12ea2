// The spreadsheet's messaging object. The framework starts it at start-up and releases it at
// exit through its messaging calls once the program has pointed them here; the options sheet
// hands it to its Messages page.
#pragma once

class CXIPMImpl;
class IMessagingSystem;

// The program's one messaging object (not started until the framework's start-up starts it).
CXIPMImpl& CalcMessaging();
// The started messaging system; null before start-up, after release or when it failed.
IMessagingSystem* CalcMessagingSystem();
// Points the framework's messaging calls (start-up, release, push display, updates, archive) at
// CalcMessaging(). Called once, before the application starts. Messaging that fails to start is
// released and the program starts without it.
void InstallCalcMessaging();
