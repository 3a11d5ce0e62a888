// Connects the engine to what runs it: the host services that raised errors and console lines
// use (the journal, the module paths) and the built-ins' hooks. Start-up does it first;
// tests and tools that drive the engine without start-up call it themselves.
#pragma once

void connect_engine();
