#pragma once

#include <QWidget>

#include <functional>

class KtButton;
class KtLineList;
class KvReportButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class ReviewScreenState;

// The study screen's writing: the text tools (text mode, 述語, 転送, the agree and
// disagree menus, the report button and the 会話 box), the feed of the shown position and
// the entry field. Built once; render() makes it match the state.
class ReviewTextBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFeedHeight = 150;

    ReviewTextBox(ReviewScreenState& state, std::function<void()> redraw, QWidget* parent = nullptr);

    void render();

    // `_reportKentou`: reports the picked feed or chat line.
    void reportKentou();
    // `_webPost`: hands the shown board to the community position post.
    void webPost();

    KtLineList* feed() const { return _feed; }
    QLineEdit* composer() const { return _composer; }
    QComboBox* modeBox() const { return _mode; }
    QCheckBox* kaiwaBox() const { return _kaiwa; }
    KvReportButton* reportButton() const { return _report; }
    KtButton* webPostButton() const { return _web; }

private:
    QWidget* _textTools();

    ReviewScreenState& _state;
    std::function<void()> _redraw;
    QComboBox* _mode = nullptr;
    KtButton* _web = nullptr;
    KvReportButton* _report = nullptr;
    QCheckBox* _kaiwa = nullptr;
    KtLineList* _feed = nullptr;
    QLineEdit* _composer = nullptr;
};
