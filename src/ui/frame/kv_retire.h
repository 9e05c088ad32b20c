#pragma once

class QLayout;

// Empties `layout` at every depth. Its widgets are hidden at once and deleted when the
// event loop turns, so a button may rebuild the layout it stands in from its own click;
// the inner layouts go with their items.
void kvRetire(QLayout* layout);
