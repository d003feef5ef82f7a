#include "MirqLog.h"

#include "MirqTextCopy.h"

#include <cstdio>
#include <cstring>
#include <ctime>

const MirqErrorEntry MirqErrorTable[] = {
    { (int32_t)0x00010001, 1, 0, "Err :ウィンドウクラス登録に失敗しました。" },
    { (int32_t)0x00010002, 1, 0, "Err :ウィンドウ作成に失敗しました。" },
    { (int32_t)0x00010003, 1, 0, "Info:フォント登録に失敗しました。" },
    { (int32_t)0x00010104, 1, 0, "Info:フォント生成に失敗しました。" },
    { (int32_t)0x00010100, 3, 0, "Info:メインループを開始します。" },
    { (int32_t)0x00010101, 3, 2, "Info:フォント登録に成功しました。[%d]" },
    { (int32_t)0x00010102, 3, 0, "Info:フォント生成に成功しました。" },
    { (int32_t)0x00020000, 1, 0, "Err :Direct3Dインスタンスの初期化に失敗しました。" },
    { (int32_t)0x00020001, 1, 0, "Err :Direct3Dデバイスの作成に失敗しました。" },
    { (int32_t)0x00020002, 1, 0, "Err : デバイスをリセット中のため、初期化出来ませんでした。時間を置いて再度呼び出してください。" },
    { (int32_t)0x00020003, 1, 0, "Err : 呼び出し引数の設定が間違っています。" },
    { (int32_t)0x00020004, 1, 0, "Err : ご使用のデバイスは、DirectX9をサポートしていません。" },
    { (int32_t)0x00020005, 1, 0, "Err : VRAMが不足しています。" },
    { (int32_t)0x00020006, 1, 5, "Err :スクリーンショットの書き出しに失敗しました。[%s]" },
    { (int32_t)0x00020007, 1, 0, "Err :Direct3Dインスタンスが初期化されていません。]" },
    { (int32_t)0x00020008, 1, 0, "Err :Direct3Dデバイスが作成されていません。" },
    { (int32_t)0x00020009, 1, 0, "Err :テクスチャの生成に失敗しました。" },
    { (int32_t)0x0002000A, 1, 0, "Err :レンダーテクスチャとサーフェースの関連付けに失敗しました。" },
    { (int32_t)0x00020050, 2, 0, "Warn:Direct3Dインスタンスは、既に解放されています。" },
    { (int32_t)0x00020051, 2, 0, "Warn:Direct3Dデバイスは、既に解放されています。" },
    { (int32_t)0x00020052, 2, 0, "Warn:Direct3Dデバイスの描画の開始処理に失敗しました。" },
    { (int32_t)0x00020053, 2, 0, "Warn:Direct3Dデバイスの描画の終了処理に失敗しました。" },
    { (int32_t)0x00020054, 2, 0, "Warn:Direct3Dデバイスの転送処理に失敗しました。" },
    { (int32_t)0x00020055, 2, 0, "Warn:指定されたFSAAモードは、使えません。使用可能なモードを利用します。" },
    { (int32_t)0x00020100, 3, 0, "Info:Direct3Dインスタンスの初期化に成功しました。" },
    { (int32_t)0x00020101, 3, 0, "Info:Direct3Dデバイスの作成に成功しました。" },
    { (int32_t)0x00020102, 3, 0, "Info: ハードウェアアクセラレーションレイヤーモード(HAL)" },
    { (int32_t)0x00020103, 3, 0, "Info: ソフトウェアモード(SW)" },
    { (int32_t)0x00020104, 3, 0, "Info: 頂点ハードウェア処理モード" },
    { (int32_t)0x00020105, 3, 0, "Info: 頂点ソフトウェア処理モード" },
    { (int32_t)0x00020106, 3, 5, "Info:スクリーンショットの書き出しに成功しました。[%s]" },
    { (int32_t)0x00020107, 3, 0, "Info:レンダーターゲットの生成に成功しました。" },
    { (int32_t)0x00020108, 3, 2, "Info:フルスクリーンモードのFSAAの品質レベル。[%d]" },
    { (int32_t)0x00020109, 3, 2, "Info:ウィンドウモードのFSAAの品質レベル。[%d]" },
    { (int32_t)0x00020110, 3, 5, "Info:設定されたFSAAの品質レベル。[%s]" },
    { (int32_t)0x00030000, 1, 0, "Err :画像ファイルの読込に失敗しました。" },
    { (int32_t)0x00030001, 1, 0, "Err :デバイスがサポートしていない画像です。" },
    { (int32_t)0x00030002, 1, 0, "Err :画像を読み込むだけのビデオメモリが足りません。" },
    { (int32_t)0x00030003, 1, 0, "Err :関数の呼び出し方法が不正です。" },
    { (int32_t)0x00030004, 1, 0, "Err :引数データが不正です。" },
    { (int32_t)0x00030005, 1, 0, "Err :画像を読み込むだけのメインメモリが足りません。" },
    { (int32_t)0x00030006, 1, 0, "Warn:指定された画像IDが確保された範囲外です。" },
    { (int32_t)0x00030007, 1, 0, "Warn:画像データが読み込まれていません。" },
    { (int32_t)0x00030008, 1, 0, "Warn:確保された領域を超えています。" },
    { (int32_t)0x00030009, 1, 0, "Err :画像管理領域を確保するだけのメインメモリが足りません。" },
    { (int32_t)0x0003000A, 1, 0, "Err :頂点データ管理確保するだけのメモリが足りません。" },
    { (int32_t)0x00030100, 3, 5, "Info:画像ファイル[%s]の読込に成功しました。" },
    { (int32_t)0x00030101, 3, 2, "Info:  Width [%d]" },
    { (int32_t)0x00030102, 3, 2, "Info:  Height[%d]" },
    { (int32_t)0x00030103, 3, 2, "Info:  VRAM  [%d]Bytes" },
    { (int32_t)0x00030104, 3, 2, "Info:画像管理領域[%d]を確保しました。" },
    { (int32_t)0x00030105, 3, 2, "Info:頂点データ管理領域[%d]を確保しました。" },
    { (int32_t)0x00030106, 3, 2, "Info:画像データを解放しました。[%d]" },
    { (int32_t)0x00100001, 1, 0, "Err :新たにフレーム情報を作成するだけのメモリが足りません。" },
    { (int32_t)0x00100002, 1, 0, "Err :新たにフレーム定義名を作成するだけのメモリが足りません。" },
    { (int32_t)0x00100003, 1, 0, "Err :新たにメッシュコンテナを作成するだけのメモリが足りません。" },
    { (int32_t)0x00100004, 1, 0, "Err :新たにメッシュコンテナ定義名を作成するだけのメモリが足りません。" },
    { (int32_t)0x00100005, 1, 0, "Err :法線情報の追加に失敗しました。" },
    { (int32_t)0x00100006, 1, 0, "Err :patch meshesに対応していません。" },
    { (int32_t)0x00100007, 1, 0, "Err :FVFが記述されていないメッシュは読み込めません。" },
    { (int32_t)0x00100008, 1, 5, "Err :テクスチャファイル[%s]の読込に失敗しました。" },
    { (int32_t)0x00100101, 3, 0, "Info:新たにフレーム情報の作成に成功しました。" },
    { (int32_t)0x00100108, 3, 5, "Info:テクスチャファイル[%s]の読込に成功しました。" },
    { (int32_t)0x00100109, 3, 0, "Info:スキン情報がありませんでした。" },
    { (int32_t)0x0010010A, 3, 0, "Info:マテリアル情報がありませんでした。" },
    { (int32_t)0x00040001, 1, 0, "Err :初期化が完了していません。" },
    { (int32_t)0x00040002, 1, 0, "Err :3Dオブジェクトの領域確保に失敗しました。" },
    { (int32_t)0x00040003, 1, 5, "Err :Xファイル[%s]の読込に失敗しました。" },
    { (int32_t)0x00040004, 1, 0, "Err :テクスチャファイルの読込に失敗しました。" },
    { (int32_t)0x00040005, 1, 0, "Info:スキンデータが存在しません。" },
    { (int32_t)0x0004000A, 2, 0, "Info:アニメーションデータが存在しないので、アニメーションは行いません。" },
    { (int32_t)0x0004010A, 3, 5, "Info:Xファイル[%s]の読込に成功しました。" },
    { (int32_t)0x000400FF, 1, 0, "Err :指定しているパラメータが不正です。" },
    { (int32_t)0x00080001, 1, 0, "Err :DirectInput8インスタンスの作成に失敗しました。" },
    { (int32_t)0x00080002, 1, 0, "Err :キーボードデバイスの作成に失敗しました。" },
    { (int32_t)0x00080003, 1, 0, "Err :キーボードデバイスのフォーマット設定に失敗しました。" },
    { (int32_t)0x00080004, 1, 0, "Err :キーボードデバイスの協調モード設定に失敗しました。" },
    { (int32_t)0x00080005, 2, 0, "Info:ジョイスティックデバイスを取得できませんでした。" },
    { (int32_t)0x00080007, 1, 0, "Warn:ジョイスティックデバイスにフォーマット設定に失敗しました。" },
    { (int32_t)0x00080008, 1, 0, "Warn:ジョイスティックデバイスの協調モードの設定に失敗しました。" },
    { (int32_t)0x00080009, 1, 0, "Warn:ジョイスティックデバイスのプロパティの設定に失敗しました。" },
    { (int32_t)0x0008000D, 3, 2, "Info:ジョイスティックデバイス[%d]は確保されていません。" },
    { (int32_t)0x00080101, 3, 0, "Info:DirectInput8インスタンスの作成に成功しました。" },
    { (int32_t)0x00080102, 3, 0, "Info:キーボードデバイスの作成に成功しました。" },
    { (int32_t)0x00080103, 3, 0, "Info:キーボードデバイスのフォーマット設定に成功しました。" },
    { (int32_t)0x00080104, 3, 0, "Info:キーボードデバイスの協調モード設定に成功しました。" },
    { (int32_t)0x00080105, 3, 2, "Info:ジョイスティックデバイスの接続数：%d" },
    { (int32_t)0x00080106, 3, 2, "Info:ジョイスティックデバイス[%d]の設定を開始します。" },
    { (int32_t)0x00080106, 3, 2, "Info:ジョイスティックデバイス[%d]の設定を開始します。" },
    { (int32_t)0x00080107, 3, 2, "Info:ジョイスティックデバイス[%d]にフォーマット設定をしました。" },
    { (int32_t)0x00080108, 3, 2, "Info:ジョイスティックデバイス[%d]の協調モードを設定しました。" },
    { (int32_t)0x00080109, 3, 2, "Info:ジョイスティックデバイス[%d]のプロパティを設定しました。" },
    { (int32_t)0x0008010A, 3, 0, "Info:キーボードデバイスを解放しました。" },
    { (int32_t)0x0008010B, 3, 2, "Info:ジョイスティックデバイス[%d]を解放しました。" },
    { (int32_t)0x0008010C, 3, 0, "Info:DirectInput8インスタンスの解放に成功しました。" },
    { (int32_t)0x000A0001, 1, 0, "Err :DirectSound オブジェクトの作成に失敗しました。" },
    { (int32_t)0x000A0002, 1, 0, "Err :協調レベル設定に失敗しました。" },
    { (int32_t)0x000A0003, 1, 0, "Err :スピーカーの設定に失敗しました。" },
    { (int32_t)0x000A0004, 1, 0, "Err :プライマリバッファの作成に失敗しました。" },
    { (int32_t)0x000A0005, 1, 0, "Err :プライマリ・バッファのフォーマット設定に失敗しました。" },
    { (int32_t)0x000A0006, 1, 5, "Err :サウンドファイル[%s]の読み込みに失敗しました。" },
    { (int32_t)0x000A0007, 2, 2, "Warn:既に解放されています。" },
    { (int32_t)0x000A0008, 2, 0, "Warn:指定のインデックス番号が、範囲を超えています。" },
    { (int32_t)0x000A0100, 3, 0, "Info:DirectSoundの初期化に成功しました。" },
    { (int32_t)0x000A0103, 3, 2, "Info:サウンドデータを読み込みます。[%d]" },
    { (int32_t)0x000A0101, 3, 5, "Info:サウンドファイル[%s]の読み込みに成功しました。" },
    { (int32_t)0x000A0102, 3, 2, "Info:サウンドデータを解放しました。[%d]" },
    { (int32_t)0x00110001, 1, 5, "Err:シェーダーファイルの読み込みに失敗しました。[%s]" },
    { (int32_t)0x00110004, 1, 0, "Err:シェーダーファイルが設定されていません。" },
    { (int32_t)0x00110101, 3, 5, "Info:シェーダーファイルの読み込みに成功しました。[%s]" },
    { (int32_t)0x000B0001, 1, 5, "Err :曲ファイル[%s]が読み込めません。" },
    { (int32_t)0x00110001, 1, 0, "Err :登録する関数名が設定されていません。" },
    { (int32_t)0x00110002, 1, 0, "Err :メモリアロケートに失敗しました。" },
    { (int32_t)0x00110003, 1, 5, "Err :[%s]は登録済みの関数名です。" },
    { (int32_t)0x00110004, 1, 5, "Err :関数名[%s]は登録されていません。" },
    { (int32_t)0x00110005, 1, 5, "Err :スクリプトファイル[%s]のロードに失敗しました。" },
    { (int32_t)0xFFFFFFF0, 1, 5, "Err :%s" },
    { -1, 1, 0, "存在しないエラーコードです。\nライブラリの開発元に連絡して下さい。" },
};

