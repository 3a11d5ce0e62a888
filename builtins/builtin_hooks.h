// The hooks through which the engine reaches the built-ins: the value texts of Dates and
// RegExps and the compiler of regular-expression literals.
#pragma once

// Sets every hook; the host's engine connection calls it at start-up.
void install_builtin_hooks();
