// Shift-JIS text shown by Windows: converted from code page 932 and passed to the wide
// functions, so that it shows right under any system code page.
#pragma once
#include <windows.h>
#include <d3dx9.h>

// Characters MirqDrawText draws at most, its terminating NUL included.
const int MIRQ_DRAW_TEXT_MAX = 4096;

// ID3DXFont::DrawText of a Shift-JIS text (no sprite, the whole string up to
// MIRQ_DRAW_TEXT_MAX - 1 characters); allocates nothing.
INT MirqDrawText(ID3DXFont* font, const char* text, RECT* rect, DWORD format, D3DCOLOR color);
// MessageBox with a Shift-JIS text and caption.
int MirqMessageBox(HWND owner, const char* text, const char* caption, UINT type);
