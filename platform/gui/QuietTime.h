// Whether the desktop wants no popup now: a full-screen window, notifications turned off.
#pragma once

#include <functional>

// Asked when an entry falls due; an entry held back waits for `watch`'s call instead of
// asking again and again.
class IQuietTime {
public:
    virtual ~IQuietTime() = default;
    virtual bool isQuiet() = 0;
    // While a function is set, it runs whenever the quiet time may have ended (ask isQuiet
    // then); an empty one ends the watch. Watching is only for a held entry: what it listens
    // to wakes the program, the plain question does not. The function may call watch itself.
    virtual void watch(std::function<void()> onMayHaveEnded) = 0;
};

// A desktop that never asks for quiet: the demos, and sessions without X11 or D-Bus.
class CNeverQuiet : public IQuietTime {
public:
    bool isQuiet() override { return false; }
    void watch(std::function<void()> /*onMayHaveEnded*/) override {}
};
