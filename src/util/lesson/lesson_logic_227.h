#pragma once

#include <QString>

// Rules and texts of lessons that screens outside the lesson room use.
namespace lesson_logic_227 {

// The lobby's notice line while the office has lesson notices for the member:
// "事務局からのお知らせが<count>件届いております。［〒対局］をお開きください。".
QString lessonTelopNotice(qint64 count);

// A teacher of the lesson service: the role "pro".
bool lessonIsPro(const QString& role);

}  // namespace lesson_logic_227
