// The version both programs print with --version and the benchmark puts
// in its reports.
#pragma once

// The project version, followed by git describe of the sources when they
// were built from a checkout: "0.2.0 (git 1a2b3c4-dirty)", or "0.2.0".
// The build writes its definition.
const char *mandelVersion();

// What --version prints after the line with the program's name and version.
constexpr const char *versionNotice =
    "Copyright 2026 the mandel developers.\n"
    "Free software under the MIT License: there is NO WARRANTY, to the extent\n"
    "permitted by law.\n";
