// SIGINT and SIGTERM in the viewer. The first one quits as Escape does,
// into the speed report; a second one, or one that arrives once the report
// is up, ends the process at once, as the signal would without a handler.
#pragma once

// Takes both signals over from SDL, whose own handlers turn every one of
// them into a quit request that nobody reads once the frames have stopped.
// Signals the parent had ignored stay ignored.
void catchTerminationSignals();

// Whether a first termination signal has come.
bool terminationRequested();

// From now on the next termination signal ends the process at once.
void endOnNextTerminationSignal();

// Installs handler for sig, unless the parent had the signal ignored (nohup,
// a background job), which then stays ignored. For the benchmark as well.
void catchUnlessIgnored(int sig, void (*handler)(int));
