// Test fixture of the interval page: the page on a shown host window, packages made per test.
#pragma once

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "IntervalPage.h"
#include "PackageFixtures.h"
#include "Resource.h"
#include "SettingsPath.h"
#include "StreamFixtures.h"
#include "Templates.h"

class IntervalPageFixture : public GuiFixture {
protected:
    void SetUp() override {
        RegisterTavolixTemplates();
        std::filesystem::remove(SettingsFilePath());
        // Taskbar at the bottom: the popup rises from y 770.
        metrics.Values().workArea = RECT{0, 0, 1280, 770};
        metrics.Values().screenSize = SIZE{1280, 800};
        folder = TestFolder();
        ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "Host",
                                  WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 240), nullptr,
                                  0));
        // The page's keys depend on which control has the focus, and only an active window has one.
        host.SetForegroundWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.GetQWidget()));
        page = std::make_unique<CIntervalPage>();
        ASSERT_TRUE(page->Create(IDD_INTERVAL_PAGE, &host));
        ASSERT_TRUE(page->IsWindowVisible());
    }
    void TearDown() override { page.reset(); }

    // A package of `count` entries "E0", "E1", ... (with another prefix: "F0", ...).
    std::string Package(const std::string& name, int count, const std::string& prefix = "E") {
        std::vector<CObjData> entries;
        for (int i = 0; i < count; ++i) {
            const std::string caption = prefix + std::to_string(i);
            entries.push_back(MakeEntry(caption, {"line of " + caption}));
        }
        const std::filesystem::path path = folder / name;
        WritePackage(path, MakeStream(MakeHeader(), entries));
        return path.string();
    }

    // The number as if typed into the box while it shows another one: every value follows it,
    // also when the box held the number already (after a Start refused, or a slider key).
    void EnterInterval(int seconds) {
        Item(IDC_INTERVAL_EDIT).SetWindowText(seconds == 50 ? "51" : "50");
        Item(IDC_INTERVAL_EDIT).SetWindowText(std::to_string(seconds).c_str());
        ASSERT_EQ(page->m_nInterval, seconds);
        ASSERT_EQ(SliderPos(), seconds);
    }

    CWnd& Item(int id) { return *page->GetDlgItem(id); }
    QWidget* Widget(int id) { return Item(id).GetQWidget(); }
    std::string Text(int id) { return Item(id).GetWindowText(); }
    int SliderPos() { return static_cast<int>(Item(IDC_INTERVAL_SLIDER).SendMessage(TBM_GETPOS)); }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const CMessageBoxRecorder::Box& box : messageBoxes.boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }

    std::filesystem::path folder;
    CWnd host;
    std::unique_ptr<CIntervalPage> page;
};
