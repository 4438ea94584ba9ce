// Test fixture of the interval page: the page shown in a dialog on the fake desktop, packages
// made per test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "IntervalPage.h"
#include "PackageFixtures.h"
#include "StreamFixtures.h"

class IntervalPageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        new QVBoxLayout(&host);
        host.resize(400, 240);
        NewPage();
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        ASSERT_TRUE(page->m_edit->isVisible());
    }
    void TearDown() override { page.reset(); }

    // A fresh page in the dialog, as the main window makes it.
    void NewPage() {
        page.reset();
        page = std::make_unique<CIntervalPage>(desktop.context, &host);
        host.layout()->addWidget(page.get());
        // At once, not when the layout's queued show comes: hidden controls take no focus.
        page->show();
    }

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
        page->m_edit->setText(seconds == 50 ? "51" : "50");
        page->m_edit->setText(QString::number(seconds));
        ASSERT_EQ(page->m_nInterval, seconds);
        ASSERT_EQ(SliderPos(), seconds);
    }

    std::string EditText() const { return page->m_edit->text().toStdString(); }
    std::string ReadOut() const { return page->m_text->text().toStdString(); }
    int SliderPos() const { return page->m_slider->value(); }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const QString& text : desktop.messages.texts()) {
            texts.push_back(text.toStdString());
        }
        return texts;
    }

    static void SendMouse(QWidget* widget, QEvent::Type type, QPoint local,
                          Qt::MouseButton button = Qt::NoButton,
                          Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(widget->mapToGlobal(local)),
                          button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // The pointer comes in, presses and releases at `at`, and leaves again.
    static void ClickWidget(QWidget* widget, QPoint at) {
        QEnterEvent enter{QPointF(at), QPointF(at), QPointF(widget->mapToGlobal(at))};
        QApplication::sendEvent(widget, &enter);
        SendMouse(widget, QEvent::MouseMove, at);
        SendMouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(widget, &leave);
    }

    CFakeDesktop desktop;
    std::filesystem::path folder;
    // The main window is a dialog: Escape on the page must not reach it.
    QDialog host;
    std::unique_ptr<CIntervalPage> page;
};
