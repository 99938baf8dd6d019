// The bodies of the instruments' menu commands, one routine per event of
// the windows' menus, for the windows' forwarders. Each takes the clicked
// item or the opening popup (the Sender) and tells the window and the
// command apart by comparing it with the items at fixed positions
// (menucore.h); the routines live in hndlmenu, hndlmnu2, hormenu, trigmenu,
// cursmenu and refmenu.
#pragma once

#include "menus/cursmenu.h"
#include "menus/hndlmenu.h"
#include "menus/hndlmnu2.h"
#include "menus/hormenu.h"
#include "menus/refmenu.h"
#include "menus/trigmenu.h"
