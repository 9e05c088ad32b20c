/*
 * Takes a kifu from the board request through a dialog and the post request to a closing notice,
 * one asynchronous step after another. A flow object receives each outcome, starts the next step
 * and deletes itself where the chain stops, so no caller holds it. The dialog's fields and the
 * flow share one PostAnswer: the fields write it as they change, and the flow reads it after the
 * dialog has closed. Each callback checks the screen before going on, because it may have gone
 * while a request or the dialog was pending.
 */
#include "ui/dialogs/community_post_285.h"

#include "net/community/kv_community_client.h"
#include "ui/frame/kv_dialog.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_snack_bar.h"
#include "ui/frame/kv_text_area.h"
#include "util/app/url_opener.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace community_post_285 {

namespace {

// Counted in UTF-16 units, as QString::size() does, so a character outside the Basic Multilingual
// Plane takes two of the 25.
constexpr int kPostTitleLimit = 25;
constexpr qint64 kPostNoticeMs = 8000;

// The pointer turns null once the widget is destroyed; the navigator lookup also rules out a
// widget that exists but has no navigator.
bool postContextShown(const QPointer<QWidget>& context)
{
    return context && KvNavigator::of(context) != nullptr;
}

// Fills `answer` with the preset board and title while building, so confirming an untouched dialog
// already yields them. The handlers hold their own shared_ptr, which keeps the answer alive as
// long as the fields can write to it.
QWidget* postContent(const QList<KvCommunityBoard>& boards, const QString& title, const QString& preview,
                     const std::shared_ptr<PostAnswer>& answer)
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* intro = new QLabel(QStringLiteral(
        "この対局の棋譜を、コルヴァンコミュニティのウェブ碁盤へ投稿します。題と一言をお確かめのうえ、［確認］を押してください。"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);
    column->addWidget(intro);

    // Needed for the drop-down too: its first index is set before the handler is connected, so no
    // signal reports it. value(0) gives a default-made board for an empty list, where first()
    // would be invalid.
    answer->board = boards.value(0).key;
    if (boards.size() == 1) {
        auto* corner = new QLabel(QStringLiteral("コーナー") + QStringLiteral("：") + boards.first().name);
        corner->setTextFormat(Qt::PlainText);
        QFont bold = corner->font();
        bold.setBold(true);
        corner->setFont(bold);
        column->addWidget(corner);
    } else {
        auto* choice = new QComboBox;
        for (const KvCommunityBoard& board : boards)
            choice->addItem(board.name);
        choice->setCurrentIndex(0);
        choice->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Choosing nothing keeps the choice.
        QObject::connect(choice, &QComboBox::currentIndexChanged, content, [answer, boards](int index) {
            if (index >= 0 && index < boards.size())
                answer->board = boards.at(index).key;
        });
        column->addWidget(choice);
    }

    column->addWidget(new QLabel(QStringLiteral("投稿タイトル")));
    auto* titleField = new QLineEdit(title.left(kPostTitleLimit));
    titleField->setMaxLength(kPostTitleLimit);
    answer->title = titleField->text().trimmed();
    column->addWidget(titleField);
    auto* counter = new QLabel;
    counter->setAlignment(Qt::AlignRight);
    // The counter shows the raw length while the answer takes the trimmed text: " ab " counts as
    // 4/25 but is stored as "ab".
    const auto count = [counter, titleField, answer] {
        counter->setText(QStringLiteral("%1/%2").arg(titleField->text().size()).arg(kPostTitleLimit));
        answer->title = titleField->text().trimmed();
    };
    QObject::connect(titleField, &QLineEdit::textChanged, counter, count);
    // The preset text came in before the connection, so the first count is made by hand.
    count();
    column->addWidget(counter);

    column->addWidget(new QLabel(QStringLiteral("一言（任意）")));
    auto* comment = new KvTextArea(3, 6);
    QObject::connect(comment, &QPlainTextEdit::textChanged, content,
                     [answer, comment] { answer->note = comment->toPlainText().trimmed(); });
    column->addWidget(comment);

    if (!preview.isEmpty()) {
        auto* body = new QLabel(preview);
        body->setTextFormat(Qt::PlainText);
        body->setWordWrap(true);
        body->setStyleSheet(QStringLiteral("QLabel { color: #757575; font-size: 9pt; }"));
        column->addWidget(body);
    }

    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // On the dialog's card, not on a ground of its own.
    scroll->viewport()->setAutoFillBackground(false);
    // setWidget() switches this on for the widget it takes, so the reset has to come after it.
    content->setAutoFillBackground(false);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setMinimumWidth(420);
    return scroll;
}

// One posting from the boards' request to the notice; it goes when it ends.
class PostFlow285 : public QObject {
public:
    PostFlow285(QWidget* context, const QString& title, const QString& kifu, const QString& apiBase,
                const std::optional<QString>& token)
        : _context(context), _title(title), _kifu(kifu), _apiBase(apiBase),
          _client(new KvCommunityClient(apiBase, token, this))
    {
    }

