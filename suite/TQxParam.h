#pragma once

#include <QString>

// The suite's global parameters. The main directory is the suite's main folder:
// relative paths such as "Doc/Tevo/" and "VAR/" are appended to it directly, so it
// always ends with a separator.
//   1. the folder set by the program (its --main-dir option), else
//   2. the environment variable SIDILINK_MAIN_DIR, else
//   3. "SidiLink" under the user's data folder.
// A main directory that does not exist is made from the installed template on
// first use (TQxMainDir). GetMainDir throws std::runtime_error (Italian text)
// when the main directory, its etc/ folder or a folder above them could be
// written by another user: the program says so and stops.
class TQxParam
{
public:
    static QString GetMainDir();
    static void SetMainDir(const QString &folder); // empty: back to the default
    // The user's private folder inside the system temporary folder (0700,
    // never a link), with a trailing separator; throws std::runtime_error
    // when none can be made.
    static QString TempDir();
};
