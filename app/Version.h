// The program's name and version; the version comes from the build (the
// project's version in CMakeLists.txt) and is written nowhere else.
#pragma once

#include <QString>

inline QString ProgramTitle() { return QStringLiteral("Quobrell Zintara " ZINTARA_VERSION); }
