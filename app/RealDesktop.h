// The desktop the program's windows are given: precise timers, message boxes, the screens,
// links, the settings file and the desktop's quiet time.
#pragma once

#include <string>
#include <utility>

#include "DesktopQuietTime.h"
#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "QtClock.h"
#include "ScreenGeometry.h"
#include "UiContext.h"
#include "UrlOpener.h"

struct CRealDesktop {
    // The settings at `iniFile`: the user's own unless told another (the benchmarks).
    explicit CRealDesktop(std::string iniFile = SettingsFilePath())
        : settings(std::move(iniFile)) {}
    CRealDesktop(const CRealDesktop&) = delete;
    CRealDesktop& operator=(const CRealDesktop&) = delete;

    CQtClock clock;
    CMessageBoxPresenter messages;
    CDesktopScreens screens;
    CDesktopUrlOpener urls;
    CProfileStore settings;
    CDesktopQuietTime quiet;
    CUiContext context{clock, messages, screens, urls, settings, quiet};
};
