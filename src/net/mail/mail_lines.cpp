/*
 * Turns anticipation lines into nested JSON arrays in their given order; no lines give an empty
 * array, not null.
 */
#include "net/mail/mail_lines.h"

#include "util/json/json.h"

Json mailLinesToJson(const MailLines& lines)
{
    Json out = Json::array();
    for (const QList<Pt>& line : lines) {
        Json points = Json::array();
        for (const Pt& p : line)
            points.push_back(Json::array({p.x, p.y}));
        out.push_back(std::move(points));
    }
    return out;
}
