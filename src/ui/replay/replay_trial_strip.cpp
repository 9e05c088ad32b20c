/*
 * Creates the trial controls once in _trialStrip() and from then on fits them to the state in
 * _renderTrial(), which therefore needs the strip to exist. Presses and typed text go into
 * ReplayScreenState; rendering carries its mode, turn choice, text and rights back to the widgets.
 * A button whose step is not possible gets a null action. _askComment() stands apart: it opens a
 * dialog and hands back the confirmed text, or none.
 */
#include "ui/replay/replay_screen.h"

#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_text_area.h"
#include "ui/replay/replay_screen_state.h"
#include "ui/study/kt_button.h"
#include "ui/study/kt_wrap_row.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// The strip under the replay's board: trial moves, posting them as a figure, and the
// comment of the position; a plain record (no study) shows them disabled.

namespace {

// Equal to kCommentMaxChars, by which _postComment cuts; if this were larger, text accepted here
// would be lost there.
constexpr int kTrialCommentMax = 1000;

}  // namespace

QWidget* ReplayScreen::_trialStrip()
{
    auto* strip = new QWidget(this);
    auto* column = new QVBoxLayout(strip);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);

    auto* row = new KtWrapRow(strip);
    _trialToggle = new KtButton(u"試し打ち開始"_s, KtButton::kGeneral, row);
    _turnLabel = new QLabel(u"手番："_s, row);
    _turnBox = new QComboBox(row);
    _turnBox->addItems({u"自動"_s, u"黒"_s, u"白"_s});
    // The labels double as stored values: _nextColor compares them with 黒 and 白, so renaming an
    // item means changing it there too.
    connect(_turnBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        _state->_turnChoice = text.isEmpty() ? u"自動"_s : text;
    });
    _passButton = new KtButton(u"パス"_s, KtButton::kGeneral, row);
    _undoButton = new KtButton(u"一手戻す"_s, KtButton::kGeneral, row);
    _postFigure = new KtButton(u"参考図として投稿"_s, KtButton::kRight, row);
    _postCommentButton = new KtButton(u"検討投稿"_s, KtButton::kRight, row);
    column->addWidget(row);

    _textField = new QLineEdit(strip);
    _textField->setMaxLength(kTrialCommentMax);
    // textEdited reports the user's own edits alone, so setText in _renderTrial does not come back
    // through here.
    connect(_textField, &QLineEdit::textEdited, this, [this](const QString& text) { _state->_textCtrl = text; });
    column->addWidget(_textField);
    return strip;
}

void ReplayScreen::_renderTrial()
{
    ReplayScreenState& s = *_state;
    const bool on = s._trialOn;
    const bool canPost = s._canPost();
    _trialToggle->setText(on ? u"試し打ち終了"_s : u"試し打ち開始"_s);
    _trialToggle->setAction(canPost ? std::function<void()>([this] { _state->_toggleVarMode(); }) : nullptr);
    // The toggle and the comment button are left out, as both are needed outside trial mode too.
    for (QWidget* w : {static_cast<QWidget*>(_turnLabel), static_cast<QWidget*>(_turnBox),
                       static_cast<QWidget*>(_passButton), static_cast<QWidget*>(_undoButton),
                       static_cast<QWidget*>(_postFigure), static_cast<QWidget*>(_textField)})
        w->setVisible(on);
    if (_turnBox->currentText() != s._turnChoice) {
        // Without the blocker, showing the state's choice would fire the handler that writes it.
        const QSignalBlocker block(_turnBox);
        _turnBox->setCurrentText(s._turnChoice);
    }
    _passButton->setAction([this] { _state->_trialPass(); });
    // Undo and posting need at least one tried move.
    _undoButton->setAction(s._trial.isEmpty() ? nullptr : std::function<void()>([this] { _state->_trialUndo(); }));
    _postFigure->setAction(s._trial.isEmpty() ? nullptr : std::function<void()>([this] { _state->_postVariation(); }));
    _postCommentButton->setAction(s._commentEnabled() ? std::function<void()>([this] { _state->_postComment(); })
                                                      : nullptr);
    // setText moves the cursor to the end and drops the undo history, so an equal text is left
    // alone.
    if (_textField->text() != s._textCtrl)
        _textField->setText(s._textCtrl);
    _textField->setEnabled(!s._textBlocked());
    _textField->setPlaceholderText(s._textBlocked() ? u"自由会員の方は、検討文章の閲覧だけでございます。"_s
                                                    : u"参考図コメント（任意）"_s);
}

Pending<std::optional<QString>> ReplayScreen::_askComment(const QString& title, const QString& text)
{
    auto* dialog = new KvDialogOf<bool>(title, KvDialog::Outside::closes);
    auto* field = new KvTextArea(1, 3, kTrialCommentMax);
    field->setPlainText(text);
    // The dialog is gone when its answer arrives: the text is kept apart.
    auto typed = std::make_shared<QString>(text);
    // typed starts as the given text, so confirming without an edit returns it unchanged.
    connect(field, &QPlainTextEdit::textChanged, field, [field, typed] { *typed = field->toPlainText(); });
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(field);
    column->addWidget(field->counter());
    dialog->setContent(content);
    dialog->setInitialFocus(field);
    dialog->addButton(u"取り消し"_s, false);
    dialog->addButton(u"確認"_s, true, KvDialog::Button::filled);
    // Cancelling or closing gives none, while a confirmed empty field gives an empty string; the
    // caller can tell the two apart.
    return dialog->open(this).map(this, [typed](const std::optional<bool>& yes) {
        return yes.value_or(false) ? std::optional<QString>(*typed) : std::nullopt;
    });
}
