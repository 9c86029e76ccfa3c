// Check detection: both kings are looked at once per pass of the main loop.
#pragma once

void scanKings();
