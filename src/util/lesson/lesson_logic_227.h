#pragma once

#include <QString>

// Rules and texts of lessons that screens outside the lesson room use.
namespace lesson_logic_227 {

// The lobby's notice line while the office has lesson notices for the member:
// "事務局からのお知らせが<count>件届いております。［〒対局］をお開きください。".
QString lessonTelopNotice(qint64 count);

// The office-notice dialog of the lobby, two lines: "事務局からのお知らせが<count>件届いて
// おります。" and the way to read them.
QString lessonNoticeDialogBody(qint64 count);

// What happens to the entries already made when a slot stops taking new ones.
QString lessonSlotCloseWaitingText(qint64 waiting);
// The question before a teacher leaves the room: today's `count` slots stop taking
// entries, what becomes of the `waiting` ones, the roster's columns, and that it cannot
// be undone; four lines.
QString lessonLogoutAskBody(qint64 count, qint64 waiting);

// A teacher of the lesson service: the role "pro".
bool lessonIsPro(const QString& role);

}  // namespace lesson_logic_227
