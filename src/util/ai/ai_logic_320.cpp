#include "util/ai/ai_logic_320.h"

namespace ai_logic_320 {

QString kvAiKindOfRoom(qint64 room)
{
    return room == 5 || room == 7 || room == 8 ? QStringLiteral("mail") : QStringLiteral("net");
}

}  // namespace ai_logic_320
