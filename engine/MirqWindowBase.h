// The one top-level window of a program: class registration, creation with an exact
// client size, the window property link to its object, and the message loop.
#pragma once
#include <windows.h>

class CMirqWindowBase {
public:
    CMirqWindowBase();
    virtual ~CMirqWindowBase() {}

    virtual LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int Update();
    virtual int Render();
    virtual void Lock() {}
    virtual void Unlock() {}

    int SetInstance(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
    int CreateMainWindow(const char* className, const char* caption, int width, int height, int icon);
    int MainLoop();
    static LRESULT CALLBACK StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    int Attach(HWND window);
    int Detach();
    float GetAspect() const { return m_aspect; }

    HWND GetWindow() const { return m_window; }
    HINSTANCE GetInstance() const { return m_instance; }
    WNDPROC GetPreviousProc() const { return m_previousProc; }
    UINT GetWidth() const { return m_width; }
    UINT GetHeight() const { return m_height; }

protected:
    HWND m_window;
    HINSTANCE m_instance;
    WNDPROC m_previousProc;
    BOOL m_isDialog;
    int m_showCommand;
    const char* m_className;
    const char* m_caption;
    UINT m_width;
    UINT m_height;
    float m_aspect;

private:
    // The window's property points at this object.
    CMirqWindowBase(const CMirqWindowBase&) = delete;
    CMirqWindowBase& operator=(const CMirqWindowBase&) = delete;
};
