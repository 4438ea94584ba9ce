// Keyboard and screen-reader access for a static control that acts as a link.
#pragma once

#include <string>

#include "Wnd.h"

// Lets the control take the focus by Tab and by click (statics never do otherwise) and gives
// it the name and description a screen reader announces.
void MakeKeyboardLink(CWnd& wnd, const std::string& name, const std::string& description);
