#pragma once

#include "app/AppDelegate.h"

// The program's life from main() on: the process-wide settings, the application, the delegate's launch and the event
// loop; returns the exit code. The status item comes from the factory (the system tray's unless told otherwise).
int runProgram(int argc, char* argv[], AppDelegate::StatusItemFactory makeStatusItem = SystemTrayStatusItem::create);
