/*
 * Builds the login screen's two guide boxes from the service's JSON or from built-in text, and
 * picks the lobby's notice line. A fetch sends one GET, checks the reply and hands its object to
 * KvLoginBoxes::fromJson, which reads each side on its own and puts the default lines where a side
 * comes out empty. The defaults pass through the text-form parser, so they meet the same limits on
 * lines, text and links as the service's lines. The one lasting state is the replaceable loader
 * behind gFetchLoginBoxes.
 */
#include "net/api/apptext_330.h"

#include "net/api/http_call.h"
#include "net/api/server_addresses.h"
#include "net/api/web_api.h"
#include "util/json/json.h"
#include "util/lesson/lesson_logic_227.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>

#include <algorithm>

namespace apptext_330 {
namespace {

// The links' character sets, checked by hand: the login page reads its default boxes
// before its first paint, and a regular expression there costs more than the whole check.
bool isAsciiAlnum(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

bool allOf(QStringView text, bool (*allowed)(char16_t))
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [allowed](QChar c) { return allowed(c.unicode()); });
}

bool isHttpsChar(char16_t c)
{
    // Blanks, double quotes, angle brackets, backslashes and non-ASCII letters are all outside
    // this set, so one of them refuses the whole link.
    return isAsciiAlnum(c) || QStringView(u"-._~:/?#[]@!$&'()*+,;=%").contains(QChar(c));
}

bool isMailLocalChar(char16_t c)
{
    return isAsciiAlnum(c) || QStringView(u".!#$%&'*+/=?^_{}~-`").contains(QChar(c));
}

bool isMailHostChar(char16_t c)
{
    return isAsciiAlnum(c) || c == u'.' || c == u'-';
}

bool isHttpsLink(QStringView link)
{
    const QStringView scheme = u"https://";
    return link.startsWith(scheme) && allOf(link.mid(scheme.size()), isHttpsChar);
}

bool isMailtoLink(QStringView link)
{
    const QStringView scheme = u"mailto:";
    if (!link.startsWith(scheme))
        return false;
    const QStringView address = link.mid(scheme.size());
    const qsizetype at = address.indexOf(u'@');
    return at >= 0 && allOf(address.left(at), isMailLocalChar) && allOf(address.mid(at + 1), isMailHostChar);
}

bool isBoxControl(char16_t c)
{
    // The line and paragraph separators 0x2028 and 0x2029 lie outside both control ranges and need
    // tests of their own.
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Control characters become blanks, so no line break or direction mark reaches a box.
QString withoutControls(QString text)
{
    for (QChar& c : text)
        if (isBoxControl(c.unicode()))
            c = u' ';
    return text;
}

// The first `limit` characters, trimmed; a pair of surrogates is never cut in half.
QString cutTo(const QString& text, int limit)
{
    if (text.size() <= limit)
        return text;
    QString cut = text.left(limit);
    // The limit counts UTF-16 units. With a limit of 80, a high surrogate at index 79 has lost its
    // partner at index 80, so it goes too and 79 units stay. The limit must be at least 1, because
    // back() needs a non-empty string.
    if (cut.back().isHighSurrogate())
        cut.chop(1);
    return cut.trimmed();
}

QString itemText(const Json& item, const char* key)
{
    const Json* value = kvjson::member(item, key);
    if (!value)
        return {};
    return withoutControls(kvjson::textForm(*value)).trimmed();
}

// A refused link costs the line only its link; the text is still shown.
QString keptLink(const QString& link)
{
    return kvLinkOk(link) ? link : QString();
}

QList<KvBoxLine> trimBlank(QList<KvBoxLine> lines)
{
    while (!lines.isEmpty() && lines.front().text.isEmpty())
        lines.removeFirst();
    while (!lines.isEmpty() && lines.back().text.isEmpty())
        lines.removeLast();
    return lines;
}

QList<KvBoxLine> defaultLeft()
{
    return kvParseBoxLines(QStringLiteral("はじめての方は、［会員登録］からホームページでご登録ください。\nお問い合わせ：")
                           + server_addresses::supportMail());
}

QList<KvBoxLine> defaultRight()
{
    QString site = server_addresses::serviceSite();
    // Dropping the trailing slashes first leaves exactly one slash before "rukano". The address
    // then has to pass kvLinkOk like any other, or the line shows without a link.
    while (site.endsWith(u'/'))
        site.chop(1);
    return kvParseBoxLines(QStringLiteral("ルカノランキング戦　参加募集｜") + site + QStringLiteral("/rukano/"));
}

// One load of the boxes; it goes once it has answered.
class BoxesFetch : public QObject {
public:
    // Owned by the fetch, so the manager lives as long as its request is under way.
    QNetworkAccessManager nam;
    Promise<std::optional<KvLoginBoxes>> answer;

    void finish(std::optional<KvLoginBoxes> boxes)
    {
        answer.resolve(std::move(boxes));
        // finish can run inside a callback of a reply that belongs to `nam`. Deleting at once
        // would destroy that reply while it is still in use, so the deletion waits for the event
        // loop.
        deleteLater();
    }
};

std::optional<KvLoginBoxes> boxesOfReply(const http_call::Reply& reply)
{
    if (reply.status != 200 || reply.body.isEmpty())
        return std::nullopt;
    const std::optional<Json> answer = web_api::replyObject(reply);
    const Json* ok = answer ? kvjson::member(*answer, "ok") : nullptr;
    if (!ok || !ok->is_boolean() || !ok->get<bool>())
        return std::nullopt;
    return KvLoginBoxes::fromJson(*answer);
}

}  // namespace

Pending<std::optional<KvLoginBoxes>> kvFetchLoginBoxes(const QString& mailBase)
{
    auto* fetch = new BoxesFetch;
    // Taken before the request starts: from then on the fetch ends itself, and the return must not
    // depend on it.
    Pending<std::optional<KvLoginBoxes>> result = fetch->answer.pending();
    http_call::get(fetch->nam, QUrl(mailBase + QStringLiteral("/api/mail/app_texts")), {}, http_call::kDefaultLimitMs)
        .onDone(fetch, [fetch](const Outcome<http_call::Reply>& reply) {
            // A failed call resolves to none instead of rejecting, so a caller has a single path
            // to handle.
            fetch->finish(reply.ok() ? boxesOfReply(reply.value()) : std::nullopt);
        });
    return result;
}

BoxesLoader& gFetchLoginBoxes()
{
    // Made at the first call and handed out by reference: assigning to the result replaces the
    // loader for every later call.
    static BoxesLoader loader = kvFetchLoginBoxes;
    return loader;
}

QList<KvBoxLine> kvBoxLinesFromJson(const Json& value)
{
    QList<KvBoxLine> lines;
    if (!value.is_array())
        return lines;
    for (const Json& item : value) {
        // The limit counts the lines kept, so skipped items do not use up a place.
        if (lines.size() >= kvBoxMaxLines)
            break;
        if (!item.is_object())
            continue;
        const QString text = cutTo(itemText(item, "text"), kvBoxMaxText);
        const QString link = itemText(item, "url");
        if (!text.isEmpty()) {
            // The link was read before this choice and is judged only now: an item with a link but
            // no text is skipped, whether or not the link would pass.
            const Json* center = kvjson::member(item, "center");
            lines.append(KvBoxLine{text, keptLink(link), center && center->is_boolean() && center->get<bool>()});
        } else if (link.isEmpty()) {
            // Neither text nor link is a deliberate blank line.
            lines.append(KvBoxLine{});
        }
    }
    return trimBlank(lines);
}

QList<KvBoxLine> kvParseBoxLines(const QString& text)
{
    QString normal = text;
    // The pair goes first; otherwise each "\r\n" would become two breaks and add a blank line.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList raw = normal.split(u'\n');
    for (QString& line : raw)
        line = line.trimmed();
    while (!raw.isEmpty() && raw.front().isEmpty())
        raw.removeFirst();
    while (!raw.isEmpty() && raw.back().isEmpty())
        raw.removeLast();

    const QString centreMark = QStringLiteral("【中】");
    QList<KvBoxLine> lines;
    for (const QString& rawLine : raw) {
        if (lines.size() >= kvBoxMaxLines)
            break;
        QString line = withoutControls(rawLine).trimmed();
        bool center = false;
        if (line.startsWith(centreMark)) {
            center = true;
            line = line.mid(centreMark.size()).trimmed();
        }
        if (line.isEmpty()) {
            lines.append(KvBoxLine{});
            continue;
        }
        const auto [label, link] = kvSplitLine(line);
        const QString shown = cutTo(label, kvBoxMaxText);
        if (shown.isEmpty())
            continue;
        lines.append(KvBoxLine{shown, keptLink(link), center});
    }
    // The ends can be blank again by now: a line of "【中】" alone becomes a blank one, and the limit
    // may stop right after a blank line.
    return trimBlank(lines);
}

std::pair<QString, QString> kvSplitLine(const QString& line)
{
    // The wide bar wins even when a narrow one stands before it: "a|b｜c" gives the label "a|b" and
    // the link "c".
    qsizetype at = line.indexOf(u'｜');
    if (at < 0)
        at = line.indexOf(u'|');
    if (at < 0)
        return {line.trimmed(), QString()};
    return {line.left(at).trimmed(), line.mid(at + 1).trimmed()};
}

bool kvLinkOk(const QString& link)
{
    if (link.isEmpty() || link.size() > kvBoxMaxLink)
        return false;
    return isHttpsLink(link) || isMailtoLink(link);
}

std::pair<QString, QString> kvBulletOf(const QString& text)
{
    static const QStringList bullets{QStringLiteral("●"), QStringLiteral("○"), QStringLiteral("◆"),
                                     QStringLiteral("◇"), QStringLiteral("■"), QStringLiteral("□"),
                                     QStringLiteral("・")};
    for (const QString& bullet : bullets) {
        if (!text.startsWith(bullet))
            continue;
        const QString rest = text.mid(bullet.size()).trimmed();
        if (!rest.isEmpty())
            return {bullet, rest};
        // The bullets are different single characters, so no other can match. A bullet with
        // nothing behind it is ordinary text and comes back whole.
        break;
    }
    return {QString(), text};
}

QString kvTelopText(qint64 lessonNotices, const std::optional<QString>& serverText)
{
    // Any positive count hides the server's text, even when there is one.
    if (lessonNotices > 0)
        return lesson_logic_227::lessonTelopNotice(lessonNotices);
    const QString text = serverText.value_or(QString()).trimmed();
    if (!text.isEmpty())
        return text;
    return QStringLiteral("コルヴァンへようこそ。初級者からコルヴァン八段まで何度でも挑戦できます。");
}

}  // namespace apptext_330

KvLoginBoxes KvLoginBoxes::fromJson(const Json& answer)
{
    const Json* login = kvjson::member(answer, "login");
    // A missing or mistyped "login" becomes an empty object, so both sides are simply not found
    // and end with their defaults.
    const Json box = login && login->is_object() ? *login : Json::object();
    const Json* left = kvjson::member(box, "left");
    const Json* right = kvjson::member(box, "right");
    KvLoginBoxes boxes;
    boxes.left = apptext_330::kvBoxLinesFromJson(left ? *left : Json());
    boxes.right = apptext_330::kvBoxLinesFromJson(right ? *right : Json());
    // Each side is tested after cleaning, so a list whose items were all skipped also gets the
    // defaults, while the other side keeps the service's lines.
    if (boxes.left.isEmpty())
        boxes.left = apptext_330::defaultLeft();
    if (boxes.right.isEmpty())
        boxes.right = apptext_330::defaultRight();
    return boxes;
}

KvLoginBoxes KvLoginBoxes::defaults()
{
    return {apptext_330::defaultLeft(), apptext_330::defaultRight()};
}
