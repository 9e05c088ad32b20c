#pragma once

#include <QPlainTextEdit>

class QLabel;

// A plain-text field of several lines that grows with its text between a least and a most
// number of lines (scrolling beyond), optionally holding its text to a number of
// characters with a counter "n/limit" below it, as form fields do.
class KvTextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    // A limit of 0 means no limit and no counter.
    KvTextArea(int minLines, int maxLines, int maxLength = 0, QWidget* parent = nullptr);

    // The counter label, to be placed under the field; null without a limit.
    QLabel* counter() const { return _counter; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    void holdToLimit();
    int heightForLines(int lines) const;

    int _minLines;
    int _maxLines;
    int _maxLength;
    QLabel* _counter = nullptr;
};
