// The demo form: a small instrument-like window built from the framework's
// controls, for the screenshot under Xvfb. It grows with the framework (menu
// bar, bevels, grid) as those controls arrive.
#pragma once

#include "platform/forms.h"

namespace kardeno::test {

// Made hidden, owned by nothing; the caller shows and frees it. Client area
// 480 × 320: a dark-blue title strip (alTop, 32 high), a grey side panel
// (alLeft, 100 wide) with three button faces, a status strip (alBottom, 20
// high) and a black graticule with a yellow sine trace in the rest.
TForm* CreateDemoForm();

} // namespace kardeno::test
