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

constexpr int kPostTitleLimit = 25;
constexpr qint64 kPostNoticeMs = 8000;

bool postContextShown(const QPointer<QWidget>& context)
{
    return context && KvNavigator::of(context) != nullptr;
}

// The post form: the chosen board, the title and the comment, as the member leaves them.
struct PostForm285 {
    QComboBox* boards = nullptr;  // with several boards only
    QLineEdit* title = nullptr;
    KvTextArea* comment = nullptr;
};

QWidget* postContent(const QList<KvCommunityBoard>& boards, const QString& title, PostForm285& form)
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

    if (boards.size() == 1) {
        auto* corner = new QLabel(QStringLiteral("コーナー") + QStringLiteral("：") + boards.first().name);
        corner->setTextFormat(Qt::PlainText);
        QFont bold = corner->font();
        bold.setBold(true);
        corner->setFont(bold);
        column->addWidget(corner);
    } else {
        form.boards = new QComboBox;
        for (const KvCommunityBoard& board : boards)
            form.boards->addItem(board.name);
        form.boards->setCurrentIndex(0);
        form.boards->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        column->addWidget(form.boards);
    }

    column->addWidget(new QLabel(QStringLiteral("投稿タイトル")));
    form.title = new QLineEdit(title.left(kPostTitleLimit));
    form.title->setMaxLength(kPostTitleLimit);
    column->addWidget(form.title);
    auto* counter = new QLabel;
    counter->setAlignment(Qt::AlignRight);
    const auto count = [counter, field = form.title] {
        counter->setText(QStringLiteral("%1/%2").arg(field->text().size()).arg(kPostTitleLimit));
    };
    QObject::connect(form.title, &QLineEdit::textChanged, counter, count);
    count();
    column->addWidget(counter);

    column->addWidget(new QLabel(QStringLiteral("一言（任意）")));
    form.comment = new KvTextArea(3, 6);
    column->addWidget(form.comment);

    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // On the dialog's card, not on a ground of its own.
    scroll->viewport()->setAutoFillBackground(false);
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
        auto* dialog = new KvDialogOf<bool>(QStringLiteral("コルヴァンコミュニティのウェブ碁盤への棋譜投稿"),
                                            KvDialog::Outside::closes);
        PostForm285 form;
        dialog->setContent(postContent(boards, _title, form));
        dialog->addButton(QStringLiteral("取り消し"), false);
        dialog->addButton(QStringLiteral("確認"), true, KvDialog::Button::filled);
        // The form's widgets go with the dialog, before its answer arrives: what the member
        // leaves in them is kept as it changes.
        auto chosen = std::make_shared<qsizetype>(0);
        if (form.boards)
            QObject::connect(form.boards, &QComboBox::currentIndexChanged, this,
                             [chosen](int index) { *chosen = std::max(0, index); });
        auto typed = std::make_shared<std::pair<QString, QString>>(form.title->text(), QString());
        QObject::connect(form.title, &QLineEdit::textChanged, this, [typed](const QString& t) { typed->first = t; });
        QObject::connect(form.comment, &QPlainTextEdit::textChanged, this,
                         [typed, comment = form.comment] { typed->second = comment->toPlainText(); });
        dialog->open(_context).onDone(this, [this, boards, chosen, typed](const Outcome<std::optional<bool>>& closed) {
            const bool yes = closed.ok() && closed.value() == true;
            if (!yes || !postContextShown(_context))
                return end();
            const QString title = typed->first.trimmed();
            const QString comment = typed->second.trimmed();
            const QString body = comment.isEmpty() ? title : title + u'\n' + comment;
            post(boards.at(*chosen).key, body, title);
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
            const std::optional<QUrl> page =
                result.url && !result.url->isEmpty() ? communityPostUrl(_apiBase, *result.url) : std::nullopt;
            if (page)
                kvShowSnack(_context, result.message, 0,
                            {QStringLiteral("コミュニティで見る"), [page = *page] { gOpenUrl(page); }});
            else
                kvShowSnack(_context, result.message, kPostNoticeMs);
            end();
        });
    }

    void end() { deleteLater(); }

    QPointer<QWidget> _context;
    QString _title;
    QString _kifu;
    QString _apiBase;
    KvCommunityClient* _client;
};

}  // namespace

std::optional<QUrl> communityPostUrl(const QString& apiBase, const QString& path)
{
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//")))
        return std::nullopt;
    const QUrl base(apiBase);
    const QUrl relative(path, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty() || !relative.isValid())
        return std::nullopt;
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
