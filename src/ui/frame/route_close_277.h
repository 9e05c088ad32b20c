#pragma once

class QWidget;

namespace route_close_277 {

// Closes the page of `context`: the top page is popped, a page under others is removed
// alone; a context outside any page asks the navigator to go back as the top page
// allows; a page that has already left is left alone.
void closeOwnRoute(QWidget* context);

}  // namespace route_close_277
