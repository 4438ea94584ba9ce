// A second reference for bench/cost: what a plain Qt 6 program with a window like Tavolix's (two
// tabs, three group boxes, a slider, a spin box, two check boxes, a combo box, flat icon
// buttons, links), a tray menu and a popup costs, written the obvious way with stock widgets.
// Return presses Start, which hides the window to the tray as Tavolix does.
#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The page and everything on it are made without a parent: each layout hands its widgets to the
// widget it is installed on, and the caller must give the page itself an owner, as addTab does in
// main. `start` is an out parameter because main connects the button once the window exists.
QWidget* SettingsPage(QPushButton*& start) {
    auto* page = new QWidget;
    auto* interval = new QGroupBox("Interval");
    auto* grid = new QGridLayout(interval);
    grid->addWidget(new QLabel("10 sec"), 0, 0);
    grid->addWidget(new QLabel("60 min"), 0, 2, Qt::AlignRight);
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setRange(10, 3600);
    grid->addWidget(slider, 1, 0, 1, 3);
    auto* seconds = new QSpinBox;
    seconds->setRange(10, 3600);
    seconds->setSuffix(" sec.");
    // The two connections form a loop that ends by itself, since setValue emits valueChanged only
    // on a real change: dragging the slider to 600 sets the spin box to 600, which sets the slider
    // to 600 again, and nothing more is emitted. Both ranges must stay equal, or the narrower one
    // would clamp the value and push it back to the other control.
    QObject::connect(slider, &QSlider::valueChanged, seconds, &QSpinBox::setValue);
    QObject::connect(seconds, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    grid->addWidget(seconds, 2, 0);
    grid->addWidget(new QLabel("Current interval :  0:00:10"), 3, 0, 1, 2);
    start = new QPushButton(page->style()->standardIcon(QStyle::SP_MediaPlay), "Start");
    start->setFlat(true);
    // A default button answers Return only inside a QDialog, which is why main's window is one and
    // not a plain QWidget.
    start->setDefault(true);
    grid->addWidget(start, 3, 2);

    auto* startup = new QGroupBox("Start-up");
    auto* boxes = new QVBoxLayout(startup);
    boxes->addWidget(new QCheckBox("Start Tavolix when I log in"));
    boxes->addWidget(new QCheckBox("Start showing entries when Tavolix starts"));

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(interval);
    layout->addWidget(startup);
    return page;
}

QWidget* AboutPage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* logo = new QLabel;
    logo->setPixmap(page->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48));
    layout->addWidget(logo);
    layout->addWidget(new QLabel("<b>Tavolix v1.0</b>"));
    layout->addWidget(new QLabel("Copyright (C) The Tavolix developers"));
    for (const char* link : {"<a href=\"https://example.org/tavolix\">Homepage</a>",
                             "<a href=\"mailto:tavolix@example.org\">Write to us</a>"}) {
        auto* label = new QLabel(link);
        // The label opens the address itself through the desktop; without this it would only emit
        // linkActivated, which nothing here is connected to.
        label->setOpenExternalLinks(true);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        layout->addWidget(label);
    }
    // Takes up the spare height, so the labels stay together at the top of the page.
    layout->addStretch();
    return page;
}

QGroupBox* PackageBox() {
    auto* box = new QGroupBox("Package");
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel("Selected file :"));
    auto* files = new QComboBox;
    files->addItem("sample.tvx");
    // Stretch 1 gives the combo box the spare width; the label and the button have stretch 0.
    row->addWidget(files, 1);
    auto* rescan = new QPushButton(box->style()->standardIcon(QStyle::SP_BrowserReload), "Rescan");
    rescan->setFlat(true);
    row->addWidget(rescan);
    return box;
}

// The entry's popup: made at start as Tavolix makes its own, shown only when an entry is due.
QWidget* Popup() {
    // With no parent the popup is a window of its own and no other widget deletes it, so main has
    // to.
    auto* popup = new QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    auto* layout = new QVBoxLayout(popup);
    auto* caption = new QLabel("Caption");
    // A changed copy of the label's own font keeps the family and size and alters the weight
    // alone.
    QFont bold = caption->font();
    bold.setBold(true);
    caption->setFont(bold);
    layout->addWidget(caption);
    layout->addWidget(new QLabel("The entry's lines"));
    return popup;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QDialog window;
    window.setWindowTitle("plain window");
    QPushButton* start = nullptr;
    auto* tabs = new QTabWidget;
    // `start` is null until this call has run SettingsPage, so the connection to its clicked
    // signal has to come later.
    tabs->addTab(SettingsPage(start), window.style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                 "Settings");
    tabs->addTab(AboutPage(), window.style()->standardIcon(QStyle::SP_MessageBoxInformation),
                 "About...");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(tabs);
    layout->addWidget(PackageBox());
    QWidget* popup = Popup();

    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x30, 0x70, 0xc0));
    QSystemTrayIcon icon{QIcon(pixmap)};
    QMenu menu;
    // With `window` as the context object, the connection ends when the window does, so the
    // lambda's reference cannot dangle. The same entry brings the window back after Start has
    // hidden it.
    QObject::connect(menu.addAction("Hide/Show"), &QAction::triggered, &window,
                     [&window] { window.setVisible(!window.isVisible()); });
    menu.addAction("Reset");
    menu.addSeparator();
    menu.addAction("Pause for 1 hour");
    menu.addAction("Pause until tomorrow");
    menu.addSeparator();
    QObject::connect(menu.addAction("Quit"), &QAction::triggered, &app, &QApplication::quit);
    // The tray icon does not take ownership of the menu, which therefore lives on main's stack
    // until the event loop has ended.
    icon.setContextMenu(&menu);
    icon.setToolTip("plain window");
    icon.show();

    QObject::connect(start, &QPushButton::clicked, &window, &QDialog::hide);
    window.show();
    const int code = QApplication::exec();
    // Has to happen before main returns: `app` is destroyed there, and no widget may outlive the
    // QApplication.
    delete popup;
    return code;
}
