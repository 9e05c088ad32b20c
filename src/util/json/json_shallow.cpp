/*
 * Turns an over-nested text away by counting brackets in its raw bytes, one pass without
 * recursion, before a tree is built from it.
 */
#include "util/json/json_shallow.h"

#include "util/json/json.h"

namespace kvjson {

int nestingDepth(QByteArrayView utf8, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        if (inString) {
            // A backslash covers just the byte after it: in "a\"[" the inner quote does not end
            // the string, so the bracket is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit)
                        return deepest;
                }
                break;
            case ']':
            case '}':
                // Brackets are not matched by kind here; whether they pair up is left to the
                // parser.
                --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

Json parseShallow(QByteArrayView utf8, int maxDepth)
{
    if (nestingDepth(utf8, maxDepth) > maxDepth)
        return Json(Json::value_t::discarded);
    return parse(utf8);
}

}  // namespace kvjson