const int MirqErrorTableCount = sizeof(MirqErrorTable) / sizeof(MirqErrorTable[0]) - 1;

namespace {

char g_logPath[MIRQ_LOG_PATH_MAX];
uint8_t g_timeStamp;

void AppendBounded(char* dst, size_t size, const char* src)
{
    size_t used = std::strlen(dst);
    if (used + 1 < size) {
        MirqCopyBounded(dst + used, size - used, src);
    }
}

const char* StringArg(const void* argument)
{
    return argument ? static_cast<const char*>(argument) : "(null)";
}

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
    case MirqErrorArgNone:
        MirqCopyBounded(text, MIRQ_LOG_TEXT_MAX, e.text);
        return true;
    case MirqErrorArgInt:
        std::snprintf(text, MIRQ_LOG_TEXT_MAX, e.text, IntArg(argument));
        return true;
    case MirqErrorArgString:
        std::snprintf(text, MIRQ_LOG_TEXT_MAX, e.text, StringArg(argument));
        return true;
    default:
        return false;
    }
}

void WriteLine(const char* line)
{
    if (g_logPath[0] == '\0') {
        return;
    }
    char stamp[32] = "";
    if (g_timeStamp) {
        std::time_t now = std::time(nullptr);
        std::tm* local = std::localtime(&now);
        if (local) {
            std::strftime(stamp, sizeof(stamp), "%Y/%m/%d %H:%M:%S", local);
        }
    }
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

void MirqLogOpen(const char* path, uint8_t timeStamp)
{
    // A path that does not fit would be cut to the name of some other file: no log at all.
    if (!path || std::strlen(path) >= sizeof(g_logPath)) {
        path = "";
    }
    MirqCopyBounded(g_logPath, sizeof(g_logPath), path);
    if (g_logPath[0] != '\0') {
        std::remove(g_logPath);
    }
    g_timeStamp = timeStamp;
}

void MirqLogWrite(const char* text)
{
    WriteLine(text ? text : "(null)");
}

std::string MirqLogFormatEntry(const MirqErrorEntry& entry, const char* context, const void* argument)
{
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
    if (entry.level == MirqErrorLevelWarning) {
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
    while (e->code != -1 && e->code != code) {
        ++e;
    }
    if (e->code != -1) {
        return MirqLogFormatEntry(*e, context, argument);
    }
    char message[MIRQ_LOG_MESSAGE_MAX] = "";
    std::snprintf(message, sizeof(message), "%s\nErrorCode[%08x]", e->text, static_cast<uint32_t>(code));
    return message;
}

void MirqLogCode(int32_t code, const char* context, const void* argument)
{
    if (g_logPath[0] == '\0') {
        return;
    }
    WriteLine(MirqLogFormatCode(code, context, argument).c_str());
}

void MirqLogClose()
{
}
