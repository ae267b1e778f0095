// The headless entry: `zintara render` and `zintara design`.
#pragma once

#include <QStringList>

// True when the arguments ask for a headless command rather than the window.
bool IsHeadlessCommand(int argc, char** argv);

// Runs a headless command; prints results to stdout, errors to stderr.
// Returns the process exit code: 0 done, 1 failed, 2 wrong usage.
int RunHeadless(const QStringList& args);
