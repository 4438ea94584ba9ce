// The program's icon (window and tray) with every size of the artwork, each decoded on first use.
#pragma once

#include <QIcon>

// Offers the sizes a window or a tray asks for (16 to 64 px); a larger request is served from
// the 128 or 256 px image. Nothing is decoded until a size is drawn, so the large images cost
// nothing unless something shows them.
QIcon ProgramIcon();
