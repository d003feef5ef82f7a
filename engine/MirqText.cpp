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
    // Drawn every frame: the wide copy lives on the stack. Each Shift-JIS character is one
    // UTF-16 unit, so counting characters bounds the copy; a longer text is cut.
    wchar_t wide[MIRQ_DRAW_TEXT_MAX];
    const char* bytes = text ? text : "";
    int length = 0;
    int characters = 0;
    while (bytes[length] != '\0' && characters < MIRQ_DRAW_TEXT_MAX - 1) {
        bool pair = IsDBCSLeadByteEx(932, static_cast<BYTE>(bytes[length])) && bytes[length + 1] != '\0';
        length += pair ? 2 : 1;
        ++characters;
    }
    int n = length > 0 ? MultiByteToWideChar(932, 0, bytes, length, wide, MIRQ_DRAW_TEXT_MAX - 1) : 0;
    wide[n > 0 ? n : 0] = L'\0';
    return font->DrawTextW(nullptr, wide, -1, rect, format, color);
}

int MirqMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    std::vector<wchar_t> wideText = Widen(text);
    std::vector<wchar_t> wideCaption = Widen(caption);
    return MessageBoxW(owner, wideText.data(), wideCaption.data(), type);
}
