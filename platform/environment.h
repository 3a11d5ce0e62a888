// The process environment as the configuration changes it: texts of the form NAME=VALUE.
#pragma once

// Sets NAME (the text before the first '=') to VALUE (the rest, possibly empty). A text
// without '=' or with an empty name changes nothing.
void put_environment_text(const char* text);
