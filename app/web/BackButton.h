#pragma once

namespace app {

// A phone's back button on the page. The page keeps one history entry of its own for back to
// take; back closes the open panel by its own button (the topmost first), pauses a run, and
// only from the menu leaves the page.
void InstallBackButton();
// What back does now; false when it leaves the page.
bool GoBack();

}  // namespace app
