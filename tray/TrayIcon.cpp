// CTrayIcon: the program's icon in the desktop's tray, its menu, hiding a window to the tray.
#include "TrayIcon.h"

#include <QAction>
#include <QByteArray>
#include <QMenu>
#include <QWidget>
#include <algorithm>

#include "Clock.h"

namespace {

// The tray's tooltip buffer, its terminating zero included.
constexpr qsizetype kTipBufSize = 64;

// What the tray shows of `text`: up to its first zero, at most kTipBufSize - 1 bytes of UTF-8,
// cut before a character that would not fit whole (half a character shows as garbage).
QString TipText(const QString& text) {
    const QByteArray utf8 = text.left(text.indexOf(QChar(0))).toUtf8();
    qsizetype length = std::min(utf8.size(), kTipBufSize - 1);
    if (length < utf8.size()) {
        // Qt's UTF-8 is valid: a continuation byte at the cut means a character cut in two.
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    return QString::fromUtf8(utf8.first(length));
}

}  // namespace

CTrayIcon::CTrayIcon(IClock& clock, QObject* parent) : CTrayIcon(clock, m_desktopHost, parent) {}

CTrayIcon::CTrayIcon(IClock& clock, ITrayHost& host, QObject* parent)
    : QObject(parent),
      m_host(host),
      // Qt picks the protocol when the icon below is made; asked at the same moment, the host
      // gives the same answer.
      m_hostKind(host.kind()),
      m_pTrayIcon(new QSystemTrayIcon(this)),
      m_cycleTimer(clock.createTimer([this] { OnCycleTick(); })) {
    connect(m_pTrayIcon, &QSystemTrayIcon::activated, this, &CTrayIcon::OnActivated);
}

// The icon leaves the tray with m_pTrayIcon, a child.
CTrayIcon::~CTrayIcon() = default;

bool CTrayIcon::Create(const QString& tooltip, const QIcon& icon, QMenu* menu,
                       QAction* defaultAction) {
    m_strTooltip = tooltip;
    m_icon = icon;
    m_pDefaultAction = defaultAction;
    SetTooltip(m_strTooltip);
    SetIcon(m_icon);
    if (menu != nullptr) {
        menu->setDefaultAction(defaultAction);  // shown in bold, as what a click would do
    }
    // Before show, so that the item registers with its menu: the protocol has no signal for
    // a new menu, and a host may read the menu's path only then.
    m_pTrayIcon->setContextMenu(menu);
    m_pTrayIcon->show();
    return IsAvailable();
}

bool CTrayIcon::IsAvailable() const {
    return m_pTrayIcon->isVisible() && m_host.isAvailable();
}

QRect CTrayIcon::IconGeometry() const {
    return m_pTrayIcon->geometry();
}

void CTrayIcon::HideToTray(QWidget* pWnd) {
    if (pWnd == nullptr) {
        return;
    }
    if (!IsAvailable()) {
        // No icon to come back by: a hidden window would be out of reach for good, so it
        // goes to the taskbar instead. X11: window managers (icewm) minimise only a window
        // that offers a minimise button.
        if (!pWnd->windowFlags().testFlag(Qt::WindowMinimizeButtonHint)) {
            pWnd->setWindowFlag(Qt::WindowMinimizeButtonHint, true);
        }
        pWnd->showMinimized();
        return;
    }
    pWnd->hide();
}

void CTrayIcon::ShowFromTray(QWidget* pWnd) {
    if (pWnd == nullptr) {
        return;
    }
    pWnd->setWindowState((pWnd->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    pWnd->show();
    pWnd->raise();
    pWnd->activateWindow();
}

void CTrayIcon::SetTooltip(const QString& strTooltip) {
    m_pTrayIcon->setToolTip(TipText(strTooltip));
}

bool CTrayIcon::SetIcon(const QIcon& icon) {
    if (icon.isNull()) {
        return false;  // a blank icon would leave nothing to click
    }
    m_pTrayIcon->setIcon(icon);
    return true;
}

bool CTrayIcon::SetIconFrames(const QList<QIcon>& icons, const QStringList& tooltips) {
    m_cycleFrames.clear();
    for (qsizetype i = 0; i < icons.size(); ++i) {
        if (icons[i].isNull()) {
            return false;
        }
        m_cycleFrames.push_back({i < tooltips.size() ? tooltips[i] : m_strTooltip, icons[i]});
    }
    return true;
}

void CTrayIcon::StartIconCycle(int nElapse) {
    m_cycleTimer->start(nElapse);
}

void CTrayIcon::StopIconCycle() {
    m_cycleTimer->stop();
    SetTooltip(m_strTooltip);
    SetIcon(m_icon);
}

void CTrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    // A StatusNotifierItem host reports its activation (a left click) as Trigger and never a
    // double-click; an XEmbed tray reports both, and there a single click does nothing.
    const QSystemTrayIcon::ActivationReason opens = m_hostKind == TrayHostKind::StatusNotifier
                                                        ? QSystemTrayIcon::Trigger
                                                        : QSystemTrayIcon::DoubleClick;
    if (reason == opens && m_pDefaultAction != nullptr) {
        m_pDefaultAction->trigger();
    }
}

void CTrayIcon::OnCycleTick() {
    if (m_cycleFrames.empty()) {
        return;
    }
    const auto count = static_cast<int>(m_cycleFrames.size());
    // Frames replaced by fewer may leave the index past the end: that tick only wraps it.
    if (m_nCycleIndex >= 0 && m_nCycleIndex < count) {
        const Frame& frame = m_cycleFrames[static_cast<std::size_t>(m_nCycleIndex)];
        if (!frame.strTooltip.isEmpty()) {
            SetTooltip(frame.strTooltip);
        }
        SetIcon(frame.icon);
    }
    m_nCycleIndex = (m_nCycleIndex + 1) % count;
}
