#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class KtLineList;
class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class ReviewScreenState;

// The panel at the top of the study screen's column and the tab bar under it: game
// information (情報), match conditions (条件), the study tools with the board tool palette
// (検討), the reference tree (系図, given by the page), the members (一覧) and the room's
// chat (会話). Built once; render() makes it match the state.
class ReviewTabs : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelHeight = 190;
    static constexpr int kLabelColumn = 84;

    // `redraw` redraws the whole page after a change made here.
    ReviewTabs(ReviewScreenState& state, QWidget* refTree, std::function<void()> redraw, QWidget* parent = nullptr);

    void render();

    // For tests and screenshots.
    QPushButton* tab(int index) const { return _tabs.value(index); }
    QAbstractButton* paletteButton(const QString& tool) const;
    QAbstractButton* stanceButton(int stance) const { return _stanceButtons.value(stance); }
    QWidget* panel(int index) const { return _panels.value(index); }
    KtLineList* kaiwaList() const { return _kaiwa; }

private:
    QWidget* _infoPanel();
    QWidget* _condPanel();
    QWidget* _kentouPanel();
    QWidget* _membersPanel();
    QWidget* _kaiwaPanel();
    QWidget* _tabBar();
    QAbstractButton* _selBtn(const QString& label, const QString& tool);
    void _renderMembers();

    ReviewScreenState& _state;
    std::function<void()> _redraw;
    QStackedLayout* _stack = nullptr;
    QList<QWidget*> _panels;
    QList<QPushButton*> _tabs;
    QList<QLabel*> _info;
    QCheckBox* _white = nullptr;
    QList<QAbstractButton*> _stanceButtons;
    QCheckBox* _plain = nullptr;
    QList<QAbstractButton*> _modeButtons;
    QList<std::pair<QString, QAbstractButton*>> _palette;
    QVBoxLayout* _memberRows = nullptr;
    QString _membersShown;
    KtLineList* _kaiwa = nullptr;
};
