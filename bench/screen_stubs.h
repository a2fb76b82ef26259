// The screen benchmarks' display stand-ins (screen_stubs.cpp) and their start.
#pragma once

namespace bench {

// The toolkit and the page framework as the firmware starts them, with the
// display's default font and no welcome page: the main page is drawn.
void start_pages(void);

}  // namespace bench
