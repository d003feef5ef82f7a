/*
 * Ties a Win32 window or dialog to a CMirqWindowBase object. The object pointer is kept as a
 * window property. StaticWndProc, installed as the class procedure or swapped in by Attach, looks
 * the object up and passes each message to WndProc. SetInstance runs before CreateMainWindow,
 * which registers the class and creates the window with this as create data. MainLoop then pumps
 * messages and runs Update and Render whenever the queue is empty; WM_DESTROY detaches the object
 * and ends the loop.
 */
#include "MirqWindowBase.h"

#include "MirqLogCodes.h"

namespace {

const char* const kWindowProperty = "MIRQ_WINDOW";

int ProcIndex(BOOL isDialog)
{
    return isDialog ? DWLP_DLGPROC : GWLP_WNDPROC;
}

bool HasDialogProc(HWND window)
{
    return GetWindowLongPtrA(window, DWLP_DLGPROC) != 0;
}

} // namespace

CMirqWindowBase::CMirqWindowBase()
    : m_window(nullptr), m_instance(nullptr), m_previousProc(nullptr), m_isDialog(FALSE),
      m_showCommand(SW_SHOWNORMAL), m_className(nullptr), m_caption(nullptr), m_width(0),
      m_height(0), m_aspect(0.0f)
{
}

// A subclassed window chains to its saved procedure. A dialog without one returns 0, meaning
// unhandled, so the dialog manager does its default work. A plain window gets DefWindowProcA.
LRESULT CMirqWindowBase::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_previousProc) {
        return CallWindowProcA(m_previousProc, window, message, wParam, lParam);
    }
    if (m_isDialog) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

int CMirqWindowBase::Update()
{
    return 1;
}

int CMirqWindowBase::Render()
{
    return 1;
}

int CMirqWindowBase::SetInstance(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    m_instance = instance;
    m_showCommand = showCommand;
    return 0;
}

int CMirqWindowBase::CreateMainWindow(const char* className, const char* caption, int width, int height, int icon)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = StaticWndProc;
    wc.hInstance = m_instance;
    wc.hIcon = LoadIconA(m_instance, MAKEINTRESOURCEA(icon));
    wc.hIconSm = LoadIconA(m_instance, MAKEINTRESOURCEA(icon));
    wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = className;
    if (!RegisterClassExA(&wc)) {
        return MIRQ_CODE_WINDOW_CLASS_FAILED;
    }
    HWND window = CreateWindowExA(0, className, caption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, width, height, nullptr, nullptr, m_instance, this);
    m_window = window;
    if (!window) {
        return MIRQ_CODE_WINDOW_CREATE_FAILED;
    }
    RECT client;
    GetClientRect(window, &client);
    // The requested size is the client area, so the window is grown by what the frame takes:
    // 640×480 with a 624×441 client becomes 656×519, leaving a 640×480 client.
    int w = width + (width - (client.right - client.left));
    int h = height + (height - (client.bottom - client.top));
    SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE);
    m_width = width;
    m_height = height;
    m_className = className;
    m_caption = caption;
    m_aspect = static_cast<float>(width) / static_cast<float>(height);
    return 0;
}

int CMirqWindowBase::MainLoop()
{
    ShowCursor(FALSE);
    ShowWindow(m_window, m_showCommand);
    UpdateWindow(m_window);
    MSG msg = {};
    while (msg.message != WM_QUIT) {
        // PeekMessageA does not wait: every queued message is handled first, and Update then
        // Render run only when the queue is empty; the loop ends once WM_QUIT has been taken.
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            continue;
        }
        Update();
        Render();
    }
    return 0;
}

LRESULT CALLBACK CMirqWindowBase::StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Until Attach has run there is no property. The object then comes from the create parameters
    // of WM_NCCREATE or WM_CREATE, set by CreateWindowExA's last argument, or from a dialog's
    // WM_INITDIALOG lParam.
    auto* self = static_cast<CMirqWindowBase*>(GetPropA(window, kWindowProperty));
    if (!self) {
        if (message == WM_NCCREATE || message == WM_CREATE) {
            self = static_cast<CMirqWindowBase*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
        } else if (message == WM_INITDIALOG) {
            self = reinterpret_cast<CMirqWindowBase*>(lParam);
        }
        if (self) {
            self->Attach(window);
        }
    }
    // Messages that arrive before any object is known, such as WM_GETMINMAXINFO ahead of
    // WM_NCCREATE, get default handling.
    if (!self) {
        if (HasDialogProc(window)) {
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    LRESULT result = self->WndProc(window, message, wParam, lParam);
    // WndProc sees WM_DESTROY before the old procedure is restored; PostQuitMessage then ends
    // MainLoop, for a dialog attached this way as well.
    if (message == WM_DESTROY) {
        self->Detach();
        PostQuitMessage(0);
    }
    return result;
}

int CMirqWindowBase::Attach(HWND window)
{
    if (!window) {
        return 0;
    }
    m_window = window;
    m_isDialog = HasDialogProc(window);
    SetPropA(window, kWindowProperty, this);
    // A window already running StaticWndProc keeps m_previousProc null, so WndProc never chains
    // back into itself; any other procedure is replaced and saved for chaining.
    auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, ProcIndex(m_isDialog)));
    if (current != StaticWndProc) {
        SetWindowLongPtrA(window, ProcIndex(m_isDialog), reinterpret_cast<LONG_PTR>(StaticWndProc));
        m_previousProc = current;
    }
    return 1;
}

int CMirqWindowBase::Detach()
{
    if (!m_window) {
        return 0;
    }
    if (m_previousProc) {
        SetWindowLongPtrA(m_window, ProcIndex(m_isDialog), reinterpret_cast<LONG_PTR>(m_previousProc));
    }
    RemovePropA(m_window, kWindowProperty);
    return 1;
}
