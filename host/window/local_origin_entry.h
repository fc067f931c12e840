#pragma once

#include <string_view>

namespace orvex::host {

// How a navigation of the main frame came about, as far as the local origin cares.
enum class Arrival { Navigation, BackOrForward };

// Whether the main frame may go to `target`, as the shown document of `shownOrigin` (empty: none
// yet) asks. The local origin serves the program's own pages with their grants, so only the
// program and those pages enter it: a document of any other origin cannot put it on screen,
// least of all with a query or fragment of its choosing. The history only holds entries the view
// already showed, so going back or forward to one is no entry of the page's making.
bool mayEnterLocalOrigin(std::string_view target, std::string_view shownOrigin,
                         std::string_view localOrigin, Arrival arrival);

}  // namespace orvex::host
