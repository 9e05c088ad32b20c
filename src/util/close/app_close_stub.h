#pragma once

namespace app_close_stub {

// Ends the program with exit code 0 (the login screen's "終了"). Under the test runner
// it does nothing, so a test can press the button and go on.
void closeApp();

}  // namespace app_close_stub
