#include "net/mail/mail_box_reader.h"

#include "net/mail/mail_bounds.h"
#include "util/async/in_turns.h"
#include "util/json/json.h"
#include "util/json/json_scan.h"
#include "util/json/json_tree_builder.h"
#include "util/json/utf8_steps.h"
#include "util/text/code_points.h"
#include "util/text/num_read.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// As deep as any reply of the web APIs may nest (api_bounds::kReply).
constexpr int kBoxReaderDepth = 64;

// The members of a mail that its record reads.
enum class BoxField : quint8 {
    none,
    id,
    gameId,
    refsNo,
    from,
    to,
    title,
    body,
    createdAt,
    kind,
    trashFrom,
    gameStatus,
    hasKifu,
    unread,
    personal,
    myTurn,
};

constexpr int kBoxTexts = 8;  // from … gameStatus

struct BoxFieldName {
    const char* key;
    BoxField field;
};

constexpr std::array<BoxFieldName, 15> kBoxFieldNames{{
    {"id", BoxField::id},
    {"game_id", BoxField::gameId},
    {"refs_no", BoxField::refsNo},
    {"from", BoxField::from},
    {"to", BoxField::to},
    {"title", BoxField::title},
    {"body", BoxField::body},
    {"created_at", BoxField::createdAt},
    {"kind", BoxField::kind},
    {"trash_from", BoxField::trashFrom},
    {"game_status", BoxField::gameStatus},
    {"has_kifu", BoxField::hasKifu},
    {"unread", BoxField::unread},
    {"personal", BoxField::personal},
    {"my_turn", BoxField::myTurn},
}};

BoxField boxFieldOf(const std::string& key)
{
    // Every mail names its members: a key is compared only with those of its length.
    for (const BoxFieldName& name : kBoxFieldNames)
        if (key.size() == std::char_traits<char>::length(name.key) && key == name.key)
            return name.field;
    return BoxField::none;
}

int boxTextIndex(BoxField field)
{
    return int(field) - int(BoxField::from);
}

bool boxIsText(BoxField field)
{
    const int i = boxTextIndex(field);
    return i >= 0 && i < kBoxTexts;
}

qsizetype boxTextBound(BoxField field)
{
    switch (field) {
    case BoxField::title:
        return mail_bounds::kTitleChars;
    case BoxField::body:
        return mail_bounds::kBodyChars;
    default:
        return mail_bounds::kMaxWordChars;
    }
}

// One mail as its members arrive: each member's last value, as a tree would keep it.
struct BoxMailDraft {
    std::optional<qint64> id, gameId, refsNo;
    std::array<QString, kBoxTexts> texts;
    std::array<bool, kBoxTexts> notText{};  // present and no text: the mail is unreadable
    bool bodyCut = false;
    bool hasKifu = false, unread = false, personal = false;
    bool myTurnWrong = false;  // present and no truth value: the mail is unreadable

    // The member `field` holds `value` (null: as if absent; a list or an object: `nested`).
    void take(BoxField field, const Json& value, bool nested)
    {
        const bool absent = value.is_null() && !nested;
        switch (field) {
        case BoxField::id:
        case BoxField::gameId:
        case BoxField::refsNo: {
            std::optional<qint64>& n = field == BoxField::id ? id : field == BoxField::gameId ? gameId : refsNo;
            n = absent || nested ? std::nullopt : num_read::asIntOrNull(value);
            break;
        }
        case BoxField::hasKifu:
        case BoxField::unread:
        case BoxField::personal: {
            bool& flag = field == BoxField::hasKifu ? hasKifu : field == BoxField::unread ? unread : personal;
            flag = !nested && value.is_boolean() && value.get<bool>();
            break;
        }
        case BoxField::myTurn:
            myTurnWrong = !absent && (nested || !value.is_boolean());
            break;
        default:
            if (boxIsText(field)) {
                const int i = boxTextIndex(field);
                texts[i].clear();
                notText[i] = !absent && (nested || !value.is_string());
                if (field == BoxField::body)
                    bodyCut = false;
            }
            break;
        }
    }
    void takeText(BoxField field, const std::string& utf8)
    {
        const int i = boxTextIndex(field);
        const QString whole = kvjson::toQString(utf8);
        texts[i] = code_points::cut(whole, boxTextBound(field));
        notText[i] = false;
        if (field == BoxField::body)
            bodyCut = texts[i].size() < whole.size();
    }

