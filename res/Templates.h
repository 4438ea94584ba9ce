// The program's dialog templates and menu, registered with the window layer at start-up.
#pragma once

#include "DialogTemplate.h"

// Registers templates 102, 106, 107 and menu 132; calling it again does no harm.
void RegisterTavolixTemplates();

// The tables themselves, for tests and tools.
const DialogTemplate& MainDialogTemplate();
const DialogTemplate& IntervalPageTemplate();
const DialogTemplate& AboutPageTemplate();
const MenuTemplate& TrayMenuTemplate();
