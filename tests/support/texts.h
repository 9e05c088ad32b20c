#pragma once

#include <QString>

// Texts and paths that tests in several folders compare against.

inline const QString kUnreachable =
    QStringLiteral("いまサーバーにつながりませんでした。少し時間をおいて、もう一度お試しください。");
inline const QString kUpdate =
    QStringLiteral("お使いの対局アプリの版では、この操作はできません。対局アプリを新しくしてください。");
inline const QString kExpired =
    QStringLiteral("入室の有効期限が切れました。いったんログインの画面に戻って、もう一度お入りください。");
// One code point outside the BMP: two QChar.
inline const QString kFace = QString::fromUcs4(U"\U0001F600");
inline const QString kLogin = QStringLiteral("/api/mobile/login");
inline const QString kMailLogin = QStringLiteral("/api/mail/auth/login");
