// The GoogleTest main of the Qt tests: one QApplication for the whole run, headless by default.
#include <gtest/gtest.h>

#include <QApplication>

namespace {

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform has no stacking order and no pointer grab; its complaints are noise.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QLatin1String("This plugin does not support"))) {
        return;
    }
    g_qtHandler(type, context, text);
}

}  // namespace

int main(int argc, char** argv) {
    g_qtHandler = qInstallMessageHandler(FilterQtMessages);
    // Test discovery runs the binary without ctest's environment, and there may be no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tavolix"));
    return RUN_ALL_TESTS();
}
