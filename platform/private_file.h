// A private temporary file: made in $TMPDIR (else /tmp), and named by nothing in
// the directory from the moment it is made, so that nothing is left behind
// however the program ends, and no one else can open it.
#pragma once

#include <string>
#include <string_view>

// Where private files are made: $TMPDIR, or /tmp where it is unset or empty.
std::string private_file_directory();

struct PrivateFileRules {
  bool append = false;     // every write at the end, whoever shares the file
  bool inherited = false;  // left open for the programs started from here on
};
// A new private file in `directory`, for reading and writing by its owner alone;
// -1 with errno when it cannot be made. On a file system without unnamed files
// it is named `stem` and a few letters for the moment before its name is removed.
int open_private_file(const std::string& directory, std::string_view stem, PrivateFileRules rules = {});
