#pragma once

#include <QIcon>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

// The bar at the top of a page: black, with the page's title in white, an optional back
// arrow at the left and the page's actions at the right.
class KvAppBar : public QWidget {
    Q_OBJECT
public:
    explicit KvAppBar(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);

    // A back arrow at the left: it asks the navigator to go back, as the page allows.
    QToolButton* addBackArrow();
    // A text button at the right, after the ones added before.
    QToolButton* addTextAction(const QString& text);
    // Any widget at the right, after the ones added before.
    void addTrailing(QWidget* widget);

    // An outlined white button with the back arrow before `label`, for dark bars and
    // coloured strips; dimmed while disabled.
    static QPushButton* outlinedBackButton(const QString& label);
    // The bars' sound switch: a white loudspeaker, with sound waves when on and a
    // cross when off.
    static QIcon speakerIcon(bool on);
    // The bars' refresh action: a white circular arrow.
    static QIcon refreshIcon();
    // The style sheet of a tool button that a style sheet has taken off the bar's palette:
    // borderless on the bar's own colour, faintly lighter under the pointer, with the
    // button's own `declarations` added.
    static QString flatButtonSheet(const QString& declarations);

private:
    QHBoxLayout* _row;
    QLabel* _title;
    QToolButton* _back = nullptr;
};
