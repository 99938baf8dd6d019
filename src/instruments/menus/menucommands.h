// The bodies of the instruments' menu commands, one routine per event of
// the windows' menus, for the windows' forwarders. Each takes the clicked
// item or the opening popup (the Sender) and tells the window and the
// command apart by comparing it with the items at fixed positions
// (menucore.h); the routines live in hndlmenu, hndlmnu2, hormenu, trigmenu,
// cursmenu and refmenu.
#pragma once

#include "instruments/menus/cursmenu.h"
#include "instruments/menus/hndlmenu.h"
#include "instruments/menus/hndlmnu2.h"
#include "instruments/menus/hormenu.h"
#include "instruments/menus/refmenu.h"
#include "instruments/menus/trigmenu.h"
