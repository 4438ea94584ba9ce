// CWnd: a window object that owns a native window (a QWidget) and turns its events into messages.
#pragma once

#include <cstddef>
#include <string>

#include "Cursor.h"
#include "WinMessages.h"
#include "WinTypes.h"

class QWidget;
class QPainter;
class CDC;
class CFont;

// A window procedure: the default handling of a window class.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// A window class: the default procedure, class style and cursor of the windows made from it.
struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc = nullptr;  // null: ::DefWindowProc
    HCURSOR hCursor = nullptr;      // null: the window keeps whatever cursor is set
    HBRUSH hbrBackground = nullptr;
    HICON hIcon = nullptr;
    LPCSTR lpszClassName = nullptr;
};

// Registers a window class under its name (names compare without regard to case). A name
// registered again replaces the earlier class for windows created after.
BOOL AfxRegisterClass(const WNDCLASS* wndClass);
// Registers (once per distinct set of values) a class with ::DefWindowProc and returns its
// name, valid for the life of the process.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                           HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

// A window object. It exists before its window is created and after it is destroyed; the
// handle it holds is never reused while the process runs, so a stale handle is simply not a
// window any more. Messages reach WindowProc, which calls the handlers below; a handler that
// wants the default behaviour calls Default() (or the base handler).
class CWnd {
public:
    CWnd();
    virtual ~CWnd();  // destroys a live window this object owns
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // Special insert-after values for SetWindowPos.
    static const CWnd wndTop;
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    // Creation. A top-level WS_POPUP with WS_EX_TOOLWINDOW is a popup that takes neither the
    // focus nor a taskbar entry and lands exactly where it is put; a WS_POPUP without that
    // style that is not WS_VISIBLE is a helper window that is never put on screen; WS_CHILD
    // makes a child of `pParentWnd`. WS_BORDER gives a one-pixel black frame drawn by the
    // layer around the client area. Calls PreCreateWindow, then PreSubclassWindow, then sends
    // WM_CREATE (-1 from it fails the creation).
    virtual BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                          DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                          void* lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu,
                  void* lpParam = nullptr);
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Sends WM_DESTROY to this window and then to every window inside it (parents before
    // children), then deletes the widget; the object stays.
    virtual BOOL DestroyWindow();

    // Attaching to an existing window: calls PreSubclassWindow, then routes the window's
    // events to this object. One object per window.
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();
    BOOL Attach(HWND hWnd);  // like SubclassWindow, without PreSubclassWindow
    HWND Detach();

    // Handles.
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return m_hWnd; }
    // The object receiving the window's messages; for a window without one, a temporary object
    // that lives as long as the window. Null for a handle that is not a window.
    static CWnd* FromHandle(HWND hWnd);
    // The object receiving the window's messages, or null.
    static CWnd* FromHandlePermanent(HWND hWnd);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The default handling of the window's class; for a native control attached with
    // SubclassWindow, the control's own handling of the event being dispatched.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // DefWindowProc with the message being handled.
    LRESULT Default();
    // Called by the loop for input and posted messages of this window and its children,
    // innermost window first, before they are dispatched; TRUE swallows the message.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    virtual void PreSubclassWindow();
    // Called after the window is gone (WM_NCDESTROY); the object may delete itself here.
    virtual void PostNcDestroy();

    // Owner and parent. Notifications go to the owner, else the parent.
    void SetOwner(CWnd* pOwnerWnd);
    CWnd* GetOwner() const;
    CWnd* GetParent() const;
    CWnd* SetParent(CWnd* pWndNewParent);
    CWnd* GetTopLevelParent() const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    CWnd* GetDlgItem(int nID) const;

    // Visibility, position and size.
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(const RECT* lpRect, BOOL bRepaint = TRUE);
    void GetWindowRect(RECT* lpRect) const;
    void GetClientRect(RECT* lpRect) const;
    void ClientToScreen(POINT* lpPoint) const;
    void ClientToScreen(RECT* lpRect) const;
    void ScreenToClient(POINT* lpPoint) const;
    void ScreenToClient(RECT* lpRect) const;
    void MapWindowPoints(CWnd* pwndTo, POINT* lpPoint, UINT nCount) const;
    void MapWindowPoints(CWnd* pwndTo, RECT* lpRect) const;

    // Mouse capture: while a window holds it, every mouse message comes to it, also from
    // outside the window, in its client coordinates.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Text (UTF-8 bytes), state, focus.
    void SetWindowText(LPCSTR lpszString);
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    std::string GetWindowText() const;
    int GetWindowTextLength() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    CWnd* SetFocus();
    static CWnd* GetFocus();
    BOOL SetForegroundWindow();
    CWnd* SetActiveWindow();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    // Changes the style bits; sends WM_STYLECHANGED when they change. WS_VISIBLE and
    // WS_DISABLED also show/hide and enable/disable the window.
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);

    // Painting.
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(const RECT* lpRect, BOOL bErase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(const RECT* lpRectUpdate = nullptr, void* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);

    // Timers on the process's timer clock (Timers.h). Periodic until killed; the same id
    // re-arms and restarts the period; elapses below 10 ms are 10 ms. Returns the id, or 0
    // without a window.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, std::nullptr_t lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);

    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // The window's font (WM_SETFONT / WM_GETFONT); the window keeps a copy of the Qt font,
    // the handle is only remembered. Null from GetFont while none was set.
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;

    // The layer's seam to drawing and to Qt-built windows. GetQWidget is the client area of
    // the window (what paints and gets the mouse), null without a window. GetPaintRect is the
    // area to paint, in client coordinates, while WM_PAINT is being handled; null otherwise.
    QWidget* GetQWidget() const;
    const RECT* GetPaintRect() const;
    // Paints the attached native control's own look through `painter` (for controls that
    // draw their native look into a buffer first, e.g. CDC::PaintWithQt on a memory DC).
    // Inside WM_PAINT, open the paint DC on the window before calling this.
    void PaintNative(QPainter& painter) const;
    // Gives a Qt-built widget a window handle (the items of a dialog template): class name
    // (its procedure and cursor; null for the default class), styles and control id.
    static HWND RegisterWidget(QWidget* widget, LPCSTR lpszClassName, DWORD dwStyle,
                               DWORD dwExStyle, UINT nID);
    // The handle of the widget or of its nearest ancestor that has one.
    static HWND HandleOfWidget(const QWidget* widget);
    static QWidget* WidgetOfHandle(HWND hWnd);

protected:
    // Makes `widget` (created by the caller, e.g. a dialog) this object's window: registers
    // it with the values of `cs`, takes ownership, calls PreSubclassWindow and sends
    // WM_CREATE. FALSE (and no window) if WM_CREATE returns -1.
    BOOL CreateFromWidget(QWidget* widget, const CREATESTRUCT& cs);

    // Message handlers. Each default passes the message to Default().
    virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd(CDC* pDC);  // called just before OnPaint; pDC is null
    virtual void OnTimer(UINT_PTR nIDEvent);
    virtual void OnMouseMove(UINT nFlags, CPoint point);
    virtual void OnLButtonDown(UINT nFlags, CPoint point);
    virtual void OnLButtonUp(UINT nFlags, CPoint point);
    virtual void OnLButtonDblClk(UINT nFlags, CPoint point);
    virtual void OnRButtonDown(UINT nFlags, CPoint point);
    virtual void OnRButtonUp(UINT nFlags, CPoint point);
    virtual BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    virtual LRESULT OnNcHitTest(CPoint point);
    virtual void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnClose();
    virtual void OnSettingChange(UINT uFlags, LPCSTR lpszSection);
    virtual void OnSysColorChange();
    virtual void OnCaptureChanged(CWnd* pWnd);
    virtual void OnSize(UINT nType, int cx, int cy);
    virtual void OnShowWindow(BOOL bShow, UINT nStatus);
    virtual void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    // WM_COMMAND: reflects a control's notification to the control (OnChildNotify), then
    // offers the command to OnCmdMsg. TRUE if handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: reflects the notification to its source control (OnChildNotify); TRUE and
    // *pResult if that handled it.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A command that no window handled; the application routes it further.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);
    // A notification of this control that its parent reflects back; TRUE if handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

private:
    friend class CWindowManager;
    BOOL CreateFromWidgets(QWidget* frame, QWidget* client, const CREATESTRUCT& cs);
    BOOL PostCreate(const CREATESTRUCT& cs);

    HWND m_hWnd = nullptr;
    HWND m_hWndOwner = nullptr;
};

// Win32's free functions over handles.
BOOL IsWindow(HWND hWnd);
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message; the loop dispatches queued messages in the order they were posted.
// FALSE if `hWnd` is not a window. A message whose window is gone by then is dropped.
BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// The generic default handling (text, close, cursor, the parent's say on the cursor).
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Dispatches the messages posted so far (tests and modal loops use it).
void AfxPumpPostedMessages();
HWND GetCapture();
BOOL ReleaseCapture();
HWND GetFocus();
HWND GetParent(HWND hWnd);
BOOL IsChild(HWND hWndParent, HWND hWnd);
// A message number unique to `name` for the process (0xC000 and up).
UINT RegisterWindowMessage(LPCSTR lpString);
