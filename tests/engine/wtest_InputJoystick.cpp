/*
 * Tests the joystick functions and the input object without hardware. A fake DirectInput device
 * returns results that each test sets, and it counts acquires, polls and reads.
 * MirqJoyStateFromDevice turns one device state into a record of direction and button bytes.
 * MirqPollJoysticks first copies each record into previous, then refills it from every ready
 * device, clearing the record of any device whose poll or read fails. MirqSetUpJoysticks marks
 * devices ready until the first step that fails, and MirqMergeJoyStates gives one record in which
 * an entry is set wherever any input record sets it. Log output is compared line for line.
 */
#include "MirqInput.h"
#include "MirqLog.h"
#include "support/TestSupport.h"

#include <cstring>

namespace {

// A joystick that answers the calls of the set-up and the frame read, as a test sets it up.
class CFakeJoystick : public IDirectInputDevice8A {
public:
    HRESULT formatResult = DI_OK;
    HRESULT pollResult = DI_OK;
    HRESULT stateResult = DI_OK;
    DIJOYSTATE state = {};
    DWORD buttons = 12;
    int acquires = 0;
    int polls = 0;
    int reads = 0;

    STDMETHOD(Poll)() override
    {
        ++polls;
        return pollResult;
    }
    STDMETHOD(Acquire)() override
    {
        ++acquires;
        return DI_OK;
    }
    STDMETHOD(GetDeviceState)(DWORD size, LPVOID data) override
    {
        ++reads;
        if (FAILED(stateResult)) {
            return stateResult;
        }
        // At most sizeof(state) bytes are copied, so a larger size that is asked for never reads
        // past the state.
        std::memcpy(data, &state, size < sizeof(state) ? size : sizeof(state));
        return DI_OK;
    }
    STDMETHOD(SetDataFormat)(LPCDIDATAFORMAT) override { return formatResult; }
    STDMETHOD(SetCooperativeLevel)(HWND, DWORD) override { return DI_OK; }
    STDMETHOD(EnumObjects)(LPDIENUMDEVICEOBJECTSCALLBACKA, LPVOID, DWORD) override { return DI_OK; }
    STDMETHOD(SetProperty)(REFGUID, LPCDIPROPHEADER) override { return DI_OK; }
    STDMETHOD(GetCapabilities)(LPDIDEVCAPS caps) override
    {
        // Only the button count is filled, and set-up reads it into its buttons array.
        caps->dwButtons = buttons;
        return DI_OK;
    }

