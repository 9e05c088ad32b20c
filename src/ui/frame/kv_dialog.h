#pragma once

#include "util/async/pending.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class KvNavigator;
class KvPage;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A dialog drawn inside the window over a barrier that covers the pages: a card with a
// title, a text, optional content and a row of buttons. It never blocks: its typed form
// (KvDialogOf) answers through a pending result. Opened from a page, it belongs to that
// page: it shows while the page is on top and closes unanswered when the page leaves.
// Opened on the navigator itself, it stays above every page.
class KvDialog : public QWidget {
    Q_OBJECT
public:
    // What a click on the barrier, or Escape, does.
    enum class Outside {
        staysOpen,  // nothing: only the dialog's own buttons close it
        closes,     // closes the dialog without an answer
    };
    enum class Button { text, filled };

    KvDialog(const QString& title, Outside outside);
    ~KvDialog() override;

    // A wrapped text under the title.
    void setText(const QString& text);
    // A new title (an empty one hides it).
    void setTitle(const QString& title);
    // A widget under the text (the dialog takes it over).
    void setContent(QWidget* content);
    // The widget that has the keyboard when the dialog opens (else the first that takes it).
    void setInitialFocus(QWidget* widget);
    // Shows the card at the top centre of the window instead of its centre.
    void setAlignTop(bool top);

    bool isOpen() const;
    KvNavigator* navigator() const;
    // The page the dialog belongs to; null for a dialog of the navigator itself.
    KvPage* owner() const;
    // Closes the dialog without an answer.
    void dismiss();

protected:
    // A button that runs `onClick`; buttons stand in the order added, at the right.
    QPushButton* addActionButton(const QString& text, Button kind, std::function<void()> onClick);
    // Shows the dialog (once) over the page of `context`, or over every page when
    // `context` is the navigator (or lies above it). Without a place to show it (no
    // navigator, or a page that has left), the dialog closes at once without an answer.
    // The navigator takes the dialog over; it is deleted once closed.
    void openOn(QWidget* context);
    // Takes the dialog away; the result is the subclass's business.
    void closeDialog();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class KvNavigator;
    // Completes the result as empty, unless an answer was given.
    virtual void settle() = 0;
    bool belongsTo(const KvPage* top) const;
    void takeFocus();
    void placeCard();
    QList<QWidget*> focusChain() const;

    Outside _outside;
    QPointer<KvNavigator> _navigator;
    QPointer<KvPage> _owner;
    bool _ofPage = false;
    bool _pressedOutside = false;
    bool _alignTop = false;
    QWidget* _card;
    QLabel* _title;
    QLabel* _text;
    QVBoxLayout* _body;
    QHBoxLayout* _buttons;
    QPointer<QWidget> _initialFocus;
};

// A dialog that answers a T: a button closes it with its value; the barrier, Escape, the
// page leaving or dismiss() close it without one.
template <class T>
class KvDialogOf : public KvDialog {
public:
    using KvDialog::KvDialog;

    // A button that closes the dialog with `value`.
    QPushButton* addButton(const QString& text, T value, Button kind = Button::text)
    {
        return addActionButton(text, kind, [this, value] { finish(value); });
    }

    // Shows the dialog (see openOn) and answers its result.
    Pending<std::optional<T>> open(QWidget* context)
    {
        Pending<std::optional<T>> answer = _result.pending();
        openOn(context);
        return answer;
    }

    Pending<std::optional<T>> result() const { return _result.pending(); }

    // Closes the dialog with `value`, when it is still open.
    void finish(T value)
    {
        if (!isOpen())
            return;
        _result.resolve(std::optional<T>(std::move(value)));
        closeDialog();
    }

private:
    void settle() override { _result.resolve(std::nullopt); }

    Promise<std::optional<T>> _result;
};
