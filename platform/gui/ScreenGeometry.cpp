// Finding the screen of the tray among the desktop's screens, and its work area.
#include "ScreenGeometry.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Leaves the strip `rect` keeps at `edge` out of the screen's work area, if it lies on it.
void LeaveOut(ScreenArea& area, const QRect& rect, Qt::Edge edge) {
    QRect& work = area.available;
    // The strip must touch both the screen and what is left of its work area, so a panel on
    // another monitor, or one whose strip is already cut off, changes nothing.
    if (!area.geometry.intersects(rect) || !work.intersects(rect)) {
        return;
    }
    switch (edge) {
        case Qt::BottomEdge:
            // QRect's bottom is inclusive: on a 1080 pixel high screen a panel with its top at
            // 1040 leaves a work area ending at 1039. The max stops a rectangle that begins above
            // the work area from doing more than emptying it; the other edges are bounded the same
            // way.
            work.setBottom(std::max(work.top(), rect.top()) - 1);
            break;
        case Qt::TopEdge:
            work.setTop(std::min(work.bottom(), rect.bottom()) + 1);
            break;
        case Qt::LeftEdge:
            work.setLeft(std::min(work.right(), rect.right()) + 1);
            break;
        case Qt::RightEdge:
            work.setRight(std::max(work.left(), rect.left()) - 1);
            break;
    }
}

// The screen edge nearest to `point`: where a panel holding it stands.
Qt::Edge NearestEdge(const QRect& screen, const QPoint& point) {
    const std::pair<int, Qt::Edge> distances[] = {
        {screen.bottom() - point.y(), Qt::BottomEdge},
        {point.y() - screen.top(), Qt::TopEdge},
        {point.x() - screen.left(), Qt::LeftEdge},
        {screen.right() - point.x(), Qt::RightEdge},
    };
    // On a 1920x1080 screen at the origin, an icon centred at (1800, 1060) is 19 from the bottom
    // and 119 from the right, so the bottom wins. Equal distances go to the earlier entry in the
    // table.
    return std::min_element(std::begin(distances), std::end(distances),
                            [](const auto& a, const auto& b) { return a.first < b.first; })
        ->second;
}

// X11 replies are malloc'ed; errors are taken here rather than left to Qt's event handler
// (a window may go while it is asked about).
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

template <typename T>
Reply<T> Take(T* reply, xcb_generic_error_t* error) {
    std::free(error);
    return Reply<T>(reply);
}

// Asks only for an atom that already exists (the 1), so a name no client has used gives
// XCB_ATOM_NONE instead of being created. Waits for the server's answer.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_generic_error_t* error = nullptr;
    const auto reply = Take(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 1, static_cast<std::uint16_t>(std::strlen(name)), name),
            &error),
        error);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The edge a strut keeps (its largest of left, right, top, bottom); none when all are 0.
std::optional<Qt::Edge> StrutEdge(const xcb_get_property_reply_t* reply) {
    // A window without the property answers with format 0. Both strut properties begin with the
    // same four 32-bit values, hence at least 16 bytes.
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply) < 16) {
        return std::nullopt;
    }
    const auto* value = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
    const Qt::Edge edges[] = {Qt::LeftEdge, Qt::RightEdge, Qt::TopEdge, Qt::BottomEdge};
    // Values 0, 0, 0, 40 pick index 3, the bottom edge; a tie goes to the first in the order of
    // the edges table.
    const auto widest = std::max_element(value, value + 4);
    if (*widest == 0) {
        return std::nullopt;
    }
    return edges[widest - value];
}

// A rectangle in the X server's pixels in Qt's logical coordinates: Qt keeps each screen's
// origin and divides the rest by the screen's pixel ratio.
QRect ToLogical(const QRect& native) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QRect logical = screen->geometry();
        // The logical size is scaled up again to get the screen's extent in native pixels, which
        // is what the rectangle's centre is measured in.
        if (QRect(logical.topLeft(), logical.size() * ratio).contains(native.center())) {
            const QPointF origin(logical.topLeft());
            // With a ratio of 2 and a screen at the origin, a native panel at (0, 2080) of 3840x80
            // becomes (0, 1040) of 1920x40. Fractions round outwards, so the result still covers
            // the whole panel.
            return QRectF(origin + QPointF(native.topLeft() - logical.topLeft()) / ratio,
                          QSizeF(native.size()) / ratio)
                .toAlignedRect();
        }
    }
    // A rectangle whose centre is on no screen stays in native pixels.
    return native;
}

// A window's own x and y are relative to its parent, perhaps a window manager's frame, so its
// corner is translated to the root and only the size comes from the geometry. Empty if either
// reply is missing, as when the window has gone.
QRect RectOnRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    xcb_generic_error_t* error = nullptr;
    const auto geometry = Take(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error), error);
    const auto origin =
        Take(xcb_translate_coordinates_reply(
                 connection, xcb_translate_coordinates(connection, window, root, 0, 0), &error),
             error);
    if (!geometry || !origin) {
        return {};
    }
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

// Panels sit at most a few levels below the root (the window manager's frames around them).
constexpr int kPanelDepth = 4;
// Bounds the windows queued over all levels together, so a desktop with a great many windows
// cannot make the walk run on.
constexpr std::size_t kMaxWindows = 4096;

}  // namespace