    std::optional<MailMessage> mail() const
    {
        for (bool wrong : notText)
            if (wrong)
                return std::nullopt;
        if (myTurnWrong)
            return std::nullopt;
        MailMessage m;
        m.id = id.value_or(0);
        m.gameId = gameId.value_or(0);
        m.from = texts[boxTextIndex(BoxField::from)];
        m.to = texts[boxTextIndex(BoxField::to)];
        m.title = texts[boxTextIndex(BoxField::title)];
        m.body = texts[boxTextIndex(BoxField::body)];
        m.createdAt = texts[boxTextIndex(BoxField::createdAt)];
        m.kind = texts[boxTextIndex(BoxField::kind)];
        m.hasKifu = hasKifu;
        m.unread = unread;
        m.personal = personal;
        m.trashFrom = texts[boxTextIndex(BoxField::trashFrom)];
        m.gameStatus = texts[boxTextIndex(BoxField::gameStatus)];
        m.refsNo = refsNo.value_or(0);
        m.bodyCut = bodyCut;
        return m;
    }
};

// The reply's members that the records read.
enum class BoxTop : quint8 { other, list, profiles, unread, unprocessed, ok };

// Reads a box reply (or the finished games' reply) as its events come. The list's entries
// are read straight into mails (or, for the finished games, each into its own small tree
// and then its record); the profiles each into a small tree. Every other value is passed
// over as it comes.
class BoxTextReader final : public kvjson::ScanHandler {
public:
    explicit BoxTextReader(bool finished) : _finished(finished) {}

