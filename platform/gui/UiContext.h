// What the window classes are given instead of reaching for globals.
#pragma once

class IClock;
class IMessagePresenter;
class IQuietTime;
class IScreenGeometry;
class IUrlOpener;
class CProfileStore;

// Built once by the application (or a test fixture) and outlives every window given it.
struct CUiContext {
    IClock& clock;
    IMessagePresenter& messages;
    IScreenGeometry& screens;
    IUrlOpener& urls;
    CProfileStore& settings;
    IQuietTime& quiet;
};
