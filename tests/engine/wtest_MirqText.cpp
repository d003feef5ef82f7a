// Shift-JIS text drawn through the wide D3DX font call: the same text as its wide form,
// nothing allocated on the way, a text longer than the buffer cut to it.
#include "AllocationProbe.h"
#include "GraphicTestSupport.h"

#include "MirqText.h"

#include <string>

namespace {

class MirqText : public ::testing::Test {
protected:
    void SetUp() override
    {
        IDirect3DDevice9* device = zvgfx::SharedDevice().D3D();
        ASSERT_NE(device, nullptr);
        // A 20-pixel Tahoma font created through the wide D3DX call, so both measuring helpers use
        // the same font.
        ASSERT_TRUE(SUCCEEDED(D3DXCreateFontW(device, 20, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET,
                                              OUT_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma",
                                              &m_font)));
    }
    void TearDown() override { MirqReleaseInterface(m_font); }

    // The rectangle a one-line text takes, as the font measures it.
    RECT Wide(const std::wstring& text)
    {
        RECT rect = { 0, 0, 800, 600 };
        // DT_CALCRECT only measures and draws nothing; a null sprite lets the font handle drawing
        // itself.
        m_font->DrawTextW(nullptr, text.c_str(), -1, &rect, DT_CALCRECT | DT_SINGLELINE, 0xFFFFFFFF);
        return rect;
    }
    RECT ShiftJis(const std::string& text)
    {
        RECT rect = { 0, 0, 800, 600 };
        // The same measuring flags go through MirqDrawText, so any difference in the result comes
        // from how the Shift-JIS text is converted.
        MirqDrawText(m_font, text.c_str(), &rect, DT_CALCRECT | DT_SINGLELINE, 0xFFFFFFFF);
        return rect;
    }

    ID3DXFont* m_font = nullptr;
};

::testing::AssertionResult SameRect(const RECT& a, const RECT& b)
{
    if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a.left << "," << a.top << "," << a.right << "," << a.bottom << " vs "
                                         << b.left << "," << b.top << "," << b.right << "," << b.bottom;
}

} // namespace

TEST_F(MirqText, ShiftJisTextIsDrawnAsItsWideForm)
{
    RECT rect = ShiftJis("日本語のテキスト abc");
    EXPECT_GT(rect.right, 0);
    EXPECT_TRUE(SameRect(rect, Wide(L"日本語のテキスト abc")));
    // An empty string must measure the same as an empty wide string.
    EXPECT_TRUE(SameRect(ShiftJis(""), Wide(L"")));
}

TEST_F(MirqText, DrawingAFrameTextAllocatesNothing)
{
    CMirqGraphic* graphic = zvgfx::SharedDevice().graphic;
    graphic->RenderBegin();
    RECT rect = { 0, 580, 200, 600 };
    // This first call lets the font build its glyphs before the counter is reset, so that work is
    // not counted.
    MirqDrawText(m_font, "FPS:60 日本語", &rect, 0, 0xFFFFFFFF);  // the font makes its glyphs once
    zvalloc::Reset();
    INT height = MirqDrawText(m_font, "FPS:60 日本語", &rect, 0, 0xFFFFFFFF);
    // The count is read before the null-text call, so only the second full draw is checked against
    // zero.
    std::size_t blocks = zvalloc::g_blocks;
    MirqDrawText(m_font, nullptr, &rect, 0, 0xFFFFFFFF);
    graphic->RenderEnd();
    EXPECT_GT(height, 0);
    EXPECT_EQ(blocks, 0u);
}

TEST_F(MirqText, ATextLongerThanTheBufferIsCutToIt)
{
    // MIRQ_DRAW_TEXT_MAX - 2 single-byte characters plus two double-byte ones; the expected wide
    // text keeps the a's and only the first of the two characters.
    std::string text = std::string(MIRQ_DRAW_TEXT_MAX - 2, 'a') + "日本";
    EXPECT_TRUE(SameRect(ShiftJis(text), Wide(std::wstring(MIRQ_DRAW_TEXT_MAX - 2, L'a') + L"日")));
}