    bool null() override { return scalar(Json()); }
    bool boolean(bool v) override { return scalar(Json(v)); }
    bool number_integer(number_integer_t v) override { return scalar(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return scalar(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return scalar(Json(v)); }
    bool string(string_t& v) override
    {
        if (_skip == 0 && _mode == Mode::mail && boxIsText(_field)) {
            _mail.takeText(_field, v);
            return true;
        }
        return scalar(Json(std::move(v)));
    }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(true); }
    bool start_array(std::size_t) override { return open(false); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }
    bool key(string_t& k) override
    {
        if (_skip > 0)
            return true;
        switch (_mode) {
        case Mode::top:
            _top = topOf(k);
            if (_top == BoxTop::list)
                startList();
            else if (_top == BoxTop::profiles)
                startProfiles();
            break;
        case Mode::mail:
            _field = boxFieldOf(k);
            break;
        case Mode::profiles:
            _profileKey = std::move(k);
            break;
        case Mode::tree:
            _tree.key(std::move(k));
            break;
        case Mode::list:
            break;
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    // What the text held, once it was read to its end.
    bool object() const { return _object && !_broken; }
    bool refused() const { return _refused; }
    bool readable() const { return !_listWrong; }
    MailBoxData box()
    {
        MailBoxData box;
        box.messages = std::move(_mails);
        box.dropped = _dropped;
        box.unread = _unread.value_or(0);
        box.unprocessed = _unprocessed;
        box.profiles = profiles();
        return box;
    }
    MailFinishedData finishedGames()
    {
        MailFinishedData data;
        data.games = std::move(_games);
        data.dropped = _dropped;
        data.profiles = profiles();
        return data;
    }

private:
    enum class Mode { top, list, mail, tree, profiles };

    BoxTop topOf(const std::string& key) const
    {
        if (key == (_finished ? "games" : "messages"))
            return BoxTop::list;
        if (key == "profiles")
            return BoxTop::profiles;
        if (key == "ok")
            return BoxTop::ok;
        if (!_finished && key == "unread")
            return BoxTop::unread;
        if (!_finished && key == "unprocessed")
            return BoxTop::unprocessed;
        return BoxTop::other;
    }

    // A member met again takes the place of the one before.
    void startList()
    {
        _mails.clear();
        _games.clear();
        _dropped = 0;
        _listWrong = false;
    }
    void startProfiles()
    {
        _profiles.clear();
        _profileAt.clear();
    }

    qsizetype kept() const { return _finished ? _games.size() : _mails.size(); }
    qsizetype bound() const { return _finished ? mail_bounds::kFinishedGames : mail_bounds::kBoxMessages; }

    // The reply's top-level member `_top` holds `value` (a list or an object when `nested`).
    void topValue(const Json& value, bool nested)
    {
        switch (_top) {
        case BoxTop::list:
            // Null is no list at all; a list opens its own mode, anything else is wrong.
            _listWrong = nested || !value.is_null();
            break;
        case BoxTop::unread:
            _unread = nested || value.is_null() ? std::nullopt : num_read::asIntOrNull(value);
            break;
        case BoxTop::unprocessed:
            _unprocessed = nested || value.is_null() ? std::nullopt : num_read::asIntOrNull(value);
            break;
        case BoxTop::ok:
            _refused = !nested && value.is_boolean() && !value.get<bool>();
            break;
        case BoxTop::profiles:
        case BoxTop::other:
            break;
        }
    }

    bool scalar(Json value)
    {
        if (_skip > 0)
            return true;
        switch (_mode) {
        case Mode::top:
            if (_depth == 0) {
                _broken = true;  // no object
                return false;
            }
            topValue(value, false);
            break;
        case Mode::list:
            // An entry that is no object: unreadable within the bound, dropped past it.
            if (kept() < bound())
                _listWrong = true;
            else
                ++_dropped;
            break;
        case Mode::mail:
            _mail.take(_field, value, false);
            break;
        case Mode::tree:
            _tree.value(std::move(value));
            break;
        case Mode::profiles:
            takeProfile(std::move(_profileKey), std::nullopt);
            break;
        }
        return true;
    }

    bool open(bool object)
    {
        if (++_depth > kBoxReaderDepth) {
            _broken = true;
            return false;
        }
        if (_skip > 0) {
            ++_skip;
            return true;
        }
        switch (_mode) {
        case Mode::top:
            if (_depth == 1) {
                _object = object;
                _broken = !object;
                return object;
            }
            if (_top == BoxTop::list && !object) {
                _mode = Mode::list;
                return true;
            }
            if (_top == BoxTop::profiles && object) {
                _mode = Mode::profiles;
                return true;
            }
            topValue(Json(), true);
            ++_skip;
            return true;
        case Mode::list:
            if (kept() >= bound()) {
                ++_dropped;
                ++_skip;
            } else if (!object) {
                _listWrong = true;
                ++_skip;
            } else if (_finished) {
                _mode = Mode::tree;
                _treeDepth = _depth;
                _tree.open(Json::object());
            } else {
                _mode = Mode::mail;
                _mail = BoxMailDraft();
                _field = BoxField::none;
            }
            return true;
        case Mode::mail:
            _mail.take(_field, Json(), true);
            ++_skip;
            return true;
        case Mode::tree:
            _tree.open(object ? Json::object() : Json::array());
            return true;
        case Mode::profiles:
            if (!object) {
                takeProfile(std::move(_profileKey), std::nullopt);
                ++_skip;
                return true;
            }
            _mode = Mode::tree;
            _treeDepth = _depth;
            _tree.open(Json::object());
            return true;
        }
        return true;
    }

    bool close()
    {
        --_depth;
        if (_skip > 0) {
            --_skip;
            return true;
        }
        switch (_mode) {
        case Mode::top:
        case Mode::list:
        case Mode::profiles:
            // The list or the profiles end; the reply's own end changes nothing.
            _mode = Mode::top;
            return true;
        case Mode::mail:
            if (std::optional<MailMessage> m = _mail.mail())
                _mails.append(std::move(*m));
            else
                _listWrong = true;
            _mode = Mode::list;
            return true;
        case Mode::tree:
            _tree.close();
            if (_depth + 1 > _treeDepth)
                return true;
            closeTree();
            return true;
        }
        return true;
    }

    // A finished game's or a profile's tree is whole.
    void closeTree()
    {
        const Json tree = _tree.take();
        if (_finished && _top == BoxTop::list) {
            if (std::optional<MailFinishedGame> g = MailFinishedGame::fromJson(tree))
                _games.append(std::move(*g));
            else
                _listWrong = true;
            _mode = Mode::list;
            return;
        }
        takeProfile(std::move(_profileKey), MailProfile::fromJson(tree));
        _mode = Mode::profiles;
    }

    void takeProfile(std::string key, std::optional<MailProfile> profile)
    {
        const auto [at, fresh] = _profileAt.try_emplace(key, _profiles.size());
        if (fresh)
            _profiles.emplace_back(std::move(key), std::move(profile));
        else
            _profiles[at->second].second = std::move(profile);
    }

public:
    // Makes the records of up to `count` more profiles, letting go of what they were read
    // from; true once all are made. A box names thousands: they are made a share a turn.
    bool profilesStep(qsizetype count)
    {
        _profileAt = {};
        for (const qsizetype end = std::min<qsizetype>(qsizetype(_profiles.size()), _profilesMade + count);
             _profilesMade < end; ++_profilesMade) {
            auto& [key, profile] = _profiles[std::size_t(_profilesMade)];
            const std::string name = std::move(key);
            const std::optional<MailProfile> made = std::move(profile);
            // As MailBoxData::profilesOf reads them: in the reply's order, those that are
            // objects, as many as the bound, by their names cut to a word's length.
            if (!made || _profilesRead >= mail_bounds::kBoxProfiles)
                continue;
            ++_profilesRead;
            _profileMap.insert(code_points::cut(kvjson::toQString(name), mail_bounds::kMaxWordChars), *made);
        }
        return _profilesMade >= qsizetype(_profiles.size());
    }

private:
    QMap<QString, MailProfile> profiles()
    {
        profilesStep(qsizetype(_profiles.size()));
        return std::move(_profileMap);
    }
    const bool _finished;
    Mode _mode = Mode::top;
    int _depth = 0;
    int _skip = 0;  // the lists and objects open inside a value passed over
    bool _object = false;
    bool _broken = false;
    bool _refused = false;
    BoxTop _top = BoxTop::other;

    bool _listWrong = false;
    qsizetype _dropped = 0;
    QList<MailMessage> _mails;
    QList<MailFinishedGame> _games;
    BoxMailDraft _mail;
    BoxField _field = BoxField::none;
    std::optional<qint64> _unread;
    std::optional<qint64> _unprocessed;

    JsonTreeBuilder _tree;
    int _treeDepth = 0;
    std::string _profileKey;
    std::vector<std::pair<std::string, std::optional<MailProfile>>> _profiles;
    std::unordered_map<std::string, std::size_t> _profileAt;
    qsizetype _profilesMade = 0;
    qsizetype _profilesRead = 0;
    QMap<QString, MailProfile> _profileMap;
};

// The reader once the one-pass reading ended with `end`; null when the text is no readable
// JSON.
std::unique_ptr<BoxTextReader> readerAfter(kvjson::ScanEnd end, std::unique_ptr<BoxTextReader> reader)
{
    return end == kvjson::ScanEnd::read ? std::move(reader) : nullptr;
}

// The reader that read the text whole; null when it is no readable JSON text.
std::unique_ptr<BoxTextReader> boxRead(QByteArrayView whole, bool finished)
{
    const QByteArrayView utf8 = kvjson::beforeNull(whole);
    if (!utf8.isValidUtf8())
        return nullptr;
    auto reader = std::make_unique<BoxTextReader>(finished);
    const kvjson::ScanEnd end = kvjson::scanUtf8(utf8, *reader);
    return readerAfter(end, std::move(reader));
}

mail_box_reader::Reading<MailBoxData> boxReading(BoxTextReader* reader)
{
    mail_box_reader::Reading<MailBoxData> reading;
    if (!reader || !reader->object())
        return reading;
    reading.object = true;
    reading.refused = reader->refused();
    if (reader->readable())
        reading.record = reader->box();
    return reading;
}

mail_box_reader::Reading<MailFinishedData> finishedReading(BoxTextReader* reader)
{
    mail_box_reader::Reading<MailFinishedData> reading;
    if (!reader || !reader->object())
        return reading;
    reading.object = true;
    reading.refused = reader->refused();
    if (reader->readable())
        reading.record = reader->finishedGames();
    return reading;
}

// The profiles made a turn once a box is read: some 3 ms.
constexpr qsizetype kProfilesPerTurn = 2'000;

// A reply's text read across turns: checked a piece a turn, then read in UTF-8 a share a
// turn, then its profiles made a share a turn.
template <class Record>
Pending<mail_box_reader::Reading<Record>> readInTurns(QByteArray utf8, QObject* context, bool finished,
                                                      mail_box_reader::Reading<Record> (*reading)(BoxTextReader*))
{
    struct Run {
        Run(QByteArray whole, bool finished)
            : bytes(std::move(whole)),
              utf8(kvjson::beforeNull(bytes)),
              check(utf8),
              reader(std::make_unique<BoxTextReader>(finished))
        {
        }
        const QByteArray bytes;
        const QByteArrayView utf8;  // what the library reads of them
        Utf8Steps check;
        std::unique_ptr<BoxTextReader> reader;
        std::unique_ptr<kvjson::ScanSteps> steps;
        std::unique_ptr<BoxTextReader> read;  // the reader once the text is read
    };
    auto run = std::make_shared<Run>(std::move(utf8), finished);
    Promise<mail_box_reader::Reading<Record>> done;
    inTurns(context, [run, done, reading] {
        if (!run->steps) {
            // A piece of bytes a turn costs about what a share of code units costs to read.
            if (!run->check.step(kvjson::kScanShareUnits * 4))
                return false;
            if (!run->check.valid()) {
                done.resolve(reading(nullptr));
                return true;
            }
            run->steps = std::make_unique<kvjson::ScanSteps>(run->utf8, *run->reader);
            return false;
        }
        if (!run->read) {
            const std::optional<kvjson::ScanEnd> end = run->steps->step(kvjson::kScanShareUnits);
            if (!end)
                return false;
            run->read = readerAfter(*end, std::move(run->reader));
            if (run->read)
                return false;
        } else if (!run->read->profilesStep(kProfilesPerTurn)) {
            return false;
        }
        done.resolve(reading(run->read.get()));
        return true;
    });
    return done.pending();
}

}  // namespace

namespace mail_box_reader {

Reading<MailBoxData> box(QByteArrayView utf8)
{
    return boxReading(boxRead(utf8, false).get());
}

Reading<MailFinishedData> finished(QByteArrayView utf8)
{
    return finishedReading(boxRead(utf8, true).get());
}

Pending<Reading<MailBoxData>> boxInTurns(QByteArray utf8, QObject* context)
{
    return readInTurns<MailBoxData>(std::move(utf8), context, false, boxReading);
}

Pending<Reading<MailFinishedData>> finishedInTurns(QByteArray utf8, QObject* context)
{
    return readInTurns<MailFinishedData>(std::move(utf8), context, true, finishedReading);
}

}  // namespace mail_box_reader
