/*
 * Writes engine messages to one log file named by MirqLogOpen, either as plain text or by code. A
 * code is looked up in the fixed table, its text is formatted with the single optional argument,
 * and a level suffix is added. Each line is then appended by opening, writing and closing the
 * file, so no handle is kept between calls. Until MirqLogOpen stores a path that fits, every write
 * is dropped.
 */
#include "MirqLog.h"

#include "MirqLogCodes.h"
#include "MirqTextCopy.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// Each entry gives the code, the level that picks the suffix (1 error, 2 warning, 3 info) and the
// argument kind that picks how the text is formatted. The search is linear and stops at the first
// match, so a code listed twice always uses its earlier entry. The final entry, code -1, is the
// stop marker and holds the text for codes not in the table.
const MirqErrorEntry MirqErrorTable[] = {
    { MIRQ_CODE_WINDOW_CLASS_FAILED, 1, 0, "Err :ウィンドウクラス登録に失敗しました。" },
    { MIRQ_CODE_WINDOW_CREATE_FAILED, 1, 0, "Err :ウィンドウ作成に失敗しました。" },
    { MIRQ_CODE_FONT_ADD_FAILED, 1, 0, "Info:フォント登録に失敗しました。" },
    { MIRQ_CODE_FONT_CREATE_FAILED, 1, 0, "Info:フォント生成に失敗しました。" },
    { MIRQ_CODE_MAIN_LOOP_START, 3, 0, "Info:メインループを開始します。" },
    { MIRQ_CODE_FONT_ADDED, 3, 2, "Info:フォント登録に成功しました。[%d]" },
    { MIRQ_CODE_FONT_CREATED, 3, 0, "Info:フォント生成に成功しました。" },
    { MIRQ_CODE_D3D_CREATE_FAILED, 1, 0, "Err :Direct3Dインスタンスの初期化に失敗しました。" },
    { MIRQ_CODE_DEVICE_CREATE_FAILED, 1, 0, "Err :Direct3Dデバイスの作成に失敗しました。" },
    { MIRQ_CODE_DEVICE_LOST, 1, 0, "Err : デバイスをリセット中のため、初期化出来ませんでした。時間を置いて再度呼び出してください。" },
    { MIRQ_CODE_DEVICE_INVALID_CALL, 1, 0, "Err : 呼び出し引数の設定が間違っています。" },
    { MIRQ_CODE_DEVICE_NOT_AVAILABLE, 1, 0, "Err : ご使用のデバイスは、DirectX9をサポートしていません。" },
    { MIRQ_CODE_DEVICE_NO_VIDEO_MEMORY, 1, 0, "Err : VRAMが不足しています。" },
    { MIRQ_CODE_SCREENSHOT_FAILED, 1, 5, "Err :スクリーンショットの書き出しに失敗しました。[%s]" },
    { MIRQ_CODE_NO_D3D, 1, 0, "Err :Direct3Dインスタンスが初期化されていません。]" },
    { MIRQ_CODE_NO_DEVICE, 1, 0, "Err :Direct3Dデバイスが作成されていません。" },
    { MIRQ_CODE_TEXTURE_CREATE_FAILED, 1, 0, "Err :テクスチャの生成に失敗しました。" },
    { MIRQ_CODE_TARGET_SURFACE_FAILED, 1, 0, "Err :レンダーテクスチャとサーフェースの関連付けに失敗しました。" },
    { MIRQ_CODE_D3D_ALREADY_RELEASED, 2, 0, "Warn:Direct3Dインスタンスは、既に解放されています。" },
    { MIRQ_CODE_DEVICE_ALREADY_RELEASED, 2, 0, "Warn:Direct3Dデバイスは、既に解放されています。" },
    { MIRQ_CODE_BEGIN_SCENE_FAILED, 2, 0, "Warn:Direct3Dデバイスの描画の開始処理に失敗しました。" },
    { MIRQ_CODE_END_SCENE_FAILED, 2, 0, "Warn:Direct3Dデバイスの描画の終了処理に失敗しました。" },
    { MIRQ_CODE_PRESENT_FAILED, 2, 0, "Warn:Direct3Dデバイスの転送処理に失敗しました。" },
    { MIRQ_CODE_FSAA_MODE_UNAVAILABLE, 2, 0, "Warn:指定されたFSAAモードは、使えません。使用可能なモードを利用します。" },
    { MIRQ_CODE_D3D_CREATED, 3, 0, "Info:Direct3Dインスタンスの初期化に成功しました。" },
    { MIRQ_CODE_DEVICE_CREATED, 3, 0, "Info:Direct3Dデバイスの作成に成功しました。" },
    { MIRQ_CODE_DEVICE_HAL, 3, 0, "Info: ハードウェアアクセラレーションレイヤーモード(HAL)" },
    { MIRQ_CODE_DEVICE_SW, 3, 0, "Info: ソフトウェアモード(SW)" },
    { MIRQ_CODE_VERTEX_HARDWARE, 3, 0, "Info: 頂点ハードウェア処理モード" },
    { MIRQ_CODE_VERTEX_SOFTWARE, 3, 0, "Info: 頂点ソフトウェア処理モード" },
    { MIRQ_CODE_SCREENSHOT_SAVED, 3, 5, "Info:スクリーンショットの書き出しに成功しました。[%s]" },
    { MIRQ_CODE_RENDER_TARGET_CREATED, 3, 0, "Info:レンダーターゲットの生成に成功しました。" },
    { MIRQ_CODE_FSAA_QUALITY_FULLSCREEN, 3, 2, "Info:フルスクリーンモードのFSAAの品質レベル。[%d]" },
    { MIRQ_CODE_FSAA_QUALITY_WINDOWED, 3, 2, "Info:ウィンドウモードのFSAAの品質レベル。[%d]" },
    { MIRQ_CODE_FSAA_CHOSEN, 3, 5, "Info:設定されたFSAAの品質レベル。[%s]" },
    { MIRQ_CODE_PICTURE_READ_FAILED, 1, 0, "Err :画像ファイルの読込に失敗しました。" },
    { MIRQ_CODE_PICTURE_UNSUPPORTED, 1, 0, "Err :デバイスがサポートしていない画像です。" },
    { MIRQ_CODE_PICTURE_NO_VIDEO_MEMORY, 1, 0, "Err :画像を読み込むだけのビデオメモリが足りません。" },
    { MIRQ_CODE_PICTURE_INVALID_CALL, 1, 0, "Err :関数の呼び出し方法が不正です。" },
    { MIRQ_CODE_PICTURE_INVALID_DATA, 1, 0, "Err :引数データが不正です。" },
    { MIRQ_CODE_PICTURE_NO_MEMORY, 1, 0, "Err :画像を読み込むだけのメインメモリが足りません。" },
    { MIRQ_CODE_SLOT_OUTSIDE, 1, 0, "Warn:指定された画像IDが確保された範囲外です。" },
    { MIRQ_CODE_SLOT_EMPTY, 1, 0, "Warn:画像データが読み込まれていません。" },
    { MIRQ_CODE_SLOT_OVERFLOW, 1, 0, "Warn:確保された領域を超えています。" },
    { MIRQ_CODE_SLOT_TABLE_NO_MEMORY, 1, 0, "Err :画像管理領域を確保するだけのメインメモリが足りません。" },
    { MIRQ_CODE_VERTEX_TABLE_NO_MEMORY, 1, 0, "Err :頂点データ管理確保するだけのメモリが足りません。" },
    { MIRQ_CODE_PICTURE_READ, 3, 5, "Info:画像ファイル[%s]の読込に成功しました。" },
    { MIRQ_CODE_PICTURE_WIDTH, 3, 2, "Info:  Width [%d]" },
    { MIRQ_CODE_PICTURE_HEIGHT, 3, 2, "Info:  Height[%d]" },
    { MIRQ_CODE_PICTURE_VRAM, 3, 2, "Info:  VRAM  [%d]Bytes" },
    { MIRQ_CODE_SLOT_TABLE_ALLOCATED, 3, 2, "Info:画像管理領域[%d]を確保しました。" },
    { MIRQ_CODE_VERTEX_TABLE_ALLOCATED, 3, 2, "Info:頂点データ管理領域[%d]を確保しました。" },
    { MIRQ_CODE_PICTURE_RELEASED, 3, 2, "Info:画像データを解放しました。[%d]" },
    { MIRQ_CODE_FRAME_NO_MEMORY, 1, 0, "Err :新たにフレーム情報を作成するだけのメモリが足りません。" },
    { MIRQ_CODE_FRAME_NAME_NO_MEMORY, 1, 0, "Err :新たにフレーム定義名を作成するだけのメモリが足りません。" },
    { MIRQ_CODE_CONTAINER_NO_MEMORY, 1, 0, "Err :新たにメッシュコンテナを作成するだけのメモリが足りません。" },
    { MIRQ_CODE_CONTAINER_NAME_NO_MEMORY, 1, 0, "Err :新たにメッシュコンテナ定義名を作成するだけのメモリが足りません。" },
    { MIRQ_CODE_NORMALS_FAILED, 1, 0, "Err :法線情報の追加に失敗しました。" },
    { MIRQ_CODE_PATCH_MESH, 1, 0, "Err :patch meshesに対応していません。" },
    { MIRQ_CODE_MESH_WITHOUT_FVF, 1, 0, "Err :FVFが記述されていないメッシュは読み込めません。" },
    { MIRQ_CODE_MESH_TEXTURE_FAILED, 1, 5, "Err :テクスチャファイル[%s]の読込に失敗しました。" },
    { MIRQ_CODE_FRAME_CREATED, 3, 0, "Info:新たにフレーム情報の作成に成功しました。" },
    { MIRQ_CODE_MESH_TEXTURE_READ, 3, 5, "Info:テクスチャファイル[%s]の読込に成功しました。" },
    { MIRQ_CODE_NO_SKIN_INFO, 3, 0, "Info:スキン情報がありませんでした。" },
    { MIRQ_CODE_NO_MATERIALS, 3, 0, "Info:マテリアル情報がありませんでした。" },
    { MIRQ_CODE_MODEL_NOT_READY, 1, 0, "Err :初期化が完了していません。" },
    { MIRQ_CODE_MODEL_NO_MEMORY, 1, 0, "Err :3Dオブジェクトの領域確保に失敗しました。" },
    { MIRQ_CODE_MODEL_READ_FAILED, 1, 5, "Err :Xファイル[%s]の読込に失敗しました。" },
    { MIRQ_CODE_MODEL_TEXTURE_FAILED, 1, 0, "Err :テクスチャファイルの読込に失敗しました。" },
    { MIRQ_CODE_MODEL_NO_SKIN, 1, 0, "Info:スキンデータが存在しません。" },
    { MIRQ_CODE_MODEL_NO_ANIMATION, 2, 0, "Info:アニメーションデータが存在しないので、アニメーションは行いません。" },
    { MIRQ_CODE_MODEL_READ, 3, 5, "Info:Xファイル[%s]の読込に成功しました。" },
    { MIRQ_CODE_MODEL_INVALID_PARAMETER, 1, 0, "Err :指定しているパラメータが不正です。" },
    { MIRQ_CODE_DINPUT_CREATE_FAILED, 1, 0, "Err :DirectInput8インスタンスの作成に失敗しました。" },
    { MIRQ_CODE_KEYBOARD_CREATE_FAILED, 1, 0, "Err :キーボードデバイスの作成に失敗しました。" },
    { MIRQ_CODE_KEYBOARD_FORMAT_FAILED, 1, 0, "Err :キーボードデバイスのフォーマット設定に失敗しました。" },
    { MIRQ_CODE_KEYBOARD_COOPERATIVE_FAILED, 1, 0, "Err :キーボードデバイスの協調モード設定に失敗しました。" },
    { MIRQ_CODE_NO_JOYSTICK, 2, 0, "Info:ジョイスティックデバイスを取得できませんでした。" },
    { MIRQ_CODE_JOYSTICK_FORMAT_FAILED, 1, 0, "Warn:ジョイスティックデバイスにフォーマット設定に失敗しました。" },
    { MIRQ_CODE_JOYSTICK_COOPERATIVE_FAILED, 1, 0, "Warn:ジョイスティックデバイスの協調モードの設定に失敗しました。" },
    { MIRQ_CODE_JOYSTICK_PROPERTY_FAILED, 1, 0, "Warn:ジョイスティックデバイスのプロパティの設定に失敗しました。" },
    { MIRQ_CODE_JOYSTICK_NOT_OPEN, 3, 2, "Info:ジョイスティックデバイス[%d]は確保されていません。" },
    { MIRQ_CODE_DINPUT_CREATED, 3, 0, "Info:DirectInput8インスタンスの作成に成功しました。" },
    { MIRQ_CODE_KEYBOARD_CREATED, 3, 0, "Info:キーボードデバイスの作成に成功しました。" },
    { MIRQ_CODE_KEYBOARD_FORMAT_SET, 3, 0, "Info:キーボードデバイスのフォーマット設定に成功しました。" },
    { MIRQ_CODE_KEYBOARD_COOPERATIVE_SET, 3, 0, "Info:キーボードデバイスの協調モード設定に成功しました。" },
    { MIRQ_CODE_JOYSTICK_COUNT, 3, 2, "Info:ジョイスティックデバイスの接続数：%d" },
    { MIRQ_CODE_JOYSTICK_SETUP, 3, 2, "Info:ジョイスティックデバイス[%d]の設定を開始します。" },
    { MIRQ_CODE_JOYSTICK_SETUP, 3, 2, "Info:ジョイスティックデバイス[%d]の設定を開始します。" },
    { MIRQ_CODE_JOYSTICK_FORMAT_SET, 3, 2, "Info:ジョイスティックデバイス[%d]にフォーマット設定をしました。" },
    { MIRQ_CODE_JOYSTICK_COOPERATIVE_SET, 3, 2, "Info:ジョイスティックデバイス[%d]の協調モードを設定しました。" },
    { MIRQ_CODE_JOYSTICK_PROPERTY_SET, 3, 2, "Info:ジョイスティックデバイス[%d]のプロパティを設定しました。" },
    { MIRQ_CODE_KEYBOARD_RELEASED, 3, 0, "Info:キーボードデバイスを解放しました。" },
    { MIRQ_CODE_JOYSTICK_RELEASED, 3, 2, "Info:ジョイスティックデバイス[%d]を解放しました。" },
    { MIRQ_CODE_DINPUT_RELEASED, 3, 0, "Info:DirectInput8インスタンスの解放に成功しました。" },
    { MIRQ_CODE_DSOUND_CREATE_FAILED, 1, 0, "Err :DirectSound オブジェクトの作成に失敗しました。" },
    { MIRQ_CODE_SOUND_COOPERATIVE_FAILED, 1, 0, "Err :協調レベル設定に失敗しました。" },
    { MIRQ_CODE_SPEAKER_CONFIG_FAILED, 1, 0, "Err :スピーカーの設定に失敗しました。" },
    { MIRQ_CODE_PRIMARY_BUFFER_FAILED, 1, 0, "Err :プライマリバッファの作成に失敗しました。" },
    { MIRQ_CODE_PRIMARY_FORMAT_FAILED, 1, 0, "Err :プライマリ・バッファのフォーマット設定に失敗しました。" },
    { MIRQ_CODE_SOUND_READ_FAILED, 1, 5, "Err :サウンドファイル[%s]の読み込みに失敗しました。" },
    { MIRQ_CODE_SOUND_ALREADY_RELEASED, 2, 2, "Warn:既に解放されています。" },
    { MIRQ_CODE_SOUND_INDEX_OUTSIDE, 2, 0, "Warn:指定のインデックス番号が、範囲を超えています。" },
    { MIRQ_CODE_DSOUND_CREATED, 3, 0, "Info:DirectSoundの初期化に成功しました。" },
    { MIRQ_CODE_SOUND_READ_START, 3, 2, "Info:サウンドデータを読み込みます。[%d]" },
    { MIRQ_CODE_SOUND_READ, 3, 5, "Info:サウンドファイル[%s]の読み込みに成功しました。" },
    { MIRQ_CODE_SOUND_RELEASED, 3, 2, "Info:サウンドデータを解放しました。[%d]" },
    { MIRQ_CODE_SHADER_READ_FAILED, 1, 5, "Err:シェーダーファイルの読み込みに失敗しました。[%s]" },
    { MIRQ_CODE_SHADER_NOT_SET, 1, 0, "Err:シェーダーファイルが設定されていません。" },
    { MIRQ_CODE_SHADER_READ, 3, 5, "Info:シェーダーファイルの読み込みに成功しました。[%s]" },
    { MIRQ_CODE_MUSIC_READ_FAILED, 1, 5, "Err :曲ファイル[%s]が読み込めません。" },
    { MIRQ_CODE_SCRIPT_NO_FUNCTION_NAME, 1, 0, "Err :登録する関数名が設定されていません。" },
    { MIRQ_CODE_SCRIPT_NO_MEMORY, 1, 0, "Err :メモリアロケートに失敗しました。" },
    { MIRQ_CODE_SCRIPT_FUNCTION_TAKEN, 1, 5, "Err :[%s]は登録済みの関数名です。" },
    { MIRQ_CODE_SCRIPT_FUNCTION_UNKNOWN, 1, 5, "Err :関数名[%s]は登録されていません。" },
    { MIRQ_CODE_SCRIPT_LOAD_FAILED, 1, 5, "Err :スクリプトファイル[%s]のロードに失敗しました。" },
    { MIRQ_CODE_PICTURE_FILE_FAILED, 1, 5, "Err :画像ファイル[%s]が読み込めません。" },
    { MIRQ_CODE_BONE_FRAME_MISSING, 1, 5, "Err :ボーン[%s]と同じ名前のフレームがありません。" },
    { MIRQ_CODE_SCRIPT_LIST_MISSING, 1, 5, "Err :スクリプトリスト[%s]が開けません。" },
    { MIRQ_CODE_SCRIPT_LIST_EMPTY, 1, 5, "Err :スクリプトリスト[%s]にスクリプト名がありません。" },
    { MIRQ_CODE_MUSIC_CUT, 1, 5, "Err :曲ファイル[%s]が途中で切れています。" },
    { MIRQ_CODE_SCRIPT_EMPTY, 1, 5, "Err :スクリプトファイル[%s]には何も定義されていません。" },
    { MIRQ_CODE_DATA_OPEN_FAILED, 1, 5, "Err :データファイル[%s]が開けません。" },
    { MIRQ_CODE_DATA_NO_LINE, 1, 5, "Err :データファイル[%s]に使える行がありません。" },
    { MIRQ_CODE_DATA_LINE_SKIPPED, 2, 5, "Warn:データファイル[%s]に使えない行があり、飛ばしました。" },
    { MIRQ_CODE_DATA_CUT, 2, 5, "Warn:データファイル[%s]は行の途中で終わっています。" },
    { MIRQ_CODE_MESSAGE, 1, 5, "Err :%s" },
    { -1, 1, 0, "存在しないエラーコードです。\nライブラリの開発元に連絡して下さい。" },
};

