/*
 * Builds a scrolling page of static texts, among them the build number and two licence boxes, and
 * the small button that opens this page. The helpers at the top each make one unparented widget,
 * and the constructor stacks them from top to bottom in one column, whose layout hands them to the
 * content widget. The boxes carry an object name by which both their style and licenceBoxes() find
 * them. Both push buttons look up the navigator at the moment of the click and do nothing when
 * there is none.
 */
#include "ui/login/about_screen_324.h"

#include "ui/frame/kv_app_bar.h"
#include "ui/frame/kv_navigator.h"
#include "ui/frame/kv_theme.h"
#include "ui/login/library_licences.h"
#include "ui/login/login_kit.h"
#include "util/app/build_identity.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* aboutText(const QString& text, qreal points, bool bold = false)
{
    QLabel* label = login_kit::wrappedText(text);
    label->setFont(login_kit::pointFont(label->font(), points, bold));
    return label;
}

// A paragraph with a line height of its own (plain text, escaped), selectable.
QLabel* aboutSpaced(const QString& text, qreal points, qreal lineHeight)
{
    auto* label = new QLabel;
    // The font comes before the text because the line height style is worked out from the label's
    // own font.
    label->setFont(login_kit::pointFont(label->font(), points));
    // Rich text is needed since a plain QLabel has no line height setting. Escaping keeps
    // characters such as < and & literal, and pre-wrap keeps the line breaks and blank lines that
    // HTML would otherwise fold into single blanks.
    label->setTextFormat(Qt::RichText);
    label->setText(QStringLiteral("<div style=\"%1; white-space:pre-wrap\">%2</div>")
                       .arg(kv_theme::lineHeightStyle(label->font(), lineHeight), text.toHtmlEscaped()));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QLabel* aboutCaption(const QString& text)
{
    QLabel* label = aboutText(text, 12);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0x69, 0x69, 0x69));
    label->setPalette(p);
    return label;
}

// A licence box: framed, lightly shaded, its text selectable for copying.
QLabel* aboutLicBox(const QString& text)
{
    QLabel* box = aboutSpaced(text, 11.5, 1.45);
    // The same name stands in the selector of the style sheet below and in licenceBoxes(); a
    // change must reach all three, or the box loses its frame or drops out of the list.
    box->setObjectName(QStringLiteral("licenceBox"));
    box->setContentsMargins(10, 8, 10, 8);
    box->setStyleSheet(QStringLiteral("#licenceBox { background: #F5F5F5; border: 1px solid #D6D6D6; border-radius: 4px; }"));
    return box;
}

QFrame* aboutDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

}  // namespace

QString KvAboutScreen::mitLicenceText()
{
    // The literals join into one string, so only the written \n break a line: each paragraph is
    // one long line that wraps at the width of the box, and a \n\n shows as a blank line.
    return QStringLiteral(
        "MIT License\n"
        "\n"
        "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and associated "
        "documentation files (the \"Software\"), to deal in the Software without restriction, including without "
        "limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell copies of the "
        "Software, and to permit persons to whom the Software is furnished to do so, subject to the following "
        "conditions:\n"
        "\n"
        "The above copyright notice and this permission notice shall be included in all copies or substantial portions "
        "of the Software.\n"
        "\n"
        "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED "
        "TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL "
        "THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF "
        "CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER "
        "DEALINGS IN THE SOFTWARE.");
}

KvAboutScreen::KvAboutScreen(QWidget* parent) : KvPage(parent)
{
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* bar = new KvAppBar(QStringLiteral("コルヴァン － このアプリについて"), this);
    bar->addBackArrow();
    page->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    // The content follows the width of the viewport, so the labels wrap anew on every resize and
    // no sideways scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    column->addWidget(aboutText(QStringLiteral("コルヴァン　対局アプリ"), 18, true));
    column->addWidget(aboutText(QStringLiteral("版　") + QString::number(kvBuildNumber), 13));
    column->addWidget(aboutText(QStringLiteral("このアプリは、囲碁の対局サービス「コルヴァン」の運営会社が提供しています。"), 13));
    column->addWidget(aboutDivider());
    column->addWidget(aboutText(QStringLiteral("■ 囲碁AIについて"), 15, true));
    column->addWidget(aboutSpaced(
        QStringLiteral("コルヴァンのAIの機能（AI検討、観戦中の形勢の目安、時間切れとなった対局の判定）は、"
                       "オープンソースの囲碁AIと、その公式のニューラルネットワーク（学習済みの重み）を使っています。"
                       "どちらもその開発者が作ったもので、MITライセンスの条件のもとで使っています。"
                       "公開されているライセンスの本文を、次に載せます。"),
        13, 1.5));
    column->addWidget(aboutCaption(QStringLiteral(
        "囲碁AIのプログラム（版 1.18.1）のライセンス。権利者の表示は、囲碁AIのソースとともに公開されています。")));
    // The same text appears twice on purpose: one box for the AI program, one for its neural
    // network, each under its own caption.
    column->addWidget(aboutLicBox(mitLicenceText()));
    column->addWidget(aboutCaption(QStringLiteral(
        "囲碁AIのニューラルネットワークのライセンス。権利者の表示は、ニューラルネットワークとともに公開されています。")));
    column->addWidget(aboutLicBox(mitLicenceText()));
    column->addWidget(aboutDivider());

    auto* licences = new QPushButton(QStringLiteral("アプリが使っている部品の権利表示"));
    licences->setObjectName(QStringLiteral("librariesButton"));
    licences->setStyleSheet(QStringLiteral("#librariesButton { border: 1px solid #79747E; border-radius: 4px; padding: 6px 14px; }"));
    connect(licences, &QPushButton::clicked, this, [this] {
        if (KvNavigator* navigator = KvNavigator::of(this))
            navigator->push(new KvLibraryLicencesScreen);
    });
    // The stretch beside the button keeps it at its natural width on the left; added straight to
    // the column it would be drawn out across the page.
    auto* row = new QHBoxLayout;
    row->addWidget(licences);
    row->addStretch(1);
    column->addLayout(row);
    // Takes up the spare height in a tall window, so that the texts stay together at the top.
    column->addStretch(1);

    // Set once the content has its layout, as QScrollArea requires; from here the scroll area owns
    // the content.
    scroll->setWidget(content);
    page->addWidget(scroll, 1);
}

QList<QLabel*> KvAboutScreen::licenceBoxes() const
{
    // The search goes through all descendants, since the labels are children of the scrolled
    // content and not of the page. It meets them in the order in which they were added: the
    // program's box first, then the network's.
    QList<QLabel*> boxes;
    for (QLabel* label : findChildren<QLabel*>())
        if (label->objectName() == u"licenceBox")
            boxes.append(label);
    return boxes;
}

KvAboutButton::KvAboutButton(qreal labelPoints, QWidget* parent) : QToolButton(parent)
{
    // The icon takes the palette's highlight colour as it is when the button is made.
    login_kit::makeCompact(this, QStringLiteral("このアプリについて"), login_kit::infoIcon(palette().color(QPalette::Highlight)),
                           labelPoints);
    connect(this, &QToolButton::clicked, this, [this] {
        if (KvNavigator* navigator = KvNavigator::of(this))
            navigator->push(new KvAboutScreen);
    });
}
