#pragma once

#include "net/lobby/kifu_entry.h"
#include "net/lobby/rank_rung.h"
#include "ui/frame/kv_page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <list>
#include <memory>
#include <optional>

class KentouSession;
class KifuSearchList;
class LobbyClient;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

// The record search (棋譜検索) as a page: a form of kinds, dates, names and a band of
// ranks, the answer's count and rows, and a found record opened in the replay. It speaks
// only through the lobby's link, which it borrows and never closes. Errors of that link,
// whatever caused them, show as its error line and free a waiting record request; there
// is no time limit.
class KifuSearchScreen : public KvPage {
    Q_OBJECT
public:
    KifuSearchScreen(LobbyClient* lobby, const QString& memberType, const QString& token, const QString& apiBase,
                     bool mailMember);
    ~KifuSearchScreen() override;

    // `_doSearch`: sends the form's search.
    void _doSearch();
    // `_view`: opens a row's record (at once, by a record request, or not at all).
    void _view(const KifuEntry& row);

    // What the screen shows, for its tests.
    bool searched() const { return _searched; }
    bool busy() const { return _busy; }
    std::optional<QString> errorText() const { return _errorText; }
    const std::optional<KifuSearchResult>& result() const { return _result; }
    const QList<RankRung>& ladder() const { return _ladder; }
    KifuSearchList* list() const { return _list; }
    QPushButton* searchButton() const { return _searchButton; }
    QLineEdit* field(int which) const;  // 0 start, 1 end, 2 first name, 3 second name
    void setKindChosen(const QString& kind, bool chosen);
    // The line above the list: the count, "該当する棋譜がありません", or empty.
    QString countText() const;

protected:
    void onStart() override;

private:
    QWidget* _form();
    QWidget* _rankRow();
    void _render();
    void _onResult(const KifuSearchResult& result);
    void _onView(const KifuViewResult& result);
    void _onLadder(const QList<RankRung>& ladder);
    void _onError(const QString& text);
    void _openReplay(const QString& sgf, const KifuEntry& entry);

    LobbyClient* _lobby;
    const QString _memberType;
    const QString _token;
    const QString _apiBase;
    const bool _mailMember;

    QStringList _kinds;
    QList<RankRung> _ladder;
    std::optional<RankRung> _upper;
    std::optional<RankRung> _lower;
    bool _searched = false;
    std::optional<KifuSearchResult> _result;
    bool _busy = false;
    std::optional<QString> _errorText;
    QString _viewReason;
    bool _viewByNoPlan = false;
    // The studies opened in replays above this page, kept while it lives.
    std::list<std::unique_ptr<KentouSession>> _sessions;

    QList<QPushButton*> _chips;
    QLineEdit* _startCtl = nullptr;
    QLineEdit* _endCtl = nullptr;
    QLineEdit* _name1Ctl = nullptr;
    QLineEdit* _name2Ctl = nullptr;
    QWidget* _ranks = nullptr;
    QComboBox* _upperBox = nullptr;
    QComboBox* _lowerBox = nullptr;
    QPushButton* _searchButton = nullptr;
    QLabel* _error = nullptr;
    QLabel* _count = nullptr;
    QStackedWidget* _body = nullptr;
    QLabel* _empty = nullptr;
    KifuSearchList* _list = nullptr;
};