ScreenArea ChooseTrayScreen(const std::vector<ScreenArea>& screens, const QRect& trayIcon,
                            const std::vector<PanelArea>& panels) {
    if (screens.empty()) {
        return {};
    }
    std::vector<ScreenArea> areas = screens;
    for (ScreenArea& area : areas) {
        for (const PanelArea& panel : panels) {
            LeaveOut(area, panel.rect, panel.edge);
        }
    }
    // An icon whose centre lies on no screen is treated like an unknown one and falls through to
    // the work area test below.
    if (!trayIcon.isEmpty()) {
        for (ScreenArea& area : areas) {
            if (area.geometry.contains(trayIcon.center())) {
                // A panel that says nothing of its strip still holds the icon.
                LeaveOut(area, trayIcon, NearestEdge(area.geometry, trayIcon.center()));
                return area;
            }
        }
    }
    for (const ScreenArea& area : areas) {
        // The two differ if the work area was passed in smaller already or a panel was cut from it
        // above; the first such screen in the given order wins.
        if (area.available != area.geometry) {
            return area;
        }
    }
    return areas.front();
}

// Walks the X window tree from the root, one level at a time, and collects the viewable windows
// that keep a strip. Requests go out in batches, so a level costs about one round trip instead of
// several for each window; only a window with a strip needs further waits, for its rectangle.
std::vector<PanelArea> DesktopPanels() {
    const auto* x11 = qGuiApp != nullptr
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return {};
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t partial = Atom(connection, "_NET_WM_STRUT_PARTIAL");
    const xcb_atom_t strut = Atom(connection, "_NET_WM_STRUT");
    if (partial == XCB_ATOM_NONE && strut == XCB_ATOM_NONE) {
        return {};  // no window has ever kept a strip
    }
    // The partial strut comes first, so it decides the edge when a window sets both.
    const xcb_atom_t strutAtoms[] = {partial, strut};

    std::vector<PanelArea> panels;
    std::vector<xcb_window_t> level = {root};
    std::size_t visited = 0;
    for (int depth = 0; depth <= kPanelDepth && !level.empty(); ++depth) {
        // Every question about one level goes out before the first answer is read.
        struct Asked {
            xcb_window_t window;
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t struts[2];
            xcb_query_tree_cookie_t tree;
        };
        std::vector<Asked> asked;
        asked.reserve(level.size());
        for (const xcb_window_t window : level) {
            Asked question{window, xcb_get_window_attributes(connection, window), {}, {}};
            for (int i = 0; i < 2; ++i) {
                // The root is only a starting point and is not asked for a strip. A question not
                // sent keeps a zero cookie, which is how the reading loop knows there is no reply
                // to wait for.
                if (strutAtoms[i] != XCB_ATOM_NONE && depth > 0) {
                    question.struts[i] = xcb_get_property(connection, 0, window, strutAtoms[i],
                                                          XCB_ATOM_CARDINAL, 0, 12);
                }
            }
            question.tree = xcb_query_tree(connection, window);
            asked.push_back(question);
        }
        std::vector<xcb_window_t> next;
        for (const Asked& question : asked) {
            xcb_generic_error_t* error = nullptr;
            // The attributes, struts and tree replies are all collected before the window can be
            // skipped; a reply left unread would stay queued in the connection.
            const auto attributes = Take(
                xcb_get_window_attributes_reply(connection, question.attributes, &error), error);
            std::optional<Qt::Edge> edge;
            for (const xcb_get_property_cookie_t cookie : question.struts) {
                if (cookie.sequence != 0) {
                    const auto value =
                        Take(xcb_get_property_reply(connection, cookie, &error), error);
                    edge = edge ? edge : StrutEdge(value.get());
                }
            }
            const auto tree = Take(xcb_query_tree_reply(connection, question.tree, &error), error);
            // Viewable means that the window and all its ancestors are mapped, so a window that is
            // not can be dropped together with its children.
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
                continue;
            }
            if (edge) {
                const QRect rect = RectOnRoot(connection, root, question.window);
                if (!rect.isEmpty()) {
                    panels.push_back({ToLogical(rect), *edge});
                }
                // A window that keeps a strip stands for its whole subtree; its children are not
                // searched.
                continue;
            }
            if (tree) {
                const xcb_window_t* children = xcb_query_tree_children(tree.get());
                const int count = xcb_query_tree_children_length(tree.get());
                // At the limit the remaining children are left out, but windows already queued are
                // still examined.
                for (int i = 0; i < count && visited < kMaxWindows; ++i, ++visited) {
                    next.push_back(children[i]);
                }
            }
        }
        level = std::move(next);
    }
    return panels;
}

CDesktopScreens::CDesktopScreens() : m_panels(DesktopPanels) {}

void CDesktopScreens::setTrayIconGeometry(std::function<QRect()> trayIconGeometry) {
    m_trayIconGeometry = std::move(trayIconGeometry);
}

void CDesktopScreens::setPanels(std::function<std::vector<PanelArea>()> panels) {
    m_panels = std::move(panels);
}

// The primary screen is put in first and skipped in the loop, because ChooseTrayScreen falls back
// to the first entry. The icon and the panels are asked for anew on each call, so a moved panel is
// noticed.
ScreenArea CDesktopScreens::trayScreen() const {
    std::vector<ScreenArea> screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        screens.push_back({primary->geometry(), primary->availableGeometry()});
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.push_back({screen->geometry(), screen->availableGeometry()});
        }
    }
    // Either source may be unset: no icon source gives an empty rectangle, which ChooseTrayScreen
    // takes as unknown, and no panel source gives no panels.
    const QRect icon = m_trayIconGeometry ? m_trayIconGeometry() : QRect();
    return ChooseTrayScreen(screens, icon, m_panels ? m_panels() : std::vector<PanelArea>{});
}