// The size of the whole array divided by the size of one entry, minus 1 for the end entry.
const int MirqErrorTableCount = sizeof(MirqErrorTable) / sizeof(MirqErrorTable[0]) - 1;

namespace {

// Zero-initialised as a global, so before MirqLogOpen the path is empty and nothing is written.
char g_logPath[MIRQ_LOG_PATH_MAX];
// Any non-zero value puts the local date and time before each line.
uint8_t g_timeStamp;

// Adds src after the text already in dst only while at least one byte besides the terminator is
// free. With size 2048 and 2047 bytes used, nothing is added.
void AppendBounded(char* dst, size_t size, const char* src)
{
    size_t used = std::strlen(dst);
    if (used + 1 < size) {
        MirqCopyBounded(dst + used, size - used, src);
    }
}

// A null string argument prints as (null) instead of reaching snprintf.
const char* StringArg(const void* argument)
{
    return argument ? static_cast<const char*>(argument) : "(null)";
}

// Reads four bytes through memcpy, which needs no alignment of the pointed-to value. A null
// argument gives 0.
int IntArg(const void* argument)
{
    int32_t v = 0;
    if (argument) {
        std::memcpy(&v, argument, sizeof(v));
    }
    return v;
}

// Formats the entry's text into text[MIRQ_LOG_TEXT_MAX]; false when the kind formats nothing
// (every kind no entry uses, so the message keeps only the context).
bool FormatEntry(char* text, const MirqErrorEntry& e, const void* argument)
{
    switch (e.argKind) {
    // Copied rather than passed to snprintf, so a percent sign in such a text is not read as a
    // format.
    case MirqErrorArgNone:
        MirqCopyBounded(text, MIRQ_LOG_TEXT_MAX, e.text);
        return true;
    case MirqErrorArgInt:
        // snprintf stops at MIRQ_LOG_TEXT_MAX minus one characters, so a longer result is cut.
        std::snprintf(text, MIRQ_LOG_TEXT_MAX, e.text, IntArg(argument));
        return true;
    case MirqErrorArgString:
        std::snprintf(text, MIRQ_LOG_TEXT_MAX, e.text, StringArg(argument));
        return true;
    // Kinds 1, 3, 4 and 6 land here, and the caller then keeps the context alone.
    default:
        return false;
    }
}

// Appends one line to the log and closes the file again, so nothing waits in a buffer after the
// call and no handle stays open.
void WriteLine(const char* line)
{
    if (g_logPath[0] == '\0') {
        return;
    }
    // Left empty if localtime fails, in which case the line still starts with a space.
    char stamp[32] = "";
    if (g_timeStamp) {
        std::time_t now = std::time(nullptr);
        std::tm* local = std::localtime(&now);
        if (local) {
            // The pattern yields 19 characters plus the terminator, well inside the 32-byte
            // buffer.
            std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", local);
        }
    }
    // Mode a creates the file when it is missing and always writes at its end.
    FILE* fp = std::fopen(g_logPath, "a");
    if (!fp) {
        return;
    }
    if (g_timeStamp) {
        std::fprintf(fp, "%s %s\n", stamp, line);
    } else {
        std::fprintf(fp, "%s\n", line);
    }
    std::fclose(fp);
}

} // namespace

