// What compare says of the files it read, checked in every format: the
// terminal, Markdown and HTML each give every file the same columns.
#pragma once

#include <string>
#include <vector>

// Runs compare on `files` (in `folder`, their paths as given) with
// Markdown and HTML, and expects each format to give file k its name, its
// path, the date and version of its context, and, when the kind has a
// column of its own titled `extraTitle`, extras[k].
void expectFilesTableInEveryFormat(const std::string &folder, const std::vector<std::string> &files,
                                   const std::string &extraTitle, const std::vector<std::string> &extras);
