// The layer's window table: handles, the widgets behind them, event routing and dispatch.
#pragma once

#include <QPointer>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Wnd.h"

class QEvent;
class QObject;
class QMouseEvent;

// The Win32 virtual-key code of a Qt key; 0 for a key that has none here.
int VirtualKey(int qtKey);

// One native window.
struct WindowEntry {
    HWND hwnd = nullptr;
    QPointer<QWidget> frame;          // what moves and shows; the top of the native window
    QPointer<QWidget> client;         // what paints and gets the mouse; the frame without WS_BORDER
    CWnd* cwnd = nullptr;             // the object its messages go to, if any
    std::unique_ptr<CWnd> temporary;  // FromHandle's object for a window without one
    UINT id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT classStyle = CS_DBLCLKS;
    WNDPROC proc = nullptr;
    HCURSOR classCursor = nullptr;
    WPARAM font = 0;  // the HFONT of the last WM_SETFONT
    bool messageOnly = false;
    bool destroying = false;
    int dispatching = 0;  // events of this window being handled now
};

// A message being handled, innermost last.
struct MessageFrame {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    QEvent* event = nullptr;    // the Qt event behind it, for the native default handling
    QWidget* target = nullptr;  // where that event goes natively
    bool defaulted = false;
    const RECT* paintRect = nullptr;
};

class CWindowManager {
public:
    static CWindowManager& Instance();

    HWND Register(QWidget* frame, QWidget* client, LPCSTR className, DWORD style, DWORD exStyle,
                  UINT id);
    WindowEntry* Find(HWND hwnd);
    HWND HandleOf(const QWidget* widget) const;  // exact widget (frame or client)
    HWND NearestHandle(const QWidget* widget) const;

    // Routes the window's events to `wnd` (null: stop routing).
    void Attach(HWND hwnd, CWnd* wnd);

    LRESULT Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, QEvent* event = nullptr,
                     QWidget* target = nullptr, const RECT* paintRect = nullptr);
    MessageFrame* CurrentFrame();
    const RECT* PaintRectOf(HWND hwnd) const;
    void PushFrame(const MessageFrame& frame) { m_frames.push_back(frame); }
    void PopFrame() { m_frames.pop_back(); }

    // The native handling of the event behind the current message.
    LRESULT PassNative(MessageFrame& frame);
    void SendNative(QWidget* widget, QEvent* event);
    bool IsBypassed(const QObject* object) const;
    void RenderNative(QWidget* widget, QPainter& painter);

    BOOL Destroy(HWND hwnd);
    void Forget(HWND hwnd);
    // Registered windows, for the leak checks.
    std::size_t WindowCount() const { return m_windows.size(); }

    HWND Capture() const { return m_capture; }
    void SetCapture(HWND hwnd);
    void ReleaseCapture();

    BOOL PreTranslate(MSG& msg);
    // Sends the message to every top-level window, oldest first.
    void BroadcastToTopLevels(UINT message, WPARAM wParam, LPARAM lParam);
    void Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PumpPosted();

    bool IsKeyDown(int vk) const;
    void SetKeyDown(int vk, bool down);

    HCURSOR CurrentCursor() const { return m_cursor; }
    void SetCurrentCursor(HCURSOR cursor) { m_cursor = cursor; }

    struct WindowClassInfo {
        UINT style = 0;
        WNDPROC proc = nullptr;
        HCURSOR cursor = nullptr;
    };
    void RegisterClass(const std::string& name, const WindowClassInfo& info);
    const WindowClassInfo* FindClass(LPCSTR name) const;

    UINT RegisterMessage(const std::string& name);

private:
    CWindowManager();
    void EnsureRouting();
    static std::string ClassKey(LPCSTR name);

    std::unordered_map<HWND, std::unique_ptr<WindowEntry>> m_windows;
    std::unordered_map<const QWidget*, HWND> m_byWidget;
    std::unordered_map<std::string, WindowClassInfo> m_classes;
    std::unordered_map<std::string, UINT> m_registeredMessages;
    std::deque<MessageFrame> m_frames;  // references stay valid while frames are pushed
    std::vector<const QObject*> m_bypass;
    std::vector<int> m_keysDown;
    std::uintptr_t m_nextHandle = 0x10;
    UINT m_nextMessage = 0xC000;
    HWND m_capture = nullptr;
    HCURSOR m_cursor = nullptr;
    QPointer<QObject> m_appFilter;
    QPointer<QObject> m_windowFilter;
    QPointer<QObject> m_queue;
};
