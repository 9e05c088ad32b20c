// The yardstick of bench_login_start: the least a Qt Widgets program does to show the
// login page's texts in a window of its size.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel page(QStringLiteral(
        "コルヴァン － ログイン Version:7.10 回線の正常状態 入室名\n"
        "パスワード 入室 終了 保存\n"
        "会員登録 パスワードを忘れた方 案内 会員規約\n"
        "このアプリについて スマホ特化対局 ぽるめ対局 （一手５秒の直感対局：子供、青少年、入門、初級者に最適）\n"
        "ルカノランキング戦 （１手１分のメール対局公式戦：僅かな時間の本格的な対局） プロ対局室 イベント対局\n"
        "タイトル棋戦 ネット対局 公式対局室 交遊対局室\n"
        "自由対局室（無料会員） 指導対局室 メール対局 交遊メール対局\n"
        "自由メール対局（無料会員） 使用許諾契約書の同意\n"
        "はじめての方は、［会員登録］からホームページでご登録ください。\n"
        "お問い合わせ：support@localhost ルカノランキング戦　参加募集\n"));
    page.resize(1200, 800);
    page.show();
    return app.exec();
}
