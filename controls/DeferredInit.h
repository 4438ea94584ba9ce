// The private message the self-drawn controls post to themselves to finish their set-up.
#pragma once

#include "WinMessages.h"

// Sent once the control's window exists and the queue has run, so that owners may still set
// fields in between (OnInitDialog). The button carries a cookie in lParam; the link sends 0.
inline constexpr UINT WM_DEFERRED_INIT = 0x89DE;
