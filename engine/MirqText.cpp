#include "MirqText.h"

#include <vector>

namespace {

std::vector<wchar_t> Widen(const char* text)
{
    int n = MultiByteToWideChar(932, 0, text ? text : "", -1, nullptr, 0);
    std::vector<wchar_t> wide(n > 0 ? n : 1, L'\0');
    if (n > 0) {
        MultiByteToWideChar(932, 0, text ? text : "", -1, wide.data(), n);
    }
    return wide;
}

} // namespace

INT MirqDrawText(ID3DXFont* font, const char* text, RECT* rect, DWORD format, D3DCOLOR color)
{
    if (!font) {
        return 0;
    }
    std::vector<wchar_t> wide = Widen(text);
    return font->DrawTextW(nullptr, wide.data(), -1, rect, format, color);
}

int MirqMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    std::vector<wchar_t> wideText = Widen(text);
    std::vector<wchar_t> wideCaption = Widen(caption);
    return MessageBoxW(owner, wideText.data(), wideCaption.data(), type);
}
