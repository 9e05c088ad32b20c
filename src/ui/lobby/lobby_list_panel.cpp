/*
 * Puts a header label above a LobbyTable on one card and passes title and colour changes on to
 * them. The title starts empty, so the owner sets it after construction.
 */
#include "ui/lobby/lobby_list_panel.h"

#include "ui/lobby/lobby_kit.h"
#include "ui/lobby/lobby_table.h"

#include <QLabel>
#include <QVBoxLayout>

LobbyListPanel::LobbyListPanel(QWidget* parent) : QWidget(parent)
{
    const lobby_kit::HeadedCard card = lobby_kit::headedCard(this, QString());
    _header = card.header;
    _table = new LobbyTable;
    card.column->addWidget(_table, 1);
    setMinimumHeight(96);
}

void LobbyListPanel::setTitle(const QString& title)
{
    // An unchanged title leaves the label untouched, so setting it again costs nothing.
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