// Sets where lines go and whether they carry a time stamp. It can be called again to switch to
// another file or, with a null path, to stop logging.
void MirqLogOpen(const char* path, uint8_t timeStamp)
{
    // A path that does not fit would be cut to the name of some other file: no log at all.
    if (!path || std::strlen(path) >= sizeof(g_logPath)) {
        path = "";
    }
    MirqCopyBounded(g_logPath, sizeof(g_logPath), path);
    if (g_logPath[0] != '\0') {
        // Deletes the old file so each opening starts an empty log; the first written line creates
        // the file again.
        std::remove(g_logPath);
    }
    g_timeStamp = timeStamp;
}

// Plain text with no level suffix. A null text becomes the line (null).
void MirqLogWrite(const char* text)
{
    WriteLine(text ? text : "(null)");
}

std::string MirqLogFormatEntry(const MirqErrorEntry& entry, const char* context, const void* argument)
{
    // 2048 bytes leave room for a 1023-character formatted text plus the suffix, which is at most
    // 21 characters.
    char message[MIRQ_LOG_MESSAGE_MAX] = "";
    // The context goes in first; a formatted text then takes its place from the start.
    if (context) {
        MirqCopyBounded(message, sizeof(message), context);
    }
    char text[MIRQ_LOG_TEXT_MAX];
    if (FormatEntry(text, entry, argument)) {
        MirqCopyBounded(message, sizeof(message), text);
    }
    char suffix[32] = "";
    // Only error and warning entries get a suffix, appended with no space. For example, level 1
    // with code 5 ends in ErrorCode[00000005], and info entries get none.
    if (entry.level == MirqErrorLevelWarning) {
        // The cast prints a negative code as its 32-bit pattern, so -2 shows as FFFFFFFE.
        std::snprintf(suffix, sizeof(suffix), "WarningCode[%08X]", static_cast<uint32_t>(entry.code));
    } else if (entry.level == MirqErrorLevelError) {
        std::snprintf(suffix, sizeof(suffix), "ErrorCode[%08X]", static_cast<uint32_t>(entry.code));
    }
    AppendBounded(message, sizeof(message), suffix);
    return message;
}

std::string MirqLogFormatCode(int32_t code, const char* context, const void* argument)
{
    const MirqErrorEntry* e = MirqErrorTable;
    // Stops at the end entry, so a search for -1 itself, or for any unknown code, ends there.
    while (e->code != -1 && e->code != code) {
        ++e;
    }
    if (e->code != -1) {
        return MirqLogFormatEntry(*e, context, argument);
    }
    char message[MIRQ_LOG_MESSAGE_MAX] = "";
    // Unknown codes ignore the context and the argument and use lower-case hex after a newline, so
    // the line in the file is split in two.
    std::snprintf(message, sizeof(message), "%s\nErrorCode[%08x]", e->text, static_cast<uint32_t>(code));
    return message;
}

void MirqLogCode(int32_t code, const char* context, const void* argument)
{
    // Checked here as well, so that no table search or formatting is spent while no log is open.
    if (g_logPath[0] == '\0') {
        return;
    }
    // The time stamp and newline are added by WriteLine, not by the formatter.
    WriteLine(MirqLogFormatCode(code, context, argument).c_str());
}

// Nothing to do, because WriteLine never keeps the file open.
void MirqLogClose()
{
}