    STDMETHOD(QueryInterface)(REFIID, void**) override { return E_NOINTERFACE; }
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetProperty)(REFGUID, LPDIPROPHEADER) override { return E_NOTIMPL; }
    STDMETHOD(Unacquire)() override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceData)(DWORD, LPDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetEventNotification)(HANDLE) override { return E_NOTIMPL; }
    STDMETHOD(GetObjectInfo)(LPDIDEVICEOBJECTINSTANCEA, DWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetDeviceInfo)(LPDIDEVICEINSTANCEA) override { return E_NOTIMPL; }
    STDMETHOD(RunControlPanel)(HWND, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Initialize)(HINSTANCE, DWORD, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(CreateEffect)(REFGUID, LPCDIEFFECT, LPDIRECTINPUTEFFECT*, LPUNKNOWN) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffects)(LPDIENUMEFFECTSCALLBACKA, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetEffectInfo)(LPDIEFFECTINFOA, REFGUID) override { return E_NOTIMPL; }
    STDMETHOD(GetForceFeedbackState)(LPDWORD) override { return E_NOTIMPL; }
    STDMETHOD(SendForceFeedbackCommand)(DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumCreatedEffectObjects)(LPDIENUMCREATEDEFFECTOBJECTSCALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(Escape)(LPDIEFFESCAPE) override { return E_NOTIMPL; }
    STDMETHOD(SendDeviceData)(DWORD, LPCDIDEVICEOBJECTDATA, LPDWORD, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(EnumEffectsInFile)(LPCSTR, LPDIENUMEFFECTSINFILECALLBACK, LPVOID, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(WriteEffectToFile)(LPCSTR, DWORD, LPDIFILEEFFECT, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(BuildActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(SetActionMap)(LPDIACTIONFORMATA, LPCSTR, DWORD) override { return E_NOTIMPL; }
    STDMETHOD(GetImageInfo)(LPDIDEVICEIMAGEINFOHEADERA) override { return E_NOTIMPL; }
};

// Every byte is set, so any field the code under test fails to write still shows the value.
MirqJoyState Filled(uint8_t value)
{
    MirqJoyState s;
    std::memset(&s, value, sizeof(s));
    return s;
}

// Compares every byte, reserved fields included, against a zeroed record.
bool IsClear(const MirqJoyState& s)
{
    MirqJoyState clear = {};
    return std::memcmp(&s, &clear, sizeof(s)) == 0;
}

struct DirectionCase {
    LONG x;
    LONG y;
    uint8_t up, down, left, right;
};

} // namespace

TEST(MirqJoyState, DirectionsSwitchAtAFifthOfTheTravel)
{
    const DirectionCase cases[] = {
        { 0, 0, 0, 0, 0, 0 },
        { -200, -200, 1, 0, 1, 0 },  // upper left, exactly at the threshold
        { -199, -199, 0, 0, 0, 0 },
        { 200, 200, 0, 1, 0, 1 },
        { 199, 199, 0, 0, 0, 0 },
        { -1000, 1000, 0, 1, 1, 0 },
        { 1000, -1000, 1, 0, 0, 1 },
    };
    for (const DirectionCase& c : cases) {
        DIJOYSTATE device = {};
        device.lX = c.x;
        device.lY = c.y;
        // The record starts full of 7s, so each direction flag and AnyButton must be written as 0
        // or 1.
        MirqJoyState record = Filled(7);
        MirqJoyStateFromDevice(device, 200, 200, &record);
        SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
        EXPECT_EQ(record.Up, c.up);
        EXPECT_EQ(record.Down, c.down);
        EXPECT_EQ(record.Left, c.left);
        EXPECT_EQ(record.Right, c.right);
        EXPECT_EQ(record.AnyButton, 0);
    }
}

TEST(MirqJoyState, ButtonsCountByTheirTopBit)
{
    DIJOYSTATE device = {};
    device.rgbButtons[3] = 0x80;
    // A button counts as pressed only when bit 7 is set.
    device.rgbButtons[5] = 0x7F;  // not pressed: bit 7 is clear
    device.rgbButtons[31] = 0xFF;
    MirqJoyState record = Filled(9);
    MirqJoyStateFromDevice(device, 200, 200, &record);
    for (int b = 0; b < 32; ++b) {
        EXPECT_EQ(record.Button[b], (b == 3 || b == 31) ? 1 : 0) << "button " << b;
    }
    EXPECT_EQ(record.AnyButton, 1);
    EXPECT_EQ(record.Reserved1, 0);
    EXPECT_EQ(record.Reserved2, 0);
    // The byte layout the application indexes.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    EXPECT_EQ(bytes[3], 1);
    EXPECT_EQ(bytes[37], 1);
}

TEST(MirqPollJoysticks, AFailingPadIsClearedAndThoseAfterItAreStillRead)
{
    CFakeJoystick pads[3];
    pads[0].state.rgbButtons[1] = 0x80;
    pads[1].pollResult = DIERR_NOTACQUIRED;
    pads[2].state.lY = -500;
    IDirectInputDevice8A* devices[3] = { &pads[0], &pads[1], &pads[2] };
    const bool ready[3] = { true, true, true };
    MirqJoyState records[3] = { Filled(0), Filled(1), Filled(0) };
    MirqJoyState previous[3] = {};

    // Pad 1's poll fails, so its record is cleared and it is acquired once. Pad 2 is still read,
    // and its lY of -500 passes the threshold, giving Up.
    MirqPollJoysticks(devices, ready, 3, records, previous, 200, 200);

    EXPECT_EQ(records[0].Button[1], 1);
    EXPECT_TRUE(IsClear(records[1]));
    EXPECT_EQ(pads[1].acquires, 1);
    EXPECT_EQ(records[2].Up, 1);
    // Last frame's records are kept, the failing pad's too.
    EXPECT_TRUE(IsClear(previous[0]));
    EXPECT_EQ(previous[1].Button[0], 1);

    // On the second frame, previous takes the records read on the first.
    MirqPollJoysticks(devices, ready, 3, records, previous, 200, 200);
    EXPECT_EQ(previous[0].Button[1], 1);
    EXPECT_EQ(previous[2].Up, 1);
    EXPECT_EQ(records[2].Up, 1);
}

TEST(MirqPollJoysticks, AFailedReadLeavesTheRecordClear)
{
    CFakeJoystick lost;
    lost.stateResult = DIERR_INPUTLOST;
    CFakeJoystick other;
    other.stateResult = DIERR_NOTACQUIRED;
    IDirectInputDevice8A* devices[2] = { &lost, &other };
    const bool ready[2] = { true, true };
    MirqJoyState records[2] = { Filled(1), Filled(1) };
    MirqJoyState previous[2] = {};

    MirqPollJoysticks(devices, ready, 2, records, previous, 200, 200);

    EXPECT_TRUE(IsClear(records[0]));
    EXPECT_TRUE(IsClear(records[1]));
    // Only the lost device is acquired again, while a read failing as not acquired is just
    // cleared.
    EXPECT_EQ(lost.acquires, 1);   // a lost device is acquired again
    EXPECT_EQ(other.acquires, 0);
}

TEST(MirqSetUpJoysticks, APadWhoseSetUpFailedIsNeverAcquiredOrRead)
{
    std::string log = zvtest::FreshDir() + "/input.log";
    MirqLogOpen(log.c_str(), 0);
    CFakeJoystick pads[3];
    pads[0].buttons = 10;
    pads[0].state.rgbButtons[2] = 0x80;
    pads[1].formatResult = DIERR_INVALIDPARAM;
    pads[2].state.rgbButtons[4] = 0x80;
    IDirectInputDevice8A* devices[3] = { &pads[0], &pads[1], &pads[2] };
    bool ready[3] = { true, true, true };
    int32_t buttons[3] = {};

    // Set-up returns the error of the step that failed and leaves later pads not ready.
    EXPECT_EQ(MirqSetUpJoysticks(devices, 3, nullptr, ready, buttons), static_cast<int>(DIERR_INVALIDPARAM));
    EXPECT_TRUE(ready[0]);
    EXPECT_FALSE(ready[1]);
    EXPECT_FALSE(ready[2]);  // the set-up stopped before it
    EXPECT_EQ(buttons[0], 10);
    // Pad 0 logs the start and its three set-up steps, then pad 1 logs its start and a warning
    // carrying the format error code.
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "Info:ジョイスティックデバイス[0]の設定を開始します。\n"
              "Info:ジョイスティックデバイス[0]にフォーマット設定をしました。\n"
              "Info:ジョイスティックデバイス[0]の協調モードを設定しました。\n"
              "Info:ジョイスティックデバイス[0]のプロパティを設定しました。\n"
              "Info:ジョイスティックデバイス[1]の設定を開始します。\n"
              "Warn:ジョイスティックデバイスにフォーマット設定に失敗しました。ErrorCode[00080007]\n");
    MirqLogOpen("", 0);

    MirqJoyState records[3] = { Filled(1), Filled(1), Filled(1) };
    MirqJoyState previous[3] = {};
    // Two frames are polled, so the counts below show how often each call happens per frame.
    for (int frame = 0; frame < 2; ++frame) {
        MirqPollJoysticks(devices, ready, 3, records, previous, 200, 200);
    }
    EXPECT_EQ(records[0].Button[2], 1);
    for (int i = 1; i < 3; ++i) {
        EXPECT_TRUE(IsClear(records[i])) << i;
        EXPECT_TRUE(IsClear(previous[i])) << i;
        // A pad that is not ready is never acquired, polled or read, and its record stays clear.
        EXPECT_EQ(pads[i].acquires, 0) << i;
        EXPECT_EQ(pads[i].polls, 0) << i;
        EXPECT_EQ(pads[i].reads, 0) << i;
    }
    // Pad 0 is acquired once over the two frames and read on each frame.
    EXPECT_EQ(pads[0].acquires, 1);
    EXPECT_EQ(pads[0].reads, 2);
}

TEST(MirqMergeJoyStates, ReportsWhatAnyJoystickReports)
{
    MirqJoyState records[2] = {};
    records[0].Button[1] = 1;
    records[0].AnyButton = 1;
    records[1].Button[2] = 1;
    records[1].Left = 1;
    records[1].AnyButton = 1;
    MirqJoyState merged = Filled(5);
    MirqMergeJoyStates(records, 2, &merged);
    EXPECT_EQ(merged.Button[1], 1);
    EXPECT_EQ(merged.Button[2], 1);
    EXPECT_EQ(merged.Left, 1);
    EXPECT_EQ(merged.AnyButton, 1);
    EXPECT_EQ(merged.Button[0], 0);

    // A count of 0 clears the merged record, which was filled with 5s.
    MirqMergeJoyStates(records, 0, &merged);
    EXPECT_TRUE(IsClear(merged));
}

TEST(MirqInput, WithoutJoysticksAllQueriesAnswerEmpty)
{
    std::string log = zvtest::FreshDir() + "/input.log";
    MirqLogOpen(log.c_str(), 0);
    CMirqInput input;
    // Update returns null until Initialize has made a keyboard device.
    EXPECT_EQ(input.Update(), nullptr);  // no keyboard device yet
    EXPECT_EQ(input.GetJoyCount(), 0);
    EXPECT_EQ(input.GetJoyButtonCount(MIRQ_INPUT_ALL_JOYSTICKS), 0);
    EXPECT_EQ(input.GetJoyButtonCount(0), 0);

    MirqJoyState all = Filled(1);
    // The all-joysticks index clears the record when no joystick is present.
    input.GetJoyButton(&all, MIRQ_INPUT_ALL_JOYSTICKS);
    EXPECT_TRUE(IsClear(all));

    // The joystick count as index names no joystick: logged, record untouched.
    MirqJoyState one = Filled(1);
    // With no joysticks, index 0 is out of range, so it is logged and the record is left
    // untouched.
    input.GetJoyButton(&one, 0);
    EXPECT_EQ(one.Button[0], 1);
    EXPECT_EQ(zvtest::ReadFile(log, false), "Info:ジョイスティックデバイス[0]は確保されていません。\n");
    EXPECT_EQ(input.Release(), 1);
}

TEST(MirqInput, KeyboardThatCannotJoinAWindowIsFreedAgain)
{
    std::string log = zvtest::FreshDir() + "/input.log";
    MirqLogOpen(log.c_str(), 0);
    CMirqInput input;
    // A null window makes the cooperative level fail. The keyboard and the DirectInput instance
    // are released, the error is returned, and the release lines are logged before the error line.
    EXPECT_EQ(input.Initialize(GetModuleHandleA(nullptr), nullptr), 0x80004);
    EXPECT_EQ(input.Update(), nullptr);
    EXPECT_EQ(zvtest::ReadFile(log, false),
              "Info:DirectInput8インスタンスの作成に成功しました。\n"
              "Info:キーボードデバイスの作成に成功しました。\n"
              "Info:キーボードデバイスのフォーマット設定に成功しました。\n"
              "Info:キーボードデバイスを解放しました。\n"
              "Info:DirectInput8インスタンスの解放に成功しました。\n"
              "Err :キーボードデバイスの協調モード設定に失敗しました。ErrorCode[00080004]\n");
}