    void start()
    {
        _client->form().onDone(this, [this](const Outcome<KvCommunityForm>& got) {
            if (!postContextShown(_context))
                return end();
            // A failed request becomes a form that refuses with the general failure text, so
            // failure and refusal share the branch below.
            const KvCommunityForm form =
                got.ok() ? got.value() : KvCommunityForm{{}, false, KvCommunityClient::failureText()};
            if (!form.canPost || form.boards.isEmpty()) {
                kvShowSnack(_context, form.error.value_or(KvCommunityClient::failureText()));
                return end();
            }
            ask(form.boards);
        });
    }

private:
    void ask(const QList<KvCommunityBoard>& boards)
    {
        auto answer = std::make_shared<PostAnswer>();
        postDialog(boards, _title, QString(), answer)->open(_context).onDone(this, [this, answer](const Outcome<std::optional<bool>>& closed) {
            // Cancelling, closing without a value and a failed outcome all count as no, and the
            // flow ends without a notice.
            const bool yes = closed.ok() && closed.value() == true;
            if (!yes || !postContextShown(_context))
                return end();
            // The title leads the body and is also sent on its own: title "A" with note "B" gives
            // "A", a line break, then "B"; without a note the body is just "A".
            const QString body = answer->note.isEmpty() ? answer->title : answer->title + u'\n' + answer->note;
            post(answer->board, body, answer->title);
        });
    }

    void post(const QString& board, const QString& body, const QString& title)
    {
        _client->post(board, body, _kifu, title).onDone(this, [this](const Outcome<KvCommunityPostResult>& got) {
            if (!postContextShown(_context))
                return end();
            const KvCommunityPostResult result =
                got.ok() ? got.value() : KvCommunityPostResult{false, KvCommunityClient::failureText(), std::nullopt};
            if (!result.ok) {
                kvShowSnack(_context, result.message);
                return end();
            }
            showPostResult(_context, result, _apiBase, kvSnackDefaultMs);
            end();
        });
    }

    // Deletion is deferred because this runs inside callbacks that still use the object. The
    // client is a child and goes with it, so start nothing after this call.
    void end() { deleteLater(); }

    QPointer<QWidget> _context;
    QString _title;
    QString _kifu;
    QString _apiBase;
    KvCommunityClient* _client;
};

}  // namespace

KvDialogOf<bool>* postDialog(const QList<KvCommunityBoard>& boards, const QString& title, const QString& preview,
                             const std::shared_ptr<PostAnswer>& answer)
{
    auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァンコミュニティのウェブ碁盤への棋譜投稿"),
                                        KvDialog::Outside::closes);
    dialog->setContent(postContent(boards, title, preview, answer));
    dialog->addButton(QStringLiteral("取り消し"), false);
    dialog->addButton(QStringLiteral("確認"), true, KvDialog::Button::filled);
    return dialog;
}

void showPostResult(QWidget* context, const KvCommunityPostResult& result, const QString& apiBase, qint64 failMs)
{
    if (!result.ok) {
        kvShowSnack(context, result.message, failMs);
        return;
    }
    const std::optional<QUrl> page =
        result.url && !result.url->isEmpty() ? communityPostUrl(apiBase, *result.url) : std::nullopt;
    // The address is copied into the action, which may be pressed long after this function has
    // returned.
    if (page)
        kvShowSnack(context, result.message, 0, {QStringLiteral("コミュニティで見る"), [page = *page] { gOpenUrl(page); }});
    else
        kvShowSnack(context, result.message, kPostNoticeMs);
}

std::optional<QUrl> communityPostUrl(const QString& apiBase, const QString& path)
{
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//")))
        return std::nullopt;
    const QUrl base(apiBase);
    const QUrl relative(path, QUrl::StrictMode);
    // A base without a scheme parses as a bare path with no host, so it is refused here.
    if (!base.isValid() || base.host().isEmpty() || !relative.isValid())
        return std::nullopt;
    // An absolute path replaces the base's own path: an API address ending in /v1 and the path
    // /posts/7 give /posts/7 on the same host.
    return base.resolved(relative);
}

void showCommunityPositionPost(QWidget* context, const QString& title, const QString& kifu,
                               const std::optional<QString>& apiBase, const std::optional<QString>& token)
{
    if (!apiBase || apiBase->isEmpty()) {
        kvShowSnack(context, KvCommunityClient::failureText());
        return;
    }
    (new PostFlow285(context, title, kifu, *apiBase, token))->start();
}

}  // namespace community_post_285
