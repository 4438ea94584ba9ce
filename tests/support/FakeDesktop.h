// The desktop as tests see it: recorded message boxes and links, set screens, a private
// settings file, and the context that hands them to the window classes.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "QuietTime.h"
#include "ScreenGeometry.h"
#include "UiContext.h"
#include "UrlOpener.h"
#include "VirtualClock.h"

class CMessageRecorder : public IMessagePresenter {
public:
    struct Box {
        QWidget* parent = nullptr;
        QString text;
        Icon icon = Icon::None;
    };
    void showMessage(QWidget* parent, const QString& text, Icon icon) override {
        boxes.push_back({parent, text, icon});
    }
    std::vector<QString> texts() const {
        std::vector<QString> all;
        for (const Box& box : boxes) {
            all.push_back(box.text);
        }
        return all;
    }
    std::vector<Box> boxes;
};

// A 1024 x 768 screen with a 30-pixel panel at the bottom unless a test sets another.
class CFakeScreens : public IScreenGeometry {
public:
    ScreenArea trayScreen() const override { return area; }
    ScreenArea area{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 738)};
};

class CUrlRecorder : public IUrlOpener {
public:
    bool openUrl(const QUrl& url) override {
        if (!IsOpenableUrl(url)) {
            return false;
        }
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

// Quiet while the test says so; ending it calls the watcher as the desktop's events would.
class CFakeQuietTime : public IQuietTime {
public:
    bool isQuiet() override {
        ++questions;
        return quiet;
    }
    void watch(std::function<void()> onMayHaveEnded) override {
        watcher = std::move(onMayHaveEnded);
    }
    // Copied first: the watcher may end or replace the watch.
    void Event() {
        if (const std::function<void()> onEvent = watcher) {
            onEvent();
        }
    }
    void End() {
        quiet = false;
        Event();
    }
    bool quiet = false;
    int questions = 0;
    std::function<void()> watcher;
};

// Everything a window class is given, faked; the settings file lives in a folder of the
// test's own under the temporary folder (the test process's private one).
class CFakeDesktop {
public:
    CFakeDesktop()
        : folder(MakeFolder()),
          settings((folder / "tavolix.ini").string()),
          context{clock, messages, screens, urls, settings, quiet} {}
    ~CFakeDesktop() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    CFakeDesktop(const CFakeDesktop&) = delete;
    CFakeDesktop& operator=(const CFakeDesktop&) = delete;

    std::filesystem::path folder;
    CVirtualClock clock;
    CMessageRecorder messages;
    CFakeScreens screens;
    CUrlRecorder urls;
    CProfileStore settings;
    CFakeQuietTime quiet;
    CUiContext context;

private:
    static std::filesystem::path MakeFolder() {
        static int next = 0;
        auto path = std::filesystem::temp_directory_path() / ("desktop-" + std::to_string(++next));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }
};
