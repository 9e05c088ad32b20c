#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The type size of every chat line, one value for the whole program: the lobby's chat and
// every game room's chat show their lines in it, and picking a size in any of them changes
// all that are open. The size is chosen by name ("小", "普通", "大", "特大") and remembered
// in the local store for every member of this computer.
namespace chat_font_349 {

// The current size in points. Listeners hear of a change only when the value changes.
class ChatFontNotifier : public QObject {
    Q_OBJECT
public:
    explicit ChatFontNotifier(qreal points) : _points(points) {}

    qreal value() const { return _points; }
    void setValue(qreal points);

signals:
    void changed(qreal points);

private:
    qreal _points;
};

// The notifier, made on first use with the stored size; it lives as long as the process.
ChatFontNotifier& gChatFont349();

// The size names in menu order.
const QStringList& chatFontNames349();
// The points of a size name: 10, 12, 15 or 20; 12 for an unknown or missing name.
qreal chatFontOf349(const std::optional<QString>& name);
// The points of the stored name; 12 when nothing usable is stored.
qreal chatFontSaved349();
// For a name of the table: the notifier takes its points and the name is stored (a failed
// store is swallowed). Any other name changes nothing.
void chatFontRemember349(const QString& name);

}  // namespace chat_font_349
