#include "ui/lobby/lobby_list_panel.h"

#include "ui/lobby/lobby_kit.h"
#include "ui/lobby/lobby_table.h"

#include <QLabel>
#include <QVBoxLayout>

LobbyListPanel::LobbyListPanel(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QWidget* card = lobby_kit::card();
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    _header = lobby_kit::hdr(QString(), 0xFF2B2B2B);
    _table = new LobbyTable(card);
    column->addWidget(_header);
    column->addWidget(_table, 1);
    setMinimumHeight(96);
}

void LobbyListPanel::setTitle(const QString& title)
{
    if (_header->text() != title)
        _header->setText(title);
}

QString LobbyListPanel::title() const
{
    return _header->text();
}

void LobbyListPanel::setColours(quint32 header, quint32 columnHeader)
{
    lobby_kit::fill(_header, header);
    _table->setHeaderColour(columnHeader);
}
