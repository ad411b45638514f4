// The e2e harness: the real program under an X server of the test's own, driven from outside by
// real X clients (xclip, xdotool, import). Everything a test starts through these classes is
// stopped when the object that started it goes away, in reverse order of starting.
#pragma once

#include "e2e/AccessibleTree.h"
#include "e2e/ChildProcess.h"
#include "e2e/DesktopPortal.h"
#include "e2e/DialogLayout.h"
#include "e2e/GnomeSession.h"
#include "e2e/Helpers.h"
#include "e2e/MapRecorder.h"
#include "e2e/Program.h"
#include "e2e/SniWatcher.h"
#include "e2e/TempHome.h"
#include "e2e/WaylandSession.h"
#include "e2e/XServer.h"
